/*
 * Adapts the table closing screen to delivery orders, for two jobs chosen by venda_concluida:
 * registering how an order will be paid, or concluding it. The constructor lets the base class
 * load the order, then replaces its header values and payment lines with its own reading.
 * ConfirmarDelivery either stores the lines through GravaPagamentos or runs Confirmar followed by
 * finalizaDelivery; success on both roads ends in Tag = 1 and accept. The receipt is built from
 * the same in-memory order and payment lines, so it can be printed without showing the window.
 * LigarFechamentoDelivery installs both uses for the rest of the delivery module.
 */
#include "frmControleDeliveryFechamento.h"

#include "BandasCupom.h"
#include "ConfigArquivo.h"
#include "Delivery.h"
#include "frmControleDeliveryDetalheVenda.h"
#include "frmMenu.h"
#include "ParcelasPagamento.h"
#include "PostagensVenda.h"
#include "Projeto.h"
#include "RegrasValores.h"
#include "RotaFiscal.h"
#include "RotinasBanco.h"
#include "Utilitarios.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Modal.h>
#include <Relatorio.h>
#include <RelatorioImpressora.h>
#include <Sql.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <initializer_list>
#include <Formatos.h>

using plat::Decimal;

namespace delivery {

namespace {

const QString kAtencao = QStringLiteral("Atenção");

// Path of the settings file, owned by the main window. Without a main window the path is empty
// rather than a null access.
QString cfg()
{
    return frmMenu ? frmMenu->arquivoCFG() : QString();
}

// Reads a switch with false as the fallback. Note the inverted use for imprimir_cozinha: a
// CKNAOIMPRIMIRCOZINHADELIVERY that reads false leaves kitchen printing on.
bool chave(const char* nome)
{
    return LerConfigLogico(QString::fromLatin1(nome), cfg(), false);
}

// Rounds to cents before binding, so that a calculated value such as 12.344 reaches the database
// as 12.34.
QVariant dinheiro(const Decimal& d)
{
    return QVariant::fromValue(d.arredondado(2));
}


// The grid cell left of a field: its caption.
QWidget* rotuloDe(QWidget* campo)
{
    // The caption is found by position, not by name: a field at row 2, column 1 has its caption at
    // row 2, column 0. The field needs a parent widget; a parent without a grid layout simply
    // gives no caption.
    auto* g = qobject_cast<QGridLayout*>(campo->parentWidget()->layout());
    const int i = g ? g->indexOf(campo) : -1;
    // Covers both a missing grid and a field that does not sit directly in it.
    if (i < 0)
        return nullptr;
    int linha = 0, coluna = 0, linhas = 0, colunas = 0;
    g->getItemPosition(i, &linha, &coluna, &linhas, &colunas);
    // A field in column 0 has nothing to its left. The cell may also be empty, or hold a layout
    // instead of a widget, so callers must accept null.
    QLayoutItem* item = coluna > 0 ? g->itemAtPosition(linha, coluna - 1) : nullptr;
    return item ? item->widget() : nullptr;
}

// Hides the field even when no caption is found. The widgets stay alive, so base class code that
// reads or writes them keeps working.
void ocultarComRotulo(QWidget* campo)
{
    campo->hide();
    if (QWidget* r = rotuloDe(campo))
        r->hide();
}

}  // namespace

// The base constructor runs first and loads the order; what follows overrides its results, so the
// order of the two matters. concluir_venda decides what "Confirma" does later: true concludes the
// order, false only registers its payments.
TfrmControleDeliveryFechamento::TfrmControleDeliveryFechamento(QWidget* Sender, int id_venda, bool concluir_venda)
    : fechamento::TfrmControleMesaFechamento(Sender, id_venda, 0, false), venda_concluida(concluir_venda)
{
    setObjectName(QStringLiteral("frmControleDeliveryFechamento"));
    setWindowTitle(QStringLiteral("Delivery - Fechamento"));

    // The order's own fee and discount; no service charge, couvert or people.
    lerCabecalhoDelivery(true);
    b_taxa_adicional = false;
    b_couvert = false;
    b_aguarda_liberacao = false;
    cede_troco_garcom = false;
    imprime_varias_vias_cupom = false;
    // Change only from cash here, whatever the company allows elsewhere.
    b_permite_troco_todas_formas = false;
    // The records and the completion are two transactions on every route here.
    transacoes_fechamento = fechamento::TTransacoesFechamento::SempreDuas;

    sMensagemCupomDelivery = LerConfigTexto(QStringLiteral("EDMENSAGEMCUPOMDELIVERY"), cfg());
    bImprimeCupomFechamento = chave("CKIMPRIMIRCUPOMFECHAMENTODELIVERY");
    cede_troco_entregador = chave("CKCEDERTROCOENTREGADORDELIVERY");
    imprimir_cozinha = !chave("CKNAOIMPRIMIRCOZINHADELIVERY");
    bTaxaAdicional = chave("TAXAADICIONAL");
    sCamImpDelivery = LerConfigTexto(QStringLiteral("CAMIMPDELIVERY"), cfg());
    impressora_modo_pos_delivery = LerConfigInteiro(QStringLiteral("CXMODOIMPDELIVERY"), cfg(), 0) == 1;
    RetornaValorSQLLogico(suprimir_cabecalho_rodape_cupom,
                          QStringLiteral("select coalesce(b_suprimir_cabecalhorodape, false) from empresas where emp_001=:emp"),
                          QString(), false, {Projeto.iEmp});
    // The screen shows what a delivery has: no couvert, service charge, people or customer choice
    // (the customer is the order's), the fee under its own name, and the discount, which here no
    // counter switch turns off.
    for (QWidget* w : std::initializer_list<QWidget*>{edNroCouvertM, edCouvertM, edNroCouvertF, edCouvertF, edNroPessoas,
                                                      lbTotalCouvert, lbValorPessoa, lbValorPessoaTotal})
        ocultarComRotulo(w);
    ckNaoCobrarTaxa->hide();
    btClientes->hide();
    if (auto* rotulo = qobject_cast<QLabel*>(rotuloDe(lbValorTx)))
        rotulo->setText(QStringLiteral("Taxa de entrega (+):"));
    edDescontoPercent->setEnabled(true);
    edDescontoValor->setEnabled(true);
    // The print checkbox moves to row 0 of the grid that holds ckNaoCobrarTaxa, across four
    // columns. That checkbox was hidden but not removed, so its parent still leads to the grid.
    if (auto* g = qobject_cast<QGridLayout*>(ckNaoCobrarTaxa->parentWidget()->layout()))
        g->addWidget(ckImprimirCupom, 0, 0, 1, 4);
    // Restores the choice that ConfirmarDelivery saved at the last registration.
    ckImprimirCupom->setChecked(chave("PRE_FECHAMENTODELIVERYCKIMPCUPOM"));
    // Shown only when registering. At a conclusion finalizaDelivery decides about the receipt from
    // the route and the on-account setting, and does not look at this box.
    ckImprimirCupom->setVisible(!concluir_venda);

    // The delivery's own line names and overdue question.
    sDescricaoDinheiro = QStringLiteral("DINHEIRO");
    sDescricaoFiado = QStringLiteral("A RECEBER");
    sPerguntaContasAtraso = fechamento::kPerguntaContasAtrasoDelivery;
    // Menu items add plain lines: a registered payment may be replaced many times before the order
    // is concluded, so none is announced to the MF-e.
    b_itens_menu_cartao = false;
    // After a line change the remainder goes into the payment field without being selected.
    b_seleciona_valor_pagamento = false;
    // An on-account form without an account would leave its receivable nowhere to be settled.
    b_fiado_so_com_conta = true;
    carregaPagamentosBotoes();
    // With false the lines the base class loaded are discarded and the whole list is read again
    // under the delivery's rules.
    carregarPagamentosDelivery(false);

    // "Confirma" runs the delivery's own steps.
    disconnect(btConfirma, &QPushButton::clicked, nullptr, nullptr);
    // The click's earlier handlers were just disconnected; otherwise one click would run the base
    // class's closing as well as this one.
    connect(btConfirma, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { ConfirmarDelivery(); }); });
}

// Overwrites the header fields of cdsVendaMesa with the delivery's values. desconto_do_pedido true
// takes the discount stored on the order, as at creation; false leaves the one on the screen, as
// RecarregaVenda needs while the cashier is editing.
void TfrmControleDeliveryFechamento::lerCabecalhoDelivery(bool desconto_do_pedido)
{
    fechamento::TVendaMesa& v = cdsVendaMesa;
    plat::Consulta q;
    // The courier is a left join, so an order without one still gives its row, with id_entregador
    // 0. A negative item total is raised to 0, and the opening time falls back from dat_001_1 to
    // ven_004.
    q.definirSQL(QStringLiteral(
        "select coalesce(v.ven_008, 0) as ven_008, coalesce(v.ven_007, 0) as ven_007, coalesce(v.ven_009, 0) as ven_009, "
        " greatest(fn_total_itens_venda(v.ven_001, v.emp_001), 0) as total_itens, u.usu_002 as nome_entregador, "
        " coalesce(v.id_entregador, 0) as id_entregador, coalesce(v.dat_001_1, v.ven_004) as data_abertura "
        "from venda v left join usuarios u on u.usu_001 = v.id_entregador where v.emp_001 = :emp and v.ven_001 = :id_venda"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("id_venda"), v.id_venda);
    q.abrir();
    valor_tx_delivery = q.decimal(QStringLiteral("ven_008"));
    v.valor_venda = q.decimal(QStringLiteral("total_itens"));
    v.valor_tx = valor_tx_delivery;
    if (desconto_do_pedido) {
        v.desconto = q.decimal(QStringLiteral("ven_007"));
        // The percentage is derived from the stored amount and ven_009, the column GravaPagamentos
        // fills with the order's total, so the two discount fields start out in agreement.
        v.desconto_percent = valores::PercentualDoValor(v.desconto, q.decimal(QStringLiteral("ven_009")), 6);
    }
    // Clears whatever the base class read for couvert and people, so that no such amount is
    // carried into a delivery's totals.
    v.couvert_m = Decimal();
    v.couvert_f = Decimal();
    v.nro_couvert_m = v.nro_couvert_f = 0;
    v.nro_pessoas = 0;
    v.data_abertura = q.dataHora(QStringLiteral("data_abertura"));
    id_entregador = q.inteiro(QStringLiteral("id_entregador"));
    nome_entregador = q.texto(QStringLiteral("nome_entregador"));
    // Only type "E" is named ENCOMENDA; other types fall under DELIVERY.
    v.descricao_mesa = v.tipo_venda == QLatin1String("E") ? QStringLiteral("ENCOMENDA") : QStringLiteral("DELIVERY");
}

void TfrmControleDeliveryFechamento::RecarregaVenda(QList<fechamento::TItemFechamento>& itens)
{
    // As this screen reads the order: the items' total, the fee and the courier of its own, the
    // discount as the cashier left it; of the payments only the advance ones again (a registered
    // payment is a line like a typed one, kept as the cashier left it).
    abrirVenda(cdsVendaMesa.id_venda);
    // Must follow abrirVenda, whose header values it replaces. False keeps the discount now on the
    // screen.
    lerCabecalhoDelivery(false);
    abrirItens();
    // Runs backwards because removing a line shifts those after it. With advances at 0 and 1, a
    // forward loop would remove 0, move the second advance to 0 and then step past it.
    for (int i = cdsParcelasPagamentos->quantidade() - 1; i >= 0; --i)
        if (cdsParcelasPagamentos->linha(i).antecipado)
            cdsParcelasPagamentos->remover(i);
    carregarPagamentosDelivery(true);
    // Hands back the items just read by abrirItens, so the caller works on the same rows as this
    // screen.
    itens = fechamento::TServicoFechamento::ItensDaVenda(linhasVenda());
}

// so_antecipados false rebuilds the whole list; true adds only rows that have a cash entry and
// leaves the present lines in place. In the second case the caller must have removed the old
// advances first, or they would appear twice.
void TfrmControleDeliveryFechamento::carregarPagamentosDelivery(bool so_antecipados)
{
    // The closing screen took every active row in as an advance; here only a row with its cash entry
    // is one. A registered row is a line like a typed one: it gets its cash entry at the conclusion.
    if (!so_antecipados)
        cdsParcelasPagamentos->limpar();
    plat::Consulta q;
    // Only rows in situation 4 count, and only when they are worth at least a cent: 0.004 rounds
    // to 0.00 and is left out. The left join keeps a payment whose form is no longer found.
    // Ordering by id keeps the lines in the order they were recorded.
    q.definirSQL(QStringLiteral(
        "select a.id_venda_pag_antecipado, a.id_formapgto, f.for_002, coalesce(f.sfi_codigo = 1, false) as dinheiro, "
        " coalesce(f.b_fiado, false) as b_fiado, a.valor, coalesce(a.observacao, '') as observacao, "
        " a.id_caixaitem is not null as com_caixa "
        "from venda_pag_antecipado a left join formapgto f on f.emp_001 = a.id_empresa and f.for_001 = a.id_formapgto "
        "where a.id_situacao = 4 and a.id_venda = :id_venda and a.id_empresa = :emp and round(coalesce(a.valor, 0), 2) > 0 "
        "order by a.id_venda_pag_antecipado"));
    q.parametro(QStringLiteral("id_venda"), cdsVendaMesa.id_venda);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    for (q.primeiro(); !q.fim(); q.proximo()) {
        const bool com_caixa = q.logico(QStringLiteral("com_caixa"));
        // The registered lines are still on the screen during a reload, perhaps edited, so reading
        // them again would duplicate them.
        if (so_antecipados && !com_caixa)
            continue;
        const int antes = cdsParcelasPagamentos->quantidade();
        insereParcela(q.inteiro(QStringLiteral("id_formapgto")), q.texto(QStringLiteral("for_002")),
                      q.decimal(QStringLiteral("valor")), com_caixa ? QString() : q.texto(QStringLiteral("observacao")),
                      q.logico(QStringLiteral("dinheiro")), com_caixa, q.logico(QStringLiteral("b_fiado")), false);
        if (com_caixa && cdsParcelasPagamentos->quantidade() > antes)
            cdsParcelasPagamentos->definirAntecipado(antes, q.inteiro(QStringLiteral("id_venda_pag_antecipado")));
    }
    // One recalculation after the loop, so the paid amount covers the complete list.
    CalculaValorPago(true);
}

// Replaces the order's registered payments with the lines on the screen, in one transaction
// together with the discount, total and customer document. Returns false, before anything is
// written, when the order's status no longer allows it.
bool TfrmControleDeliveryFechamento::GravaPagamentos()
{
    const fechamento::TVendaMesa& v = cdsVendaMesa;
    plat::Conexao* c = plat::Conexao::ouPrincipal(conexao);
    const int emp = Projeto.iEmp;
    plat::Transacao t(c);
    {
        plat::Consulta q(c);
        // "for update" locks the order's row until the transaction ends, so its status cannot
        // change between this check and the writes below.
        q.definirSQL(QStringLiteral("select coalesce(sit_001, -1) as sit_001 from venda where emp_001 = :emp and ven_001 = :id "
                                    "for update"));
        q.parametro(QStringLiteral("emp"), emp);
        q.parametro(QStringLiteral("id"), v.id_venda);
        q.abrir();
        // A missing order becomes -1, which the test below refuses like a status that is not
        // accepted. A null status is read as -1 too.
        const int sit = q.vazia() ? -1 : q.inteiro(QStringLiteral("sit_001"));
        if (sit != 0 && sit != 6 && sit != 8 && sit != 19)
            return false;
    }
    // Binds a map of named values and runs the statement on connection c, the one the transaction
    // was opened on; a statement sent through another connection would not belong to it.
    auto executar = [c](const QString& sql, const QVariantMap& valores) {
        plat::Consulta q(c);
        q.definirSQL(sql);
        for (auto it = valores.cbegin(); it != valores.cend(); ++it)
            q.parametro(it.key(), it.value());
        return q.executar();
    };
    // The document is cut to 20 characters before it is stored.
    executar(QStringLiteral("update venda set ven_007=:desconto , ven_009=:valor_venda , cpf_cliente = :cpf where ven_001=:id_venda "
                            "and emp_001=:emp"),
             {{QStringLiteral("desconto"), dinheiro(v.desconto)},
              {QStringLiteral("valor_venda"), dinheiro(v.valor_total_venda)},
              {QStringLiteral("cpf"), v.cpf_cliente.left(20)},
              {QStringLiteral("id_venda"), v.id_venda},
              {QStringLiteral("emp"), emp}});
    // Only the registered rows go: an advance with its cash entry is money taken, and a reversed row
    // is history.
    executar(QStringLiteral("delete from venda_pag_antecipado where id_venda=:id_venda and id_empresa=:id_empresa "
                            "and id_situacao = 4 and id_caixaitem is null"),
             {{QStringLiteral("id_venda"), v.id_venda}, {QStringLiteral("id_empresa"), emp}});
    // Advances are skipped because their rows survived the delete above. With an advance of 30.00
    // and a typed line of 20.00, the delete leaves the 30.00 and the loop inserts the 20.00;
    // inserting both would make the order look paid with 80.00.
    for (const fechamento::TParcelaPagamento& p : cdsParcelasPagamentos->linhas()) {
        if (p.antecipado)
            continue;
        // id_situacao and id_caixaitem are not given, so the table's defaults apply.
        // carregarPagamentosDelivery finds the row again only if its situation is 4, and takes it
        // as a registered line because it has no cash entry. The authorization number travels in
        // observacao.
        executar(QStringLiteral(" insert into venda_pag_antecipado (id_venda, id_empresa, valor, id_formapgto, observacao)  values "
                                "(:id_venda, :id_empresa, :valor, :id_forma , :obs)"),
                 {{QStringLiteral("id_venda"), v.id_venda},
                  {QStringLiteral("id_empresa"), emp},
                  {QStringLiteral("valor"), dinheiro(p.valor)},
                  {QStringLiteral("id_forma"), p.id_formapgto},
                  {QStringLiteral("obs"), p.nro_autorizacao}});
    }
    // Touches only items in situation 4 whose ite_008 is still 'N'. Being part of the same
    // transaction, the marks are kept only if the payments are.
    if (imprimir_cozinha)
        executar(QStringLiteral(" UPDATE VENDAITEM SET ITE_011 = 'S' where  VEN_001=:id_venda and emp_001=:emp and ite_008= 'N' "
                                "and sit_001 = 4"),
                 {{QStringLiteral("id_venda"), v.id_venda}, {QStringLiteral("emp"), emp}});
    // The writes above take effect together here; an exception before this point leaves the order
    // unconfirmed.
    t.confirmar();
    return true;
}

void TfrmControleDeliveryFechamento::ConfirmarDelivery()
{
    // Disabled against a second click while the confirmation runs. The local object's destructor
    // enables the button again on every way out: refusal, success or exception.
    btConfirma->setEnabled(false);
    struct Reabilitar {
        QPushButton* b;
        ~Reabilitar() { b->setEnabled(true); }
    } reabilitar{btConfirma};

    if (venda_concluida) {
        // Whether overdue receivables stop the order is the company's rule as it stands now.
        RetornaValorSQLLogico(b_utiliza_controle_cliente,
                              QStringLiteral("select coalesce(b_utiliza_controle_cliente, false) from empresas where emp_001=:emp"),
                              QString(), false, {Projeto.iEmp});
        // The closing's road, as every closing runs it, on two transactions here.
        const fechamento::TResultadoFechamento r = Confirmar();
        // Only these two outcomes mean the order is closed. With others the window stays open and
        // Tag is not set, so the cashier can go on.
        if (r.desfecho == fechamento::TDesfecho::Fechado || r.desfecho == fechamento::TDesfecho::Retomado)
            finalizaDelivery(r);
        return;
    }
    // Recalculated first, so that VerificaPagamentos judges current amounts. Its refusal is a
    // text, empty when the payments are acceptable, and it comes before anything is written.
    CalculaValorPago(true);
    const fechamento::TTrocoFechamento troco =
        fechamento::VerificaPagamentos(cdsVendaMesa, cdsParcelasPagamentos->linhas(), b_permite_troco_todas_formas);
    if (!troco.recusa.isEmpty()) {
        plat::MostrarMensagem(kAtencao, troco.recusa, plat::Icone::Informacao);
        return;
    }
    if (!GravaPagamentos()) {
        plat::MostrarMensagem(kAtencao, MensagemSituacaoAlterada(), plat::Icone::Informacao);
        return;
    }
    // Printed only after the payments are stored, so a receipt is not handed out for a
    // registration that was refused.
    if (ckImprimirCupom->isChecked())
        ImprimirRelatorio(false, 1);
    GravarConfigLogico(QStringLiteral("PRE_FECHAMENTODELIVERYCKIMPCUPOM"), ckImprimirCupom->isChecked(), cfg());
    // Tag = 1 is what the registration callback in LigarFechamentoDelivery tests; accept only
    // closes the window.
    Tag = 1;
    accept();
}

// rota is filled in even when the dialog was left without a choice, so the caller must look at the
// result, true only for Tag 1, before using it.
bool TfrmControleDeliveryFechamento::EscolheRota(QString& rota, int& vias)
{
    // Always offered here, and no copies: the order's ticket is one.
    const fechamento::TEscolhaRotaFiscal escolha = fechamento::RotaFiscal().ChamaFiscal(this);
    rota = escolha.forma_selecionada;
    vias = 1;
    return escolha.Tag == 1;
}

// Gives the same message as a registration refused by GravaPagamentos, whatever the result holds.
void TfrmControleDeliveryFechamento::VendaAlterada(const fechamento::TResultadoFechamento&)
{
    plat::MostrarMensagem(kAtencao, MensagemSituacaoAlterada(), plat::Icone::Informacao);
}

// Runs after the order is closed: receipt, change, drawer, then leaving the screen.
void TfrmControleDeliveryFechamento::finalizaDelivery(const fechamento::TResultadoFechamento& r)
{
    const fechamento::TVendaMesa& v = cdsVendaMesa;
    // The receipt comes out when the "IMP" route was chosen, or for an on-account sale when the
    // setting asks for it. An on-account sale on another route with the setting off prints nothing
    // here.
    if (r.rota == QLatin1String("IMP") || (bImprimeCupomFechamento && r.fiado))
        ImprimirRelatorio(false, 1);
    // Needs a courier on the order. The callback simply returns that courier, so nobody has to be
    // picked.
    if (cede_troco_entregador && id_entregador > 0)
        fechamento::CederTroco(conexao, v, fechamento::PerguntaTrocoEntregador(v.valor_troco, nome_entregador),
                               [this] { return id_entregador; });
    if (utiliza_gaveta && frmMenu)
        frmMenu->AbrirGaveta(false);
    Tag = 1;
    accept();
}

// Fills d with the data sets of the receipt, for both the report and the POS printing.
// b_taxa_entrega is returned separately as well, since RelatorioDelivery needs it to decide on the
// counter pickup line.
void TfrmControleDeliveryFechamento::abrirDadosDelivery(fechamento::TDadosCupom& d, bool& b_taxa_entrega)
{
    const fechamento::TVendaMesa& v = cdsVendaMesa;
    plat::Consulta q;
    // The customer is a left join, so an order without one still prints, with an empty address.
    q.definirSQL(QStringLiteral(
        "select coalesce(cl.cep_004, '') as endereco, coalesce(v.ven_027, '') as observacoes, "
        " coalesce(v.b_taxa_entrega, false) as b_taxa_entrega "
        "from venda v left join clientes cl on cl.emp_001 = v.emp_001 and cl.cli_001 = v.cli_001 "
        "where v.emp_001 = :emp and v.ven_001 = :id"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("id"), v.id_venda);
    q.abrir();
    b_taxa_entrega = q.logico(QStringLiteral("b_taxa_entrega"));
    fechamento::TOpcoesDadosCupom o;
    // Items are not grouped, so equal products stay on separate lines.
    o.agrupar = false;
    o.taxa = bTaxaAdicional;
    o.delivery = true;
    o.cabecalhoExtra = {{QStringLiteral("endereco"), q.texto(QStringLiteral("endereco"))},
                        {QStringLiteral("observacoes"), q.texto(QStringLiteral("observacoes"))},
                        {QStringLiteral("b_taxa_entrega"), b_taxa_entrega}};
    fechamento::AbrirDadosCupom(d, cdsVendaMesa, linhasVenda(), cdsParcelasPagamentos->linhas(), o);
}

// Builds the report without printing it. Values placed in variaveis are referred to by name
// through plat::Campo in the bands below, so a renamed variable must be changed in both places.
plat::TRelatorio TfrmControleDeliveryFechamento::RelatorioDelivery(bool com_entregador)
{
    using plat::TAlinhamento;
    using plat::TBanda;
    using plat::TCelula;
    // The totals printed further down are calculated fields and must be refreshed before the data
    // is collected.
    cdsVendaMesaCalcFields();
    fechamento::TDadosCupom d;
    bool b_taxa_entrega = false;
    abrirDadosDelivery(d, b_taxa_entrega);
    const fechamento::TVendaMesa& v = cdsVendaMesa;
    auto linha = [](const QString& t, TAlinhamento a = TAlinhamento::Esquerda) { return TBanda{TCelula(t, 0, a)}; };
    auto campoCliente = [&d](const char* nome) { return plat::VariantTexto(d.dsCliente->valor(QString::fromLatin1(nome))); };

    plat::TRelatorio r;
    r.nome = QStringLiteral("CUPOM PARA SIMPLES CONFERENCIA");
    r.pagina = plat::TPaginaRelatorio::Bobina(80);
    r.tamanhoFonte = 8;
    r.variaveis.insert(QStringLiteral("sMensagemTxServico"), sMensagemCupomDelivery);
    r.variaveis.insert(QStringLiteral("sSisDev"), Projeto.sInfoDevSistema2);
    r.variaveis.insert(QStringLiteral("sSisVersao"), VersaoArquivoPrograma());
    r.variaveis.insert(QStringLiteral("sEntregador"),
                       com_entregador ? QStringLiteral("Entregador: ") + nome_entregador : QString());
    // A courier or a delivery fee means it goes to the door; otherwise the customer fetches it.
    r.variaveis.insert(QStringLiteral("sMensagemRetBalcao"),
                       com_entregador || b_taxa_entrega ? QString() : QStringLiteral("RETIRADA NO BALCÃO"));

    r.titulo << linha(QStringLiteral("*** CUPOM PARA SIMPLES CONFERENCIA *** "), TAlinhamento::Centro).comNegrito()
             << linha(QStringLiteral("*** NAO É DOCUMENTO FISCAL ***"), TAlinhamento::Centro).comNegrito();
    if (!suprimir_cabecalho_rodape_cupom)
        fechamento::AdicionarEmpresaCupom(r);
    r.titulo << linha(QStringLiteral("%1 (DELIVERY)").arg(v.nro_venda), TAlinhamento::Centro).comNegrito().comFonte(11)
             << linha(QStringLiteral("Data: ") + v.data_abertura.toString(QStringLiteral("dd/MM/yyyy HH:mm")))
             << linha(QStringLiteral("Pedido: %1").arg(v.id_venda));
    // Without a customer row the whole address block is left out.
    if (d.dsCliente->temLinhas()) {
        QStringList telefones;
        // Blank numbers are skipped before joining: with telefone1 and celular1 filled and
        // telefone2 blank, the line shows two numbers with one " | " between them.
        for (const char* t : {"telefone1", "telefone2", "celular1"})
            if (!campoCliente(t).trimmed().isEmpty())
                telefones << campoCliente(t).trimmed();
        r.titulo << linha(QStringLiteral("CLIENTE: ") + campoCliente("nome")).comNegrito().comLinhaAcima()
                 << linha(QStringLiteral("END.: ") + campoCliente("endereco"))
                 << TBanda{TCelula(QStringLiteral("NRO.: ") + campoCliente("endereco_numero"), 24),
                           TCelula(QStringLiteral("COMPL.: ") + campoCliente("endereco_complemento"))}
                 << linha(QStringLiteral("BAIRRO: ") + campoCliente("bairro"))
                 << linha(QStringLiteral("CIDADE: ") + campoCliente("cidade_desc"))
                 << linha(QStringLiteral("PONTO DE REFERÊNCIA: ") + campoCliente("endereco_referencia"))
                 << linha(QStringLiteral("TELEFONES: ") + telefones.join(QStringLiteral(" | ")));
    }
    r.titulo << linha(QStringLiteral("OBS.: ") + plat::VariantTexto(d.cabecalho.valor(QStringLiteral("observacoes"))))
             << TBanda{TCelula(plat::Campo(QStringLiteral("sMensagemRetBalcao")), 0, TAlinhamento::Centro)}
                    .comNegrito()
                    .quando([](const plat::TContextoRelatorio& c) { return !c.texto(QStringLiteral("sMensagemRetBalcao")).isEmpty(); });
    r.cabecalhoColunas << TBanda{TCelula(QStringLiteral("Descrição")), TCelula(QStringLiteral("Valor"), 14, TAlinhamento::Direita),
                                 TCelula(QStringLiteral("Qtde."), 12, TAlinhamento::Direita),
                                 TCelula(QStringLiteral("Total"), 14, TAlinhamento::Direita)}
                              .comNegrito()
                              .comLinhaAcima()
                              .comLinhaAbaixo();
    r.detalhe << TBanda{TCelula(plat::Campo(QStringLiteral("descricao"))),
                        TCelula(plat::Campo(QStringLiteral("valor")), 14, TAlinhamento::Direita),
                        TCelula(plat::Campo(QStringLiteral("qtde")), 12, TAlinhamento::Direita),
                        TCelula(plat::Campo(QStringLiteral("total")), 14, TAlinhamento::Direita)};
    fechamento::PrepararGruposItens(r, QStringLiteral("- - - - - - - - - - - - - - Item Fracionado - - - - - - - - - - - - - -"));
    // Whole items go first and fractioned ones after them, each set with its own add-ons; the last
    // argument tells the two apart.
    fechamento::AdicionarItensCupom(r, *d.dsItens, *d.dsOpcionais, false);
    fechamento::AdicionarItensCupom(r, *d.dsFracionados, *d.dsOpcionaisFracionados, true);

    auto valorLinha = [](const QString& rotulo, const QString& x) {
        return TBanda{TCelula(rotulo), TCelula(x, 24, TAlinhamento::Direita)};
    };
    r.resumo << TBanda::Linha() << valorLinha(QStringLiteral("Sub Total:"), plat::DinheiroTexto(v.valor_venda))
             << valorLinha(QStringLiteral("Desconto nos itens:"), plat::DinheiroTexto(v.valor_desconto_itens))
             << valorLinha(QStringLiteral("Desconto (-):"), plat::DinheiroTexto(v.desconto))
             << valorLinha(QStringLiteral("Taxa de Entrega (+):"), plat::DinheiroTexto(v.valor_tx))
             << valorLinha(QStringLiteral("TOTAL DO PEDIDO:"), plat::DinheiroTexto(v.valor_total_venda)).comNegrito().comFonte(11)
             << valorLinha(QStringLiteral("Qtde. de itens:"), QString::number(v.nro_itens));
    r.resumo << TBanda::Linha();
    // Lists advances and registered lines alike, since both are in the same list.
    for (const fechamento::TParcelaPagamento& p : cdsParcelasPagamentos->linhas())
        r.resumo << valorLinha(QStringLiteral("TOTAL EM ") + p.desc_formapag, plat::DinheiroTexto(p.valor));
    r.resumo << valorLinha(QStringLiteral("TROCO SOLICITADO"), plat::DinheiroTexto(v.valor_troco)).comNegrito();
    fechamento::AdicionarReceberCupom(r, *d.dsCreceber);
    // Builds a band condition that is true when the named variable has text. The name is copied
    // into the returned function, which outlives this call and is evaluated with the report's
    // context.
    auto preenchida = [](const char* nome) {
        return [n = QString::fromLatin1(nome)](const plat::TContextoRelatorio& c) { return !c.texto(n).isEmpty(); };
    };
    r.rodapePagina << TBanda{TCelula(plat::Campo(QStringLiteral("sMensagemTxServico")), 0, TAlinhamento::Centro)}
                          .comNegrito()
                          .comLinhaAcima()
                          .quando(preenchida("sMensagemTxServico"))
                   << TBanda{TCelula(plat::Campo(QStringLiteral("sEntregador")))}.comNegrito().quando(preenchida("sEntregador"))
                   << linha(plat::Campo(QStringLiteral("sSisDev")), TAlinhamento::Centro).comLinhaAcima()
                   << linha(QStringLiteral("Versao ") + plat::Campo(QStringLiteral("sSisVersao")), TAlinhamento::Centro);
    return r;
}

// Prints by one of two roads: through the main window in POS mode, otherwise as a report sent to
// the configured delivery printer.
void TfrmControleDeliveryFechamento::ImprimirRelatorio(bool com_entregador, int numero_vias)
{
    if (impressora_modo_pos_delivery) {
        // In POS mode the main window does the printing, so its absence is raised as an error and
        // not passed over silently.
        if (!frmMenu)
            throw plat::Erro(QStringLiteral("A janela principal não está aberta."));
        bool pre_visualizar = false;
        RetornaValorSQLLogico(pre_visualizar,
                              QStringLiteral("select coalesce(b_pre_visualizacao_cupom, false) from empresas where emp_001=:emp"),
                              QString(), false, {Projeto.iEmp});
        cdsVendaMesaCalcFields();
        fechamento::TDadosCupom d;
        bool b_taxa_entrega = false;
        abrirDadosDelivery(d, b_taxa_entrega);
        // The data sets belong to the local d; the call receives plain pointers and references to
        // them, valid only while this function runs.
        frmMenu->ImprimeCupomPOS(d.cabecalho, d.dsCliente.get(), *d.dsItens, *d.dsOpcionais, *d.dsFracionados,
                                 *d.dsOpcionaisFracionados, d.parcelas, d.dsCreceber.get(), 1, QString(), sMensagemCupomDelivery,
                                 QString(), suprimir_cabecalho_rodape_cupom, com_entregador ? nome_entregador : QString(),
                                 QStringLiteral("DELIVERY"), numero_vias, false, pre_visualizar, true);
        return;
    }
    // Zero or fewer copies print nothing. This check covers only the report road; the POS road
    // passes the number on as it is.
    if (numero_vias < 1)
        return;
    // Built outside the try: a failure in reading the order reaches the caller, while a printer
    // failure is shown as a message and lets the caller finish, as the payments are already stored
    // by then.
    const plat::TRelatorio r = RelatorioDelivery(com_entregador);
    try {
        // When aoImprimirRelatorio is set it takes the place of the printer and receives the same
        // report, printer path and number of copies.
        if (aoImprimirRelatorio)
            aoImprimirRelatorio(r, sCamImpDelivery, numero_vias);
        else
            plat::ImprimirRelatorio(r, sCamImpDelivery, numero_vias);
    } catch (const std::exception& e) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("Erro ao imprimir o cupom! Detalhes:\r\n") + QString::fromUtf8(e.what()),
                              plat::Icone::Erro);
    }
}

// Connects the delivery module to this screen through two callbacks. It has to run before an order
// is confirmed in the editor, which otherwise skips the payment registration.
void LigarFechamentoDelivery()
{
    DefinirRegistroPagamento([](QWidget* owner, int id_venda) {
        TfrmControleDeliveryFechamento f(owner, id_venda, false);
        plat::ExecModal(&f);
        // Tag becomes 1 only on a successful confirmation, so closing the window in another way
        // reports false to the editor.
        return f.Tag == 1;
    });
    DefinirImpressaoRecibo([](QWidget* owner, int id_venda, bool com_entregador, int vias) {
        // The window is created but not shown: its constructor already loads the order, settings
        // and payments the receipt needs.
        TfrmControleDeliveryFechamento f(owner, id_venda, false);
        f.ImprimirRelatorio(com_entregador, vias);
    });
}

}  // namespace delivery
