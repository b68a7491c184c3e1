// The closing's card-payment interface as the program installs it: only an MF-e terminal announces,
// learnt from the SAT settings without starting the device, and the route asks for the card data
// through the real dialog.
#include "NotaFiscalPagamentoPrograma.h"

#include <Abortar.h>
#include <ConfigSAT.h>
#include <Modal.h>
#include <PagamentoVFPe.h>
#include <VOZaSATClass.h>
#include <frmPagamentoVFPe.h>

#include <QDialog>
#include <gtest/gtest.h>

namespace {

class NotaFiscalPagamentoPrograma : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_modelo = ConfigSAT().ModeloSAT;
        for (TVOZaSATModelo m : {satDinamico_stdcall, mfe_Integrador_XML}) {
            m_fabricas.push_back(FabricaDriverSAT(m));
            RegistrarDriverSAT(m, [this](TVOZaSAT*) -> std::unique_ptr<TVOZaSATClass> {
                ++drivers;
                return nullptr;
            });
        }
        programa::LigarPagamentoVFPe();
    }
    void TearDown() override
    {
        programa::DesligarPagamentoVFPe();
        RegistrarDriverSAT(satDinamico_stdcall, m_fabricas[0]);
        RegistrarDriverSAT(mfe_Integrador_XML, m_fabricas[1]);
        ConfigSAT().ModeloSAT = m_modelo;
        plat::LimparManipuladoresModais();
    }
    int drivers = 0;

private:
    TVOZaSATModelo m_modelo = satNenhum;
    std::vector<TVOZaSATFabricaDriver> m_fabricas;
};

}  // namespace

TEST_F(NotaFiscalPagamentoPrograma, SoOMFeAnunciaSemIniciarODispositivo)
{
    for (const auto& [modelo, anuncia] : std::vector<std::pair<TVOZaSATModelo, bool>>{
             {mfe_Integrador_XML, true}, {satDinamico_stdcall, false}, {satNenhum, false}}) {
        ConfigSAT().ModeloSAT = modelo;
        const std::unique_ptr<fechamento::INotaFiscalPagamento> nota = fechamento::CriarNotaFiscalPagamento();
        ASSERT_TRUE(nota);
        EXPECT_EQ(nota->UtilizaMFe(), anuncia) << modelo;
    }
    EXPECT_EQ(drivers, 0);
}

TEST_F(NotaFiscalPagamentoPrograma, DialogoDoCartaoLigadoEDesligado)
{
    int vistos = 0;
    plat::RegistrarManipuladorModal(QStringLiteral("TfmPagamentoVFPe"), [&](QDialog* d) {
        ++vistos;
        static_cast<TfmPagamentoVFPe*>(d)->btnCancelarClick();
        return d->result();
    });
    EXPECT_FALSE(ChamarInformarCartaoVFPe(1, plat::Decimal(10)));
    EXPECT_EQ(vistos, 1);

    programa::DesligarPagamentoVFPe();
    EXPECT_FALSE(fechamento::CriarNotaFiscalPagamento());
    try {
        ChamarInformarCartaoVFPe(1, plat::Decimal(10));
        ADD_FAILURE() << "sem exceção";
    } catch (const plat::Erro& e) {
        EXPECT_EQ(e.mensagem().toStdString(), "Informação do cartão indisponível neste terminal.");
    }
    EXPECT_EQ(vistos, 1);
}
