#pragma once
// The payment condition: a named instalment plan tied to a payment form. Its instalments are
// generated in the form and stored with the condition in one transaction.
#include "ModeloCadastroBackoffice.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TfrmDetalheCondicaoPagamento : public TfrmModeloCadastroBackoffice {
    Q_OBJECT
public:
    // id_condicaopagamento 0: a new condition.
    TfrmDetalheCondicaoPagamento(QWidget* sender, int id_condicaopagamento);

    QLineEdit* edDescricao;
    QLineEdit* edNumeroParcelas;
    QLineEdit* edPeriodicidade;
    QCheckBox* ckEntrada;
    QComboBox* cbFormaPgto;
    QPushButton* btGerarParcelas;
    QTableWidget* grParcelas;

    // The instalments as the form holds them: the due days, instalment 1 first.
    const QList<int>& Parcelas() const { return m_parcelas; }
    void btGerarParcelasClick();

protected:
    void NovoRegistro() override;
    void AntesGravar() override;
    void DentroDaGravacao() override;
    void EstadoMudou() override;

private:
    void LerParcelas();
    void MostrarParcelas();

    QList<int> m_parcelas;
};
