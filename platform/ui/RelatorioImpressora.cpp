/*
 * Prints a report on an installed queue or on a QPrinter the caller supplies. The version by name
 * checks the queue, builds the printer and hands over to the other, which does the drawing.
 */
#include "RelatorioImpressora.h"

#include "Relatorio.h"

#include <Abortar.h>

#include <QPrinter>
#include <QPrinterInfo>

namespace plat {

QStringList ImpressorasInstaladas()
{
    return QPrinterInfo::availablePrinterNames();
}

QString ImpressoraPadrao()
{
    return QPrinterInfo::defaultPrinterName();
}

void ImprimirRelatorio(const TRelatorio& r, const QString& impressora, int copias)
{
    if (impressora.trimmed().isEmpty())
        throw Erro(QStringLiteral("Nenhuma impressora foi informada para o relatório \"%1\".").arg(r.nome));
    const QPrinterInfo info = QPrinterInfo::printerInfo(impressora);
    if (info.isNull())
        throw Erro(QStringLiteral("A impressora \"%1\" não está instalada.").arg(impressora));
    QPrinter p(info, QPrinter::HighResolution);
    try {
        ImprimirRelatorio(r, p, copias);
    } catch (const Erro& e) {
        // Errors from the drawing are thrown again with the queue's name in front, since the inner
        // version does not know it.
        throw Erro(QStringLiteral("Não foi possível imprimir na impressora \"%1\": %2").arg(impressora, e.mensagem()));
    }
}

void ImprimirRelatorio(const TRelatorio& r, QPrinter& impressora, int copias)
{
    // Zero or a negative count still prints one copy.
    copias = qMax(1, copias);
    impressora.setFullPage(true);
    if (!r.nome.isEmpty())
        impressora.setDocName(r.nome);
    impressora.setCopyCount(copias);
    // Where the printer cannot make copies itself, the document is drawn once per copy.
    const int repetir = impressora.supportsMultipleCopies() ? 1 : copias;
    DesenharRelatorio(r, impressora, repetir);
    if (impressora.printerState() == QPrinter::Error || impressora.printerState() == QPrinter::Aborted)
        throw Erro(QStringLiteral("A impressão do relatório \"%1\" falhou.").arg(r.nome));
}

}  // namespace plat
