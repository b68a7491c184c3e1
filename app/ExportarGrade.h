#pragma once
// The export of a list's grid, all rows as shown, to a file whose lower-cased extension picks the
// format: ".xls" a SpreadsheetML 2003 workbook, ".xml" rows of fields, ".txt" tab-separated text,
// ".html" a table. Any other extension writes nothing.
#include <QList>
#include <QString>
#include <QStringList>

namespace apoio {
class TModeloGrade;
}

enum class TFormatoExportacao { Nenhum, Planilha, Xml, Texto, Html };

TFormatoExportacao FormatoExportacao(const QString& caminho);

// The save filter of the lists' "Exportar".
inline const QString kFiltroExportarGrade =
    QStringLiteral("Excel (*.xls) |*.xls|XML (*.xml) |*.xml|Arquivo Texto (*.txt) |*.txt|Página Web (*.html)|*.html");

// One cell as the grid shows it; `numero` cells are written as numbers where the format has them,
// with the text `valor` ("1234.50") beside the shown text.
struct TCelulaExportacao {
    QString texto;
    QString valor;
    bool numero = false;
};

// Writes the header and rows; false, and nothing written, for an extension of no format. Saved
// atomically; a file that cannot be written throws plat::Erro.
bool GravarGrade(const QStringList& cabecalhos, const QList<QList<TCelulaExportacao>>& linhas, const QString& caminho);
// The grid's visible columns under their captions, every row read.
bool GravarGrade(const apoio::TModeloGrade& grade, const QString& caminho);

// A list's "Exportar": asks for the file (save chooser titled `titulo`, default extension "xls"),
// writes the grid and opens the file with the desktop's opener. Cancelling, or an extension of no
// format, ends without writing or opening anything.
void ExportarGradeLista(const apoio::TModeloGrade& grade, const QString& titulo);
