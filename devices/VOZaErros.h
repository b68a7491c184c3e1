#pragma once
// Errors of the device layer. Every one carries its Portuguese message; the device's log writes the
// class name before it.
#include <Abortar.h>
#include <QString>
#include <exception>

// A refusal of the port itself ("Porta não definida", a setter out of range, a printer not found ...).
class EVOZaDevice : public plat::Erro {
public:
    using plat::Erro::Erro;
};

// An error of the communication layer (serial line or TCP socket). Codigo is the system's error
// number, or one of the codes below.
class EVOZaComunicacao : public plat::Erro {
public:
    static constexpr int CodigoTempoEsgotado = -1;  // nothing (or not enough) arrived in time
    static constexpr int CodigoNaoConectado = -2;   // the line or socket is not open
    static constexpr int CodigoExcesso = -3;        // more arrived than the read allows

    EVOZaComunicacao(const QString& mensagem, int codigo) : plat::Erro(mensagem), Codigo(codigo) {}
    int Codigo = 0;
    bool TempoEsgotado() const { return Codigo == CodigoTempoEsgotado; }
};

class EVOZaSerial : public EVOZaComunicacao {
public:
    EVOZaSerial(const QString& mensagem, int codigo, bool naoEncontrada = false)
        : EVOZaComunicacao(mensagem, codigo), NaoEncontrada(naoEncontrada) {}
    // The system reports the port as absent (no such device), as opposed to busy or refused.
    bool NaoEncontrada = false;
};

class EVOZaSocket : public EVOZaComunicacao {
public:
    using EVOZaComunicacao::EVOZaComunicacao;
};

// A file or parallel port that cannot be opened or written.
class EVOZaArquivo : public plat::Erro {
public:
    using plat::Erro::Erro;
};

// The class name of an error as the logs write it ("EVOZaDevice", "std::runtime_error" ...).
QString VOZaNomeClasseErro(const std::exception& e);
