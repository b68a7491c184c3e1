// The Sweda STX printer as the fiscal menu drives it: through the fiscal-printer component, with the
// driver the factory gives for the model, on the emulated printer over a pseudo-terminal. An X, a
// withdrawal and a supply by their vouchers' descriptions, then the Z of the day; the printer's
// state file afterwards and the Z data read back from it.
#include "EmuladorSwedaSTX.h"
#include "PortasCOMIsoladas.h"
#include "RelogioSemPausas.h"

#include <Relogio.h>
#include <VOZaDevice.h>
#include <VOZaECF.h>
#include <VOZaECFDrivers.h>
#include <VOZaECFTabelas.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using ecfteste::EmuladorSwedaSTX;
using ecfteste::EstadoFiscalEmulado;
using plat::Decimal;

namespace {

Decimal d(const char* t) { return Decimal::deTexto(QString::fromLatin1(t)); }

class SwedaSTXComponente : public ::testing::Test {
protected:
    void SetUp() override
    {
        relogioAnterior = plat::DefinirRelogio(&relogio);
        EstadoFiscalEmulado e;
        e.relogio = QDateTime(QDate(2026, 12, 19), QTime(14, 0));
        e.aliquotas[1] = {d("18.00"), false};
        e.formasPagamento[1] = {QStringLiteral("DINHEIRO"), Decimal(), false};
        e.naoFiscais[1] = {QStringLiteral("SANGRIA"), Decimal(), 0};
        e.naoFiscais[2] = {QStringLiteral("SUPRIMENTO"), Decimal(), 0};
        // A sale of the day already in the printer's memory.
        e.COO = 7;
        e.CCF = 3;
        e.CRZ = 11;
        e.diaMovimento = QDate(2026, 12, 19);
        e.totais[QStringLiteral("T01")] = d("40.00");
        e.vendaBruta = d("40.00");
        e.grandeTotal = d("1040.00");
        e.formasPagamento[1].total = d("40.00");
        e.gravar(arquivo());
        emu = std::make_unique<EmuladorSwedaSTX>(9, arquivo());
        RegistrarDriversECF();
        ecf.SetModelo(ecfSwedaSTX);
        ecf.SetPorta(emu->porta());
        ecf.Device()->LinhasModemAtivas = true;
        ecf.SetTimeOut(1);
        ecf.Ativar();
        emu->limparComandos();
    }
    void TearDown() override
    {
        ecf.Desativar();
        emu.reset();
        plat::DefinirRelogio(relogioAnterior);
    }
    QString arquivo() const { return tmp.filePath(QStringLiteral("sweda.estado")); }
    EstadoFiscalEmulado estado() const
    {
        EstadoFiscalEmulado e;
        e.carregar(arquivo());
        return e;
    }
    // The commands carried out since the last call, without the register and status queries.
    std::vector<QByteArray> executados()
    {
        std::vector<QByteArray> r;
        for (const QByteArray& c : emu->executados())
            if (!c.startsWith("34"))
                r.push_back(c);
        emu->limparComandos();
        return r;
    }

    QTemporaryDir tmp;
    ecfteste::PortasCOMIsoladas portas;
    testsupport::RelogioSemPausas relogio;
    plat::IRelogio* relogioAnterior = nullptr;
    std::unique_ptr<EmuladorSwedaSTX> emu;
    TVOZaECF ecf;
};

TEST_F(SwedaSTXComponente, XSangriaSuprimentoEZDoMenuFiscal)
{
    ASSERT_TRUE(ecf.Ativo());
    ecf.LeituraX();
    EXPECT_EQ(executados(), std::vector<QByteArray>{"15"});
    EXPECT_EQ(estado().COO, 8);

    // Each voucher found by its description in the printer's table, paid in cash.
    ecf.Sangria(d("25.50"), "TROCO DO TURNO");
    auto c = executados();
    ASSERT_FALSE(c.empty());
    EXPECT_EQ(c.front(), "20");
    EXPECT_NE(std::find(c.begin(), c.end(), QByteArray("21|SANGRIA|25,50")), c.end());
    EXPECT_EQ(c.back().left(3), "07|");
    ecf.Suprimento(d("100.00"), "FUNDO DE CAIXA");
    c = executados();
    EXPECT_NE(std::find(c.begin(), c.end(), QByteArray("21|SUPRIMENTO|100,00")), c.end());
    EXPECT_EQ(ecf.Estado(), estLivre);
    auto e = estado();
    EXPECT_EQ(e.COO, 10);
    EXPECT_EQ(e.GNF, 2);
    EXPECT_EQ(e.naoFiscais.value(1).total, d("25.50"));
    EXPECT_EQ(e.naoFiscais.value(1).contador, 1);
    EXPECT_EQ(e.naoFiscais.value(2).total, d("100.00"));

    // The Z of the fiscal menu: one command, CRZ + 1, the day's totals to zero, the grand total kept.
    ecf.ReducaoZ();
    EXPECT_EQ(executados(), std::vector<QByteArray>{"16"});
    e = estado();
    EXPECT_EQ(e.CRZ, 12);
    EXPECT_EQ(e.COO, 11);
    EXPECT_EQ(e.CCF, 3);
    EXPECT_EQ(e.GNF, 2);
    EXPECT_EQ(e.estado, estLivre);
    EXPECT_EQ(e.diaUltimaZ, QDate(2026, 12, 19));
    EXPECT_TRUE(e.totais.isEmpty());
    EXPECT_EQ(e.vendaBruta, Decimal());
    EXPECT_EQ(e.formasPagamento.value(1).total, Decimal());
    EXPECT_EQ(e.naoFiscais.value(1).total, Decimal());
    EXPECT_EQ(e.naoFiscais.value(2).total, Decimal());
    EXPECT_EQ(e.naoFiscais.value(1).contador, 1);
    EXPECT_EQ(e.grandeTotal, d("1040.00"));

    // The Z data as the printer gives them after it.
    const QString dados = ecf.DadosReducaoZ();
    for (const char* linha : {"DataMovimento = 19/12/26\r\n", "NumCOO = 000011\r\n", "NumCRZ = 000012\r\n",
                              "NumGNF = 000002\r\n", "GrandeTotal = 1040,00\r\n", "VendaBruta = 0,00\r\n"})
        EXPECT_TRUE(dados.contains(QLatin1String(linha))) << linha << dados.toStdString();

    // A second Z the same day is the printer's refusal.
    EXPECT_THROW(ecf.ReducaoZ(), EVOZaECFErro);
    EXPECT_EQ(estado().CRZ, 12);
}

}  // namespace
