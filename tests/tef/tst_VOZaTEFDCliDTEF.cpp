// The DTEF client on the fake manager library (found by its bare name on the program's path): the
// binding and lifecycle, the transaction step with its administrative menu and receipts, the
// response built from the library's log, the confirmation by card type, the response mapping and
// the recovery of backups, and a card sale through the component with the scripted host.
#include "ECFRoteirizado.h"
#include "FixtureTEF.h"

#include <VOZaTEFDCliDTEF.h>
#include <VOZaTEFDRespCliDTEF.h>

#include <TextoAnsi.h>

#include <dlfcn.h>

#include <cstdlib>

namespace {

using namespace tef_teste;
using plat::Decimal;

// Takes the amount in cents so that tests write whole numbers: 1250 with two decimal places is
// 12.50, which the library calls carry as "000000001250".
Decimal dtefReais(long long centavos)
{
    return Decimal::deMantissa(centavos, 2);
}

// A log of the library: the mode at 11-13, the date and time "ddmmyyyyhhnnss" at 14-27, the form of
// payment at 112-113, the amount at 215-226; every other place an "x".
QByteArray logDTEF(const QByteArray& modo, const QByteArray& forma = "AV", const QByteArray& valor = "000000001000",
                   const QByteArray& dataHora = "18122026101500")
{
    // Places in a log count from 1 and QByteArray from 0, so place 11 is index 10. Each
    // replacement must be as long as the gap it fills, or the fields after it shift: modo, forma
    // and valor are padded or cut to size, while dataHora goes in as given and has to be 14
    // characters.
    QByteArray l(226, 'x');
    l.replace(10, 3, modo.leftJustified(3, 'x', true));
    l.replace(13, 14, dataHora);
    l.replace(111, 2, forma.leftJustified(2, 'x', true));
    l.replace(214, 12, valor.leftJustified(12, 'x', true));
    return l;
}

// The extended log holds the discount in cents at places 51-62, after 50 filler bytes. The
// discount is not padded, so callers pass all 12 digits: "000000000250" is 2.50.
QByteArray logEstendido(const QByteArray& desconto)
{
    QByteArray l(62, 'y');
    l.replace(50, 12, desconto);
    return l;
}

// Fixture for a client that talks to the fake library through two files: the scenario, written by
// escrever, tells the library what to answer, and the record beside it, read by chamadas, lists
// the calls it received. SetUp leaves the client configured but not initialised, so that the
// binding tests can make it fail; the other tests call inicializar first.
class DTEF : public FixtureTEF {
protected:
    void SetUp() override
    {
        // The base set-up comes first because tefd and the folder behind local are used by the
        // lines below.
        FixtureTEF::SetUp();
        host.ligar(*tefd);
        QDir().mkpath(local(QStringLiteral("dtef")));
        // The fake library finds its scenario through this environment variable, so the variable
        // is set before a test can initialise the client.
        cenario = local(QStringLiteral("dtef.cen"));
        ::setenv("KESTRUNOVA_DTEF_FALSO", cenario.toLocal8Bit().constData(), 1);
        cliente = tefd->TEFCliDTEF();
        // The folder and terminal given to the client must agree with the "pasta" and "terminal"
        // lines that escrever writes; otherwise the library would put receipts where the client
        // does not look.
        cliente->SetArqResp(local(QStringLiteral("dtef/")));
        cliente->SetNumeroTerminal("001");
        // Answers the administrative menu from itemMenu and voltarMenu, read at the moment of the
        // call, so a test can change them between two operations. The title and options shown are
        // kept as "title: option|option".
        cliente->OnExibeMenu = [this](const QString& titulo, const QStringList& opcoes, int& item, bool& voltar) {
            menus << titulo + QStringLiteral(": ") + opcoes.join(QLatin1Char('|'));
            item = itemMenu;
            voltar = voltarMenu;
        };
        // Answers the card type: the queue in tiposCartao goes first, one entry per question, and
        // once it is empty tipoCartao answers.
        cliente->OnObtemInformacao = [this](int& item) {
            item = tiposCartao.isEmpty() ? tipoCartao : tiposCartao.takeFirst();
        };
        // This name and version come back in the identification call that
        // EventosInicializacaoEDesInicializacao expects.
        tefd->Identificacao().SetNomeAplicacao(QStringLiteral("Kestrunova"));
        tefd->Identificacao().SetVersaoAplicacao(QStringLiteral("1.0"));
        escrever();
    }

    // The variable belongs to the whole process, so it is removed here to keep it from reaching
    // tests of other fixtures.
    void TearDown() override
    {
        ::unsetenv("KESTRUNOVA_DTEF_FALSO");
        FixtureTEF::TearDown();
    }

    // The scenario: the pasta/terminal lines of this client and the given ones.
    void escrever(const QByteArray& linhas = QByteArray())
    {
        // The scenario is replaced whole, so lines from an earlier call do not carry over.
        gravarBytes(cenario, "pasta=" + local(QStringLiteral("dtef/")).toLocal8Bit() + "\nterminal=001\n" + linhas);
        // The record of calls goes too, which lets a test read first() or last() as belonging to
        // the operation that follows.
        QFile::remove(cenario + QStringLiteral(".chamadas"));
    }

    // The library's calls in the order they ran, one string each, as the name and its arguments
    // joined by bars: "TransacaoResumoVendas|100000". Blank lines are dropped, so a record that is
    // empty gives an empty list.
    QStringList chamadas() const
    {
        QStringList r;
        for (const QByteArray& l : lerBytes(cenario + QStringLiteral(".chamadas")).split('\n'))
            if (!l.isEmpty())
                r << QString::fromLatin1(l);
        return r;
    }

    // Initialises through the component instead of the client, and then drops the record so that
    // the start-up calls do not stand before the transaction under test.
    void inicializar()
    {
        tefd->Inicializar(TVOZaTEFDTipo::gpCliDTEF);
        QFile::remove(cenario + QStringLiteral(".chamadas"));
    }

    // The receipt of the control number that the transaction at the fixture's clock gets.
    QString recibo(const QString& controle = QStringLiteral("100000")) const
    {
        // A receipt is named by the control number with the terminal number as extension: at
        // 10:00:00 the control number is 100000 and the file is dtef/100000.001.
        return local(QStringLiteral("dtef/") + controle + QStringLiteral(".001"));
    }

    // Stands in for the cash register: it is wired to tefd in SetUp, and records what it is asked
    // to do in its own chamadas, separate from the library's record.
    ECFRoteirizado host;
    // Obtained from tefd in SetUp and not deleted by the fixture.
    TVOZaTEFDCliDTEF* cliente = nullptr;
    QString cenario;
    QStringList menus;
    // Zero-based position in the administrative menu: 0 cancellation, 1 instalment query, 2
    // reprint, 3 sales summary, 4 prize. The initial -1 means no choice.
    int itemMenu = -1;
    bool voltarMenu = false;
    // Card type codes as the client takes them: 1 credit, 2 debit, 3 voucher, 10 fleet. A payment
    // refuses 0.
    int tipoCartao = 1;
    // Answers for successive questions, used up from the front, for tests where the type changes
    // from one confirmation to the next.
    QList<int> tiposCartao;
};

// ---- binding and lifecycle -------------------------------------------------------------------------------

TEST_F(DTEF, SemPreAutorizacaoAInicializacaoFalha)
{
    // This build of the fake library lacks one function. The error still says DPOSDRV.DLL, since
    // the message carries that fixed name and not the path that was loaded.
    cliente->SetBiblioteca(std::make_shared<TVOZaTEFDBibliotecaDPOS>(CaminhoDefinido("KESTRUNOVA_DTEF_SEM_PRE")));
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { cliente->Inicializar(); }),
              QStringLiteral("Erro ao carregar a função:TransacaoPreAutorizacaoCartaoCredito de: DPOSDRV.DLL"));
    EXPECT_FALSE(cliente->Inicializado());
    // Nothing of the library ran: the binding stopped first.
    EXPECT_EQ(chamadas(), QStringList());
}

// The fake library with one name refused, recording the names looked up.
class BibliotecaSemUmNome : public TVOZaTEFDBibliotecaDPOS {
public:
    // An empty name refuses nothing, because no function looked up has an empty name; the test
    // below clears recusado to lift the refusal.
    explicit BibliotecaSemUmNome(QByteArray ARecusado) : recusado(std::move(ARecusado)) {}
    void* Procurar(const char* ANome) override
    {
        // Recorded before the decision, so the refused name is in the list as well.
        procurados << ANome;
        return recusado == ANome ? nullptr : TVOZaTEFDBibliotecaDPOS::Procurar(ANome);
    }
    QByteArray recusado;
    QList<QByteArray> procurados;
};

// Goes through the 21 functions, refusing one at a time, to pin both the lookup order and the fact
// that the first missing name stops the binding.
TEST_F(DTEF, CadaNomeAusenteFalhaNaOrdemDaTabela)
{
    // The order is part of the check, since the lists looked up are compared with slices of this
    // one. A function added to the client's table has to be added here in the same position.
    const QList<QByteArray> nomes = {
        "IdentificacaoAutomacaoComercial", "TransacaoResgatePremio", "TransacaoCheque", "TransacaoCartaoCredito",
        "ConfirmaCartaoCredito", "TransacaoCartaoDebito", "ConfirmaCartaoDebito", "TransacaoCartaoVoucher",
        "ConfirmaCartaoVoucher", "TransacaoCartaoFrota", "ConfirmaCartaoFrota", "TransacaoCancelamentoPagamento",
        "TransacaoPreAutorizacaoCartaoCredito", "TransacaoConsultaParcelas", "TransacaoResumoVendas",
        "TransacaoReimpressaoCupom", "ConfirmaCartao", "FinalizaTransacao", "ObtemLogUltimaTransacao",
        "InicializaDPOS", "FinalizaDPOS"};
    for (int i = 0; i < nomes.size(); ++i) {
        SCOPED_TRACE(nomes[i].toStdString());
        // A new component for each name: functions already bound are not looked up again, so a
        // shared client would skip most of the table after the first pass.
        TVOZaTEFD outro;
        TVOZaTEFDCliDTEF* c = outro.TEFCliDTEF();
        // Initialisation refuses a client without these two handlers, so they are copied from the
        // fixture's client to let it reach the binding.
        c->OnExibeMenu = cliente->OnExibeMenu;
        c->OnObtemInformacao = cliente->OnObtemInformacao;
        auto biblioteca = std::make_shared<BibliotecaSemUmNome>(nomes[i]);
        c->SetBiblioteca(biblioteca);
        EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { c->Inicializar(); }),
                  QStringLiteral("Erro ao carregar a função:") + QString::fromLatin1(nomes[i]) +
                      QStringLiteral(" de: DPOSDRV.DLL"));
        // With i = 2 the names looked up are the first three, ending at the refused
        // TransacaoCheque.
        EXPECT_EQ(biblioteca->procurados, nomes.mid(0, i + 1));
        // Those bound stay bound: the next attempt looks up from the missing one on.
        biblioteca->recusado.clear();
        biblioteca->procurados.clear();
        c->Inicializar();
        // With i = 2 the second attempt looks up the remaining 19 names, starting with
        // TransacaoCheque; the two bound before it are not asked for again.
        EXPECT_EQ(biblioteca->procurados, nomes.mid(i));
        c->DesInicializar();
    }
}

TEST_F(DTEF, SemBibliotecaAPrimeiraFuncaoFalha)
{
    // A library file that does not exist is not reported as such: the error is the one for a
    // missing function, naming the first in the table.
    cliente->SetBiblioteca(std::make_shared<TVOZaTEFDBibliotecaDPOS>(local(QStringLiteral("nada/DPOSDRV.DLL"))));
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { cliente->Inicializar(); }),
              QStringLiteral("Erro ao carregar a função:IdentificacaoAutomacaoComercial de: DPOSDRV.DLL"));
    EXPECT_FALSE(cliente->Inicializado());
    // An operation on a client that is not initialised raises its own exception class, which tells
    // it apart from a failed binding.
    EXPECT_EQ(mensagemDe<EVOZaTEFDGPNaoInicializado>([&] { cliente->ADM(); }),
              QStringLiteral("Gerenciador Padrão: CliDTEF não foi inicializado"));
}

// Values that fill the library's buffers to the end must still be cut at the right length and not
// run on into what follows.
TEST_F(DTEF, BuffersCheiosTerminam)
{
    inicializar();
    // The cancellation's number without a zero: six characters; a log of the whole 258 bytes.
    const QByteArray log = logDTEF("CDB") + QByteArray(258 - 226, 'z');
    escrever("cancelamento=1234567\nrecibo=CANCELADO\nlog=" + log + "\n");
    itemMenu = 0;
    EXPECT_TRUE(cliente->ADM());
    // The scenario gives seven digits and the confirmation carries the first six.
    EXPECT_TRUE(chamadas().contains(QStringLiteral("ConfirmaCartaoCredito|123456")));
    EXPECT_TRUE(host.chamadas.contains(QStringLiteral("ImprimeVia trGerencial 1 CANCELADO")));
    QList<QByteArray> linhas;
    cliente->MontarRespostaDPOS("1", linhas);
    // The amount field "000000001000" sits inside the full log and is still read alone, with its
    // leading zeros dropped.
    EXPECT_TRUE(linhas.contains("130-000 = 1000"));
}

TEST_F(DTEF, EventosInicializacaoEDesInicializacao)
{
    const auto menu = std::move(cliente->OnExibeMenu);
    // A moved-from std::function has an unspecified state, so the handler is cleared explicitly to
    // make it count as not set.
    cliente->OnExibeMenu = nullptr;
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { cliente->Inicializar(); }),
              QStringLiteral("Evento \"OnExibeMenu\" não programado"));
    cliente->OnExibeMenu = menu;
    const auto info = std::move(cliente->OnObtemInformacao);
    cliente->OnObtemInformacao = nullptr;
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { cliente->Inicializar(); }),
              QStringLiteral("Evento \"OnObtemInformacao\" não programado"));
    cliente->OnObtemInformacao = info;

    cliente->Inicializar();
    EXPECT_TRUE(cliente->Inicializado());
    // The library is started before the application identifies itself.
    EXPECT_EQ(chamadas(), QStringList({QStringLiteral("InicializaDPOS"),
                                       QStringLiteral("IdentificacaoAutomacaoComercial|Kestrunova|1.0|10")}));
    // A second initialisation is a no-op: the record still has the two calls of the first.
    cliente->Inicializar();
    EXPECT_EQ(chamadas().size(), 2);

    cliente->DesInicializar();
    EXPECT_FALSE(cliente->Inicializado());
    EXPECT_EQ(chamadas().last(), QStringLiteral("FinalizaDPOS"));
    // RTLD_NOLOAD loads nothing: it gives a handle only if the library is already in the process.
    // That shows that DesInicializar finishes the library's work without unloading it. The handle
    // adds a reference, which dlclose gives back.
    void* h = ::dlopen("DPOSDRV.DLL", RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(h, nullptr) << "a biblioteca continua carregada";
    if (h)
        ::dlclose(h);
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { cliente->AtivarGP(); }),
              QStringLiteral("CliDTEF não pode ser ativado localmente"));
}

// ---- the transaction step ----------------------------------------------------------------------------------

TEST_F(DTEF, MenuAdministrativoDaOTipo)
{
    inicializar();
    // In the order of the menu options, so that esperadas[i] is the call for itemMenu = i; the
    // menu text checked at the end has the same order.
    const QStringList esperadas = {QStringLiteral("TransacaoCancelamentoPagamento|"),
                                   QStringLiteral("TransacaoConsultaParcelas|100000"),
                                   QStringLiteral("TransacaoReimpressaoCupom"),
                                   QStringLiteral("TransacaoResumoVendas|100000"),
                                   QStringLiteral("TransacaoResgatePremio|000000|100000")};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // The cancellation gets its control number from the library and the others from the clock.
        // Giving the same 100000 to both lets one expected confirmation serve all four items.
        escrever("cancelamento=100000\nrecibo=CUPOM\n");
        itemMenu = i;
        EXPECT_TRUE(cliente->ADM());
        const QStringList c = chamadas();
        ASSERT_FALSE(c.isEmpty());
        EXPECT_EQ(c.first(), esperadas[i]);
        // The administrative functions but the prize are confirmed by the control number and closed.
        if (i < 4) {
            EXPECT_TRUE(c.contains(QStringLiteral("ConfirmaCartaoCredito|100000"))) << c.join(QLatin1Char(' ')).toStdString();
            EXPECT_EQ(c.last(), QStringLiteral("FinalizaTransacao"));
        }
        // Waits inside an operation move the fixture's clock, and the control number comes from
        // it. Setting it back to 10:00:00 gives the next item 100000 again.
        relogio.definir(QDateTime(QDate(2026, 12, 18), QTime(10, 0, 0)));
    }
    EXPECT_EQ(menus.first(), QStringLiteral("Selecione a operação desejada: Cancelamento|Consulta de Parcelas|"
                                            "Reimpressão|Resumo das Vendas|Resgate de Prêmios"));
}

// Leaving the menu and making no choice are different results: the first ends ADM quietly with
// false, the second raises an error. Neither reaches the library.
TEST_F(DTEF, VoltarMenuComTrintaEMenuSemEscolha)
{
    inicializar();
    itemMenu = 30;
    voltarMenu = true;
    // The step itself answers -1 when the user goes back, the same number that the error below
    // reports for a menu without a choice; ADM tells them apart.
    EXPECT_EQ(cliente->IniciaFuncaoDPOS(0, QStringLiteral("ADM"), Decimal(), QStringLiteral("0")), -1);
    EXPECT_FALSE(cliente->ADM());
    EXPECT_EQ(chamadas(), QStringList());

    itemMenu = -1;
    voltarMenu = false;
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { cliente->ADM(); }), QStringLiteral("Retorno DTEF -> -1"));
    EXPECT_EQ(chamadas(), QStringList());
}

// Checks how a payment's arguments reach the library and what stays in the response: the amount as
// 12 digits of cents and the document as six digits.
TEST_F(DTEF, CartaoValorEDocumento)
{
    inicializar();
    tipoCartao = 0;
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] {
                  cliente->IniciaFuncaoDPOS(0, QStringLiteral("CRT"), dtefReais(1250), QStringLiteral("1"));
              }),
              QStringLiteral("Tipo de cartão não informado"));

    struct Caso {
        int tipo;
        QString documento;
        QString chamada;
    };
    // A document is padded with zeros or cut to its first six characters: "12" goes as 000012 and
    // "1234567" as 123456.
    const QList<Caso> casos = {
        {1, QStringLiteral("1234567"), QStringLiteral("TransacaoCartaoCredito|000000001250|123456|100000")},
        {2, QStringLiteral("12"), QStringLiteral("TransacaoCartaoDebito|000000001250|000012|100000")},
        {3, QStringLiteral("12"), QStringLiteral("TransacaoCartaoVoucher|000000001250|000012|100000")},
        {10, QStringLiteral("12"), QStringLiteral("TransacaoCartaoFrota|000000001250|000012|100000")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chamada.toStdString());
        escrever("recibo=LINHA 1\nlog=" + logDTEF("CCR") + "\n");
        tipoCartao = c.tipo;
        EXPECT_EQ(cliente->IniciaFuncaoDPOS(0, QStringLiteral("CRT"), dtefReais(1250), c.documento), 0);
        EXPECT_EQ(chamadas().first(), c.chamada);
        TVOZaTEFDResp* r = cliente->Resp();
        // The response keeps the document as the caller gave it, so "1234567" stays whole here
        // though the library got 123456.
        EXPECT_EQ(r->LeInformacao(899, 102)->AsString(), c.documento);
        // The amount is kept in cents without leading zeros: 12.50 is "1250".
        EXPECT_EQ(r->LeInformacao(899, 103)->AsString(), QStringLiteral("1250"));
        // The card type is stored with the response, so that it is available when the payment is
        // confirmed or recovered later.
        EXPECT_EQ(r->LeInformacao(899, 104)->AsString(), QString::number(c.tipo));
        EXPECT_EQ(r->LeInformacao(899, 100)->AsString(), QStringLiteral("CRT"));
        EXPECT_EQ(r->LeInformacao(134, 0)->AsString(), QStringLiteral("100000"));
        // A payment is confirmed later, with the sale.
        EXPECT_FALSE(chamadas().join(QLatin1Char(' ')).contains(QStringLiteral("Confirma")));
    }
}

// A non-zero result ends the operation at once: no confirmation, no closing call and nothing sent
// to the printer, although the scenario has a receipt.
TEST_F(DTEF, RetornoDaBibliotecaNaoConfirmaNada)
{
    inicializar();
    escrever("resultado.TransacaoResumoVendas=3\nrecibo=X\n");
    itemMenu = 3;
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { cliente->ADM(); }), QStringLiteral("Retorno DTEF -> 3"));
    EXPECT_EQ(chamadas(), QStringList({QStringLiteral("TransacaoResumoVendas|100000")}));
    EXPECT_TRUE(host.chamadas.isEmpty());
}

TEST_F(DTEF, ReciboSemArquivoNomeiaOArquivo)
{
    inicializar();
    // Without a "recibo" line the library succeeds but writes no receipt file.
    escrever();
    EXPECT_EQ(mensagemDe<EVOZaTEFDArquivo>([&] {
                  cliente->IniciaFuncaoDPOS(0, QStringLiteral("CRT"), dtefReais(100), QStringLiteral("1"));
              }),
              QStringLiteral("Arquivo: \r\n") + recibo() + QStringLiteral("\r\nnão encontrado"));
    // For a sales summary the library's transaction is still confirmed and closed.
    itemMenu = 3;
    EXPECT_EQ(mensagemDe<EVOZaTEFDArquivo>([&] { cliente->ADM(); }),
              QStringLiteral("Arquivo: \r\n") + recibo() + QStringLiteral("\r\nnão encontrado"));
    // The record holds the card payment as well, and the two slices together leave its last two
    // calls: of four calls, mid(1) leaves three and the second slice starts at 4 - 3 = 1.
    EXPECT_EQ(chamadas().mid(1).mid(chamadas().size() - 3),
              QStringList({QStringLiteral("ConfirmaCartaoCredito|100000"), QStringLiteral("FinalizaTransacao")}));
}

// ---- receipts ------------------------------------------------------------------------------------------------

TEST_F(DTEF, ReimpressaoComESemUltimo)
{
    inicializar();
    for (const int item : {2, 1}) {  // types 7 and 9
        SCOPED_TRACE(item);
        itemMenu = item;
        host.chamadas.clear();
        escrever();
        EXPECT_TRUE(cliente->ADM());
        EXPECT_TRUE(host.chamadas.isEmpty()) << host.chamadas.join(QLatin1Char(' ')).toStdString();
        // The first call is the function itself, which differs between the two items, so the
        // comparison starts at the second.
        EXPECT_EQ(chamadas().mid(1, 2),
                  QStringList({QStringLiteral("ConfirmaCartaoCredito|100000"), QStringLiteral("FinalizaTransacao")}));

        escrever("ultimo=ULTIMO CUPOM\nultimo=LINHA 2\n");
        // Taken from the program's clock, which the fixture controls, to measure how long the
        // printing message is held.
        const QDateTime antes = plat::Agora();
        EXPECT_TRUE(cliente->ADM());
        EXPECT_EQ(host.chamadas, QStringList({QStringLiteral("opeAbreGerencial"),
                                              QStringLiteral("ImprimeVia trGerencial 1 ULTIMO CUPOM|LINHA 2"),
                                              QStringLiteral("opeFechaGerencial")}));
        // Printing holds for at least five seconds of the fixture's clock.
        EXPECT_GE(antes.msecsTo(plat::Agora()), 5000);
        // The last receipt is removed once printed, so a later operation cannot print it as its
        // own.
        EXPECT_FALSE(QFile::exists(local(QStringLiteral("dtef/ULTIMO.PRN"))));
        EXPECT_TRUE(QDir(local(QStringLiteral("TEF"))).entryList(QDir::Files).isEmpty());
        relogio.definir(QDateTime(QDate(2026, 12, 18), QTime(10, 0, 0)));
    }
    QStringList textos = textosMensagens();
    EXPECT_TRUE(textos.contains(QStringLiteral("IMPRIMINDO...")));
}

// The cancellation and the sales summary print the receipt named by the control number, then
// delete it and leave no backup behind.
TEST_F(DTEF, CancelamentoEResumoImprimemEApagam)
{
    inicializar();
    // Two copies are configured to show that these reports do not follow that setting.
    cliente->SetNumVias(2);
    for (const int item : {0, 3}) {
        SCOPED_TRACE(item);
        itemMenu = item;
        host.chamadas.clear();
        escrever("cancelamento=100000\nrecibo=COMPROVANTE\n");
        EXPECT_TRUE(cliente->ADM());
        // Only the first copy prints.
        EXPECT_EQ(host.chamadas, QStringList({QStringLiteral("opeAbreGerencial"),
                                              QStringLiteral("ImprimeVia trGerencial 1 COMPROVANTE"),
                                              QStringLiteral("opeFechaGerencial")}));
        EXPECT_FALSE(QFile::exists(recibo()));
        EXPECT_TRUE(QDir(local(QStringLiteral("TEF"))).entryList(QDir::Files).isEmpty());
        relogio.definir(QDateTime(QDate(2026, 12, 18), QTime(10, 0, 0)));
    }
}

// The cancellation's control number names the receipt that is read and deleted: one that is not
// digits is refused before any file is touched, and the library's transaction is still closed.
TEST_F(DTEF, ControleDoCancelamentoSoComDigitos)
{
    inicializar();
    itemMenu = 0;
    // "../v1" taken from the dtef folder with the extension .001 is exactly this file, so an
    // unchecked number would print and delete it.
    const QString vitima = local(QStringLiteral("v1.001"));
    // The cases are a path upwards, an absolute path, a letter among digits, a leading space and
    // no number at all.
    for (const char* controle : {"../v1", "/v1", "12a456", " 12345", ""}) {
        SCOPED_TRACE(controle);
        gravarBytes(vitima, "do usuario");
        escrever(QByteArray("cancelamento=") + controle + "\n");
        EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { cliente->ADM(); }),
                  QStringLiteral("Número de controle do DTEF inválido: \"%1\"").arg(QLatin1String(controle)));
        EXPECT_EQ(lerBytes(vitima), QByteArray("do usuario"));
        EXPECT_TRUE(host.chamadas.filter(QStringLiteral("ImprimeVia")).isEmpty());
        // The confirmation carries the control number just as the library returned it, even when
        // it is refused as a file name.
        EXPECT_EQ(chamadas().mid(1), QStringList({QStringLiteral("ConfirmaCartaoCredito|") + QLatin1String(controle),
                                                  QStringLiteral("FinalizaTransacao")}));
        relogio.definir(QDateTime(QDate(2026, 12, 18), QTime(10, 0, 0)));
    }
}

// A receipt file with no lines counts as a failed print: the user is asked again until the answer
// is no, and the operation is confirmed all the same.
TEST_F(DTEF, ReciboVazioPerguntaAteNao)
{
    inicializar();
    itemMenu = 3;
    // Makes the library create the receipt file without putting a line in it.
    escrever("recibo.criar=1\n");
    int perguntas = 0;
    tefd->OnExibeMsg = [&](TVOZaTEFDOperacaoMensagem op, const QString& m, int& r) {
        mensagens.append({op, m, false});
        // Yes to the first two questions and no to the third, so the loop is shown both to repeat
        // and to stop.
        r = op == TVOZaTEFDOperacaoMensagem::opmYesNo ? (++perguntas < 3 ? VOZaTEFDModal::mrYes : VOZaTEFDModal::mrNo)
                                                      : VOZaTEFDModal::mrOk;
    };
    EXPECT_TRUE(cliente->ADM());
    EXPECT_EQ(perguntas, 3);
    EXPECT_EQ(textosMensagens().count(QStringLiteral("Impressora não responde\r\nDeseja imprimir novamente ?")), 3);
    EXPECT_TRUE(host.chamadas.filter(QStringLiteral("ImprimeVia")).isEmpty());
    EXPECT_TRUE(chamadas().contains(QStringLiteral("ConfirmaCartaoCredito|100000")));
    EXPECT_EQ(chamadas().last(), QStringLiteral("FinalizaTransacao"));
}

// A printer failure does not undo the operation: after the user gives up on printing, ADM still
// returns true and the library gets its confirmation and closing call.
TEST_F(DTEF, ImpressaoFalhaAindaConfirma)
{
    inicializar();
    itemMenu = 3;
    respostaSimNao = VOZaTEFDModal::mrNo;
    host.falhar(QStringLiteral("ImprimeVia"));
    escrever("recibo=COMPROVANTE\n");
    EXPECT_TRUE(cliente->ADM());
    EXPECT_TRUE(textosMensagens().contains(QStringLiteral("Impressora não responde\r\nDeseja imprimir novamente ?")));
    EXPECT_EQ(chamadas().mid(1, 2),
              QStringList({QStringLiteral("ConfirmaCartaoCredito|100000"), QStringLiteral("FinalizaTransacao")}));
}

// ---- the response lines ----------------------------------------------------------------------------------

TEST_F(DTEF, MontarRespostaDPOS)
{
    inicializar();
    struct Caso {
        QByteArray log, estendido;
        QByteArray l100, l101;
        QByteArray l130, l135;
    };
    const QList<Caso> casos = {
        {logDTEF("CDB", "AV"), logEstendido("000000000000"), "0100", "Cartão de Débito", "1000", ""},
        {logDTEF("CHQ", "PD"), logEstendido("000000000250"), "0001", "Cheque", "", "250"},
        {logDTEF("CCR", "PS"), QByteArray(), "0202", "Cartão de Crédito", "", ""},
        {logDTEF("CCV", "PC"), QByteArray(), "0303", "Cartão tipo Voucher", "", ""},
        {logDTEF("ABC", "ZZ"), QByteArray(), "99", "Outros Cartões", "", ""},
        {QByteArray("curto"), QByteArray(), "99", "Outros Cartões", "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.log.left(13).toStdString());
        escrever("log=" + c.log + "\nlogestendido=" + c.estendido + "\n");
        QList<QByteArray> linhas = {"LINHA 1", "Ação \x01"};
        // The text is converted to the library's single-byte encoding, as a receipt would hold it.
        // Left as the source literal, each accented letter would be two bytes and the escapes
        // expected below would not match.
        linhas[1] = plat::TextoParaAnsi(QStringLiteral("Ação \x01"));
        // The list goes both ways: it enters with the receipt lines and comes back with the
        // response lines.
        cliente->MontarRespostaDPOS("100000", linhas);
        // Stops the test here if the fixed lines are missing, since the indexing below would go
        // out of range.
        ASSERT_GE(linhas.size(), 6);
        EXPECT_EQ(linhas[0], "134-000 = 100000");
        EXPECT_EQ(linhas[1], "100-000 = " + c.l100);
        EXPECT_EQ(plat::AnsiParaTexto(linhas[2]), QStringLiteral("101-000 = ") + QString::fromUtf8(c.l101));
        EXPECT_EQ(linhas[3], "102-000 = T.E.F.");
        // The log's day-first "18122026101500" is turned into year-first "20261218101500". "curto"
        // has no such places, so the value is empty.
        if (c.log.size() > 100)
            EXPECT_EQ(linhas[4], "105-000 = 20261218101500");
        else
            EXPECT_EQ(linhas[4], "105-000 = ");
        // The receipt becomes a single line: line breaks and bytes outside plain ASCII are written
        // as \xNN text, which the response mapping turns back into separate lines.
        EXPECT_EQ(linhas[5], "121-000 = LINHA 1\\x0D\\x0AA\\xE7\\xE3o \\x01");
        // The lines after the fixed six are joined and searched, so their order is not part of the
        // check.
        const QByteArray resto = linhas.mid(6).join(' ');
        EXPECT_EQ(resto.contains("130-000 = " + c.l130) && !c.l130.isEmpty(), !c.l130.isEmpty()) << resto.constData();
        if (c.l135.isEmpty())
            EXPECT_FALSE(resto.contains("135-000")) << resto.constData();
        else
            EXPECT_TRUE(resto.contains("135-000 = " + c.l135)) << resto.constData();
    }

    // An amount with a letter is refused with the places and the text read, not taken as zero.
    escrever("log=" + logDTEF("CDB", "AV", "00000001x000") + "\n");
    QList<QByteArray> linhas;
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { cliente->MontarRespostaDPOS("100000", linhas); }),
              QStringLiteral("Log DTEF inválido: 215-226: 00000001x000"));
}

// ---- confirmation by card type -------------------------------------------------------------------------------

TEST_F(DTEF, ConfirmacaoPorTipoDeCartao)
{
    inicializar();
    // Adds a pending response to the component's list, which takes ownership of it.
    auto pendente = [&](const QString& nsu, bool confirmado) {
        auto r = std::make_unique<TVOZaTEFDRespCliDTEF>();
        r->NSU = nsu;
        r->SetCNFEnviado(confirmado);
        tefd->RespostasPendentes()->Add(std::move(r));
    };
    pendente(QStringLiteral("111"), false);
    pendente(QStringLiteral("222"), false);
    tiposCartao = {1};
    cliente->CNF(QStringLiteral("1"), QStringLiteral("111"), QString(), QStringLiteral("D1"));
    // No FinalizaTransacao yet: 222 is still pending without a confirmation, and closing covers
    // the document as a whole.
    EXPECT_EQ(chamadas(), QStringList({QStringLiteral("ConfirmaCartaoCredito|111")}));
    // Marks 111 as confirmed, so that confirming 222 leaves no other response open and the closing
    // call follows.
    tefd->RespostasPendentes()->Objects(0)->SetCNFEnviado(true);
    escrever();
    tiposCartao = {2};
    cliente->CNF(QStringLiteral("2"), QStringLiteral("222"), QString(), QStringLiteral("D2"));
    EXPECT_EQ(chamadas(), QStringList({QStringLiteral("ConfirmaCartaoDebito|222"), QStringLiteral("FinalizaTransacao")}));
    // Documents confirmed in this run are listed with a bar after each; the recovery of backups
    // relies on this list.
    EXPECT_EQ(cliente->DocumentosProcessados(), QByteArray("D1|D2|"));

    struct Caso {
        int tipo;
        QString chamada;
    };
    // On a cancellation the type 0 uses the general ConfirmaCartao, and -7 skips the confirmation
    // and goes straight to closing.
    for (const Caso& c : QList<Caso>{{0, QStringLiteral("ConfirmaCartao|9")},
                                     {3, QStringLiteral("ConfirmaCartaoVoucher|9")},
                                     {10, QStringLiteral("ConfirmaCartaoFrota|9")},
                                     {-7, QStringLiteral("FinalizaTransacao")}}) {
        escrever();
        tiposCartao = {c.tipo};
        cliente->CNC(QStringLiteral("1"), QStringLiteral("9"), QDateTime(), Decimal());
        EXPECT_EQ(chamadas().first(), c.chamada);
    }

    escrever();
    // A type with no function of its own makes the confirmation do nothing, without an error.
    tiposCartao = {5};
    cliente->CNF(QStringLiteral("5"), QStringLiteral("333"), QString(), QString());
    EXPECT_EQ(chamadas(), QStringList());

    // Result 11 from the confirmation raises nothing: the transaction is closed and the user is
    // told that it was not carried out.
    escrever("resultado.ConfirmaCartaoDebito=11\n");
    tiposCartao = {2};
    mensagens.clear();
    cliente->CNF(QStringLiteral("2"), QStringLiteral("444"), QString(), QString());
    EXPECT_EQ(chamadas(), QStringList({QStringLiteral("ConfirmaCartaoDebito|444"), QStringLiteral("FinalizaTransacao")}));
    EXPECT_EQ(textosMensagens(), QStringList({QStringLiteral("Transação não efetuada.")}));

    // ADM asks for the card type too, and confirms nothing by it.
    escrever("ultimo.criar=0\n");
    itemMenu = 2;
    int perguntas = 0;
    cliente->OnObtemInformacao = [&](int& item) {
        ++perguntas;
        item = 1;
    };
    EXPECT_TRUE(cliente->ADM());
    EXPECT_EQ(perguntas, 1);
    // The one confirmation is by control number, as for the other administrative functions; the
    // type answered does not add another.
    EXPECT_EQ(chamadas().filter(QStringLiteral("Confirma")), QStringList({QStringLiteral("ConfirmaCartaoCredito|100000")}));
}

// ---- the response mapping -------------------------------------------------------------------------------------

TEST(RespCliDTEF, Mapeamento)
{
    TVOZaTEFDRespCliDTEF r;
    TVOZaTEFDArquivo* c = r.Conteudo();
    // Amounts are in cents and dates day-first: 141-00n and 142-00n are the due date and value of
    // instalment n, with the count of instalments in 505-000.
    for (const char* l : {"130-000 = 1000", "899-103 = 5000", "501-000 = 0", "505-000 = 2", "141-001 = 18012027",
                          "142-001 = 2500", "141-002 = 18022027", "142-002 = 2500",
                          "613-000 = 12345678901234567890ABCDEF123", "105-000 = 20261218101500", "134-000 = 0042",
                          "121-000 = A\\x0D\\x0AB", "899-104 = 1", "899-100 = CRT", "899-102 = 77"})
        c->AdicionarLinha(QString::fromLatin1(l));
    r.ConteudoToProperty();
    EXPECT_EQ(r.Saque, Decimal::deMantissa(1000, 2));
    // The withdrawal is added to the amount paid: 50.00 + 10.00 = 60.00.
    EXPECT_EQ(r.ValorTotal, Decimal::deMantissa(6000, 2));
    EXPECT_EQ(r.TipoPessoa, QLatin1Char('J'));
    EXPECT_EQ(r.Cheque, QStringLiteral("ABCDEF"));
    EXPECT_EQ(r.NSU, QStringLiteral("0042"));
    EXPECT_EQ(r.Rede, QStringLiteral("1"));
    EXPECT_EQ(r.DocumentoVinculado, QStringLiteral("77"));
    EXPECT_EQ(r.DataHoraTransacaoHost, QDateTime(QDate(2026, 12, 18), QTime(10, 15, 0)));
    EXPECT_EQ(r.ImagemComprovante1aVia(), QStringList({QStringLiteral("A"), QStringLiteral("B")}));
    // Stops before the second instalment is read if the list is shorter.
    ASSERT_EQ(r.Parcelas()->Count(), 2);
    EXPECT_EQ(r.Parcelas()->Objects(1)->Vencimento, QDate(2027, 2, 18));
    EXPECT_EQ(r.Parcelas()->Objects(1)->Valor, Decimal::deMantissa(2500, 2));

    c->AdicionarLinha(QStringLiteral("135-000 = 500"));
    c->GravaInformacao(501, 0, QStringLiteral("1"));
    r.ConteudoToProperty();
    // The total is worked out again from the lines, not from the earlier total: 50.00 + 10.00 -
    // 5.00 of discount = 55.00.
    EXPECT_EQ(r.ValorTotal, Decimal::deMantissa(5500, 2));
    EXPECT_EQ(r.TipoPessoa, QLatin1Char('F'));
    EXPECT_TRUE(r.TransacaoAprovada());
}

// ---- recovery, cheques, unserved slots ------------------------------------------------------------------------

TEST_F(DTEF, RecuperacaoDoProprioCliente)
{
    inicializar();
    QDir().mkpath(local(QStringLiteral("TEF")));
    // Writes a backup as an interrupted run would leave it, numbered with three digits: 1 gives
    // VOZa_CliDTEF_001.tef. It carries the control number, the operation, the document and the
    // card type.
    auto backup = [&](int n, const QByteArray& doc, const QByteArray& nsu) {
        gravarBytes(local(QStringLiteral("TEF/VOZa_CliDTEF_%1.tef").arg(n, 3, 10, QLatin1Char('0'))),
                    "134-000 = " + nsu + "\r\n899-100 = CRT\r\n899-102 = " + doc + "\r\n899-104 = 1\r\n");
    };
    // A document confirmed in this run: deleted without a confirmation, its NSU still listed.
    escrever("recibo=X\nlog=" + logDTEF("CCR") + "\n");
    tipoCartao = 1;
    // Pays and confirms document 55 so that it is in the client's list of processed documents. The
    // backup written next has the same document with another NSU, 777, so the match is by
    // document.
    cliente->IniciaFuncaoDPOS(0, QStringLiteral("CRT"), dtefReais(100), QStringLiteral("55"));
    cliente->CNF(QStringLiteral("1"), QStringLiteral("100000"), QString(), QStringLiteral("55"));
    backup(1, "55", "777");
    escrever();
    mensagens.clear();
    cliente->ConfirmarEReimprimirTransacoesPendentesDTEF();
    EXPECT_EQ(chamadas(), QStringList());
    EXPECT_FALSE(QFile::exists(local(QStringLiteral("TEF/VOZa_CliDTEF_001.tef"))));
    EXPECT_EQ(textosMensagens(), QStringList({QStringLiteral("Transação TEF efetuada.\r\nFavor Re-Imprimir Ultimo Cupom "
                                                             "\r\nNSU: 777")}));

    // A confirmation that keeps failing (the response's card-type answer raises) leaves the file; the pass ends.
    backup(2, "66", "888");
    backup(3, "67", "999");
    int vezes = 0;
    // Raises on the first question, which is for backup 002, and leaves the type as it came on the
    // second.
    cliente->OnObtemInformacao = [&](int&) {
        if (++vezes == 1)
            throw EVOZaTEFDErro(QStringLiteral("falha"));
    };
    mensagens.clear();
    cliente->ConfirmarEReimprimirTransacoesPendentesDTEF();
    EXPECT_TRUE(QFile::exists(local(QStringLiteral("TEF/VOZa_CliDTEF_002.tef"))));
    EXPECT_FALSE(QFile::exists(local(QStringLiteral("TEF/VOZa_CliDTEF_003.tef"))));
    // Two questions for two backups: the one that failed is not tried again in the same pass, and
    // does not stop 003 from being confirmed, deleted and listed.
    EXPECT_EQ(vezes, 2);
    EXPECT_EQ(textosMensagens(), QStringList({QStringLiteral("Transação TEF efetuada.\r\nFavor Re-Imprimir Ultimo Cupom "
                                                             "\r\nNSU: 999")}));
}

// The library undoes a whole document at once: another backup of a document already undone in the
// pass is deleted without a second undo.
TEST_F(DTEF, CancelamentoDasPendentesUmaVezPorDocumento)
{
    inicializar();
    QDir().mkpath(local(QStringLiteral("TEF")));
    const auto backup = [&](int n, const QByteArray& doc, const QByteArray& nsu) {
        gravarBytes(local(QStringLiteral("TEF/VOZa_CliDTEF_%1.tef").arg(n, 3, 10, QLatin1Char('0'))),
                    "134-000 = " + nsu + "\r\n899-100 = CRT\r\n899-102 = " + doc + "\r\n899-104 = 1\r\n");
    };
    // Two backups share document 55 and one has 56, so two undo calls are expected for three
    // files.
    backup(1, "55", "777");
    backup(2, "55", "778");
    backup(3, "56", "779");
    QStringList desfeitos;
    // Collects what the component reports as undone, as document and NSU.
    tefd->OnDepoisCancelarTransacoes = [&](TVOZaTEFDRespostasPendentes* p) {
        for (int i = 0; i < p->Count(); ++i)
            desfeitos << p->Objects(i)->DocumentoVinculado + QLatin1Char(' ') + p->Objects(i)->NSU;
    };
    cliente->CancelarTransacoesPendentesClass();
    // The handler refers to a variable of this test, so it is removed before that variable goes
    // away; the component outlives the test body.
    tefd->OnDepoisCancelarTransacoes = nullptr;
    EXPECT_EQ(chamadas(), QStringList({QStringLiteral("FinalizaTransacao"), QStringLiteral("FinalizaTransacao")}));
    // 777 is missing because 778 had already undone document 55; its file is still deleted, as the
    // empty folder shows.
    EXPECT_EQ(desfeitos, QStringList({QStringLiteral("56 779"), QStringLiteral("55 778")}));
    EXPECT_TRUE(QDir(local(QStringLiteral("TEF"))).entryList(QDir::Files).isEmpty());
}

TEST_F(DTEF, ChequeEOperacoesNaoServidas)
{
    inicializar();
    // With automatic payment and closing off, the response stays in the pending list, where the
    // test can look at it.
    tefd->SetAutoEfetuarPagamento(false);
    tefd->SetAutoFinalizarCupom(false);
    host.estado = QLatin1Char('V');
    // The sale is 100.00 and the cheque 20.00, so the payment does not cover it.
    host.subTotal = dtefReais(10000);
    escrever("recibo=CHEQUE\nlog=" + logDTEF("CHQ") + "\n");
    EXPECT_TRUE(static_cast<TVOZaTEFDClass*>(cliente)->CHQ(dtefReais(2000), QStringLiteral("02"), QStringLiteral("9"),
                                                           QStringLiteral("CMC7")));
    // 20.00 goes as 000000002000 and document "9" as 000009. The bank fields go as zeros, and the
    // "CMC7" text given to CHQ does not appear in the call.
    EXPECT_EQ(chamadas().first(), QStringLiteral("TransacaoCheque|000000002000|000009|100000|00|000|00000000|000"));
    ASSERT_EQ(tefd->RespostasPendentes()->Count(), 1);
    EXPECT_EQ(tefd->RespostasPendentes()->Objects(0)->ValorTotal, dtefReais(2000));

    // Operations that this manager does not offer raise one common message, and are refused even
    // though the client is initialised.
    const QString texto = QStringLiteral("Operação não suportada por este gerenciador");
    QString resposta;
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { cliente->ATV(); }), texto);
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { cliente->CDP(QStringLiteral("x"), resposta); }), texto);
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { cliente->PRE(dtefReais(100)); }), texto);
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { cliente->CNC(); }), texto);
}

// ---- a sale through the component ----------------------------------------------------------------------------

TEST_F(DTEF, VendaComCartaoTerminaConfirmada)
{
    inicializar();
    host.estado = QLatin1Char('V');
    // Equal to the amount paid below, so one payment covers the whole sale and the coupon can be
    // finished.
    host.subTotal = dtefReais(5000);
    tefd->SetEsperaMinimaMensagemFinal(0);
    tipoCartao = 2;
    // The log's amount is zero because a withdrawal would be added to the total: 1000 there would
    // turn 50.00 into 60.00.
    escrever("recibo=COMPROVANTE DEBITO\nrecibo=VIA 1\nlog=" + logDTEF("CDB", "AV", "000000000000") + "\n");
    ASSERT_TRUE(tefd->CRT(dtefReais(5000), QStringLiteral("01"), QStringLiteral("123")));
    const QStringList c = chamadas();
    EXPECT_EQ(c.first(), QStringLiteral("TransacaoCartaoDebito|000000005000|000123|100000"));
    // The confirmation uses the debit function, matching the type 2 given for the payment.
    EXPECT_TRUE(c.contains(QStringLiteral("ConfirmaCartaoDebito|100000"))) << c.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(c.last(), QStringLiteral("FinalizaTransacao"));
    EXPECT_TRUE(host.chamadas.contains(QStringLiteral("Pagamento 01 50,00"))) << host.chamadas.join(QLatin1Char(' ')).toStdString();
    // Matches the two receipt lines as one copy, printed as linked to the sale and not as a
    // management report.
    EXPECT_FALSE(host.chamadas.filter(QStringLiteral("ImprimeVia trVinculado 1 COMPROVANTE DEBITO|VIA 1")).isEmpty())
        << host.chamadas.join(QLatin1Char(' ')).toStdString();
    // The register went from an open sale, V, to L, and below neither a pending response nor a
    // backup remains for a later recovery.
    EXPECT_EQ(host.estado, QLatin1Char('L'));
    EXPECT_EQ(tefd->RespostasPendentes()->Count(), 0);
    EXPECT_TRUE(QDir(local(QStringLiteral("TEF"))).entryList(QDir::Files).isEmpty());
}

}  // namespace
