#pragma once
// The two small choices of the selling screens: the cash or the credit price of a product, and the
// seller of a new sale. Confirmed, Tag is 1 and the results hold the chosen row.
#include <frmModelo.h>

#include <Decimal.h>

#include <QList>
#include <QString>
#include <QStringList>

class QKeyEvent;
class QPushButton;
class QTableWidget;

namespace apoio {
class TTeclasJanela;
}

// One row of the price list.
struct TPrecoMaterial {
    QString desc;       // the product's name
    QString descricao;  // "A vista" or "A prazo"
    plat::Decimal valor;  // an empty price counts as 0
};

// Both choices: one read-only list with Confirmar and Cancelar. Enter on the list or a double click
// confirms the current row (Enter elsewhere moves on); Esc cancels.
class TfrmEscolhaLista : public TfrmModelo {
    Q_OBJECT
public:
    ~TfrmEscolhaLista() override;

    QPushButton* btConfirma;
    QPushButton* btCancela;

    int LinhaAtual() const;
    void DefinirLinhaAtual(int linha);
    virtual void btConfirmaClick() = 0;
    void btCancelaClick();

protected:
    TfrmEscolhaLista(QWidget* sender, const QString& nomeLista, const QStringList& colunas);
    QTableWidget* lista() const { return m_lista; }

private:
    QTableWidget* m_lista;
    apoio::TTeclasJanela* m_teclas = nullptr;
};

class TfrmVendaSelecaoPreco : public TfrmEscolhaLista {
    Q_OBJECT
public:
    // Reads the product's two prices in the logged-in company; a product not found there gives
    // "Produto não encontrado!" and a silent abort.
    TfrmVendaSelecaoPreco(QWidget* sender, int id_material);
    ~TfrmVendaSelecaoPreco() override;

    static QString SqlPrecos();

    plat::Decimal valor;  // the result, valid when Tag is 1
    QList<TPrecoMaterial> qrTamanhoMaterial;

    QTableWidget* grdPrecos;

    // A price of 0 or less is refused ("Valor inválido!") and the dialog stays open.
    void btConfirmaClick() override;
    void FormShow() override;
};

// One active seller.
struct TVendedor {
    int id_usuario = 0;
    QString nome;
};

class TfrmVendaSelecaoVendedor : public TfrmEscolhaLista {
    Q_OBJECT
public:
    // Without any active seller: "Não foi encontrado nenhum usuário com a função de vendedor!" and a
    // silent abort.
    explicit TfrmVendaSelecaoVendedor(QWidget* sender);
    ~TfrmVendaSelecaoVendedor() override;

    int id_usuario = 0;
    QString nome_usuario;
    QList<TVendedor> qrVendedor;

    QTableWidget* grdVendedores;

    void btConfirmaClick() override;
    // The logged-in user's row is current when that user sells.
    void FormShow() override;
};
