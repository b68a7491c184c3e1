#pragma once
// The tab desk ("JUNÇÃO DE COMANDAS"): the cashier types a tab number and sees its consumption, adds
// products through the touch insertion, transfers or cancels items, prints a partial bill and closes
// the tab; further tab numbers show their lines in the same list, and saving merges those tabs into
// the first one. The list is a copy of the lines as loaded: every write re-checks the sales under
// their locks and the desk reads the main tab again afterwards.
#include <Decimal.h>
#include <Modal.h>

#include <QList>
#include <QString>
#include <QVariant>

class QAction;
class QLabel;
class QLineEdit;
class QTreeWidget;

namespace plat {
class Conexao;
}

namespace juncaocomanda {

// One line of a loaded tab (a row of the tab query).
struct TItemComanda {
    int id_empresa = 0;
    int id_venda = 0;
    plat::Decimal valor_venda;
    QString tipo_venda;
    int numero_comanda = 0;
    int nro_venda = 0;
    int numero_venda = 0;
    int id_vendaitem = 0;
    int id_material = 0;
    QString descricao_produto;
    plat::Decimal quantidade;
    plat::Decimal valor_unitario;
    plat::Decimal valor_total;
    plat::Decimal desconto;
    plat::Decimal acrescimo;
    int id_garcom = 0;
    QString nome_garcom;
    int cod_impressora = 0;
    int id_situacao = 0;
    QString tamanho;
    bool b_venda_tamanho = false;
    QVariant item_fracionado;  // null for a whole item
    plat::Decimal quantidade_impressao;
    QString codigo_material;
    QString observacoes;
    bool b_70pc_valor_unit = false;
    QString item_impresso;       // ite_008
    QString pendente_impressao;  // ite_011
    bool b_producao = false;
    bool b_entregue = false;
    int numero_pedido = 0;
    QString justificativa_cancelamento;

    bool ativo() const { return id_situacao == 4; }
};

// qrConsultacomanda: the lines of every status of the company's open or pre-closed tab sales with the
// tab number (parameters :emp and :comanda), by sale and line. It reads the open tabs only, through
// their index, however many tabs were closed before.
QString SqlConsultacomanda();
QList<TItemComanda> ConsultarComanda(int emp, int numero_comanda, plat::Conexao* conexao = nullptr);

struct TTotaisComanda {
    plat::Decimal produtos;
    plat::Decimal servicos;
    plat::Decimal descontos;
    plat::Decimal total;
};
// Over the given lines: products the sum of the totals, the discounts shown apart (not subtracted),
// the service charge 10 % of the products (to the cent) when `taxa`.
TTotaisComanda CalcularTotais(const QList<TItemComanda>& ativos, bool taxa);

// What the partial bill prints of the company and the program.
struct TCabecalhoConta {
    QString emp_003;  // trade name
    QString cep_004;  // street
    QString emp_007;  // number
    QString cep_003;  // district
    QString emp_013;  // telephone
    QString sInfoDevSistema2;
    QString versao;
};
// The partial bill in the POS-printer tag markup for `colunas` columns: the active lines in list order
// grouped by tab, each tab with its own total, then the totals of all and the message when there is
// one. Amounts are never cut: a longer one widens its line.
QString TextoContaParcial(const QList<TItemComanda>& ativos, const TTotaisComanda& totais, int colunas,
                          const QString& mensagem, const TCabecalhoConta& cabecalho);

}  // namespace juncaocomanda

class TfrmJuncaoefechamentocomanda : public plat::TDialogo {
    Q_OBJECT
public:
    // Checks the tab right and the open cash register (each refusal: its message, then a silent abort).
    explicit TfrmJuncaoefechamentocomanda(QWidget* sender);
    ~TfrmJuncaoefechamentocomanda() override;

    // --- state -----------------------------------------------------------------------------------------
    int venda_principal = 0;
    bool flag_multiplas_vendas = false;
    bool b_taxa_adicional_comanda = false;
    bool b_agrupar_itens_iguais = false;
    bool b_exige_senha_cancelamento_item_comanda = false;
    QString mensagem_taxa_cupom;
    int numero_colunas_impressora = 48;

    // Every loaded line, of every status; the screen shows the active ones.
    QList<juncaocomanda::TItemComanda> cdsVendaitem;
    QList<juncaocomanda::TItemComanda> Ativos() const;
    // The selected line among the active ones (-1: none).
    int LinhaAtual() const;
    void SelecionarLinha(int ativa);

    // --- the screen --------------------------------------------------------------------------------------
    QLineEdit* edComanda1 = nullptr;
    QLineEdit* edComanda2 = nullptr;
    QTreeWidget* cxGrid = nullptr;
    QLabel* lbProdutos = nullptr;
    QLabel* lbServicos = nullptr;
    QLabel* lbDescontos = nullptr;
    QLabel* lbTotal = nullptr;
    QAction* AcPesquisaproduto = nullptr;
    QAction* acExcluiritem = nullptr;
    QAction* AcTransferenciaproduto = nullptr;
    QAction* acSolicitacaoconta = nullptr;
    QAction* acFecharconta = nullptr;
    QAction* acGravarVenda = nullptr;
    QAction* acSair = nullptr;

    // --- routines ----------------------------------------------------------------------------------------
    void CarregaRegistro(const juncaocomanda::TItemComanda& linha);
    void ValidaStatusVenda();
    void CalculaTotais(plat::Decimal& total_produtos, plat::Decimal& total_servicos, plat::Decimal& total_descontos,
                       plat::Decimal& total_venda) const;
    void CalculaTotais();
    void AtualizaTotalVendaDB(int id_venda);
    void RecarregaVendaPrincipal();
    void LimpaVenda();
    // The partial bill of the lines shown.
    QString TextoContaParcial() const;

    // --- handlers -------------------------------------------------------------------------------------------
    void edComanda1Enter();
    void edComanda2Enter();
    void AcPesquisaprodutoExecute();
    void acExcluiritemExecute();
    void AcTransferenciaprodutoExecute();
    void acSolicitacaocontaExecute();
    void acFecharcontaExecute();
    void acGravarVendaExecute();
    void acSairExecute();

    void FormShow() override;
    // Leaving with a tab loaded asks first.
    void reject() override;

private:
    void montarTela();
    void mostrarLista();
    bool semItens();
    QList<juncaocomanda::TItemComanda> consultar(const QString& texto) const;
};
