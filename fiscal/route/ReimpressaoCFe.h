#pragma once
// A CF-e receipt printed again from its filed document, or made into a PDF: the report receipt on a
// roll of 280 with the printer dialog and the preview.
#include <QString>

// With caminho_pdf the receipt is written to that file; true when the file then exists. Throws what
// the component and the receipt throw.
bool ReimprimirCFe(const QString& arquivo_cfe, const QString& caminho_pdf = QString());
