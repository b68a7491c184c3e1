#pragma once
// A report as a PDF document.
#include <QByteArray>
#include <QString>

namespace plat {

class TRelatorio;

// The PDF bytes of the report (for an attachment or a file).
QByteArray RelatorioParaPdf(const TRelatorio& r);

// Writes the report's PDF to `arquivo`, replacing it only once the whole document is written.
// Throws plat::Erro naming the file when it cannot be written.
void SalvarRelatorioPdf(const TRelatorio& r, const QString& arquivo);

}  // namespace plat
