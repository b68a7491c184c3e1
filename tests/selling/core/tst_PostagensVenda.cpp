// Money postings and sale cancellation: item discounts and promotions, credit limits, bank and customer
// accounts, cash items on a shared register, their reversal, and the cancellation of a sale with all
// its reversals, the table opened again, and a failure anywhere leaving nothing behind.
#include "Estoque.h"
#include "FixtureNucleo.h"
#include "PostagensVenda.h"
#include "Terminais.h"
#include "Utilitarios.h"
#include "VerificacoesVenda.h"

#include <Abortar.h>

#include <QStringList>
#include <atomic>
#include <vector>

using plat::Decimal;

#include <DecimalTeste.h>

namespace {

using testsupport::D;
using testsupport::EmTerminais;
using testsupport::Largada;

// Checks made through this text also pin the number of decimal places: a total must come out as
// "9.00", not merely as a value equal to 9.
std::string T(const Decimal& d)
{
    return d.paraTexto().toStdString();
}

// The figures show the order of the calculation: the discount is rounded to the cent, the total is
// divided by the quantity and rounded to a unit price, the total is rebuilt from that unit price,
// and the discount takes up the difference. This way the unit price times the quantity agrees with
// the line's total to the cent.
TEST(CalcularDescontoItem, CentavosMeioParaParECorrecaoDoUnitario)
{
    // Figures are kept as text so that D builds exact decimals from them; a double literal such as
    // 10.1 would already carry a binary error before the rounding under test.
    struct Caso {
        const char* preco;
        const char* quantidade;
        const char* acrescimo;
        const char* percentual;
        const char* desconto;
        const char* total;
    };
    // The 33.33% row traced: 3.00 at 33.33% is 0.9999, so 1.00 of discount and 2.00 left; 2.00 / 3
    // rounds to 0.67, which makes the total 2.01 and brings the discount down to 0.99.
    const Caso casos[] = {
        // 1.00 and 8.99; 8.99 / 3 rounds to 3.00, so the total becomes 9.00.
        {"3.33", "3", "0", "10", "0.99", "9.00"},
        // 2.25 and 12.75; 6.375 goes to the even cent 6.38.
        {"7.50", "2", "0", "15", "2.24", "12.76"},
        // Halves of a cent go to the even cent, down and up.
        {"2.50", "1", "0", "5", "0.12", "2.38"},
        {"0.75", "1", "0", "50", "0.38", "0.37"},
        // The addition is discounted too.
        {"10.00", "1", "2.00", "50", "6.00", "6.00"},
        // The correction the other way: 8.98 / 3 = 2.99, so 8.97 and one cent more of discount.
        {"3.33", "3", "0", "10.1", "1.02", "8.97"},
        {"1.00", "3", "0", "33.33", "0.99", "2.01"},
        {"3.33", "3", "0", "0", "0.00", "9.99"},
        {"5.00", "2", "0", "100", "10.00", "0.00"},
        // Weighed quantities: the figures stay in cents.
        {"39.90", "0.250", "0", "10", "1.00", "8.98"},
        {"3.33", "1.5", "0", "0", "0.00", "5.00"},
        {"12.99", "0.333", "0", "15", "0.65", "3.68"},
        // No quantity: no correction and no division by zero.
        {"5.00", "0", "0", "10", "0.00", "0.00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.preco) + " x " + c.quantidade + " + " + c.acrescimo + " at " + c.percentual + "%");
        const DescontoItem r = CalcularDescontoItem(D(c.preco), D(c.quantidade), D(c.acrescimo), D(c.percentual));
        EXPECT_EQ(T(r.desconto), c.desconto);
        EXPECT_EQ(T(r.total), c.total);
        // Nothing is lost between the gross value and the two figures, but the cent of rounding.
        const Decimal bruto = D(c.preco) * D(c.quantidade) + D(c.acrescimo);
        // The bounds are inclusive because weighed quantities reach them exactly. For 3.33 x 1.5
        // the gross value is 4.995 and the total 5.00, a difference of -0.005. With whole
        // quantities the gross value is already in cents and the difference is zero.
        EXPECT_LE(bruto - r.desconto - r.total, D("0.005"));
        EXPECT_GE(bruto - r.desconto - r.total, D("-0.005"));
    }
}

// Shared ground for the tests below: two companies, two users, stock sectors and cash registers,
// plus helpers that build a complete sale, read the database back as text and stand in for the
// justification window. Only the basic rows come from SetUp; a test that needs the sale calls
// venderFixture itself.
class Postagens : public TesteNucleo {
protected:
    // Numbers are repeated across the companies on purpose of the checks: sector 1 and register 1
    // exist in both, so a statement that left out the company would touch a second row and show up
    // in a count or a balance. In caixa, id_situacao 4 is an open register and 1 a closed one.
    void SetUp() override
    {
        TesteNucleo::SetUp();
        inserirEmpresa(1, QStringLiteral("EMPRESA UM"));
        inserirEmpresa(2, QStringLiteral("EMPRESA DOIS"));
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("c1"));
        inserirUsuario(2, QStringLiteral("GERENTE"), QStringLiteral("g2"));
        banco->executar(QStringLiteral("update usuarios set b_acesso_venda_mesa = true where usu_001 = 1"));
        entrarComoCaixa();
        banco->executar(QStringLiteral(
            "insert into setor_estoque (id_setor, id_empresa, descricao) values "
            "(1, 1, 'GERAL'), (2, 1, 'COZINHA'), (3, 1, 'BAR'), (1, 2, 'GERAL');"
            "insert into caixa (id_empresa, id_caixa, id_situacao, terminal) values "
            "(1, 1, 4, 'T1'), (1, 2, 1, 'T1'), (2, 1, 4, 'T9');"));
    }

    // The hook lives outside the fixture object, so a test's answer left installed would go on
    // replying in whatever test runs next. It is put back before the base class tears down its own
    // part.
    void TearDown() override
    {
        DefinirPedidoJustificativa(m_justificativa);
        TesteNucleo::TearDown();
    }

    std::string v(const QString& sql) { return banco->valor(sql).toStdString(); }
    // The argument is pasted right after "from", so it may carry a where clause, a join or a whole
    // subquery with its alias, as the tests further down do.
    int contar(const QString& deOnde) { return banco->valor(QStringLiteral("select count(*) from ") + deOnde).toInt(); }

    // Every row of the tables a sale touches, as text.
    QString retrato()
    {
        // Tables whose rows must be identical before and after a refused or failed cancellation. A
        // table newly written by the cancellation has to be added here, or a leftover in it would
        // go unnoticed. Rows are sorted by their own text because the database promises no order,
        // and an empty table yields an empty text instead of null.
        static const char* const tabelas[] = {
            "venda", "vendaitem", "vendaitemopcional", "encerravenda", "creceber", "creceber_parcela", "caixaitem",
            "movimentoestoque", "movimento_estoque_composicao", "setor_estoque_material", "setor_estoque_composicao",
            "movimentocontacliente", "clientes", "mesa"};
        QStringList r;
        for (const char* t : tabelas)
            r << QString::fromLatin1(t) + QStringLiteral(": ")
                    + banco->valor(QStringLiteral("select coalesce(string_agg(t::text, ' | ' order by t::text), '') "
                                                  "from %1 t")
                                       .arg(QString::fromLatin1(t)));
        return r.join(QLatin1Char('\n'));
    }

    // Writes each balance as id:sector:quantity, products first and ingredients after the slash,
    // for example "10:2:8.000 / 1:2:4.700". Both tables need at least one row: string_agg over
    // none is null, and joining null with || makes the whole text null.
    std::string saldos()
    {
        return v(QStringLiteral(
            "select (select string_agg(concat_ws(':', id_material, id_setor, quantidade), ' ' order by id_material, "
            "id_setor) from setor_estoque_material) || ' / ' || (select string_agg(concat_ws(':', id_composicao, "
            "id_setor, quantidade), ' ' order by id_composicao, id_setor) from setor_estoque_composicao)"));
    }

    // Posts the stock of the fixture sale's lines as its closing did: each product from its own sector,
    // the pizza broken down into its ingredients.
    void baixarEstoque(int venda)
    {
        // The sale number is a parameter because the reopened table is closed a second time under
        // sale 6. Each call takes 2 pizzas and 4 sodas, and with the pizzas go 2 x 0.150 = 0.300
        // of flour and 2 eggs.
        const QString nota = QStringLiteral("VENDA %1").arg(venda);
        MovimentarEstoque(10, QStringLiteral("S"), nota, D("2"), 1, venda, 1, QStringLiteral("M"), true, 0, Decimal(),
                          D("30.00"), QDateTime(), false, 2, 0);
        MovimentarEstoque(11, QStringLiteral("S"), nota, D("4"), 1, venda, 2, QStringLiteral("M"), false, 0, Decimal(),
                          D("10.00"), QDateTime(), false, 3, 0);
    }

    // Sale 5 at table 12 ("MESA 4"): a pizza and four sodas, 100.00 paid with 30.00 cash and 20.00 card
    // into the open register 1, 10.00 earlier into the closed register 2, and 50.00 on the customer's
    // account; and sale 3, a counter sale nobody touches.
    void venderFixture()
    {
        // The rows have to exist before the postings that follow, which update balances already in
        // place. Sale 3 deliberately shares the soda, the register and the customer's receivables
        // with sale 5, so a reversal that did not filter by sale would be caught. The item in
        // closed register 2 is inserted directly, since LancarItemCaixa refuses a register that is
        // not open.
        banco->executar(QStringLiteral(
            "insert into materiais (emp_001, mat_001, mat_003, mat_008, id_setor, sit_001) values "
            "(1, 10, 'PIZZA', 30.00, 2, 4), (1, 11, 'REFRIGERANTE', 10.00, 3, 4);"
            "insert into composicao (id_empresa, id_composicao, descricao, id_setor, id_situacao) values "
            "(1, 1, 'FARINHA', 2, 4), (1, 2, 'OVO', 2, 4);"
            "insert into materiais_composicao (id_material, id_empresa, quantidade, id_composicao) values "
            "(10, 1, 0.150, 1), (10, 1, 1, 2);"
            "insert into setor_estoque_material (id_material, id_setor, id_empresa, quantidade) values "
            "(10, 2, 1, 10.000), (11, 3, 1, 24.000);"
            "insert into setor_estoque_composicao (id_composicao, id_setor, id_empresa, quantidade) values "
            "(1, 2, 1, 5.000), (2, 2, 1, 30.000);"
            "insert into mesa (emp_001, mes_001, mes_002, mes_003, sit_001, nome_reserva, telefone_reserva, "
            "data_reserva, hora_reserva) values (1, 12, 'MESA 4', 4, 19, 'JOÃO', '11 99999-0000', current_date, "
            "'20:00');"
            "insert into clientes (emp_001, cli_001, cli_002, saldo_atual, limite_credito, b_limite_fiado, sit_001) "
            "values (1, 3, 'CLIENTE TRÊS', 0, 500, true, 4);"
            "insert into venda (emp_001, ven_001, ven_024, ven_025, sit_001, ven_027, ven_029, ven_009, cli_001) "
            "values (1, 5, 'M', 12, 1, 'MESA 4', 5, 100.00, 3), (1, 3, 'B', null, 1, 'BALCÃO', 3, 8.00, 0);"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) values "
            "(1, 5, 1, 10, 2, 30.00, 60.00, 4), (1, 5, 2, 11, 4, 10.00, 40.00, 4), (1, 3, 1, 11, 1, 8.00, 8.00, 4);"
            "insert into vendaitemopcional (id_empresa, id_venda, id_vendaitem, id_opcional) values (1, 5, 1, 7);"
            "insert into encerravenda (emp_001, enc_001, ven_001, sit_001) values (1, 1, 5, 1), (1, 2, 3, 1);"
            "insert into caixaitem (id_empresa, id_caixa, item, tipo_movimento, classificacao, valor, id_venda) "
            "values (1, 2, 1, 'E', 'V', 10.00, 5);"));
        baixarEstoque(5);
        // One more soda leaves for sale 3. The stock after both sales is therefore 24 - 4 - 1 =
        // 19, and cancelling sale 5 must bring it to 23, not back to 24.
        MovimentarEstoque(11, QStringLiteral("S"), QStringLiteral("VENDA 3"), D("1"), 1, 3, 1, QStringLiteral("M"),
                          false, 0, Decimal(), Decimal(), QDateTime(), false, 3, 0);
        // The returned numbers are checked here because the cancellation tests rely on them: sale
        // 5 holds items 2 and 3 of register 1, and their reversals quote those numbers in the
        // note.
        EXPECT_EQ(LancarItemCaixa(1, 1, QStringLiteral("E"), 0, 0, QStringLiteral("S"), false, 0, 0, 0,
                                  QStringLiteral("ABERTURA"), D("100.00")),
                  1);
        EXPECT_EQ(LancarItemCaixa(1, 1, QStringLiteral("E"), 0, 0, QStringLiteral("V"), false, 1, 1, 5, QString(),
                                  D("30.00")),
                  2);
        EXPECT_EQ(LancarItemCaixa(1, 2, QStringLiteral("E"), 0, 0, QStringLiteral("V"), false, 2, 1, 5,
                                  QStringLiteral("AUT 123456"), D("20.00")),
                  3);
        EXPECT_EQ(LancarItemCaixa(1, 1, QStringLiteral("E"), 0, 0, QStringLiteral("V"), false, 1, 2, 3, QString(),
                                  D("8.00")),
                  4);
        // Leaves the customer at -50.00 and, because the receivable flag is on, creates the
        // receivable of sale 5 that the installments below look up.
        MovimentarContaCliente(1, 3, 1, D("50.00"), QStringLiteral("S"), QString(), QDateTime::currentDateTime(), 5,
                               true, 0, false);
        // Must come after the account posting: the installments find their receivable by the
        // sale's number, and before it the select would return nothing and insert nothing.
        // Installment 1 is already settled (7) and installment 2 still open (4), so a cancellation
        // has one to keep and one to cancel.
        banco->executar(QStringLiteral(
            "insert into creceber_parcela (id_creceber, id_empresa, parcela, valor, id_situacao) "
            "select id_creceber, 1, 1, 20.00, 7 from creceber where id_venda = 5 union all "
            "select id_creceber, 1, 2, 30.00, 4 from creceber where id_venda = 5;"
            "insert into creceber (id_empresa, id_cliente, id_venda, valor, id_situacao) values (1, 3, 3, 8.00, 4)"));
    }

    // The fixture sale again, from nothing.
    void refazerFixture()
    {
        // Lets a test run several cases on the same sale. Emptying caixaitem matters for more than
        // tidiness: numbering continues from the register's largest item, and venderFixture
        // expects items 1 to 4 again. The right to tables is restored too, since one case takes it
        // away. Companies, sectors and registers from SetUp stay.
        banco->executar(QStringLiteral(
            "delete from vendaitemopcional; delete from vendaitem; delete from venda; delete from encerravenda; "
            "delete from creceber_parcela; delete from creceber; delete from caixaitem; delete from movimentoestoque; "
            "delete from movimento_estoque_composicao; delete from setor_estoque_material; "
            "delete from setor_estoque_composicao; delete from movimentocontacliente; delete from clientes; "
            "delete from mesa; delete from materiais_composicao; delete from composicao; delete from materiais; "
            "update usuarios set b_acesso_venda_mesa = true where usu_001 = 1"));
        venderFixture();
    }

    // The justification the shell's window would be asked for, and the answer typed in it (empty:
    // the window cancelled). A plain function stands for the window: the hook takes no state.
    struct PedidoFeito {
        QString janela, titulo, corpo;
    };
    // Static because the hook is a plain function and cannot reach a fixture object. The values
    // therefore outlive each test, and responderJustificativaCom clears them before each use.
    static inline std::vector<PedidoFeito> s_pedidos;
    static inline QString s_resposta;
    // Records the request, so a test can check how many times and with which texts it was asked,
    // and returns the prepared answer at once.
    static QString responderJustificativa(const QString& janela, const QString& titulo, const QString& corpo)
    {
        s_pedidos.push_back({janela, titulo, corpo});
        return s_resposta;
    }
    // Sets the next answer and forgets the requests made so far, so a count of 1 afterwards refers
    // to this answer alone.
    void responderJustificativaCom(const QString& resposta)
    {
        s_pedidos.clear();
        s_resposta = resposta;
        const SolicitacaoJustificativa anterior = DefinirPedidoJustificativa(&responderJustificativa);
        // When called again in the same test, the hook being replaced is the fixture's own. Saving
        // that one would make TearDown reinstall the test's answer instead of the hook that was
        // there at the start.
        if (anterior != &responderJustificativa)
            m_justificativa = anterior;
    }

private:
    // Hook that was in place before the first replacement; TearDown hands it back.
    SolicitacaoJustificativa m_justificativa = nullptr;
};

// ---- Promotions, credit, accounts ----

TEST_F(Postagens, PromocaoPeloDiaDoServidorEPeloTipoDeVenda)
{
    // Product 20 exists in both companies, which lets the promotion of company 2 further down
    // match everything but the company.
    banco->executar(QStringLiteral(
        "insert into materiais (emp_001, mat_001, mat_003, sit_001) values (1, 20, 'A', 4), (1, 21, 'B', 4), "
        "(2, 20, 'A', 4)"));
    // One promotion per weekday for category 7 (10 + ISO weekday %), every sale type.
    const char* const dias[] = {"dia_seg", "dia_ter", "dia_qua", "dia_qui", "dia_sex", "dia_sab", "dia_dom"};
    // The names run from Monday to Sunday, the order of the ISO weekday, so promotion d applies on
    // weekday d and gives 10 + d percent. On a Wednesday (3) only promotion 3 matches and the
    // answer is 13.00, so the percentage alone tells which day was used.
    for (int d = 1; d <= 7; ++d)
        banco->executar(QStringLiteral(
                            "insert into promocao (id_empresa, id_promocao, desconto, id_categoria, id_produto, "
                            "dia_seg, dia_ter, dia_qua, dia_qui, dia_sex, dia_sab, dia_dom, tipo_mesa, tipo_comanda, "
                            "tipo_balcao, tipo_pdv, tipo_delivery, id_situacao) values (1, %1, %2, 7, 20, false, "
                            "false, false, false, false, false, false, true, true, true, true, true, 4); "
                            "update promocao set %3 = true where id_promocao = %1")
                            .arg(d)
                            .arg(10 + d)
                            .arg(QString::fromLatin1(dias[d - 1])));
    // One promotion per sale type for category 8, every day.
    const char* const tipos[] = {"tipo_mesa", "tipo_comanda", "tipo_delivery", "tipo_balcao", "tipo_pdv"};
    // Promotions 11 to 15 give 21 to 25 percent, in the order of the names: table 21, up to the
    // point of sale with 25. As each has a single sale type marked, the percentage identifies the
    // type that was matched.
    for (int t = 0; t < 5; ++t)
        banco->executar(QStringLiteral(
                            "insert into promocao (id_empresa, id_promocao, desconto, id_categoria, id_produto, "
                            "dia_seg, dia_ter, dia_qua, dia_qui, dia_sex, dia_sab, dia_dom, tipo_mesa, tipo_comanda, "
                            "tipo_balcao, tipo_pdv, tipo_delivery, id_situacao) values (1, %1, %2, 8, 20, true, true, "
                            "true, true, true, true, true, false, false, false, false, false, 4); "
                            "update promocao set %3 = true where id_promocao = %1")
                            .arg(11 + t)
                            .arg(21 + t)
                            .arg(QString::fromLatin1(tipos[t])));
    // Twelve values: the seven weekdays followed by the five sale types, in the column order of
    // the insert below.
    const QString todos = QStringLiteral("true, true, true, true, true, true, true, true, true, true, true, true");
    // These rows each fail or tie on one condition. Promotions 39, 40 and 41 share product 21: 39
    // comes first by id but is inactive, so 40 must win over 41. Promotion 50 has null weekdays,
    // which must count as not marked.
    banco->executar(QStringLiteral(
        "insert into promocao (id_empresa, id_promocao, desconto, id_categoria, id_produto, dia_seg, dia_ter, "
        "dia_qua, dia_qui, dia_sex, dia_sab, dia_dom, tipo_mesa, tipo_comanda, tipo_balcao, tipo_pdv, "
        "tipo_delivery, id_situacao) values "
        "(1, 30, 9.00, 9, 20, %1, 3),"      // inactive
        "(2, 31, 9.50, 9, 20, %1, 4),"      // another company's
        "(1, 39, 4.00, 99, 21, %1, 3),"     // inactive, before the product's active ones
        "(1, 40, 5.00, 99, 21, %1, 4),"     // by product, the first by id
        "(1, 41, 6.00, 99, 21, %1, 4),"
        "(1, 50, 7.00, 10, 20, null, null, null, null, null, null, null, true, true, true, true, true, 4)")
                        .arg(todos));

    struct PorTipo {
        const char* tipo;
        const char* percentual;
    };
    // The type is matched without regard to case, and a letter that is not one of the known types,
    // or none at all, falls to the point of sale promotion with 25.00.
    const PorTipo porTipo[] = {{"M", "21.00"}, {"m", "21.00"}, {"C", "22.00"}, {"D", "23.00"},
                               {"B", "24.00"}, {"P", "25.00"}, {"X", "25.00"}, {"", "25.00"}};
    // Far apart time zones of the session give the server's date two different weekdays.
    for (const char* zona : {"Etc/GMT-14", "Etc/GMT+12"}) {
        // In these zone names the sign is reversed: Etc/GMT-14 is 14 hours ahead of UTC and
        // Etc/GMT+12 is 12 hours behind. They are 26 hours apart, so at any moment their dates
        // differ by one or two days and the weekdays cannot coincide. A weekday taken from the
        // client's clock would fail in at least one of them.
        SCOPED_TRACE(zona);
        banco->executar(QStringLiteral("set time zone '%1'").arg(QString::fromLatin1(zona)));
        Decimal p;
        int dia = 0;
        // The weekday is read before and after the search, and the result is only used when both
        // agree; otherwise midnight may have passed in between and the expected percentage would
        // be uncertain.
        for (int tentativa = 0; tentativa < 3; ++tentativa) {  // a day turning over between the reads
            dia = banco->valor(QStringLiteral("select extract(isodow from localtimestamp)::int")).toInt();
            ASSERT_TRUE(BuscarDescontoPromocao(QStringLiteral("P"), 7, 0, p));
            if (dia == banco->valor(QStringLiteral("select extract(isodow from localtimestamp)::int")).toInt())
                break;
        }
        // Compared as a number, since the expected value is computed from the weekday: 10 + 5 = 15
        // on a Friday.
        EXPECT_EQ(p, Decimal(10 + dia)) << "weekday " << dia;

        for (const PorTipo& t : porTipo) {
            SCOPED_TRACE(t.tipo);
            Decimal pt;
            ASSERT_TRUE(BuscarDescontoPromocao(QString::fromLatin1(t.tipo), 8, 0, pt));
            EXPECT_EQ(T(pt), t.percentual);
        }
    }

    struct Caso {
        const char* nome;
        int categoria;
        int produto;
        bool achou;
        const char* percentual;
    };
    // The search works with either key alone, the other being 0. Where nothing matches, the
    // expected percentage is the one the variable held before the call.
    const Caso casos[] = {
        {"pelo produto, a primeira ativa", 0, 21, true, "5.00"},
        {"pela categoria", 99, 0, true, "5.00"},
        {"inativa e de outra empresa", 9, 0, false, "77.00"},
        {"dias sem marcação", 10, 0, false, "77.00"},
        {"nenhuma", 1234, 4321, false, "77.00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A value no promotion has, so an output overwritten by a failed search cannot pass for an
        // untouched one.
        Decimal p = D("77.00");
        EXPECT_EQ(BuscarDescontoPromocao(QStringLiteral("M"), c.categoria, c.produto, p), c.achou);
        EXPECT_EQ(T(p), c.percentual);
    }
}

TEST_F(Postagens, LimiteDeCredito)
{
    // Customer 2 has the same figures as customer 1 and differs only in b_limite_fiado, which
    // isolates the effect of that flag. Customer 3 has null for both figures, and both must be
    // read as zero.
    banco->executar(QStringLiteral(
        "insert into clientes (emp_001, cli_001, saldo_atual, limite_credito, b_limite_fiado) values "
        "(1, 1, -80.00, 100.00, true), (1, 2, -80.00, 100.00, false), (1, 3, null, null, true), "
        "(1, 4, 50.00, 0, true), (2, 5, 0, 1000, true)"));
    struct Caso {
        int cliente;
        int empresa;
        const char* valor;
        bool resultado;
        const char* saldo;
        const char* limite;
    };
    // The balance and limit are reported even when the answer is no, as in the first row, so the
    // caller can show them. A customer not found in the given company is refused and nothing is
    // reported.
    const Caso casos[] = {
        {1, 1, "30.00", false, "-80.00", "100.00"},
        {1, 1, "20.00", true, "-80.00", "100.00"},   // exactly at the limit
        {1, 1, "20.01", false, "-80.00", "100.00"},
        {2, 1, "5000.00", true, "-80.00", "100.00"},  // no credit limit kept
        {3, 1, "0.00", true, "0.00", "0.00"},
        {3, 1, "0.01", false, "0.00", "0.00"},
        {4, 1, "50.00", true, "50.00", "0.00"},  // its own credit
        {4, 1, "50.01", false, "50.00", "0.00"},
        {5, 1, "1.00", false, "9.99", "8.88"},  // another company's customer: outputs untouched
        {99, 1, "1.00", false, "9.99", "8.88"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.cliente) + " " + c.valor);
        // Starting values that no customer has, and different from each other, so that both an
        // unwanted write and a swap of the two outputs would be noticed.
        Decimal saldo = D("9.99"), limite = D("8.88");
        EXPECT_EQ(VerificarLimiteCredito(saldo, limite, c.cliente, c.empresa, D(c.valor)), c.resultado);
        EXPECT_EQ(saldo, D(c.saldo));
        EXPECT_EQ(limite, D(c.limite));
    }
}

// Only type E adds to the balance; anything else subtracts. 100.00 + 40.50 - 10.25 - 1.00 gives
// 129.25, where the last 1.00 has the unknown type X.
TEST_F(Postagens, ContaCorrente)
{
    // The same account number exists in both companies with the same balance, so an update without
    // the company would change the second one as well.
    banco->executar(QStringLiteral(
        "insert into banco (id_banco, cod_banco, banco_descricao) values (1, 1, '001 - BANCO');"
        "insert into contacorrente (id_empresa, id_contacorrente, id_banco, saldo) values (1, 1, 1, 100.00), "
        "(2, 1, 1, 100.00)"));
    // A fixed moment in the past shows that the posting stores the date it is given and not the
    // current time.
    const QDateTime quando(QDate(2024, 5, 6), QTime(10, 11, 12));
    MovimentarContaCorrente(1, 1, 2, D("40.50"), QStringLiteral("e"), QStringLiteral("DEPÓSITO"), quando, 0, 9);
    MovimentarContaCorrente(1, 1, 2, D("10.25"), QStringLiteral("S"), QStringLiteral("PAGAMENTO"), quando, 4, 0);
    MovimentarContaCorrente(1, 1, 2, D("1.00"), QStringLiteral("X"), QStringLiteral("OUTRO"), quando, 0, 0);
    EXPECT_EQ(v(QStringLiteral("select saldo from contacorrente where id_empresa = 1")), "129.25");
    EXPECT_EQ(v(QStringLiteral("select saldo from contacorrente where id_empresa = 2")), "100.00");
    // The type is stored in upper case even when given as "e", an unknown type is stored as it
    // came, and the links given as 0 are stored as null, which appears here as -1.
    EXPECT_EQ(v(QStringLiteral(
                  "select string_agg(concat_ws('|', id_empresa, id_contacorrente, coalesce(id_cpagar, -1), "
                  "coalesce(id_creceber, -1), valor, tipo_movimento, id_usuario, observacao, "
                  "to_char(data, 'DD/MM/YYYY HH24:MI:SS')), ';' order by id_movimento) from movimentocontacorrente")),
              "1|1|-1|9|40.50|E|2|DEPÓSITO|06/05/2024 10:11:12;1|1|4|-1|10.25|S|2|PAGAMENTO|06/05/2024 10:11:12;"
              "1|1|-1|-1|1.00|X|2|OUTRO|06/05/2024 10:11:12");
}

TEST_F(Postagens, ContaDoClienteComRecebivel)
{
    // The balance of customer 3 starts as null to show that a first debit counts from zero. Sale 8
    // has 108 as its ven_029 and a total of 75.40, different from the amount put on account, so
    // each column of the receivable can be traced to its source. The two receivables already there
    // are settled (7) and cancelled by user 9 (2).
    banco->executar(QStringLiteral(
        "insert into clientes (emp_001, cli_001, saldo_atual) values (1, 3, null), (2, 3, 0);"
        "insert into venda (emp_001, ven_001, ven_029, ven_009, sit_001) values (1, 8, 108, 75.40, 1);"
        "insert into creceber (id_empresa, id_venda, valor, id_situacao, id_usuario_cancelamento) values "
        "(1, 8, 5.00, 7, null), (1, 8, 6.00, 2, 9)"));
    const QDateTime quando(QDate(2024, 5, 6), QTime(10, 11, 12));

    // A debit on account raises a receivable due at once, with the sale's number and total.
    MovimentarContaCliente(1, 3, 2, D("60.00"), QStringLiteral("s"), QStringLiteral("FIADO"), quando, 8, true, 4,
                           false);
    EXPECT_EQ(v(QStringLiteral("select saldo_atual from clientes where emp_001 = 1 and cli_001 = 3")), "-60.00");
    EXPECT_EQ(v(QStringLiteral("select saldo_atual from clientes where emp_001 = 2")), "0.00");
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', id_empresa, id_cliente, id_usuario, valor, tipo_movimento, "
                               "observacao, to_char(data, 'DD/MM/YYYY HH24:MI:SS'), id_venda, lancamento_manual) "
                               "from movimentocontacliente")),
              "1|3|2|60.00|S|FIADO|06/05/2024 10:11:12|8|f");
    // The receivable carries 60.00 as its own value and 75.40 as the value of the sale. It falls
    // due on the server's current date although the movement itself is dated 2024.
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', id_empresa, id_cliente, id_conta, id_usuario, id_venda, nota, "
                               "descricao, valor_nota, valor, valor_pago, id_situacao, data_vencimento = current_date, "
                               "data is not null) from creceber where id_situacao = 4")),
              "1|3|4|2|8|108|Venda 108|75.40|60.00|0.00|4|t|t");

    // Without a sale: no number, no description, no sale total.
    MovimentarContaCliente(1, 3, 2, D("1.00"), QStringLiteral("S"), QString(), quando, 0, true, 0, true);
    // The two bars side by side matter: concat_ws skips nulls, so the empty field proves that the
    // description is stored as an empty text and not as null.
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', coalesce(id_venda, -1), coalesce(nota, -1), descricao, "
                               "coalesce(valor_nota, -1), coalesce(id_conta, -1), valor) from creceber "
                               "where id_venda is null")),
              "-1|-1||-1|-1|1.00");
    // The flag reads "true" here and "f" in the check further up because || converts a boolean to
    // its full word, while concat_ws writes the single letter.
    EXPECT_EQ(v(QStringLiteral("select coalesce(id_venda, -1) || '|' || lancamento_manual from movimentocontacliente "
                               "where valor = 1.00")),
              "-1|true");

    // Without the receivable flag, only the account moves.
    MovimentarContaCliente(1, 3, 2, D("0.50"), QStringLiteral("S"), QString(), quando, 8, false, 0, false);
    // Two receivables inserted at the start plus the ones of 60.00 and 1.00; the posting of 0.50
    // must not add a fifth.
    EXPECT_EQ(contar(QStringLiteral("creceber")), 4);

    // A credit with the flag cancels the sale's open receivables; the settled one and the one cancelled
    // before stay as they were.
    MovimentarContaCliente(1, 3, 5, D("60.00"), QStringLiteral("E"), QStringLiteral("ESTORNO"), quando, 8, true, 0,
                           false);
    EXPECT_EQ(v(QStringLiteral("select string_agg(concat_ws('|', valor, id_situacao, coalesce(id_usuario_cancelamento, "
                               "-1), data_cancelamento is not null), ';' order by valor) from creceber "
                               "where id_venda = 8")),
              "5.00|7|-1|f;6.00|2|9|f;60.00|2|5|t");
    // The receivable without a sale belongs to the same customer and is open, yet it stays: the
    // credit cancels by sale, not by customer.
    EXPECT_EQ(v(QStringLiteral("select id_situacao from creceber where id_venda is null")), "4");
    // From zero: -60.00 - 1.00 - 0.50 + 60.00 = -1.50. The posting without a receivable counts in
    // the balance all the same.
    EXPECT_EQ(v(QStringLiteral("select saldo_atual from clientes where emp_001 = 1 and cli_001 = 3")), "-1.50");
}

TEST_F(Postagens, RotinasPequenasDaVenda)
{
    // PreFecharVenda takes no user as argument; it records the one held in Projeto, which is why
    // user 2 is expected below.
    Projeto.iUsuario = 2;
    banco->executar(QStringLiteral(
        "insert into venda (emp_001, ven_001, sit_001) values (1, 1, 8), (1, 2, 8), (2, 1, 8);"
        "insert into vendaitem (emp_001, ven_001, ite_001, ite_005, sit_001) values "
        "(1, 1, 1, 10.50, 4), (1, 1, 2, 4.25, 4), (1, 1, 3, 99.00, 2), (1, 2, 1, -3.00, 4), (2, 1, 1, 50.00, 4);"
        "insert into creceber (id_empresa, id_venda, id_situacao) values (1, 1, 2), (2, 2, 4)"));
    // 10.50 + 4.25; the line of 99.00 is cancelled (2) and left out, and so is the line of company
    // 2, whose sale has the same number.
    EXPECT_EQ(TotalItensVenda(1), D("14.75"));
    EXPECT_EQ(TotalItensVenda(2), Decimal(0));  // not above 0
    // A sale that does not exist gives zero rather than an error.
    EXPECT_EQ(TotalItensVenda(3), Decimal(0));
    EXPECT_TRUE(VendaPossuiRecebimentos(1));    // a cancelled one counts
    EXPECT_FALSE(VendaPossuiRecebimentos(2));   // another company's

    PreFecharVenda(1);
    // Only sale 1 of company 1 changes. A missing date is replaced by the epoch, which lies
    // decades away and so gives "f"; the ten minutes of tolerance absorb the time the test itself
    // takes.
    EXPECT_EQ(v(QStringLiteral("select string_agg(concat_ws('|', emp_001, ven_001, sit_001, coalesce(usu_001_2, -1), "
                               "abs(extract(epoch from coalesce(dat_001_2, 'epoch') - localtimestamp)) < 600), ';' "
                               "order by emp_001, ven_001) from venda")),
              "1|1|21|2|t;1|2|8|-1|f;2|1|8|-1|f");
}

// ---- Cash items ----

TEST_F(Postagens, ItemDeCaixaGravaOQueRecebeENumeraPorCaixa)
{
    // The order of the arguments is easy to get wrong: the first two numbers after the type are
    // the receivable (7) and then the payable (8), as the stored row below shows with id_cpagar 8
    // and id_creceber 7.
    EXPECT_EQ(LancarItemCaixa(1, 3, QStringLiteral("e"), 7, 8, QStringLiteral("V"), true, 2, 9, 5,
                              QStringLiteral("AUT 1"), D("12.34")),
              1);
    EXPECT_EQ(LancarItemCaixa(1, 0, QStringLiteral("s"), 0, 0, QStringLiteral("R"), false, 0, 0, 0, QString(),
                              D("5.00")),
              2);
    // Each register and company counts its own items; a closed register takes none.
    banco->executar(QStringLiteral("insert into caixaitem (id_empresa, id_caixa, item, valor) values (1, 2, 40, 1)"));
    EXPECT_THROW(LancarItemCaixa(2, 0, QStringLiteral("E"), 0, 0, QStringLiteral("C"), false, 0, 0, 0, QString(),
                                 D("1.00")),
                 ECaixaNaoAberto);
    banco->executar(QStringLiteral("update caixa set id_situacao = 4 where id_empresa = 1 and id_caixa = 2"));
    // The number follows the largest existing item, 40, and not the count of items, which is 1.
    // Counting would give a number already taken as soon as there is a gap.
    EXPECT_EQ(LancarItemCaixa(2, 0, QStringLiteral("E"), 0, 0, QStringLiteral("C"), false, 0, 0, 0, QString(),
                              D("1.00")),
              41);
    // The company is not an argument but is taken from Projeto. Register 1 of company 2 has no
    // items yet, so its numbering starts at 1 even though register 1 of company 1 already holds
    // two.
    Projeto.iEmp = 2;
    EXPECT_EQ(LancarItemCaixa(1, 0, QStringLiteral("E"), 0, 0, QStringLiteral("S"), false, 0, 0, 0, QString(),
                              D("1.00")),
              1);
    Projeto.iEmp = 1;
    // Keys given as 0 are stored as null, shown as -1, so no item points to a record numbered
    // zero. A missing note, on the other hand, is stored as an empty text, and the types come out
    // in upper case.
    EXPECT_EQ(v(QStringLiteral(
                  "select string_agg(concat_ws('|', item, tipo_movimento, classificacao, valor, observacao, "
                  "coalesce(id_formapgto, -1), coalesce(id_venda, -1), coalesce(item_encerravenda, -1), "
                  "coalesce(id_encerravenda, -1), antecipado, coalesce(id_cpagar, -1), coalesce(id_creceber, -1), "
                  "abs(extract(epoch from data - localtimestamp)) < 600, hora is not null), ';' order by item) "
                  "from caixaitem where id_empresa = 1 and id_caixa = 1")),
              "1|E|V|12.34|AUT 1|3|5|2|9|t|8|7|t|t;2|S|R|5.00||-1|-1|-1|-1|f|-1|-1|t|t");
    // Register 0 means that none was chosen, and a single item cannot be posted without one.
    EXPECT_THROW(LancarItemCaixa(0, 0, QStringLiteral("E"), 0, 0, QStringLiteral("C"), false, 0, 0, 0, QString(),
                                 D("1.00")),
                 plat::Erro);
}

// Several items at once: numbered one after the other after the register's largest, each with what it
// was given (a note with quotes and backslashes, keys of 0 as none); a closed register takes none of
// them; an empty list asks for nothing, not even a register.
TEST_F(Postagens, ItensDeCaixaDeUmaVezNumeradosEmSequencia)
{
    banco->executar(QStringLiteral("insert into caixaitem (id_empresa, id_caixa, item, valor) values (1, 1, 7, 1)"));
    // Quotes, backslashes, braces, commas and the bare word NULL all have a meaning inside a
    // PostgreSQL array literal. Each must reach the table as ordinary text, and in particular the
    // note "NULL" must not become a null.
    const QList<LancamentoCaixa> itens = {
        {3, QStringLiteral("e"), 7, 8, QStringLiteral("V"), true, 2, 9, 5, QStringLiteral("AUT \"1\" \\ {x,y}"), D("12.34"), 1},
        {0, QStringLiteral("S"), 0, 0, QStringLiteral("R"), false, 0, 0, 0, QString(), D("5.00"), 0},
        {1, QStringLiteral("E"), 0, 0, QStringLiteral("V"), false, 1, 9, 5, QStringLiteral("NULL"), D("0.10"), 0},
    };
    // The numbers come back in the order of the list, so a caller can pair each one with the item
    // it asked for. Item 7 is already there, hence 8, 9 and 10.
    EXPECT_EQ(LancarItensCaixa(1, itens), (QList<int>{8, 9, 10}));
    EXPECT_EQ(v(QStringLiteral(
                  "select string_agg(concat_ws('|', item, tipo_movimento, classificacao, valor, observacao, "
                  "coalesce(id_formapgto, -1), coalesce(id_venda, -1), coalesce(item_encerravenda, -1), "
                  "coalesce(id_encerravenda, -1), antecipado, coalesce(id_cpagar, -1), coalesce(id_creceber, -1), "
                  "coalesce(id_usuario, -1), observacao is null), ';' order by item) "
                  "from caixaitem where id_empresa = 1 and id_caixa = 1 and item > 7")),
              "8|E|V|12.34|AUT \"1\" \\ {x,y}|3|5|2|9|t|8|7|1|f;9|S|R|5.00||-1|-1|-1|-1|f|-1|-1|-1|f;"
              "10|E|V|0.10|NULL|1|5|1|9|f|-1|-1|-1|f");
    EXPECT_THROW(LancarItensCaixa(2, itens), ECaixaNaoAberto);
    EXPECT_EQ(v(QStringLiteral("select count(*) from caixaitem where id_empresa = 1 and id_caixa = 2")), "0");
    // With an empty list even register 0 is accepted, whereas a single item posted to it raises an
    // error.
    EXPECT_TRUE(LancarItensCaixa(0, {}).isEmpty());
}

// The reversal turns the direction around and picks a new classification: reversing a sale's entry
// (E, V) gives E, reversing another entry gives D, and reversing an exit gives C. Upper and lower
// case are treated alike.
TEST_F(Postagens, EstornoDoItemDeCaixa)
{
    struct Caso {
        const char* tipo;
        const char* classificacao;
        const char* tipoEstorno;
        const char* classificacaoEstorno;
    };
    const Caso casos[] = {
        {"E", "V", "S", "E"},  // a sale's entry
        {"E", "S", "S", "D"},  // a supply
        {"E", "C", "S", "D"},
        {"S", "R", "E", "C"},  // a withdrawal
        {"S", "D", "E", "C"},
        {"S", "E", "E", "C"},  // the reversal of a sale entry
        {"s", "v", "E", "C"},
        {"e", "v", "S", "E"},
    };
    // Follows the register's numbering by hand: each case takes two numbers, the original and then
    // its reversal, so the first case uses 1 and 2 and the second 3 and 4.
    int item = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + c.classificacao);
        banco->executar(QStringLiteral(
                            "insert into caixaitem (id_empresa, id_caixa, item, tipo_movimento, classificacao, valor, "
                            "id_formapgto, id_venda, item_encerravenda, id_encerravenda, antecipado, id_cpagar, "
                            "id_creceber, observacao) values (1, 1, %1, '%2', '%3', 50.00, 2, 5, 1, 3, true, 6, 7, "
                            "'ORIGINAL')")
                            .arg(++item)
                            .arg(QString::fromLatin1(c.tipo), QString::fromLatin1(c.classificacao)));
        const int original = item;
        ASSERT_TRUE(EstornarCaixaVenda(1, original, 1));
        ++item;
        // The reversal keeps the amount positive, since the direction alone carries the sign, and
        // copies the links of the original, so both items can be found from the same sale, payment
        // form or bill.
        EXPECT_EQ(v(QStringLiteral("select concat_ws('|', tipo_movimento, classificacao, valor, observacao, "
                                   "id_formapgto, id_venda, item_encerravenda, id_encerravenda, antecipado, id_cpagar, "
                                   "id_creceber) from caixaitem where id_empresa = 1 and id_caixa = 1 and item = %1")
                                .arg(item)),
                  std::string(c.tipoEstorno) + "|" + c.classificacaoEstorno + "|50.00|Estorno do movimento "
                      + std::to_string(original) + "|2|5|1|3|t|6|7");
    }

    // Links missing in the reversed item stay missing.
    banco->executar(QStringLiteral("insert into caixaitem (id_empresa, id_caixa, item, tipo_movimento, valor) "
                                   "values (1, 1, 100, 'S', 3.00)"));
    // The original also has no classification. Being an exit, it is still reversed as an entry of
    // class C, and the reversal takes 101, the number after the largest.
    ASSERT_TRUE(EstornarCaixaVenda(1, 100, 1));
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', item, tipo_movimento, classificacao, coalesce(id_formapgto, -1), "
                               "coalesce(id_venda, -1), antecipado) from caixaitem where item = 101")),
              "101|E|C|-1|-1|f");

    // Missing item, closed register, another company's register: nothing written.
    const int antes = contar(QStringLiteral("caixaitem"));
    // This item exists but sits in closed register 2, so the refusal below is due to the register
    // and not to a missing item. It is also the one extra row in the final count.
    banco->executar(QStringLiteral("insert into caixaitem (id_empresa, id_caixa, item, tipo_movimento, valor) "
                                   "values (1, 2, 1, 'E', 9.00)"));
    EXPECT_FALSE(EstornarCaixaVenda(1, 999, 1));
    EXPECT_FALSE(EstornarCaixaVenda(2, 1, 1));
    // Register 1 of company 2 is open, but item 1 belongs to company 1. The company has to take
    // part in the search, or the wrong company's cash would be reversed.
    EXPECT_FALSE(EstornarCaixaVenda(1, 1, 2));
    EXPECT_EQ(contar(QStringLiteral("caixaitem")), antes + 1);
}

// Each terminal works on a connection of its own, so the numbering is contested between real
// database sessions. Reading the largest number and inserting the next must be one indivisible
// step per register; otherwise two terminals would pick the same number.
TEST_F(Postagens, TerminaisNoMesmoCaixaNaoPerdemNemRepetemItens)
{
    constexpr int terminais = 8;
    constexpr int rodadas = 15;  // each: one item alone, then two in one transaction of the terminal's own
    const int erros = EmTerminais(*banco, terminais, QStringLiteral("terminal_caixa"),
        [&](int n, plat::Conexao& conexao, Largada& largada) {
            plat::Conexao* c = &conexao;
            for (int r = 0; r < rodadas; ++r) {
                // All terminals are released together at the start of each round, which keeps them
                // competing for the register instead of drifting apart.
                largada.arrive_and_wait();
                const QString nota = QStringLiteral("T%1 R%2").arg(n).arg(r);
                // The connection is passed to every call. Without it the posting would not run on
                // this terminal's session, nor join the transaction opened below.
                LancarItemCaixa(1, 1, QStringLiteral("E"), 0, 0, QStringLiteral("V"), false, 1, 1, 100 + n,
                                nota + QStringLiteral(" A"), D("1.25"), c);
                // The first posting inside the transaction must hold the register until the
                // commit. That is what keeps other terminals from taking the number between B and
                // C, checked at the end.
                plat::Transacao t(c);
                LancarItemCaixa(1, 1, QStringLiteral("E"), 0, 0, QStringLiteral("V"), false, 2, 1, 100 + n,
                                nota + QStringLiteral(" B"), D("2.50"), c);
                LancarItemCaixa(1, 1, QStringLiteral("S"), 0, 0, QStringLiteral("R"), false, 0, 0, 0,
                                nota + QStringLiteral(" C"), D("0.75"), c);
                t.confirmar();
            }
        });
    ASSERT_EQ(erros, 0);
    // 8 terminals x 15 rounds x 3 items = 360. With 360 distinct numbers running from 1 to 360
    // there is neither a repeated number nor a gap.
    const int total = terminais * rodadas * 3;
    EXPECT_EQ(contar(QStringLiteral("caixaitem where id_empresa = 1 and id_caixa = 1")), total);
    // 1 to total, each once.
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', count(distinct item), min(item), max(item)) from caixaitem "
                               "where id_empresa = 1 and id_caixa = 1")),
              std::to_string(total) + "|1|" + std::to_string(total));
    // Each terminal adds 1.25 + 2.50 - 0.75 = 3.00 per round, so 120 rounds in all leave 360.00 in
    // the register.
    EXPECT_EQ(v(QStringLiteral("select fn_saldo_caixa(1, 1)")),
              T(D("3.00") * Decimal(terminais * rodadas)));
    // Each note is unique by terminal, round and letter, so a count of distinct notes equal to the
    // total shows that no posting was lost and none written twice.
    EXPECT_EQ(contar(QStringLiteral("(select distinct observacao from caixaitem) x")), total);
    // The two items of one transaction are neighbours: nobody wrote between them.
    EXPECT_EQ(contar(QStringLiteral("caixaitem b join caixaitem c on c.id_caixa = b.id_caixa and "
                                    "c.observacao = replace(b.observacao, ' B', ' C') where b.observacao like '% B' "
                                    "and c.item = b.item + 1")),
              terminais * rodadas);
}

// ---- Cancelling a sale ----

TEST_F(Postagens, CancelamentoDesfazTudoQueAVendaGravou)
{
    venderFixture();
    const std::string saldosAntes = saldos();
    // Checked with literal figures before cancelling, so that a fault in building the sale is not
    // mistaken for one in the reversal: 10 - 2 pizzas, 24 - 4 - 1 sodas, 5.000 - 0.300 of flour
    // and 30 - 2 eggs.
    ASSERT_EQ(saldosAntes, "10:2:8.000 11:3:19.000 / 1:2:4.700 2:2:28.000");
    testsupport::RespondedorTeste r;
    r.esperar(1);

    // The justification has spaces at both ends on purpose: the checks below expect it trimmed, in
    // the lines as well as after the sale's title.
    ASSERT_TRUE(InativarVenda(5, 2, QStringLiteral("  cliente desistiu "), true, true, true, QString()));
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("Venda cancelada com sucesso!"));
    EXPECT_EQ(r.mensagens().at(0).legenda, QStringLiteral("Atenção"));
    EXPECT_EQ(r.mensagens().at(0).icone, plat::Icone::Informacao);

    // The title keeps its old text and receives the justification after one space. The
    // cancellation fills both user columns with the user passed in, and both dates with the same
    // instant.
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', sit_001, usu_001_2, usu_001_3, ven_027, dat_001_2 = dat_001_3, "
                               "abs(extract(epoch from dat_001_3 - localtimestamp)) < 600) from venda where ven_001 = 5")),
              "2|2|2|MESA 4 cliente desistiu|t|t");
    EXPECT_EQ(v(QStringLiteral("select string_agg(concat_ws('|', ite_001, sit_001, id_usuario_cancelamento, "
                               "justificativa_cancelamento), ';' order by ite_001) from vendaitem where ven_001 = 5")),
              "1|2|2|cliente desistiu;2|2|2|cliente desistiu");
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', id_situacao, id_usuario_cancelamento, data_cancelamento is not "
                               "null) from creceber where id_venda = 5")),
              "2|2|t");
    // Installment 1 was already paid and keeps its 7, although the receivable it belongs to is
    // cancelled; only the open installment becomes 2.
    EXPECT_EQ(v(QStringLiteral("select string_agg(parcela || ':' || id_situacao, ' ' order by parcela) from "
                               "creceber_parcela")),
              "1:7 2:2");
    EXPECT_EQ(v(QStringLiteral("select string_agg(enc_001 || ':' || sit_001, ' ' order by enc_001) from encerravenda")),
              "1:2 2:1");

    // Cash: the two entries of the open register reversed, the closed register left alone.
    EXPECT_EQ(v(QStringLiteral("select string_agg(concat_ws('|', item, tipo_movimento, classificacao, valor, "
                               "id_formapgto, id_venda, item_encerravenda, id_encerravenda, observacao), ';' order by "
                               "item) from caixaitem where id_caixa = 1 and item > 4")),
              "5|S|E|30.00|1|5|1|1|Estorno do movimento 2;6|S|E|20.00|2|5|2|1|Estorno do movimento 3");
    EXPECT_EQ(contar(QStringLiteral("caixaitem where id_caixa = 2")), 1);
    // 100.00 opening + 30.00 + 20.00 + 8.00 - 30.00 - 20.00 = 108.00, that is, the opening and the
    // counter sale.
    EXPECT_EQ(v(QStringLiteral("select fn_saldo_caixa(1, 1)")), "108.00");

    // Stock: back to the balances before the sale, each movement answered in the sector it used.
    EXPECT_EQ(saldos(), "10:2:10.000 11:3:23.000 / 1:2:5.000 2:2:30.000");
    // The entries name the line and the sector that the exits used, and carry zero for both the
    // sale value and the cost.
    EXPECT_EQ(v(QStringLiteral("select string_agg(concat_ws('|', id_material, quantidade, tipo_movimento, id_setor, "
                               "id_usuario, id_venda, id_vendaitem, observacao, valor_venda, valor_custo), ';' order by "
                               "id_movimentoestoque) from movimentoestoque where tipo_movimento = 'E'")),
              "10|2.000|E|2|2|5|1|ESTORNO DE VENDA VENDA 5|0.00|0.00;11|4.000|E|3|2|5|2|ESTORNO DE VENDA VENDA 5|0.00|0.00");
    EXPECT_EQ(v(QStringLiteral("select string_agg(concat_ws('|', id_composicao, quantidade, tipo_movimento, id_setor, "
                               "id_usuario, id_venda, id_vendaitem, observacao), ';' order by "
                               "id_movimento_estoque_composicao) from movimento_estoque_composicao where "
                               "tipo_movimento = 'E'")),
              "1|0.300|E|2|2|5|1|ESTORNO DE VENDA VENDA 5;2|2.000|E|2|2|5|1|ESTORNO DE VENDA VENDA 5");

    // Customer: credited back by the logged-in user.
    EXPECT_EQ(v(QStringLiteral("select saldo_atual from clientes where cli_001 = 3")), "0.00");
    // Two users take part: the sale, its lines, its receivable and the stock entries record user
    // 2, passed to the call, while the account movement records user 1, who is logged in. The
    // movement is not marked as entered by hand.
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', valor, tipo_movimento, observacao, id_usuario, id_venda, "
                               "lancamento_manual) from movimentocontacliente where tipo_movimento = 'E'")),
              "50.00|E|Estono de venda|1|5|f");

    // The counter sale and the table are as they were; no sale was opened.
    EXPECT_EQ(v(QStringLiteral("select sit_001 from venda where ven_001 = 3")), "1");
    EXPECT_EQ(v(QStringLiteral("select sit_001 from vendaitem where ven_001 = 3")), "4");
    EXPECT_EQ(v(QStringLiteral("select id_situacao from creceber where id_venda = 3")), "4");
    EXPECT_EQ(contar(QStringLiteral("movimentoestoque where id_venda = 3")), 1);
    EXPECT_EQ(contar(QStringLiteral("caixaitem where id_venda = 3")), 1);
    // With no sale type given for reopening, the cancellation ends there: still two sales, and the
    // table keeps its reservation.
    EXPECT_EQ(contar(QStringLiteral("venda")), 2);
    EXPECT_EQ(v(QStringLiteral("select sit_001 from mesa")), "19");

    // A second cancellation is refused and writes nothing.
    const QString depois = retrato();
    // The messages already received are cleared first, so the texts compared below are those of
    // the second attempt alone.
    r.limpar();
    r.esperar(1);
    EXPECT_FALSE(InativarVenda(5, 2, QStringLiteral("outra vez"), true, true, true, QString()));
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Esta venda já foi cancelada!")});
    // The refusal has to come before any writing. Otherwise the second attempt would put the
    // stock, the cash and the customer's credit back twice.
    EXPECT_EQ(retrato(), depois);
}

TEST_F(Postagens, CancelamentoComAsReversoesDesligadas)
{
    venderFixture();
    testsupport::RespondedorTeste r;
    r.esperar(1);
    const std::string saldosAntes = saldos();
    ASSERT_TRUE(InativarVenda(5, 2, QStringLiteral("só a venda"), false, false, false, QString()));
    EXPECT_EQ(saldos(), saldosAntes);
    // Four items in register 1 and one in register 2, exactly as the fixture left them.
    EXPECT_EQ(contar(QStringLiteral("caixaitem")), 5);
    EXPECT_EQ(contar(QStringLiteral("movimentocontacliente")), 1);
    EXPECT_EQ(v(QStringLiteral("select sit_001 || '|' || ven_027 from venda where ven_001 = 5")), "2|MESA 4 só a venda");
    // The receivables go with the sale whatever the flags.
    EXPECT_EQ(v(QStringLiteral("select id_situacao from creceber where id_venda = 5")), "2");
}

// The cancellation's round trips do not grow with the sale's lines: its stock reversals and its cash
// reversals are written by kind, one statement each, as the closing writes them.
TEST_F(Postagens, CancelamentoNaoCresceComAsLinhas)
{
    // The fixture provides the products, their ingredients, the stock and the opened register; its
    // own sales are not cancelled here.
    venderFixture();
    QList<long long> idas;
    for (const int linhas : {2, 20}) {
        SCOPED_TRACE(linhas);
        // Sales 42 and 60, clear of the fixture's 3 and 5.
        const int venda = 40 + linhas;
        banco->executar(QStringLiteral("insert into venda (emp_001, ven_001, ven_024, sit_001, ven_029, ven_009) "
                                       "values (1, %1, 'B', 1, %1, %2)")
                            .arg(venda)
                            .arg(20 * linhas));
        QList<SaidaEstoqueVenda> saidas;
        for (int i = 1; i <= linhas; ++i) {
            // Odd lines are pizzas with ingredients and even lines are sodas without, so both
            // sizes contain both kinds of movement. With a single kind in the smaller sale, the
            // two counts would not be comparable.
            const int material = i % 2 ? 10 : 11;
            banco->executar(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, "
                                           "ite_005, sit_001) values (1, %1, %2, %3, 1, 20.00, 20.00, 4)")
                                .arg(venda)
                                .arg(i)
                                .arg(material));
            saidas.append({material, i, material == 10 ? 2 : 3, D("1"), D("20.00")});
        }
        // Writes the stock exits of all lines in one call, on the same connection whose round
        // trips are measured.
        MovimentarEstoqueVenda(saidas, QStringLiteral("VENDA %1").arg(venda), 1, venda, QDateTime(), &banco->conexao());
        // Two payments for any number of lines, 10.00 and the remainder: 40.00 - 10.00 = 30.00 for
        // 2 lines and 400.00 - 10.00 = 390.00 for 20. Only the lines vary, so a difference in
        // round trips could come from nothing else.
        LancarItensCaixa(1, {{1, QStringLiteral("E"), 0, 0, QStringLiteral("V"), false, 1, 0, venda, QString(), D("10.00"), 0},
                             {2, QStringLiteral("E"), 0, 0, QStringLiteral("V"), false, 2, 0, venda, QString(),
                              Decimal(20 * linhas - 10), 0}},
                         &banco->conexao());
        testsupport::RespondedorTeste r;
        r.esperar(1);
        // The counter belongs to one connection and only grows, so the cost is the difference
        // between two readings. The cancellation is given this same connection, or its round trips
        // would be counted elsewhere.
        const long long antes = banco->conexao().idasEVoltas();
        ASSERT_TRUE(InativarVenda(venda, 2, QStringLiteral("teste"), true, true, true, QString(), &banco->conexao()));
        idas << banco->conexao().idasEVoltas() - antes;
        // Every movement answered once, the cash given back once.
        EXPECT_EQ(v(QStringLiteral("select concat_ws('|', count(*) filter (where tipo_movimento = 'E'), count(*) filter "
                                   "(where tipo_movimento = 'S')) from movimentoestoque where id_venda = %1")
                        .arg(venda)),
                  QStringLiteral("%1|%1").arg(linhas).toStdString());
        EXPECT_EQ(v(QStringLiteral("select sum(case when tipo_movimento = 'E' then valor else -valor end) from caixaitem "
                                   "where id_venda = %1")
                        .arg(venda)),
                  "0.00");
    }
    std::printf("round trips of the cancellation: 2 lines %lld, 20 lines %lld\n", idas.at(0), idas.at(1));
    // Equality, not a ceiling: a single statement per line would already make the second figure
    // larger by 18.
    EXPECT_EQ(idas.at(0), idas.at(1));
    // The same balances as right after the fixture, so both sales took their stock and gave all of
    // it back.
    EXPECT_EQ(saldos(), "10:2:8.000 11:3:19.000 / 1:2:4.700 2:2:28.000");
}

TEST_F(Postagens, MesaReabertaFicaComOsItensECancelarDeNovoVoltaAoEstoqueDeAntes)
{
    venderFixture();
    // The state before sale 5 but after sale 3, hence 23 sodas and not 24.
    const std::string antesDaVenda = "10:2:10.000 11:3:23.000 / 1:2:5.000 2:2:30.000";
    testsupport::RespondedorTeste r;
    r.esperar(1);

    // The fiscal coupon of the table was cancelled: the table is opened again with the sale's lines.
    ASSERT_TRUE(InativarVenda(5, 2, QStringLiteral("cupom cancelado"), true, true, true, QStringLiteral("M")));
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Venda cancelada com sucesso!")});
    // The new sale takes the next number after 5 and repeats it in ven_029. It keeps the type and
    // the table, and records the register and the computer where it was opened.
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', ven_001, sit_001, ven_024, ven_025, ven_029, id_caixa_abertura, "
                               "terminal_abertura) from venda where sit_001 = 8")),
              "6|8|M|12|6|1|" + NomeComputador().toStdString());
    // The table becomes occupied by the new sale, so the name of the reservation made before is
    // erased; the dash stands for null.
    EXPECT_EQ(v(QStringLiteral("select sit_001 || coalesce(nome_reserva, '-') from mesa where mes_001 = 12")), "4-");
    EXPECT_EQ(v(QStringLiteral("select string_agg(concat_ws('|', ven_001, ite_001, sit_001), ';' order by ite_001) "
                               "from vendaitem where ven_001 in (5, 6)")),
              "6|1|2;6|2|2");
    EXPECT_EQ(v(QStringLiteral("select id_venda || ':' || id_vendaitem from vendaitemopcional")), "6:1");
    // Two exits from the sale and two entries from its cancellation. They move to sale 6 together:
    // if only the exits moved, cancelling sale 6 would return the same goods a second time.
    EXPECT_EQ(contar(QStringLiteral("movimentoestoque where id_venda = 6")), 4);
    EXPECT_EQ(contar(QStringLiteral("movimento_estoque_composicao where id_venda = 6")), 4);
    // Movements are transferred and not copied; nothing of the stock remains under the cancelled
    // sale.
    EXPECT_EQ(contar(QStringLiteral("movimentoestoque where id_venda = 5")), 0);
    EXPECT_EQ(saldos(), antesDaVenda);
    // Money stays with the cancelled sale.
    EXPECT_EQ(contar(QStringLiteral("caixaitem where id_venda = 5")), 5);
    EXPECT_EQ(contar(QStringLiteral("caixaitem where id_venda = 6")), 0);

    // The table is closed again (its stock leaves once more) and that sale is cancelled too.
    baixarEstoque(6);
    // Guards the check that follows: if the second closing had taken nothing out, the balances
    // would match without the cancellation having done anything.
    ASSERT_NE(saldos(), antesDaVenda);
    r.limpar();
    r.esperar(1);
    ASSERT_TRUE(InativarVenda(6, 2, QStringLiteral("de novo"), true, true, true, QString()));
    EXPECT_EQ(saldos(), antesDaVenda);
    // Each movement was answered once by its opposite: the entries and exits of the two sales balance.
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', sum(quantidade) filter (where tipo_movimento = 'E'), "
                               "sum(quantidade) filter (where tipo_movimento = 'S')) from movimentoestoque "
                               "where id_venda = 6")),
              "18.000|18.000");
    // No sale is left open at the table, since the second cancellation did not ask for it to be
    // reopened.
    EXPECT_EQ(v(QStringLiteral("select count(*) from venda where sit_001 = 8")), "0");
    EXPECT_EQ(v(QStringLiteral("select sit_001 from venda where ven_001 = 6")), "2");
}

// Reopening the table is an extra: if it is refused, the user is told why and the cancellation
// still goes through, with lines and stock movements staying under sale 5.
TEST_F(Postagens, MesaQueNaoPodeSerReabertaNaoImpedeOCancelamento)
{
    venderFixture();
    // The expected messages include their order: the reason for the refusal comes first and the
    // success last. A sale without a table has nothing to reopen and gives no warning.
    struct Caso {
        const char* nome;
        const char* preparo;
        QStringList mensagens;
    };
    const Caso casos[] = {
        {"outra venda ativa na mesa",
         "insert into venda (emp_001, ven_001, ven_024, ven_025, sit_001) values (1, 9, 'M', 12, 21)",
         {QStringLiteral("Impossível abrir a venda. A venda já encontra-se ativa!"),
          QStringLiteral("Venda cancelada com sucesso!")}},
        {"usuário sem direito às mesas", "update usuarios set b_acesso_venda_mesa = false where usu_001 = 1",
         {QStringLiteral("Acesso negado para o usuário Usuário CAIXA!"), QStringLiteral("Venda cancelada com sucesso!")}},
        {"venda sem mesa", "update venda set ven_025 = null where ven_001 = 5",
         {QStringLiteral("Venda cancelada com sucesso!")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        refazerFixture();
        banco->executar(QString::fromUtf8(c.preparo));
        // Counted after the preparation, because the first case itself adds a sale at the table.
        const int vendas = contar(QStringLiteral("venda"));
        testsupport::RespondedorTeste r;
        r.esperar(int(c.mensagens.size()));
        ASSERT_TRUE(InativarVenda(5, 2, QStringLiteral("cupom cancelado"), true, true, true, QStringLiteral("M")));
        EXPECT_EQ(r.textos(), c.mensagens);
        EXPECT_EQ(contar(QStringLiteral("venda")), vendas);
        EXPECT_EQ(v(QStringLiteral("select sit_001 from venda where ven_001 = 5")), "2");
        EXPECT_EQ(contar(QStringLiteral("vendaitem where ven_001 = 5")), 2);
        // Two exits and two entries, all still under sale 5, the opposite of what happens when the
        // table is reopened.
        EXPECT_EQ(contar(QStringLiteral("movimentoestoque where id_venda = 5")), 4);
        EXPECT_EQ(v(QStringLiteral("select sit_001 from mesa where mes_001 = 12")), "19");
    }
}

// A trigger makes one table at a time refuse the write, which stops the cancellation at a
// different depth in each case. The table is asked to be reopened so that the steps of the new
// sale are covered by the same transaction.
TEST_F(Postagens, UmErroEmQualquerPassoNaoDeixaNadaDoCancelamento)
{
    venderFixture();
    banco->executar(QStringLiteral("create function falha_teste() returns trigger language plpgsql as "
                                   "$$ begin raise exception 'falha simulada'; end $$"));
    struct Caso {
        const char* passo;
        const char* tabela;
        const char* quando;
    };
    // The cases cover both early and late writes. The last ones fail after the cash and stock
    // reversals are due, when the most has to be undone.
    const Caso casos[] = {
        {"linhas", "vendaitem", "update"},
        {"caixa", "caixaitem", "insert"},
        {"estoque dos ingredientes", "movimento_estoque_composicao", "insert"},
        {"saldo dos ingredientes", "setor_estoque_composicao", "update"},
        {"conta do cliente", "movimentocontacliente", "insert"},
        {"recebíveis", "creceber", "update"},
        {"nova venda da mesa", "venda", "insert"},
        {"opcionais da mesa reaberta", "vendaitemopcional", "update"},
    };
    // Taken once for every case: each failure must return to this same state, so the fixture does
    // not have to be rebuilt in between.
    const QString antes = retrato();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.passo);
        const QString tabela = QString::fromLatin1(c.tabela);
        banco->executar(QStringLiteral("create trigger falha_teste before %1 on %2 for each row execute function "
                                       "falha_teste()")
                            .arg(QString::fromLatin1(c.quando), tabela));
        testsupport::RespondedorTeste r;
        try {
            // Reaching the next line means that the error was swallowed, which is why it reports a
            // failure of its own.
            InativarVenda(5, 2, QStringLiteral("cupom cancelado"), true, true, true, QStringLiteral("M"));
            ADD_FAILURE() << "the cancellation should fail";
        } catch (const plat::ErroBanco& e) {
            EXPECT_TRUE(e.mensagem().contains(QStringLiteral("falha simulada"))) << e.what();
        }
        // The success message may only be shown once everything is committed; shown earlier, it
        // would appear here before the error.
        EXPECT_TRUE(r.mensagens().isEmpty());
        EXPECT_EQ(retrato(), antes);
        // An open transaction left behind would hold its locks and make the next statements on
        // this connection part of a failed one.
        EXPECT_FALSE(banco->conexao().emTransacao());
        // Removed before the next case, which creates a trigger of the same name and must fail
        // only in its own table.
        banco->executar(QStringLiteral("drop trigger falha_teste on %1").arg(tabela));
    }
    // The connection goes on working: now it is cancelled.
    testsupport::RespondedorTeste r;
    r.esperar(1);
    EXPECT_TRUE(InativarVenda(5, 2, QStringLiteral("cupom cancelado"), true, true, true, QStringLiteral("M")));
    EXPECT_EQ(v(QStringLiteral("select sit_001 from venda where ven_001 = 5")), "2");
}

TEST_F(Postagens, JustificativaPedidaEGuardadaEmDuzentosCaracteres)
{
    venderFixture();
    const QString antes = retrato();

    // Blank and the window cancelled: nothing written.
    {
        // The scope ends this responder before the cases below create their own.
        testsupport::RespondedorTeste r;
        r.esperar(1);
        responderJustificativaCom(QString());
        // Spaces alone count as no justification, so the window is opened; as it also returns
        // nothing, the sale is not cancelled.
        EXPECT_FALSE(InativarVenda(5, 2, QStringLiteral("   "), true, true, true, QString()));
        // Stops the test here if no request was made, since the lines below read the first one.
        ASSERT_EQ(s_pedidos.size(), 1u);
        EXPECT_EQ(s_pedidos[0].janela, QStringLiteral("Justificativa da Inativação da Venda"));
        EXPECT_EQ(s_pedidos[0].titulo, QStringLiteral("Venda"));
        EXPECT_EQ(s_pedidos[0].corpo, QStringLiteral("5"));
        ASSERT_EQ(r.mensagens().size(), 1);
        EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("É necessário uma justificativa!"));
        EXPECT_EQ(r.mensagens().at(0).legenda, QStringLiteral("Atenção"));
        EXPECT_EQ(r.mensagens().at(0).icone, plat::Icone::Informacao);
        EXPECT_EQ(retrato(), antes);
    }

    struct Caso {
        const char* nome;
        QString titulo;  // the sale's ven_027 before (null when empty)
        QString digitado;
        QString venda;   // expected ven_027
        QString item;    // expected justificativa_cancelamento
    };
    // Longer than the limit in characters and far longer in bytes, to tell one way of counting
    // from the other.
    const QString longo = QString(250, QChar(0x00E7));          // ç, two bytes each
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // outside the 16-bit plane
    // 199 letters, the emoji as character 200, and three more letters beyond the limit. In a
    // QString the emoji takes two units, so a cut at 200 units would split it in half.
    const QString ate200 = QString(199, QLatin1Char('a')) + emoji + QStringLiteral("bcd");
    // The limit of 200 applies separately to each column. "MESA 4 " takes 7 characters of the
    // title, leaving 193 for the justification, while the lines keep 200 of it. An absent title
    // still leaves the separating space, so in the last case the title ends at the 199th letter
    // and the emoji, now character 201, falls out whole.
    const Caso casos[] = {
        {"pelo diálogo", QStringLiteral("MESA 4"), QStringLiteral("  pedido errado  "), QStringLiteral("MESA 4 pedido errado"),
         QStringLiteral("pedido errado")},
        {"sem título", QString(), QStringLiteral("x"), QStringLiteral(" x"), QStringLiteral("x")},
        {"longa", QStringLiteral("MESA 4"), longo, QStringLiteral("MESA 4 ") + QString(193, QChar(0x00E7)),
         QString(200, QChar(0x00E7))},
        {"caractere de quatro bytes no corte", QString(), ate200, QStringLiteral(" ") + QString(199, QLatin1Char('a')),
         QString(199, QLatin1Char('a')) + emoji},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        refazerFixture();
        // Uses a parameter because the title may be null, which an invalid QVariant expresses; a
        // quoted text would store an empty title instead.
        plat::Consulta u(&banco->conexao());
        u.definirSQL(QStringLiteral("update venda set ven_027 = :t where ven_001 = 5"));
        u.parametro(QStringLiteral("t"), c.titulo.isNull() ? QVariant() : QVariant(c.titulo));
        u.executar();
        testsupport::RespondedorTeste r;
        r.esperar(1);
        // The window gives back what was typed, trimmed (tests/app/tst_ServicosMenu.cpp).
        responderJustificativaCom(c.digitado.trimmed());
        // No justification is passed, so the text can only come from the window, asked exactly
        // once.
        ASSERT_TRUE(InativarVenda(5, 2, QString(), true, true, true, QString()));
        EXPECT_EQ(s_pedidos.size(), 1u);
        EXPECT_EQ(banco->valor(QStringLiteral("select ven_027 from venda where ven_001 = 5")), c.venda);
        EXPECT_EQ(banco->valor(QStringLiteral("select justificativa_cancelamento from vendaitem where ven_001 = 5 and "
                                              "ite_001 = 2")),
                  c.item);
    }
}

}  // namespace
