#pragma once
// The file choosers (save and open). Every file dialog of the program goes through here, so a test
// can answer it with a handler function instead of a window.
#include <QString>
#include <functional>

namespace plat {

struct PedidoArquivo {
    bool salvar = true;                 // a save chooser (else an open chooser)
    QString titulo;
    QString filtro;                     // "Caption|*.ext;*.ext2|Other caption|*.x"
    QString extensaoPadrao;             // without the point; added to a name typed without one
    bool confirmarSobrescrever = false; // save only: ask before replacing an existing file
    QString nomeProposto;               // save only: the file name offered at first
};

// Answers a chooser instead of the window: the chosen path, or an empty text for "cancelled".
using ManipuladorArquivo = std::function<QString(const PedidoArquivo&)>;

// Installs the handler (an empty function restores the window); returns the previous one.
ManipuladorArquivo DefinirManipuladorArquivo(ManipuladorArquivo m);

// The path the user chose to save to; empty when cancelled. A name without an extension gets the
// default one. With confirmarSobrescrever an existing file is only taken after a Yes to the
// question (through the message seam); a No asks for the file again.
QString EscolherArquivoSalvar(const QString& titulo, const QString& filtro, const QString& extensaoPadrao,
                              bool confirmarSobrescrever, const QString& nomeProposto = {});
// An existing file the user chose to open; empty when cancelled (or the answer names no file).
QString EscolherArquivoAbrir(const QString& titulo, const QString& filtro);

// The filter text in the chooser's own form: "Caption (*.ext *.ext2)" per pair, ";;" between them.
QString FiltroParaQt(const QString& filtro);

}  // namespace plat
