/*
 * Carries a counter sale through the database, checks what is typed at the counter and sets up its
 * scale. NovoRegistro opens the sale at status 0; InsereVendaItem and InsereItensFracionados then
 * lock its row, refuse it at another status, add the lines and renew the stored total in one
 * transaction. Estacionar and Retomar move it between status 0 and 21, with the expected status in
 * the update itself. Functions with an optional connection fall back to the main one, so a caller
 * inside a transaction on another connection has to pass it. The global Projeto gives a new sale
 * its company, user and till.
 */
#include "VendaBalcao.h"

#include "ConfigArquivo.h"
#include "ItensVenda.h"
#include "PostagensVenda.h"
#include "Projeto.h"
#include "RotinasBanco.h"
#include "TiposTrava.h"
#include "Utilitarios.h"

#include <VOZaBAL.h>
#include <VOZaDevice.h>

#include <Abortar.h>
#include <Mensagens.h>
#include <PastaPrograma.h>
#include <Relogio.h>
#include <Sql.h>
#include <Travas.h>

#include <QDate>
#include <QDir>

using plat::Conexao;
using plat::Consulta;
using plat::Decimal;

namespace balcao {

namespace {

// A half goes to the even cent: 2.345 gives 2.34 and 2.355 gives 2.36.
Decimal centavos(const Decimal& v)
{
    return v.arredondado(2, Decimal::Arredondamento::MeioParaPar);
}

// Holds the sale row for the transaction; true when the sale is still open.
bool travarVendaAberta(Conexao* c, int emp, int id_venda)
{
    Consulta q(c);
    // "for update" makes a second writer of this sale wait until the first one's transaction ends,
    // so the status read here holds until the caller commits. Called outside a transaction, the
    // lock would end with the statement and guard nothing.
    q.definirSQL(QStringLiteral("select sit_001 from venda where emp_001=:emp and ven_001=:id_venda for update"));
    q.parametro(QStringLiteral("emp"), emp);
    q.parametro(QStringLiteral("id_venda"), id_venda);
    q.abrir();
    // A missing sale and a null status are both refused, so neither passes for status 0.
    return !q.vazia() && !q.nulo(QStringLiteral("sit_001")) && q.inteiro(QStringLiteral("sit_001")) == 0;
}

// Adds one line, at its promotion price if there is one, and returns the line number, which the
// add-ons need. A null grupo means a whole item; otherwise it is the number shared by the parts of
// a split one. It neither locks the sale nor renews its total: the caller does the first before
// and the second after.
int inserirLinha(Conexao* c, int emp, int id_venda, const TItem& item, const QVariant& grupo, int nro_item)
{
    // The counter's promotion, on what the line costs: a split part's share, not quantity × price.
    Decimal desconto;
    // Without a promotion the line keeps the total it came with and a zero discount.
    Decimal total = item.valor_total;
    Decimal percentual;
    if (BuscarDescontoPromocao(QStringLiteral("B"), item.id_categoria, item.id_material, percentual, c)) {
        if (grupo.isNull()) {
            // The add-ons are part of what the line costs: left out, they would never be charged.
            const DescontoItem d = CalcularDescontoItem(item.valor_unit, item.quantidade, item.acrescimo, percentual);
            desconto = d.desconto;
            total = d.total;
        } else {
            // The discount is rounded first and the total found by subtraction, so the two always
            // add up to the part's value. A part of 9.99 at 5%: 5 / 100 = 0.05, 9.99 × 0.05 =
            // 0.4995, rounded to 0.50, which leaves 9.49.
            desconto = centavos(item.valor_total * percentual.dividido(Decimal(100), 6));
            total = item.valor_total - desconto;
        }
    }
    venda::TNovaLinha l = venda::LinhaDoProduto(nro_item, item.id_material, item.quantidade, item.valor_unit, total);
    // An empty size does not overwrite what LinhaDoProduto put in the line.
    if (!item.tamanho.isEmpty())
        l.tamanho = item.tamanho;
    l.b_venda_tamanho = item.b_venda_tamanho;
    // A longer note is cut here without a message; what goes beyond TamanhoObservacao characters
    // is not stored.
    l.observacao = item.observacao.left(TamanhoObservacao);
    l.cod_impressora = item.cod_impressora;
    if (!grupo.isNull())
        l.item_fracionado = grupo.toInt();
    l.desconto = desconto;
    l.computador = NomeComputador();
    return venda::InserirItemVenda(*c, emp, id_venda, l);
}

// Gives the first column of the first row, or 0 when there is no row, so a query whose real answer
// may be 0 cannot be told from an empty one. The SQL must name :emp and :id_venda.
int valorInteiro(Conexao* c, const QString& sql, int emp, int id_venda)
{
    Consulta q(c);
    q.definirSQL(sql);
    q.parametro(QStringLiteral("emp"), emp);
    q.parametro(QStringLiteral("id_venda"), id_venda);
    q.abrir();
    return q.vazia() ? 0 : plat::VariantInteiro(q.valor(0));
}

// Returns how many rows were changed. Callers put their condition in the "where" and test for more
// than zero, so the check and the write are one statement and no other terminal can come between
// them. The keys of valores are the parameter names without the colon.
int executar(Conexao* c, const QString& sql, const QVariantMap& valores)
{
    Consulta q(c);
    q.definirSQL(sql);
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        q.parametro(it.key(), it.value());
    return q.executar();
}

}  // namespace

// Reads the counter's settings from the given file, passing false or 0 as the fallback for each
// key. A new setting needs a fallback that suits terminals whose file does not have the key yet.
TConfigBalcao TConfigBalcao::Ler(const QString& arquivo)
{
    auto b = [&arquivo](const char* chave) { return LerConfigLogico(QString::fromLatin1(chave), arquivo, false); };
    auto i = [&arquivo](const char* chave) { return LerConfigInteiro(QString::fromLatin1(chave), arquivo, 0); };
    TConfigBalcao c;
    c.bExigeSenhaCancelamentoItem = b("CKEXIGIRSENHACANCELAMENTOITENSBALCAO");
    c.bAlteraValorUnitarioItem = b("CKALTERARVALORUNITARIOBALCAO");
    c.bPermiteDescontoItem = b("CKPERMITEDESCONTOITEMBALCAO");
    c.bSolicitaCliente = b("CKSOLICITARCLIENTEVENDABALCAO");
    c.bUilizaPrecoPrazo = b("CKUTILIZAPRECOAPRAZOBALCAO");
    c.bFracionadoMaiorValor = b("CKFACIONADOMAIORVALORBALCAO");
    c.bExigeSenhaCancelamentoVenda = b("CKEXIGIRSENHACANCELAMENTOVENDABALCAO");
    c.bUtilizaGaveta = b("CKUTILIZAGAVETA");
    c.bUtilizaBalanca = b("CKUTILIZABALANCA");
    c.iTimeOutBalanca = i("EDBALANCATIMEOUT");
    c.bExigeVendedor = b("CKEXIGEVENDEDORBALCAO");
    c.bNumeroVendaPorCaixa = b("CKNUMEROVENDAPORCAIXADELIVERY");
    c.etiqueta.largura_cod_barras = i("EDBALANCALARGURACODIGOBARRAS");
    c.etiqueta.largura_cod_barras_produto = i("EDBALANCALARGURACODIGOPRODUTO");
    c.etiqueta.digito_inicial = i("EDBALANCACODIGOBARRASDIGITOINICIAL");
    // The stored key says "do not print", so it is turned round here: with the false fallback, the
    // kitchen is printed.
    c.b_imprimir_cozinha = !b("CKNAOIMPRIMIRCOZINHABALCAO");
    return c;
}

// Unlike venda::LerVenda, this asks for no active lines, so a sale just opened by NovoRegistro can
// be read. It returns nullopt when the company has no sale with this key. An empty customer name
// on the sale counts as none, and the registered name is taken instead.
std::optional<TVenda> LerVenda(int emp, int id_venda, Conexao* conexao)
{
    Consulta q(Conexao::ouPrincipal(conexao));
    q.definirSQL(QStringLiteral(
        "select v.ven_001, v.emp_001, coalesce(v.cli_001, 0) as id_cliente, v.dat_001_1, v.ven_024, "
        " coalesce(v.ven_002, 0) as ven_002, coalesce(v.ven_007, 0) as desconto, coalesce(v.ven_008, 0) as acrescimo, "
        " coalesce(v.ven_009, 0) as total_venda, v.sit_001, v.usu_001_1, fn_situacoes(v.sit_001) as status_desc, "
        " v.id_caixa_abertura, v.cpf_cliente, v.ven_027, v.b_taxa_entrega, "
        " coalesce(nullif(v.nome_cliente, ''), c.cli_002) as nome_cliente, v.terminal_abertura, v.ven_029, "
        " v.id_vendedor, u.usu_002 as nome_vendedor "
        "from venda v "
        "left join clientes c on c.emp_001=v.emp_001 and c.cli_001=v.cli_001 "
        "left join usuarios u on u.usu_001=v.id_vendedor "
        "where v.ven_001=:id_venda and v.emp_001=:id_empresa"));
    q.parametro(QStringLiteral("id_venda"), id_venda);
    q.parametro(QStringLiteral("id_empresa"), emp);
    q.abrir();
    if (q.vazia())
        return std::nullopt;
    TVenda v;
    v.id_venda = q.inteiro(QStringLiteral("ven_001"));
    v.emp = q.inteiro(QStringLiteral("emp_001"));
    v.id_cliente = q.inteiro(QStringLiteral("id_cliente"));
    v.data_cadastro = q.dataHora(QStringLiteral("dat_001_1"));
    v.tipo_venda = q.texto(QStringLiteral("ven_024"));
    v.venda_orcamento = q.inteiro(QStringLiteral("ven_002"));
    v.desconto = q.decimal(QStringLiteral("desconto"));
    v.acrescimo = q.decimal(QStringLiteral("acrescimo"));
    v.total_venda = q.decimal(QStringLiteral("total_venda"));
    // Status 0 means open, so a null status becomes -1 to keep it from looking like an open sale.
    v.sit_001 = q.nulo(QStringLiteral("sit_001")) ? -1 : q.inteiro(QStringLiteral("sit_001"));
    v.usu_001_1 = q.inteiro(QStringLiteral("usu_001_1"));
    v.status_desc = q.texto(QStringLiteral("status_desc"));
    v.id_caixa_abertura = q.inteiro(QStringLiteral("id_caixa_abertura"));
    v.cpf_cliente = q.texto(QStringLiteral("cpf_cliente"));
    v.observacao = q.texto(QStringLiteral("ven_027"));
    v.b_taxa_entrega = q.logico(QStringLiteral("b_taxa_entrega"));
    v.nome_cliente = q.texto(QStringLiteral("nome_cliente"));
    v.terminal_abertura = q.texto(QStringLiteral("terminal_abertura"));
    v.nro_venda = q.inteiro(QStringLiteral("ven_029"));
    v.id_vendedor = q.inteiro(QStringLiteral("id_vendedor"));
    v.nome_vendedor = q.texto(QStringLiteral("nome_vendedor"));
    return v;
}

// Finds the sale to go on with at this terminal, the newest if there are several, or 0 if there is
// none. A parked sale is at status 21 and is not found. The name must match the one written by
// NovoRegistro or Retomar.
int VendaAbertaTerminal(int emp, const QString& terminal, Conexao* conexao)
{
    Consulta q(Conexao::ouPrincipal(conexao));
    q.definirSQL(QStringLiteral("select ven_001 from venda where sit_001=0 and emp_001=:emp "
                                "and terminal_abertura=:terminal order by ven_001 desc limit 1"));
    q.parametro(QStringLiteral("emp"), emp);
    q.parametro(QStringLiteral("terminal"), terminal);
    q.abrir();
    return q.vazia() ? 0 : q.inteiro(QStringLiteral("ven_001"));
}

// Must run in the transaction that inserts the sale: the lock taken below lasts until that
// transaction ends, and without it two terminals could draw the same number. Numbered per till,
// the count covers the counter sales opened at that till, so two tills can both have a sale 15.
int NovoNumeroVenda(Conexao& conexao, int emp, bool por_caixa, int id_caixa)
{
    if (por_caixa)
        return ProximoCodigo(conexao, QStringLiteral("venda"), QStringLiteral("ven_029"), emp, QStringLiteral("emp_001"),
                             QStringLiteral(" ven_024 = 'B' and id_caixa_abertura=:id_caixa "),
                             {{QStringLiteral("id_caixa"), id_caixa}});
    // The newest counter sale's number, not the largest: a number typed over by hand starts the count.
    TravarNaTransacao(conexao, TipoTrava::SorteioChave, plat::ChaveTrava(QStringLiteral("venda"), emp));
    Consulta q(&conexao);
    // The highest key marks the newest sale. With numbers 100, 101 and then a 5 typed by hand, the
    // next is 6, not 102. A newest sale without a number, or no counter sale at all, gives 1.
    q.definirSQL(QStringLiteral("select coalesce(ven_029, 0)+1 from venda where ven_024='B' and emp_001=:emp "
                                "order by ven_001 desc limit 1"));
    q.parametro(QStringLiteral("emp"), emp);
    q.abrir();
    return q.vazia() ? 1 : plat::VariantInteiro(q.valor(0));
}

// The sale starts at status 0, type "B", with no customer and a null ven_009, which
// AtualizaTotalVenda fills after the first line; LerVenda reads it as 0 until then. The terminal's
// name is stored because VendaAbertaTerminal looks the sale up by it.
int NovoRegistro(int id_vendedor, bool numero_por_caixa, Conexao* conexao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    const int emp = Projeto.iEmp;
    return InserirComProximoCodigo(*c, QStringLiteral("venda"), QStringLiteral("ven_001"), emp,
                                   QStringLiteral("emp_001"), [&](int chave) {
        // Under the lock the key's draw took: the number cannot repeat either.
        const int numero = NovoNumeroVenda(*c, emp, numero_por_caixa, Projeto.iIDCaixa);
        Consulta q(c);
        q.definirSQL(QStringLiteral(
            "insert into venda (ven_001, ven_004, emp_001, ven_002, cli_001, sit_001, ven_023, b_taxa_entrega, "
            " usu_001_1, dat_001_1, ven_009, ven_024, ven_008, id_caixa_abertura, ven_027, cpf_cliente, "
            " terminal_abertura, ven_029, nome_cliente, id_vendedor) "
            "values (:ven_001, localtimestamp, :emp, 0, null, 0, 'N', false, :usuario, :data, null, 'B', 0, "
            " :id_caixa, null, null, :terminal, :numero, null, :id_vendedor)"));
        q.parametro(QStringLiteral("ven_001"), chave);
        q.parametro(QStringLiteral("emp"), emp);
        q.parametro(QStringLiteral("usuario"), Projeto.iUsuario);
        // This date comes from plat::Agora, while ven_004 takes the database's localtimestamp, so
        // the two need not be equal.
        q.parametro(QStringLiteral("data"), plat::Agora());
        q.parametro(QStringLiteral("id_caixa"), Projeto.iIDCaixa);
        q.parametro(QStringLiteral("terminal"), NomeComputador());
        q.parametro(QStringLiteral("numero"), numero);
        // Zero or less means no seller and is stored as null, so the joins to usuarios find
        // nobody.
        q.parametro(QStringLiteral("id_vendedor"), id_vendedor > 0 ? QVariant(id_vendedor) : QVariant());
        q.executar();
    });
}

QString MensagemEntradaInvalida()
{
    return QStringLiteral("Informações inválidas!");
}

// Splits what was typed or scanned into code and quantity: "3*789" gives quantity 3 and code
// "789". Text without an asterisk goes to LerCodigo, which also knows the scale's labels. The
// range of the quantity is not checked here; ValidarQuantidade does that.
TEntrada ValidaInsercaoProduto(const QString& texto, const buscaproduto::TRegraEtiqueta& regra)
{
    TEntrada e;
    const QString t = texto.trimmed();
    const int asterisco = t.indexOf(QLatin1Char('*'));
    // The first asterisk splits the text: "2*5*7" gives quantity 2 and code "5*7". What follows it
    // is taken as a plain code and never read as a scale label, since the quantity is already
    // given.
    if (asterisco >= 0) {
        bool ok = false;
        // The quantity is read in Brazilian notation, so "1,5*12" means one and a half of product
        // 12.
        const Decimal q = Decimal::deTextoBrasil(t.left(asterisco).trimmed(), &ok);
        if (!ok) {
            e.tipo = TEntrada::Tipo::Invalido;
            return e;
        }
        e.quantidade = q;
        e.codigo = t.mid(asterisco + 1).trimmed();
        return e;
    }
    const buscaproduto::TCodigoLido lido = buscaproduto::LerCodigo(t, regra);
    e.codigo = lido.codigo;
    e.quantidade = lido.quantidade;
    switch (lido.tipo) {
    case buscaproduto::TCodigoLido::Tipo::Codigo:
        e.tipo = TEntrada::Tipo::Codigo;
        break;
    case buscaproduto::TCodigoLido::Tipo::Etiqueta:
        e.tipo = TEntrada::Tipo::Etiqueta;
        break;
    case buscaproduto::TCodigoLido::Tipo::Invalido:
        e.tipo = TEntrada::Tipo::Invalido;
        // Drops the quantity LerCodigo gave, so that a refused entry carries none.
        e.quantidade = Decimal();
        break;
    }
    return e;
}

// An empty text means the quantity is accepted. Both limits are allowed: 0.001 and 999999 pass,
// 0.0005 does not. No value at all is refused like one out of range.
QString ValidarQuantidade(const std::optional<Decimal>& quantidade)
{
    if (!quantidade || *quantidade < Decimal::deTexto(u"0.001") || *quantidade > Decimal(999999))
        return QStringLiteral("Quantidade inválida!");
    return {};
}

// Zero is refused, as well as a negative or missing price; 99999999 itself still passes. An empty
// text means accepted.
QString ValidarValorUnitario(const std::optional<Decimal>& valor)
{
    if (!valor || valor->sinal() <= 0 || *valor > Decimal(99999999))
        return QStringLiteral("Valor unitário inválido!");
    return {};
}

// The line, its add-ons and the new total are kept together: confirmar is reached only after all
// three are written. When the sale is no longer open nothing is written and nro_item stays as it
// was.
TResultado InsereVendaItem(int emp, int id_venda, const TItem& item, int* nro_item, Conexao* conexao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    plat::Transacao t(c);
    if (!travarVendaAberta(c, emp, id_venda))
        return TResultado::VendaFechada;
    const int n = inserirLinha(c, emp, id_venda, item, QVariant(), 0);
    // The add-ons point to the line by its number, so they can go in only after inserirLinha has
    // returned it.
    for (const int id_opcional : item.opcionais) {
        Consulta o(c);
        o.definirSQL(QStringLiteral(" insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional) "
                                    " values (:id_venda, :id_empresa, :id_vendaietem, :id_opcional)"));
        // These parameters are set by position, so their order must follow the placeholders in the
        // "values" list.
        o.parametro(0, id_venda);
        o.parametro(1, emp);
        o.parametro(2, n);
        o.parametro(3, id_opcional);
        o.executar();
    }
    // Must come after the line is in and before the commit; otherwise another terminal could read
    // the new line with the old total.
    AtualizaTotalVenda(emp, id_venda, c);
    t.confirmar();
    // Handed out after the commit, so the caller never holds the number of a line that was not
    // kept.
    if (nro_item)
        *nro_item = n;
    return TResultado::Gravado;
}

// Writes the parts of one split item as separate lines sharing a group number, all or none. An
// empty list adds no line but still returns Gravado and a group number.
TResultado InsereItensFracionados(int emp, int id_venda, const QList<TItemFracionado>& partes, int* grupo,
                                  Conexao* conexao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    plat::Transacao t(c);
    if (!travarVendaAberta(c, emp, id_venda))
        return TResultado::VendaFechada;
    const int base = valorInteiro(
        c, QStringLiteral("select coalesce(max(ite_001), 0) from vendaitem where ven_001=:id_venda and emp_001=:emp"),
        emp, id_venda);
    // Whole items have 0 here, so the first split item of a sale gets group 1, and one added after
    // groups 1 and 2 gets 3.
    const int g = valorInteiro(
        c,
        QStringLiteral("select coalesce(max(item_fracionado), 0)+1 from vendaitem where ven_001=:id_venda and emp_001=:emp"),
        emp, id_venda);
    for (const TItemFracionado& p : partes) {
        TItem item;
        item.id_material = p.id_material;
        item.quantidade = p.quantidade;
        item.valor_unit = p.valor_unit;
        // The part's share of the price is its total; inserirLinha takes the promotion off this
        // value, not off quantity × unit price. The add-on fields of the item are left at their
        // defaults.
        item.valor_total = p.valor_fracionado;
        item.tamanho = p.tamanho;
        // A size made only of blanks does not count as a sale by size.
        item.b_venda_tamanho = !p.tamanho.trimmed().isEmpty();
        item.observacao = p.observacao;
        item.cod_impressora = p.cod_impressora;
        item.id_categoria = p.id_categoria;
        inserirLinha(c, emp, id_venda, item, g, base + p.nro_item);
    }
    AtualizaTotalVenda(emp, id_venda, c);
    t.confirmar();
    if (grupo)
        *grupo = g;
    return TResultado::Gravado;
}

// Works the total out again from the stored lines instead of adding to it, so running it twice
// does no harm. Items of 50 with an addition of 5 and a discount of 3 give 52. In PostgreSQL
// "greatest" skips nulls, so a null or negative sum of items counts as 0. Call it after each
// change to the lines.
void AtualizaTotalVenda(int emp, int id_venda, Conexao* conexao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    Consulta q(c);
    q.definirSQL(QStringLiteral(
        "update venda set ven_009 = coalesce(ven_008, 0) + greatest(fn_total_itens_venda(ven_001, emp_001), 0) "
        " - coalesce(ven_007, 0) where ven_001=:id_venda and emp_001=:emp"));
    q.parametro(QStringLiteral("id_venda"), id_venda);
    q.parametro(QStringLiteral("emp"), emp);
    q.executar();
}

// Lines of any status count, so a sale whose lines were all cancelled still has items.
// ExcluirVendaVazia uses the same measure.
bool PossuiItens(int emp, int id_venda, Conexao* conexao)
{
    return valorInteiro(Conexao::ouPrincipal(conexao),
                        QStringLiteral("select 1 from vendaitem where ven_001=:id_venda and emp_001=:emp limit 1"), emp,
                        id_venda) == 1;
}

// Puts an open sale on hold. False means it was no longer at status 0, for instance because
// another terminal closed it first, and nothing was changed.
bool Estacionar(int emp, int id_venda, Conexao* conexao)
{
    return executar(Conexao::ouPrincipal(conexao),
                    QStringLiteral("update venda set sit_001=21 where ven_001=:ven_001 and emp_001=:emp_001 and sit_001=0"),
                    {{QStringLiteral("ven_001"), id_venda}, {QStringLiteral("emp_001"), emp}}) > 0;
}

// The sale moves to the terminal that resumes it, so VendaAbertaTerminal finds it there from then
// on. When two terminals resume the same sale, the second update no longer finds status 21 and
// returns false; MensagemVendaNaoEmEspera has the text for that case.
bool Retomar(int emp, int id_venda, const QString& terminal, Conexao* conexao)
{
    return executar(Conexao::ouPrincipal(conexao),
                    QStringLiteral("update venda set sit_001=0, terminal_abertura=:terminal "
                                   "where ven_001=:ven_001 and emp_001=:emp_001 and sit_001=21"),
                    {{QStringLiteral("terminal"), terminal},
                     {QStringLiteral("ven_001"), id_venda},
                     {QStringLiteral("emp_001"), emp}}) > 0;
}

QString MensagemVendaNaoEmEspera()
{
    return QStringLiteral("Esta venda não está mais em espera!");
}

// False means that the sale has a line, of whatever status, or no longer exists; the caller cannot
// tell which from the result.
bool ExcluirVendaVazia(int emp, int id_venda, Conexao* conexao)
{
    // One statement: a line another writer adds meanwhile keeps the sale.
    return executar(Conexao::ouPrincipal(conexao),
                    QStringLiteral("delete from venda where ven_001=:id_venda and emp_001=:emp and not exists "
                                   "(select 1 from vendaitem where ven_001=:id_venda and emp_001=:emp)"),
                    {{QStringLiteral("id_venda"), id_venda}, {QStringLiteral("emp"), emp}}) > 0;
}

// Touches the lines whose ite_008 is exactly 'N'; a null there is passed over. Running it again
// just writes the same 'S'.
void MarcarCozinha(int emp, int id_venda, Conexao* conexao)
{
    executar(Conexao::ouPrincipal(conexao),
             QStringLiteral("update vendaitem set ite_011 = 'S' where ven_001=:id_venda and emp_001=:emp and ite_008='N'"),
             {{QStringLiteral("id_venda"), id_venda}, {QStringLiteral("emp"), emp}});
}

// Replaces all three fields at once, so the caller must pass the values to keep as well as the new
// ones. A customer key of zero or less is stored as null. An empty name makes LerVenda fall back
// to the registered one. The sale's status is not checked.
void GravarCliente(int emp, int id_venda, int id_cliente, const QString& cpf, const QString& nome, Conexao* conexao)
{
    executar(Conexao::ouPrincipal(conexao),
             QStringLiteral("update venda set cli_001=:id_cliente, cpf_cliente=:cpf, nome_cliente=:nome "
                            "where ven_001=:id_venda and emp_001=:emp"),
             {{QStringLiteral("id_cliente"), id_cliente > 0 ? QVariant(id_cliente) : QVariant()},
              {QStringLiteral("cpf"), cpf},
              {QStringLiteral("nome"), nome},
              {QStringLiteral("id_venda"), id_venda},
              {QStringLiteral("emp"), emp}});
}

// Gives the texts shown under the lines: "ordem" puts a line's note before its add-ons, so a line
// with a note and two add-ons gives three rows, the note first. Lines of any status are included,
// and empty notes are left out.
QList<TDetalheItem> CarregarDetalhes(int emp, int id_venda, Conexao* conexao)
{
    Consulta q(Conexao::ouPrincipal(conexao));
    q.definirSQL(QStringLiteral(
        "select * from ("
        " select vi.ite_001 as nro_item, 0 as ordem, 'Observações: ' || vi.ite_006 as texto, null::numeric as valor "
        " from vendaitem vi where vi.emp_001=:emp and vi.ven_001=:id_venda and coalesce(vi.ite_006, '') <> '' "
        " union all "
        " select vo.id_vendaitem, 1, 'Opcional: ' || o.descricao, o.valor from vendaitemopcional vo "
        " join opcional o on o.id_empresa=vo.id_empresa and o.id_opcional=vo.id_opcional "
        " where vo.id_empresa=:emp and vo.id_venda=:id_venda) d order by nro_item, ordem"));
    q.parametro(QStringLiteral("emp"), emp);
    q.parametro(QStringLiteral("id_venda"), id_venda);
    q.abrir();
    QList<TDetalheItem> r;
    // A note has a null value and keeps it through decimalOuNulo, which tells it apart from an
    // add-on priced at zero.
    for (q.primeiro(); !q.fim(); q.proximo())
        r.append({q.inteiro(QStringLiteral("nro_item")), q.texto(QStringLiteral("texto")),
                  q.decimalOuNulo(QStringLiteral("valor"))});
    return r;
}

// Returns a scale set up from the terminal's settings, or leaves by an exception after telling the
// user which setting is wrong; it does not return null. An empty padraoDados or padraoBaud means
// there is no default, so a missing setting is refused.
std::unique_ptr<TVOZaBAL> ConfigurarBalanca(const QString& arquivo, QObject* dono, const QString& padraoDados,
                                            const QString& padraoBaud)
{
    // Abort leaves by an exception, so code after a call to recusar does not run; numero relies on
    // this to never return a value that failed to parse.
    auto recusar = [](const QString& chave, const QString& detalhe) {
        plat::MostrarMensagem(QStringLiteral("Atenção"),
                              QStringLiteral("Configuração da balança inválida (%1). %2").arg(chave, detalhe),
                              plat::Icone::Informacao);
        plat::Abort();
    };
    // The whole text must be a number: "9600" passes and "9600 bps" is refused. A blank setting
    // takes the default, and a blank default fails the same test.
    auto numero = [&](const char* chave, const QString& padrao) {
        QString texto = LerConfigTexto(QString::fromLatin1(chave), arquivo).trimmed();
        if (texto.isEmpty())
            texto = padrao;
        bool ok = false;
        const int v = texto.toInt(&ok);
        if (!ok)
            recusar(QString::fromLatin1(chave), QStringLiteral("Informe o valor nas configurações do terminal."));
        return v;
    };
    auto inteiro = [&arquivo](const char* chave) { return LerConfigInteiro(QString::fromLatin1(chave), arquivo, 0); };
    // The counter has no default for them: a scale spoken to at a guessed speed reads nothing, or garbage.
    const int dados = numero("CBBALANCADATABITS", padraoDados);
    const int baud = numero("CBBALANCABAUD", padraoBaud);
    auto balanca = std::make_unique<TVOZaBAL>(dono);
    // Holds the key of the setting being applied, so that the handler below can name it. Set it
    // anew before each setter added here, or the message will blame the previous setting.
    const char* chave = "CBBALANCAMODELO";
    try {
        balanca->SetModelo(static_cast<TVOZaBALModelo>(inteiro("CBBALANCAMODELO")));
        TVOZaDevice* d = balanca->Device();
        chave = "CBBALANCAHANDSHAKING";
        d->SetHandShake(static_cast<TVOZaHandShake>(inteiro("CBBALANCAHANDSHAKING")));
        chave = "CBBALANCAPARITY";
        d->SetParity(static_cast<TVOZaSerialParity>(inteiro("CBBALANCAPARITY")));
        chave = "CBBALANCASTOPBITS";
        d->SetStop(static_cast<TVOZaSerialStop>(inteiro("CBBALANCASTOPBITS")));
        chave = "CBBALANCADATABITS";
        d->SetData(dados);
        chave = "CBBALANCABAUD";
        d->SetBaud(baud);
        chave = "CBBALANCAPORTASERIAL";
        const QString porta = LerConfigTexto(QStringLiteral("CBBALANCAPORTASERIAL"), arquivo).trimmed();
        // Without a port in the settings, the scale keeps the one it was created with.
        if (!porta.isEmpty())
            balanca->SetPorta(porta);
    } catch (const plat::EAbort&) {
        // Must stand before the general handler, so that an abort is passed on as it is and not
        // reported as a bad setting.
        throw;
    } catch (const std::exception& e) {
        recusar(QString::fromLatin1(chave), QString::fromUtf8(e.what()));
    }
    // Creates the missing folders, parents included, before the log's path is set; an existing
    // folder is fine.
    QDir().mkpath(plat::CaminhoPrograma(QStringLiteral("Log/Balanca")));
    // The day is put in the name once, here: a scale kept past midnight still has the path of the
    // day it was set up.
    balanca->SetArqLOG(plat::CaminhoPrograma(
        QStringLiteral("Log/Balanca/Balanca_%1.log").arg(plat::Hoje().toString(QStringLiteral("ddMMyyyy")))));
    return balanca;
}

}  // namespace balcao
