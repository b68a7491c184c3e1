// The settings form's ECF test panel as the program wires it, on the emulated Bematech typed into
// "Porta" by its pseudo-terminal path: the activation shows the printer's state and its last command
// and keeps the model chosen; the last reduction's data are listed after a Z; a port that leads
// nowhere shows the component's own error.
#include "FixtureApp.h"

#include <PainelTesteECF.h>
#include <RespondedorTeste.h>
#include <ServicosECFPrograma.h>
#include <VOZaECFDrivers.h>
#include <frmConfiguracao.h>

#include <EmuladorBematech.h>
#include <PortasCOMIsoladas.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

class PainelTesteECFPrograma : public TesteApp {
protected:
    void SetUp() override
    {
        TesteApp::SetUp();
        RegistrarDriversECF();
        inserirEmpresa(1, QStringLiteral("RESTAURANTE BOM"));
        Projeto.iEmp = 1;
        Projeto.iUsuario = 1;
        form = std::make_unique<TfrmConfiguracao>(nullptr, true, -1, false);
        painel = LigarTesteECF(*form, programa::NovoServicosECF());
        // The shop's printer: a Bematech at 9600 bauds, 8 data bits.
        modelo()->setCurrentIndex(int(ecfBematech));
        form->Controle<QComboBox>(QStringLiteral("CBECFBAUD"))->setCurrentText(QStringLiteral("9600"));
        form->Controle<QComboBox>(QStringLiteral("CBECFDATABITS"))->setCurrentText(QStringLiteral("8"));
        form->Controle<QSpinBox>(QStringLiteral("EDECFTIMEOUT"))->setValue(3);
    }
    void TearDown() override
    {
        form.reset();
        TesteApp::TearDown();
    }

    QComboBox* modelo() const { return form->Controle<QComboBox>(QStringLiteral("CBECFMODELO")); }
    void porta(const QString& p) const
    {
        auto* c = form->Controle<QComboBox>(QStringLiteral("CBECFPORTA"));
        c->setEditText(p);
        c->setCurrentText(p);
    }

    ecfteste::PortasCOMIsoladas portas;
    std::unique_ptr<TfrmConfiguracao> form;
    TPainelTesteECF* painel = nullptr;
};

TEST_F(PainelTesteECFPrograma, AtivarNoBematechEmuladoELerAUltimaReducao)
{
    ecfteste::EmuladorBematech emu(11);
    porta(emu.caminho());
    painel->btAtivar->click();
    EXPECT_EQ(painel->btAtivar->text(), QStringLiteral("Desativar (teste)"));
    EXPECT_EQ(painel->lbStatus->text(), QStringLiteral("Status: Livre"));
    EXPECT_TRUE(painel->lbUltimoComando->text().startsWith(QStringLiteral("Último comando: #2")))
        << painel->lbUltimoComando->text().toStdString();
    EXPECT_TRUE(painel->mmResposta->toPlainText().startsWith(QStringLiteral("Ativar\n")));
    EXPECT_EQ(modelo()->currentIndex(), int(ecfBematech));

    testsupport::RespondedorTeste r;
    r.responderProxima(true);
    painel->btReducaoZ->click();
    EXPECT_EQ(r.textos(), QStringList({QStringLiteral("A Redução Z vai bloquear o ECF até o próximo dia útil. "
                                                      "Confirma a geração da Redução Z?")}));
    painel->btLerUltimaRZ->click();
    const QString memo = painel->mmReducaoZ->toPlainText();
    EXPECT_TRUE(memo.contains(QStringLiteral("Numero Série       : BE0910101000112233"))) << memo.toStdString();
    EXPECT_TRUE(memo.contains(QStringLiteral("\nCRZ            : 1\n"))) << memo.toStdString();
}

TEST_F(PainelTesteECFPrograma, PortaSemImpressoraMostraOErroDoComponente)
{
    const QString nenhures = QDir(pasta()).filePath(QStringLiteral("sem-impressora"));
    TVOZaDevice::DefinirCaminhoCOM(9, nenhures);
    porta(QStringLiteral("COM9"));
    testsupport::RespondedorTeste r;
    r.esperar();
    painel->btAtivar->click();
    EXPECT_EQ(r.textos(), QStringList({QStringLiteral("Porta COM9 não encontrada")}));
    EXPECT_EQ(painel->btAtivar->text(), QStringLiteral("Ativar (teste)"));
    EXPECT_EQ(modelo()->currentIndex(), int(ecfBematech));
}

}  // namespace
