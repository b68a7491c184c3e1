#pragma once
// "Etiqueta": the checked products of a filter, a number of copies each, printed through a label
// layout file chosen from Relatorios/Etiquetas under the program folder.
#include <frmModelo.h>

#include "EtiquetaProduto.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

class TfrmEtiquetaProduto : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmEtiquetaProduto(QWidget* sender);

    QLineEdit* edCodigo = nullptr;
    QPushButton* btBuscaProduto = nullptr;
    QLabel* lbProduto = nullptr;
    QRadioButton* rbPorProduto = nullptr;
    QRadioButton* rbPorCategoria = nullptr;
    QComboBox* cbCategoria = nullptr;
    QCheckBox* ckSomenteAtivos = nullptr;
    QTableWidget* grade = nullptr;
    QListWidget* lvLayouts = nullptr;
    QSpinBox* edCopias = nullptr;
    QCheckBox* ckVisualizar = nullptr;
    QPushButton* btFiltrar = nullptr;
    QPushButton* btMarcarTodos = nullptr;
    QPushButton* btDesmarcarTodos = nullptr;
    QPushButton* btImprimir = nullptr;
    QPushButton* btSair = nullptr;

    // The chosen layout file, empty until one is chosen.
    QString NomeLayout;
    bool listaAberta = false;
    // The label dataset of the last printing.
    QList<etiquetas::TRegistroEtiqueta> dbEtiqueta;

    // The folder of the layout files (made when missing, padrao.etq written into it when absent).
    static QString PastaEtiquetas();
    void ListarLayouts();
    void EscolherLayout(int linha);
    void btFiltrarClick();
    void MarcarTodos(bool marcar);
    void btImprimirClick();
    void edCodigoExit();
    void FormShow() override;

private:
    struct TLinha {
        int mat_001 = 0;
        QString cod_ref;
        QString descricao;
        plat::Decimal valor_venda;
        QString fantasia;
    };
    QList<TLinha> m_linhas;
    void fecharLista();
};
