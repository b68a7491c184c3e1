// The settings form's fiscal tools: "Selecionar Certificado" fills the serial number from the store's
// picker with the password typed on the form, and "Extrair Log" saves the SAT device's log as
// logSAT.txt and shows it; the certificate buttons show the chosen certificate's data and sign the
// AC-signature input.
#include <CaminhosTeste.h>
#include "FerramentasFiscaisConfiguracao.h"
#include "FixtureApp.h"

#include <ConfigSAT.h>
#include <RespondedorTeste.h>
#include <VOZaNFe.h>
#include <VOZaSAT.h>
#include <VOZaSATClass.h>
#include <VOZaSATStatus.h>
#include <frmConfiguracao.h>
#include <frmLogAparelho.h>
#include <frmNFeSelecionarCertificado.h>

#include <QCheckBox>
#include <QCryptographicHash>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableWidget>

namespace {

using testsupport::RespondedorTeste;

// A SAT driver that answers the log extraction from memory. The empty Inicializar and
// DesInicializar mean no device library is loaded or released; whatever is not overridden here
// keeps the behaviour of TVOZaSATClass.
class SATDoLog : public TVOZaSATClass {
public:
    using TVOZaSATClass::TVOZaSATClass;
    void Inicializar() override {}
    void DesInicializar() override {}
    QByteArray ExtrairLogs() override
    {
        // Two records, each closed by CR LF, with pipes inside them just like the reply's own
        // separator.
        const QByteArray log = QStringLiteral("18/12/2026 10:00:00|INFO|Ligado\r\n18/12/2026 10:05:00|INFO|Venda 1\r\n").toUtf8();
        // The reply is split by pipes: session number, code, message, two empty fields, then the
        // log as the sixth. Base64 has no pipe in its alphabet, so the log's own pipes and line
        // breaks cannot disturb the fields. The session number is taken from the owner so that the
        // answer belongs to the call in progress.
        return QStringLiteral("%1|15000|Transferência completa|||").arg(Owner()->numeroSessao()).toUtf8() + log.toBase64();
    }
};

// Fixture with company 1 and user 1 in place before the form is created. Tests that need
// certificates call instalarCertificados() before abrir(), and save HOME themselves, because the
// installation changes it and TearDown does not put it back.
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
        // The form goes before the base fixture is taken down; left to the member's destructor, it
        // would outlive TesteApp::TearDown().
        form.reset();
        TesteApp::TearDown();
    }
    // Opens the form and keeps it in the fixture. The reference is good until the next abrir() or
    // TearDown, either of which destroys the form.
    TfrmConfiguracao& abrir()
    {
        form = std::make_unique<TfrmConfiguracao>(nullptr, true, -1, false);
        form->show();
        form->executarFormShow();
        return *form;
    }
    // The test certificates in the store folder of a home of this test's.
    void instalarCertificados()
    {
        QProcess p;
        p.start(QStringLiteral("bash"),
                {CaminhoTeste("/../fiscal/route/dados/certificados_seletor.sh"), certificados.path()});
        ASSERT_TRUE(p.waitForFinished(120000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        // HOME must change before the store path is asked for: on Linux GenericConfigLocation is
        // derived from it unless XDG_CONFIG_HOME is set, giving .config under the temporary home.
        // In the other order the files would go to the real user's folder.
        qputenv("HOME", casa.path().toUtf8());
        const QString store = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                              QStringLiteral("/kestrunova/certificados/My");
        ASSERT_TRUE(QDir().mkpath(store));
        for (const char* n : {"a-icp.pfx", "b-sem-cnpj.pfx"})
            ASSERT_TRUE(QFile::copy(certificados.path() + QLatin1Char('/') + QLatin1String(n),
                                    store + QLatin1Char('/') + QLatin1String(n)));
    }
    // Both folders are deleted with the fixture object, after TearDown has already destroyed the
    // form.
    QTemporaryDir certificados, casa;
    std::unique_ptr<TfrmConfiguracao> form;
};

}  // namespace

TEST_F(FerramentasFiscais, SelecionarCertificadoPreencheONumeroDeSerie)
{
    const QByteArray casaAnterior = qgetenv("HOME");
    instalarCertificados();

    TfrmConfiguracao& f = abrir();
    const programa::TFerramentasFiscais b = programa::LigarFerramentasFiscais(f);
    ASSERT_NE(b.btnSelecionarCertificado, nullptr);
    EXPECT_EQ(b.btnSelecionarCertificado->text(), QStringLiteral("Selecionar Certificado"));
    EXPECT_TRUE(f.findChild<QGroupBox*>(QStringLiteral("gbCertificado"))->isAncestorOf(b.btnSelecionarCertificado));
    f.Controle<QLineEdit>(QStringLiteral("EDNFCESENHACERTIFICADO"))->setText(QStringLiteral("Senha-Seletor-1"));
    auto* serie = f.Controle<QLineEdit>(QStringLiteral("EDNFCENUMSERIECERTIFICADO"));
    serie->setText(QStringLiteral("ANTIGO"));

    // Cancelling comes first because it must leave "ANTIGO" in the field; after a confirmation the
    // old text would be gone and the cancel case could not be checked.
    for (bool confirmar : {false, true}) {
        // Stays at -1 if the dialog never opens, which tells that case apart from an empty grid
        // with 0 rows.
        int linhas = -1;
        // Plays the user in the modal dialog: counts the rows, presses one of the two buttons and
        // hands back the result that button set. It captures this pass's variables by reference,
        // so it is registered again on each pass.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmNFeSelecionarCertificado"), [&](QDialog* d) {
            auto* s = static_cast<TfrmNFeSelecionarCertificado*>(d);
            linhas = s->StringGrid1->rowCount();
            (confirmar ? s->btnConfirma : s->btnCancelar)->click();
            return s->result();
        });
        b.btnSelecionarCertificado->click();
        // Two certificate files were installed, but the picker offers a single row.
        EXPECT_EQ(linhas, 1);
        EXPECT_EQ(serie->text(), confirmar ? QStringLiteral("5A1B2C3D4E5F60718293") : QStringLiteral("ANTIGO"));
    }
    qputenv("HOME", casaAnterior);
}

TEST_F(FerramentasFiscais, BotoesDoCertificadoEAssinaturaSHA256)
{
    const QByteArray casaAnterior = qgetenv("HOME");
    instalarCertificados();
    TfrmConfiguracao& f = abrir();
    const programa::TFerramentasFiscais b = programa::LigarFerramentasFiscais(f);
    ASSERT_NE(b.btnCNPJ, nullptr);
    ASSERT_NE(b.btnSHA256, nullptr);
    auto* serie = f.Controle<QLineEdit>(QStringLiteral("EDNFCENUMSERIECERTIFICADO"));
    f.Controle<QLineEdit>(QStringLiteral("EDNFCESENHACERTIFICADO"))->setText(QStringLiteral("Senha-Seletor-1"));
    QPushButton* const dependentes[] = {b.btnDataValidade, b.btnNumSerie, b.btnSubjectName, b.btnCNPJ};
    // A serial number made only of spaces counts as empty, so the four dependent buttons stay
    // disabled.
    serie->setText(QStringLiteral("   "));
    for (QPushButton* d : dependentes)
        EXPECT_FALSE(d->isEnabled()) << d->text().toStdString();
    // The surrounding spaces stay in the field for the lookups below, which must still find the
    // certificate.
    serie->setText(QStringLiteral(" 5A1B2C3D4E5F60718293 "));
    for (QPushButton* d : dependentes)
        EXPECT_TRUE(d->isEnabled()) << d->text().toStdString();

    EXPECT_EQ(programa::InformacaoCertificado(f, QStringLiteral("Num.Série")), QStringLiteral("5A1B2C3D4E5F60718293"));
    EXPECT_EQ(programa::InformacaoCertificado(f, QStringLiteral("CNPJ")), QStringLiteral("11222333000181"));
    // Only the dd/mm/yyyy shape is checked, so the test does not depend on the certificate's
    // actual expiry date.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}$"))
                    .match(programa::InformacaoCertificado(f, QStringLiteral("Data de Validade")))
                    .hasMatch());
    EXPECT_TRUE(programa::InformacaoCertificado(f, QStringLiteral("Subject Name")).contains(QStringLiteral("\r\n\r\nRazão Social: ")));

    // The AC-signature input: the plain digest, then signed and checked with the public key.
    const QString digitos = QStringLiteral("1122233300018111222333000181");
    // The text is two 14-digit CNPJs end to end, here 11222333000181 twice, 28 digits in all.
    f.Controle<QLineEdit>(QStringLiteral("EDNFCESHA256"))->setText(digitos);
    f.Controle<QCheckBox>(QStringLiteral("CKNFCEASSINAR"))->setChecked(false);
    // Unsigned, the result is the Base64 of the raw 32-byte digest, not of its hexadecimal text.
    EXPECT_EQ(programa::SHA256Configuracao(f),
              QString::fromLatin1(QCryptographicHash::hash(digitos.toUtf8(), QCryptographicHash::Sha256).toBase64()));
    f.Controle<QCheckBox>(QStringLiteral("CKNFCEASSINAR"))->setChecked(true);
    const QByteArray assinado = QByteArray::fromBase64(programa::SHA256Configuracao(f).toLatin1());
    // 256 bytes is the length of a signature made with a 2048-bit RSA key; a plain digest would
    // have 32.
    EXPECT_EQ(assinado.size(), 256);
    // The signature is checked through a separate component loaded with the same certificate.
    // ValidarHash receives the original text rather than its digest, and a different text must be
    // refused.
    TVOZaNFe nfe;
    nfe.Configuracoes().Geral().SetSSLCryptLib(cryWinCrypt);
    nfe.Configuracoes().Certificados().SetSenha("Senha-Seletor-1");
    nfe.Configuracoes().Certificados().SetNumeroSerie(QStringLiteral("5A1B2C3D4E5F60718293"));
    EXPECT_TRUE(nfe.SSL().ValidarHash(digitos.toUtf8(), dgstSHA256, assinado, true));
    EXPECT_FALSE(nfe.SSL().ValidarHash(QByteArray("outro"), dgstSHA256, assinado, true));

    RespondedorTeste r;
    // Called before the click, so that the message the button raises is answered and its text kept
    // for the comparison.
    r.esperar();
    b.btnCNPJ->click();
    EXPECT_EQ(r.textos(), QStringList({QStringLiteral("11222333000181")}));
    qputenv("HOME", casaAnterior);
}

// Needs no fixture: it only formats a status structure filled in by hand, without form or device.
TEST(FerramentasFiscaisSAT, TextoDoStatusOperacional)
{
    TVOZaSATStatus s;
    s.NSERIE = QStringLiteral("900004019");
    s.STATUS_LAN = lanNAO_CONECTADO;
    s.NIVEL_BATERIA = batMEDIO;
    s.DH_ATUAL = QDateTime(QDate(2026, 12, 18), QTime(9, 5, 7));
    s.CERT_VENCIMENTO = QDateTime(QDate(2030, 1, 31), QTime(0, 0));
    s.ESTADO_OPERACAO = opBLOQUEIO_SEFAZ;
    const QStringList l = programa::TextoStatusSAT(s).split(QStringLiteral("\r\n"));
    // Exactly 17 also shows that the text does not end in a line break, which would make split()
    // return an eighteenth, empty item.
    ASSERT_EQ(l.size(), 17);
    EXPECT_EQ(l.at(0), QStringLiteral("NSERIE.........: 900004019"));
    EXPECT_EQ(l.at(2), QStringLiteral("STATUS_LAN.....: ") + StatusLanToStr(lanNAO_CONECTADO));
    EXPECT_EQ(l.at(3), QStringLiteral("NIVEL_BATERIA..: ") + NivelBateriaToStr(batMEDIO));
    EXPECT_EQ(l.at(6), QStringLiteral("DH_ATUAL.......: 18/12/2026 09:05:07"));
    // DH_CFe was never set: the line keeps its label and has nothing after it, instead of being
    // dropped.
    EXPECT_EQ(l.at(12), QStringLiteral("DH_CFe.........: "));
    // The expiry is written as a date alone, while DH_ATUAL above carries the time, with 9:05:07
    // padded to 09:05:07.
    EXPECT_EQ(l.at(15), QStringLiteral("CERT_VENCIMENTO: 31/01/2030"));
    EXPECT_EQ(l.at(16), QStringLiteral("ESTADO_OPERACAO: ") + EstadoOperacaoToStr(opBLOQUEIO_SEFAZ));
}

TEST_F(FerramentasFiscais, ExtrairLogGravaLogSATEMostra)
{
    // The registered factory outlives the test, so the current one is kept and put back at the
    // end.
    const TVOZaSATFabricaDriver anterior = FabricaDriverSAT(satDinamico_stdcall);
    RegistrarDriverSAT(satDinamico_stdcall, [](TVOZaSAT* dono) { return std::make_unique<SATDoLog>(dono); });
    const QString cfg = plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
    // The settings are written before IniciarConfiguracaoSAT() is called. The library path need
    // not exist, as the driver registered above loads nothing.
    GravarConfigTexto(QStringLiteral("EDCAMINHODLLSAT"), QStringLiteral("/opt/sat/libsat.so"), cfg);
    GravarConfigTexto(QStringLiteral("EDSATVERSAOLAYOUT"), QStringLiteral("0,08"), cfg);
    IniciarConfiguracaoSAT();

    TfrmConfiguracao& f = abrir();
    const programa::TFerramentasFiscais b = programa::LigarFerramentasFiscais(f);
    ASSERT_NE(b.btnExtrairLog, nullptr);
    EXPECT_EQ(b.btnExtrairLog->text(), QStringLiteral("Extrair Log"));
    EXPECT_TRUE(f.gbSAT->isAncestorOf(b.btnExtrairLog));
    QString mostrado;
    // The text is copied while the dialog is alive; after the click only this copy is used.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmLogAparelho"), [&](QDialog* d) {
        mostrado = static_cast<TfrmLogAparelho*>(d)->mmoLog->toPlainText();
        return int(QDialog::Rejected);
    });
    b.btnExtrairLog->click();
    // The file is read back separately from the dialog, so saving and showing are each proved with
    // the decoded log.
    QFile log(plat::CaminhoPrograma(QStringLiteral("logSAT.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString gravado = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(gravado.contains(QStringLiteral("Venda 1"))) << gravado.toStdString();
    EXPECT_TRUE(mostrado.contains(QStringLiteral("10:00:00|INFO|Ligado"))) << mostrado.toStdString();
    EXPECT_TRUE(mostrado.contains(QStringLiteral("Venda 1")));

    // The SAT set up with the test driver is finished first, and only then does the earlier
    // factory return.
    FinalizarConfiguracaoSAT();
    RegistrarDriverSAT(satDinamico_stdcall, anterior);
}
