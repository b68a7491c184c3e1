#pragma once
// The list of one table configured by its creator: the SELECT, the visible and searchable columns, their
// captions, the default search column, the fixed filter and the ordering. The register lists derive
// from it and supply "Novo" and "Abrir".
#include "frmModeloConsulta.h"

#include "ApoioFormularios.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class TfrmModeloConsultaTabelaUnica : public TfrmModeloConsulta {
    Q_OBJECT
public:
    // Positions are zero-based indices into the SELECT's columns. An empty campos_visiveis_grid shows
    // every column. filtro_where is program text put after "where" (a ":id_empresa" in it is bound to
    // the current company); filtro_order_by is put after "order by". The window takes largura_janela
    // only above 500 and altura_janela only above 280.
    TfrmModeloConsultaTabelaUnica(QWidget* sender, const QString& sql_consulta, const QList<int>& campos_visiveis_grid,
                                  const QList<int>& campos_filtro, const QStringList& descricao_campos,
                                  int indice_padrao_filtro, const QString& filtro_where,
                                  const QString& filtro_order_by, int largura_janela, int altura_janela);

    QString sql;                 // the list's SELECT without WHERE
    QString filtro;              // fixed filter
    QString filtro1;             // ordering
    QList<int> campos_visiveis;  // positions of the visible columns, in display order
    QList<int> campos_filtro;    // positions of the searchable columns
    QStringList caption_campos;  // captions of the visible columns
    QStringList nomesdb_campos;  // database names of the visible columns, filled when the query opens
    int i_where = 2;             // line of the search condition
    // The expression a search of a column compares, by the column's position, where the SELECT's
    // output name is an alias the WHERE cannot see (or names another column of the FROM).
    QHash<int, QString> expressoes_busca;
    bool f_exec1 = true;         // first opening pending

    // The query's lines: SELECT; "where " + filter (or "where true "); the search condition; the
    // ordering when given; " limit 10000 ".
    void MontaConsulta();
    // Searches the chosen column for the term of edBusca: numbers equal, texts contain the term
    // ignoring case, anything else equal; the term is always a bound parameter.
    void btPesquisarClick() override;

    // The lines of the query as last opened, and its search values by parameter name.
    const QStringList& linhasSQL() const { return m_linhas; }
    const QVariantMap& parametrosBusca() const { return m_parametros; }
    // The position in the SELECT of the column a search-choice item stands for (-1 when none).
    int PosicaoDoItem(int item) const;

protected:
    // Runs the query with the current lines and loads the grid.
    void AbrirConsulta();

private:
    QStringList m_linhas;
    QVariantMap m_parametros;
    QList<apoio::TipoCampo> m_tipos;
};
