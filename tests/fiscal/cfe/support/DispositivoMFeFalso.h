#pragma once
// The MF-e behind the fake Integrador: the fake SAT device library, loaded with dlopen, whose entry
// point named by the request's method (AtivarMFe is AtivarSAT, ConsultarMFe ConsultarSAT, ...) is
// called with the request's parameters in the entry point's order. Text goes to the device as UTF-8
// and its answer is read as UTF-8 (the fake device's default messages).
#include <IntegradorFalsoTeste.h>

#include <QString>

class TDispositivoMFeFalso {
public:
    // Throws std::runtime_error when the library does not load.
    explicit TDispositivoMFeFalso(const QString& biblioteca);
    ~TDispositivoMFeFalso();
    TDispositivoMFeFalso(const TDispositivoMFeFalso&) = delete;
    TDispositivoMFeFalso& operator=(const TDispositivoMFeFalso&) = delete;

    // The device's answer to a request; a method it does not know answers "" (nothing to put in
    // retorno), a null reply too.
    QString Responder(const TPedidoIntegradorTeste& pedido) const;
    // The entry point a method reaches; empty for a method the MF-e does not have.
    static QString PontoDeEntrada(const QString& metodo);

private:
    void* m_biblioteca = nullptr;
};
