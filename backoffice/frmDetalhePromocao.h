#pragma once
// The promotion register: a discount in percent on a product or on a category, on some weekdays and
// sale types. Only a supervisor holding b_acesso_promocao opens it.
#include <frmModeloCadastroSimples.h>

#include <QList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfrmDetalhePromocao : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    // Asks for the supervisor first; refused, the construction ends in a silent abort.
    TfrmDetalhePromocao(QWidget* sender, const QString& nome_campo_chave, const QString& nome_campo_status,
                        int id_tabela, bool permite_novo, bool permite_editar, bool permite_excluir);

    int id_usuario_promocao = 0;

    QLineEdit* edDescricao = nullptr;
    QLineEdit* edDesconto = nullptr;
    QLineEdit* edCategoria = nullptr;
    QLabel* lbCategoria = nullptr;
    QPushButton* btBuscaCategoria = nullptr;
    QLineEdit* edProduto = nullptr;
    QLabel* lbProduto = nullptr;
    QPushButton* btBuscaProduto = nullptr;
    QList<QCheckBox*> ckDias;   // Monday first
    QList<QCheckBox*> ckTipos;  // Mesa, Delivery, Comanda, Balcão, PDV
    QPlainTextEdit* mmObservacao = nullptr;
    QLabel* lbSituacao = nullptr;
    QPushButton* btAtivacao = nullptr;

    // Switches the promotion between active and inactive (only while editing or inserting).
    void btAtivacaoClick();
    void btBuscaCategoriaClick();
    void btBuscaProdutoClick();
    // The names of the category and of the product typed or found.
    void AtualizarDescricoes();

    // The status a switch gives (4 active, else 3) and the text it shows.
    static int SituacaoAlternada(int situacao);
    static QString TextoSituacao(int situacao);

protected:
    void NovoRegistro() override;
    void AntesGravar() override;
    void EstadoMudou() override;

private:
    // The status text on show: the stored status's name while browsing, "ATIVA" for a promotion
    // being created, and the switch's own text once it was pressed; an edit keeps what was shown.
    QString m_descSituacao;
    TEstado m_estadoMostrado = TEstado::Fechado;
};
