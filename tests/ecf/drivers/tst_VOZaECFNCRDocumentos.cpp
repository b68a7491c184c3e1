// The NCR driver's tables, non-fiscal receipts, reports and other documents on the emulated printer:
// the programming slots, the voucher table, the totals, the complete non-fiscal receipt and the order
// of its failures, the report lines, the linked receipt, X and Z with the state file after the Z,
// the drawer, summer time and feed, the cheque and CMC-7 units, the fiscal-memory readings and the
// recovery.
#include "BancadaNCR.h"

#include <VOZaECFTabelas.h>

#include <functional>

namespace tst_ncr_documentos {

using ecfteste::EmuladorNCR;
using ecfteste::EstadoFiscalEmulado;
using ecfteste::FalhaECF;
using ecfteste::falhaDe;
using namespace ncrteste;
using plat::Decimal;

Decimal d(const char* t)
{
    return Decimal::deTexto(QString::fromLatin1(t));
}

// Rates 18 % and 12 %, cash and a card that allows a linked receipt, two vouchers.
QString prepararArquivo(const QTemporaryDir& tmp, const std::function<void(EstadoFiscalEmulado&)>& mais = {})
{
    // The test's own changes run after these defaults and before the save, so they can add slots,
    // replace entries or change the dates. The emulated printer then starts from the saved file.
    EstadoFiscalEmulado e;
    e.diaMovimento = QDate::currentDate();
    e.aliquotas[1] = {d("18.00"), false};
    e.aliquotas[2] = {d("12.00"), false};
    e.formasPagamento[1] = {QStringLiteral("Dinheiro"), Decimal(), false};
    e.formasPagamento[2] = {QStringLiteral("Cartao"), Decimal(), true};
    e.naoFiscais[1] = {QStringLiteral("Suprimento"), Decimal(), 0};
    e.naoFiscais[2] = {QStringLiteral("Sangria"), Decimal(), 0};
    if (mais)
        mais(e);
    const QString arquivo = tmp.filePath(QStringLiteral("ncr.ini"));
    e.gravar(arquivo);
    return arquivo;
}

// Gives each test a freshly activated driver on a printer with the standard slots. A test that
// needs another starting state calls iniciar again in its body, which replaces the bench.
class DocumentosNCR : public ::testing::Test {
protected:
    void SetUp() override { iniciar(); }
    void iniciar(const std::function<void(EstadoFiscalEmulado&)>& mais = {},
                 const std::function<void(EmuladorNCR::Identidade&)>& identidade = {})
    {
        // The old bench goes first, because the new state is written to the same path and a new
        // bench is then built on it.
        b.reset();
        arquivo = prepararArquivo(dir, mais);
        b = std::make_unique<BancadaNCR>(arquivo);
        // The units and columns must be set before the activation, since that is when the driver
        // asks the printer for them.
        if (identidade)
            identidade(b->emu.identidade);
        b->ativar();
    }
    // The parameter blocks of these commands, in order.
    QList<QByteArray> blocos(std::initializer_list<int> comandos) const
    {
        // Gives each packet as "command:parameters". The command is the third byte of the packet
        // and is read unsigned, so that 201 does not come out as a negative number. A command put
        // in the filter but absent from the expected list is thereby checked as not sent.
        QList<QByteArray> r;
        for (const QByteArray& p : b->pacotesDe(comandos))
            r << QByteArray::number(quint8(p.at(2))) + ":" + bloco(p);
        return r;
    }
    // Runs a whole one-item sale paid with the exact amount, so the coupon closes with nothing
    // owing. The packets are cleared at the end, and the caller's checks see only what comes after
    // the sale.
    void venda(const char* forma, const char* valor)
    {
        b->ecf.AbreCupom();
        b->ecf.VendeItem(QStringLiteral("1"), QStringLiteral("PRATO"), QStringLiteral("01"), d("1"), d(valor), Decimal(),
                         QStringLiteral("UN"), QString(), QString(), 0);
        b->ecf.SubtotalizaCupom(Decimal(), QByteArray());
        b->ecf.EfetuaPagamento(QString::fromLatin1(forma), d(valor), QByteArray(), false, 0);
        b->ecf.FechaCupom(QByteArray(), 0);
        b->emu.limparPacotes();
    }
    // Declared before the bench, so it is destroyed after it: the directory with the state file
    // outlives the printer that uses it.
    QTemporaryDir dir;
    QString arquivo;
    std::unique_ptr<BancadaNCR> b;
};

TEST_F(DocumentosNCR, ProgramacaoDasFormasDePagamento)
{
    // Slots 01 and 02 are taken, as the printer writes them.
    const struct {
        // The cases build on one another. With 01 and 02 taken, the first takes slot 5 and has its
        // 24 characters cut to 15. PIX names no slot and gets 3, the first free one. CHEQUE asks
        // for 25, above the 20 slots, and gets 4.
        const char* posicao;
        const char* descricao;
        QByteArray esperado;
    } casos[] = {
        {"5", "VALE REFEICAO ELETRONICO", "109:5\\1\\VALE REFEICAO E\\"},
        {"", "PIX", "109:3\\1\\PIX\\"},
        {"25", "CHEQUE", "109:4\\1\\CHEQUE\\"},
        // A slot given is programmed even when it is taken.
        {"2", "CARTAO NOVO", "109:2\\1\\CARTAO NOVO\\"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.posicao);
        b->emu.limparPacotes();
        QString descricao = QString::fromLatin1(c.descricao);
        b->ecf.ProgramaFormaPagamento(descricao, true, QString::fromLatin1(c.posicao));
        EXPECT_EQ(blocos({109}), QList<QByteArray>{c.esperado});
        // The cut to 15 characters is made for the wire; the caller's text comes back whole.
        EXPECT_EQ(descricao, QString::fromLatin1(c.descricao));
    }
    // The list was loaded by the first free-slot search, after slot 5 was programmed.
    const TVOZaECFFormaPagamento* vale = b->ecf.AchaFPGIndice(QStringLiteral("05"));
    ASSERT_NE(vale, nullptr);
    EXPECT_EQ(vale->Descricao, QStringLiteral("VALE REFEICAO E"));
    // The lookup takes the index with or without its leading zero: "05" above, "3" here.
    ASSERT_NE(b->ecf.AchaFPGIndice(QStringLiteral("3")), nullptr);
    EXPECT_TRUE(b->ecf.AchaFPGIndice(QStringLiteral("3"))->PermiteVinculado);
    EXPECT_EQ(b->emu.estado().formasPagamento.value(3).descricao, QStringLiteral("PIX"));

    // Every slot from 2 to 20 taken.
    iniciar([](EstadoFiscalEmulado& e) {
        for (int i = 3; i <= 20; ++i)
            e.formasPagamento[i] = {QStringLiteral("F%1").arg(i), Decimal(), false};
    });
    QString descricao = QStringLiteral("OUTRA");
    EXPECT_EQ(falhaDe([&] { b->ecf.ProgramaFormaPagamento(descricao, false, QString()); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"), QStringLiteral("Não há espaço para programar novas Formas de Pagamento")}));
    // The lack of a slot is found by the driver itself, before any programming command goes out.
    EXPECT_TRUE(b->pacotesDe({109}).isEmpty());
}

TEST_F(DocumentosNCR, ComprovantesAliquotasETotais)
{
    // The first access loads the list, which is why the commands checked next are already in the
    // record.
    ASSERT_EQ(b->ecf.ComprovantesNaoFiscais()->Count(), 2);
    // 163 and 164 go once, while 165 is repeated before the 162 of each voucher.
    EXPECT_EQ(blocos({163, 164, 165, 162}),
              (QList<QByteArray>{"163:", "164:", "165:", "162:01\\", "165:", "162:02\\"}));
    // The description as the printer gives it, blank-filled to its field.
    EXPECT_EQ((*b->ecf.ComprovantesNaoFiscais())[1]->Descricao, QStringLiteral("Sangria        "));

    b->emu.limparPacotes();
    QString descricao = QStringLiteral("TAXA DE ENTREGA");
    b->ecf.ProgramaComprovanteNaoFiscal(descricao, QString(), QString());
    // No position was given and 01 and 02 are taken, so the new voucher goes to 3. The driver's
    // list must grow with it without a reload by the caller.
    EXPECT_EQ(blocos({104}), QList<QByteArray>{"104:3\\TAXA DE ENTREGA\\"});
    EXPECT_EQ(b->ecf.ComprovantesNaoFiscais()->Count(), 3);

    b->emu.limparPacotes();
    // The position 9 asked for does not reach the packet. The rate goes with a decimal comma and
    // no padding, and lands at index 03, after the two rates already there.
    b->ecf.ProgramaAliquota(d("7.5"), QLatin1Char('t'), QStringLiteral("9"));
    EXPECT_EQ(blocos({100}), QList<QByteArray>{"100:1\\7,5\\"});
    ASSERT_EQ(b->ecf.Aliquotas()->Count(), 3);
    EXPECT_EQ((*b->ecf.Aliquotas())[2]->Indice, QStringLiteral("03"));
    EXPECT_EQ((*b->ecf.Aliquotas())[2]->Aliquota, d("7.5"));

    // Totals 74 and 76, in cents on the wire.
    venda("02", "12.34");
    // This one receipt feeds two totals, since 50 goes to voucher 01 and the same 50 to payment
    // form 01.
    b->ecf.NaoFiscalCompleto(QStringLiteral("01"), d("50"), QStringLiteral("01"), QByteArray(), 0);
    b->emu.limparPacotes();
    b->ecf.LerTotaisFormaPagamento();
    EXPECT_EQ(blocos({74}), (QList<QByteArray>{"74:01\\", "74:02\\"}));
    // The driver's list counts from 0 and the printer's slots from 1, so element 1 is form 02, the
    // card of the 12.34 sale.
    EXPECT_EQ((*b->ecf.FormasPagamento())[1]->Total, d("12.34"));
    EXPECT_EQ((*b->ecf.FormasPagamento())[0]->Total, d("50"));
    b->ecf.LerTotaisComprovanteNaoFiscal();
    // Three readings and not two, because TAXA DE ENTREGA was programmed into slot 3 earlier in
    // this test.
    EXPECT_EQ(blocos({76}), (QList<QByteArray>{"76:01\\", "76:02\\", "76:03\\"}));
    EXPECT_EQ((*b->ecf.ComprovantesNaoFiscais())[0]->Total, d("50"));
    EXPECT_EQ((*b->ecf.ComprovantesNaoFiscais())[0]->Contador, 1);

    // All twenty vouchers programmed.
    iniciar([](EstadoFiscalEmulado& e) {
        for (int i = 3; i <= 20; ++i)
            e.naoFiscais[i] = {QStringLiteral("C%1").arg(i), Decimal(), 0};
    });
    EXPECT_EQ(falhaDe([&] { b->ecf.ProgramaComprovanteNaoFiscal(descricao, QString(), QString()); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"),
                        QStringLiteral("Não há espaço para programar novos Comprovantes não Fiscais")}));
    // As with the payment forms, the refusal comes before anything is sent.
    EXPECT_TRUE(b->pacotesDe({104}).isEmpty());
}

TEST_F(DocumentosNCR, VoucherListCutShortIsNotKept)
{
    // The 2 picks the second 162, so the load fails when one voucher has already been read.
    b->emu.falharPacote(162, ecfteste::FalhaNCR::recusa(3, 1), 2);
    EXPECT_EQ(falhaDe([&] { b->ecf.CarregaComprovantesNaoFiscais(); }).classe, QStringLiteral("EVOZaECFSemResposta"));
    b->emu.limparPacotes();
    // If the half-read list had been kept, this count would be 1. The access loads it again from
    // the start, which the single 163 below confirms.
    EXPECT_EQ(b->ecf.ComprovantesNaoFiscais()->Count(), 2);
    EXPECT_EQ(b->pacotesDe({163}).size(), 1);
}

TEST_F(DocumentosNCR, NaoFiscalCompletoEAOrdemDasFalhas)
{
    b->ecf.NaoFiscalCompleto(QStringLiteral("02"), d("25.5"), QStringLiteral("01"), "TROCO", 0);
    // 37 is in the filter to show that it is not sent here; it belongs to the cancellation checked
    // in the failure cases below.
    EXPECT_EQ(blocos({21, 201, 36, 42, 233, 22, 37}),
              (QList<QByteArray>{"21:07\\", "201:02\\\\25,5\\", "36:", "42:01\\1\\25,5\\\\", "233:TROCO\\", "22:"}));
    EXPECT_EQ(b->emu.estado().naoFiscais.value(2).total, d("25.5"));
    EXPECT_EQ(b->ecf.GetEstado(), estLivre);

    // This is the printer's answer to the closing, not to the refused payment. When 42 fails with
    // 003/001 the receipt has no payment, so 22 is refused with 013/004, and that later error is
    // the one the caller gets.
    const QString semPagamento = QStringLiteral("Erro: 013/004 - Comando não pode ser executado em documento sem pagamentos.");
    const struct {
        const char* caso;
        quint8 recusado;
        QList<int> esperado;
        QString erro;
    } casos[] = {
        // The payment refused: the receipt still tries to close; the closing refused, it is cancelled.
        {"pagamento", 42, {21, 201, 36, 42, 22, 68, 224, 37}, semPagamento},
        {"item", 201, {21, 201, 68, 224, 37}, QStringLiteral("Erro: 003/001 - ")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        b->emu.limparPacotes();
        b->emu.falharPacote(c.recusado, ecfteste::FalhaNCR::recusa(3, 1));
        const FalhaECF f = falhaDe([&] {
            b->ecf.NaoFiscalCompleto(QStringLiteral("01"), d("10"), QStringLiteral("01"), QByteArray(), 0);
        });
        EXPECT_EQ(f.classe, QStringLiteral("EVOZaECFSemResposta"));
        EXPECT_TRUE(f.mensagem.contains(c.erro)) << ecfteste::s(f.mensagem);
        QList<int> enviados;
        // 64, 65 and 225 are left out, so the expected lists pin the order of the remaining
        // commands. A refused item skips 36, 42 and 22 and goes straight to the cancellation.
        for (const int cmd : b->comandos())
            if (cmd != 64 && cmd != 65 && cmd != 225)
                enviados << cmd;
        EXPECT_EQ(enviados, c.esperado);
        // The receipt must be gone in spite of the error, or the next case would start with a
        // document still open.
        EXPECT_EQ(b->ecf.GetEstado(), estLivre);
    }
    // What the cancelled receipts put on the voucher came off again.
    EXPECT_EQ(b->emu.estado().naoFiscais.value(1).total, Decimal());
}

// Withdrawals and supplies find their voucher and method by description (the printer's blank-filled
// texts included) and go as a complete non-fiscal receipt.
TEST_F(DocumentosNCR, SangriaESuprimento)
{
    b->ecf.Sangria(d("40"), QByteArray(), QStringLiteral("Sangria"), QStringLiteral("Dinheiro"), 0);
    b->ecf.Suprimento(d("100"), QByteArray(), QStringLiteral("Suprimento"), QStringLiteral("Dinheiro"), 0);
    // Sangria is found in slot 02 and Dinheiro in form 01, so 40 goes out as 201:02 and is paid in
    // full by 42:01. The supply does the same with voucher 01 and 100.
    EXPECT_EQ(blocos({201, 42}), (QList<QByteArray>{"201:02\\\\40\\", "42:01\\1\\40\\\\", "201:01\\\\100\\",
                                                    "42:01\\1\\100\\\\"}));
    EXPECT_EQ(b->emu.estado().naoFiscais.value(2).total, d("40"));
    EXPECT_EQ(b->emu.estado().naoFiscais.value(1).total, d("100"));
    EXPECT_EQ(b->ecf.GetEstado(), estLivre);
}

TEST_F(DocumentosNCR, RelatorioVinculadoEFechamento)
{
    // The 3 passed here does not appear in the packet, which goes as 28:1.
    b->ecf.AbreRelatorioGerencial(3);
    b->ecf.LinhaRelatorioGerencial(QByteArray(100, 'A'), 0);
    b->ecf.FechaRelatorio();
    // The 100 bytes are broken at 48 columns: two full lines and a last one of 4.
    EXPECT_EQ(blocos({28, 204, 22}), (QList<QByteArray>{"28:1\\", "204:" + QByteArray(48, 'A') + "\\",
                                                        "204:" + QByteArray(48, 'A') + "\\",
                                                        "204:" + QByteArray(4, 'A') + "\\", "22:"}));
    // Nothing open: the printer's 012/015 is no failure here.
    b->emu.limparPacotes();
    EXPECT_EQ(falhaDe([&] { b->ecf.FechaRelatorio(); }), FalhaECF{});
    // The closing was really sent, so it is the printer's refusal that the driver lets pass and
    // not a check made beforehand.
    EXPECT_EQ(b->pacotesDe({22}).size(), 1);

    // The coupon is closed by now, but the driver still has to know its payments. Form 02 is among
    // them and 05 is not, so 05 is refused without a 210.
    venda("02", "30");
    EXPECT_EQ(falhaDe([&] { b->ecf.AbreCupomVinculado(QString(), QStringLiteral("05"), QString(), d("30")); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"),
                        QStringLiteral("Não registrado nenhum pagamento para comprovante vinculado.")}));
    EXPECT_TRUE(b->pacotesDe({210}).isEmpty());
    b->ecf.AbreCupomVinculado(QString(), QStringLiteral("02"), QString(), d("30"));
    b->ecf.LinhaCupomVinculado("VIA DO CLIENTE");
    b->ecf.FechaRelatorio();
    // Neither the form 02 nor the amount 30 shows in the 210, which goes as 01, 1 and 0.
    EXPECT_EQ(blocos({210, 204, 22}), (QList<QByteArray>{"210:01\\1\\0\\", "204:VIA DO CLIENTE\\", "22:"}));
}

TEST_F(DocumentosNCR, LeituraXPeloEstadoGuardadoEReducaoZ)
{
    // No movement day is open and the last Z is two days old, which the driver reports as an X
    // being required.
    iniciar([](EstadoFiscalEmulado& e) {
        e.diaMovimento = QDate();
        e.diaUltimaZ = QDate::currentDate().addDays(-2);
    });
    // No new state reading: the one the last GetEstado left decides.
    EXPECT_EQ(b->ecf.GetEstado(), estRequerX);
    b->emu.limparPacotes();
    b->ecf.LeituraX();
    EXPECT_EQ(b->comandos(), QList<int>{18});
    // This reading replaces the stored estRequerX, the first X having opened the day. The next X
    // therefore goes as 19 instead of 18.
    b->ecf.GetEstado();
    b->emu.limparPacotes();
    b->ecf.LeituraX();
    EXPECT_EQ(b->comandos(), QList<int>{19});

    venda("01", "20");
    // Taken after the sale, so that the Z alone accounts for the one document more expected below.
    const int coo = b->emu.estado().COO;
    b->ecf.ReducaoZ(QDateTime());
    EXPECT_EQ(blocos({17}), QList<QByteArray>{"17:0\\0\\"});
    EstadoFiscalEmulado e;
    // Read back from the disk and not from the running emulator, to check what the Z left in the
    // file.
    e.carregar(arquivo);
    EXPECT_EQ(e.CRZ, 1);
    EXPECT_EQ(e.COO, coo + 1);
    // The Z empties the day's totals, keeps the 20 in the grand total and leaves no movement day
    // open.
    EXPECT_TRUE(e.totais.isEmpty());
    EXPECT_EQ(e.grandeTotal, d("20"));
    EXPECT_EQ(e.diaUltimaZ, QDate::currentDate());
    EXPECT_FALSE(e.diaMovimento.isValid());
}

TEST_F(DocumentosNCR, GavetaHorarioDeVeraoAvancoEMemoriaFiscal)
{
    b->ecf.AbreGaveta();
    b->ecf.MudaHorarioVerao();
    EXPECT_TRUE(b->ecf.GetHorarioVerao());
    b->ecf.MudaHorarioVerao(false);
    // Zero does not mean no feed: it goes out as 7 lines, while 3 goes as 3.
    b->ecf.PulaLinhas(0);
    b->ecf.PulaLinhas(3);
    const QDateTime de(QDate(2026, 12, 1), QTime(10, 0)), ate(QDate(2026, 12, 19), QTime(23, 0));
    // The last argument picks the command: true gives 23 for dates and 24 for numbers, false gives
    // 25 and 26. Dates go as day, month and two-digit year without the time, so 1 December 2026 is
    // 011226; numbers go without leading zeros.
    b->ecf.LeituraMemoriaFiscal(de, ate, true);
    b->ecf.LeituraMemoriaFiscal(de, ate, false);
    b->ecf.LeituraMemoriaFiscal(1, 12, true);
    b->ecf.LeituraMemoriaFiscal(3, 4, false);
    EXPECT_EQ(blocos({206, 11, 205, 23, 25, 24, 26}),
              (QList<QByteArray>{"206:", "11:1\\", "11:0\\", "205:7\\", "205:3\\", "23:011226\\191226\\",
                                 "25:011226\\191226\\", "24:1\\12\\", "26:3\\4\\"}));
    EXPECT_EQ(b->emu.estado().outros.value(QStringLiteral("NCR.LeituraMF")), QStringLiteral("26;3;4"));
}

TEST_F(DocumentosNCR, ChequeECMC7SemEComAUnidade)
{
    // Without the units: the cheque refused before anything is sent, the CMC-7 reading empty.
    EXPECT_EQ(falhaDe([&] {
                  b->ecf.ImprimeCheque(QStringLiteral("001"), d("150.5"), QStringLiteral("FULANO"), QStringLiteral("SAO PAULO"),
                                       QDateTime::currentDateTime(), QString());
              }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"),
                        QStringLiteral("A impressora NCR 7167/7197 não possui impressora de cheques")}));
    EXPECT_EQ(b->ecf.LeituraCMC7(), QByteArray());
    EXPECT_TRUE(b->pacotesDe({232, 216}).isEmpty());

    // The units are read at activation, so they need a new bench and cannot be added to the
    // running one.
    iniciar({}, [](EmuladorNCR::Identidade& i) {
        i.cheque = true;
        i.cmc7 = true;
    });
    const QString favorecido = QStringLiteral("RESTAURANTE E CHURRASCARIA DO ZE LTDA - FILIAL 2");
    const QString cidade = QStringLiteral("SAO JOSE DOS CAMPOS - SAO PAULO - BR");
    b->ecf.ImprimeCheque(QStringLiteral("001"), d("150.5"), favorecido, cidade, QDateTime::currentDateTime(),
                         QStringLiteral("REF. NF 123"));
    // The beneficiary is cut to 40 characters and the city to 30. The bank number and the date
    // passed to the call are not in the packet.
    EXPECT_EQ(blocos({232}), QList<QByteArray>{"232:150,5\\RESTAURANTE E CHURRASCARIA DO ZE LTDA - \\"
                                               "SAO JOSE DOS CAMPOS - SAO PAUL\\REF. NF 123\\"});
    // The whole reply is the line; the log keeps only its shape.
    EXPECT_EQ(b->ecf.LeituraCMC7(), QByteArray("<34191234<0012345678>123456789012:"));
    EXPECT_EQ(blocos({216}), QList<QByteArray>{"216:0\\\\"});
    const QByteArray log = b->log();
    EXPECT_TRUE(log.contains("<********<**********>************:")) << log.toStdString();
    // The masked line being there does not prove that the digits were kept out elsewhere in the
    // log, hence this second check.
    EXPECT_FALSE(log.contains("34191234"));
}

TEST_F(DocumentosNCR, CorrigeEstadoErroTerminaCom20)
{
    // A document the driver does not know stays open until the printer's own way out.
    bool terminou = false;
    // Until 20 arrives, each 64 is answered with a made-up open document. Returning nullopt leaves
    // the command to the emulator, so 20 itself still runs and the later 64 shows the printer's
    // real state.
    b->emu.aoComando = [&terminou](quint8 c, const QList<QByteArray>&) -> std::optional<EmuladorNCR::Resposta> {
        if (c == 20)
            terminou = true;
        if (c == 64 && !terminou)
            return EmuladorNCR::Resposta{{"08", "01", "0", "0", "0"}, std::nullopt};
        return std::nullopt;
    };
    b->ecf.CorrigeEstadoErro(false);
    ASSERT_FALSE(b->comandos().isEmpty());
    EXPECT_EQ(b->comandos().back(), 20);
    // One half-second pause, counted on the test clock, belongs to the whole recovery.
    EXPECT_EQ(b->relogio.quantas(500), 1);
    EXPECT_EQ(b->ecf.GetEstado(), estLivre);

    // Nothing open: no 20.
    b->emu.limparPacotes();
    b->ecf.CorrigeEstadoErro(false);
    EXPECT_FALSE(b->comandos().contains(20));
}

}  // namespace tst_ncr_documentos
