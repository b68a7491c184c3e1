#pragma once
// The product picker ("Pesquisa Produto"): the record picker over the caller's query, with a button
// that registers a new product (the rows are not read again afterwards).
#include <frmBuscaRegistro.h>

class QPushButton;

class TfrmBuscaProdutos : public TfrmBuscaRegistro {
    Q_OBJECT
public:
    TfrmBuscaProdutos(QWidget* sender, const QString& sql_consulta, const QList<int>& campos_visiveis_grid,
                      const QStringList& descricao_campos, int indice_campo_retorno, int indice_padrao_filtro,
                      const QString& filtro_where, int largura_janela, int altura_janela);

    QPushButton* btCadastraProduto;
    void btCadastraProdutoClick();
};
