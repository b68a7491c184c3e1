// "Chave RSA do PAF-ECF" on the settings form's ECF tab, with a scripted check: the file chosen
// through the platform seam, a refused key or an unreadable file leaving nothing stored, a good key
// stored protected at once and kept by the form's own confirm, and the key never in a label, a box or
// the program's log.
#include "FixtureApp.h"

#include <ChavePAFECF.h>
#include <RespondedorTeste.h>
#include <frmConfiguracao.h>

#include <DialogoArquivo.h>

#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

const QByteArray kCorpo = QByteArrayLiteral("MIICXAIBAAKBgQDKESTRUNOVACHAVEDETESTEQUENAOEUMACHAVEDEVERDADE0123");
const QByteArray kPem = "-----BEGIN RSA PRIVATE KEY-----\n" + kCorpo + "\n-----END RSA PRIVATE KEY-----\n";

QByteArray lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList g_registro;
void guardarRegistro(QtMsgType, const QMessageLogContext&, const QString& m)
{
    g_registro << m;
}

class ChavePAFECF : public TesteApp {
protected:
    void SetUp() override
    {
        TesteApp::SetUp();
        inserirEmpresa(1, QStringLiteral("RESTAURANTE BOM"));
        // What the form's confirm checks of the company row.
        banco->executar(QStringLiteral("update empresas set numero_comanda_inicio = 1, numero_comanda_fim = 999, "
                                       "numero_nfe = 10, numero_nfce = 20, emp_012 = 1 where emp_001 = 1"));
        Projeto.iEmp = 1;
        Projeto.iUsuario = 1;
        g_registro.clear();
        m_anterior = qInstallMessageHandler(guardarRegistro);
    }
    void TearDown() override
    {
        qInstallMessageHandler(m_anterior);
        plat::DefinirManipuladorArquivo({});
        form.reset();
        TesteApp::TearDown();
    }

    QString config() const { return plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML")); }

    // The form shown, with the key group on a check that refuses with `recusa` (empty: accepts).
    TChavePAFECF* abrir(const QString& recusa = QString())
    {
        form = std::make_unique<TfrmConfiguracao>(nullptr, true, -1, false);
        auto* chave = LigarChavePAFECF(*form, [this, recusa](const QByteArray& pem) {
            verificados << pem;
            return recusa;
        });
        form->show();
        form->executarFormShow();
        return chave;
    }
    // The chooser answers with `caminho`.
    void escolher(const QString& caminho)
    {
        plat::DefinirManipuladorArquivo([this, caminho](const plat::PedidoArquivo& p) {
            pedidos << p.titulo;
            return caminho;
        });
    }
    QString arquivoComChave(const QByteArray& conteudo) const
    {
        const QString caminho = QDir(pasta()).filePath(QStringLiteral("chave.pem"));
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(conteudo);
        return caminho;
    }

    std::unique_ptr<TfrmConfiguracao> form;
    QList<QByteArray> verificados;
    QStringList pedidos;
    QtMessageHandler m_anterior = nullptr;
};

TEST_F(ChavePAFECF, ChaveAceitaGravadaProtegidaEMantidaAoConfirmar)
{
    TChavePAFECF* chave = abrir();
    EXPECT_EQ(chave->gbChave->title(), QStringLiteral("Chave RSA do PAF-ECF"));
    EXPECT_EQ(chave->gbChave->parentWidget(), form->findChild<QGroupBox*>(QStringLiteral("gbECF"))->parentWidget());
    EXPECT_EQ(chave->lbSituacao->text(), QStringLiteral("Nenhuma chave instalada."));

    testsupport::RespondedorTeste r;
    r.esperar();
    escolher(arquivoComChave(kPem));
    chave->btImportar->click();
    EXPECT_EQ(pedidos, QStringList({QStringLiteral("Chave RSA do PAF-ECF")}));
    EXPECT_EQ(verificados, QList<QByteArray>({kPem}));
    EXPECT_EQ(r.textos(), QStringList({QStringLiteral("Chave RSA do PAF-ECF instalada.")}));
    EXPECT_EQ(chave->lbSituacao->text(), QStringLiteral("Chave instalada."));

    // Stored at once, protected: the file never holds the key's text.
    EXPECT_EQ(LerConfigSegredo(QStringLiteral("EDPAFCHAVERSA"), config()).toLatin1(), kPem);
    EXPECT_TRUE(LerConfigTexto(QStringLiteral("EDPAFCHAVERSA"), config()).startsWith(QStringLiteral("KSP1:")));
    EXPECT_FALSE(lerArquivo(config()).contains(kCorpo));

    // Confirming the form writes its own copy of the file over it: the key stays.
    r.responderProxima(true);
    form->act_confirmarExecute();
    ASSERT_EQ(form->Tag, 1);
    EXPECT_EQ(LerConfigSegredo(QStringLiteral("EDPAFCHAVERSA"), config()).toLatin1(), kPem);
    EXPECT_FALSE(lerArquivo(config()).contains(kCorpo));
    EXPECT_EQ(abrir()->lbSituacao->text(), QStringLiteral("Chave instalada."));

    // No label of the form, no box and no log line carries the key.
    QStringList vistos = g_registro + r.textos();
    for (const QLabel* l : form->findChildren<QLabel*>())
        vistos << l->text();
    QDirIterator it(plat::CaminhoPrograma(QStringLiteral("Log")), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        vistos << QString::fromLatin1(lerArquivo(it.next()));
    for (const QString& v : vistos)
        EXPECT_FALSE(v.contains(QString::fromLatin1(kCorpo.left(24)))) << v.toStdString();
}

TEST_F(ChavePAFECF, ChaveRecusadaOuArquivoIlegivelNadaGrava)
{
    // A key already installed is not touched by a refused one.
    GravarConfigSegredo(QStringLiteral("EDPAFCHAVERSA"), QStringLiteral("CHAVE-ANTERIOR"), config());
    const QString recusa = QStringLiteral("A chave do PAF-ECF deve ter 1024 bits; a chave do arquivo tem 2048 bits.");
    TChavePAFECF* chave = abrir(recusa);
    testsupport::RespondedorTeste r;
    r.esperar();
    escolher(arquivoComChave(kPem));
    chave->btImportar->click();
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().at(0).legenda, QStringLiteral("Atenção"));
    EXPECT_EQ(r.mensagens().at(0).texto, recusa);
    EXPECT_EQ(LerConfigSegredo(QStringLiteral("EDPAFCHAVERSA"), config()), QStringLiteral("CHAVE-ANTERIOR"));

    // A file that cannot be read reaches no check; a cancelled choice does nothing at all.
    const QString sumido = QDir(pasta()).filePath(QStringLiteral("sumido.pem"));
    EXPECT_EQ(chave->ImportarArquivo(sumido),
              QStringLiteral("Não foi possível ler o arquivo \"%1\".").arg(sumido));
    escolher(QString());
    chave->btImportar->click();
    EXPECT_EQ(verificados.size(), 1);
    EXPECT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(LerConfigSegredo(QStringLiteral("EDPAFCHAVERSA"), config()), QStringLiteral("CHAVE-ANTERIOR"));
}

}  // namespace
