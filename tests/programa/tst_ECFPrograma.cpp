// The program's fiscal-printer wiring: the settings form offers the models in the order the
// component keeps them ("Procurar" where the component has no model), and every model but the
// virtual printer, never attached here, has its driver registered in the program.
#include "FixtureApp.h"

#include <VOZaECF.h>
#include <VOZaECFDrivers.h>
#include <frmConfiguracao.h>

#include <QComboBox>

namespace {

class ECFPrograma : public TesteApp {};

TEST_F(ECFPrograma, ListaDeModelosDoFormularioSegueOsModelosDoComponente)
{
    inserirEmpresa(1, QStringLiteral("RESTAURANTE BOM"));
    Projeto.iEmp = 1;
    Projeto.iUsuario = 1;
    auto form = std::make_unique<TfrmConfiguracao>(nullptr, true, -1, false);
    auto* modelos = form->findChild<QComboBox*>(QStringLiteral("cbECFModelo"));
    ASSERT_NE(modelos, nullptr);
    ASSERT_EQ(modelos->count(), int(ecfECFVirtual) + 1);
    EXPECT_EQ(modelos->itemText(0), QStringLiteral("Procurar"));

    RegistrarDriversECF();
    for (int i = 1; i <= int(ecfECFVirtual); ++i) {
        const auto modelo = TVOZaECFModelo(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(modelos->itemText(i), NomeModeloECF(modelo));
        TVOZaECF ecf;
        if (modelo == ecfECFVirtual) {
            EXPECT_THROW(ecf.SetModelo(modelo), EVOZaECFErro);
            continue;
        }
        ecf.SetModelo(modelo);
        EXPECT_EQ(ecf.Modelo(), modelo);
        const TVOZaECFClass* driver = ecf.ECF();
        EXPECT_NE(typeid(*driver), typeid(TVOZaECFClass));
    }
}

}  // namespace
