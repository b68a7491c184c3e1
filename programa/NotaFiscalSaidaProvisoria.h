#pragma once
// The outgoing-invoice screen's stand-in: its authorisation, then the one thing of the screen already
// written, the printout of an XML file chosen by the user, previewed (and printed from the preview):
// the DANFE of an NF-e in the layout asked for, the printout of a processed event or of a number voiding.
#include "FormulariosProvisorios.h"

namespace programa {

// "Imprimir DANFE de um XML?" after the checks; Yes asks for the file and previews its printout (a
// note's after its layout is chosen), No shows the notice of a module not written yet. A file that
// cannot be read as what it looks like says so and prints nothing.
void AbrirNotaFiscalSaidaProvisoria(QWidget* dono, const QVariantList& argumentos, const QList<TVerificacao>& verificacoes);

}  // namespace programa
