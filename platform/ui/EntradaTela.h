#pragma once
// The application's input filter of a program with windows: restaurarFoco raises and activates the
// active window (or the first visible one) after another program took the front.
#include <EntradaUsuario.h>

namespace plat {

class EntradaTela : public EntradaAplicacao {
public:
    void restaurarFoco() override;
};

}  // namespace plat
