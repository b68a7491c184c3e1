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

// What came from outside and is refused whole: nothing of it reaches a sale or a voucher, and an
// answer file of it is set aside in its folder.
class EVOZaTEFDRecusado : public EVOZaTEFDErro {
public:
    using EVOZaTEFDErro::EVOZaTEFDErro;
};

// A count of an answer (instalments, voucher lines) beyond what its field can hold; Campo is the
// field's key as the answer writes it ("018-000").
class EVOZaTEFDForaDoLimite : public EVOZaTEFDRecusado {
public:
    EVOZaTEFDForaDoLimite(const QString& ACampo, const QString& AMensagem)
        : EVOZaTEFDRecusado(AMensagem), m_campo(ACampo)
    {
    }
    QString Campo() const { return m_campo; }

private:
    QString m_campo;
};

// A symbolic link where an exchange file is written or read: whoever planted it chose what would be
// overwritten or read as an answer.
class EVOZaTEFDArquivoLink : public EVOZaTEFDRecusado {
public:
    using EVOZaTEFDRecusado::EVOZaTEFDRecusado;
};

// A fiscal-printer step of the host failed.
class EVOZaTEFDECF : public EVOZaTEFDErro {
public:
    using EVOZaTEFDErro::EVOZaTEFDErro;
};
