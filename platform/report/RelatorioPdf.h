#pragma once
// A report as a PDF document.
#include <QByteArray>
#include <QString>

namespace plat {

class TRelatorio;

// The PDF bytes of the report (for an attachment or a file), by the layer's own writer
// (EscritorPdf.h), or by Qt's PDF engine where that writer cannot draw the report as Qt would.
QByteArray RelatorioParaPdf(const TRelatorio& r);

// The report by Qt's PDF engine alone (QPdfWriter at 600 dpi).
QByteArray RelatorioParaPdfQt(const TRelatorio& r);

// Writes the report's PDF to `arquivo`, replacing it only once the whole document is written.
// Throws plat::Erro naming the file when it cannot be written.
void SalvarRelatorioPdf(const TRelatorio& r, const QString& arquivo);

}  // namespace plat
