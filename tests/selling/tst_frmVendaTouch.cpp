// The touch table and tab screen: its tile list and amounts, the opening through the map's opening
// (two terminals at one table, a tile shown free after another terminal opened it), the posting of an
// order as exact rows in one transaction, and the commands on a sale another terminal changed.
#include "AberturaVenda.h"
#include "ConfigArquivo.h"
#include "FechamentoVenda.h"
#include "TouchTeste.h"
#include "VendaTouch.h"
#include "frmVendaTouch.h"
#include "frmVendaTouchAbertura.h"
#include "frmVendaTouchInsercao.h"

#include <DecimalTeste.h>
#include <PastaPrograma.h>
#include <Terminais.h>
#include <VOZaPosPrinter.h>
#include <VOZaPosPrinterTipos.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QLineEdit>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

namespace {

using plat::Decimal;
using testsupport::D;
using testsupport::RespondedorTeste;
using vendatouch::TItemInserido;
using vendatouch::TOpcionalInserido;

// Expected when a command, after its question is answered, finds that the sale no longer has the
// state the screen read.
const QString kAlterada = QStringLiteral("A situação desta venda foi alterada em outro terminal!");

// Answers as RespondedorTeste does, and lets another terminal act while the first question is open.
class RespondedorComAcao : public RespondedorTeste {
public:
    // Runs once, on the first question, before the answer is given. Left empty, the class behaves
    // like its base.
    std::function<void()> aoPerguntar;
    plat::Resposta responder(const plat::Mensagem& m) override
    {
        if (m.pergunta && aoPerguntar) {
            // Taken out and cleared before the call, so a later question, or one raised by the
            // action itself, does not run it again.
            auto f = std::move(aoPerguntar);
            aoPerguntar = nullptr;
            f();
        }
        return RespondedorTeste::responder(m);
    }
};

// Builds one order line. item is its number within the order, which add-ons refer to, and not the
// ite_001 it will get in the sale. Lines with the same non-zero fracionado are parts of one split
// item, and 0 means a whole item. The total is rounded to two places: 0.5 x 40.00 gives 20.00.
TItemInserido linha(int item, int material, const char* qtd, const char* unit, int fracionado = 0,
                    const QString& obs = QString())
{
    TItemInserido l;
    l.item = item;
    l.id_material = material;
    l.quantidade = D(qtd);
    l.valor_unitario = D(unit);
    l.valor_total = (l.quantidade * l.valor_unitario).arredondado(2);
    l.item_fracionado = fracionado;
    l.cod_impressora = 3;
    l.observacao = obs;
    return l;
}

// Works with two connections to one database: banco for the screen and the checks, outro for what
// another terminal does meanwhile. The modal dialogs are answered by registered handlers, so a
// test must register them before the touch or command that opens the dialog.
class VendaTouch : public TesteTouch {
protected:
    void SetUp() override
    {
        TesteTouch::SetUp();
        outro = banco->novaConexao(QStringLiteral("outro_terminal"));
    }
    void TearDown() override
    {
        // The second connection is destroyed first, so it is no longer open when the base class
        // tears down its own state.
        outro.reset();
        TesteTouch::TearDown();
    }

    // Runs a statement on the second connection, so the screen learns of the change only by
    // reading the database again.
    void noOutro(const QString& sql)
    {
        plat::Consulta q(outro.get());
        q.definirSQL(sql);
        q.executar();
    }

    // Wraps the lines as an order of company 1, taken by waiter 2 at terminal T1. agrupar keeps
    // its default, and a test that wants grouping sets it afterwards.
    vendatouch::TPostagem postagem(int venda, QList<TItemInserido> itens, QList<TOpcionalInserido> opcionais = {})
    {
        vendatouch::TPostagem p;
        p.emp = 1;
        p.id_venda = venda;
        p.id_garcom = 2;
        p.itens = std::move(itens);
        p.opcionais = std::move(opcionais);
        p.computador = QStringLiteral("T1");
        return p;
    }

    // The opening dialog confirms with the waiter (and, in mode 3, the manager with his password).
    void responderAbertura(const QString& masc = QStringLiteral("0"), const QString& fem = QStringLiteral("0"))
    {
        // The counts are captured by value because the handler runs long after this function has
        // returned.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmVendaTouchAbertura"), [masc, fem](QDialog* d) {
            auto* a = static_cast<TfrmVendaTouchAbertura*>(d);
            // Looks the waiter up by id, since the position in the list depends on how the dialog
            // loaded it: waiter 3 in mode 3, waiter 2 otherwise, with the matching password below.
            for (int i = 0; i < a->qrGarcom.size(); ++i)
                if (a->qrGarcom.at(i).id_garcom == (a->ModoTela() == 3 ? 3 : 2))
                    a->TocarGarcom(i);
            a->edSenha->setText(a->ModoTela() == 3 ? QStringLiteral("g3") : QStringLiteral("g2"));
            a->edCouvertMasculino->setText(masc);
            a->edCouvertFeminino->setText(fem);
            // An abort raised by the confirmation ends inside ExecutarComando. The handler then
            // returns whatever result the dialog holds, so a refused confirmation is not reported
            // as accepted.
            plat::ExecutarComando([a] { a->btConfirmaClick(); });
            return a->result();
        });
    }

    // The insertion dialog adds the product of each code and confirms.
    void responderInsercao(const QStringList& codigos)
    {
        // Counts each opening of the dialog in insercoes, so a test can show that it did not open
        // at all. With an empty list it just confirms an order without lines.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmVendaTouchInsercao"), [this, codigos](QDialog* d) {
            ++insercoes;
            auto* i = static_cast<TfrmVendaTouchInsercao*>(d);
            for (const QString& c : codigos) {
                i->edCodigo->setText(c);
                // Search and add share one command, so a search that aborts also skips the add.
                plat::ExecutarComando([i] {
                    i->btBuscarClick();
                    i->btAdicionarClick();
                });
            }
            plat::ExecutarComando([i] { i->btConfirmarClick(); });
            return i->result();
        });
    }

    // Builds the screen and runs its show step, which loads the tiles. What other connections do
    // afterwards is not on the screen until it reads again.
    std::unique_ptr<TfrmVendaTouch> tela()
    {
        auto t = std::make_unique<TfrmVendaTouch>(nullptr);
        t->executarFormShow();
        return t;
    }

    // Finds the index of a table or tab number among the tiles of the current mode, or -1 when it
    // is not there. The number shown is not the table's id: table 3 has id 11 and table 5 has id
    // 12.
    static int tile(const TfrmVendaTouch& t, int nro)
    {
        for (int i = 0; i < t.tiles.size(); ++i)
            if (t.tiles.at(i).nro_mesa == nro)
                return i;
        return -1;
    }

    std::unique_ptr<plat::Conexao> outro;
    int insercoes = 0;
};

TEST_F(VendaTouch, TilesEValores)
{
    novaVenda(1);
    // Tab 40 is closed with ven_015 = 1 and must read as status 15, while tab 41 is closed with
    // ven_015 = 0 and must be left out. Tab 42 has a null amount. Sale 1's live lines add up to
    // 25.50, not to its ven_009, so the test can tell which of the two the tile uses.
    banco->executar(QStringLiteral(
        "update venda set ven_009 = 45.50, ven_027 = 'ANIVERSARIO' where ven_001 = 1;"
        "insert into venda (emp_001, ven_001, ven_024, ven_026, sit_001, ven_015, ven_029, ven_009) values "
        " (1, 2, 'C', 40, 1, 1, 2, 10.00), (1, 3, 'C', 41, 1, 0, 3, 10.00), (1, 4, 'C', 42, 21, 0, 4, null),"
        " (2, 5, 'C', 43, 8, 0, 5, 1.00);"
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) values "
        " (1, 1, 1, 1, 1, 20.00, 20.00, 4), (1, 1, 2, 1, 1, 20.00, 20.00, 2), (1, 1, 3, 2, 1, 5.50, 5.50, 4)"));
    const QList<vendatouch::TTile> t = vendatouch::LerTiles(1);
    QStringList vistos;
    // Each tile becomes type, number and status, so one comparison covers the selection, the order
    // and the computed status. Tables come before tabs, and tables without a sale are listed too.
    for (const auto& x : t)
        vistos << QStringLiteral("%1%2:%3").arg(x.tipo_venda).arg(x.nro_mesa).arg(x.status);
    // The released tab 41 and the other company's tab are not read.
    EXPECT_EQ(vistos, (QStringList{"M3:8", "M5:19", "M8:4", "C40:15", "C42:21"}));
    const vendatouch::TTile& mesa = t.at(0);
    // The charge is 10% of ven_009: 45.50 gives 4.55, and the tile shows 45.50 + 4.55 = 50.05. The
    // line amounts play no part.
    EXPECT_EQ(mesa.valor_tx, D("4.55"));
    EXPECT_EQ(mesa.valor_venda, D("50.05"));
    EXPECT_EQ(mesa.nro_itens, 2);
    EXPECT_EQ(mesa.nro_itens_cacelados, 1);
    EXPECT_EQ(mesa.nro_nome_mesa, QStringLiteral("3 ANIVERSARIO"));
    EXPECT_EQ(mesa.id_garcom_abertura, 2);
    // A null amount reads as zero.
    EXPECT_EQ(t.at(4).valor_venda, D("0"));

    // Tab 40 has status 15, where releasing is the one action allowed. Without a current tile no
    // action is enabled.
    const auto regra = vendatouch::AcoesHabilitadas(&t.at(3), false);
    for (auto it = regra.cbegin(); it != regra.cend(); ++it)
        EXPECT_EQ(it.value(), it.key() == QLatin1String("acLimparMesa")) << it.key().toStdString();
    for (const auto& [k, v] : vendatouch::AcoesHabilitadas(nullptr, true).asKeyValueRange())
        EXPECT_FALSE(v) << k.toStdString();
}

TEST_F(VendaTouch, PostagemGravaAsLinhasExatas)
{
    novaVenda(1);
    banco->executar(QStringLiteral(
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001, numero_pedido, "
        " item_fracionado) values (1, 1, 1, 10, 0.5, 40.00, 20.00, 4, 1, 1)"));
    // Longer than what is stored: the check below expects the first 200 characters.
    const QString nota(500, QLatin1Char('n'));
    const auto r = vendatouch::PostarItens(postagem(
        1,
        {linha(1, 2, "2", "5.00"), linha(2, 10, "0.5", "40.00", 1, nota), linha(3, 11, "0.5", "50.00", 1),
         linha(4, 12, "0.5", "30.00", 2), linha(5, 13, "0.5", "50.00", 2)},
        {{1, QStringLiteral("BACON"), 1, D("2.00")}}));
    ASSERT_TRUE(r.postado);
    EXPECT_EQ(r.linhas, (QList<int>{2, 3, 4, 5, 6}));
    // Every new row has order number 2. The split groups 1 and 2 of the order become 2 and 3,
    // since 1 is taken in the sale, and the whole item keeps a null, shown as "-".
    EXPECT_EQ(v(QStringLiteral(
                  "select string_agg(format('%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s', ite_001, mat_001, ite_002, ite_005, "
                  " coalesce(item_fracionado::text, '-'), numero_pedido, ite_011, ite_008, ite_012, gar_001, ite_013), ' ' "
                  " order by ite_001) from vendaitem where ven_001 = 1 and ite_001 > 1")),
              QStringLiteral("2|2|2.000|10.00|-|2|S|N|N|2|3 3|10|0.500|20.00|2|2|S|N|N|2|3 4|11|0.500|25.00|2|2|S|N|N|2|3 "
                             "5|12|0.500|15.00|3|2|S|N|N|2|3 6|13|0.500|25.00|3|2|S|N|N|2|3"));
    EXPECT_EQ(v(QStringLiteral("select ite_006 from vendaitem where ven_001 = 1 and ite_001 = 3")), nota.left(200));
    EXPECT_EQ(v(QStringLiteral("select string_agg(format('%s|%s|%s|%s', id_empresa, id_venda, id_vendaitem, id_opcional), ' ') "
                               "from vendaitemopcional")),
              QStringLiteral("1|1|2|1"));
    // The existing 20.00 plus 10.00 + 20.00 + 25.00 + 15.00 + 25.00 gives 115.00. The add-on's
    // 2.00 is not part of this sum.
    EXPECT_EQ(v(QStringLiteral("select ven_009 from venda where ven_001 = 1")), QStringLiteral("115.00"));
}

TEST_F(VendaTouch, AgrupamentoSoSemOpcionaisESobreLinhaViva)
{
    novaVenda(1);
    banco->executar(QStringLiteral(
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001, "
        " quantidade_impressao, desconto) values (1, 1, 1, 2, 1, 5.00, 5.00, 4, 1, 0), (1, 1, 2, 1, 1, 20.00, 20.00, 2, 1, 0)"));
    auto p = postagem(1, {linha(1, 2, "2", "5.00"), linha(2, 2, "1", "5.00"), linha(3, 1, "1", "20.00")},
                      {{2, QStringLiteral("OVO"), 2, D("3.50")}});
    p.agrupar = true;
    const auto r = vendatouch::PostarItens(p);
    ASSERT_TRUE(r.postado);
    // The plain line grows the live equal line; the one with an add-on and the one whose equal line was
    // cancelled get lines of their own.
    EXPECT_EQ(r.linhas, (QList<int>{1, 3, 4}));
    // Quantity 1 + 2 = 3, amount 3 x 5.00 = 15.00, and the quantity to print grows by the same 2.
    EXPECT_EQ(v(QStringLiteral("select format('%s|%s|%s', ite_002, ite_005, quantidade_impressao) from vendaitem "
                               "where ven_001 = 1 and ite_001 = 1")),
              QStringLiteral("3.000|15.00|3.000"));
    EXPECT_EQ(v(QStringLiteral("select id_vendaitem from vendaitemopcional")), QStringLiteral("3"));
}

TEST_F(VendaTouch, DuasConexoesPostandoNaMesmaComanda)
{
    novaVenda(1, "C", 30);
    // Each worker has its own connection. Errors raised in the workers come back as a count, which
    // is why the count is checked along with the rows.
    const int erros = testsupport::EmTerminais(*banco, 2, QStringLiteral("terminal_postagem"),
                                               [this](int, plat::Conexao& c, testsupport::Largada& largada) {
                                                   // Holds each worker until both are ready, so that
                                                   // the two postings really compete for the same line
                                                   // and order numbers.
                                                   largada.arrive_and_wait();
                                                   const auto r = vendatouch::PostarItens(
                                                       postagem(1, {linha(1, 10, "0.5", "40.00", 1),
                                                                    linha(2, 11, "0.5", "50.00", 1),
                                                                    linha(3, 2, "1", "5.00")}),
                                                       &c);
                                                   EXPECT_TRUE(r.postado);
                                               });
    EXPECT_EQ(erros, 0);
    // Two orders of three lines give 1 to 6 without a gap or a repeat.
    EXPECT_EQ(v(QStringLiteral("select string_agg(ite_001::text, ',' order by ite_001) from vendaitem")),
              QStringLiteral("1,2,3,4,5,6"));
    EXPECT_EQ(v(QStringLiteral("select count(distinct numero_pedido) from vendaitem")), QStringLiteral("2"));
    // Each order's split item has a number of its own, shared by its two parts.
    EXPECT_EQ(v(QStringLiteral("select string_agg(format('%s:%s', item_fracionado, n), ',' order by item_fracionado) from "
                               "(select item_fracionado, count(*) n from vendaitem where item_fracionado is not null "
                               " group by 1) g")),
              QStringLiteral("1:2,2:2"));
    // Two distinct pairs mean that no split number is spread over both orders.
    EXPECT_EQ(v(QStringLiteral("select count(distinct (numero_pedido, item_fracionado)) from vendaitem "
                               "where item_fracionado is not null")),
              QStringLiteral("2"));
}

TEST_F(VendaTouch, FalhaNoMeioNaoDeixaNada)
{
    novaVenda(1);
    // The trigger lets the first line in and fails on the second, so there is already something to
    // undo when the error comes.
    banco->executar(QStringLiteral(
        "create function falha_teste() returns trigger language plpgsql as $$ begin "
        " if new.ite_001 = 2 then raise exception 'falha forçada'; end if; return new; end $$;"
        "create trigger falha_teste before insert on vendaitem for each row execute function falha_teste();"));
    // A database failure leaves as an exception, unlike a refusal, which comes back with postado
    // false.
    EXPECT_THROW(vendatouch::PostarItens(postagem(1, {linha(1, 2, "1", "5.00"), linha(2, 1, "1", "20.00")},
                                                  {{1, QStringLiteral("BACON"), 1, D("2.00")}})),
                 plat::ErroBanco);
    EXPECT_EQ(contar(QStringLiteral("vendaitem")), 0);
    EXPECT_EQ(contar(QStringLiteral("vendaitemopcional")), 0);
}

TEST_F(VendaTouch, VendaFechadaEmOutroTerminalRecusaAPostagem)
{
    novaVenda(1);
    // Closes the sale on the other connection before the posting, which must therefore check the
    // situation in the database itself.
    noOutro(QStringLiteral("update venda set sit_001 = 1 where ven_001 = 1"));
    const auto r = vendatouch::PostarItens(postagem(1, {linha(1, 2, "1", "5.00")}));
    EXPECT_FALSE(r.postado);
    EXPECT_EQ(contar(QStringLiteral("vendaitem")), 0);
}

TEST_F(VendaTouch, DuasConexoesAbremUmaMesaEUmaComanda)
{
    for (const bool comanda : {false, true}) {
        SCOPED_TRACE(comanda);
        // Each round starts without sales, so exactly one row is expected for the table and again
        // for the tab.
        banco->executar(QStringLiteral("delete from venda"));
        // Atomic because the workers raise it from several threads at once.
        std::atomic<int> abertas{0};
        const int erros = testsupport::EmTerminais(
            *banco, 4, QStringLiteral("terminal_abertura"), [&](int, plat::Conexao& c, testsupport::Largada& largada) {
                TDadosAbertura dados;
                dados.usuario = 1;
                dados.id_garcom_abertura = 2;
                largada.arrive_and_wait();
                int id = 0;
                // A tab passes its number and no table, a table passes its id and no tab number.
                // Id 11 is the table shown as number 3. The terminals that lose get false and not
                // an exception, so erros stays 0.
                if (AbrirVenda(comanda ? QStringLiteral("C") : QStringLiteral("M"), comanda ? QVariant(7) : QVariant(),
                               comanda ? QVariant() : QVariant(11), dados, id, &c))
                    ++abertas;
            });
        EXPECT_EQ(erros, 0);
        EXPECT_EQ(abertas.load(), 1);
        EXPECT_EQ(contar(QStringLiteral("venda")), 1);
    }
}

TEST_F(VendaTouch, AberturaPelaTelaGravaEPostaOPedido)
{
    // Two men and three women make the 5 people and the 5 couverts checked in the sale row.
    responderAbertura(QStringLiteral("2"), QStringLiteral("3"));
    // "2*1001" enters quantity 2 of code 1001. The rows below show that 1002 is product 2 and 1001
    // is product 1.
    responderInsercao({QStringLiteral("1002"), QStringLiteral("2*1001")});
    auto t = tela();
    EXPECT_EQ(t->ColunasTiles() >= 1, true);
    const int mesa = tile(*t, 5);
    ASSERT_GE(mesa, 0);
    RespondedorTeste r;
    r.responderProxima(true);  // the reserved table on the touch
    r.responderProxima(true);  // and again at the opening
    // One touch runs the whole path: the question, the opening dialog, the second question, the
    // new sale, the insertion dialog and the posting. It returns after the screen has read the
    // result.
    t->TocarTile(mesa);
    EXPECT_EQ(r.textos(), (QStringList{QStringLiteral("A mesa encontra-se reservada, gostaria de abrir a mesa mesmo assim?"),
                                       QStringLiteral("A mesa está reservada, gostaria de abrir mesmo assim?")}));
    // The sale keeps the table's id 12, not the number 5 on the tile.
    EXPECT_EQ(v(QStringLiteral("select format('%s|%s|%s|%s|%s|%s|%s', ven_024, ven_025, sit_001, usu_001_1, nro_pessoas, "
                               " nro_couvert_m + nro_couvert_f, id_garcom_abertura) from venda")),
              QStringLiteral("M|12|8|1|5|5|2"));
    // Opening the table ends the reservation: its situation goes to 4 and the reservation name is
    // cleared.
    EXPECT_EQ(v(QStringLiteral("select format('%s|%s', sit_001, coalesce(nome_reserva, '-')) from mesa where mes_001 = 12")),
              QStringLiteral("4|-"));
    EXPECT_EQ(insercoes, 1);
    EXPECT_EQ(v(QStringLiteral("select string_agg(format('%s|%s|%s', mat_001, ite_002, gar_001), ' ' order by ite_001) "
                               "from vendaitem")),
              QStringLiteral("2|1.000|2 1|2.000|2"));
    // The tile must still be current after the re-read, as the next checks look through the
    // pointer.
    ASSERT_NE(t->Atual(), nullptr);
    EXPECT_EQ(t->Atual()->status, 8);
    // The lines come to 45.00 and the 10% charge adds 4.50.
    EXPECT_EQ(t->Atual()->valor_venda, D("49.50"));
    EXPECT_EQ(t->qrVendaItem.size(), 2);
}

TEST_F(VendaTouch, TileLivreAbertoPorOutroTerminal)
{
    responderAbertura();
    responderInsercao({});
    // The screen is loaded before the other terminal opens the table, so its tile is out of date
    // when touched.
    auto t = tela();
    int outra = 0;
    TDadosAbertura dados;
    dados.usuario = 1;
    ASSERT_TRUE(AbrirVenda(QStringLiteral("M"), QVariant(), 11, dados, outra, outro.get()));
    RespondedorTeste r;
    r.esperar();
    t->TocarTile(tile(*t, 3));  // still shown free
    // The opening finds the other sale and refuses it: no second row is written and the insertion
    // dialog does not open.
    EXPECT_EQ(r.textos(), QStringList{MensagemVendaAtiva()});
    EXPECT_EQ(contar(QStringLiteral("venda")), 1);
    EXPECT_EQ(insercoes, 0);
    EXPECT_EQ(t->Atual()->status, 8);  // read again
}

TEST_F(VendaTouch, ComandasForaDaFaixaEAbertura)
{
    responderAbertura();
    responderInsercao({QStringLiteral("1002")});
    auto t = tela();
    t->btExibirComandasClick();
    RespondedorTeste r;
    r.esperar();
    // A number that is no tab is refused with a message and without a question.
    t->edNumero->setText(QStringLiteral("500"));
    t->btOkClick();
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Comanda inexistente!")});
    // Drops the first message, so the next comparison sees what the second number caused.
    r.limpar();
    r.responderProxima(true);
    // Tab 7 exists but has no sale, so OK offers to open it and then goes on to the insertion, as
    // a touched table does.
    t->edNumero->setText(QStringLiteral("7"));
    t->btOkClick();
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("A comanda ainda não foi aberta, gostaria de abri-la?")});
    EXPECT_EQ(v(QStringLiteral("select format('%s|%s|%s', ven_024, ven_026, sit_001) from venda")), QStringLiteral("C|7|8"));
    EXPECT_EQ(contar(QStringLiteral("vendaitem")), 1);
}

TEST_F(VendaTouch, ComandosSobreVendaAlteradaEmOutroTerminal)
{
    // Each case gives the sale as the screen reads it, what the other terminal does during the
    // question, and the messages and situation expected in the end.
    struct Caso {
        const char* nome;
        int status;           // of sale 1 on table 3 as the screen reads it
        int ven_015;
        // An empty statement means nobody interferes, which is the case where the command
        // succeeds.
        const char* noOutro;  // run while the command's question is open
        // A pointer to the screen's member and not to an action, because each case builds a screen
        // of its own.
        QAction* TfrmVendaTouch::*acao;
        QStringList mensagens;
        const char* depois;   // sit_001 of sale 1 afterwards, or "-" when it is gone
    };
    const Caso casos[] = {
        {"reabrir", 21, 0, "update venda set sit_001 = 8 where ven_001 = 1", &TfrmVendaTouch::acReabrirMesa,
         {QStringLiteral("A mesa encontra-se fechada, deseja reabrir a mesa selecionada?"), kAlterada}, "8"},
        {"liberar", 1, 1, "update venda set ven_015 = 0 where ven_001 = 1", &TfrmVendaTouch::acLimparMesa,
         {QStringLiteral("Deseja liberar esta mesa?"), kAlterada}, "1"},
        {"cancelar sem itens, pago meanwhile", 8, 0,
         "insert into venda_pag_antecipado (id_venda, id_empresa, valor, id_situacao) values (1, 1, 5.00, 4)",
         &TfrmVendaTouch::acCancelaMesa, {QStringLiteral("Deseja cancelar esta venda?"), kAlterada}, "8"},
        {"cancelar sem itens, fechada", 8, 0, "update venda set sit_001 = 1 where ven_001 = 1", &TfrmVendaTouch::acCancelaMesa,
         {QStringLiteral("Deseja cancelar esta venda?"), kAlterada}, "1"},
        {"cancelar sem itens", 8, 0, "", &TfrmVendaTouch::acCancelaMesa,
         {QStringLiteral("Deseja cancelar esta venda?"), QStringLiteral("Venda cancelada com sucesso!")}, "-"},
    };
    responderAbertura();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Payments and lines are deleted ahead of the sales they refer to.
        banco->executar(QStringLiteral("delete from venda_pag_antecipado; delete from vendaitem; delete from venda"));
        novaVenda(1, "M", 0, c.status);
        banco->executar(QStringLiteral("update venda set ven_015 = %1").arg(c.ven_015));
        auto t = tela();
        t->IrPara(tile(*t, 3));
        RespondedorComAcao r;
        // The first message is the question, answered yes. The remaining ones are notices that
        // need no answer.
        r.responderProxima(true);
        r.esperar(int(c.mensagens.size()) - 1);
        // The change happens after the screen enabled the action and asked, but before the command
        // goes on, so it is caught only if the command checks the database again.
        if (*c.noOutro)
            r.aoPerguntar = [this, &c] { noOutro(QString::fromUtf8(c.noOutro)); };
        QAction* a = (*t).*(c.acao);
        // The command must be offered at first, otherwise the case would not reach its question.
        ASSERT_TRUE(a->isEnabled());
        TfrmVendaTouch::Executar(a);
        EXPECT_EQ(r.textos(), c.mensagens);
        // Cancelling a sale without lines deletes its row, and the empty value read here then
        // becomes "-".
        const QString s = v(QStringLiteral("select sit_001 from venda where ven_001 = 1"));
        EXPECT_EQ(s.isEmpty() ? QStringLiteral("-") : s, QString::fromLatin1(c.depois));
    }
}

TEST_F(VendaTouch, CancelarComAdiantamentoAtivoEVendaQueGanhouLinha)
{
    responderAbertura();
    novaVenda(1);
    // Situation 4 is an active advance payment and 2 a reversed one. The active one alone must
    // block the cancelling.
    banco->executar(QStringLiteral("insert into venda_pag_antecipado (id_venda, id_empresa, valor, id_situacao) values "
                                   "(1, 1, 5.00, 4), (1, 1, 3.00, 2)"));
    {
        auto t = tela();
        t->IrPara(tile(*t, 3));
        RespondedorTeste r;
        r.esperar();
        // With an active payment the refusal comes at once, without the question.
        TfrmVendaTouch::Executar(t->acCancelaMesa);
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("A venda não pode ser cancelada pois já recebeu pagamento!")});
    }
    // Only the reversed one left: the sale without lines gains one meanwhile and goes the way of a sale
    // with lines, authorised by a user holding the right.
    banco->executar(QStringLiteral("update venda_pag_antecipado set id_situacao = 2"));
    auto t = tela();
    t->IrPara(tile(*t, 3));
    RespondedorComAcao r;
    r.responderProxima(true);
    r.esperar();  // InativarVenda's own success message
    // The line arrives while the question is open, after the screen had read a sale without lines.
    r.aoPerguntar = [this] {
        noOutro(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, "
                               "sit_001) values (1, 1, 1, 2, 1, 5.00, 5.00, 4)"));
    };
    int autorizacoes = 0;
    // Takes the place of the handler registered above, to count the authorisations and to check
    // that the dialog opens in mode 3.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmVendaTouchAbertura"), [&autorizacoes](QDialog* d) {
        auto* a = static_cast<TfrmVendaTouchAbertura*>(d);
        ++autorizacoes;
        EXPECT_EQ(a->ModoTela(), 3);
        for (int i = 0; i < a->qrGarcom.size(); ++i)
            if (a->qrGarcom.at(i).id_garcom == 3)
                a->TocarGarcom(i);
        a->edSenha->setText(QStringLiteral("g3"));
        plat::ExecutarComando([a] { a->btConfirmaClick(); });
        return a->result();
    });
    TfrmVendaTouch::Executar(t->acCancelaMesa);
    EXPECT_EQ(autorizacoes, 1);
    EXPECT_EQ(r.textos().first(), QStringLiteral("Deseja cancelar esta venda?"));
    // A sale with lines keeps its row and gets situation 2, whereas one without lines is deleted.
    EXPECT_EQ(v(QStringLiteral("select sit_001 from venda where ven_001 = 1")), QStringLiteral("2"));
}

TEST_F(VendaTouch, ModoMesasEComandas)
{
    novaVenda(1, "C", 30);
    auto t = tela();
    EXPECT_EQ(t->tipoVendaSelecionada, QStringLiteral("M"));
    EXPECT_FALSE(t->btExibirMesas->isEnabled());
    // The open tab is not among them, as each mode lists its own kind.
    EXPECT_EQ(t->tiles.size(), 3);
    t->btExibirComandasClick();
    EXPECT_EQ(t->tipoVendaSelecionada, QStringLiteral("C"));
    EXPECT_TRUE(t->btExibirMesas->isEnabled());
    EXPECT_FALSE(t->btExibirComandas->isEnabled());
    ASSERT_EQ(t->tiles.size(), 1);
    EXPECT_EQ(t->acFecharMesa->text(), QStringLiteral("&Fechar comanda [F6]"));
    EXPECT_EQ(t->acReabrirMesa->text(), QStringLiteral("Rea&brir comanda [Ctrl+A]"));
    EXPECT_EQ(t->acLimparMesa->text(), QStringLiteral("Liberar comanda"));
    EXPECT_EQ(t->acAlterarTituloMesa->text(), QStringLiteral("Alterar nome da comanda"));
    // The panel's buttons keep their own captions in both modes; the others follow their action.
    const QList<QPair<const char*, const char*>> botoes = {
        {"btCancelaItem", "Cancelar Item"},     {"btCancelaMesa", "Cancelar Venda"},
        {"btPreFechamentoImprimir", "Pré Fechamento"}, {"btFecharMesa", "Fechar Venda"},
        {"btPagamentoAntecipado", "Pagamento parcial"}, {"btPesquisarItem", "Inserir item"},
        {"btReabrirMesa", "Rea&brir comanda [Ctrl+A]"}};
    for (const auto& [nome, legenda] : botoes) {
        auto* b = t->findChild<QPushButton*>(QString::fromLatin1(nome));
        // Stops on a missing button, because the next line uses the pointer.
        ASSERT_TRUE(b) << nome;
        EXPECT_EQ(b->text(), QString::fromUtf8(legenda)) << nome;
    }
    // The open tab, without lines: the item commands and the table's moves stay off.
    EXPECT_TRUE(t->acPesquisarItem->isEnabled());
    EXPECT_FALSE(t->acCancelaItem->isEnabled());
    EXPECT_FALSE(t->acTranferenciaMesa->isEnabled());
    EXPECT_FALSE(t->acAberturaDeMesa->isEnabled());
    // The keypad types into the number edit; OK selects the typed tab.
    t->btLimparClick();
    t->TeclarNumero(QStringLiteral("3"));
    t->TeclarNumero(QStringLiteral("0"));
    EXPECT_EQ(t->edNumero->text(), QStringLiteral("30"));
    t->btOkClick();
    // This is the id of the sale, not the tab number 30 that was typed.
    EXPECT_EQ(t->vendaSelecionada, 1);
    t->btExibirMesasClick();
    RespondedorTeste r;
    r.esperar();
    t->edNumero->setText(QStringLiteral("99"));
    t->btOkClick();
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Mesa inexistente!")});
    EXPECT_EQ(r.mensagens().at(0).legenda, t->windowTitle());
    // A refused number is cleared from the edit, so the next one can be typed at once.
    EXPECT_TRUE(t->edNumero->text().isEmpty());
}

// Stands in for the closing screen. It notes the sale's situation at the moment it is opened,
// which shows what had been written before that point, and then reports a cancelled closing.
class FechamentoFalso : public IFechamentoVenda {
public:
    explicit FechamentoFalso(testsupport::BancoTeste& b) : banco(b) {}
    bool Abrir(QWidget*, int id_venda) override
    {
        abertas << id_venda;
        status = banco.valor(QStringLiteral("select sit_001 from venda where ven_001 = %1").arg(id_venda));
        return false;  // cancelled
    }
    testsupport::BancoTeste& banco;
    QList<int> abertas;
    QString status;
};

// With the bill-first setting an open table's bill prints and the sale is pre-closed before the
// closing screen opens, even when that screen is then cancelled; a pre-closed one is not printed again.
TEST_F(VendaTouch, FecharComContaPrimeiro)
{
    // Two settings files are written before the screen is built: the general one asks for the bill
    // first, and the cashier printer's own one describes the printer.
    const QString cfg = plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
    GravarConfigLogico(QStringLiteral("CKEXIGEPREFECHAMENTOMESA"), true, cfg);
    GravarConfigInteiro(QStringLiteral("CXMODOIMPCAIXA"), 1, cfg);
    const QString saida = QDir(pasta()).filePath(QStringLiteral("caixa.prn"));
    const QString arquivo = TfrmMenu::ArquivoImpressora(QStringLiteral("CAIXA"));
    GravarConfigInteiro(QStringLiteral("MODELO"), int(TVOZaPosPrinterModelo::ppTexto), arquivo);
    // The port sends the print to a file, so the file's existence tells whether a bill was
    // printed.
    GravarConfigTexto(QStringLiteral("PORTA"), QStringLiteral("FILE:") + saida, arquivo);
    GravarConfigInteiro(QStringLiteral("COLUNAS"), 48, arquivo);
    FechamentoFalso fechamento(*banco);
    // Keeps the previous closing screen, which is put back at the end because this one is a local
    // object.
    IFechamentoVenda* anterior = DefinirFechamentoVenda(&fechamento);
    for (const int status : {8, 21}) {
        SCOPED_TRACE(status);
        banco->executar(QStringLiteral("delete from vendaitem; delete from venda"));
        novaVenda(1, "M", 0, status);
        banco->executar(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, "
                                       "sit_001) values (1, 1, 1, 2, 2, 5.00, 10.00, 4)"));
        // Removes the bill of the round before, or the round with status 21 would find a file it
        // had not printed.
        QFile::remove(saida);
        RespondedorTeste r;
        auto t = tela();
        t->IrPara(tile(*t, 3));
        TfrmVendaTouch::Executar(t->acFecharMesa);
        // The printer is switched off before the test looks for the output file and before the
        // next round deletes it.
        menu->VOZaPosPrinter1->Desativar();
        ASSERT_EQ(fechamento.abertas.last(), 1);
        // Both rounds reach the closing screen with 21: the open sale was pre-closed on the way,
        // the other already was.
        EXPECT_EQ(fechamento.status, QStringLiteral("21"));
        EXPECT_EQ(QFile::exists(saida), status == 8);
        EXPECT_EQ(v(QStringLiteral("select sit_001 from venda where ven_001 = 1")), QStringLiteral("21"));
    }
    DefinirFechamentoVenda(anterior);
}

TEST_F(VendaTouch, PreFechamentoSemItensEComItens)
{
    novaVenda(1);
    auto t = tela();
    t->IrPara(tile(*t, 3));
    {
        RespondedorTeste r;
        r.esperar();
        // A sale without lines is refused before the question is asked.
        TfrmVendaTouch::Executar(t->acPreFechamentoImprimir);
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Esta venda não possui itens!")});
    }
    // Declining the question writes nothing.
    banco->executar(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, "
                                   "sit_001) values (1, 1, 1, 2, 2, 5.00, 10.00, 4)"));
    // The line was inserted behind the screen's back, so the tiles are read again before the
    // command is tried.
    t->AtualizarTiles();
    RespondedorTeste r;
    r.responderProxima(false);
    TfrmVendaTouch::Executar(t->acPreFechamentoImprimir);
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Confirma o encerramento da venda atual?")});
    EXPECT_EQ(v(QStringLiteral("select sit_001 from venda where ven_001 = 1")), QStringLiteral("8"));
}

TEST_F(VendaTouch, DetalheDoItemAtual)
{
    novaVenda(1);
    // The cancelled line comes first, so a list that kept it would open on the wrong item.
    banco->executar(QStringLiteral(
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, ite_006, sit_001) values "
        " (1, 1, 1, 1, 1, 20.00, 20.00, null, 2), (1, 1, 2, 1, 2, 20.00, 40.00, 'SEM GELO', 4),"
        " (1, 1, 3, 2, 1.5, 5.50, 8.25, null, 4)"));
    auto t = tela();
    t->IrPara(tile(*t, 3));
    const auto detalhe = [&t] {
        return QStringList{t->lbItemOrdem->text(), t->lbItemCodigo->text(), t->lbItemValor->text(),
                           t->lbItemQtde->text(),  t->lbItemTotal->text(),  t->lbItemObs->text()};
    };
    // The list opens on its first live item; the cancelled line is not counted.
    EXPECT_EQ(detalhe(), (QStringList{"1", t->qrVendaItem.at(0).cod_produto, "20,00", "2,000", "40,00", "SEM GELO"}));
    EXPECT_EQ(t->lbItemDescricao->text(), t->qrVendaItem.at(0).descricao_item);
    t->grdItens->setCurrentCell(1, 0);
    EXPECT_EQ(detalhe(), (QStringList{"2", t->qrVendaItem.at(1).cod_produto, "5,50", "1,500", "8,25", ""}));
    // A tile without a sale shows no item.
    t->IrPara(tile(*t, 8));
    EXPECT_EQ(detalhe(), (QStringList{"", "", "", "", "", ""}));
}

}  // namespace
