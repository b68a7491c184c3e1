// One CF-e per sale, by the fake device's call record: a receipt that fails after the authorisation,
// a write-back that fails and its retry, a terminal killed after the device answered, lost answers of
// a refused sale and of one the device never had, a recovered CF-e the sale no longer matches, a
// recovered answer with a bad key, a sale already issued, the session observer failing, a refusal,
// and two terminals at once.
#include <CaminhosTeste.h>
#include "FixtureCFe.h"

#include <TiposTrava.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

using namespace testsupport;

namespace {

std::string s(const QString& t)
{
    return t.toStdString();
}

// Each test starts with sale 20 closed and not yet issued: 2 x 5.00 + 1 x 8.50 = 18.50, paid on
// one line. The tests then disturb one step of the issue and count what the device was asked and
// what it made.
class EmissaoUnicaCFe : public EmissaoCFe {
protected:
    void SetUp() override
    {
        EmissaoCFe::SetUp();
        criarVenda(20, {{1, "2", "5.00"}, {2, "1", "8.50"}}, {{1, "20.00", "1.50"}});
    }

    // Runs the issue of one sale in a process of its own, which can be killed halfway and has its
    // own database session. The arguments are positional, and the last is the fixture's clock, so
    // the other process works at the same simulated time.
    std::unique_ptr<QProcess> terminal(int venda)
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::SeparateChannels);
        const ServidorTeste& sv = banco->servidor();
        p->start(CaminhoDefinido("KESTRUNOVA_CFE_TERMINAL"),
                 {pasta.path(), sv.host, QString::number(sv.porta), sv.usuario, banco->nome(), QString::number(venda),
                  QStringLiteral("1"), relogio.agora().toString(Qt::ISODate)});
        EXPECT_TRUE(p->waitForStarted(30000));
        return p;
    }
    static QString saida(QProcess& p)
    {
        // Both streams can be read in full only once the process has ended. Standard error is
        // appended straight after standard output, so the prefix tests look at the result while
        // any error text still shows in a failure.
        EXPECT_TRUE(p.waitForFinished(120000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed() + QString::fromUtf8(p.readAllStandardError()).trimmed();
    }
    // Waits until `n` sessions of this database wait as asked (advisory lock, or PgSleep).
    void esperarSessoes(const char* espera, int n)
    {
        // Polls every 20 ms and returns after 90 s even if the sessions have not appeared, without
        // failing by itself; the caller's next assertions have to show whether the wait was met.
        QElapsedTimer t;
        t.start();
        while (valor(QStringLiteral("select count(*) from pg_stat_activity where wait_event = '%1' and datname = current_database()")
                         .arg(QString::fromLatin1(espera)))
                       .toInt()
                   < n
               && t.elapsed() < 90000)
            QThread::msleep(20);
    }
    // The device's next number less one, counted since the device was fresh. Cancellations take a
    // number as well, so a sale, its cancellation and another sale give 3.
    int emitidos() const { return dispositivo.ProximoCFe() - 1; }
    // Has to give the same key as the lock taken by the issue itself; otherwise holding it from
    // another connection would hold up nothing.
    static std::int32_t chaveTrava(int venda) { return plat::ChaveTrava(QStringLiteral("venda:1"), venda); }
};

}  // namespace

TEST_F(EmissaoUnicaCFe, FalhaNaImpressaoDepoisDaAutorizacaoGravaAVenda)
{
    fila.falhar = true;
    respondedor.esperar(1);
    // The result reads as success, code and message. A printing failure leaves it at true 6000,
    // because the document exists by then and reporting a failure would invite a second issue.
    EXPECT_EQ(s(emitir(20)), "true 6000 CF-e emitido; falha na impressão: impressora desligada");
    ASSERT_EQ(respondedor.mensagens().size(), 1);
    EXPECT_EQ(s(respondedor.mensagens().first().texto), "CF-e emitido; falha na impressão: impressora desligada");
    EXPECT_EQ(chave(20), QString::fromStdString(dispositivo.ChaveUltimaVenda()));
    EXPECT_EQ(s(coluna(20, "tipofiscal")), "SAT");
    EXPECT_EQ(s(pendente(20)), "-");
    // Reprinted later, never issued again.
    fila.falhar = false;
    const QString reimpressa = emitir(20);
    EXPECT_TRUE(reimpressa.startsWith(QStringLiteral("true 0 CF-e já emitido para esta venda: "))) << s(reimpressa);
    EXPECT_EQ(chamadas("EnviarDadosVenda"), 1);
    EXPECT_EQ(emitidos(), 1);
}

TEST_F(EmissaoUnicaCFe, GravacaoFalhaSemLinhaParcialEARetomadaTerminaPelaSessao)
{
    // The trigger fails the write of the payment lines. The exception aborts the transaction, so
    // the empty columns checked below show that the other updates of the write-back were undone
    // with it.
    executar(QStringLiteral("create function falha_gravacao() returns trigger language plpgsql as $$ begin "
                            "raise exception 'disco cheio'; end $$;"
                            "create trigger tg_falha before update on encerravendaitem for each row execute function falha_gravacao();"));
    const QString r = emitir(20);
    EXPECT_TRUE(r.startsWith(QStringLiteral("false 6000 CF-e emitido, mas não gravado na venda: "))) << s(r);
    EXPECT_TRUE(r.contains(QLatin1String("disco cheio")));
    // No receipt comes out for a CF-e that the sale does not carry yet.
    EXPECT_EQ(fila.impressos, 0);
    const int sessao = sessaoDe("EnviarDadosVenda");
    // The session number survives the failed write-back, so it must have been saved outside that
    // transaction.
    EXPECT_EQ(pendente(20), QString::number(sessao));
    for (const char* c : {"ven_033", "ven_036", "ven_038", "ven_037", "numero_cupom", "pdv_codigo", "crt_codigo", "tipofiscal"})
        EXPECT_EQ(s(coluna(20, c)), "-") << c;
    EXPECT_EQ(s(valor(QStringLiteral("select coalesce(ven_satstatus, -1) from encerravenda where ven_001 = 20"))), "-1");
    EXPECT_EQ(s(valor(QStringLiteral("select count(*) from vendaitem where ven_001 = 20 and orm_codigo is not null"))), "0");

    // The CF-e the write-back could not take is kept apart: the retry finishes the sale on it without
    // asking the device, which may have forgotten that session by then.
    EXPECT_EQ(s(valor(QStringLiteral("select concat_ws('|', ven_001, sessao, chave = '%1', serie, coalesce(chave_cancelamento, '-')) "
                                     "from cfe_sessao_venda")
                          .arg(QString::fromStdString(dispositivo.ChaveUltimaVenda())))),
              s(QStringLiteral("20|%1|t|900004019|-").arg(sessao)));
    executar(QStringLiteral("drop trigger tg_falha on encerravendaitem"));
    EXPECT_EQ(s(emitir(20)), s(QStringLiteral("true 6000 O CF-e da sessão %1, emitido antes pelo SAT, é o desta venda.").arg(sessao)));
    EXPECT_EQ(chave(20), QString::fromStdString(dispositivo.ChaveUltimaVenda()));
    EXPECT_EQ(coluna(20, "ven_033"), QString::number(sessao));
    EXPECT_EQ(s(coluna(20, "ven_036")), "900004019");
    EXPECT_EQ(s(pendente(20)), "-");
    // Both items of the sale are marked now, where none was after the failed attempt.
    EXPECT_EQ(s(valor(QStringLiteral("select count(*) from vendaitem where ven_001 = 20 and orm_codigo is not null"))), "2");
    EXPECT_EQ(fila.impressos, 1);
    EXPECT_EQ(chamadas("EnviarDadosVenda"), 1);
    // Zero look-ups: the retry worked from the kept record alone.
    EXPECT_EQ(chamadas("ConsultarNumeroSessao"), 0);
    EXPECT_EQ(emitidos(), 1);
}

TEST_F(EmissaoUnicaCFe, TerminalMortoDepoisDaRespostaERetomada)
{
    // The sleep holds the other process inside its write-back, after the device has answered and
    // before anything is committed. It also shows as the PgSleep wait event, which tells the test
    // when that point is reached.
    executar(QStringLiteral("create function espera_gravacao() returns trigger language plpgsql as $$ begin "
                            "perform pg_sleep(120); return new; end $$;"
                            "create trigger tg_espera before update on encerravenda for each row execute function espera_gravacao();"));
    auto t = terminal(20);
    esperarSessoes("PgSleep", 1);
    // Fatal, because killing the terminal before the device had the sale would test a different
    // case.
    ASSERT_EQ(chamadas("EnviarDadosVenda"), 1);
    t->kill();
    t->waitForFinished(30000);
    // The server ends the killed terminal's session when it notices; here at once.
    executar(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where wait_event = 'PgSleep' and "
                            "datname = current_database()"));
    // Dropped before the retry, which would otherwise sleep in the same trigger. Dropping it needs
    // a lock on the table, so the killed terminal's transaction must end first.
    executar(QStringLiteral("drop trigger tg_espera on encerravenda"));
    const int sessao = sessaoDe("EnviarDadosVenda");
    EXPECT_EQ(pendente(20), QString::number(sessao));
    EXPECT_EQ(s(chave(20)), "-");

    // The device's ordinary success text, though no second sale is sent: the count below stays at
    // 1, so the outcome comes from the session left on the sale.
    EXPECT_EQ(s(emitir(20)), "true 6000 Emitido com sucesso + conteúdo notas.");
    EXPECT_EQ(chave(20), QString::fromStdString(dispositivo.ChaveUltimaVenda()));
    EXPECT_EQ(coluna(20, "ven_033"), QString::number(sessao));
    EXPECT_EQ(chamadas("EnviarDadosVenda"), 1);
    EXPECT_EQ(emitidos(), 1);
}

TEST_F(EmissaoUnicaCFe, RespostasPerdidasDeUmaVendaRecusadaEDeUmaQueODispositivoNaoTeve)
{
    // In both cases the terminal hears nothing. With recusada the device ran the command and
    // refused it; without it, the command was never run.
    struct Caso {
        const char* nome;
        bool recusada;
    };
    // Incremented before use, so the rows work on sales 31 and 32 and neither sees a session left
    // by the other.
    int venda = 30;
    for (const Caso& c : {Caso{"recusada", true}, Caso{"nunca recebida", false}}) {
        SCOPED_TRACE(c.nome);
        ++venda;
        criarVenda(venda, {{1, "1", "10.00"}}, {{1, "10.00"}});
        // The call record starts again for each row, so the counts below (one look-up, two sends)
        // are per sale. The device's numbering goes on, which is why antes is taken.
        dispositivo.LimparChamadas();
        const int antes = emitidos();
        if (c.recusada)
            dispositivo.DefinirEstadoOperacao("BLOQUEIO_CONTRIBUINTE");
        dispositivo.AgendarFalha({.comando = "EnviarDadosVenda", .tipo = satfalso::TTipoFalha::SemResposta, .processar = c.recusada});
        const QString r = emitir(venda);
        EXPECT_TRUE(r.startsWith(QLatin1String("false 0 "))) << s(r);
        const int sessao = sessaoDe("EnviarDadosVenda");
        EXPECT_EQ(pendente(venda), QString::number(sessao));
        // A stored answer is what sets the cases apart: the look-up returns a refusal in one and
        // no such session in the other. Either way no CF-e exists and the sale may be sent again.
        EXPECT_EQ(dispositivo.RespostaGuardada(sessao).has_value(), c.recusada);
        // Still blocked, the device would refuse the second send too.
        dispositivo.DefinirEstadoOperacao("DESBLOQUEADO");

        EXPECT_EQ(s(emitir(venda)), "true 6000 Emitido com sucesso + conteúdo notas.");
        EXPECT_EQ(chamadas("ConsultarNumeroSessao"), 1);
        EXPECT_EQ(chamadas("EnviarDadosVenda"), 2);
        EXPECT_EQ(emitidos(), antes + 1);
        EXPECT_EQ(chave(venda), QString::fromStdString(dispositivo.ChaveUltimaVenda()));
        // Read again instead of reusing sessao: the sale must carry the number of the send that
        // succeeded, not of the lost one.
        EXPECT_EQ(coluna(venda, "ven_033"), QString::number(sessaoDe("EnviarDadosVenda")));
        EXPECT_EQ(s(pendente(venda)), "-");
    }
}

TEST_F(EmissaoUnicaCFe, CFeRecuperadoComPagamentosMudadosRecusado)
{
    // With processar true the device makes the CF-e and only its answer is lost, so a document
    // exists that the terminal does not know of.
    dispositivo.AgendarFalha({.comando = "EnviarDadosVenda", .tipo = satfalso::TTipoFalha::SemResposta, .processar = true});
    EXPECT_TRUE(emitir(20).startsWith(QLatin1String("false 0 ")));
    const int sessao = sessaoDe("EnviarDadosVenda");
    // The device has issued another sale since: that CF-e is no longer its last, and it cannot be cancelled.
    criarVenda(21, {{1, "1", "10.00"}}, {{1, "10.00"}});
    ASSERT_TRUE(emitir(21).startsWith(QLatin1String("true 6000")));
    // The closing was undone and made again with another payment.
    executar(QStringLiteral("update encerravendaitem set ite_003 = 21.00 where enc_001 = 520"));
    // The amounts quoted are those of the CF-e, not of the changed closing: 20.00 plus the line's
    // 1.50 gives the 21,50 in cash, whereas the closing now holds 21.00.
    const QString esperado = QStringLiteral("false 7002 CF-e da sessão %1 já emitido com outros itens ou pagamentos. O SAT não o "
                                            "cancelou: Cupom inválido. Para fechar a venda, use os itens e pagamentos desse CF-e: "
                                            "total R$ 18,50; Dinheiro R$ 21,50.")
                                 .arg(sessao);
    EXPECT_EQ(s(emitir(20)), s(esperado));
    // Refusing must not drop the session, or the next attempt would issue a second CF-e for the
    // sale.
    EXPECT_EQ(pendente(20), QString::number(sessao));
    EXPECT_EQ(s(coluna(20, "tipofiscal")), "-");
    EXPECT_EQ(chamadas("CancelarUltimaVenda"), 1);
    // Made to match the CF-e, the sale takes it.
    executar(QStringLiteral("update encerravendaitem set ite_003 = 20.00 where enc_001 = 520"));
    EXPECT_EQ(s(emitir(20)), s(QStringLiteral("true 6000 O CF-e da sessão %1, emitido antes pelo SAT, é o desta venda.").arg(sessao)));
    EXPECT_EQ(chamadas("EnviarDadosVenda"), 2);
    EXPECT_EQ(emitidos(), 2);
    // One receipt for sale 21 and one for sale 20, printed when the sale finally took its CF-e.
    EXPECT_EQ(fila.impressos, 2);
    // Recovered from its session, the CF-e is filed as an authorised one, for its cancellation.
    EXPECT_TRUE(QFile::exists(ConfigSAT().PastaVendaSAT + QStringLiteral("2026/03/CFe") + chave(20) + QStringLiteral(".xml")));
}

// The CF-e that the closing no longer matches is cancelled, and that cancellation's answer is lost: the
// next issue looks the cancellation's session up, records it, and issues the sale's CF-e; the
// cancelled one is never the sale's.
TEST_F(EmissaoUnicaCFe, CancelamentoComRespostaPerdidaRetomadoPelaSessao)
{
    dispositivo.AgendarFalha({.comando = "EnviarDadosVenda", .tipo = satfalso::TTipoFalha::SemResposta, .processar = true});
    EXPECT_TRUE(emitir(20).startsWith(QLatin1String("false 0 ")));
    const int sessao = sessaoDe("EnviarDadosVenda");
    // Kept now because ChaveUltimaVenda will name the new CF-e once the sale is issued again.
    const QString recusado = QString::fromStdString(dispositivo.ChaveUltimaVenda());
    executar(QStringLiteral("update encerravendaitem set ite_003 = 21.00 where enc_001 = 520"));
    // The second lost answer: the device does cancel the CF-e, but the terminal cannot know it
    // yet.
    dispositivo.AgendarFalha({.comando = "CancelarUltimaVenda", .tipo = satfalso::TTipoFalha::SemResposta, .processar = true});
    const QString r = emitir(20);
    EXPECT_TRUE(r.startsWith(QStringLiteral("false 0 CF-e da sessão"))) << s(r);
    ASSERT_TRUE(dispositivo.Estado().ultimaVendaCancelada);
    const QString cancelamento = QString::fromStdString(dispositivo.Estado().ultimoCFe);
    EXPECT_EQ(pendente(20), QString::number(sessao));
    // The cancellation's session is on record while its key is still missing. That is what lets
    // the next issue ask about it instead of cancelling again.
    EXPECT_EQ(s(valor(QStringLiteral("select concat_ws('|', chave = '%1', sessao_cancelamento, coalesce(chave_cancelamento, '-')) "
                                     "from cfe_sessao_venda where ven_001 = 20").arg(recusado))),
              s(QStringLiteral("t|%1|-").arg(sessaoDe("CancelarUltimaVenda"))));
    EXPECT_EQ(fila.impressos, 0);

    EXPECT_EQ(s(emitir(20)), "true 6000 Emitido com sucesso + conteúdo notas.");
    EXPECT_EQ(s(valor(QStringLiteral("select coalesce(chave_cancelamento, '-') from cfe_sessao_venda where ven_001 = 20"))),
              s(cancelamento));
    EXPECT_EQ(chave(20), QString::fromStdString(dispositivo.ChaveUltimaVenda()));
    EXPECT_NE(chave(20), recusado);
    EXPECT_EQ(s(pendente(20)), "-");
    EXPECT_EQ(chamadas("EnviarDadosVenda"), 2);
    // Still one: the lost cancellation was looked up, not repeated.
    EXPECT_EQ(chamadas("CancelarUltimaVenda"), 1);
    // Three numbers used: the refused CF-e, its cancellation and the CF-e the sale ends with.
    EXPECT_EQ(emitidos(), 3);
    EXPECT_EQ(fila.impressos, 1);
    // The cancellation recovered is filed as one the device answered.
    EXPECT_TRUE(QFile::exists(ConfigSAT().PastaCancelamentoSAT + QStringLiteral("2026/03/CANC_CFe") + recusado + QStringLiteral(".xml")));
}

TEST_F(EmissaoUnicaCFe, AutorizacaoComChaveRuimFalhaIgualACadaTentativa)
{
    dispositivo.AgendarFalha({.comando = "EnviarDadosVenda", .tipo = satfalso::TTipoFalha::SemResposta, .processar = true});
    EXPECT_TRUE(emitir(20).startsWith(QLatin1String("false 0 ")));
    const int sessao = sessaoDe("EnviarDadosVenda");
    // The answer the device keeps for that session names a key that is not one.
    QString resposta = QString::fromStdString(*dispositivo.RespostaGuardada(sessao));
    // The answer is a list separated by "|": field 6 holds the XML in base64 and field 8 the key
    // after the prefix "CFe", which mid(3) takes off.
    QStringList campos = resposta.split(QLatin1Char('|'));
    ASSERT_GE(campos.size(), 9);
    const QString chaveBoa = campos[8].mid(3);
    QByteArray xml = QByteArray::fromBase64(campos[6].toLatin1());
    // The same bad key goes into the XML and into field 8, so the two agree and the key itself is
    // what is wrong: it has 37 digits, where a CF-e key has 44.
    xml.replace(("CFe" + chaveBoa).toLatin1(), QByteArrayLiteral("CFe3526031122233300018159000040190000011"));
    campos[6] = QString::fromLatin1(xml.toBase64());
    campos[8] = QStringLiteral("CFe3526031122233300018159000040190000011");
    dispositivo.GuardarResposta(sessao, campos.join(QLatin1Char('|')).toStdString());

    const QString primeira = emitir(20);
    const QString segunda = emitir(20);
    EXPECT_TRUE(primeira.startsWith(QLatin1String("false 0 "))) << s(primeira);
    // The second attempt must end like the first: one more look-up, no new sale command, and the
    // session still on the sale. Dropping the session would open the way to a second CF-e.
    EXPECT_EQ(s(segunda), s(primeira));
    EXPECT_EQ(pendente(20), QString::number(sessao));
    EXPECT_EQ(s(chave(20)), "-");
    EXPECT_EQ(chamadas("EnviarDadosVenda"), 1);
    EXPECT_EQ(chamadas("ConsultarNumeroSessao"), 2);
    EXPECT_EQ(fila.impressos, 0);
}

TEST_F(EmissaoUnicaCFe, VendaJaEmitidaNaoEnviaNada)
{
    ASSERT_TRUE(emitir(20).startsWith(QLatin1String("true 6000")));
    const QString emitida = chave(20);
    // Cleared so that the empty record below stands for the second attempt alone, which must not
    // reach the device even for a look-up.
    dispositivo.LimparChamadas();
    // Not even a POS printer that cannot start gets in the way.
    inteiro("CXMODOIMPCAIXA", 1);
    EXPECT_EQ(s(emitir(20)), s(QStringLiteral("true 0 CF-e já emitido para esta venda: ") + emitida));
    EXPECT_TRUE(dispositivo.Chamadas().empty());
    EXPECT_EQ(fila.impressos, 1);
}

TEST_F(EmissaoUnicaCFe, SessaoNaoGravadaNadaEnviado)
{
    // Raises only when a session number is being set on the sale. That number has to be stored
    // before the command goes out; without it, a lost answer could not be traced to a CF-e.
    executar(QStringLiteral("create function falha_marca() returns trigger language plpgsql as $$ begin "
                            "if new.cfe_sessao_pendente is not null then raise exception 'sem espaco'; end if; return new; end $$;"
                            "create trigger tg_marca before update on venda for each row execute function falha_marca();"));
    const QString r = emitir(20);
    EXPECT_TRUE(r.startsWith(QLatin1String("false 0 "))) << s(r);
    EXPECT_TRUE(r.contains(QLatin1String("sem espaco"))) << s(r);
    EXPECT_EQ(chamadas("EnviarDadosVenda"), 0);
    EXPECT_EQ(s(pendente(20)), "-");
}

TEST_F(EmissaoUnicaCFe, RecusaDoDispositivoLimpaASessao)
{
    dispositivo.DefinirEstadoOperacao("BLOQUEIO_SEFAZ");
    const QString r = emitir(20);
    // Here the refusal arrives, so the outcome is known: the session is cleared at once and the
    // next issue sends the sale without a look-up.
    EXPECT_TRUE(r.startsWith(QLatin1String("false 6007 "))) << s(r);
    EXPECT_EQ(s(pendente(20)), "-");
    dispositivo.DefinirEstadoOperacao("DESBLOQUEADO");
    EXPECT_TRUE(emitir(20).startsWith(QLatin1String("true 6000")));
    EXPECT_EQ(chamadas("ConsultarNumeroSessao"), 0);
    EXPECT_EQ(chamadas("EnviarDadosVenda"), 2);
    EXPECT_EQ(emitidos(), 1);
}

TEST_F(EmissaoUnicaCFe, OutroTerminalEmitindoAMesmaVenda)
{
    auto outro = banco->novaConexao(QStringLiteral("outro_terminal"));
    // Taken on a second connection because a PostgreSQL session already holding an advisory lock
    // is granted it again, so the same connection would not be held up.
    ASSERT_TRUE(TentarTravarNaSessao(*outro, TipoTrava::EmissaoCFe, chaveTrava(20)));
    GerarCFe g;
    // Shortens the wait for the lock, so the refusal comes after 200 ms.
    g.esperaTrava = std::chrono::milliseconds(200);
    EXPECT_EQ(s(emitir(20, &g)), "false -1 Outro terminal está emitindo o CF-e desta venda.");
    EXPECT_TRUE(dispositivo.Chamadas().empty());
    // A session-level lock does not end with a transaction, so it has to be released explicitly
    // before the issue can go through.
    DestravarNaSessao(*outro, TipoTrava::EmissaoCFe, chaveTrava(20));
    EXPECT_TRUE(emitir(20, &g).startsWith(QLatin1String("true 6000")));
}

TEST_F(EmissaoUnicaCFe, DuasConexoesAoMesmoTempo)
{
    // Both terminals wait for the sale while a third holds it, and start together when it lets go.
    auto outro = banco->novaConexao(QStringLiteral("outro_terminal"));
    ASSERT_TRUE(TentarTravarNaSessao(*outro, TipoTrava::EmissaoCFe, chaveTrava(20)));
    auto a = terminal(20);
    auto b = terminal(20);
    // Letting go before both processes are waiting could let one finish before the other starts,
    // and there would be no contest.
    esperarSessoes("advisory", 2);
    DestravarNaSessao(*outro, TipoTrava::EmissaoCFe, chaveTrava(20));
    const QString sa = saida(*a), sb = saida(*b);
    EXPECT_TRUE(sa.startsWith(QLatin1String("RESULTADO true"))) << s(sa);
    EXPECT_TRUE(sb.startsWith(QLatin1String("RESULTADO true"))) << s(sb);
    // Both terminals report success but one command went out: the second to get the lock finds the
    // sale already issued instead of trusting what it knew before waiting.
    EXPECT_EQ(chamadas("EnviarDadosVenda"), 1);
    EXPECT_EQ(emitidos(), 1);
    EXPECT_EQ(chave(20), QString::fromStdString(dispositivo.ChaveUltimaVenda()));
}
