// The NCR receipt, state and counters on the emulated printer: the parameters of each command as the
// protocol lays them out (numbers in their shortest form with a comma, each parameter ended by "\"),
// the item total cut to the cent, the rate forms, the subtotal's adjustment, the closing with the
// consumer and two message lines, the cancellation with and without a linked receipt, the state by
// the printer's day and clock, and the readers.
#include "BancadaNCR.h"

#include <VOZaECFTabelas.h>

#include <functional>

namespace tst_ncr_cupom {

using ecfteste::EstadoFiscalEmulado;
using ecfteste::FalhaECF;
using ecfteste::falhaDe;
using namespace ncrteste;
using plat::Decimal;

Decimal d(const char* t)
{
    return Decimal::deTexto(QString::fromLatin1(t));
}

// The printer of these tests: rates 18 % and 12 %, cash and a card that allows a linked receipt.
QString prepararArquivo(const QTemporaryDir& tmp, const std::function<void(EstadoFiscalEmulado&)>& mais = {})
{
    EstadoFiscalEmulado e;
    e.diaMovimento = QDate::currentDate();
    e.aliquotas[1] = {d("18.00"), false};
    e.aliquotas[2] = {d("12.00"), false};
    e.formasPagamento[1] = {QStringLiteral("Dinheiro"), Decimal(), false};
    e.formasPagamento[2] = {QStringLiteral("Cartao"), Decimal(), true};
    // Runs after the defaults and before the file is written, so a test can override any of them.
    if (mais)
        mais(e);
    // The file lives inside the caller's temporary directory, which is deleted with its object, so
    // that directory must outlive the bench.
    const QString arquivo = tmp.filePath(QStringLiteral("ncr.ini"));
    e.gravar(arquivo);
    return arquivo;
}

class CupomNCR : public ::testing::Test {
protected:
    void SetUp() override
    {
        b = std::make_unique<BancadaNCR>(prepararArquivo(dir));
        b->ativar();
    }
    // The parameter blocks of these commands, in order.
    QList<QByteArray> blocos(std::initializer_list<int> comandos) const
    {
        QList<QByteArray> r;
        // The command number is the third byte of the packet. Without the cast to unsigned, a
        // command above 127 could come out negative: 207 would read as -49.
        for (const QByteArray& p : b->pacotesDe(comandos))
            r << QByteArray::number(quint8(p.at(2))) + ":" + bloco(p);
        return r;
    }
    // Declared before the bench so that it is destroyed after it, and the printer's file exists as
    // long as the bench does.
    QTemporaryDir dir;
    std::unique_ptr<BancadaNCR> b;
};

TEST_F(CupomNCR, ItensComTotalTruncadoAliquotasEDescontos)
{
    b->ecf.AbreCupom();
    EXPECT_EQ(blocos({21}), QList<QByteArray>{"21:4\\"});
    const struct {
        const char* caso;
        const char* aliquota;
        const char* qtd;
        const char* preco;
        const char* valor;
        const char* tipo;
        const char* descAcresc;
        // Command 30 carries code, description, quantity, unit, price, total, rate kind and rate.
        // The kind is 1 for a numbered rate, 2 for I, 3 for F and 4 for N, the last three with
        // 0,00. A discount (31) or surcharge (33) follows as a command of its own, already turned
        // from a percentage into money.
        QList<QByteArray> esperado;
    } casos[] = {
        // 3 × 0,333 = 0,999, cut to 0,99, at the first rate with its mask
        {"truncado", "01", "3", "0.333", "0", "", "", {"30:7891\\CAFE\\3\\UN\\0,333\\0,99\\1\\18,00\\"}},
        // 10 % of 12,34 is 1,23
        {"desconto %", "02", "1", "12.34", "10", "%", "D",
         {"30:7891\\CAFE\\1\\UN\\12,34\\12,34\\1\\12,00\\", "31:0\\1,23\\"}},
        {"acrescimo $", "F1", "2", "1.50", "0.5", "$", "A", {"30:7891\\CAFE\\2\\UN\\1,5\\3\\3\\0,00\\", "33:0\\0,5\\"}},
        {"nao tributado", "N1", "1", "2", "0", "", "", {"30:7891\\CAFE\\1\\UN\\2\\2\\4\\0,00\\"}},
        {"isento", "I1", "0.5", "4", "0", "", "", {"30:7891\\CAFE\\0,5\\UN\\4\\2\\2\\0,00\\"}},
    };
    // All the items go into the one open receipt: clearing the packets isolates the commands of a
    // case, but the amounts add up. The subtotal checked after the loop is therefore 20.60,
    // including the last item.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        b->emu.limparPacotes();
        b->ecf.VendeItem(QStringLiteral("7891"), QStringLiteral("CAFE"), QString::fromLatin1(c.aliquota), d(c.qtd),
                         d(c.preco), d(c.valor), QStringLiteral("UN"), QString::fromLatin1(c.tipo),
                         QString::fromLatin1(c.descAcresc), 0);
        EXPECT_EQ(blocos({30, 31, 33}), c.esperado);
    }
    // A "\" of the description would shift the fields after it.
    b->emu.limparPacotes();
    b->ecf.VendeItem(QStringLiteral("1"), QStringLiteral("COPO 1\\2 L"), QStringLiteral("01"), d("1"), d("1"), Decimal(),
                     QStringLiteral("UN"), QString(), QString(), 0);
    EXPECT_EQ(blocos({30}), QList<QByteArray>{"30:1\\COPO 1/2 L\\1\\UN\\1\\1\\1\\18,00\\"});
    // Every item taken by the printer.
    EXPECT_EQ(b->ecf.GetSubtotal(), d("0.99") + d("12.34") - d("1.23") + d("3") + d("0.5") + d("2") + d("2") + d("1"));

    // A rate number outside the printer's list: refused before command 30.
    b->emu.limparPacotes();
    // The printer has only the rates 01 and 02, so the lookup of 03 fails in the driver.
    EXPECT_EQ(falhaDe([&] {
                  b->ecf.VendeItem(QStringLiteral("1"), QStringLiteral("X"), QStringLiteral("03"), d("1"), d("1"),
                                   Decimal(), QStringLiteral("UN"), QString(), QString(), 0);
              }),
              (FalhaECF{QStringLiteral("EVOZaECFCMDInvalido"), QStringLiteral("Aliquota não encontrada: 03")}));
    // Only command 30 is ruled out, because the driver may still read the printer while it looks
    // for the rate.
    EXPECT_TRUE(b->pacotesDe({30}).isEmpty());
}

TEST_F(CupomNCR, SubtotalPagamentosEFechamento)
{
    const struct {
        const char* valor;
        QList<QByteArray> esperado;
    } casos[] = {
        {"-5", {"38:5\\", "36:"}},
        {"2.5", {"40:2,5\\", "36:"}},
        {"0", {"36:"}},
    };
    // Three receipts run on the same printer, so the number and totals after the loop are sums
    // over all the cases. Each is closed before the next one opens.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor);
        b->ecf.AbreCupom();
        b->ecf.VendeItem(QStringLiteral("1"), QStringLiteral("PRATO"), QStringLiteral("01"), d("1"), d("20"), Decimal(),
                         QStringLiteral("UN"), QString(), QString(), 0);
        b->emu.limparPacotes();
        b->ecf.SubtotalizaCupom(d(c.valor), QByteArray());
        // blocos keeps the order of sending, so this also proves that the adjustment goes before
        // command 36. The amount is sent without its sign: 38 takes it off, 40 adds it, and zero
        // sends neither.
        EXPECT_EQ(blocos({36, 38, 40}), c.esperado);
        b->ecf.EfetuaPagamento(QStringLiteral("01"), d("10"), "OBS", false, 0);
        b->ecf.EfetuaPagamento(QStringLiteral("02"), d("12.5"), QByteArray(), false, 0);
        // An empty observation still needs its ending "\", which is why the second payment closes
        // with two of them.
        EXPECT_EQ(blocos({42}), (QList<QByteArray>{"42:01\\1\\10\\OBS\\", "42:02\\1\\12,5\\\\"}));
        // Payments add up to 22.5 against 15, 22.5 and 20 due. Even when that covers the receipt,
        // it stays in payment until it is closed.
        EXPECT_EQ(b->ecf.GetEstado(), estPagamento);
        b->ecf.FechaCupom(QByteArray(), 0);
        EXPECT_EQ(b->ecf.GetEstado(), estLivre);
    }
    EXPECT_EQ(b->ecf.GetNumCupom(), QStringLiteral("000003"));
    const EstadoFiscalEmulado e = b->emu.estado();
    // 15 + 22.5 + 20: here the subtotal's discount and surcharge do reach the rate's total.
    EXPECT_EQ(e.totais.value(QStringLiteral("01")), d("57.5"));
    // Three payments of 12.5 as tendered, with no change taken off.
    EXPECT_EQ(e.formasPagamento.value(2).total, d("37.5"));
}

TEST_F(CupomNCR, FechamentoComConsumidorEDuasLinhasDeMensagem)
{
    b->ecf.AbreCupom();
    b->ecf.VendeItem(QStringLiteral("1"), QStringLiteral("PRATO"), QStringLiteral("01"), d("1"), d("20"), Decimal(),
                     QStringLiteral("UN"), QString(), QString(), 0);
    b->ecf.SubtotalizaCupom(Decimal(), QByteArray());
    b->ecf.EfetuaPagamento(QStringLiteral("01"), d("20"), QByteArray(), false, 0);
    b->ecf.Consumidor()->AtribuiConsumidor(QStringLiteral("12345678909"), QStringLiteral("MARIA DA SILVA"),
                                           QStringLiteral("RUA DAS FLORES 120, CENTRO, SAO PAULO, SP, CEP 01234-567, "
                                                          "APARTAMENTO 45"));
    // Cleared after the consumer was assigned, so the 207 found below is known to be sent by the
    // close itself.
    b->emu.limparPacotes();
    b->ecf.FechaCupom("OBRIGADO PELA PREFERENCIA VOLTE SEMPRE AO BAR\r\nSEGUNDA LINHA\r\nTERCEIRA LINHA", 0);
    // The address is cut at 40 characters even inside a word, so "SP" ends up split over two
    // fields. The message breaks between words instead: its long first line already fills both
    // places, and the second and third lines are left out. The consumer and the message must
    // precede the 22 that closes.
    EXPECT_EQ(blocos({207, 233, 22}),
              (QList<QByteArray>{"207:12345678909\\MARIA DA SILVA\\RUA DAS FLORES 120, CENTRO, SAO PAULO, S\\P, CEP "
                                 "01234-567, APARTAMENTO 45\\",
                                 "233:OBRIGADO PELA PREFERENCIA VOLTE SEMPRE AO\\BAR\\", "22:"}));
    EXPECT_TRUE(b->ecf.Consumidor()->Enviado());
    EXPECT_EQ(b->ecf.GetEstado(), estLivre);
}

TEST_F(CupomNCR, Cancelamento)
{
    // Nothing to cancel.
    EXPECT_EQ(falhaDe([&] { b->ecf.CancelaCupom(0); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"), QStringLiteral("Não existe documento para ser cancelado.")}));
    // The driver asks the printer with 68 and gives up on the answer, without trying a cancel.
    EXPECT_EQ(b->comandos(), QList<int>{68});

    // The open receipt: no payment with a linked receipt, so 68, 224, then 37.
    b->ecf.AbreCupom();
    b->ecf.VendeItem(QStringLiteral("1"), QStringLiteral("PRATO"), QStringLiteral("01"), d("1"), d("20"), Decimal(),
                     QStringLiteral("UN"), QString(), QString(), 0);
    b->emu.limparPacotes();
    b->ecf.CancelaCupom(0);
    EXPECT_EQ(b->comandos(), (QList<int>{68, 224, 37}));
    EXPECT_EQ(b->ecf.GetEstado(), estLivre);
    // The cancelled 20 leaves the rate's total and is counted among the cancellations instead.
    EXPECT_EQ(b->emu.estado().totais.value(QStringLiteral("01")), Decimal());
    EXPECT_EQ(b->emu.estado().cancelamentos, d("20"));
}

TEST(CupomNCRVinculado, CancelamentoEstornaOComprovanteVinculado)
{
    // The last receipt, paid by cash and by card, whose linked receipt was printed.
    QTemporaryDir dir;
    // The receipt is not sold here but written into the saved state, which has to be complete
    // before the bench opens the file. The two payments, 10 and 20, make up the 30 of rate 01.
    BancadaNCR b(prepararArquivo(dir, [](EstadoFiscalEmulado& e) {
        e.COO = 7;
        e.totais[QStringLiteral("01")] = d("30");
        e.outros[QStringLiteral("NCR.Documento")] = QStringLiteral("15;0;0;1;30");
        e.outros[QStringLiteral("NCR.Pagto.01")] = QStringLiteral("01;10;0");
        e.outros[QStringLiteral("NCR.Pagto.02")] = QStringLiteral("02;20;2");
        e.outros[QStringLiteral("NCR.Lancado.01")] = QStringLiteral("30");
    }));
    b.ativar();
    b.ecf.CancelaCupom(0);
    // With two payments saved, 225 goes out twice; the unpaid receipt above needed none. The
    // linked receipt is reversed by 211 and that document closed by 22 before 37 cancels the sale.
    EXPECT_EQ(b.comandos(), (QList<int>{68, 224, 225, 225, 211, 22, 37}));
    // The reversal names payment 02, the card. value(0) gives an empty packet if no 211 was sent,
    // where an index would go out of range.
    EXPECT_EQ(bloco(b.pacotesDe({211}).value(0)), QByteArray("02\\1\\0\\"));
    // From 7 to 9: the reversal and the cancel are a document each.
    EXPECT_EQ(b.emu.estado().COO, 9);
    EXPECT_EQ(b.emu.estado().totais.value(QStringLiteral("01")), Decimal());
}

TEST(EstadoNCR, PeloDiaEPeloRelogioDaImpressora)
{
    // Taken once, so that the dates of all the cases relate to the same day.
    const QDate hoje = QDate::currentDate();
    const struct {
        const char* caso;
        QDate movimento, ultimaZ;
        QTime hora;
        TVOZaECFEstado estado;
    } casos[] = {
        // The Z of yesterday's day: closed until 02:00 today, then the X that opens the day.
        {"bloqueada", {}, hoje.addDays(-1), QTime(1, 59), estBloqueada},
        {"requer X", {}, hoje.addDays(-1), QTime(2, 0, 1), estRequerX},
        {"requer Z", hoje.addDays(-1), hoje.addDays(-2), QTime(2, 0, 1), estRequerZ},
        {"dia aberto", hoje.addDays(-1), hoje.addDays(-2), QTime(1, 59), estLivre},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QTemporaryDir dir;
        // Captures by reference are fine because prepararArquivo calls the function before it
        // returns. Each case gets its own directory and printer, so no state passes from one to
        // the next.
        BancadaNCR b(prepararArquivo(dir, [&](EstadoFiscalEmulado& e) {
            // An empty date is an invalid one and means that no day is open.
            e.diaMovimento = c.movimento;
            e.diaUltimaZ = c.ultimaZ;
            // The printer's clock is set by the case, so the result does not depend on the hour at
            // which the test runs.
            e.relogio = QDateTime(hoje, c.hora);
        }));
        b.ativar();
        EXPECT_EQ(b.ecf.GetEstado(), c.estado);
        // With a day open, 65 and 64 are enough, even to find that a Z is due. With none open the
        // driver also sends 60 and 12, the latter being the clock, to tell a closed day from one
        // that waits for its X.
        const QList<int> esperado = c.movimento.isValid() ? QList<int>{65, 64} : QList<int>{65, 60, 12, 64};
        EXPECT_EQ(b.comandos(), esperado);
    }
}

TEST_F(CupomNCR, LeitoresDaImpressora)
{
    b->ecf.AbreCupom();
    // 2 × 7.25 at the second rate gives the 14.5 that the readers below must agree on.
    b->ecf.VendeItem(QStringLiteral("1"), QStringLiteral("PRATO"), QStringLiteral("02"), d("2"), d("7.25"), Decimal(),
                     QStringLiteral("UN"), QString(), QString(), 0);
    EXPECT_EQ(b->ecf.GetEstado(), estVenda);
    EXPECT_EQ(b->ecf.GetSubtotal(), d("14.5"));
    EXPECT_EQ(b->ecf.GetTotalPago(), Decimal());
    b->ecf.EfetuaPagamento(QStringLiteral("01"), d("20"), QByteArray(), false, 0);
    EXPECT_EQ(b->ecf.GetTotalPago(), d("20"));
    b->ecf.FechaCupom(QByteArray(), 0);

    // Nothing open: the printer refuses with 012/015, the reading is 0.
    EXPECT_EQ(b->ecf.GetSubtotal(), Decimal());
    EXPECT_EQ(b->ecf.GetTotalPago(), Decimal());
    EXPECT_EQ(b->ecf.GetNumCupom(), QStringLiteral("000001"));
    EXPECT_EQ(b->ecf.GetNumCCF(), QStringLiteral("000001"));
    EXPECT_EQ(b->ecf.GetNumCRZ(), QStringLiteral("000000"));
    EXPECT_EQ(b->ecf.GetNumCRO(), QStringLiteral("000001"));
    EXPECT_EQ(b->ecf.GetNumECF(), QStringLiteral("001"));
    EXPECT_EQ(b->ecf.GetNumSerie(), QStringLiteral("NC010700000000001234"));
    EXPECT_EQ(b->ecf.GetNumVersao(), QStringLiteral("01.02.03"));
    EXPECT_EQ(b->ecf.GetNumLoja(), QStringLiteral("001"));
    // The two spaces at the end are part of the reading and are not trimmed.
    EXPECT_EQ(b->ecf.GetCNPJ(), QStringLiteral("12.345.678/0001-95  "));
    // Both totals count the sale of 14.5, not the 20 handed over.
    EXPECT_EQ(b->ecf.GetGrandeTotal(), d("14.5"));
    EXPECT_EQ(b->ecf.GetVendaBruta(), d("14.5"));
    EXPECT_EQ(b->ecf.GetDataMovimento().date(), QDate::currentDate());
    EXPECT_FALSE(b->ecf.GetPoucoPapel());
    EXPECT_FALSE(b->ecf.GetHorarioVerao());
    // The loaded rates: indexes made by the driver, totals of the day.
    b->ecf.LerTotaisAliquota();
    // Guards the indexes below. The list counts from 0 and the driver's indexes from 01, so entry
    // 1 is rate 02, where the sale was made.
    ASSERT_EQ(b->ecf.Aliquotas()->Count(), 2);
    EXPECT_EQ((*b->ecf.Aliquotas())[1]->Indice, QStringLiteral("02"));
    EXPECT_EQ((*b->ecf.Aliquotas())[1]->Total, d("14.5"));
    EXPECT_EQ((*b->ecf.Aliquotas())[0]->Aliquota, d("18"));
    ASSERT_EQ(b->ecf.FormasPagamento()->Count(), 2);
    EXPECT_EQ((*b->ecf.FormasPagamento())[1]->Indice, QStringLiteral("02"));
    EXPECT_TRUE((*b->ecf.FormasPagamento())[1]->PermiteVinculado);
    EXPECT_FALSE((*b->ecf.FormasPagamento())[0]->PermiteVinculado);
}

TEST_F(CupomNCR, DataQueNaoSeLe)
{
    // An empty return lets the emulator answer as usual, so only command 12 is replaced. The hook
    // is set after SetUp activated the driver, so the activation still got normal replies.
    b->emu.aoComando = [](quint8 c, const QList<QByteArray>&) -> std::optional<ecfteste::EmuladorNCR::Resposta> {
        if (c != 12)
            return std::nullopt;
        // The date has a 99 and a month 13, while 10:11:12 is a valid time, so the date alone
        // causes the refusal. The message quotes both fields as they came.
        return ecfteste::EmuladorNCR::Resposta{{"991399", "101112", "0"}, std::nullopt};
    };
    EXPECT_EQ(falhaDe([&] { b->ecf.GetDataHora(); }), erroImpressora(QStringLiteral("Data/Hora inválida: 991399 101112")));
}

}  // namespace tst_ncr_cupom
