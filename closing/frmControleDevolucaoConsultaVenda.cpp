/*
 * Finds sales that still have something to return and opens the item return screen for the chosen
 * one. Creation asks for the password of a user allowed to make returns, and that user's id
 * travels on to the item screen. Filtering fills qrVendasCliente and the grid in step, and
 * confirming uses the grid's row as the index into that list. After a completed return the amount,
 * the customer and Tag 1 are kept in fields, which the PDV entry point passes back to its caller
 * while the other entry point ignores them.
 */
#include "frmControleDevolucaoConsultaVenda.h"

#include <TiposVenda.h>

#include "ApoioFormularios.h"
#include "Projeto.h"
#include "frmControleDevolucaoDevolucaoItens.h"
#include "frmMenu.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Relogio.h>
#include <Sql.h>

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

using plat::Decimal;

namespace {


}  // namespace

TfrmControleDevolucaoConsultaVenda::TfrmControleDevolucaoConsultaVenda(QWidget* sender, bool modo_devolucao_pdv_)
    : TfrmModelo(sender)
{
    setObjectName(QStringLiteral("frmControleDevolucaoConsultaVenda"));
    setWindowTitle(QStringLiteral("Seleção de venda - Devolução"));
    DefinirTamanho(900, 540);
    auto* layout = new QVBoxLayout(pnPrincipal);
    auto* filtros = new QHBoxLayout();
    layout->addLayout(filtros);
    edInicio = apoio::NovoNomeado<QDateEdit>(pnPrincipal, "edInicio");
    edFim = apoio::NovoNomeado<QDateEdit>(pnPrincipal, "edFim");
    for (QDateEdit* d : {edInicio, edFim}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    filtros->addWidget(new QLabel(QStringLiteral("Início"), pnPrincipal));
    filtros->addWidget(edInicio);
    filtros->addWidget(new QLabel(QStringLiteral("Fim"), pnPrincipal));
    filtros->addWidget(edFim);
    filtros->addWidget(new QLabel(QStringLiteral("Buscando por:"), pnPrincipal));
    cbBusca = apoio::NovoNomeado<QComboBox>(pnPrincipal, "cbBusca");
    cbBusca->addItems({QStringLiteral("Cliente"), QStringLiteral("Número da venda"), QStringLiteral("Cupom")});
    filtros->addWidget(cbBusca);
    edBusca = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edBusca");
    filtros->addWidget(edBusca, 1);
    btFiltrar = apoio::NovoNomeado<QPushButton>(pnPrincipal, "btFiltrar");
    btFiltrar->setText(QStringLiteral("Filtrar"));
    // Enter in the search field already runs the filter through returnPressed; as an automatic
    // default button in a dialog this one could be pressed by the same key and run the query
    // twice.
    btFiltrar->setAutoDefault(false);
    filtros->addWidget(btFiltrar);
    grdVendas = apoio::NovoNomeado<QTableWidget>(pnPrincipal, "grdVendas");
    grdVendas->setColumnCount(7);
    grdVendas->setHorizontalHeaderLabels({QStringLiteral("Nro. Venda"), QStringLiteral("Cupom"), QStringLiteral("Data / Hora"),
                                          QStringLiteral("Cliente"), QStringLiteral("Valor Venda"), QStringLiteral("Tipo Venda"),
                                          QStringLiteral("Responsável")});
    grdVendas->verticalHeader()->setVisible(false);
    grdVendas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdVendas->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdVendas->setSelectionMode(QAbstractItemView::SingleSelection);
    grdVendas->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    layout->addWidget(grdVendas, 1);
    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"));
    btConfirma = NovoBotao(QStringLiteral("btConfirma"), QStringLiteral("Confirma"));
    AdicionarBotao(btCancelar);
    AdicionarBotao(btConfirma);
    connect(btFiltrar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btFiltrarClick(); }); });
    connect(edBusca, &QLineEdit::returnPressed, this, [this] { plat::ExecutarComando([this] { btFiltrarClick(); }); });
    connect(btConfirma, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btConfirmaClick(); }); });
    // A double click confirms the row just as the button does, with the same checks.
    connect(grdVendas, &QTableWidget::cellDoubleClicked, this, [this] { plat::ExecutarComando([this] { btConfirmaClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { Cancelar(); });

    // Creation.
    if (!frmMenu)
        throw plat::Erro(QStringLiteral("Esta tela precisa da janela principal."));
    // A refused password aborts the creation, so no caller ever gets a usable screen without it.
    // id_usuario_dev is handed on to the item return screen later.
    if (!frmMenu->ConfirmacaoSenha(QStringLiteral("b_acesso_devolucao"), id_usuario_dev))
        plat::Abort();
    modo_devolucao_pdv = modo_devolucao_pdv_;
    Tag = 0;
    const QDate hoje = plat::Hoje();
    // The period starts as the current month up to today: on 17 March it runs from 1 to 17 March.
    edInicio->setDate(QDate(hoje.year(), hoje.month(), 1));
    edFim->setDate(hoje);
}

TfrmControleDevolucaoConsultaVenda::~TfrmControleDevolucaoConsultaVenda() = default;

// Sets the period again at each showing, so dates put in the fields between creation and showing
// are overwritten. The list is not loaded here; it stays empty until the operator filters.
void TfrmControleDevolucaoConsultaVenda::FormShow()
{
    TfrmModelo::FormShow();
    const QDate hoje = plat::Hoje();
    edInicio->setDate(QDate(hoje.year(), hoje.month(), 1));
    edFim->setDate(hoje);
    edBusca->setFocus();
}

// Builds the query from the period and one search condition, then refills the list and the grid.
// The search value is always bound as a parameter; only fixed column names are joined into the
// text.
void TfrmControleDevolucaoConsultaVenda::btFiltrarClick()
{
    const QString termo = edBusca->text().trimmed();
    QString filtro;
    QVariant busca;
    switch (cbBusca->currentIndex()) {
    case 0:
        // Containment, not a pattern: a typed "%" or "_" is a character of the name.
        filtro = QStringLiteral(" and strpos(upper(coalesce(c.cli_002, '')), upper(:busca)) > 0 ");
        busca = termo;
        break;
    // Covers both number searches, which differ only in the column. An empty field asks for
    // numbers above 0, so sales without a number are left out; "123" asks for exactly 123. Text
    // that is not a whole number, or is too large for an int, is searched as 0.
    default: {
        const QString coluna = cbBusca->currentIndex() == 1 ? QStringLiteral("v.ven_029") : QStringLiteral("v.numero_cupom");
        filtro = termo.isEmpty() ? QStringLiteral(" and %1 > :busca ").arg(coluna) : QStringLiteral(" and %1 = :busca ").arg(coluna);
        bool ok = false;
        const int n = termo.toInt(&ok);
        busca = ok ? n : 0;
        break;
    }
    }
    plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
    // A sale is listed only while at least one item has a quantity left: sold 3 and returned 2
    // leaves 1 and keeps it in the list, and returning the third drops it. Returns are summed per
    // item, so several partial ones add up. The left joins keep sales without a customer or a
    // responsible user.
    q.definirSQL(QStringLiteral(
                     "select v.ven_001, coalesce(v.ven_029, 0) as ven_029, coalesce(v.numero_cupom, 0) as numero_cupom, v.ven_004, "
                     "c.cli_002, coalesce(v.cli_001, 0) as cli_001, v.ven_009, v.ven_024, u.usu_002 from venda v "
                     "left join clientes c on c.cli_001 = v.cli_001 and c.emp_001 = v.emp_001 "
                     "left join usuarios u on u.usu_001 = v.usu_001_1 "
                     "where v.emp_001 = :emp and v.sit_001 = 1 and v.ven_004 >= :data_1 and v.ven_004 < :data_2 "
                     "and exists (select 1 from vendaitem i where i.ven_001 = v.ven_001 and i.emp_001 = v.emp_001 "
                     " and coalesce(i.ite_002, 0) - (select coalesce(sum(d.quantidade), 0) from devolucaoitem d where "
                     " d.id_venda = i.ven_001 and d.id_empresa = i.emp_001 and d.id_vendaitem = i.ite_001) > 0.0) ")
                 + filtro + QStringLiteral(" order by v.ven_004 desc, v.ven_001 desc"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("data_1"), QDateTime(edInicio->date(), QTime(0, 0)));
    // The end is the midnight after the last day and is excluded, so with 31/03 chosen a sale at
    // 23:59:59 that day is still found and one at 00:00 on 01/04 is not.
    q.parametro(QStringLiteral("data_2"), QDateTime(edFim->date().addDays(1), QTime(0, 0)));
    q.parametro(QStringLiteral("busca"), busca);
    q.abrir();
    // Cleared only once the query has run; if it raises, the earlier list and the grid still match
    // each other.
    qrVendasCliente.clear();
    for (q.primeiro(); !q.fim(); q.proximo()) {
        TVendaDevolucao v;
        v.id_venda = q.inteiro(QStringLiteral("ven_001"));
        v.nro_venda = q.inteiro(QStringLiteral("ven_029"));
        v.numero_cupom = q.inteiro(QStringLiteral("numero_cupom"));
        v.data_venda = q.dataHora(QStringLiteral("ven_004"));
        v.nome_cliente = q.texto(QStringLiteral("cli_002"));
        v.id_cliente = q.inteiro(QStringLiteral("cli_001"));
        v.valor_venda = q.decimal(QStringLiteral("ven_009"));
        v.tipo_venda = tipovenda::NomeNaLista(q.texto(QStringLiteral("ven_024")));
        v.responsavel = q.texto(QStringLiteral("usu_002"));
        qrVendasCliente.append(v);
    }
    // Row i shows sale i of the list. The confirmation depends on this, so the grid must not be
    // reordered on its own.
    grdVendas->setRowCount(int(qrVendasCliente.size()));
    for (int i = 0; i < qrVendasCliente.size(); ++i) {
        const TVendaDevolucao& v = qrVendasCliente.at(i);
        const QStringList t{QString::number(v.nro_venda), QString::number(v.numero_cupom),
                            v.data_venda.toString(QStringLiteral("dd/MM/yyyy HH:mm")), v.nome_cliente, v.valor_venda.paraTextoBrasil(2),
                            v.tipo_venda, v.responsavel};
        for (int c = 0; c < t.size(); ++c)
            grdVendas->setItem(i, c, new QTableWidgetItem(t.at(c)));
    }
    // The newest sale is preselected, because the query orders by date downwards. With no result
    // there is no current row, and confirming gives the message.
    if (!qrVendasCliente.isEmpty())
        grdVendas->setCurrentCell(0, 0);
}

// Opens the item return for the current sale and takes over its result. A return that is cancelled
// or refused changes nothing here, and the operator can pick another sale.
void TfrmControleDevolucaoConsultaVenda::btConfirmaClick()
{
    const int linha = grdVendas->currentRow();
    if (qrVendasCliente.isEmpty() || linha < 0 || linha >= qrVendasCliente.size()) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Nenhuma venda foi informada!"), plat::Icone::Informacao);
        return;
    }
    std::unique_ptr<TfrmControleDevolucaoDevolucaoItens> f;
    try {
        // The item screen may refuse the sale while it is being created; the abort is stopped here
        // so that this selection stays open.
        f = std::make_unique<TfrmControleDevolucaoDevolucaoItens>(this, id_usuario_dev, qrVendasCliente.at(linha).id_venda);
    } catch (const plat::EAbort&) {
        return;
    }
    plat::ExecModal(f.get());
    if (f->Tag != 1)
        return;
    // The list is read again because the return lowered what is left: a sale returned in full
    // disappears from it. The grid's selection moves back to the first row, so linha must not be
    // used after this.
    btFiltrarClick();
    // Only a return given as customer credit passes its amount on; any other leaves the default
    // Decimal, although Tag still says that a return was made.
    valor_devolucao_cliente = f->credito_cliente ? f->valor_devolucao : Decimal();
    id_cliente_devolucao = f->id_cliente_selecionado;
    Tag = 1;
    // In PDV mode one return ends the screen. Otherwise it stays open for more, and each further
    // return overwrites the amount and the customer of the one before.
    if (modo_devolucao_pdv)
        accept();
}

// Runs the screen by itself and drops its result. A refusal at creation ends quietly here, whereas
// the PDV version lets it pass to its caller.
void ExecutarControleDevolucaoConsultaVenda(QWidget* owner, bool modo_devolucao_pdv)
{
    std::unique_ptr<TfrmControleDevolucaoConsultaVenda> f;
    try {
        f = std::make_unique<TfrmControleDevolucaoConsultaVenda>(owner, modo_devolucao_pdv);
    } catch (const plat::EAbort&) {
        return;
    }
    plat::ExecModal(f.get());
}

pdv::TDevolucaoConsultaVenda TControleDevolucaoConsultaVendaPDV::Abrir(QWidget* owner, bool modo_devolucao_pdv)
{
    // A refused creation aborts on through the PDV's action, as its stand-in did.
    TfrmControleDevolucaoConsultaVenda f(owner, modo_devolucao_pdv);
    // The three values are read after the modal run has ended and before f is destroyed at the end
    // of the function.
    plat::ExecModal(&f);
    return {f.Tag, f.valor_devolucao_cliente, f.id_cliente_devolucao};
}
