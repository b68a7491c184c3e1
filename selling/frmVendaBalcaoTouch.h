#pragma once
// The counter sale of a touch terminal: the same road as the keyboard counter (one sale of type "B",
// kept in the database from its first moment, parked, resumed, cancelled, handed to the closing
// screen), with the items chosen from a strip of category panels and a grid of product panels. A note
// and add-ons can be prepared for the next product; touching a product adds it at once, with one
// unit, or with its weight. The sale road itself is VendaBalcao.h, and what it shares with the
// keyboard counter is TelaBalcao.h; nothing is asked inside a transaction.
#include "BuscaProduto.h"
#include "CatalogoTouch.h"
#include "TelaBalcao.h"
#include "frmObservacaoTouch.h"

#include <QImage>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace apoio {
class TTeclasJanela;
}

// One panel of the category strip or the product grid: its picture and its name, the current row's
// name in bold. The picture comes from the program's picture cache (or, for comparison, from the disk
// at every paint); a file that is missing or does not decode leaves the panel without a picture.
class TPainelTouch : public QWidget {
    Q_OBJECT
public:
    enum class Forma { Categoria, Produto };
    TPainelTouch(Forma forma, QWidget* parent);

    // An empty name hides nothing: a panel without a row is simply not shown.
    void Definir(const QString& nome, const QString& arquivo_img, bool negrito);
    const QString& Nome() const { return m_nome; }
    const QString& ArquivoImagem() const { return m_arquivo; }
    bool Negrito() const { return m_negrito; }
    // The picture the panel paints now (empty when none).
    QImage Imagem() const;
    // The width of the picture box: 64 (the box's height when lower) with a picture, 1 without.
    int LarguraImagem() const;

    // Off: the file is decoded at every paint, as the screens once did (the benchmark's baseline).
    bool usarCache = true;

signals:
    void tocado();
    void tocadoDuasVezes();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    Forma m_forma;
    QString m_nome;
    QString m_arquivo;
    bool m_negrito = false;
};

class TfrmVendaBalcaoTouch : public TTelaBalcao {
    Q_OBJECT
public:
    // Refuses (message, silent abort) without the counter right, without an open cash register, or
    // with scale settings the scale cannot take. Continues the terminal's open sale, if any.
    explicit TfrmVendaBalcaoTouch(QWidget* Sender);
    ~TfrmVendaBalcaoTouch() override;

    using TCategoria = catalogotouch::TCategoria;
    using TProduto = catalogotouch::TProduto;

    bool bModoTouch = false;             // CKBALCAOMODOTOUCH
    bool bExibeBuscaCodProduto = false;  // CKEXIBECODPRODUTOBALCAOTOUCH
    bool bOcultaObsTeclado = false;      // CKOCULTAOBSTECLADOBALCAOTOUCH

    // Prepared for the next item, kept until one is added.
    QString observacao_item;
    QList<TOpcional> cdsOpcionais;
    plat::Decimal total_opcionais() const;

    QList<TCategoria> qrCategoria;
    int iCategoriaAtual = -1;
    // The products of the touched category (or of the typed code); none while the list is closed.
    std::optional<QList<TProduto>> qrBuscaItem;
    int iProdutoAtual = -1;
    bool bProdutoEmEdicao = false;
    TProduto* ProdutoAtual();

    // The product query as lines; its variable filter line sits at i_where_busca_item_touch.
    QStringList sqlBuscaItem;
    int i_where_busca_item_touch = 0;
    void DefinirFiltroBuscaItem(const QString& linha);
    static QString FiltroCategoria();
    static QString FiltroCodigo();

    // Panels per row of the strip (4 or 10), products shown at once (4 × 7) and the paging step.
    int PaineisCategoria() const { return bOcultaObsTeclado ? 4 : 10; }
    static constexpr int ColunasProduto = 4;
    static constexpr int LinhasProduto = 7;
    int PassoPagina() const { return bOcultaObsTeclado ? 12 : 9; }
    int iPrimeiraCategoria = 0;
    int iPrimeiroProduto = 0;

    QWidget* DBCtrlGridCategoria;
    QList<TPainelTouch*> paineisCategoria;
    QPushButton* btPagCategoriaAnt;
    QPushButton* btPagCategoriaProx;
    QWidget* DBCtrlGridProduto;
    QList<TPainelTouch*> paineisProduto;
    QPushButton* btPagProdutoAnt;
    QPushButton* btPagProdutoProx;
    QLabel* lbTotalProdutos;
    QLabel* lbProximoItem;  // what is prepared for the next item
    QPushButton* btObservacao;
    QPushButton* btOpcionais;
    QLabel* lbNroVenda;
    QTreeWidget* cxGridItens;
    QLabel* lbTotal;
    QLabel* lbCliente;
    QWidget* grKeyboard3;
    QLabel* lbObservacoes;
    QWidget* pnCodigo;
    QLineEdit* edCodProduto;
    QLineEdit* edQuantidade;
    QLineEdit* edValor;
    QLabel* lbTotalItem;
    QWidget* pnTecladoNumerico;
    QPushButton* btInserir;
    QPushButton* btLimparQuantidade;

    QAction* acAberturaVenda;
    QAction* acPesquisarItem;
    QAction* acCancelaItem;
    QAction* acAbreBuscaCliente;
    QAction* acFecharVenda;
    QAction* acConsultarProduto;
    QAction* acCancelarVenda;
    QAction* acInsereProdutoFracionado;
    QAction* acDescontoItem;
    QAction* acObservacaoItem;
    QAction* acOpcionaisItem;
    QAction* acAbreGaveta;
    QAction* acVendaemespera;

    // Handlers, callable by tests.
    void SelecionarCategoria(int linha);
    void TocarCategoria(int painel);  // a panel of the strip, by its place
    void TocarProduto(int painel);    // a panel of the grid, by its place
    void SelecionarProduto(int linha);
    void btPagCategoriaAntClick();
    void btPagCategoriaProxClick();
    void btPagProdutoAntClick();
    void btPagProdutoProxClick();
    void btInserirClick();
    void btObservacaoClick();
    void btOpcionaisClick();
    void ExcluirItem(int nro_item);
    void edCodProdutoExit();
    bool acPesquisarItemExecute();
    void acConsultarProdutoExecute();
    void acVendaemesperaExecute();  // "Salvar venda"
    void BuscarVendaExecute();      // "Buscar Venda"

    // The numeric keypad ("0" … "9", ","): into the quantity or price field.
    void PressionaTeclaQuantidadeValor(const QString& tecla);
    // The keypad's rule on a text with caret p, selection length s: the new text, or none when the key
    // changes nothing.
    static std::optional<QString> AplicarTeclaNumerica(const QString& texto, int p, int s, QChar tecla);
    // One key of the letter keyboard, by its caption ("Q", "Ç", ".", "⬅ BACKSPACE", "ENTER", "LIMPAR").
    void TeclarLetra(const QString& legenda);
    void LimparCampoFocado();  // "LIMPAR" of either keyboard
    static QStringList TeclasLetras();

    // The caption built from the company's reseller lines, when the main window is the program's.
    void AjustarLegenda();
    static QString FormatarTelefone(const QString& telefone);

    void ValidaAcoesVenda();
    void RecarregarVenda() override;
    void MostrarPaineis();
    void FormShow() override;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void trocarVenda(std::optional<balcao::TVenda> venda) override;
    QString justificativaCancelamento() const override;

private:
    void montarTela();
    void criarAcoes(QWidget* painelAcoes);
    void abrirCategorias();
    void abrirBuscaItem(const QVariantMap& parametros);
    enum class Preparo { Pronto, Adicionado, Descartado };
    Preparo prepararProduto(bool pesar);
    void mostrarProduto();
    void mostrarItens();
    void fecharListaProdutos();
    bool FormKeyDown(QWidget* campo, QKeyEvent* e);
    static void focar(QWidget* w, bool selecionar = false);

    apoio::TTeclasJanela* m_teclas = nullptr;

private:
    bool m_saindoDoCodigo = false;  // edCodProdutoExit is running
};
