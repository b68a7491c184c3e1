// The program's fiscal route gives the closing the real CF-e generator, and lends the CF-e receipts
// the main window's POS printer (none without a main window).
#include <GerarCFePrograma.h>
#include <RotaFiscalPrograma.h>

#include <gtest/gtest.h>

TEST(GerarCFePrograma, ARotaDoProgramaCriaOGeradorDeCFe)
{
    programa::TRotaFiscalPrograma rota;
    const std::unique_ptr<fechamento::IGerarCFe> g = rota.CriarCFe();
    ASSERT_NE(g, nullptr);
    EXPECT_NE(dynamic_cast<programa::TGerarCFeFechamento*>(g.get()), nullptr);
    programa::TImpressoraPOSMenu semJanela;
    EXPECT_EQ(semJanela.VOZaPosPrinter1(), nullptr);
    EXPECT_FALSE(semJanela.ConfiguraImpressoraPOS(QStringLiteral("CAIXA")));
}
