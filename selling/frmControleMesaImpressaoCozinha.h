#pragma once
// The kitchen-print chooser: which lines of a table or tab sale go (again) to the production printers,
// in what quantity, to which printer, with which note. It works on the sale's stored lines, or on a
// working list its caller hands over (lines not stored yet). The caller shows it modally; "Salvar"
// gives Tag 1. With Tag 1 the caller runs GravarAlteracoes (stored lines) inside its own transaction,
// or copies cdsVendaItem back into its list by nro_item (working list, CopiarParaLista).
#include <Decimal.h>
#include <Modal.h>

#include <QList>
#include <QString>

class QTableWidget;
class QPushButton;

namespace plat {
class Conexao;
}
namespace lancamento {
struct TItemLancamento;
}

// One line of the chooser's list, with the values as loaded kept beside the edited ones.
struct TLinhaImpressaoCozinha {
    int ordem_item = 0;  // 1, 2, 3 … in the list's order
    int nro_item = 0;    // ite_001
    QString descricao_item;
    QString observacao;
    plat::Decimal qtdevenda;
    plat::Decimal quantidade_impressao;
    int ite_013 = 0;      // printer code
    QString ite_008;      // printed "S"/"N"
    QString ite_011;      // to print "S"/"N"
    bool b_producao = true;
    bool b_entregue = false;
    int id_material = 0;
    int id_empresa = 0;
    int id_venda = 0;
};

class TfrmControleMesaImpressaoCozinha : public plat::TDialogo {
    Q_OBJECT
public:
    // temporario false: the sale's stored lines (current company); true: DataSetItensTemp, which must
    // then be given.
    TfrmControleMesaImpressaoCozinha(QWidget* Sender, int id_venda, bool temporario,
                                     const QList<lancamento::TItemLancamento>* DataSetItensTemp = nullptr);

    QList<TLinhaImpressaoCozinha> cdsVendaItem;

    void btConfirmaClick();  // "Salvar": Tag 1
    void btCancelaClick();   // "Cancelar": Tag 0

    // Ticks or unticks "Imprimir" on a row; ticking also owes the print again (ite_008 "N").
    void MarcarImprimir(int linha, bool imprimir);

    // Edits of the other columns, as the grid makes them (a row out of range is ignored).
    void DefinirObservacao(int linha, const QString& observacao);
    void DefinirQuantidadeImpressao(int linha, const plat::Decimal& quantidade);
    void DefinirImpressora(int linha, int ite_013);

    // Stored lines: writes the user's changes in one transaction, joined with the caller's when one is
    // open on the connection (the main one when none is given). A ticked row writes every column; an
    // unticked one only what the user changed, and nothing when he changed nothing. Either way the
    // print flags and the quantity to print are written only while the line's stored "printed" flag is
    // still the one loaded: a line printed meanwhile is not sent again. A database error leaves none of
    // the rows written and goes on to the caller.
    void GravarAlteracoes(plat::Conexao* conexao = nullptr);
    // Working list: the edited note, quantity to print, printer and flags back into the caller's
    // lines, by item number.
    void CopiarParaLista(QList<lancamento::TItemLancamento>& itens) const;

    // The printer choices of the "Impressora" column, by code.
    static QString NomeImpressora(int codigo);

    int id_venda = 0;
    bool temporario = false;

    QTableWidget* grdItens = nullptr;
    QPushButton* btConfirma = nullptr;
    QPushButton* btCancela = nullptr;

private:
    void carregarDoBanco();
    void carregarDaLista(const QList<lancamento::TItemLancamento>& itens);
    void montarTela();
    void preencherGrade();
    void gradeAlterada(int linha, int coluna);

    // The rows as loaded (before the user's edits), in the same order as cdsVendaItem.
    QList<TLinhaImpressaoCozinha> m_carregadas;
    bool m_preenchendo = false;
};
