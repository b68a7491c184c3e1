#pragma once
// The outgoing note typed in: customer, CFOP, purpose and numbering, the totals, the lines, referenced
// documents, bill and instalments, complementary text, the last correction letter and the carrier
// with the volumes. Authorised and cancelled notes open read only. It also runs hidden (created, put
// into editing, recalculated and saved), as the budget import uses it.
#include <frmModeloCadastroSimples.h>

#include <Decimal.h>

#include <QHash>
#include <QVariant>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class TEdicaoNumero;

class TfrmDetalheNotaSaida : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    // id_nota_saida 0: a new note, created by id_usuario_nota.
    TfrmDetalheNotaSaida(QWidget* sender, int id_usuario_nota, int id_nota_saida);

    int id_usuario_nota;
    bool EmEdicao() const { return Estado() == TEstado::Editando || Estado() == TEstado::Inserindo; }
    // The note's id; 0 while it is not saved.
    int IdNota() const;

    // The header's totals from its lines, with the apportioning (only while editing or inserting).
    void AtualizaTotalNota();
    // The header's freight and insurance over the lines.
    void RateiaFreteSeguro();
    // The lines of one child table numbered 1, 2, 3 … again.
    void ReordenaItensNf(const QString& tabela);

    // Saves the header and keeps the form open; false when a check or the user stopped it.
    bool SalvarCabecalho();
    // "Salvar": saves and closes; "Cancelar": drops and closes.
    void btSalvarClick();
    void btCancelarClick();

    // The lookups of the codes typed.
    void qrNotaSaidaid_clienteChange();
    void qrNotaSaidaid_transportadorChange();
    void qrNotaSaidacfopChange();
    void btBuscaClienteClick();
    void btBuscaCfopClick();
    void btBuscaTransportadorClick();

    // The tabs' buttons: items, referenced documents, instalments.
    void btAdicionarItemClick();
    void btAlterarItemClick();
    void btRemoverItemClick();
    void btAdicionarDocClick();
    void btAlterarDocClick();
    void btRemoverDocClick();
    void btAdicionarDuplicataClick();
    void btAlterarDuplicataClick();
    void btRemoverDuplicataClick();

    // The child grids read again.
    void AbrirFilhos();

    QTabWidget* pcPrincipal;
    QLineEdit* edNumero;
    QLineEdit* edSerie;
    QLineEdit* edModelo;
    QLineEdit* edDataEmissao;
    QLineEdit* edDataSaida;
    QComboBox* cbFinalidade;
    QLineEdit* edChaveDevolvida;
    QLineEdit* edCliente;
    QPushButton* btBuscaCliente;
    QLineEdit* edNomeCliente;
    QLineEdit* edCpfCnpjCliente;
    QLineEdit* edRgIeCliente;
    QLineEdit* edEnderecoCliente;
    QLineEdit* edCFOP;
    QPushButton* btBuscaCfop;
    QLineEdit* edCfopDescricao;
    TEdicaoNumero* edFrete;
    TEdicaoNumero* edSeguro;
    QLineEdit* edValorTotal;

    QTableWidget* grdItens;
    QTableWidget* grdDocumentos;
    QTableWidget* grdDuplicatas;
    QPushButton* btAdicionarItem;
    QPushButton* btAlterarItem;
    QPushButton* btRemoverItem;
    QPushButton* btAdicionarDoc;
    QPushButton* btAlterarDoc;
    QPushButton* btRemoverDoc;
    QPushButton* btAdicionarDuplicata;
    QPushButton* btAlterarDuplicata;
    QPushButton* btRemoverDuplicata;

    QLineEdit* edNumeroFatura;
    QComboBox* cbTipoPagamento;
    QPlainTextEdit* edInfoComplementar;
    QLineEdit* edSequencialCarta;
    QPlainTextEdit* edCartaCorrecao;

    QLineEdit* edTransportador;
    QPushButton* btBuscaTransportador;
    QLineEdit* edNomeTransportador;
    QLineEdit* edCnpjTransportador;
    QLineEdit* edIeTransportador;
    QComboBox* cbModalidadeFrete;
    QLineEdit* edPlacaNumero;
    QLineEdit* edPlacaUF;

protected:
    void NovoRegistro() override;
    void AntesGravar() override;
    void DentroDaGravacao() override;
    void EstadoMudou() override;

private:
    // A new header is saved (after the question) before a child line is added; false when declined.
    bool PrepararFilho(bool salvarEmEdicao);
    void RetomarEdicao();
    int LinhaSelecionada(QTableWidget* grade) const;
    void RemoverLinha(QTableWidget* grade, const QString& tabela, bool totais);
    template <class F>
    void AbrirLinha(int linha, bool totais);
    void LigarCodigo(QLineEdit* e, const QString& coluna, void (TfrmDetalheNotaSaida::*regra)());
    void MostrarCliente();
    void MostrarTransportador();
    void MostrarCfop();
    plat::Decimal ValorCabecalho(const char* coluna) const;

    QHash<QString, QVariant> m_vistos;
};
