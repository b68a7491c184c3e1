// The screen's report handler: the printer dialog (a queue and copies chosen, cancel, no queue at all)
// whose choice is the one an empty printer name takes afterwards, and the progress window around a job.
#include <ImpressaoRelatorioTela.h>
#include <Modal.h>
#include <RespondedorTeste.h>
#include <frmEscolhaImpressora.h>
#include <frmProgressoImpressao.h>

#include <Abortar.h>

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

class ImpressaoRelatorioTela : public ::testing::Test {
protected:
    void TearDown() override { plat::LimparManipuladoresModais(); }
    plat::TImpressaoRelatorioTela tela;
};

TEST_F(ImpressaoRelatorioTela, EscolhaDaImpressoraECopias)
{
    QStringList vistas;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmEscolhaImpressora"), [&](QDialog* d) {
        auto* f = static_cast<TfrmEscolhaImpressora*>(d);
        vistas << QString::number(f->edCopias->value());
        f->cbImpressora->addItems({QStringLiteral("CAIXA"), QStringLiteral("TERMICA")});
        // By name: the list also holds the machine's own printers.
        f->cbImpressora->setCurrentIndex(f->cbImpressora->findText(QStringLiteral("TERMICA")));
        f->edCopias->setValue(2);
        f->btnOkClick();
        return f->result();
    });
    QString impressora;
    int copias = 3;
    ASSERT_TRUE(tela.escolherImpressora(impressora, copias));
    EXPECT_EQ(impressora, QStringLiteral("TERMICA"));
    EXPECT_EQ(copias, 2);
    EXPECT_EQ(vistas, QStringList{QStringLiteral("3")});
    // An empty name prints on the one chosen, until another is.
    EXPECT_EQ(tela.impressoraAtual(), QStringLiteral("TERMICA"));

    plat::RegistrarManipuladorModal(QStringLiteral("TfrmEscolhaImpressora"), [](QDialog* d) {
        static_cast<TfrmEscolhaImpressora*>(d)->Cancelar();
        return int(QDialog::Rejected);
    });
    QString outra = QStringLiteral("CAIXA");
    EXPECT_FALSE(tela.escolherImpressora(outra, copias));
    EXPECT_EQ(outra, QStringLiteral("CAIXA"));
    EXPECT_EQ(tela.impressoraAtual(), QStringLiteral("TERMICA"));
}

TEST_F(ImpressaoRelatorioTela, SemImpressoraInstaladaNadaEscolhido)
{
    testsupport::RespondedorTeste r;
    r.esperar();
    TfrmEscolhaImpressora f(QString(), 1);
    f.cbImpressora->clear();
    f.btnOkClick();
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("Nenhuma impressora está instalada."));
    EXPECT_NE(f.Tag, 1);
}

TEST_F(ImpressaoRelatorioTela, ProgressoEnquantoOTrabalhoRoda)
{
    QString texto;
    bool aberta = false;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmProgressoImpressao"), [&](QDialog* d) {
        auto* f = static_cast<TfrmProgressoImpressao*>(d);
        texto = f->lblStatus->text();
        aberta = true;
        f->executar();
        return f->result();
    });
    bool rodou = false;
    tela.comProgresso(QStringLiteral("Imprimindo recibo..."), [&] {
        EXPECT_TRUE(aberta);
        rodou = true;
    });
    EXPECT_TRUE(rodou);
    EXPECT_EQ(texto, QStringLiteral("Imprimindo recibo..."));
    // A failing job closes the window and its error reaches the caller.
    EXPECT_THROW(tela.comProgresso(QStringLiteral("x"), [] { throw plat::Erro(QStringLiteral("fila parada")); }),
                 plat::Erro);
}

}  // namespace
