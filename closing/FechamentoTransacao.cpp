// "Confirma" of the closing screen: the closing service (core/ServicoFechamento) runs the road; the
// screen answers the questions it asks on the way (the customer, the supervisor, the instalments, the
// route and the copies) and, after it, shows what happened or finishes the closing (the order
// ticket, the receipt, the change handed to a waiter, the drawer).
#include "frmControleMesaFechamento.h"

#include "ConfigArquivo.h"
#include "Projeto.h"
#include "RotaFiscal.h"
#include "RotinasBanco.h"
#include "frmBuscaRegistro.h"
#include "frmMenu.h"
#include "frmPDVFechamento.h"
#include "frmVendaFiadoCrediario.h"

#include <Abortar.h>
#include <Mensagens.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using plat::Decimal;

namespace fechamento {

namespace {

const QString kAtencao = QStringLiteral("Atenção");

void atencao(const QString& texto, plat::Icone icone = plat::Icone::Informacao)
{
    plat::MostrarMensagem(kAtencao, texto, icone);
}

QString cfg()
{
    return frmMenu ? frmMenu->arquivoCFG() : QString();
}

}  // namespace

// Gives 1 without asking when the multi-copy setting is off or the receipt box is unticked, and
// also when the question is cancelled. Otherwise it asks until the answer is 1, 2 or 3.
int TfrmControleMesaFechamento::NumeroVias()
{
    if (!imprime_varias_vias_cupom || !ckImprimirCupom->isChecked())
        return 1;
    for (;;) {
        // A new dialog on each pass, so after a refused answer the field shows its default again.
        TfrmNumeroVias pergunta(this);
        if (plat::ExecModal(&pergunta) != QDialog::Accepted)
            return 1;
        bool ok = false;
        // Text that is not a number counts as 0, so "abc" and "4" both fall outside 1 to 3 and get
        // the same message.
        int n = pergunta.edVias->text().trimmed().toInt(&ok);
        if (!ok)
            n = 0;
        if (n >= 1 && n <= 3)
            return n;
        atencao(QStringLiteral("Valor inválido! A quantidade de impressão deve ser de 1 até 3 vias!"));
    }
}

// ---------------------------------------------------------------------------------------------------
// What the road asks on its way

void TfrmControleMesaFechamento::BuscaCliente()
{
    Alterar1Click();
}

// The supervisor's id is needed for the call but not passed on; without a main menu there is
// nobody to ask, and the answer is no.
bool TfrmControleMesaFechamento::LiberaContaAtraso()
{
    int supervisor = 0;
    return frmMenu && frmMenu->ConfirmacaoSenha(QStringLiteral("b_libera_venda_conta_atraso"), supervisor);
}

bool TfrmControleMesaFechamento::Parcelas(int id_cliente, const Decimal& valor, bool condicao, int id_condicao,
                                          QList<TParcelaFiado>& parcelas)
{
    TfrmVendaFiadoCrediario dialogo(this, cdsVendaMesa.id_venda, id_cliente, valor, condicao, id_condicao);
    plat::ExecModal(&dialogo);
    // On refusal neither the instalments nor the screen's customer changes. On success the
    // customer held by the dialog, which may differ from id_cliente, becomes the screen's.
    if (dialogo.Tag != 1)
        return false;
    parcelas = dialogo.cdsParcelasFiado;
    definirCliente(dialogo.id_cliente);
    return true;
}

bool TfrmControleMesaFechamento::EscolheRota(QString& rota, int& vias)
{
    // A terminal that issues no fiscal document skips the chooser: the route counts as confirmed
    // and rota keeps the value the caller gave it.
    bool confirmada = true;
    if (emite_fiscal) {
        const TEscolhaRotaFiscal escolha = RotaFiscal().ChamaFiscal(this);
        confirmada = escolha.Tag == 1;
        rota = escolha.forma_selecionada;
    }
    // Asked after the route whatever its outcome.
    vias = NumeroVias();
    // Its constructor may refuse (message, silent abort): before anything is written.
    if (confirmada && cdsVendaMesa.tipo_venda == QLatin1String("B")) {
        // Held in the member rather than locally because finalizaFechamento prints the panel
        // ticket from it later in the same click. The payments are copied in before
        // cdsVendaCalcFields runs.
        m_pdv = std::make_unique<TfrmPDVFechamento>(this, cdsVendaMesa.id_venda, false, Decimal());
        for (const TParcelaPagamento& p : cdsParcelasPagamentos->linhas())
            m_pdv->insereParcela(p.id_formapgto, p.desc_formapag, p.valor, QString(), false, false, false, false);
        m_pdv->cdsVendaCalcFields();
    }
    return confirmada;
}

// The reload as the closing service's question interface offers it. It differs from recarregaVenda
// by the capital letter alone, and also hands back the item lines built from the reloaded sale.
void TfrmControleMesaFechamento::RecarregaVenda(QList<TItemFechamento>& itens)
{
    recarregaVenda();
    itens = TServicoFechamento::ItensDaVenda(linhasVenda());
}

void TfrmControleMesaFechamento::recarregaVenda()
{
    // Set aside before abrirVenda reloads the sale and put back after it, so that the discount and
    // couvert values on the screen survive the reload.
    const Decimal desconto = cdsVendaMesa.desconto;
    const Decimal desconto_percent = cdsVendaMesa.desconto_percent;
    const Decimal couvert_m = cdsVendaMesa.couvert_m;
    const Decimal couvert_f = cdsVendaMesa.couvert_f;
    abrirVenda(cdsVendaMesa.id_venda);
    cdsVendaMesa.desconto = desconto;
    cdsVendaMesa.desconto_percent = desconto_percent;
    cdsVendaMesa.couvert_m = couvert_m;
    cdsVendaMesa.couvert_f = couvert_f;
    // A tenth of the reloaded sale value less the kept discount, rounded to 2 places: 105.50 with
    // a discount of 5.50 gives 10.00. It is zero when the extra fee is off or waived by the check
    // box.
    cdsVendaMesa.valor_tx = b_taxa_adicional && !ckNaoCobrarTaxa->isChecked()
                                ? ((cdsVendaMesa.valor_venda - desconto) * Decimal::deMantissa(1, 1)).arredondado(2)
                                : Decimal();
    abrirItens();
    // The advance lines as the sale has them now: one reversed or added on another terminal is what
    // may have blocked the closing, and this screen cannot delete such a line itself.
    for (int i = cdsParcelasPagamentos->quantidade() - 1; i >= 0; --i)
        if (cdsParcelasPagamentos->linha(i).antecipado)
            cdsParcelasPagamentos->remover(i);
    // Must follow the removal above, or an advance still on the sale would be listed twice.
    // Payment lines not marked antecipado are left as they were.
    carregarAntecipados();
    // Comes last because both the sale's total and the payment lines may have changed.
    CalculaValorPago(true);
}

// ---------------------------------------------------------------------------------------------------
// The handler

TPedidoFechamento TfrmControleMesaFechamento::PedidoFechamento()
{
    TPedidoFechamento p;
    p.conexao = conexao;
    // A pointer to the route installed at this moment; the request does not own it.
    p.geradores = &RotaFiscal();
    // The screen itself answers the service's questions through the methods above, so it has to
    // stay alive while the service runs.
    p.perguntas = this;
    p.transacoes = transacoes_fechamento;
    p.troco_todas_formas = b_permite_troco_todas_formas;
    p.controle_cliente = b_utiliza_controle_cliente;
    p.pergunta_atraso = sPerguntaContasAtraso;
    p.tem_parcela = temParcela;
    p.condicao_pagamento = condicaoPagamento;
    p.valor_condicao = valorTotalDaVenda;
    p.IdPagamentos = IdPagamentos;
    p.b_aguarda_liberacao = b_aguarda_liberacao;
    p.nfce_contingencia = nfce_contingencia;
    p.sugerir_nfce_contingencia = sugerir_nfce_contingencia;
    p.itens_venda = TServicoFechamento::ItensDaVenda(linhasVenda());
    return p;
}

TResultadoFechamento TfrmControleMesaFechamento::Confirmar()
{
    // Brings the paid amount up to date before the service is given the sale and its payments.
    CalculaValorPago(true);
    TServicoFechamento servico(cdsVendaMesa, *cdsParcelasPagamentos);
    const TResultadoFechamento r = servico.Confirmar(PedidoFechamento());
    // Fechado and Retomado are completed by btConfirmaClick. Parado and NaoEmitido show nothing
    // here and leave the screen open, as do the outcomes that only bring a message.
    switch (r.desfecho) {
    case TDesfecho::Fechado:
    case TDesfecho::Retomado:
    case TDesfecho::Parado:
    case TDesfecho::NaoEmitido:
        break;
    case TDesfecho::Recusado:
        atencao(r.mensagem);
        if (r.foco_pagamento)
            edValorPagamento->setFocus();
        break;
    case TDesfecho::CaixaFechado:
        // The terminal learns which register is open now.
        if (frmMenu)
            frmMenu->carregaCaixaUsuario();
        atencao(r.mensagem);
        break;
    case TDesfecho::Alterada:
        VendaAlterada(r);
        break;
    }
    return r;
}

// The operator reads the reason first and then sees the reloaded figures; nothing is confirmed
// again until the next click.
void TfrmControleMesaFechamento::VendaAlterada(const TResultadoFechamento& r)
{
    atencao(r.mensagem);
    recarregaVenda();
}

void TfrmControleMesaFechamento::btConfirmaClick()
{
    // The closing opens modal dialogs, whose event loops could otherwise deliver a second click
    // and start another closing inside this one.
    btConfirma->setEnabled(false);
    struct Reabilitar {
        QPushButton* b;
        // Done in a destructor so that an early exit or an exception also gives the button back.
        // Locals are destroyed in reverse order, so the engine is released before the button is
        // enabled.
        ~Reabilitar() { b->setEnabled(true); }
    } reabilitar{btConfirma};
    // The engine lives for this click only, whatever happens.
    struct Liberar {
        std::unique_ptr<TfrmPDVFechamento>& p;
        ~Liberar() { p.reset(); }
    } liberar{m_pdv};

    const TResultadoFechamento r = Confirmar();
    if (r.desfecho == TDesfecho::Fechado || r.desfecho == TDesfecho::Retomado)
        finalizaFechamento(r);
}

// Runs after the closing is settled: panel ticket, receipt copies, change for the waiter, drawer,
// saved preference, and last the dialog's own end.
void TfrmControleMesaFechamento::finalizaFechamento(const TResultadoFechamento& r)
{
    TVendaMesa& v = cdsVendaMesa;
    const bool nao_fiscal = r.rota == QLatin1String("IMP");
    const int vias = r.vias;
    // EscolheRota builds m_pdv only for a type B sale with a confirmed route, so it may be null
    // here.
    if (v.tipo_venda == QLatin1String("B") && utiliza_painel_senha && m_pdv)
        m_pdv->ImprimePainelSenha();

    if (nao_fiscal || vias > 1 || r.fiado) {
        // Route IMP prints every copy asked for: 2 gives 2. A fiscal route prints one fewer, so 3
        // gives 2, except that a fiado sale with 1 copy still prints 1. A fiscal sale with 1 copy
        // and no fiado does not enter this block.
        const int n = nao_fiscal ? vias : (r.fiado && vias == 1 ? 1 : vias - 1);
        const QString& tipo = v.tipo_venda;
        if (tipo == QLatin1String("M") || tipo == QLatin1String("C") || tipo == QLatin1String("B")
            || tipo == QLatin1String("D")) {
            ImprimeCupom(n);
        } else {
            // Other sale types print through a temporary engine, separate from m_pdv, filled from
            // the screen's own lines, numbers, change and payments.
            TfrmPDVFechamento engine(this, v.id_venda, false, Decimal());
            engine.b_calcular = false;
            engine.definirLinhas(linhasVenda());
            engine.cdsVenda.definir(QStringLiteral("numero_cupom"), v.numero_cupom);
            engine.cdsVenda.definir(QStringLiteral("nro_venda"), v.nro_venda);
            engine.cdsVenda.definir(QStringLiteral("valor_troco"), QVariant::fromValue(v.valor_troco));
            for (const TParcelaPagamento& p : cdsParcelasPagamentos->linhas())
                engine.cdsParcelasPagamentos.linhas.append(p);
            engine.ImprimeCupom(false, n);
        }
    }

    // The question about the change is answered before CederTroco starts; the waiter search is
    // passed as a function for it to call.
    if (cede_troco_garcom)
        CederTroco(conexao, v, PerguntaTrocoGarcom(v.valor_troco), [this] {
            auto busca = TfrmBuscaRegistro::CreateForm(this, QStringLiteral(" select usu_001, usu_002 from usuarios "), {1},
                                                       {QStringLiteral("Garçom")}, 0, 1,
                                                       QStringLiteral(" sit_001=4 and b_funcao_garcom"), 600, 550, modo_touch,
                                                       QStringLiteral("usu_002"), false);
            plat::ExecModal(busca.get());
            // 0 stands for no waiter chosen.
            return busca->Tag == 1 ? plat::VariantInteiro(busca->valor_retorno) : 0;
        });
    if (utiliza_gaveta && frmMenu)
        frmMenu->AbrirGaveta(false);
    if (frmMenu)
        GravarConfigLogico(QStringLiteral("PRE_FECHAMENTOMESACKIMPCUPOM"), ckImprimirCupom->isChecked(), cfg());
    // AbrirBalcao tests for this value once the modal run is over, so it is set before accept ends
    // that run.
    Tag = 1;
    accept();
}

}  // namespace fechamento
