/*
 * Shows the advance payments of one sale and lets the operator add or reverse them. Three reads
 * feed the screen: the payment list, the sale's header and total, and the sum of the payments; the
 * sum also writes the sale total on its label, so it has to run after the header has been read.
 * The constructor and both commands run the three in that order, and the amounts they leave in the
 * members are what the next command works with. A grid row has the same index as its payment in
 * the list held in memory, and the two must be rebuilt together.
 */
#include "frmControleMesaPagamentoAntecipado.h"

#include "PagamentosAntecipados.h"
#include "Projeto.h"
#include "frmControleMesaPagamentoAntecipadoNovo.h"
#include "frmMenu.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Sql.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <Formatos.h>

using plat::Decimal;

namespace fechamento {

namespace {

const QString kAtencao = QStringLiteral("Atenção");

// "R$ %.2f" in the system's decimal format: a decimal comma, no thousands points.

}  // namespace

TfrmControleMesaPagamentoAntecipado::TfrmControleMesaPagamentoAntecipado(QWidget* sender, int id_venda_, bool modo_touch_)
    : TfrmModelo(sender)
{
    // The permission comes before any widget is built or any sale data is read; Abrir catches the
    // abort, so a refusal ends with no screen shown. The id left in supervisor becomes id_usuario,
    // which goes to both the new-payment dialog and the reversal.
    int supervisor = 0;
    if (!frmMenu || !frmMenu->ConfirmacaoSenha(QStringLiteral("b_permite_pag_antecipado_mesa_comanda"), supervisor))
        plat::Abort();
    id_usuario = supervisor;
    id_venda = id_venda_;
    modo_touch = modo_touch_;

    setObjectName(QStringLiteral("frmControleMesaPagamentoAntecipado"));
    setWindowTitle(QStringLiteral("Controle Mesa - Pagamento Antecipado"));
    DefinirTamanho(760, 420);

    auto* layout = new QVBoxLayout(pnPrincipal);
    lbMesa = new QLabel(pnPrincipal);
    lbMesa->setObjectName(QStringLiteral("lbMesa"));
    QFont fonte = lbMesa->font();
    fonte.setPointSize(14);
    fonte.setBold(true);
    lbMesa->setFont(fonte);
    layout->addWidget(lbMesa);

    // The column order here must match the order of celulas in AtualizaLista, which fills the
    // cells by position.
    grdPagamentos = new QTableWidget(0, 5, pnPrincipal);
    grdPagamentos->setObjectName(QStringLiteral("grdPagamentos"));
    grdPagamentos->setHorizontalHeaderLabels({QStringLiteral("Forma de Pagamento"), QStringLiteral("Valor"),
                                              QStringLiteral("Data / Hora"), QStringLiteral("Observação"),
                                              QStringLiteral("Responsável")});
    grdPagamentos->verticalHeader()->setVisible(false);
    // Column 3, the observation, takes whatever width the fixed columns leave.
    grdPagamentos->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    grdPagamentos->setColumnWidth(0, 160);
    grdPagamentos->setColumnWidth(1, 90);
    grdPagamentos->setColumnWidth(2, 130);
    grdPagamentos->setColumnWidth(4, 140);
    // Selection by whole, single rows in a read-only grid fits linhaSelecionada, which turns the
    // current row into exactly one payment.
    grdPagamentos->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdPagamentos->setSelectionMode(QAbstractItemView::SingleSelection);
    grdPagamentos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(grdPagamentos, 1);

    auto* totais = new QHBoxLayout();
    lbValorVenda = new QLabel(pnPrincipal);
    lbValorVenda->setObjectName(QStringLiteral("lbValorVenda"));
    lbTotalAntecipado = new QLabel(pnPrincipal);
    lbTotalAntecipado->setObjectName(QStringLiteral("lbTotalAntecipado"));
    for (QLabel* l : {lbValorVenda, lbTotalAntecipado}) {
        QFont f = l->font();
        f.setPointSize(12);
        f.setBold(true);
        l->setFont(f);
    }
    totais->addWidget(lbValorVenda);
    totais->addStretch(1);
    totais->addWidget(lbTotalAntecipado);
    layout->addLayout(totais);

    btSair = NovoBotao(QStringLiteral("btSair"), QStringLiteral("Sair"));
    btExcluir = NovoBotao(QStringLiteral("btExcluir"), QStringLiteral("Excluir"));
    btNovo = NovoBotao(QStringLiteral("btNovo"), QStringLiteral("Novo Pagamento"));
    connect(btNovo, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btNovoClick(); }); });
    connect(btExcluir, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btExcluirClick(); }); });
    connect(btSair, &QPushButton::clicked, this, [this] { btSairClick(); });

    AtualizaLista();
    lerVenda();
    AtualizaSoma();
}

TfrmControleMesaPagamentoAntecipado::~TfrmControleMesaPagamentoAntecipado() = default;

// A sale with ven_024 'M' is labelled with its table's mes_002; any other is labelled from
// ven_026, so 12 gives "COMANDA 12". The left join keeps the sale's total readable even when no
// table matches. When the sale isn't found, the label and the total are reset instead of keeping
// the earlier values. The label is also handed to the reversal.
void TfrmControleMesaPagamentoAntecipado::lerVenda()
{
    plat::Consulta q;
    q.definirSQL(QStringLiteral(
        "select cast(case when v.ven_024 = 'M' then m.mes_002 else concat('COMANDA', ' ', v.ven_026) end as varchar(40)) "
        "as mesa_comanda, v.ven_009 as valor_venda from venda v "
        "left join mesa m on m.emp_001 = v.emp_001 and m.mes_001 = v.ven_025 "
        "where v.ven_001 = :venda and v.emp_001 = :emp"));
    q.parametro(QStringLiteral("venda"), id_venda);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    mesa_comanda = q.vazia() ? QString() : q.texto(QStringLiteral("mesa_comanda"));
    valor_venda = q.vazia() ? Decimal() : q.decimal(QStringLiteral("valor_venda"));
    lbMesa->setText(mesa_comanda);
}

void TfrmControleMesaPagamentoAntecipado::AtualizaLista()
{
    // Taken before the grid is emptied, because clearing the rows loses the current one; it is -1
    // when no row is current.
    const int linha = grdPagamentos->currentRow();
    plat::Consulta q;
    // The left joins keep a payment in the list even if its payment form or user no longer has a
    // row. Ordering by id keeps the remaining payments in the same relative positions between
    // reads, which is what makes restoring the row by its number meaningful.
    q.definirSQL(QStringLiteral(
        "select a.id_venda_pag_antecipado, a.id_venda, a.id_formapgto, a.valor, "
        "cast(left(a.observacao, 100) as varchar(100)) as observacao, a.data_hora, "
        "f.for_002 as descricao_forma_pagamento, u.usu_002 as responsavel "
        "from venda_pag_antecipado a "
        "left join formapgto f on f.emp_001 = a.id_empresa and f.for_001 = a.id_formapgto "
        "left join usuarios u on u.usu_001 = a.id_usuario "
        // A payment only registered on a delivery order took no money: it is not an advance to reverse.
        "where a.id_venda = :venda and a.id_empresa = :emp and a.id_situacao = 4 and a.id_caixaitem is not null "
        "order by a.id_venda_pag_antecipado"));
    q.parametro(QStringLiteral("venda"), id_venda);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    // The fields are filled by position, so this order must follow the declaration of
    // TLinhaPagamentoAntecipado; swapping two of the integer ids would still compile.
    qrPagamentoAntecipado.clear();
    for (q.primeiro(); !q.fim(); q.proximo())
        qrPagamentoAntecipado.append({q.inteiro(QStringLiteral("id_venda_pag_antecipado")), q.inteiro(QStringLiteral("id_venda")),
                                      q.inteiro(QStringLiteral("id_formapgto")), q.decimal(QStringLiteral("valor")),
                                      q.texto(QStringLiteral("observacao")), q.dataHora(QStringLiteral("data_hora")),
                                      q.texto(QStringLiteral("descricao_forma_pagamento")),
                                      q.texto(QStringLiteral("responsavel"))});

    // Going through zero rows deletes the old cells; the grid owns the items given to it by
    // setItem.
    grdPagamentos->setRowCount(0);
    grdPagamentos->setRowCount(int(qrPagamentoAntecipado.size()));
    for (int i = 0; i < qrPagamentoAntecipado.size(); ++i) {
        const TLinhaPagamentoAntecipado& p = qrPagamentoAntecipado.at(i);
        const QStringList celulas = {p.descricao_forma_pagamento, p.valor.paraTextoBrasil(2),
                                     p.data_hora.toString(QStringLiteral("dd/MM/yyyy HH:mm")), p.observacao, p.responsavel};
        for (int c = 0; c < celulas.size(); ++c) {
            auto* item = new QTableWidgetItem(celulas.at(c));
            if (c == 1)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grdPagamentos->setItem(i, c, item);
        }
    }
    // Keeps the selection near where it was: if row 2 of three payments was reversed, two remain
    // and the clamp gives row 1; a former -1 gives row 0. The empty check is required, since
    // std::clamp is undefined when its upper bound, here -1, is below the lower one.
    if (!qrPagamentoAntecipado.isEmpty())
        grdPagamentos->setCurrentCell(std::clamp(linha, 0, int(qrPagamentoAntecipado.size()) - 1), 0);
}

// The filter must stay the same as the one in AtualizaLista, or the total would not match the rows
// shown. The aggregate returns one row even without payments, and coalesce makes it 0.00, so no
// empty check is needed. The sale total is only displayed here, as lerVenda left it.
void TfrmControleMesaPagamentoAntecipado::AtualizaSoma()
{
    plat::Consulta q;
    q.definirSQL(QStringLiteral("select coalesce(sum(valor), 0.00) as valor from venda_pag_antecipado "
                                "where id_venda = :venda and id_empresa = :emp and id_situacao = 4 "
                                "and id_caixaitem is not null"));
    q.parametro(QStringLiteral("venda"), id_venda);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    valor_antecipado = q.decimal(QStringLiteral("valor"));
    lbValorVenda->setText(QStringLiteral("Valor Venda: ") + plat::ReaisTextoSemMilhar(valor_venda));
    lbTotalAntecipado->setText(QStringLiteral("Total Antecipado: ") + plat::ReaisTextoSemMilhar(valor_antecipado));
}

// Returns -1 only when there are no payments; without a valid current row it falls back to the
// first one.
int TfrmControleMesaPagamentoAntecipado::linhaSelecionada() const
{
    if (qrPagamentoAntecipado.isEmpty())
        return -1;
    const int linha = grdPagamentos->currentRow();
    return linha >= 0 && linha < qrPagamentoAntecipado.size() ? linha : 0;
}

void TfrmControleMesaPagamentoAntecipado::btNovoClick()
{
    {
        // The new payment is offered the balance as last read: a total of 100.00 with 30.00
        // advanced passes 70.00. The lists are read again however the dialog ends.
        TfrmControleMesaPagamentoAntecipadoNovo novo(this, id_venda, id_usuario, valor_venda - valor_antecipado, modo_touch);
        plat::ExecModal(&novo);
    }
    // Another terminal may have changed the sale's total too.
    AtualizaLista();
    lerVenda();
    AtualizaSoma();
}

void TfrmControleMesaPagamentoAntecipado::btExcluirClick()
{
    const int linha = linhaSelecionada();
    if (linha < 0) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("Não existe pagamento a excluir!"), plat::Icone::Informacao);
        return;
    }
    // A copy, so the amount in the question and the id reversed belong to the same payment even if
    // the list changes while the question is open.
    const TLinhaPagamentoAntecipado p = qrPagamentoAntecipado.at(linha);
    if (plat::PerguntarSimNao(kAtencao,
                              QStringLiteral("Confirma a exclusão do pagamento de valor R$ %1?").arg(p.valor.arredondado(2).paraTextoBrasil(2, false)))) {
        // A refusal comes back as a result other than Gravado and is shown as a message, after
        // which the screen is still read again. An exception instead reloads the register state
        // and goes on to the caller, skipping the reads below.
        TResultadoAntecipado r = TResultadoAntecipado::Gravado;
        try {
            r = EstornarPagamentoAntecipado(p.id_venda_pag_antecipado, id_venda, id_usuario, mesa_comanda);
        } catch (...) {
            // Nothing of the reversal stayed; the register this terminal holds may have been closed.
            if (frmMenu)
                frmMenu->carregaCaixaUsuario();
            throw;
        }
        if (r != TResultadoAntecipado::Gravado)
            plat::MostrarMensagem(kAtencao, MensagemAntecipado(r), plat::Icone::Aviso);
    }
    AtualizaLista();
    lerVenda();
    AtualizaSoma();
}

void TfrmControleMesaPagamentoAntecipado::btSairClick()
{
    Tag = 0;
    reject();
}

void TPagamentoAntecipadoMapa::Abrir(QWidget* owner, int id_venda, bool modo_touch)
{
    // Only construction is inside the try, so an abort raised while the dialog is running is not
    // swallowed here. The pointer destroys the dialog on return even though it may have a parent
    // widget.
    std::unique_ptr<TfrmControleMesaPagamentoAntecipado> f;
    try {
        f = std::make_unique<TfrmControleMesaPagamentoAntecipado>(owner, id_venda, modo_touch);
    } catch (const plat::EAbort&) {
        return;
    }
    plat::ExecModal(f.get());
}

}  // namespace fechamento
