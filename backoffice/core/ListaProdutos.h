#pragma once
// The product list's query: the company's products (":id_empresa") with category, unit, status and
// type, by code; with the search, those whose description or code, in capitals, is like the bound
// pattern ":p" in capitals.
#include <QString>
#include <QStringList>

namespace produto {

// The SELECT without WHERE.
QString SelectListaProdutos();
// The search line put at the list's search position.
QString FiltroBuscaProdutos();
// The lines of the list's query: SELECT, the company, the search line (empty without a search), the
// ordering.
QStringList LinhasListaProdutos(bool busca);

}  // namespace produto
