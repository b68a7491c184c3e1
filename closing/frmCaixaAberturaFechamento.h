#pragma once
// "Abertura e Fechamento de Caixa": opens a register with the initial cash, or closes the open one
// with the amounts the cashier counted per payment form, then prints its voucher (or the detailed
// printout) and mails the summary when the terminal asks for it.
#include "CaixaOperacoes.h"
#include "CaixaRelatorios.h"

#include <frmModelo.h>

#include <Decimal.h>

#include <QDateTime>
#include <QList>
#include <QString>

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

// What the POS voucher of an opening or a closing shows.
struct TComprovanteCaixa {
    bool fechamento = false;
    QDateTime data_abertura;
    QString usuario_abertura;
    QString usuario_fechamento;
    QString terminal;
    plat::Decimal dinheiro, cartao, cheque, outros;
    QString observacao;
    QList<caixa::TTotalFormaPagamento> totais;  // closing only
    QDateTime agora;
};
// The voucher in the POS-printer tag markup, 42 columns; amounts are never cut.
QString MontarComprovanteCaixa(const TComprovanteCaixa& c);

class TfrmCaixaAberturaFechamento : public TfrmModelo {
    Q_OBJECT
public:
    // "A" (any case) opens, anything else closes. A failed check shows its message (none for a
    // refused authorisation) and cancels the creation (silent abort).
    TfrmCaixaAberturaFechamento(QWidget* sender, const QString& tipomovimento);

    QString tmovimento;
    int id_usuario_caixa = 0;
    QString nome_usuario_caixa;
    QString sCamImpCaixa;
    bool bFechamentoCaixaEmail = false;
    QString sEmailFechamentoCaixa;
    bool bPermiteFechamentoVendaAberta = false;
    caixa::TRegrasFechamento regras;
    // The counted-amounts list and what it adds up to.
    QList<caixa::TMovimentoForma> cdsMovimentosForma;
    caixa::TTotaisContados totais;

    QLabel* lbTitulo;
    QLineEdit* edValorDinheiro;
    QLineEdit* edValorCartao;
    QLineEdit* edValorCheque;
    QLineEdit* edValorOutros;
    QLineEdit* edObservacao;
    QComboBox* cbPeriodo;
    QLineEdit* edDataHora;
    QLineEdit* edUsuario;
    QTableWidget* cxGrid1;
    QWidget* grValores;
    QWidget* grNumKeys;
    QList<QPushButton*> btNumKey;  // "0" to "9"
    QPushButton* btNumKey_Virg;
    QPushButton* btNumKey_Del;
    QPushButton* btNumKey_Enter;
    QPushButton* btNumKey_Limpar;
    QPushButton* btConfirma;
    QPushButton* btCancela;
    QPushButton* btAbrirGaveta;
    QPushButton* btEntradaMovimento;
    QPushButton* btSaidaMovimento;

    void btConfirmaClick();
    void btCancelaClick();
    void btAbrirGavetaClick();
    void btEntradaMovimentoClick();
    void btSaidaMovimentoClick();
    // A double-click on a row's "Total" asks for the amount in the amount dialog.
    void cxGrid1DBTableView1CellDblClick(int linha, int coluna);
    // A row's counted amount as typed in its cell: a number replaces it, anything else keeps it.
    void cdsMovimentosFormaAfterPost(int linha, const QString& texto);
    // Walks the list and writes the group totals into the four amount edits.
    void CarregaValoresMovimento(bool carrega_dinheiro);
    void CarregaParametrosConfig();
    void FormShow() override;
    // The keypad: a key press for the focused control, "LIMPAR" empties it.
    void btNumKeyClick(const QString& tecla);
    void btNumKey_LimparClick();
    // A click on an amount edit selects its whole text, so the amount typed next replaces it.
    void edValorDinheiroClick();
    void edValorCartaoClick();
    void edValorChequeClick();
    void edValorOutrosClick();

    // The amounts of the four groups as the edits show them.
    plat::Decimal valorEdit(QLineEdit* e) const;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void carregarMovimentos();
    void preencherGrade();
    void confirmarAbertura();
    void confirmarFechamento();
    void enviarEmail();
    void imprimirComprovante();
    void lancarMovimento(const QString& tipo);
    bool FormKeyPress(QWidget* campo, QKeyEvent* e);
    void recusar(const QString& texto);

    bool m_preenchendo = false;
};

// The ribbon's "ABERTURA DE CAIXA" ("A") and "FECHAMENTO DE CAIXA" ("F"): the form modally, freed
// when it closes; a refused creation ends the command quietly. Returns the form's Tag.
int ExecutarCaixaAberturaFechamento(QWidget* owner, const QString& tipomovimento);
