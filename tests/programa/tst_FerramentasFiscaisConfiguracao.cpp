// The settings form's fiscal tools: "Selecionar Certificado" fills the serial number from the store's
// picker with the password typed on the form, and "Extrair Log" saves the SAT device's log as
// logSAT.txt and shows it.
#include <CaminhosTeste.h>
#include "FerramentasFiscaisConfiguracao.h"
#include "FixtureApp.h"

#include <ConfigSAT.h>
#include <VOZaSAT.h>
#include <VOZaSATClass.h>
#include <frmConfiguracao.h>
#include <frmLogAparelho.h>
#include <frmNFeSelecionarCertificado.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>

namespace {

class SATDoLog : public TVOZaSATClass {
public:
    using TVOZaSATClass::TVOZaSATClass;
    void Inicializar() override {}
    void DesInicializar() override {}
    QByteArray ExtrairLogs() override
    {
        const QByteArray log = QStringLiteral("18/12/2026 10:00:00|INFO|Ligado\r\n18/12/2026 10:05:00|INFO|Venda 1\r\n").toUtf8();
        return QStringLiteral("%1|15000|Transferência completa|||").arg(Owner()->numeroSessao()).toUtf8() + log.toBase64();
    }
};

class FerramentasFiscais : public TesteApp {
protected:
    void SetUp() override
    {
        TesteApp::SetUp();
        inserirEmpresa(1, QStringLiteral("RESTAURANTE BOM"));
        Projeto.iEmp = 1;
        Projeto.iUsuario = 1;
    }
    void TearDown() override
    {
        form.reset();
        TesteApp::TearDown();
    }
    TfrmConfiguracao& abrir()
    {
        form = std::make_unique<TfrmConfiguracao>(nullptr, true, -1, false);
        form->show();
        form->executarFormShow();
        return *form;
    }
    std::unique_ptr<TfrmConfiguracao> form;
};

}  // namespace

TEST_F(FerramentasFiscais, SelecionarCertificadoPreencheONumeroDeSerie)
{
    QTemporaryDir certificados, casa;
    QProcess p;
    p.start(QStringLiteral("bash"),
            {CaminhoTeste("/../fiscal/route/dados/certificados_seletor.sh"), certificados.path()});
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QByteArray casaAnterior = qgetenv("HOME");
    qputenv("HOME", casa.path().toUtf8());
    const QString store = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/kestrunova/certificados/My");
    ASSERT_TRUE(QDir().mkpath(store));
    for (const char* n : {"a-icp.pfx", "b-sem-cnpj.pfx"})
        ASSERT_TRUE(QFile::copy(certificados.path() + QLatin1Char('/') + QLatin1String(n), store + QLatin1Char('/') + QLatin1String(n)));

    TfrmConfiguracao& f = abrir();
    const programa::TFerramentasFiscais b = programa::LigarFerramentasFiscais(f);
    ASSERT_NE(b.btnSelecionarCertificado, nullptr);
    EXPECT_EQ(b.btnSelecionarCertificado->text(), QStringLiteral("Selecionar Certificado"));
    EXPECT_TRUE(f.findChild<QGroupBox*>(QStringLiteral("gbCertificado"))->isAncestorOf(b.btnSelecionarCertificado));
    f.Controle<QLineEdit>(QStringLiteral("EDNFCESENHACERTIFICADO"))->setText(QStringLiteral("Senha-Seletor-1"));
    auto* serie = f.Controle<QLineEdit>(QStringLiteral("EDNFCENUMSERIECERTIFICADO"));
    serie->setText(QStringLiteral("ANTIGO"));

    for (bool confirmar : {false, true}) {
        int linhas = -1;
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmNFeSelecionarCertificado"), [&](QDialog* d) {
            auto* s = static_cast<TfrmNFeSelecionarCertificado*>(d);
            linhas = s->StringGrid1->rowCount();
            (confirmar ? s->btnConfirma : s->btnCancelar)->click();
            return s->result();
        });
        b.btnSelecionarCertificado->click();
        EXPECT_EQ(linhas, 1);
        EXPECT_EQ(serie->text(), confirmar ? QStringLiteral("5A1B2C3D4E5F60718293") : QStringLiteral("ANTIGO"));
    }
    qputenv("HOME", casaAnterior);
}

TEST_F(FerramentasFiscais, ExtrairLogGravaLogSATEMostra)
{
    const TVOZaSATFabricaDriver anterior = FabricaDriverSAT(satDinamico_stdcall);
    RegistrarDriverSAT(satDinamico_stdcall, [](TVOZaSAT* dono) { return std::make_unique<SATDoLog>(dono); });
    const QString cfg = plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
    GravarConfigTexto(QStringLiteral("EDCAMINHODLLSAT"), QStringLiteral("/opt/sat/libsat.so"), cfg);
    GravarConfigTexto(QStringLiteral("EDSATVERSAOLAYOUT"), QStringLiteral("0,08"), cfg);
    IniciarConfiguracaoSAT();

    TfrmConfiguracao& f = abrir();
    const programa::TFerramentasFiscais b = programa::LigarFerramentasFiscais(f);
    ASSERT_NE(b.btnExtrairLog, nullptr);
    EXPECT_EQ(b.btnExtrairLog->text(), QStringLiteral("Extrair Log"));
    EXPECT_TRUE(f.gbSAT->isAncestorOf(b.btnExtrairLog));
    QString mostrado;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmLogAparelho"), [&](QDialog* d) {
        mostrado = static_cast<TfrmLogAparelho*>(d)->mmoLog->toPlainText();
        return int(QDialog::Rejected);
    });
    b.btnExtrairLog->click();
    QFile log(plat::CaminhoPrograma(QStringLiteral("logSAT.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString gravado = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(gravado.contains(QStringLiteral("Venda 1"))) << gravado.toStdString();
    EXPECT_TRUE(mostrado.contains(QStringLiteral("10:00:00|INFO|Ligado"))) << mostrado.toStdString();
    EXPECT_TRUE(mostrado.contains(QStringLiteral("Venda 1")));

    FinalizarConfiguracaoSAT();
    RegistrarDriverSAT(satDinamico_stdcall, anterior);
}
