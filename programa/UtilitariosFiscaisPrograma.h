#pragma once
// The fiscal utilities as the program wires them: the fiscal sales list and the reprint-and-cancel
// list behind the PDV's shortcuts, the table utilities and the ribbon, and the resend of the NFC-e
// issued in contingency behind the cash closing.
#include <QString>

#include <memory>

class QWidget;

namespace programa {

void AbrirConsVendaSAT(QWidget* owner);
void AbrirReimpressaoCupom(QWidget* owner, const QString& Modo);

// Installs every door above while it lives; the stand-ins come back with its end.
class TUtilitariosFiscaisLigados {
public:
    TUtilitariosFiscaisLigados();
    ~TUtilitariosFiscaisLigados();

private:
    struct Ligacoes;
    std::unique_ptr<Ligacoes> d;
};

}  // namespace programa
