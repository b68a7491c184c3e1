/*
 * Lets the operator pick lines of one sale, set the quantity coming back, and records the return.
 * The constructor loads the sale lines through abrirItens; selecionar, remover and
 * alterarQuantidade edit cdsItensDevolucao, and preencher redraws both grids from the two lists,
 * which hold the real state. btConfirmaClick checks the quantities, asks the closing dialog where
 * the value goes and hands a TDevolucao to GravarDevolucao. That function trusts none of the
 * loaded quantities: it reads them again under lock and checks every line before its first write.
 */
#include "frmControleDevolucaoDevolucaoItens.h"

#include "ApoioFormularios.h"
#include "Estoque.h"
#include "PostagensVenda.h"
#include "Projeto.h"
#include "RotinasBanco.h"
#include "frmControleDevolucaoFechamento.h"
#include "frmMenu.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Relogio.h>
#include <Sql.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

using plat::Decimal;

namespace {

const QString kAtencao = QStringLiteral("Atenção");

void avisar(const QString& texto)
{
    plat::MostrarMensagem(kAtencao, texto, plat::Icone::Informacao);
}

// Quantities keep the column's three decimals: a weighed 0,355 kg is neither proposed as 0,36 nor
// taken back as 0,356.
Decimal qtd(const Decimal& v)
{
    return v.arredondado(3);
}

// The columns must exist before the labels and the stretch are applied: setHorizontalHeaderLabels
// fills only existing columns, and section 1 is addressed directly, so a caller has to pass at
// least two titles. In both grids here column 1 is the product.
QTableWidget* grade(QWidget* pai, const char* nome, const QStringList& titulos)
{
    auto* g = apoio::NovoNomeado<QTableWidget>(pai, nome);
    g->setColumnCount(int(titulos.size()));
    g->setHorizontalHeaderLabels(titulos);
    g->verticalHeader()->setVisible(false);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    return g;
}

// Table items are editable by default in Qt, so the flag is taken away unless the caller asks for
// it. The grid takes ownership of the item once setItem receives it.
QTableWidgetItem* celula(const QString& t, bool editavel = false)
{
    auto* i = new QTableWidgetItem(t);
    if (!editavel)
        i->setFlags(i->flags() & ~Qt::ItemIsEditable);
    return i;
}

}  // namespace

// Used both for the check made in the dialog and for the refusal of GravarDevolucao, so the two
// read the same. The item number is replaced first; the two quantities then fill %2 and %3 in one
// call, with three decimals, as they are compared.
QString MensagemQuantidadeDevolucao(int item, const Decimal& pedida, const Decimal& disponivel)
{
    return QStringLiteral("Não é possível fazer a devolução do item %1 pois a quantidade informada (%2) é maior que a disponível "
                          "para devolução (%3)")
        .arg(item)
        .arg(pedida.paraTextoBrasil(3, false), disponivel.paraTextoBrasil(3, false));
}

// Works in a fixed order: lock the sale, lock its lines, check every quantity, move the money,
// then write the rows and the stock. Every refusal returns before confirmar and before the first
// write. The output pointers may be null and are filled only for QuantidadeExcedida.
TResultadoDevolucao GravarDevolucao(plat::Conexao& c, const TDevolucao& d, int* item, Decimal* pedida, Decimal* disponivel)
{
    plat::Transacao t(&c);
    {
        plat::Consulta q(&c);
        // Locking the sale row first makes two returns of the same sale wait for each other here,
        // before either reads what is left of the lines. A sale that is not found and one whose
        // sit_001 is not 1 give the same result.
        q.definirSQL(QStringLiteral("select sit_001 from venda where ven_001 = :venda and emp_001 = :emp for update"));
        q.parametro(QStringLiteral("venda"), d.id_venda);
        q.parametro(QStringLiteral("emp"), d.id_empresa);
        q.abrir();
        if (q.vazia() || q.inteiro(QStringLiteral("sit_001")) != 1)
            return TResultadoDevolucao::VendaAlterada;
    }
    // The lines are held too, and what was returned of them is read under that lock: a return
    // recorded meanwhile on another terminal counts.
    plat::Consulta linhas(&c);
    linhas.definirSQL(QStringLiteral("select i.ite_001, i.ite_002, (select coalesce(sum(d.quantidade), 0) from devolucaoitem d "
                                     "where d.id_venda = i.ven_001 and d.id_empresa = i.emp_001 and d.id_vendaitem = i.ite_001) as devolvida "
                                     "from vendaitem i where i.ven_001 = :venda and i.emp_001 = :emp order by i.ite_001 for update"));
    linhas.parametro(QStringLiteral("venda"), d.id_venda);
    linhas.parametro(QStringLiteral("emp"), d.id_empresa);
    linhas.abrir();
    // What can still be returned of each line, keyed by ite_001: sold 5 with 2 already returned
    // gives 3.
    QHash<int, Decimal> livres;
    for (linhas.primeiro(); !linhas.fim(); linhas.proximo())
        livres.insert(linhas.inteiro(QStringLiteral("ite_001")),
                      qtd(linhas.decimal(QStringLiteral("ite_002")) - linhas.decimal(QStringLiteral("devolvida"))));
    // The whole list is checked before anything is written, and the first line that fails is the
    // one reported. Each entry is compared on its own against the free quantity, so the list must
    // hold a sale line at most once; selecionar keeps it so.
    for (const TItemDevolucao& i : d.itens) {
        // A line that is not in the sale yields a default Decimal, that is zero, so any positive
        // quantity asked for it is refused.
        const Decimal livre = livres.value(i.id_vendaitem);
        if (qtd(i.quantidade_devolucao) > livre || qtd(i.quantidade_devolucao) <= Decimal()) {
            if (item)
                *item = i.id_vendaitem;
            if (pedida)
                *pedida = qtd(i.quantidade_devolucao);
            if (disponivel)
                *disponivel = livre;
            return TResultadoDevolucao::QuantidadeExcedida;
        }
    }
    // One moment shared by the customer account entry and all the stock movements of this return;
    // the devolucaoitem rows take the database's localtimestamp instead.
    const QDateTime agora = plat::Agora();
    // The value goes to exactly one place, the customer's account or the register, and it is
    // posted once for the whole return, not per line. Both calls receive &c, as do the inserts and
    // stock movements below, so that they run on the connection of the open transaction.
    if (d.credito_cliente)
        MovimentarContaCliente(d.id_empresa, d.id_cliente, d.id_usuario, d.valor, QStringLiteral("E"), d.observacao, agora, d.id_venda,
                               false, 0, false, &c);
    else
        LancarItemCaixa(d.id_caixa, d.id_formapgto, QStringLiteral("S"), 0, 0, QStringLiteral("D"), false, 0, 0, 0, d.observacao, d.valor,
                        &c, d.id_usuario);
    // Each line gets its devolucaoitem row and its stock entry with the same rounded quantity.
    // These rows are what the sums of earlier returns read, here and in abrirItens, so a line
    // without its row would be offered again in full.
    for (const TItemDevolucao& i : d.itens) {
        plat::Consulta q(&c);
        q.definirSQL(QStringLiteral(" insert into devolucaoitem (id_venda, id_empresa, id_vendaitem, data, quantidade, id_usuario, id_caixa)  "
                                    "values (:venda, :empresa, :item, localtimestamp, :quant, :usuario, :id_caixa )"));
        q.parametro(QStringLiteral("venda"), d.id_venda);
        q.parametro(QStringLiteral("empresa"), d.id_empresa);
        q.parametro(QStringLiteral("item"), i.id_vendaitem);
        q.parametro(QStringLiteral("quant"), QVariant::fromValue(qtd(i.quantidade_devolucao)));
        q.parametro(QStringLiteral("usuario"), d.id_usuario);
        q.parametro(QStringLiteral("id_caixa"), ChaveOuNula(d.id_caixa));
        q.executar();
        MovimentarEstoque(i.id_material, QStringLiteral("E"), d.observacao, qtd(i.quantidade_devolucao), d.id_usuario, 0, 0,
                          QStringLiteral("M"), true, 0, Decimal(), Decimal(), agora, false, i.id_setor, 0, &c);
    }
    // Nothing above counts until this point; an exception from any of the postings leaves the
    // function before it.
    t.confirmar();
    return TResultadoDevolucao::Gravada;
}

// Builds the widgets first and then runs the creation checks, each of which can end the
// construction through plat::Abort after a message. The ids must be set before abrirItens, which
// filters by id_venda.
TfrmControleDevolucaoDevolucaoItens::TfrmControleDevolucaoDevolucaoItens(QWidget* sender, int id_usuario_dev_, int id_venda_)
    : TfrmModelo(sender)
{
    setObjectName(QStringLiteral("frmControleDevolucaoDevolucaoItens"));
    setWindowTitle(QStringLiteral("Seleção de itens - Devolução"));
    DefinirTamanho(860, 560);
    auto* layout = new QVBoxLayout(pnPrincipal);
    grdVendaItem = grade(pnPrincipal, "grdVendaItem",
                         {QStringLiteral("Item"), QStringLiteral("Produto"), QStringLiteral("Qtde. disponível"), QStringLiteral("Valor total")});
    grdVendaItem->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(grdVendaItem, 1);
    auto* botoes = new QHBoxLayout();
    btSelecionar = apoio::NovoNomeado<QPushButton>(pnPrincipal, "btSelecionar");
    btSelecionar->setText(QStringLiteral("Selecionar"));
    btRemover = apoio::NovoNomeado<QPushButton>(pnPrincipal, "btRemover");
    btRemover->setText(QStringLiteral("Remover"));
    botoes->addWidget(btSelecionar);
    botoes->addWidget(btRemover);
    botoes->addStretch(1);
    layout->addLayout(botoes);
    grdDevolucao = grade(pnPrincipal, "grdDevolucao",
                         {QStringLiteral("Item"), QStringLiteral("Produto"), QStringLiteral("Qtde. Devolução"), QStringLiteral("Valor unitário"),
                          QStringLiteral("Valor total")});
    layout->addWidget(grdDevolucao, 1);
    lbTotal = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbTotal");
    layout->addWidget(lbTotal);
    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"));
    btConfirma = NovoBotao(QStringLiteral("btConfirma"), QStringLiteral("Confirma"));
    AdicionarBotao(btCancelar);
    AdicionarBotao(btConfirma);
    // currentRow is -1 when nothing is selected; selecionar and remover ignore a row outside their
    // list, so the buttons need no test of their own.
    connect(btSelecionar, &QPushButton::clicked, this, [this] { selecionar(grdVendaItem->currentRow()); });
    connect(btRemover, &QPushButton::clicked, this, [this] { remover(grdDevolucao->currentRow()); });
    connect(btConfirma, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btConfirmaClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] {
        Tag = 0;
        Cancelar();
    });
    // cellChanged also fires when the program fills the cells, not only when the user types;
    // m_preenchendo tells the two apart.
    connect(grdDevolucao, &QTableWidget::cellChanged, this, [this](int l, int c) { grdDevolucaoChanged(l, c); });

    // Creation.
    id_venda = id_venda_;
    id_usuario_dev = id_usuario_dev_;
    if (Projeto.iIDCaixa == 0) {
        avisar(QStringLiteral("Não existe caixa aberto para o usuário ") + Projeto.sUsuario + QStringLiteral("!"));
        plat::Abort();
    }
    // When several payment forms are marked b_devolucao, the one with the lowest for_001 is taken,
    // so the choice is the same on every opening.
    if (!RetornaValorSQLInteiro(id_formapag_devolucao,
                                QStringLiteral("select for_001 from formapgto where emp_001=:emp and b_devolucao order by for_001 limit 1"),
                                QStringLiteral("Forma de pagamento devolução"), true, {Projeto.iEmp}))
        plat::Abort();
    abrirItens();
    if (qrVendaItem.isEmpty()) {
        avisar(QStringLiteral("Não foram encontrados itens nesta venda!"));
        plat::Abort();
    }
    preencher();
}

TfrmControleDevolucaoDevolucaoItens::~TfrmControleDevolucaoDevolucaoItens() = default;

// Reads the lines without locking them, so the figures serve the display and the first check only.
// It can be called again: the list is cleared and rebuilt, while cdsItensDevolucao is left alone.
void TfrmControleDevolucaoDevolucaoItens::abrirItens()
{
    plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
    // A line with a null sit_001 counts as 4 and is kept; 0, 2 and 3 are left out. The left join
    // keeps a line whose product is not found, with an empty description and sector 0. The
    // customer comes from the sale, so it is the same on each row.
    q.definirSQL(QStringLiteral(
        "select i.ite_001, i.ite_002, i.ite_005, m.mat_003, i.mat_001, coalesce(m.id_setor, 0) as id_setor, v.cli_001, "
        " (select coalesce(sum(d.quantidade), 0) from devolucaoitem d where d.id_venda = i.ven_001 and d.id_empresa = i.emp_001 "
        "  and d.id_vendaitem = i.ite_001) as quantidade_devolvida "
        "from vendaitem i join venda v on v.ven_001 = i.ven_001 and v.emp_001 = i.emp_001 "
        "left join materiais m on m.mat_001 = i.mat_001 and m.emp_001 = i.emp_001 "
        "where i.ven_001 = :venda and i.emp_001 = :emp and coalesce(i.sit_001, 4) not in (0, 2, 3) order by i.ite_001"));
    q.parametro(QStringLiteral("venda"), id_venda);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    qrVendaItem.clear();
    for (q.primeiro(); !q.fim(); q.proximo()) {
        TLinhaVendaDevolucao l;
        l.item = q.inteiro(QStringLiteral("ite_001"));
        l.qtdevenda = q.decimal(QStringLiteral("ite_002"));
        l.valor_total = q.decimal(QStringLiteral("ite_005"));
        l.descricao_item = q.texto(QStringLiteral("mat_003"));
        l.id_material = q.inteiro(QStringLiteral("mat_001"));
        l.id_setor = q.inteiro(QStringLiteral("id_setor"));
        l.quantidade_devolvida = q.decimal(QStringLiteral("quantidade_devolvida"));
        // Sold 1,500 with 0,355 already returned leaves 1,145.
        l.quantidade_disponivel = qtd(l.qtdevenda - l.quantidade_devolvida);
        id_cliente_venda = q.inteiro(QStringLiteral("cli_001"));
        qrVendaItem.append(l);
    }
}

Decimal TfrmControleDevolucaoDevolucaoItens::total() const
{
    Decimal s;
    for (const TItemDevolucao& i : cdsItensDevolucao)
        s += i.valor_total;
    return s;
}

// Redraws both grids from the lists after every change, so row i of a grid is always entry i of
// its list; selecionar, remover and alterarQuantidade rely on that to use a row number as an
// index.
void TfrmControleDevolucaoDevolucaoItens::preencher()
{
    // Without this flag every setItem on the return grid would reach alterarQuantidade through
    // cellChanged, which calls this method again.
    m_preenchendo = true;
    grdVendaItem->setRowCount(int(qrVendaItem.size()));
    for (int i = 0; i < qrVendaItem.size(); ++i) {
        const TLinhaVendaDevolucao& l = qrVendaItem.at(i);
        grdVendaItem->setItem(i, 0, celula(QString::number(l.item)));
        grdVendaItem->setItem(i, 1, celula(l.descricao_item));
        grdVendaItem->setItem(i, 2, celula(l.quantidade_disponivel.paraTextoBrasil(3)));
        grdVendaItem->setItem(i, 3, celula(l.valor_total.paraTextoBrasil(2)));
    }
    grdDevolucao->setRowCount(int(cdsItensDevolucao.size()));
    for (int i = 0; i < cdsItensDevolucao.size(); ++i) {
        const TItemDevolucao& d = cdsItensDevolucao.at(i);
        grdDevolucao->setItem(i, 0, celula(QString::number(d.id_vendaitem)));
        grdDevolucao->setItem(i, 1, celula(d.descricao));
        // The only editable cell; grdDevolucaoChanged listens to this same column 2, so both must
        // move together if the columns change.
        grdDevolucao->setItem(i, 2, celula(d.quantidade_devolucao.paraTextoBrasil(3, false), true));
        grdDevolucao->setItem(i, 3, celula(d.valor_unitario.paraTextoBrasil(2)));
        grdDevolucao->setItem(i, 4, celula(d.valor_total.paraTextoBrasil(2)));
    }
    lbTotal->setText(QStringLiteral("Total Devolução: ") + total().paraTextoBrasil(2));
    m_preenchendo = false;
}

void TfrmControleDevolucaoDevolucaoItens::selecionar(int linha)
{
    if (linha < 0 || linha >= qrVendaItem.size())
        return;
    const TLinhaVendaDevolucao& l = qrVendaItem.at(linha);
    // A line already in the list is left as it is, keeping a quantity the user may have typed.
    for (const TItemDevolucao& d : std::as_const(cdsItensDevolucao))
        if (d.id_vendaitem == l.item)
            return;
    TItemDevolucao d;
    d.id_vendaitem = l.item;
    d.descricao = l.descricao_item.left(60);
    d.quantidade_dev_anterior = l.quantidade_devolvida;
    d.quantidade = l.qtdevenda;
    d.quantidade_devolucao = qtd(l.qtdevenda - l.quantidade_devolvida);
    // The unit value is derived from the line total, and a sold quantity of zero gives zero
    // instead of a division. For 0,355 sold at 7,10 it is 20,00; bringing back 0,200 then gives
    // 4,00.
    d.valor_unitario = l.qtdevenda.ehZero() ? Decimal() : l.valor_total.dividido(l.qtdevenda, 2);
    d.valor_total = (d.quantidade_devolucao * d.valor_unitario).arredondado(2);
    d.id_material = l.id_material;
    d.id_setor = l.id_setor;
    cdsItensDevolucao.append(d);
    preencher();
}

void TfrmControleDevolucaoDevolucaoItens::remover(int linha)
{
    if (linha < 0 || linha >= cdsItensDevolucao.size())
        return;
    cdsItensDevolucao.removeAt(linha);
    preencher();
}

// Does not limit the quantity to what is left; btConfirmaClick refuses the excess. With 5 sold and
// 2 returned before, typing 0 gives 3, while typing 4 stays 4 until confirmation. The line value
// follows the quantity at once.
void TfrmControleDevolucaoDevolucaoItens::alterarQuantidade(int linha, const Decimal& quantidade)
{
    if (linha < 0 || linha >= cdsItensDevolucao.size())
        return;
    TItemDevolucao& d = cdsItensDevolucao[linha];
    d.quantidade_devolucao = quantidade <= Decimal() ? qtd(d.quantidade - d.quantidade_dev_anterior) : qtd(quantidade);
    d.valor_total = (d.quantidade_devolucao * d.valor_unitario).arredondado(2);
    preencher();
}

void TfrmControleDevolucaoDevolucaoItens::grdDevolucaoChanged(int linha, int coluna)
{
    if (m_preenchendo || coluna != 2 || !grdDevolucao->item(linha, coluna))
        return;
    bool ok = false;
    const Decimal v = Decimal::deTextoBrasil(grdDevolucao->item(linha, coluna)->text(), &ok);
    // Text that is not a number is passed on as zero, which alterarQuantidade turns into the
    // quantity left.
    alterarQuantidade(linha, ok ? v : Decimal());
}

// Each refusal returns with the dialog still open and the list intact, so the user can correct it
// and confirm again. Only a recorded return reaches Confirmar.
void TfrmControleDevolucaoDevolucaoItens::btConfirmaClick()
{
    if (cdsItensDevolucao.isEmpty()) {
        avisar(QStringLiteral("Nenhum item informado!"));
        return;
    }
    for (const TItemDevolucao& d : std::as_const(cdsItensDevolucao)) {
        // Compares with the figures of the last abrirItens, which spares the closing dialog for a
        // list already known to be too high. GravarDevolucao repeats the comparison with current
        // figures.
        const Decimal disponivel = qtd(d.quantidade - d.quantidade_dev_anterior);
        if (qtd(d.quantidade_devolucao) > disponivel) {
            avisar(MensagemQuantidadeDevolucao(d.id_vendaitem, qtd(d.quantidade_devolucao), disponivel));
            return;
        }
    }
    // Fixed before the closing dialog opens, so the amount shown there is the amount recorded.
    valor_devolucao = total();
    int cliente = id_cliente_venda;
    {
        // The block keeps the closing dialog alive after it closes, because its radio button and
        // observation are still read below, and frees it before the success message. An EAbort
        // from its constructor means it was never created, so the return is just not confirmed.
        std::unique_ptr<TfrmControleDevolucaoFechamento> f;
        try {
            f = std::make_unique<TfrmControleDevolucaoFechamento>(this, valor_devolucao, id_cliente_venda);
        } catch (const plat::EAbort&) {
            return;
        }
        plat::ExecModal(f.get());
        if (f->Tag != 1)
            return;
        cliente = f->id_cliente;
        TDevolucao d;
        d.id_empresa = Projeto.iEmp;
        d.id_venda = id_venda;
        d.itens = cdsItensDevolucao;
        d.credito_cliente = f->rbCliente->isChecked();
        d.id_cliente = cliente;
        d.id_usuario = id_usuario_dev;
        d.id_caixa = Projeto.iIDCaixa;
        d.id_formapgto = id_formapag_devolucao;
        d.valor = valor_devolucao;
        d.observacao = f->meObservacao->toPlainText().trimmed();
        if (d.observacao.isEmpty())
            d.observacao = QStringLiteral("Devolução de itens da venda ") + QString::number(id_venda);
        int item = 0;
        Decimal pedida, disponivel;
        TResultadoDevolucao r = TResultadoDevolucao::Gravada;
        try {
            // The three locals receive the refused line and its quantities, which the message
            // below needs.
            r = GravarDevolucao(*plat::Conexao::ouPrincipal(nullptr), d, &item, &pedida, &disponivel);
        } catch (const ECaixaNaoAberto& e) {
            if (frmMenu)
                frmMenu->carregaCaixaUsuario();
            avisar(e.mensagem());
            return;
        }
        switch (r) {
        case TResultadoDevolucao::Gravada:
            break;
        case TResultadoDevolucao::VendaAlterada:
            avisar(QStringLiteral("A situação desta venda foi alterada em outro terminal!"));
            return;
        case TResultadoDevolucao::QuantidadeExcedida:
            // What another terminal returned meanwhile is what this list could still offer.
            avisar(MensagemQuantidadeDevolucao(item, pedida, disponivel));
            abrirItens();
            // Only the earlier returns are refreshed; the quantity asked for stays as typed. If 5
            // were sold, 2 returned and 3 asked while another terminal returned 1, the earlier
            // figure becomes 3 and the next confirmation refuses 3 against 2 until the user lowers
            // it.
            for (TItemDevolucao& i : cdsItensDevolucao)
                for (const TLinhaVendaDevolucao& l : std::as_const(qrVendaItem))
                    if (l.item == i.id_vendaitem)
                        i.quantidade_dev_anterior = l.quantidade_devolvida;
            preencher();
            return;
        }
        // Set only once the return is recorded. A refund from the register reports customer 0,
        // even if a customer was filled in.
        credito_cliente = d.credito_cliente;
        id_cliente_selecionado = d.credito_cliente ? cliente : 0;
    }
    avisar(QStringLiteral("Devolução efetuada com sucesso!"));
    Confirmar();
}
