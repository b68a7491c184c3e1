// The Sweda STX getters read from literal registers on the emulated printer: the A4 counters on
// one exchange, the reductions left, the clock with its summer-time letter, the MFD serial of a
// printer without one, a date that does not read, the sub-model asked once, the totals of A1, D1,
// E1 and C1; and the last Z's data from a literal Z record.
#include "BancadaSwedaSTX.h"

#include <Bytes.h>
#include <VOZaECFDadosRZ.h>
#include <VOZaECFTabelas.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace tst_swedastx_registros {

using ecfteste::BancadaSwedaSTX;

plat::Decimal d(const char* t)
{
    return plat::Decimal::deTexto(QString::fromLatin1(t));
}

// Reaches the detail-memory flag the activation sets, as a printer set up without one has it.
struct AcessoSwedaSTX : TVOZaECFSwedaSTX {
    using TVOZaECFSwedaSTX::fpMFD;
};

class SwedaSTXRegistros : public ::testing::Test {
protected:
    SwedaSTXRegistros() { b.ativar(); }
    long vezes(const QByteArray& q) const
    {
        const auto t = b.quadros();
        return std::count(t.begin(), t.end(), q);
    }
    // A command that changes the printer empties the register cache.
    void esquece() { b.ecf.EnviaComando("11"); }
    BancadaSwedaSTX b;
};

TEST_F(SwedaSTXRegistros, ContadoresDeA4NumaSoLeitura)
{
    //                      CRO   CRZ   GNF     GRG     CCF     CFD     COO     CDC   NCN   GNFC  CFC
    b.emu.registrador("A4", "0012" "0034" "000101" "000202" "000303" "000404" "000005" "0606" "0707" "0808" "0011");
    const struct {
        QString (TVOZaECFSwedaSTX::*getter)();
        const char* esperado;
    } casos[] = {
        {&TVOZaECFSwedaSTX::GetNumCRO, "0012"},   {&TVOZaECFSwedaSTX::GetNumCRZ, "0034"},
        {&TVOZaECFSwedaSTX::GetNumGNF, "000101"}, {&TVOZaECFSwedaSTX::GetNumGRG, "000202"},
        {&TVOZaECFSwedaSTX::GetNumCCF, "000303"}, {&TVOZaECFSwedaSTX::GetNumCFD, "000404"},
        {&TVOZaECFSwedaSTX::GetNumCupom, "000005"}, {&TVOZaECFSwedaSTX::GetNumCDC, "0606"},
        {&TVOZaECFSwedaSTX::GetNumNCN, "0707"},   {&TVOZaECFSwedaSTX::GetNumGNFC, "0808"},
        {&TVOZaECFSwedaSTX::GetNumCFC, "0011"},
    };
    for (const auto& c : casos)
        EXPECT_EQ((b.ecf.*c.getter)(), QLatin1String(c.esperado));
    EXPECT_EQ(vezes("34|A4"), 1);
    EXPECT_EQ(b.ecf.GetNumReducoesZRestantes(), QStringLiteral("3659"));

    // No CRZ at all: every reduction is left.
    b.emu.registrador("A4", "0012");
    esquece();
    EXPECT_EQ(b.ecf.GetNumReducoesZRestantes(), QStringLiteral("3693"));
    EXPECT_EQ(b.ecf.GetNumCRZ(), QString());
}

TEST_F(SwedaSTXRegistros, RelogioEHorarioDeVerao)
{
    // I8 is trimmed before it is cut: the leading blank moves nothing.
    b.emu.registrador("I8", " 25/12/2024 13:45:10V");
    EXPECT_EQ(b.ecf.GetDataHora(), QDateTime(QDate(2024, 12, 25), QTime(13, 45, 10)));
    EXPECT_TRUE(b.ecf.GetHorarioVerao());
    b.emu.registrador("I8", "25/12/2024 13:45:10v");
    EXPECT_TRUE(b.ecf.GetHorarioVerao());
    b.emu.registrador("I8", "25/12/2024 13:45:10 ");
    EXPECT_FALSE(b.ecf.GetHorarioVerao());

    // A date that does not exist, or a part that is no number, is refused, not taken as some day.
    for (const char* ruim : {"31/02/2024 13:45:10", "25/12/2024 1a:45:10"}) {
        b.emu.registrador("I8", ruim);
        try {
            b.ecf.GetDataHora();
            ADD_FAILURE() << ruim;
        } catch (const EVOZaECFSemResposta& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      QStringLiteral("Erro retornado pela Impressora: SWEDA\r\n\r\nResposta inválida: ") +
                          QLatin1String(ruim));
        }
    }
}

TEST_F(SwedaSTXRegistros, IdentidadeEDatas)
{
    b.emu.registrador("A2", "01/12/2024 23:10:05  02/12/2024");
    b.emu.registrador("J1", "XXXXXXXXX15/03/2010 08:30:00");
    b.emu.registrador("H2", "12345" "0678" "SN" " " "S");
    b.emu.registrador("I32", "07" "MFD123456789");
    esquece();
    EXPECT_EQ(b.ecf.GetDataHoraUltimaReducaoZ(), QDateTime(QDate(2024, 12, 1), QTime(23, 10, 5)));
    EXPECT_EQ(b.ecf.GetDataMovimento(), QDateTime(QDate(2024, 12, 2), QTime(0, 0)));
    EXPECT_EQ(b.ecf.GetDataHoraSB(), QDateTime(QDate(2010, 3, 15), QTime(8, 30, 0)));
    EXPECT_EQ(b.ecf.GetNumLoja(), QStringLiteral("12345"));
    EXPECT_EQ(b.ecf.GetNumECF(), QStringLiteral("0678"));
    EXPECT_TRUE(b.ecf.GetParamDescontoISSQN());
    EXPECT_EQ(b.ecf.GetUsuarioAtual(), QStringLiteral("07"));
    EXPECT_EQ(b.ecf.GetNumSerieMFD(), QStringLiteral("MFD123456789"));
    EXPECT_TRUE(b.ecf.GetChequePronto());

    // Without a detail memory nothing is asked.
    b.ecf.*(&AcessoSwedaSTX::fpMFD) = false;
    esquece();
    b.emu.limparComandos();
    EXPECT_EQ(b.ecf.GetNumSerieMFD(), QString());
    EXPECT_EQ(vezes("34|I32"), 0);

    // The sub-model once per activation, however often the cache is emptied.
    EXPECT_EQ(b.ecf.GetSubModeloECF(), QStringLiteral("IF ST200"));
    esquece();
    EXPECT_EQ(b.ecf.GetSubModeloECF(), QStringLiteral("IF ST200"));
    EXPECT_EQ(vezes("34|I1"), 1);
}

TEST_F(SwedaSTXRegistros, TotaisDoDia)
{
    b.emu.registrador("A1", "000000000001234567" "XXXXXXXXXXXXXX" "00000000009876");
    b.emu.registrador("D1", "0000000000111" "0000000000222" "0000000000333");
    b.emu.registrador("E1", "0000000000011" "0000000000022" "XXXXXXXXXXXXX");
    b.emu.registrador("C1", "0000000000001" "0000000000002" "0000000000003");
    b.emu.registrador("B1", "00000000000150");
    b.emu.registrador("L2", "0007");
    EXPECT_EQ(b.ecf.GetGrandeTotal(), d("12345.67"));
    EXPECT_EQ(b.ecf.GetVendaBruta(), d("98.76"));
    EXPECT_EQ(b.ecf.GetTotalAcrescimos(), d("1.11"));
    EXPECT_EQ(b.ecf.GetTotalDescontos(), d("2.22"));
    EXPECT_EQ(b.ecf.GetTotalCancelamentos(), d("3.33"));
    EXPECT_EQ(b.ecf.GetTotalAcrescimosISSQN(), d("0.11"));
    EXPECT_EQ(b.ecf.GetTotalDescontosISSQN(), d("0.22"));
    EXPECT_EQ(b.ecf.GetTotalCancelamentosISSQN(), d("0"));
    EXPECT_EQ(b.ecf.GetTotalCancelamentosOPNF(), d("0.03"));
    EXPECT_EQ(b.ecf.GetTotalTroco(), d("1.50"));
    EXPECT_EQ(b.ecf.GetNumUltItem(), 7);
}

// A Z record with its fields at their places and named totals after them.
QByteArray RegistroZ()
{
    QByteArray z(361, ' ');
    const auto poe = [&](int posicao, const QByteArray& t) { z.replace(posicao - 1, t.size(), t); };
    poe(51, "SW031300000000012345");
    poe(73, "001");
    poe(168, "0035");
    poe(172, "02-12-2024");
    poe(183, "23:59:30");
    poe(193, "000123");
    poe(199, "02/12/2024");
    poe(210, "000100");
    poe(216, "0002");
    poe(272, "000000000000010050");
    poe(344, "000000000000000500");
    return "0000000" + z + "GT   000000000000123456" + "T1800000000000000005000" + "S0700000000000000000150" +
           "F1   000000000000000100" + "F2   000000000000000200" + "DT   000000000000000010";
}

TEST_F(SwedaSTXRegistros, DadosDaUltimaReducaoZ)
{
    b.emu.registrador("D4", "1800");
    b.emu.registrador("E4", "0700");
    b.emu.registrador("65|9999", RegistroZ());
    b.ecf.GetDadosUltimaReducaoZ();
    const TVOZaECFDadosRZ& z = *b.ecf.DadosReducaoZClass();
    EXPECT_BYTES(z.NumeroDeSerie, "SW031300000000012345  ");
    EXPECT_BYTES(z.NumeroDoECF, "001");
    EXPECT_EQ(z.CRZ, 35);
    EXPECT_EQ(z.COO, 123);
    EXPECT_EQ(z.CRO, 2);
    EXPECT_BYTES(z.NumeroCOOInicial, "000100");
    EXPECT_EQ(z.DataHoraEmissao, QDateTime(QDate(2024, 12, 2), QTime(23, 59, 30)));
    EXPECT_EQ(z.DataDoMovimento().date(), QDate(2024, 12, 2));
    EXPECT_EQ(z.VendaLiquida, d("100.50"));
    EXPECT_EQ(z.TotalOperacaoNaoFiscal, d("5"));
    EXPECT_EQ(z.ValorGrandeTotal, d("1234.56"));
    // No "VB   " in the record: no gross sales.
    EXPECT_EQ(z.ValorVendaBruta, d("0"));
    EXPECT_EQ(z.DescontoICMS, d("0.10"));
    EXPECT_EQ(z.SubstituicaoTributariaICMS, d("3"));
    ASSERT_EQ(z.TodasAliquotas.Count(), 2);
    EXPECT_EQ(z.TodasAliquotas[0]->Total, d("50"));
    // 7 % of type S is named S0700.
    EXPECT_EQ(z.TodasAliquotas[1]->Total, d("1.50"));
    EXPECT_EQ(b.ecf.LerValorRZ(RegistroZ(), QStringLiteral("T1800")), d("50"));
    EXPECT_EQ(b.ecf.LerValorRZ(RegistroZ(), QStringLiteral("VB")), d("0"));

    // The first COO of the day from the record of the day in progress, untrimmed.
    QByteArray dia = RegistroZ();
    dia.replace(7 + 209, 6, "  0042");
    b.emu.registrador("65|0000", dia);
    EXPECT_EQ(b.ecf.GetNumCOOInicial(), QStringLiteral("  0042"));
}

}  // namespace tst_swedastx_registros
