/*
 * Runs one action on the lines of a sale: note, discount, cancellation, add-ons or quantity, as
 * gModoTela says. The lines live in cdsVendaItem, with the values as read kept in m_lidos and
 * m_opcionaisLidos; an edit changes the current line, recalculates it where amounts are involved,
 * and redraws. Confirming stored lines opens a transaction, locks the sale row, reads again and
 * compares with the kept values, so a change made on another terminal is reported instead of
 * overwritten. In temporary mode nothing is written: the caller hands over lines and add-ons
 * through VinculaCDSVendaItem and PreencheOpcionais and takes the result from the lists. The
 * cancellation slip is printed after the commit, so a printer failure cannot undo the
 * cancellation.
 */
#include "frmControleMesaItensAcoes.h"

#include "ApoioFormularios.h"
#include "ConfigArquivo.h"
#include "PostagensVenda.h"
#include "Projeto.h"
#include "RotinasBanco.h"
#include "frmMenu.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <PastaPrograma.h>
#include <RelatorioImpressora.h>
#include <Sql.h>
#include <VOZaPosPrinter.h>
#include <VOZaTagProcessor.h>

#include <QAbstractTableModel>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using plat::Decimal;

namespace {

const QString kAtencao = QStringLiteral("Atenção");

// The sale's live lines. The percentage is 0 where the base is 0, so a line with an addition that
// cancels its value never divides by zero.
const QString kSqlItens = QStringLiteral(
    "select ite.emp_001 as id_empresa, ite.ven_001 as id_venda, ite.ite_001 as nro_item, ite.ite_002 as qtdevenda, "
    "ite.ite_003 as vlrvenda, mat.mat_003 as descricao_item, ite.ite_006 as observacao, ite.data_hora_lancamento, "
    "ite.sit_001 as cod_status, fn_situacoes(ite.sit_001) as status, ite.desconto, "
    "case when (ITE.ITE_002=0 or ITE.ITE_003=0  ) "
    "or ((ITE.ITE_002 * ITE.ITE_003)+coalesce(ite.acrescimo,0.0)) = 0 then 0.0 "
    "else ((ite.desconto / ((ITE.ITE_002 * ITE.ITE_003)+coalesce(ite.acrescimo,0.0))) * 100) end as desconto_perc, "
    "ite.ite_005 as valor_total, ite.mat_001 as id_material, ite.item_fracionado, ite.acrescimo, "
    "ven.ven_024 as tipo_venda, "
    "case when ven.ven_024 = 'M' then mes.mes_002 else 'COMANDA ' || coalesce(ven.ven_026::text, '') end as descricao_mesa, "
    "ven.ven_029 as nro_venda, "
    "case when ite.item_fracionado is not null then 'SIM' else '' end as fracionado, "
    "ite.ite_002 as qtdevenda_old, ite.justificativa_cancelamento "
    "from vendaitem ite "
    "join venda ven on ven.emp_001 = ite.emp_001 and ven.ven_001 = ite.ven_001 "
    "left join materiais mat on mat.emp_001 = ite.emp_001 and mat.mat_001 = ite.mat_001 "
    "left join mesa mes on mes.emp_001 = ven.emp_001 and mes.mes_001 = ven.ven_025 and ven.ven_024 = 'M' "
    "where ITE.EMP_001 = :emp and ITE.VEN_001 = :id_venda and ite.sit_001 not in (0, 1, 2, 3) "
    "order by ite.ite_001");

// The query sets no order; the constructor sorts the result by id_opcional.
const QString kSqlOpcionais = QStringLiteral(
    "select id_opcional, descricao, valor from opcional where id_empresa=:id_empresa and id_situacao=4");

// Serves both the loading of the dialog's list and the check under lock in gravarOpcionais, so the
// two see the same rows. The inner join leaves out a stored add-on that has no row in opcional.
const QString kSqlOpcionaisGravados = QStringLiteral(
    " select vio.id_venda, vio.id_empresa, vio.id_vendaitem, vio.id_opcional, o.descricao, o.valor "
    " from vendaitemopcional vio "
    " join opcional o on o.id_opcional=vio.id_opcional and o.id_empresa=vio.id_empresa "
    " where vio.id_venda=:id_venda and vio.id_empresa=:id_empresa");

QString ArquivoConfiguracao()
{
    return plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
}

// Wraps a decimal so that it can stand beside integers and texts in the parameter list of an SQL
// command.
QVariant Valor(const Decimal& d)
{
    return QVariant::fromValue(d);
}

// A typed number in the Brazilian form; empty text gives no value, text that is no number `ok` false.
std::optional<Decimal> LerNumero(const QString& texto, bool& ok)
{
    ok = true;
    // Blank text is not an error: ok stays true and there is no value. What that means is left to
    // the caller: no discount in the discount fields, the original quantity in the quantity field.
    if (texto.trimmed().isEmpty())
        return std::nullopt;
    const Decimal d = Decimal::deTextoBrasil(texto, &ok);
    if (!ok)
        return std::nullopt;
    return d;
}

// Takes its own copy, so the caller's list keeps its order. Sorting lets two lists of add-on ids
// be compared with == whatever order they were added or read in; duplicates stay and count as a
// difference.
QList<int> Ordenados(QList<int> l)
{
    std::sort(l.begin(), l.end());
    return l;
}

}  // namespace

// A read-only grid model over one of the dialog's lists.
class TfrmControleMesaItensAcoes::TModeloLista : public QAbstractTableModel {
public:
    using Linhas = std::function<int()>;
    using Celula = std::function<QVariant(int linha, int coluna)>;

    // The model holds no rows. It asks the two functions for the row count and the cell text each
    // time a view needs them, so it shows the dialog's lists as they are at that moment and must
    // be told when they change.
    TModeloLista(QObject* pai, QStringList legendas, QList<Qt::Alignment> alinhamentos, Linhas linhas, Celula celula)
        : QAbstractTableModel(pai),
          m_legendas(std::move(legendas)),
          m_alinhamentos(std::move(alinhamentos)),
          m_linhas(std::move(linhas)),
          m_celula(std::move(celula))
    {
    }

    // A valid parent means a view is asking for children of a cell; a flat table has none, hence
    // 0.
    int rowCount(const QModelIndex& pai = QModelIndex()) const override { return pai.isValid() ? 0 : m_linhas(); }
    int columnCount(const QModelIndex& pai = QModelIndex()) const override
    {
        return pai.isValid() ? 0 : int(m_legendas.size());
    }
    QVariant data(const QModelIndex& i, int papel) const override
    {
        // The list may have shrunk since the view made this index, so the row is checked against
        // the current count before the cell function indexes into the list.
        if (!i.isValid() || i.row() >= m_linhas())
            return {};
        if (papel == Qt::DisplayRole)
            return m_celula(i.row(), i.column());
        if (papel == Qt::TextAlignmentRole)
            return QVariant::fromValue(m_alinhamentos.value(i.column(), Qt::AlignLeft) | Qt::AlignVCenter);
        return {};
    }
    QVariant headerData(int secao, Qt::Orientation o, int papel) const override
    {
        if (o == Qt::Horizontal && papel == Qt::DisplayRole)
            return m_legendas.value(secao);
        return QAbstractTableModel::headerData(secao, o, papel);
    }
    // Needed whenever the number of rows may have changed. A reset makes the views drop their
    // current row, so the callers select it again afterwards; for changed values alone,
    // dataChanged is enough and keeps the selection.
    void recarregar()
    {
        beginResetModel();
        endResetModel();
    }

private:
    // Its length is the column count, so the alignments and the cell function must follow the same
    // column order.
    QStringList m_legendas;
    QList<Qt::Alignment> m_alinhamentos;
    Linhas m_linhas;
    Celula m_celula;
};

// The order of the steps matters: the widgets come first, then the lines, then what depends on
// them. The stored lines are read in temporary mode too; the caller's list replaces them when
// VinculaCDSVendaItem is called.
TfrmControleMesaItensAcoes::TfrmControleMesaItensAcoes(QWidget* Sender, int id_venda_, int id_usuario, int modoTela,
                                                       bool ModoTouch, bool ModoTemporario)
    : TfrmModelo(Sender), id_venda(id_venda_), gModoTela(modoTela), gModoTouch(ModoTouch), gModoTemporario(ModoTemporario)
{
    setObjectName(QStringLiteral("frmControleMesaItensAcoes"));
    setWindowTitle(QStringLiteral("KESTRUNOVA"));
    DefinirTamanho(720, 529);
    // Creates the models and fields that abrirItens, FiltrarOpcionais and atualizarTela use, so it
    // has to run before any of them.
    montarTela();

    // The name is needed for the cancellation slip, which prints it as the user; the id itself is
    // what gets stored with the cancelled line.
    RetornaValorSQLTexto(nNomeUsuario, QStringLiteral("select usu_002 from usuarios  where usu_001=:id_usuario"), {},
                         false, {id_usuario});
    id_usuario_acao = id_usuario;
    item_exclusao = 0;
    Tag = 0;

    // Read without locks: the dialog may stay open for long, and the lines are read again under
    // lock when the user confirms.
    abrirItens(lerItens(false));
    {
        plat::Consulta q(plat::Conexao::principal());
        q.definirSQL(kSqlOpcionais);
        q.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
        q.abrir();
        for (q.primeiro(); !q.fim(); q.proximo())
            qrOpcional.append({q.inteiro(QStringLiteral("id_opcional")), q.texto(QStringLiteral("descricao")),
                               q.decimal(QStringLiteral("valor"))});
        std::stable_sort(qrOpcional.begin(), qrOpcional.end(),
                         [](const TOpcionalDisponivel& a, const TOpcionalDisponivel& b) { return a.id_opcional < b.id_opcional; });
    }
    // An empty filter makes every add-on visible and the first one current.
    FiltrarOpcionais(QString());

    // Only the page of the mode is shown.
    QWidget* paginas[] = {tsObservacoes, tsDesconto, tsCancelamento, tsOpcionais, tsQuantidade};
    // Relies on the tabs being added in the order of the modes, which start at 1: with gModoTela 3
    // only index 2, the cancellation page, stays visible.
    for (int i = 0; i < 5; ++i)
        pcAcoes->setTabVisible(i, i + 1 == gModoTela);
    // Keeps the index inside the five entries of the array; with a mode outside 1 to 5 no tab is
    // visible and none is made current.
    if (gModoTela >= 1 && gModoTela <= 5)
        pcAcoes->setCurrentWidget(paginas[gModoTela - 1]);
    if (gModoTela == ModoCancelamento && gModoTouch)
        pcAcoes->hide();  // the grid takes the room of the page
    // In temporary mode the add-ons come from the caller through PreencheOpcionais instead.
    if (gModoTela == ModoOpcionais && !gModoTemporario)
        carregarOpcionaisGravados();

    // Must follow abrirItens, because the type of the first line decides which settings apply.
    lerConfiguracoes();
    // CalcularDesconto does nothing while this flag is false; from here on, edits recalculate the
    // current line.
    flag_calcular = true;
    atualizarTela();
}

TfrmControleMesaItensAcoes::~TfrmControleMesaItensAcoes() = default;

void TfrmControleMesaItensAcoes::montarTela()
{
    auto* layout = new QVBoxLayout(pnPrincipal);
    layout->setContentsMargins(6, 6, 6, 6);

    cxGridItens = new QTableView(pnPrincipal);
    cxGridItens->setObjectName(QStringLiteral("cxGridItens"));
    // The cells read cdsVendaItem directly, so an edit of a line needs no copying into the grid,
    // just a notice that the data changed.
    m_modeloItens = new TModeloLista(
        this,
        {QStringLiteral("Item"), QStringLiteral("Descrição"), QStringLiteral("Qtde."), QStringLiteral("Valor Unit."),
         QStringLiteral("Desc.(%)"), QStringLiteral("Total"), QStringLiteral("Observação")},
        {Qt::AlignRight, Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight, Qt::AlignLeft},
        [this] { return int(cdsVendaItem.size()); },
        [this](int l, int c) -> QVariant {
            const TItemVendaAcao& i = cdsVendaItem.at(l);
            switch (c) {
            case 0: return i.nro_item;
            case 1: return i.descricao_item;
            case 2: return i.qtdevenda.paraTextoBrasil(3);
            case 3: return i.vlrvenda.paraTextoBrasil(2);
            // Shown with 2 decimals, although the percentage held may have up to 12 after a
            // discount typed as a value.
            case 4: return i.desconto_perc.paraTextoBrasil(2, false);
            case 5: return i.valor_total.paraTextoBrasil(2);
            default: return i.observacao;
            }
        });
    // The selection model exists only once the view has a model, so the connection to it has to
    // come after this.
    cxGridItens->setModel(m_modeloItens);
    cxGridItens->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGridItens->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGridItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGridItens->verticalHeader()->hide();
    cxGridItens->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // atualizarTela moves the current row itself, which fires this signal; the m_atualizandoTela
    // test keeps that from being taken for a choice by the user.
    connect(cxGridItens->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual) {
                if (!m_atualizandoTela && atual.isValid())
                    SelecionarItem(atual.row());
            });
    layout->addWidget(cxGridItens, 1);

    pcAcoes = new QTabWidget(pnPrincipal);
    pcAcoes->setObjectName(QStringLiteral("pcAcoes"));
    pcAcoes->setFixedHeight(200);
    layout->addWidget(pcAcoes);

    auto novoRotulo = [](QWidget* pai, const QString& texto = QString()) { return new QLabel(texto, pai); };
    auto numerico = [](QWidget* pai, const QString& nome) {
        auto* e = new QLineEdit(pai);
        e->setObjectName(nome);
        e->setAlignment(Qt::AlignRight);
        // Lets through an optional minus, digits with dots and one comma, such as "1.234,56". It
        // also accepts a lone "-" or ".", so the text still has to pass LerNumero before it is
        // used.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9.]*,?[0-9]*")), e));
        return e;
    };

    // Notes.
    tsObservacoes = new QWidget;
    {
        auto* g = new QVBoxLayout(tsObservacoes);
        g->addWidget(novoRotulo(tsObservacoes, QStringLiteral("Observações:")));
        dbeObs = new QLineEdit(tsObservacoes);
        dbeObs->setObjectName(QStringLiteral("dbeObs"));
        // The same limit as in DefinirObservacao, so what the user sees in the field is what the
        // line keeps.
        dbeObs->setMaxLength(TamanhoTexto);
        g->addWidget(dbeObs);
        g->addStretch();
        // textEdited fires for the user's typing and not for setText, so filling the field from
        // atualizarTela does not mark the line as edited.
        connect(dbeObs, &QLineEdit::textEdited, this, [this](const QString& t) { DefinirObservacao(t); });
    }
    pcAcoes->addTab(tsObservacoes, QStringLiteral("Observações"));

    // Discount.
    tsDesconto = new QWidget;
    {
        auto* g = new QGridLayout(tsDesconto);
        lbDescItem = novoRotulo(tsDesconto);
        lbDescProduto = novoRotulo(tsDesconto);
        lbDescQtde = novoRotulo(tsDesconto);
        lbDescValorUnit = novoRotulo(tsDesconto);
        lbDescTotal = novoRotulo(tsDesconto);
        edDescontoPercent = numerico(tsDesconto, QStringLiteral("edDescontoPercent"));
        edDescontoValor = numerico(tsDesconto, QStringLiteral("edDescontoValor"));
        g->addWidget(novoRotulo(tsDesconto, QStringLiteral("Item")), 0, 0);
        g->addWidget(lbDescItem, 1, 0);
        g->addWidget(novoRotulo(tsDesconto, QStringLiteral("Produto")), 0, 1, 1, 3);
        g->addWidget(lbDescProduto, 1, 1, 1, 3);
        g->addWidget(novoRotulo(tsDesconto, QStringLiteral("Qtde.")), 2, 0);
        g->addWidget(lbDescQtde, 3, 0);
        g->addWidget(novoRotulo(tsDesconto, QStringLiteral("Valor Unit.")), 2, 1);
        g->addWidget(lbDescValorUnit, 3, 1);
        g->addWidget(novoRotulo(tsDesconto, QStringLiteral("Desconto (%)")), 2, 2);
        g->addWidget(edDescontoPercent, 3, 2);
        g->addWidget(novoRotulo(tsDesconto, QStringLiteral("Desconto (R$)")), 2, 3);
        g->addWidget(edDescontoValor, 3, 3);
        g->addWidget(novoRotulo(tsDesconto, QStringLiteral("Total")), 2, 4);
        g->addWidget(lbDescTotal, 3, 4);
        g->setRowStretch(4, 1);
        // Applied when the field is finished rather than at each key, since a half-typed number
        // would be recalculated and reformatted under the user's hands.
        connect(edDescontoPercent, &QLineEdit::editingFinished, this, [this] {
            plat::ExecutarComando([this] {
                bool ok = true;
                const auto v = LerNumero(edDescontoPercent->text(), ok);
                // Text that is no number changes nothing in the line; the redraw then puts the
                // line's current percentage back in the field.
                if (ok)
                    DefinirDescontoPercentual(v.value_or(Decimal()));
                else
                    atualizarTela();
            });
        });
        // The same path as the percentage, except that an empty field is passed on as no value,
        // which DefinirDescontoValor takes as no discount.
        connect(edDescontoValor, &QLineEdit::editingFinished, this, [this] {
            plat::ExecutarComando([this] {
                bool ok = true;
                const auto v = LerNumero(edDescontoValor->text(), ok);
                if (ok)
                    DefinirDescontoValor(v);
                else
                    atualizarTela();
            });
        });
    }
    pcAcoes->addTab(tsDesconto, QStringLiteral("Desconto"));

    // Cancellation.
    tsCancelamento = new QWidget;
    {
        auto* g = new QVBoxLayout(tsCancelamento);
        lbCancelamento = novoRotulo(tsCancelamento);
        g->addWidget(lbCancelamento);
        dbeObsCancelamento = new QLineEdit(tsCancelamento);
        dbeObsCancelamento->setObjectName(QStringLiteral("dbeObsCancelamento"));
        dbeObsCancelamento->setMaxLength(TamanhoTexto);
        g->addWidget(dbeObsCancelamento);
        g->addStretch();
        connect(dbeObsCancelamento, &QLineEdit::textEdited, this, [this](const QString& t) { DefinirJustificativa(t); });
    }
    pcAcoes->addTab(tsCancelamento, QStringLiteral("Cancelamento"));

    // Add-ons.
    tsOpcionais = new QWidget;
    {
        auto* g = new QGridLayout(tsOpcionais);
        edFiltroOpcionais = new QLineEdit(tsOpcionais);
        edFiltroOpcionais->setObjectName(QStringLiteral("edFiltroOpcionais"));
        cxGridOpcionais = new QTableView(tsOpcionais);
        cxGridOpcionais->setObjectName(QStringLiteral("cxGridOpcionais"));
        m_modeloOpcionais = new TModeloLista(
            this, {QStringLiteral("Descrição"), QStringLiteral("Valor")}, {Qt::AlignLeft, Qt::AlignRight},
            [this] { return int(m_visiveis.size()); },
            [this](int l, int c) -> QVariant {
                // A grid row is a place in m_visiveis, which holds the position in qrOpcional:
                // with m_visiveis {2, 5}, row 1 shows qrOpcional[5].
                const TOpcionalDisponivel& o = qrOpcional.at(m_visiveis.at(l));
                return c == 0 ? QVariant(o.descricao) : QVariant(o.valor.paraTextoBrasil(2));
            });
        cxGridOpcionais->setModel(m_modeloOpcionais);
        cxGridOpcionaisItem = new QTableView(tsOpcionais);
        cxGridOpcionaisItem->setObjectName(QStringLiteral("cxGridOpcionaisItem"));
        m_modeloOpcionaisItem = new TModeloLista(
            this, {QStringLiteral("Descrição"), QStringLiteral("Valor")}, {Qt::AlignLeft, Qt::AlignRight},
            [this] { return int(OpcionaisDoItemAtual().size()); },
            [this](int l, int c) -> QVariant {
                // This grid lists the add-ons of the current line, so its row goes through
                // OpcionaisDoItemAtual to reach the position in the list shared by all lines.
                const TOpcionalVendaItem& o = cdsVendaItemOpcional.at(OpcionaisDoItemAtual().at(l));
                return c == 0 ? QVariant(o.descricao) : QVariant(o.valor.paraTextoBrasil(2));
            });
        cxGridOpcionaisItem->setModel(m_modeloOpcionaisItem);
        for (QTableView* v : {cxGridOpcionais, cxGridOpcionaisItem}) {
            v->setSelectionBehavior(QAbstractItemView::SelectRows);
            v->setSelectionMode(QAbstractItemView::SingleSelection);
            v->setEditTriggers(QAbstractItemView::NoEditTriggers);
            v->verticalHeader()->hide();
            v->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        }
        // Just remembers the row; nothing else on the screen depends on which add-on is
        // highlighted, so no redraw follows.
        connect(cxGridOpcionais->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& atual) {
                    if (!m_atualizandoTela && atual.isValid())
                        m_opcionalAtual = atual.row();
                });
        connect(cxGridOpcionaisItem->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& atual) {
                    if (!m_atualizandoTela && atual.isValid())
                        m_opcionalItemAtual = atual.row();
                });
        btAdicionar = new QPushButton(QStringLiteral("Adicionar"), tsOpcionais);
        btAdicionar->setObjectName(QStringLiteral("btAdicionar"));
        // In a QDialog a push button is auto-default and would answer to Enter pressed in another
        // field; here Enter is given its meaning by FormKeyDown.
        btAdicionar->setAutoDefault(false);
        btRemover = new QPushButton(QStringLiteral("Remover"), tsOpcionais);
        btRemover->setObjectName(QStringLiteral("btRemover"));
        btRemover->setAutoDefault(false);
        lbTotalOpcionais = novoRotulo(tsOpcionais);
        lbItensOpcionais = novoRotulo(tsOpcionais);
        auto* botoes = new QVBoxLayout;
        botoes->addStretch();
        botoes->addWidget(btAdicionar);
        botoes->addWidget(btRemover);
        botoes->addStretch();
        g->addWidget(novoRotulo(tsOpcionais, QStringLiteral("Opcionais disponíveis:")), 0, 0);
        g->addWidget(edFiltroOpcionais, 1, 0);
        g->addWidget(cxGridOpcionais, 2, 0, 2, 1);
        g->addLayout(botoes, 2, 1, 2, 1);
        g->addWidget(novoRotulo(tsOpcionais, QStringLiteral("Opcionais selecionados:")), 0, 2, 1, 2);
        g->addWidget(cxGridOpcionaisItem, 1, 2, 2, 2);
        g->addWidget(lbTotalOpcionais, 3, 2);
        g->addWidget(lbItensOpcionais, 3, 3);
        connect(btAdicionar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btAdicionarClick(); }); });
        connect(btRemover, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btRemoverClick(); }); });
    }
    pcAcoes->addTab(tsOpcionais, QStringLiteral("Opcionais"));

    // Quantity.
    tsQuantidade = new QWidget;
    {
        auto* g = new QGridLayout(tsQuantidade);
        lbQtdeItem = novoRotulo(tsQuantidade);
        lbQtdeProduto = novoRotulo(tsQuantidade);
        lbQtdeDesconto = novoRotulo(tsQuantidade);
        lbQtdeValorUnit = novoRotulo(tsQuantidade);
        lbQtdeTotal = novoRotulo(tsQuantidade);
        edQuantidade = numerico(tsQuantidade, QStringLiteral("edQuantidade"));
        g->addWidget(novoRotulo(tsQuantidade, QStringLiteral("Item")), 0, 0);
        g->addWidget(lbQtdeItem, 1, 0);
        g->addWidget(novoRotulo(tsQuantidade, QStringLiteral("Produto")), 0, 1, 1, 3);
        g->addWidget(lbQtdeProduto, 1, 1, 1, 3);
        g->addWidget(novoRotulo(tsQuantidade, QStringLiteral("Qtde.")), 2, 0);
        g->addWidget(edQuantidade, 3, 0);
        g->addWidget(novoRotulo(tsQuantidade, QStringLiteral("Valor Unit.")), 2, 1);
        g->addWidget(lbQtdeValorUnit, 3, 1);
        g->addWidget(novoRotulo(tsQuantidade, QStringLiteral("Desconto")), 2, 2);
        g->addWidget(lbQtdeDesconto, 3, 2);
        g->addWidget(novoRotulo(tsQuantidade, QStringLiteral("Total")), 2, 3);
        g->addWidget(lbQtdeTotal, 3, 3);
        g->setRowStretch(4, 1);
        // An empty field is a valid answer here: it goes on as no value and brings back the
        // original quantity.
        connect(edQuantidade, &QLineEdit::editingFinished, this, [this] {
            plat::ExecutarComando([this] {
                bool ok = true;
                const auto v = LerNumero(edQuantidade->text(), ok);
                if (ok)
                    DefinirQuantidade(v);
                else
                    atualizarTela();
            });
        });
    }
    pcAcoes->addTab(tsQuantidade, QStringLiteral("Quantidade"));

    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"));
    btConfirma = NovoBotao(QStringLiteral("btConfirma"), QStringLiteral("Confirma"));
    connect(btConfirma, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btConfirmaClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    // eventFilter needs to see this button lose the focus.
    btConfirma->installEventFilter(this);

    m_teclas = new apoio::TTeclasJanela(this, [this](QWidget* campo, QKeyEvent* e) { return FormKeyDown(campo, e); });
}

// Runs again whenever VinculaCDSVendaItem brings another list, since the settings depend on the
// type of sale.
void TfrmControleMesaItensAcoes::lerConfiguracoes()
{
    // Cleared first, so that a list without lines, or a type without a setting of its own, does
    // not inherit the answer of the previous list.
    bImprimeCupomItemCancelado = false;
    bExigeJustificativa = false;
    const QString cfg = ArquivoConfiguracao();
    // Read before the test for an empty list, because the printer does not depend on the type of
    // sale.
    sCamImpCaixa = LerConfigTexto(QStringLiteral("CAMIMPCAIXA"), cfg, QString());
    if (cdsVendaItem.isEmpty())
        return;
    // The first line speaks for the whole list. Spaces and letter case are ignored, so "m " is
    // taken as "M".
    const QString tipo = cdsVendaItem.first().tipo_venda.trimmed().toUpper();
    QString impressao;
    QString justificativa;
    if (tipo == QLatin1String("M")) {
        impressao = QStringLiteral("CKIMPRIMIRCUPOMCANCELAMENTOITEMMESA");
        justificativa = QStringLiteral("CKEXIGEJUSTIFICATIVACANCITEMMESA");
    } else if (tipo == QLatin1String("C")) {
        impressao = QStringLiteral("CKIMPRIMIRCUPOMCANCELAMENTOITEMCOMANDA");
        justificativa = QStringLiteral("CKEXIGEJUSTIFICATIVACANCITEMCOMANDA");
    } else if (tipo == QLatin1String("B")) {
        // Types "B" and "P" name a setting for the reason but none for the slip, so
        // bImprimeCupomItemCancelado stays false for them.
        justificativa = QStringLiteral("CKEXIGEJUSTIFICATIVACANCITEMBALCAO");
    } else if (tipo == QLatin1String("P")) {
        justificativa = QStringLiteral("CKEXIGEJUSTIFICATIVACANCITEMPDV");
    }
    if (!impressao.isEmpty())
        bImprimeCupomItemCancelado = LerConfigLogico(impressao, cfg, false);
    if (!justificativa.isEmpty())
        bExigeJustificativa = LerConfigLogico(justificativa, cfg, false);
}

// With travar true the rows stay locked until the transaction ends, so that form is meant for use
// inside GravarComTrava. Lines with situation 0 to 3 are left out, which is why a line cancelled
// with situation 2 disappears at the next reading.
QList<TItemVendaAcao> TfrmControleMesaItensAcoes::lerItens(bool travar) const
{
    QList<TItemVendaAcao> itens;
    plat::Consulta q(plat::Conexao::principal());
    // The lock names ite alone: PostgreSQL refuses "for update" on the nullable side of an outer
    // join, and the query left joins materiais and mesa.
    q.definirSQL(travar ? kSqlItens + QStringLiteral(" for update of ite") : kSqlItens);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("id_venda"), id_venda);
    q.abrir();
    for (q.primeiro(); !q.fim(); q.proximo()) {
        TItemVendaAcao i;
        i.id_empresa = q.inteiro(QStringLiteral("id_empresa"));
        i.id_venda = q.inteiro(QStringLiteral("id_venda"));
        i.nro_item = q.inteiro(QStringLiteral("nro_item"));
        i.qtdevenda = q.decimal(QStringLiteral("qtdevenda"));
        i.vlrvenda = q.decimal(QStringLiteral("vlrvenda"));
        i.descricao_item = q.texto(QStringLiteral("descricao_item"));
        i.observacao = q.texto(QStringLiteral("observacao"));
        i.data_hora_lancamento = q.dataHora(QStringLiteral("data_hora_lancamento"));
        i.cod_status = q.inteiro(QStringLiteral("cod_status"));
        i.status = q.texto(QStringLiteral("status"));
        i.desconto = q.decimal(QStringLiteral("desconto"));
        i.desconto_perc = q.decimal(QStringLiteral("desconto_perc"));
        i.valor_total = q.decimal(QStringLiteral("valor_total"));
        i.id_material = q.inteiro(QStringLiteral("id_material"));
        // Set only when the column has a value. Otherwise the field stays empty, which keeps a
        // line outside any split item from being matched with a group.
        if (!q.nulo(QStringLiteral("item_fracionado")))
            i.item_fracionado = q.inteiro(QStringLiteral("item_fracionado"));
        i.acrescimo = q.decimal(QStringLiteral("acrescimo"));
        i.tipo_venda = q.texto(QStringLiteral("tipo_venda"));
        i.descricao_mesa = q.texto(QStringLiteral("descricao_mesa"));
        i.nro_venda = q.inteiro(QStringLiteral("nro_venda"));
        i.fracionado = q.texto(QStringLiteral("fracionado"));
        i.qtdevenda_old = q.decimal(QStringLiteral("qtdevenda_old"));
        i.justificativa_cancelamento = q.texto(QStringLiteral("justificativa_cancelamento"));
        itens.append(i);
    }
    return itens;
}

// Gives the sorted add-on ids by line number, the same shape as m_opcionaisLidos, so that
// gravarOpcionais can compare the two directly. A line without add-ons has no entry.
QHash<int, QList<int>> TfrmControleMesaItensAcoes::lerOpcionaisGravados() const
{
    QHash<int, QList<int>> porItem;
    plat::Consulta q(plat::Conexao::principal());
    q.definirSQL(kSqlOpcionaisGravados);
    q.parametro(QStringLiteral("id_venda"), id_venda);
    q.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
    q.abrir();
    for (q.primeiro(); !q.fim(); q.proximo())
        porItem[q.inteiro(QStringLiteral("id_vendaitem"))].append(q.inteiro(QStringLiteral("id_opcional")));
    for (auto it = porItem.begin(); it != porItem.end(); ++it)
        *it = Ordenados(*it);
    return porItem;
}

// Fills the list on screen and the values kept for comparison from a single reading, so both start
// equal and any later difference is the user's. Call it after abrirItens: it works out the current
// add-on from the current line.
void TfrmControleMesaItensAcoes::carregarOpcionaisGravados()
{
    QList<TOpcionalVendaItem> gravados;
    plat::Consulta q(plat::Conexao::principal());
    q.definirSQL(kSqlOpcionaisGravados);
    q.parametro(QStringLiteral("id_venda"), id_venda);
    q.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
    q.abrir();
    for (q.primeiro(); !q.fim(); q.proximo())
        gravados.append({q.inteiro(QStringLiteral("id_venda")), q.inteiro(QStringLiteral("id_empresa")),
                         q.inteiro(QStringLiteral("id_vendaitem")), q.inteiro(QStringLiteral("id_opcional")),
                         q.decimal(QStringLiteral("valor")), q.texto(QStringLiteral("descricao"))});
    PreencheOpcionais(gravados);
    // Without this a reload would append the ids to those of the earlier reading, and every line
    // would look changed.
    m_opcionaisLidos.clear();
    for (const TOpcionalVendaItem& o : gravados)
        m_opcionaisLidos[o.id_vendaitem].append(o.id_opcional);
    for (auto it = m_opcionaisLidos.begin(); it != m_opcionaisLidos.end(); ++it)
        *it = Ordenados(*it);
}

// Starts afresh with a list: edits not yet written are dropped, together with the marks of edited
// lines. The line that was current stays current if its number is still there.
void TfrmControleMesaItensAcoes::abrirItens(const QList<TItemVendaAcao>& itens)
{
    // Taken before cdsVendaItem is replaced, because ItemAtual points into that list.
    const int anterior = ItemAtual() ? ItemAtual()->nro_item : 0;
    m_lidos.clear();
    m_editados.clear();
    // These copies are taken before the recalculation below, so they hold the amounts as they were
    // read; the checks at confirmation depend on that.
    for (const TItemVendaAcao& i : itens)
        m_lidos.insert(i.nro_item, i);
    cdsVendaItem = itens;
    // Every line's total as the calculation gives it, from its own percentage.
    for (TItemVendaAcao& i : cdsVendaItem)
        calcularLinha(i);
    m_linha = cdsVendaItem.isEmpty() ? -1 : 0;
    for (int l = 0; l < cdsVendaItem.size(); ++l)
        if (cdsVendaItem.at(l).nro_item == anterior)
            m_linha = l;
    // Resets the grid before the redraw, which then selects m_linha again.
    m_modeloItens->recarregar();
    m_opcionalItemAtual = OpcionaisDoItemAtual().isEmpty() ? -1 : 0;
    CalcularDesconto();
    atualizarTela();
}

// Used after a cancellation and after a conflict: lines and add-ons are read anew together with
// their kept values, so the next confirmation compares with the present state of the database.
void TfrmControleMesaItensAcoes::recarregarDoBanco()
{
    abrirItens(lerItens(false));
    if (gModoTela == ModoOpcionais && !gModoTemporario)
        carregarOpcionaisGravados();
    atualizarTela();
}

// Replaces the stored lines read by the constructor with the caller's. A copy stays in
// m_itensTemporarios, since the temporary cancellation reopens the list from it.
void TfrmControleMesaItensAcoes::VinculaCDSVendaItem(const QList<TItemVendaAcao>& DatasetItens)
{
    m_itensTemporarios = DatasetItens;
    // A zero original quantity is taken as not filled in. DefinirQuantidade goes back to this
    // value when the field is emptied, so it has to be the quantity the line came with.
    for (TItemVendaAcao& i : m_itensTemporarios)
        if (i.qtdevenda_old.ehZero())
            i.qtdevenda_old = i.qtdevenda;
    // Forgets the line that was current in the former list, so the new list opens on its first row
    // instead of on a line that happens to have the same number.
    m_linha = -1;
    abrirItens(m_itensTemporarios);
    // The settings follow the type of the lines now shown.
    lerConfiguracoes();
}

// Takes the add-ons of all lines at once, not just of the current one. It leaves m_opcionaisLidos
// alone; carregarOpcionaisGravados sets that for stored lines.
void TfrmControleMesaItensAcoes::PreencheOpcionais(const QList<TOpcionalVendaItem>& DatasetOpcionais)
{
    cdsVendaItemOpcional = DatasetOpcionais;
    m_opcionalItemAtual = OpcionaisDoItemAtual().isEmpty() ? -1 : 0;
    atualizarOpcionais();
}

// --- the current line ----------------------------------------------------------------------------

const TItemVendaAcao* TfrmControleMesaItensAcoes::ItemAtual() const
{
    // The pointer goes into cdsVendaItem and is no longer valid once abrirItens replaces the list;
    // code that reloads in between must copy the line first.
    return m_linha >= 0 && m_linha < cdsVendaItem.size() ? &cdsVendaItem.at(m_linha) : nullptr;
}

// A row out of range is brought to the nearest one: with 3 lines, 7 selects row 2 and -1 selects
// row 0. An empty list leaves no current line.
void TfrmControleMesaItensAcoes::SelecionarItem(int linha)
{
    if (cdsVendaItem.isEmpty()) {
        m_linha = -1;
    } else {
        m_linha = std::clamp(linha, 0, int(cdsVendaItem.size()) - 1);
    }
    m_opcionalItemAtual = OpcionaisDoItemAtual().isEmpty() ? -1 : 0;
    atualizarTela();
}

// The mark is used by gravarLinhas to tell a line the user changed from one that differs merely
// through recalculation.
void TfrmControleMesaItensAcoes::marcarEditado()
{
    if (const TItemVendaAcao* i = ItemAtual())
        m_editados.insert(i->nro_item);
}

// The percentage is the input and the discount value a result, so a new quantity keeps the
// percentage and changes the value. valor_total keeps what was read, which Difere needs to compare
// with the new total.
void TfrmControleMesaItensAcoes::calcularLinha(TItemVendaAcao& item) const
{
    const DescontoItem r = CalcularDescontoItem(item.vlrvenda, item.qtdevenda, item.acrescimo, item.desconto_perc);
    item.desconto = r.desconto;
    item.valor_total_calc = r.total;
}

// Recalculates the current line. The flag is lowered while it works, so a call made from within
// would return at once.
void TfrmControleMesaItensAcoes::CalcularDesconto()
{
    if (!flag_calcular || m_linha < 0)
        return;
    flag_calcular = false;
    // Raises the flag again on every way out, an exception included; otherwise one failure would
    // stop all later calculations.
    struct Restaurar {
        bool& f;
        ~Restaurar() { f = true; }
    } restaurar{flag_calcular};
    calcularLinha(cdsVendaItem[m_linha]);
}

void TfrmControleMesaItensAcoes::DefinirObservacao(const QString& texto)
{
    if (m_linha < 0)
        return;
    // Cut here as well as in the field, because the method can be called with a longer text by
    // code that does not go through the field.
    cdsVendaItem[m_linha].observacao = texto.left(TamanhoTexto);
    marcarEditado();
    atualizarTela();
}

void TfrmControleMesaItensAcoes::DefinirJustificativa(const QString& texto)
{
    if (m_linha < 0)
        return;
    // The reason stays in the list until btConfirmaClick reads it; no writing happens here.
    cdsVendaItem[m_linha].justificativa_cancelamento = texto.left(TamanhoTexto);
    marcarEditado();
    atualizarTela();
}

void TfrmControleMesaItensAcoes::DefinirDescontoPercentual(const Decimal& percentual)
{
    if (m_linha < 0)
        return;
    // Brought to 2 decimals and then held between 0 and 100: 150 becomes 100 and -5 becomes 0.
    Decimal p = percentual.comEscala(2);
    p = std::clamp(p, Decimal(), Decimal(100));
    cdsVendaItem[m_linha].desconto_perc = p;
    marcarEditado();
    CalcularDesconto();
    atualizarTela();
}

// Turns a value in money into a percentage, since the percentage is what calcularLinha works from.
// No value or a negative one counts as zero.
void TfrmControleMesaItensAcoes::DefinirDescontoValor(const std::optional<Decimal>& valor)
{
    if (m_linha < 0)
        return;
    TItemVendaAcao& i = cdsVendaItem[m_linha];
    Decimal v = valor.value_or(Decimal());
    if (v.sinal() < 0)
        v = Decimal();
    v = v.comEscala(2);
    // The addition is part of the base, as in the query. With 3 units at 100,00 and no addition
    // the base is 300; a discount of 100 gives 33.333333333333 percent, which leads back to
    // 100.00, where 33.33 would give 99.99.
    const Decimal base = i.qtdevenda * i.vlrvenda + i.acrescimo;
    if (v.sinal() > 0) {
        // The discount cannot exceed the line: 50 typed on a base of 30 becomes 30, or 100
        // percent. A base of zero or below ends with 0 percent, which also avoids the division.
        if (v > base)
            v = base;
        // The percentage keeps every decimal the division gives, so the value comes back from it.
        i.desconto_perc = base.sinal() > 0 ? (v * Decimal(100)).dividido(base, 12) : Decimal();
    } else {
        i.desconto_perc = Decimal();
    }
    marcarEditado();
    CalcularDesconto();
    atualizarTela();
}

void TfrmControleMesaItensAcoes::DefinirQuantidade(const std::optional<Decimal>& quantidade)
{
    if (m_linha < 0)
        return;
    TItemVendaAcao& i = cdsVendaItem[m_linha];
    // An emptied field is a return to the original quantity, not an edit, so the line is not
    // marked here.
    if (!quantidade) {
        i.qtdevenda = i.qtdevenda_old;
    } else if (i.parteDeFracionado()) {
        i.qtdevenda = i.qtdevenda_old;
        // Redrawn before the message, so the field already shows the unchanged quantity while the
        // message is open.
        atualizarTela();
        plat::MostrarMensagem(kAtencao,
                              QStringLiteral("Este item faz parte de uma composição (item fracionado), não é possível "
                                             "alterar sua quantidade!"),
                              plat::Icone::Informacao);
        return;
    } else if (quantidade->sinal() <= 0) {
        i.qtdevenda = i.qtdevenda_old;
        atualizarTela();
        plat::MostrarMensagem(kAtencao, QStringLiteral("Quantidade inválida!"), plat::Icone::Informacao);
        return;
    } else {
        // Kept with 3 decimals, the same number the field and the grid show.
        i.qtdevenda = quantidade->comEscala(3);
        marcarEditado();
    }
    // The percentage stays as it was; the discount value and the total follow the new quantity.
    CalcularDesconto();
    atualizarTela();
}

// --- add-ons ---------------------------------------------------------------------------------------

bool TfrmControleMesaItensAcoes::FiltrarOpcionais(const QString& texto)
{
    // The filter finds its text anywhere in the description, in either case: "que" matches
    // "Queijo". m_visiveis receives positions in qrOpcional, not ids.
    m_filtro = texto.trimmed();
    m_visiveis.clear();
    for (int i = 0; i < qrOpcional.size(); ++i)
        if (m_filtro.isEmpty() || qrOpcional.at(i).descricao.contains(m_filtro, Qt::CaseInsensitive))
            m_visiveis.append(i);
    // The former row number would point at another add-on in the new selection, so the first match
    // becomes current.
    m_opcionalAtual = m_visiveis.isEmpty() ? -1 : 0;
    m_modeloOpcionais->recarregar();
    atualizarOpcionais();
    return !m_visiveis.isEmpty();
}

void TfrmControleMesaItensAcoes::SelecionarOpcional(int linhaVisivel)
{
    m_opcionalAtual = m_visiveis.isEmpty() ? -1 : std::clamp(linhaVisivel, 0, int(m_visiveis.size()) - 1);
    atualizarOpcionais();
}

QList<int> TfrmControleMesaItensAcoes::OpcionaisDoItemAtual() const
{
    QList<int> posicoes;
    const TItemVendaAcao* item = ItemAtual();
    if (!item)
        return posicoes;
    for (int i = 0; i < cdsVendaItemOpcional.size(); ++i)
        if (cdsVendaItemOpcional.at(i).id_vendaitem == item->nro_item)
            posicoes.append(i);
    return posicoes;
}

void TfrmControleMesaItensAcoes::SelecionarOpcionalDoItem(int linha)
{
    const int n = int(OpcionaisDoItemAtual().size());
    // With no add-ons on the line the marker is -1, the value btRemoverClick tests for.
    m_opcionalItemAtual = n == 0 ? -1 : std::clamp(linha, 0, n - 1);
    atualizarOpcionais();
}

// Sums the add-ons of the current line for the label. The sum is not multiplied by the quantity
// and does not enter valor_total_calc.
Decimal TfrmControleMesaItensAcoes::TotalOpcionaisItem() const
{
    Decimal total = Decimal().comEscala(2);
    for (int p : OpcionaisDoItemAtual())
        total += cdsVendaItemOpcional.at(p).valor;
    return total;
}

void TfrmControleMesaItensAcoes::btAdicionarClick()
{
    const TItemVendaAcao* item = ItemAtual();
    if (!item || m_opcionalAtual < 0 || m_opcionalAtual >= m_visiveis.size())
        return;
    const TOpcionalDisponivel op = qrOpcional.at(m_visiveis.at(m_opcionalAtual));
    // Tells whether a line already has this add-on; an add-on is put on a line at most once.
    auto tem = [this, &op](int nro_item) {
        return std::any_of(cdsVendaItemOpcional.cbegin(), cdsVendaItemOpcional.cend(), [&](const TOpcionalVendaItem& o) {
            return o.id_vendaitem == nro_item && o.id_opcional == op.id_opcional;
        });
    };
    // Judged by the current line alone: if it already has the add-on, nothing happens, even where
    // another part of its group lacks it.
    if (tem(item->nro_item))
        return;
    // A part of a split item takes the add-on on every part of its group.
    QList<const TItemVendaAcao*> alvos;
    if (item->parteDeFracionado()) {
        for (const TItemVendaAcao& i : cdsVendaItem)
            if (i.item_fracionado == item->item_fracionado)
                alvos.append(&i);
    } else {
        alvos.append(item);
    }
    for (const TItemVendaAcao* a : alvos)
        if (!tem(a->nro_item))
            cdsVendaItemOpcional.append({a->id_venda, Projeto.iEmp, a->nro_item, op.id_opcional, op.valor, op.descricao});
    // New entries go to the end of the list, so the one just added is the last of the current
    // line.
    m_opcionalItemAtual = int(OpcionaisDoItemAtual().size()) - 1;
    atualizarOpcionais();
    // Ready for the next search, so several add-ons can be entered from the keyboard one after
    // another.
    edFiltroOpcionais->setFocus();
}

void TfrmControleMesaItensAcoes::btRemoverClick()
{
    const TItemVendaAcao* item = ItemAtual();
    const QList<int> posicoes = OpcionaisDoItemAtual();
    if (!item || m_opcionalItemAtual < 0 || m_opcionalItemAtual >= posicoes.size())
        return;
    // Translates the row in the line's own grid into the position in the list of all lines.
    const int posicao = posicoes.at(m_opcionalItemAtual);
    if (item->parteDeFracionado()) {
        // Read before the removal, which shifts the positions. For a part of a split item the
        // add-on then leaves every part of the group, mirroring btAdicionarClick.
        const int id_opcional = cdsVendaItemOpcional.at(posicao).id_opcional;
        QSet<int> grupo;
        for (const TItemVendaAcao& i : cdsVendaItem)
            if (i.item_fracionado == item->item_fracionado)
                grupo.insert(i.nro_item);
        cdsVendaItemOpcional.removeIf([&](const TOpcionalVendaItem& o) {
            return o.id_opcional == id_opcional && grupo.contains(o.id_vendaitem);
        });
    } else {
        cdsVendaItemOpcional.removeAt(posicao);
    }
    const int n = int(OpcionaisDoItemAtual().size());
    // Keeps the same row current, or the last one if that row is gone: removing row 2 of three
    // leaves row 1.
    m_opcionalItemAtual = n == 0 ? -1 : std::min(m_opcionalItemAtual, n - 1);
    atualizarOpcionais();
}

// --- the screen --------------------------------------------------------------------------------------

void TfrmControleMesaItensAcoes::atualizarTela()
{
    // Setting the current row and the field texts can set off signals that lead back here; the
    // nested call returns at once.
    if (m_atualizandoTela)
        return;
    m_atualizandoTela = true;
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{m_atualizandoTela};

    // Announces changed values without a reset, so the grid keeps its selection and scroll
    // position while the user types.
    if (m_modeloItens->rowCount() > 0)
        emit m_modeloItens->dataChanged(m_modeloItens->index(0, 0),
                                        m_modeloItens->index(m_modeloItens->rowCount() - 1, m_modeloItens->columnCount() - 1));
    if (m_linha >= 0 && cxGridItens->currentIndex().row() != m_linha)
        cxGridItens->setCurrentIndex(m_modeloItens->index(m_linha, 0));

    // Stands in when there is no current line, so the fields are emptied by the same statements
    // that fill them.
    const TItemVendaAcao vazio;
    const TItemVendaAcao& i = ItemAtual() ? *ItemAtual() : vazio;
    // setText moves the cursor to the end. Skipping equal text lets the user type in the middle of
    // a note, as each key leads to a redraw.
    auto texto = [](QLineEdit* e, const QString& t) {
        if (e->text() != t)
            e->setText(t);
    };
    texto(dbeObs, i.observacao);
    texto(dbeObsCancelamento, i.justificativa_cancelamento);
    lbCancelamento->setText(QStringLiteral("Informe o motivo do cancelamento do item ") + QString::number(i.nro_item));
    const QString item = ItemAtual() ? QString::number(i.nro_item) : QString();
    lbDescItem->setText(item);
    lbQtdeItem->setText(item);
    lbDescProduto->setText(i.descricao_item);
    lbQtdeProduto->setText(i.descricao_item);
    lbDescQtde->setText(i.qtdevenda.paraTextoBrasil(3));
    lbDescValorUnit->setText(i.vlrvenda.paraTextoBrasil(2));
    lbQtdeValorUnit->setText(i.vlrvenda.paraTextoBrasil(2));
    lbDescTotal->setText(i.valor_total_calc.paraTextoBrasil(2));
    lbQtdeTotal->setText(i.valor_total_calc.paraTextoBrasil(2));
    lbQtdeDesconto->setText(i.desconto.paraTextoBrasil(2));
    texto(edDescontoPercent, i.desconto_perc.paraTextoBrasil(2, false));
    texto(edDescontoValor, i.desconto.paraTextoBrasil(2, false));
    texto(edQuantidade, i.qtdevenda.paraTextoBrasil(3, false));
    atualizarOpcionais();
}

void TfrmControleMesaItensAcoes::atualizarOpcionais()
{
    // This method runs both on its own and inside atualizarTela. Restoring the former value,
    // instead of setting false, keeps the guard up for the outer call.
    const bool antes = m_atualizandoTela;
    m_atualizandoTela = true;
    // The number of add-ons may have changed, hence a full reset; it loses the current row, which
    // the next step sets again.
    m_modeloOpcionaisItem->recarregar();
    if (m_opcionalItemAtual >= 0)
        cxGridOpcionaisItem->setCurrentIndex(m_modeloOpcionaisItem->index(m_opcionalItemAtual, 0));
    // This model is not reset here, so the row is touched only when it differs.
    if (m_opcionalAtual >= 0 && cxGridOpcionais->currentIndex().row() != m_opcionalAtual)
        cxGridOpcionais->setCurrentIndex(m_modeloOpcionais->index(m_opcionalAtual, 0));
    m_atualizandoTela = antes;
    lbTotalOpcionais->setText(QStringLiteral("Total: R$ ") + TotalOpcionaisItem().paraTextoBrasil(2, false));
    lbItensOpcionais->setText(QStringLiteral("Itens: %1 ").arg(OpcionaisDoItemAtual().size()));
}

// Discount and quantity start in their field, since there the user has a number to type; the other
// modes start in the grid, where the line is chosen.
void TfrmControleMesaItensAcoes::FormShow()
{
    TfrmModelo::FormShow();
    if (gModoTela == ModoDesconto)
        edDescontoPercent->setFocus();
    else if (gModoTela == ModoQuantidade)
        edQuantidade->setFocus();
    else
        cxGridItens->setFocus();
}

// Gives Enter its meaning by the field it is pressed in, and returns true when the key has been
// dealt with. Other keys are left alone.
bool TfrmControleMesaItensAcoes::FormKeyDown(QWidget* campo, QKeyEvent* e)
{
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    // From the grid Enter goes to the field of the mode. With add-ons, quantity or a touch
    // cancellation there is no move, but the key is still consumed.
    if (apoio::Dentro(campo, cxGridItens)) {
        if (gModoTela == ModoObservacao)
            dbeObs->setFocus();
        else if (gModoTela == ModoDesconto)
            edDescontoPercent->setFocus();
        else if (gModoTela == ModoCancelamento && !gModoTouch)
            dbeObsCancelamento->setFocus();
        return true;
    }
    if (campo == dbeObsCancelamento) {
        btConfirma->setFocus();
        return true;
    }
    // Enter adds the highlighted add-on; btAdicionarClick then returns the focus to the filter.
    if (apoio::Dentro(campo, cxGridOpcionais)) {
        if (!m_visiveis.isEmpty())
            plat::ExecutarComando([this] { btAdicionarClick(); });
        return true;
    }
    if (campo == edFiltroOpcionais) {
        // The filter is applied in any case. The focus moves to the results only if something was
        // searched and found; an empty or fruitless filter keeps the cursor in the field.
        if (FiltrarOpcionais(edFiltroOpcionais->text()) && !m_filtro.isEmpty())
            cxGridOpcionais->setFocus();
        return true;
    }
    if (auto* botao = qobject_cast<QPushButton*>(campo)) {
        botao->click();
        return true;
    }
    // Moving the focus on also makes a number field emit editingFinished, which is what applies
    // the typed value to the line.
    apoio::FocarProximoCampo(this);
    return true;
}

bool TfrmControleMesaItensAcoes::eventFilter(QObject* objeto, QEvent* evento)
{
    // Leaving "Confirma" while cancelling goes back to the list.
    if (objeto == btConfirma && evento->type() == QEvent::FocusOut && gModoTela == ModoCancelamento) {
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(evento)->reason();
        // Reacts to Tab and Shift+Tab only, so a mouse click elsewhere keeps its target. The call
        // is deferred because the focus is still changing at this moment and would be taken away
        // again.
        if (motivo == Qt::TabFocusReason || motivo == Qt::BacktabFocusReason)
            QTimer::singleShot(0, cxGridItens, [g = cxGridItens] { g->setFocus(); });
    }
    return TfrmModelo::eventFilter(objeto, evento);
}

// --- confirming ------------------------------------------------------------------------------------------

void TfrmControleMesaItensAcoes::btCancelarClick()
{
    Tag = 0;
    reject();
}

// Where a write is refused the method returns early and the dialog stays open, so Confirmar is
// reached only after the action of the mode has gone through.
void TfrmControleMesaItensAcoes::btConfirmaClick()
{
    switch (gModoTela) {
    case ModoObservacao:
    case ModoDesconto:
    case ModoQuantidade:
        if (!gModoTemporario && !gravarLinhas())
            return;
        break;
    case ModoCancelamento: {
        const TItemVendaAcao* atual = ItemAtual();
        if (!atual)
            return;
        // A copy, because writing and reopening replace the list ItemAtual points into.
        const TItemVendaAcao item = *atual;
        const bool grupo = item.parteDeFracionado();
        flag_exclusao_fracionado = grupo;
        // The parts of a split item are cancelled together, so the user is asked first; declining
        // leaves everything as it was.
        if (grupo && !plat::PerguntarSimNao(kAtencao,
                                            QStringLiteral("Este item faz parte de uma composição (item fracionado), "
                                                           "todos os itens serão removidos. Deseja continuar?"),
                                            plat::Icone::Pergunta))
            return;
        // The reason is demanded only if the setting for this type of sale says so. In touch mode
        // the page with its field is hidden, so it is not asked for.
        if (item.justificativa_cancelamento.trimmed().isEmpty() && !gModoTouch && bExigeJustificativa) {
            plat::MostrarMensagem(kAtencao, QStringLiteral("Informe o motivo do cancelamento para continuar!"),
                                  plat::Icone::Informacao);
            dbeObsCancelamento->setFocus();
            return;
        }
        item_exclusao = grupo ? *item.item_fracionado : item.nro_item;
        QList<TItemVendaAcao> alvos;
        for (const TItemVendaAcao& i : cdsVendaItem)
            if (grupo ? i.item_fracionado == item.item_fracionado : i.nro_item == item.nro_item)
                alvos.append(i);
        if (!gModoTemporario) {
            // Print only what is committed: the slip comes after a successful write, and it works
            // from the copies in alvos.
            if (!gravarCancelamento(alvos))
                return;
            if (bImprimeCupomItemCancelado)
                imprimirCancelamento(alvos);
            recarregarDoBanco();
        } else {
            // The caller copies the reason back from the list it reads, which is reopened here.
            for (TItemVendaAcao& i : m_itensTemporarios)
                if (grupo ? i.item_fracionado == item.item_fracionado : i.nro_item == item.nro_item)
                    i.justificativa_cancelamento = item.justificativa_cancelamento;
            // Reopening from the working list discards other edits made in cdsVendaItem; the
            // reason survives because it was just copied into m_itensTemporarios.
            abrirItens(m_itensTemporarios);
        }
        break;
    }
    case ModoOpcionais:
        if (!gModoTemporario && !gravarOpcionais())
            return;
        break;
    default:
        break;
    }
    Confirmar();
}

// Must run inside an open transaction, since both the timeout and the row lock last until it ends.
// Confirmations take the sale row first and so wait for one another there, before touching any
// line.
void TfrmControleMesaItensAcoes::travarVenda() const
{
    // Another terminal's confirmation holds the row only for its few statements; a row held longer
    // (a form left open on it) is reported instead of freezing this terminal.
    plat::Consulta espera(plat::Conexao::principal());
    // set_config takes the value as a parameter, which a SET command does not; its third argument,
    // true, limits the setting to this transaction.
    espera.definirSQL(QStringLiteral("select set_config('lock_timeout', :espera, true)"));
    // The minimum of 1 matters: PostgreSQL reads a lock_timeout of 0 as no limit, and the wait
    // would then have no end. 3000 becomes "3000ms".
    espera.parametro(QStringLiteral("espera"), QStringLiteral("%1ms").arg(std::max(1, EsperaTravaMs)));
    espera.abrir();
    plat::Consulta q(plat::Conexao::principal());
    // The row's content is not used; the query is there for its lock.
    q.definirSQL(QStringLiteral("select ven_001 from venda where emp_001=:emp and ven_001=:id_venda for update"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("id_venda"), id_venda);
    q.abrir();
}

namespace {

// Gravado: committed. Alterado: another terminal changed the data, nothing written. Ocupado: the
// lock could not be had in time, nothing written.
enum class TResultadoGravacao { Gravado, Alterado, Ocupado };

// Runs the writes in one transaction that holds the sale row; `gravar` returns false when it finds
// that another terminal changed what it would write (nothing of it then stays).
TResultadoGravacao GravarComTrava(const std::function<void()>& travar, const std::function<bool()>& gravar)
{
    try {
        plat::Transacao t(plat::Conexao::principal());
        travar();
        // Leaving without confirmar drops the transaction and with it anything already written,
        // and frees the sale row.
        if (!gravar())
            return TResultadoGravacao::Alterado;
        t.confirmar();
        return TResultadoGravacao::Gravado;
    } catch (const plat::ErroBanco& e) {
        // Only a locked row becomes a result; any other database error goes on to the caller.
        if (e.registroTravado())
            return TResultadoGravacao::Ocupado;
        throw;
    }
}

// What the confirmation of a mode writes differs from what was read.
bool Difere(const TItemVendaAcao& r, const TItemVendaAcao& lido, int modo)
{
    // The new total is compared with the stored one, so a line can differ without an edit, when
    // its stored total does not match the calculation. That is why gravarLinhas also looks at
    // m_editados.
    switch (modo) {
    case TfrmControleMesaItensAcoes::ModoObservacao:
        return r.observacao != lido.observacao;
    case TfrmControleMesaItensAcoes::ModoDesconto:
        return r.desconto != lido.desconto || r.valor_total_calc != lido.valor_total;
    case TfrmControleMesaItensAcoes::ModoQuantidade:
        return r.qtdevenda != lido.qtdevenda || r.desconto != lido.desconto || r.valor_total_calc != lido.valor_total;
    default:
        return false;
    }
}

// The columns a mode reads or writes changed in the database since they were read.
bool Mudou(const TItemVendaAcao& atual, const TItemVendaAcao& lido, int modo)
{
    // A new situation counts as a change in every mode.
    if (atual.cod_status != lido.cod_status)
        return true;
    // A note does not depend on amounts, so a quantity changed elsewhere does not stand in its
    // way.
    if (modo == TfrmControleMesaItensAcoes::ModoObservacao)
        return atual.observacao != lido.observacao;
    // Covers the inputs of the calculation as well as its results: a discount worked out from an
    // old price or quantity would be wrong even if the discount column itself had not moved.
    return atual.qtdevenda != lido.qtdevenda || atual.vlrvenda != lido.vlrvenda || atual.acrescimo != lido.acrescimo
           || atual.desconto != lido.desconto || atual.valor_total != lido.valor_total;
}

}  // namespace

// Reached once the transaction is over, so no row stays locked while the message is open. The
// reload then discards the edits made in this window.
void TfrmControleMesaItensAcoes::avisarAlteracaoConcorrente()
{
    plat::MostrarMensagem(kAtencao,
                          QStringLiteral("Os itens desta venda foram alterados em outro terminal enquanto esta janela "
                                         "estava aberta. A lista foi atualizada; confira e repita a operação."),
                          plat::Icone::Informacao);
    recarregarDoBanco();
}

namespace {

// Turns the result into go on or stay, telling the user why. Only Gravado gives true.
bool TratarResultado(TResultadoGravacao r, const std::function<void()>& alterado)
{
    switch (r) {
    case TResultadoGravacao::Gravado:
        return true;
    case TResultadoGravacao::Alterado:
        alterado();
        return false;
    case TResultadoGravacao::Ocupado:
        // No reload here: the edits stay on screen, and the user can simply confirm again.
        plat::MostrarMensagem(kAtencao,
                              QStringLiteral("A venda está sendo alterada em outro terminal. Aguarde alguns instantes "
                                             "e tente novamente."),
                              plat::Icone::Informacao);
        return false;
    }
    return false;
}

}  // namespace

// Writes the lines that differ from what was read, with just the columns of the mode. Returns
// false when nothing could be written because of another terminal.
bool TfrmControleMesaItensAcoes::gravarLinhas()
{
    const auto r = GravarComTrava([this] { travarVenda(); }, [this] {
        // Read again after the lock on the sale, and with the lines locked too, so what is
        // compared here cannot change before the commit.
        QHash<int, TItemVendaAcao> atuais;
        for (const TItemVendaAcao& a : lerItens(true))
            atuais.insert(a.nro_item, a);
        // All lines are checked before the first update. The pointers go into cdsVendaItem, which
        // does not change during the transaction.
        QList<const TItemVendaAcao*> gravar;
        for (const TItemVendaAcao& linha : cdsVendaItem) {
            const auto lido = m_lidos.constFind(linha.nro_item);
            if (lido == m_lidos.cend() || !Difere(linha, *lido, gModoTela))
                continue;
            const auto atual = atuais.constFind(linha.nro_item);
            if (atual == atuais.cend() || Mudou(*atual, *lido, gModoTela)) {
                // Another terminal changed the line: its change stands. A line the user changed here
                // too cannot be written over it.
                if (m_editados.contains(linha.nro_item))
                    return false;
                continue;
            }
            gravar.append(&linha);
        }
        for (const TItemVendaAcao* l : gravar) {
            switch (gModoTela) {
            case ModoObservacao:
                ExecutarSQLParametros(
                    QStringLiteral("update vendaitem set ite_006=:obs where emp_001=:emp and ven_001=:id_venda and ite_001=:nro_item"),
                    {l->observacao.left(TamanhoTexto), l->id_empresa, l->id_venda, l->nro_item});
                break;
            case ModoDesconto:
                ExecutarSQLParametros(
                    QStringLiteral("update vendaitem set desconto=:desconto, ite_005=:valor_total where emp_001=:emp and "
                                   "ven_001=:id_venda and ite_001=:nro_item"),
                    {Valor(l->desconto), Valor(l->valor_total_calc), l->id_empresa, l->id_venda, l->nro_item});
                break;
            case ModoQuantidade:
                // The quantity to print follows the new quantity. :quantidade appears twice in the
                // command but has one entry in the list: six names, six values, in order of first
                // appearance.
                ExecutarSQLParametros(
                    QStringLiteral("update vendaitem set ite_002=:quantidade, quantidade_impressao=:quantidade, "
                                   "desconto=:desconto, ite_005=:valor_total where emp_001=:emp and ven_001=:id_venda and "
                                   "ite_001=:nro_item"),
                    {Valor(l->qtdevenda), Valor(l->desconto), Valor(l->valor_total_calc), l->id_empresa, l->id_venda,
                     l->nro_item});
                break;
            default:
                break;
            }
        }
        return true;
    });
    return TratarResultado(r, [this] { avisarAlteracaoConcorrente(); });
}

// Expects a current line, which btConfirmaClick has checked, and targets of one and the same sale.
// An empty list of targets gives false with nothing done.
bool TfrmControleMesaItensAcoes::gravarCancelamento(const QList<TItemVendaAcao>& alvos)
{
    if (alvos.isEmpty())
        return false;
    const TItemVendaAcao& item = alvos.first();
    const TItemVendaAcao& atual = *ItemAtual();
    const QString justificativa = atual.justificativa_cancelamento.trimmed().left(TamanhoTexto);
    const auto r = GravarComTrava([this] { travarVenda(); }, [&] {
        // The lines still live at this moment, locked. All targets must be among them, so a split
        // item is never cancelled when one of its parts is already gone.
        QSet<int> vivos;
        for (const TItemVendaAcao& a : lerItens(true))
            vivos.insert(a.nro_item);
        for (const TItemVendaAcao& a : alvos)
            if (!vivos.contains(a.nro_item))
                return false;  // cancelled or gone on another terminal
        // Cancelling keeps the row and records who did it and why. A split item is reached by its
        // group number, so one command covers all its parts with the same reason.
        if (atual.parteDeFracionado())
            ExecutarSQLParametros(
                QStringLiteral(" update vendaitem set sit_001=2, id_usuario_cancelamento=:id_usuario, "
                               "justificativa_cancelamento=:obs where emp_001=:emp and ven_001=:id_venda and "
                               "item_fracionado=:nro_item "),
                {id_usuario_acao, justificativa, item.id_empresa, item.id_venda, *atual.item_fracionado});
        else
            ExecutarSQLParametros(
                QStringLiteral(" update vendaitem set sit_001=2, id_usuario_cancelamento=:id_usuario, "
                               "justificativa_cancelamento=:obs  where emp_001=:emp and ven_001=:id_venda and "
                               "ite_001=:nro_item "),
                {id_usuario_acao, justificativa, atual.id_empresa, atual.id_venda, atual.nro_item});
        return true;
    });
    return TratarResultado(r, [this] { avisarAlteracaoConcorrente(); });
}

// Compares the add-ons per line with those read, and rewrites only the lines whose set changed.
bool TfrmControleMesaItensAcoes::gravarOpcionais()
{
    QHash<int, QList<int>> agora;
    for (const TOpcionalVendaItem& o : cdsVendaItemOpcional)
        agora[o.id_vendaitem].append(o.id_opcional);
    QSet<int> itens;
    for (auto it = agora.begin(); it != agora.end(); ++it) {
        *it = Ordenados(*it);
        itens.insert(it.key());
    }
    // A line whose add-ons were all removed no longer appears in agora; taking the keys of the
    // earlier reading as well keeps it from being missed.
    for (auto it = m_opcionaisLidos.cbegin(); it != m_opcionaisLidos.cend(); ++it)
        itens.insert(it.key());
    QList<int> alterados;
    for (int item : itens)
        if (agora.value(item) != m_opcionaisLidos.value(item))
            alterados.append(item);
    std::sort(alterados.begin(), alterados.end());
    // Nothing to write is a success, settled before any lock is taken.
    if (alterados.isEmpty())
        return true;

    const auto r = GravarComTrava([this] { travarVenda(); }, [&] {
        // Read after the sale row is locked, and checked just for the lines about to be rewritten;
        // changes elsewhere to other lines do not matter.
        const QHash<int, QList<int>> gravados = lerOpcionaisGravados();
        for (int item : alterados)
            if (gravados.value(item) != m_opcionaisLidos.value(item))
                return false;
        // The whole set of a changed line is replaced: going from 3, 5 to 5, 8 deletes two rows
        // and inserts two. Inside the transaction no other terminal sees the line in between.
        for (int item : alterados)
            ExecutarSQLParametros(QStringLiteral("delete from vendaitemopcional where id_venda=:id_venda and "
                                                 "id_empresa=:id_empresa and id_vendaitem=:id_vendaitem "),
                                  {id_venda, Projeto.iEmp, item});
        for (const TOpcionalVendaItem& o : cdsVendaItemOpcional)
            if (alterados.contains(o.id_vendaitem))
                ExecutarSQLParametros(QStringLiteral(" insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, "
                                                     "id_opcional)  values (:id_venda, :id_empresa, :id_vendaitem, "
                                                     ":id_opcional)"),
                                      {id_venda, Projeto.iEmp, o.id_vendaitem, o.id_opcional});
        return true;
    });
    return TratarResultado(r, [this] { avisarAlteracaoConcorrente(); });
}

// --- the cancellation printout -------------------------------------------------------------------------

plat::TRelatorio TfrmControleMesaItensAcoes::MontarCupomCancelamento(const QList<TItemVendaAcao>& itens,
                                                                      const QString& sData) const
{
    using plat::TAlinhamento;
    using plat::TBanda;
    using plat::TCelula;
    // Builds the slip for the report printer. The cells refer to variables and row fields by name,
    // so each name used in a Campo must match one inserted here.
    plat::TRelatorio r;
    r.nome = QStringLiteral("CANCELAMENTO DE ITEM");
    r.pagina = plat::TPaginaRelatorio::Bobina(80);
    r.pagina.margemEsquerda = 5;
    r.pagina.margemDireita = 3;
    r.pagina.margemSuperior = 10;
    r.pagina.margemInferior = 10;
    // Each distinct note appears once, in the order of the lines: parts with "sem sal", "sem sal"
    // and no note give a single "sem sal".
    QStringList notas;
    for (const TItemVendaAcao& i : itens)
        if (!i.observacao.trimmed().isEmpty() && !notas.contains(i.observacao.trimmed()))
            notas.append(i.observacao.trimmed());
    r.variaveis.insert(QStringLiteral("sData"), sData);
    r.variaveis.insert(QStringLiteral("sUsuario"), nNomeUsuario);
    r.variaveis.insert(QStringLiteral("descricao_mesa"), itens.isEmpty() ? QString() : itens.first().descricao_mesa);
    r.variaveis.insert(QStringLiteral("nro_venda"), itens.isEmpty() ? 0 : itens.first().nro_venda);
    r.variaveis.insert(QStringLiteral("observacoes"), notas.join(QStringLiteral("; ")));

    r.titulo << TBanda{TCelula(QStringLiteral("CANCELAMENTO DE ITEM"), 0, TAlinhamento::Centro)}.comNegrito().comFonte(11)
             << TBanda{TCelula(plat::Campo(QStringLiteral("descricao_mesa")), 0, TAlinhamento::Centro)}.comNegrito()
             << TBanda{TCelula(QStringLiteral("VENDA:"), 20), TCelula(plat::Campo(QStringLiteral("nro_venda")))}
             << TBanda{TCelula(QStringLiteral("DATA:"), 20), TCelula(plat::Campo(QStringLiteral("sData")))}
             << TBanda{TCelula(QStringLiteral("USUÁRIO:"), 20), TCelula(plat::Campo(QStringLiteral("sUsuario")))};
    // The widths 16, remaining space and 10 are repeated in the detail band below; changing one
    // without the other breaks the alignment.
    r.cabecalhoColunas << TBanda{TCelula(QStringLiteral("Qtde."), 16, TAlinhamento::Direita),
                                 TCelula(QStringLiteral("Descrição")), TCelula(QStringLiteral("Frac."), 10)}
                              .comNegrito()
                              .comLinhaAcima()
                              .comLinhaAbaixo();
    r.detalhe << TBanda{TCelula(plat::Campo(QStringLiteral("qtdevenda"), 3), 16, TAlinhamento::Direita),
                        TCelula(plat::Campo(QStringLiteral("descricao_item"))),
                        TCelula(plat::Campo(QStringLiteral("fracionado")), 10)};
    r.resumo << TBanda{TCelula(QStringLiteral("OBSERVAÇÕES:"))}.comNegrito().comLinhaAcima()
             << TBanda{TCelula(plat::Campo(QStringLiteral("observacoes")))};
    for (const TItemVendaAcao& i : itens)
        r.adicionar({{QStringLiteral("qtdevenda"), QVariant::fromValue(i.qtdevenda)},
                     {QStringLiteral("descricao_item"), i.descricao_item},
                     {QStringLiteral("fracionado"), i.fracionado},
                     {QStringLiteral("nro_item"), i.nro_item}});
    return r;
}

QString TfrmControleMesaItensAcoes::TextoCupomCancelamentoPOS(const QList<TItemVendaAcao>& itens, const QString& sData,
                                                              int colunas) const
{
    // With fewer than 32 columns the description would be left with too little room, so 32 is the
    // least taken.
    colunas = std::max(colunas, 32);
    const int largQtde = 9;
    const int largFrac = 5;
    // What remains after quantity, fraction mark and two separating spaces: 48 columns leave 32
    // for the description, and 9 + 1 + 32 + 1 + 5 is 48 again. With 32 columns it gets 16.
    const int largDesc = colunas - largQtde - largFrac - 2;
    QStringList notas;
    for (const TItemVendaAcao& i : itens)
        if (!i.observacao.trimmed().isEmpty() && !notas.contains(i.observacao.trimmed()))
            notas.append(i.observacao.trimmed());
    QStringList l;
    l << QStringLiteral("</zera></ce><n>CANCELAMENTO DE ITEM</n>");
    l << QStringLiteral("<n>") + TextoLivre(itens.isEmpty() ? QString() : itens.first().descricao_mesa) + QStringLiteral("</n>");
    l << QStringLiteral("</ae>VENDA: ") + QString::number(itens.isEmpty() ? 0 : itens.first().nro_venda);
    l << QStringLiteral("DATA: ") + sData;
    l << QStringLiteral("USUÁRIO: ") + TextoLivre(nNomeUsuario);
    l << QStringLiteral("</linha_simples>");
    l << QStringLiteral("<n>") + QStringLiteral("Qtde.").rightJustified(largQtde) + QLatin1Char(' ')
             + QStringLiteral("Descrição").leftJustified(largDesc) + QLatin1Char(' ') + QStringLiteral("Frac.")
             + QStringLiteral("</n>");
    // The description is cut and padded before TextoLivre handles it, so the column width is
    // counted on the plain text.
    for (const TItemVendaAcao& i : itens)
        l << i.qtdevenda.paraTextoBrasil(3).rightJustified(largQtde) + QLatin1Char(' ')
                 + TextoLivre(i.descricao_item.left(largDesc).leftJustified(largDesc)) + QLatin1Char(' ')
                 + i.fracionado.left(largFrac);
    l << QStringLiteral("</linha_simples>");
    l << QStringLiteral("<n>OBSERVAÇÕES:</n>");
    l << TextoLivre(notas.join(QStringLiteral("; ")));
    l << QStringLiteral("</corte_total>");
    // Every line ends with CR LF, the last one included.
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// Runs after the cancellation is committed, so no error may leave this method: that would keep
// btConfirmaClick from reloading and confirming.
void TfrmControleMesaItensAcoes::imprimirCancelamento(const QList<TItemVendaAcao>& itens)
{
    const QString sData = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    try {
        // The value 1 sends tagged text to the POS printer; any other value prints the report on
        // the printer named in sCamImpCaixa.
        if (LerConfigInteiro(QStringLiteral("CXMODOIMPCAIXA"), ArquivoConfiguracao(), 0) == 1) {
            // Thrown inside the try, so it reaches the user as the message about the slip and not
            // as a failed cancellation.
            if (!frmMenu)
                throw plat::Erro(QStringLiteral("A janela principal não está aberta."));
            // A printer that cannot be set up has told the user so.
            if (!frmMenu->ConfiguraImpressoraPOS(QStringLiteral("CAIXA")))
                return;
            TVOZaPosPrinter& p = *frmMenu->VOZaPosPrinter1;
            p.Imprimir(TextoCupomCancelamentoPOS(itens, sData, p.ColunasFonteNormal), false, true, true, 1);
            return;
        }
        const plat::TRelatorio r = MontarCupomCancelamento(itens, sData);
        // When this function is set it receives the report in place of the printer.
        if (aoImprimirRelatorio)
            aoImprimirRelatorio(r, sCamImpCaixa);
        else
            plat::ImprimirRelatorio(r, sCamImpCaixa, 1);
    } catch (const std::exception& e) {
        // The cancellation is already recorded: the caller must still learn of it.
        plat::MostrarMensagem(kAtencao,
                              QStringLiteral("O item foi cancelado, mas o comprovante do cancelamento não pôde ser "
                                             "impresso. Detalhes:\r\n")
                                  + QString::fromUtf8(e.what()),
                              plat::Icone::Aviso);
    }
}
