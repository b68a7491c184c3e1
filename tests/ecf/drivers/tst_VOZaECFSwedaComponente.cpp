// The Sweda driver through the fiscal-printer component on the emulated printer (the ST line, letter
// "H"): the X reading, a withdrawal and a supply through the non-fiscal receipts, the serial reading
// of the fiscal memory, and the Z reduction, each read back from the printer's state file (CRZ up,
// the day's totals to zero, the grand total and the COO kept).
#include "EmuladorSweda.h"
#include "PortasCOMIsoladas.h"

#include <VOZaDevice.h>
#include <VOZaECF.h>
#include <VOZaECFDrivers.h>
#include <VOZaECFTabelas.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using ecfteste::EmuladorSweda;
using ecfteste::EstadoFiscalEmulado;
using plat::Decimal;

namespace {

Decimal dec(const char* t)
{
    return Decimal::deTexto(QString::fromLatin1(t));
}

class SwedaComponente : public ::testing::Test {
protected:
    void SetUp() override
    {
        arquivo = dir.filePath(QStringLiteral("sweda.estado"));
        EstadoFiscalEmulado e;
        e.COO = 41;
        e.CRZ = 11;
        e.relogio = QDateTime(QDate(2026, 12, 20), QTime(18, 0));
        e.diaMovimento = QDate(2026, 12, 20);
        // The day's 30.00 already on the grand total, as the printer puts each sale on it.
        e.grandeTotal = dec("1030.00");
        e.vendaBruta = dec("30.00");
        e.totais[QStringLiteral("T01")] = dec("30.00");
        e.aliquotas[1] = {dec("18.00"), false};
        e.formasPagamento[1] = {QStringLiteral("DINHEIRO"), Decimal(), false};
        e.naoFiscais[1] = {QStringLiteral("SANGRIA"), Decimal(), 0};
        e.naoFiscais[2] = {QStringLiteral("SUPRIMENTO"), Decimal(), 0};
        e.gravar(arquivo);
        emu = std::make_unique<EmuladorSweda>(15, arquivo, 'H', "1.0");
        emu->pollsImpressao(0);
        RegistrarDriversECFFamilia1();
        ecf.SetModelo(ecfSweda);
        ecf.SetPorta(emu->porta());
        ecf.Device()->LinhasModemAtivas = true;
        ecf.SetTimeOut(2);
        ecf.SetIntervaloAposComando(0);
        ecf.Ativar();
    }
    EstadoFiscalEmulado fita() const
    {
        EstadoFiscalEmulado e;
        e.carregar(arquivo);
        return e;
    }

    ecfteste::PortasCOMIsoladas portas;
    QTemporaryDir dir;
    QString arquivo;
    std::unique_ptr<EmuladorSweda> emu;
    TVOZaECF ecf;
};

}  // namespace

TEST_F(SwedaComponente, LeituraXSangriaSuprimentoLeituraSerialEReducaoZ)
{
    ASSERT_TRUE(ecf.Ativo());
    ecf.LeituraX();
    EXPECT_TRUE(emu->comandos().contains("13N"));
    EXPECT_EQ(fita().COO, 42);

    ecf.Sangria(dec("50.00"), "TROCO", QStringLiteral("SANGRIA"), QStringLiteral("DINHEIRO"));
    ecf.Suprimento(dec("20.00"), "FUNDO", QStringLiteral("SUPRIMENTO"), QStringLiteral("DINHEIRO"));
    EstadoFiscalEmulado e = fita();
    EXPECT_EQ(e.naoFiscais.value(1).total, dec("50.00"));
    EXPECT_EQ(e.naoFiscais.value(2).total, dec("20.00"));
    EXPECT_EQ(e.COO, 44);
    EXPECT_EQ(ecf.Estado(), estLivre);

    QStringList linhas;
    ecf.LeituraMemoriaFiscalSerial(1, 11, linhas, false);
    ASSERT_GE(linhas.size(), 3);
    EXPECT_EQ(linhas.value(0), QStringLiteral("LEITURA DA MEMORIA FISCAL"));
    EXPECT_EQ(linhas.value(2), QStringLiteral("CRZ: 0011"));

    ecf.ReducaoZ();
    e = fita();
    EXPECT_EQ(e.CRZ, 12);
    EXPECT_TRUE(e.totais.value(QStringLiteral("T01")).ehZero());
    EXPECT_TRUE(e.vendaBruta.ehZero());
    EXPECT_EQ(e.grandeTotal, dec("1030.00"));
    EXPECT_GE(e.COO, 44);
    EXPECT_EQ(ecf.NumCRZ(), QStringLiteral("0012"));
    // The printer serves the next command.
    ecf.LeituraX();
    EXPECT_EQ(ecf.Estado(), estLivre);
}

// A reading whose second block is refused: "41" ends it, the error says it was cut short, and no
// file is saved from the lines read; the printer serves the next reading whole.
TEST_F(SwedaComponente, LeituraSerialInterrompidaNaoGravaArquivo)
{
    using R = ecfteste::EmuladorECF::RespostaRoteiro;
    emu->roteirizar("++", R::com(".-0001^ERRO}"), 2);
    const QString saida = dir.filePath(QStringLiteral("lmf.txt"));
    QString erro;
    try {
        ecf.LeituraMemoriaFiscalSerial(1, 11, saida, false);
    } catch (const std::exception& e) {
        erro = QString::fromUtf8(e.what());
    }
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Leitura serial interrompida: "))) << erro.toStdString();
    EXPECT_FALSE(QFileInfo::exists(saida));
    EXPECT_TRUE(emu->comandos().contains("41"));
    QStringList linhas;
    ecf.LeituraMemoriaFiscalSerial(1, 11, linhas, false);
    EXPECT_EQ(linhas.value(0), QStringLiteral("LEITURA DA MEMORIA FISCAL"));
}
