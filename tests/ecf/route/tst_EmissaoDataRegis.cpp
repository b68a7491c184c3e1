// The ECF route on the emulated DataRegis printer (firmware 05): the terminal's fiscal printer set to
// the DataRegis model on the emulator's port. A sale with taxed, exempt, non-taxed and substituted
// items, a discount and two payments is printed and recorded; the printer's fiscal memory shows it
// once. A garbled answer to the last payment leaves the sale not recorded as printed. X, a managerial
// report and Z through the component. A card paid through the fake TEF manager prints its voucher in
// a linked receipt ("J").
#include "FixtureECF.h"

#include <EmuladorDataRegis.h>

#include "CartaoTEF.h"

#include <GeradorECF.h>
#include <VOZaDevice.h>

namespace {

using testsupport::EmissaoECF;
using Roteiro = ecfteste::EmuladorECF::RespostaRoteiro;

plat::Decimal d(const char* t)
{
    return plat::Decimal::deTexto(QString::fromLatin1(t));
}

class EmissaoDataRegis : public EmissaoECF {
public:
    void SetUp() override
    {
        // The component's port is made inside the route: it takes the pseudo-terminal's missing
        // modem lines as on from its birth.
        TVOZaDevice::DefinirLinhasModemAtivasPadrao(true);
        EmissaoECF::SetUp();
        emu.reset();
        inteiro("CBECFMODELO", int(ecfDataRegis));
        ecfteste::EstadoFiscalEmulado e;
        // The printer's indexes count from 00: the route's forms 1 to 3 are its 01 to 03.
        e.formasPagamento[1] = {QStringLiteral("Reserva"), plat::Decimal(), false};
        e.formasPagamento[2] = {QStringLiteral("Dinheiro"), plat::Decimal(), false};
        e.formasPagamento[3] = {QStringLiteral("Cartao"), plat::Decimal(), true};
        e.formasPagamento[4] = {QStringLiteral("Ticket"), plat::Decimal(), false};
        e.gravar(arquivoDataRegis());
        dr = std::make_unique<ecfteste::EmuladorDataRegis>(kCOM, arquivoDataRegis());
    }
    void TearDown() override
    {
        dr.reset();
        EmissaoECF::TearDown();
        TVOZaDevice::DefinirLinhasModemAtivasPadrao(false);
    }
    QString arquivoDataRegis() const { return pasta.filePath(QStringLiteral("dataregis.estado")); }
    ecfteste::EstadoFiscalEmulado memoria() const
    {
        ecfteste::EstadoFiscalEmulado e;
        e.carregar(arquivoDataRegis());
        return e;
    }
    // The receipt's commands as the printer got them: items, footer, payments, cancellation.
    QList<QByteArray> documento() const
    {
        QList<QByteArray> r;
        for (const QByteArray& c : dr->comandos())
            if (QByteArray("AavwbSDcF").contains(c.at(0)) && c.size() > 1)
                r << c;
            else if (c == "F")
                r << c;
        return r;
    }

    std::unique_ptr<ecfteste::EmuladorDataRegis> dr;
};

TEST_F(EmissaoDataRegis, VendaComTaxasDescontoEDoisPagamentos)
{
    criarVenda(1, {{1, "2", "10.00"}, {2, "1", "3.00"}, {3, "1", "5.00"}, {4, "3", "24.00"}},
               {{3, "20.00"}, {1, "17.00"}}, "5.00");
    ASSERT_EQ(emitir(1), "true");

    const QList<QByteArray> c = documento();
    ASSERT_GE(c.size(), 6);
    // 18 % is the printer's 00; exempt, not taxed and substituted its I, N and F entries (04, 05,
    // 03); each with the unit's index.
    const char* aliquotas[] = {"00", "04", "05", "03"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(c[i].at(0), 'A');
        EXPECT_EQ(c[i].mid(37, 2), aliquotas[i]);
        EXPECT_TRUE(c[i].endsWith("01"));
    }
    EXPECT_EQ(c[0].mid(39, 6), "002000");
    EXPECT_EQ(c[0].mid(45, 9), "000000500");
    // The discount goes with the first payment; the second pays the rest.
    const QByteArray pagamentos = c[c.size() - 2] + "|" + c.last();
    EXPECT_EQ(pagamentos, "c03" "00000000002000" "00000000000500" "D|D01" "00000000001700");

    const auto e = memoria();
    EXPECT_EQ(e.COO, 1);
    EXPECT_EQ(e.vendaBruta, d("42.00"));
    EXPECT_EQ(e.descontos, d("5.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("00")), d("10.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("03")), d("24.00"));
    EXPECT_EQ(e.formasPagamento.value(2).total, d("17.00"));
    EXPECT_EQ(e.formasPagamento.value(4).total, d("20.00"));
    EXPECT_FALSE(dr->cupom().aberto);

    EXPECT_EQ(coluna(1, "numero_cupom"), "1");
    EXPECT_EQ(coluna(1, "tipofiscal"), "ECF");
    EXPECT_EQ(coluna(1, "ecf_coo_pendente"), "-");
}

TEST_F(EmissaoDataRegis, RespostaIlegivelAoUltimoPagamentoNaoRegistraAVenda)
{
    criarVenda(1, {{1, "1", "10.00"}}, {{3, "4.00"}, {1, "6.00"}});
    // The answer to the second payment is no answer of the protocol.
    dr->roteirizar("D01", Roteiro::com("\x15\r"));
    const std::string r = emitir(1);
    EXPECT_EQ(r.rfind("false ", 0), 0u) << r;
    EXPECT_NE(r.find("Resposta do ECF inválida"), std::string::npos) << r;
    EXPECT_EQ(coluna(1, "numero_cupom"), "-");
    // The route cancelled what the printer had open: nothing of it stays in the day's sales.
    const auto e = memoria();
    EXPECT_FALSE(dr->cupom().aberto);
    EXPECT_EQ(e.cancelamentos, d("10.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("00")), d("0"));
}

// This printer opens the receipt with its first item and closes it with its last payment: when
// the COO cannot be read after that, the sale is recorded with the COO the receipt took, never
// the one before it (the printer showed the last receipt's when the route opened this one).
TEST_F(EmissaoDataRegis, COOIlegivelAposOFechamentoGravaOCOODoCupom)
{
    dr.reset();
    auto fita = memoria();
    fita.COO = 7;
    fita.gravar(arquivoDataRegis());
    dr = std::make_unique<ecfteste::EmuladorDataRegis>(kCOM, arquivoDataRegis());
    criarVenda(1, {{1, "1", "10.00"}}, {{1, "10.00"}});
    GerarECF g;
    g.FVOZaECF->OnAntesFechaCupom = [&](const QString&, int) { dr->roteirizar("d", Roteiro::mudo(), 1, 3); };
    ASSERT_TRUE(g.Emitir(1, 1)) << g.mensagem.toStdString();
    EXPECT_EQ(memoria().COO, 8);
    EXPECT_EQ(coluna(1, "numero_cupom"), "8");
    EXPECT_EQ(coluna(1, "ecf_coo_pendente"), "-");
}

// The fiscal menu's documents through the component: X, a managerial report and the Z, which
// closes the day in the printer's fiscal memory (CRZ up, the day's totals zero, the grand total
// kept).
TEST_F(EmissaoDataRegis, XRelatorioEZPeloComponente)
{
    criarVenda(1, {{1, "1", "10.00"}}, {{1, "10.00"}});
    ASSERT_EQ(emitir(1), "true");
    const auto antes = memoria();
    ASSERT_EQ(antes.vendaBruta, d("10.00"));
    dr->limparComandos();
    {
        GerarECF g;
        g.FVOZaECF->LeituraX();
        g.FVOZaECF->RelatorioGerencial({QStringLiteral("FECHAMENTO DO CAIXA")});
        g.FVOZaECF->ReducaoZ();
    }
    QList<QByteArray> documentos;
    for (const QByteArray& c : dr->comandos())
        if (c == "G" || c == "H" || c == "k" || c.startsWith("j00"))
            documentos << (c.startsWith("j00") ? c.left(3) + c.mid(3).trimmed() : c);
    EXPECT_EQ(documentos, (QList<QByteArray>{"G", "j00", "j00FECHAMENTO DO CAIXA", "k", "H"}));
    const auto e = memoria();
    EXPECT_EQ(e.CRZ, antes.CRZ + 1);
    EXPECT_EQ(e.grandeTotal, antes.grandeTotal);
    EXPECT_TRUE(e.totais.isEmpty());
    EXPECT_EQ(e.vendaBruta, d("0"));
    EXPECT_EQ(e.formasPagamento.value(2).total, d("0"));
}

// A card through the TEF manager: the receipt paid with it, its voucher in a linked receipt of that
// form, the printer free afterwards.
using CartaoDataRegis = testsupport::CartaoTEF<EmissaoDataRegis>;

TEST_F(CartaoDataRegis, CartaoImprimeComprovanteVinculado)
{
    criarVenda(50, {{1, "1", "30.00"}}, {{2, "30.00"}});
    dr->limparComandos();
    ASSERT_TRUE(emitirComCartao(50));
    bool vinculado = false, linha = false;
    for (const QByteArray& x : dr->comandos()) {
        vinculado = vinculado || x.startsWith("J");
        linha = linha || (x.startsWith("J00") && x.contains("CARTAO 777"));
    }
    EXPECT_TRUE(vinculado) << dr->comandos().join(' ').toStdString();
    EXPECT_TRUE(linha) << dr->comandos().join(' ').toStdString();
    const auto e = memoria();
    // the route's form 2 is the printer's 02, the third of its table
    EXPECT_EQ(e.formasPagamento.value(3).total, d("30.00"));
    EXPECT_FALSE(dr->cupom().aberto);
    EXPECT_EQ(coluna(50, "tipofiscal"), "ECF");
}

}  // namespace
