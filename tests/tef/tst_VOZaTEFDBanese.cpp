// The Banese client against its fake manager: the request and confirmation lines, the status of the
// answer, the voucher cut into lines of 40, the mapping of its response lines, the reprint and the
// manager's reports, the recovery of a payment after a restart.
#include "ECFRoteirizado.h"
#include "FixtureTEF.h"
#include "GerenciadorBaneseFalso.h"

#include <VOZaTEFDBanese.h>

#include <QFileInfo>

namespace {

using namespace tef_teste;
using plat::Decimal;

Decimal emReais(const char* texto)
{
    return Decimal::deTexto(QString::fromLatin1(texto));
}

// The fixture's clock, whose pauses also let the fake manager run (the confirmation waits on them).
class RelogioComGerenciador : public plat::RelogioManual {
public:
    using plat::RelogioManual::RelogioManual;
    // The base clock takes the pause first and the hook runs after it, so the fake manager acts at
    // the moment the pause ends. A confirmation that waits by pausing would otherwise never see
    // the manager move, as everything runs in one thread.
    void esperar(int ms) override
    {
        plat::RelogioManual::esperar(ms);
        if (aoEsperar)
            aoEsperar();
    }
    // Empty until SetUp fills it. esperar tests it before the call because calling an empty
    // std::function throws std::bad_function_call.
    std::function<void()> aoEsperar;
};

// Each test gets a new clock, fake manager and scripted printer, wired to the client by SetUp. The
// member initialisers can already call local() because the base fixture is constructed before
// them.
class Banese : public FixtureTEF {
protected:
    void SetUp() override
    {
        FixtureTEF::SetUp();
        // From here the platform's clock points at a member of this object, so TearDown has to put
        // relogioAnterior back before the object is destroyed.
        plat::DefinirRelogio(&relogioBanese);
        relogioBanese.aoEsperar = [this] { gerenciador.passar(); };
        // Stands in for the application's wait loop: a pass notes what was waited for, moves the
        // clock one step and lets the fake manager work. Without the step and the call to passar
        // no answer would appear and no wait would run out.
        tefd->OnAguardaResp = [this](const QString& arquivo, int segundos, bool& interromper) {
            esperas.append({arquivo, segundos});
            // A negative count is noted in esperas but is not a waiting pass: it neither moves the
            // clock nor counts towards interromperApos.
            if (segundos < 0)
                return;
            relogioBanese.avancar(1);
            gerenciador.passar();
            // Counts down to one interruption: with 3 the passes leave 2, 1 and 0, and the third
            // sets interromper. At 0 the first test fails, so a test that leaves the counter at 0
            // is never interrupted.
            if (interromperApos > 0 && --interromperApos == 0)
                interromper = true;
        };
        host.ligar(*tefd);
        host.estado = QLatin1Char('V');
        // Larger than the 15.50 the tests pay, so the check of the amount against the balance lets
        // the payments through.
        host.subTotal = emReais("100.00");
        banese = tefd->TEFBanese();
        // Makes Banese the current manager, so that the calls made on tefd without naming a
        // manager, such as CRT, go to it.
        tefd->SetGPAtual(TVOZaTEFDTipo::gpBanese);
        tefd->Inicializar(TVOZaTEFDTipo::gpBanese);
    }

    void TearDown() override
    {
        // Done before the base tear-down, so that whatever it runs no longer reaches this
        // fixture's clock and, through its hook, the fake manager.
        plat::DefinirRelogio(relogioAnterior);
        FixtureTEF::TearDown();
    }

    // The drive C: of the messages lives under unidades/C in the test's folder:
    // C:\bcard\resp\resposta.txt is the file that bcard("resp/resposta.txt") names.
    QString bcard(const char* resto) const { return local(QStringLiteral("unidades/C/bcard/")) + QString::fromLatin1(resto); }
    // Lists plain files by name pattern. A TEF folder that does not exist yet gives an empty list,
    // so the checks for "no backup" hold in that case too.
    QStringList backups() const
    {
        return QDir(local(QStringLiteral("TEF"))).entryList({QStringLiteral("VOZa_Banese_*.tef")}, QDir::Files);
    }

    RelogioComGerenciador relogioBanese{QDateTime(QDate(2026, 12, 18), QTime(10, 0, 0))};
    GerenciadorBaneseFalso gerenciador{local(QStringLiteral("unidades/C/bcard"))};
    ECFRoteirizado host;
    TVOZaTEFDBanese* banese = nullptr;
};

TEST(BaneseFormato, LinhaDeRequisicaoEValor)
{
    // The amount goes in cents, padded with zeros to twelve digits: 15.50 becomes 1550 and then
    // 000000001550. The "L" request below passes no amount, and its line ends right after the
    // letter.
    EXPECT_EQ(TVOZaTEFDBanese::LinhaRequisicao(QLatin1Char('C'), emReais("15.50")),
              QStringLiteral("SP0001TTTTC000000001550\r\n"));
    EXPECT_EQ(TVOZaTEFDBanese::LinhaRequisicao(QLatin1Char('L')), QStringLiteral("SP0001TTTTL\r\n"));
    // The halves pin the rounding: 1234.565 is 123456.5 cents and must give 123457, and 0.125 is
    // 12.5 cents and must give 13. Rounding to the even neighbour would give 123456 and 12.
    const QList<QPair<const char*, const char*>> valores = {
        {"0.01", "000000000001"}, {"1234.565", "000000123457"}, {"0.125", "000000000013"}, {"99999.99", "000009999999"}};
    for (const auto& [v, esperado] : valores)
        EXPECT_EQ(TVOZaTEFDBanese::ValorRequisicao(emReais(v)), QString::fromLatin1(esperado)) << v;
    // The first 24 characters are not part of the voucher and are dropped. The other 81 are cut
    // every 40, which leaves 40, 40 and a last line of 1.
    EXPECT_EQ(TVOZaTEFDBanese::LinhasComprovante(QString(24, QLatin1Char('x')) + QString(81, QLatin1Char('a'))),
              QStringList({QString(40, QLatin1Char('a')), QString(40, QLatin1Char('a')), QStringLiteral("a")}));
    // Control characters and letters beyond ASCII become \x and two uppercase hex digits of their
    // Latin-1 code, so ç is \xE7.
    EXPECT_EQ(TVOZaTEFDClassProprio::Escapar(QStringLiteral("A\r\nçB")), QStringLiteral("A\\x0D\\x0A\\xE7B"));
    // The inverse needs both hex digits: the trailing \x4 has only one and stays as text.
    EXPECT_EQ(TVOZaTEFDClassProprio::Desescapar(QStringLiteral("A\\x0D\\x0A\\xE7B\\x4")),
              QStringLiteral("A\r\nçB\\x4"));
}

TEST(BaneseFormato, MapeamentoDaResposta)
{
    TVOZaTEFDRespBanese r;
    TVOZaTEFDArquivo* c = r.Conteudo();
    c->GravaInformacao(501, 0, QStringLiteral("0"));
    // One field feeds two properties: CMC7 keeps all 30 digits and Cheque takes six of them.
    c->GravaInformacao(613, 0, QStringLiteral("123456789012345678901234567890"));
    // The escape is decoded before the text is cut, so the \x0D between A and B ends a line. This
    // one field fills both copies of the voucher, which is why the two lists below are equal.
    c->GravaInformacao(121, 0, QStringLiteral("A\\x0DB"));
    c->GravaInformacao(133, 0, QStringLiteral("AUT\\x41"));
    c->GravaInformacao(134, 0, QStringLiteral("100000"));
    c->GravaInformacao(130, 0, QStringLiteral("500"));
    // Amounts come in cents without a separator. This 1550 is 15.50 and the 500 in field 130 is a
    // withdrawal of 5.00; ValorTotal is their sum, 20.50.
    c->GravaInformacao(899, 103, QStringLiteral("1550"));
    c->GravaInformacao(899, 130, QStringLiteral("IMPRIMINDO..."));
    // The instalment count. Instalment n is then read from sequence n of 141 (due date as
    // ddmmyyyy) and of 142 (cents), while Parcelas()->Objects counts from 0: Objects(1) is
    // 18022027 with 775, that is 7.75.
    c->GravaInformacao(505, 0, QStringLiteral("2"));
    c->GravaInformacao(141, 1, QStringLiteral("18012027"));
    c->GravaInformacao(142, 1, QStringLiteral("775"));
    c->GravaInformacao(141, 2, QStringLiteral("18022027"));
    c->GravaInformacao(142, 2, QStringLiteral("775"));
    r.ConteudoToProperty();
    EXPECT_EQ(r.TipoPessoa, QLatin1Char('J'));
    EXPECT_EQ(r.CMC7, QStringLiteral("123456789012345678901234567890"));
    EXPECT_EQ(r.Cheque, QStringLiteral("123456"));
    EXPECT_EQ(r.ImagemComprovante1aVia(), QStringList({QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(r.ImagemComprovante2aVia(), QStringList({QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(r.CodigoAutorizacaoTransacao, QStringLiteral("AUT\\x41"));  // as written
    EXPECT_EQ(r.NSU, QStringLiteral("100000"));
    EXPECT_EQ(r.Saque, emReais("5.00"));
    EXPECT_EQ(r.ValorTotal, emReais("20.50"));
    EXPECT_EQ(r.TextoEspecialOperador, QStringLiteral("IMPRIMINDO..."));
    EXPECT_TRUE(r.TransacaoAprovada());
    ASSERT_EQ(r.Parcelas()->Count(), 2);
    EXPECT_EQ(r.Parcelas()->Objects(1)->Vencimento, QDate(2027, 2, 18));
    EXPECT_EQ(r.Parcelas()->Objects(1)->Valor, emReais("7.75"));

    // The same object is mapped again after the field changes: the new value replaces the old one
    // in the content, and the property follows only once ConteudoToProperty runs.
    c->GravaInformacao(501, 0, QStringLiteral("1"));
    r.ConteudoToProperty();
    EXPECT_EQ(r.TipoPessoa, QLatin1Char('F'));
}

TEST_F(Banese, PagamentoEnviaALinhaConfirmaEGuardaAResposta)
{
    // 81 characters, to need three printed lines; the a, b and c show that the cuts fall at 40 and
    // 80 and that the order is kept.
    const QString texto = QString(40, QLatin1Char('a')) + QString(40, QLatin1Char('b')) + QStringLiteral("c");
    gerenciador.roteiro = {GerenciadorBaneseFalso::respondendo(QStringLiteral("00"), texto)};
    ASSERT_TRUE(tefd->CRT(emReais("15.50"), QStringLiteral("01")));

    // Stops the test here when a request is missing, as at(1) on a shorter list would abort the
    // whole program.
    ASSERT_GE(gerenciador.requisicoes.size(), 2);
    EXPECT_EQ(gerenciador.requisicoes.at(0), QByteArray("SP0001TTTTC000000001550\r\n"));
    EXPECT_EQ(gerenciador.requisicoes.at(1), QByteArray("CF0000TTTT00\r\n"));
    // The three exchange files are gone after the confirmation. What remains is the client's own
    // copy, resposta.txt directly under bcard, which a later reprint reads.
    EXPECT_FALSE(QFile::exists(bcard("req/pergunta.txt")));
    EXPECT_FALSE(QFile::exists(bcard("resp/resposta.txt")));
    EXPECT_FALSE(QFile::exists(bcard("resp/status.txt")));
    EXPECT_TRUE(lerBytes(bcard("resposta.txt")).startsWith(GerenciadorBaneseFalso::primeiraLinha(QStringLiteral("00"), texto)));

    ASSERT_EQ(tefd->RespostasPendentes()->Count(), 1);
    TVOZaTEFDResp* r = tefd->RespostasPendentes()->Objects(0);
    EXPECT_EQ(r->NSU, QStringLiteral("100000"));
    EXPECT_EQ(r->Header, QStringLiteral("CRT"));
    EXPECT_EQ(r->Rede, QStringLiteral("CRT"));
    EXPECT_EQ(r->ValorTotal, emReais("15.50"));
    EXPECT_EQ(r->TextoEspecialOperador, QStringLiteral("IMPRIMINDO..."));
    EXPECT_EQ(r->TipoGP, TVOZaTEFDTipo::gpBanese);
    // The payment form given to CRT travels with the pending response.
    EXPECT_EQ(r->IndiceFPG_ECF(), QStringLiteral("01"));
    EXPECT_EQ(r->ImagemComprovante1aVia(),
              QStringList({QString(40, QLatin1Char('a')), QString(40, QLatin1Char('b')), QStringLiteral("c")}));
    EXPECT_EQ(backups(), QStringList({QStringLiteral("VOZa_Banese_001.tef")}));
    // The waits name no file.
    for (const auto& [arquivo, segundos] : esperas)
        EXPECT_TRUE(arquivo.isEmpty());
    EXPECT_FALSE(tefd->AguardandoResposta());
}

TEST_F(Banese, StatusDeFalhaMostraOTextoENadaGuarda)
{
    struct Caso {
        const char* nome;
        QByteArray resposta;
        QString mensagem;
    };
    // Three ways to fail with one outcome: a status other than 00 shows the text after the fixed
    // part, a line too short to hold that part is shown whole, and 1048577 bytes, one above 1 MiB,
    // gives a message about the size with none of the content.
    const QList<Caso> casos = {
        {"status 05", GerenciadorBaneseFalso::primeiraLinha(QStringLiteral("05"), QStringLiteral("CARTAO VENCIDO")) + "\r\n",
         QStringLiteral("CARTAO VENCIDO")},
        {"linha curta", "ERRO DE LEITURA\r\n", QStringLiteral("ERRO DE LEITURA")},
        {"acima de 1 MiB", QByteArray(1024 * 1024 + 1, 'x'),
         QStringLiteral("Arquivo de resposta excede 1 MiB:\r\nC:\\bcard\\resp\\resposta.txt")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        mensagens.clear();
        GerenciadorBaneseFalso::Resposta r;
        r.bruta = c.resposta;
        gerenciador.roteiro = {r};
        EXPECT_FALSE(tefd->CRT(emReais("15.50"), QStringLiteral("01")));
        ASSERT_EQ(mensagens.size(), 1);
        EXPECT_EQ(mensagens.at(0).operacao, TVOZaTEFDOperacaoMensagem::opmOK);
        EXPECT_EQ(mensagens.at(0).texto, c.mensagem);
        // A failed payment must leave no copy either, or the next reprint would print it as the
        // last answer.
        EXPECT_FALSE(QFile::exists(bcard("resposta.txt")));
        EXPECT_FALSE(QFile::exists(bcard("resp/resposta.txt")));
        EXPECT_FALSE(QFile::exists(bcard("req/pergunta.txt")));
        EXPECT_TRUE(backups().isEmpty());
        EXPECT_EQ(tefd->RespostasPendentes()->Count(), 0);
    }
}

TEST_F(Banese, RespostaAusenteDepoisDeInterromperELevantaErroDeArquivo)
{
    GerenciadorBaneseFalso::Resposta r;
    r.responder = false;
    r.atrasoResp = 100;
    gerenciador.roteiro = {r};
    // The third waiting pass asks to stop. The answer is then looked for, is missing, and the
    // operation ends with the file error; the request must not stay behind for the manager to pick
    // up later.
    interromperApos = 3;
    EXPECT_EQ(mensagemDe<EVOZaTEFDArquivo>([&] { tefd->CRT(emReais("15.50"), QStringLiteral("01")); }),
              QStringLiteral("Arquivo: \r\nC:\\bcard\\resp\\resposta.txt\r\nnão encontrado"));
    EXPECT_FALSE(tefd->AguardandoResposta());
    EXPECT_FALSE(QFile::exists(bcard("req/pergunta.txt")));
}

TEST_F(Banese, AdministrativoReimpressaoERelatorios)
{
    tefd->SetGPAtual(TVOZaTEFDTipo::gpBanese);
    // The function to run is asked through the event, so without a handler ADM fails before it
    // sends anything.
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { tefd->ADM(TVOZaTEFDTipo::gpBanese); }),
              QStringLiteral("Evento \"OnObtemInformacao\" não programado"));
    // Captured by reference in the handler below: changing it picks the function of the next ADM,
    // 1 for the reprint, 2 for the report and 3 for the movement.
    int escolha = 1;
    banese->OnObtemInformacao = [&](int& item) {
        EXPECT_EQ(item, -1);
        item = escolha;
    };
    host.estado = QLatin1Char('L');

    // No saved answer: nothing to reprint.
    EXPECT_FALSE(tefd->ADM(TVOZaTEFDTipo::gpBanese));
    EXPECT_EQ(textosMensagens(), QStringList({QStringLiteral("Não existe arquivo de resposta para imprimir")}));
    EXPECT_TRUE(host.chamadas.isEmpty());

    // The manager's report (function 2): "L", confirmed, printed in one management report.
    mensagens.clear();
    escolha = 2;
    gerenciador.roteiro = {GerenciadorBaneseFalso::respondendo(QStringLiteral("00"), QStringLiteral("RELATORIO DO DIA"))};
    // Read from the manual clock, so the five seconds checked below, for which the operator's
    // message stays up, cost no real time.
    const QDateTime inicio = plat::Agora();
    EXPECT_TRUE(tefd->ADM(TVOZaTEFDTipo::gpBanese));
    // The whole list is compared, which also shows that the failed reprint above sent nothing.
    EXPECT_EQ(gerenciador.requisicoes, QList<QByteArray>({"SP0001TTTTL\r\n", "CF0000TTTT00\r\n"}));
    EXPECT_EQ(host.chamadas, QStringList({QStringLiteral("opeAbreGerencial"),
                                          QStringLiteral("ImprimeVia trGerencial 1 RELATORIO DO DIA"),
                                          QStringLiteral("opeFechaGerencial")}));
    // The operator's message has to be taken down at the end, and the keyboard that it locked has
    // to be free again.
    ASSERT_GE(mensagens.size(), 2);
    EXPECT_EQ(mensagens.first().operacao, TVOZaTEFDOperacaoMensagem::opmExibirMsgOperador);
    EXPECT_EQ(mensagens.first().texto, QStringLiteral("IMPRIMINDO..."));
    EXPECT_TRUE(mensagens.first().tecladoBloqueado);
    EXPECT_EQ(mensagens.last().operacao, TVOZaTEFDOperacaoMensagem::opmRemoverMsgOperador);
    EXPECT_GE(inicio.msecsTo(plat::Agora()), 5000);
    EXPECT_FALSE(tefd->TecladoBloqueado());
    // The voucher's backup goes when the loop ends.
    EXPECT_TRUE(backups().isEmpty());

    // Movement (function 3) goes to its own copy; a reprint reads the last payment's answer.
    escolha = 3;
    gerenciador.roteiro = {GerenciadorBaneseFalso::respondendo(QStringLiteral("00"), QStringLiteral("MOVIMENTO"))};
    EXPECT_TRUE(tefd->ADM(TVOZaTEFDTipo::gpBanese));
    EXPECT_EQ(gerenciador.requisicoes.last(), QByteArray("SP0001TTTTM\r\n"));
    EXPECT_TRUE(lerBytes(bcard("copiamovimento.txt")).contains("MOVIMENTO"));
    // Emptied so that index 1 below is the printing of the reprint, after the opening of the
    // report at index 0.
    host.chamadas.clear();
    escolha = 1;
    EXPECT_TRUE(tefd->ADM(TVOZaTEFDTipo::gpBanese));
    EXPECT_EQ(host.chamadas.value(1), QStringLiteral("ImprimeVia trGerencial 1 RELATORIO DO DIA"));

    // A printer that stays busy: asked, given up, no backup left.
    host.chamadas.clear();
    mensagens.clear();
    // With the printer failing, the question is asked and the "No" set below ends the loop. ADM
    // still returns true, and the backup and the keyboard lock must go as after a normal print.
    host.falhar(QStringLiteral("ImprimeVia"), 2);
    respostaSimNao = VOZaTEFDModal::mrNo;
    EXPECT_TRUE(tefd->ADM(TVOZaTEFDTipo::gpBanese));
    EXPECT_TRUE(textosMensagens().contains(QStringLiteral("Impressora não responde\r\nDeseja imprimir novamente ?")));
    EXPECT_TRUE(backups().isEmpty());
    EXPECT_FALSE(tefd->TecladoBloqueado());
}

TEST_F(Banese, ReinicioComPagamentoGuardadoConfirmaOuDesfaz)
{
    // The second pass reuses the same objects, which is why requests, messages and pending
    // responses are emptied along the way.
    for (const bool concluido : {true, false}) {
        SCOPED_TRACE(concluido ? "cupom concluído" : "cupom aberto");
        gerenciador.roteiro = {GerenciadorBaneseFalso::respondendo(QStringLiteral("00"), QStringLiteral("COMPROVANTE"))};
        host.estado = QLatin1Char('V');
        ASSERT_TRUE(tefd->CRT(emReais("15.50"), QStringLiteral("01")));
        ASSERT_EQ(backups().size(), 1);
        gerenciador.requisicoes.clear();

        // The next run: a completed receipt confirms the card; an open one leaves it undone (the
        // manager has no undo: nothing is sent). The backup goes in both cases.
        tefd->DesInicializar(TVOZaTEFDTipo::gpBanese);
        // Drops what memory still knows of the payment, as a restart would, so that the recovery
        // has only the backup file to go by.
        tefd->RespostasPendentes()->Clear();
        tefd->SetConfirmarAntesDosComprovantes(true);
        // The printer's state decides the recovery: 'L' means that the receipt was closed while
        // the program was away, 'V' that the sale is still open.
        host.estado = concluido ? QLatin1Char('L') : QLatin1Char('V');
        mensagens.clear();
        tefd->Inicializar(TVOZaTEFDTipo::gpBanese);
        EXPECT_TRUE(backups().isEmpty());
        if (concluido) {
            EXPECT_EQ(gerenciador.requisicoes, QList<QByteArray>({"CF0000TTTT00\r\n"}));
            EXPECT_TRUE(textosMensagens().join(QLatin1Char('|')).contains(QStringLiteral("NSU: 100000")))
                << textosMensagens().join(QLatin1Char('|')).toStdString();
        } else {
            EXPECT_TRUE(gerenciador.requisicoes.isEmpty());
        }
        tefd->RespostasPendentes()->Clear();
    }
}

// A link planted at the question's temporary name or at the answer: nothing written or read through
// it, the operation fails saying so, and the answer's link is set aside.
TEST_F(Banese, LinkNoLugarDaPerguntaOuDaRespostaRecusado)
{
    const QString vitima = local(QStringLiteral("do_usuario.txt"));
    // The link's target holds a well-formed, approved answer, so a client that followed the link
    // would accept the payment instead of failing.
    gravarBytes(vitima, GerenciadorBaneseFalso::primeiraLinha(QStringLiteral("00"), QStringLiteral("COMPROVANTE")));
    const QByteArray original = lerBytes(vitima);
    ASSERT_TRUE(QFile::link(vitima, bcard("req/pergunta.tmp")));
    // CNF is called on the client itself, with empty arguments, because only the writing of the
    // question is under test.
    EXPECT_EQ(mensagemDe<EVOZaTEFDArquivoLink>([&] { banese->CNF(QString(), QString(), QString(), QString()); }),
              QStringLiteral("Link simbólico recusado no lugar do arquivo:\r\nC:\\bcard\\req\\pergunta.tmp"));
    EXPECT_EQ(lerBytes(vitima), original);
    EXPECT_TRUE(gerenciador.requisicoes.isEmpty());

    GerenciadorBaneseFalso::Resposta r;
    r.responder = false;
    gerenciador.roteiro = {r};
    // The fixture's handler is kept and called first by the new one, as it is what moves the clock
    // and lets the fake write its status. The link goes in once that status exists, and a link
    // already there is not planted again.
    const auto aguardar = tefd->OnAguardaResp;
    tefd->OnAguardaResp = [&](const QString& arquivo, int segundos, bool& interromper) {
        aguardar(arquivo, segundos, interromper);
        if (QFile::exists(bcard("resp/status.txt")) && !QFileInfo(bcard("resp/resposta.txt")).isSymLink())
            QFile::link(vitima, bcard("resp/resposta.txt"));
    };
    EXPECT_EQ(mensagemDe<EVOZaTEFDArquivoLink>([&] { tefd->CRT(emReais("15.50"), QStringLiteral("01")); }),
              QStringLiteral("Link simbólico recusado no lugar do arquivo:\r\nC:\\bcard\\resp\\resposta.txt"));
    EXPECT_EQ(lerBytes(vitima), original);
    EXPECT_FALSE(QFileInfo(bcard("resp/resposta.txt")).isSymLink());
    // System is among the filters so that a link whose target is gone would be listed too.
    EXPECT_EQ(QDir(bcard("resp")).entryList({QStringLiteral("resposta.txt.*.invalido")}, QDir::Files | QDir::System).size(), 1);
    EXPECT_FALSE(QFile::exists(bcard("resposta.txt")));
    EXPECT_TRUE(backups().isEmpty());
    EXPECT_EQ(tefd->RespostasPendentes()->Count(), 0);
}

TEST_F(Banese, AtivarGPRecusado)
{
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { banese->AtivarGP(); }),
              QStringLiteral("CliBanese não pode ser ativado localmente"));
    // Asked through tefd the request path is empty, while the client knows its own.
    EXPECT_TRUE(tefd->ArqReq().isEmpty());
    EXPECT_EQ(banese->ArqReq(), QStringLiteral("C:\\bcard\\req\\pergunta.txt"));
    EXPECT_FALSE(tefd->CHQ(emReais("1"), QStringLiteral("01")));
}

}  // namespace
