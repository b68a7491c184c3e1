#pragma once
// The modal record picker: a search over the rows of the caller's SELECT, with the caller's visible
// columns and captions. When confirmed, Tag is 1 and valor_retorno holds the chosen row's value of the
// column the caller asked for. The product mode searches description and code, or code and barcode.
#include "ApoioFormularios.h"

#include <Modal.h>
#include <Sql.h>

#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

class TfrmBuscaRegistro : public plat::TDialogo {
    Q_OBJECT
public:
    // Positions are zero-based indices into the SELECT's columns (an empty campos_visiveis_grid shows
    // them all); indice_padrao_filtro is an item of the search choice (one per visible column). filtro_where
    // is program text put after "where" (a ":id_empresa" in it is bound to the current company), order_by
    // after "order by". The size is taken only above 660 × 280.
    TfrmBuscaRegistro(QWidget* sender, const QString& sql_consulta, const QList<int>& campos_visiveis_grid,
                      const QStringList& descricao_campos, int indice_campo_retorno, int indice_padrao_filtro,
                      const QString& filtro_where, int largura_janela, int altura_janela, bool modo_touch,
                      const QString& order_by, bool produto);
    ~TfrmBuscaRegistro() override;

    static std::unique_ptr<TfrmBuscaRegistro> CreateForm(
        QWidget* sender, const QString& sql_consulta, const QList<int>& campos_visiveis_grid,
        const QStringList& descricao_campos, int indice_campo_retorno, int indice_padrao_filtro,
        const QString& filtro_where, int largura_janela, int altura_janela, bool modo_touch,
        const QString& order_by, bool produto);
    // The company's active customers by name, telephone and city; returns the customer's code.
    static std::unique_ptr<TfrmBuscaRegistro> ClientesAtivos(QWidget* sender);

    QString sql;
    QString filtro;
    QString order_by;
    QList<int> campos_visiveis;
    QStringList caption_campos;
    QStringList nomesdb_campos;
    int iretorno = 0;
    int i_where = 2;
    int i_orderby = 3;
    bool f_exec1 = true;
    bool e_produto = false;
    bool modo_touch = false;
    // The result: the chosen row's value of column iretorno.
    QVariant valor_retorno;

    QLabel* lbBusca;
    QLineEdit* edBusca;
    QLabel* lbCampoFiltro;
    QComboBox* cbCampoFiltro;
    QPushButton* btPesquisar;
    QCheckBox* ckTermoParcialBusca;
    QTableView* cxGrid1;
    apoio::TModeloGrade* dsBusca;
    plat::Consulta qrBusca;
    QWidget* pnTeclado;
    QWidget* pnEspacoTeclado;
    apoio::TTecladoTela* Teclado;
    QPushButton* btConfirma;
    QPushButton* btCancelar;

    // The query's lines: Sql1 (or sql); "where " + filter (or "where true"); the search condition;
    // "order by " + order_by (or "order by 1"); " limit 1000 ". A search in the product mode puts its
    // condition on the product's columns into these lines and orders by the chosen column; any other
    // search wraps them as a subquery and filters and orders its result by the chosen column.
    void MontaConsulta(const QString& Sql1 = QString());
    void btPesquisarClick();
    void btConfirmaClick();
    void btCancelarClick();

    const QStringList& linhasSQL() const { return m_linhas; }
    const QVariantMap& parametrosBusca() const { return m_parametros; }
    int LinhaAtual() const;
    // "m." for a query that selects "m.mat_003", empty when it selects the bare column.
    static QString QualificadorProduto(const QString& sql);
    // The width of the spacer that centres the touch keyboard.
    static int EspacoTeclado(int larguraJanela);

    // The last terms searched in this run: under 8 characters, and of 8 or more (the PDV prefills its
    // search with them).
    static QString UltimoTermoCurto();
    static QString UltimoTermoLongo();
    static void EsquecerTermos();

    static constexpr int LarguraPadrao = 656;
    static constexpr int AlturaPadrao = 505;

    void FormShow() override;

protected:
    bool FormKeyDown(QWidget* campo, QKeyEvent* e);
    void keyPressEvent(QKeyEvent* e) override;

private:
    void AbrirConsulta();
    void MontarLinhas();
    void EnvolverConsulta();
    QString LinhaFiltro() const;
    // The column at that position of the wrapped query's result.
    static QString ColunaResultado(int posicao);
    // The condition of a product search and its values.
    QString CondicaoProduto(int item, const QString& termo, const QString& padrao, QVariantMap& parametros) const;

    QString m_base;  // the caller's query (or the one given to MontaConsulta)
    QStringList m_linhas;
    QVariantMap m_parametros;
    QList<apoio::TipoCampo> m_tipos;
    QString m_sqlDescrito;
    bool m_gradeLigada = false;
    apoio::TTeclasJanela* m_teclas = nullptr;
};
