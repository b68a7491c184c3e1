// The V&SPague client against the loopback fake manager: the exchange (reconnection, sequences,
// time-outs, return codes, size cap), the sessions, the collection dialogue, the operations, the
// response record and the pending transactions at start.
#include "FixtureTEF.h"
#include "GerenciadorVSFalso.h"

#include <ECFRoteirizado.h>
#include <VOZaTEFDVeSPague.h>

#include <QFileInfo>
#include <memory>

namespace {

using plat::Decimal;
using tef_teste::GerenciadorVSFalso;
using tef_teste::lerBytes;
using tef_teste::mensagemDe;
using Modo = GerenciadorVSFalso::Modo;

// Takes cents, so reaisVS(1250) is 12.50 and reaisVS(6000) is 60.00. Expected amounts are built
// from integers and stay exact.
Decimal reaisVS(long long centavos)
{
    return Decimal::deMantissa(centavos, 2);
}

// Each test gets a manager of its own on the loopback and a client pointed at it. A test scripts
// the manager's answers with Roteirizar, runs an operation, then compares the raw frames the
// manager took with the expected bytes. The user's side is played by two callbacks that record
// what they were asked and answer from escolhaMenu and respostaCampo.
class VeSPague : public FixtureTEF {
protected:
    void SetUp() override
    {
        // The base must run first, because the lines below already use the tefd it provides.
        FixtureTEF::SetUp();
        fake = std::make_unique<GerenciadorVSFalso>();
        host.ligar(*tefd);
        host.estado = QLatin1Char('L');
        vs = tefd->TEFVeSPague();
        // The fake chooses its own port, so the client has to be told it before the first
        // connection.
        vs->SetPorta(fake->Porta());
        // 100 is the lowest value the setter accepts, which keeps the tests that sit through
        // time-outs short.
        vs->SetTimeOut(100);
        // With the automatic start off, a refused connection is reported as an error and no
        // program is launched. Only AtivarGPIniciaOProgramaEReconecta turns it on.
        vs->SetAutoAtivarGP(false);
        vs->SetArqLOG(local(QStringLiteral("vespague.log")));
        // Title, options and extra message lines are flattened into one list in that order, so a
        // test can compare a whole menu at once. The answer is whatever index escolhaMenu holds at
        // that moment.
        vs->OnExibeMenu = [this](const QString& t, const QStringList& o, const QStringList& m, int& item) {
            menus << (QStringList{t} + o + m);
            item = escolhaMenu;
        };
        // Logs the prompt and its type as "Valor:N". An empty respostaCampo stands for a user who
        // typed nothing, as digitado then becomes false.
        vs->OnObtemCampo = [this](const QString& t, const QString&, char tipo, QString& r, bool& digitado) {
            campos << t + QLatin1Char(':') + QLatin1Char(tipo);
            r = respostaCampo;
            digitado = !respostaCampo.isEmpty();
        };
    }
    void TearDown() override
    {
        // The client goes before the fake, so anything it still sends while closing finds the
        // manager listening.
        tefd.reset();
        fake.reset();
        FixtureTEF::TearDown();
    }

    void inicializar()
    {
        tefd->Inicializar(TVOZaTEFDTipo::gpVeSPague);
        tefd->SetGPAtual(TVOZaTEFDTipo::gpVeSPague);
    }
    // Tests note the number of frames before an operation and pass it here, which leaves only the
    // frames that operation caused. Indexes such as r[1] in the tests count from that point.
    QList<QByteArray> recebidos(qsizetype desde = 0) const { return fake->Recebidos().mid(desde); }
    // Interrupts the `vez`-th wait for an answer once the fake took the command `servico`: a late
    // answer to a command before it (the session's start), on a loaded machine, is waited for as well
    // and is not the one interrupted.
    void interromperNaEsperaDe(const char* servico, int vez)
    {
        // Counted when the helper is called, so an earlier command of the same name is not taken
        // for the one to interrupt.
        const qsizetype desde = recebidos().size();
        const QByteArray comando = QByteArray("servico=\"") + servico + '"';
        // A copy of the handler already installed. The new one replaces it but still calls it
        // first, so the waits go on being recorded in esperas.
        const auto aguardar = tefd->OnAguardaResp;
        // The count has to outlive this function and change inside a lambda whose captures are
        // read-only copies. A shared pointer allows both.
        auto contadas = std::make_shared<int>(0);
        tefd->OnAguardaResp = [=, this](const QString& arquivo, int segundos, bool& interromper) {
            aguardar(arquivo, segundos, interromper);
            const QList<QByteArray> r = recebidos(desde);
            // The order of the two conditions matters: the count rises only once the command has
            // been seen. With vez = 2, the first such wait makes it 1 and passes, the second makes
            // it 2 and interrupts, and later waits no longer match.
            if (std::any_of(r.cbegin(), r.cend(), [&](const QByteArray& f) { return f.contains(comando); }) && ++*contadas == vez)
                interromper = true;
        };
    }
    QStringList textos() const
    {
        QStringList r;
        for (const MensagemTEF& m : mensagens)
            r << m.texto;
        return r;
    }

    // SetUp makes a new one for each test, and its list of received frames starts empty with it.
    std::unique_ptr<GerenciadorVSFalso> fake;
    ECFRoteirizado host;
    // Borrowed from tefd, which owns the client. It dangles once tefd is reset.
    TVOZaTEFDVeSPague* vs = nullptr;
    QList<QStringList> menus;
    QStringList campos;
    // Zero-based index handed back by the menu callback. -1 means nothing was chosen.
    int escolhaMenu = -1;
    QString respostaCampo;
};

// The first request of a fresh client, byte for byte: sequence 1, CRLF after each line, and the
// application fields sent even when empty. The order of the lines is part of what is compared.
const QByteArray kIniciar1 = "sequencial=\"1\"\r\nretorno=\"1\"\r\nservico=\"iniciar\"\r\naplicacao=\"\"\r\nversao=\"\"\r\n";

TEST_F(VeSPague, TimeOutMinimoEPadroes)
{
    // 99 is one below the limit, so the setter must raise instead of adjusting the value.
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { vs->SetTimeOut(99); }), QStringLiteral("Valor mínimo deve ser 100"));
    vs->SetTimeOut(100);
    EXPECT_EQ(vs->TimeOut(), 100);
    EXPECT_EQ(vs->EnderecoIP(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(vs->Name(), QStringLiteral("VeSPague"));
    // Asking for three copies gives two, without an error.
    vs->SetNumVias(3);
    EXPECT_EQ(vs->NumVias(), 2);
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { vs->PRE(reaisVS(100)); }),
              QStringLiteral("Operação não suportada por este gerenciador"));
}

TEST_F(VeSPague, ResetReconectaEReenviaUmaVez)
{
    // Initialization uses sequence 1. An ADM after it sends iniciar with 2 and executar with 3,
    // the numbers many tests below rely on.
    inicializar();
    EXPECT_EQ(recebidos().value(0), kIniciar1);
    const qsizetype n = recebidos().size();
    vs->TransacaoADM = QStringLiteral("Administracao Reimprimir");
    // The fake drops the connection when executar arrives, after the request was sent but before
    // any answer.
    fake->Roteirizar("executar", QByteArray(), Modo::Reset);
    EXPECT_TRUE(vs->ADM());
    const QList<QByteArray> r = recebidos(n);
    ASSERT_GE(r.size(), 4);
    EXPECT_TRUE(r[0].contains("servico=\"iniciar\""));
    EXPECT_TRUE(r[1].contains("servico=\"executar\""));
    // The resent request is identical, sequence included. A new number would make it look like
    // another transaction.
    EXPECT_EQ(r[1], r[2]);
    EXPECT_TRUE(r[3].contains("servico=\"finalizar\""));
    // One connection from the initialization and one from the reconnection.
    EXPECT_EQ(fake->Conexoes(), 2);

    // A second reset of the same request is the receive error.
    fake->Roteirizar("executar", QByteArray(), Modo::Reset);
    // Two resets are needed: the first is used up by the original request, the second by its
    // single resend.
    fake->Roteirizar("executar", QByteArray(), Modo::Reset);
    const QString m = mensagemDe<EVOZaTEFDErro>([&] { vs->ADM(); });
    // 10054 is the Winsock code for a connection reset by the peer. The text after the code is not
    // compared.
    EXPECT_TRUE(m.startsWith(QStringLiteral("Erro ao Receber resposta do V&SPague\r\nEndereço: 127.0.0.1\r\nPorta: ") +
                             fake->Porta() + QStringLiteral("\r\nErro: 10054-")))
        << m.toStdString();
}

TEST_F(VeSPague, Retorno2ReenviaComASequenciaDoGerenciador)
{
    inicializar();
    vs->TransacaoADM = QStringLiteral("Administracao Reimprimir");
    const qsizetype n = recebidos().size();
    // Return code 2 rejects the sequence and offers 40 in its place, far from the 3 the client
    // used.
    fake->Roteirizar("executar", "sequencial=\"40\"\r\nretorno=\"2\"\r\nservico=\"executar\"");
    EXPECT_TRUE(vs->ADM());
    const QList<QByteArray> r = recebidos(n);
    ASSERT_GE(r.size(), 3);
    // The expected frame is made from the first attempt, so any difference other than the sequence
    // fails the comparison.
    QByteArray esperado = r[1];
    esperado.replace("sequencial=\"3\"", "sequencial=\"40\"");
    EXPECT_EQ(r[2], esperado);
    EXPECT_TRUE(r[2].startsWith("sequencial=\"40\"\r\nretorno=\"1\"\r\nservico=\"executar\"\r\n"
                                "transacao=\"Administracao Reimprimir\"\r\ntransacao_valor_ajuste=\"0\"\r\n"));
}

TEST_F(VeSPague, SilencioChamaAguardaRespEInterrupcaoCancelaAColeta)
{
    inicializar();
    vs->TransacaoADM = QStringLiteral("Administracao Reimprimir");
    const qsizetype n = recebidos().size();
    // Drops the waits recorded during the initialization, so the list starts with those of this
    // operation.
    esperas.clear();
    // The first wait on executar must go by and the second is interrupted, which shows that
    // silence alone does not end the exchange.
    interromperNaEsperaDe("executar", 2);
    fake->Roteirizar("executar", QByteArray(), Modo::Silencio);
    EXPECT_TRUE(vs->ADM());
    EXPECT_EQ(esperas.mid(0, 2),
              (QList<QPair<QString, int>>{{QStringLiteral("23"), 0}, {QStringLiteral("23"), 0}}));
    const QList<QByteArray> r = recebidos(n);
    ASSERT_GE(r.size(), 3);
    // The interruption is told to the manager as a collection frame with return code 9. Its
    // sequence is 4, one above the 3 of the executar, and ADM still returns true.
    EXPECT_EQ(r[2], QByteArray("automacao_coleta_sequencial=\"4\"\r\nautomacao_coleta_retorno=\"9\"\r\n"));
}

TEST_F(VeSPague, CodigosDeRetornoEErrosDeRecepcao)
{
    inicializar();
    vs->TransacaoADM = QStringLiteral("Administracao Reimprimir");
    struct Caso {
        QByteArray resposta;
        QString erro;  // empty: no error
    };
    // Codes 5 and 8 raise an error with the client's own text, unless the manager sends a message,
    // which then replaces it. Code 4 raises only when there is a message to show. Code 3 does not
    // raise even with one.
    const QList<Caso> casos = {
        {"retorno=\"5\"", QStringLiteral("Parâmetros insuficientes ou inválidos")},
        {"retorno=\"8\"", QStringLiteral("Tempo limite de espera excedido")},
        {"retorno=\"5\"\r\nmensagem=\"Cartao invalido\"", QStringLiteral("Cartao invalido")},
        {"retorno=\"4\"\r\nmensagem=\"Negada\"", QStringLiteral("Negada")},
        {"retorno=\"4\"", QString()},
        {"retorno=\"3\"\r\nmensagem=\"Ok\"", QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.resposta.toStdString());
        fake->Roteirizar("executar", c.resposta);
        // Both branches run the same operation. An empty erro marks the answers that must pass
        // without an exception.
        if (c.erro.isEmpty())
            EXPECT_NO_THROW(vs->ADM());
        else
            EXPECT_EQ(mensagemDe<EVOZaTEFDSTSInvalido>([&] { vs->ADM(); }), c.erro);
    }

    // Ten letters over 1 MiB, plus the field name around them, delivered in pieces. The cap
    // therefore has to hold for the accumulated answer and not just for one read.
    fake->Roteirizar("executar", "mensagem=\"" + QByteArray(1024 * 1024 + 10, 'a') + "\"", Modo::Dividido);
    const QString m = mensagemDe<EVOZaTEFDErro>([&] { vs->ADM(); });
    EXPECT_TRUE(m.startsWith(QStringLiteral("Erro ao Receber resposta do V&SPague\r\n")));
    EXPECT_TRUE(m.endsWith(QStringLiteral("\r\nErro: -3-Resposta maior que 1 MiB"))) << m.toStdString();
    // The socket object survives the failed exchange.
    EXPECT_FALSE(vs->Socket() == nullptr);
}

TEST_F(VeSPague, RespostaEmPedacosOuSemTerminador)
{
    inicializar();
    vs->TransacaoADM = QStringLiteral("Administracao Reimprimir");
    // The answer arrives in pieces, and the length of the last message shown proves that all 20000
    // letters were joined.
    fake->Roteirizar("executar", "retorno=\"1\"\r\nmensagem=\"" + QByteArray(20000, 'b') + "\"", Modo::Dividido);
    EXPECT_TRUE(vs->ADM());
    EXPECT_EQ(textos().last().size(), 20000);

    // Limits the test to three waits on executar, should the client go on waiting for a terminator
    // that does not come. ADM has to return true all the same.
    interromperNaEsperaDe("executar", 3);
    fake->Roteirizar("executar", "retorno=\"1\"", Modo::SemTerminador);
    EXPECT_TRUE(vs->ADM());
}

TEST_F(VeSPague, SessoesConexaoRecusadaEventos)
{
    // A port nobody listens on, so the connection is refused at once. 10061, expected below, is
    // the Winsock code for that.
    vs->SetPorta(GerenciadorVSFalso::PortaLivre());
    const QString m = mensagemDe<EVOZaTEFDErro>([&] { tefd->Inicializar(TVOZaTEFDTipo::gpVeSPague); });
    EXPECT_TRUE(m.startsWith(QStringLiteral("Erro ao conectar no V&SPague\r\nEndereço: 127.0.0.1\r\nPorta: ") +
                             vs->Porta() + QStringLiteral("\r\nErro: 10061-")))
        << m.toStdString();
    // No pause was recorded, so with the automatic start off there is no round of retries.
    EXPECT_TRUE(relogio.pausas.isEmpty());

    // Events are removed one at a time. With both missing, the error names OnExibeMenu, so that
    // one is checked first.
    vs->OnObtemCampo = nullptr;
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { vs->Inicializar(); }),
              QStringLiteral("Evento \"OnObtemCampo\" não programado"));
    vs->OnExibeMenu = nullptr;
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { vs->Inicializar(); }),
              QStringLiteral("Evento \"OnExibeMenu\" não programado"));
}

TEST_F(VeSPague, AtivarGPIniciaOProgramaEReconecta)
{
    const QString porta = GerenciadorVSFalso::PortaLivre();
    vs->SetPorta(porta);
    const QString programa = local(QStringLiteral("vscliente.sh"));
    // The script writes each argument on a line of its own in a file beside it, which makes the
    // split of the parameters visible.
    tef_teste::gravarBytes(programa, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n");
    // Without the execute permission the script could not be started.
    QFile::setPermissions(programa, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    vs->SetGPExeName(programa);
    // The quoted part holds a space and a semicolon. It must reach the program as one argument
    // without its quotes, and no shell may read ";ls" as a command.
    vs->GPExeParams = QStringLiteral("127.0.0.1 ") + porta + QStringLiteral(" \"com espaço;ls\"");
    vs->SetAutoAtivarGP(true);
    tefd->SetAutoAtivarGP(true);
    // Declared before the log handler that fills it. The manager comes up only when the log
    // announces the second attempt, so the client has to keep trying after a failure.
    std::unique_ptr<GerenciadorVSFalso> tardio;
    tefd->OnGravarLog = [&](TVOZaTEFDTipo, const QString& linha, bool&) {
        if (linha == QStringLiteral("Tentativa de conexão 2"))
            tardio = std::make_unique<GerenciadorVSFalso>(porta.toInt());
    };
    inicializar();
    ASSERT_TRUE(tardio);
    EXPECT_EQ(tardio->Recebidos().value(0), kIniciar1);
    // A longer pause of 2000 comes first, followed by pauses of 1000. Only the first four are
    // compared.
    EXPECT_EQ(relogio.pausas.mid(0, 4), (QList<int>{2000, 1000, 1000, 1000}));
    EXPECT_TRUE(entrada.chamadas.contains(QStringLiteral("foco")));
    // The started program writes them in its own time (up to 20 s on a loaded machine).
    QByteArray args;
    QElapsedTimer desde;
    desde.start();
    // The file is read into args inside the condition, so the loop ends as soon as there is
    // content. After 20 seconds it gives up and the comparison below fails.
    while (desde.elapsed() < 20000 && (args = lerBytes(programa + QStringLiteral(".args"))).isEmpty())
        QThread::msleep(1);
    EXPECT_EQ(args, ("127.0.0.1\n" + porta + "\ncom espaço;ls\n").toUtf8());
    // The log handler holds references to this test's local variables, so tefd has to be destroyed
    // before they go out of scope.
    tefd.reset();

    // The client was destroyed with tefd, and this keeps the fixture from holding a dangling
    // pointer.
    vs = nullptr;
}

TEST_F(VeSPague, ProgramaInexistenteRecusado)
{
    vs->SetGPExeName(local(QStringLiteral("nao_existe")));
    vs->GPExeParams = QStringLiteral("127.0.0.1 60906");
    // The path is checked before the start, and the error names the whole path that was looked
    // for.
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { vs->AtivarGP(); }),
              QStringLiteral("Programa do V&SPague Cliente não encontrado: ") + local(QStringLiteral("nao_existe")));
}

TEST_F(VeSPague, SequenciaMenorAdotadaEIniciarLimitado)
{
    // With 50 as the last sequence used, the next request goes out as 51.
    vs->ReqVS()->SetSequencial(50);
    fake->Roteirizar("iniciar", "sequencial=\"10\"\r\nretorno=\"1\"\r\nservico=\"iniciar\"");
    inicializar();
    vs->ATV();
    const QList<QByteArray> r = recebidos();
    ASSERT_GE(r.size(), 2);
    EXPECT_TRUE(r[0].startsWith("sequencial=\"51\""));
    // The manager answered 51 with 10, and the client goes on from there with 11. The sequence may
    // go backwards: the manager's number wins.
    EXPECT_TRUE(r[1].startsWith("sequencial=\"11\"")) << r[1].constData();

    const qsizetype n = recebidos().size();
    // One refusal more than the client will take. It sends iniciar five times, then raises the
    // manager's message, and the sixth scripted answer stays unused.
    for (int i = 0; i < 6; ++i)
        fake->Roteirizar("iniciar", "retorno=\"0\"\r\nmensagem=\"GP ocupado\"\r\nservico=\"iniciar\"");
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { vs->ATV(); }), QStringLiteral("GP ocupado"));
    EXPECT_EQ(recebidos(n).size(), 5);
}

// ---- the collection dialogue ------------------------------------------------------------------------------------

TEST_F(VeSPague, ColetaDeDados)
{
    inicializar();
    vs->TransacaoADM = QStringLiteral("Administracao Reimprimir");
    // Kept to check at the end that the dialogue's own numbers did not leak into the request's
    // sequence.
    const int seqEntrada = vs->ReqVS()->Sequencial();
    // The manager answers executar with a question instead of a result. Each later "coleta" entry
    // answers the client's reply to the step before, so the scripted order is the order of the
    // dialogue: a plain message, a typed value, a Sim/Não choice, a single option and a menu.
    fake->Roteirizar("executar", "automacao_coleta_sequencial=\"1\"\r\nautomacao_coleta_retorno=\"0\"\r\n"
                                 "automacao_coleta_mensagem=\"Aguarde\"");
    fake->Roteirizar("coleta", "automacao_coleta_sequencial=\"2\"\r\nautomacao_coleta_retorno=\"0\"\r\n"
                               "automacao_coleta_mensagem=\"Valor\"\r\nautomacao_coleta_tipo=\"N\"");
    fake->Roteirizar("coleta", "automacao_coleta_sequencial=\"3\"\r\nautomacao_coleta_retorno=\"0\"\r\n"
                               "automacao_coleta_mensagem=\"Confirma?\"\r\nautomacao_coleta_opcao=\"Sim\";\"N\xe3o\"");
    fake->Roteirizar("coleta", "automacao_coleta_sequencial=\"4\"\r\nautomacao_coleta_retorno=\"0\"\r\n"
                               "automacao_coleta_mensagem=\"Rede\"\r\nautomacao_coleta_opcao=\"\xdanica\"");
    fake->Roteirizar("coleta", "automacao_coleta_sequencial=\"5\"\r\nautomacao_coleta_retorno=\"0\"\r\n"
                               "automacao_coleta_mensagem=\"Produto\"\r\nautomacao_coleta_opcao=\"A\";\"B\";\"C\"\r\n"
                               "automacao_coleta_video_mensagem=\"l1\nl2\"");
    fake->Roteirizar("coleta", "retorno=\"1\"\r\nsequencial=\"%S\"\r\nservico=\"executar\"");
    respostaCampo = QStringLiteral("12,50");
    escolhaMenu = 3;  // outside the list
    const qsizetype n = recebidos().size();
    EXPECT_TRUE(vs->ADM());
    const QList<QByteArray> r = recebidos(n);
    ASSERT_GE(r.size(), 7);
    EXPECT_EQ(r[2], QByteArray("automacao_coleta_sequencial=\"1\"\r\nautomacao_coleta_retorno=\"0\"\r\n"));
    // The typed "12,50" goes out as "12.5", with a decimal point and no trailing zero.
    EXPECT_EQ(r[3], QByteArray("automacao_coleta_sequencial=\"2\"\r\nautomacao_coleta_informacao=\"12.5\"\r\n"
                               "automacao_coleta_retorno=\"0\"\r\n"));
    // The pair Sim/Não is asked as a yes or no message, not as a menu. That is why only one menu
    // is recorded below.
    EXPECT_EQ(r[4], QByteArray("automacao_coleta_sequencial=\"3\"\r\nautomacao_coleta_informacao=\"Sim\"\r\n"
                               "automacao_coleta_retorno=\"0\"\r\n"));
    // A single option is returned without asking the user. The accented letter stays the single
    // byte \xda in which it came.
    EXPECT_EQ(r[5], QByteArray("automacao_coleta_sequencial=\"4\"\r\nautomacao_coleta_informacao=\"\xdanica\"\r\n"
                               "automacao_coleta_retorno=\"0\"\r\n"));
    // Index 3 is past the last of three options (0 to 2), so it counts as giving up: return code 9
    // and no information field.
    EXPECT_EQ(r[6], QByteArray("automacao_coleta_sequencial=\"5\"\r\nautomacao_coleta_retorno=\"9\"\r\n"));
    EXPECT_EQ(campos, QStringList{QStringLiteral("Valor:N")});
    ASSERT_EQ(menus.size(), 1);
    // The video message is split at its line break and passed as the menu's extra lines.
    EXPECT_EQ(menus[0], (QStringList{QStringLiteral("Produto"), QStringLiteral("A"), QStringLiteral("B"),
                                     QStringLiteral("C"), QStringLiteral("l1"), QStringLiteral("l2")}));
    EXPECT_TRUE(textos().contains(QStringLiteral("Aguarde")));
    EXPECT_TRUE(textos().contains(QStringLiteral("Confirma?")));
    // The request's sequence is back at the transaction's after the dialogue.
    EXPECT_TRUE(r.last().startsWith(QByteArray("sequencial=\"") + QByteArray::number(seqEntrada + 3) + "\""))
        << r.last().constData();
}

TEST_F(VeSPague, CancelamentoConfirmadoComAsRespostasDosPassos)
{
    inicializar();
    // Builds one collection step with return code 0. The message matters here, since the client
    // recognizes the date, document and amount by it.
    const auto passo = [](int n, const QByteArray& msg, const QByteArray& tipo) {
        return "automacao_coleta_sequencial=\"" + QByteArray::number(n) +
               "\"\r\nautomacao_coleta_retorno=\"0\"\r\nautomacao_coleta_mensagem=\"" + msg +
               "\"\r\nautomacao_coleta_tipo=\"" + tipo + "\"";
    };
    fake->Roteirizar("executar", passo(3, "Data", "X"));
    fake->Roteirizar("coleta", passo(4, "Docto", "X"));
    fake->Roteirizar("coleta", passo(5, "Valor", "X"));
    // This step asks the user for nothing. It is the point where the client shows the values
    // collected so far and asks for confirmation.
    fake->Roteirizar("coleta", passo(6, "Solicitando autorizacao", " "));
    fake->Roteirizar("coleta", "retorno=\"1\"\r\nsequencial=\"%S\"");
    respostaCampo = QStringLiteral("01/12");
    // Answering No must stop the cancellation, so step 6 is replied to with return code 9.
    respostaSimNao = VOZaTEFDModal::mrNo;
    const qsizetype n = recebidos().size();
    // The spaces around the document number are trimmed, and 1000 cents travel as "10".
    EXPECT_TRUE(vs->CNC(QString(), QStringLiteral(" 123 "), QDateTime(), reaisVS(1000)));
    // The summary has a fixed order of date, amount and document, although the document was
    // collected before the amount.
    EXPECT_TRUE(textos().contains(QStringLiteral("Data da Venda: 01/12\r\nValor da Venda: 01/12\r\nDocto: 01/12\r\n\r\n"
                                                 "Confirma o cancelamento desta transação?")))
        << textos().join(QStringLiteral("|")).toStdString();
    const QList<QByteArray> r = recebidos(n);
    ASSERT_GE(r.size(), 6);
    EXPECT_TRUE(r[1].contains("transacao=\"Administracao Cancelar\"\r\ntransacao_valor=\"10\"\r\n"
                              "transacao_valor_ajuste=\"0\"\r\ntransacao_nsu=\"123\"\r\n"));
    EXPECT_EQ(r[5], QByteArray("automacao_coleta_sequencial=\"6\"\r\nautomacao_coleta_retorno=\"9\"\r\n"));

    // "VALOR CANCELAMENTO" asks with the amount to cancel too; Yes goes on without a backup.
    mensagens.clear();
    respostaSimNao = VOZaTEFDModal::mrYes;
    fake->Roteirizar("executar", passo(3, "Data", "X"));
    fake->Roteirizar("coleta", passo(4, "Docto", "X"));
    fake->Roteirizar("coleta", passo(5, "Valor", "X"));
    fake->Roteirizar("coleta", passo(7, "Valor Cancelamento", "X"));
    fake->Roteirizar("coleta", "retorno=\"1\"\r\nsequencial=\"%S\"");
    EXPECT_TRUE(vs->CNC(QString(), QString(), QDateTime(), Decimal()));
    EXPECT_TRUE(textos().contains(QStringLiteral("Data da Venda: 01/12\r\nValor da Venda: 01/12\r\nValor a Cancelar: "
                                                 "01/12\r\nDocto: 01/12\r\n\r\nConfirma o cancelamento desta transação?")))
        << textos().join(QStringLiteral("|")).toStdString();
    EXPECT_TRUE(vs->SalvarArquivoBackup());  // set again after the receipts
}

TEST_F(VeSPague, ExcecaoNaColetaRestauraARequisicao)
{
    inicializar();
    vs->TransacaoADM = QStringLiteral("Administracao Reimprimir");
    fake->Roteirizar("executar", "automacao_coleta_sequencial=\"1\"\r\nautomacao_coleta_retorno=\"0\"\r\n"
                                 "automacao_coleta_tipo=\"X\"");
    // Fails in the middle of the dialogue, while the request is in collection form, the client is
    // marked as waiting and the keyboard may be locked.
    vs->OnObtemCampo = [](const QString&, const QString&, char, QString&, bool&) {
        throw EVOZaTEFDErro(QStringLiteral("falhou"));
    };
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { vs->ADM(); }), QStringLiteral("falhou"));
    // All this state must be undone on the way out, or the next operation would start as a
    // collection frame. The sequence is back at 3, the one of the executar.
    EXPECT_FALSE(vs->ReqVS()->IsColeta());
    EXPECT_EQ(vs->ReqVS()->Sequencial(), 3);
    EXPECT_FALSE(vs->AguardandoResposta());
    EXPECT_FALSE(tefd->TecladoBloqueado());
}

// ---- operations -------------------------------------------------------------------------------------------------

TEST_F(VeSPague, ADMSemTransacaoOfereceSoAdministracao)
{
    inicializar();
    fake->Roteirizar("consultar", "retorno=\"1\"\r\nservico=\"consultar\"\r\nmensagem=\"Cartao Vender\";\"Administracao "
                                  "Reimprimir\";\"Cheque Consultar\";\"Administracao Cancelar\"");
    const qsizetype n = recebidos().size();
    EXPECT_TRUE(vs->ADM());
    ASSERT_EQ(menus.size(), 1);
    // The two entries of other groups are left out and the rest is sorted: Cancelar comes first
    // although the manager listed it last.
    EXPECT_EQ(menus[0], (QStringList{QStringLiteral("Escolha a Transação"), QStringLiteral("Administracao Cancelar"),
                                     QStringLiteral("Administracao Reimprimir")}));
    const QList<QByteArray> r = recebidos(n);
    // escolhaMenu is still -1, so nothing was chosen: only iniciar and consultar were sent, no
    // transaction followed, and ADM still returns true.
    ASSERT_EQ(r.size(), 2);
    EXPECT_TRUE(r[1].contains("servico=\"consultar\""));
    EXPECT_TRUE(vs->ReqVS()->Params.isEmpty());
}

// Builds an approved answer of 60.00. Return code 0 asks for a later confirmation, while 1 closes
// the transaction at once. Without a receipt text, the receipt fields are left out altogether.
QByteArray aprovada(const QByteArray& comprovante = QByteArray(), int retorno = 0)
{
    QByteArray r = "sequencial=\"%S\"\r\nretorno=\"" + QByteArray::number(retorno) +
                   "\"\r\nservico=\"executar\"\r\ntransacao_nsu=\"777\"\r\ntransacao_rede=\"REDE\"\r\n"
                   "transacao_valor=\"60.00\"\r\ntransacao_tipo_cartao=\"Credito\"";
    if (!comprovante.isEmpty())
        r += "\r\ntransacao_comprovante_1via=\"" + comprovante + "\"\r\ntransacao_comprovante_2via=\"" + comprovante + "\"";
    return r;
}

TEST_F(VeSPague, CRTAprovadoFicaPendenteEConfirmaComCNF)
{
    inicializar();
    host.estado = QLatin1Char('V');
    // With payment and closing not automatic, the approved card stays in the pending list, where
    // the test can inspect it.
    tefd->SetAutoEfetuarPagamento(false);
    tefd->SetAutoFinalizarCupom(false);
    fake->Roteirizar("executar", aprovada("CARTAO\n777"));
    const qsizetype n = recebidos().size();
    host.subTotal = reaisVS(6000);
    ASSERT_TRUE(tefd->CRT(reaisVS(6000), QStringLiteral("01"), QStringLiteral("123")));
    ASSERT_EQ(tefd->RespostasPendentes()->Count(), 1);
    TVOZaTEFDResp* p = tefd->RespostasPendentes()->Objects(0);
    // The transaction's name and its sequence, joined by a bar. CNF and NCN later take this text
    // apart to address the same transaction.
    EXPECT_EQ(p->Finalizacao, QStringLiteral("Cartao Vender|") + QString::number(p->ID));
    EXPECT_EQ(p->NSU, QStringLiteral("777"));
    // 899-103 comes first in the sorted lines; the manager's own amount then holds.
    EXPECT_EQ(p->ValorTotal, reaisVS(6000));
    EXPECT_EQ(p->QtdLinhasComprovante, 2);
    EXPECT_TRUE(QFile::exists(local(QStringLiteral("TEF/VOZa_VeSPague_001.tef"))));
    const QList<QByteArray> r = recebidos(n);
    // Only iniciar and executar went out. The session stays open, with no finalizar, until the
    // card is confirmed or undone.
    ASSERT_EQ(r.size(), 2);
    EXPECT_TRUE(r[1].contains("transacao=\"Cartao Vender\"\r\ntransacao_valor=\"60\"\r\n"));

    const qsizetype m = recebidos().size();
    // "Cartao Vender|57" is split at the bar: the confirmation names that transaction and carries
    // sequence 57, and the finalizar after it continues with 58.
    vs->CNF(QString(), QString(), QStringLiteral("Cartao Vender|57"));
    QList<QByteArray> c = recebidos(m);
    ASSERT_EQ(c.size(), 2);
    EXPECT_EQ(c[0], QByteArray("sequencial=\"57\"\r\nretorno=\"0\"\r\nservico=\"executar\"\r\ntransacao=\"Cartao Vender\"\r\n"));
    EXPECT_TRUE(c[1].startsWith("sequencial=\"58\"\r\nretorno=\"1\"\r\nservico=\"finalizar\""));

    const qsizetype k = recebidos().size();
    // Without a finalization text there is no transaction to confirm, so only the session is
    // closed.
    vs->CNF(QString(), QString(), QString());
    c = recebidos(k);
    ASSERT_EQ(c.size(), 1);
    EXPECT_TRUE(c[0].contains("servico=\"finalizar\""));
}

TEST_F(VeSPague, ComprovanteComCodigoFinal1NaoGuardaFinalizacao)
{
    inicializar();
    host.estado = QLatin1Char('V');
    tefd->SetAutoEfetuarPagamento(false);
    tefd->SetAutoFinalizarCupom(false);
    fake->Roteirizar("executar", aprovada("CARTAO", 1));
    host.subTotal = reaisVS(6000);
    ASSERT_TRUE(tefd->CRT(reaisVS(6000), QStringLiteral("01"), QStringLiteral("123")));
    ASSERT_EQ(tefd->RespostasPendentes()->Count(), 1);
    // Return code 1 needs no confirmation, and the empty text makes a later CNF send just the
    // finalizar. The card is still listed as pending for the sale.
    EXPECT_TRUE(tefd->RespostasPendentes()->Objects(0)->Finalizacao.isEmpty());
}

TEST_F(VeSPague, NCNRespondido5AcertaAPendencia)
{
    inicializar();
    // Answers the undo request itself: code 5, with a message, would raise an error in ADM. In NCN
    // it leads to the pending transaction being settled instead.
    fake->Roteirizar("executar", "retorno=\"5\"\r\nmensagem=\"Pendente\"");
    const qsizetype n = recebidos().size();
    EXPECT_NO_THROW(vs->NCN(QString(), QStringLiteral("999"), QStringLiteral("Cartao Vender|57"), reaisVS(1000)));
    const QList<QByteArray> r = recebidos(n);
    ASSERT_GE(r.size(), 3);
    // The undo is the executar with the original sequence 57 and return code 9. The "Administracao
    // Pendente" request that follows finds the transaction by its amount and NSU.
    EXPECT_TRUE(r[0].startsWith("sequencial=\"57\"\r\nretorno=\"9\"\r\nservico=\"executar\""));
    EXPECT_TRUE(r[2].contains("transacao=\"Administracao Pendente\"\r\ntransacao_valor=\"10\"\r\n"
                              "transacao_valor_ajuste=\"0\"\r\ntransacao_nsu=\"999\"\r\n"))
        << r[2].constData();

    // With this flag set, the pending request asks to confirm. The 5 answers the undo and the 9
    // the pending request. The client then clears the flag and raises an error saying that the
    // undo will start again.
    vs->TemPendencias = true;
    fake->Roteirizar("executar", "retorno=\"5\"");
    fake->Roteirizar("executar", "retorno=\"9\"");
    const qsizetype m = recebidos().size();
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { vs->NCN(QString(), QStringLiteral("999"), QStringLiteral("X|1"), Decimal()); }),
              QStringLiteral("A operação de desfazimento será reiniciada."));
    EXPECT_FALSE(vs->TemPendencias);
    EXPECT_TRUE(recebidos(m).value(2).contains("transacao_opcao=\"Confirmar\""));
}

TEST_F(VeSPague, CancelamentoConfirmadoAntesDosComprovantes)
{
    inicializar();
    QStringList ordem;
    // Takes the place of the printer. Setting ret to 1 reports that the copy was printed.
    tefd->OnComandaECFImprimeVia = [&](TVOZaTEFDTipoRelatorio, int, const QStringList&, int& ret) {
        ordem << QStringLiteral("via");
        ret = 1;
    };
    fake->Roteirizar("executar", aprovada("CANCELADO"));
    const qsizetype n = recebidos().size();
    EXPECT_TRUE(vs->CNC(QString(), QStringLiteral("777"), QDateTime(), Decimal()));
    const QList<QByteArray> r = recebidos(n);
    // iniciar, executar, the confirmation (executar retorno 0) and its finalizar, then the receipts.
    ASSERT_GE(r.size(), 4);
    EXPECT_TRUE(r[2].contains("retorno=\"0\"\r\nservico=\"executar\"\r\ntransacao=\"Administracao Cancelar\""));
    EXPECT_FALSE(ordem.isEmpty());
}

TEST_F(VeSPague, PagamentoQueOECFNaoRegistraDesfazOCartao)
{
    inicializar();
    host.estado = QLatin1Char('V');
    host.subTotal = reaisVS(6000);
    // The card is approved but the printer refuses to register the payment, which would leave the
    // customer charged without a paid receipt.
    host.falhar(QStringLiteral("Pagamento"));
    tefd->SetAutoEfetuarPagamento(true);
    // No to the offer to try again, so the client has to give up the payment and undo the card.
    respostaSimNao = VOZaTEFDModal::mrNo;
    fake->Roteirizar("executar", aprovada("CARTAO"));
    EXPECT_FALSE(tefd->CRT(reaisVS(6000), QStringLiteral("01"), QStringLiteral("123")));
    EXPECT_TRUE(textos().contains(QStringLiteral("Impressora não responde\r\nDeseja imprimir novamente ?")));
    EXPECT_EQ(tefd->RespostasPendentes()->Count(), 0);
    bool desfeita = false;
    // Searches all the frames for the undo, return code 9 for the same transaction, since its
    // position is not what matters here.
    for (const QByteArray& f : recebidos())
        desfeita = desfeita || f.contains("retorno=\"9\"\r\nservico=\"executar\"\r\ntransacao=\"Cartao Vender\"");
    EXPECT_TRUE(desfeita);
}

// ---- the response record ---------------------------------------------------------------------------------------

TEST(RespVeSPague, MapeamentoDosParametros)
{
    TVOZaTEFDRespVeSPague r;
    // Each line tests one conversion: quotes removed, two date formats, a comma as decimal
    // separator, an invalid amount read as zero, spaces trimmed and \x escapes decoded (\x41 is A,
    // \x0A a line break). The installment lists are paired by position.
    const QList<QPair<QString, QString>> linhas = {
        {QStringLiteral("transacao_tipo_cartao"), QStringLiteral("\"Debito\"")},
        {QStringLiteral("transacao_financiado"), QStringLiteral("Estabelecimento")},
        {QStringLiteral("transacao_data"), QStringLiteral("18/12/2026 13:45:07.000")},
        {QStringLiteral("transacao_vencimento"), QStringLiteral("2027-01-18")},
        {QStringLiteral("transacao_valor"), QStringLiteral("12,50")},
        {QStringLiteral("transacao_valor_saque"), QStringLiteral("x")},
        {QStringLiteral("transacao_nsu"), QStringLiteral(" 555 ")},
        {QStringLiteral("transacao_administradora"), QStringLiteral("Cart\u00e3o\\x41")},
        {QStringLiteral("transacao_parcela_valor"), QStringLiteral("\"30.00\";\"10.00\";\"20,00\"")},
        {QStringLiteral("transacao_parcela_vencimento"), QStringLiteral("\"\";\"2027-01-10\";\"10/02/2027\"")},
        {QStringLiteral("transacao_comprovante_2via"), QStringLiteral("L1\\x0AL2\\x0AL3")},
    };
    for (const auto& [k, v] : linhas)
        r.GravaInformacao(k, v);
    // 1000 is 10.00 in cents. It differs from the 12,50 above, so the check on ValorTotal shows
    // which of the two wins.
    r.Conteudo()->GravaInformacao(899, 103, QStringLiteral("1000"));
    r.ConteudoToProperty();
    EXPECT_EQ(r.TipoTransacao, 20);
    EXPECT_EQ(r.TipoParcelamento, 0);
    EXPECT_EQ(r.DataHoraTransacaoComprovante, QDateTime(QDate(2026, 12, 18), QTime(13, 45, 7)));
    EXPECT_EQ(r.DataVencimento, QDate(2027, 1, 18));
    EXPECT_EQ(r.ValorTotal, reaisVS(1250));
    EXPECT_EQ(r.Saque, Decimal());
    EXPECT_EQ(r.NSU, QStringLiteral("555"));
    EXPECT_EQ(r.NomeAdministradora, QStringLiteral("CartãoA"));
    EXPECT_EQ(r.QtdLinhasComprovante, 3);
    // Three amounts but two installments: the first has an empty due date and is skipped together
    // with its 30.00.
    ASSERT_EQ(r.Parcelas()->Count(), 2);
    EXPECT_EQ(r.Parcelas()->Objects(0)->Vencimento, QDate(2027, 1, 10));
    EXPECT_EQ(r.Parcelas()->Objects(0)->Valor, reaisVS(1000));
    EXPECT_EQ(r.Parcelas()->Objects(1)->Vencimento, QDate(2027, 2, 10));
    EXPECT_EQ(r.Parcelas()->Objects(1)->Valor, reaisVS(2000));

    // The opposite values of card type and financing: 10 against 20, and 1 against 0. The
    // lower-case "administradora" is accepted too.
    TVOZaTEFDRespVeSPague c;
    c.GravaInformacao(QStringLiteral("transacao_tipo_cartao"), QStringLiteral("Credito"));
    c.GravaInformacao(QStringLiteral("transacao_financiado"), QStringLiteral("administradora"));
    c.ConteudoToProperty();
    EXPECT_EQ(c.TipoTransacao, 10);
    EXPECT_EQ(c.TipoParcelamento, 1);
}

// ---- pending transactions at start and the whole sale ------------------------------------------------------

TEST_F(VeSPague, PendentesNoInicioCanceladasOuConfirmadas)
{
    // Writes the file that an interrupted sale leaves behind: a 10.00 card still waiting under
    // "Cartao Vender|57". It is written twice because the start consumes it.
    const auto gravarBackup = [&] {
        QDir().mkpath(local(QStringLiteral("TEF")));
        tef_teste::gravarBytes(local(QStringLiteral("TEF/VOZa_VeSPague_001.tef")),
                               "027-000 = Cartao Vender|57\r\n899-100 = CRT\r\n899-101 = 57\r\n899-103 = 1000\r\n"
                               "transacao_nsu = 321\r\ntransacao_valor = 10.00\r\n");
    };
    gravarBackup();
    // With a sale open, the pending card is undone: return code 9 under its old sequence 57.
    host.estado = QLatin1Char('V');
    inicializar();
    EXPECT_TRUE(textos().contains(QStringLiteral("Há pelo menos uma transação PENDENTE.\r\n"
                                                 "Favor realizar o DESFAZIMENTO no menu Administrativo -> pedende.\r\n"
                                                 "Cancelar o cupom fiscal!")));
    bool desfeita = false;
    for (const QByteArray& f : recebidos())
        desfeita = desfeita || f.startsWith("sequencial=\"57\"\r\nretorno=\"9\"\r\nservico=\"executar\"");
    EXPECT_TRUE(desfeita);
    EXPECT_FALSE(QFile::exists(local(QStringLiteral("TEF/VOZa_VeSPague_001.tef"))));

    // The manager has to be closed first, so that the next inicializar goes through the start
    // again and finds the new file.
    tefd->DesInicializar(TVOZaTEFDTipo::gpVeSPague);
    gravarBackup();
    mensagens.clear();
    // With the printer free, the sale is taken as finished and the same file leads to a
    // confirmation, return code 0.
    host.estado = QLatin1Char('L');
    // Limits the search to the frames of the second start, since those of the first are still in
    // the list.
    const qsizetype n = recebidos().size();
    inicializar();
    bool confirmada = false;
    for (const QByteArray& f : recebidos(n))
        confirmada = confirmada || f.startsWith("sequencial=\"57\"\r\nretorno=\"0\"\r\nservico=\"executar\"");
    EXPECT_TRUE(confirmada);
    EXPECT_TRUE(textos().join(QStringLiteral("|")).contains(QStringLiteral("NSU: 321")))
        << textos().join(QStringLiteral("|")).toStdString();
}

TEST_F(VeSPague, VendaComCartaoDigitadoTerminaConfirmada)
{
    host.estado = QLatin1Char('V');
    host.subTotal = reaisVS(6000);
    inicializar();
    // The card number is asked for in the collection dialogue, and the approval comes as the
    // answer to that reply.
    fake->Roteirizar("executar", "automacao_coleta_sequencial=\"1\"\r\nautomacao_coleta_retorno=\"0\"\r\n"
                                 "automacao_coleta_mensagem=\"Numero do cartao\"\r\nautomacao_coleta_tipo=\"X\"");
    fake->Roteirizar("coleta", aprovada("CARTAO\n777"));
    respostaCampo = QStringLiteral("4111111111111111");
    ASSERT_TRUE(tefd->CRT(reaisVS(6000), QStringLiteral("01"), QStringLiteral("123")));
    EXPECT_EQ(host.estado, QLatin1Char('L'));
    EXPECT_EQ(tefd->RespostasPendentes()->Count(), 0);
    EXPECT_TRUE(host.chamadas.contains(QStringLiteral("Pagamento 01 60,00")))
        << host.chamadas.join(QStringLiteral("|")).toStdString();
    bool confirmada = false;
    // The confirmation has return code 0 and the transaction's name but no amount, which tells it
    // apart from the request for the sale.
    for (const QByteArray& f : recebidos())
        confirmada = confirmada || (f.contains("retorno=\"0\"\r\nservico=\"executar\"\r\ntransacao=\"Cartao Vender\"\r\n") &&
                                    !f.contains("transacao_valor"));
    EXPECT_TRUE(confirmada);
    // The backup exists only while the card is pending. If it were left, the next start would
    // treat the finished sale as an open one.
    EXPECT_FALSE(QFile::exists(local(QStringLiteral("TEF/VOZa_VeSPague_001.tef"))));

    const QByteArray log = lerBytes(local(QStringLiteral("vespague.log")));
    // The sixteen digits typed appear in the log as sixteen asterisks, so the length is kept but
    // not the number.
    EXPECT_TRUE(log.contains("automacao_coleta_informacao=\"****************\""));
    EXPECT_FALSE(log.contains("4111111111111111"));
    // Only the owner may read or write the log. Qt reports the owner and the current user
    // separately, and both appear because the test runs as the owner.
    EXPECT_EQ(QFileInfo(local(QStringLiteral("vespague.log"))).permissions(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

}  // namespace
