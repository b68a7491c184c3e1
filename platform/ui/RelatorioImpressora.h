#pragma once
// Printing a report on a CUPS queue chosen by name, with no print dialog.
#include <QString>
#include <QStringList>

class QPrinter;

namespace plat {

class TRelatorio;

// The installed queues and the default one (empty when there is none).
QStringList ImpressorasInstaladas();
QString ImpressoraPadrao();

// Prints `copias` copies on the queue `impressora`; the job carries the report's name. Throws
// plat::Erro naming the queue when it is not installed or the job fails.
void ImprimirRelatorio(const TRelatorio& r, const QString& impressora, int copias = 1);

// Prints on a printer already set up (its queue or output file); the page size, full-page mode,
// document name and copies are set here.
void ImprimirRelatorio(const TRelatorio& r, QPrinter& impressora, int copias = 1);

}  // namespace plat
