#pragma once
// The catalogue of the touch screens (the touch counter, the touch item insertion and its split-item
// composer): the company's categories with active products, the product query with its variable
// filter line, and the company's add-ons. Each screen keeps its own tiles and selection.
#include "BuscaProduto.h"
#include "frmObservacaoTouch.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace plat {
class Consulta;
}

namespace catalogotouch {

struct TCategoria {
    int id_categoria = 0;
    QString descricao;
    bool b_exibir_icone = false;
    QString arquivo_img;
    int nro_produtos = 0;
};

struct TProduto : buscaproduto::TProdutoBusca {
    QString arquivo_img;
    // The company's bare size names (empty when it has none), as the split composer shows them.
    QString nome_tam_p, nome_tam_m, nome_tam_g, nome_tam_gg, nome_tam_extra;
};

// The company's active categories that have an active product, most products first.
QList<TCategoria> LerCategorias(int emp);

// The product query as lines (the company bound as :id_empresa, the sale as :id_venda): active products
// available for sale, with their unit and the company's size names, both optional. A size without a
// name leaves the plain description. The caller appends its filter line after the last.
QStringList LinhasBuscaItem();
// The filter line of a category (:id_categoria) and of a typed code or GTIN (:cod_ref).
QString FiltroCategoria();
QString FiltroCodigo();

// One row of the product query.
TProduto LerProduto(const plat::Consulta& q);

// A picture named without its folder lies in the program folder, whatever the working folder is.
QString CaminhoImagem(const QString& arquivo);

// The caption of a touch screen when the main window is the program's ("KESTRUNOVA…"): the company's
// trade name, telephones and site, or the maker's line when the company has no trade name. Nothing
// with another main window: the screen keeps its design caption.
std::optional<QString> LegendaTouch();

// The company's active add-ons, in their order.
QList<TOpcional> LerOpcionais(int emp);

}  // namespace catalogotouch
