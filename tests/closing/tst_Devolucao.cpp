// Returns on the real database: what a line proposes and refuses (weighed lines at three decimals),
// the unit value, the credit and the cash refund with the stock back in its sector, the search, two
// terminals returning one line at once, and a failure in the middle.
#include "FixtureCaixa.h"
#include "frmControleDevolucaoConsultaVenda.h"
#include "frmControleDevolucaoDevolucaoItens.h"
#include "frmControleDevolucaoFechamento.h"

#include <Abortou.h>
#include <DecimalTeste.h>
#include <Terminais.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableWidget>

#include <atomic>

namespace {

using plat::Decimal;
using testsupport::D;

}  // namespace

// Puts the return screens on a seeded database and judges them by what they leave in it. A test
// opens a screen on a seeded sale, registers answers for the dialogs it will open, calls its
// handlers directly and compares rows. The helpers fold a table into one string, so one comparison
// covers rows, order and quantities. The expected texts are computed from the seed: changing a
// seed number means recomputing them.
class Devolucao : public CaixaTeste {
protected:
    void SetUp() override
    {
        CaixaTeste::SetUp();
        abrirCaixa(1, 1, NomeComputador());
        menu->carregaCaixaUsuario();
        // Of the 3 beers on sale 500 one is already returned, so 2 are left; its second line is
        // weighed (0.355) and its third is cancelled (status 2). Sale 501 names no customer, 502
        // is still open (status 8) and 503 dates from the month before, so the search must leave
        // out the last two. Form 31 goes in before 30, yet the refund is expected on 30. Beer
        // belongs to sector 2, which holds 10; cheese has no stock row, so its return has to
        // create one.
        banco->executar(QStringLiteral(
            "update usuarios set b_acesso_devolucao = true where usu_001 = 2;"
            "insert into formapgto (emp_001, for_001, for_002, sfi_codigo, sit_001, b_devolucao) values "
            "(1, 31, 'DEVOLUCAO 2', 99, 4, true), (1, 30, 'DEVOLUCAO', 99, 4, true);"
            "insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 1, 'GERAL'), (2, 1, 'BAR');"
            "insert into materiais (emp_001, mat_001, mat_003, mat_004, id_setor, sit_001, mat_009) values "
            "(1, 1, 'CERVEJA', 'C1', 2, 4, 0), (1, 2, 'QUEIJO KG', 'Q1', 1, 4, 0);"
            "insert into setor_estoque_material (id_material, id_setor, id_empresa, quantidade) values (1, 2, 1, 10);"
            "insert into clientes (emp_001, cli_001, cli_002, saldo_atual, sit_001) values (1, 7, 'CARLA', 0, 4), (1, 8, 'DIEGO', 0, 4);"
            "insert into venda (emp_001, ven_001, ven_029, numero_cupom, ven_004, ven_024, sit_001, ven_009, cli_001, usu_001_1) values "
            "(1, 500, 50, 900, '2026-12-10 12:00', 'B', 1, 17.10, 7, 1),"
            "(1, 501, 51, 901, '2026-12-11 12:00', 'P', 1, 10.00, 0, 1),"
            "(1, 502, 52, 902, '2026-12-12 12:00', 'M', 8, 10.00, 0, 1),"
            "(1, 503, 53, 903, '2026-11-30 12:00', 'B', 1, 10.00, 0, 1);"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_005, sit_001) values "
            "(1, 500, 1, 1, 3, 10.00, 4), (1, 500, 2, 2, 0.355, 7.10, 4), (1, 500, 3, 1, 1, 5.00, 2),"
            "(1, 501, 1, 1, 3, 10.00, 4), (1, 502, 1, 1, 1, 10.00, 4), (1, 503, 1, 1, 1, 10.00, 4);"
            "insert into devolucaoitem (id_venda, id_empresa, id_vendaitem, quantidade, id_usuario, id_caixa) values (500, 1, 1, 1, 2, 1);"));
        autorizar(QStringLiteral("GERENTE/G2"));
    }

    // The finishing dialog answered: credit to `cliente` (0 keeps the sale's) or a cash refund.
    void finalizar(bool credito, int cliente = 0, const QString& nota = {})
    {
        // The dialog opens later, inside btConfirmaClick, when this call has already returned, so
        // the handler captures its values by copy; references to `cliente` or `nota` would dangle
        // by then.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmControleDevolucaoFechamento"), [=](QDialog* d) {
            auto* f = static_cast<TfrmControleDevolucaoFechamento*>(d);
            (credito ? f->rbCliente : f->rbCaixa)->setChecked(true);
            if (cliente > 0) {
                f->edCodCliente->setText(QString::number(cliente));
                // Setting the text from code moves no focus, so the exit handler that takes in the
                // customer is called by hand.
                f->edCodClienteExit();
            }
            f->meObservacao->setPlainText(nota);
            f->btConfirmaClick();
            return f->result();
        });
    }

    QString devolvidos()
    {
        // The seeded return holds id 1 and is filtered out. An entry reads
        // sale/line:quantity:user:register, as in 500/2:0.355:2:1, in the order the rows were
        // written; with no rows string_agg gives null, compared below with QString().
        return banco->valor(QStringLiteral("select string_agg(id_venda || '/' || id_vendaitem || ':' || quantidade || ':' || id_usuario "
                                           "|| ':' || id_caixa, ' ' order by id_devolucaoitem) from devolucaoitem where id_devolucaoitem > 1"));
    }

    QString estoque()
    {
        return banco->valor(QStringLiteral("select string_agg(id_material || '@' || id_setor || ':' || quantidade, ' ' "
                                           "order by id_material, id_setor) from setor_estoque_material"));
    }
};

TEST_F(Devolucao, PropoeERecusaATresCasas)
{
    TfrmControleDevolucaoDevolucaoItens f(nullptr, 2, 500);
    ASSERT_EQ(f.qrVendaItem.size(), 2);  // the cancelled line is not offered
    EXPECT_EQ(f.qrVendaItem.at(0).quantidade_disponivel, D("2"));
    // Selecting the same line again must not add it twice.
    f.selecionar(0);
    f.selecionar(0);
    ASSERT_EQ(f.cdsItensDevolucao.size(), 1);
    const TItemDevolucao& d = f.cdsItensDevolucao.first();
    EXPECT_EQ(d.quantidade_devolucao, D("2"));
    // 10.00 over 3 units is kept as 3.33, and the total is built from that unit value: 2 x 3.33 =
    // 6.66, where two thirds of 10.00 would have given 6.67.
    EXPECT_EQ(d.valor_unitario, D("3.33"));
    EXPECT_EQ(d.valor_total, D("6.66"));
    // Too large a quantity is kept as typed and refused on confirming, while zero and a negative
    // fall back to what is left. The order matters: the last row leaves item 1 at a valid 1.500,
    // so the refusal checked after the loop can name item 2.
    const struct {
        const char* quantidade;
        const char* proposta;
        const char* mensagem;
    } casos[] = {
        {"2.01", "2.010", "Não é possível fazer a devolução do item 1 pois a quantidade informada (2,010) é maior que a disponível "
                          "para devolução (2,000)"},
        {"0", "2.000", nullptr},
        {"-1", "2.000", nullptr},
        {"1.5", "1.500", nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.quantidade);
        f.alterarQuantidade(0, D(c.quantidade));
        EXPECT_EQ(f.cdsItensDevolucao.first().quantidade_devolucao, D(c.proposta));
        if (!c.mensagem)
            continue;
        testsupport::RespondedorTeste r;
        r.esperar();
        f.btConfirmaClick();
        EXPECT_EQ(r.textos(), QStringList{QString::fromUtf8(c.mensagem)});
    }
    // A weighed line proposes what is left to the gram and takes no gram more.
    f.selecionar(1);
    EXPECT_EQ(f.cdsItensDevolucao.at(1).quantidade_devolucao, D("0.355"));
    f.alterarQuantidade(1, D("0.356"));
    testsupport::RespondedorTeste r;
    r.esperar();
    f.btConfirmaClick();
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não é possível fazer a devolução do item 2 pois a quantidade informada (0,356) "
                                                     "é maior que a disponível para devolução (0,355)")});
    EXPECT_EQ(devolvidos(), QString());
}

TEST_F(Devolucao, CreditoAoClienteECaixaComEstoqueDeVolta)
{
    {
        // 10,00 over 3 units: 3,33 each, 9,99 for the three.
        TfrmControleDevolucaoDevolucaoItens f(nullptr, 2, 501);
        f.selecionar(0);
        finalizar(true, 8);
        testsupport::RespondedorTeste r;
        r.esperar();
        f.btConfirmaClick();
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Devolução efetuada com sucesso!")});
        EXPECT_EQ(f.Tag, 1);
        EXPECT_TRUE(f.credito_cliente);
        EXPECT_EQ(f.id_cliente_selecionado, 8);
        EXPECT_EQ(f.valor_devolucao, D("9.99"));
    }
    EXPECT_EQ(banco->valor(QStringLiteral("select saldo_atual from clientes where cli_001 = 8")), QStringLiteral("9.99"));
    EXPECT_EQ(banco->valor(QStringLiteral("select tipo_movimento || ':' || valor || ':' || id_venda || ':' || id_usuario || ':' || "
                                          "observacao from movimentocontacliente")),
              QStringLiteral("E:9.99:501:2:Devolução de itens da venda 501"));
    EXPECT_EQ(devolvidos(), QStringLiteral("501/1:3.000:2:1"));
    EXPECT_EQ(estoque(), QStringLiteral("1@2:13.000"));
    {
        TfrmControleDevolucaoDevolucaoItens f(nullptr, 2, 500);
        // Selected in reverse, the weighed line is entry 0 and the beer entry 1: alterarQuantidade
        // counts in the list of returned items, not in the sale's lines. The rows are written in
        // that order too, 500/2 before 500/1.
        f.selecionar(1);
        f.selecionar(0);
        f.alterarQuantidade(1, D("1"));
        finalizar(false, 0, QStringLiteral("  troca  "));
        testsupport::RespondedorTeste r;
        r.esperar();
        f.btConfirmaClick();
        EXPECT_FALSE(f.credito_cliente);
        EXPECT_EQ(f.valor_devolucao, D("10.43"));  // 7,10 + 3,33
    }
    // Item 1 was in the register before the refund and is left out. The refund is one outgoing
    // entry on form 30, the lower code of the two return forms, with the note trimmed of its
    // spaces.
    EXPECT_EQ(banco->valor(QStringLiteral("select string_agg(tipo_movimento || classificacao || ':' || valor || ':' || id_formapgto || ':' "
                                          "|| observacao || ':' || id_usuario, ' ') from caixaitem where item > 1")),
              QStringLiteral("SD:10.43:30:troca:2"));
    EXPECT_EQ(devolvidos(), QStringLiteral("501/1:3.000:2:1 500/2:0.355:2:1 500/1:1.000:2:1"));
    // 13 + 1 beer makes 14, and the cheese gets a new stock row in its own sector 1 with the 0.355
    // returned.
    EXPECT_EQ(estoque(), QStringLiteral("1@2:14.000 2@1:0.355"));
    EXPECT_EQ(banco->valor(QStringLiteral("select count(*) from movimentocontacliente")), QStringLiteral("1"));
    // Nothing of 500 is left: a further dialog still opens, and proposes nothing more.
    TfrmControleDevolucaoDevolucaoItens f(nullptr, 2, 500);
    EXPECT_EQ(f.qrVendaItem.at(0).quantidade_disponivel, D("1"));
    EXPECT_EQ(f.qrVendaItem.at(1).quantidade_disponivel, D("0"));
}

TEST_F(Devolucao, FechamentoPedeClienteECaixa)
{
    TfrmControleDevolucaoFechamento f(nullptr, D("9.99"), 0);
    EXPECT_TRUE(f.rbCliente->isChecked());
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        EXPECT_TRUE(testsupport::Aborta([&] { f.btConfirmaClick(); }));
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Cliente não informado!")});
    }
    f.rbCaixa->setChecked(true);
    EXPECT_FALSE(f.edCodCliente->isEnabled());
    // A refund needs an open register, so clearing the loaded one is enough to have it refused.
    Projeto.iIDCaixa = 0;
    testsupport::RespondedorTeste r;
    r.esperar();
    EXPECT_TRUE(testsupport::Aborta([&] { f.btConfirmaClick(); }));
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não existe caixa aberto para o usuário Usuário CAIXA!")});
    EXPECT_EQ(f.Tag, 0);
}

// Searches first, then runs the whole chain as the PDV starts it: Abrir shows the search, its
// confirmation opens the item screen, and that one opens the finishing dialog. Their handlers are
// registered before Abrir runs, because the dialogs open nested inside that one call.
TEST_F(Devolucao, BuscaDeVendasEModoPDV)
{
    TfrmControleDevolucaoConsultaVenda f(nullptr, true);
    EXPECT_EQ(f.id_usuario_dev, 2);
    f.executarFormShow();
    EXPECT_EQ(f.edInicio->date(), QDate(2026, 12, 1));
    const auto ids = [&f] {
        QList<int> r;
        for (const TVendaDevolucao& v : f.qrVendasCliente)
            r << v.id_venda;
        return r;
    };
    // `campo` is the index in the search combo, and the expected ids check the order as well. Text
    // that is no number finds nothing rather than everything, and % counts as a plain character:
    // as a wildcard it would bring sale 500. The last row must find nothing, since the
    // confirmation after the loop relies on an empty list.
    const struct {
        int campo;
        const char* termo;
        QList<int> vendas;
    } casos[] = {
        {1, "", {501, 500}},  // every closed sale of the period with something left, newest first
        {1, "50", {500}},
        {1, "5x", {}},
        {2, "901", {501}},
        {0, "car", {500}},
        {0, "%", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.termo);
        f.cbBusca->setCurrentIndex(c.campo);
        f.edBusca->setText(QString::fromLatin1(c.termo));
        f.btFiltrarClick();
        EXPECT_EQ(ids(), c.vendas);
    }
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        f.btConfirmaClick();
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Nenhuma venda foi informada!")});
    }
    // In PDV mode the first return closes the search and reports the credit and the customer.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmControleDevolucaoDevolucaoItens"), [](QDialog* d) {
        auto* i = static_cast<TfrmControleDevolucaoDevolucaoItens*>(d);
        i->selecionar(0);
        i->btConfirmaClick();
        return i->result();
    });
    finalizar(true);
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmControleDevolucaoConsultaVenda"), [](QDialog* d) {
        auto* c = static_cast<TfrmControleDevolucaoConsultaVenda*>(d);
        c->cbBusca->setCurrentIndex(1);
        c->edBusca->setText(QStringLiteral("50"));
        c->btFiltrarClick();
        testsupport::RespondedorTeste r;
        r.esperar();
        c->btConfirmaClick();
        return c->result();
    });
    TControleDevolucaoConsultaVendaPDV pdv;
    const pdv::TDevolucaoConsultaVenda r = pdv.Abrir(nullptr, true);
    EXPECT_EQ(r.Tag, 1);
    EXPECT_EQ(r.valor_devolucao_cliente, D("6.66"));
    EXPECT_EQ(r.id_cliente_devolucao, 7);
    autorizar(QString());
    EXPECT_TRUE(testsupport::Aborta([&] { pdv.Abrir(nullptr, true); }));
}

// Two terminals returning what is left of one line at once: one return, the other refused.
TEST_F(Devolucao, DuasConexoesDevolvendoAMesmaLinha)
{
    TDevolucao d;
    d.id_empresa = 1;
    d.id_venda = 500;
    d.credito_cliente = true;
    d.id_cliente = 7;
    d.id_usuario = 2;
    d.id_caixa = 1;
    d.id_formapgto = 30;
    d.valor = D("6.66");
    d.observacao = QStringLiteral("dev");
    TItemDevolucao i;
    i.id_vendaitem = 1;
    i.quantidade_devolucao = D("2");
    i.id_material = 1;
    i.id_setor = 2;
    d.itens = {i};
    std::atomic<int> gravadas{0}, recusadas{0};
    const int falhas = testsupport::EmTerminais(*banco, 2, QStringLiteral("devolucao"), [&](int, plat::Conexao& c, testsupport::Largada& l) {
        // Each thread waits here for the other. Without this the first could finish before the
        // second begins, and the test would pass with no contest over the line.
        l.arrive_and_wait();
        const TResultadoDevolucao r = GravarDevolucao(c, d);
        (r == TResultadoDevolucao::Gravada ? gravadas : recusadas)++;
    });
    EXPECT_EQ(falhas, 0);
    EXPECT_EQ(gravadas.load(), 1);
    EXPECT_EQ(recusadas.load(), 1);
    EXPECT_EQ(devolvidos(), QStringLiteral("500/1:2.000:2:1"));
    EXPECT_EQ(banco->valor(QStringLiteral("select saldo_atual from clientes where cli_001 = 7")), QStringLiteral("6.66"));
    EXPECT_EQ(estoque(), QStringLiteral("1@2:12.000"));
    // A sale no longer closed takes no return.
    banco->executar(QStringLiteral("update venda set sit_001 = 2 where ven_001 = 501"));
    // Sale 501 still has its 3 units and the request asks for 2, so the changed status alone
    // accounts for the refusal.
    d.id_venda = 501;
    EXPECT_EQ(GravarDevolucao(banco->conexao(), d), TResultadoDevolucao::VendaAlterada);
}

// A trigger makes the stock movement fail while the return is being recorded. The return row, the
// customer's movement and balance and the stock must then read as before, which requires them to
// share one transaction.
TEST_F(Devolucao, FalhaAntesDoEstoqueNaoDeixaNada)
{
    banco->executar(QStringLiteral(
        "create function falha_estoque() returns trigger language plpgsql as $$ begin raise exception 'falha forçada'; end $$;"
        "create trigger falha_estoque before insert on movimentoestoque for each row execute function falha_estoque();"));
    TfrmControleDevolucaoDevolucaoItens f(nullptr, 2, 501);
    f.selecionar(0);
    finalizar(true, 8);
    EXPECT_THROW(f.btConfirmaClick(), plat::ErroBanco);
    EXPECT_EQ(f.Tag, 0);
    EXPECT_EQ(devolvidos(), QString());
    EXPECT_EQ(banco->valor(QStringLiteral("select count(*) from movimentocontacliente")), QStringLiteral("0"));
    EXPECT_EQ(banco->valor(QStringLiteral("select saldo_atual from clientes where cli_001 = 8")), QStringLiteral("0.00"));
    EXPECT_EQ(estoque(), QStringLiteral("1@2:10.000"));
    // A transaction left open on this shared connection would swallow the statements that follow
    // and keep its locks.
    EXPECT_FALSE(banco->conexao().emTransacao());
}

// Both refusals come from the constructor, so the form is created inside the lambda that watches
// for the abort. Sale 999 does not exist; sale 500 does, but with the flag off on forms 30 and 31
// there is no form to record its return with.
TEST_F(Devolucao, SemFormaDeDevolucaoOuSemItens)
{
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        EXPECT_TRUE(testsupport::Aborta([] { TfrmControleDevolucaoDevolucaoItens f(nullptr, 2, 999); }));
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não foram encontrados itens nesta venda!")});
    }
    banco->executar(QStringLiteral("update formapgto set b_devolucao = false"));
    testsupport::RespondedorTeste r;
    r.esperar();
    EXPECT_TRUE(testsupport::Aborta([] { TfrmControleDevolucaoDevolucaoItens f(nullptr, 2, 500); }));
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Forma de pagamento devolução não encontrada(o)!")});
}
