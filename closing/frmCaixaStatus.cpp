/*
 * Lists the registers opened in a date range and fills a panel of labels with the figures of the
 * selected row. Two tables of caption, column and format drive both the building of that panel and
 * each refresh of it. A new date reruns the list query, the list selects its last row, and the
 * selection reloads the labels; queries and reports are left to the TCaixaStatus object the form
 * owns. While the code itself changes dates or rows, m_preenchendo is raised so that the widgets'
 * signals do not start the same work again.
 */
#include "frmCaixaStatus.h"

#include "CaixaOperacoes.h"
#include "ConfigArquivo.h"
#include "ModuloProvisorio.h"
#include "Projeto.h"
#include "frmMenu.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Relogio.h>

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Tells TextoFigura how to read a column and what a null becomes: a formatted zero for Dinheiro,
// an empty text for the other three.
enum class Formato { Data, Hora, Dinheiro, Texto };

// rotulo is the caption on screen and also the key of m_figuras, so it must be unique across both
// tables below; a repeated one would replace the earlier label in the map, which would then stay
// blank. coluna must exist in the query that qrFiguras() returns.
struct Figura {
    const char* rotulo;
    const char* coluna;
    Formato formato;
};

// The figures of the selected register, in the order of the screen.
const Figura kFiguras[] = {
    {"DATA DE ABERTURA", "data_abertura", Formato::Data},
    {"DATA DE FECHAMENTO", "data_fechamento", Formato::Data},
    {"HORA DE ABERTURA", "hora_abertura", Formato::Hora},
    {"HORA DE FECHAMENTO", "hora_fechamento", Formato::Hora},
    {"CAIXA INICIAL", "valor_inicial", Formato::Dinheiro},
    {"VENDAS MESA", "total_mesa", Formato::Dinheiro},
    {"VENDAS DELIVERY", "total_delivery", Formato::Dinheiro},
    {"VENDAS BALCAO", "total_balcao", Formato::Dinheiro},
    {"VENDAS COMANDA", "total_comanda", Formato::Dinheiro},
    {"VENDAS PDV", "total_pdv", Formato::Dinheiro},
    {"SUPRIMENTO (+)", "total_suprimento", Formato::Dinheiro},
    {"RETIRADA (-)", "total_retirada", Formato::Dinheiro},
    {"OUTROS DÉBITOS   (-)", "total_outros_debitos", Formato::Dinheiro},
    {"OUTROS CRÉDITOS (+)", "total_outros_creditos", Formato::Dinheiro},
    {"TX. SERVIÇO / ENTREGA", "acrescimo_venda", Formato::Dinheiro},
    {"DESCONTOS", "total_descontos", Formato::Dinheiro},
    {"SALDO ATUAL", "saldo", Formato::Dinheiro},
    {"SALDO INFORMADO", "total_informado", Formato::Dinheiro},
    {"DIFERENÇA", "diferenca", Formato::Dinheiro},
    {"DINHEIRO", "total_pagamento_dinheiro", Formato::Dinheiro},
    {"CHEQUE", "total_pagamento_cheque", Formato::Dinheiro},
    {"CARTAO CRÉDITO", "total_pagamento_credito", Formato::Dinheiro},
    {"CARTAO DÉBITO", "total_pagamento_debito", Formato::Dinheiro},
    {"OUTRA FORMA", "total_pagamento_outra", Formato::Dinheiro},
    {"ESTORNO DE VENDAS (-)", "total_estorno", Formato::Dinheiro},
    {"A RECEBER / CREDIÁRIO", "total_pagamento_fiado", Formato::Dinheiro},
    {"COUVERT", "valor_couvert", Formato::Dinheiro},
    {"STATUS", "desc_status", Formato::Texto},
    {"USUÁRIO", "nome_usuario", Formato::Texto},
    {"TERMINAL", "terminal", Formato::Texto},
    {"USUÁRIO FECH.", "nome_usuario_fechamento", Formato::Texto},
    {"OBSERVAÇÃO", "observacao", Formato::Texto},
};

// "Quantidade de Vendas".
const Figura kQuantidades[] = {
    {"MESA", "qtde_vendas_mesa", Formato::Texto},       {"DELIVERY", "qtde_vendas_delivery", Formato::Texto},
    {"BALCAO", "qtde_vendas_balcao", Formato::Texto},   {"COMANDA", "qtde_vendas_comanda", Formato::Texto},
    {"PDV", "qtde_vendas_pdv", Formato::Texto},
};

// Null is tested before the format, so the typed readers below only meet real values. A closing
// date that is still null gives an empty label, while a null total is shown as zero like any other
// amount. For Data the time part is dropped: 5 March 14:30 becomes 05/03 and the year.
QString TextoFigura(plat::Consulta& q, const Figura& f)
{
    const QString coluna = QLatin1String(f.coluna);
    if (q.nulo(coluna))
        return f.formato == Formato::Dinheiro ? plat::TextoRelatorio(QVariant::fromValue(plat::Decimal()), 2) : QString();
    switch (f.formato) {
    case Formato::Data: return q.dataHora(coluna).toString(QStringLiteral("dd/MM/yyyy"));
    case Formato::Hora: return q.hora(coluna).toString(QStringLiteral("HH:mm"));
    case Formato::Dinheiro: return plat::TextoRelatorio(QVariant::fromValue(q.decimal(coluna)), 2);
    case Formato::Texto: return q.texto(coluna);
    }
    // Reached only if formato held a value outside the enum; each listed case has already
    // returned.
    return {};
}

}  // namespace

// The right is checked before any widget exists, so a refusal leaves nothing half built. After
// that the order matters: FiltraCaixaData needs the engine, the grid, the labels and both dates in
// place.
TfrmCaixaStatus::TfrmCaixaStatus(QWidget* owner) : plat::TDialogo(owner)
{
    VerificarDireitoUsuario(QStringLiteral("b_acesso_caixa"));
    setObjectName(QStringLiteral("frmCaixaStatus"));
    setWindowTitle(QStringLiteral("Caixa - Status"));
    m_status = std::make_unique<TCaixaStatus>(this);
    montarTela();

    const QDate hoje = plat::Hoje();
    // Each setDate would otherwise raise dateChanged and run the query, the first time with only
    // one end of the range set. With the flag up, the single call below loads the list once;
    // opened on 17 May, it covers 1 to 17 May.
    m_preenchendo = true;
    dtpDataInicial->setDate(QDate(hoje.year(), hoje.month(), 1));
    dtpDataFinal->setDate(hoje);
    m_preenchendo = false;
    FiltraCaixaData();
    CarregaParametrosConfig();
}

TfrmCaixaStatus::~TfrmCaixaStatus() = default;

// Makes an action owned by pai that runs f inside plat::ExecutarComando, and files it in acoes
// under legenda. The map holds one action per key, so a caption used twice would leave only the
// later action to be found there.
QAction* TfrmCaixaStatus::acao(QWidget* pai, const QString& legenda, std::function<void()> f)
{
    auto* a = new QAction(legenda, pai);
    connect(a, &QAction::triggered, this, [f = std::move(f)] { plat::ExecutarComando(f); });
    acoes.insert(legenda, a);
    return a;
}

void TfrmCaixaStatus::montarTela()
{
    auto* layout = new QVBoxLayout(this);
    auto* cabecalho = new QLabel(QStringLiteral("RESUMO DE CAIXA"), this);
    QFont fonte = cabecalho->font();
    fonte.setBold(true);
    fonte.setPointSize(fonte.pointSize() + 4);
    cabecalho->setFont(fonte);
    layout->addWidget(cabecalho);

    auto* datas = new QHBoxLayout;
    dtpDataInicial = new QDateEdit(this);
    dtpDataFinal = new QDateEdit(this);
    for (QDateEdit* e : {dtpDataInicial, dtpDataFinal}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        // The flag is read when the signal arrives, not when it is connected, so one handler
        // serves both cases: a date picked by the user reloads the list, a date set by the
        // constructor does not.
        connect(e, &QDateEdit::dateChanged, this, [this] {
            if (!m_preenchendo)
                plat::ExecutarComando([this] { FiltraCaixaData(); });
        });
    }
    datas->addWidget(new QLabel(QStringLiteral("Data inicial:"), this));
    datas->addWidget(dtpDataInicial);
    datas->addWidget(new QLabel(QStringLiteral("Data final:"), this));
    datas->addWidget(dtpDataFinal);
    datas->addStretch();
    layout->addLayout(datas);

    auto* corpo = new QHBoxLayout;
    grdCaixa = new QTableWidget(0, 2, this);
    grdCaixa->setHorizontalHeaderLabels({QStringLiteral("Abertura"), QStringLiteral("Fechamento")});
    grdCaixa->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdCaixa->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdCaixa->setSelectionMode(QAbstractItemView::SingleSelection);
    grdCaixa->verticalHeader()->hide();
    grdCaixa->horizontalHeader()->setStretchLastSection(true);
    // Raised by mouse, keyboard and code alike. The flag filters out the changes made while
    // FiltraCaixaData rewrites the rows and while SelecionarLinha moves the cursor itself.
    connect(grdCaixa, &QTableWidget::currentCellChanged, this, [this](int linha) {
        if (!m_preenchendo)
            plat::ExecutarComando([this, linha] { SelecionarLinha(linha); });
    });
    corpo->addWidget(grdCaixa, 1);

    auto* painel = new QGridLayout;
    int n = 0;
    // Places figure number n as a caption and value pair, so each figure takes two grid columns.
    // With colunas = 2, n = 5 goes to row 2, caption in column 2 and value in column 3. The value
    // label is named after its column, such as lb_saldo, and filed by caption for mostrarFiguras.
    const auto adicionar = [&](const Figura& f, QGridLayout* grade, int colunas) {
        auto* valor = new QLabel(this);
        valor->setObjectName(QStringLiteral("lb_") + QLatin1String(f.coluna));
        grade->addWidget(new QLabel(QString::fromUtf8(f.rotulo), this), n / colunas, (n % colunas) * 2);
        grade->addWidget(valor, n / colunas, (n % colunas) * 2 + 1);
        m_figuras.insert(QString::fromUtf8(f.rotulo), valor);
        ++n;
    };
    for (const Figura& f : kFiguras)
        adicionar(f, painel, 2);
    auto* quantidades = new QGroupBox(QStringLiteral("Quantidade de Vendas"), this);
    auto* gradeQtd = new QGridLayout(quantidades);
    // adicionar captures n by reference, so the count must restart for the second grid; from 0,
    // the five quantities fill its row 0.
    n = 0;
    for (const Figura& f : kQuantidades)
        adicionar(f, gradeQtd, 5);
    auto* direita = new QVBoxLayout;
    direita->addLayout(painel);
    direita->addWidget(quantidades);
    corpo->addLayout(direita, 2);
    layout->addLayout(corpo);

    // Buttons and their menus: each acts on the selected register.
    auto* botoes = new QHBoxLayout;
    btImprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    pmImprimir = new QMenu(btImprimir);
    pmImprimir->addAction(acao(pmImprimir, QStringLiteral("Detalhado"), [this] { ImprimeRelatorioDetalhadoCaixa(); }));
    pmImprimir->addAction(acao(pmImprimir, QStringLiteral("Resumido"), [this] { ImprimeRelatorioResumidoCaixa(); }));
    btImprimir->setMenu(pmImprimir);
    botoes->addWidget(btImprimir);

    // The button takes its caption from its default action, and a click triggers that action, so
    // it passes through the ExecutarComando wrapper in acao.
    const auto botao = [&](QLayout* onde, const QString& legenda, std::function<void()> f) {
        auto* b = new QToolButton(this);
        b->setDefaultAction(acao(b, legenda, std::move(f)));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        onde->addWidget(b);
        return b;
    };
    // The button has no command of its own, hence InstantPopup: a click opens the menu at once.
    const auto menu = [&](QLayout* onde, const QString& legenda,
                          const QList<QPair<QString, std::function<void()>>>& itens) {
        auto* b = new QToolButton(this);
        b->setText(legenda);
        b->setPopupMode(QToolButton::InstantPopup);
        auto* m = new QMenu(b);
        for (const auto& [texto, f] : itens)
        {
            // Filed under the menu's caption plus the entry's, such as "Detalhamento de
            // vendas/Delivery", so that entries of different menus cannot collide in acoes. The
            // visible text is then cut back to the entry alone; the key keeps the long form.
            QAction* a = acao(m, legenda + QStringLiteral("/") + texto, f);
            a->setText(texto);
            m->addAction(a);
        }
        b->setMenu(m);
        onde->addWidget(b);
    };
    // Fixes the report and its option now and calls AbreRelatorio only on the click. The menus use
    // opcao to get two entries out of one report, true for the first and false for the second.
    const auto relatorio = [this](TRelatorioCaixa t, bool opcao = false) {
        return std::function<void()>([this, t, opcao] { AbreRelatorio(t, opcao); });
    };
    botao(botoes, QStringLiteral("Retiradas / Sangrias"), relatorio(TRelatorioCaixa::Retiradas));
    botoes->addStretch();
    layout->addLayout(botoes);

    // Appends a titled box to the main layout and returns the row inside it, so the order of these
    // calls is the order of the boxes on screen.
    const auto grupo = [&](const QString& titulo) {
        auto* g = new QGroupBox(titulo, this);
        auto* l = new QHBoxLayout(g);
        layout->addWidget(g);
        return l;
    };
    QHBoxLayout* pessoal = grupo(QStringLiteral(" Controle Pessoal"));
    botao(pessoal, QStringLiteral("Detalhamento entregas Delivery e taxa de serviço"),
          relatorio(TRelatorioCaixa::AcrescimosVendasPorUsuario));
    // Listed for the operators' closings, which have no report yet.
    botao(pessoal, QStringLiteral("Fechamento de vendas por operador"), [] {});
    menu(pessoal, QStringLiteral("Detalhamento de vendas"),
         {{QStringLiteral("Delivery"), relatorio(TRelatorioCaixa::DetalhamentoVendaDelivery, true)},
          {QStringLiteral("Delivery (retirada balcão)"), relatorio(TRelatorioCaixa::DetalhamentoVendaDelivery, false)}});
    botao(pessoal, QStringLiteral("Taxa de Couvert"), relatorio(TRelatorioCaixa::AcrescimosVendasCouvert));

    QHBoxLayout* produtos = grupo(QStringLiteral("Movimentação de Produtos"));
    botao(produtos, QStringLiteral("Cancelamentos de Produtos"), relatorio(TRelatorioCaixa::ProdutosCancelados));
    botao(produtos, QStringLiteral("Produtos Vendidos"), relatorio(TRelatorioCaixa::ProdutosVendidos));
    botao(produtos, QStringLiteral("Desconto nos Itens"), relatorio(TRelatorioCaixa::DescontoItens));
    menu(produtos, QStringLiteral("Desconto de Vendas"),
         {{QStringLiteral("Imprime nome do Cliente"), relatorio(TRelatorioCaixa::DescontoVendas, true)},
          {QStringLiteral("Não Imprime nome do Cliente"), relatorio(TRelatorioCaixa::DescontoVendas, false)}});
    botao(produtos, QStringLiteral("Lucro de Venda"), relatorio(TRelatorioCaixa::ProdutosVendidosLucro));
    botao(produtos, QStringLiteral("Produtos Devolvidos"), relatorio(TRelatorioCaixa::ProdutosDevolvidos));

    QHBoxLayout* financeira = grupo(QStringLiteral("Movimentação Financeira"));
    botao(financeira, QStringLiteral("Totalizador p/Forma de Pagamento"), relatorio(TRelatorioCaixa::MovimentoFormaPag));
    botao(financeira, QStringLiteral("Suprimentos (+)"), relatorio(TRelatorioCaixa::Suprimentos));
    // Opens the same report as "Retiradas / Sangrias" above, but the differing captions keep two
    // entries in acoes. The leading space is part of the key.
    botao(financeira, QStringLiteral(" Sangria (-)"), relatorio(TRelatorioCaixa::Retiradas));
    botao(financeira, QStringLiteral("Resumo de delivery e taxa de serviço"), relatorio(TRelatorioCaixa::AcrescimosVendas));
    botao(financeira, QStringLiteral("CFE (Cupom Fiscal)"), relatorio(TRelatorioCaixa::VendasCFe));
    botao(financeira, QStringLiteral("Vendas Fiado"), relatorio(TRelatorioCaixa::VendasFiado));
}

// Rebuilds the list for the current company, then selects the last row: with 8 registers that is
// row 7. An empty range passes -1, which selecionar has to turn down for the old figures to be
// cleared.
void TfrmCaixaStatus::FiltraCaixaData()
{
    m_status->FiltraCaixaData(dtpDataInicial->date(), dtpDataFinal->date(), Projeto.iEmp);
    plat::Consulta& q = m_status->qrCaixa();
    // Changing the row count can move the current cell and raise currentCellChanged halfway
    // through the fill; the flag keeps that from loading figures for a list still being written.
    m_preenchendo = true;
    grdCaixa->setRowCount(q.quantidade());
    int linha = 0;
    for (q.primeiro(); !q.fim(); q.proximo(), ++linha) {
        grdCaixa->setItem(linha, 0, new QTableWidgetItem(q.dataHora(QStringLiteral("data_abertura")).toString(QStringLiteral("dd/MM/yyyy HH:mm"))));
        // A register not yet closed has no closing date, and its cell is left empty.
        grdCaixa->setItem(linha, 1,
                          new QTableWidgetItem(q.nulo(QStringLiteral("data_fechamento"))
                                                   ? QString()
                                                   : q.dataHora(QStringLiteral("data_fechamento")).toString(QStringLiteral("dd/MM/yyyy HH:mm"))));
    }
    grdCaixa->resizeColumnsToContents();
    m_preenchendo = false;
    // The newest register of the range.
    SelecionarLinha(q.quantidade() - 1);
}

// The engine moves first and the screen follows: the labels are read from qrFiguras(), so
// mostrarFiguras may only run once selecionar has accepted the row.
void TfrmCaixaStatus::SelecionarLinha(int linha)
{
    if (!m_status->selecionar(linha)) {
        // With no register selected, the labels are emptied so that the figures of the previous
        // one do not stay on screen as if they were current.
        for (QLabel* l : std::as_const(m_figuras))
            l->clear();
        return;
    }
    // setCurrentCell raises currentCellChanged, whose handler calls this method; without the flag
    // a selection made from code would load the figures a second time.
    m_preenchendo = true;
    grdCaixa->setCurrentCell(linha, 0);
    m_preenchendo = false;
    mostrarFiguras();
}

// The looked-up labels are used without a null check. This holds because montarTela creates one
// for each entry of the same two tables; an entry left out there would crash here.
void TfrmCaixaStatus::mostrarFiguras()
{
    plat::Consulta& q = m_status->qrFiguras();
    for (const Figura& f : kFiguras)
        m_figuras.value(QString::fromUtf8(f.rotulo))->setText(TextoFigura(q, f));
    for (const Figura& f : kQuantidades)
        m_figuras.value(QString::fromUtf8(f.rotulo))->setText(TextoFigura(q, f));
}

// An unknown caption yields a null pointer from the map and so an empty text, which the caller
// cannot tell from a figure that is blank.
QString TfrmCaixaStatus::figura(const QString& rotulo) const
{
    const QLabel* l = m_figuras.value(rotulo);
    return l ? l->text() : QString();
}

// Hands the CAMIMPCAIXA setting to the engine, which does the printing. Without a main menu there
// is no configuration path: the setting is left empty, and AvisarImpressoraCaixa is still called,
// with an empty path.
void TfrmCaixaStatus::CarregaParametrosConfig()
{
    const QString cfg = frmMenu ? frmMenu->arquivoCFG() : QString();
    m_status->sCamImpCaixa = frmMenu ? LerConfigTexto(QStringLiteral("CAMIMPCAIXA"), cfg) : QString();
    caixa::AvisarImpressoraCaixa(cfg);
}

// Shrinks the window to the smallest size its layout asks for; by now the labels hold their texts,
// so the hint takes them into account.
void TfrmCaixaStatus::FormShow()
{
    resize(minimumSizeHint());
}

// The form is a local of the command. If its constructor aborts, ExecModal is never reached and
// the wrapper ends the command; otherwise the form is destroyed as soon as the modal run returns.
void ExecutarCaixaStatus(QWidget* owner)
{
    plat::ExecutarComando([owner] {
        TfrmCaixaStatus form(owner);
        plat::ExecModal(&form);
    });
}
