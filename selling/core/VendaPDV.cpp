/*
 * Runs the data side of a point-of-sale checkout: opening a sale, writing its lines, decoding
 * weighed-item labels and turning an authorised budget into a sale. It builds on the balcao
 * functions for the shared sale fields, the entry checks and the sale total, and adds what differs
 * for sales of type 'P'. A line is written only after the sale row is locked and found open, and
 * the total is recomputed in the same transaction. Importing a budget chains the other routines on
 * one connection: claim, validation, new sale, lines, total. Company, user and cash register of a
 * new sale come from the global Projeto, so they must be set before a sale is opened.
 */
#include "VendaPDV.h"

#include "ConfigArquivo.h"
#include "ItensVenda.h"
#include "PostagensVenda.h"
#include "Projeto.h"
#include "RotinasBanco.h"
#include "Utilitarios.h"

#include <Relogio.h>
#include <Sql.h>

using plat::Conexao;
using plat::Consulta;
using plat::Decimal;

namespace pdv {

namespace {

QVariant Dec(const Decimal& d) { return QVariant::fromValue(d); }

// Rounds to cents with ties going to the even digit: 2.345 becomes 2.34 and 2.355 becomes 2.36.
// Values compared with a stored line must be rounded the same way or they can differ by a cent.
Decimal centavos(const Decimal& v)
{
    return v.arredondado(2, Decimal::Arredondamento::MeioParaPar);
}

// The last character is always kept, so "00123" gives "123" and "00000" gives "0" rather than an
// empty code.
QString semZerosAEsquerda(QString t)
{
    while (t.size() > 1 && t.startsWith(QLatin1Char('0')))
        t.remove(0, 1);
    return t;
}

// Accepts ASCII digits only, so a sign, a comma, a blank or a digit of another script fails, and
// so does empty text.
bool soDigitos(const QString& t)
{
    if (t.isEmpty())
        return false;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The row lock from "for update" lasts until the transaction ends, so the caller must already have
// one open; otherwise the status could change between this check and the write. A missing sale and
// a null status both count as not open.
bool travarVendaAberta(Conexao* c, int emp, int id_venda)
{
    Consulta q(c);
    q.definirSQL(QStringLiteral("select sit_001 from venda where emp_001=:emp and ven_001=:id_venda for update"));
    q.parametro(QStringLiteral("emp"), emp);
    q.parametro(QStringLiteral("id_venda"), id_venda);
    q.abrir();
    return !q.vazia() && !q.nulo(QStringLiteral("sit_001")) && q.inteiro(QStringLiteral("sit_001")) == 0;
}

}  // namespace

TConfigPDV TConfigPDV::Ler(const QString& arquivo)
{
    // Both helpers pass a fallback, false for switches and 0 for numbers.
    auto b = [&arquivo](const char* chave) { return LerConfigLogico(QString::fromLatin1(chave), arquivo, false); };
    auto i = [&arquivo](const char* chave) { return LerConfigInteiro(QString::fromLatin1(chave), arquivo, 0); };
    TConfigPDV c;
    c.bExigeSenhaCancelamentoItem = b("CKEXIGIRSENHACANCELAMENTOITENSPDV");
    c.bExigeSenhaCancelamentoVenda = b("CKEXIGIRSENHACANCELAMENTOVENDAPDV");
    c.bAlteraValorUnitarioItem = b("CKALTERARVALORUNITARIOPDV");
    c.bAlteraQuantidade = b("CKALTERARQTDPDV");
    c.bPermiteDescontoItem = b("CKPERMITEDESCONTOITEMPDV");
    c.bSolicitaCliente = b("CKSOLICITARCLIENTEVENDAPDV");
    c.bUilizaPrecoPrazo = b("CKUTILIZAPRECOAPRAZOPDV");
    c.bUtilizaGaveta = b("CKUTILIZAGAVETA");
    c.bUtilizaBalanca = b("CKUTILIZABALANCA");
    c.iTimeOutBalanca = i("EDBALANCATIMEOUT");
    c.bExigeVendedor = b("CKEXIGEVENDEDORPDV");
    c.bPermiteAlterarQuantidadeBalanca = b("CKPERMITEALTERARQUANTIDADEBALANCAPDV");
    c.bPrecoCompoemCodigoBarra = b("CKPRECOCOMPOEMCODIGOBARRA");
    c.etiqueta.largura_cod_barras = i("EDBALANCALARGURACODIGOBARRAS");
    c.etiqueta.largura_cod_barras_produto = i("EDBALANCALARGURACODIGOPRODUTO");
    c.etiqueta.digito_inicial = i("EDBALANCACODIGOBARRASDIGITOINICIAL");
    // This is the same key the counter reads, despite the DELIVERY in its name, so changing it
    // affects both kinds of sale.
    c.bNumeracaoVendaPorCaixa = b("CKNUMEROVENDAPORCAIXADELIVERY");
    return c;
}

// Takes the shared fields from balcao::LerVenda and adds the budget link and the CPF with a second
// query. The CPF returned is the sale's own, or the registered customer's when the sale's is null
// or blank, so it is not necessarily what the sale row holds.
std::optional<TVendaPDV> LerVenda(int emp, int id_venda, Conexao* conexao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    const std::optional<balcao::TVenda> base = balcao::LerVenda(emp, id_venda, c);
    if (!base)
        return std::nullopt;
    TVendaPDV v;
    // Assigns only the inherited part; the fields that TVendaPDV adds keep their defaults until
    // the second query fills them.
    static_cast<balcao::TVenda&>(v) = *base;
    Consulta q(c);
    q.definirSQL(QStringLiteral(
        "select coalesce(v.id_orcamento, 0) as id_orcamento, coalesce(nullif(v.cpf_cliente, ''), cl.cli_004) as cpf "
        "from venda v left join clientes cl on cl.emp_001=v.emp_001 and cl.cli_001=v.cli_001 "
        "where v.ven_001=:id_venda and v.emp_001=:emp"));
    q.parametro(QStringLiteral("id_venda"), id_venda);
    q.parametro(QStringLiteral("emp"), emp);
    q.abrir();
    if (!q.vazia()) {
        v.id_orcamento = q.inteiro(QStringLiteral("id_orcamento"));
        v.cpf_cliente = q.texto(QStringLiteral("cpf"));
    }
    return v;
}

TVendaAberta NovoRegistro(const TNovaVenda& nova, Conexao* conexao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    // The company is the logged-in one, not an argument. ImportarOrcamento afterwards updates the
    // new sale under its own emp, so the two must be equal.
    const int emp = Projeto.iEmp;
    TVendaAberta r;
    r.id_venda = InserirComProximoCodigo(*c, QStringLiteral("venda"), QStringLiteral("ven_001"), emp,
                                         QStringLiteral("emp_001"), [&](int chave) {
        // Under the key's lock: the register's count cannot be drawn twice either.
        if (nova.numero_por_caixa) {
            Consulta n(c);
            n.definirSQL(QStringLiteral("select coalesce(max(ven_029), 0)+1 from venda where emp_001=:emp "
                                        "and ven_024 = 'P' and id_caixa_abertura=:id_caixa"));
            n.parametro(QStringLiteral("emp"), emp);
            n.parametro(QStringLiteral("id_caixa"), Projeto.iIDCaixa);
            n.abrir();
            r.nro_venda = plat::VariantInteiro(n.valor(0));
        } else {
            r.nro_venda = chave;
        }
        // Selecting from the one-row "um" with a left join yields a row even when the sale has no
        // customer or the customer is not registered; the CPF is then null. Selecting from
        // clientes directly would insert nothing in those cases. Status 0 and the terminal name
        // are what let the open sale be found again, and ven_009 stays null until a total is
        // written.
        Consulta q(c);
        q.definirSQL(QStringLiteral(
            "insert into venda (ven_001, ven_029, ven_004, emp_001, ven_002, cli_001, sit_001, ven_023, b_taxa_entrega, "
            " usu_001_1, dat_001_1, ven_009, ven_024, ven_008, id_caixa_abertura, ven_027, cpf_cliente, "
            " terminal_abertura, nome_cliente, id_vendedor, id_orcamento) "
            "select :ven_001, :ven_001, localtimestamp, :emp, 0, :id_cliente, 0, 'N', false, :usuario, :data, null, 'P', "
            " 0, :id_caixa, null, cl.cli_004, :terminal, null, :id_vendedor, :id_orcamento "
            "from (select 1) um left join clientes cl on cl.emp_001=:emp and cl.cli_001=:id_cliente"));
        q.parametro(QStringLiteral("ven_001"), chave);
        q.parametro(QStringLiteral("emp"), emp);
        q.parametro(QStringLiteral("id_cliente"), ChaveOuNula(nova.id_cliente));
        q.parametro(QStringLiteral("usuario"), Projeto.iUsuario);
        q.parametro(QStringLiteral("data"), plat::Agora());
        q.parametro(QStringLiteral("id_caixa"), Projeto.iIDCaixa);
        q.parametro(QStringLiteral("terminal"), NomeComputador());
        q.parametro(QStringLiteral("id_vendedor"), ChaveOuNula(nova.id_vendedor));
        q.parametro(QStringLiteral("id_orcamento"), ChaveOuNula(nova.id_orcamento));
        q.executar();
    });
    return r;
}

// Returns the first message that applies, quantity before price, or empty text when both are good.
// The line's discount and total are not checked here.
QString ValidarItem(const TItemPDV& item)
{
    const QString q = balcao::ValidarQuantidade(item.quantidade);
    if (!q.isEmpty())
        return q;
    return balcao::ValidarValorUnitario(item.valor_unit);
}

// Locks the sale, settles the line's price, inserts it and refreshes the sale total, all confirmed
// together. A sale that is not open gives VendaFechada with nothing written.
balcao::TResultado InsereVendaItem(int emp, int id_venda, const TItemPDV& item, Conexao* conexao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    plat::Transacao t(c);
    if (!travarVendaAberta(c, emp, id_venda))
        return balcao::TResultado::VendaFechada;
    const Decimal valor_unit = centavos(item.valor_unit);
    Decimal desconto = centavos(item.valor_desconto);
    Decimal total = centavos(item.valor_total);
    Decimal percentual;
    // A promotion for type 'P' replaces both the discount and the total the caller supplied; it is
    // not added to them. Without one, the caller's figures are kept, rounded to cents. The unit
    // price is rounded beforehand, so the promotion is worked out on the price that is stored.
    if (BuscarDescontoPromocao(QStringLiteral("P"), item.id_categoria, item.id_material, percentual, c)) {
        const DescontoItem d = CalcularDescontoItem(valor_unit, item.quantidade, Decimal(), percentual);
        desconto = d.desconto;
        total = d.total;
    }
    // A PDV line carries no note, printer, printing quantity, split group, terminal or moment.
    venda::TNovaLinha l;
    // The number comes from the caller, unlike the counter's insert, which takes the sale's
    // largest plus one under the lock.
    l.nro_item = item.nro_item;
    l.id_material = item.id_material;
    l.quantidade = item.quantidade;
    l.valor_unit = valor_unit;
    l.valor_total = total;
    if (!item.tamanho.isEmpty())
        l.tamanho = item.tamanho;
    l.b_venda_tamanho = item.b_venda_tamanho;
    l.desconto = desconto;
    l.lancamento_agora = false;
    venda::InserirItemVenda(*c, emp, id_venda, l);
    // Must follow the insert, so that the new line is part of the sum, and precede the
    // confirmation, so that line and total are saved together.
    balcao::AtualizaTotalVenda(emp, id_venda, c);
    t.confirmar();
    return balcao::TResultado::Gravado;
}

// Looks the text up as the product's code or its GTIN, ignoring trailing blanks in the stored
// GTIN. The descending order on the comparison puts a match by code ahead of a match by GTIN
// alone, and the lowest mat_001 settles ties. An unknown product gives false.
bool ProdutoBalanca(const QString& codigo, int emp, Conexao* conexao)
{
    Consulta q(Conexao::ouPrincipal(conexao));
    q.definirSQL(QStringLiteral("select coalesce(b_peso_balanca, false) as b_peso_balanca from materiais "
                                "where (mat_004 = :codigo or rtrim(gtin) = :codigo) and emp_001 = :emp "
                                "order by (mat_004 = :codigo) desc, mat_001 limit 1"));
    q.parametro(QStringLiteral("codigo"), codigo.trimmed());
    q.parametro(QStringLiteral("emp"), emp);
    q.abrir();
    return !q.vazia() && q.logico(QStringLiteral("b_peso_balanca"));
}

// Splits a 13-character label by fixed positions, counted from 0: 1 to 5 hold the product and 7 to
// 11 the quantity in thousandths. "2001230015005" gives product "00123", looked up as "123", and
// "01500", which is 1.500. Positions 0, 6 and 12 are not examined. Any other text, or a product
// not sold by weight, returns the result as constructed, so the caller can treat it as an ordinary
// entry.
TEtiquetaPDV LerEtiqueta(const QString& texto, bool preco_compoem_codigo, int emp, Conexao* conexao)
{
    TEtiquetaPDV e;
    const QString t = texto.trimmed();
    if (!preco_compoem_codigo || t.size() != 13)
        return e;
    // The label's product part, not the whole text: a weighed product's own 13-digit GTIN stays a code.
    const QString codigo = semZerosAEsquerda(t.mid(1, 5));
    if (!ProdutoBalanca(codigo, emp, conexao))
        return e;
    e.codigo = codigo;
    const QString parteQuantidade = t.mid(7, 5);
    // Checked after the product, so an unreadable quantity is reported as an invalid label only
    // once the product is known to be weighed; the code is already filled in by then. "00000"
    // passes here as quantity 0, which is below the minimum ValidarItem accepts.
    if (!soDigitos(parteQuantidade)) {
        e.tipo = TEtiquetaPDV::Tipo::Invalida;
        return e;
    }
    e.tipo = TEtiquetaPDV::Tipo::Etiqueta;
    e.quantidade = Decimal::deTexto(parteQuantidade).dividido(Decimal(1000), 3);
    return e;
}

QString MensagemOrcamentoUtilizado()
{
    return QStringLiteral("Este orçamento já foi utilizado em outra venda!");
}

// Turns a budget in state 11 into an open sale, moving the budget to state 7, within one
// transaction. Returning before the confirmation undoes the claim along with anything else
// written.
TResultadoImportacao ImportarOrcamento(int emp, int id_orcamento, int id_cliente_devolucao, bool numero_por_caixa,
                                       Conexao* conexao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    TResultadoImportacao r;
    plat::Transacao t(c);
    // The claim comes first: a second terminal waits on the budget's row and then finds it used.
    {
        Consulta claim(c);
        claim.definirSQL(QStringLiteral("update orcamento set id_situacao=7 where id_orcamento=:id_orcamento "
                                        "and id_empresa=:emp and id_situacao=11"));
        claim.parametro(QStringLiteral("id_orcamento"), id_orcamento);
        claim.parametro(QStringLiteral("emp"), emp);
        // No row changed means the budget was not in state 11 for this company, so an unknown
        // budget number also ends as JaUtilizado.
        if (claim.executar() == 0) {
            r.situacao = TImportacao::JaUtilizado;
            return r;
        }
    }
    Consulta q(c);
    q.definirSQL(QStringLiteral(
        "select oi.id_material, oi.quantidade, oi.valor_unitario, oi.valor_desconto,  oi.valor_acrescimo, "
        " oi.valor_total, oi.item, m.cat_001 as id_categoria,  o.valor_desconto as desconto_orcamento, "
        " o.valor_acrescimo as acrescimo_orcamento,  o.id_cliente, o.id_usuario  from orcamento_item oi "
        " join orcamento o on oi.id_orcamento = o.id_orcamento and oi.id_empresa = o.id_empresa and o.parcelado = false "
        " join materiais m on oi.id_material = m.mat_001 and m.emp_001=oi.id_empresa "
        " where oi.id_orcamento = :id_orcamento and oi.id_empresa=:emp order by oi.item "));
    q.parametro(QStringLiteral("id_orcamento"), id_orcamento);
    q.parametro(QStringLiteral("emp"), emp);
    q.abrir();
    // The query also demands parcelado = false, so a budget with that flag set arrives here even
    // if it has items. The claim is confirmed on this path, leaving the budget in state 7 with no
    // sale created.
    if (q.vazia()) {
        t.confirmar();
        r.situacao = TImportacao::SemItens;
        return r;
    }
    // All items are read and checked before the sale is opened, so one bad item stops the import
    // before any sale key is drawn. Item numbers are carried over from the budget.
    QList<TItemPDV> itens;
    for (q.primeiro(); !q.fim(); q.proximo()) {
        TItemPDV i;
        i.id_material = q.inteiro(QStringLiteral("id_material"));
        i.nro_item = q.inteiro(QStringLiteral("item"));
        i.quantidade = q.decimal(QStringLiteral("quantidade"));
        i.valor_unit = q.decimal(QStringLiteral("valor_unitario"));
        i.valor_total = q.decimal(QStringLiteral("valor_total"));
        i.id_categoria = q.inteiro(QStringLiteral("id_categoria"));
        i.valor_desconto = q.decimal(QStringLiteral("valor_desconto"));
        const QString msg = ValidarItem(i);
        if (!msg.isEmpty()) {
            r.situacao = TImportacao::Invalido;
            r.mensagem = msg;
            return r;  // rolled back: the budget stays authorised
        }
        itens.append(i);
    }
    // The loop left the cursor past the end. The budget's own columns repeat on each row, so going
    // back to the first is enough to read the customer, the user and the budget-wide discount and
    // addition.
    q.primeiro();
    TNovaVenda nova;
    // A customer handed in by the caller takes precedence over the budget's; 0 or less means none
    // was given.
    nova.id_cliente = id_cliente_devolucao > 0 ? id_cliente_devolucao : q.inteiro(QStringLiteral("id_cliente"));
    nova.id_orcamento = id_orcamento;
    nova.id_vendedor = q.inteiro(QStringLiteral("id_usuario"));
    nova.numero_por_caixa = numero_por_caixa;
    r.venda = NovoRegistro(nova, c);
    {
        Consulta u(c);
        // The budget-wide values have to be on the sale before the last total is computed, because
        // the total includes them: lines of 50.00 with an addition of 5.00 and a discount of 2.00
        // give 53.00.
        u.definirSQL(QStringLiteral("update venda set ven_007=:desconto, ven_008=:acrescimo "
                                    "where ven_001=:id_venda and emp_001=:emp"));
        u.parametro(QStringLiteral("desconto"), Dec(q.decimal(QStringLiteral("desconto_orcamento"))));
        u.parametro(QStringLiteral("acrescimo"), Dec(q.decimal(QStringLiteral("acrescimo_orcamento"))));
        u.parametro(QStringLiteral("id_venda"), r.venda.id_venda);
        u.parametro(QStringLiteral("emp"), emp);
        u.executar();
    }
    // Budget lines go through the normal insert, so a current promotion overrides the discount and
    // total agreed in the budget.
    for (const TItemPDV& i : itens)
        InsereVendaItem(emp, r.venda.id_venda, i, c);
    balcao::AtualizaTotalVenda(emp, r.venda.id_venda, c);
    t.confirmar();
    r.situacao = TImportacao::Importado;
    return r;
}

// Sets the customer only on a sale that is still open and has none. The conditions sit in the
// update itself, so no separate read can go stale before the write. A CPF already on the sale is
// kept, and the customer's fills a null or blank one. False means nothing changed, including when
// the customer is not registered in the sale's company.
bool AtribuirClienteDevolucao(int emp, int id_venda, int id_cliente, Conexao* conexao)
{
    if (id_cliente <= 0)
        return false;
    Consulta q(Conexao::ouPrincipal(conexao));
    q.definirSQL(QStringLiteral(
        "update venda v set cli_001=cl.cli_001, cpf_cliente=coalesce(nullif(v.cpf_cliente, ''), cl.cli_004) "
        "from clientes cl where cl.emp_001=v.emp_001 and cl.cli_001=:id_cliente "
        "and v.ven_001=:id_venda and v.emp_001=:emp and v.sit_001=0 and coalesce(v.cli_001, 0)=0"));
    q.parametro(QStringLiteral("id_cliente"), id_cliente);
    q.parametro(QStringLiteral("id_venda"), id_venda);
    q.parametro(QStringLiteral("emp"), emp);
    return q.executar() > 0;
}

// Eleven digits get a five-digit middle and ten a four-digit one: 12345678901 becomes
// (12)34567-8901 and 1234567890 becomes (12)3456-7890. Any other length is returned as typed, only
// trimmed.
QString FormatarTelefone(const QString& telefone)
{
    const QString d = SomenteNumeros(telefone);
    if (d.size() == 11)
        return QStringLiteral("(%1)%2-%3").arg(d.left(2), d.mid(2, 5), d.mid(7));
    if (d.size() == 10)
        return QStringLiteral("(%1)%2-%3").arg(d.left(2), d.mid(2, 4), d.mid(6));
    return telefone.trimmed();
}

// Builds the screen caption from the company's name, phones and site, but only when the main
// caption begins with the product name, in any letter case. Otherwise the bare product name is
// returned without touching the database.
QString LegendaTela(const QString& legenda_principal, int emp, Conexao* conexao)
{
    const QString produto = QStringLiteral("KESTRUNOVA");
    // The 10 is the length of the product name; the two must change together or the comparison can
    // never match.
    if (legenda_principal.left(10).toUpper() != produto)
        return produto;
    Consulta q(Conexao::ouPrincipal(conexao));
    q.definirSQL(QStringLiteral("select b_nome_fantasia, b_telefone1, b_telefone2, b_site from empresas where emp_001=:emp"));
    q.parametro(QStringLiteral("emp"), emp);
    q.abrir();
    const QString nome = q.vazia() ? QString() : q.texto(QStringLiteral("b_nome_fantasia")).trimmed();
    // A missing company row and a blank trade name both end here, with the software house's
    // contacts instead. Past this point the query is known to have a row, so its other columns can
    // be read.
    if (nome.isEmpty())
        return QStringLiteral("KESTRUNOVA RESTAURANTE  |  Suporte: %1 FONE: %2  |  %3")
            .arg(SoftwareHouse::Nome, SoftwareHouse::Telefone, SoftwareHouse::Site);
    return QStringLiteral("KESTRUNOVA RESTAURANTE  |  ") + nome + QStringLiteral(" FONE: ")
           + FormatarTelefone(q.texto(QStringLiteral("b_telefone1"))) + QStringLiteral(" / ")
           + FormatarTelefone(q.texto(QStringLiteral("b_telefone2"))) + QStringLiteral("  |  ")
           + q.texto(QStringLiteral("b_site")).trimmed();
}

}  // namespace pdv
