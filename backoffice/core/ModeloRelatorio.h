#pragma once
// A list report described as data: a title and lines under it, columns bound to the query's fields,
// an optional group with its header and footer sums, a closing line with the report's sums, page
// numbers. The report forms fill one from their query and hand it to the preview, the printer or a
// PDF file.
#include <Relatorio.h>

#include <QList>
#include <QString>
#include <QStringList>

namespace plat {
class Consulta;
}

namespace relatorios {

struct TColunaModelo {
    QString titulo;
    QString campo;        // the query's field; empty with `texto` set
    double largura = 0;   // mm; 0 shares what the others leave
    int casas = -1;       // decimal places of numbers; -1 as the value comes
    bool soma = false;    // summed in the group footer and the closing line
    bool somaGrupo = false;  // with soma: summed in the group footer only (a share within the group)
    plat::TAlinhamento alinhamento = plat::TAlinhamento::Esquerda;
    QString texto;        // a fixed text with [field] placeholders in place of the field
};

// A column bound to a field; with `casas` a number aligned right.
TColunaModelo Coluna(const char* titulo, const char* campo, double largura = 0, int casas = -1, bool soma = false);

struct TModeloRelatorio {
    QString titulo;
    QStringList subtitulos;       // lines under the title, with [variable] placeholders
    QList<TColunaModelo> colunas;
    QString grupo;                // field whose runs form groups; empty: none
    QString cabecalhoGrupo;       // text of the group header, with placeholders
    QString rodapeGrupo;          // caption of the group footer's sums; empty: no footer
    bool contarGrupo = false;     // the group footer shows the row count too
    QString rodape;               // caption of the closing sums; empty: none
    bool contarTotal = false;     // the closing line shows the row count
    QString rotuloContagem = QStringLiteral("QUANTIDADE");
    QString paginas = QStringLiteral("Página [PAGINA] de [PAGINAS]");  // empty: no page footer
    plat::TPaginaRelatorio pagina = plat::TPaginaRelatorio::A4();
    double tamanhoFonte = 8;
};

// The report: the template's bands and one record per row of the open query (its fields by name).
plat::TRelatorio MontarRelatorio(const TModeloRelatorio& modelo, plat::Consulta& consulta,
                                 const QVariantMap& variaveis = {});

// The template's bands alone, without records.
plat::TRelatorio MontarModelo(const TModeloRelatorio& modelo, const QVariantMap& variaveis = {});

// The rows of the open query as report records.
void CopiarRegistros(plat::Consulta& consulta, plat::TRelatorio& r);

}  // namespace relatorios
