/*
 * Loads one sale into an in-memory record, works out its discount, addition, paid amount and
 * change, and prints or reprints its non-fiscal receipt and its order-number slip. The constructor
 * needs an open register and a readable sale, and aborts without them. Printing reads the items,
 * receivables and customer through abrirItens, then goes either to the POS text service or to a
 * graphic report, as the configuration chose. The cdsVenda record, the current payment set and the
 * item sets are shared by the calculations and both print paths, so amounts must be settled before
 * ImprimeCupom is called.
 */
#include "frmPDVFechamento.h"

#include "BandasCupom.h"
#include "ConfigArquivo.h"
#include "Projeto.h"
#include "RegrasValores.h"
#include "RotinasBanco.h"
#include "ServicosCupom.h"
#include "Venda.h"

#include <Abortar.h>
#include <VOZaTagProcessor.h>
#include <Mensagens.h>
#include <PastaPrograma.h>
#include <Relatorio.h>
#include <Relogio.h>

using plat::Decimal;
using plat::TAlinhamento;
using plat::TBanda;
using plat::TCelula;

namespace {

const QString kAtencao = QStringLiteral("Atenção");
// These four texts are also the values of modo_desconto: cdsVendaCalcFields compares against them
// literally, so a mode set with any other text matches no branch and yields neither a discount nor
// a percentage or value addition.
const QString kDescontoPercentual = QStringLiteral("Desconto - %");
const QString kDescontoValor = QStringLiteral("Desconto - R$");
const QString kAcrescimoPercentual = QStringLiteral("Acréscimo - %");
const QString kAcrescimoValor = QStringLiteral("Acréscimo - R$");

QString arquivoConfiguracao()
{
    return plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
}

// The main window's services; without them there is no register, printer or company to print with.
IServicosCupom& servicos()
{
    // Looked up on each call and not kept, so a main window that is no longer there gives this
    // exception instead of a stale pointer.
    IServicosCupom* s = ServicosCupom();
    if (!s)
        throw plat::Erro(QStringLiteral("A janela principal não está aberta."));
    return *s;
}

// The Decimal itself is stored in the variant, without passing through a floating-point number, so
// cents read back from the record are exact.
QVariant comoVariant(const Decimal& d)
{
    return QVariant::fromValue(d);
}

// Ties go to the even cent: 2.345 becomes 2.34 and 2.355 becomes 2.36. Every rounding to cents in
// the calculations here goes through this function, so totals and their parts follow one rule.
Decimal doisDecimais(const Decimal& d)
{
    return d.arredondado(2, Decimal::Arredondamento::MeioParaPar);
}

// The receipt's sale record from the sale model: the sale with at least one active item, on the
// register open here; the service fee and the cover are never charged by this engine, so they come as
// zeros, and the customer and the seller are the sale's own (its customer's registered name and
// street, its seller).
void registroVenda(TRegistroMemoria& r, const venda::TVenda& v)
{
    const Decimal zero = Decimal::deMantissa(0, 2);
    const bool comMesa = v.id_mesa != 0;
    // Replaces a value by a null variant when its condition holds, so that "no table", "no sale
    // number" or "people not informed" stays distinct from a real zero.
    auto nulo = [](bool vazio, const QVariant& x) { return vazio ? QVariant() : x; };
    auto dec = [](const Decimal& x) { return comoVariant(x); };
    // Each name sits beside its value because the record is loaded from two parallel lists; adding
    // a field here keeps both in step. valor_pessoa is never below 1: 0 people gives 1, and 4
    // gives 4.
    const QList<QPair<QString, QVariant>> campos = {
        {QStringLiteral("id_mesa"), nulo(!comMesa, v.id_mesa)},
        {QStringLiteral("nro_mesa"), nulo(!comMesa, v.nro_mesa)},
        {QStringLiteral("descricao_mesa"), nulo(!comMesa, v.nome_mesa)},
        {QStringLiteral("id_venda"), v.id_venda},
        {QStringLiteral("nro_venda"), nulo(v.cod_venda == -1, v.nro_venda)},
        {QStringLiteral("valor_total_venda"), dec(v.valor_venda)},
        {QStringLiteral("valor_tx"), dec(zero)},
        {QStringLiteral("cod_venda"), v.cod_venda},
        {QStringLiteral("nro_nome_mesa"), (v.nome_mesa + QLatin1Char(' ') + v.obs_mesa).trimmed()},
        {QStringLiteral("data_abertura"), v.data_abertura},
        {QStringLiteral("desconto"), dec(v.desconto_venda)},
        {QStringLiteral("acrescimo"), dec(v.acrescimo_venda)},
        {QStringLiteral("total_pago"), dec(zero)},
        {QStringLiteral("valor_restante"), dec(zero)},
        {QStringLiteral("valor_troco"), dec(zero)},
        {QStringLiteral("desconto_percent"), dec(zero)},
        {QStringLiteral("couvert_m"), dec(zero)},
        {QStringLiteral("couvert_f"), dec(zero)},
        {QStringLiteral("total_couvert"), dec(zero)},
        {QStringLiteral("nro_couvert_m"), v.nro_couvert_m},
        {QStringLiteral("nro_couvert_f"), v.nro_couvert_f},
        {QStringLiteral("nro_pessoas"), nulo(!v.pessoas_informadas, v.nro_pessoas)},
        {QStringLiteral("cpf_cliente"), v.cpf_venda},
        {QStringLiteral("b_taxa_entrega"), v.b_taxa_entrega},
        {QStringLiteral("id_caixa"), Projeto.iIDCaixa},
        {QStringLiteral("obs_mesa"), v.obs_mesa},
        {QStringLiteral("valor_desconto_itens"), dec(v.valor_desconto_itens)},
        {QStringLiteral("nro_itens"), v.nro_itens},
        {QStringLiteral("valor_pag1"), dec(zero)},
        {QStringLiteral("valor_pag2"), dec(zero)},
        {QStringLiteral("valor_pag3"), dec(zero)},
        {QStringLiteral("cod_pag1"), 0},
        {QStringLiteral("cod_pag2"), 0},
        {QStringLiteral("cod_pag3"), 0},
        {QStringLiteral("desconto_acrescimo"), dec(zero)},
        {QStringLiteral("numero_cupom"), v.numero_cupom},
        {QStringLiteral("tipo_venda"), v.tipo_venda},
        {QStringLiteral("cli_001"), v.cli_001},
        {QStringLiteral("nome_cliente"), v.nome_cadastro_cliente},
        {QStringLiteral("endereco"), v.endereco_cliente},
        {QStringLiteral("nome_vendedor"), v.vendedor},
        {QStringLiteral("usu_002"), v.vendedor},
        {QStringLiteral("total_itens"), dec(v.total_itens)},
        {QStringLiteral("id_orcamento"), v.id_orcamento},
        {QStringLiteral("id_formapgto_orcamento"), v.id_formapgto_orcamento},
        {QStringLiteral("observacoes"), v.observacoes},
        {QStringLiteral("valor_pessoa"), v.nro_pessoas < 1 ? 1 : v.nro_pessoas},
    };
    QStringList nomes;
    QVariantList valores;
    for (const auto& [nome, valor] : campos) {
        nomes << nome;
        valores << valor;
    }
    r.carregar(nomes, valores);
}

}  // namespace

// ---- The engine ---------------------------------------------------------------------------------

TfrmPDVFechamento::TfrmPDVFechamento(QObject*, int id_venda, bool modo_devolucao_pdv_, const Decimal& valor_devolucao_)
{
    // The settings that the later steps read are made first, and the payment set starts as the
    // engine's own until definirParcelasPagamentos points elsewhere.
    b_calcular = true;
    modo_devolucao_pdv = modo_devolucao_pdv_;
    valor_devolucao = valor_devolucao_;
    m_parcelas = &cdsParcelasPagamentos;
    // The default way out for graphic reports. The services are fetched when a report is printed,
    // not when this function is stored, and the member can be replaced to send reports elsewhere.
    aoImprimirRelatorio = [](const plat::TRelatorio& r, const QString& impressora, int copias) {
        servicos().ImprimirRelatorio(r, impressora, copias);
    };

    const QString cfg = arquivoConfiguracao();
    // Only the value 1 selects the POS text printer; a missing entry reads as 0 and leaves the
    // graphic report.
    impressora_modo_pos = LerConfigInteiro(QStringLiteral("CXMODOIMPCAIXA"), cfg, 0) == 1;

    // The user's register must be loaded before the sale is opened, because registroVenda copies
    // Projeto.iIDCaixa into the record. A register id of 0 means none is open, and the constructor
    // stops there.
    servicos().CarregaCaixaUsuario();
    if (Projeto.iIDCaixa == 0) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("Não existe caixa aberto para o usuário ") + Projeto.sUsuario + QStringLiteral("!"),
                              plat::Icone::Informacao);
        plat::Abort();
    }

    abrirVenda(id_venda);
    // abrirVenda reports failure only by leaving the record empty, so this test is what catches a
    // sale that could not be read. The code below relies on Abort not returning.
    if (cdsVenda.vazio()) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("Não é possível encerrar esta venda!"), plat::Icone::Informacao);
        plat::Abort();
    }
    // Nothing is paid yet, so the whole total is still due.
    cdsVenda.definir(QStringLiteral("valor_restante"), cdsVenda.valor(QStringLiteral("valor_total_venda")));
    abrirFormasPagamento();

    // The sale's stored discount and addition are turned into one mode and one amount. A discount
    // takes precedence: with a discount of 10.00 and an addition of 5.00, the mode is the discount
    // by value, desconto_acrescimo is 10.00 and the 5.00 is kept in m_acrescimo_venda.
    const Decimal desconto = cdsVenda.decimal(QStringLiteral("desconto"));
    const Decimal acrescimo = cdsVenda.decimal(QStringLiteral("acrescimo"));
    if (desconto.sinal() > 0) {
        desconto_acrescimo = desconto;
        modo_desconto = kDescontoValor;
        // The addition stays part of the total: a receipt must add up to what the sale charged.
        if (acrescimo.sinal() > 0)
            m_acrescimo_venda = acrescimo;
    } else if (acrescimo.sinal() > 0) {
        desconto_acrescimo = acrescimo;
        modo_desconto = kAcrescimoValor;
    } else {
        // With neither, the mode is a discount of zero percent, so a recalculation leaves the
        // items' total unchanged.
        desconto_acrescimo = Decimal::deMantissa(0, 2);
        modo_desconto = kDescontoPercentual;
    }

    // The service message and the use of the order-number panel depend on the sale type. Types
    // other than "P" and "B" read neither setting and keep the members' initial values.
    const QString tipo = cdsVenda.texto(QStringLiteral("tipo_venda")).toUpper();
    if (tipo == QLatin1String("P")) {
        mensagem_txservico = LerConfigTexto(QStringLiteral("EDMENSAGEMTXSERVICOPDV"), cfg, QString());
        utiliza_painel_senha = false;
    } else if (tipo == QLatin1String("B")) {
        mensagem_txservico = LerConfigTexto(QStringLiteral("EDMENSAGEMTXSERVICOBALCAO"), cfg, QString());
        utiliza_painel_senha = LerConfigLogico(QStringLiteral("CKUTILIZAPAINELSENHABALCAO"), cfg, false);
    }
    impressora_caixa = LerConfigTexto(QStringLiteral("CAMIMPCAIXA"), cfg, QString());
    bTaxaAdicional = false;
    b_calcular = true;
}

TfrmPDVFechamento::~TfrmPDVFechamento() = default;

// Reads the header only, as the items are read at printing time. When LerVenda fails the record is
// not loaded, which the constructor takes as "this sale cannot be closed".
void TfrmPDVFechamento::abrirVenda(int id_venda)
{
    venda::TVenda v;
    if (!venda::LerVenda(v, Projeto.iEmp, id_venda, venda::Cabecalho))
        return;
    registroVenda(cdsVenda, v);
    // Money in memory is exact decimals from here on.
    for (const char* campo : {"valor_total_venda", "valor_tx", "desconto", "acrescimo", "total_pago", "valor_restante",
                              "valor_troco", "desconto_percent", "couvert_m", "couvert_f", "total_couvert",
                              "valor_desconto_itens", "valor_pag1", "valor_pag2", "valor_pag3", "desconto_acrescimo",
                              "total_itens"})
        cdsVenda.definir(QString::fromLatin1(campo), comoVariant(doisDecimais(cdsVenda.decimal(QString::fromLatin1(campo)))));
}

void TfrmPDVFechamento::abrirFormasPagamento()
{
    // Runs the same query for either kind of payment form. A null b_devolucao counts as false, so
    // such a form is listed among the ordinary ones and not among those for returns.
    auto ler = [](QList<TFormaPagamentoPDV>& lista, bool devolucao) {
        plat::Consulta q;
        q.definirSQL(QStringLiteral("select for_001, for_002 from formapgto where emp_001 = :emp and sit_001 = 4 "
                                    "and coalesce(b_devolucao, false) = :devolucao order by for_001"));
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.parametro(QStringLiteral("devolucao"), devolucao);
        q.abrir();
        lista.clear();
        for (q.primeiro(); !q.fim(); q.proximo())
            lista.append({q.inteiro(QStringLiteral("for_001")), q.texto(QStringLiteral("for_002"))});
    };
    ler(qrFormaPagamento2, false);
    // Outside a return the first list is the same query's: read once.
    if (modo_devolucao_pdv)
        ler(qrFormaPagamento, true);
    else
        qrFormaPagamento = qrFormaPagamento2;
    // The second and third lists always hold the ordinary forms; only the first one changes to the
    // return forms in return mode.
    qrFormaPagamento3 = qrFormaPagamento2;
}

QString TfrmPDVFechamento::TextoOpcional(const QString& descricao, const Decimal& valor)
{
    return fechamento::TextoOpcionalCupom(descricao, valor);
}

// The set is used through a pointer and is not copied, so the caller must keep it alive for as
// long as receipts are printed from it. Null goes back to the engine's own set.
void TfrmPDVFechamento::definirParcelasPagamentos(TConjuntoDados* parcelas)
{
    m_parcelas = parcelas ? parcelas : &cdsParcelasPagamentos;
}

// Adds a line to the engine's own set, even when m_parcelas points to another one; the receipt
// shows these lines only while the own set is the current one. A value of zero or less is refused
// with a message and the list stays as it was.
void TfrmPDVFechamento::insereParcela(int id_formapgto, const QString& desc_formapgto, const Decimal& valor,
                                      const QString& nro_autorizacao, bool flag_dinheiro, bool flag_antecipado,
                                      bool flag_fiado, bool /*flag_cartao*/)
{
    if (valor.sinal() <= 0) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("Valor inválido!"), plat::Icone::Informacao);
        return;
    }
    TParcelaPagamento p;
    p.id_formapgto = id_formapgto;
    p.desc_formapag = desc_formapgto;
    p.valor = doisDecimais(valor);
    p.nro_autorizacao = nro_autorizacao;
    p.dinheiro = flag_dinheiro;
    p.antecipado = flag_antecipado;
    p.fiado = flag_fiado;
    cdsParcelasPagamentos.linhas.append(p);
}

// Recomputes discount, addition and total from the items' total, not from the previous total, so
// repeated calls do not pile up discounts.
void TfrmPDVFechamento::cdsVendaCalcFields()
{
    // b_calcular is both a re-entry guard and a switch: a call made while the fields are being
    // written returns at once, and a caller that sets it to false freezes the three amounts.
    if (!b_calcular)
        return;
    b_calcular = false;
    const Decimal itens = cdsVenda.decimal(QStringLiteral("total_itens"));
    Decimal desconto, acrescimo;
    if (modo_desconto == kDescontoPercentual)
        desconto = valores::ValorDoPercentual(itens, desconto_acrescimo);
    else if (modo_desconto == kDescontoValor)
        desconto = desconto_acrescimo;
    else if (modo_desconto == kAcrescimoPercentual)
        acrescimo = valores::ValorDoPercentual(itens, desconto_acrescimo);
    else if (modo_desconto == kAcrescimoValor)
        acrescimo = desconto_acrescimo;
    // In the discount modes the addition the sale already had is put back. Items of 100.00 with a
    // discount of 10.00 and a kept addition of 5.00 give a total of 95.00; without this step the
    // total would lose the 5.00. In the addition modes the discount stays zero.
    if (modo_desconto == kDescontoPercentual || modo_desconto == kDescontoValor)
        acrescimo = m_acrescimo_venda;
    cdsVenda.definir(QStringLiteral("desconto"), comoVariant(doisDecimais(desconto)));
    cdsVenda.definir(QStringLiteral("acrescimo"), comoVariant(doisDecimais(acrescimo)));
    cdsVenda.definir(QStringLiteral("valor_total_venda"), comoVariant(doisDecimais(itens + acrescimo - desconto)));
    b_calcular = true;
}

// The total is refreshed first, since both the change and the remaining amount are measured
// against it. The paid amount is the sum of valor_pag1 to valor_pag3; the lines added by
// insereParcela do not enter into it.
void TfrmPDVFechamento::CalculaValorPago(bool /*flag_outros*/)
{
    cdsVendaCalcFields();
    const Decimal pago = cdsVenda.decimal(QStringLiteral("valor_pag1")) + cdsVenda.decimal(QStringLiteral("valor_pag2"))
                         + cdsVenda.decimal(QStringLiteral("valor_pag3"));
    cdsVenda.definir(QStringLiteral("total_pago"), comoVariant(pago));
    const Decimal diferenca = doisDecimais(cdsVenda.decimal(QStringLiteral("valor_total_venda")) - pago);
    // Exactly one of the two amounts can be above zero, and the other is reset so no earlier value
    // lingers. A total of 47.50 with 50.00 paid gives a difference of -2.50: change 2.50,
    // remaining 0.00. An exact payment gives zero for both.
    if (diferenca.sinal() < 0) {
        cdsVenda.definir(QStringLiteral("valor_troco"), comoVariant(-diferenca));
        cdsVenda.definir(QStringLiteral("valor_restante"), comoVariant(Decimal::deMantissa(0, 2)));
    } else {
        cdsVenda.definir(QStringLiteral("valor_restante"), comoVariant(diferenca));
        cdsVenda.definir(QStringLiteral("valor_troco"), comoVariant(Decimal::deMantissa(0, 2)));
    }
}

// Lines given here replace the database read in abrirItens for each later print, so they must be
// set before printing and set again if the sale's items change.
void TfrmPDVFechamento::definirLinhas(const QList<venda::TItemVenda>& linhas)
{
    m_linhas = linhas;
}

// Reads again everything a receipt lists besides the header, which stays as it is in cdsVenda.
// ImprimeCupom calls it on each print, so receivables written since the last one appear.
void TfrmPDVFechamento::abrirItens()
{
    const int id_venda = cdsVenda.inteiro(QStringLiteral("id_venda"));
    // The two option sets are built over the data held by m_itens, so they are dropped before
    // m_itens is replaced and rebuilt at the end.
    m_dsOpcionais.reset();
    m_dsOpcionaisFracionados.reset();
    m_itens = fechamento::ItensCupomVenda(m_linhas ? *m_linhas : venda::LerItens(Projeto.iEmp, id_venda), bTaxaAdicional,
                                          Projeto.iEmp, id_venda);

    // The query object is reused from one print to the next, so it is closed before its text and
    // parameters are set again. Instalments come out by due date, with the id settling equal
    // dates.
    qrCreceberFiado.fechar();
    qrCreceberFiado.definirSQL(QStringLiteral("select documento, data_vencimento, valor from creceber "
                                              "where id_venda = :id_venda and id_empresa = :id_empresa "
                                              "order by data_vencimento, id_creceber"));
    qrCreceberFiado.parametro(QStringLiteral("id_venda"), id_venda);
    qrCreceberFiado.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
    qrCreceberFiado.abrir();

    qrDadosCliente.fechar();
    qrDadosCliente.definirSQL(QStringLiteral(
        "select cli_002 as nome, cep_004 as endereco, cli_008 as endereco_numero, cli_009 as endereco_complemento, "
        "cli_007 as endereco_referencia, cli_013 as telefone2, celular1, cep_003 as bairro, cidade_desc, "
        "cli_012 as telefone1, cli_018 as observacoes, cli_004 as cpf from clientes "
        "where cli_001 = :cli_001 and emp_001 = :id_empresa"));
    qrDadosCliente.parametro(QStringLiteral("cli_001"), cdsVenda.inteiro(QStringLiteral("cli_001")));
    qrDadosCliente.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
    qrDadosCliente.abrir();

    m_dsCreceber = std::make_unique<TConjuntoConsulta>(qrCreceberFiado);
    m_dsCliente = std::make_unique<TConjuntoConsulta>(qrDadosCliente);
    // Links the options to their items through id_vendaitem and nro_item, so that each printed
    // item is followed by its own options. The fractioned items get the same link below, over
    // their own pair of sets.
    m_dsOpcionais = std::make_unique<TConjuntoDetalhe>(m_itens->opcionais, m_itens->itens,
                                                       QStringList{QStringLiteral("id_vendaitem")},
                                                       QStringList{QStringLiteral("nro_item")});
    m_dsOpcionaisFracionados = std::make_unique<TConjuntoDetalhe>(
        m_itens->opcionaisFracionados, m_itens->fracionados, QStringList{QStringLiteral("id_vendaitem")},
        QStringList{QStringLiteral("nro_item")});
}

// Gives text only for a sale of type "B" with the order-number panel in use; otherwise it is
// empty, and the receipt's order-number line has nothing to show.
QString TfrmPDVFechamento::mensagemComanda() const
{
    if (cdsVenda.texto(QStringLiteral("tipo_venda")).toUpper() == QLatin1String("B") && utiliza_painel_senha)
        return QStringLiteral("COMANDA: ") + cdsVenda.texto(QStringLiteral("nro_venda"));
    return QString();
}

void TfrmPDVFechamento::imprimirRelatorio(const plat::TRelatorio& r, int copias)
{
    // The sale is closed by now: a printer that fails is told, and the caller goes on.
    try {
        aoImprimirRelatorio(r, impressora_caixa, copias);
    } catch (const std::exception& e) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("Erro ao imprimir o cupom! Detalhes:\r\n") + QString::fromUtf8(e.what()),
                              plat::Icone::Erro);
    }
}

// Prints the receipt on the configured kind of printer. The copy count is handled differently in
// each path: the POS service receives numero_vias as it is, the second graphic layout always
// prints one copy, and the first prints numero_vias copies, or nothing when that is below 1.
void TfrmPDVFechamento::ImprimeCupom(bool relatorio2, int numero_vias)
{
    // The header and footer are kept unless the company's record says otherwise.
    bool suprimir = false;
    RetornaValorSQLLogico(suprimir, QStringLiteral("select b_suprimir_cabecalhorodape from empresas where emp_001=:emp"),
                          QString(), false, {Projeto.iEmp});
    // Must come before both paths: the POS call dereferences the sets that abrirItens creates.
    abrirItens();
    const QString comanda = mensagemComanda();

    if (impressora_modo_pos) {
        servicos().ImprimeCupomPOS(cdsVenda, m_dsCliente.get(), m_itens->itens, *m_dsOpcionais, m_itens->fracionados,
                                   *m_dsOpcionaisFracionados, *m_parcelas, m_dsCreceber.get(), relatorio2 ? 2 : 1,
                                   QString(), mensagem_txservico, comanda, suprimir, QString(), QStringLiteral("CAIXA"),
                                   numero_vias, false, false, true, false);
        return;
    }
    const plat::TRelatorio r = RelatorioCupom(relatorio2);
    if (relatorio2)
        imprimirRelatorio(r, 1);
    else if (numero_vias >= 1)
        imprimirRelatorio(r, numero_vias);
}

// The slip as tagged text for the POS printer. The n and e styles opened before the company name
// and the order number are both closed after the number, and the cut tag comes last so that it
// follows all the text.
QString TfrmPDVFechamento::TextoPainelSenha() const
{
    return QStringLiteral("</zera>\r\n</linha_dupla>\r\n</fn></ce><n>") + TextoLivre(Projeto.sEmpFantasia) + QStringLiteral("\r\n")
           + QStringLiteral("\r\n") + QStringLiteral("<e>COMANDA: ") + cdsVenda.texto(QStringLiteral("nro_venda"))
           + QStringLiteral("\r\n") + QStringLiteral("\r\n") + QStringLiteral("</n></e></ae></linha_dupla>")
           + QStringLiteral("\r\n") + QStringLiteral("</corte_total>");
}

// The graphic counterpart of TextoPainelSenha: the same company name and order number, on an
// 80-wide roll.
plat::TRelatorio TfrmPDVFechamento::RelatorioPainelSenha() const
{
    plat::TRelatorio r;
    r.nome = QStringLiteral("COMANDA");
    r.pagina = plat::TPaginaRelatorio::Bobina(80);
    r.titulo << TBanda{TCelula(Projeto.sEmpFantasia, 0, TAlinhamento::Centro)}.comNegrito().comFonte(12)
             << TBanda{TCelula(QStringLiteral("COMANDA: ") + cdsVenda.texto(QStringLiteral("nro_venda")), 0, TAlinhamento::Centro)}
                    .comNegrito()
                    .comFonte(16);
    return r;
}

// Uses the same printer choice as the receipt. In both paths a printing failure ends in a message
// and control returns normally to the caller.
void TfrmPDVFechamento::ImprimePainelSenha()
{
    if (impressora_modo_pos) {
        IServicosCupom& s = servicos();
        // A printer that cannot be set up has told the user so, and nothing is printed.
        try {
            s.ImprimeTextoPOS(QStringLiteral("CAIXA"), TextoPainelSenha());
        } catch (const std::exception& e) {
            plat::MostrarMensagem(kAtencao, QStringLiteral("Erro ao imprimir o cupom! Detalhes:\r\n") + QString::fromUtf8(e.what()),
                                  plat::Icone::Erro);
        }
        return;
    }
    imprimirRelatorio(RelatorioPainelSenha(), 1);
}

// Rebuilds the payments from what was stored at closing and prints one copy of the first layout.
// Stored lines hold the amount net of change, so the change is added back: 47.50 with a change of
// 2.50 prints as 50.00 handed over and 2.50 of change. A closing whose sit_001 is null counts as
// valid.
void TfrmPDVFechamento::ReimpressaoCupom()
{
    plat::Consulta q;
    // A cancelled closing's payments are not the sale's.
    q.definirSQL(QStringLiteral(
        "select ei.id_formapgto, f.for_002, ei.ite_003 + coalesce(ei.troco_dinheiro, 0.0) as valor_entregue, "
        "  coalesce(ei.troco_dinheiro, 0.0) as troco_dinheiro "
        "from encerravendaitem ei "
        "join encerravenda e on e.enc_001 = ei.enc_001 and e.emp_001 = ei.emp_001 "
        "join venda v on v.ven_001 = e.ven_001 and v.emp_001 = e.emp_001 "
        "join formapgto f on f.for_001 = ei.id_formapgto and f.emp_001 = ei.emp_001 "
        "where v.ven_001 = :id_venda and v.emp_001 = :id_empresa and coalesce(e.sit_001, 1) <> 2 "
        "order by e.enc_001, ei.ite_001"));
    q.parametro(QStringLiteral("id_venda"), cdsVenda.inteiro(QStringLiteral("id_venda")));
    q.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
    q.abrir();
    // Emptied first, so that a second reprint does not list the payments twice.
    cdsParcelasPagamentos.linhas.clear();
    Decimal troco;
    for (q.primeiro(); !q.fim(); q.proximo()) {
        insereParcela(q.inteiro(QStringLiteral("id_formapgto")), q.texto(QStringLiteral("for_002")),
                      q.decimal(QStringLiteral("valor_entregue")), QString(), false, false, false, false);
        troco += q.decimal(QStringLiteral("troco_dinheiro"));
    }
    CalculaValorPago(false);
    // The stored change is written after CalculaValorPago, which sets valor_troco from valor_pag1
    // to valor_pag3 and would overwrite it. b_calcular stays false from here on, so later calls to
    // cdsVendaCalcFields leave the printed discount, addition and total alone.
    b_calcular = false;
    cdsVenda.definir(QStringLiteral("valor_troco"), comoVariant(doisDecimais(troco)));
    ImprimeCupom(false, 1);
}

// ---- The graphic receipt ------------------------------------------------------------------------

plat::TRelatorio TfrmPDVFechamento::RelatorioCupom(bool relatorio2)
{
    // Lets the report be built without ImprimeCupom. Once items have been opened they are reused
    // here, so a fresh read needs abrirItens first.
    if (!m_itens)
        abrirItens();
    auto dinheiro = [](const QVariant& v) { return plat::VariantDecimal(v).paraTextoBrasil(2); };
    auto texto = [](const QVariant& v) { return plat::VariantTexto(v); };

    plat::TRelatorio r;
    r.nome = QStringLiteral("CUPOM PARA SIMPLES CONFERENCIA");
    r.pagina = plat::TPaginaRelatorio::Bobina(80);
    r.tamanhoFonte = 8;
    // These variables are filled in now, while the bands below refer to them by name through
    // plat::Campo.
    r.variaveis.insert(QStringLiteral("sNomeOperador"), OperadorCaixa());
    r.variaveis.insert(QStringLiteral("sMensagemTxServico"), mensagem_txservico);
    r.variaveis.insert(QStringLiteral("sNroComanda"), mensagemComanda());

    // Unlike servicos(), a missing service is accepted here: the report is still built, with blank
    // company data.
    const TEmpresaCupom e = ServicosCupom() ? ServicosCupom()->EmpresaCupom() : TEmpresaCupom();
    auto linha = [](const QString& t, TAlinhamento a = TAlinhamento::Esquerda) { return TBanda{TCelula(t, 0, a)}; };
    r.titulo << linha(QStringLiteral("*** CUPOM PARA SIMPLES CONFERENCIA *** "), TAlinhamento::Centro).comNegrito()
             << linha(QStringLiteral("*** NAO É DOCUMENTO FISCAL ***"), TAlinhamento::Centro).comNegrito()
             << linha(e.fantasia) << linha((e.endereco + QLatin1Char(' ') + e.numero).trimmed()) << linha(e.bairro)
             << linha(QStringLiteral("Fone.: ") + e.telefone)
             << linha(QStringLiteral("Venda: ") + cdsVenda.texto(QStringLiteral("nro_venda"))).comNegrito();
    fechamento::AdicionarClienteCupom(r, *m_dsCliente);
    r.titulo << TBanda::Linha()
             << linha(QStringLiteral("Operador: ") + plat::Campo(QStringLiteral("sNomeOperador")))
             << linha(QStringLiteral("Data: ") + plat::Agora().toString(QStringLiteral("dd/MM/yyyy HH:mm")))
             << linha(QStringLiteral("Vendedor: ") + cdsVenda.texto(QStringLiteral("nome_vendedor")));

    const TCelula qtde(plat::Campo(QStringLiteral("qtde")), 12, TAlinhamento::Direita);
    const TCelula descricao(plat::Campo(QStringLiteral("descricao")));
    const TCelula valor(plat::Campo(QStringLiteral("valor")), 14, TAlinhamento::Direita);
    const TCelula total(plat::Campo(QStringLiteral("total")), 14, TAlinhamento::Direita);
    // The heading and the detail band must list their columns in the same order and widths. The
    // second layout puts the quantity first, aligned left; the first puts it third, aligned right.
    if (relatorio2) {
        r.cabecalhoColunas << TBanda{TCelula(QStringLiteral("Qtde."), 12), TCelula(QStringLiteral("Descrição")),
                                     TCelula(QStringLiteral("Valor"), 14, TAlinhamento::Direita),
                                     TCelula(QStringLiteral("Total"), 14, TAlinhamento::Direita)}
                                  .comNegrito()
                                  .comLinhaAbaixo();
        r.detalhe << TBanda{TCelula(plat::Campo(QStringLiteral("qtde")), 12), descricao, valor, total};
    } else {
        r.cabecalhoColunas << TBanda{TCelula(QStringLiteral("Descrição")), TCelula(QStringLiteral("Valor"), 14, TAlinhamento::Direita),
                                     TCelula(QStringLiteral("Qtde."), 12, TAlinhamento::Direita),
                                     TCelula(QStringLiteral("Total"), 14, TAlinhamento::Direita)}
                                  .comNegrito()
                                  .comLinhaAbaixo();
        r.detalhe << TBanda{descricao, valor, qtde, total};
    }
    // Ordinary and fractioned items are added separately, each with its own option set; the last
    // argument marks the fractioned ones.
    fechamento::PrepararGruposItens(r, QStringLiteral("- - - - - - - - - - - - - - Item Fracionado - - - - - - - - - - - - - -"));
    fechamento::AdicionarItensCupom(r, m_itens->itens, *m_dsOpcionais, false);
    fechamento::AdicionarItensCupom(r, m_itens->fracionados, *m_dsOpcionaisFracionados, true);

    auto valorLinha = [](const QString& rotulo, const QString& v) {
        return TBanda{TCelula(rotulo), TCelula(v, 24, TAlinhamento::Direita)};
    };
    // The addition line shows the sale's addition, so that the lines add up to the printed total.
    r.resumo << TBanda::Linha()
             << valorLinha(QStringLiteral("Sub Total:"), dinheiro(cdsVenda.valor(QStringLiteral("total_itens"))))
             << valorLinha(QStringLiteral("Desconto nos itens:"), dinheiro(cdsVenda.valor(QStringLiteral("valor_desconto_itens"))))
             << valorLinha(QStringLiteral("Desconto (-):"), dinheiro(cdsVenda.valor(QStringLiteral("desconto"))))
             << valorLinha(QStringLiteral("Acréscimo (+):"), dinheiro(cdsVenda.valor(QStringLiteral("acrescimo"))))
             << valorLinha(QStringLiteral("Total:"), dinheiro(cdsVenda.valor(QStringLiteral("valor_total_venda"))))
                    .comNegrito()
                    .comFonte(11);
    // Walks the current payment set, which may be the caller's, and moves its cursor to the end.
    // The change comes from the sale record and is not derived from these lines, so valor_troco
    // must be right beforehand.
    TConjuntoDados& pagamentos = *m_parcelas;
    for (pagamentos.primeiro(); !pagamentos.fim(); pagamentos.proximo())
        r.resumo << valorLinha(texto(pagamentos.valor(QStringLiteral("desc_formapag"))),
                               dinheiro(pagamentos.valor(QStringLiteral("valor"))));
    r.resumo << valorLinha(QStringLiteral("Troco"), dinheiro(cdsVenda.valor(QStringLiteral("valor_troco"))));
    fechamento::AdicionarReceberCupom(r, *m_dsCreceber);
    // The service message belongs to the first layout only; the order-number line at the foot is
    // in both.
    if (!relatorio2)
        r.rodapePagina << linha(plat::Campo(QStringLiteral("sMensagemTxServico")), TAlinhamento::Centro).comNegrito();
    r.rodapePagina << linha(QStringLiteral("Sistema desenvolvido por ") + SoftwareHouse::Nome, TAlinhamento::Centro)
                   << linha(QStringLiteral("Fone: ") + SoftwareHouse::Telefone, TAlinhamento::Centro)
                   << linha(plat::Campo(QStringLiteral("sNroComanda")), TAlinhamento::Centro).comNegrito().comFonte(14);
    return r;
}
