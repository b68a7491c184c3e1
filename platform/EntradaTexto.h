#pragma once
// The one-line input box ("InputBox"): a caption, a prompt and a pre-filled answer. Every such box of
// the program goes through here, so a test can install a responder that reads the caption and the
// prompt and types the answer.
#include <QString>

namespace plat {

struct EntradaTexto {
    QString legenda;  // caption
    QString prompt;   // the line above the field
    QString valor;    // pre-filled; the responder leaves the answer here
    bool senha = false;  // a password: the box hides what is typed
};

class IRespondedorEntradas {
public:
    virtual ~IRespondedorEntradas() = default;
    // True when confirmed (the answer in e.valor); false when cancelled.
    virtual bool responder(EntradaTexto& e) = 0;
};

// Installs a responder; nullptr restores the real box. Returns the previous one.
IRespondedorEntradas* definirRespondedorEntradas(IRespondedorEntradas* r);
// The real box, installed by the application object of a program with a screen. Without one the box
// is written to the error output and answered with its pre-filled value.
void definirApresentadorEntradas(IRespondedorEntradas* a);

// The answer typed; the pre-filled value when the box is cancelled.
QString CaixaEntrada(const QString& legenda, const QString& prompt, const QString& padrao);
// A password, typed unseen; empty when the box is cancelled.
QString CaixaEntradaSenha(const QString& legenda, const QString& prompt);

}  // namespace plat
