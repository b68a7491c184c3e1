#pragma once
// The touch dialogs that prepare the next item without a physical keyboard: its note on an on-screen
// keyboard and its add-ons from panels (the weight of a product sold by weight, when the terminal has
// no scale, is frmVendabalcaotouchbalanca.h). None writes to the database; confirmed, Tag is 1 and
// the caller reads the result.
#include <frmModelo.h>

#include <Decimal.h>

#include <QList>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QGridLayout;

namespace apoio {
class TTeclasJanela;
}

class TfrmObservacaoTouch : public TfrmModelo {
    Q_OBJECT
public:
    TfrmObservacaoTouch(QWidget* sender, const QString& observacao_item);
    ~TfrmObservacaoTouch() override;

    // The sale line's note column (vendaitem.ite_006).
    static constexpr int TamanhoObservacao = 200;

    QPlainTextEdit* edObservacaoItem;
    QPushButton* btConfirmar;
    QPushButton* btCancelar;

    // The result: the memo's text.
    QString Observacao() const;

    // One key of the keyboard by its caption ("Q", "Ç", ",", "ESPAÇO", "⬅ BACKSPACE", "LIMPAR").
    void Teclar(const QString& legenda);
    void FormShow() override;

private:
    void manterMaiusculas();
};

// One add-on of the company, or one chosen for the item.
struct TOpcional {
    int id_opcional = 0;
    QString descricao;
    plat::Decimal valor;
};

class TfrmVendaComplementoTouch : public TfrmModelo {
    Q_OBJECT
public:
    // The chosen list starts as a copy of the caller's.
    TfrmVendaComplementoTouch(QWidget* sender, const QList<TOpcional>& dsOpcionaisVenda);
    ~TfrmVendaComplementoTouch() override;

    static constexpr int Colunas = 4;
    static constexpr int Linhas = 5;

    QList<TOpcional> qrOpcional;                // the company's active add-ons
    QList<TOpcional> cdsOpcionaisSelecionados;  // the result
    plat::Decimal total_opcionais() const;

    QList<QPushButton*> paineis;  // one per available add-on, up to 4 × 5
    QLabel* lbOpcionalAtual;
    QTableWidget* grdSelecionados;
    QLabel* lbTotal;
    QPushButton* btAdicionar;
    QPushButton* btConfirmar;
    QPushButton* btCancelar;

    int atual = -1;  // the touched panel's add-on
    void SelecionarPainel(int i);
    // "Opcional já adicionado!" when the current add-on is already chosen.
    void btAdicionarClick();
    void ExcluirSelecionado(int linha);
    void btConfirmarClick();
    void btCancelarClick();

private:
    void mostrarSelecionados();
};
