// The closing service without a screen, on the real database, through its one entry point
// (TServicoFechamento::Confirmar): the table of payment mixes on the table, counter and delivery
// roads (the rows each leaves, and whether its records and completion were one transaction or two
// under the sale's closing lock), the amount and change rules, what a "Confirma" comes to (refused,
// stopped, the register or the sale changed on another terminal, an earlier closing completed or
// undone first) with the questions it asked in order, and on-account sales with instalments.
#include "../ApoioFechamento.h"
#include "CasosFechamento.h"
#include "FixtureNucleo.h"
#include "Projeto.h"
#include "RegrasValores.h"
#include "ServicoFechamento.h"
#include "TiposTrava.h"
#include "Utilitarios.h"

#include <BancoTeste.h>
#include <DecimalTeste.h>
#include <PastaPrograma.h>
#include <PontoPausa.h>
#include <RespondedorTeste.h>
#include <Sql.h>

#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>

using casosfechamento::Pagamento;
using fechamento::TDesfecho;
using fechamento::TParcelaPagamento;
using fechamento::TServicoFechamento;
using plat::Decimal;
using testsupport::D;

namespace {

// The questions of the road, answered as the case says and written down in the order asked.
struct PerguntasTeste : fechamento::IPerguntasFechamento {
    fechamento::TVendaMesa* venda = nullptr;
    QStringList feitas;
    int cliente_da_busca = 0;  // the customer the search finds; 0 none
    bool supervisor = false;
    std::optional<QList<TParcelaFiado>> parcelas;  // none: the dialog is cancelled
    QString rota = QStringLiteral("IMP");
    bool rota_confirmada = true;
    std::function<void()> relida;  // the sale read again

    void BuscaCliente() override
    {
        feitas << QStringLiteral("cliente");
        if (cliente_da_busca > 0)
            venda->cli_001 = cliente_da_busca;
    }
    bool LiberaContaAtraso() override
    {
        feitas << QStringLiteral("supervisor");
        return supervisor;
    }
    bool Parcelas(int id_cliente, const Decimal& valor, bool, int, QList<TParcelaFiado>& p) override
    {
        feitas << QStringLiteral("parcelas %1 %2").arg(id_cliente).arg(valor.paraTexto());
        if (!parcelas)
            return false;
        p = *parcelas;
        return true;
    }
    bool EscolheRota(QString& r, int& vias) override
    {
        feitas << QStringLiteral("rota");
        r = rota;
        vias = 1;
        return rota_confirmada;
    }
    void RecarregaVenda(QList<fechamento::TItemFechamento>&) override
    {
        feitas << QStringLiteral("relida");
        if (relida)
            relida();
    }
};

// Each test: a fresh database as the program's login role, an empty program folder, user 1 of
// company 1 at register 1, the shop's rows.
class ServicoFechamento : public TesteNucleo {
public:
    // The cases' steps reach the database of the test they run in.
    using TesteNucleo::banco;

    testsupport::PapelBanco papelBanco() const override { return testsupport::PapelBanco::Login; }

    void SetUp() override
    {
        TesteNucleo::SetUp();
        plat::Conexao::definirPrincipal(&banco->conexao());
        banco->executar(QStringLiteral(
            "insert into empresas (emp_001, emp_002, emp_003, sit_001) values (1, 'BAR', 'BAR FANTASIA', 4);"
            "insert into usuarios (usu_001, usu_002, usu_003, usu_004, sit_001) values (1, 'Usuário CAIXA', 'CAIXA', 'x', 4), "
            "(2, 'Usuário GARCOM', 'GARCOM', 'x', 4);"
            "update usuarios set b_acesso_venda_mesa = true, pecentual_desconto = 100 where usu_001 = 1;")
                        + QString::fromUtf8(casosfechamento::kLoja));
        testsupport::abrirCaixaNesteTerminal(banco->conexao());
        Projeto.iEmp = 1;
        Projeto.iUsuario = 1;
        Projeto.sUsuario = QStringLiteral("Usuário CAIXA");
        Projeto.iIDCaixa = 1;
    }

    void TearDown() override
    {
        plat::DefinirTratadorPontoPausa(nullptr);
        s_observador = nullptr;
        TesteNucleo::TearDown();
    }

    void venda(const QString& tipo = QStringLiteral("M"), bool antecipado = false)
    {
        banco->executar(casosfechamento::VendaDeTeste(tipo, antecipado, Projeto.iIDCaixa));
    }
    QString linhas() { return casosfechamento::LinhasDoFechamento(*banco); }

    // The sale as the closing screen reads it, with the totals of the payments `ls`.
    fechamento::TVendaMesa cabecalho(const QList<Pagamento>& ls, const QVariant& cliente = QVariant())
    {
        fechamento::TVendaMesa v;
        EXPECT_TRUE(fechamento::LerVendaMesa(v, 1, 1, &banco->conexao()));
        totais(v, ls);
        if (cliente.isValid())
            v.cli_001 = cliente;
        v.id_caixa = Projeto.iIDCaixa;
        return v;
    }
    static void totais(fechamento::TVendaMesa& v, const QList<Pagamento>& ls)
    {
        v.valor_total_venda = valores::TotalVenda(v.valor_venda, v.total_couvert, v.valor_tx, v.desconto);
        Decimal pago;
        for (const Pagamento& l : ls)
            pago += D(l.valor);
        v.total_pago = pago;
        const valores::TTrocoRestante tr = valores::TrocoERestante(v.valor_total_venda, pago);
        v.valor_troco = tr.troco;
        v.valor_restante = tr.restante;
    }

    // The payment lines `ls` (the advance one bound to the sale's advance row).
    void pagamentos(fechamento::TParcelasPagamento& r, const QList<Pagamento>& ls)
    {
        for (const Pagamento& l : ls) {
            TParcelaPagamento p;
            p.id_formapgto = l.forma;
            p.desc_formapag = QStringLiteral("F%1").arg(l.forma);
            p.valor = D(l.valor);
            p.dinheiro = l.dinheiro;
            p.antecipado = l.antecipado;
            p.fiado = l.fiado;
            p.id_conta = l.fiado ? 77 : 0;
            r.adicionar(p);
            if (l.antecipado)
                r.definirAntecipado(r.quantidade() - 1,
                                    banco->valor(QStringLiteral("select id_venda_pag_antecipado from venda_pag_antecipado")).toInt());
        }
    }

    // The live items as the closing screen's item list hands them to the stock exits.
    QList<fechamento::TItemFechamento> itens()
    {
        return TServicoFechamento::ItensDaVenda(venda::LerItens(1, 1, &banco->conexao()));
    }

    fechamento::TPedidoFechamento pedido(const QString& rota)
    {
        fechamento::TPedidoFechamento p;
        p.geradores = &geradores;
        p.rota = rota;
        p.itens_venda = itens();
        return p;
    }

    // The closing locks held on this test's database (other tests run beside it on the same server).
    static QString SqlTravasFechamento()
    {
        return QStringLiteral("select count(*) from pg_locks where locktype = 'advisory' and classid = %1 and granted "
                              "and database = (select oid from pg_database where datname = current_database())")
            .arg(int(TipoTrava::FechamentoVenda));
    }

    // Whether the sale's closing lock is held when the closing's records commit, as another terminal
    // sees it.
    void observarTrava()
    {
        m_observador = banco->novaConexao(QStringLiteral("observador"));
        s_observador = m_observador.get();
        s_travas.clear();
        plat::DefinirTratadorPontoPausa([](const char* ponto) {
            if (QByteArray(ponto) != "fechamento.gravacao" || !s_observador)
                return;
            plat::Consulta q(s_observador);
            q.definirSQL(SqlTravasFechamento());
            q.abrir();
            s_travas << plat::VariantInteiro(q.valor(0));
        });
    }

    // A closing of the sale paid 80,00 in cash written on a terminal of its own that then goes, its
    // records in and nothing after them (`depois` runs while it still holds the sale).
    void fechamentoCortado(const std::function<void()>& depois = {})
    {
        {
            auto c = banco->novaConexao(QStringLiteral("terminal_cortado"));
            const QList<Pagamento> ls = {{3, "80.00", true}};
            fechamento::TVendaMesa v = cabecalho(ls);
            fechamento::TParcelasPagamento pg;
            pagamentos(pg, ls);
            TServicoFechamento s(v, pg);
            s.conexao = c.get();
            ASSERT_TRUE(s.TravaFechamento());
            ASSERT_TRUE(s.GravaFechamento(-1));
            if (depois)
                depois();
        }
        // The server ends the session of the terminal that went, and its lock with it.
        for (int i = 0; i < 5000 && banco->valor(SqlTravasFechamento()) != QLatin1String("0"); ++i)
            QThread::msleep(2);
    }

    casosfechamento::GeradoresTeste geradores;
    static inline plat::Conexao* s_observador = nullptr;
    static inline QList<int> s_travas;

private:
    std::unique_ptr<plat::Conexao> m_observador;
};

TEST_F(ServicoFechamento, MisturasDePagamento)
{
    observarTrava();
    for (const casosfechamento::CasoMistura& c : casosfechamento::CasosMistura()) {
        SCOPED_TRACE(c.nome);
        geradores.recusar = c.recusar;
        venda(QString::fromLatin1(c.tipo), c.antecipado);
        const QString inicial = linhas();
        fechamento::TVendaMesa v = cabecalho(c.linhas);
        fechamento::TParcelasPagamento pg;
        pagamentos(pg, c.linhas);
        TServicoFechamento s(v, pg);
        fechamento::TPedidoFechamento p = pedido(c.rota);
        if (QByteArray(c.tipo) == "D")
            p.transacoes = fechamento::TTransacoesFechamento::SempreDuas;
        testsupport::RespondedorTeste r;
        if (c.mensagem)
            r.esperar();
        s_travas.clear();
        const fechamento::TResultadoFechamento f = s.Confirmar(p);
        EXPECT_EQ(f.desfecho, c.desfecho);
        EXPECT_EQ(r.textos(), c.mensagem ? QStringList{QString::fromUtf8(c.mensagem)} : QStringList());
        EXPECT_EQ(linhas().toStdString(), (c.esperado.isEmpty() ? inicial : c.esperado).toStdString());
        EXPECT_EQ(s_travas, QList<int>{c.duasTransacoes ? 1 : 0});
        EXPECT_EQ(f.id_encerravenda > 0, c.desfecho == TDesfecho::Fechado);
        if (c.desfecho == TDesfecho::Fechado) {
            EXPECT_EQ(f.rota, c.rota);
            EXPECT_EQ(QString::number(f.id_encerravenda), banco->valor(QStringLiteral("select enc_001 from encerravenda")));
        }
        // Whatever the road, the sale's closing lock is given back.
        EXPECT_EQ(banco->valor(SqlTravasFechamento()), QStringLiteral("0"));
    }
}

// The change line: from the first cash line; with the company's switch from the first line above the
// change when no cash line covers it; refused with its message otherwise.
TEST_F(ServicoFechamento, RegrasDoValorEDoTroco)
{
    struct Caso {
        const char* nome;
        bool trocoTodasFormas;
        QList<std::pair<int, const char*>> linhas;  // form (3 cash), value
        int linhaTroco;                             // -2: refused
        const char* mensagem;
    };
    const QList<Caso> casos = {
        {"um centavo a menos", false, {{3, "79.99"}}, -2, "O valor recebido é inferior ao valor da venda!"},
        {"valor exato", false, {{3, "80.00"}}, -1, nullptr},
        {"troco do dinheiro", false, {{3, "50.00"}, {8, "40.00"}}, 0, nullptr},
        {"dinheiro insuficiente", false, {{3, "5.00"}, {5, "90.00"}}, -2,
         "Não é possivel devolver troco pois o valor recebido em dinheiro é insuficiente!"},
        {"troco do cartão com a chave", true, {{3, "5.00"}, {5, "90.00"}}, 1, nullptr},
        {"sem dinheiro e sem a chave", false, {{5, "100.00"}}, -2, "O valor recebido é superior ao valor da venda!"},
        {"sem dinheiro com a chave", true, {{5, "10.00"}, {8, "80.00"}}, 1, nullptr},
        {"a primeira maior que o troco", true, {{5, "45.00"}, {5, "45.00"}}, 0, nullptr},
        {"nenhuma forma maior que o troco", true, {{5, "10.00"}, {5, "10.00"}, {5, "10.00"}, {5, "10.00"}, {5, "10.00"},
                                                  {5, "10.00"}, {5, "10.00"}, {5, "10.00"}, {5, "10.00"}},
         -2, "Não é possivel devolver troco em nenhuma forma de pagamento informada!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        fechamento::TVendaMesa v;
        v.valor_venda = D("80.00");
        QList<Pagamento> ls;
        QList<TParcelaPagamento> linhas;
        for (const auto& [forma, valor] : c.linhas) {
            ls.append({forma, valor, forma == 3});
            TParcelaPagamento p;
            p.id_formapgto = forma;
            p.valor = D(valor);
            p.dinheiro = forma == 3;
            linhas.append(p);
        }
        totais(v, ls);
        const fechamento::TTrocoFechamento t = fechamento::VerificaPagamentos(v, linhas, c.trocoTodasFormas);
        EXPECT_EQ(t.recusa.isEmpty(), c.linhaTroco != -2);
        if (t.recusa.isEmpty()) {
            EXPECT_EQ(t.linha_troco, c.linhaTroco);
        }
        EXPECT_EQ(t.recusa, c.mensagem ? QString::fromUtf8(c.mensagem) : QString());
    }
}

// What a "Confirma" comes to, and the questions it asked on the way, in order: a rule that refuses
// asks nothing; the route comes after the on-account questions; a closing an earlier one left is dealt
// with before anything is asked.
TEST_F(ServicoFechamento, DesfechosEPerguntas)
{
    const QString fechada = QStringLiteral("1|1|1");
    struct Caso {
        const char* nome;
        QList<Pagamento> linhas;
        QVariant cliente;                                    // the sale's customer
        std::function<void(ServicoFechamento&)> antes;       // before the screen reads the sale
        std::function<void(ServicoFechamento&)> depois;      // after it, before "Confirma"
        std::function<void(PerguntasTeste&)> respostas;
        TDesfecho desfecho;
        QString mensagem;      // the result's
        QStringList caixas;    // the boxes shown on the way
        QStringList feitas;    // the questions asked
        bool foco;
        QString fim;           // status of the sale | live closings | cash items of the register
    };
    auto sim = [](bool s) { return [s](PerguntasTeste& p) { p.rota_confirmada = s; }; };
    const QList<Caso> casos = {
        {"um centavo a menos", {{3, "79.99", true}}, {}, {}, {}, {}, TDesfecho::Recusado,
         QStringLiteral("O valor recebido é inferior ao valor da venda!"), {}, {}, false, QStringLiteral("8|0|0")},
        {"rota não confirmada", {{3, "80.00", true}}, {}, {}, {}, sim(false), TDesfecho::Parado, {}, {},
         {QStringLiteral("rota")}, false, QStringLiteral("8|0|0")},
        {"fechada", {{3, "80.00", true}}, {}, {}, {}, sim(true), TDesfecho::Fechado, {}, {}, {QStringLiteral("rota")}, false,
         fechada},
        {"caixa fechado em outro terminal", {{3, "80.00", true}}, {},
         {}, [](ServicoFechamento& t) { t.banco->executar(QStringLiteral("update caixa set id_situacao = 1")); }, {},
         TDesfecho::CaixaFechado, QStringLiteral("O caixa 1 não está aberto. Abra um caixa para continuar."), {},
         {QStringLiteral("rota")}, false, QStringLiteral("8|0|0")},
        {"item lançado em outro terminal", {{3, "80.00", true}}, {}, {},
         [](ServicoFechamento& t) {
             auto outro = t.banco->novaConexao(QStringLiteral("outro"));
             plat::Consulta q(outro.get());
             q.definirSQL(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, "
                                         "sit_001) values (1, 1, 10, 1, 1, 7.00, 7.00, 4)"));
             q.executar();
         },
         {}, TDesfecho::Alterada, fechamento::kVendaAlteradaFechamento, {}, {QStringLiteral("rota")}, false,
         QStringLiteral("8|0|0")},
        {"fiado sem cliente", {{14, "80.00", false, false, true}}, {}, {}, {}, {}, TDesfecho::Parado, {}, {},
         {QStringLiteral("cliente")}, false, QStringLiteral("8|0|0")},
        {"fiado, cliente da busca no SPC", {{14, "80.00", false, false, true}}, {},
         [](ServicoFechamento& t) { t.banco->executar(QStringLiteral("update clientes set id_situacao_spc = 4")); }, {},
         [](PerguntasTeste& p) { p.cliente_da_busca = 5; }, TDesfecho::Recusado,
         QStringLiteral("Não foi possível fazer a venda, cadastro do cliente está no SPC!"), {}, {QStringLiteral("cliente")},
         true, QStringLiteral("8|0|0")},
        {"fiado, parcelas canceladas", {{14, "80.00", false, false, true}}, 5, {}, {}, {}, TDesfecho::Parado, {}, {},
         {QStringLiteral("parcelas 5 80.00")}, false, QStringLiteral("8|0|0")},
        {"fiado, parcelas e rota", {{14, "80.00", false, false, true}}, 5, {}, {},
         [](PerguntasTeste& p) {
             p.parcelas = QList<TParcelaFiado>{{QStringLiteral("101-1"), QDate::currentDate().addDays(30), D("80.00"), false}};
         },
         TDesfecho::Fechado, {}, {}, {QStringLiteral("parcelas 5 80.00"), QStringLiteral("rota")}, false, fechada},
        {"documento de um fechamento anterior", {{3, "80.00", true}}, {},
         [](ServicoFechamento& t) {
             // Its fiscal document went out, and its completion failed.
             t.fechamentoCortado([&t] { t.banco->executar(QStringLiteral("update venda set tipofiscal = 'NFCE' where ven_001 = 1")); });
         },
         {}, {}, TDesfecho::Retomado, {}, {}, {}, false, fechada},
        {"fechamento cortado sem documento é desfeito", {{3, "80.00", true}}, {},
         [](ServicoFechamento& t) { t.fechamentoCortado(); }, {}, {}, TDesfecho::Fechado, {}, {},
         {QStringLiteral("relida"), QStringLiteral("rota")}, false, fechada},
        {"fechamento cortado com a chave de outro terminal", {{3, "80.00", true}}, {},
         [](ServicoFechamento& t) {
             t.fechamentoCortado([&t] {
                 t.banco->executar(QStringLiteral("update venda set nfce_chave_pendente = '3527', nfce_terminal_pendente = "
                                                  "'OUTRO CAIXA' where ven_001 = 1"));
             });
         },
         {}, {}, TDesfecho::Parado, {},
         {QStringLiteral("Um fechamento desta venda foi interrompido no terminal OUTRO CAIXA com a NFC-e 3527 pendente, e só "
                         "esse terminal tem o arquivo dela. Conclua o fechamento no terminal OUTRO CAIXA.")},
         {}, false, QStringLiteral("8|1|1")},
        {"fechamento cortado com o cupom fiscal de outro terminal", {{3, "80.00", true}}, {},
         [](ServicoFechamento& t) {
             t.fechamentoCortado([&t] {
                 t.banco->executar(QStringLiteral("update venda set ecf_coo_pendente = 77, ecf_terminal_pendente = 'OUTRO CAIXA' "
                                                  "where ven_001 = 1"));
             });
         },
         {}, {}, TDesfecho::Parado, {},
         {QStringLiteral("Um fechamento desta venda foi interrompido no terminal OUTRO CAIXA com o cupom fiscal COO 77 "
                         "pendente, e só esse terminal tem a impressora fiscal que o emitiu. Conclua o fechamento no terminal "
                         "OUTRO CAIXA.")},
         {}, false, QStringLiteral("8|1|1")},
        // A receipt left pending by a failed issue whose records went: only the printer that holds it
        // can say whether it was closed, so no other route's document is issued.
        {"cupom fiscal pendente e outra rota", {{3, "80.00", true}}, {},
         [](ServicoFechamento& t) {
             t.banco->executar(QStringLiteral("update venda set ecf_coo_pendente = 78, ecf_terminal_pendente = 'CAIXA 2' "
                                              "where ven_001 = 1"));
         },
         {}, {}, TDesfecho::Parado, {},
         {QStringLiteral("Esta venda tem o cupom fiscal COO 78 pendente na impressora fiscal do terminal CAIXA 2. Feche a "
                         "venda pela rota ECF nesse terminal.")},
         {QStringLiteral("rota")}, false, QStringLiteral("8|0|0")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        venda();
        banco->executar(QStringLiteral("update caixa set id_situacao = 4; update clientes set id_situacao_spc = 1"));
        if (c.antes)
            c.antes(*this);
        fechamento::TVendaMesa v = cabecalho(c.linhas, c.cliente);
        fechamento::TParcelasPagamento pg;
        pagamentos(pg, c.linhas);
        if (c.depois)
            c.depois(*this);
        PerguntasTeste perguntas;
        perguntas.venda = &v;
        // The sale read again as the screen reads it, with the same payments.
        perguntas.relida = [&] { v = cabecalho(c.linhas, c.cliente); };
        if (c.respostas)
            c.respostas(perguntas);
        fechamento::TPedidoFechamento p = pedido(QStringLiteral("IMP"));
        p.perguntas = &perguntas;
        TServicoFechamento s(v, pg);
        testsupport::RespondedorTeste r;
        r.esperar(int(c.caixas.size()));
        const fechamento::TResultadoFechamento f = s.Confirmar(p);
        EXPECT_EQ(f.desfecho, c.desfecho);
        EXPECT_EQ(f.mensagem, c.mensagem);
        EXPECT_EQ(f.foco_pagamento, c.foco);
        EXPECT_EQ(r.textos(), c.caixas);
        EXPECT_EQ(perguntas.feitas, c.feitas);
        EXPECT_EQ(banco->valor(QStringLiteral("select concat_ws('|', sit_001, (select count(*) from encerravenda where sit_001 = 1), "
                                              "(select count(*) from caixaitem)) from venda where ven_001 = 1")),
                  c.fim);
        if (c.desfecho == TDesfecho::Retomado) {
            EXPECT_EQ(f.rota, QStringLiteral("FISCAL"));
        }
        banco->executar(QStringLiteral("update venda set ecf_coo_pendente = null, ecf_terminal_pendente = null"));
    }
}

namespace {

// The fiscal printer as the route leaves it to a resume: the receipt of the sale's pending mark was
// closed (the route writes the sale back with the marked COO and prints nothing), or the printer
// cannot be reached (the mark stays). Any other issue prints a receipt of its own.
struct GeradoresECF : casosfechamento::GeradoresTeste {
    testsupport::BancoTeste* banco = nullptr;
    bool alcancavel = true;
    // The printer went silent after the close: the receipt stays marked, with COO 91, and Emitir fails.
    bool emudeceAposFechar = false;
    QStringList emissoes;  // "venda:pendente" per Emitir, "impresso" for each receipt printed

    struct ECF : fechamento::IGerarECF {
        GeradoresECF& g;
        explicit ECF(GeradoresECF& g_) : g(g_) {}
        bool Emitir(int venda, int) override
        {
            const QString coo = g.banco->valor(
                QStringLiteral("select coalesce(ecf_coo_pendente, 0) from venda where ven_001 = %1").arg(venda));
            g.emissoes << QStringLiteral("%1:%2").arg(venda).arg(coo);
            if (!g.alcancavel) {
                mensagem = QStringLiteral("Erro : Porta não encontrada");
                return false;
            }
            if (g.emudeceAposFechar) {
                g.emissoes << QStringLiteral("impresso");
                plat::Consulta q(&g.banco->conexao());
                q.definirSQL(QStringLiteral("update venda set ecf_coo_pendente = 91, ecf_terminal_pendente = :t where ven_001 = :v"));
                q.parametro(QStringLiteral("t"), NomeComputador().left(100));
                q.parametro(QStringLiteral("v"), venda);
                q.executar();
                g.emudeceAposFechar = false;
                mensagem = QStringLiteral("Erro : Impressora não responde");
                return false;
            }
            QString numero = coo;
            if (coo == QLatin1String("0")) {
                g.emissoes << QStringLiteral("impresso");
                numero = QStringLiteral("90");
            }
            g.banco->executar(QStringLiteral("update venda set numero_cupom = %1, tipofiscal = 'ECF', ven_038 = '%1', "
                                             "ven_037 = localtimestamp, ecf_coo_pendente = null, ecf_terminal_pendente = null "
                                             "where ven_001 = %2")
                                  .arg(numero)
                                  .arg(venda));
            return true;
        }
    };
    std::unique_ptr<fechamento::IGerarECF> CriarECF() override { return std::make_unique<ECF>(*this); }
};

}  // namespace

// A closing cut off after the printer was told of its receipt (the sale's mark put by this terminal)
// is resumed on the fiscal printer with its own payments: a receipt the printer closed is the sale's
// document, and none is printed again. While the printer cannot be reached the records stay, with the
// reason shown, for the next "Confirma"; they are never undone under a receipt that may exist.
TEST_F(ServicoFechamento, FechamentoCortadoComCupomECFPendenteERetomado)
{
    GeradoresECF ecf;
    ecf.banco = banco.get();
    venda();
    fechamentoCortado([this] {
        plat::Consulta q(&banco->conexao());
        q.definirSQL(QStringLiteral("update venda set ecf_coo_pendente = 77, ecf_terminal_pendente = :terminal where ven_001 = 1"));
        q.parametro(QStringLiteral("terminal"), NomeComputador().left(100));
        q.executar();
    });
    // Another payment keyed this time: the resumed closing keeps the one its receipt was made of.
    const QList<Pagamento> ls = {{5, "80.00"}};
    auto confirmar = [&](int caixas) {
        fechamento::TVendaMesa v = cabecalho(ls);
        fechamento::TParcelasPagamento pg;
        pagamentos(pg, ls);
        PerguntasTeste perguntas;
        perguntas.venda = &v;
        fechamento::TPedidoFechamento p = pedido(QStringLiteral("IMP"));
        p.geradores = &ecf;
        p.perguntas = &perguntas;
        TServicoFechamento s(v, pg);
        testsupport::RespondedorTeste r;
        r.esperar(caixas);
        const fechamento::TResultadoFechamento f = s.Confirmar(p);
        EXPECT_TRUE(perguntas.feitas.isEmpty()) << perguntas.feitas.join(QLatin1Char('|')).toStdString();
        return std::make_pair(f, r.textos());
    };
    const QString sqlCortado = QStringLiteral(
        "select concat_ws('|', sit_001, ecf_coo_pendente, (select string_agg(e.enc_001 || ':' || e.for_001, ',') from encerravenda e "
        "where e.sit_001 = 1), (select string_agg(id_formapgto || ':' || valor, ',') from caixaitem)) from venda where ven_001 = 1");
    const QString cortado = banco->valor(sqlCortado);

    ecf.alcancavel = false;
    const auto [parado, avisos] = confirmar(2);
    EXPECT_EQ(parado.desfecho, TDesfecho::Parado);
    EXPECT_EQ(avisos, (QStringList{QStringLiteral("Erro : Porta não encontrada"),
                                   QStringLiteral("O cupom fiscal COO 77 desta venda continua pendente na impressora fiscal: o "
                                                  "fechamento foi mantido e será concluído no próximo \"Confirma\" deste "
                                                  "terminal.")}));
    EXPECT_EQ(banco->valor(sqlCortado), cortado);
    EXPECT_EQ(cortado, QStringLiteral("8|77|1:3|3:80.00"));

    ecf.alcancavel = true;
    const auto [retomado, textos] = confirmar(1);
    EXPECT_EQ(retomado.desfecho, TDesfecho::Retomado);
    EXPECT_EQ(retomado.rota, QStringLiteral("ECF"));
    EXPECT_EQ(textos, QStringList{QStringLiteral("Um fechamento desta venda foi interrompido antes do documento fiscal e foi "
                                                 "retomado: a venda foi fechada com os pagamentos dele.")});
    EXPECT_EQ(ecf.emissoes, (QStringList{QStringLiteral("1:77"), QStringLiteral("1:77")}));
    EXPECT_EQ(banco->valor(QStringLiteral(
                  "select concat_ws('|', sit_001, tipofiscal, numero_cupom, coalesce(ecf_coo_pendente, 0), "
                  "(select count(*) from encerravenda where sit_001 = 1), (select string_agg(id_formapgto || ':' || valor, ',') "
                  "from caixaitem)) from venda where ven_001 = 1")),
              QStringLiteral("1|ECF|77|0|1|3:80.00"));
}

// On account: the receivables of the instalments, the customer's account moved once, the balance
// given back when the fiscal route fails.
TEST_F(ServicoFechamento, FiadoComParcelas)
{
    for (const bool recusar : {false, true}) {
        SCOPED_TRACE(recusar ? "recusada" : "autorizada");
        geradores.recusar = recusar;
        venda();
        const QString inicial = linhas();
        const QList<Pagamento> ls = {{14, "80.00", false, false, true}};
        fechamento::TVendaMesa v = cabecalho(ls, 5);
        fechamento::TParcelasPagamento pg;
        pagamentos(pg, ls);
        TServicoFechamento s(v, pg);
        fechamento::TPedidoFechamento p = pedido(QStringLiteral("NFCE"));
        const QList<Decimal> valores = valores::Parcelas(D("80.00"), 2);
        p.parcelas_fiado = QList<TParcelaFiado>{{QStringLiteral("101-1"), QDate::currentDate().addDays(30), valores.at(0), false},
                                                {QStringLiteral("101-2"), QDate::currentDate().addDays(60), valores.at(1), false}};
        testsupport::RespondedorTeste r;
        if (recusar)
            r.esperar();
        const fechamento::TResultadoFechamento f = s.Confirmar(p);
        EXPECT_EQ(f.desfecho, recusar ? TDesfecho::NaoEmitido : TDesfecho::Fechado);
        EXPECT_EQ(f.fiado, !recusar);
        EXPECT_FALSE(s.parcelas_fiado.has_value());
        if (recusar) {
            EXPECT_EQ(linhas().toStdString(), inicial.toStdString());
            continue;
        }
        EXPECT_EQ(linhas().toStdString(),
                  QStringLiteral("1:80.00:0:0.00:0.00:0:CPF ANTIGO:NOME ANTIGO:5:0.00 # 1:S,2:S,3:- # 80.00:14:1:0.00:"
                                 "0.00:CPF ANTIGO # 1:80.00:14:0.00 # 1:E:V:80.00:14:1:t:f # "
                                 "5:77:80.00:40.00:101-1:30,5:77:80.00:40.00:101-2:60 # 1:2,2:1 # 1 # -80.00")
                      .toStdString());
    }
}

}  // namespace

// An issue that fails with the receipt still marked (the printer went silent after the close) keeps
// the closing's records instead of undoing them; the next "Confirma" resumes them, and the receipt
// the printer closed is the sale's, printed once.
TEST_F(ServicoFechamento, EmissaoECFQueFalhaComCupomPendenteMantemOFechamento)
{
    GeradoresECF ecf;
    ecf.banco = banco.get();
    ecf.emudeceAposFechar = true;
    venda();
    const QList<Pagamento> ls = {{3, "100.00", true}};
    auto confirmar = [&](int caixas) {
        fechamento::TVendaMesa v = cabecalho(ls);
        fechamento::TParcelasPagamento pg;
        pagamentos(pg, ls);
        PerguntasTeste perguntas;
        perguntas.venda = &v;
        perguntas.rota = QStringLiteral("ECF");
        fechamento::TPedidoFechamento p = pedido(QStringLiteral("ECF"));
        p.geradores = &ecf;
        p.perguntas = &perguntas;
        TServicoFechamento s(v, pg);
        testsupport::RespondedorTeste r;
        r.esperar(caixas);
        const fechamento::TResultadoFechamento f = s.Confirmar(p);
        return std::make_pair(f.desfecho, r.textos());
    };
    const QString sql = QStringLiteral(
        "select concat_ws('|', sit_001, coalesce(tipofiscal, '-'), coalesce(numero_cupom, 0), coalesce(ecf_coo_pendente, 0), "
        "(select count(*) from encerravenda where sit_001 = 1), (select count(*) from caixaitem)) from venda where ven_001 = 1");

    const auto [parado, avisos] = confirmar(2);
    EXPECT_EQ(parado, TDesfecho::Parado);
    EXPECT_EQ(avisos, (QStringList{QStringLiteral("Erro : Impressora não responde"),
                                   QStringLiteral("O cupom fiscal COO 91 desta venda continua pendente na impressora fiscal: o "
                                                  "fechamento foi mantido e será concluído no próximo \"Confirma\" deste "
                                                  "terminal.")}));
    EXPECT_EQ(banco->valor(sql), QStringLiteral("8|-|0|91|1|1"));

    const auto [retomado, textos] = confirmar(1);
    EXPECT_EQ(retomado, TDesfecho::Retomado);
    EXPECT_EQ(ecf.emissoes, (QStringList{QStringLiteral("1:0"), QStringLiteral("impresso"), QStringLiteral("1:91")}));
    EXPECT_EQ(banco->valor(sql), QStringLiteral("1|ECF|91|0|1|1"));
}
