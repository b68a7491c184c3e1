#pragma once
// The account of the payables an incoming invoice's instalments become, asked when the company has
// no default set: an active payables account of the chart of accounts (or a new one made here), and
// whether it becomes the company's default. Asked before the posting starts; nothing is written
// here but the new account itself.
#include "LancamentoNotaEntrada.h"

#include <frmModelo.h>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class TfrmContaPagarNota : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmContaPagarNota(QWidget* sender);

    // Read by the caller once the dialog is confirmed (Tag 1).
    nfentrada::TContaLancamento conta;

    QLabel* lbExplicacao;
    QComboBox* cbConta;          // the active payables accounts, "code - description"
    QPushButton* btNovaConta;    // the chart-of-accounts entry form, for a new account
    QCheckBox* ckGravarPadrao;   // the choice becomes the company's default
    QPushButton* btConfirmar;
    QPushButton* btCancelar;

    void btNovaContaClick();
    void btConfirmarClick();
    // Reads the accounts again and selects `id_conta` when it is among them.
    void CarregarContas(int id_conta = 0);
};

// The account for the instalments of an invoice being posted: the company's default when set,
// otherwise the one the user chooses; nothing when the user gives up (the posting must not start).
std::optional<nfentrada::TContaLancamento> ContaDasDuplicatas(QWidget* dono);
