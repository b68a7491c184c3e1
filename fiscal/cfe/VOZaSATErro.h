#pragma once
// The error of the whole SAT layer, with the message as its only state.
#include <Abortar.h>

class EVOZaSATErro : public plat::Erro {
public:
    using plat::Erro::Erro;
};
