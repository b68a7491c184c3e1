#pragma once
// The supplier's NF-e XML import ("Controle de Nota de Fiscal de Entrada - Importação XML"): the
// chosen file shown with its supplier, carrier and lines matched against the registers; the missing
// registers created; the invoice written and posted, its instalments as payables (the account asked
// for first when the company has no default), or, for an invoice without instalments, optionally
// followed by a manual payable. The rules are TImportacaoNFeEntrada's; this form shows its datasets
// and asks the questions.
#include "ImportacaoNFeEntrada.h"

#include <frmModelo.h>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;

class TfrmControleNotaFiscalEntradaImportacao : public TfrmModelo {
    Q_OBJECT
public:
    // Opens at once for an active user with b_acesso_nfe; otherwise asks for the authorisation, and
    // a refusal gives no form.
    static std::unique_ptr<TfrmControleNotaFiscalEntradaImportacao> Criar(QWidget* sender, int id_usuario_nota);
    TfrmControleNotaFiscalEntradaImportacao(QWidget* sender, int id_usuario_nota);

    nfentrada::TImportacaoNFeEntrada importacao;
    int& id_nota = importacao.id_nota;
    int Tag = 0;

    QLineEdit* edArquivo;
    QLabel* lbNatureza;
    QLabel* lbFornecedor;
    QLabel* lbCnpj;
    QLabel* lbUf;
    QLabel* lbNumero;
    QLabel* lbSerie;
    QLabel* lbCfop;
    QLabel* lbEmissao;
    QLabel* lbChave;
    QLabel* lbValores;
    QTabWidget* pcPaginas;
    QTableWidget* grdItens;
    // What a new product gets: the category of its line (or the first active one) and, at the
    // import, the line's sale value as its price.
    QLabel* lbProdutosNovos;
    QLineEdit* edMargem;
    QLineEdit* edValorVenda;
    QTableWidget* grdDocRef;
    QTableWidget* grdDuplicatas;
    QLabel* lbFatura;
    QPlainTextEdit* mmInfo;
    QLabel* lbTransportador;
    QPushButton* btSelecionar;
    QPushButton* btAplicarMargem;
    QPushButton* btBuscaProduto;
    QPushButton* btBuscaCategoria;
    QPushButton* btVerificarImportarCadastros;
    QPushButton* btImportarNFe;
    QPushButton* btSair;

    // Reads the file; on an error the load message and no document.
    void CarregarArquivo(const QString& caminho);
    void btSelecionarClick();
    void btAplicarMargemClick();
    // The current line's register: active products for a product line, active raw materials for a
    // raw-material line; and its category among the company's active ones.
    void btBuscaProdutoClick();
    void btBuscaCategoriaClick();
    void btVerificarImportarCadastrosClick();
    void btImportarNFeClick();
    void Mostrar();

private:
    bool m_mostrando = false;
    void editarLinha(int linha, int coluna);
};
