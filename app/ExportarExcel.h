#pragma once
// The export of a query's rows to a spreadsheet file (Office Open XML) the user chooses.
#include <QList>
#include <QString>

namespace plat {
class Consulta;
}

// How a column's values become cells. Automatico goes by each value's type: QDate, QTime, QDateTime
// and bool become texts in the Brazilian form, exact decimals and floats become number cells, the
// rest texts. The query reads numeric columns as text (to keep them exact), so a numeric column is
// exported as numbers only when its description says Numero.
enum class TipoColunaExportacao { Automatico, Texto, Numero, Data, Hora, DataHora, Logico };

// What a grid would know of a field besides its value.
struct TColunaExportacao {
    QString campo;       // the query's field name (compared without case)
    QString rotulo;      // header text; blank = the field name
    bool visivel = true;
    QString formato;     // number format of number cells ("#,##0.00"); blank = "#0.000"
    TipoColunaExportacao tipo = TipoColunaExportacao::Automatico;
};

// The save filter of the chooser.
inline const QString kFiltroPlanilha = QStringLiteral("Planilha OpenXML (XLSX)|*.xlsx");

// Does nothing when the query has no rows. Otherwise asks for the file (filter kFiltroPlanilha,
// extension "xlsx", confirming before overwriting; cancelling ends silently) and writes it with
// GravarPlanilhaXLSX. A file that cannot be written throws plat::Erro.
void ExportarExcel(plat::Consulta& consulta, bool somenteVisiveis, const QList<TColunaExportacao>& colunas = {});

// One sheet "Planilha 1": a header row (Tahoma 10 bold, left-aligned) and one row per record
// (Tahoma 10), with the visible fields when somenteVisiveis, else all, in field order. Nulls are
// empty texts, dates "dd/mm/yyyy", times "hh:mm:ss", date-times "dd/mm/yyyy hh:mm:ss", booleans
// "VERDADEIRO"/"FALSO". Saved atomically: a failed write leaves an existing file as it was. The
// query is left on the row it stood on.
void GravarPlanilhaXLSX(plat::Consulta& consulta, bool somenteVisiveis, const QList<TColunaExportacao>& colunas,
                        const QString& caminho);
