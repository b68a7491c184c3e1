#pragma once
// The size choice: the five sizes of one product under the company's names, with the product's price
// for each. Confirmed, Tag is 1 and `tamanho` holds the chosen code ("P", "M", "G", "GG" or "E").
#include <frmModelo.h>

#include <Decimal.h>

#include <QList>
#include <QString>
#include <optional>

class QKeyEvent;
class QLabel;
class QPushButton;
class QTableWidget;

namespace apoio {
class TTeclasJanela;
}

// One row of the size list.
struct TTamanhoMaterial {
    QString desc;          // the product's name
    bool padrao = false;   // the product's default size
    QString tamanho;       // the size code
    QString desc_tamanho;  // the company's name for the size
    std::optional<plat::Decimal> valor;  // the product's price for the size; none when not priced
};

class TfrmVendaSelecaoTamanho : public TfrmModelo {
    Q_OBJECT
public:
    // Reads the sizes of the product in the logged-in company. Without any (the product is not in the
    // company, or the company has no size names) it shows "Produto não encontrado!" and aborts silently.
    TfrmVendaSelecaoTamanho(QWidget* sender, int id_material);
    ~TfrmVendaSelecaoTamanho() override;

    // The five parts of the size list, in the order P, M, G, GG, E.
    static QString SqlTamanhoMaterial();

    // The result: the chosen size code.
    QString tamanho;
    // The rows of qrTamanhoMaterial.
    QList<TTamanhoMaterial> qrTamanhoMaterial;

    QLabel* lbProduto;
    QTableWidget* grdTamanhos;
    QPushButton* btConfirmar;
    QPushButton* btCancelar;

    int LinhaAtual() const;
    void DefinirLinhaAtual(int linha);

    void btConfirmarClick();
    void btCancelarClick();

    // The list takes the focus on the default size's row (the first row when none is the default).
    void FormShow() override;

protected:
    bool FormKeyDown(QWidget* campo, QKeyEvent* e);

private:
    void abrirTamanhos(int id_material);
    void preencherGrade();

    apoio::TTeclasJanela* m_teclas = nullptr;
};

// Shows the size choice of the product; true with the chosen code in `tamanho` when confirmed.
// A product without sizes in the company aborts silently after its message.
bool SelecionarTamanho(QWidget* sender, int id_material, QString& tamanho);
