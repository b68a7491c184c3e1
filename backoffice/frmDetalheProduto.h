#pragma once
// The product register ("Cadastro de produtos"): one product of the company with its prices and the
// price rule, sizes, scale and fiscal data, picture, composition and status. The open record
// qrDetalhe is read by field name by the forms that borrow it.
#include "CadastroProduto.h"
#include "RegraPrecoProduto.h"

#include <frmModelo.h>

#include <Sql.h>

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QWidget;

class TfrmDetalheProduto : public TfrmModelo {
    Q_OBJECT
public:
    enum class TEstado { Fechado, Navegando, Editando, Inserindo };

    // Checks the logged-in user's b_acesso_produtos first: refused, the construction ends in a silent
    // abort after "Acesso negado para o usuário %s!". id_material 0 starts a new product.
    TfrmDetalheProduto(QWidget* sender, int id_material);
    ~TfrmDetalheProduto() override;

    // The product (materiais) and the company's size names (desc_tamanho_material).
    std::unique_ptr<plat::RegistroEditavel> qrDetalhe;
    std::unique_ptr<plat::RegistroEditavel> qrTamanhos;
    TRegraPrecoProduto regra;
    bool bNovoReg = false;
    // The id a new product is shown with until its save draws the real one.
    int id_proposto = 0;
    bool exibe_atacado = false;

    QTabWidget* pcPrincipal = nullptr;
    QWidget* tsDados = nullptr;
    QWidget* tsFiscal = nullptr;
    QWidget* tsComposicao = nullptr;
    QPushButton* btNovo = nullptr;
    QPushButton* btEditar = nullptr;
    QPushButton* btExcluir = nullptr;
    QPushButton* btSalvar = nullptr;
    QPushButton* btCancelar = nullptr;
    QPushButton* btMovEstoque = nullptr;
    QPushButton* btIncluirCategoria = nullptr;
    QPushButton* btIncluirUnidade = nullptr;
    QPushButton* btIncluirFornecedor = nullptr;
    QPushButton* btBuscaFornecedor = nullptr;
    QPushButton* btBuscaNcm = nullptr;
    QPushButton* btBuscaCest = nullptr;
    QPushButton* btIsento = nullptr;
    QPushButton* btTributado = nullptr;
    QPushButton* btST = nullptr;
    QPushButton* btImagem = nullptr;
    QCheckBox* ckSituacao = nullptr;
    QLabel* lbFornecedor = nullptr;
    QLabel* lbEstoque = nullptr;
    QLabel* lbAtacado = nullptr;
    QLabel* imgProduto = nullptr;
    QGroupBox* gbTamanhos = nullptr;
    QList<QLineEdit*> edNomesTamanho;  // P, M, G, GG, E
    // Composition page.
    QTableWidget* grComposicao = nullptr;
    QLineEdit* edCodigoItem = nullptr;
    QPushButton* btBuscaItem = nullptr;
    QLabel* lbItem = nullptr;
    QLabel* lbUnidadeItem = nullptr;
    QLabel* lbCustoItem = nullptr;
    QLineEdit* edQuantidade = nullptr;
    QPushButton* btInserirItem = nullptr;
    QPushButton* btExcluirItem = nullptr;

    // The editor of a column of the product.
    QWidget* Editor(const QString& coluna) const;
    QLineEdit* Edit(const QString& coluna) const;
    QComboBox* Combo(const QString& coluna) const;
    QCheckBox* Caixa(const QString& coluna) const;

    TEstado Estado() const;
    bool Editando() const;
    // A column of the open product (null without one).
    QVariant Valor(const QString& coluna) const;
    // Writes a column of the product and runs its field-change rules, as a typed value does.
    void DefinirCampo(const QString& coluna, const QVariant& valor);

    void CalculaMargem(const QString& tipo);
    void ValidaBotoes();
    void AtualizaComboTamamhoPadrao();

    void btNovoClick();
    void btEditarClick();
    void btExcluirClick();
    void btSalvarClick();
    void btCancelarClick();
    void btMovEstoqueClick();
    void btIncluirCategoriaClick();
    void btIncluirUnidadeClick();
    void btIncluirFornecedorClick();
    void btBuscaFornecedorClick();
    void btBuscaNcmClick();
    void btBuscaCestClick();
    void AplicarPreset(produto::TPresetFiscal preset);
    void ckSituacaoClick();
    // Picture: the file dialog, then the file when one was chosen while editing.
    void btImagemClick();
    void DefinirImagem(const QString& arquivo);

    // Composition.
    void CarregarComponente();
    void btInserirItemClick();
    void btBuscaItemClick();
    // Removes the grid's row (asks first).
    void ExcluirItemComposicao(int linha);
    // Reads the composition again and runs the rule "C".
    void AtualizarComposicao();
    const std::optional<produto::TComponente>& ComponenteCarregado() const { return m_componente; }

    void FormShow() override;

private:
    enum class TTipoCampo { Texto, Maiusculas, Inteiro, Decimal, Logico, Lista };
    struct TCampo {
        QString coluna;
        QWidget* editor = nullptr;
        TTipoCampo tipo = TTipoCampo::Texto;
        int casas = 2;
        QString rotulo;
    };

    void MontarTela();
    void Vincular(const QString& coluna, QWidget* editor, TTipoCampo tipo, const QString& rotulo, int casas = 2);
    void PreencherListas();
    void Abrir(int id);
    void MudouEstado();
    void MostrarCampos();
    void MostrarCampo(const TCampo& c);
    void MostrarColuna(const QString& coluna);
    void EditorAlterado(const TCampo& c);
    // Every editor's pending text into the product.
    void LerEditores();
    void CampoAlterado(const QString& coluna);
    // The code check: false (after its message) when another product holds the code.
    bool VerificarCodigo();
    void VerificarNcm();
    void AtualizarFornecedor();
    void AtualizarEstoque();
    void AtualizarTipo(bool aoAbrir);
    void AtualizarSituacao();
    void MostrarImagem();
    void CarregarGradeComposicao();
    void EditarTamanhos();
    void Falha(const QString& mensagem, const QString& coluna);
    plat::Conexao& Conexao() const;

    QList<TCampo> m_campos;
    QHash<QString, int> m_indice;
    bool m_aberto = false;
    bool m_mostrando = false;
    bool m_movBloqueado = false;
    int m_idAberto = 0;
    std::optional<produto::TComponente> m_componente;
};
