#pragma once
// The touch dialog in which a waiter builds one order of an open table or tab sale: products from
// category and product tiles or by code (with a quantity prefix, or a scale label), with size,
// quantity, add-ons and a note; split items come from the touch composer. Nothing is written here:
// confirmed (Tag 1), the caller posts cdsItensInseridos in `item` order with the add-ons of each line.
#include "CatalogoTouch.h"
#include "VendaTouch.h"

#include <Decimal.h>
#include <Modal.h>

#include <QList>
#include <QString>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class TPainelTouch;
class TVOZaBAL;
class TfrmVendaItemFracionadoTouch;

namespace vendatouch {

// What the code field holds: a product code with its quantity, a scale label, or nothing readable.
struct TCodigoDigitado {
    bool valido = false;
    bool etiqueta = false;
    QString codigo;
    plat::Decimal quantidade{1};
};
// "3*1001" is 3 of code 1001 ("1,5*1001" 1,5); a quantity that does not read, or a label whose parts
// are not digits, is invalid. A text of the label's length starting with its digit is a label.
TCodigoDigitado LerCodigoDigitado(const QString& texto, int largura_cod_barras, int largura_cod_barras_produto,
                                  int cod_barras_digito_1);

// The quantity limits of a line and of a unit price.
bool QuantidadeValida(const std::optional<plat::Decimal>& q);
bool ValorUnitarioValido(const std::optional<plat::Decimal>& v);

}  // namespace vendatouch

class TfrmVendaTouchInsercao : public plat::TDialogo {
    Q_OBJECT
public:
    TfrmVendaTouchInsercao(QWidget* sender, int id_venda, int id_garcom);
    ~TfrmVendaTouchInsercao() override;

    int id_venda = 0;
    int id_garcom = 0;
    QString tipo_venda;  // "M" or "C", upper-cased
    QString local;       // the table's description, or "COMANDA n"
    QString nome_garcom;
    int largura_cod_barras = 0;
    int largura_cod_barras_produto = 0;
    int cod_barras_digito_1 = 0;
    bool bUtilizaBalanca = false;
    int iTimeOutBalanca = 0;
    bool bFracionadoMaiorValor = false;
    bool bExige70pc = false;
    bool bEexige70pcFracionadoCatDiff = false;
    bool b_habilitar_quantidade = true;
    TVOZaBAL* VOZaBAL1 = nullptr;

    // The order.
    QList<vendatouch::TItemInserido> cdsItensInseridos;
    QList<vendatouch::TOpcionalInserido> cdsOpcionaisInseridos;
    int item_atual = 1;
    plat::Decimal valor_total_itens() const;
    QList<vendatouch::TOpcionalInserido> OpcionaisDoItem(int item) const;

    // The catalogue.
    QList<catalogotouch::TCategoria> qrCategoria;
    int iCategoriaAtual = -1;
    std::optional<QList<catalogotouch::TProduto>> qrBuscaItem;
    int iProdutoAtual = -1;
    catalogotouch::TProduto* ProdutoAtual();
    struct TOpcionalMarcavel {
        TOpcional opcional;
        bool flag_selecionado = false;
    };
    QList<TOpcionalMarcavel> cdsOpcional;
    plat::Decimal total_opcionais;
    // quantidade × the marked add-ons, and the line's total, of the current product.
    plat::Decimal ValorAcrescimoAtual() const;
    plat::Decimal ValorTotalAtual() const;

    QLabel* lbLocal = nullptr;
    QLabel* lbGarcom = nullptr;
    QLabel* lbProdutosLocalizados = nullptr;
    QLabel* lbTotalParcial = nullptr;
    QLabel* lbAcrescimo = nullptr;
    QLabel* lbTotalItem = nullptr;
    QLineEdit* edCodigo = nullptr;
    QLineEdit* edQuantidade = nullptr;
    QLineEdit* edValorUnit = nullptr;
    QPlainTextEdit* mmObservacao = nullptr;
    QPushButton* btAdicionar = nullptr;
    QTableWidget* grdItens = nullptr;
    QList<TPainelTouch*> paineisCategoria;
    QList<TPainelTouch*> paineisProduto;
    QList<QPushButton*> paineisOpcional;

    // Handlers, callable by tests.
    void SelecionarCategoria(int linha);
    void SelecionarProduto(int linha);
    void btBuscarClick();
    // "+", "-", "1/2", "1/3", "1/4".
    void BotaoQuantidade(const QString& botao);
    // A quantity typed or set: the 70 % rule, then the line's values.
    void DefinirQuantidade(const plat::Decimal& quantidade);
    void TocarOpcional(int linha);
    void btAdicionarClick();
    void InsereItem(int item, int id_material, int cod_impressora, const QString& descricao,
                    const QString& cod_referencia, const QString& observacao, const QString& tamanho,
                    const QString& tamanho_descricao, const plat::Decimal& quantidade,
                    const plat::Decimal& valor_unitario, const plat::Decimal& valor_total,
                    const plat::Decimal& valor_acrescimo, bool b_venda_tamanho, int item_fracionado,
                    int id_categoria, bool b_exige_70pc_valor_unit);
    // "Inserir Fracionado": the composer, then its parts as lines of one split item.
    void btFracionadoClick();
    void InserirFracionado(const TfrmVendaItemFracionadoTouch& composer);
    // The remove button of a line (by its `item`), after the question.
    void ExcluirItem(int item);
    void btConfirmarClick();
    void btCancelarClick();

    // The keyboards: a key's caption ("7", ",", "Q", "Ç", "⬅ BACKSPACE", "LIMPAR") into the focused field.
    void Teclar(const QString& legenda);

    void FormShow() override;

private:
    void montarTela();
    void abrirBuscaItem(const QString& filtro, const QString& parametro, const QVariant& valor);
    void desmarcarOpcionais();
    void mostrarProduto();
    void mostrarPaineis();
    void mostrarItens();
    void recalcularItemAtual();
    [[noreturn]] void recusar(const QString& texto, QWidget* foco = nullptr);

    QStringList m_sql;
    bool m_mostrando = false;
};
