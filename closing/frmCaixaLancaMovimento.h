#pragma once
// A withdrawal (sangria) or supply (suprimento) of the open register, outside a sale: one cash item
// with the authorising user, and a voucher with a signature line on the cashier's POS printer.
#include <frmModelo.h>

#include <Decimal.h>

#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

struct TFormaPgtoMovimento {
    int for_001 = 0;
    QString for_002;
    bool dinheiro = false;
};

class TfrmCaixaLancaMovimento : public TfrmModelo {
    Q_OBJECT
public:
    // "S" a withdrawal, anything else a supply. The authorisation refused or no register open
    // cancel the creation (silent abort).
    TfrmCaixaLancaMovimento(QWidget* sender, const QString& tipomovimento);

    int id_usuario_caixa = 0;
    QList<TFormaPgtoMovimento> qrListaFormaPgto;  // the forms offered

    QLabel* lbTipoMovimentoCaixa;
    QLabel* lbUsuario;
    QLabel* lbData;
    QLineEdit* edValor;
    QComboBox* cbFormapgto;
    QComboBox* cbCategoria;
    QLineEdit* edObservacao;
    QRadioButton* rbSaida;
    QRadioButton* rbEntrada;
    QPushButton* btConfirma;
    QPushButton* btCancela;
    QPushButton* btAbrirGaveta;

    void btConfirmaClick();
    void btCancelaClick();
    void btAbrirGavetaClick();
    void CarregaParametrosConfig();
    void FormShow() override;

    // The voucher of the movement as POS tag text (title, category as shown, amount as typed).
    QString TextoComprovante(const QString& titulo, const QString& data_lancamento) const;

private:
    QString sCamImpCaixa;
};

// The ribbon's "ENTRADA  (SUPRIMENTO)" ("E") and "SANGRIA  (SAÍDA)" ("S"): the dialog modally, freed
// when it closes; a refused creation ends the command quietly. Returns the dialog's Tag.
int ExecutarCaixaLancaMovimento(QWidget* owner, const QString& tipo);
