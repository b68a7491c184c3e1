// The CliSiTef client on the fake library loaded through the real binding: binding, initialisation,
// the dialogue step by step as the fake recorded the calls, the direct functions and the log.
#include "ECFRoteirizado.h"
#include "FixtureTEF.h"

#include <VOZaTEFDCliSiTef.h>

#include <TextoAnsi.h>

#include <QFileInfo>
#include <QLocale>

#include <clocale>

#include <sys/stat.h>

using namespace tef_teste;
using plat::Decimal;

namespace {

// Each test scripts the fake by writing a scenario file and afterwards reads back the calls the
// fake recorded in a second file. The two event handlers installed in SetUp answer from the member
// fields, so a test sets itemMenu, respostaCampo and the like before it starts a dialogue, then
// compares continuas(), campos, menus and mensagens with what it expects.
class CliSiTef : public FixtureTEF {
protected:
    void SetUp() override
    {
        // The base fixture goes first, since tefd and local() are used from the next lines on.
        FixtureTEF::SetUp();
        QDir().mkpath(local(QStringLiteral("TEF")));
        // The environment carries the two paths; cenario() writes to the first file and chamadas()
        // reads the second, so these names must stay in step with those methods.
        qputenv("CLISITEF_FALSO_CENARIO", local(QStringLiteral("clisitef.cenario")).toLocal8Bit());
        qputenv("CLISITEF_FALSO_REGISTRO", local(QStringLiteral("clisitef.registro")).toLocal8Bit());
        cs = tefd->TEFCliSiTef();
        cs->SetArqLOG(local(QStringLiteral("clisitef.log")));
        // PathDLL takes the folder and not the library file, so absolutePath() drops the file
        // name. It also yields an absolute path, without which Inicializar throws.
        cs->SetPathDLL(QFileInfo(CaminhoDefinido("KESTRUNOVA_CLISITEF_FALSO")).absolutePath());
        // Records the menu as "title: option|option" and then gives the answer the test prepared.
        cs->OnExibeMenu = [this](const QString& titulo, const QStringList& opcoes, int& item, bool& voltar) {
            menus << titulo + QStringLiteral(": ") + opcoes.join(QLatin1Char('|'));
            // The flag is accumulated with |=, so one call made with the keyboard blocked is
            // enough to leave it true until the test checks it.
            bloqueadoNoEvento |= tefd->TecladoBloqueado();
            item = itemMenu;
            voltar = voltarMenu;
        };
        // Records the request as "title min-max type operation [preset]", for example "Valor do
        // saque 1-12 146 0 [10,00]". The preset is what resposta holds on entry, so it has to be
        // recorded before the answer overwrites it.
        cs->OnObtemCampo = [this](const QString& titulo, int minimo, int maximo, int tipo,
                                  TVOZaTEFDCliSiTefOperacaoCampo op, QString& resposta, bool& digitado, bool& voltar) {
            campos << QStringLiteral("%1 %2-%3 %4 %5 [%6]")
                          .arg(titulo).arg(minimo).arg(maximo).arg(tipo).arg(int(op)).arg(resposta);
            bloqueadoNoEvento |= tefd->TecladoBloqueado();
            // The backup folder is listed while the dialogue is waiting for the operator; once the
            // dialogue has ended the file is gone and could no longer be observed.
            backupsNoCampo = backups();
            // The throw comes after the recording, so a test can still see the field and the
            // backups of the call that failed.
            if (campoLanca)
                throw EVOZaTEFDErro(QStringLiteral("operador desistiu"));
            resposta = respostaCampo;
            digitado = digitadoCampo;
            voltar = voltarMenu;
        };
    }

    void TearDown() override
    {
        // Environment variables belong to the process, not to the fixture, so they are removed
        // here to keep the next test from inheriting this one's paths.
        qunsetenv("CLISITEF_FALSO_CENARIO");
        qunsetenv("CLISITEF_FALSO_REGISTRO");
        FixtureTEF::TearDown();
    }

    void cenario(const QString& texto) { gravarBytes(local(QStringLiteral("clisitef.cenario")), texto.toUtf8()); }

    // The calls of the given kind the fake recorded, each as its fields after the name.
    QList<QStringList> chamadas(const QString& tipo) const
    {
        QList<QStringList> r;
        for (const QByteArray& linha : lerBytes(local(QStringLiteral("clisitef.registro"))).split('\n')) {
            const QStringList campos = plat::AnsiParaTexto(linha).split(QLatin1Char('|'));
            if (campos.first() == tipo)
                r << campos.mid(1);
        }
        return r;
    }

    // The continuation code and buffer of each Continua call, as "code:buffer".
    QStringList continuas() const
    {
        QStringList r;
        for (const QStringList& c : chamadas(QStringLiteral("Continua")))
            r << c[0] + QLatin1Char(':') + c[1];
        return r;
    }

    // Sorted by name, so the result can be compared with a literal list.
    QStringList backups() const
    {
        return QDir(local(QStringLiteral("TEF"))).entryList(QDir::Files, QDir::Name);
    }

    // A dialogue of the given steps run to its end; the final result.
    int dialogo(const QStringList& passos, int final = 0)
    {
        // Two steps a and b become the lines "passo=a" and "passo=b"; an empty list still writes
        // one empty "passo=" line. The arg() applies to the first literal alone, so a '%' in a
        // step is left as it is.
        cenario(QStringLiteral("inicia=10000\nfinal=%1\n").arg(final) + QStringLiteral("passo=") +
                passos.join(QStringLiteral("\npasso=")) + QLatin1Char('\n'));
        cs->Inicializar();
        // An EXPECT and not an ASSERT, because the ASSERT macros return without a value and cannot
        // be used in a function that returns int. The document 123 given here is the one the
        // finalisation tests pass on to CNF and NCN.
        EXPECT_EQ(cs->IniciarFuncaoSiTef(0, QStringLiteral("CRT"), plat::Decimal(10), QStringLiteral("123")), 10000);
        return cs->ContinuarFuncaoSiTef();
    }

    // Obtained from tefd in SetUp and never deleted by this fixture.
    TVOZaTEFDCliSiTef* cs = nullptr;
    QStringList menus, campos, backupsNoCampo;
    // Counted from zero: with "1:Debito;2:Credito", item 1 is the second option and sends its
    // code, 2. Item 2 is already outside that list.
    int itemMenu = 0;
    // Despite its name it is returned by both handlers, the menu's and the field's.
    bool voltarMenu = false;
    bool bloqueadoNoEvento = false;
    bool campoLanca = false;
    // When false, the field handler reports that nothing was typed and the dialogue continues with
    // -1.
    bool digitadoCampo = true;
    QString respostaCampo;
};

}  // namespace

// ---- binding and initialisation ------------------------------------------------------------------------------

TEST_F(CliSiTef, VinculoPelaPastaComESemBarraERecusaDePastaRelativa)
{
    cenario(QString());
    const QString pasta = cs->PathDLL();
    // Each pass ends in DesInicializar, which drops the binding too, so the second form of the
    // path has to load the library again and not find it already bound.
    for (const QString& p : {pasta, pasta + QLatin1Char('/')}) {
        SCOPED_TRACE(p.toStdString());
        cs->SetPathDLL(p);
        cs->Inicializar();
        EXPECT_TRUE(cs->Inicializado());
        EXPECT_TRUE(cs->Vinculada());
        cs->DesInicializar();
        EXPECT_FALSE(cs->Inicializado());
        EXPECT_FALSE(cs->Vinculada());
    }
    // One configuration call for each of the two passes: the record accumulates over
    // initialisations, which is why other tests delete the file between cases.
    EXPECT_EQ(chamadas(QStringLiteral("Configura")).size(), 2);

    cs->SetPathDLL(QStringLiteral("lib/tef"));
    // A relative path is refused before anything is bound, hence Vinculada() is still false
    // afterwards.
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { cs->Inicializar(); }),
              QStringLiteral("Caminho da biblioteca deve ser absoluto: lib/tef"));
    EXPECT_FALSE(cs->Vinculada());

    // A folder without the library, then a build lacking one entry point: named, nothing initialised.
    cs->SetPathDLL(local(QStringLiteral("vazia")));
    // The message names the entry point that failed to load. With no library that is
    // ConfiguraIntSiTefInterativoEx; with the reduced build that one loads and the failure moves
    // on to ObtemDadoPinPadDiretoEx.
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { cs->Inicializar(); }),
              QStringLiteral("Erro ao carregar a função:ConfiguraIntSiTefInterativoEx de: CliSiTef32I.dll"));
    cs->SetPathDLL(QFileInfo(CaminhoDefinido("KESTRUNOVA_CLISITEF_FALSO_SEM_PINPAD")).absolutePath());
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { cs->Inicializar(); }),
              QStringLiteral("Erro ao carregar a função:ObtemDadoPinPadDiretoEx de: CliSiTef32I.dll"));
    EXPECT_FALSE(cs->Inicializado());
    EXPECT_TRUE(cs->Vinculada());  // the entry points bound so far stay bound
    // Inicializado() is false here but the partial binding is still held, so DesInicializar is
    // called even though the initialisation failed.
    cs->DesInicializar();
}

// Both handlers are removed at once and the message names OnExibeMenu, which fixes the order of
// the checks; putting the menu handler back brings up the second message.
TEST_F(CliSiTef, EventosExigidosEmOrdem)
{
    // A copy of the fixture's handler, kept so that it can be put back after the assignment of
    // nullptr below.
    const auto menu = cs->OnExibeMenu;
    cs->OnExibeMenu = nullptr;
    cs->OnObtemCampo = nullptr;
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { cs->Inicializar(); }),
              QStringLiteral("Evento \"OnExibeMenu\" não programado"));
    cs->OnExibeMenu = menu;
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { cs->Inicializar(); }),
              QStringLiteral("Evento \"OnObtemCampo\" não programado"));
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { cs->AtivarGP(); }),
              QStringLiteral("CliSiTef não pode ser ativado localmente"));
    // Both attempts to initialise above failed, so starting a function must be refused instead of
    // reaching the library.
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { cs->IniciarFuncaoSiTef(0, QStringLiteral("CRT"), plat::Decimal()); }),
              QStringLiteral("CliSiTEF não inicializado"));
    // Five is not taken as the number of copies: the property reads 2 afterwards.
    cs->SetNumVias(5);
    EXPECT_EQ(cs->NumVias(), 2);
}

TEST_F(CliSiTef, ResultadosDaConfiguracao)
{
    // Runs through the results 0 to 14 of the configuration call. Five of them leave the client
    // initialised without an exception; the others throw the text MensagemConfiguracao gives for
    // the same number.
    for (int r = 0; r <= 14; ++r) {
        SCOPED_TRACE(r);
        cenario(QStringLiteral("configura=%1\n").arg(r));
        // When the lambda does not throw, mensagemDe returns "sem exceção", which is what the
        // successful codes are compared with.
        const QString msg = mensagemDe<EVOZaTEFDErro>([&] { cs->Inicializar(); });
        const bool inicializa = r == 0 || r == 4 || r == 5 || r == 9 || r == 14;
        EXPECT_EQ(cs->Inicializado(), inicializa);
        if (inicializa)
            EXPECT_EQ(msg, QStringLiteral("sem exceção"));
        else
            EXPECT_EQ(msg, TVOZaTEFDCliSiTef::MensagemConfiguracao(r));
        // Called after failures as well, so that every code starts from the same state.
        cs->DesInicializar();
    }
    EXPECT_EQ(TVOZaTEFDCliSiTef::MensagemConfiguracao(1), QStringLiteral("Endereço IP inválido ou não resolvido"));
    EXPECT_EQ(TVOZaTEFDCliSiTef::MensagemConfiguracao(13),
              QStringLiteral("Caminho da DLL inválido (o caminho completo das bibliotecas está muito grande)."));
    EXPECT_TRUE(TVOZaTEFDCliSiTef::MensagemConfiguracao(10).contains(QStringLiteral("CliSiTef.ini \r\nou parâmetros")));
}

TEST_F(CliSiTef, TextoDaConfiguracao)
{
    cenario(QString());
    // The list already holds a PortaPinPad entry with 1 while the property below says 3. The
    // property wins and replaces the value in place, so the name appears once and A=B keeps its
    // position.
    cs->ParametrosAdicionais = {QStringLiteral("PortaPinPad=1"), QStringLiteral("A=B")};
    cs->PortaPinPad = 3;
    cs->EnderecoIP = QStringLiteral("10.0.0.1");
    cs->CodigoLoja = QStringLiteral("00000001");
    cs->NumeroTerminal = QStringLiteral("SE000001");
    cs->CNPJEstabelecimento = QStringLiteral("11222333000181");
    cs->Inicializar();
    const QList<QStringList> c = chamadas(QStringLiteral("Configura"));
    ASSERT_EQ(c.size(), 1);
    EXPECT_EQ(c[0], QStringList({QStringLiteral("10.0.0.1"), QStringLiteral("00000001"), QStringLiteral("SE000001"),
                                 QStringLiteral("0"), QStringLiteral("[PortaPinPad=3;A=B]")}));
    // Setting the property to 0 does not take the entry out: the text still carries the 3 that the
    // earlier configuration used.
    cs->PortaPinPad = 0;
    EXPECT_EQ(cs->TextoConfiguracao(), QStringLiteral("[PortaPinPad=3;A=B]"));

    // With the establishment's CNPJ alone the text had no ParmsClient part. Once the software
    // house's CNPJ is there too, a second bracket follows the first, with 1 for the establishment
    // and 2 for the software house.
    cs->CNPJSoftwareHouse = QStringLiteral("44555666000199");
    EXPECT_EQ(cs->TextoConfiguracao(),
              QStringLiteral("[PortaPinPad=3;A=B][ParmsClient=1=11222333000181;2=44555666000199]"));

    // Value adjustment: software house, subtotal event and no automatic payment.
    cs->CNPJSoftwareHouse.clear();
    tefd->Identificacao().SetSoftwareHouse(QStringLiteral("VOZa"));
    // The software house name alone changes nothing; the VersaoAutomacaoCielo entry shows up once
    // the subtotal handler is assigned as well.
    EXPECT_EQ(cs->TextoConfiguracao(), QStringLiteral("[PortaPinPad=3;A=B]"));
    tefd->OnComandaECFSubtotaliza = [](const plat::Decimal&, int& r) { r = 1; };
    EXPECT_EQ(cs->TextoConfiguracao(), QStringLiteral("[PortaPinPad=3;A=B;VersaoAutomacaoCielo=VOZa    10]"));
    // An entry the caller gives under the same name takes the place of the generated one, and the
    // name still occurs just once.
    cs->ParametrosAdicionais << QStringLiteral("VersaoAutomacaoCielo=X");
    EXPECT_EQ(cs->TextoConfiguracao(), QStringLiteral("[PortaPinPad=3;A=B;VersaoAutomacaoCielo=X]"));
}

// ---- the dialogue ------------------------------------------------------------------------------------------

TEST_F(CliSiTef, InicioDaFuncao)
{
    cenario(QStringLiteral("inicia=10000\n"));
    cs->Inicializar();
    // The accent checks the way out to the library and back: chamadas() decodes the record from
    // ANSI, so a wrong encoding on the way out would show here.
    cs->Operador = QStringLiteral("Zé");
    // The fiscal moment fills the date and time fields, 20261218 and 090807. The document fallback
    // comes from another source: it is 100000, the time of the test's clock, and not the fiscal
    // time.
    cs->SetDataHoraFiscal(QDateTime(QDate(2026, 12, 18), QTime(9, 8, 7)));
    // The amount 1234.5 is deliberately short of its second decimal and above a thousand, so both
    // the padding to "1.234,50" and the thousands separator are exercised.
    EXPECT_EQ(cs->IniciarFuncaoSiTef(0, QStringLiteral("CRT"), plat::Decimal::deTexto(u"1234.5"), QString(),
                                     QStringLiteral("[10]")),
              10000);
    const QList<QStringList> c = chamadas(QStringLiteral("Inicia"));
    ASSERT_EQ(c.size(), 1);
    // The document falls back to the time; the amount in the Brazilian form.
    EXPECT_EQ(c[0], QStringList({QStringLiteral("0"), QStringLiteral("1.234,50"), QStringLiteral("100000"),
                                 QStringLiteral("20261218"), QStringLiteral("090807"), QStringLiteral("Zé"),
                                 QStringLiteral("[10]")}));
    // The response keeps the amount in cents without separators, 1234.5 becoming 123450, under
    // 899-103, and the kind of function under 899-100. The response mapping later takes the amount
    // from there.
    EXPECT_EQ(cs->Resp()->Conteudo()->LeInformacao(899, 103)->AsString(), QStringLiteral("123450"));
    EXPECT_EQ(cs->Resp()->Conteudo()->LeInformacao(899, 100)->AsString(), QStringLiteral("CRT"));
    EXPECT_TRUE(cs->IniciouRequisicao());
}

TEST_F(CliSiTef, PassosDoDialogo)
{
    struct Caso {
        const char* nome;
        QStringList passos;
        QStringList continuasEsperadas;  // after the first call, which carries nothing
    };
    // The answers follow from the steps: yes sends 0 and no sends 1; a menu sends the code in
    // front of the chosen option, not its position; an amount typed as 12.5 goes out as "12,50";
    // and a command the client does not know is still answered when its field has a prepared
    // response.
    const QList<Caso> casos = {
        {"mensagens e título", {"1|0|0|0|um@dois", "2|0|0|0|a/nb", "3|0|0|0|x", "11|0|0|0|", "12|0|0|0|", "13|0|0|0|",
                                "4|0|0|0|Titulo", "14|0|0|0|"},
         {"0:", "0:", "0:", "0:", "0:", "0:", "0:", "0:"}},
        {"sim e não", {"20|0|0|0|", "20|0|0|0|Confirma valor?"}, {"0:0", "0:1"}},
        {"menu", {"4|0|0|0|Forma", "21|0|0|0|1:Debito;2:Credito"}, {"0:", "0:2"}},
        {"OK", {"22|0|0|0|", "22|0|0|0|Retire o cartão"}, {"0:", "0:"}},
        {"comando desconhecido com resposta prévia", {"7|146|0|0|x"}, {"0:10,00"}},
        {"campo com valor", {"34|504|1|10|Valor"}, {"0:12,50"}},
    };
    // A prepared response is written "field=value"; here field 146 is answered with 10,00.
    cs->Respostas = {QStringLiteral("146=10,00")};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The record grows from case to case, so without this the calls of the previous case would
        // precede the ones compared below.
        QFile::remove(local(QStringLiteral("clisitef.registro")));
        mensagens.clear();
        menus.clear();
        itemMenu = 1;
        respostaSimNao = VOZaTEFDModal::mrYes;
        // Declared inside the loop so that each case starts counting again: the first question is
        // answered yes and those after it no, which gives "0:0" and then "0:1".
        int pergunta = 0;
        tefd->OnExibeMsg = [&](TVOZaTEFDOperacaoMensagem op, const QString& m, int& r) {
            // The keyboard state is stored with the message, as it was at the moment the handler
            // ran.
            mensagens.append({op, m, tefd->TecladoBloqueado()});
            r = op == TVOZaTEFDOperacaoMensagem::opmYesNo ? (pergunta++ == 0 ? VOZaTEFDModal::mrYes : VOZaTEFDModal::mrNo)
                                                          : VOZaTEFDModal::mrOk;
        };
        respostaCampo = QStringLiteral("12.5");
        EXPECT_EQ(dialogo(caso.passos, 0), 0);
        // The first Continua call goes out before any step has been received, so it always has
        // code 0 and an empty buffer.
        QStringList esperado = {QStringLiteral("0:")};
        esperado += caso.continuasEsperadas;
        EXPECT_EQ(continuas(), esperado);
        // Whatever the steps were, the dialogue has to leave the client neither waiting nor
        // holding the keyboard.
        EXPECT_FALSE(cs->AguardandoResposta());
        EXPECT_FALSE(tefd->TecladoBloqueado());
        cs->DesInicializar();
    }
}

TEST_F(CliSiTef, MensagensFormatadasEPerguntas)
{
    respostaSimNao = VOZaTEFDModal::mrYes;
    // Command 1 speaks to the operator, 2 to the customer and 3 to both, hence two messages with
    // x; 13 clears both. Both "@" and "/n" in the text become line breaks. Commands 20 and 22
    // arrive without text here and fall back to a default question and a default prompt.
    dialogo({"1|0|0|0|um@dois", "2|0|0|0|a/nb", "3|0|0|0|x", "13|0|0|0|", "20|0|0|0|", "22|0|0|0|"});
    using O = TVOZaTEFDOperacaoMensagem;
    QList<QPair<O, QString>> r;
    for (const MensagemTEF& m : mensagens)
        r.append({m.operacao, m.texto});
    const QList<QPair<O, QString>> esperado = {
        {O::opmExibirMsgOperador, QStringLiteral("um\ndois")}, {O::opmExibirMsgCliente, QStringLiteral("a\nb")},
        {O::opmExibirMsgOperador, QStringLiteral("x")},        {O::opmExibirMsgCliente, QStringLiteral("x")},
        {O::opmRemoverMsgOperador, QString()},                 {O::opmRemoverMsgCliente, QString()},
        {O::opmYesNo, QStringLiteral("CONFIRMA ?")},           {O::opmOK, QStringLiteral("PRESSIONE <ENTER>")}};
    EXPECT_EQ(r, esperado);
}

TEST_F(CliSiTef, MenuForaDaListaEVoltar)
{
    // The list has two options, numbered 0 and 1, so 2 is just past its end. The client has to
    // answer -1 instead of reading an option that is not there.
    itemMenu = 2;
    dialogo({"4|0|0|0|Forma", "21|0|0|0|1:Debito;2:Credito"});
    // Three entries: the opening call, the answer to the title step, and the -1 for the menu. The
    // text of the title step is kept and heads the menu that follows.
    EXPECT_EQ(continuas(), QStringList({"0:", "0:", "-1:"}));
    EXPECT_EQ(menus, QStringList({"Forma: 1:Debito|2:Credito"}));
    // The size is asserted first because the next line indexes from the end of the list.
    ASSERT_GE(mensagens.size(), 2);
    EXPECT_EQ(mensagens[mensagens.size() - 2].operacao, TVOZaTEFDOperacaoMensagem::opmRemoverMsgOperador);
    EXPECT_EQ(mensagens.last().operacao, TVOZaTEFDOperacaoMensagem::opmRemoverMsgCliente);
    EXPECT_FALSE(bloqueadoNoEvento);
    // The second dialogue initialises again, so the first one is closed here.
    cs->DesInicializar();

    QFile::remove(local(QStringLiteral("clisitef.registro")));
    // Item 0 is a valid choice, so the 1 sent below comes from voltar, which takes precedence over
    // the item, and the buffer stays empty.
    itemMenu = 0;
    voltarMenu = true;
    dialogo({"21|0|0|0|1:Debito;2:Credito"});
    EXPECT_EQ(continuas(), QStringList({"0:", "1:"}));
}

TEST_F(CliSiTef, CamposEInterrupcao)
{
    // The prepared response does not answer field 146 by itself: it reaches the handler as the
    // preset, seen as [10,00] below, and what the handler returns replaces it.
    cs->Respostas = {QStringLiteral("146=10,00")};
    relogio.avancar(0);
    interromperApos = 1;
    respostaSimNao = VOZaTEFDModal::mrNo;
    // The same answer suits one field and not the other: command 30 passes "abc" on unchanged,
    // while command 34 expects an amount and sends "0,00".
    respostaCampo = QStringLiteral("abc");
    dialogo({"30|146|1|12|Valor do saque", "34|504|1|10|Valor", "23|0|0|0|", "1|0|0|0|aguarde", "20|5013|0|0|Cancela?",
             "1|0|0|0|x"});
    // After the opening call and the two fields, the interruption gives -1 at command 23, and the
    // message step after it is still answered with -1. The question on field 5013 is answered no,
    // which sends "0:1", and from then on the dialogue continues with 0.
    EXPECT_EQ(continuas(), QStringList({"0:", "0:***", "0:0,00", "-1:", "-1:", "0:1", "0:"}).replaceInStrings(
                               QStringLiteral("***"), QStringLiteral("abc")));
    EXPECT_EQ(campos, QStringList({"Valor do saque 1-12 146 0 [10,00]", "Valor 1-10 504 1 []"}));
    // What was typed is also stored in the response under its field number, as typed.
    EXPECT_EQ(cs->Resp()->Conteudo()->LeInformacao(146, 0)->AsString(), QStringLiteral("abc"));
    EXPECT_FALSE(bloqueadoNoEvento);
    // Every block of the keyboard needs its release, whichever way a step ended; a missing pair
    // would leave the operator locked out.
    EXPECT_EQ(entrada.chamadas.count(QStringLiteral("bloquear")), entrada.chamadas.count(QStringLiteral("desbloquear")));
}

TEST_F(CliSiTef, CamposGravadosEDesistencia)
{
    // With digitado false the cheque field of the last step counts as given up.
    digitadoCampo = false;
    dialogo({"0|15|0|0|x", "0|56|0|0|", "0|110|0|0|", "0|600|0|0|A", "0|600|0|0|B\x01", "31|0|0|0|Cheque"});
    TVOZaTEFDArquivo* c = cs->Resp()->Conteudo();
    // Field 15 is stored as True and not as the x received with it.
    EXPECT_EQ(c->LeInformacao(15, 0)->AsString(), QStringLiteral("True"));
    // A field received more than once does not overwrite the earlier value: the first 600 goes to
    // sequence 1 and the second to sequence 2.
    EXPECT_EQ(c->LeInformacao(600, 1)->AsString(), QStringLiteral("A"));
    // The control byte is stored as the four visible characters \x01.
    EXPECT_EQ(c->LeInformacao(600, 2)->AsString(), QStringLiteral("B\\x01"));
    // The flags come from fields 56 and 110 having been received; both arrive here with empty
    // text.
    EXPECT_TRUE(cs->Reimpressao());
    EXPECT_TRUE(cs->Cancelamento());
    EXPECT_EQ(continuas().last(), QStringLiteral("-1:"));
}

TEST_F(CliSiTef, BackupDuranteODialogoSaiAoFimTambemComExcecao)
{
    respostaCampo = QStringLiteral("x");
    // The first step makes the client write its backup, and the field step after it gives the
    // handler a chance to see the file on disk.
    dialogo({"0|1|0|0|0", "30|500|0|5|Senha"});
    EXPECT_EQ(backupsNoCampo, QStringList({"VOZa_CliSiTef_001.tef"}));
    // Run straight on the client, the dialogue leaves no backup behind. In a sale through the
    // component the file stays until the transaction is settled, as the sale tests further down
    // show.
    EXPECT_TRUE(backups().isEmpty());
    cs->DesInicializar();

    campoLanca = true;
    backupsNoCampo.clear();
    // Cleared so that the last entry checked at the end belongs to the dialogue that throws.
    entrada.chamadas.clear();
    // The exception raised in the handler passes through ContinuarFuncaoSiTef to the caller with
    // its message intact, and the backup, the waiting state and the keyboard must be put in order
    // on the way out.
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { dialogo({"0|133|0|0|0", "30|500|0|5|Senha"}); }),
              QStringLiteral("operador desistiu"));
    EXPECT_EQ(backupsNoCampo, QStringList({"VOZa_CliSiTef_001.tef"}));
    EXPECT_TRUE(backups().isEmpty());
    EXPECT_FALSE(cs->AguardandoResposta());
    EXPECT_FALSE(tefd->TecladoBloqueado());
    EXPECT_EQ(entrada.chamadas.last(), QStringLiteral("desbloquear"));
}

TEST_F(CliSiTef, TextoSemZeroERespostaLongaCortada)
{
    // Longer than the answer may be: 30000 characters go in and 20000 are sent.
    respostaCampo = QString(30000, QLatin1Char('7'));
    // "@SEMZERO" makes the fake fill the text area without a closing zero. The reading has to stop
    // at the end of the area, which the message of 20001 characters shows.
    dialogo({"1|0|0|0|@SEMZERO", "30|500|0|0|Campo"});
    const QStringList c = continuas();
    // Asserted before c[2] is read, since a shorter list would be indexed past its end.
    ASSERT_EQ(c.size(), 3);
    EXPECT_EQ(c[2], QStringLiteral("0:") + QString(20000, QLatin1Char('7')));
    ASSERT_FALSE(mensagens.isEmpty());
    EXPECT_EQ(mensagens.first().texto, QString(20001, QLatin1Char('X')));
}

TEST_F(CliSiTef, DadosDoCartaoForaDoLog)
{
    // The checks below are about the buffer and field lines of the debug log, so it is switched on
    // before the dialogue.
    cs->SetLogDebug(true);
    respostaCampo = QStringLiteral("4111111111111111");
    // Three ways for card data to arrive: typed by the operator (512), and received as fields for
    // the holder's name (1003) and for another number (502).
    dialogo({"30|512|0|19|Numero do cartao", "0|1003|0|0|FULANO DE TAL", "0|502|0|0|5555666677778888"});
    const QByteArray log = lerBytes(cs->ArqLOG());
    EXPECT_FALSE(log.contains("4111111111111111")) << log.constData();
    EXPECT_FALSE(log.contains("FULANO"));
    EXPECT_FALSE(log.contains("5555666677778888"));
    // The mask keeps the length of what it hides, 16 asterisks for the number and 13 for the name.
    EXPECT_TRUE(log.contains("Buffer = ****************")) << log.constData();
    EXPECT_TRUE(log.contains("1003-000 = *************")) << log.constData();
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(cs->ArqLOG()).constData(), &st), 0);
    // Masking out the file type bits leaves the permissions: read and write for the owner, nothing
    // for group and others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// ---- direct functions ----------------------------------------------------------------------------------------

// The direct send's data reach the library whole; in the log everything from the card's offset on
// is masked, its length kept (an offset outside the data masks all of it).
TEST_F(CliSiTef, EnvioDiretoMascaraOCartaoNoLog)
{
    cenario(QStringLiteral("direto=5|ABCDE|0\n"));
    cs->Inicializar();
    // Four characters in front of 21 of card data, 25 in total, which is what the cases below
    // count on.
    const QString dados = QStringLiteral("0102") + QStringLiteral("4111111111111111=2812");
    // Offset 4 keeps "0102" and masks the remaining 21. Offset 0 masks from the start; -1 and 26
    // lie outside the 25 characters and mask everything instead of leaving the text in the clear.
    const struct {
        int offset;
        QString noLog;
    } casos[] = {{4, QStringLiteral("0102") + QString(21, QLatin1Char('*'))},
                 {0, QString(25, QLatin1Char('*'))},
                 {-1, QString(25, QLatin1Char('*'))},
                 {26, QString(25, QLatin1Char('*'))}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.offset);
        // Each case reads a log of its own, otherwise the text of an earlier offset could satisfy
        // or break the checks.
        QFile::remove(cs->ArqLOG());
        QString rx;
        int codigo = 0;
        cs->EnviaRecebeSiTefDireto(1, 2, c.offset, dados, rx, codigo, 30, QStringLiteral("99"), true);
        const QString log = QString::fromUtf8(lerBytes(cs->ArqLOG()));
        EXPECT_TRUE(log.contains(QStringLiteral("DadosTX:") + c.noLog + QStringLiteral(", TimeOut30 "))) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("4111"))) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("2812"))) << log.toStdString();
        // The mask applies to the log alone: the fourth recorded field is the data as the library
        // received it.
        EXPECT_EQ(chamadas(QStringLiteral("Direto")).last().at(3), dados);
    }
}


TEST_F(CliSiTef, DadosDoPinPad)
{
    struct Caso {
        int tipo;
        const char* saida;
        const char* esperado;
        const char* tamanho;
    };
    // The first four characters of the output are skipped. Types 1 and 3 take the 11 digits that
    // follow. Type 2 comes in two pieces: "12345678", then two characters left out, then "000190".
    // The last column is the size passed to the library, which depends on the type.
    const QList<Caso> casos = {
        {1, "000012345678901", "12345678901", "14"},
        {2, "00001234567806000190", "12345678000190", "20"},
        {3, "000011987654321", "11987654321", "14"},
        {1, "@CHEIO", "45678901234", "14"},  // an area filled to its end is read inside it
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.tipo);
        cenario(QStringLiteral("pinpad=0|") + QLatin1String(caso.saida) + QLatin1Char('\n'));
        // One call per case is asserted below, so the previous case's record must go.
        QFile::remove(local(QStringLiteral("clisitef.registro")));
        cs->Inicializar();
        EXPECT_EQ(cs->ObtemDadoPinPadDiretoEx(caso.tipo, QStringLiteral("chave"), QStringLiteral("id")),
                  QLatin1String(caso.esperado));
        const QList<QStringList> c = chamadas(QStringLiteral("DadoPinPad"));
        ASSERT_EQ(c.size(), 1);
        EXPECT_EQ(c[0].last(), QLatin1String(caso.tamanho)) << lerBytes(local(QStringLiteral("clisitef.registro"))).constData();
        cs->DesInicializar();
    }
    QFile::remove(local(QStringLiteral("clisitef.registro")));
    cs->Inicializar();
    // Type 4 is not one of those handled: the result is an empty string and the library is not
    // called at all.
    EXPECT_EQ(cs->ObtemDadoPinPadDiretoEx(4, QStringLiteral("chave"), QStringLiteral("id")), QString());
    EXPECT_TRUE(chamadas(QStringLiteral("DadoPinPad")).isEmpty());
}

TEST_F(CliSiTef, FuncoesDiretas)
{
    // The fake's direct answer is a return value of 5, eight characters of data and the code 12.
    cenario(QStringLiteral("direto=5|ABCDEFGH|12\npresenca=1\npendentes=3\nvalida=2|7\n"));
    cs->Inicializar();
    QString rx;
    int codigo = 0;
    EXPECT_EQ(cs->EnviaRecebeSiTefDireto(1, 2, 3, QStringLiteral("dados"), rx, codigo, 30, QStringLiteral("99"), true), 5);
    // The return value is the length of the data: of the eight characters written, the five it
    // counts are taken and "FGH" is dropped.
    EXPECT_EQ(rx, QStringLiteral("ABCDE"));
    EXPECT_EQ(codigo, 12);
    const QList<QStringList> d = chamadas(QStringLiteral("Direto"));
    ASSERT_EQ(d.size(), 1);
    // The sizes travel with the call: 6 for the five characters of "dados" plus one, and 20001 for
    // the reception area.
    EXPECT_EQ(d[0].mid(0, 8), QStringList({"1", "2", "3", "dados", "6", "20001", "30", "99"}));
    EXPECT_EQ(d[0].last(), QStringLiteral("1"));
    EXPECT_TRUE(cs->VerificaPresencaPinPad());
    EXPECT_EQ(cs->ObtemQuantidadeTransacoesPendentes(QDate(2026, 12, 18), QStringLiteral("77")), 3);
    EXPECT_EQ(chamadas(QStringLiteral("Pendentes")).first(), QStringList({"20261218", "77"}));
    int tipo = 0;
    // The result and the type come back separately: 2 is returned and 7 is written to tipo.
    EXPECT_EQ(cs->ValidaCampoCodigoEmBarras(QStringLiteral("123"), tipo), 2);
    EXPECT_EQ(tipo, 7);
    EXPECT_EQ(cs->DefineMensagemPermanentePinPad(QStringLiteral("CAIXA LIVRE")), 0);
    EXPECT_EQ(chamadas(QStringLiteral("MensagemPinPad")).first(), QStringList({"CAIXA LIVRE"}));
}

// ---- the response mapping ------------------------------------------------------------------------------------

TEST_F(CliSiTef, MapeamentoDaResposta)
{
    // The response is filled by hand here, with no dialogue: ConteudoToProperty derives the
    // properties from the stored fields.
    TVOZaTEFDRespCliSiTef r;
    const auto mapear = [&](const QList<QPair<int, QString>>& campos) {
        // Without clearing, fields of the previous mapping would remain and be mapped again, and
        // repeated ones would pile up.
        r.Clear();
        for (const auto& [id, v] : campos)
            r.GravaInformacao(id, v);
        r.ConteudoToProperty();
    };
    struct Caso {
        QString modalidade;
        bool debito, credito;
        TVOZaTEFDRespParceladoPor por;
        TVOZaTEFDRespTipoOperacao tipo;
    };
    using P = TVOZaTEFDRespParceladoPor;
    using T = TVOZaTEFDRespTipoOperacao;
    // The first two digits choose debit (01) or credit (02) and the last two the form: 00 at
    // sight, 01 post-dated, 02 in instalments by the shop and 03 by the administrator. "0309" fits
    // none of these and ends up as opOutras.
    for (const Caso& c : QList<Caso>{{"0100", true, false, P::parcNenhum, T::opAvista},
                                     {"0201", false, true, P::parcNenhum, T::opPreDatado},
                                     {"0202", false, true, P::parcLoja, T::opParcelado},
                                     {"0203", false, true, P::parcADM, T::opParcelado},
                                     {"0309", false, false, P::parcNenhum, T::opOutras}}) {
        SCOPED_TRACE(c.modalidade.toStdString());
        mapear({{100, c.modalidade}});
        EXPECT_EQ(r.Debito, c.debito);
        EXPECT_EQ(r.Credito, c.credito);
        EXPECT_EQ(r.ParceladoPor, c.por);
        EXPECT_EQ(r.TipoOperacao, c.tipo);
    }

    mapear({{121, QStringLiteral("VIA 1\nLINHA 2\nLINHA 3")}, {122, QStringLiteral("LOJA\nX")}, {501, QStringLiteral("0")},
            {4029, QStringLiteral("5.00")}, {130, QStringLiteral("20.00")}, {1003, QStringLiteral("FULANO")}});
    EXPECT_EQ(r.ImagemComprovante1aVia(), QStringList({"VIA 1", "LINHA 2", "LINHA 3"}));
    // Counted from the three lines of field 121; the second receipt in field 122 has two.
    EXPECT_EQ(r.QtdLinhasComprovante, 3);
    EXPECT_EQ(r.TipoPessoa, QLatin1Char('J'));
    EXPECT_EQ(r.Desconto, Decimal(5));
    // No sale amount was stored, so the total is the 20.00 of field 130 less the 5.00 discount of
    // field 4029.
    EXPECT_EQ(r.ValorTotal, Decimal(15));
    EXPECT_EQ(r.NFCeSAT().DonoCartao, QStringLiteral("FULANO"));

    // Bank titles: each 607 takes its own sequence of the 600-624 lists.
    mapear({{600, "20122026"}, {601, "10.00"}, {611, "A1"}, {607, "1"}, {600, "21122026"}, {601, "20.00"},
            {611, "A2"}, {607, "2"}, {609, "30.00"}});
    // Within the input the 600, 601 and 611 of a title come before its 607, and the repeated
    // fields pair up by order: the second 601 and the second 611 both belong to the second title.
    // The total comes from 609.
    ASSERT_EQ(r.CorrespBancarios()->Count(), 2);
    EXPECT_EQ(r.CorrespBancarios()->Objects(0)->DataVencimento, QDate(2026, 12, 20));
    EXPECT_EQ(r.CorrespBancarios()->Objects(1)->ValorPago, Decimal(20));
    EXPECT_EQ(r.CorrespBancarios()->Objects(1)->NSUTransacaoCB, QStringLiteral("A2"));
    EXPECT_EQ(r.CorrespBancarios()->TotalTitulos, Decimal(30));

    // Instalments without dates or values: the host date + 30 days each, the rest on the last.
    mapear({{105, "20261218100000"}, {134, "999"}, {505, "3"}});
    // The amount is stored after mapear has already run once, so the mapping is run again to take
    // it into account. It is in cents: 10000 is 100.00.
    r.Conteudo()->GravaInformacao(899, 103, QStringLiteral("10000"));
    r.ConteudoToProperty();
    ASSERT_EQ(r.Parcelas()->Count(), 3);
    // A third of 100.00 rounds to 33.33; two of them make 66.66, and the last instalment takes the
    // remaining 33.34 so that the sum stays exact.
    const QList<QString> valores = {"33.33", "33.33", "33.34"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.Parcelas()->Objects(i)->Valor, Decimal::deTexto(valores[i]));
        // Counted from the host date, 18 December 2026, the three fall due 30, 60 and 90 days
        // later, the first on 17 January 2027.
        EXPECT_EQ(r.Parcelas()->Objects(i)->Vencimento, QDate(2026, 12, 18).addDays(30 * (i + 1)));
        EXPECT_EQ(r.Parcelas()->Objects(i)->NSUParcela, QStringLiteral("999"));
    }
    // Given dates and values: 140/524 for the first, 140 + 508 days and 525 for the others.
    r.Clear();
    r.Conteudo()->GravaInformacao(899, 103, QStringLiteral("10000"));
    r.GravaInformacao(505, QStringLiteral("2"));
    r.Conteudo()->GravaInformacao(140, 1, QStringLiteral("10012027"));
    r.Conteudo()->GravaInformacao(524, 1, QStringLiteral("40.00"));
    // The second instalment repeats the base date and adds its days from field 508: 10 January
    // 2027 plus 30 gives 9 February.
    r.Conteudo()->GravaInformacao(140, 2, QStringLiteral("10012027"));
    r.Conteudo()->GravaInformacao(508, 2, QStringLiteral("30"));
    r.Conteudo()->GravaInformacao(525, 2, QStringLiteral("60.00"));
    r.ConteudoToProperty();
    ASSERT_EQ(r.Parcelas()->Count(), 2);
    EXPECT_EQ(r.Parcelas()->Objects(0)->Vencimento, QDate(2027, 1, 10));
    EXPECT_EQ(r.Parcelas()->Objects(0)->Valor, Decimal(40));
    EXPECT_EQ(r.Parcelas()->Objects(1)->Vencimento, QDate(2027, 2, 9));
    EXPECT_EQ(r.Parcelas()->Objects(1)->Valor, Decimal(60));
}

// ---- the operations ------------------------------------------------------------------------------------------

TEST_F(CliSiTef, RestricoesEVerificacaoDoPagamento)
{
    // State L is not one in which a payment may be made; every other question to the ECF is
    // answered with "0".
    tefd->OnInfoECF = [](TVOZaTEFDInfoECF op, QString& r) {
        r = op == TVOZaTEFDInfoECF::ineEstadoECF ? QStringLiteral("L") : QStringLiteral("0");
    };
    // The start itself returns -2, so CRT gives false without a dialogue while the fake still
    // records how it was called.
    cenario(QStringLiteral("inicia=-2\n"));
    cs->Inicializar();
    // The ECF is not selling: only a CRT without an amount passes the payment check.
    EXPECT_FALSE(cs->CRT(Decimal(), QStringLiteral("01"), QStringLiteral("1")));
    // With an amount the state check throws before the library is reached, which is why just two
    // starts are counted below.
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { cs->CRT(Decimal(10), QStringLiteral("01"), QStringLiteral("1")); }),
              QStringLiteral("ECF deve estar em Estado de \"Venda\", \"Pagamento\" ou \"Não Fiscal\""));
    tefd->Identificacao().SetSoftwareHouse(QStringLiteral("VOZa"));
    tefd->OnComandaECFSubtotaliza = [](const Decimal&, int& r) { r = 1; };
    // The caller's restrictions replace the default "[10]" instead of being added to it, and with
    // the software house and the subtotal handler set the "{TipoTratamento=4}" part is appended.
    cs->Restricoes = QStringLiteral("[15]");
    EXPECT_FALSE(cs->CRT(Decimal(), QStringLiteral("01"), QStringLiteral("1")));
    const QList<QStringList> c = chamadas(QStringLiteral("Inicia"));
    ASSERT_EQ(c.size(), 2);
    EXPECT_EQ(c[0].last(), QStringLiteral("[10]"));
    EXPECT_EQ(c[1].last(), QStringLiteral("[15]{TipoTratamento=4}"));
    // Starts with text in it to show that CDP leaves it empty even though it throws.
    QString resposta = QStringLiteral("x");
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { cs->CDP(QStringLiteral("F"), resposta); }),
              QStringLiteral("Não implementado para SiTef no momento. Use a função \"ObtemDadoPinPadDiretoEx\"."));
    EXPECT_TRUE(resposta.isEmpty());
}

TEST_F(CliSiTef, RespostasPreviasDoChequeEDoCancelamento)
{
    // Two field steps, one for the cheque data and one for the amount, serve both operations
    // below; the final -2 makes them return false.
    cenario(QStringLiteral("inicia=10000\nfinal=-2\npasso=30|517|0|40|Cheque\npasso=30|146|0|12|Valor\n"));
    cs->Inicializar();
    EXPECT_FALSE(cs->CHQ(Decimal(100), QStringLiteral("02"), QString(), QString(), QLatin1Char('F'),
                         QStringLiteral(" 123.456.789-01 "), QDate(2026, 12, 25), QStringLiteral("341"),
                         QStringLiteral("12-3"), QString(), QStringLiteral("4567"), QString(), QStringLiteral("89"),
                         QString(), QStringLiteral("1")));
    // The cheque's parts are joined as digits padded with zeros: "12-3" loses its hyphen and
    // becomes 0123, after bank 341, and the account 4567 and the cheque number 89 follow. Check
    // digits left empty go in as zeros.
    EXPECT_EQ(campos.first(), QStringLiteral("Cheque 0-40 517 0 [0:00134101230000000456700000890]"));
    // The document is stripped of spaces and punctuation, and the date is written as day, month
    // and year.
    EXPECT_EQ(cs->Respostas, QStringList({"501=0", "502=12345678901", "506=25122026",
                                          "517=0:00134101230000000456700000890"}));
    EXPECT_EQ(chamadas(QStringLiteral("Inicia")).first().last(), QStringLiteral("[15;25]"));
    // The cheque's prepared responses outlive the operation, so they are removed before the
    // cancellations.
    cs->Respostas.clear();

    // The cancellation's amount always with a decimal comma, whatever the machine's locale.
    const QLocale anterior;
    for (const char* local : {"C", "en_US.UTF-8"}) {
        SCOPED_TRACE(local);
        // Both the C library's locale and Qt's default are changed, as either could affect the
        // formatting. If the machine lacks the named locale, setlocale returns null and changes
        // nothing, but the Qt default still switches. The loop variable hides the fixture's
        // local() in here.
        std::setlocale(LC_ALL, local);
        QLocale::setDefault(QLocale(QString::fromLatin1(local).section(QLatin1Char('.'), 0, 0)));
        campos.clear();
        EXPECT_FALSE(cs->CNC(QString(), QStringLiteral("4321"), QDateTime(QDate(2026, 12, 17), QTime(8, 0)), Decimal(10)));
        EXPECT_EQ(campos.last(), QStringLiteral("Valor 0-12 146 0 [10,00]"));
    }
    // The locale is global to the process; left changed, it would reach the tests that run
    // afterwards.
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(anterior);
}

TEST_F(CliSiTef, MensagensDeRetorno)
{
    // Codes with a text of their own come first. The others are grouped by sign and show their
    // number: -7 as an internal error and 255 as a refusal by the authoriser. Code -5 has an empty
    // text.
    const QList<QPair<int, QString>> casos = {
        {-1, "Módulo não inicializado"}, {-2, "Operação cancelada pelo operador"},
        {-3, "Fornecido um código de função inválido"}, {-4, "Falta de memória para rodar a função"},
        {-5, ""}, {-6, "Operação cancelada pelo usuário"}, {-40, "Transação negada pelo SiTef"},
        {-43, "Falha no pinpad"}, {-50, "Transação não segura"}, {-100, "Erro interno do módulo"},
        {-7, "Erros detectados internamente pela rotina (-7)"}, {255, "Negada pelo autorizador (255)"}};
    for (const auto& [codigo, texto] : casos) {
        SCOPED_TRACE(codigo);
        for (const bool exibir : {false, true}) {
            cenario(QStringLiteral("inicia=%1\n").arg(codigo));
            cs->Inicializar();
            cs->ExibirErroRetorno = exibir;
            mensagens.clear();
            EXPECT_FALSE(cs->ADM());
            // A message needs both the flag and a text: with ExibirErroRetorno off nothing is
            // shown, and -5 stays silent even with it on.
            EXPECT_EQ(textosMensagens(), exibir && !texto.isEmpty() ? QStringList({texto}) : QStringList());
            cs->DesInicializar();
        }
    }
}

TEST_F(CliSiTef, FinalizacaoUmaVezPorDocumento)
{
    // The test's clock stands at 18 December 2026, 10:00, so a receipt from the 16th at 14:30 is
    // less than two days old.
    dialogo({"0|134|0|0|777", "0|105|0|0|20261216143000"});
    cs->CNF(QString(), QString(), QStringLiteral("FIN"), QStringLiteral("123"));
    cs->CNF(QString(), QString(), QStringLiteral("FIN"), QStringLiteral("123"));
    QList<QStringList> f = chamadas(QStringLiteral("Finaliza"));
    // The second CNF for the same document does not reach the library.
    ASSERT_EQ(f.size(), 1);
    // The receipt's moment is less than three days old: it is the one sent.
    EXPECT_EQ(f[0], QStringList({"1", "123", "20261216", "143000", "FIN"}));
    cs->DesInicializar();

    // Older than three days: the current moment. Undone with the receipt still open.
    QFile::remove(local(QStringLiteral("clisitef.registro")));
    estadoECF = QStringLiteral("V");
    // From 14 December 23:59:59 to the clock's 18 December 10:00 is three days and ten hours, just
    // past the limit.
    dialogo({"0|105|0|0|20261214235959"});
    mensagens.clear();
    cs->NCN(QString(), QString(), QString(), Decimal(), QStringLiteral("123"));
    f = chamadas(QStringLiteral("Finaliza"));
    ASSERT_EQ(f.size(), 1);
    EXPECT_EQ(f[0].mid(0, 4), QStringList({"0", "123", "20261218", "100000"}));
    // The request to keep the coupon appears with the ECF in state V; with state O, below, the
    // message is its first line alone.
    EXPECT_EQ(textosMensagens(), QStringList({"Transação não efetuada.\r\nFavor reter o Cupom"}));
    cs->DesInicializar();

    QFile::remove(local(QStringLiteral("clisitef.registro")));
    estadoECF = QStringLiteral("O");
    dialogo({});
    mensagens.clear();
    cs->NCN(QString(), QString(), QString(), Decimal(), QStringLiteral("9"));
    EXPECT_EQ(textosMensagens(), QStringList({"Transação não efetuada."}));
    cs->DesInicializar();

    // A cancellation dialogue is confirmed even when undone; a reprint is never finalised.
    QFile::remove(local(QStringLiteral("clisitef.registro")));
    // Field 110 marks the dialogue as a cancellation, so even NCN finalises with 1, and the
    // message quotes the 555 received in field 134.
    dialogo({"0|110|0|0|", "0|134|0|0|555"});
    mensagens.clear();
    cs->NCN(QString(), QString(), QString(), Decimal(), QStringLiteral("9"));
    EXPECT_EQ(chamadas(QStringLiteral("Finaliza")).first().first(), QStringLiteral("1"));
    EXPECT_EQ(textosMensagens(), QStringList({"Transação TEF efetuada.\r\nFavor reimprimir último Cupom.\r\n555\r\n"
                                              "(Para Cielo utilizar os 6 últimos dígitos.)"}));
    cs->DesInicializar();
    QFile::remove(local(QStringLiteral("clisitef.registro")));
    dialogo({"0|56|0|0|"});
    cs->CNF(QString(), QString(), QString(), QStringLiteral("9"));
    EXPECT_TRUE(chamadas(QStringLiteral("Finaliza")).isEmpty());
    // Although nothing was sent to the library, the request is closed, so asking for one in
    // progress throws.
    EXPECT_FALSE(cs->IniciouRequisicao());
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { cs->VerificarRequisicaoIniciada(); }),
              QStringLiteral("Nenhuma Requisição Iniciada"));
}

// ---- a card sale through the component -----------------------------------------------------------------------

namespace {

// Adds a scripted ECF to the client fixture, so the sale runs through the component from the card
// dialogue to the printing and the finalisation. host.chamadas then shows what was printed and
// chamadas("Finaliza") how the library's transaction ended.
class VendaCliSiTef : public CliSiTef {
protected:
    void SetUp() override
    {
        CliSiTef::SetUp();
        host.ligar(*tefd);
        host.estado = QLatin1Char('V');
        // The cards in these tests are of 60,00, so each covers part of this subtotal.
        host.subTotal = Decimal(100);
        tefd->SetMultiplosCartoes(true);
    }

    // An approved credit card of 60,00: NSU, receipts of two lines each, the approval (a backup meanwhile).
    void cartaoAprovado()
    {
        cenario(QStringLiteral("inicia=10000\nfinal=0\npasso=0|134|0|0|111\npasso=0|100|0|0|0200\n"
                               "passo=0|121|0|0|VIA CLIENTE~CARTAO 111\npasso=0|122|0|0|VIA LOJA~CARTAO 111\n"
                               "passo=0|1|0|0|0\n"));
    }

    ECFRoteirizado host;
};

}  // namespace

TEST_F(VendaCliSiTef, CartaoAprovadoImpressoEConfirmadoAoFechar)
{
    cartaoAprovado();
    tefd->Inicializar(TVOZaTEFDTipo::gpCliSiTef);
    // Keeps the component from closing the coupon on its own, so the state between approval and
    // closing can be examined.
    tefd->SetAutoFinalizarCupom(false);
    ASSERT_TRUE(tefd->CRT(Decimal(60), QStringLiteral("01"), QStringLiteral("123")));
    ASSERT_EQ(tefd->RespostasPendentes()->Count(), 1);
    EXPECT_EQ(tefd->RespostasPendentes()->Objects(0)->NSU, QStringLiteral("111"));
    EXPECT_EQ(tefd->RespostasPendentes()->Objects(0)->IndiceFPG_ECF(), QStringLiteral("01"));
    // While the approved card awaits its receipt the backup stays on disk and nothing has been
    // finalised; both change after the printing below.
    EXPECT_EQ(backups(), QStringList({"VOZa_CliSiTef_001.tef"}));
    EXPECT_TRUE(chamadas(QStringLiteral("Finaliza")).isEmpty());

    // The subtotal is brought to the value of the approved card before the coupon is closed.
    host.subTotal = Decimal(60);
    tefd->FinalizarCupom();
    tefd->ImprimirTransacoesPendentes();
    EXPECT_TRUE(host.chamadas.join(QLatin1Char('\n')).contains(QStringLiteral("CARTAO 111"))) << host.chamadas.join(QLatin1Char('\n')).toStdString();
    const QList<QStringList> f = chamadas(QStringLiteral("Finaliza"));
    ASSERT_EQ(f.size(), 1);
    // The 1 confirms the transaction, under the document given to CRT.
    EXPECT_EQ(f[0].mid(0, 2), QStringList({"1", "123"}));
    EXPECT_TRUE(backups().isEmpty());
    EXPECT_EQ(tefd->RespostasPendentes()->Count(), 0);
    EXPECT_FALSE(tefd->TecladoBloqueado());
}

// Instalments beyond their field among the library's fields: the sale fails naming it, the library's
// transaction is undone, nothing is pending and no backup stays; at the bound the card goes with them.
TEST_F(VendaCliSiTef, ParcelasAlemDoCampoDesfazemOCartao)
{
    // Builds a sale whose field 505 carries the given number of instalments, the other steps being
    // the same for the refused and the accepted one.
    const auto roteiro = [this](const char* parcelas) {
        cenario(QStringLiteral("inicia=10000\nfinal=0\npasso=0|134|0|0|111\npasso=0|100|0|0|0202\n"
                               "passo=0|505|0|0|%1\npasso=0|121|0|0|VIA CLIENTE\npasso=0|1|0|0|0\n")
                    .arg(QLatin1String(parcelas)));
    };
    tefd->Inicializar(TVOZaTEFDTipo::gpCliSiTef);
    tefd->SetAutoFinalizarCupom(false);
    roteiro("100");
    // 100 is the first value beyond the limit of 0 to 99. The message names the field, so the
    // cause can be told from the exception alone.
    EXPECT_EQ(mensagemDe<EVOZaTEFDForaDoLimite>([&] { tefd->CRT(Decimal(60), QStringLiteral("01"), QStringLiteral("123")); }),
              QStringLiteral("Resposta do gerenciador recusada:\r\nCampo 505-000 (quantidade de parcelas) = 100, fora do "
                             "limite de 0 a 99"));
    EXPECT_EQ(tefd->RespostasPendentes()->Count(), 0);
    EXPECT_TRUE(backups().isEmpty());
    EXPECT_EQ(cs->Resp()->Parcelas()->Count(), 0);
    const QList<QStringList> f = chamadas(QStringLiteral("Finaliza"));
    ASSERT_EQ(f.size(), 1);
    // The library had already approved the card when the mapping refused it, so the transaction
    // has to be undone with 0; otherwise the customer would be charged for a sale that failed.
    EXPECT_EQ(f[0].mid(0, 2), QStringList({"0", "123"}));
    EXPECT_FALSE(tefd->TecladoBloqueado());
    EXPECT_FALSE(cs->AguardandoResposta());

    roteiro("99");
    // Uses a new document, 124, as 123 has already been finalised.
    ASSERT_TRUE(tefd->CRT(Decimal(60), QStringLiteral("01"), QStringLiteral("124")));
    ASSERT_EQ(tefd->RespostasPendentes()->Count(), 1);
    EXPECT_EQ(tefd->RespostasPendentes()->Objects(0)->Parcelas()->Count(), 99);
}

TEST_F(VendaCliSiTef, ECFQueFalhaPerguntaENaoDesfaz)
{
    cartaoAprovado();
    tefd->Inicializar(TVOZaTEFDTipo::gpCliSiTef);
    tefd->SetAutoEfetuarPagamento(true);
    tefd->SetAutoFinalizarCupom(false);
    host.estado = QLatin1Char('P');
    // The payment command is scripted to fail, so the card is approved but cannot be registered on
    // the ECF.
    host.falhar(QStringLiteral("Pagamento"), 5);
    // Refusing the retry ends the attempt: the coupon is cancelled, the library's transaction is
    // undone with 0 and neither a backup nor a pending response remains.
    respostaSimNao = VOZaTEFDModal::mrNo;
    EXPECT_FALSE(tefd->CRT(Decimal(60), QStringLiteral("01"), QStringLiteral("123")));
    EXPECT_TRUE(textosMensagens().contains(QStringLiteral("Erro na impressão.\r\nDeseja tentar novamente ?")));
    EXPECT_TRUE(host.chamadas.contains(QStringLiteral("opeCancelaCupom")));
    const QList<QStringList> f = chamadas(QStringLiteral("Finaliza"));
    ASSERT_EQ(f.size(), 1);
    EXPECT_EQ(f[0].first(), QStringLiteral("0"));
    EXPECT_TRUE(backups().isEmpty());
    EXPECT_EQ(tefd->RespostasPendentes()->Count(), 0);
    EXPECT_FALSE(tefd->TecladoBloqueado());
}

TEST_F(VendaCliSiTef, AdministrativaImpressaEConfirmada)
{
    cenario(QStringLiteral("inicia=10000\nfinal=0\npasso=0|134|0|0|222\npasso=0|121|0|0|REIMPRESSAO~LINHA\n"));
    tefd->Inicializar(TVOZaTEFDTipo::gpCliSiTef);
    // No coupon is closed by the test: ADM itself prints the receipt, confirms with 1 and removes
    // the backup before it returns.
    ASSERT_TRUE(tefd->ADM(TVOZaTEFDTipo::gpCliSiTef));
    EXPECT_TRUE(host.chamadas.join(QLatin1Char('\n')).contains(QStringLiteral("REIMPRESSAO")))
        << host.chamadas.join(QLatin1Char('\n')).toStdString();
    const QList<QStringList> f = chamadas(QStringLiteral("Finaliza"));
    ASSERT_EQ(f.size(), 1);
    EXPECT_EQ(f[0].first(), QStringLiteral("1"));
    EXPECT_TRUE(backups().isEmpty()) << backups().join(QLatin1Char(' ')).toStdString() << lerBytes(cs->ArqLOG()).constData();
    EXPECT_EQ(tefd->RespostasPendentes()->Count(), 0);
}

TEST_F(CliSiTef, TempoMinimoSoParaOCampo5005)
{
    // Looks for the minimum display wait by its name among the waits the fixture recorded.
    const auto esperouMinimo = [this] {
        for (const auto& e : esperas)
            if (e.first == QLatin1String("TempoMinimoMensagemFinal"))
                return true;
        return false;
    };
    avancoPorPassagem = 1000;
    dialogo({"1|0|0|0|a", "1|0|0|0|b"});
    EXPECT_FALSE(esperouMinimo());
    cs->DesInicializar();
    // The same two messages as before except for field 5005 on the first, so the wait can be put
    // down to that field.
    dialogo({"1|5005|0|0|a", "1|0|0|0|b"});
    EXPECT_TRUE(esperouMinimo());
}

TEST_F(CliSiTef, SequenciaLivreDosCamposRepetidos)
{
    // The free sequence is the lowest one from 1 upwards without a value. A gap counts as free,
    // and so does a blank value, as in the third case. Sequence 0 does not count as used, and
    // neither 6000 nor 601 is taken for 600.
    const QList<QPair<QStringList, int>> casos = {
        {{}, 1},
        {{"600-001 = A", "600-002 = B"}, 3},
        {{"600-001 = A", "600-002 =  ", "600-003 = C"}, 2},
        {{"600-001 = A", "600-003 = C"}, 2},
        {{"600-002 = B"}, 1},
        {{"600-000 = X", "600-001 = A", "6000-001 = Z", "601-001 = Y"}, 2},
    };
    for (const auto& [linhas, esperado] : casos) {
        SCOPED_TRACE(linhas.join(QLatin1Char('|')).toStdString());
        // A new file object for each case, so no lines carry over.
        TVOZaTEFDArquivo a;
        for (const QString& l : linhas)
            a.AdicionarLinha(l);
        EXPECT_EQ(a.SequenciaLivre(600), esperado);
    }
}
