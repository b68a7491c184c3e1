// Numbers and write-back across terminals: two processes issuing for one company at once, the retry
// after a rejection, a write-back that fails after the authorisation, a terminal killed between
// sending and writing back, and an offline note left pending in one terminal's folder. Each document
// is sent once and each number used once.
#include <CaminhosTeste.h>
#include "FixtureNFCe.h"

#include <TiposTrava.h>
#include <Utilitarios.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>

using namespace testsupport;

namespace {

class NumeracaoNFCe : public EmissaoNFCe {
protected:
    // A terminal process issuing the sale, started and left running.
    std::unique_ptr<QProcess> terminal(int venda)
    {
        const QString tabela = pasta.filePath(QStringLiteral("servicos.ini"));
        if (!QFile::exists(tabela)) {
            QFile f(tabela);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(servicos.join(QLatin1Char('\n')).toUtf8());
        }
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::SeparateChannels);
        const ServidorTeste& s = banco->servidor();
        p->start(CaminhoDefinido("KESTRUNOVA_NFCE_TERMINAL"),
                 {pasta.path(), s.host, QString::number(s.porta), banco->usuario(), banco->nome(), QString::number(venda),
                  QStringLiteral("1"), ca, tabela, PastaSchemas() + QLatin1Char('/')});
        EXPECT_TRUE(p->waitForStarted(30000));
        return p;
    }
    static QString saida(QProcess& p)
    {
        EXPECT_TRUE(p.waitForFinished(120000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed() + QString::fromUtf8(p.readAllStandardError()).trimmed();
    }
};

}  // namespace

TEST_F(NumeracaoNFCe, DoisTerminaisAoMesmoTempo)
{
    for (int v : {20, 21, 22})
        criarVenda(v, {{1, "1", "10.00"}}, {{1, "10.00"}});
    auto a = terminal(20);
    auto b = terminal(21);
    auto c = terminal(22);
    for (QProcess* p : {a.get(), b.get(), c.get()}) {
        const QString s = saida(*p);
        EXPECT_TRUE(s.startsWith(QLatin1String("RESULTADO true 100"))) << s.toStdString();
    }
    QList<int> numeros = {numeroCupom(20), numeroCupom(21), numeroCupom(22)};
    std::sort(numeros.begin(), numeros.end());
    EXPECT_EQ(numeros, (QList<int>{42, 43, 44}));
    EXPECT_EQ(contador(), 44);
    EXPECT_EQ(autoridade.pedidos(S::Autorizacao).size(), 3);
    EXPECT_EQ(valor(QStringLiteral("select count(distinct ven_038) from venda where ven_001 in (20, 21, 22)")), QStringLiteral("3"));
}

// A rejection the authority answered gives the number back: the retry sends the same number.
TEST_F(NumeracaoNFCe, RejeicaoReusaONumero)
{
    Cenario c;
    c.cStat = 104;
    c.cStatProt = {539};
    c.xMotivo = QStringLiteral("Rejeicao: Duplicidade de NF-e com diferenca na Chave de Acesso");
    autoridade.roteirizar(S::Autorizacao, c);
    criarVenda(30, {{1, "1", "10.00"}}, {{1, "10.00"}});
    const QString r = emitir(30);
    EXPECT_TRUE(r.startsWith(QLatin1String("ERRO "))) << r.toStdString();
    EXPECT_EQ(pendente(30), QString());
    EXPECT_EQ(contador(), 41);
    EXPECT_EQ(chave(30), QString());
    ASSERT_EQ(emitir(30).left(4), QStringLiteral("true"));
    EXPECT_EQ(numeroCupom(30), 42);
    const QList<AutoridadeFalsa::Pedido> envios = autoridade.pedidos(S::Autorizacao);
    ASSERT_EQ(envios.size(), 2);
    for (const AutoridadeFalsa::Pedido& p : envios)
        EXPECT_TRUE(p.dados.contains(QLatin1String("<nNF>42</nNF>")));
}

// The write-back fails after the authorisation: a warning, no partial row, the key kept on the sale;
// the next issue of the company finishes it from the filed document without sending it again.
TEST_F(NumeracaoNFCe, FalhaNaGravacao)
{
    banco->executarComoDono(QStringLiteral("create function falha_gravacao() returns trigger language plpgsql as $$ begin "
                                           "raise exception 'disco cheio'; end $$;"
                                           "create trigger tg_falha before update on encerravendaitem for each row execute function falha_gravacao();"));
    criarVenda(30, {{1, "1", "10.00"}, {2, "1", "5.00"}}, {{1, "15.00"}});
    respondedor.esperar(1);
    const QString r = emitir(30);
    EXPECT_TRUE(r.startsWith(QStringLiteral("true 100 NFC-e emitida, mas não gravada na venda: "))) << r.toStdString();
    EXPECT_TRUE(r.contains(QLatin1String("disco cheio")));
    ASSERT_EQ(respondedor.mensagens().size(), 1);
    EXPECT_EQ(respondedor.mensagens().first().texto, r.mid(9));
    EXPECT_EQ(ReciboContado::impressos, 1);
    // Nothing of the write-back stayed.
    const QString marcada = pendente(30);
    EXPECT_EQ(marcada.size(), 44);
    EXPECT_EQ(chave(30), QString());
    EXPECT_EQ(contador(), 41);
    EXPECT_EQ(valor(QStringLiteral("select coalesce(tipofiscal, '-') from venda where ven_001 = 30")), QStringLiteral("-"));
    EXPECT_EQ(valor(QStringLiteral("select coalesce(ven_satstatus, -1) from encerravenda where ven_001 = 30")), QStringLiteral("-1"));
    EXPECT_EQ(valor(QStringLiteral("select count(*) from vendaitem where ven_001 = 30 and orm_codigo is not null")), QStringLiteral("0"));

    banco->executarComoDono(QStringLiteral("drop trigger tg_falha on encerravendaitem"));
    EXPECT_EQ(emitir(30), QStringLiteral("true 0 NFC-e já emitida para esta venda: ") + marcada);
    EXPECT_EQ(chave(30), marcada);
    EXPECT_EQ(pendente(30), QString());
    EXPECT_EQ(numeroCupom(30), 42);
    EXPECT_EQ(contador(), 42);
    EXPECT_EQ(valor(QStringLiteral("select sfi_codigo from encerravendaitem where enc_001 = 30")), QStringLiteral("1"));
    EXPECT_EQ(autoridade.pedidos(S::Autorizacao).size(), 1);
    EXPECT_EQ(autoridade.pedidos(S::Consulta).size(), 1);
    criarVenda(31, {{1, "1", "10.00"}}, {{1, "10.00"}});
    ASSERT_EQ(emitir(31).left(4), QStringLiteral("true"));
    EXPECT_EQ(numeroCupom(31), 43);
    EXPECT_EQ(autoridade.pedidos(S::Autorizacao).size(), 2);
}

// Killed between sending and writing back: the next issue finishes the sale, the number stays used.
TEST_F(NumeracaoNFCe, MortoEntreEnvioEGravacao)
{
    banco->executarComoDono(QStringLiteral("create function espera_gravacao() returns trigger language plpgsql as $$ begin "
                                           "perform pg_sleep(120); return new; end $$;"
                                           "create trigger tg_espera before update on empresas for each row execute function espera_gravacao();"));
    criarVenda(40, {{1, "1", "10.00"}}, {{1, "10.00"}});
    criarVenda(41, {{1, "1", "10.00"}}, {{1, "10.00"}});
    auto t = terminal(40);
    QElapsedTimer espera;
    espera.start();
    while (valor(QStringLiteral("select count(*) from pg_stat_activity where wait_event = 'PgSleep' and datname = current_database()"))
               != QLatin1String("1")
           && espera.elapsed() < 90000)
        QThread::msleep(50);
    ASSERT_EQ(autoridade.pedidos(S::Autorizacao).size(), 1);
    t->kill();
    t->waitForFinished(30000);
    // The server ends the killed terminal's session when it notices; here at once.
    executar(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where wait_event = 'PgSleep' and "
                            "datname = current_database()"));
    banco->executarComoDono(QStringLiteral("drop trigger tg_espera on empresas"));
    const QString marcada = pendente(40);
    ASSERT_EQ(marcada.size(), 44);
    EXPECT_EQ(chave(40), QString());
    EXPECT_EQ(contador(), 41);

    ASSERT_EQ(emitir(41).left(4), QStringLiteral("true"));
    EXPECT_EQ(chave(40), marcada);
    EXPECT_EQ(numeroCupom(40), 42);
    EXPECT_EQ(numeroCupom(41), 43);
    EXPECT_EQ(contador(), 43);
    EXPECT_EQ(autoridade.pedidos(S::Autorizacao).size(), 2);
    EXPECT_EQ(emitir(40), QStringLiteral("true 0 NFC-e já emitida para esta venda: ") + marcada);
    EXPECT_EQ(autoridade.pedidos(S::Autorizacao).size(), 2);
}

// A key the authority does not know is given up; with no answer it stays pending and its number taken.
TEST_F(NumeracaoNFCe, PendenteSemRespostaOuDesconhecida)
{
    criarVenda(50, {{1, "1", "10.00"}}, {{1, "10.00"}});
    criarVenda(51, {{1, "1", "10.00"}}, {{1, "10.00"}});
    criarVenda(52, {{1, "1", "10.00"}}, {{1, "10.00"}});
    // Sale 50's document went out (number 42) and nobody knows what became of it.
    executar(QStringLiteral("update venda set nfce_chave_pendente = '35240311222333000181650010000000421123456780' where ven_001 = 50"));
    Cenario mudo;
    mudo.transporte = AutoridadeFalsa::Transporte::Fechado;
    autoridade.roteirizar(S::Consulta, mudo);
    ASSERT_EQ(emitir(51).left(4), QStringLiteral("true"));
    EXPECT_EQ(numeroCupom(51), 43);
    EXPECT_FALSE(pendente(50).isEmpty());
    Cenario desconhecida;
    desconhecida.cStat = 217;
    autoridade.roteirizar(S::Consulta, desconhecida);
    ASSERT_EQ(emitir(52).left(4), QStringLiteral("true"));
    EXPECT_EQ(pendente(50), QString());
    EXPECT_EQ(numeroCupom(52), 44);
}

// A terminal that cannot take the company's issue within the wait refuses, and builds nothing.
TEST_F(NumeracaoNFCe, OutroTerminalEmitindo)
{
    criarVenda(60, {{1, "1", "10.00"}}, {{1, "10.00"}});
    auto outro = banco->novaConexao(QStringLiteral("outro_terminal"));
    ASSERT_TRUE(TentarTravarNaSessao(*outro, TipoTrava::EmissaoNFCe, 1));
    GerarNFCe g;
    g.esperaTrava = std::chrono::milliseconds(200);
    EXPECT_EQ(emitir(60, false, &g), QStringLiteral("false -1 Outro terminal está emitindo NFC-e desta empresa. Tente novamente."));
    EXPECT_TRUE(autoridade.pedidos().isEmpty());
    EXPECT_EQ(pendente(60), QString());
    EXPECT_EQ(contador(), 41);
    // Once the other terminal is done, the issue goes through.
    DestravarNaSessao(*outro, TipoTrava::EmissaoNFCe, 1);
    EXPECT_EQ(emitir(60, false, &g).left(4), QStringLiteral("true"));
}

// An offline note whose write-back was lost lives only in the folder of the terminal that issued it.
// Another terminal leaves its key alone (and says which terminal holds it), never issues a second
// note for that sale, and the terminal that issued it finishes it at its next issue.
TEST_F(NumeracaoNFCe, ContingenciaPendenteDeOutroTerminal)
{
    QTemporaryDir pastaB;
    ASSERT_TRUE(pastaB.isValid());
    QDir().mkpath(pastaB.filePath(QStringLiteral("CONF")));
    ASSERT_TRUE(QFile::copy(config(), pastaB.filePath(QStringLiteral("CONF/CONFIGURACAO.XML"))));
    const auto terminalA = [&] {
        plat::DefinirPastaPrograma(pasta.path());
        DefinirNomeComputador(QStringLiteral("CAIXA01"));
    };
    const auto terminalB = [&] {
        plat::DefinirPastaPrograma(pastaB.path());
        DefinirNomeComputador(QStringLiteral("CAIXA02"));
    };
    const auto depois = qScopeGuard([] { DefinirNomeComputador(QString()); });
    for (int v : {70, 71, 72, 73})
        criarVenda(v, {{1, "1", "10.00"}}, {{1, "10.00"}});

    // Terminal A signs and stores sale 70's note offline, and its write-back fails.
    terminalA();
    banco->executarComoDono(QStringLiteral("create function falha_gravacao() returns trigger language plpgsql as $$ begin "
                                           "raise exception 'disco cheio'; end $$;"
                                           "create trigger tg_falha before update on encerravendaitem for each row execute function falha_gravacao();"));
    respondedor.esperar(1);
    const QString r = emitir(70, true);
    ASSERT_TRUE(r.startsWith(QStringLiteral("true ")) && r.contains(QStringLiteral("NFC-e emitida, mas não gravada na venda: ")))
        << r.toStdString();
    banco->executarComoDono(QStringLiteral("drop trigger tg_falha on encerravendaitem"));
    const QString marcada = pendente(70);
    ASSERT_EQ(marcada.size(), 44);
    EXPECT_EQ(marcada.at(34), QLatin1Char('9'));
    EXPECT_EQ(valor(QStringLiteral("select nfce_terminal_pendente from venda where ven_001 = 70")), QStringLiteral("CAIXA01"));
    respondedor.limpar();

    // Terminal B issues another sale: the key stays, with its number, and B says who holds it.
    terminalB();
    respondedor.esperar(1);
    ASSERT_EQ(emitir(71).left(4), QStringLiteral("true"));
    EXPECT_EQ(numeroCupom(71), 43);
    EXPECT_EQ(pendente(70), marcada);
    EXPECT_EQ(valor(QStringLiteral("select nfce_terminal_pendente from venda where ven_001 = 70")), QStringLiteral("CAIXA01"));
    EXPECT_EQ(chave(70), QString());
    ASSERT_EQ(respondedor.mensagens().size(), 1);
    EXPECT_EQ(respondedor.mensagens().first().texto,
              QStringLiteral("NFC-e emitida em outro terminal e ainda não gravada na venda:\r\nVenda 70, NFC-e 42 (chave %1): "
                             "terminal CAIXA01\r\n\r\nSó o terminal que emitiu tem o arquivo da nota: ela é gravada na venda pela "
                             "próxima emissão de NFC-e desse terminal.")
                  .arg(marcada));
    respondedor.limpar();

    // Sale 70 itself, on B: no second note; the refusal names the terminal, no other box.
    const int enviados = autoridade.pedidos(S::Autorizacao).size();
    EXPECT_EQ(emitir(70), QStringLiteral("false -1 A NFC-e desta venda (chave %1) está pendente no terminal CAIXA01, que tem o "
                                         "arquivo dela, e ainda não foi gravada na venda. Conclua o fechamento no terminal "
                                         "CAIXA01; nenhuma outra NFC-e foi emitida.")
                              .arg(marcada));
    EXPECT_TRUE(respondedor.mensagens().isEmpty());
    EXPECT_EQ(autoridade.pedidos(S::Autorizacao).size(), enviados);
    EXPECT_EQ(pendente(70), marcada);
    EXPECT_EQ(contador(), 43);

    // Terminal A's next issue finishes it from its own file, without a word.
    terminalA();
    ASSERT_EQ(emitir(72).left(4), QStringLiteral("true"));
    EXPECT_EQ(chave(70), marcada);
    EXPECT_EQ(pendente(70), QString());
    EXPECT_EQ(valor(QStringLiteral("select coalesce(nfce_terminal_pendente, '-') || '|' || nfce_contingencia || '|' || numero_cupom "
                                   "from venda where ven_001 = 70")),
              QStringLiteral("-|true|42"));
    EXPECT_EQ(numeroCupom(72), 44);
    EXPECT_TRUE(respondedor.mensagens().isEmpty());
    // A key of an older release (no terminal) is judged as before: this terminal's folder has no file.
    executar(QStringLiteral("update venda set nfce_chave_pendente = '35240311222333000181650010000000459000000010' where ven_001 = 73"));
    terminalB();
    ASSERT_EQ(emitir(73).left(4), QStringLiteral("true"));
    EXPECT_EQ(pendente(73), QString());
    EXPECT_EQ(numeroCupom(73), 45);
}
