#pragma once
// The message boxes on the screen.
#include <Mensagens.h>

namespace plat {

class TCaixaMensagem : public IRespondedorMensagens {
public:
    Resposta responder(const Mensagem& m) override;
};

}  // namespace plat
