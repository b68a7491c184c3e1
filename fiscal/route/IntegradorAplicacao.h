#pragma once
// The MF-e Integrador shared by the whole run: every NFC-e component of a "CE" terminal is linked to
// it, so it lives as long as the program, beyond every component linked to it. Its exchange folders
// and time-out are set by the component's set-up and reach the exchange each time it is handed out.
#include <VOZaDFe.h>

#include <QString>
#include <memory>

class TVOZaIntegrador;

struct TIntegradorAplicacao {
    // The exchange through the Integrador's folders, with the folders and time-out below.
    TVOZaIntegradorBase* Integrador();
    // The real exchange (null while a stand-in is installed).
    TVOZaIntegrador* Real() const { return m_real; }
    // Installs a stand-in for tests; null puts the real exchange back.
    void Definir(std::unique_ptr<TVOZaIntegradorBase> integrador);

    // Empty folders keep the exchange's defaults; a time-out of 0 or less keeps its own.
    QString PastaInput;
    QString PastaOutput;
    int TimeOutSegundos = 0;

private:
    friend TIntegradorAplicacao& IntegradorAplicacao();
    TIntegradorAplicacao();
    ~TIntegradorAplicacao();
    std::unique_ptr<TVOZaIntegradorBase> m_integrador;
    TVOZaIntegrador* m_real = nullptr;
};

TIntegradorAplicacao& IntegradorAplicacao();
