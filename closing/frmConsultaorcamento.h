#pragma once
// The budget list ("Consulta de orçamento"): the company's budgets in one status, searched by key or
// customer name, with the chosen one's lines; F2 picks one (a closed budget past its validity cannot
// be picked). Tag 1 and id_orcamentoretorno tell the caller which.
#include <FormulariosPDV.h>
#include <frmModelo.h>

#include <Decimal.h>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

struct TOrcamentoLista {
    int id_orcamento = 0;
    QString cliente;
    QDateTime data;
    QDate data_validade;
    plat::Decimal valor_total;
};

class TfrmConsultaorcamento : public TfrmModelo {
    Q_OBJECT
public:
    // situacao 11 lists the closed budgets of the destination tipo_finalizacao ("P" PDV, "N" invoice);
    // 4 every pending one.
    TfrmConsultaorcamento(QWidget* sender, int situacao, bool parcelado, const QString& tipo_finalizacao);
    ~TfrmConsultaorcamento() override;

    int situacao = 11;
    bool parcelado = false;
    QString tipo_finalizacao;
    int id_orcamentoretorno = 0;
    QList<TOrcamentoLista> qrOrcamentos;

    QLabel* lbTitulo;
    QLineEdit* edPesquisa;
    QComboBox* cbCampo;  // "Código", "Nome"
    QPushButton* btAtualizar;
    QTableWidget* grdOrcamentos;
    QTableWidget* grdItens;
    QPushButton* btAlterar;
    QPushButton* btSair;

    void FormShow() override;
    void btAtualizarClick();
    void acAlterarExecute();
    void mostrarItens(int linha);

private:
    // "" every budget; else the search's condition, with its value bound.
    void abrirLista(const QString& condicao, const QVariant& valor);
};

// The list as the PDV opens it to import a budget.
class TConsultaOrcamentoPDV : public pdv::IConsultaOrcamento {
public:
    pdv::TConsultaOrcamento Abrir(QWidget* owner, int situacao, bool parcelado, const QString& tipo_finalizacao) override;
};
