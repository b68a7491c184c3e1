// The counter sale's road without its screen: the venda row of an opening and the sale numbers in both
// modes, terminals opening at once, typed entries, item rows with and without a promotion, split items
// in one transaction, parking and resuming with two cashiers, the terminal's open sale and leaving.
#include "FixtureApp.h"
#include "Terminais.h"
#include "Utilitarios.h"
#include "VendaBalcao.h"
#include "frmPesquisavendabalcao1.h"

#include <DecimalTeste.h>
#include <Relogio.h>

#include <QSet>
#include <QTableWidget>
#include <atomic>
#include <mutex>

namespace {

using testsupport::D;
using testsupport::EmTerminais;
using testsupport::Largada;

// Fixture for tests that work on the database through the functions of balcao. Two companies exist
// so that a query forgetting its company filter gives a wrong number or picks a foreign sale. The
// three products lie in categories 3, 4 and 5, and item() relies on that spacing when it fills a
// line.
class VendaBalcao : public TesteApp {
protected:
    void SetUp() override
    {
        TesteApp::SetUp();
        inserirEmpresa(1, QStringLiteral("LANCHONETE"));
        inserirEmpresa(2, QStringLiteral("OUTRA"));
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("c1"));
        inserirUsuario(5, QStringLiteral("VENDEDOR"), QStringLiteral("v5"));
        banco->executar(QStringLiteral(
            "insert into materiais (emp_001, mat_001, mat_003, mat_004, cat_001, sit_001, disponivel, mat_008, mat_021) values "
            "(1, 1, 'X-SALADA', '101', 3, 4, true, 18.50, 2),"
            "(1, 2, 'SUCO', '102', 4, 4, true, 7.00, null),"
            "(1, 3, 'PIZZA', '103', 5, 4, true, 40.00, 1);"));
        entrarComoCaixa();
        // Set after the login, because the sales opened by the tests take their register from this
        // global. Register 7 is what the opening row expects in id_caixa_abertura and what the
        // numbering cases use to tell own sales from those of register 6.
        Projeto.iIDCaixa = 7;
    }

    std::string v(const QString& sql) { return banco->valor(sql).toStdString(); }
    // The argument is pasted behind "from", so it may carry a condition as well as a table, as in
    // "venda where sit_001 = 21 and emp_001 = 1".
    int contar(const QString& deOnde) { return banco->valor(QStringLiteral("select count(*) from ") + deOnde).toInt(); }

    // Returns the query, not its result, so callers pass it through v(). concat_ws drops nulls,
    // which would shift the fields after them, hence the coalesce to '-' on the nullable ones.
    // Each arg call fills the lowest number left, so the sale goes to %1, the item to %2 and the
    // computer name to %3, although %3 stands first in the text. The company is printed but not
    // filtered.
    static QString Linha(int id_venda, int item)
    {
        return QStringLiteral(
                   "select concat_ws('|', emp_001, ven_001, ite_001, mat_001, ite_002, quantidade_impressao, ite_003, "
                   " ite_005, desconto, ite_012, sit_001, ite_011, ite_008, coalesce(tamanho, '-'), b_venda_tamanho, "
                   " coalesce(ite_006, '-'), ite_013, coalesce(item_fracionado::text, '-'), ite_comp = '%3') "
                   " from vendaitem where ven_001 = %1 and ite_001 = %2")
            .arg(id_venda)
            .arg(item)
            .arg(NomeComputador());
    }

    // Builds a line whose figures agree with each other: the total is quantity times unit price
    // rounded to cents, so "3" at "18.55" gives 55.65. The category is the product key plus 2,
    // matching the rows inserted by SetUp, and product 1 alone gets a printer, code 2. Numbers
    // come in as text to stay exact decimals.
    balcao::TItem item(int material, const char* qtde, const char* preco, const char* obs = "")
    {
        balcao::TItem i;
        i.id_material = material;
        i.quantidade = D(qtde);
        i.valor_unit = D(preco);
        i.valor_total = (i.quantidade * i.valor_unit).arredondado(2);
        i.observacao = QString::fromLatin1(obs);
        i.cod_impressora = material == 1 ? 2 : 0;
        i.id_categoria = material + 2;
        return i;
    }
};

TEST_F(VendaBalcao, AberturaGravaALinhaDaVenda)
{
    // The first argument is the seller, here user 5, and the second chooses numbering by register
    // instead of by company. The result is the key of the new sale.
    const int id = balcao::NovoRegistro(5, false);
    EXPECT_EQ(id, 1);
    // Compared as one string so that a changed default in any column shows at once. The total
    // ven_009 is null, not zero, until a line arrives. The terminal is compared inside the SQL,
    // which keeps the expected text independent of the machine, and the two time columns are
    // checked just for having a value.
    EXPECT_EQ(v(QStringLiteral(
                  "select concat_ws('|', ven_001, emp_001, ven_002, coalesce(cli_001::text, '-'), "
                  " coalesce(cpf_cliente, '-'), coalesce(nome_cliente, '-'), coalesce(ven_027, '-'), sit_001, ven_023, "
                  " b_taxa_entrega, usu_001_1, coalesce(ven_009::text, '-'), ven_024, ven_008, id_caixa_abertura, "
                  " terminal_abertura = '%1', ven_029, id_vendedor, ven_004 is not null, dat_001_1 is not null) "
                  " from venda")
                  .arg(NomeComputador())),
              "1|1|0|-|-|-|-|0|N|f|1|-|B|0.00|7|t|1|5|t|t");
    // No seller chosen: none recorded.
    balcao::NovoRegistro(0, false);
    EXPECT_EQ(v(QStringLiteral("select coalesce(id_vendedor::text, '-') from venda where ven_001 = 2")), "-");
    const auto venda = balcao::LerVenda(1, 1);
    ASSERT_TRUE(venda);
    EXPECT_TRUE(venda->aberta());
    // The opening received the id 5 alone; the name has to be looked up when the sale is read
    // back.
    EXPECT_EQ(venda->nome_vendedor, QStringLiteral("Usuário VENDEDOR"));
    EXPECT_EQ(venda->nro_venda, 1);
    EXPECT_EQ(venda->tipo_venda, QStringLiteral("B"));
}

TEST_F(VendaBalcao, NumeroDaVendaNosDoisModos)
{
    // By company the number is that of the newest counter sale plus one, or 1 when there is none
    // or it has no number: with 20 on sale 1, 4 on sale 2 and 90 on a tab, the result is 5. By
    // register it is the highest plus one: 3, 9 and 2 on register 7 give 10, while the 50 of a
    // table and the 60 of register 6 do not count.
    const struct {
        const char* nome;
        const char* vendas;  // emp, ven_001, ven_024, ven_029, id_caixa
        bool por_caixa;
        int esperado;
    } casos[] = {
        {"primeira venda balcão da empresa", "(1, 1, 'M', 9, 7), (2, 2, 'B', 30, 7)", false, 1},
        {"a mais nova sem número", "(1, 1, 'B', 12, 7), (1, 2, 'B', null, 7)", false, 1},
        {"a mais nova, não a maior", "(1, 1, 'B', 20, 7), (1, 2, 'B', 4, 7), (1, 3, 'C', 90, 7)", false, 5},
        {"primeira do caixa", "(1, 1, 'B', 20, 6)", true, 1},
        {"maior do caixa", "(1, 1, 'B', 3, 7), (1, 2, 'B', 9, 7), (1, 3, 'B', 2, 7), (1, 4, 'M', 50, 7), (1, 5, 'B', 60, 6)",
         true, 10},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case replaces the whole table, as leftovers of the case before would change the
        // newest and the highest number. The rows get situation 1, which is not the open 0, so
        // sales that are finished must still count for the numbering.
        banco->executar(QStringLiteral("delete from venda; insert into venda (emp_001, ven_001, ven_024, ven_029, "
                                       "id_caixa_abertura, sit_001) select a, b, c, d, e, 1 from (values %1) as x(a, b, c, d, e)")
                            .arg(QString::fromLatin1(c.vendas)));
        const int id = balcao::NovoRegistro(0, c.por_caixa);
        // The company belongs in this filter: the first case puts a sale 2 in company 2, and the
        // key of the new sale in company 1 may be 2 as well.
        EXPECT_EQ(banco->valor(QStringLiteral("select ven_029 from venda where emp_001 = 1 and ven_001 = %1").arg(id)).toInt(),
                  c.esperado);
    }
}

TEST_F(VendaBalcao, TerminaisAbrindoAoMesmoTempoNaoRepetemChaveNemNumero)
{
    for (const bool por_caixa : {false, true}) {
        SCOPED_TRACE(por_caixa);
        // Empties the table so that the second mode also counts from 1; otherwise the expected
        // maximum of 18 would not hold.
        banco->executar(QStringLiteral("delete from venda"));
        constexpr int terminais = 6;
        std::mutex guarda;
        QSet<int> chaves;
        // Each terminal works on its own connection and must hand it to NovoRegistro, since the
        // race is between database sessions. An opening that fails in a thread comes back in the
        // error count.
        const int erros = EmTerminais(*banco, terminais, QStringLiteral("terminal_balcao"),
                                      [&](int, plat::Conexao& c, Largada&) {
                                          for (int i = 0; i < 3; ++i) {
                                              const int id = balcao::NovoRegistro(0, por_caixa, &c);
                                              // QSet is not made for concurrent writes. The lock
                                              // is taken after the opening has returned, so it
                                              // protects the set without putting the openings
                                              // themselves in a queue.
                                              std::lock_guard<std::mutex> g(guarda);
                                              chaves.insert(id);
                                          }
                                      });
        EXPECT_EQ(erros, 0);
        // Six terminals times three sales; a key handed out twice would leave the set smaller than
        // 18.
        EXPECT_EQ(chaves.size(), 18);
        // Taken with the maximum of 18 on the next line, 18 different numbers can be nothing but 1
        // to 18: no repeat and no gap. All terminals share register 7, so this holds in both
        // modes.
        EXPECT_EQ(v(QStringLiteral("select count(distinct ven_029) from venda")), "18");
        EXPECT_EQ(v(QStringLiteral("select max(ven_029) from venda")), "18");
    }
}

TEST_F(VendaBalcao, EntradasDigitadas)
{
    // Label rule: 13 characters wide, 6 of them for the product, first digit 2. So 2000123015007
    // splits into 2, 000123, 01500 and 7: product 123 and 1500 thousandths, a quantity of 1.5. The
    // closing 7 goes into neither value.
    const buscaproduto::TRegraEtiqueta regra{13, 6, 2};
    using T = balcao::TEntrada::Tipo;
    // Expected reading of each text. Spaces around it are dropped, the quantity before the
    // asterisk takes a decimal comma, and a missing quantity means 1. The last entry is as wide as
    // a label but starts with 7, so it stays an ordinary code.
    const struct {
        const char* texto;
        T tipo;
        const char* codigo;
        const char* quantidade;
    } casos[] = {
        {"101", T::Codigo, "101", "1"},
        {" 3*101 ", T::Codigo, "101", "3"},
        {"1,5*102", T::Codigo, "102", "1.5"},
        {"2*2000123015007", T::Codigo, "2000123015007", "2"},  // a quantity first: no label
        {"ab*101", T::Invalido, "", ""},
        {"*101", T::Invalido, "", ""},
        {"2000123015007", T::Etiqueta, "123", "1.5"},
        {"2000123000037", T::Etiqueta, "123", "0.003"},
        {"20001X3015007", T::Invalido, "", ""},  // product part not a number
        {"2000123015X07", T::Invalido, "", ""},  // weight part not a number
        {"7891234567895", T::Codigo, "7891234567895", "1"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        const balcao::TEntrada e = balcao::ValidaInsercaoProduto(QString::fromLatin1(c.texto), regra);
        EXPECT_EQ(e.tipo, c.tipo);
        // A refused entry promises nothing about its code or quantity, so these are compared for
        // accepted entries alone.
        if (c.tipo == T::Invalido)
            continue;
        EXPECT_EQ(e.codigo, QString::fromLatin1(c.codigo));
        EXPECT_EQ(e.quantidade, D(c.quantidade));
    }
}

TEST_F(VendaBalcao, ValoresForaDaFaixa)
{
    // An empty optional stands for a field left blank. The accepted quantities run from 0.001 to
    // 999999 and the accepted prices from just above zero to 99999999, both upper ends included;
    // the values next to each limit pin it down. 0.0009 is therefore too small as a quantity yet
    // passes as a price.
    const struct {
        std::optional<plat::Decimal> valor;
        bool quantidade_ok;
        bool preco_ok;
    } casos[] = {
        {std::nullopt, false, false}, {D("0"), false, false},        {D("0.0009"), false, true},
        {D("0.001"), true, true},     {D("999999"), true, true},     {D("999999.001"), false, true},
        {D("-1"), false, false},      {D("99999999"), false, true},   {D("99999999.01"), false, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor ? c.valor->paraTexto().toStdString() : "vazio");
        // Both validators answer with the message to show, and an empty text means the value is
        // accepted.
        EXPECT_EQ(balcao::ValidarQuantidade(c.valor).isEmpty(), c.quantidade_ok);
        EXPECT_EQ(balcao::ValidarValorUnitario(c.valor).isEmpty(), c.preco_ok);
    }
    EXPECT_EQ(balcao::ValidarQuantidade(D("0")), QStringLiteral("Quantidade inválida!"));
    EXPECT_EQ(balcao::ValidarValorUnitario(D("0")), QStringLiteral("Valor unitário inválido!"));
}

TEST_F(VendaBalcao, ItensComESemPromocao)
{
    // Two promotions follow, one valid at the counter and one of 50 % on the SUCO with tipo_balcao
    // off. If the kind of sale were ignored, the first line below would carry a discount of 7.00
    // instead of 0.00.
    const int id = balcao::NovoRegistro(0, false);
    // 10 % on the category of the X-SALADA, every day, at the counter only.
    banco->executar(QStringLiteral(
        "insert into promocao (id_empresa, id_promocao, desconto, id_categoria, id_produto, dia_seg, dia_ter, dia_qua, "
        " dia_qui, dia_sex, dia_sab, dia_dom, tipo_mesa, tipo_comanda, tipo_balcao, id_situacao) values "
        "(1, 1, 10, 3, 1, true, true, true, true, true, true, true, false, false, true, 4),"
        "(1, 2, 50, null, 2, true, true, true, true, true, true, true, true, false, false, 4)"));
    int n = 0;
    ASSERT_EQ(balcao::InsereVendaItem(1, id, item(2, "2", "7.00", "SEM GELO"), &n), balcao::TResultado::Gravado);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(v(Linha(id, 1)), "1|1|1|2|2.000|2.000|7.00|14.00|0.00|N|4|N|N|-|f|SEM GELO|0|-|t");
    // Before the discount this line is 3 times 18.55, or 55.65. Its net 50.10 and the 14.00 of the
    // first line make the 64.10 expected as the sale's total further down.
    ASSERT_EQ(balcao::InsereVendaItem(1, id, item(1, "3", "18.55"), &n), balcao::TResultado::Gravado);
    EXPECT_EQ(n, 2);
    // 10 % of 55,65 is 5,56 (to the even cent); 50,09 is no whole-cent unit price times 3, so a cent
    // moves: 5,55 and 50,10.
    EXPECT_EQ(v(QStringLiteral("select desconto + ite_005 from vendaitem where ven_001 = %1 and ite_001 = 2").arg(id)), "55.65");
    EXPECT_EQ(v(QStringLiteral("select desconto from vendaitem where ven_001 = %1 and ite_001 = 2").arg(id)), "5.55");
    // The printer code travels with the item: item() sets 2 for product 1, while the first line,
    // product 2, was stored with 0.
    EXPECT_EQ(v(QStringLiteral("select ite_013 from vendaitem where ven_001 = %1 and ite_001 = 2").arg(id)), "2");
    // The total follows every line.
    EXPECT_EQ(v(QStringLiteral("select ven_009 from venda where ven_001 = %1").arg(id)), "64.10");
    // A cancelled line keeps its number.
    banco->executar(QStringLiteral("update vendaitem set sit_001 = 2 where ite_001 = 2"));
    balcao::InsereVendaItem(1, id, item(2, "1", "7.00"), &n);
    EXPECT_EQ(n, 3);
    balcao::AtualizaTotalVenda(1, id);
    EXPECT_EQ(v(QStringLiteral("select ven_009 from venda where ven_001 = %1").arg(id)), "21.00");
}

TEST_F(VendaBalcao, VendaQueNaoEstaAbertaNaoRecebeItem)
{
    const int id = balcao::NovoRegistro(0, false);
    // Parking is the shortest way to a sale that exists but is no longer open, which both kinds of
    // insert below have to refuse.
    ASSERT_TRUE(balcao::Estacionar(1, id));
    EXPECT_EQ(balcao::InsereVendaItem(1, id, item(2, "1", "7.00")), balcao::TResultado::VendaFechada);
    // Just the part number and the product are filled in, because the refusal must come from the
    // state of the sale. The count at the end proves that neither attempt left a row behind.
    QList<TItemFracionado> partes(1);
    partes[0].nro_item = 1;
    partes[0].id_material = 3;
    EXPECT_EQ(balcao::InsereItensFracionados(1, id, partes), balcao::TResultado::VendaFechada);
    EXPECT_EQ(contar(QStringLiteral("vendaitem")), 0);
}

TEST_F(VendaBalcao, ItemFracionadoNumaTransacao)
{
    const int id = balcao::NovoRegistro(0, false);
    balcao::InsereVendaItem(1, id, item(2, "1", "7.00"));
    banco->executar(QStringLiteral(
        "insert into promocao (id_empresa, id_promocao, desconto, id_categoria, dia_seg, dia_ter, dia_qua, dia_qui, "
        " dia_sex, dia_sab, dia_dom, tipo_balcao, id_situacao, id_produto) values (1, 1, 10, 5, true, true, true, true, true, true, "
        " true, true, 4, 3)"));
    // The share is given apart from the unit price and does not have to be half of it: 20.05
    // against 40.00. The stored line total comes from the share, as 20.05 less the 2.00 discount
    // is 18.05. Categories 5 and 4 match the products inserted by SetUp.
    auto parte = [](int nro, int material, const char* preco, const char* share, const QString& obs) {
        TItemFracionado p;
        p.nro_item = nro;
        p.id_material = material;
        p.quantidade = D("0.5");
        p.valor_unit = D(preco);
        p.valor_fracionado = D(share);
        p.tamanho = QStringLiteral("G");
        p.observacao = obs;
        p.cod_impressora = 1;
        p.id_categoria = material == 3 ? 5 : 4;
        return p;
    };
    // Longer than what is kept: the stored remark is expected to be the first 200 characters,
    // without an error for the rest.
    const QString longa(500, QLatin1Char('N'));
    QList<TItemFracionado> partes = {parte(1, 3, "40.00", "20.05", longa), parte(2, 2, "7.00", "3.50", QString())};
    int grupo = 0;
    ASSERT_EQ(balcao::InsereItensFracionados(1, id, partes, &grupo), balcao::TResultado::Gravado);
    // The group number is what ties the parts together. Both rows below carry 1 in
    // item_fracionado, whereas an ordinary line has null there.
    EXPECT_EQ(grupo, 1);
    // The promotion on the part's share: 10 % of 20,05 is 2,00 (2,005 to the even cent).
    EXPECT_EQ(v(Linha(id, 2)), ("1|1|2|3|0.500|0.500|40.00|18.05|2.00|N|4|N|N|G|t|" + longa.left(200) + "|1|1|t")
                                   .toStdString());
    // The empty remark shows as nothing between two bars, not as '-', so it is stored as an empty
    // text and not as null. This part has no promotion and keeps its full share.
    EXPECT_EQ(v(Linha(id, 3)), "1|1|3|2|0.500|0.500|7.00|3.50|0.00|N|4|N|N|G|t||1|1|t");
    // 7.00 for the ordinary line, 18.05 for the discounted part and 3.50 for the other one.
    EXPECT_EQ(v(QStringLiteral("select ven_009 from venda where ven_001 = %1").arg(id)), "28.55");

    // An error on the second part: no part stays, the total as it was.
    banco->executar(QStringLiteral(
        "create function falha_suco() returns trigger language plpgsql as $$ begin "
        " if new.mat_001 = 2 and new.item_fracionado is not null then raise exception 'falha forçada'; end if; "
        " return new; end $$; "
        "create trigger tg_falha_suco before insert on vendaitem for each row execute function falha_suco()"));
    // The trigger lets the PIZZA part through and stops the SUCO part, so the first insert has
    // already happened when the error comes. The whole transaction must be taken back and the
    // error must still reach the caller.
    EXPECT_THROW(balcao::InsereItensFracionados(1, id, partes), plat::ErroBanco);
    EXPECT_EQ(contar(QStringLiteral("vendaitem")), 3);
    EXPECT_EQ(v(QStringLiteral("select ven_009 from venda where ven_001 = %1").arg(id)), "28.55");
    // And the connection goes on.
    EXPECT_EQ(balcao::InsereVendaItem(1, id, item(1, "1", "18.50")), balcao::TResultado::Gravado);
}

TEST_F(VendaBalcao, EstacionarERetomarComDoisCaixas)
{
    banco->executar(QStringLiteral(
        "insert into venda (emp_001, ven_001, ven_024, sit_001, terminal_abertura, ven_029) values "
        "(1, 1, 'B', 0, 'CAIXA-A', 1)"));
    // Parking frees the terminal: the sale is no longer found as its open one, so a new sale can
    // start there.
    ASSERT_TRUE(balcao::Estacionar(1, 1));
    EXPECT_FALSE(balcao::Estacionar(1, 1));  // no longer open
    EXPECT_EQ(balcao::VendaAbertaTerminal(1, QStringLiteral("CAIXA-A")), 0);

    // Which cashier gets there first depends on the threads, so the race is run five times. Each
    // round starts again from the parked sale.
    for (int rodada = 0; rodada < 5; ++rodada) {
        SCOPED_TRACE(rodada);
        banco->executar(QStringLiteral("update venda set sit_001 = 21, terminal_abertura = 'CAIXA-A' where ven_001 = 1"));
        std::atomic<int> venceu{-1};
        std::atomic<int> vitorias{0};
        const int erros = EmTerminais(*banco, 2, QStringLiteral("caixa_retoma"), [&](int n, plat::Conexao& c, Largada&) {
            // The call reports whether this terminal got the sale. Checking the situation and
            // taking the sale must be one step, or both terminals could see it parked and both
            // would win.
            if (balcao::Retomar(1, 1, n == 0 ? QStringLiteral("CAIXA-B") : QStringLiteral("CAIXA-C"), &c)) {
                ++vitorias;
                venceu = n;
            }
        });
        EXPECT_EQ(erros, 0);
        EXPECT_EQ(vitorias.load(), 1);
        // The winner differs from round to round, so the expected owner is worked out from it.
        // With no winner at all the name would mean nothing, but the count of victories has then
        // already failed.
        const QString dono = venceu.load() == 0 ? QStringLiteral("CAIXA-B") : QStringLiteral("CAIXA-C");
        EXPECT_EQ(banco->valor(QStringLiteral("select terminal_abertura from venda where ven_001 = 1")), dono);
        EXPECT_EQ(banco->valor(QStringLiteral("select sit_001 from venda where ven_001 = 1")), QStringLiteral("0"));
        // The resuming terminal continues it; the parking one does not.
        EXPECT_EQ(balcao::VendaAbertaTerminal(1, dono), 1);
        EXPECT_EQ(balcao::VendaAbertaTerminal(1, QStringLiteral("CAIXA-A")), 0);
    }
}

TEST_F(VendaBalcao, DialogoDeVendasEmEspera)
{
    // Three parked sales of company 1 are to be listed, the table sale among them. The open sale 4
    // and company 2's sale 5 must stay out. The blocks below share these rows, so what one block
    // takes is missing from the next.
    banco->executar(QStringLiteral(
        "insert into venda (emp_001, ven_001, ven_024, sit_001, nome_cliente, ven_009) values "
        "(1, 1, 'B', 21, 'ANA', 10.00), (1, 2, 'M', 21, null, 25.50), (1, 3, 'B', 21, 'BIA', 7.00), "
        "(1, 4, 'B', 0, 'ABERTA', 1.00), (2, 5, 'B', 21, 'OUTRA', 1.00)"));
    const QString terminal = NomeComputador();
    {
        // The newest first: confirming at once takes sale 3.
        TfrmPesquisavendabalcao1 f(nullptr);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Pesquisa Vendas Balcão"));
        f.executarFormShow();
        ASSERT_EQ(f.qrPesquisavendabalcao.size(), 3);
        EXPECT_EQ(f.grdVendas->item(1, 2)->text(), QStringLiteral("R$ 25,50"));
        EXPECT_EQ(f.LinhaAtual(), 2);
        testsupport::RespondedorTeste r;
        // The answer is queued before the click, because the question is asked and settled inside
        // btConfirmaClick.
        r.responderProxima(true);
        f.btConfirmaClick();
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Deseja realmente retornar a essa venda?")});
        // Tag tells the caller that a sale was taken, and ven_001 and emp_001 tell which one. A
        // Tag of 0 means the dialog ended without a sale.
        EXPECT_EQ(f.Tag, 1);
        EXPECT_EQ(f.ven_001, 3);
        EXPECT_EQ(f.emp_001, 1);
        EXPECT_EQ(banco->valor(QStringLiteral("select sit_001 || terminal_abertura from venda where ven_001 = 3")),
                  QStringLiteral("0") + terminal);
    }
    {
        // No: nothing changes.
        TfrmPesquisavendabalcao1 f(nullptr);
        f.executarFormShow();
        testsupport::RespondedorTeste r;
        r.responderProxima(false);
        f.btConfirmaClick();
        EXPECT_EQ(f.Tag, 0);
        // Sales 1 and 2 are still waiting; sale 3 was already taken in the block before.
        EXPECT_EQ(contar(QStringLiteral("venda where sit_001 = 21 and emp_001 = 1")), 2);
    }
    {
        // Another cashier takes sale 2 while the question is on the screen.
        TfrmPesquisavendabalcao1 f(nullptr);
        f.executarFormShow();
        // The form loaded its list before this second connection takes the sale, so it goes on
        // showing sale 2 as parked. The conflict can come to light no earlier than at the attempt
        // to take it.
        auto outro = banco->novaConexao(QStringLiteral("outro_caixa"));
        testsupport::RespondedorTeste r;
        r.responderProxima(true);
        r.esperar();
        ASSERT_TRUE(balcao::Retomar(1, 2, QStringLiteral("CAIXA-X"), outro.get()));
        f.btConfirmaClick();
        EXPECT_EQ(r.textos(), (QStringList{QStringLiteral("Deseja realmente retornar a essa venda?"),
                                           QStringLiteral("Esta venda não está mais em espera!")}));
        // The loser gets the notice after its Yes, and no sale is handed to the caller. The row
        // must keep the terminal of the cashier who was first.
        EXPECT_EQ(f.Tag, 0);
        EXPECT_EQ(banco->valor(QStringLiteral("select terminal_abertura from venda where ven_001 = 2")),
                  QStringLiteral("CAIXA-X"));
    }
    {
        // With all sales closed the list is empty, and confirming gives the notice without putting
        // the question first.
        banco->executar(QStringLiteral("update venda set sit_001 = 1"));
        TfrmPesquisavendabalcao1 f(nullptr);
        f.executarFormShow();
        testsupport::RespondedorTeste r;
        r.esperar();
        f.btConfirmaClick();
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não existe vendas a serem fechadas! ")});
        EXPECT_EQ(f.Tag, 0);
    }
}

TEST_F(VendaBalcao, VendaAbertaDoTerminalEASaida)
{
    // Decoys around the expected sale 9: number 12 has a higher key but is closed, 13 belongs to
    // another terminal and 20 to another company. Sale 9 stands before 7 in the insert, so the
    // order of the rows gives no help.
    banco->executar(QStringLiteral(
        "insert into venda (emp_001, ven_001, ven_024, sit_001, terminal_abertura) values "
        "(1, 4, 'P', 0, 'T1'), (1, 9, 'B', 0, 'T1'), (1, 7, 'B', 0, 'T1'), (1, 12, 'B', 1, 'T1'), (1, 13, 'B', 0, 'T2'), "
        "(2, 20, 'B', 0, 'T1')"));
    // The newest open sale of the terminal, whatever its type.
    EXPECT_EQ(balcao::VendaAbertaTerminal(1, QStringLiteral("T1")), 9);
    EXPECT_EQ(balcao::VendaAbertaTerminal(1, QStringLiteral("T9")), 0);
    banco->executar(QStringLiteral("delete from venda where ven_001 = 9"));
    EXPECT_EQ(balcao::VendaAbertaTerminal(1, QStringLiteral("T1")), 7);

    // Leaving deletes only a sale that never had a line.
    EXPECT_TRUE(balcao::ExcluirVendaVazia(1, 7));
    banco->executar(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, sit_001, ite_008, ite_011) "
                                   "values (1, 4, 1, 2, 2, 'N', 'N'), (1, 4, 2, 2, 4, 'S', 'N'), (1, 4, 3, 2, 4, 'N', 'N')"));
    EXPECT_FALSE(balcao::ExcluirVendaVazia(1, 4));
    EXPECT_TRUE(balcao::PossuiItens(1, 4));
    // Sales 4, 12 and 13 remain. Number 9 was deleted by the test and 7 by the call that found it
    // empty.
    EXPECT_EQ(contar(QStringLiteral("venda where emp_001 = 1")), 3);
    // The kitchen marking takes the lines not yet printed.
    balcao::MarcarCozinha(1, 4);
    EXPECT_EQ(v(QStringLiteral("select string_agg(ite_001 || ite_011, ',' order by ite_001) from vendaitem")), "1S,2N,3S");
}

}  // namespace
