#pragma once
// The input box on the screen, shown through the modal seam (so a test without a responder meets
// the strict mode rather than a box nobody answers).
#include <EntradaTexto.h>

namespace plat {

class TCaixaEntrada : public IRespondedorEntradas {
public:
    bool responder(EntradaTexto& e) override;
};

}  // namespace plat
