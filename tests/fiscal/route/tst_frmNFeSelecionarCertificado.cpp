// The picker of the NFC-e signing certificate on a store folder of test certificates: which ones it
// lists and how, "Confirma" only with a row, and the serial it hands back.
#include <CaminhosTeste.h>
#include <Modal.h>
#include <VOZaNFe.h>
#include <frmNFeSelecionarCertificado.h>

#include <QDir>
#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The test certificates (dados/certificados_seletor.sh), made once per test program.
QString Certificados()
{
    // Being static, the folder lasts until the process ends, when its destructor removes it.
    static QTemporaryDir dir;
    static bool feito = false;
    if (!feito) {
        QProcess p;
        p.start(QStringLiteral("bash"), {CaminhoTeste("/dados/certificados_seletor.sh"), dir.path()});
        // The script may take up to two minutes. A failure here is recorded without stopping, and
        // feito is still set, so the script is not run again.
        EXPECT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        feito = true;
    }
    return dir.path();
}

// Works out the expected expiry date from the certificate with openssl, independently of the
// picker. The time is converted from UTC to local before the date is taken: 01:51:18 on 15
// December 2036 GMT is 14/12/2036 in a zone three hours behind.
QString Validade(const QString& crt)
{
    QProcess p;
    p.start(QStringLiteral("openssl"), {QStringLiteral("x509"), QStringLiteral("-in"), crt, QStringLiteral("-noout"),
                                        QStringLiteral("-enddate")});
    p.waitForFinished(30000);
    // Keeps what follows "=" in openssl's "notAfter=..." line.
    const QString texto = QString::fromLatin1(p.readAllStandardOutput()).trimmed().section(QLatin1Char('='), 1);
    // "Dec 15 01:51:18 2036 GMT"
    const QStringList partes = texto.simplified().split(QLatin1Char(' '));
    // Parts 0, 1 and 3 are month, day and year, and part 2 is the time. value() gives an empty
    // string for a missing part, so unexpected output leads to an invalid date and a failed
    // comparison, not an out-of-range access.
    const QDateTime utc(QDate::fromString(partes.value(0) + QLatin1Char(' ') + partes.value(1) + QLatin1Char(' ') + partes.value(3),
                                          QStringLiteral("MMM d yyyy")),
                        QTime::fromString(partes.value(2), QStringLiteral("HH:mm:ss")), Qt::UTC);
    return utc.toLocalTime().date().toString(QStringLiteral("dd/MM/yyyy"));
}

// A home folder whose user store "My" holds the given files of the test certificates.
class SeletorCertificado : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(casa.isValid());
        // HOME is changed before the store path is worked out, since Qt derives the configuration
        // folder from it. The old value is kept for TearDown().
        m_casaAnterior = qgetenv("HOME");
        qputenv("HOME", casa.path().toUtf8());
        store = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/kestrunova/certificados/My");
        // If XDG_CONFIG_HOME is set, Qt uses it instead of HOME. This stops the test before it
        // creates anything in a real user's store.
        ASSERT_TRUE(store.startsWith(casa.path()));
        ASSERT_TRUE(QDir().mkpath(store));
        nfe.Configuracoes().Geral().SetSSLCryptLib(cryWinCrypt);
        nfe.Configuracoes().Certificados().SetSenha(QByteArrayLiteral("Senha-Seletor-1"));
    }
    void TearDown() override
    {
        qputenv("HOME", m_casaAnterior);
        plat::LimparManipuladoresModais();
    }
    // QFile::copy() does not overwrite, so a name may be copied only once per test. The function
    // returns void because ASSERT needs that.
    void copiar(const QStringList& nomes)
    {
        for (const QString& n : nomes)
            ASSERT_TRUE(QFile::copy(Certificados() + QLatin1Char('/') + n, store + QLatin1Char('/') + n)) << n.toStdString();
    }

    QTemporaryDir casa;
    QString store;
    // Built before SetUp() runs, so its settings are applied there and not at construction.
    TVOZaNFe nfe;

private:
    QByteArray m_casaAnterior;
};

}  // namespace

TEST_F(SeletorCertificado, ListaSoOsDeCNPJESerieLongaEDevolveASerie)
{
    // Five files go in and two rows come out, for a-icp and d-empresa. The damaged file must be
    // passed over without hiding the ones beside it.
    copiar({QStringLiteral("a-icp.pfx"), QStringLiteral("b-sem-cnpj.pfx"), QStringLiteral("c-serie-curta.pfx"),
            QStringLiteral("d-empresa.pfx"), QStringLiteral("e-danificado.pfx")});
    TfrmNFeSelecionarCertificado f(nullptr, nfe);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Selecionar Certificado"));
    QTableWidget& g = *f.StringGrid1;
    ASSERT_EQ(g.columnCount(), 5);
    const char* cabecalhos[] = {"Num.Série", "Razão Social", "CNPJ", "Validade", "Certificadora"};
    const int larguras[] = {220, 250, 120, 80, 150};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(g.horizontalHeaderItem(c)->text(), QString::fromUtf8(cabecalhos[c]));
        EXPECT_EQ(g.columnWidth(c), larguras[c]);
    }
    // Fatal on purpose: item() returns null for a row that does not exist, and the loop below
    // dereferences it.
    ASSERT_EQ(g.rowCount(), 2);
    // The crt column names the certificate file from which Validade() computes the expected date,
    // so no date is fixed here.
    const struct {
        const char* serie;
        const char* razao;
        const char* cnpj;
        const char* crt;
    } linhas[] = {
        {"5A1B2C3D4E5F60718293", "EMPRESA ICP LTDA", "11222333000181", "a-icp.crt"},
        {"7A1B2C3D4E5F6071829A", "OUTRA EMPRESA SA", "33000167000101", "d-empresa.crt"},
    };
    for (int l = 0; l < 2; ++l) {
        SCOPED_TRACE(l);
        EXPECT_EQ(g.item(l, 0)->text(), QString::fromLatin1(linhas[l].serie));
        EXPECT_EQ(g.item(l, 1)->text(), QString::fromLatin1(linhas[l].razao));
        EXPECT_EQ(g.item(l, 2)->text(), QString::fromLatin1(linhas[l].cnpj));
        EXPECT_EQ(g.item(l, 3)->text(), Validade(Certificados() + QLatin1Char('/') + QString::fromLatin1(linhas[l].crt)));
        EXPECT_TRUE(g.item(l, 4)->text().startsWith(QStringLiteral("AC SELETOR"))) << g.item(l, 4)->text().toStdString();
    }
    EXPECT_TRUE(f.btnConfirma->isEnabled());

    // Shown by the caller: the row picked comes back once confirmed, nothing once cancelled.
    for (bool confirmar : {true, false}) {
        // confirmar is captured by value, so the handler keeps its own copy for this pass.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmNFeSelecionarCertificado"), [confirmar](QDialog* d) {
            auto* s = static_cast<TfrmNFeSelecionarCertificado*>(d);
            // Row 1 is the second certificate, so a picker that returned the first row regardless
            // of the selection would fail the serial check.
            s->StringGrid1->selectRow(1);
            (confirmar ? s->btnConfirma : s->btnCancelar)->click();
            return s->result();
        });
        // A new dialog for each pass keeps the Tag and result of the confirmed one out of the
        // cancelled one.
        TfrmNFeSelecionarCertificado outro(nullptr, nfe);
        const int r = plat::ExecModal(&outro);
        EXPECT_EQ(r, confirmar ? int(QDialog::Accepted) : int(QDialog::Rejected));
        EXPECT_EQ(outro.Tag, confirmar ? 1 : 0);
        if (confirmar) {
            EXPECT_EQ(outro.NumeroSerie(), QStringLiteral("7A1B2C3D4E5F6071829A"));
        }
    }
}

TEST_F(SeletorCertificado, SemCertificadoUtilConfirmaDesabilitado)
{
    // The same three files that were left out of the list above, now with no usable one beside
    // them.
    copiar({QStringLiteral("b-sem-cnpj.pfx"), QStringLiteral("c-serie-curta.pfx"), QStringLiteral("e-danificado.pfx")});
    TfrmNFeSelecionarCertificado f(nullptr, nfe);
    // The empty data row stays.
    EXPECT_EQ(f.StringGrid1->rowCount(), 1);
    // A cell that was never filled has no item, so item() gives null. One row therefore does not
    // mean one certificate, and code reading the grid must check for it.
    EXPECT_EQ(f.StringGrid1->item(0, 0), nullptr);
    EXPECT_FALSE(f.btnConfirma->isEnabled());
    EXPECT_EQ(f.NumeroSerie(), QString());
}
