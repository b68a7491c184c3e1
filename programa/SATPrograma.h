#pragma once
// The SAT as the program wires it: the real SAT component behind the utilities menu's SAT interface,
// and the start-up links of the card-payment messages and of the NFC-e set-up's Integrador.
#include <ConsultaSAT.h>

#include <memory>

class TVOZaSAT;

namespace programa {

// The utilities menu's SAT over the real component. The device settings are the terminal's SAT
// settings (ConfigSAT), read when the component is started, whatever the menu wrote into the
// interface's fields: the library, the layout version, the software house's CNPJ, the network and
// the two secrets (asked for at each command, never kept); an MF-e terminal goes through the run's
// Integrador. The menu's own choices (the log file, UTF-8, the CF-e's indentation) are taken as
// written. Session numbers come from the terminals' shared cycle.
class TVOZaSATPrograma : public IVOZaSAT {
public:
    TVOZaSATPrograma();
    ~TVOZaSATPrograma() override;

    void DesInicializar() override;
    void Inicializar() override;
    void InicializaCFe() override;
    void ConsultarSAT() override;

    TVOZaSAT& Componente() const { return *m_sat; }

private:
    std::unique_ptr<TVOZaSAT> m_sat;
};

// At start, once the SAT settings are loaded: the validator key the installation seeds its companies
// with (the schema updater's setting) becomes the card-payment messages' seeded key, and the NFC-e
// set-up's shared Integrador draws its session numbers from the terminals' shared cycle.
void IniciarSATPrograma();

}  // namespace programa
