#pragma once
// The searchable list: a search term, the column to search, a read-only grid over a query of the main
// connection, and the buttons "Novo" and "Abrir" whose actions the heirs supply.
#include "frmModelo.h"

#include <Sql.h>

#include <QVariant>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace apoio {
class TModeloGrade;
class TTeclasJanela;
}  // namespace apoio

class TfrmModeloConsulta : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmModeloConsulta(QWidget* parent = nullptr);
    ~TfrmModeloConsulta() override;

    QLabel* lbBusca;
    QLineEdit* edBusca;
    QLabel* lbCampoFiltro;
    QComboBox* cbCampoFiltro;
    QPushButton* btPesquisar;
    QTableView* cxGrid1;
    apoio::TModeloGrade* dsConsulta;
    plat::Consulta qrConsulta;
    QPushButton* btNovo;
    QPushButton* btAbrirRegistro;

    virtual void btPesquisarClick();
    virtual void btNovoClick();
    virtual void btAbrirRegistroClick();

    // True when the focused control is the grid or an editor inside it.
    bool IsGridFocused() const;
    // The grid's current row (the first one when none is chosen); -1 without rows.
    int LinhaAtual() const;
    // A column of the current row, by its name in the query (null without rows).
    QVariant ValorCampo(const QString& nome) const;
    int Registros() const;

    void FormShow() override;

protected:
    // Enter: "Abrir" on the grid with rows, "Pesquisar" in the search edit, the next field elsewhere.
    virtual bool FormKeyDown(QWidget* campo, QKeyEvent* e);
    // Fills the grid from the open query; the first time also binds it. Visible columns and captions
    // by position, first and last fitted to their content.
    void CarregarGrade(const QList<int>& visiveis, const QStringList& legendas, int larguraMinima = 0);
    // After a search: the grid when rows were found, the search edit otherwise.
    void FocarResultado();

private:
    apoio::TTeclasJanela* m_teclas = nullptr;
    bool m_gradeLigada = false;
};
