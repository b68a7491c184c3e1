#pragma once
// One line of an outgoing note: the product with its fiscal presets, quantity, price, discount or
// expenses, the tax codes and the bases and taxes it computes after every change of a field. It also
// runs hidden (created, given its values through Definir, recalculated and saved), as the budget
// import uses it.
#include "ModeloLinhaNotaSaida.h"

#include <QHash>
#include <QVariant>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TEdicaoNumero;

class TfrmDetalheNotaSaidaItem : public TfrmModeloLinhaNotaSaida {
    Q_OBJECT
public:
    // id_tabela: the line number, 0 for a new line.
    TfrmDetalheNotaSaidaItem(QWidget* sender, int id_nota, int id_tabela);

    // The note's context, read once.
    int regime_empresa = 0;
    QString cfop_nota;
    int finalidade_nota = 0;
    bool mesma_uf_cliente = false;
    bool flag_calculando = false;

    // Sets a column as the user's typing does: its rule (product, code lookups), then the recalculation.
    void Definir(const QString& coluna, const QVariant& valor);
    QVariant Valor(const QString& coluna) const;
    // The calculated-fields handler: runs after every change of a field.
    void qrCadastroCalcFields();

    // The product's rule; the code lookups; the CFOP's rule.
    void qrCadastroid_materialChange();
    void CodigoMudou(const QString& coluna);
    void qrCadastrocfopChange();

    void btBuscaProdutoClick();
    void Buscar(const QString& coluna);

    QLineEdit* Edit(const QString& coluna) const { return m_edits.value(coluna); }

    QLineEdit* edProduto;
    QPushButton* btBuscaProduto;
    QLineEdit* edDescricaoProduto;
    QLineEdit* edCodigoProduto;
    QLineEdit* edEstoque;
    QLineEdit* edSubtotal;
    QLineEdit* edDescontoPerc;
    QCheckBox* ckEfetuarCalculos;
    QHash<QString, QLineEdit*> descricoes;  // by code column

protected:
    void NovoRegistro() override;
    void AntesSalvar() override;
    void AntesGravar() override;

private:
    void LerContexto(int id_nota);
    void CampoMudou(const QString& coluna);
    void MostrarDescricoes();
    // The product's description, code and stock of a line read back.
    void MostrarProduto();
    void Aplicar();
    QLineEdit* Numero(class TGradeCampos& g, const QString& rotulo, const char* nome, const QString& coluna, int casas,
                      bool somenteLeitura = false);

    QHash<QString, QLineEdit*> m_edits;
    QHash<QString, QVariant> m_vistos;
    plat::Decimal m_subtotal, m_descontoPerc;
};
