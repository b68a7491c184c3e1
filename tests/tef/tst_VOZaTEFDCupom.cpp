// The component with a scripted fiscal-printer host and the fake payment manager: the host's
// callbacks and their answers, multi-card sales with their vouchers and the closing of the receipt,
// the confirmation of pending responses, and the recovery of the backups a killed run left.
#include "ECFRoteirizado.h"
#include "FixtureTEF.h"

#include <VOZaTEFDCliSiTef.h>
#include <VOZaTEFDTXT.h>

namespace {

using namespace tef_teste;
using plat::Decimal;
using Acao = ECFRoteirizado::Acao;

// Amounts are given in centavos and carry two decimals: reais(6000) is 60,00, the figure that
// later appears in the recorded call "Pagamento 01 60,00".
Decimal reais(long long centavos)
{
    return Decimal::deMantissa(centavos, 2);
}

// Fixture for a sale in progress. It ties the component tefd to the scripted printer in host,
// while the scenario given to iniciarFake plays the payment manager. A test usually writes the
// scenario, initialises the component, runs the cards, then compares three records: what the
// printer was told (host.chamadas), what the manager received (cabecalhos, semATV) and which
// backups are left on disk (backups).
class Venda : public FixtureTEF {
protected:
    // nomeCliente goes into the file names built by backup(). A test that uses another manager has
    // to replace it before it calls backup() or deixarBackup().
    Venda() { nomeCliente = QStringLiteral("TEF_DIAL"); }

    void SetUp() override
    {
        // tefd is inherited, so the base set-up comes first and the printer is attached to it
        // afterwards.
        FixtureTEF::SetUp();
        host.ligar(*tefd);
        host.estado = QLatin1Char('V');
        // The receipt is worth 100,00, and the card amounts in the tests are chosen against this
        // figure: 60,00 + 40,00 closes it, as does 60,00 + 38,00 with a discount of 2,00, while
        // 60,00 alone leaves 40,00 due.
        host.subTotal = reais(10000);
        tefd->SetMultiplosCartoes(true);
    }

    // An approved card of the scenario: receipt 123, the NSU, its voucher "CARTAO <nsu>".
    static QString cartao(long long centavos, const QString& nsu, long long desconto = 0,
                          const QString& header = QStringLiteral("CRT"))
    {
        // The header fills both %1 marks and the NSU all three %3 marks, so the voucher line reads
        // "CRT 111" for a CRT with NSU 111. That text is what the recorded ImprimeVia calls end
        // with. Field 003-000 holds plain centavos, 6000 for 60,00.
        QString s = QStringLiteral("[%1]\n002-000 = 123\n003-000 = %2\n010-000 = REDE\n012-000 = %3\n027-000 = FIN%3\n"
                                   "028-000 = 1\n029-001 = \"%1 %3\"\n")
                        .arg(header)
                        .arg(centavos)
                        .arg(nsu);
        // The discount line is written only when there is a discount. Each section ends in a line
        // break, so sections can be joined with + and are used up in the order in which the
        // requests come.
        if (desconto)
            s += QStringLiteral("709-000 = %1\n").arg(desconto);
        return s;
    }

    // A backup as a killed run leaves it.
    void deixarBackup(int n, const QString& nsu, bool confirmado, const QString& header = QStringLiteral("CRT"))
    {
        // The recovery tests call this before the component is initialised, so the folder may not
        // exist yet.
        QDir().mkpath(local(QStringLiteral("TEF")));
        // The number goes both into field 001-000 and into the file name. The amount is fixed at
        // 1000 centavos, which the cancellation notice shows as "Valor: 10,00".
        QByteArray b = "000-000 = " + header.toLatin1() + "\r\n001-000 = " + QByteArray::number(n) +
                       "\r\n002-000 = 123\r\n003-000 = 1000\r\n009-000 = 0\r\n010-000 = REDE\r\n012-000 = " +
                       nsu.toLatin1() + "\r\n027-000 = FIN" + nsu.toLatin1() + "\r\n";
        // The 899-001 line is what tells a confirmed response from an unconfirmed one. When the
        // recovery has to undo the sale, a file with it leads to a cancellation (CNC) and a file
        // without it to a non-confirmation (NCN).
        if (confirmado)
            b += "899-001 = S\r\n";
        b += "899-002 = 01\r\n999-999 = 0\r\n";
        gravarBytes(backup(n), b);
    }

    // The number is padded with zeros to three digits: backup(1) for TEF_DIAL ends in
    // VOZa_TEF_DIAL_001.tef.
    QString backup(int n) const { return local(QStringLiteral("TEF/VOZa_%1_%2.tef").arg(nomeCliente).arg(n, 3, 10, QLatin1Char('0'))); }
    // Sorted by name, so the result can be compared with a fixed list whatever order the file
    // system returns. If the folder does not exist the list is empty.
    QStringList backups() const { return QDir(local(QStringLiteral("TEF"))).entryList(QDir::Files, QDir::Name); }

    // The headers of the requests the fake took, without the activity checks.
    QStringList cabecalhos() const
    {
        QStringList r;
        // The prefix "000-000 = " is ten characters long, so the three characters from position 10
        // are the header: "000-000 = CRT" gives "CRT".
        for (const QByteArray& q : requisicoes())
            if (!q.startsWith("000-000 = ATV"))
                r << QString::fromLatin1(q.mid(10, 3));
        return r;
    }
    // Uses the same filter as cabecalhos(), so positions agree: semATV().at(3) is the whole
    // request whose header is cabecalhos().at(3). Keep the two filters equal, because the tests
    // check the order through one and the contents through the other.
    QList<QByteArray> semATV() const
    {
        QList<QByteArray> r;
        for (const QByteArray& q : requisicoes())
            if (!q.startsWith("000-000 = ATV"))
                r << q;
        return r;
    }

    ECFRoteirizado host;
};

// ---- the host's callbacks ----------------------------------------------------------------------------------

struct CasoRetorno {
    // One row per callback: chamar triggers it through the component, naoTratada is the text
    // expected when the handler leaves its result untouched, and erro the text expected when the
    // handler answers 0.
    const char* nome;
    std::function<void(TVOZaTEFD&)> chamar;
    const char* naoTratada;
    const char* erro;
};

TEST_F(Venda, RetornoDoHostMenosUmEZeroDaoOsTextosDoContrato)
{
    // Declared before the table because the lambdas in it capture this value by reference.
    const Decimal dez = reais(1000);
    const QList<CasoRetorno> casos = {
        {"ComandarECF", [](TVOZaTEFD& t) { t.ComandarECF(TVOZaTEFDOperacaoECF::opeFechaCupom); },
         "Operação [opeFechaCupom] não tratada em \"OnComandaECF\"", "Erro ao executar Operação: [opeFechaCupom]"},
        {"ECFSubtotaliza", [&](TVOZaTEFD& t) { t.ECFSubtotaliza(-dez); }, "\"OnComandaECFSubtotaliza\" não tratada",
         "Erro ao executar \"OnComandaECFSubtotaliza\""},
        {"ECFPagamento", [&](TVOZaTEFD& t) { t.ECFPagamento(QStringLiteral("01"), dez); },
         "\"OnComandaECFPagamento\" não tratada", "Erro ao executar \"OnComandaECFPagamento\""},
        {"ECFAbreVinculado", [&](TVOZaTEFD& t) { t.ECFAbreVinculado(QStringLiteral("123"), QStringLiteral("01"), dez); },
         "\"OnComandaECFAbreVinculado\" não tratado", "Erro ao executar \"OnComandaECFAbreVinculado\""},
        {"ECFImprimeVia",
         [](TVOZaTEFD& t) { t.ECFImprimeVia(TVOZaTEFDTipoRelatorio::trGerencial, 1, {QStringLiteral("X")}); },
         "\"OnComandaECFImprimeVia\" não tratado", "Erro ao executar \"OnComandaECFImprimeVia\""},
    };
    // Here -1 means that the handler does not write to r, so the component sees the value it
    // passed in and reports the event as not handled. 0 is a reported failure. 7 shows that
    // success does not depend on the answer being exactly 1.
    for (const int resposta : {-1, 0, 7}) {
        int chamadas = 0;
        // The handlers capture resposta and chamadas of the current pass by reference, so they are
        // assigned again on each pass.
        tefd->OnComandaECF = [&](TVOZaTEFDOperacaoECF, TVOZaTEFDResp*, int& r) { ++chamadas, r = resposta < 0 ? r : resposta; };
        tefd->OnComandaECFSubtotaliza = [&](const Decimal&, int& r) { ++chamadas, r = resposta < 0 ? r : resposta; };
        tefd->OnComandaECFPagamento = [&](const QString&, const Decimal&, int& r) { ++chamadas, r = resposta < 0 ? r : resposta; };
        tefd->OnComandaECFAbreVinculado = [&](const QString&, const QString&, const Decimal&, int& r) {
            ++chamadas, r = resposta < 0 ? r : resposta;
        };
        tefd->OnComandaECFImprimeVia = [&](TVOZaTEFDTipoRelatorio, int, const QStringList&, int& r) {
            ++chamadas, r = resposta < 0 ? r : resposta;
        };
        for (const CasoRetorno& c : casos) {
            SCOPED_TRACE(std::string(c.nome) + " " + std::to_string(resposta));
            // mensagemDe returns the text of the expected exception, or "sem exceção" when nothing
            // was thrown, so one string comparison covers both outcomes.
            const QString texto = mensagemDe<EVOZaTEFDECF>([&] { c.chamar(*tefd); });
            if (resposta < 0)
                EXPECT_EQ(texto, QString::fromUtf8(c.naoTratada));
            else if (resposta == 0)
                EXPECT_EQ(texto, QString::fromUtf8(c.erro));
            else
                EXPECT_EQ(texto, QStringLiteral("sem exceção"));
        }
    }
}

TEST_F(Venda, SubtotalSemEventoProprioESubtotalIlegivel)
{
    // With true as second argument the host leaves the subtotal event out, and the component falls
    // back on the general command opeSubTotalizaCupom. The result is 1 and the printer moves to
    // the payment state, but the amount of -5,00 does not show in the recorded command.
    host.ligar(*tefd, true);
    EXPECT_EQ(tefd->ECFSubtotaliza(reais(-500)), 1);
    EXPECT_EQ(host.chamadas, QStringList({QStringLiteral("opeSubTotalizaCupom")}));
    EXPECT_EQ(host.estado, QLatin1Char('P'));

    host.ligar(*tefd);
    host.chamadas.clear();
    // The first half left the printer in the payment state, so it is put back in sale before the
    // same subtotal is tried with its own event.
    host.estado = QLatin1Char('V');
    tefd->ECFSubtotaliza(reais(-500));
    // With its own event the subtotal receives the amount, and a separate command for printing the
    // payments follows it.
    EXPECT_EQ(host.chamadas, QStringList({QStringLiteral("Subtotaliza -5,00"), QStringLiteral("opeImprimePagamentos")}));

    // A text that is not a number must raise an error that names both the event and the item asked
    // for, instead of being read as zero.
    tefd->OnInfoECF = [](TVOZaTEFDInfoECF, QString& r) { r = QStringLiteral("cem reais"); };
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] {
                  tefd->InfoECFAsDouble(TVOZaTEFDInfoECF::ineSubTotal, Decimal(), true);
              }),
              QStringLiteral("Erro na conversão do Valor Retornado de: OnInfoECF( ineSubTotal)"));
}

TEST_F(Venda, HostQueRespondeVazioEPerguntadoDezVezes)
{
    // Makes the host record information queries as well, so that chamadas.size() counts how often
    // the state was asked for.
    host.gravarInfo = true;
    // 25 empty answers are more than the 20 queries expected, so the script cannot run out and let
    // a normal answer end the test early.
    host.roteirizar(QStringLiteral("Info ineEstadoECF"), QList<Acao>(25, Acao::Vazio));
    respostaSimNao = VOZaTEFDModal::mrYes;
    int perguntas = 0;
    tefd->OnExibeMsg = [&](TVOZaTEFDOperacaoMensagem op, const QString& m, int& r) {
        EXPECT_EQ(m, QStringLiteral("Impressora não responde.\r\nDeseja continuar ?"));
        EXPECT_EQ(op, TVOZaTEFDOperacaoMensagem::opmYesNo);
        // Yes to the first question buys ten more queries and No to the second ends in an
        // exception: 2 questions after 10 queries each make the 20 recorded calls.
        r = ++perguntas < 2 ? VOZaTEFDModal::mrYes : VOZaTEFDModal::mrNo;
    };
    EXPECT_NE(mensagemDe<EVOZaTEFDECF>([&] { tefd->EstadoECF(); }), QStringLiteral("sem exceção"));
    EXPECT_EQ(perguntas, 2);
    EXPECT_EQ(host.chamadas.size(), 20);
}

// ---- initialisation ---------------------------------------------------------------------------------------

TEST_F(Venda, EventosQueFaltamNaOrdemDaChecagem)
{
    const QStringList ordem = {QStringLiteral("OnExibeMsg"), QStringLiteral("OnComandaECF"),
                               QStringLiteral("OnAguardaResp"), QStringLiteral("OnComandaECFAbreVinculado"),
                               QStringLiteral("OnComandaECFImprimeVia"), QStringLiteral("OnInfoECF")};
    for (qsizetype falta = 0; falta < ordem.size(); ++falta) {
        SCOPED_TRACE(ordem.at(falta).toStdString());
        // Each pass uses a fresh component and a fresh host, so no event assigned in one pass can
        // hide the gap tested in the next. The two events that come from the fixture, message and
        // wait, are copied from tefd.
        TVOZaTEFD t;
        t.SetPathBackup(local(QStringLiteral("TEF")));
        ECFRoteirizado h;
        h.ligar(t);
        t.OnExibeMsg = tefd->OnExibeMsg;
        t.OnAguardaResp = tefd->OnAguardaResp;
        // Everything before the missing one is assigned, nothing after it.
        const auto limpar = [&](qsizetype i) {
            if (i == 0) t.OnExibeMsg = nullptr;
            if (i == 1) t.OnComandaECF = nullptr;
            if (i == 2) t.OnAguardaResp = nullptr;
            if (i == 3) t.OnComandaECFAbreVinculado = nullptr;
            if (i == 4) t.OnComandaECFImprimeVia = nullptr;
            if (i == 5) t.OnInfoECF = nullptr;
        };
        // Clears the tested event and all after it. With falta = 3, OnComandaECFAbreVinculado,
        // OnComandaECFImprimeVia and OnInfoECF are all missing and the message must name the first
        // of them. Clearing just one would show that it is checked, but not in which order.
        for (qsizetype i = falta; i < ordem.size(); ++i)
            limpar(i);
        const QString esperado = QStringLiteral("Evento \"%1\" não programado").arg(ordem.at(falta));
        EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { t.Inicializar(TVOZaTEFDTipo::gpCliSiTef); }), esperado);
        if (falta == 2) {
            // Only the CliSiTef manager needs the wait event: TEF_DIAL goes on to the next check.
            EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { t.Inicializar(TVOZaTEFDTipo::gpTefDial); }),
                      QStringLiteral("Evento \"OnComandaECFAbreVinculado\" não programado"));
        }
    }
}

// Initialising without naming a manager goes through the enabled ones and does not stop at the
// first failure. Each failure adds one line, ended by a line break, to the text of a single
// exception.
TEST_F(Venda, InicializarTodosJuntaAsFalhasDosHabilitados)
{
    QDir().mkpath(local(QStringLiteral("unidades/C/TEF_Disc/req")));
    QDir().mkpath(local(QStringLiteral("unidades/C/TEF_Disc/resp")));
    tefd->TEFDisc()->SetAutoAtivarGP(false);
    tefd->TEFDisc()->SetEsperaSTS(1);
    avancoPorPassagem = 1000;  // no manager runs: nothing to wait for
    tefd->TEFDial()->SetHabilitado(true);
    tefd->TEFDisc()->SetHabilitado(true);
    // This one fails for another reason than the two before it: an event it needs, OnExibeMenu, is
    // not assigned. The joined text therefore mixes inactive managers with a missing event.
    tefd->TEFCliSiTef()->SetHabilitado(true);
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { tefd->Inicializar(); }),
              QStringLiteral("O gerenciador padrão TEF_DIAL não está ativo !\r\n"
                             "O gerenciador padrão TEF_Disc não está ativo !\r\n"
                             "Evento \"OnExibeMenu\" não programado\r\n"));
    EXPECT_FALSE(tefd->TEFDial()->Inicializado());
    EXPECT_FALSE(tefd->TEFDisc()->Inicializado());
}

// ---- sales ----------------------------------------------------------------------------------------------------

TEST_F(Venda, DoisCartoesRegistradosImpressosEConfirmados)
{
    // 60,00 and 38,00 plus the discount of 2,00 on the first card make the 100,00 of the receipt,
    // so the second approval triggers the closing.
    iniciarFake(cartao(6000, QStringLiteral("111"), 200) + cartao(3800, QStringLiteral("222")));
    tefd->Inicializar(TVOZaTEFDTipo::gpTefDial);
    QByteArray backupNoSegundoCartao;
    // Reads the first card's backup while the request of the second card is being made. It cannot
    // be read later, because a finished sale deletes its backups. During the first CRT the file
    // does not exist yet, which is why its existence is checked, and the header test keeps
    // confirmations out.
    tefd->OnAntesFinalizarRequisicao = [&](TVOZaTEFDReq* r) {
        if (r->Header() == QLatin1String("CRT") && QFile::exists(backup(1)))
            backupNoSegundoCartao = lerBytes(backup(1));
    };

    ASSERT_TRUE(tefd->CRT(reais(6000), QStringLiteral("01"), QStringLiteral("123")));
    // After the first card 38,00 is still due. The response is on disk, not marked as confirmed,
    // and the printer has received no command so far.
    ASSERT_EQ(backups(), QStringList({QStringLiteral("VOZa_TEF_DIAL_001.tef")}));
    const QByteArray primeiro = lerBytes(backup(1));
    EXPECT_TRUE(primeiro.contains("899-002 = 01\r\n")) << primeiro.constData();
    EXPECT_FALSE(primeiro.contains("899-001"));
    EXPECT_TRUE(host.chamadas.isEmpty());

    QStringList log;
    tefd->OnGravarLog = [&](TVOZaTEFDTipo, const QString& linha, bool&) { log << linha; };
    ASSERT_TRUE(tefd->CRT(reais(3800), QStringLiteral("02"), QStringLiteral("123")));
    // The second card first confirmed the first one, and its backup says so.
    tefd->OnGravarLog = nullptr;
    EXPECT_EQ(log.count(QStringLiteral("ConfirmarTransacoesAnteriores")), 1);
    EXPECT_TRUE(backupNoSegundoCartao.contains("899-001 = S\r\n")) << backupNoSegundoCartao.constData();
    EXPECT_TRUE(backupNoSegundoCartao.contains("899-002 = 01\r\n"));

    // The discount reaches the printer as a negative subtotal, both payments are registered before
    // the receipt is closed, and each payment form then gets its own linked receipt with two
    // copies. opePulaLinhas follows each copy except the last one of the whole printing, so it is
    // there after copy 2 of card 111 but not after copy 2 of card 222.
    EXPECT_EQ(host.chamadas, QStringList({
                                 QStringLiteral("Subtotaliza -2,00"),
                                 QStringLiteral("opeImprimePagamentos"),
                                 QStringLiteral("Pagamento 01 60,00"),
                                 QStringLiteral("Pagamento 02 38,00"),
                                 QStringLiteral("opeFechaCupom"),
                                 QStringLiteral("AbreVinculado 123 01 60,00"),
                                 QStringLiteral("ImprimeVia trVinculado 1 CRT 111"),
                                 QStringLiteral("opePulaLinhas"),
                                 QStringLiteral("ImprimeVia trVinculado 2 CRT 111"),
                                 QStringLiteral("opePulaLinhas"),
                                 QStringLiteral("opeFechaVinculado"),
                                 QStringLiteral("AbreVinculado 123 02 38,00"),
                                 QStringLiteral("ImprimeVia trVinculado 1 CRT 222"),
                                 QStringLiteral("opePulaLinhas"),
                                 QStringLiteral("ImprimeVia trVinculado 2 CRT 222"),
                                 QStringLiteral("opeFechaVinculado"),
                             }));
    EXPECT_EQ(host.estado, QLatin1Char('L'));
    // Counts what the cards paid, 60,00 + 38,00. The discount lowered the subtotal and is not a
    // payment.
    EXPECT_EQ(host.pagamentos, reais(9800));
    EXPECT_EQ(cabecalhos(), QStringList({QStringLiteral("CRT"), QStringLiteral("CNF"), QStringLiteral("CRT"),
                                         QStringLiteral("CNF")}));
    const QList<QByteArray> r = semATV();
    EXPECT_TRUE(r.at(1).contains("012-000 = 111\r\n"));
    EXPECT_TRUE(r.at(3).contains("012-000 = 222\r\n"));
    EXPECT_TRUE(backups().isEmpty());
    EXPECT_FALSE(QFile::exists(resp()));
    EXPECT_EQ(tefd->RespostasPendentes()->Count(), 0);
    // The keyboard has to be locked at some point during the sale and be free again at the end.
    EXPECT_EQ(entrada.chamadas.count(QStringLiteral("bloquear")) > 0, true);
    EXPECT_FALSE(tefd->TecladoBloqueado());
}

TEST_F(Venda, ChequeNoGerencialVemPorUltimo)
{
    // Sends the cheque's vouchers to a management report instead of a linked receipt. They are
    // printed after those of the card, in a report that is opened once the linked receipt is
    // closed.
    tefd->SetCHQEmGerencial(true);
    iniciarFake(cartao(6000, QStringLiteral("111")) + cartao(4000, QStringLiteral("333"), 0, QStringLiteral("CHQ")));
    tefd->Inicializar(TVOZaTEFDTipo::gpTefDial);
    ASSERT_TRUE(tefd->CRT(reais(6000), QStringLiteral("01"), QStringLiteral("123")));
    ASSERT_TRUE(tefd->CHQ(reais(4000), QStringLiteral("02"), QStringLiteral("123")));
    EXPECT_EQ(host.chamadas, QStringList({
                                 QStringLiteral("Subtotaliza 0,00"),
                                 QStringLiteral("opeImprimePagamentos"),
                                 QStringLiteral("Pagamento 01 60,00"),
                                 QStringLiteral("Pagamento 02 40,00"),
                                 QStringLiteral("opeFechaCupom"),
                                 QStringLiteral("AbreVinculado 123 01 60,00"),
                                 QStringLiteral("ImprimeVia trVinculado 1 CRT 111"),
                                 QStringLiteral("opePulaLinhas"),
                                 QStringLiteral("ImprimeVia trVinculado 2 CRT 111"),
                                 QStringLiteral("opePulaLinhas"),
                                 QStringLiteral("opeFechaVinculado"),
                                 QStringLiteral("opeAbreGerencial"),
                                 QStringLiteral("ImprimeVia trGerencial 1 CHQ 333"),
                                 QStringLiteral("opePulaLinhas"),
                                 QStringLiteral("ImprimeVia trGerencial 2 CHQ 333"),
                                 QStringLiteral("opeFechaGerencial"),
                             }));
    EXPECT_EQ(cabecalhos(), QStringList({QStringLiteral("CRT"), QStringLiteral("CNF"), QStringLiteral("CHQ"),
                                         QStringLiteral("CNF")}));
    EXPECT_TRUE(backups().isEmpty());

    // The grouping: same payment form and order together, the cheque's order 999 last.
    TVOZaTEFDRespostasPendentes* p = tefd->RespostasPendentes();
    // Builds a response by hand with just the fields the grouping is checked on: payment form,
    // payment order and amount.
    const auto pendente = [](const char* indice, int ordem, long long valor) {
        auto r = std::make_unique<TVOZaTEFDRespTXT>();
        r->SetIndiceFPG_ECF(QString::fromLatin1(indice));
        r->SetOrdemPagamento(ordem);
        r->ValorTotal = reais(valor);
        return r;
    };
    // Added out of order on purpose: the entry with order 999 comes first and the two of form 01
    // are apart.
    p->Add(pendente("02", 999, 500));
    p->Add(pendente("01", 0, 1000));
    p->Add(pendente("03", 0, 700));
    p->Add(pendente("01", 0, 250));
    TVOZaTEFDArrayGrupoRespostasPendentes g;
    // Four responses become three groups. Form 01 adds up to 10,00 + 2,50 = 12,50, form 03
    // follows, and form 02 ends up last although its index is lower than 03, because its order is
    // 999.
    tefd->AgruparRespostasPendentes(g);
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[0].IndiceFPG_ECF, QStringLiteral("01"));
    EXPECT_EQ(g[0].Total, reais(1250));
    EXPECT_EQ(g[1].IndiceFPG_ECF, QStringLiteral("03"));
    EXPECT_EQ(g[2].OrdemPagamento, 999);
    // These responses belong to no sale, so they are removed before the fixture is taken down.
    p->Clear();
}

// Both answers to the printing question run the same sale. The script makes the third copy fail,
// so the failure comes when the first card is printed completely and the second not at all.
TEST_F(Venda, ViaQueFalhaERepetidaNumGerencialOuDesfeitaComNao)
{
    for (const int resposta : {VOZaTEFDModal::mrYes, VOZaTEFDModal::mrNo}) {
        SCOPED_TRACE(resposta);
        host = ECFRoteirizado();
        host.ligar(*tefd);
        host.estado = QLatin1Char('V');
        host.subTotal = reais(10000);
        // cabecalhos() has to list the requests of this pass alone, so the earlier fake is stopped
        // and the files it left are deleted before a new one starts.
        QFile::remove(local(QStringLiteral("registro.txt")));
        pararFake();
        QFile::remove(local(QStringLiteral("PARAR")));
        QFile::remove(local(QStringLiteral("gp.pid")));
        iniciarFake(cartao(6000, QStringLiteral("111")) + cartao(4000, QStringLiteral("222")));
        tefd->Inicializar(TVOZaTEFDTipo::gpTefDial);
        respostaSimNao = resposta;
        mensagens.clear();
        // The first two copies belong to card 111. The third, copy 1 of card 222, is answered with
        // 0. Once the script is used up the host answers normally, which lets the second attempt
        // succeed.
        host.roteirizar(QStringLiteral("ImprimeVia"), {Acao::Normal, Acao::Normal, Acao::Zero});
        ASSERT_TRUE(tefd->CRT(reais(6000), QStringLiteral("01"), QStringLiteral("123")));
        ASSERT_TRUE(tefd->CRT(reais(4000), QStringLiteral("01"), QStringLiteral("123")));
        const qsizetype falha = host.chamadas.indexOf(QStringLiteral("ImprimeVia trVinculado 1 CRT 222"));
        ASSERT_GT(falha, 0) << host.chamadas.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(textosMensagens().contains(QStringLiteral("Erro na impressão.\r\nDeseja tentar novamente ?")));
        if (resposta == VOZaTEFDModal::mrYes) {
            // A retry does not resume at the failed copy. A management report is opened and all
            // four copies are printed there, starting again with card 111. The leading
            // opeFechaGerencial comes before the new report is opened.
            EXPECT_EQ(host.chamadas.mid(falha + 1),
                      QStringList({QStringLiteral("opeFechaGerencial"), QStringLiteral("opeAbreGerencial"),
                                   QStringLiteral("ImprimeVia trGerencial 1 CRT 111"), QStringLiteral("opePulaLinhas"),
                                   QStringLiteral("ImprimeVia trGerencial 2 CRT 111"), QStringLiteral("opePulaLinhas"),
                                   QStringLiteral("ImprimeVia trGerencial 1 CRT 222"), QStringLiteral("opePulaLinhas"),
                                   QStringLiteral("ImprimeVia trGerencial 2 CRT 222"),
                                   QStringLiteral("opeFechaGerencial")}));
            EXPECT_EQ(cabecalhos(), QStringList({QStringLiteral("CRT"), QStringLiteral("CNF"), QStringLiteral("CRT"),
                                                 QStringLiteral("CNF")}));
        } else {
            // The receipt cancelled (the linked receipt is open: the host refuses, which is ignored);
            // the second card, never confirmed, is undone; the first, confirmed, is cancelled.
            EXPECT_EQ(host.chamadas.mid(falha + 1), QStringList({QStringLiteral("opeCancelaCupom")}));
            // The CNF in second place belongs to card 111 and was sent before the second CRT. That
            // is why 111 needs a CNC of its own while 222 can be undone by an NCN.
            EXPECT_EQ(cabecalhos(), QStringList({QStringLiteral("CRT"), QStringLiteral("CNF"), QStringLiteral("CRT"),
                                                 QStringLiteral("NCN"), QStringLiteral("CNC")}));
            const QList<QByteArray> r = semATV();
            EXPECT_TRUE(r.at(3).contains("012-000 = 222\r\n"));
            EXPECT_TRUE(r.at(4).contains("012-000 = 111\r\n"));
        }
        EXPECT_TRUE(backups().isEmpty()) << backups().join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(tefd->RespostasPendentes()->Count(), 0);
        // Lets the next pass initialise from the start against its own fake.
        tefd->DesInicializar(TVOZaTEFDTipo::gpTefDial);
    }
}

// A printer that never leaves "sale", not even for its payments: once subtotalled the closing goes
// on to the payment, which the printer refuses, and asks; Yes tries again, No cancels the receipt and
// undoes the card. Nothing loops for ever.
TEST_F(Venda, ImpressoraQueFicaEmVendaAposOSubtotalPergunta)
{
    host.subtotalFicaEmVenda = true;
    iniciarFake(cartao(10000, QStringLiteral("111")));
    tefd->Inicializar(TVOZaTEFDTipo::gpTefDial);
    QStringList perguntas;
    tefd->OnExibeMsg = [&](TVOZaTEFDOperacaoMensagem op, const QString& m, int& r) {
        // Messages that are no question get an OK and are not counted, so perguntas holds just the
        // printing questions.
        if (op != TVOZaTEFDOperacaoMensagem::opmYesNo) {
            r = VOZaTEFDModal::mrOk;
            return;
        }
        perguntas << m;
        r = perguntas.size() == 1 ? VOZaTEFDModal::mrYes : VOZaTEFDModal::mrNo;
    };
    tefd->CRT(reais(10000), QStringLiteral("01"), QStringLiteral("123"));
    QStringList esperado;
    // One round for the first attempt and one for the Yes. Each goes through subtotal, printing of
    // payments and the refused payment, and after the No just the cancellation is left.
    for (int i = 0; i < 2; ++i)
        esperado << QStringLiteral("Subtotaliza 0,00") << QStringLiteral("opeImprimePagamentos")
                 << QStringLiteral("Pagamento 01 100,00");
    esperado << QStringLiteral("opeCancelaCupom");
    EXPECT_EQ(host.chamadas, esperado);
    EXPECT_EQ(perguntas, QStringList(2, QStringLiteral("Erro na impressão.\r\nDeseja tentar novamente ?")));
    EXPECT_EQ(host.estado, QLatin1Char('L'));
    // The only card was not confirmed before the failure, so a single NCN undoes it and no CNC is
    // needed.
    EXPECT_EQ(cabecalhos(), QStringList({QStringLiteral("CRT"), QStringLiteral("NCN")}));
    EXPECT_TRUE(backups().isEmpty());
    EXPECT_EQ(tefd->RespostasPendentes()->Count(), 0);
}

TEST_F(Venda, PagamentoRegistradoAoAprovarEDesfeitoQuandoOHostFalha)
{
    // With this setting the payment goes to the printer as soon as the card is approved, not at
    // the closing. Automatic closing is turned off and the printer starts in the payment state, so
    // the payment is the only command the first card causes.
    tefd->SetAutoEfetuarPagamento(true);
    tefd->SetAutoFinalizarCupom(false);
    host.estado = QLatin1Char('P');
    iniciarFake(cartao(6000, QStringLiteral("111")) + cartao(4000, QStringLiteral("222")));
    tefd->Inicializar(TVOZaTEFDTipo::gpTefDial);
    ASSERT_TRUE(tefd->CRT(reais(6000), QStringLiteral("01"), QStringLiteral("123")));
    EXPECT_EQ(host.chamadas, QStringList({QStringLiteral("Pagamento 01 60,00")}));
    ASSERT_EQ(tefd->RespostasPendentes()->Count(), 1);
    EXPECT_EQ(tefd->RespostasPendentes()->Objects(0)->OrdemPagamento(), 2);
    // 100,00 less the 60,00 already registered. The receipt stays open for this balance.
    EXPECT_EQ(tefd->RespostasPendentes()->SaldoAPagar, reais(4000));
    EXPECT_FALSE(tefd->TecladoBloqueado());

    // The host cannot register the second card and the operator gives up: the receipt is cancelled
    // and both cards are undone.
    host.falhar(QStringLiteral("Pagamento"));
    respostaSimNao = VOZaTEFDModal::mrNo;
    EXPECT_FALSE(tefd->CRT(reais(4000), QStringLiteral("02"), QStringLiteral("123")));
    // The refused payment of 40,00 is recorded too, since the host notes the call before its
    // failure matters to the component. The first payment is not undone by itself: cancelling the
    // receipt covers it.
    EXPECT_EQ(host.chamadas, QStringList({QStringLiteral("Pagamento 01 60,00"), QStringLiteral("Pagamento 02 40,00"),
                                          QStringLiteral("opeCancelaCupom")}));
    EXPECT_TRUE(textosMensagens().contains(QStringLiteral("Erro na impressão.\r\nDeseja tentar novamente ?")));
    EXPECT_EQ(cabecalhos(), QStringList({QStringLiteral("CRT"), QStringLiteral("CNF"), QStringLiteral("CRT"),
                                         QStringLiteral("NCN"), QStringLiteral("CNC")}));
    EXPECT_TRUE(backups().isEmpty());
    EXPECT_EQ(tefd->RespostasPendentes()->Count(), 0);
    EXPECT_FALSE(tefd->TecladoBloqueado());
}

TEST_F(Venda, ReciboNaoFiscalESaldoQueFicaEmAberto)
{
    // State N takes the same path as a sale: subtotal, payments, closing. Only the first four
    // commands are compared, which leaves the vouchers that follow out of this check.
    host.estado = QLatin1Char('N');
    iniciarFake(cartao(10000, QStringLiteral("111")) + cartao(6000, QStringLiteral("222")));
    tefd->Inicializar(TVOZaTEFDTipo::gpTefDial);
    ASSERT_TRUE(tefd->CRT(reais(10000), QStringLiteral("01"), QStringLiteral("123")));
    ASSERT_GE(host.chamadas.size(), 4);
    EXPECT_EQ(host.chamadas.mid(0, 4), QStringList({QStringLiteral("Subtotaliza 0,00"),
                                                    QStringLiteral("opeImprimePagamentos"),
                                                    QStringLiteral("Pagamento 01 100,00"),
                                                    QStringLiteral("opeFechaCupom")}));
    EXPECT_EQ(host.estado, QLatin1Char('L'));

    // An amount still due: the closing stops and leaves the receipt open, the card pending.
    host = ECFRoteirizado();
    host.ligar(*tefd);
    host.estado = QLatin1Char('V');
    host.subTotal = reais(10000);
    tefd->SetAutoFinalizarCupom(false);
    ASSERT_TRUE(tefd->CRT(reais(6000), QStringLiteral("01"), QStringLiteral("123")));
    tefd->FinalizarCupom();
    // The 60,00 is registered but opeFechaCupom is absent, because 40,00 is still due. The printer
    // stays in the payment state so that another payment can follow.
    EXPECT_EQ(host.chamadas, QStringList({QStringLiteral("Subtotaliza 0,00"), QStringLiteral("opeImprimePagamentos"),
                                          QStringLiteral("Pagamento 01 60,00")}));
    EXPECT_EQ(host.estado, QLatin1Char('P'));
    EXPECT_EQ(tefd->RespostasPendentes()->Count(), 1);
    // An open balance is not a failure, so the approved card must not be undone.
    EXPECT_FALSE(cabecalhos().contains(QStringLiteral("NCN")));
    EXPECT_FALSE(tefd->TecladoBloqueado());
}

// A printer that stays in sale after the subtotal (it has no payment state until the first
// payment): the closing goes on to the payments and the closing instead of asking for ever.
TEST_F(Venda, ImpressoraQueFicaEmVendaAposOSubtotalFechaOCupom)
{
    // The second flag is what separates this from the printer that refuses the payment: here the
    // first payment is accepted and takes the printer out of sale, so the closing can finish.
    host.subtotalFicaEmVenda = host.vendaAtePrimeiroPagamento = true;
    iniciarFake(cartao(10000, QStringLiteral("111")));
    tefd->Inicializar(TVOZaTEFDTipo::gpTefDial);
    ASSERT_TRUE(tefd->CRT(reais(10000), QStringLiteral("01"), QStringLiteral("123")));
    EXPECT_EQ(host.chamadas.mid(0, 4), QStringList({QStringLiteral("Subtotaliza 0,00"),
                                                    QStringLiteral("opeImprimePagamentos"),
                                                    QStringLiteral("Pagamento 01 100,00"),
                                                    QStringLiteral("opeFechaCupom")}));
    EXPECT_EQ(host.estado, QLatin1Char('L'));
    EXPECT_EQ(tefd->RespostasPendentes()->Count(), 0);
}

TEST_F(Venda, CartaoRecusadoPeloSaldoPerguntaSoComOutroPendente)
{
    // Three answers in order: a refusal, an approval of 60,00 and another refusal. In both
    // refusals the status in 009-000 is not zero.
    iniciarFake(QStringLiteral("[CRT]\n009-000 = 5\n") + cartao(6000, QStringLiteral("111")) +
                QStringLiteral("[CRT]\n009-000 = 5\n"));
    tefd->Inicializar(TVOZaTEFDTipo::gpTefDial);
    respostaSimNao = VOZaTEFDModal::mrNo;
    EXPECT_FALSE(tefd->CRT(reais(10000), QStringLiteral("01"), QStringLiteral("123")));
    // With no other card pending there is nothing to continue or undo, so the refusal must not
    // lead to a yes/no question.
    for (const MensagemTEF& m : mensagens)
        EXPECT_NE(m.operacao, TVOZaTEFDOperacaoMensagem::opmYesNo);

    ASSERT_TRUE(tefd->CRT(reais(6000), QStringLiteral("01"), QStringLiteral("123")));
    EXPECT_FALSE(tefd->CRT(reais(4000), QStringLiteral("02"), QStringLiteral("123")));
    EXPECT_TRUE(textosMensagens().contains(
        QStringLiteral("Gostaria de continuar a transação com outra(s) forma(s) de pagamento ?")));
    EXPECT_EQ(host.chamadas, QStringList({QStringLiteral("opeCancelaCupom")}));
    // Card 111 was confirmed before the third CRT was sent, so giving up cancels it with a CNC.
    // The two refused requests get neither a confirmation nor an undo.
    EXPECT_EQ(cabecalhos(), QStringList({QStringLiteral("CRT"), QStringLiteral("CRT"), QStringLiteral("CNF"),
                                         QStringLiteral("CRT"), QStringLiteral("CNC")}));
    EXPECT_TRUE(backups().isEmpty());
    EXPECT_EQ(tefd->RespostasPendentes()->Count(), 0);
}

TEST_F(Venda, ComprovanteAdministrativoEmTresViasEViaVazia)
{
    host.estado = QLatin1Char('L');
    tefd->SetNumVias(3);
    // The first answer has one common voucher, which is repeated for each of the three copies. The
    // second has a text of its own for 713, while 714-000 announces one line but the section holds
    // no text for it.
    iniciarFake(QStringLiteral("[ADM]\n028-000 = 1\n029-001 = \"ADM\"\n[ADM]\n712-000 = 1\n713-001 = \"CLIENTE\"\n714-000 = 1\n"));
    tefd->Inicializar(TVOZaTEFDTipo::gpTefDial);
    EXPECT_TRUE(tefd->ADM());
    EXPECT_EQ(host.chamadas,
              QStringList({QStringLiteral("opeAbreGerencial"), QStringLiteral("ImprimeVia trGerencial 1 ADM"),
                           QStringLiteral("opePulaLinhas"), QStringLiteral("ImprimeVia trGerencial 2 ADM"),
                           QStringLiteral("opePulaLinhas"), QStringLiteral("ImprimeVia trGerencial 3 ADM"),
                           QStringLiteral("opeFechaGerencial")}));
    // The notice to tear off the paper comes before each copy after the first, so three copies
    // give two messages.
    EXPECT_EQ(textosMensagens(), QStringList({QStringLiteral("Destaque a 2ª Via"), QStringLiteral("Destaque a 3ª Via")}));

    host.chamadas.clear();
    mensagens.clear();
    EXPECT_TRUE(tefd->ADM());
    // The voucher without text is not printed, and the three copies set above do not multiply the
    // one that has text. With a single copy there is no tear-off notice either.
    EXPECT_EQ(host.chamadas, QStringList({QStringLiteral("opeAbreGerencial"),
                                          QStringLiteral("ImprimeVia trGerencial 1 CLIENTE"),
                                          QStringLiteral("opeFechaGerencial")}));
    EXPECT_TRUE(mensagens.isEmpty());
    EXPECT_EQ(cabecalhos(), QStringList({QStringLiteral("ADM"), QStringLiteral("CNF"), QStringLiteral("ADM"),
                                         QStringLiteral("CNF")}));
    EXPECT_TRUE(backups().isEmpty());
}

TEST_F(Venda, ConfirmacaoQueFalhaTresVezesPerguntaAoOperador)
{
    // Six confirmations without acknowledgement: three attempts, a Yes, and three more.
    iniciarFake(QStringLiteral("[CNF]\nsts = nenhum\n[CNF]\nsts = nenhum\n[CNF]\nsts = nenhum\n"
                               "[CNF]\nsts = nenhum\n[CNF]\nsts = nenhum\n[CNF]\nsts = nenhum\n"));
    tefd->Inicializar(TVOZaTEFDTipo::gpTefDial);
    // Written after the initialisation, otherwise the recovery would deal with the file and
    // nothing would be left to confirm here.
    deixarBackup(1, QStringLiteral("111"), false);
    // Rebuilds a pending response from its backup. The path of the backup and the type of manager
    // are set by hand before it joins the pending list.
    auto r = std::make_unique<TVOZaTEFDRespTXT>();
    r->LeArquivo(backup(1));
    r->SetArqBackup(backup(1));
    r->TipoGP = TVOZaTEFDTipo::gpTefDial;
    tefd->RespostasPendentes()->Add(std::move(r));
    // The unacknowledged confirmations need not be waited for in real time; but the clock passes the
    // deadline only once the fake has taken and recorded the request: the next attempt deletes a
    // request the manager did not take, and a loaded machine may leave the fake without a turn that long.
    const auto aguarda = tefd->OnAguardaResp;
    // Wraps the fixture's wait handler instead of replacing it, so its usual work still happens. A
    // negative number of seconds marks the end of a wait, and there the clock must not be moved.
    tefd->OnAguardaResp = [&](const QString& arquivo, int segundos, bool& interromper) {
        aguarda(arquivo, segundos, interromper);
        if (segundos < 0 || tefd->Req()->Header() != QLatin1String("CNF"))
            return;
        // Matches header and ID together, so a confirmation recorded earlier under another ID does
        // not count as this one and move the clock too soon.
        const QByteArray esta = "000-000 = CNF\r\n001-000 = " + QByteArray::number(tefd->Req()->ID()) + "\r\n";
        const QList<QByteArray> tomadas = requisicoes();
        if (std::any_of(tomadas.cbegin(), tomadas.cend(), [&](const QByteArray& q) { return q.startsWith(esta); }))
            relogio.avancar(1000);
    };
    int perguntas = 0;
    tefd->OnExibeMsg = [&](TVOZaTEFDOperacaoMensagem op, const QString& m, int& res) {
        if (op != TVOZaTEFDOperacaoMensagem::opmYesNo)
            return;
        EXPECT_EQ(m, QStringLiteral("Não foi possível confirmar a transação TEF.\r\nDeseja tentar novamente ?"));
        // Yes once, then No: two rounds of three attempts give the six CNF requests counted below.
        res = ++perguntas == 1 ? VOZaTEFDModal::mrYes : VOZaTEFDModal::mrNo;
    };
    tefd->ConfirmarTransacoesPendentes(true);
    EXPECT_EQ(perguntas, 2);
    EXPECT_EQ(cabecalhos().count(QStringLiteral("CNF")), 6);
    // Left pending: its backup is for the next initialisation.
    EXPECT_TRUE(QFile::exists(backup(1)));
    // The response leaves the list in memory even though it was not confirmed. Its file on disk is
    // what keeps it for later.
    EXPECT_EQ(tefd->RespostasPendentes()->Count(), 0);
}

// ---- recovery at initialisation -------------------------------------------------------------------------------

TEST_F(Venda, RecuperacaoComCupomConcluidoConfirmaEPedeReimpressao)
{
    // With this setting a closed receipt is enough for the recovery to confirm the cards. Both
    // files get a CNF, including the one already marked as confirmed, and one message lists both
    // NSUs for the reprint.
    tefd->SetConfirmarAntesDosComprovantes(true);
    host.estado = QLatin1Char('L');
    deixarBackup(1, QStringLiteral("111"), true);
    deixarBackup(2, QStringLiteral("222"), false);
    iniciarFake();
    tefd->Inicializar(TVOZaTEFDTipo::gpTefDial);
    EXPECT_EQ(cabecalhos(), QStringList({QStringLiteral("CNF"), QStringLiteral("CNF")}));
    EXPECT_TRUE(textosMensagens().contains(QStringLiteral(
        "Transação TEF efetuada.\r\nFavor reimprimir último Cupom.\r\nNSU: 111\r\nNSU: 222\r\n\r\n(Para Cielo utilizar "
        "os 6 últimos dígitos.)")));
    EXPECT_TRUE(backups().isEmpty());
}

// Two situations must end in the same undoing: a receipt still open while confirmation before the
// vouchers is on, and a closed receipt while it is off. In the second case a closed receipt is not
// taken as proof that the sale was completed.
TEST_F(Venda, RecuperacaoComCupomAbertoDesfazOuCancela)
{
    for (const bool confirmarAntes : {true, false}) {
        SCOPED_TRACE(confirmarAntes);
        tefd->DesInicializar(TVOZaTEFDTipo::gpTefDial);
        pararFake();
        for (const char* f : {"PARAR", "gp.pid", "registro.txt"})
            QFile::remove(local(QString::fromLatin1(f)));
        mensagens.clear();
        tefd->SetConfirmarAntesDosComprovantes(confirmarAntes);
        host.estado = confirmarAntes ? QLatin1Char('V') : QLatin1Char('L');
        deixarBackup(1, QStringLiteral("111"), true);
        deixarBackup(2, QStringLiteral("222"), false);
        deixarBackup(3, QStringLiteral("333"), true);
        // The manager refuses the cancellation of the first confirmed one.
        iniciarFake(QStringLiteral("[CNC]\n009-000 = 5\n"));
        tefd->Inicializar(TVOZaTEFDTipo::gpTefDial);
        // The unconfirmed 222 is undone first although its file is the second. The confirmed ones
        // follow in file order, 111 and then 333, and the refusal for 111 does not stop the
        // request for 333.
        EXPECT_EQ(cabecalhos(), QStringList({QStringLiteral("NCN"), QStringLiteral("CNC"), QStringLiteral("CNC")}));
        const QList<QByteArray> r = semATV();
        ASSERT_EQ(r.size(), 3);
        EXPECT_TRUE(r.at(0).contains("012-000 = 222\r\n"));
        EXPECT_TRUE(r.at(1).contains("012-000 = 111\r\n"));
        EXPECT_TRUE(r.at(2).contains("012-000 = 333\r\n"));
        // Only the refused cancellation keeps its backup. The files of 222 and 333 are gone.
        EXPECT_EQ(backups(), QStringList({QStringLiteral("VOZa_TEF_DIAL_001.tef")}));
        EXPECT_TRUE(textosMensagens().contains(
            QStringLiteral("Última Transação TEF foi cancelada\r\n\r\nRede: REDE\r\nNSU: 222\r\nValor: 10,00")));
        QFile::remove(backup(1));
    }
}

TEST_F(Venda, RecuperacaoComGerenciadorMudoTentaCadaArquivoUmaVez)
{
    deixarBackup(1, QStringLiteral("111"), true);
    deixarBackup(2, QStringLiteral("222"), false);
    // The clock jumps on each pass of a wait, so the deadlines run out without real waiting.
    avancoPorPassagem = 1000;  // no manager runs: nothing to wait for
    EXPECT_EQ(mensagemDe<EVOZaTEFDGPNaoResponde>([&] { tefd->Inicializar(TVOZaTEFDTipo::gpTefDial); }),
              QStringLiteral("O gerenciador padrão TEF_DIAL não está ativo !"));
    // With no answer from the manager neither file may be deleted, since nothing was undone or
    // cancelled.
    EXPECT_EQ(backups(), QStringList({QStringLiteral("VOZa_TEF_DIAL_001.tef"), QStringLiteral("VOZa_TEF_DIAL_002.tef")}));
    // One activity check per file and one of the initialisation: each waits for its acknowledgement once.
    int fins = 0;
    // An entry of -1 seconds marks the end of a wait, so counting these gives the number of waits
    // however many passes each one took.
    for (const auto& e : esperas)
        if (e.second == -1)
            ++fins;
    EXPECT_EQ(fins, 3);
}

TEST_F(Venda, AuttarMarcaOsCartoesSeguintesENaoAvisaOCancelamento)
{
    TVOZaTEFDAuttar* a = tefd->TEFAuttar();
    // Points this manager at the files the fake already serves, so the same fake answers for both.
    a->SetArqTemp(gp->ArqTmp());
    a->SetArqReq(gp->ArqReq());
    a->SetArqSTS(gp->ArqSTS());
    a->SetArqResp(gp->ArqResp());
    a->SetEsperaSTS(1);
    a->SetAutoAtivarGP(false);
    // The backup names carry the manager's name, so backup() must use this one from here on.
    nomeCliente = a->Name();
    iniciarFake(cartao(6000, QStringLiteral("111")) + cartao(4000, QStringLiteral("222")));
    tefd->Inicializar(TVOZaTEFDTipo::gpTefAuttar);
    ASSERT_TRUE(tefd->CRT(reais(6000), QStringLiteral("01"), QStringLiteral("123")));
    ASSERT_TRUE(tefd->CRT(reais(4000), QStringLiteral("01"), QStringLiteral("123")));
    const QList<QByteArray> r = semATV();
    ASSERT_EQ(cabecalhos(), QStringList({QStringLiteral("CRT"), QStringLiteral("CNF"), QStringLiteral("CRT"),
                                         QStringLiteral("CNF")}));
    EXPECT_FALSE(r.at(0).contains("099-000")) << r.at(0).constData();
    // Once the first card is approved the mark 099-000 appears in its confirmation, in the second
    // CRT and in the confirmation of that one. The first CRT has no earlier card to refer to, and
    // the activity checks stay without the mark.
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(r.at(i).contains("099-000 = 1\r\n")) << r.at(i).constData();
    for (const QByteArray& q : requisicoes()) {
        if (q.startsWith("000-000 = ATV")) {
            EXPECT_FALSE(q.contains("099-000"));
        }
    }

    // A recovery that undoes a card: no cancellation notice, but the receipt is to be kept.
    tefd->DesInicializar(TVOZaTEFDTipo::gpTefAuttar);
    mensagens.clear();
    host.estado = QLatin1Char('V');
    deixarBackup(1, QStringLiteral("333"), false);
    tefd->Inicializar(TVOZaTEFDTipo::gpTefAuttar);
    // The record still holds the requests of the sale above, so just the last header is compared.
    EXPECT_EQ(cabecalhos().last(), QStringLiteral("NCN"));
    // The whole list is compared, so the usual "Última Transação TEF foi cancelada" notice would
    // make this fail.
    EXPECT_EQ(textosMensagens(), QStringList({QStringLiteral("Transação TEF não Efetuada Reter o Cupom Fiscal!")}));
    EXPECT_TRUE(backups().isEmpty());
}

}  // namespace
