/*
 * Turns the configured file name into a path inside the Suporte folder and hands it to the
 * desktop's opener. ArquivoSuporteRemoto first refuses names by their text, then resolves links
 * and checks where the file really lies. An empty path stands for every refusal, and SuporteRemoto
 * answers it with the not-found message.
 */
#include "SuporteRemoto.h"

#include "ConfigArquivo.h"
#include "frmMenu.h"

#include <Mensagens.h>
#include <PastaPrograma.h>

#include <QDir>
#include <QFileInfo>

namespace programa {

QString ArquivoSuporteRemoto(const QString& nome)
{
    // The setting may be written the Windows way.
    QString relativo = nome.trimmed();
    relativo.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A drive prefix such as "C:/x" is not absolute to Qt on Linux, hence the separate test for a
    // colon in second place.
    if (relativo.isEmpty() || QDir::isAbsolutePath(relativo) || relativo.startsWith(QLatin1Char('/'))
        || (relativo.size() > 1 && relativo.at(1) == QLatin1Char(':')))
        return {};
    // Compared part by part, so "a/../b" is refused while a name such as "v1..2.exe" passes.
    for (const QString& parte : relativo.split(QLatin1Char('/')))
        if (parte == QLatin1String(".."))
            return {};
    const QString pasta = QFileInfo(plat::CaminhoPrograma(QStringLiteral("Suporte"))).canonicalFilePath();
    if (pasta.isEmpty())
        return {};
    const QFileInfo arquivo(pasta + QLatin1Char('/') + relativo);
    const QString real = arquivo.canonicalFilePath();
    // The slash after the folder matters: without it, a link leading to a sibling such as
    // "Suporte2/x" would match the prefix.
    if (real.isEmpty() || !real.startsWith(pasta + QLatin1Char('/')))
        return {};
    if (!QFileInfo(real).isFile())
        return {};
    return real;
}

QString MensagemSuporteNaoEncontrado()
{
    return QStringLiteral("Aplicativo de suporte não encontrado no diretório do sistema!");
}

void SuporteRemoto()
{
    // Without a main window the setting is read with an empty configuration path.
    const QString cfg = frmMenu ? frmMenu->arquivoCFG() : QString();
    const QString arquivo = ArquivoSuporteRemoto(LerConfigTexto(QString::fromLatin1(kChaveArquivoSuporte), cfg));
    if (arquivo.isEmpty()) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), MensagemSuporteNaoEncontrado(), plat::Icone::Informacao);
        return;
    }
    if (!IniciadorProcesso().Iniciar(QStringLiteral("xdg-open"), {arquivo}))
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Não foi possível abrir o aplicativo de suporte!"),
                              plat::Icone::Aviso);
}

}  // namespace programa
