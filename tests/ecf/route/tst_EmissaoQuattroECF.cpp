// The ECF route on the emulated Quattro printer and the test database: a sale with taxed, exempt,
// not-taxed and tax-collected items, an item discount, a subtotal discount and two payments, read
// back from the printer's state file; a garbled reply to the closing and a printer silent at a
// payment (TimeOut 1 s) leave the sale not recorded as printed, the receipt cancelled, and the next
// sale prints; a card paid through the fake TEF manager prints its voucher in the linked receipt
// ("1900"); the X reading and the Z reduction through the component, with the state file after the
// Z and its fiscal memory read back over the line.
#include "CartaoTEF.h"
#include "FixtureECF.h"

#include <EmuladorQuattro.h>

namespace {

using testsupport::EmissaoECF;
using D = plat::Decimal;

D d(const char* t)
{
    return D::deTexto(QString::fromLatin1(t));
}

class EmissaoQuattro : public EmissaoECF {
public:
    static constexpr int kCOMQuattro = 16;

    void SetUp() override
    {
        EmissaoECF::SetUp();
        emu.reset();
        texto("CBECFPORTA", QStringLiteral("COM%1").arg(kCOMQuattro));
        inteiro("CBECFMODELO", int(ecfQuattro));
        inteiro("edECFTimeOut", 1);
        ecfteste::EstadoFiscalEmulado e;
        e.COO = 41;
        e.aliquotas[1] = {d("18.00"), false};
        e.aliquotas[2] = {d("12.00"), false};
        e.formasPagamento[1] = {QStringLiteral("DINHEIRO"), D(), false};
        e.formasPagamento[2] = {QStringLiteral("CARTAO"), D(), true};
        e.formasPagamento[3] = {QStringLiteral("TICKET"), D(), false};
        e.gravar(arquivoQuattro());
        quattro = std::make_unique<ecfteste::EmuladorQuattro>(kCOMQuattro, arquivoQuattro());
    }
    void TearDown() override
    {
        quattro.reset();
        EmissaoECF::TearDown();
    }
    QString arquivoQuattro() const { return pasta.filePath(QStringLiteral("quattro.estado")); }
    ecfteste::EstadoFiscalEmulado fita() const
    {
        ecfteste::EstadoFiscalEmulado e;
        e.carregar(arquivoQuattro());
        return e;
    }
    // The receipt's own commands, the readings and polls left out.
    QList<QByteArray> documento() const
    {
        QList<QByteArray> r;
        for (const QByteArray& c : quattro->comandos())
            if (!c.startsWith("2") && !c.startsWith("5"))
                r << c;
        return r;
    }

    std::unique_ptr<ecfteste::EmuladorQuattro> quattro;
};

TEST_F(EmissaoQuattro, VendaComTodasAsAliquotasDescontosEDoisPagamentos)
{
    // 18 %, exempt, not taxed, tax collected, 12 %; thirty for 10.01 at 0.334 each print 10.02, so
    // the item takes 0.01 of discount.
    criarVenda(1, {{1, "2", "20.00"}, {2, "1", "3.00"}, {3, "1", "5.00"}, {4, "3", "24.00"}, {7, "1", "4.00"}, {1, "30", "10.01"}},
               {{3, "20.00"}, {1, "41.01"}}, "5.00");
    const auto antes = fita();
    quattro->limparComandos();

    ASSERT_EQ(emitir(1), "true");

    const QList<QByteArray> c = documento();
    ASSERT_GE(c.size(), 11) << c.join(' ').toStdString();
    EXPECT_EQ(c[0], "17");
    // the rates as the printer codes them, each item at the sale's unit price
    const char* aliquotas[] = {"T01", "I  ", "N  ", "F  ", "T02", "T01"};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(c[1 + i].startsWith("01")) << c[1 + i].toStdString();
        EXPECT_EQ(c[1 + i].mid(67, 3), aliquotas[i]) << c[1 + i].toStdString();
    }
    EXPECT_EQ(c[1].mid(15, 7 + 9 + 12), "0002000" "000010000" "            ");
    EXPECT_EQ(c[6].mid(15, 7 + 9), "0030000" "000000334");
    EXPECT_EQ(c[7], "02" "          " "000000000001");
    EXPECT_EQ(c[8], "03" "          " "000000000500");
    EXPECT_EQ(c[9], "1003000000002000{");
    EXPECT_EQ(c[10], "1001000000004101{");
    ASSERT_EQ(c.size(), 12);
    EXPECT_TRUE(c[11].startsWith("12")) << c[11].toStdString();

    const auto e = fita();
    EXPECT_EQ(e.COO, antes.COO + 1);
    EXPECT_EQ(e.totais.value(QStringLiteral("T01")), d("30.01"));
    EXPECT_EQ(e.totais.value(QStringLiteral("T02")), d("4.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("I")), d("3.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("N")), d("5.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("F")), d("24.00"));
    EXPECT_EQ(e.vendaBruta, d("66.02"));
    EXPECT_EQ(e.formasPagamento.value(1).total, d("41.01"));
    EXPECT_EQ(e.formasPagamento.value(3).total, d("20.00"));
    EXPECT_EQ(e.estado, estLivre);

    EXPECT_EQ(coluna(1, "numero_cupom"), std::to_string(antes.COO + 1));
    EXPECT_EQ(coluna(1, "tipofiscal"), "ECF");
    EXPECT_EQ(coluna(1, "ecf_coo_pendente"), "-");
}

TEST_F(EmissaoQuattro, FechamentoIlegivelOuSilencioNaoContaComoImpresso)
{
    using R = ecfteste::EmuladorECF::RespostaRoteiro;
    const struct {
        const char* comando;
        R roteiro;
    } casos[] = {
        // noise instead of the closing's answer: the receipt was not closed
        {"12", R::com("OK}")},
        // the printer silent at the payment
        {"1001", R::mudo()},
    };
    int venda = 0;
    for (const auto& caso : casos) {
        ++venda;
        SCOPED_TRACE(venda);
        criarVenda(venda, {{1, "1", "10.00"}}, {{1, "10.00"}});
        const auto antes = fita();
        quattro->roteirizar(caso.comando, caso.roteiro);
        const std::string r = emitir(venda);
        EXPECT_EQ(r.rfind("false Erro : ", 0), 0u) << r;
        EXPECT_EQ(coluna(venda, "numero_cupom"), "-");
        // The receipt left open was cancelled: nothing of it stays in the day.
        const auto e = fita();
        EXPECT_EQ(e.totais.value(QStringLiteral("T01")), antes.totais.value(QStringLiteral("T01")));
        EXPECT_EQ(e.formasPagamento.value(1).total, antes.formasPagamento.value(1).total);
        EXPECT_EQ(e.cancelamentos - antes.cancelamentos, d("10.00"));
        EXPECT_FALSE(quattro->cupom().aberto);
        // The opening and the cancellation: the receipt is not left closed.
        EXPECT_EQ(e.COO - antes.COO, 2);
    }
    // The printer serves the next sale.
    criarVenda(9, {{1, "1", "10.00"}}, {{1, "10.00"}});
    const auto antes = fita();
    ASSERT_EQ(emitir(9), "true");
    EXPECT_EQ(coluna(9, "numero_cupom"), std::to_string(fita().COO));
    EXPECT_EQ(fita().COO, antes.COO + 1);
}

TEST_F(EmissaoQuattro, LeituraXEReducaoZPeloComponente)
{
    criarVenda(1, {{1, "1", "10.00"}}, {{1, "10.00"}});
    ASSERT_EQ(emitir(1), "true");
    quattro->limparComandos();
    GerarECF g;
    g.FVOZaECF->LeituraX();
    EXPECT_TRUE(quattro->comandos().contains("13N"));
    const auto antes = fita();
    EXPECT_EQ(antes.totais.value(QStringLiteral("T01")), d("10.00"));
    g.FVOZaECF->ReducaoZ();
    EXPECT_TRUE(quattro->comandos().contains("14N"));

    // The state file after the Z: CRZ up, the day's totals zeroed, the grand total kept.
    const auto e = fita();
    EXPECT_EQ(e.CRZ, antes.CRZ + 1);
    EXPECT_TRUE(e.totais.isEmpty());
    EXPECT_EQ(e.vendaBruta, D());
    EXPECT_EQ(e.formasPagamento.value(1).total, D());
    EXPECT_EQ(e.grandeTotal, antes.grandeTotal + d("10.00"));
    EXPECT_FALSE(e.diaMovimento.isValid());

    // The Z in the fiscal memory, read back over the line.
    QStringList linhas;
    g.FVOZaECF->LeituraMemoriaFiscalSerial(e.CRZ, e.CRZ, linhas, false);
    ASSERT_EQ(linhas.size(), 3) << linhas.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(linhas[0], QStringLiteral("LEITURA DA MEMORIA FISCAL"));
    EXPECT_TRUE(linhas[1].startsWith(QStringLiteral("CRZ %1 ").arg(e.CRZ, 4, 10, QLatin1Char('0')))) << linhas[1].toStdString();
    EXPECT_TRUE(linhas[1].endsWith(QStringLiteral(" VB 000000001000"))) << linhas[1].toStdString();
}

// A card through the TEF manager: the receipt paid with it, its voucher in the linked receipt of
// that payment ("1900" + COO + "02", its lines "080" of 43 characters), closed, the printer free
// afterwards.
using CartaoQuattro = testsupport::CartaoTEF<EmissaoQuattro>;

TEST_F(CartaoQuattro, CartaoImprimeComprovanteVinculado)
{
    criarVenda(50, {{1, "1", "30.00"}}, {{2, "30.00"}});
    quattro->limparComandos();
    ASSERT_TRUE(emitirComCartao(50));
    const QList<QByteArray> c = documento();
    // "1900", the COO in four digits, the card's payment index.
    qsizetype abre = 0;
    while (abre < c.size() && !(c[abre].startsWith("1900") && c[abre].size() == 10 && c[abre].endsWith("02")))
        ++abre;
    ASSERT_LT(abre, c.size()) << c.join(' ').toStdString();
    bool voucher = false, fechado = false;
    for (qsizetype i = abre + 1; i < c.size(); ++i) {
        voucher = voucher || (c[i].startsWith("080") && c[i].contains("CARTAO 777") && c[i].size() == 43);
        fechado = fechado || (voucher && c[i] == "12");
    }
    EXPECT_TRUE(voucher && fechado) << c.join(' ').toStdString();
    const auto e = fita();
    EXPECT_EQ(e.formasPagamento.value(2).total, d("30.00"));
    EXPECT_FALSE(quattro->cupom().aberto);
    EXPECT_EQ(coluna(50, "tipofiscal"), "ECF");
}

}  // namespace
