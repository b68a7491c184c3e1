#pragma once
// The exception of the whole fiscal layer, with the message as its only state.
#include <Abortar.h>

class EVOZaDFeException : public plat::Erro {
public:
    using plat::Erro::Erro;
};

// A certificate without a private key.
class EVOZaDFeExceptionNoPrivateKey : public EVOZaDFeException {
public:
    using EVOZaDFeException::EVOZaDFeException;
};

// Errors of the NF-e component and its notes.
class ZIZOrUDiZavirevir : public EVOZaDFeException {
public:
    using EVOZaDFeException::EVOZaDFeException;
};
