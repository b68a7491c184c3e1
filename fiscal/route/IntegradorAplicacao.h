#pragma once
// The MF-e Integrador shared by the whole run: every NFC-e component of a "CE" terminal is linked to
// it, so it lives as long as the program, beyond every component linked to it. Its exchange folders
// and time-out are set by the component's set-up.
#include <VOZaDFe.h>

#include <QString>
#include <memory>

struct TIntegradorAplicacao {
    TVOZaIntegradorBase* Integrador() const { return m_integrador.get(); }
    // Replaces the Integrador (the program installs the real exchange); null puts the stand-in back.
    void Definir(std::unique_ptr<TVOZaIntegradorBase> integrador);

    QString PastaInput;
    QString PastaOutput;
    int TimeOutSegundos = 0;

private:
    friend TIntegradorAplicacao& IntegradorAplicacao();
    TIntegradorAplicacao();
    std::unique_ptr<TVOZaIntegradorBase> m_integrador;
};

TIntegradorAplicacao& IntegradorAplicacao();
