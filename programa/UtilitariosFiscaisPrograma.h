#pragma once
// The fiscal utilities as the program opens them: the fiscal sales list and the reprint-and-cancel
// list, behind the ribbon, the table utilities and the PDV's shortcuts (Telas.h installs those).
#include <QString>

class QWidget;

namespace programa {

void AbrirConsVendaSAT(QWidget* owner);
void AbrirReimpressaoCupom(QWidget* owner, const QString& Modo);

}  // namespace programa
