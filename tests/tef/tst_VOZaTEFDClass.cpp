// The file exchange of the client base against the fake payment manager: the request files of every
// operation, the acknowledgement and response checks, the waits, backups, logs and payment checks.
#include <CaminhosTeste.h>
#include "FixtureTEF.h"

#include <VOZaTEFDBanese.h>
#include <VOZaTEFDCliDTEF.h>
#include <VOZaTEFDCliSiTef.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

namespace {

using namespace tef_teste;
using plat::Decimal;

// Takes whole cents, so 1550 is 15.50 with no text to parse.
Decimal reais(long long centavos)
{
    return Decimal::deMantissa(centavos, 2);
}

// The file's permission bits (0600, 0700).
int modo(const QString& caminho)
{
    struct stat st {};
    // The -1 for a file that cannot be examined equals no permission value, so a missing file
    // fails the comparison.
    if (::stat(QFile::encodeName(caminho).constData(), &st) != 0)
        return -1;
    // The mask drops the file type: a regular file with st_mode 0100600 gives 0600.
    return int(st.st_mode & 07777);
}

class TrocaArquivos : public FixtureTEF {
protected:
    void identificar()
    {
        // The blanks around the name must not reach the request: field 701 is expected as
        // "Kestrunova 1.0".
        tefd->Identificacao().SetNomeAplicacao(QStringLiteral(" Kestrunova "));
        tefd->Identificacao().SetVersaoAplicacao(QStringLiteral("1.0"));
        tefd->Identificacao().SetRazaoSocial(QStringLiteral("Bom Prato Ltda"));
        tefd->Identificacao().SetRegistroCertificacao(QStringLiteral("ABC123"));
    }
    QByteArray ultima() const
    {
        const QList<QByteArray> r = requisicoes();
        // last() on an empty list aborts the program, so an empty array stands for "no request
        // yet".
        return r.isEmpty() ? QByteArray() : r.last();
    }
    static QByteArray id(int n) { return "001-000 = " + QByteArray::number(n) + "\r\n"; }
};

// The identification block that closes most of the requests below. The 3 in field 706 adds up what
// the application supports: 1 remains when the discount is turned off, so the discount counts 2.
const QByteArray kIdent = "701-000 = Kestrunova 1.0\r\n706-000 = 3\r\n716-000 = Bom Prato Ltda\r\n738-000 = ABC123\r\n";

TEST_F(TrocaArquivos, RequisicoesDeCadaOperacaoByteAByte)
{
    identificar();
    // The fake's script: a section names an operation and gives the fields of its answer. The
    // values of [CRT] come back further down, in the cancellation of the pending payment.
    iniciarFake(QStringLiteral("[CRT]\n002-000 = 000123\n003-000 = 1550\n010-000 = REDECARD\n012-000 = 999888\n"
                               "022-000 = 18122026\n023-000 = 100005\n[CDP]\n007-000 = 12345678909\n"));
    QList<TVOZaTEFDReqEstado> estados;
    // Set before the initialisation, to catch the states of the start-up check from the first one
    // on.
    tefd->OnMudaEstadoReq = [&](TVOZaTEFDReqEstado e) { estados << e; };
    tefd->Inicializar(TVOZaTEFDTipo::gpTefDial);
    // At 10:00:00 the first ID is 36001: the activity check of the start-up.
    ASSERT_EQ(requisicoes().size(), 1);
    // The number follows the time of day: 10 hours are 36000 seconds, and the first request takes
    // the next one.
    EXPECT_EQ(ultima(), QByteArray("000-000 = ATV\r\n") + id(36001) + "999-999 = 0\r\n");
    using R = TVOZaTEFDReqEstado;
    EXPECT_EQ(estados, (QList<R>{R::reqIniciando, R::reqCriandoArquivo, R::reqAguardandoResposta,
                                 R::reqConferindoResposta, R::reqFinalizada}));
    // Holds the ID of the last operation. proximo adds two because the activity check takes one:
    // the first ADM is 36003, after a check with 36002.
    int n = 36001;
    // Every operation is preceded by an activity check.
    const auto proximo = [&n] { n += 2; return n; };

    EXPECT_TRUE(tefd->ADM());
    EXPECT_EQ(ultima(), QByteArray("000-000 = ADM\r\n") + id(proximo()) + kIdent + "999-999 = 0\r\n");
    EXPECT_EQ(requisicoes().at(requisicoes().size() - 2), QByteArray("000-000 = ATV\r\n") + id(n - 1) + "999-999 = 0\r\n");

    // Paying on the fiscal printer by itself announces only one of withdrawal and discount.
    tefd->SetAutoEfetuarPagamento(true);
    EXPECT_TRUE(tefd->ADM());
    // Field 706 is left out here: withdrawal and discount are both still supported, and no single
    // one can be announced. Turning the discount off below brings the field back with 1.
    EXPECT_EQ(ultima(), QByteArray("000-000 = ADM\r\n") + id(proximo()) +
                            "701-000 = Kestrunova 1.0\r\n716-000 = Bom Prato Ltda\r\n738-000 = ABC123\r\n999-999 = 0\r\n");
    tefd->SetSuportaDesconto(false);
    EXPECT_TRUE(tefd->ADM());
    EXPECT_EQ(ultima(), QByteArray("000-000 = ADM\r\n") + id(proximo()) +
                            "701-000 = Kestrunova 1.0\r\n706-000 = 1\r\n716-000 = Bom Prato Ltda\r\n738-000 = ABC123\r\n"
                            "999-999 = 0\r\n");
    tefd->SetSuportaDesconto(true);
    tefd->SetAutoEfetuarPagamento(false);
    tefd->SetSuportaNSUEstendido(true);
    tefd->SetSuportaReajusteValor(true);
    EXPECT_TRUE(tefd->ADM());
    // Called only to keep n in step, as this ADM also used two IDs.
    proximo();
    // 195 is the usual 3 plus 192 for the two abilities turned on above.
    EXPECT_TRUE(ultima().contains("706-000 = 195\r\n"));
    tefd->SetSuportaNSUEstendido(false);
    tefd->SetSuportaReajusteValor(false);

    // The letters and the blank of the document are dropped, so field 002 carries 000123. The
    // payment form "03" appears in no field of the request: it is kept for the pending response.
    EXPECT_TRUE(tefd->CRT(reais(1550), QStringLiteral("03"), QStringLiteral("COO 000123")));
    EXPECT_EQ(ultima(), QByteArray("000-000 = CRT\r\n") + id(proximo()) + "002-000 = 000123\r\n003-000 = 1550\r\n"
                            "004-000 = 0\r\n" + kIdent + "999-999 = 0\r\n");

    // The arguments from the magnetic line to the cheque's check digit go to fields 005 to 008 and
    // 033 to 039, with the date as ddmmyyyy. The last one, 018, is in none of the expected fields.
    EXPECT_TRUE(tefd->CHQ(reais(2500), QStringLiteral("04"), QStringLiteral("123"),
                          QStringLiteral("<12345678<1234567890>123456789012:"), QLatin1Char('F'),
                          QStringLiteral("12345678909"), QDate(2026, 12, 20), QStringLiteral("001"),
                          QStringLiteral("1234"), QStringLiteral("5"), QStringLiteral("12345"), QStringLiteral("6"),
                          QStringLiteral("000001"), QStringLiteral("7"), QStringLiteral("018")));
    EXPECT_EQ(ultima(), QByteArray("000-000 = CHQ\r\n") + id(proximo()) +
                            "002-000 = 123\r\n003-000 = 2500\r\n004-000 = 0\r\n"
                            "005-000 = <12345678<1234567890>123456789012:\r\n006-000 = F\r\n007-000 = 12345678909\r\n"
                            "008-000 = 20122026\r\n033-000 = 001\r\n034-000 = 1234\r\n035-000 = 5\r\n036-000 = 12345\r\n"
                            "037-000 = 6\r\n038-000 = 000001\r\n039-000 = 7\r\n" + kIdent + "999-999 = 0\r\n");
    // Only the two payments are pending; the ADM operations left nothing.
    ASSERT_EQ(tefd->RespostasPendentes()->Count(), 2);

    // The number is trimmed, and the one date and time is split into field 022 (18122026) and
    // field 023 (093015).
    EXPECT_TRUE(tefd->CNC(QStringLiteral("REDE"), QStringLiteral(" 123456 "),
                          QDateTime(QDate(2026, 12, 18), QTime(9, 30, 15)), reais(1550)));
    EXPECT_EQ(ultima(), QByteArray("000-000 = CNC\r\n") + id(proximo()) + "003-000 = 1550\r\n010-000 = REDE\r\n"
                            "012-000 = 123456\r\n022-000 = 18122026\r\n023-000 = 093015\r\n" + kIdent + "999-999 = 0\r\n");

    // The cancellation of a pending response takes its data; a blank person type is left out.
    gp->Resp()->Assign(*tefd->RespostasPendentes()->Objects(0));
    EXPECT_TRUE(gp->CNC());
    EXPECT_EQ(ultima(), QByteArray("000-000 = CNC\r\n") + id(proximo()) + "002-000 = 000123\r\n003-000 = 1550\r\n"
                            "004-000 = 0\r\n010-000 = REDECARD\r\n012-000 = 999888\r\n022-000 = 18122026\r\n"
                            "023-000 = 100005\r\n" + kIdent + "999-999 = 0\r\n");

    // Confirming and undoing carry neither an amount nor the identification block, only the
    // transaction's own references.
    tefd->CNF(QStringLiteral("REDECARD"), QStringLiteral("999888"), QStringLiteral("FIN01"), QStringLiteral("123"));
    EXPECT_EQ(ultima(), QByteArray("000-000 = CNF\r\n") + id(proximo()) + "002-000 = 123\r\n010-000 = REDECARD\r\n"
                            "012-000 = 999888\r\n027-000 = FIN01\r\n999-999 = 0\r\n");

    mensagens.clear();
    tefd->NCN(QStringLiteral("REDECARD"), QStringLiteral("999888"), QStringLiteral("FIN01"), reais(1550),
              QStringLiteral("123"));
    EXPECT_EQ(ultima(), QByteArray("000-000 = NCN\r\n") + id(proximo()) + "002-000 = 123\r\n010-000 = REDECARD\r\n"
                            "012-000 = 999888\r\n027-000 = FIN01\r\n999-999 = 0\r\n");
    // The amount given to NCN is used for this message alone, written with a decimal comma; the
    // request above has no field 003.
    EXPECT_EQ(textosMensagens(), QStringList{QStringLiteral(
                                     "Última Transação TEF foi cancelada\r\n\r\nRede: REDECARD\r\nNSU: 999888\r\nValor: 15,50")});

    EXPECT_TRUE(tefd->PRE(reais(3000), QStringLiteral("77")));
    EXPECT_EQ(ultima(), QByteArray("000-000 = PRE\r\n") + id(proximo()) +
                            "002-000 = 77\r\n003-000 = 3000\r\n004-000 = 0\r\n" + kIdent + "999-999 = 0\r\n");

    // An output argument: CDP fills it from field 007 of the scripted answer.
    QString documento;
    EXPECT_TRUE(tefd->CDP(QStringLiteral("F"), documento));
    EXPECT_EQ(documento, QStringLiteral("12345678909"));
    EXPECT_EQ(ultima(), QByteArray("000-000 = CDP\r\n") + id(proximo()) + "006-000 = F\r\n" + kIdent + "999-999 = 0\r\n");

    // An explicit ID is taken, and the next request carries on from it.
    gp->IniciarRequisicao(QStringLiteral("ATV"), 50000);
    gp->FinalizarRequisicao();
    gp->ATV();
    // Neither a request started by hand nor ATV is preceded by an activity check, so these two are
    // the last two of the list.
    const QList<QByteArray> r = requisicoes();
    EXPECT_TRUE(r.at(r.size() - 2).contains(id(50000)));
    EXPECT_TRUE(r.last().contains(id(50001)));
}

TEST_F(TrocaArquivos, SemConfirmacaoDoGerenciadorEleEIniciadoUmaVez)
{
    // No fake is running yet. Larger steps of the clock make the wait for the acknowledgement run
    // out after a few passes.
    avancoPorPassagem = 200;
    try {
        tefd->Inicializar(TVOZaTEFDTipo::gpTefDial);
        FAIL() << "sem erro";
    } catch (const EVOZaTEFDGPNaoResponde& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("O gerenciador padrão TEFDial não está ativo !"));
    }
    // After the failure the client must be ready for another try: not initialised, no longer
    // waiting, and with the application told by a last call with -1 that the wait is over.
    EXPECT_FALSE(gp->Inicializado());
    EXPECT_FALSE(gp->AguardandoResposta());
    EXPECT_EQ(esperas.last().second, -1);

    // The stub "manager program" records its arguments and starts the fake.
    const QString stub = local(QStringLiteral("gerenciador.sh"));
    // Writes the number of its arguments and the arguments themselves, one line for each start,
    // and then runs the fake. That file later shows how often and how the program was called.
    QString script = QStringLiteral("#!/bin/sh\necho \"[$#][$*]\" >> '%1'\n'%2'").arg(local(QStringLiteral("inicios.txt")),
                                                                                  CaminhoDefinido("KESTRUNOVA_GP_FALSO"));
    for (const QString& a : argumentosFake(QString()))
        script += QStringLiteral(" '") + a + QLatin1Char('\'');
    // The fake goes to the background with its streams detached, so that the script returns at
    // once and the fake does not hold the test's input or output open.
    script += QStringLiteral(" </dev/null >/dev/null 2>&1 &\n");
    gravarBytes(stub, script.toUtf8());
    // The script is started as a program of its own, which needs the execute permission.
    QFile::setPermissions(stub, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    gp->SetGPExeName(stub);
    gp->SetAutoAtivarGP(true);
    // Fast while nobody answers; held while the stub's fake starts (however loaded the machine, up
    // to 20 s); then about real time.
    QElapsedTimer desdeOInicio;
    // Three speeds. Before the stub has run, large steps let the first wait expire; while its fake
    // starts up, the clock stands still; once gp.pid exists, small steps leave the fake time to
    // answer. After 20 real seconds of standing still the large steps return, so a fake that never
    // starts ends in an error and not in an endless loop.
    tefd->OnAguardaResp = [&](const QString&, int segundos, bool&) {
        if (segundos < 0)
            return;
        if (!QFile::exists(local(QStringLiteral("inicios.txt"))))
            relogio.avancar(250);
        else if (QFile::exists(local(QStringLiteral("gp.pid"))))
            relogio.avancar(5);
        else if (!desdeOInicio.isValid())
            desdeOInicio.start();
        else if (desdeOInicio.elapsed() > 20000)
            relogio.avancar(250);
    };
    // The pause after the start is the manager's time to come up: in real time the started fake
    // takes the activity check left in the inbox and answers it, and the next check deletes that
    // answer before it sends its own. Held here until the fake has done so (up to 20 s).
    relogio.aoEsperar = [&](int) {
        // Measured in real time, because the manual clock does not move while this loop sleeps.
        // The loop ends when the status exists and the request has left the inbox, which together
        // show that the old check was taken and answered.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000 && !(QFile::exists(sts()) && !QFile::exists(req())))
            QThread::msleep(1);
    };
    mensagens.clear();
    relogio.pausas.clear();
    tefd->Inicializar(TVOZaTEFDTipo::gpTefDial);
    // Removed so that later pauses, those of the tear-down included, do not wait for files that
    // may never come.
    relogio.aoEsperar = nullptr;
    EXPECT_TRUE(gp->Inicializado());
    EXPECT_EQ(textosMensagens(),
              QStringList{QStringLiteral("O Gerenciador Padrão não está ativo e será ativado automaticamente!")});
    // A single line means a single start, and [0][] that the program received no arguments, not
    // even an empty one.
    EXPECT_EQ(lerBytes(local(QStringLiteral("inicios.txt"))), QByteArray("[0][]\n"));
    // One pause of two seconds follows the start; a second entry would mean a second attempt.
    EXPECT_EQ(relogio.pausas, QList<int>{2000});
    EXPECT_TRUE(entrada.chamadas.contains(QStringLiteral("foco")));
    // The fake took the first activity check, left in the inbox, before the second one went.
    const QList<QByteArray> r = requisicoes();
    // last() below needs at least one element.
    ASSERT_FALSE(r.isEmpty());
    EXPECT_TRUE(r.last().startsWith("000-000 = ATV\r\n"));
}

TEST_F(TrocaArquivos, ProgramaDoGerenciadorInexistenteOuSemNome)
{
    iniciarFake();
    tefd->Inicializar(TVOZaTEFDTipo::gpTefDial);
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { gp->AtivarGP(); }),
              QStringLiteral("Nome do executável do Gerenciador Padrão não definido"));
    // The path is the manager's own, with drive C:, and is looked up under unidades/C in the
    // test's folder, where nothing of that name exists yet.
    gp->SetGPExeName(QStringLiteral("C:\\TEF_DIAL\\tef_dial.exe"));
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { gp->AtivarGP(); }),
              QStringLiteral("Executável do Gerenciador Padrão não encontrado: C:\\TEF_DIAL\\tef_dial.exe"));
    // A file that is no program is not started either (nothing goes through a shell).
    gravarBytes(local(QStringLiteral("unidades/C/TEF_DIAL/tef_dial.exe")), "#!/bin/sh\ntouch PWNED\n");
    // The file now exists and even begins like a script, yet the error is the same as for a
    // missing one: existing is not enough to be started.
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { gp->AtivarGP(); }),
              QStringLiteral("Executável do Gerenciador Padrão não encontrado: C:\\TEF_DIAL\\tef_dial.exe"));
}

TEST_F(TrocaArquivos, ConfirmacaoQueNaoConfereEConfirmacaoAtrasada)
{
    // Sections of the same operation are used up in order, one for each ADM: an acknowledgement
    // with another ID, one without its last line, one too large, and one that comes late.
    iniciarFake(QStringLiteral("[ADM]\nsts = outro-id\n[ADM]\nsts = sem-trailer\n[ADM]\nsts = grande\n"
                               "[ADM]\nsts-atraso = 400\n"));
    tefd->Inicializar(TVOZaTEFDTipo::gpTefDial);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(mensagemDe<EVOZaTEFDSTSInvalido>([&] { tefd->ADM(); }),
                  QStringLiteral("Falha na comunicação com o Gereciador Padrão: TEFDial"))
            << i;
        // Request and response are both emptied and the bad status is deleted; otherwise the next
        // pass would find a request still open or read the old status as its own.
        EXPECT_TRUE(gp->Req()->Header().isEmpty());
        EXPECT_EQ(gp->Req()->Conteudo()->Count(), 0);
        EXPECT_EQ(gp->Resp()->Conteudo()->Count(), 0);
        EXPECT_FALSE(QFile::exists(sts()));
    }
    // With the clock moving 200 at a time the wait ends before the acknowledgement held back by
    // sts-atraso arrives, so a late one counts as no manager at all, with another error than a
    // wrong one.
    avancoPorPassagem = 200;
    EXPECT_EQ(mensagemDe<EVOZaTEFDGPNaoResponde>([&] { tefd->ADM(); }),
              QStringLiteral("O gerenciador padrão TEFDial não está ativo !"));
}

TEST_F(TrocaArquivos, RespostasDeOutraRequisicaoParciaisOuGrandesSaoDesprezadas)
{
    gp->SetArqLOG(local(QStringLiteral("tef.log")));
    gp->SetLogDebug(true);
    // Before the real answer the fake leaves three others: for another request, incomplete, and
    // too large. The client must drop them one by one and keep waiting, so ADM still succeeds.
    iniciarFake(QStringLiteral("[ADM]\nresp-antes = outro-id\nresp-antes = parcial\nresp-antes = grande\n"
                               "030-000 = Operação concluída\n300-001 = 1228\n300-002 = FULANO\n007-000 = 12345678909\n"
                               "010-005 = 4321\n"));
    tefd->Inicializar(TVOZaTEFDTipo::gpTefDial);
    EXPECT_TRUE(tefd->ADM());
    EXPECT_EQ(textosMensagens(), QStringList{QStringLiteral("Operação concluída")});
    EXPECT_FALSE(QFile::exists(resp()));
    EXPECT_FALSE(QFile::exists(req()));

    const QString log = QString::fromUtf8(lerBytes(local(QStringLiteral("tef.log"))));
    // One entry for each of the three dropped answers. The real one adds none.
    EXPECT_EQ(log.count(QStringLiteral("LerRespostaRequisicao: ADM, Arquivo inválido desprezado: \"C:\\TEF_DIAL\\RESP\\IntPos.001\"")), 3);
    EXPECT_TRUE(log.startsWith(QStringLiteral("-- 18/12 10:00:00:000 - TEFDial Inicializado\r\n")));
    EXPECT_TRUE(log.contains(QStringLiteral(" - TEFDial CancelarTransacoesPendentesClass \r\n")));
    for (const QString& linha : log.split(QStringLiteral("\r\n"))) {
        // Only lines that begin with "-- " open an entry and carry the day, month and time. The
        // others continue a logged answer and are skipped. The pattern is static so that it is
        // built once, not once for each line.
        static const QRegularExpression formato(QStringLiteral("^-- \\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3} - "));
        if (linha.startsWith(QStringLiteral("-- "))) {
            EXPECT_TRUE(formato.match(linha).hasMatch()) << linha.toStdString();
        }
    }
    // Whole responses are logged, without the card's data.
    EXPECT_TRUE(log.contains(QStringLiteral("030-000 = Operação concluída")));
    EXPECT_TRUE(log.contains(QStringLiteral("300-001 = ***\r\n300-002 = ***")));
    EXPECT_TRUE(log.contains(QStringLiteral("007-000 = ***")));
    EXPECT_TRUE(log.contains(QStringLiteral("010-005 = ***")));
    // The mask is checked from the other side too: the values must appear nowhere in the log, not
    // just be starred in the fields seen above.
    EXPECT_FALSE(log.contains(QStringLiteral("12345678909")));
    EXPECT_FALSE(log.contains(QStringLiteral("FULANO")));
    EXPECT_FALSE(log.contains(QStringLiteral("4321")));
    // Readable and writable by the owner alone, as the log holds payment data.
    EXPECT_EQ(modo(local(QStringLiteral("tef.log"))), 0600);

    tefd->DesInicializar(TVOZaTEFDTipo::gpTefDial);
    EXPECT_TRUE(QString::fromUtf8(lerBytes(local(QStringLiteral("tef.log")))).endsWith(QStringLiteral(" - TEFDial DesInicializado\r\n")));
}

TEST_F(TrocaArquivos, EsperaDaRespostaInterrompida)
{
    iniciarFake(QStringLiteral("[ADM]\nresp = nenhuma\n"));
    tefd->Inicializar(TVOZaTEFDTipo::gpTefDial);
    QList<TVOZaTEFDRespEstado> estados;
    // Set after the initialisation, so that the first state noted belongs to the ADM.
    tefd->OnMudaEstadoResp = [&](TVOZaTEFDRespEstado e) { estados << e; };
    int passagens = 0;
    tefd->OnAguardaResp = [&](const QString& arquivo, int segundos, bool& interromper) {
        relogio.avancar(5);
        // The order of the tests matters: passagens grows only in passes that wait for the answer
        // file, so the waits for the acknowledgement are not counted and the third pass for the
        // answer interrupts.
        if (arquivo == gp->ArqResp() && segundos >= 0 && ++passagens == 3)
            interromper = true;
    };
    EXPECT_EQ(mensagemDe<EVOZaTEFDArquivo>([&] { tefd->ADM(); }),
              QStringLiteral("Arquivo: \r\nC:\\TEF_DIAL\\RESP\\IntPos.001\r\nnão encontrado"));
    // The interruption must undo everything the wait had set up: the state returns to none, the
    // request leaves the inbox and the client no longer counts as waiting.
    EXPECT_EQ(tefd->EstadoResp(), TVOZaTEFDRespEstado::respNenhum);
    EXPECT_FALSE(QFile::exists(req()));
    EXPECT_FALSE(gp->AguardandoResposta());
    EXPECT_EQ(estados.first(), TVOZaTEFDRespEstado::respAguardandoResposta);
}

TEST_F(TrocaArquivos, RespostasFFOu101DeixadasSaoApagadasNaInicializacao)
{
    iniciarFake();
    const struct {
        const char* status;
        // Which leftover answers the start-up deletes by itself, judged by field 009. The
        // comparison ignores case and outer blanks, as "ff " shows; 0 and 5 must still be there
        // when the check begins.
        bool apagada;
    } casos[] = {{"FF", true}, {"ff ", true}, {"101", true}, {"0", false}, {"5", false}};
    // Seen when the activity check of the start-up begins (every request clears the old files).
    bool existia = false;
    bool visto = false;
    tefd->OnMudaEstadoReq = [&](TVOZaTEFDReqEstado e) {
        // visto keeps the first look only. A later request of the same start-up would find the
        // file already cleared and overwrite the result.
        if (e == TVOZaTEFDReqEstado::reqIniciando && !visto) {
            existia = QFile::exists(resp());
            visto = true;
        }
    };
    for (const auto& c : casos) {
        gravarBytes(resp(), QByteArray("000-000 = CRT\r\n001-000 = 1\r\n009-000 = ") + c.status + "\r\n999-999 = 0\r\n");
        visto = false;
        tefd->Inicializar(TVOZaTEFDTipo::gpTefDial);
        EXPECT_TRUE(visto);
        EXPECT_EQ(existia, !c.apagada) << c.status;
        // Both lines reset the ground for the next status: without the de-initialisation the next
        // Inicializar would have no start-up to do, and a kept answer could be mistaken for the
        // new one.
        tefd->DesInicializar(TVOZaTEFDTipo::gpTefDial);
        QFile::remove(resp());
    }
}

TEST_F(TrocaArquivos, PagamentoAprovadoFicaPendenteComCopiaDeSeguranca)
{
    // Three answers in order: two approved payments, then one whose field 009 is 5 and which is
    // refused.
    iniciarFake(QStringLiteral("[CRT]\n003-000 = 1550\n[CRT]\n003-000 = 2000\n[CRT]\n009-000 = 5\n"));
    tefd->Inicializar(TVOZaTEFDTipo::gpTefDial);
    const QString pasta = local(QStringLiteral("TEF"));
    EXPECT_EQ(modo(pasta), 0700);
    // Takes the first backup number. The client has to move on to 002 and 003 and leave this file
    // as it is, since it could be the only trace of another payment.
    gravarBytes(pasta + QStringLiteral("/VOZa_TEFDial_001.tef"), "ocupado");

    EXPECT_TRUE(tefd->CRT(reais(1550), QStringLiteral("03")));
    // The response file stays until the transaction is confirmed.
    EXPECT_TRUE(QFile::exists(resp()));
    // A second payment while the first is still pending, with its own backup and payment form.
    EXPECT_TRUE(tefd->CRT(reais(2000), QStringLiteral("05")));
    // The refused payment returns false, adds nothing to the pending list and takes its answer
    // file away.
    EXPECT_FALSE(tefd->CRT(reais(1000), QStringLiteral("05")));
    EXPECT_FALSE(QFile::exists(resp()));

    TVOZaTEFDRespostasPendentes* p = tefd->RespostasPendentes();
    // The lines below index the list, so a wrong count has to stop the test here.
    ASSERT_EQ(p->Count(), 2);
    EXPECT_EQ(p->Objects(0)->ArqBackup(), pasta + QStringLiteral("/VOZa_TEFDial_002.tef"));
    EXPECT_EQ(p->Objects(1)->ArqBackup(), pasta + QStringLiteral("/VOZa_TEFDial_003.tef"));
    EXPECT_EQ(p->Objects(0)->IndiceFPG_ECF(), QStringLiteral("03"));
    EXPECT_EQ(p->Objects(0)->ValorTotal, reais(1550));
    EXPECT_EQ(p->Objects(0)->ArqRespPendente, gp->ArqResp());
    EXPECT_EQ(lerBytes(pasta + QStringLiteral("/VOZa_TEFDial_001.tef")), QByteArray("ocupado"));
    const QByteArray copia = lerBytes(pasta + QStringLiteral("/VOZa_TEFDial_002.tef"));
    EXPECT_TRUE(copia.contains("003-000 = 1550\r\n")) << copia.constData();
    // The payment form is written into the copy as well, next to the manager's fields, so that it
    // survives a restart.
    EXPECT_TRUE(copia.contains("899-002 = 03\r\n")) << copia.constData();
    EXPECT_EQ(modo(pasta + QStringLiteral("/VOZa_TEFDial_002.tef")), 0600);
    // 15.50 plus 20.00; the refused third payment does not count.
    EXPECT_EQ(p->TotalPago(), reais(3550));
}

TEST_F(TrocaArquivos, ComprovanteAdministrativoImpressoNoGerencialEConfirmado)
{
    // The voucher of a non-payment operation goes to a management report and is confirmed at once.
    estadoECF = QStringLiteral("L");
    // Both handlers write to this one list, which therefore shows the order of commands and
    // printing together. They set r to 1 to report success; another result would lead to the
    // question about printing again.
    QStringList ecf;
    tefd->OnComandaECF = [&](TVOZaTEFDOperacaoECF op, TVOZaTEFDResp*, int& r) {
        ecf << NomeEnum(op);
        r = 1;
    };
    tefd->OnComandaECFImprimeVia = [&](TVOZaTEFDTipoRelatorio t, int via, const QStringList& l, int& r) {
        ecf << NomeEnum(t) + QString::number(via) + QLatin1Char(':') + l.join(QLatin1Char('|'));
        r = 1;
    };
    iniciarFake(QStringLiteral("[ADM]\n028-000 = 1\n029-001 = \"COMPROVANTE\"\n"));
    tefd->Inicializar(TVOZaTEFDTipo::gpTefDial);
    EXPECT_TRUE(tefd->ADM());
    // The answer carries a single voucher, and it is printed twice with a line feed between the
    // copies. The quotes around the text in the answer are not printed.
    EXPECT_EQ(ecf, QStringList({QStringLiteral("opeAbreGerencial"), QStringLiteral("trGerencial1:COMPROVANTE"),
                                QStringLiteral("opePulaLinhas"), QStringLiteral("trGerencial2:COMPROVANTE"),
                                QStringLiteral("opeFechaGerencial")}));
    const QList<QByteArray> r = requisicoes();
    // At least the start-up check and the confirmation, so last() is valid.
    ASSERT_GE(r.size(), 2);
    EXPECT_TRUE(r.last().startsWith("000-000 = CNF")) << r.last().constData();
    // After the confirmation nothing may be left to recover: neither the answer, nor the backup,
    // nor an open request, nor a pending response.
    EXPECT_FALSE(QFile::exists(resp()));
    EXPECT_TRUE(QDir(local(QStringLiteral("TEF"))).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(gp->Req()->Header().isEmpty());
    EXPECT_EQ(tefd->RespostasPendentes()->Count(), 0);
}

TEST_F(TrocaArquivos, ArquivosPresosDaoErroClaro)
{
    iniciarFake();
    tefd->Inicializar(TVOZaTEFDTipo::gpTefDial);
    // An old status "file" that cannot be deleted: a folder of that name.
    QDir().mkpath(sts() + QStringLiteral("/dentro"));
    // The refusal comes before anything new is written: an old status that stays in place could be
    // taken for the acknowledgement of the new request.
    EXPECT_EQ(mensagemDe<EVOZaTEFDArquivo>([&] { gp->IniciarRequisicao(QStringLiteral("ATV")); }),
              QStringLiteral("Erro ao apagar o arquivo:\r\nC:\\TEF_DIAL\\RESP\\IntPos.Sts"));
    // Takes the obstacle away, or the request below would fail at the same point.
    QDir(sts()).removeRecursively();

    // A request already in the inbox is never replaced: the manager could be reading it.
    pararFake();
    gp->IniciarRequisicao(QStringLiteral("ATV"));
    // Placed only after IniciarRequisicao, which clears the old files as it begins and would have
    // deleted it.
    gravarBytes(req(), "000-000 = ATV\r\n001-000 = 1\r\n");
    EXPECT_EQ(mensagemDe<EVOZaTEFDArquivo>([&] { gp->FinalizarRequisicao(); }),
              QStringLiteral("Erro ao Renomear:\r\nC:\\TEF_DIAL\\REQ\\IntPos.tmppara:\r\nC:\\TEF_DIAL\\REQ\\IntPos.001"));
    // The waiting request keeps its bytes and the new one stays under its temporary name: the
    // rename fails rather than overwrite.
    EXPECT_EQ(lerBytes(req()), QByteArray("000-000 = ATV\r\n001-000 = 1\r\n"));
    EXPECT_TRUE(QFile::exists(local(QStringLiteral("unidades/C/TEF_DIAL/REQ/IntPos.tmp"))));
}

TEST_F(TrocaArquivos, ChecagensAntesDoPagamentoNaoEscrevemArquivo)
{
    iniciarFake();
    tefd->Inicializar(TVOZaTEFDTipo::gpTefDial);
    // The start-up check is already counted, so any request sent by a refused payment, even an
    // activity check, shows as a difference.
    const int antes = requisicoes().size();

    // Adds a pending card directly to the list, with no exchange with the manager. The list takes
    // over the ownership of the response.
    const auto pendente = [this](long long centavos) {
        auto r = std::make_unique<TVOZaTEFDRespTXT>();
        r->ValorTotal = reais(centavos);
        tefd->RespostasPendentes()->Add(std::move(r));
    };
    struct Caso {
        const char* nome;
        std::function<void()> preparar;
        long long valor;
        QString mensagem;
    };
    const QString limite = QStringLiteral("Multiplos Cartões Limitado a 2 operações.");
    // One case for each check, with amounts in cents just past the limit where there is one. With
    // a subtotal of 10,00 the payment of 10.01 is refused; with 2,00 already paid only 8.00
    // remain, and 8.01 is refused. The subtotal is understood with a comma or a point, and "abc"
    // is an error, not zero.
    const QList<Caso> casos{
        {"zero", [] {}, 0, QStringLiteral("Valor inválido")},
        {"negativo", [] {}, -100, QStringLiteral("Valor inválido")},
        {"estado_livre", [this] { estadoECF = QStringLiteral("L"); }, 1000,
         QStringLiteral("ECF deve estar em Estado de \"Venda\", \"Pagamento\" ou \"Não Fiscal\"")},
        {"subtotal_ilegivel", [this] { subTotal = QStringLiteral("abc"); }, 1000,
         QStringLiteral("Erro na conversão do Valor Retornado de: OnInfoECF( ineSubTotal)")},
        {"acima_do_saldo", [this] { subTotal = QStringLiteral("10,00"); }, 1001,
         QStringLiteral("Operação TEF deve ser limitada ao Saldo restante a Pagar")},
        {"acima_do_saldo_com_pagos", [this] { subTotal = QStringLiteral("10.00"); totalAPagar = QStringLiteral("2,00"); }, 801,
         QStringLiteral("Operação TEF deve ser limitada ao Saldo restante a Pagar")},
        {"troco_maximo",
         [this] {
             // 10,00 plus 5,00 of change allows 15.00, and one cent more is tolerated: 15.02 is
             // refused here, and 15.01 goes through at the end of the test.
             subTotal = QStringLiteral("10,00");
             tefd->SetTrocoMaximo(reais(500));
         },
         1502, QStringLiteral("Operação TEF permite Troco Máximo de R$ 5,00")},
        {"cartoes_esgotados",
         [&] {
             tefd->SetMultiplosCartoes(true);
             tefd->SetNumeroMaximoCartoes(2);
             pendente(1000);
             pendente(1000);
         },
         1000, limite},
        {"ultimo_cartao_diferente_do_saldo",
         [&] {
             // With one of two cards used this payment is the last one possible, so it has to
             // cover the whole balance; 10.00 of a 100,00 sale does not.
             tefd->SetMultiplosCartoes(true);
             tefd->SetNumeroMaximoCartoes(2);
             pendente(1000);
         },
         1000, limite + QStringLiteral("\r\nEsta Operação TEF deve ser igual ao Saldo a Pagar")},
    };
    for (const Caso& c : casos) {
        // The cases change state that they share with the next ones, so everything is put back
        // before preparar sets up its own condition.
        estadoECF = QStringLiteral("V");
        subTotal = QStringLiteral("100,00");
        totalAPagar = QStringLiteral("0");
        tefd->RespostasPendentes()->Clear();
        tefd->SetMultiplosCartoes(false);
        tefd->SetNumeroMaximoCartoes(0);
        tefd->SetTrocoMaximo(Decimal());
        c.preparar();
        EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { tefd->CRT(reais(c.valor), QStringLiteral("01")); }), c.mensagem)
            << c.nome;
        // The checks come before the first byte is written: neither a request nor its temporary
        // file may exist.
        EXPECT_EQ(requisicoes().size(), antes) << c.nome;
        EXPECT_FALSE(QFile::exists(local(QStringLiteral("unidades/C/TEF_DIAL/REQ/IntPos.tmp")))) << c.nome;
    }
    // Within the change limit (one cent of tolerance) the payment goes.
    tefd->RespostasPendentes()->Clear();
    tefd->SetMultiplosCartoes(false);
    subTotal = QStringLiteral("10,00");
    tefd->SetTrocoMaximo(reais(500));
    EXPECT_TRUE(tefd->CRT(reais(1501), QStringLiteral("01")));
}

TEST_F(TrocaArquivos, OperacaoSemInicializarOuComRequisicaoAberta)
{
    // Both calls are refused on the client's own state, with no manager running.
    EXPECT_EQ(mensagemDe<EVOZaTEFDGPNaoInicializado>([&] { gp->ATV(); }),
              QStringLiteral("Gerenciador Padrão: TEFDial não foi inicializado"));
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { gp->FinalizarRequisicao(); }),
              QStringLiteral("Nenhuma Requisição Iniciada"));
    iniciarFake(QStringLiteral("[ADM]\nresp-atraso = 200\n"));
    tefd->Inicializar(TVOZaTEFDTipo::gpTefDial);
    QString durante;
    // Tries to open a second request from inside the wait of the first. durante.isEmpty() limits
    // it to one try, and mensagemDe catches the error there, so that it does not break the wait.
    tefd->OnAguardaResp = [&](const QString& arquivo, int segundos, bool&) {
        relogio.avancar(5);
        if (arquivo == gp->ArqResp() && segundos >= 0 && durante.isEmpty())
            durante = mensagemDe<EVOZaTEFDErro>([&] { gp->IniciarRequisicao(QStringLiteral("ATV")); });
    };
    // The refused second request must leave the first one whole, so ADM still ends well.
    EXPECT_TRUE(tefd->ADM());
    EXPECT_EQ(durante, QStringLiteral("Requisição anterior não concluida"));
}

// ---- answers refused whole ---------------------------------------------------------------------------------

QStringList postosDeLado(const QString& pasta)
{
    // System also lists a link whose target no longer exists, as a link can be set aside too.
    return QDir(pasta).entryList({QStringLiteral("*.invalido")}, QDir::Files | QDir::System);
}

// Counts the log entries for refused files; the tests compare it before and after a step to see
// whether a file was met again.
int recusasNoLog(const QString& log)
{
    return int(QString::fromUtf8(lerBytes(log)).count(QStringLiteral(" Arquivo recusado: ")));
}

// Each dialect's instalment count within its two digits makes its instalments; beyond them (or below
// zero) the whole answer is refused before anything is made, named by its field, and set aside.
TEST_F(TrocaArquivos, ParcelasAlemDoCampoRecusamARespostaDeCadaDialeto)
{
    const QString log = local(QStringLiteral("tef.log"));
    // The same check is run through the different readers. campo is the field that holds the count
    // in that dialect and that the error must name.
    struct Dialeto {
        const char* nome;
        TVOZaTEFDClass* cliente;
        const char* campo;
        const char* demais;  // what makes the dialect build its instalments
    };
    // The first dialect builds instalments only when a due date is present, hence its extra line;
    // the others need just the count. The CliSiTef client reads the count from either of two
    // fields.
    const Dialeto dialetos[] = {
        {"arquivo", gp, "018-000", "019-001 = 18012027\r\n"},
        {"CliSiTef 505", tefd->TEFCliSiTef(), "505-000", ""},
        {"CliSiTef 511", tefd->TEFCliSiTef(), "511-000", ""},
        {"DTEF", tefd->TEFCliDTEF(), "505-000", ""},
        {"Banese", tefd->TEFBanese(), "505-000", ""},
    };
    struct Valor {
        const char* texto;
        const char* mostrado;  // empty: taken
    };
    // 99 is the last count accepted, also with blanks and a leading zero. The others lie beyond
    // it, at the largest int, past what an int can hold, and below zero. The 24 digits are shown
    // cut to 20 and followed by dots.
    const Valor valores[] = {{"99", ""},
                             {" 099 ", ""},
                             {"100", "100"},
                             {"1000000", "1000000"},
                             {"2147483647", "2147483647"},
                             {"123456789012345678901234", "12345678901234567890..."},
                             {"-1", "-1"}};
    const QString pasta = local(QStringLiteral("unidades/C/TEF_DIAL/RESP"));
    for (const Dialeto& d : dialetos) {
        d.cliente->SetArqLOG(log);
        for (const Valor& v : valores) {
            SCOPED_TRACE(std::string(d.nome) + " " + v.texto);
            // The clock stands still at 10:00:00, so each refused file gets the same name. The
            // previous one is removed to keep the comparison with that single name exact.
            for (const QString& f : postosDeLado(pasta))
                QFile::remove(pasta + QLatin1Char('/') + f);
            gravarBytes(resp(), QByteArray("000-000 = CRT\r\n001-000 = 1\r\n") + d.campo + " = " + v.texto + "\r\n" +
                                    d.demais + "999-999 = 0\r\n");
            TVOZaTEFDResp* r = d.cliente->Resp();
            QString campo, erro;
            try {
                // The reader is called directly, so the other clients need no initialisation and
                // can all read the same file.
                d.cliente->LerArquivoResposta(*r, gp->ArqResp());
            } catch (const EVOZaTEFDForaDoLimite& e) {
                campo = e.Campo();
                erro = e.mensagem();
            }
            // An accepted count makes exactly 99 instalments, leaves the answer in its place and
            // sets nothing aside.
            if (!*v.mostrado) {
                EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
                EXPECT_EQ(r->QtdParcelas, 99);
                EXPECT_EQ(r->Parcelas()->Count(), 99);
                EXPECT_TRUE(QFile::exists(resp()));
                EXPECT_TRUE(postosDeLado(pasta).isEmpty());
                continue;
            }
            EXPECT_EQ(campo, QString::fromLatin1(d.campo));
            EXPECT_EQ(erro, QStringLiteral("Resposta do gerenciador recusada:\r\nCampo %1 (quantidade de parcelas) = %2, "
                                           "fora do limite de 0 a 99")
                                .arg(QLatin1String(d.campo), QLatin1String(v.mostrado)));
            // A refusal is all or nothing: no count, no instalment and no field of the content may
            // remain for later code to use.
            EXPECT_EQ(r->QtdParcelas, 0);
            EXPECT_EQ(r->Parcelas()->Count(), 0);
            EXPECT_EQ(r->Conteudo()->Count(), 0);
            EXPECT_FALSE(QFile::exists(resp()));
            EXPECT_EQ(postosDeLado(pasta), QStringList({QStringLiteral("IntPos.001.20261218-100000.invalido")}));
        }
    }
    const QString texto = QString::fromUtf8(lerBytes(log));
    // Five dialects with five refused values each.
    EXPECT_EQ(recusasNoLog(log), 25);
    EXPECT_TRUE(texto.contains(QStringLiteral("CliDTEF Arquivo recusado: \"C:\\TEF_DIAL\\RESP\\IntPos.001\" posto de lado "
                                              "como \"IntPos.001.20261218-100000.invalido\"\r\nResposta do gerenciador "
                                              "recusada:\r\nCampo 505-000")))
        << texto.toStdString();
}

// A leftover answer and a backup beyond their fields are read once: the start goes on, nothing is
// confirmed or undone from them, and the next start meets neither.
TEST_F(TrocaArquivos, RespostaEBackupAlemDoCampoNaoParamAsInicializacoes)
{
    const QString log = local(QStringLiteral("tef.log"));
    gp->SetArqLOG(log);
    iniciarFake();
    QDir().mkpath(local(QStringLiteral("TEF")));
    // Two files for the start-up to meet: an answer in the manager's folder, with the largest int
    // as its count, and a backup in TEF with a million. Both have a due date, without which no
    // instalments would be built.
    gravarBytes(resp(), "000-000 = CRT\r\n001-000 = 1\r\n009-000 = 0\r\n018-000 = 2147483647\r\n019-001 = 18012027\r\n"
                        "999-999 = 0\r\n");
    gravarBytes(local(QStringLiteral("TEF/VOZa_TEFDial_001.tef")),
                "000-000 = CRT\r\n001-000 = 2\r\n009-000 = 0\r\n018-000 = 1000000\r\n019-001 = 18012027\r\n"
                "899-001 = S\r\n999-999 = 0\r\n");
    tefd->Inicializar(TVOZaTEFDTipo::gpTefDial);
    EXPECT_TRUE(gp->Inicializado());
    // One refusal for the answer and one for the backup.
    EXPECT_EQ(recusasNoLog(log), 2);
    EXPECT_FALSE(QFile::exists(resp()));
    EXPECT_EQ(postosDeLado(local(QStringLiteral("unidades/C/TEF_DIAL/RESP"))).size(), 1);
    EXPECT_EQ(postosDeLado(local(QStringLiteral("TEF"))).size(), 1);
    // The new name ends in .invalido, outside the *.tef pattern, so the next start does not take
    // the file for a backup.
    EXPECT_TRUE(QDir(local(QStringLiteral("TEF"))).entryList({QStringLiteral("*.tef")}, QDir::Files).isEmpty());
    EXPECT_EQ(tefd->RespostasPendentes()->Count(), 0);
    EXPECT_TRUE(mensagens.isEmpty());
    // True while the requests are activity checks only, which means that no confirmation or
    // undoing was sent.
    const auto soAtividade = [this] {
        for (const QByteArray& r : requisicoes())
            if (!r.startsWith("000-000 = ATV\r\n"))
                return false;
        return true;
    };
    EXPECT_TRUE(soAtividade());

    tefd->DesInicializar(TVOZaTEFDTipo::gpTefDial);
    tefd->Inicializar(TVOZaTEFDTipo::gpTefDial);
    EXPECT_TRUE(gp->Inicializado());
    // Still 2: the second start met neither file again.
    EXPECT_EQ(recusasNoLog(log), 2);
    EXPECT_TRUE(soAtividade());
    EXPECT_TRUE(mensagens.isEmpty());
}

// The manager's own answer beyond the field fails the payment with the field's name: no pending card,
// no backup, the answer set aside. At the bound the payment goes with its instalments.
TEST_F(TrocaArquivos, PagamentoComParcelasAlemDoCampoNaoFicaPendente)
{
    // The same payment twice: first with 100 instalments, one too many, then with 99.
    iniciarFake(QStringLiteral("[CRT]\n018-000 = 100\n019-001 = 18012027\n[CRT]\n018-000 = 99\n019-001 = 18012027\n"));
    tefd->Inicializar(TVOZaTEFDTipo::gpTefDial);
    EXPECT_EQ(mensagemDe<EVOZaTEFDForaDoLimite>([&] { tefd->CRT(reais(1550), QStringLiteral("03")); }),
              QStringLiteral("Resposta do gerenciador recusada:\r\nCampo 018-000 (quantidade de parcelas) = 100, fora do "
                             "limite de 0 a 99"));
    EXPECT_EQ(tefd->RespostasPendentes()->Count(), 0);
    EXPECT_TRUE(QDir(local(QStringLiteral("TEF"))).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(QFile::exists(resp()));
    EXPECT_EQ(postosDeLado(local(QStringLiteral("unidades/C/TEF_DIAL/RESP"))).size(), 1);
    EXPECT_TRUE(gp->Resp()->Conteudo()->Count() == 0);

    // The failed payment must not block the client: the same call works with the next answer and
    // builds the 99 instalments, though the answer dates only the first.
    ASSERT_TRUE(tefd->CRT(reais(1550), QStringLiteral("03")));
    ASSERT_EQ(tefd->RespostasPendentes()->Count(), 1);
    EXPECT_EQ(tefd->RespostasPendentes()->Objects(0)->Parcelas()->Count(), 99);
}

// A link planted where the request, the status or the answer goes: nothing is written through it or
// read as an answer, and the operation fails saying so. At the start a leftover one is set aside.
TEST_F(TrocaArquivos, LinkNoLugarDeUmArquivoDeTrocaRecusado)
{
    iniciarFake(QStringLiteral("[ADM]\nsts = nenhum\n[ADM]\nresp = nenhuma\n"));
    tefd->Inicializar(TVOZaTEFDTipo::gpTefDial);
    const QString vitima = local(QStringLiteral("do_usuario.txt"));
    // A complete answer to an ADM, so that only the refusal of links, and not a broken format, can
    // make the operation fail.
    const QByteArray original = "000-000 = ADM\r\n001-000 = 1\r\n009-000 = 0\r\n999-999 = 0\r\n";
    const QString tmp = local(QStringLiteral("unidades/C/TEF_DIAL/REQ/IntPos.tmp"));
    // The place on disk where the link goes, and the manager's name of the file whose wait
    // triggers it. An empty plantarEm turns the planting off.
    QString plantarEm, plantarNaEsperaDe;
    const auto aguardar = tefd->OnAguardaResp;
    // Planted in the wait of the operation itself, once the fake took its request: not in the check
    // of the manager that opens it (whose acknowledgement a slow fake may not have written yet), and
    // not before the fake read the request, so that each request meets the answer scripted for it.
    tefd->OnAguardaResp = [&](const QString& arquivo, int segundos, bool& interromper) {
        // isSymLink looks at the link itself, so a link already in place is not planted a second
        // time.
        if (segundos >= 0 && arquivo == plantarNaEsperaDe && !plantarEm.isEmpty() && !QFileInfo(plantarEm).isSymLink() &&
            gp->Req()->Header() != QLatin1String("ATV") && !QFile::exists(req()))
            QFile::link(vitima, plantarEm);
        aguardar(arquivo, segundos, interromper);
    };
    // Each case names one file twice: by its place on disk, for planting and checking, and by the
    // manager's path, for the error message.
    const struct {
        const char* nome;
        QString local;
        QString doGerenciador;
        std::function<void()> acao;
    } casos[] = {
        {"requisição", tmp, gp->ArqTemp(),
         [&] {
             // In place of the temporary file the request began with.
             gp->IniciarRequisicao(QStringLiteral("ATV"));
             QFile::remove(tmp);
             // The request case plants its link here by itself, since the client never waits for
             // the temporary file and the handler above would not act.
             QFile::link(vitima, tmp);
             gp->FinalizarRequisicao();
         }},
        {"status", sts(), gp->ArqSTS(), [&] { tefd->ADM(); }},
        {"resposta", resp(), gp->ArqResp(), [&] { tefd->ADM(); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        gravarBytes(vitima, original);
        plantarEm = c.local;
        plantarNaEsperaDe = c.doGerenciador;
        const qsizetype antes = requisicoes().size();
        EXPECT_EQ(mensagemDe<EVOZaTEFDArquivoLink>(c.acao),
                  QStringLiteral("Link simbólico recusado no lugar do arquivo:\r\n") + c.doGerenciador);
        EXPECT_EQ(lerBytes(vitima), original);
        // Turned off before any further request, or the next wait could plant the link again.
        plantarEm.clear();
        // A read one is set aside; a link at the temporary name goes with the next request's clean-up.
        if (c.local == tmp) {
            // The refused request never reached the inbox. The activity check that follows
            // replaces the link at the temporary name without writing to the file behind it.
            EXPECT_EQ(requisicoes().size(), antes);
            gp->ATV();
            EXPECT_EQ(lerBytes(vitima), original);
        }
        EXPECT_FALSE(QFileInfo(c.local).isSymLink());
    }

    tefd->DesInicializar(TVOZaTEFDTipo::gpTefDial);
    // Clears the name so that the link can be created, as QFile::link does not replace an existing
    // file.
    QFile::remove(resp());
    ASSERT_TRUE(QFile::link(vitima, resp()));
    tefd->Inicializar(TVOZaTEFDTipo::gpTefDial);
    // At the start a link is no reason to fail: it is moved out of the way and the initialisation
    // goes on, with the user's file untouched.
    EXPECT_TRUE(gp->Inicializado());
    EXPECT_FALSE(QFileInfo(resp()).isSymLink());
    EXPECT_EQ(lerBytes(vitima), original);
}

}  // namespace
