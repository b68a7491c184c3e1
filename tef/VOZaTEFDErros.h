#pragma once
// Errors of the card-payment layer. Callers tell failures apart by class: EVOZaTEFDECF is the one the
// printing loops catch to offer a retry, EVOZaTEFDGPNaoResponde the one that starts the manager.
#include <Abortar.h>

class EVOZaTEFDErro : public plat::Erro {
public:
    using plat::Erro::Erro;
};

// The payment manager did not acknowledge the request.
class EVOZaTEFDGPNaoResponde : public EVOZaTEFDErro {
public:
    using EVOZaTEFDErro::EVOZaTEFDErro;
};

class EVOZaTEFDGPNaoInicializado : public EVOZaTEFDErro {
public:
    using EVOZaTEFDErro::EVOZaTEFDErro;
};

// The status file does not belong to the request (or could not be taken).
class EVOZaTEFDSTSInvalido : public EVOZaTEFDErro {
public:
    using EVOZaTEFDErro::EVOZaTEFDErro;
};

// An exchange file cannot be read, written, deleted or moved.
class EVOZaTEFDArquivo : public EVOZaTEFDErro {
public:
    using EVOZaTEFDErro::EVOZaTEFDErro;
};

// An exchange file above the size or line limit of the layout: it is never loaded.
class EVOZaTEFDArquivoExcessivo : public EVOZaTEFDArquivo {
public:
    using EVOZaTEFDArquivo::EVOZaTEFDArquivo;
};

// A fiscal-printer step of the host failed.
class EVOZaTEFDECF : public EVOZaTEFDErro {
public:
    using EVOZaTEFDErro::EVOZaTEFDErro;
};
