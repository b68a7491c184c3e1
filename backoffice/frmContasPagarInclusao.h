#pragma once
// The inclusion of a bill ("Contas a Pagar - Inclusão"): its header, split into instalments by
// "Gerar", the instalments edited in the grid and all of them written by "Confirma" in one
// transaction. The supplier, value and note given above 0 are preset (the stock movement and the
// supplier NF-e import open it so).
#include "ContasPagar.h"

#include <frmModelo.h>

#include <Decimal.h>

#include <QByteArray>
#include <QList>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class TCodigoComBusca;
class TEdicaoNumero;

class TfrmContasPagarInclusao : public TfrmModelo {
    Q_OBJECT
public:
    TfrmContasPagarInclusao(QWidget* sender, int id_usuario, int id_Fornecedor, const plat::Decimal& Valores, int Nota);
    ~TfrmContasPagarInclusao() override;

    int id_usuario = 0;
    QList<cpagar::TParcelaPagar> cdsParcelas;
    QByteArray imagem;

    QDateEdit* edEmissao;
    QLineEdit* edFornecedor;
    QLabel* lbFornecedor;
    QLineEdit* edConta;
    QLabel* lbConta;
    TCodigoComBusca* buscaFornecedor;
    TCodigoComBusca* buscaConta;
    QLineEdit* edNota;
    QLineEdit* edHistorico;
    TEdicaoNumero* edValorNota;
    QComboBox* cbEspecie;
    QSpinBox* edQtdPrestacoes;
    QPushButton* btImagem;
    QLabel* imgConta;
    QPushButton* btGerar;
    QTableWidget* grdParcelas;
    QLabel* lbTotal;
    QPushButton* btConfirma;
    QPushButton* btCancelar;

    void btGerarClick();
    void btConfirmaClick();
    // The picture of the bill from a file (refused with its reason when it is no image or too big).
    bool CarregarImagem(const QString& arquivo);
    void btImagemClick();
    plat::Decimal Total() const;

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    bool podeSair();
    void preencherGrade();
    void gradeMudou(int linha, int coluna);
    bool m_preenchendo = false;
    bool m_saindo = false;
};
