// The Sweda STX tables read from literal registers on the emulated printer: rates from D4 and E4
// with their day totals, the non-taxed totalizers from H8 and D1/E1, payment methods from B4, B2
// and B8, management reports from F1 and F2, non-fiscal vouchers from C4, C2 and C8; the rate
// lookup of the sale road; and the programming commands as they reach the printer.
#include "BancadaSwedaSTX.h"

#include <Bytes.h>
#include <VOZaECFTabelas.h>

#include <gtest/gtest.h>

namespace tst_swedastx_tabelas {

using ecfteste::BancadaSwedaSTX;

plat::Decimal d(const char* t)
{
    return plat::Decimal::deTexto(QString::fromLatin1(t));
}

class SwedaSTXTabelas : public ::testing::Test {
protected:
    SwedaSTXTabelas() { b.ativar(); }
    BancadaSwedaSTX b;
};

TEST_F(SwedaSTXTabelas, AliquotasETotais)
{
    b.emu.registrador("D4", "180012000700");
    b.emu.registrador("E4", "05000200");
    b.emu.registrador("D2", "0000000012345" "0000000000100" "XXXXXXXXXXXXX");
    b.emu.registrador("E2", "0000000000050");
    b.ecf.LerTotaisAliquota();
    const struct {
        const char *indice, *taxa, *total;
        char tipo;
        int sequencia;
    } esperadas[] = {
        {"T01", "18", "123.45", 'T', 1}, {"T02", "12", "1", 'T', 2}, {"T03", "7", "0", 'T', 3},
        {"S01", "5", "0.50", 'S', 1},    {"S02", "2", "0", 'S', 2},
    };
    const TVOZaECFAliquotas& a = *b.ecf.Aliquotas();
    ASSERT_EQ(a.Count(), 5);
    for (int i = 0; i < 5; ++i) {
        const auto& e = esperadas[i];
        EXPECT_EQ(a[i]->Indice, QLatin1String(e.indice));
        EXPECT_EQ(a[i]->Aliquota, d(e.taxa)) << e.indice;
        EXPECT_EQ(a[i]->Total, d(e.total)) << e.indice;
        EXPECT_EQ(a[i]->Tipo(), QLatin1Char(e.tipo));
        EXPECT_EQ(a[i]->Sequencia, e.sequencia) << e.indice;
    }

    // A D4 of 10 characters holds two rates; the last 2 are ignored.
    b.emu.registrador("D4", "1800120007");
    b.ecf.EnviaComando("11");
    b.ecf.CarregaAliquotas();
    EXPECT_EQ(b.ecf.Aliquotas()->Count(), 4);

    // The sale road's lookup: T3 is the index T03, S2 the index S02, a number goes by rate.
    b.emu.registrador("D4", "180012000700");
    b.ecf.EnviaComando("11");
    b.ecf.CarregaAliquotas();
    QString t3 = QStringLiteral("T3"), s2 = QStringLiteral("S2"), t09 = QStringLiteral("T09"),
            dezoito = QStringLiteral("18");
    ASSERT_NE(b.ecf.AchaICMSAliquota(t3), nullptr);
    EXPECT_EQ(t3, QStringLiteral("T03"));
    ASSERT_NE(b.ecf.AchaICMSAliquota(s2), nullptr);
    EXPECT_EQ(s2, QStringLiteral("S02"));
    // An index not programmed is found nowhere; the item refuses it before sending.
    EXPECT_EQ(b.ecf.AchaICMSAliquota(t09), nullptr);
    EXPECT_EQ(t09, QStringLiteral("T09"));
    ASSERT_NE(b.ecf.AchaICMSAliquota(dezoito), nullptr);
    EXPECT_EQ(dezoito, QStringLiteral("T01"));
}

TEST_F(SwedaSTXTabelas, TotalizadoresNaoTributados)
{
    const auto indices = [&] {
        QStringList r;
        for (const auto& t : *b.ecf.TotalizadoresNaoTributados())
            r << t->Indice + QLatin1Char(':') + t->Tipo();
        return r;
    };
    b.emu.registrador("H8", "231000");
    b.ecf.CarregaTotalizadoresNaoTributados();
    EXPECT_EQ(indices(), (QStringList{"F1:T", "F2:T", "I1:T", "I2:T", "I3:T", "N1:T"}));
    b.emu.registrador("H8", "");
    b.ecf.EnviaComando("11");
    b.ecf.CarregaTotalizadoresNaoTributados();
    EXPECT_EQ(indices(), (QStringList{"F1:T", "I1:T", "N1:T"}));

    // D1 from position 40: F1 F2 F3 N1 N2 N3 I1 I2 I3, 13 digits each; E1 the same for ISSQN.
    b.emu.registrador("H8", "111111");
    b.emu.registrador("D1", QByteArray(39, '9') + "0000000000150" + QByteArray(26, '0') + "0000000000300" +
                                QByteArray(26, '0') + "0000000000025");
    b.emu.registrador("E1", QByteArray(39, '9') + QByteArray(13 * 6, '0') + "0000000001000");
    b.ecf.EnviaComando("11");
    b.ecf.CarregaTotalizadoresNaoTributados();
    b.ecf.LerTotaisTotalizadoresNaoTributados();
    EXPECT_EQ(b.ecf.AchaTotalizadorNaoTributadoIndice(QStringLiteral("F1"))->Total, d("1.50"));
    EXPECT_EQ(b.ecf.AchaTotalizadorNaoTributadoIndice(QStringLiteral("N1"))->Total, d("3"));
    EXPECT_EQ(b.ecf.AchaTotalizadorNaoTributadoIndice(QStringLiteral("I1"))->Total, d("0.25"));
    EXPECT_EQ(b.ecf.AchaTotalizadorNaoTributadoIndice(QStringLiteral("IS1"))->Total, d("10"));
    EXPECT_EQ(b.ecf.AchaTotalizadorNaoTributadoIndice(QStringLiteral("FS1"))->Total, d("0"));
}

TEST_F(SwedaSTXTabelas, FormasRelatoriosEComprovantes)
{
    b.emu.registrador("B4", QByteArray("Dinheiro").leftJustified(21) + QByteArray("Cartao").leftJustified(21));
    b.emu.registrador("B2", "02");
    b.emu.registrador("B8", "0000000001000" "0000000000250");
    b.ecf.LerTotaisFormaPagamento();
    const auto& f = *b.ecf.FormasPagamento();
    ASSERT_EQ(f.Count(), 2);
    EXPECT_EQ(f[0]->Indice, QStringLiteral("01"));
    EXPECT_EQ(f[0]->Descricao, QString::fromLatin1(QByteArray("Dinheiro").leftJustified(21)));
    EXPECT_FALSE(f[0]->PermiteVinculado);
    EXPECT_EQ(f[1]->Indice, QStringLiteral("02"));
    EXPECT_TRUE(f[1]->PermiteVinculado);
    EXPECT_EQ(f[0]->Total, d("10"));
    EXPECT_EQ(f[1]->Total, d("2.50"));

    b.emu.registrador("F1", QByteArray("Geral").leftJustified(26) + QByteArray("Fechamento").leftJustified(26));
    b.emu.registrador("F2", "0003" "00X1");
    b.ecf.LerTotaisRelatoriosGerenciais();
    const auto& r = *b.ecf.RelatoriosGerenciais();
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r[1]->Indice, QStringLiteral("02"));
    EXPECT_EQ(r[1]->Descricao, QStringLiteral("Fechamento").leftJustified(25));
    EXPECT_EQ(r[0]->Contador, 3);
    EXPECT_EQ(r[1]->Contador, 0);

    // A voucher slot: a sign character, then 19 of name; the sign is dropped.
    b.emu.registrador("C4", QByteArray("-SANGRIA").leftJustified(20) + QByteArray("+SUPRIMENTO").leftJustified(20));
    b.emu.registrador("C2", "0000000005000");
    b.emu.registrador("C8", "0002" "0001");
    b.ecf.LerTotaisComprovanteNaoFiscal();
    const auto& c = *b.ecf.ComprovantesNaoFiscais();
    ASSERT_EQ(c.Count(), 2);
    EXPECT_EQ(c[0]->Descricao, QStringLiteral("SANGRIA") + QString(12, QLatin1Char(' ')));
    EXPECT_EQ(c[0]->Total, d("50"));
    EXPECT_EQ(c[0]->Contador, 2);
    EXPECT_EQ(c[1]->Total, d("0"));
    EXPECT_EQ(c[1]->Contador, 1);
}

TEST_F(SwedaSTXTabelas, ProgramacaoUmComandoCada)
{
    QString cartao = QStringLiteral("CARTAO"), relatorio = QStringLiteral("CAIXA|TURNO"),
            comprovante = QStringLiteral("TAXA");
    b.ecf.ProgramaFormaPagamento(cartao, true, QStringLiteral("05"));
    b.ecf.ProgramaAliquota(d("7"), QLatin1Char('T'), QString());
    b.ecf.ProgramaAliquota(d("18"), QLatin1Char('S'), QString());
    b.ecf.ProgramaRelatorioGerencial(relatorio, QString());
    b.ecf.ProgramaComprovanteNaoFiscal(comprovante, QStringLiteral("+"), QString());
    // A "|" in a description would end its field: it goes as "/".
    EXPECT_EQ(b.comandos(), (std::vector<QByteArray>{"36|2|CARTAO", "32|T07,00", "32|S18,00", "42|CAIXA/TURNO", "37|+TAXA"}));
    EXPECT_EQ(relatorio, QStringLiteral("CAIXA|TURNO"));
    // The next load reads the new entries from the printer.
    b.ecf.CarregaFormasPagamento();
    EXPECT_EQ(b.ecf.FormasPagamento()->Count(), 3);
    EXPECT_EQ(b.ecf.FormasPagamento()->GetObject(2)->Descricao.trimmed(), QStringLiteral("CARTAO"));
}

}  // namespace tst_swedastx_tabelas
