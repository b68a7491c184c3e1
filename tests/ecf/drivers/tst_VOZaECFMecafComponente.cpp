// A sale through the fiscal-printer component set to ecfMecaf, on the emulated printer: items at a
// rate and exempt, not taxed and substituted, a discount on the subtotal and two payments; the
// printer's state file afterwards; a receipt cancelled; and a garbled reply to the close never
// taken for a closed receipt.
#include "EmuladorMecaf.h"
#include "FalhaECF.h"
#include "PortasCOMIsoladas.h"
#include "RelogioSemPausas.h"

#include <Relogio.h>
#include <VOZaDevice.h>
#include <VOZaECF.h>
#include <VOZaECFDrivers.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tst_mecaf_componente {

using ecfteste::EmuladorMecaf;
using ecfteste::falhaDe;

plat::Decimal d(const char* t)
{
    return plat::Decimal::deTexto(QString::fromLatin1(t));
}

class MecafComponente : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::DefinirRelogio(&relogio);
        ecfteste::EstadoFiscalEmulado e;
        e.aliquotas[1] = {d("18.00"), false};
        e.aliquotas[2] = {d("12.00"), false};
        e.formasPagamento[1] = {QStringLiteral("Dinheiro"), {}, false};
        e.formasPagamento[2] = {QStringLiteral("Cartao"), {}, true};
        e.gravar(arquivo());
        emu = std::make_unique<EmuladorMecaf>(9, arquivo());
        RegistrarDriversECFFamilia2();
        ecf.SetModelo(ecfMecaf);
        ecf.SetPorta(emu->porta());
        ecf.Device()->LinhasModemAtivas = true;
        ecf.SetTimeOut(1);
        ecf.SetIntervaloAposComando(0);
        ecf.SetReTentar(false);
        ecf.Ativar();
    }
    void TearDown() override
    {
        ecf.Desativar();
        emu.reset();
        plat::DefinirRelogio(nullptr);
    }
    QString arquivo() const { return dir.filePath(QStringLiteral("mecaf.estado")); }
    ecfteste::EstadoFiscalEmulado salvo() const
    {
        ecfteste::EstadoFiscalEmulado e;
        e.carregar(arquivo());
        return e;
    }
    void vender()
    {
        ecf.AbreCupom();
        ecf.VendeItem(QStringLiteral("1"), QStringLiteral("REFRIGERANTE LATA"), QStringLiteral("18,00"), d("2"), d("5.00"));
        ecf.VendeItem(QStringLiteral("7"), QStringLiteral("SUCO NATURAL"), QStringLiteral("T2"), d("1"), d("6.00"));
        ecf.VendeItem(QStringLiteral("2"), QStringLiteral("AGUA MINERAL"), QStringLiteral("II"), d("1"), d("3.00"));
        ecf.VendeItem(QStringLiteral("3"), QStringLiteral("CAFE EXPRESSO"), QStringLiteral("NN"), d("1"), d("5.00"));
        ecf.VendeItem(QStringLiteral("4"), QStringLiteral("CERVEJA LONG NECK"), QStringLiteral("FF"), d("1"), d("8.00"));
        ecf.SubtotalizaCupom(d("-2"));
        ecf.EfetuaPagamento(QStringLiteral("02"), d("20.00"));
        ecf.EfetuaPagamento(QStringLiteral("01"), d("10.00"));
    }

    ecfteste::PortasCOMIsoladas portas;
    testsupport::RelogioSemPausas relogio;
    QTemporaryDir dir;
    std::unique_ptr<EmuladorMecaf> emu;
    TVOZaECF ecf;
};

TEST_F(MecafComponente, VendaEmitidaECancelada)
{
    vender();
    ecf.FechaCupom(QStringLiteral("Obrigado"));
    EXPECT_EQ(ecf.NumCupom(), QStringLiteral("000001"));
    EXPECT_EQ(ecf.Estado(), estLivre);

    std::vector<QByteArray> itens;
    for (const QByteArray& c : emu->comandos())
        if (c.startsWith("11"))
            itens.push_back(c.mid(20, 3));
    EXPECT_EQ(itens, (std::vector<QByteArray>{"T01", "T02", "I00", "N00", "F00"}));

    const auto e = salvo();
    EXPECT_EQ(e.COO, 1);
    EXPECT_EQ(e.estado, estLivre);
    EXPECT_EQ(e.totais.value(QStringLiteral("T01")), d("10.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("T02")), d("6.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("I00")), d("3.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("N00")), d("5.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("F00")), d("8.00"));
    EXPECT_EQ(e.descontos, d("2.00"));
    EXPECT_EQ(e.grandeTotal, d("30.00"));
    EXPECT_EQ(e.formasPagamento.value(2).total, d("20.00"));
    EXPECT_EQ(e.formasPagamento.value(1).total, d("10.00"));

    // The last receipt is cancelled.
    ecf.CancelaCupom();
    EXPECT_EQ(salvo().COO, 2);
    EXPECT_EQ(salvo().cancelamentos, d("30.00"));
}

TEST_F(MecafComponente, FechamentoRuimNaoFechaOCupom)
{
    vender();
    emu->roteirizar("08", ecfteste::EmuladorECF::RespostaRoteiro::com("\x02\x7F\x7F\x03"));
    const auto f = falhaDe([&] { ecf.FechaCupom(); });
    EXPECT_EQ(f.classe, QStringLiteral("EVOZaECFSemResposta"));
    EXPECT_EQ(f.mensagem, QStringLiteral("Erro retornado pela Impressora: Mecaf\n\nResposta inválida: [127][127]"));
    // The printer still holds the receipt open, paid, and the close can be sent again.
    EXPECT_EQ(ecf.Estado(), estPagamento);
    EXPECT_EQ(salvo().COO, 1);
    EXPECT_TRUE(salvo().totais.isEmpty());
    ecf.FechaCupom();
    EXPECT_EQ(salvo().grandeTotal, d("30.00"));
}

}  // namespace tst_mecaf_componente
