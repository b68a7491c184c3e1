/*
 * Keeps a SELECT as a list of text lines and runs it again with another search line for each
 * search. MontaConsulta lays the lines out and the constructor calls it once; btPesquisarClick
 * then replaces just the line at i_where and the bound values, so filter, ordering and limit stay
 * as they were. Both go through AbrirConsulta, which binds the parameters, opens the query and
 * loads the grid. Columns are known by their position in the SELECT, which the search turns into a
 * place among the visible ones.
 */
#include "frmModeloConsultaTabelaUnica.h"

#include "Projeto.h"

#include <QComboBox>
#include <QLineEdit>

using apoio::TipoCampo;

TfrmModeloConsultaTabelaUnica::TfrmModeloConsultaTabelaUnica(
    QWidget* sender, const QString& sql_consulta, const QList<int>& campos_visiveis_grid,
    const QList<int>& campos_filtro, const QStringList& descricao_campos, int indice_padrao_filtro,
    const QString& filtro_where, const QString& filtro_order_by, int largura_janela, int altura_janela)
    : TfrmModeloConsulta(sender),
      sql(sql_consulta),
      filtro(filtro_where),
      filtro1(filtro_order_by),
      campos_visiveis(campos_visiveis_grid),
      campos_filtro(campos_filtro),
      caption_campos(descricao_campos)
{
    setObjectName(QStringLiteral("frmModeloConsultaTabelaUnica"));
    DefinirTamanho(largura_janela > 500 ? largura_janela : LarguraPadrao,
                   altura_janela > 280 ? altura_janela : AlturaPadrao);
    // The query must be open before the search choices are filled, because the visible columns and
    // captions are read back from dsConsulta.
    MontaConsulta();
    // The captions of the visible columns that are also searchable, in display order. Each item keeps
    // its column's position, so the search never depends on the order the filter list was given in.
    for (int i = 0; i < dsConsulta->visiveis().size(); ++i) {
        // Visible {0, 2, 3} with searchable {3, 0} gives two items, for columns 0 and 3 in that
        // order.
        const int posicao = dsConsulta->visiveis().at(i);
        if (this->campos_filtro.contains(posicao))
            cbCampoFiltro->addItem(dsConsulta->legenda(i), posicao);
    }
    // The default counts items of the combo box, not positions in the SELECT; one out of range
    // leaves the current choice alone.
    if (indice_padrao_filtro >= 0 && indice_padrao_filtro < cbCampoFiltro->count())
        cbCampoFiltro->setCurrentIndex(indice_padrao_filtro);
}

void TfrmModeloConsultaTabelaUnica::MontaConsulta()
{
    qrConsulta.fechar();
    m_linhas.clear();
    m_linhas << sql;
    // A where line is written even without a filter, so the search line can start with "and".
    m_linhas << (filtro.trimmed().isEmpty() ? QStringLiteral("where true ") : QStringLiteral("where ") + filtro);
    // Taken after two lines were added, this is 2, the index of the empty line added next.
    i_where = int(m_linhas.size());
    m_linhas << QString();
    if (!filtro1.trimmed().isEmpty())
        m_linhas << QStringLiteral("order by ") + filtro1;
    // The limit cuts the result after the search condition, so a search can find rows that the
    // unfiltered list left out.
    m_linhas << QStringLiteral(" limit 10000 ");
    m_parametros.clear();
    AbrirConsulta();
}

void TfrmModeloConsultaTabelaUnica::AbrirConsulta()
{
    qrConsulta.definirSQL(m_linhas.join(QLatin1Char('\n')));
    for (const QString& p : qrConsulta.parametros())
        if (p.compare(QLatin1String("id_empresa"), Qt::CaseInsensitive) == 0)
            qrConsulta.parametro(p, Projeto.iEmp);
    for (auto it = m_parametros.cbegin(); it != m_parametros.cend(); ++it)
        qrConsulta.parametro(it.key(), it.value());
    // Types are described on the first opening and kept for later ones, since a search changes the
    // WHERE and not the columns.
    if (f_exec1)
        m_tipos = apoio::DescreverCampos(qrConsulta.conexao(), sql);
    qrConsulta.abrir();
    if (m_tipos.size() != qrConsulta.campos())
        m_tipos = apoio::TiposPelosValores(qrConsulta);
    dsConsulta->carregar(qrConsulta, m_tipos);
    QList<int> visiveis = campos_visiveis;
    if (visiveis.isEmpty())
        for (int i = 0; i < dsConsulta->campos(); ++i)
            visiveis << i;
    CarregarGrade(visiveis, caption_campos);
    // Kept parallel to visiveis(): entry i names the column at visible place i, which is how the
    // search indexes it.
    nomesdb_campos.clear();
    for (int p : dsConsulta->visiveis())
        nomesdb_campos << dsConsulta->nomes().at(p);
    // Cleared last, so an opening that throws is still treated as the first one next time.
    f_exec1 = false;
}

int TfrmModeloConsultaTabelaUnica::PosicaoDoItem(int item) const
{
    if (item < 0 || item >= cbCampoFiltro->count())
        return -1;
    return cbCampoFiltro->itemData(item).toInt();
}

void TfrmModeloConsultaTabelaUnica::btPesquisarClick()
{
    const int posicao = PosicaoDoItem(cbCampoFiltro->currentIndex());
    const int indiceVisivel = int(dsConsulta->visiveis().indexOf(posicao));
    // Covers a combo box without a choice (posicao -1) as well as a column that is not visible.
    if (indiceVisivel < 0) {
        edBusca->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString coluna = expressoes_busca.contains(posicao)
                               ? expressoes_busca.value(posicao)
                               : apoio::IdentificadorDoCampo(nomesdb_campos.at(indiceVisivel));
    const TipoCampo tipo = dsConsulta->tipo(posicao);
    const QString termo = edBusca->text().trimmed();
    QString condicao;
    QVariantMap parametros;
    QVariant valor;
    if (apoio::EhNumerico(tipo)) {
        // A term that does not convert stops here, before the query is closed, so the rows on
        // screen remain.
        if (!apoio::ValorDoTermo(tipo, termo, false, valor)) {
            edBusca->setFocus(Qt::OtherFocusReason);
            return;
        }
        condicao = QStringLiteral(" and ") + coluna + QStringLiteral("= :numero ");
        parametros.insert(QStringLiteral("numero"), valor);
    } else if (tipo == TipoCampo::Texto) {
        // An empty term becomes "%%", which matches every row whose column is not null.
        condicao = QStringLiteral(" and upper(") + coluna + QStringLiteral(") like upper(:termo) ");
        parametros.insert(QStringLiteral("termo"), QStringLiteral("%") + termo + QStringLiteral("%"));
    } else {
        if (!apoio::ValorDoTermo(tipo, termo, false, valor)) {
            edBusca->setFocus(Qt::OtherFocusReason);
            return;
        }
        condicao = QStringLiteral(" and ") + coluna + QStringLiteral("= :termo ");
        parametros.insert(QStringLiteral("termo"), valor);
    }
    qrConsulta.fechar();
    // The line is overwritten, not added to, so conditions of earlier searches do not pile up.
    m_linhas[i_where] = condicao;
    m_parametros = parametros;
    AbrirConsulta();
    FocarResultado();
}
