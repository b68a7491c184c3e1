/*
 * Runs a search over a SELECT supplied by the caller and hands back one column of the row the user
 * picks. The constructor builds the form and at once opens the query through MontaConsulta,
 * because the filter choices come from the loaded columns. Each later search rebuilds the list of
 * SQL lines, fills the slots at i_where and i_orderby, and passes through AbrirConsulta, which
 * binds the values, opens the query and reloads the grid. Confirming stores valor_retorno before
 * the dialog closes. The last searched terms are shared by all instances.
 */
#include "frmBuscaRegistro.h"

#include "ConfigArquivo.h"
#include "Projeto.h"

#include <Abortar.h>
#include <PastaPrograma.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QVBoxLayout>

using apoio::TipoCampo;

namespace {

// Remembered for the whole run.
QString g_termoCurto;
// Besides being remembered, a non-empty value here makes the second product filter compare exactly
// instead of by pattern, until EsquecerTermos clears it.
QString g_termoLongo;
// Length from which a term counts as long: "1234567" is kept as a short term, "12345678" as a long
// one and, in the second product filter, is compared with gtin.
constexpr int cTermoLongo = 8;

// Key of the check box state, read when the form is built and written back only when a row is
// confirmed.
const QString cChaveTermoParcial = QStringLiteral("PRE_CKTERMOPARCIALBUSCA");

QString arquivoConfiguracao()
{
    return plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
}

}  // namespace

// Inside the body, order_by and modo_touch name the parameters, which equal the members here. The
// query is opened during construction, so Projeto.iEmp must already hold the current company.
TfrmBuscaRegistro::TfrmBuscaRegistro(QWidget* sender, const QString& sql_consulta,
                                     const QList<int>& campos_visiveis_grid, const QStringList& descricao_campos,
                                     int indice_campo_retorno, int indice_padrao_filtro, const QString& filtro_where,
                                     int largura_janela, int altura_janela, bool modo_touch, const QString& order_by,
                                     bool produto)
    : plat::TDialogo(sender),
      sql(sql_consulta),
      filtro(filtro_where),
      order_by(order_by),
      campos_visiveis(campos_visiveis_grid),
      caption_campos(descricao_campos),
      iretorno(indice_campo_retorno),
      e_produto(produto),
      modo_touch(modo_touch)
{
    setObjectName(QStringLiteral("frmBuscaRegistro"));
    setWindowTitle(QStringLiteral("Pesquisa"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    // Each dimension is judged alone and must exceed its limit: 800 × 200 gives 800 × 505, and 0 ×
    // 0 gives the default 656 × 505.
    const int largura = largura_janela > 660 ? largura_janela : LarguraPadrao;
    const int altura = altura_janela > 280 ? altura_janela : AlturaPadrao;
    setFixedSize(largura, altura);

    auto* layout = new QVBoxLayout(this);
    const apoio::TBarraBusca barra = apoio::NovaBarraBusca(this);
    auto* busca = barra.layout;
    lbBusca = barra.lbBusca;
    edBusca = barra.edBusca;
    lbCampoFiltro = barra.lbCampoFiltro;
    cbCampoFiltro = barra.cbCampoFiltro;
    btPesquisar = barra.btPesquisar;
    layout->addLayout(busca);
    ckTermoParcialBusca = new QCheckBox(QStringLiteral("Busca por termo parcial"), this);
    ckTermoParcialBusca->setObjectName(QStringLiteral("ckTermoParcialBusca"));
    layout->addWidget(ckTermoParcialBusca);

    // The grid gets its model only at the end of the first load, in AbrirConsulta.
    cxGrid1 = apoio::NovaGradeSomenteLeitura(this);
    layout->addWidget(cxGrid1, 1);
    dsBusca = new apoio::TModeloGrade(this);
    dsBusca->setObjectName(QStringLiteral("dsBusca"));

    // The touch keyboard under the grid, centred by a spacer on its left.
    pnTeclado = new QWidget(this);
    pnTeclado->setObjectName(QStringLiteral("pnTeclado"));
    auto* linhaTeclado = new QHBoxLayout(pnTeclado);
    linhaTeclado->setContentsMargins(0, 0, 0, 0);
    linhaTeclado->setSpacing(0);
    pnEspacoTeclado = new QWidget(pnTeclado);
    pnEspacoTeclado->setObjectName(QStringLiteral("pnEspacoTeclado"));
    // Uses the corrected width, not the parameter, which may be 0.
    pnEspacoTeclado->setFixedWidth(EspacoTeclado(largura));
    Teclado = new apoio::TTecladoTela(pnTeclado);
    linhaTeclado->addWidget(pnEspacoTeclado);
    linhaTeclado->addWidget(Teclado);
    linhaTeclado->addStretch(1);
    layout->addWidget(pnTeclado);
    pnTeclado->setVisible(modo_touch);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    btConfirma = new QPushButton(QStringLiteral("Confirma"), this);
    btConfirma->setObjectName(QStringLiteral("btConfirma"));
    // Inside a QDialog a push button is auto-default and would answer Enter by itself; turning
    // that off on both buttons leaves Enter to FormKeyDown.
    btConfirma->setAutoDefault(false);
    btCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    btCancelar->setAutoDefault(false);
    botoes->addWidget(btConfirma);
    botoes->addWidget(btCancelar);
    layout->addLayout(botoes);

    connect(btPesquisar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btPesquisarClick(); }); });
    connect(btConfirma, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btConfirmaClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    // A double click obeys the same condition as the button, which AbrirConsulta disables when the
    // result is empty.
    connect(cxGrid1, &QTableView::doubleClicked, this, [this] {
        if (btConfirma->isEnabled())
            plat::ExecutarComando([this] { btConfirmaClick(); });
    });
    m_teclas = new apoio::TTeclasJanela(this, [this](QWidget* campo, QKeyEvent* e) { return FormKeyDown(campo, e); });

    // Must come before the combo is filled, since the visible columns and their captions exist
    // only after the model has been loaded.
    MontaConsulta();
    for (int i = 0; i < dsBusca->visiveis().size(); ++i)
        cbCampoFiltro->addItem(dsBusca->legenda(i));
    // An index out of range is ignored and leaves the first item selected, as a combo selects the
    // first item added to it.
    if (indice_padrao_filtro >= 0 && indice_padrao_filtro < cbCampoFiltro->count())
        cbCampoFiltro->setCurrentIndex(indice_padrao_filtro);
    ckTermoParcialBusca->setChecked(LerConfigLogico(cChaveTermoParcial, arquivoConfiguracao(), false));
}

TfrmBuscaRegistro::~TfrmBuscaRegistro() = default;

std::unique_ptr<TfrmBuscaRegistro> TfrmBuscaRegistro::CreateForm(
    QWidget* sender, const QString& sql_consulta, const QList<int>& campos_visiveis_grid,
    const QStringList& descricao_campos, int indice_campo_retorno, int indice_padrao_filtro,
    const QString& filtro_where, int largura_janela, int altura_janela, bool modo_touch, const QString& order_by,
    bool produto)
{
    return std::make_unique<TfrmBuscaRegistro>(sender, sql_consulta, campos_visiveis_grid, descricao_campos,
                                               indice_campo_retorno, indice_padrao_filtro, filtro_where,
                                               largura_janela, altura_janela, modo_touch, order_by, produto);
}

// Shows columns 2, 3 and 4 (cli_002, cli_012 and cidade) and returns column 0, cli_001. The city
// typed on the customer wins over the one from the joined table. The :id_empresa in the filter is
// bound in AbrirConsulta, and the zero sizes select the defaults.
std::unique_ptr<TfrmBuscaRegistro> TfrmBuscaRegistro::ClientesAtivos(QWidget* sender)
{
    return CreateForm(
        sender,
        QStringLiteral(" select c.cli_001, c.emp_001, c.cli_002,  c.cli_012,  coalesce(c.cidade_desc, d.cid_002) as cidade "
                       " from clientes c  left join cidades d on c.cid_001=d.cid_001 "),
        {2, 3, 4}, {QStringLiteral("Nome"), QStringLiteral("Telefone"), QStringLiteral("Cidade")}, 0, 0,
        QStringLiteral(" c.sit_001 = 4 and c.emp_001 = :id_empresa "), 0, 0, false, QString(), false);
}

int TfrmBuscaRegistro::EspacoTeclado(int larguraJanela)
{
    // (width − keyboard − 14) / 2, a half rounded to the even neighbour.
    const int n = larguraJanela - apoio::TTecladoTela::Largura - 14;
    // A window no wider than the keyboard plus its margin gets no spacer, as a negative width
    // makes no sense.
    if (n <= 0)
        return 0;
    const int metade = n / 2;
    if (n % 2 == 0)
        return metade;
    // For n = 5 the half is 2.5 and metade is 2, already even, so 2 is returned; for n = 7 the
    // half is 3.5 and metade is 3, so 4 is returned.
    return metade % 2 == 0 ? metade : metade + 1;
}

QString TfrmBuscaRegistro::UltimoTermoCurto()
{
    return g_termoCurto;
}

QString TfrmBuscaRegistro::UltimoTermoLongo()
{
    return g_termoLongo;
}

void TfrmBuscaRegistro::EsquecerTermos()
{
    g_termoCurto.clear();
    g_termoLongo.clear();
}

// Returns to the state without a search: the base query, the caller's filter and the caller's
// order. An empty Sql1 means the query given to the constructor.
void TfrmBuscaRegistro::MontaConsulta(const QString& Sql1)
{
    qrBusca.fechar();
    m_base = Sql1.isEmpty() ? sql : Sql1;
    MontarLinhas();
    // Only valid after MontarLinhas, which creates the slot and sets i_orderby. A blank order
    // sorts by the first column of the SELECT.
    m_linhas[i_orderby] =
        order_by.trimmed().isEmpty() ? QStringLiteral("order by 1") : QStringLiteral("order by ") + order_by;
    // Values left from an earlier search belong to placeholders that the rebuilt text no longer
    // has.
    m_parametros.clear();
    // The columns are described again only when the base query changes; searches keep the same
    // columns, so they reuse the types.
    if (m_base != m_sqlDescrito) {
        m_tipos = apoio::DescreverCampos(qrBusca.conexao(), m_base);
        m_sqlDescrito = m_base;
    }
    AbrirConsulta();
}

// Produces five lines: 0 the base query, 1 the filter, 2 the search condition, 3 the order, 4 the
// limit. Slots 2 and 3 start empty and are found through i_where and i_orderby, because
// EnvolverConsulta places them elsewhere.
void TfrmBuscaRegistro::MontarLinhas()
{
    m_linhas.clear();
    m_linhas << m_base;
    m_linhas << LinhaFiltro();
    i_where = int(m_linhas.size());
    m_linhas << QString();
    i_orderby = int(m_linhas.size());
    m_linhas << QString();
    m_linhas << QStringLiteral(" limit 1000 ");
}

// Expects m_linhas and m_parametros to be complete and qrBusca to be closed, which both callers
// ensure. Everything derived from the result is refreshed here, so the grid, the column names and
// the confirm button agree.
void TfrmBuscaRegistro::AbrirConsulta()
{
    qrBusca.definirSQL(m_linhas.join(QLatin1Char('\n')));
    // The company is bound only if the text has the placeholder, in any letter case, and under the
    // spelling found there; a query without it gets no stray parameter.
    for (const QString& p : qrBusca.parametros())
        if (p.compare(QLatin1String("id_empresa"), Qt::CaseInsensitive) == 0)
            qrBusca.parametro(p, Projeto.iEmp);
    for (auto it = m_parametros.cbegin(); it != m_parametros.cend(); ++it)
        qrBusca.parametro(it.key(), it.value());
    qrBusca.abrir();
    // If the description does not match the number of columns opened, the types are taken from the
    // values instead, so that each column has one.
    if (m_tipos.size() != qrBusca.campos())
        m_tipos = apoio::TiposPelosValores(qrBusca);
    dsBusca->carregar(qrBusca, m_tipos);
    QList<int> visiveis = campos_visiveis;
    if (visiveis.isEmpty())
        for (int i = 0; i < dsBusca->campos(); ++i)
            visiveis << i;
    dsBusca->definirVisiveis(visiveis, caption_campos);
    if (!m_gradeLigada) {
        cxGrid1->setModel(dsBusca);
        m_gradeLigada = true;
    }
    // Section modes can be set only for existing sections, so this follows the load and the
    // attachment of the model. With three columns the first and last fit their contents and the
    // middle one stretches; a single column stretches.
    QHeaderView* h = cxGrid1->horizontalHeader();
    h->setMinimumSectionSize(65);
    const int n = dsBusca->columnCount();
    for (int c = 0; c < n; ++c) {
        const bool ajustar = n > 1 && (c == 0 || c == n - 1);
        h->setSectionResizeMode(c, ajustar ? QHeaderView::ResizeToContents : QHeaderView::Stretch);
    }
    // Kept parallel to the visible columns and so to the combo items; btPesquisarClick checks the
    // chosen item against its size.
    nomesdb_campos.clear();
    for (int p : dsBusca->visiveis())
        nomesdb_campos << dsBusca->nomes().at(p);
    // Selecting the first row lets Enter in the grid confirm it without a prior click.
    if (dsBusca->rowCount() > 0)
        cxGrid1->setCurrentIndex(dsBusca->index(0, 0));
    btConfirma->setEnabled(dsBusca->linhas() > 0);
    f_exec1 = false;
}

// Returns -1 only for an empty result, which btConfirmaClick takes as nothing to confirm. With
// rows but no current cell, the first row counts.
int TfrmBuscaRegistro::LinhaAtual() const
{
    if (dsBusca->linhas() == 0)
        return -1;
    const QModelIndex i = cxGrid1->currentIndex();
    return i.isValid() ? i.row() : 0;
}

// Here the chosen item picks the kind of comparison, not the column compared. Relies on
// btPesquisarClick having stored the term first, so a long term just typed already makes
// g_termoLongo non-empty.
QString TfrmBuscaRegistro::CondicaoProduto(int item, const QString& termo, const QString& padrao,
                                           QVariantMap& parametros) const
{
    // The product's own columns, qualified as the caller's query names the product table.
    const QString mat = QualificadorProduto(m_base);
    const QString descricao = mat + QStringLiteral("mat_003");
    const QString codigo = mat + QStringLiteral("mat_004");
    if (item == 1 && !g_termoLongo.isEmpty()) {
        // By exact code or description (short terms) or by barcode (long terms): only the term just
        // typed counts, so a barcode read earlier never brings its product back.
        if (termo.size() >= cTermoLongo) {
            parametros.insert(QStringLiteral("termo_longo"), termo);
            return QStringLiteral(" and (%1gtin = :termo_longo) ").arg(mat);
        }
        parametros.insert(QStringLiteral("termo_curto"), termo);
        QString c = QStringLiteral(" and (upper(%1) = :termo_curto or %2 = :termo_curto").arg(descricao, codigo);
        // A numeric code also matches typed with leading zeros ("012" finds the code 12).
        bool inteiro = false;
        // Text such as "A12" does not convert, and a negative number is left out, so both are
        // compared only as typed.
        const qlonglong n = termo.toLongLong(&inteiro);
        if (inteiro && n >= 0) {
            parametros.insert(QStringLiteral("codigo_numero"), QString::number(n));
            c += QStringLiteral(" or %1 = :codigo_numero").arg(codigo);
        }
        return c + QStringLiteral(") ");
    }
    // The description follows the pattern, while the code must equal the whole term: "12" finds
    // descriptions starting with 12 and the code 12, but not the code 123 by its code.
    parametros.insert(QStringLiteral("termo"), padrao);
    parametros.insert(QStringLiteral("codigo"), termo);
    return QStringLiteral(" and (upper(%1) like upper(:termo) or %2 = :codigo) ").arg(descricao, codigo);
}

QString TfrmBuscaRegistro::QualificadorProduto(const QString& sql)
{
    // The table (or its alias) whose description the query selects: "mat" in "select mat.mat_003 ..."
    // and "m" in "select m.mat_003 ... from materiais m"; none when the description is selected bare.
    static const QRegularExpression re(QStringLiteral("(?<![\\w.\"])([a-z_][a-z0-9_]*)\\s*\\.\\s*mat_003\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    // Only the first match counts, in lower case: "select M.MAT_003" gives "m.".
    const QRegularExpressionMatch m = re.match(sql);
    return m.hasMatch() ? m.captured(1).toLower() + QLatin1Char('.') : QString();
}

QString TfrmBuscaRegistro::ColunaResultado(int posicao)
{
    // Positions start at 0 and the names at 1, so position 2 is busca.k3. The numbering must stay
    // equal to the aliases built in EnvolverConsulta.
    return QStringLiteral("busca.k%1").arg(posicao + 1);
}

void TfrmBuscaRegistro::EnvolverConsulta()
{
    // The caller's query, with its own filter, becomes a subquery whose columns the dialog names by
    // position (k1, k2, ...): a condition on a column then works whatever the caller's aliases,
    // expressions or repeated column names are, and the outer query gives each column back its name.
    QStringList colunas;
    QStringList apelidos;
    // These names come from the last load, so the query must have been opened before. The outer
    // query restores them, so a second search wraps the base query with the same names.
    const QStringList& nomes = dsBusca->nomes();
    for (int i = 0; i < nomes.size(); ++i) {
        QString nome = nomes.at(i);
        // A double quote inside a quoted SQL identifier is written twice; otherwise it would end
        // the name early.
        nome.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        colunas << ColunaResultado(i) + QStringLiteral(" as \"") + nome + QLatin1Char('"');
        apelidos << QStringLiteral("k%1").arg(i + 1);
    }
    m_linhas.clear();
    m_linhas << QStringLiteral("select ") + colunas.join(QStringLiteral(", ")) + QStringLiteral(" from (");
    m_linhas << m_base;
    m_linhas << LinhaFiltro();
    // The closing "where true" lets the search condition start with "and", just as LinhaFiltro
    // does for the unwrapped query.
    m_linhas << QStringLiteral(") as busca (") + apelidos.join(QStringLiteral(", ")) + QStringLiteral(") where true");
    i_where = int(m_linhas.size());
    m_linhas << QString();
    i_orderby = int(m_linhas.size());
    m_linhas << QString();
    // The limit stands outside the subquery, so it counts rows after the search condition and a
    // match beyond the first 1000 base rows is still found.
    m_linhas << QStringLiteral(" limit 1000 ");
}

QString TfrmBuscaRegistro::LinhaFiltro() const
{
    return filtro.trimmed().isEmpty() ? QStringLiteral("where true") : QStringLiteral("where ") + filtro;
}

void TfrmBuscaRegistro::btPesquisarClick()
{
    // For the term "ana" the pattern is "ANA%", or "%ANA%" with the partial search checked. An
    // empty term gives a pattern that matches any text.
    const QString termo = edBusca->text().trimmed().toUpper();
    const QString prefixo = ckTermoParcialBusca->isChecked() ? QStringLiteral("%") : QString();
    const QString padrao = prefixo + termo + QStringLiteral("%");
    // An empty search keeps the terms remembered earlier.
    if (!termo.isEmpty()) {
        if (termo.size() < cTermoLongo)
            g_termoCurto = termo;
        else
            g_termoLongo = termo;
    }
    const int item = cbCampoFiltro->currentIndex();
    if (item < 0 || item >= nomesdb_campos.size()) {
        edBusca->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Translates the combo item into a position in the SELECT: with visible columns 2, 3 and 4,
    // item 1 is position 3.
    const int posicao = dsBusca->visiveis().at(item);
    const TipoCampo tipo = dsBusca->tipo(posicao);
    QString condicao;
    QVariantMap parametros;
    if (e_produto) {
        condicao = CondicaoProduto(item, termo, padrao, parametros);
    } else {
        cbCampoFiltro->setEnabled(true);
        const QString coluna = ColunaResultado(posicao);
        QVariant valor;
        if (apoio::EhNumerico(tipo)) {
            // A term that cannot be turned into a value of the column's type ends the search here,
            // before the query is closed, so the rows already shown stay.
            if (!apoio::ValorDoTermo(tipo, termo, true, valor)) {
                edBusca->setFocus(Qt::OtherFocusReason);
                return;
            }
            condicao = QStringLiteral(" and ") + coluna + QStringLiteral(" = :numero ");
            parametros.insert(QStringLiteral("numero"), valor);
        } else if (tipo == TipoCampo::Texto) {
            condicao = QStringLiteral(" and upper(") + coluna + QStringLiteral(") like upper(:termo) ");
            parametros.insert(QStringLiteral("termo"), padrao);
        } else {
            // The remaining types are compared for equality with the converted value, not by
            // pattern.
            if (!apoio::ValorDoTermo(tipo, termo, true, valor)) {
                edBusca->setFocus(Qt::OtherFocusReason);
                return;
            }
            condicao = QStringLiteral(" and ") + coluna + QStringLiteral(" = :termo ");
            parametros.insert(QStringLiteral("termo"), valor);
        }
    }
    qrBusca.fechar();
    if (e_produto)
        MontarLinhas();
    else
        EnvolverConsulta();
    // The lines must be rebuilt first, since that sets i_where and i_orderby: 2 and 3 in the
    // product mode, 4 and 5 when wrapped.
    m_linhas[i_where] = condicao;
    // By the chosen column's place in the result, which names it whatever the caller's query calls it.
    m_linhas[i_orderby] = QStringLiteral("order by %1").arg(posicao + 1);
    m_parametros = parametros;
    AbrirConsulta();
    // With rows found, the next Enter confirms the current one; without any, the user can retype
    // at once.
    if (dsBusca->linhas() > 0)
        cxGrid1->setFocus(Qt::OtherFocusReason);
    else
        edBusca->setFocus(Qt::OtherFocusReason);
}

void TfrmBuscaRegistro::btConfirmaClick()
{
    const int linha = LinhaAtual();
    if (linha < 0)
        return;
    GravarConfigLogico(cChaveTermoParcial, ckTermoParcialBusca->isChecked(), arquivoConfiguracao());
    // iretorno counts the SELECT's columns, visible or not, and stays valid after a search because
    // wrapping keeps their order.
    valor_retorno = dsBusca->valor(linha, iretorno);
    Confirmar();
}

void TfrmBuscaRegistro::btCancelarClick()
{
    Tag = 0;
    Cancelar();
}

// Returns true when the key was handled here. Enter confirms in a grid with rows, searches in the
// term box, and elsewhere, an empty grid included, moves to the next field.
bool TfrmBuscaRegistro::FormKeyDown(QWidget* campo, QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        btCancelarClick();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (apoio::Dentro(campo, cxGrid1) && dsBusca->linhas() > 0) {
            plat::ExecutarComando([this] { btConfirmaClick(); });
        } else if (campo == edBusca) {
            plat::ExecutarComando([this] { btPesquisarClick(); });
        } else {
            apoio::FocarProximoCampo(this);
        }
        return true;
    default:
        return false;
    }
}

void TfrmBuscaRegistro::keyPressEvent(QKeyEvent* e)
{
    // Enter and Esc are the form's (see FormKeyDown); nothing reaching the dialog closes it on its own.
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Accepting without calling the base class matters: QDialog would reject on Esc and could
        // press a default button on Enter.
        e->accept();
        return;
    }
    plat::TDialogo::keyPressEvent(e);
}

void TfrmBuscaRegistro::FormShow()
{
    apoio::CentralizarNaTela(this);
    edBusca->setFocus(Qt::OtherFocusReason);
}
