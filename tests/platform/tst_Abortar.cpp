// Silent abort, the error report and the modal seam.
#include <Abortar.h>
#include <Modal.h>
#include <PastaPrograma.h>
#include <RespondedorTeste.h>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class DialogoBase : public plat::TDialogo {
    Q_OBJECT
public:
    using plat::TDialogo::TDialogo;
    int mostrado = 0;
    void FormShow() override { ++mostrado; }
};

class DialogoHerdeiro : public DialogoBase {
    Q_OBJECT
public:
    using DialogoBase::DialogoBase;
    QString campo;
};

TEST(Abortar, SilenciosoNaoMostraNadaEOutroErroVaiAoRelatorioEAoLog)
{
    QTemporaryDir pasta;
    plat::DefinirPastaPrograma(pasta.path());
    testsupport::RespondedorTeste r;
    EXPECT_FALSE(plat::ExecutarComando([] { plat::Abort(); }));
    EXPECT_TRUE(r.mensagens().isEmpty());
    EXPECT_TRUE(plat::ExecutarComando([] {}));

    r.esperar(1);
    EXPECT_FALSE(plat::ExecutarComando([] { throw plat::Erro(QStringLiteral("Estoque insuficiente.")); }));
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("Estoque insuficiente."));
    EXPECT_EQ(r.mensagens().at(0).icone, plat::Icone::Erro);
    QFile log(pasta.filePath(QStringLiteral("Log/erros.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("plat::Erro: Estoque insuficiente.")));
    plat::DefinirPastaPrograma(QString());
}

TEST(Modal, ManipuladorDaClasseBaseServeOHerdeiroEConfirmarPoeTag1)
{
    plat::RegistrarManipuladorModal(QStringLiteral("DialogoBase"), [](QDialog* d) {
        auto* h = qobject_cast<DialogoHerdeiro*>(d);
        EXPECT_TRUE(h);
        if (!h)
            return int(QDialog::Rejected);
        h->campo = QStringLiteral("preenchido");
        h->Confirmar();
        return h->result();
    });
    DialogoHerdeiro d;
    EXPECT_EQ(d.Tag, 0);
    EXPECT_EQ(plat::ExecModal(&d), QDialog::Accepted);
    EXPECT_EQ(d.Tag, 1);
    EXPECT_EQ(d.campo, QStringLiteral("preenchido"));
    EXPECT_EQ(d.mostrado, 1);  // the dialog's first-show step ran before the handler
    plat::LimparManipuladoresModais();
}

TEST(Modal, DialogoSemManipuladorNoModoEstritoEhRecusadoEAvisado)
{
    QStringList inesperados;
    plat::DefinirModoEstrito([&](const QString& classe) { inesperados << classe; });
    DialogoBase d;
    EXPECT_EQ(plat::ExecModal(&d), QDialog::Rejected);
    EXPECT_EQ(d.Tag, 0);
    EXPECT_EQ(inesperados, QStringList{QStringLiteral("DialogoBase")});
    plat::DefinirModoEstrito([](const QString& classe) {
        ADD_FAILURE() << "unexpected modal dialog " << classe.toStdString();
    });
}

}  // namespace

#include "tst_Abortar.moc"
