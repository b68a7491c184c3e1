// Remote support: only an existing regular file inside the program folder's "Suporte" is handed to
// the desktop's opener, as one argument; anything else gets the message and starts nothing.
#include "ComandosRibbon.h"
#include "ConfigArquivo.h"
#include "FixtureApp.h"
#include "Ribbon.h"
#include "SuporteRemoto.h"

#include <PastaPrograma.h>

#include <QAction>
#include <QDir>
#include <QFile>

namespace {

// Stands in for the real process starter: each call is recorded and answered with a preset result,
// so a test can look at the command without running it.
class IniciadorFalso : public programa::IIniciadorProcesso {
public:
    bool Iniciar(const QString& programa, const QStringList& argumentos) override
    {
        // Program and arguments go into one list, program first. A path split at its space would
        // give a longer list, so comparing whole lists also proves it stayed one argument.
        chamadas << (QStringList{programa} + argumentos);
        return resultado;
    }
    QList<QStringList> chamadas;
    // Set to false to play a program that could not be started; the call is recorded either way.
    bool resultado = true;
};

class SuporteRemoto : public TesteAppMenu {
protected:
    void SetUp() override
    {
        TesteAppMenu::SetUp();
        inserirEmpresa(1, QStringLiteral("BAR"));
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("C1"));
        abrirMenuComoCaixa();
        programa::LigarComandosRibbon(menu.get());
        // The exchange returns the starter that was in place, kept here so that TearDown can put
        // it back.
        anterior = programa::DefinirIniciadorProcesso(&iniciador);
        QDir(pasta()).mkpath(QStringLiteral("Suporte/sub"));
        QDir(pasta()).mkpath(QStringLiteral("CONF"));
        // The space, ";" and "=" in this name are characters a shell or an argument splitter would
        // treat specially.
        escrever(QStringLiteral("Suporte/Acesso Remoto;id=42.bin"));
        escrever(QStringLiteral("Suporte/sub/outro.bin"));
        escrever(QStringLiteral("fora.bin"));
        // The link itself lies inside Suporte while its target is one level above, so a check on
        // the written path alone would accept it.
        QFile::link(pasta() + QStringLiteral("/fora.bin"), pasta() + QStringLiteral("/Suporte/atalho.bin"));
    }
    void TearDown() override
    {
        // The fake is a member of this fixture and dies with it, so its pointer must not stay
        // installed after the test.
        programa::DefinirIniciadorProcesso(anterior);
        TesteAppMenu::TearDown();
    }
    // The parent folder must already exist, because opening a QFile does not create it. A failed
    // ASSERT leaves only this helper: the test is marked as failed, but SetUp carries on.
    void escrever(const QString& relativo)
    {
        QFile f(pasta() + QLatin1Char('/') + relativo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }

    IniciadorFalso iniciador;
    programa::IIniciadorProcesso* anterior = nullptr;
};

TEST_F(SuporteRemoto, SoArquivoDentroDeSuporte)
{
    // The canonical form resolves links in the program folder's own path too, so the expected
    // paths must be built from it to match.
    const QString suporte = QFileInfo(pasta() + QStringLiteral("/Suporte")).canonicalFilePath();
    const struct {
        const char* nome;
        const char* esperado;  // relative to Suporte; empty: refused
    } casos[] = {
        {"Acesso Remoto;id=42.bin", "Acesso Remoto;id=42.bin"},
        {"sub/outro.bin", "sub/outro.bin"},
        {"sub\\outro.bin", "sub/outro.bin"},
        {"", ""},
        {"inexistente.bin", ""},
        {"sub", ""},                       // a folder
        {"../fora.bin", ""},
        {"sub/../../fora.bin", ""},
        {"..\\fora.bin", ""},
        {"atalho.bin", ""},                // a link leading out of Suporte
        {"/etc/passwd", ""},
        {"C:\\Windows\\notepad.exe", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // A refusal is expected as an empty string. For example, "sub\\outro.bin" expects the
        // canonical Suporte path followed by "/sub/outro.bin".
        const QString esperado = *c.esperado ? suporte + QLatin1Char('/') + QString::fromUtf8(c.esperado) : QString();
        EXPECT_EQ(programa::ArquivoSuporteRemoto(QString::fromUtf8(c.nome)), esperado);
    }
}

TEST_F(SuporteRemoto, ComandoAbreOArquivoComXdgOpenOuAvisa)
{
    const QString cfg = menu->arquivoCFG();
    // The leading space is part of the key the action is looked up by.
    QAction* comando = menu->dxRibbon1->acao(QStringLiteral(" SUPORTE REMOTO"));
    ASSERT_NE(comando, nullptr);
    GravarConfigTexto(QString::fromLatin1(programa::kChaveArquivoSuporte), QStringLiteral("Acesso Remoto;id=42.bin"), cfg);
    comando->trigger();
    // ASSERT rather than EXPECT, since first() below must not run on an empty list.
    ASSERT_EQ(iniciador.chamadas.size(), 1);
    const QString arquivo = QFileInfo(pasta() + QStringLiteral("/Suporte/Acesso Remoto;id=42.bin")).canonicalFilePath();
    EXPECT_EQ(iniciador.chamadas.first(), (QStringList{QStringLiteral("xdg-open"), arquivo}));

    // A name outside Suporte, or none at all: the message, nothing started.
    for (const QString& nome : {QStringLiteral("../fora.bin"), QString()}) {
        GravarConfigTexto(QString::fromLatin1(programa::kChaveArquivoSuporte), nome, cfg);
        // A new responder for each name, so the count of messages starts from zero.
        testsupport::RespondedorTeste r;
        r.esperar();
        comando->trigger();
        ASSERT_EQ(r.mensagens().size(), 1);
        EXPECT_EQ(r.mensagens().first().texto, QStringLiteral("Aplicativo de suporte não encontrado no diretório do sistema!"));
        EXPECT_EQ(r.mensagens().first().legenda, QStringLiteral("Atenção"));
        // Still the one call of the valid file above; neither refused name added another.
        EXPECT_EQ(iniciador.chamadas.size(), 1);
    }

    // An opener that does not start is told, not taken for a success.
    GravarConfigTexto(QString::fromLatin1(programa::kChaveArquivoSuporte), QStringLiteral("sub/outro.bin"), cfg);
    // The file named now exists inside Suporte, so the start itself is the only step left to fail,
    // and its message differs from the one for a file not found.
    iniciador.resultado = false;
    testsupport::RespondedorTeste r;
    r.esperar();
    programa::SuporteRemoto();
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().first().texto, QStringLiteral("Não foi possível abrir o aplicativo de suporte!"));
}

}  // namespace
