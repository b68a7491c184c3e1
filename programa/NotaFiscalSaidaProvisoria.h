#pragma once
// The outgoing-invoice screen's stand-in: its authorisation, then the one thing of the screen already
// written, the A4 DANFE of an NF-e file chosen by the user, previewed (and printed from the preview).
#include "FormulariosProvisorios.h"

namespace programa {

// "Imprimir DANFE de um XML?" after the checks; Yes asks for the file and previews its DANFE, No shows
// the notice of a module not written yet. A file that is no NF-e says so and prints nothing.
void AbrirNotaFiscalSaidaProvisoria(QWidget* dono, const QVariantList& argumentos, const QList<TVerificacao>& verificacoes);

}  // namespace programa
