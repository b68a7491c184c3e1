/*
 * Asks the user for a file to save or open. Both choosers fill a PedidoArquivo and pass it to
 * escolher, which gives it to the installed handler or, without one, to a Qt dialog. The checks on
 * the answer (extension, overwriting, existence) come after that step, so they hold for a
 * handler's answer as well as for the window's.
 */
#include "DialogoArquivo.h"

#include "Modal.h"

#include <Mensagens.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace plat {

namespace {

// The handler lives in a function static, so it is built on first use, whichever caller comes
// first.
ManipuladorArquivo& manipulador()
{
    static ManipuladorArquivo m;
    return m;
}

// The window; it goes through the modal seam like every other dialog of the program. The overwrite
// question is ours (the dialog's own box would bypass the message seam).
QString escolherNaJanela(const PedidoArquivo& p)
{
    QFileDialog dialogo(QApplication::activeWindow());
    dialogo.setWindowTitle(p.titulo);
    dialogo.setAcceptMode(p.salvar ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialogo.setFileMode(p.salvar ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialogo.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!p.filtro.isEmpty())
        dialogo.setNameFilter(FiltroParaQt(p.filtro));
    if (!p.extensaoPadrao.isEmpty())
        dialogo.setDefaultSuffix(p.extensaoPadrao);
    if (p.salvar && !p.nomeProposto.isEmpty())
        dialogo.selectFile(p.nomeProposto);
    if (ExecModal(&dialogo) != QDialog::Accepted)
        return {};
    const QStringList escolhidos = dialogo.selectedFiles();
    return escolhidos.isEmpty() ? QString() : escolhidos.constFirst();
}

QString escolher(const PedidoArquivo& p)
{
    // A copy: the handler may install another one.
    const ManipuladorArquivo m = manipulador();
    return m ? m(p) : escolherNaJanela(p);
}

}  // namespace

ManipuladorArquivo DefinirManipuladorArquivo(ManipuladorArquivo m)
{
    ManipuladorArquivo anterior = std::move(manipulador());
    manipulador() = std::move(m);
    return anterior;
}

QString FiltroParaQt(const QString& filtro)
{
    const QStringList partes = filtro.split(QLatin1Char('|'));
    QStringList filtros;
    for (qsizetype i = 0; i + 1 < partes.size(); i += 2) {
        const QString legenda = partes.at(i).trimmed();
        QStringList mascaras = partes.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& m : mascaras)
            m = m.trimmed();
        filtros << QStringLiteral("%1 (%2)").arg(legenda, mascaras.join(QLatin1Char(' ')));
    }
    return filtros.join(QStringLiteral(";;"));
}

QString EscolherArquivoSalvar(const QString& titulo, const QString& filtro, const QString& extensaoPadrao,
                              bool confirmarSobrescrever, const QString& nomeProposto)
{
    PedidoArquivo p;
    p.salvar = true;
    p.titulo = titulo.isEmpty() ? QStringLiteral("Salvar como") : titulo;
    p.filtro = filtro;
    p.extensaoPadrao = extensaoPadrao;
    p.confirmarSobrescrever = confirmarSobrescrever;
    p.nomeProposto = nomeProposto;
    // Runs until there is a path to return or the user cancels; a No to the overwrite question
    // opens the chooser again with the same request.
    for (;;) {
        QString caminho = escolher(p);
        if (caminho.isEmpty())
            return {};
        // The extension is added before the existence check, so the question is about the file
        // really written: "vendas" with "pdf" is checked as "vendas.pdf".
        if (!extensaoPadrao.isEmpty() && QFileInfo(caminho).suffix().isEmpty())
            caminho += QLatin1Char('.') + extensaoPadrao;
        if (confirmarSobrescrever && QFileInfo::exists(caminho)
            && !PerguntarSimNao(QStringLiteral("Confirmar"),
                                QStringLiteral("O arquivo \"%1\" já existe.\r\nDeseja substituí-lo?")
                                    .arg(QFileInfo(caminho).fileName()),
                                Icone::Aviso, true))
            continue;
        return caminho;
    }
}

QString EscolherArquivoAbrir(const QString& titulo, const QString& filtro)
{
    PedidoArquivo p;
    p.salvar = false;
    p.titulo = titulo.isEmpty() ? QStringLiteral("Abrir") : titulo;
    p.filtro = filtro;
    const QString caminho = escolher(p);
    // A cancelled chooser gives an empty path, which is no file either, so one test covers both
    // cases.
    return QFileInfo(caminho).isFile() ? caminho : QString();
}

}  // namespace plat
