#pragma once
// The stock reports: their list, the query of each (fixed fragments, every value bound) and their
// templates.
#include "ModeloRelatorio.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace plat {
class Consulta;
class TRelatorio;
}  // namespace plat

namespace relatorios {

const QStringList& RelatoriosEstoque();
// "Nenhum", "Produto", "Insumo", ... as the list "Tipo de Produto" shows them.
const QStringList& TiposProdutoRelatorio();
// The letter of `materiais.tipo` a choice of TiposProdutoRelatorio stands for; empty for "Nenhum".
QString LetraTipoProduto(int indice);

struct TFiltroRelatorioEstoque {
    int empresa = 0;
    QDate inicio;
    QDate fim;
    int categoria = 0;       // 0: all
    QString tipoProduto;     // a letter, empty: all
    QString tipoMovimento;   // "E", "S", empty: all
    int fornecedor = 0;      // 0: all
};

void MontarConsultaEstoque(int indice, const TFiltroRelatorioEstoque& f, plat::Consulta& q);
TModeloRelatorio ModeloRelatorioEstoque(int indice, const TFiltroRelatorioEstoque& f);
plat::TRelatorio RelatorioEstoque(int indice, const TFiltroRelatorioEstoque& f, plat::Consulta& q);

}  // namespace relatorios
