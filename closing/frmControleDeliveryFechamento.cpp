#include "frmControleDeliveryFechamento.h"

#include "ConfigArquivo.h"
#include "Delivery.h"
#include "ParcelasPagamento.h"
#include "PostagensVenda.h"
#include "Projeto.h"
#include "RotaFiscal.h"
#include "RotinasBanco.h"
#include "frmControleDeliveryDetalheVenda.h"
#include "frmMenu.h"

#include <VOZaPosPrinter.h>

#include <Abortar.h>
#include <Mensagens.h>
#include <Modal.h>
#include <Sql.h>

#include <QCheckBox>
#include <QPushButton>

using plat::Decimal;

namespace delivery {

namespace {

const QString kAtencao = QStringLiteral("Atenção");

QString cfg()
{
    return frmMenu ? frmMenu->arquivoCFG() : QString();
}

bool chave(const char* nome)
{
    return LerConfigLogico(QString::fromLatin1(nome), cfg(), false);
}

QVariant dinheiro(const Decimal& d)
{
    return QVariant::fromValue(d.arredondado(2));
}

QString reais(const Decimal& v)
{
    return v.arredondado(2).paraTextoBrasil(2);
}

}  // namespace

TfrmControleDeliveryFechamento::TfrmControleDeliveryFechamento(QWidget* Sender, int id_venda, bool concluir_venda)
    : fechamento::TfrmControleMesaFechamento(Sender, id_venda, 0, false), venda_concluida(concluir_venda)
{
    setObjectName(QStringLiteral("frmControleDeliveryFechamento"));
    setWindowTitle(QStringLiteral("Delivery - Fechamento"));

    // The order's own fee and discount; no service charge, couvert or people.
    fechamento::TVendaMesa& v = cdsVendaMesa;
    plat::Consulta q;
    q.definirSQL(QStringLiteral(
        "select coalesce(v.ven_008, 0) as ven_008, coalesce(v.ven_007, 0) as ven_007, coalesce(v.ven_009, 0) as ven_009, "
        " greatest(fn_total_itens_venda(v.ven_001, v.emp_001), 0) as total_itens, u.usu_002 as nome_entregador, "
        " coalesce(v.id_entregador, 0) as id_entregador "
        "from venda v left join usuarios u on u.usu_001 = v.id_entregador where v.emp_001 = :emp and v.ven_001 = :id_venda"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("id_venda"), id_venda);
    q.abrir();
    valor_tx_delivery = q.decimal(QStringLiteral("ven_008"));
    v.valor_venda = q.decimal(QStringLiteral("total_itens"));
    v.valor_tx = valor_tx_delivery;
    v.desconto = q.decimal(QStringLiteral("ven_007"));
    const Decimal total = q.decimal(QStringLiteral("ven_009"));
    v.desconto_percent = total.ehZero() ? Decimal() : (v.desconto * Decimal(100)).dividido(total, 6);
    v.couvert_m = Decimal();
    v.couvert_f = Decimal();
    v.nro_couvert_m = v.nro_couvert_f = 0;
    v.nro_pessoas = 0;
    id_entregador = q.inteiro(QStringLiteral("id_entregador"));
    nome_entregador = q.texto(QStringLiteral("nome_entregador"));
    b_taxa_adicional = false;
    b_couvert = false;
    b_aguarda_liberacao = false;
    cede_troco_garcom = false;
    imprime_varias_vias_cupom = false;
    // Change only from cash here, whatever the company allows elsewhere.
    b_permite_troco_todas_formas = false;

    sMensagemCupomDelivery = LerConfigTexto(QStringLiteral("EDMENSAGEMCUPOMDELIVERY"), cfg());
    bImprimeCupomFechamento = chave("CKIMPRIMIRCUPOMFECHAMENTODELIVERY");
    cede_troco_entregador = chave("CKCEDERTROCOENTREGADORDELIVERY");
    imprimir_cozinha = !chave("CKNAOIMPRIMIRCOZINHADELIVERY");
    ckImprimirCupom->setChecked(chave("PRE_FECHAMENTODELIVERYCKIMPCUPOM"));
    ckImprimirCupom->setVisible(!concluir_venda);

    // An on-account form without an account would leave its receivable nowhere to be settled.
    b_fiado_so_com_conta = true;
    carregaPagamentosBotoes();
    carregarPagamentosDelivery();

    // "Confirma" runs the delivery's own steps.
    disconnect(btConfirma, &QPushButton::clicked, nullptr, nullptr);
    connect(btConfirma, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { ConfirmarDelivery(); }); });
}

void TfrmControleDeliveryFechamento::carregarPagamentosDelivery()
{
    // The closing screen took every active row in as an advance; here only a row with its cash entry
    // is one. A registered row is a line like a typed one: it gets its cash entry at the conclusion.
    cdsParcelasPagamentos->limpar();
    plat::Consulta q;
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
        const int antes = cdsParcelasPagamentos->quantidade();
        insereParcela(q.inteiro(QStringLiteral("id_formapgto")), q.texto(QStringLiteral("for_002")),
                      q.decimal(QStringLiteral("valor")), com_caixa ? QString() : q.texto(QStringLiteral("observacao")),
                      q.logico(QStringLiteral("dinheiro")), com_caixa, q.logico(QStringLiteral("b_fiado")), false);
        if (com_caixa && cdsParcelasPagamentos->quantidade() > antes)
            cdsParcelasPagamentos->definirAntecipado(antes, q.inteiro(QStringLiteral("id_venda_pag_antecipado")));
    }
    CalculaValorPago(true);
}

bool TfrmControleDeliveryFechamento::GravaPagamentos()
{
    const fechamento::TVendaMesa& v = cdsVendaMesa;
    plat::Conexao* c = plat::Conexao::ouPrincipal(conexao);
    const int emp = Projeto.iEmp;
    plat::Transacao t(c);
    {
        plat::Consulta q(c);
        q.definirSQL(QStringLiteral("select coalesce(sit_001, -1) as sit_001 from venda where emp_001 = :emp and ven_001 = :id "
                                    "for update"));
        q.parametro(QStringLiteral("emp"), emp);
        q.parametro(QStringLiteral("id"), v.id_venda);
        q.abrir();
        const int sit = q.vazia() ? -1 : q.inteiro(QStringLiteral("sit_001"));
        if (sit != 0 && sit != 6 && sit != 8 && sit != 19)
            return false;
    }
    auto executar = [c](const QString& sql, const QVariantMap& valores) {
        plat::Consulta q(c);
        q.definirSQL(sql);
        for (auto it = valores.cbegin(); it != valores.cend(); ++it)
            q.parametro(it.key(), it.value());
        return q.executar();
    };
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
    for (const fechamento::TParcelaPagamento& p : cdsParcelasPagamentos->linhas()) {
        if (p.antecipado)
            continue;
        executar(QStringLiteral(" insert into venda_pag_antecipado (id_venda, id_empresa, valor, id_formapgto, observacao)  values "
                                "(:id_venda, :id_empresa, :valor, :id_forma , :obs)"),
                 {{QStringLiteral("id_venda"), v.id_venda},
                  {QStringLiteral("id_empresa"), emp},
                  {QStringLiteral("valor"), dinheiro(p.valor)},
                  {QStringLiteral("id_forma"), p.id_formapgto},
                  {QStringLiteral("obs"), p.nro_autorizacao}});
    }
    if (imprimir_cozinha)
        executar(QStringLiteral(" UPDATE VENDAITEM SET ITE_011 = 'S' where  VEN_001=:id_venda and emp_001=:emp and ite_008= 'N' "
                                "and sit_001 = 4"),
                 {{QStringLiteral("id_venda"), v.id_venda}, {QStringLiteral("emp"), emp}});
    t.confirmar();
    return true;
}

void TfrmControleDeliveryFechamento::ConfirmarDelivery()
{
    btConfirma->setEnabled(false);
    struct Reabilitar {
        QPushButton* b;
        ~Reabilitar() { b->setEnabled(true); }
    } reabilitar{btConfirma};

    if (venda_concluida) {
        // A fiscal document went out but its completion failed: finish that closing, issue nothing again.
        if (const int pendente = FechamentoPendente(); pendente > 0) {
            id_encerravenda = pendente;
            ConcluiFechamento(QStringLiteral("FISCAL"));
            finalizaDelivery(QStringLiteral("FISCAL"));
            return;
        }
    }
    CalculaValorPago(true);
    int linha_troco = -1;
    if (!VerificaPagamentos(linha_troco))
        return;

    if (!venda_concluida) {
        if (!GravaPagamentos()) {
            plat::MostrarMensagem(kAtencao, MensagemSituacaoAlterada(), plat::Icone::Informacao);
            return;
        }
        if (ckImprimirCupom->isChecked())
            ImprimirRelatorio(false, 1);
        GravarConfigLogico(QStringLiteral("PRE_FECHAMENTODELIVERYCKIMPCUPOM"), ckImprimirCupom->isChecked(), cfg());
        Tag = 1;
        accept();
        return;
    }

    // The on-account checks, and the instalments of the "A receber" lines, before the route.
    if (!VerificaFiado())
        return;
    const fechamento::TEscolhaRotaFiscal escolha = fechamento::RotaFiscal().ChamaFiscal(this);
    if (escolha.Tag != 1)
        return;
    QString rota = escolha.forma_selecionada;
    if (rota != QLatin1String("SAT") && rota != QLatin1String("NFCE") && rota != QLatin1String("ECF"))
        rota = QStringLiteral("IMP");

    bool gravado = false;
    try {
        gravado = GravaFechamento(linha_troco);
    } catch (const ECaixaNaoAberto& e) {
        if (frmMenu)
            frmMenu->carregaCaixaUsuario();
        plat::MostrarMensagem(kAtencao, e.mensagem(), plat::Icone::Informacao);
        return;
    }
    if (!gravado) {
        plat::MostrarMensagem(kAtencao, MensagemSituacaoAlterada(), plat::Icone::Informacao);
        return;
    }
    if (!EmiteFiscal(rota)) {
        DesfazFechamento();
        return;
    }
    try {
        ConcluiFechamento(rota);
    } catch (...) {
        if (rota == QLatin1String("IMP"))
            DesfazFechamento();
        throw;
    }
    finalizaDelivery(rota);
}

void TfrmControleDeliveryFechamento::finalizaDelivery(const QString& rota)
{
    const fechamento::TVendaMesa& v = cdsVendaMesa;
    if (rota == QLatin1String("IMP") || (bImprimeCupomFechamento && fechamento_fiado))
        ImprimirRelatorio(false, 1);
    if (cede_troco_entregador && v.valor_troco > Decimal() && id_entregador > 0
        && plat::PerguntarSimNao(kAtencao, QStringLiteral("Deseja ceder o troco de RS %1 ao entregador %2?")
                                               .arg(v.valor_troco.arredondado(2).paraTextoBrasil(2, false), nome_entregador))) {
        plat::Consulta q(plat::Conexao::ouPrincipal(conexao));
        q.definirSQL(QStringLiteral(" insert into trocogarcom (id_caixa, id_empresa, id_usuario, id_venda, valor)  values "
                                    "(:id_caixa, :id_empresa, :id_usuario, :id_venda, :valor) "));
        q.parametro(QStringLiteral("id_caixa"), v.id_caixa);
        q.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
        q.parametro(QStringLiteral("id_usuario"), id_entregador);
        q.parametro(QStringLiteral("id_venda"), v.id_venda);
        q.parametro(QStringLiteral("valor"), dinheiro(v.valor_troco));
        q.executar();
    }
    if (utiliza_gaveta && frmMenu)
        frmMenu->AbrirGaveta(false);
    Tag = 1;
    accept();
}

QString TfrmControleDeliveryFechamento::TextoRelatorio(bool com_entregador) const
{
    const fechamento::TVendaMesa& v = cdsVendaMesa;
    plat::Consulta c;
    c.definirSQL(QStringLiteral(
        "select cl.cli_002, cl.cep_004, cl.cli_008, cl.cli_009, cl.cep_003, cl.cidade_desc, cl.cli_007, cl.cli_012, cl.cli_013, "
        " cl.celular1, v.ven_027, coalesce(v.b_taxa_entrega, false) as b_taxa_entrega, v.ven_004 "
        "from venda v left join clientes cl on cl.emp_001 = v.emp_001 and cl.cli_001 = v.cli_001 "
        "where v.emp_001 = :emp and v.ven_001 = :id"));
    c.parametro(QStringLiteral("emp"), Projeto.iEmp);
    c.parametro(QStringLiteral("id"), v.id_venda);
    c.abrir();
    QStringList l;
    l << QStringLiteral("*** CUPOM PARA SIMPLES CONFERENCIA *** ") << QStringLiteral("*** NAO É DOCUMENTO FISCAL ***");
    l << QStringLiteral("%1 (DELIVERY)").arg(v.nro_venda);
    l << QStringLiteral("Data: %1").arg(c.dataHora(QStringLiteral("ven_004")).toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    l << QStringLiteral("</linha_simples>");
    l << QStringLiteral("CLIENTE: ") + c.texto(QStringLiteral("cli_002"));
    l << QStringLiteral("END.: ") + c.texto(QStringLiteral("cep_004")) + QStringLiteral(" NRO.:") + c.texto(QStringLiteral("cli_008"))
             + QStringLiteral(" COMPL.:") + c.texto(QStringLiteral("cli_009"));
    l << QStringLiteral("BAIRRO: ") + c.texto(QStringLiteral("cep_003")) + QStringLiteral(" CIDADE: ") + c.texto(QStringLiteral("cidade_desc"));
    l << QStringLiteral("PONTO DE REFERÊNCIA: ") + c.texto(QStringLiteral("cli_007"));
    l << QStringLiteral("TELEFONES: %1 %2 %3").arg(c.texto(QStringLiteral("cli_012")), c.texto(QStringLiteral("cli_013")),
                                                 c.texto(QStringLiteral("celular1")));
    l << QStringLiteral("OBS.: ") + c.texto(QStringLiteral("ven_027"));
    if (!com_entregador && !c.logico(QStringLiteral("b_taxa_entrega")))
        l << QStringLiteral("RETIRADA NO BALCÃO");
    l << QStringLiteral("</linha_simples>");
    plat::Consulta i;
    i.definirSQL(QStringLiteral(
        "select vi.ite_001, m.mat_003, vi.ite_002, vi.ite_005, vi.ite_006 from vendaitem vi "
        "join materiais m on m.emp_001 = vi.emp_001 and m.mat_001 = vi.mat_001 "
        "where vi.emp_001 = :emp and vi.ven_001 = :id and vi.sit_001 = 4 order by vi.ite_001"));
    i.parametro(QStringLiteral("emp"), Projeto.iEmp);
    i.parametro(QStringLiteral("id"), v.id_venda);
    i.abrir();
    int itens = 0;
    for (i.primeiro(); !i.fim(); i.proximo()) {
        ++itens;
        l << QStringLiteral("%1 x %2  %3").arg(i.decimal(QStringLiteral("ite_002")).paraTextoBrasil(3), i.texto(QStringLiteral("mat_003")),
                                             reais(i.decimal(QStringLiteral("ite_005"))));
        if (!i.texto(QStringLiteral("ite_006")).trimmed().isEmpty())
            l << QStringLiteral("   Obs: ") + i.texto(QStringLiteral("ite_006"));
    }
    l << QStringLiteral("</linha_simples>");
    l << QStringLiteral("Sub Total: ") + reais(v.valor_venda);
    l << QStringLiteral("Desconto nos itens: ") + reais(v.valor_desconto_itens);
    l << QStringLiteral("Desconto (-): ") + reais(v.desconto);
    l << QStringLiteral("Taxa de Entrega (+): ") + reais(v.valor_tx);
    l << QStringLiteral("TOTAL DO PEDIDO: ") + reais(v.valor_total_venda);
    l << QStringLiteral("Qtde. de itens: %1").arg(itens);
    for (const fechamento::TParcelaPagamento& p : cdsParcelasPagamentos->linhas())
        l << QStringLiteral("TOTAL EM ") + p.desc_formapag + QStringLiteral(": ") + reais(p.valor);
    if (v.valor_troco > Decimal())
        l << QStringLiteral("TROCO SOLICITADO: ") + reais(v.valor_troco);
    if (!sMensagemCupomDelivery.isEmpty())
        l << sMensagemCupomDelivery;
    if (com_entregador)
        l << QStringLiteral("Entregador: ") + nome_entregador;
    l << QStringLiteral("</corte_total>");
    return l.join(QStringLiteral("\r\n"));
}

void TfrmControleDeliveryFechamento::ImprimirRelatorio(bool com_entregador, int numero_vias)
{
    const QString texto = TextoRelatorio(com_entregador);
    if (aoImprimirTexto) {
        aoImprimirTexto(texto, numero_vias);
        return;
    }
    if (!frmMenu || !frmMenu->ConfiguraImpressoraPOS(QStringLiteral("DELIVERY")))
        return;
    try {
        for (int i = 0; i < numero_vias; ++i)
            frmMenu->VOZaPosPrinter1->Imprimir(texto, false, true, true, 1);
    } catch (const std::exception& e) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("Erro ao imprimir o cupom! Detalhes:\r\n") + QString::fromUtf8(e.what()),
                              plat::Icone::Erro);
    }
}

void LigarFechamentoDelivery()
{
    DefinirRegistroPagamento([](QWidget* owner, int id_venda) {
        TfrmControleDeliveryFechamento f(owner, id_venda, false);
        plat::ExecModal(&f);
        return f.Tag == 1;
    });
    DefinirImpressaoRecibo([](QWidget* owner, int id_venda, bool com_entregador, int vias) {
        TfrmControleDeliveryFechamento f(owner, id_venda, false);
        f.ImprimirRelatorio(com_entregador, vias);
    });
}

}  // namespace delivery
