// The load run's checker on the real database: a shop day written through the routines the screens
// call (tables and a tab opened, closed with change, one cancelled, cash moved, stock entered) passes
// clean; each fault planted over it is reported by its invariant, with the rows that show it.
#include "ApoioFechamento.h"
#include "AberturaVenda.h"
#include "Estoque.h"
#include "FixtureApp.h"
#include "PostagensVenda.h"
#include "RotaFiscal.h"
#include "TiposTrava.h"
#include "VerificadorCarga.h"
#include "frmControleMesaFechamento.h"

#include <DecimalTeste.h>

#include <algorithm>
#include <functional>
#include <tuple>

using carga::TInvariante;
using carga::TPedidoRecebido;
using carga::TVerificadorCarga;
using fechamento::TfrmControleMesaFechamento;
using plat::Decimal;
using testsupport::D;

namespace {

// Closings without a fiscal document.
struct RotaNaoFiscal : fechamento::IRotaFiscal {
    // The choice comes back at once and the widget is not used, so a closing driven by a test does
    // not wait for a user at this step. The three factories below return nullptr to match: this
    // route makes no fiscal document.
    fechamento::TEscolhaRotaFiscal ChamaFiscal(QWidget*) override { return {1, QStringLiteral("IMP")}; }
    std::unique_ptr<fechamento::IGerarNFCe> CriarNFCe() override { return nullptr; }
    std::unique_ptr<fechamento::IGerarCFe> CriarCFe() override { return nullptr; }
    std::unique_ptr<fechamento::IGerarECF> CriarECF() override { return nullptr; }
};

// Fixture whose SetUp writes a whole shop day, so each test starts from rows the real routines
// wrote and plants its faults over them. The tests reach the day through the keys A, B and C and
// through the list of orders the kitchen printers are taken to have received.
class VerificadorCarga : public TesteApp {
protected:
    void SetUp() override
    {
        // The base class comes first because the lines after it already use banco. The register is
        // opened before the day is written, since the cash movements and the closings are entered
        // in register 1.
        TesteApp::SetUp();
        inserirEmpresa(1, QStringLiteral("BAR"));
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("C1"));
        testsupport::abrirCaixaNesteTerminal(banco->conexao());
        // The ids here are relied on further down: tables 11 and 12 are opened for A and C,
        // payment forms 3 and 8 are the ones passed to fechar, and products 1 and 3 belong to
        // stock sector 1 while product 2 belongs to sector 2. Changing one means changing
        // escreverDia and the expected rows with it.
        banco->executar(QStringLiteral(
            "update usuarios set b_acesso_venda_mesa = true, b_acesso_venda_comanda = true where usu_001 = 1;"
            "insert into mesa (emp_001, mes_001, mes_002, mes_003, sit_001) values (1, 11, 'MESA 03', 3, 4), "
            "(1, 12, 'MESA 04', 4, 4);"
            "insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 1, 'BAR'), (2, 1, 'COZINHA');"
            "insert into materiais (emp_001, mat_001, mat_003, id_setor) values (1, 1, 'CERVEJA', 1), (1, 2, 'PORCAO', 2), "
            "(1, 3, 'SUCO', 1);"
            "insert into formapgto (emp_001, for_001, for_002, sfi_codigo, b_fiado, dias, id_conta, sit_001) values "
            "(1, 3, 'DINHEIRO', 1, false, 0, null, 4), (1, 8, 'DEBITO', 4, false, 0, null, 4);"));
        entrarComoCaixa();
        menu = iniciarMenu();
        // The routines escreverDia calls take no connection argument, so the program's main
        // connection has to be this test's database before the day is written.
        plat::Conexao::definirPrincipal(&banco->conexao());
        // The program is given the address of a member of this fixture, not an object of its own.
        // It must be set before the first closing in escreverDia and withdrawn before the fixture
        // is destroyed.
        fechamento::DefinirRotaFiscal(&rota);
        // This stays last because it needs all the setup above. An ASSERT that fails inside it
        // marks the test as fatally failed, and googletest then skips the test body, so no test
        // judges a day written only in part.
        escreverDia();
    }

    void TearDown() override
    {
        // SetUp is undone in reverse: the pointer to rota is withdrawn while rota still exists,
        // and the menu is destroyed before the base class takes its own setup down.
        fechamento::DefinirRotaFiscal(nullptr);
        menu.reset();
        TesteApp::TearDown();
    }

    // Lines as item entry leaves them once the kitchen printed them: "product:quantity:total:printer".
    void itens(int venda, const QStringList& linhas)
    {
        // Item numbers start at 1 on each call, so a sale must get its lines in a single call; a
        // second call for the same sale would hand out the same numbers again.
        int n = 0;
        for (const QString& l : linhas) {
            const QStringList c = l.split(QLatin1Char(':'));
            ++n;
            // The unit price is derived from the total: "1:2:20.00:3" becomes product 1, quantity
            // 2, unit price 20.00 / 2 = 10.00, total 20.00, printer 3. The flags 'S' and 'N' in
            // ite_008 and ite_011 mark the line as printed and no longer waiting, which is why a
            // matching order has to be recorded below.
            banco->executar(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, "
                                           "sit_001, ite_008, ite_011, ite_012, ite_013, data_hora_lancamento) values "
                                           "(1, %1, %2, %3, %4, %5 / %4, %5, 4, 'S', 'N', 'N', %6, localtimestamp)")
                                .arg(venda)
                                .arg(n)
                                .arg(c.at(0), c.at(1), c.at(2), c.at(3)));
            // The line just marked as printed gets its order in the same step: company, sale, item
            // and quantity. Without it the checker would report the line as marked printed with no
            // order received.
            impressos.append({1, venda, n, D(c.at(1).toLatin1().constData())});
        }
        // Called for its effect on the sale, so the returned value is dropped. It runs after the
        // loop because the total has to cover all the lines, and the checker later compares the
        // recorded total with their sum.
        banco->valor(QStringLiteral("select fn_calcula_total_venda(%1, 1)").arg(venda));
    }

    // Closes a sale through the closing form itself, without showing it: the form's show step is
    // run by hand, one instalment is inserted per payment and the confirm button's handler is
    // called. Each tuple holds the payment form, the amount and whether it is cash. An ASSERT
    // failing here returns from this method only; the caller goes on.
    void fechar(int venda, const QList<std::tuple<int, const char*, bool>>& pagamentos)
    {
        TfrmControleMesaFechamento f(nullptr, venda, 0, false);
        f.executarFormShow();
        // An empty handler takes the place of report printing, so the closing runs to its end
        // without sending anything to a printer.
        f.aoImprimirRelatorio = [](const plat::TRelatorio&, const QString&, int) {};
        for (const auto& [forma, valor, dinheiro] : pagamentos)
            f.insereParcela(forma, QStringLiteral("F%1").arg(forma), D(valor), QString(), dinheiro, false, false, false);
        // The responder has to exist before the confirmation so that it collects what the form
        // says. A message here means the closing did not go straight through, and its text becomes
        // the failure's explanation.
        testsupport::RespondedorTeste r;
        f.btConfirmaClick();
        ASSERT_TRUE(r.mensagens().isEmpty()) << r.textos().join(QStringLiteral("|")).toStdString();
        // The state is read back from the database, not from the form, so a closing that stayed
        // silent but wrote nothing is caught as well.
        ASSERT_EQ(banco->valor(QStringLiteral("select sit_001 from venda where ven_001 = %1").arg(venda)), QStringLiteral("1"));
    }

    // Table A closed with change, tab B closed and cancelled, table C left open; stock bought, cash
    // supplied and withdrawn.
    void escreverDia()
    {
        // Ten units of each product go into that product's own sector, so the later sales have a
        // balance to draw on. Product 2, for example, enters sector 2 with 10 and A sells 1,
        // leaving the 9.000 that the altered-balance case expects from the movements.
        for (int produto : {1, 2, 3})
            MovimentarEstoque(produto, QStringLiteral("E"), QStringLiteral("COMPRA"), D("10"), 0, 0, 0, QStringLiteral("M"),
                              false, 0, Decimal(), Decimal(), QDateTime(), false, produto == 2 ? 2 : 1, 0);
        LancarItemCaixa(1, 3, QStringLiteral("E"), 0, 0, QStringLiteral("S"), false, 0, 0, 0, QStringLiteral("SUPRIMENTO"),
                        D("100.00"));
        LancarItemCaixa(1, 3, QStringLiteral("S"), 0, 0, QStringLiteral("R"), false, 0, 0, 0, QStringLiteral("SANGRIA"),
                        D("30.00"));

        // The last argument receives the key of the new sale, which the next two lines need; the
        // ASSERT stops the day here if no sale was opened.
        ASSERT_TRUE(AbrirVenda(QStringLiteral("M"), QVariant(), 11, 0, A));
        itens(A, {QStringLiteral("1:2:20.00:3"), QStringLiteral("2:1:60.00:2")});
        // A's lines add up to 20.00 + 60.00 = 80.00 and the payments to 50.00 + 40.00 = 90.00, so
        // 10.00 is change. It comes off the cash payment: the debit one is expected in full, as
        // 40.00 with 0.00 of change.
        fechar(A, {{3, "50.00", true}, {8, "40.00", false}});

        ASSERT_TRUE(AbrirVenda(QStringLiteral("C"), 7, QVariant(), 0, B));
        itens(B, {QStringLiteral("3:1:15.00:3")});
        fechar(B, {{3, "15.00", true}});
        {
            // The block keeps this responder to the cancellation alone, so it is gone before the
            // next sale is opened.
            testsupport::RespondedorTeste r;
            r.esperar(1);
            // B is cancelled after being closed, which is what puts a cash reversal and a stock
            // reversal into the day. Without this step the two invariants on reversals would have
            // nothing to look at.
            ASSERT_TRUE(InativarVenda(B, 1, QStringLiteral("cliente desistiu"), true, true, true, QStringLiteral("C")));
        }

        // C is left open on purpose: the cases on claimed lines, half-written closings and wrong
        // totals need a live sale with one printed line of 10.00.
        ASSERT_TRUE(AbrirVenda(QStringLiteral("M"), QVariant(), 12, 0, C));
        itens(C, {QStringLiteral("1:1:10.00:3")});
    }

    // Builds a new checker on each call, so no orders or allowances carry over from an earlier
    // one. It reads through the fixture's own connection and therefore sees rows that a test's
    // open transaction has not committed. With repeticoes at 0, a second copy of an order is a
    // violation.
    QList<TInvariante> verificar(const QList<TPedidoRecebido>& pedidos, int repeticoes = 0)
    {
        TVerificadorCarga v(banco->conexao());
        v.definirPedidosRecebidos(pedidos, repeticoes);
        return v.Verificar();
    }

    // The reference points into the list passed in, so that list must outlive it. Passing the
    // result of verificar directly works only within a single expression, as in the checks that
    // call violado() on the spot.
    static const TInvariante& invariante(const QList<TInvariante>& r, const QString& nome)
    {
        for (const TInvariante& i : r)
            if (i.nome == nome)
                return i;
        // A name that is not in the list still has to yield a valid reference, so an empty static
        // object is returned. ADD_FAILURE fails the test without leaving this function, and the
        // caller can finish its checks.
        static const TInvariante nenhuma;
        ADD_FAILURE() << "sem a invariante " << nome.toStdString();
        return nenhuma;
    }

    // Sale keys are known only at run time, so statements and expected rows are written with
    // placeholders. The text is taken by value because replace changes it in place. With A = 1 and
    // C = 3, "vendas {A}, {C}" becomes "vendas 1, 3".
    QString sql(QString texto) const
    {
        return texto.replace(QLatin1String("{A}"), QString::number(A))
            .replace(QLatin1String("{B}"), QString::number(B))
            .replace(QLatin1String("{C}"), QString::number(C));
    }

    RotaNaoFiscal rota;
    std::unique_ptr<TfrmMenu> menu;
    // Kept in the order the lines were written: A's two, B's one, C's one. The tests count on it,
    // taking the first entry as A's item 1 with quantity 2 and the last as C's only line.
    QList<TPedidoRecebido> impressos;
    int A = 0, B = 0, C = 0;
};

TEST_F(VerificadorCarga, DiaGravadoPelasRotinasNaoTemViolacao)
{
    // The orders passed are exactly the ones recorded with the lines, with no repetition allowed,
    // so this is the baseline the planted faults are measured against.
    const QList<TInvariante> r = verificar(impressos);
    EXPECT_FALSE(TVerificadorCarga::AlgumaViolacao(r)) << TVerificadorCarga::Relatorio(r).toStdString();
    // Every invariant looked at something: the day touches each of them.
    const QStringList nomes = {
        QStringLiteral("chaves.ven_001"),        QStringLiteral("chaves.ven_029"),         QStringLiteral("chaves.caixaitem"),
        QStringLiteral("chaves.encerravenda"),   QStringLiteral("chaves.numero_cupom"),    QStringLiteral("cozinha.enviados_impressos"),
        QStringLiteral("cozinha.impressoes_repetidas"), QStringLiteral("dinheiro.saldo_caixa"), QStringLiteral("dinheiro.fechamentos"),
        QStringLiteral("dinheiro.estornos"),     QStringLiteral("vendas.meio_fechadas"),   QStringLiteral("vendas.totais"),
        QStringLiteral("estoque.saldos"),        QStringLiteral("estoque.estornos")};
    for (const QString& n : nomes)
        EXPECT_GT(invariante(r, n).verificados, 0) << n.toStdString();
    // The exact counts come from the day itself: three sales were opened, A, B and C. They would
    // show a checker that skips rows, which a test for more than zero would let through.
    EXPECT_EQ(invariante(r, QStringLiteral("chaves.ven_001")).verificados, 3);
    EXPECT_EQ(invariante(r, QStringLiteral("dinheiro.fechamentos")).verificados, 2);  // A's two payments; B's closing is cancelled
    // B was paid once, in cash, so a single entry needs a reversal.
    EXPECT_EQ(invariante(r, QStringLiteral("dinheiro.estornos")).verificados, 1);
}

// Each fault, planted over the clean day, is reported by its invariant with the row that shows it.
TEST_F(VerificadorCarga, FalhasPlantadasSaoRelatadasComSuasLinhas)
{
    // One fault and the row it must produce. A case changes either the database, through sql, or
    // the list of received orders, through pedidos; an empty statement or an empty function leaves
    // that side as the day wrote it.
    struct Caso {
        const char* nome;
        const char* sql;  // {A} {B} {C}: the day's sales
        std::function<void(QList<TPedidoRecebido>&)> pedidos;
        const char* invariante;
        const char* linha;  // a part of the violation's row
    };
    // The expected numbers follow from the day. Adding 0.01 to C's total gives 10.01 recorded
    // against 10.00 in lines. Repeating the first order, A's item 1 with quantity 2, gives 2
    // orders adding up to 4.000 for 2.000. Removing the last order leaves C's line marked as
    // printed with nothing received. One more unit of product 2 gives a balance of 10.000 against
    // movements of 9.000.
    const QList<Caso> casos = {
        {"ven_029 repetido", "update venda set ven_029 = (select ven_029 from venda where ven_001 = {A}) where ven_001 = {C}", {},
         "chaves.ven_029", "vendas {A}, {C}"},
        {"cupom repetido", "update venda set numero_cupom = (select numero_cupom from venda where ven_001 = {A}) where ven_001 = {B}",
         {}, "chaves.numero_cupom", "vendas {A}, {B}"},
        {"item de caixa removido", "delete from caixaitem where id_venda = {A} and id_formapgto = 8", {}, "dinheiro.fechamentos",
         "venda {A} pagamento 2: pago 40.00 (troco 0.00), entradas 0 somando nada"},
        {"entrada de caixa com outro valor", "update caixaitem set valor = 39.99 where id_venda = {A} and id_formapgto = 8", {},
         "dinheiro.fechamentos", "pago 40.00 (troco 0.00), entradas 1 somando 39.99"},
        {"item deixado reservado",
         "update vendaitem set ite_008 = 'S', ite_011 = 'S', reserva_producao = 424242, reserva_terminal = 'CAIXA-9', "
         "reserva_data_hora = '2026-12-17 10:00' where ven_001 = {C} and ite_001 = 1",
         {}, "cozinha.reservas", "venda {C} item 1 reservado por CAIXA-9 em 17/12/2026 10:00:00 reserva 424242"},
        {"fechamento meio gravado", "insert into encerravenda (emp_001, enc_001, ven_001, sit_001, enc_003) values (1, 99, {C}, 1, 10.00)",
         {}, "vendas.meio_fechadas", "venda {C} tipo M situação 8: 1 fechamentos (1 sem pagamentos)"},
        {"venda paga ainda aberta", "update venda set sit_001 = 21 where ven_001 = {A}", {}, "vendas.meio_fechadas",
         "venda {A} tipo M situação 21: 1 fechamentos (0 sem pagamentos), 0 itens vivos sem pagar"},
        {"item de venda fechada sem pagar", "update vendaitem set ite_012 = 'N' where ven_001 = {A} and ite_001 = 2", {},
         "vendas.meio_fechadas", "venda {A} tipo M situação 1: 1 fechamentos (0 sem pagamentos), 1 itens vivos sem pagar"},
        {"total gravado errado", "update venda set ven_009 = ven_009 + 0.01 where ven_001 = {C}", {}, "vendas.totais",
         "venda {C} situação 8: gravado 10.01, itens 10.00 + acréscimo 0 - desconto 0"},
        {"conta a receber viva de venda cancelada",
         "insert into creceber (id_empresa, id_venda, id_situacao, valor) values (1, {B}, 4, 15.00)", {},
         "vendas.receber_cancelada", "situação 4 valor 15.00"},
        {"estorno de caixa em dobro",
         "insert into caixaitem (id_empresa, id_caixa, item, tipo_movimento, classificacao, valor, id_venda, observacao) "
         "select id_empresa, id_caixa, (select max(item) + 1 from caixaitem), tipo_movimento, classificacao, valor, id_venda, "
         "observacao from caixaitem where id_venda = {B} and observacao like 'Estorno%'",
         {}, "dinheiro.estornos", "(E 15.00): 2 estornos"},
        {"saldo de estoque alterado", "update setor_estoque_material set quantidade = quantidade + 1 where id_material = 2", {},
         "estoque.saldos", "produto 2 setor 2: saldo 10.000, movimentos 9.000"},
        {"estorno de estoque em dobro",
         "insert into movimentoestoque (id_empresa, id_material, quantidade, tipo_movimento, id_venda, id_vendaitem, id_setor, observacao) "
         "select id_empresa, id_material, quantidade, tipo_movimento, id_venda, id_vendaitem, id_setor, observacao "
         "from movimentoestoque where id_venda = {B} and observacao like 'ESTORNO%'",
         {}, "estoque.estornos", "venda cancelada {B} item 1 produto 3 setor 1: 1 movimentos, 2 estornos, saldo 1.000"},
        {"pedido impresso duas vezes", "", [](QList<TPedidoRecebido>& p) { p.append(p.first()); },
         "cozinha.impressoes_repetidas", "item 1: 2 pedidos somando 4.000 para a quantidade 2.000"},
        {"pedido de item que não existe", "", [](QList<TPedidoRecebido>& p) { p.append({1, 777, 1, D("1")}); },
         "cozinha.impressoes_repetidas", "venda 777 item 1: 1 pedidos somando 1.000, item inexistente"},
        {"item impresso sem pedido recebido", "", [](QList<TPedidoRecebido>& p) { p.removeLast(); },
         "cozinha.enviados_impressos", "venda {C} item 1 impressora 3: marcado impresso sem pedido recebido"},
        {"item enviado que não saiu", "update vendaitem set ite_008 = 'N', ite_011 = 'S' where ven_001 = {C}", {},
         "cozinha.enviados_impressos", "venda {C} item 1 impressora 3: ainda aguardando impressão"},
        // Each operation's own rows, found by its note or once per sale.
        {"linha gravada duas vezes", "update vendaitem set ite_006 = 'K9.0.1' where ven_001 = {A}", {}, "duplicados.itens",
         "marca K9.0.1: 2 linhas"},
        {"movimento de caixa gravado duas vezes", "update caixaitem set observacao = 'K9.0.2' where id_venda = {A}", {},
         "duplicados.caixa", "marca K9.0.2: 2 movimentos"},
        {"segundo fechamento vivo",
         "insert into encerravenda (emp_001, enc_001, ven_001, sit_001, enc_003) values (1, 99, {A}, 1, 10.00)", {},
         "duplicados.pagamentos", "venda {A}: 2 fechamentos vivos"},
        {"conta a receber sem pagamento a prazo", "insert into creceber (id_empresa, id_venda, id_situacao, valor) values (1, {A}, 4, 15.00)",
         {}, "duplicados.receber", "venda {A}: 1 contas a receber vivas para 0 pagamentos a prazo"},
        {"saída de estoque gravada duas vezes",
         "insert into movimentoestoque (id_empresa, id_material, quantidade, tipo_movimento, id_venda, id_vendaitem, id_setor, observacao) "
         "select id_empresa, id_material, quantidade, tipo_movimento, id_venda, id_vendaitem, id_setor, observacao "
         "from movimentoestoque where id_venda = {A} and id_vendaitem = 1 and tipo_movimento = 'S'",
         {}, "duplicados.estoque", "venda {A} item 1 produto"},
        // A fiscal document belongs to one sale; a sale marked as issued has its key.
        {"chave de NFC-e em duas vendas",
         "update venda set ven_038 = '35261211222333000181650010000000051594480516', tipofiscal = 'NFCE', numero_cupom = 5 "
         "where ven_001 in ({A}, {C})",
         {}, "fiscal.chaves", "chave 35261211222333000181650010000000051594480516: vendas {A}, {C}"},
        {"número de NFC-e em duas vendas", "update venda set tipofiscal = 'NFCE', numero_cupom = 7, ven_038 = 'chave' || ven_001 "
         "where ven_001 in ({A}, {C})", {}, "fiscal.numeros", "NFC-e número 7: vendas {A}, {C}"},
        {"venda NFC-e sem chave", "update venda set tipofiscal = 'NFCE' where ven_001 = {A}", {}, "fiscal.chaves",
         "chave (nenhuma): vendas {A}"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Undone when the case ends: the checker joins this transaction.
        plat::Transacao falha(&banco->conexao());
        // Tests the first character of the text, so a case with an empty statement sends nothing
        // to the database.
        if (*c.sql)
            banco->executar(sql(QString::fromUtf8(c.sql)));
        // Each case changes its own copy; the fixture's list has to stay intact for the cases that
        // follow and for the clean check after the loop.
        QList<TPedidoRecebido> pedidos = impressos;
        if (c.pedidos)
            c.pedidos(pedidos);
        const QList<TInvariante> r = verificar(pedidos);
        const TInvariante& i = invariante(r, QString::fromUtf8(c.invariante));
        const QString esperada = sql(QString::fromUtf8(c.linha));
        // Looks for the expected text inside any row of the invariant instead of comparing whole
        // lists, since rows carry more than the quoted part and one fault may produce several.
        EXPECT_TRUE(std::any_of(i.violacoes.begin(), i.violacoes.end(), [&](const QString& l) { return l.contains(esperada); }))
            << "esperada: " << esperada.toStdString() << "\n" << TVerificadorCarga::Relatorio(r).toStdString();
        // The row must also reach the text of the report, which is what a failed run prints.
        EXPECT_TRUE(TVerificadorCarga::Relatorio(r).contains(esperada));
    }
    // Each fault was undone: the day is clean again.
    EXPECT_FALSE(TVerificadorCarga::AlgumaViolacao(verificar(impressos)));
}

// A claim is stale only once no session holds its token; a kill between printing and marking lets
// the line print once more, and only as often as the run says it may.
TEST_F(VerificadorCarga, ReservaVivaERepeticaoTolerada)
{
    // The lock belongs to a session, so it is taken on a second connection that plays the other
    // terminal. The number locked is the same one written to reserva_producao below; that match is
    // what lets the checker tell a live claim from an abandoned one.
    auto outro = banco->novaConexao(QStringLiteral("terminal2"));
    ASSERT_TRUE(TentarTravarNaSessao(*outro, TipoTrava::ReservaCozinha, 31337));
    banco->executar(sql(QStringLiteral("update vendaitem set ite_008 = 'S', ite_011 = 'S', reserva_producao = 31337, "
                                       "reserva_terminal = 'CAIXA-2' where ven_001 = {C} and ite_001 = 1")));
    QList<TPedidoRecebido> pedidos = impressos;
    pedidos.removeLast();  // still claimed: not printed yet
    EXPECT_FALSE(TVerificadorCarga::AlgumaViolacao(verificar(pedidos)))
        << TVerificadorCarga::Relatorio(verificar(pedidos)).toStdString();

    // Only the lock changes here, not the rows: the claim accepted a moment ago is now reported
    // because no session holds its number. The expected row shows "?" for the time, as
    // reserva_data_hora was not filled in by the update above.
    DestravarNaSessao(*outro, TipoTrava::ReservaCozinha, 31337);
    const QList<TInvariante> r = verificar(pedidos);
    EXPECT_EQ(invariante(r, QStringLiteral("cozinha.reservas")).violacoes,
              QStringList{sql(QStringLiteral("empresa 1 venda {C} item 1 reservado por CAIXA-2 em ? reserva 31337"))});

    // Turns the claim into a finished print: ite_008 stays 'S' while the waiting flag and the
    // claim are cleared. From here on the full list of orders, C's included, agrees with the
    // database again.
    banco->executar(sql(QStringLiteral("update vendaitem set ite_011 = 'N', reserva_producao = null, reserva_terminal = null "
                                       "where ven_001 = {C}")));
    // Two copies of A's item 1 fail with an allowance of 0 and pass with 1. The third copy,
    // appended below, exceeds that allowance of 1 and fails again.
    QList<TPedidoRecebido> duasVezes = impressos;
    duasVezes.append(duasVezes.first());
    EXPECT_TRUE(invariante(verificar(duasVezes, 0), QStringLiteral("cozinha.impressoes_repetidas")).violado());
    EXPECT_FALSE(TVerificadorCarga::AlgumaViolacao(verificar(duasVezes, 1)));
    duasVezes.append(duasVezes.first());
    EXPECT_TRUE(invariante(verificar(duasVezes, 1), QStringLiteral("cozinha.impressoes_repetidas")).violado());

    // Per fault that found the line claimed, one copy more: two faults, three copies; another line
    // gets nothing from them.
    TVerificadorCarga v(banco->conexao());
    // The general allowance is set to 0 so that only the allowance per line can excuse the three
    // copies.
    v.definirPedidosRecebidos(duasVezes, 0);
    // The same line listed twice allows two extra copies, 1 + 2 = 3, which is what was received.
    // The later call with one entry replaces this list and allows 1 + 1 = 2, so the third copy is
    // reported.
    v.definirRepeticoesPorLinha({duasVezes.first(), duasVezes.first()});
    EXPECT_FALSE(TVerificadorCarga::AlgumaViolacao(v.Verificar())) << TVerificadorCarga::Relatorio(v.Verificar()).toStdString();
    v.definirRepeticoesPorLinha({duasVezes.first()});
    EXPECT_TRUE(invariante(v.Verificar(), QStringLiteral("cozinha.impressoes_repetidas")).violado());
    QList<TPedidoRecebido> outraLinha = impressos;
    // This repeats C's line, while the allowance above names A's, so a single extra copy is
    // already a violation.
    outraLinha.append(outraLinha.last());
    v.definirPedidosRecebidos(outraLinha, 0);
    EXPECT_TRUE(invariante(v.Verificar(), QStringLiteral("cozinha.impressoes_repetidas")).violado());
}

// The fiscal documents the run found, over the day with A closed on an NFC-e and C's note pending:
// each where it belongs reads clean; each fault planted is reported by its invariant.
TEST_F(VerificadorCarga, DocumentosFiscaisDasVendas)
{
    // Written outside the cases' transactions, so it holds for the whole test. A carries its key
    // as an issued note; C has only a pending key, together with the terminal that opened it,
    // matching the 'T1' of the documents built below.
    banco->executar(sql(QStringLiteral("update venda set ven_038 = 'K-A', tipofiscal = 'NFCE', numero_cupom = 1 where ven_001 = {A};"
                                       "update venda set nfce_chave_pendente = 'K-C', terminal_abertura = 'T1' where ven_001 = {C}")));
    // Builds a record that says only where a document was found: lido keeps its default, so its
    // content is not compared, and a sale of 0 means the record names none.
    const auto documento = [](const char* chave, int venda = 0) {
        carga::TDocumentoFiscal d;
        d.chave = QString::fromLatin1(chave);
        d.terminal = QStringLiteral("T1");
        d.venda = venda;
        return d;
    };
    // A's note as its file says it, and as its authority told of it.
    carga::TDocumentoFiscal notaA = documento("K-A", A);
    // Marks the content as known, which brings total and products into the comparison. They repeat
    // A's lines: 2 of product 1 and 1 of product 2, for 20.00 + 60.00 = 80.00.
    notaA.lido = true;
    notaA.total = D("80.00");
    notaA.produtos = {{1, D("2")}, {2, D("1")}};
    // A's note appears twice on purpose, from its file and from its authority, and must count as
    // one document. It also has to stay first, because the content cases change it as d[0].
    const QList<carga::TDocumentoFiscal> dia = {notaA, documento("K-A"), documento("K-C", C)};
    const auto verificarCom = [&](const QList<carga::TDocumentoFiscal>& documentos) {
        TVerificadorCarga v(banco->conexao());
        v.definirPedidosRecebidos(impressos, 0);
        v.definirDocumentosFiscais(documentos);
        return v.Verificar();
    };
    {
        const QList<TInvariante> r = verificarCom(dia);
        EXPECT_FALSE(TVerificadorCarga::AlgumaViolacao(r)) << TVerificadorCarga::Relatorio(r).toStdString();
        // Three records share two keys, K-A and K-C, hence 2 documents; they belong to 2 sales, A
        // and C; and only notaA was read, hence 1 content compared.
        EXPECT_EQ(invariante(r, QStringLiteral("fiscal.documentos")).verificados, 2);
        EXPECT_EQ(invariante(r, QStringLiteral("fiscal.vendas")).verificados, 2);
        EXPECT_EQ(invariante(r, QStringLiteral("fiscal.conteudo")).verificados, 1);
    }

    // Here a case may also expect silence: with an empty invariante, the whole result must be free
    // of violations. This covers situations that look like a fault but are allowed.
    struct Caso {
        const char* nome;
        const char* sql;  // {A} {B} {C}: the day's sales
        std::function<void(QList<carga::TDocumentoFiscal>&)> documentos;
        const char* invariante;  // empty: nothing is a violation
        const char* linha;
    };
    // Quantities of one product are added up over its entries before they are compared: product 1
    // listed as 1 and again as 0.5 gives the 1.5 expected in the last case, against 2.000 in the
    // sale.
    const QList<Caso> casos = {
        {"documento em nenhuma venda", "", [&](auto& d) { d << documento("K-PERDIDA"); }, "fiscal.documentos",
         "documento K-PERDIDA (1 registros): vendas nenhuma"},
        {"CF-e cancelado no SAT em nenhuma venda", "",
         [&](auto& d) {
             // The record names no sale and its key is on none, just like the lost document in the
             // case before; being marked as cancelled is what makes that acceptable.
             d << documento("K-CANCELADO");
             d.last().cancelado = true;
         },
         "", ""},
        {"sessão pendente na venda do terminal do SAT", "update venda set cfe_sessao_pendente = 777, terminal_abertura = 'T1' where ven_001 = {B}",
         [&](auto& d) {
             // No key links this document to a sale. It is matched by session 777 being pending on
             // B and by B having been opened on T1, the document's own terminal.
             d << documento("K-SESSAO");
             d.last().sessao = 777;
         },
         "", ""},
        {"sessão pendente numa venda de outro terminal",
         "update venda set cfe_sessao_pendente = 777, terminal_abertura = 'T2' where ven_001 = {B}",
         [&](auto& d) {
             // Same session number as in the case before, with only the sale's terminal changed to
             // T2. A session number alone must not tie a document to a sale of another terminal.
             d << documento("K-SESSAO");
             d.last().sessao = 777;
         },
         "fiscal.documentos", "documento K-SESSAO (1 registros): vendas nenhuma"},
        {"documento na venda que já tem o seu", "", [&](auto& d) { d << documento("K-SEGUNDO", A); }, "fiscal.vendas",
         "venda {A} situação 1 fiscal NFCE: documentos K-A, K-SEGUNDO"},
        {"venda fechada sem documento fiscal tendo um", "update venda set ven_038 = null, tipofiscal = null where ven_001 = {A}", {},
         "fiscal.vendas", "venda {A} situação 1 fiscal nenhum: documentos K-A"},
        {"total do documento", "", [](auto& d) { d[0].total = D("75.00"); }, "fiscal.conteudo",
         "documento K-A venda {A}: total 75.00, da venda 80.00"},
        {"produto que falta no documento", "", [](auto& d) { d[0].produtos = {{1, D("2")}}; }, "fiscal.conteudo",
         "produto 2: nada no documento, 1.000 na venda"},
        {"quantidade do documento", "", [](auto& d) { d[0].produtos = {{1, D("1")}, {2, D("1")}, {1, D("0.5")}}; },
         "fiscal.conteudo", "produto 1: 1.5 no documento, 2.000 na venda"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Rolled back when it goes out of scope, which covers the early continue below as well, so
        // no case sees the changes of another.
        plat::Transacao falha(&banco->conexao());
        if (*c.sql)
            banco->executar(sql(QString::fromUtf8(c.sql)));
        QList<carga::TDocumentoFiscal> documentos = dia;
        if (c.documentos)
            c.documentos(documentos);
        const QList<TInvariante> r = verificarCom(documentos);
        if (!*c.invariante) {
            EXPECT_FALSE(TVerificadorCarga::AlgumaViolacao(r)) << TVerificadorCarga::Relatorio(r).toStdString();
            continue;
        }
        const TInvariante& i = invariante(r, QString::fromUtf8(c.invariante));
        const QString esperada = sql(QString::fromUtf8(c.linha));
        EXPECT_TRUE(std::any_of(i.violacoes.begin(), i.violacoes.end(), [&](const QString& l) { return l.contains(esperada); }))
            << "esperada: " << esperada.toStdString() << "\n" << TVerificadorCarga::Relatorio(r).toStdString();
    }
}

// A sale cancelled after a shift change closed the register that holds its cash: the closed register
// keeps the entries as they were counted, the register open now gets nothing. A reversal in either,
// or none when the register was still open at the cancellation, is reported.
TEST_F(VerificadorCarga, EstornoDoCaixaFechadoAntesDoCancelamento)
{
    // The underscore keeps the name apart from D, the decimal helper brought in above, which a
    // local variable called D would hide.
    int D_ = 0;
    ASSERT_TRUE(AbrirVenda(QStringLiteral("C"), 8, QVariant(), 0, D_));
    // This also appends the line to impressos, so the later checks, which pass that list, find an
    // order for the new sale's printed line.
    itens(D_, {QStringLiteral("1:1:12.00:3")});
    fechar(D_, {{3, "12.00", true}});
    // B was cancelled before the shift changed: register 1 closed with what it holds, register 2 opened.
    banco->executar(QStringLiteral(
        "update venda set dat_001_2 = dat_001_2 - interval '2 hours', dat_001_3 = dat_001_3 - interval '2 hours' "
        " where ven_001 = %1;"
        "update caixa set id_situacao = 1, valor_total = fn_saldo_caixa(1, 1), data_fechamento = localtimestamp - interval '1 hour' "
        " where id_caixa = 1;"
        "insert into caixa (id_empresa, id_caixa, id_situacao, terminal, id_usuario, data_abertura) "
        "values (1, 2, 4, 'T1', 1, localtimestamp - interval '1 hour')").arg(B));
    {
        // The cancellation must come after the update above: register 1 was closed an hour ago and
        // holds the sale's 12.00, while register 2 is the open one. B, moved back two hours, was
        // cancelled before that closing, so its reversal in register 1 remains correct.
        testsupport::RespondedorTeste r;
        r.esperar(1);
        ASSERT_TRUE(InativarVenda(D_, 1, QStringLiteral("cliente desistiu"), true, true, true, QStringLiteral("C")));
    }
    // Only the original entry exists, so the cancellation wrote no reversal in either register.
    // The statement built below also relies on this, since it copies one row per entry of the
    // sale.
    ASSERT_EQ(banco->valor(QStringLiteral("select count(*) from caixaitem where id_venda = %1").arg(D_)), QStringLiteral("1"));
    {
        const QList<TInvariante> r = verificar(impressos);
        EXPECT_FALSE(TVerificadorCarga::AlgumaViolacao(r)) << TVerificadorCarga::Relatorio(r).toStdString();
        EXPECT_EQ(invariante(r, QStringLiteral("dinheiro.estornos")).verificados, 2);  // B's entry and D's
    }
    // Template for a reversal the program did not write: %1 is the register that receives it and
    // %2 the sale. It copies the amount of the sale's entry as an outgoing movement. The item
    // number is the register's highest plus one; for register 2, still empty, coalesce gives 0 + 1
    // = 1.
    const QString estorno = QStringLiteral(
        "insert into caixaitem (id_empresa, id_caixa, item, tipo_movimento, classificacao, valor, id_venda, observacao) "
        "select 1, %1, (select coalesce(max(item), 0) + 1 from caixaitem where id_caixa = %1), 'S', 'E', valor, id_venda, "
        "'Estorno do movimento ' || item from caixaitem where id_venda = %2");
    // The same absence of a reversal is right or wrong depending on time. The first two cases add
    // a reversal that should not be there, in register 2 and in register 1. The third adds nothing
    // and moves the closing of register 1 to an hour from now, so the register counts as open at
    // the cancellation and its entry lacks a reversal.
    const struct {
        const char* nome;
        QString sql;
        const char* linha;
    } casos[] = {
        {"estorno no caixa aberto agora", estorno.arg(2).arg(D_), "sem o movimento estornado neste caixa"},
        {"estorno no caixa já fechado", estorno.arg(1).arg(D_), "(E 12.00): 1 estornos, caixa fechado no cancelamento"},
        {"caixa fechado depois do cancelamento sem estorno",
         QStringLiteral("update caixa set data_fechamento = localtimestamp + interval '1 hour' where id_caixa = 1"),
         "(E 12.00): 0 estornos, caixa aberto no cancelamento"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Rolling back after each case matters here: the third expects 0 reversals in register 1
        // and would find the one planted by the second.
        plat::Transacao falha(&banco->conexao());
        banco->executar(c.sql);
        const QList<TInvariante> r = verificar(impressos);
        const TInvariante& i = invariante(r, QStringLiteral("dinheiro.estornos"));
        EXPECT_TRUE(std::any_of(i.violacoes.begin(), i.violacoes.end(),
                                [&](const QString& l) { return l.contains(QString::fromUtf8(c.linha)); }))
            << TVerificadorCarga::Relatorio(r).toStdString();
    }
}

}  // namespace
