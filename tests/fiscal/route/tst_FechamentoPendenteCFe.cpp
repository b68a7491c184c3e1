// The closing service on the CF-e road (the real generator on the fake SAT device): a closing cut off
// after its records and before its CF-e was written back is resumed through the sale's pending
// session, or undone when no document can exist, never closed a second time beside it, and left
// alone while the terminal that writes it still holds the sale; a sale whose CF-e answer was lost
// has that session resolved before a closing on another route, which takes the CF-e as the sale's
// document or writes nothing when it cannot be resolved.
#include "FixtureCFe.h"

#include <JuntarTransferir.h>
#include <PostagensVenda.h>
#include <ServicoFechamento.h>
#include <SessoesRecentes.h>

#include <TiposTrava.h>

#include <QThread>

using namespace testsupport;
using fechamento::TDesfecho;
using fechamento::TServicoFechamento;

namespace {

std::string s(const QString& t)
{
    return t.toStdString();
}

// The route's generators as the program installs them, on the closing's connection: the CF-e on this
// terminal's device; no NFC-e (a closing that reaches it fails and counts the attempt).
struct GeradoresCFe : fechamento::IGeradoresFiscais {
    plat::Conexao* conexao = nullptr;
    int nfce = 0;
    struct CFe : fechamento::IGerarCFe {
        plat::Conexao* conexao = nullptr;
        bool Autorizar(int venda, int emp) override
        {
            GerarCFe g(conexao);
            return Repassa(g, [&](GerarCFe& x) { return x.Autorizar(venda, emp); });
        }
        int ResolverPendente(int venda, int emp) override
        {
            GerarCFe g(conexao);
            return Repassa(g, [&](GerarCFe& x) { return x.ResolverPendente(venda, emp); });
        }
    };
    std::unique_ptr<fechamento::IGerarNFCe> CriarNFCe() override
    {
        ++nfce;
        return nullptr;
    }
    std::unique_ptr<fechamento::IGerarCFe> CriarCFe() override
    {
        auto g = std::make_unique<CFe>();
        g->conexao = conexao;
        return g;
    }
    std::unique_ptr<fechamento::IGerarECF> CriarECF() override { return nullptr; }
};

// One "Confirma" of the closing screen: its sale as the screen read it, its payment lines, the
// service and its generators on one terminal's connection.
struct Caixa {
    fechamento::TVendaMesa venda;
    fechamento::TParcelasPagamento linhas;
    GeradoresCFe geradores;
    std::unique_ptr<TServicoFechamento> servico;
};

class FechamentoPendenteCFe : public EmissaoCFe {
protected:
    void SetUp() override
    {
        EmissaoCFe::SetUp();
        Projeto.iUsuario = 1;
        executar(QStringLiteral(
            "insert into caixa (id_empresa, id_caixa, id_situacao, terminal, id_usuario) values (1, 1, 4, 'CAIXA 1', 1);"
            "insert into venda (emp_001, ven_001, ven_024, sit_001, ven_009, ven_029, dat_001_1) "
            "values (1, 20, 'B', 8, 18.50, 120, '2026-03-17 14:00');"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) values "
            "(1, 20, 1, 1, 2, 5.00, 10.00, 4), (1, 20, 2, 2, 1, 8.50, 8.50, 4);"));
    }

    // A closing of sale 20 (18,50) paid with (form, amount): form 1 is cash, whose excess is change.
    std::unique_ptr<Caixa> caixa(plat::Conexao& conexao, const QList<std::pair<int, const char*>>& pagamentos)
    {
        auto c = std::make_unique<Caixa>();
        EXPECT_TRUE(fechamento::LerVendaMesa(c->venda, 1, 20, &conexao));
        c->venda.id_caixa = 1;
        c->venda.valor_total_venda = c->venda.valor_venda;
        plat::Decimal pago;
        for (const auto& [forma, valor] : pagamentos) {
            fechamento::TParcelaPagamento p;
            p.id_formapgto = forma;
            p.valor = plat::Decimal::deTexto(QString::fromLatin1(valor));
            p.dinheiro = forma == 1;
            c->linhas.adicionar(p);
            pago += p.valor;
        }
        c->venda.total_pago = pago;
        c->venda.valor_troco = pago - c->venda.valor_total_venda;
        c->geradores.conexao = &conexao;
        c->servico = std::make_unique<TServicoFechamento>(c->venda, c->linhas);
        c->servico->conexao = &conexao;
        c->servico->geradores = &c->geradores;
        return c;
    }

    // "Confirma" on `rota` through the closing's one entry point, the sale read again as the screen
    // reads it when an earlier closing's records were undone. How it ended.
    static QString confirmar(Caixa& c, const QString& rota)
    {
        struct Relida : fechamento::IPerguntasFechamento {
            Caixa& c;
            explicit Relida(Caixa& c_) : c(c_) {}
            void RecarregaVenda(QList<fechamento::TItemFechamento>&) override
            {
                EXPECT_TRUE(fechamento::LerVendaMesa(c.venda, 1, 20, c.servico->conexao));
                c.venda.valor_total_venda = c.venda.valor_venda;
            }
        } relida(c);
        fechamento::TPedidoFechamento p;
        p.conexao = c.servico->conexao;
        p.geradores = &c.geradores;
        p.perguntas = &relida;
        p.rota = rota;
        const fechamento::TResultadoFechamento r = c.servico->Confirmar(p);
        switch (r.desfecho) {
        case TDesfecho::Fechado:
            return QStringLiteral("fechado ") + r.rota;
        case TDesfecho::Retomado:
            return QStringLiteral("retomado ") + r.rota;
        case TDesfecho::Parado:
            return QStringLiteral("parado");
        case TDesfecho::NaoEmitido:
            return QStringLiteral("desfeito");
        case TDesfecho::Alterada:
            return QStringLiteral("alterada");
        case TDesfecho::Recusado:
        case TDesfecho::CaixaFechado:
            break;
        }
        return QStringLiteral("recusado: ") + r.mensagem;
    }

    // A SAT closing of sale 20 paid 20,00 in cash whose answer is lost on the way back (the device made
    // the CF-e when `feito`): the closing is undone and its session, which comes back, left on the sale.
    QString perderResposta(bool feito)
    {
        {
            auto c = caixa(banco->conexao(), {{1, "20.00"}});
            dispositivo.AgendarFalha({.comando = "EnviarDadosVenda", .tipo = satfalso::TTipoFalha::SemResposta, .processar = feito});
            respondedor.esperar();
            EXPECT_EQ(s(confirmar(*c, QStringLiteral("SAT"))), "desfeito");
            respondedor.limpar();
        }
        return valor(QStringLiteral("select cfe_sessao_pendente from venda where ven_001 = 20"));
    }

    // Until the server has ended the session of a terminal that died, its locks are held.
    void esperarFimDasTravas()
    {
        for (int i = 0; i < 5000 && valor(QStringLiteral("select count(*) from pg_locks where locktype = 'advisory' "
                                                         "and classid = %1")
                                                .arg(int(TipoTrava::FechamentoVenda)))
                                         != QLatin1String("0");
             ++i)
            QThread::msleep(2);
    }

    // What the sale's closings left: status | type | key is the device's last | pending session |
    // live closings | their lines | cash entries (form:value).
    QString estado()
    {
        return valor(QStringLiteral(
                         "select concat_ws('|', v.sit_001, coalesce(v.tipofiscal, '-'), coalesce(v.ven_038, '') = '%1', "
                         "coalesce(v.cfe_sessao_pendente::text, '-'), "
                         "(select count(*) from encerravenda e where e.ven_001 = 20), "
                         "(select count(*) from encerravendaitem), "
                         "(select coalesce(string_agg(concat(id_formapgto, ':', valor), ',' order by item), '-') from caixaitem)) "
                         "from venda v where v.ven_001 = 20")
                         .arg(QString::fromStdString(dispositivo.ChaveUltimaVenda())));
    }
    int emitidos() const { return dispositivo.ProximoCFe() - 1; }

    // Sale 20 open again, with nothing of its closings, its CF-e or its pending session.
    void reabrirVenda()
    {
        executar(QStringLiteral("update venda set sit_001 = 8, tipofiscal = null, ven_038 = null, cfe_sessao_pendente = null, "
                                "cfe_serie_pendente = null, numero_cupom = null where ven_001 = 20; delete from caixaitem; "
                                "delete from encerravendaitem; delete from encerravenda; delete from cfe_sessao_venda;"));
    }
    // The terminal of the device `sat`, in a run of its own (it knows no device serial yet).
    static void terminalDoSAT(const satfalso::TSATFalso& sat)
    {
        sat.Exportar();
        FinalizarConfiguracaoSAT();
        IniciarConfiguracaoSAT();
    }
    // Both devices fresh, the other one with a serial of its own, and this terminal's in use.
    void recomecarDispositivos(satfalso::TSATFalso& outroSAT)
    {
        dispositivo.Reiniciar();
        outroSAT.Reiniciar();
        outroSAT.DefinirSerie("900004020");
        terminalDoSAT(dispositivo);
    }
};

}  // namespace

// The terminal died while the device's answer was on its way: while its session is alive the sale is
// its own; once gone, the next "Confirma" takes over that closing through the session, the CF-e the
// device made is the sale's document, and the cash is in once.
TEST_F(FechamentoPendenteCFe, FechamentoCortadoDepoisDoCFeERetomadoPelaSessao)
{
    auto dono = banco->novaConexao(QStringLiteral("terminal_vivo"));
    {
        auto c = caixa(*dono, {{1, "20.00"}});
        ASSERT_TRUE(c->servico->TravaFechamento());
        ASSERT_TRUE(c->servico->GravaFechamento(0));
        dispositivo.AgendarFalha({.comando = "EnviarDadosVenda", .tipo = satfalso::TTipoFalha::SemResposta, .processar = true});
        respondedor.esperar();
        EXPECT_FALSE(c->servico->EmiteFiscal(QStringLiteral("SAT")));
        respondedor.limpar();
        // This terminal is still at it (its lock held): another one stops, writing nothing.
        auto outra = caixa(banco->conexao(), {{2, "18.50"}});
        const QString antes = estado();
        respondedor.esperar();
        EXPECT_EQ(s(confirmar(*outra, QStringLiteral("SAT"))), "parado");
        EXPECT_EQ(respondedor.textos(), QStringList{fechamento::kFechandoEmOutroTerminal});
        EXPECT_EQ(estado(), antes);
        respondedor.limpar();
        // Nor does a closing that got past the check before the records were in write a second one.
        EXPECT_FALSE(outra->servico->GravaFechamento(-1));
        EXPECT_EQ(estado(), antes);
        outra->servico->SoltaTravaFechamento();
        c.reset();
    }
    dono.reset();
    esperarFimDasTravas();
    const QString sessao = valor(QStringLiteral("select cfe_sessao_pendente from venda where ven_001 = 20"));
    EXPECT_EQ(s(estado()), s(QStringLiteral("8|-|f|%1|1|1|1:18.50").arg(sessao)));

    auto c = caixa(banco->conexao(), {{2, "18.50"}});
    respondedor.esperar();
    EXPECT_EQ(s(confirmar(*c, QStringLiteral("SAT"))), "retomado SAT");
    ASSERT_EQ(respondedor.mensagens().size(), 1);
    EXPECT_TRUE(respondedor.mensagens().first().texto.startsWith(QLatin1String("Um fechamento desta venda foi interrompido")));
    EXPECT_EQ(s(estado()), "1|SAT|t|-|1|1|1:18.50");
    EXPECT_EQ(emitidos(), 1);
    EXPECT_EQ(fila.impressos, 1);
}

// Cut off before anything left the terminal (no session, no key on the sale): no document can exist,
// so that closing is undone and the new one, with its own payments, is the only one.
TEST_F(FechamentoPendenteCFe, FechamentoCortadoAntesDoDocumentoDesfeitoAntesDoNovo)
{
    {
        auto outro = banco->novaConexao(QStringLiteral("terminal_cortado"));
        auto c = caixa(*outro, {{1, "50.00"}});
        ASSERT_TRUE(c->servico->TravaFechamento());
        // That closing's total, a service charge in it, over the open sale's.
        c->venda.valor_total_venda = plat::Decimal::deTexto(u"20.35");
        c->venda.valor_troco = plat::Decimal::deTexto(u"29.65");
        ASSERT_TRUE(c->servico->GravaFechamento(0));
    }
    esperarFimDasTravas();
    EXPECT_EQ(s(estado()), "8|-|t|-|1|1|1:20.35");
    EXPECT_EQ(s(valor(QStringLiteral("select ven_009 from venda where ven_001 = 20"))), "20.35");

    auto c = caixa(banco->conexao(), {{2, "18.50"}});
    EXPECT_EQ(s(confirmar(*c, QStringLiteral("SAT"))), "fechado SAT");
    EXPECT_EQ(s(estado()), "1|SAT|t|-|1|1|2:18.50");
    EXPECT_EQ(s(valor(QStringLiteral("select ven_009 from venda where ven_001 = 20"))), "18.50");
    EXPECT_EQ(emitidos(), 1);
    EXPECT_EQ(chamadas("EnviarDadosVenda"), 1);
}

// A CF-e whose answer was lost (the closing undone, the session left on the sale), then a closing on
// another route: the device is asked for that session first. A CF-e the new closing does not match is
// cancelled while the device still can; past its 30 minutes nothing is written.
TEST_F(FechamentoPendenteCFe, SessaoPendenteResolvidaAntesDeOutraRota)
{
    struct Caso {
        const char* nome;
        bool feito;            // the device made that CF-e
        bool mudo;             // the device does not answer the look-up now
        const char* rota;      // the route of the next closing
        const char* pagamento; // its cash
        const char* resultado;
        const char* estado;    // without the session (see below)
        int emitidos;          // CF-e of sales and of cancellations
        const char* mensagem;  // the start of the box shown, or null
        int minutos = 1;       // after the CF-e's issue, the next closing
    };
    const Caso casos[] = {
        {"CF-e feito, recibo não fiscal", true, false, "IMP", "20.00", "fechado SAT", "1|SAT|t|-|1|1|1:18.50", 1,
         "O CF-e da sessão "},
        {"CF-e feito, NFC-e", true, false, "NFCE", "20.00", "fechado SAT", "1|SAT|t|-|1|1|1:18.50", 1, "O CF-e da sessão "},
        {"nunca chegou ao SAT", false, false, "IMP", "20.00", "fechado IMP", "1|-|f|-|1|1|1:18.50", 0, nullptr},
        {"SAT mudo agora", true, true, "IMP", "20.00", "parado", "8|-|f|S|0|0|-", 1, "Esta venda tem um CF-e pendente no SAT"},
        {"CF-e com outros pagamentos, cancelado", true, false, "IMP", "25.00", "fechado IMP", "1|-|f|-|1|1|1:18.50", 2,
         "Um CF-e emitido antes pelo SAT para esta venda, com outros itens ou pagamentos, foi cancelado."},
        {"CF-e com outros pagamentos, fora do prazo", true, false, "IMP", "25.00", "parado", "8|-|f|S|0|0|-", 1,
         "Esta venda tem um CF-e pendente no SAT", 31},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        reabrirVenda();
        dispositivo.LimparFalhas();
        relogio.definir(QDateTime(QDate(2026, 3, 17), QTime(14, 31, 0)));
        const int antes = emitidos();
        const QString sessao = perderResposta(k.feito);
        ASSERT_NE(s(sessao), "");
        if (k.mudo)
            dispositivo.AgendarFalha({.comando = "ConsultarNumeroSessao", .tipo = satfalso::TTipoFalha::SemResposta});
        relogio.definir(QDateTime(QDate(2026, 3, 17), QTime(14, 30, 0)).addSecs(60 * k.minutos));

        auto c = caixa(banco->conexao(), {{1, k.pagamento}});
        GeradoresCFe& g = c->geradores;
        if (k.mensagem)
            respondedor.esperar();
        EXPECT_EQ(s(confirmar(*c, QString::fromLatin1(k.rota))), k.resultado);
        EXPECT_EQ(s(estado()), s(QString::fromLatin1(k.estado).replace(QLatin1String("|S|"), QStringLiteral("|%1|").arg(sessao))));
        EXPECT_EQ(emitidos() - antes, k.emitidos);
        EXPECT_EQ(g.nfce, 0);
        if (k.mensagem) {
            ASSERT_EQ(respondedor.mensagens().size(), 1);
            EXPECT_TRUE(respondedor.mensagens().first().texto.startsWith(QString::fromUtf8(k.mensagem)))
                << s(respondedor.mensagens().first().texto);
        } else {
            EXPECT_TRUE(respondedor.mensagens().isEmpty()) << s(respondedor.textos().join(QLatin1Char('|')));
        }
        respondedor.limpar();
        dispositivo.LimparFalhas();
    }
}

// A lost answer whose session the device no longer keeps when it is looked up (the terminal has sent
// a hundred commands since): its "no such session" does not say that no CF-e was made, so the session
// stays on the sale and no closing, on any route, writes the sale without it. A session still among
// the terminal's last numbers is settled by that same answer.
TEST_F(FechamentoPendenteCFe, SessaoEsquecidaPeloSATFicaNaVenda)
{
    struct Caso {
        const char* nome;
        bool feito;  // the device made that CF-e
        bool antiga; // a hundred commands went since, and the device forgot it
        const char* rota;
        const char* resultado;
        const char* estado; // with S for the session
    };
    const Caso casos[] = {
        {"CF-e feito, sessão antiga, recibo não fiscal", true, true, "IMP", "parado", "8|-|f|S|0|0|-"},
        {"CF-e feito, sessão antiga, SAT", true, true, "SAT", "desfeito", "8|-|f|S|0|0|-"},
        {"nunca chegou ao SAT, sessão antiga", false, true, "IMP", "parado", "8|-|f|S|0|0|-"},
        {"nunca chegou ao SAT, sessão recente", false, false, "IMP", "fechado IMP", "1|-|f|-|1|1|1:18.50"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        reabrirVenda();
        dispositivo.LimparFalhas();
        relogio.definir(QDateTime(QDate(2026, 3, 17), QTime(14, 31, 0)));
        const int antes = emitidos();
        const int vendas = chamadas("EnviarDadosVenda");
        const QString sessao = perderResposta(k.feito);
        ASSERT_NE(s(sessao), "");
        if (k.antiga) {
            dispositivo.Alterar([&](satfalso::TEstadoSATFalso& e) {
                std::erase_if(e.respostas, [&](const auto& r) { return r.first == sessao.toInt(); });
            });
            TSessoesRecentes recentes;
            for (int n = 900000; recentes.Recentes().contains(sessao.toInt()); ++n)
                if (n != sessao.toInt())
                    recentes.Registrar(n);
        }
        ASSERT_FALSE(dispositivo.RespostaGuardada(sessao.toInt()).has_value() && k.antiga);

        auto c = caixa(banco->conexao(), {{1, "20.00"}});
        respondedor.esperar();
        EXPECT_EQ(s(confirmar(*c, QString::fromLatin1(k.rota))), k.resultado);
        EXPECT_EQ(s(estado()), s(QString::fromLatin1(k.estado).replace(QLatin1String("|S|"), QStringLiteral("|%1|").arg(sessao))));
        // Never a second CF-e for the sale.
        EXPECT_EQ(emitidos() - antes, k.feito ? 1 : 0);
        EXPECT_EQ(chamadas("EnviarDadosVenda") - vendas, 1);
        if (k.antiga) {
            ASSERT_EQ(respondedor.mensagens().size(), 1);
            EXPECT_TRUE(respondedor.mensagens().first().texto.contains(
                QStringLiteral("O SAT não guarda mais a resposta da sessão %1").arg(sessao)))
                << s(respondedor.mensagens().first().texto);
        } else {
            EXPECT_TRUE(respondedor.mensagens().isEmpty()) << s(respondedor.textos().join(QLatin1Char('|')));
        }
        respondedor.limpar();
    }
}

// While its CF-e is pending, the sale is neither joined into another (its row would go, and the
// session with it) nor cancelled (the CF-e would outlive it): both are refused, writing nothing, and
// the closing then settles the session as before.
TEST_F(FechamentoPendenteCFe, VendaComCFePendenteNaoSeJuntaNemSeCancela)
{
    const QString sessao = perderResposta(true);
    ASSERT_NE(s(sessao), "");
    executar(QStringLiteral("insert into venda (emp_001, ven_001, ven_024, sit_001, ven_009, ven_029, dat_001_1) "
                            "values (1, 21, 'B', 8, 5.00, 121, '2026-03-17 14:00');"
                            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) "
                            "values (1, 21, 1, 1, 1, 5.00, 5.00, 4);"));
    const auto vendas = [&] {
        return s(valor(QStringLiteral("select string_agg(concat_ws(':', v.ven_001, v.sit_001, coalesce(v.cfe_sessao_pendente, 0), "
                                      "(select count(*) from vendaitem i where i.ven_001 = v.ven_001 and i.sit_001 = 4)), ',' "
                                      "order by v.ven_001) from venda v")));
    };
    const std::string antes = s(QStringLiteral("20:8:%1:2,21:8:0:1").arg(sessao));
    ASSERT_EQ(vendas(), antes);

    EXPECT_EQ(JuntarVendas(banco->conexao(), 1, 21, QStringLiteral("B"), {20}, QStringLiteral("CAIXA 1")),
              TResultadoMesa::DocumentoPendente);
    EXPECT_EQ(vendas(), antes);

    respondedor.esperar();
    EXPECT_FALSE(InativarVenda(20, 1, QStringLiteral("cliente desistiu"), true, true, true, QStringLiteral("B"), &banco->conexao()));
    EXPECT_EQ(s(respondedor.textos().join(QLatin1Char('|'))),
              s(QStringLiteral("Esta venda tem um CF-e pendente no SAT (sessão %1), que só o fechamento dela resolve: feche a "
                               "venda antes de cancelá-la.")
                    .arg(sessao)));
    respondedor.limpar();
    EXPECT_EQ(vendas(), antes);

    // The closing with the CF-e's payments then ends the sale on it.
    auto c = caixa(banco->conexao(), {{1, "20.00"}});
    respondedor.esperar();
    EXPECT_EQ(s(confirmar(*c, QStringLiteral("IMP"))), "fechado SAT");
    respondedor.limpar();
    EXPECT_EQ(s(estado()), "1|SAT|t|-|1|1|1:18.50");
    EXPECT_EQ(emitidos(), 1);
}

// The chain of a lost answer, step by step, with a CF-e its device can no longer cancel (it issued
// another sale since): the look-up finds the CF-e, the closing with other payments is refused and the
// CF-e is kept, the device forgets the session, a closing with other payments is refused still, and
// one with the CF-e's payments ends the sale on that CF-e; never a second CF-e, never a receipt that
// is not fiscal. The later closings on this terminal, or on another with a device of its own.
TEST_F(FechamentoPendenteCFe, CFeVistoNaoSeEsqueceQuandoOSATEsquece)
{
    satfalso::TSATFalso outroSAT;
    auto outraConexao = banco->novaConexao(QStringLiteral("outro_terminal"));
    int venda = 20;
    for (const bool outroTerminal : {false, true}) {
        SCOPED_TRACE(outroTerminal ? "outro terminal, outro SAT" : "mesmo terminal");
        reabrirVenda();
        recomecarDispositivos(outroSAT);

        // 1. The SAT closing's answer is lost on the way back: the device made the CF-e.
        const QString sessao = perderResposta(true);
        const QString feito = QString::fromStdString(dispositivo.ChaveUltimaVenda());
        ASSERT_EQ(feito.size(), 44);
        // The device issues another sale: that CF-e is no longer its last, it cannot cancel it.
        criarVenda(++venda, {{2, "1", "8.50"}}, {{1, "8.50"}});
        ASSERT_TRUE(emitir(venda).startsWith(QLatin1String("true 6000")));

        // 2. A closing with other payments: the look-up returns the CF-e, which the program keeps; the
        //    device refuses to cancel it, and the closing is refused, telling how to close the sale.
        {
            auto c = caixa(banco->conexao(), {{1, "25.00"}});
            respondedor.esperar();
            EXPECT_EQ(s(confirmar(*c, QStringLiteral("IMP"))), "parado");
            ASSERT_EQ(respondedor.mensagens().size(), 1);
            const QString texto = respondedor.mensagens().first().texto;
            EXPECT_TRUE(texto.startsWith(QStringLiteral("Esta venda tem um CF-e pendente no SAT (sessão %1)").arg(sessao))) << s(texto);
            EXPECT_TRUE(texto.contains(QStringLiteral("O SAT não o cancelou: Cupom inválido."))) << s(texto);
            EXPECT_TRUE(texto.contains(QLatin1String("total R$ 18,50; Dinheiro R$ 20,00."))) << s(texto);
            respondedor.limpar();
        }
        EXPECT_EQ(s(valor(QStringLiteral("select concat_ws('|', ven_001, sessao, chave, serie, coalesce(chave_cancelamento, '-')) "
                                         "from cfe_sessao_venda where chave = '%1'")
                              .arg(feito))),
                  s(QStringLiteral("20|%1|%2|900004019|-").arg(sessao, feito)));
        EXPECT_EQ(chamadas("ConsultarNumeroSessao"), 1);

        // 3. The device forgets the session, as it does with old ones: it answers that it has none.
        dispositivo.Alterar([&](satfalso::TEstadoSATFalso& e) {
            std::erase_if(e.respostas, [&](const auto& r) { return r.first == sessao.toInt(); });
        });
        ASSERT_FALSE(dispositivo.RespostaGuardada(sessao.toInt()).has_value());

        plat::Conexao* conexao = &banco->conexao();
        if (outroTerminal) {
            // Another till, in a run of its own, which has issued a sale of its own on its device.
            conexao = outraConexao.get();
            terminalDoSAT(outroSAT);
            criarVenda(++venda, {{1, "1", "10.00"}}, {{1, "10.00"}});
            ASSERT_TRUE(emitir(venda).startsWith(QLatin1String("true 6000")));
        }
        const int impressos = fila.impressos;

        // 4. Other payments again: still refused, nothing issued, the CF-e still kept.
        {
            auto c = caixa(*conexao, {{1, "25.00"}});
            respondedor.esperar();
            EXPECT_EQ(s(confirmar(*c, QStringLiteral("IMP"))), "parado");
            ASSERT_EQ(respondedor.mensagens().size(), 1);
            const QString texto = respondedor.mensagens().first().texto;
            EXPECT_TRUE(texto.contains(QString::fromUtf8(outroTerminal ? "Só o SAT 900004019, que o emitiu, pode cancelá-lo."
                                                                       : "O SAT não o cancelou: Cupom inválido.")))
                << s(texto);
            EXPECT_TRUE(texto.contains(QLatin1String("total R$ 18,50; Dinheiro R$ 20,00."))) << s(texto);
            respondedor.limpar();
        }
        EXPECT_EQ(s(valor(QStringLiteral("select concat_ws('|', sit_001, cfe_sessao_pendente, "
                                         "(select count(*) from encerravenda where ven_001 = 20)) from venda where ven_001 = 20"))),
                  s(QStringLiteral("8|%1|0").arg(sessao)));

        // 5. The CF-e's payments: the sale ends on that CF-e, its receipt printed here.
        {
            auto c = caixa(*conexao, {{1, "20.00"}});
            respondedor.esperar();
            EXPECT_EQ(s(confirmar(*c, QStringLiteral("IMP"))), "fechado SAT");
            ASSERT_EQ(respondedor.mensagens().size(), 1);
            EXPECT_TRUE(respondedor.mensagens().first().texto.startsWith(QStringLiteral("O CF-e da sessão %1").arg(sessao)));
            respondedor.limpar();
        }
        EXPECT_EQ(s(valor(QStringLiteral("select concat_ws('|', v.sit_001, v.tipofiscal, v.ven_038, coalesce(v.cfe_sessao_pendente, 0), "
                                         "(select count(*) from encerravenda e where e.ven_001 = 20), "
                                         "(select string_agg(concat(id_formapgto, ':', valor), ',') from caixaitem "
                                         "where id_venda = 20)) from venda v where v.ven_001 = 20"))),
                  s(QStringLiteral("1|SAT|%1|0|1|1:18.50").arg(feito)));
        EXPECT_EQ(fila.impressos, impressos + 1);
        // One sale command for each sale, on each device, and nothing cancelled.
        const auto vendas = [](const satfalso::TSATFalso& sat) {
            int n = 0;
            for (const satfalso::TChamada& c : sat.Chamadas())
                n += c.funcao == "EnviarDadosVenda" ? 1 : 0;
            return n;
        };
        EXPECT_EQ(vendas(dispositivo), 2);
        EXPECT_EQ(vendas(outroSAT), outroTerminal ? 1 : 0);
        EXPECT_FALSE(dispositivo.Estado().ultimaVendaCancelada);
        dispositivo.Exportar();
    }
}

// A session whose command went to another terminal's device: this terminal's device has no such
// session, which says nothing of the sale, so no closing here issues a document or a receipt; that
// terminal's device settles it.
TEST_F(FechamentoPendenteCFe, SessaoDeOutroSATNaoSeResolveAqui)
{
    satfalso::TSATFalso outroSAT;
    auto outraConexao = banco->novaConexao(QStringLiteral("outro_terminal"));
    for (const bool feito : {true, false}) {
        SCOPED_TRACE(feito ? "CF-e feito" : "nunca chegou ao SAT");
        reabrirVenda();
        recomecarDispositivos(outroSAT);
        const QString sessao = perderResposta(feito);
        EXPECT_EQ(s(valor(QStringLiteral("select cfe_serie_pendente from venda where ven_001 = 20"))), "900004019");

        terminalDoSAT(outroSAT);
        const QString outro = QStringLiteral("O CF-e desta venda (sessão %1) foi pedido ao SAT 900004019, que não é o deste terminal")
                                  .arg(sessao);
        for (const char* rota : {"IMP", "SAT"}) {
            SCOPED_TRACE(rota);
            auto c = caixa(*outraConexao, {{1, "20.00"}});
            respondedor.esperar();
            EXPECT_EQ(s(confirmar(*c, QString::fromLatin1(rota))), rota == std::string("IMP") ? "parado" : "desfeito");
            ASSERT_EQ(respondedor.mensagens().size(), 1);
            EXPECT_TRUE(respondedor.mensagens().first().texto.contains(outro)) << s(respondedor.mensagens().first().texto);
            respondedor.limpar();
            EXPECT_EQ(s(valor(QStringLiteral("select concat_ws('|', sit_001, cfe_sessao_pendente, cfe_serie_pendente, "
                                             "(select count(*) from encerravenda where ven_001 = 20)) from venda where ven_001 = 20"))),
                      s(QStringLiteral("8|%1|900004019|0").arg(sessao)));
        }
        EXPECT_EQ(chamadas("EnviarDadosVenda"), 1);
        EXPECT_TRUE(outroSAT.Chamadas().size() >= 2);
        for (const satfalso::TChamada& c : outroSAT.Chamadas())
            EXPECT_NE(c.funcao, "EnviarDadosVenda");

        // On its own terminal the session is settled: the CF-e made is the sale's, or a new one is issued.
        terminalDoSAT(dispositivo);
        auto c = caixa(banco->conexao(), {{1, "20.00"}});
        respondedor.esperar();
        EXPECT_EQ(s(confirmar(*c, QStringLiteral("SAT"))), "fechado SAT");
        respondedor.limpar();
        EXPECT_EQ(chave(20), QString::fromStdString(dispositivo.ChaveUltimaVenda()));
        EXPECT_EQ(chamadas("EnviarDadosVenda"), feito ? 1 : 2);
        EXPECT_EQ(emitidos(), 1);
    }
}
