#pragma once
// The window in which the user picks a certificate of a store. The fiscal layer has no widgets: the
// program installs the dialog at start-up, tests a fake.
#include <QString>

#include <memory>

class TListaCertificados;

class TDFeSeletorCertificado {
public:
    virtual ~TDFeSeletorCertificado() = default;
    // The index of the certificate picked in `lista`, or -1 when the user cancelled.
    virtual int Selecionar(const QString& titulo, const QString& texto, const TListaCertificados& lista) = 0;

    // None installed: nothing can be picked, as when the user cancels.
    static void Instalar(std::shared_ptr<TDFeSeletorCertificado> seletor);
    static std::shared_ptr<TDFeSeletorCertificado> Instalado();
};
