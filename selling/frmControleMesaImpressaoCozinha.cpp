/*
 * Lets the user decide, line by line, what of one sale goes to the kitchen print: a grid edits the
 * note, the quantity to print, the printer and the print mark. The constructor fills cdsVendaItem
 * from the database or from a caller's working list, keeps an untouched copy in m_carregadas, and
 * only then builds and fills the grid. Grid edits pass through the setters into cdsVendaItem, so
 * the widgets hold no data of their own. The result leaves by one of two separate steps:
 * GravarAlteracoes updates the sale's rows, using the copy to find what changed, and
 * CopiarParaLista puts the values back into a working list.
 */
#include "frmControleMesaImpressaoCozinha.h"

#include "Projeto.h"
#include "frmLancamentosProdutos.h"

#include <Abortar.h>
#include <Sql.h>

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using plat::Consulta;
using plat::Conexao;
using plat::Decimal;

// The mode is fixed here: with temporario the lines come from DataSetItensTemp, and a null pointer
// gives an empty grid; without it the pointer is ignored and the sale is read from the database.
// The given list is copied, so edits don't reach it before CopiarParaLista.
TfrmControleMesaImpressaoCozinha::TfrmControleMesaImpressaoCozinha(
    QWidget* Sender, int id_venda_, bool temporario_, const QList<lancamento::TItemLancamento>* DataSetItensTemp)
    : plat::TDialogo(Sender), id_venda(id_venda_), temporario(temporario_)
{
    setObjectName(QStringLiteral("frmControleMesaImpressaoCozinha"));
    setWindowTitle(QStringLiteral("Controle Mesa - Impressão à Cozinha"));
    if (temporario)
        carregarDaLista(DataSetItensTemp ? *DataSetItensTemp : QList<lancamento::TItemLancamento>());
    else
        carregarDoBanco();
    // Must follow the load and come before any edit. GravarAlteracoes compares the two lists index
    // by index, so neither may be reordered, shortened or extended afterwards.
    m_carregadas = cdsVendaItem;
    montarTela();
    preencherGrade();
}

namespace {

// The order must match the header labels in montarTela. cColunas stays last because its value, 7,
// serves as the column count.
enum Coluna { cItem, cProduto, cObservacao, cQuantidade, cQtdeImprimir, cImpressora, cImprimir, cColunas };

// The codes offered in the printer box. A new one also needs a case in NomeImpressora, otherwise
// its entry shows without text.
const int kCodigosImpressora[] = {0, 1, 2, 3, 4, 5};

}  // namespace

QString TfrmControleMesaImpressaoCozinha::NomeImpressora(int codigo)
{
    switch (codigo) {
    case 0: return QStringLiteral("(NENHUMA)");
    case 1: return QStringLiteral("Balcão");
    case 2: return QStringLiteral("Cozinha");
    case 3: return QStringLiteral("Bar");
    case 4: return QStringLiteral("Cozinha 2");
    case 5: return QStringLiteral("Bar 2");
    default: return QString();
    }
}

void TfrmControleMesaImpressaoCozinha::montarTela()
{
    resize(900, 480);
    auto* layout = new QVBoxLayout(this);
    grdItens = new QTableWidget(this);
    grdItens->setObjectName(QStringLiteral("grdItens"));
    grdItens->setColumnCount(cColunas);
    grdItens->setHorizontalHeaderLabels({QStringLiteral("Item"), QStringLiteral("Produto"), QStringLiteral("Observações"),
                                         QStringLiteral("Quantidade"), QStringLiteral("Qtde. a Imprimir"),
                                         QStringLiteral("Impressora"), QStringLiteral("Imprimir")});
    grdItens->horizontalHeader()->setSectionResizeMode(cProduto, QHeaderView::Stretch);
    grdItens->horizontalHeader()->setSectionResizeMode(cObservacao, QHeaderView::Stretch);
    layout->addWidget(grdItens);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btConfirma = new QPushButton(QStringLiteral("Salvar"), this);
    btCancela = new QPushButton(QStringLiteral("Cancelar"), this);
    botoes->addWidget(btConfirma);
    botoes->addWidget(btCancela);
    layout->addLayout(botoes);
    connect(btConfirma, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btConfirmaClick(); }); });
    connect(btCancela, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btCancelaClick(); }); });
    // Connected before preencherGrade runs, so filling the cells fires this signal too;
    // m_preenchendo keeps those calls from being taken as edits. The printer boxes are cell
    // widgets and report through their own connection instead.
    connect(grdItens, &QTableWidget::cellChanged, this, [this](int l, int c) { gradeAlterada(l, c); });
}

void TfrmControleMesaImpressaoCozinha::preencherGrade()
{
    m_preenchendo = true;
    grdItens->setRowCount(int(cdsVendaItem.size()));
    for (int i = 0; i < cdsVendaItem.size(); ++i) {
        const auto& l = cdsVendaItem.at(i);
        const auto fixo = [](const QString& t) {
            auto* it = new QTableWidgetItem(t);
            it->setFlags(it->flags() & ~Qt::ItemIsEditable);
            return it;
        };
        grdItens->setItem(i, cItem, fixo(QString::number(l.ordem_item)));
        grdItens->setItem(i, cProduto, fixo(l.descricao_item));
        grdItens->setItem(i, cObservacao, new QTableWidgetItem(l.observacao));
        grdItens->setItem(i, cQuantidade, fixo(l.qtdevenda.paraTextoBrasil(3, false)));
        grdItens->setItem(i, cQtdeImprimir, new QTableWidgetItem(l.quantidade_impressao.paraTextoBrasil(3, false)));
        auto* imprimir = new QTableWidgetItem;
        // The cell can be ticked but its text can't be edited; a tick reaches gradeAlterada as a
        // cell change.
        imprimir->setFlags((imprimir->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
        imprimir->setCheckState(l.ite_011 == QLatin1String("S") ? Qt::Checked : Qt::Unchecked);
        grdItens->setItem(i, cImprimir, imprimir);
        auto* impressora = new QComboBox(grdItens);
        for (int codigo : kCodigosImpressora)
            impressora->addItem(NomeImpressora(codigo), codigo);
        // findData gives -1 for a code outside the list, and max turns that into entry 0,
        // "(NENHUMA)". The line itself keeps its code until another entry is picked, because the
        // signal is connected only after this selection.
        impressora->setCurrentIndex(std::max(0, impressora->findData(l.ite_013)));
        // The row index is captured by value, so grid rows must stay in the order of cdsVendaItem.
        connect(impressora, &QComboBox::currentIndexChanged, this,
                [this, i, impressora] { DefinirImpressora(i, impressora->currentData().toInt()); });
        grdItens->setCellWidget(i, cImpressora, impressora);
    }
    m_preenchendo = false;
}

void TfrmControleMesaImpressaoCozinha::gradeAlterada(int linha, int coluna)
{
    if (m_preenchendo || linha < 0 || linha >= cdsVendaItem.size())
        return;
    QTableWidgetItem* it = grdItens->item(linha, coluna);
    if (!it)
        return;
    if (coluna == cObservacao) {
        DefinirObservacao(linha, it->text());
    } else if (coluna == cImprimir) {
        MarcarImprimir(linha, it->checkState() == Qt::Checked);
    } else if (coluna == cQtdeImprimir) {
        // Text that isn't a number, or a negative one such as "-1", leaves the line's quantity as
        // it was; zero is accepted. Either way the cell is rewritten from the line, which shows
        // the value really held. The flag around setText stops that rewrite from calling this
        // method again.
        bool ok = false;
        const Decimal q = Decimal::deTextoBrasil(it->text().trimmed(), &ok);
        if (ok && q.sinal() >= 0)
            DefinirQuantidadeImpressao(linha, q);
        m_preenchendo = true;
        it->setText(cdsVendaItem.at(linha).quantidade_impressao.paraTextoBrasil(3, false));
        m_preenchendo = false;
    }
}

// Cuts the note to 200 characters. Like the other setters, it ignores a row outside the list and
// doesn't refresh the grid.
void TfrmControleMesaImpressaoCozinha::DefinirObservacao(int linha, const QString& observacao)
{
    if (linha >= 0 && linha < cdsVendaItem.size())
        cdsVendaItem[linha].observacao = observacao.left(200);
}

void TfrmControleMesaImpressaoCozinha::DefinirQuantidadeImpressao(int linha, const Decimal& quantidade)
{
    if (linha >= 0 && linha < cdsVendaItem.size())
        cdsVendaItem[linha].quantidade_impressao = quantidade;
}

void TfrmControleMesaImpressaoCozinha::DefinirImpressora(int linha, int ite_013)
{
    if (linha >= 0 && linha < cdsVendaItem.size())
        cdsVendaItem[linha].ite_013 = ite_013;
}

void TfrmControleMesaImpressaoCozinha::carregarDoBanco()
{
    Consulta q(Conexao::ouPrincipal(nullptr));
    // Lines with sit_001 from 0 to 3 are left out, and so are those where it is null, since "not
    // in" is then not true. The size names are joined by company alone, so desc_tamanho_material
    // must hold one row per company; a second would list each item twice.
    q.definirSQL(QStringLiteral(
        "select vi.ite_001, vi.mat_001, m.mat_003, vi.ite_002, vi.ite_006, vi.ite_008, vi.ite_013, "
        " vi.quantidade_impressao, vi.b_venda_tamanho, "
        " case vi.tamanho when 'P' then dtm.tamanho_p when 'M' then dtm.tamanho_m when 'G' then dtm.tamanho_g "
        "                 when 'GG' then dtm.tamanho_gg when 'E' then dtm.tamanho_extra end as nome_tamanho "
        " from vendaitem vi "
        " left join materiais m on m.mat_001=vi.mat_001 and m.emp_001=vi.emp_001 "
        " left join desc_tamanho_material dtm on dtm.id_empresa = vi.emp_001 "
        " where vi.emp_001=:emp and vi.ven_001=:id_venda and vi.sit_001 not in (0,1,2,3) "
        " order by vi.ite_001"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("id_venda"), id_venda);
    q.abrir();
    int ordem = 0;
    for (q.primeiro(); !q.fim(); q.proximo()) {
        TLinhaImpressaoCozinha l;
        // A running number for display only. Lines with ite_001 2 and 5 show as 1 and 2, while
        // nro_item keeps the key that the update needs.
        l.ordem_item = ++ordem;
        l.nro_item = q.inteiro(QStringLiteral("ite_001"));
        l.id_material = q.inteiro(QStringLiteral("mat_001"));
        l.descricao_item = q.texto(QStringLiteral("mat_003"));
        if (q.logico(QStringLiteral("b_venda_tamanho")))
            l.descricao_item += QStringLiteral(" (") + q.texto(QStringLiteral("nome_tamanho")) + QLatin1Char(')');
        l.observacao = q.texto(QStringLiteral("ite_006"));
        l.qtdevenda = q.decimal(QStringLiteral("ite_002"));
        l.ite_008 = q.texto(QStringLiteral("ite_008"));
        // The mark is derived, not read: a line whose ite_008 is "N" starts ticked, any other
        // starts unticked. The stored ite_011 plays no part.
        l.ite_011 = l.ite_008 == QLatin1String("N") ? QStringLiteral("S") : QStringLiteral("N");
        l.ite_013 = q.inteiro(QStringLiteral("ite_013"));
        l.quantidade_impressao = q.decimal(QStringLiteral("quantidade_impressao"));
        // A stored zero counts as "not set" and becomes the sold quantity. As this happens before
        // the copy is taken, the replacement alone doesn't count as a change.
        if (l.quantidade_impressao.ehZero())
            l.quantidade_impressao = l.qtdevenda;
        l.id_empresa = Projeto.iEmp;
        l.id_venda = id_venda;
        cdsVendaItem.append(l);
    }
}

// Unlike the database load, this takes ite_011 as the list has it, and a negative quantity to
// print is replaced by the sold quantity just as zero is.
void TfrmControleMesaImpressaoCozinha::carregarDaLista(const QList<lancamento::TItemLancamento>& itens)
{
    int ordem = 0;
    for (const auto& i : itens) {
        TLinhaImpressaoCozinha l;
        l.ordem_item = ++ordem;
        l.nro_item = i.nro_item;
        l.id_material = i.id_material;
        l.descricao_item = i.descricao_item;
        l.observacao = i.observacao;
        l.qtdevenda = i.qtdevenda;
        l.ite_008 = i.ite_008;
        l.ite_011 = i.ite_011;
        l.ite_013 = i.ite_013;
        l.quantidade_impressao = i.quantidade_impressao;
        if (l.quantidade_impressao <= Decimal())
            l.quantidade_impressao = l.qtdevenda;
        l.id_empresa = Projeto.iEmp;
        l.id_venda = id_venda;
        cdsVendaItem.append(l);
    }
}

// Writes nothing itself; the edits wait in cdsVendaItem for GravarAlteracoes or CopiarParaLista.
void TfrmControleMesaImpressaoCozinha::btConfirmaClick()
{
    Confirmar();
}

void TfrmControleMesaImpressaoCozinha::btCancelaClick()
{
    Tag = 0;
    Cancelar();
}

// Ticking also puts ite_008 back to "N", so a line listed with another value can be sent again.
// Unticking changes ite_011 only.
void TfrmControleMesaImpressaoCozinha::MarcarImprimir(int linha, bool imprimir)
{
    if (linha < 0 || linha >= cdsVendaItem.size())
        return;
    auto& l = cdsVendaItem[linha];
    l.ite_011 = imprimir ? QStringLiteral("S") : QStringLiteral("N");
    if (imprimir)
        l.ite_008 = QStringLiteral("N");
}

void TfrmControleMesaImpressaoCozinha::GravarAlteracoes(Conexao* conexao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    // The print flags and the quantity to print follow the user only while the line is as he saw it:
    // one printed (or claimed by a dispatch) since it was listed keeps what the dispatch wrote.
    Consulta q(c);
    // Each grava_ parameter decides whether its column takes the new value or keeps its own. The
    // conditions all see ite_008 as it was before the update, so assigning it here doesn't affect
    // them. If a line was listed with "N" and the row now holds another value, the quantity and
    // both flags stay, while the note and printer are still written. "is not distinct from" lets
    // null match null.
    q.definirSQL(QStringLiteral(
        "update vendaitem set "
        "  ite_006 = case when cast(:grava_obs as boolean) then :obs else ite_006 end, "
        "  ite_013 = case when cast(:grava_imp as boolean) then :imp else ite_013 end, "
        "  quantidade_impressao = case when cast(:grava_qtd as boolean) and ite_008 is not distinct from cast(:ite_008_lido as varchar) "
        "                              then :qtd else quantidade_impressao end, "
        "  ite_011 = case when cast(:grava_flags as boolean) and ite_008 is not distinct from cast(:ite_008_lido as varchar) then :ite_011 else ite_011 end, "
        "  ite_008 = case when cast(:grava_flags as boolean) and ite_008 is not distinct from cast(:ite_008_lido as varchar) then :ite_008 else ite_008 end, "
        "  b_producao = true, b_entregue = false "
        " where emp_001 = :emp and ven_001 = :ven and ite_001 = :ite"));
    // All lines are written in one transaction, confirmed after the last update.
    plat::Transacao tr(c);
    for (qsizetype i = 0; i < cdsVendaItem.size(); ++i) {
        const TLinhaImpressaoCozinha& l = cdsVendaItem.at(i);
        const TLinhaImpressaoCozinha& o = m_carregadas.at(i);
        // A ticked line is written in full even if the user touched nothing. Its "S" may have been
        // derived at load, and its quantity filled in: with 0 stored and 3 sold, both lists hold
        // 3, so a comparison alone would find nothing to save.
        const bool marcado = l.ite_011 == QLatin1String("S");
        const bool obs = marcado || l.observacao != o.observacao;
        const bool imp = marcado || l.ite_013 != o.ite_013;
        const bool qtd = marcado || l.quantidade_impressao != o.quantidade_impressao;
        const bool flags = marcado || l.ite_011 != o.ite_011 || l.ite_008 != o.ite_008;
        // An untouched, unticked line must be skipped, since the update sets b_producao and
        // b_entregue on each row it reaches.
        if (!(obs || imp || qtd || flags))
            continue;
        q.parametro(QStringLiteral("grava_obs"), obs);
        q.parametro(QStringLiteral("obs"), l.observacao);
        q.parametro(QStringLiteral("grava_imp"), imp);
        q.parametro(QStringLiteral("imp"), l.ite_013);
        q.parametro(QStringLiteral("grava_qtd"), qtd);
        q.parametro(QStringLiteral("qtd"), QVariant::fromValue(l.quantidade_impressao));
        q.parametro(QStringLiteral("grava_flags"), flags);
        q.parametro(QStringLiteral("ite_008_lido"), o.ite_008);
        q.parametro(QStringLiteral("ite_011"), l.ite_011);
        q.parametro(QStringLiteral("ite_008"), l.ite_008);
        q.parametro(QStringLiteral("emp"), l.id_empresa);
        q.parametro(QStringLiteral("ven"), l.id_venda);
        q.parametro(QStringLiteral("ite"), l.nro_item);
        q.executar();
    }
    tr.confirmar();
}

// Matches by nro_item, not by position, so the list may have changed order; items without a match
// stay as they are. Unedited lines are copied too, including a quantity filled in at load. Only
// memory changes here, with no check of ite_008 as in GravarAlteracoes.
void TfrmControleMesaImpressaoCozinha::CopiarParaLista(QList<lancamento::TItemLancamento>& itens) const
{
    for (const TLinhaImpressaoCozinha& l : cdsVendaItem)
        for (lancamento::TItemLancamento& i : itens)
            if (i.nro_item == l.nro_item) {
                i.observacao = l.observacao;
                i.quantidade_impressao = l.quantidade_impressao;
                i.ite_013 = l.ite_013;
                i.ite_011 = l.ite_011;
                i.ite_008 = l.ite_008;
            }
}
