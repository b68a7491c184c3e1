// The TicketCar client against its fake manager program: the sale request in its line order, the
// return's error shown and raised, the voucher lines without their quotes, the price update with
// "/A", and the program that is not there.
#include "ECFRoteirizado.h"
#include "FixtureTEF.h"

#include <VOZaTEFDTicketCar.h>

#include <QThread>

namespace {

using namespace tef_teste;
using plat::Decimal;

// Reads the amount from text, so it is exact with any number of decimals: "4.199" has three, which
// a count of hundredths could not hold.
Decimal emDecimal(const char* texto)
{
    return Decimal::deTexto(QString::fromLatin1(texto));
}

// Sets up a folder where a script stands in as tcs.exe. A test writes the script's replies with
// roteiro, runs an operation through tefd, and then reads back the request and the arguments that
// the script recorded.
class TicketCar : public FixtureTEF {
protected:
    void SetUp() override
    {
        FixtureTEF::SetUp();
        pasta = local(QStringLiteral("unidades/C/TCS"));
        QDir().mkpath(pasta + QStringLiteral("/TX"));
        QDir().mkpath(pasta + QStringLiteral("/RX"));
        ASSERT_TRUE(QFile::copy(CaminhoTeste("/dados/ticketcar_falso.sh"), pasta + QStringLiteral("/tcs.exe")));
        // Execute permission is set here, so starting the program does not depend on the mode of
        // the source file.
        QFile::setPermissions(pasta + QStringLiteral("/tcs.exe"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A started program inherits the environment, so the script can find its folder this way.
        // The variable belongs to the whole test process, which is why TearDown removes it.
        qputenv("KESTRUNOVA_TICKETCAR_PASTA", QFile::encodeName(pasta));
        // The program runs apart: the waits pass in real time until its return is there.
        tefd->OnAguardaResp = [this](const QString&, int segundos, bool& interromper) {
            // Calls with negative seconds are not counted. The 3001st counted one interrupts the
            // wait, so a program that never replies fails the test instead of hanging it. The
            // counter is not reset between operations of the same test.
            if (segundos >= 0 && ++passagens > 3000)
                interromper = true;
        };
        host.ligar(*tefd);
        host.estado = QLatin1Char('V');
        host.subTotal = emDecimal("100.00");
        ticket = tefd->TEFTicketCar();
        tefd->SetGPAtual(TVOZaTEFDTipo::gpTicketCar);
        tefd->Inicializar(TVOZaTEFDTipo::gpTicketCar);
        // These two reach the sale request as 502-000 = 3 and 505-000 = 12.
        ticket->SetNumCaixa(3);
        ticket->SetNumLoja(12);
        // The client asks for the sale's data through this event, and the handler answers by
        // writing to its reference parameters. The values are fixed so that the request can be
        // compared line by line.
        ticket->OnObtemDadosVenda = [](int& gnf, int& coo, int& cnf, int& produto, int& prodServ, int& iss,
                                       int& totalizador, QString& codTCS, QString& descricao, Decimal& quant,
                                       Decimal& desconto, Decimal& unitario) {
            gnf = 7;
            coo = 1234;
            cnf = 0;
            produto = 55;
            prodServ = 1;
            iss = 0;
            totalizador = 2;
            codTCS = QStringLiteral("GC");
            descricao = QStringLiteral("GASOLINA COMUM");
            quant = emDecimal("2.5");
            desconto = emDecimal("0.10");
            unitario = emDecimal("4.199");
        };
    }

    void TearDown() override
    {
        qunsetenv("KESTRUNOVA_TICKETCAR_PASTA");
        FixtureTEF::TearDown();
    }

    // Prepares the next run of the program: ret is its return file and resposta its answer. An
    // empty answer removes the earlier script file, so a reply from a previous call in the same
    // test cannot be used again.
    void roteiro(const QByteArray& ret, const QByteArray& resposta)
    {
        gravarBytes(pasta + QStringLiteral("/roteiro.ret"), ret);
        if (resposta.isEmpty())
            QFile::remove(pasta + QStringLiteral("/roteiro.001"));
        else
            gravarBytes(pasta + QStringLiteral("/roteiro.001"), resposta);
    }

    // Gives the lines of the request at position i, counted from 0. A block enters the list when
    // its "----" line is read, so lines after the last mark are not returned, and a position
    // beyond the end gives an empty list.
    QStringList requisicao(int i) const
    {
        QStringList atual;
        QList<QStringList> lista;
        for (const QByteArray& b : lerBytes(pasta + QStringLiteral("/requisicoes.txt")).split('\n')) {
            if (b == "----") {
                lista << atual;
                atual.clear();
            } else if (!b.isEmpty()) {
                // The file is split at line feeds, so the carriage return left at the end of a
                // line is cut off before comparing.
                atual << QString::fromLatin1(b.endsWith('\r') ? b.chopped(1) : b);
            }
        }
        return lista.value(i);
    }

    QString pasta;
    ECFRoteirizado host;
    // Points to the client held by tefd and is set in SetUp; the fixture does not own it.
    TVOZaTEFDTicketCar* ticket = nullptr;
    int passagens = 0;
};

TEST_F(TicketCar, VendaEnviaOsDadosNaOrdemEGuardaOComprovante)
{
    roteiro("517-000 = 0\r\n", "514-000 = 2\r\n515-001 = \"TICKETCAR FROTA\"\r\n515-002 = \"VALOR 10,40\"\r\n");
    ASSERT_TRUE(tefd->CRT(emDecimal("10.40"), QStringLiteral("02")));
    const QStringList req = requisicao(0);
    const QString segundos = QString::number(10 * 3600);
    EXPECT_EQ(req, QStringList({QStringLiteral("500-000 = CRT"), QStringLiteral("501-000 = ") + segundos,
                                QStringLiteral("502-000 = 3"), QStringLiteral("503-000 = 7"),
                                QStringLiteral("504-000 = 1234"), QStringLiteral("505-000 = 12"),
                                QStringLiteral("506-000 = GC"), QStringLiteral("507-000 = 250"),
                                QStringLiteral("508-000 = 10"), QStringLiteral("509-000 = 55"),
                                QStringLiteral("509-001 = GASOLINA COMUM"), QStringLiteral("510-000 = 1040"),
                                QStringLiteral("518-000 = 1"), QStringLiteral("519-000 = 4199"),
                                QStringLiteral("520-000 = 0"), QStringLiteral("521-000 = 0"),
                                QStringLiteral("522-000 = 2"), QStringLiteral("999-999 = 0")}));
    // A sale starts the program with no argument, so just the line end is recorded.
    EXPECT_EQ(lerBytes(pasta + QStringLiteral("/argumentos.txt")), QByteArray("\n"));
    // The request, return and answer files must all be gone after a sale, or the next exchange
    // could take an old one for its own.
    EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("/TX/INTTCS.001")));
    EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("/RX/INTTCS.RET")));
    EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("/RX/INTTCS.001")));

    ASSERT_EQ(tefd->RespostasPendentes()->Count(), 1);
    TVOZaTEFDResp* r = tefd->RespostasPendentes()->Objects(0);
    EXPECT_EQ(r->ImagemComprovante1aVia(), QStringList({QStringLiteral("TICKETCAR FROTA"), QStringLiteral("VALOR 10,40")}));
    // The scripted answer has neither this number nor an amount, so both are filled in by the
    // client; the amount is the one passed to CRT.
    EXPECT_EQ(r->NSU, QStringLiteral("100000"));
    EXPECT_EQ(r->ValorTotal, emDecimal("10.40"));
    EXPECT_EQ(r->TipoGP, TVOZaTEFDTipo::gpTicketCar);
    EXPECT_TRUE(r->TextoEspecialOperador.isEmpty());
    // One backup stays on disk while the response is pending.
    EXPECT_EQ(QDir(local(QStringLiteral("TEF"))).entryList({QStringLiteral("VOZa_TicketCar_*.tef")}).size(), 1);
}

TEST_F(TicketCar, ErroDoRetornoMostradoELevantado)
{
    roteiro("517-000 = 3\r\n517-001 = CARTAO BLOQUEADO\r\n", "514-000 = 1\r\n515-001 = \"X\"\r\n");
    // The manager's text reaches the operator as a message, while the exception itself carries an
    // empty text; a handler that showed the exception's message would show nothing.
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { tefd->CRT(emDecimal("10.40"), QStringLiteral("02")); }), QString());
    EXPECT_EQ(textosMensagens(), QStringList({QStringLiteral("CARTAO BLOQUEADO")}));
    EXPECT_EQ(tefd->RespostasPendentes()->Count(), 0);
    EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("/RX/INTTCS.RET")));
    EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("/TX/INTTCS.001")));

    // No answer file after a clean return: the exchange fails too.
    mensagens.clear();
    // Removes any answer left by the first exchange, which would otherwise stand in for the one
    // withheld now.
    QFile::remove(pasta + QStringLiteral("/RX/INTTCS.001"));
    roteiro("517-000 = 0\r\n", QByteArray());
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { tefd->CRT(emDecimal("10.40"), QStringLiteral("02")); }), QString());
    EXPECT_TRUE(mensagens.isEmpty());
}

// The voucher's line count is taken up to the lines the answer holds: at that bound the voucher has
// as many lines; beyond it the sale fails naming the field, nothing is pending or backed up, and the
// answer is set aside in its folder.
TEST_F(TicketCar, LinhasDoComprovanteAlemDaRespostaRecusadas)
{
    // The answer has three lines, the 514 one and two 515 ones, so 3 is the highest count taken.
    // Just two of them hold voucher text, hence the empty third line in the accepted case. The
    // last two rows try the largest 32-bit integer and a negative count.
    const struct {
        const char* contagem;
        bool aceita;
    } casos[] = {{"3", true}, {"4", false}, {"2147483647", false}, {"-1", false}};
    const QString rx = pasta + QStringLiteral("/RX");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.contagem);
        // The accepted case leaves a pending response and a backup, and each refused one an
        // .invalido file. Without this clean-up the counts checked for the next case would include
        // them.
        tefd->RespostasPendentes()->Clear();
        for (const QString& f : QDir(rx).entryList({QStringLiteral("*.invalido")}, QDir::Files))
            QFile::remove(rx + QLatin1Char('/') + f);
        for (const QString& f : QDir(local(QStringLiteral("TEF"))).entryList(QDir::Files))
            QFile::remove(local(QStringLiteral("TEF/")) + f);
        roteiro("517-000 = 0\r\n",
                QByteArray("514-000 = ") + c.contagem + "\r\n515-001 = \"TICKETCAR FROTA\"\r\n515-002 = \"VALOR\"\r\n");
        if (c.aceita) {
            ASSERT_TRUE(tefd->CRT(emDecimal("10.40"), QStringLiteral("02")));
            ASSERT_EQ(tefd->RespostasPendentes()->Count(), 1);
            EXPECT_EQ(tefd->RespostasPendentes()->Objects(0)->ImagemComprovante1aVia(),
                      QStringList({QStringLiteral("TICKETCAR FROTA"), QStringLiteral("VALOR"), QString()}));
            continue;
        }
        // The message repeats the count as it was sent, so -1 appears with its sign, next to the
        // limit of 0 to 3.
        EXPECT_EQ(mensagemDe<EVOZaTEFDForaDoLimite>([&] { tefd->CRT(emDecimal("10.40"), QStringLiteral("02")); }),
                  QStringLiteral("Resposta do gerenciador recusada:\r\nCampo 514-000 (quantidade de linhas do "
                                 "comprovante) = %1, fora do limite de 0 a 3")
                      .arg(QLatin1String(c.contagem)));
        EXPECT_EQ(tefd->RespostasPendentes()->Count(), 0);
        EXPECT_TRUE(QDir(local(QStringLiteral("TEF"))).entryList(QDir::Files).isEmpty());
        EXPECT_EQ(QDir(rx).entryList({QStringLiteral("INTTCS.001.*.invalido")}, QDir::Files).size(), 1);
        EXPECT_FALSE(QFile::exists(rx + QStringLiteral("/INTTCS.001")));
        EXPECT_FALSE(QFile::exists(rx + QStringLiteral("/INTTCS.RET")));
        // The refusal must also end the waiting state, or the component would still look busy when
        // the next case starts.
        EXPECT_FALSE(tefd->AguardandoResposta());
    }
}

TEST_F(TicketCar, AtualizacaoDePrecosEnviaAListaComBarraA)
{
    // With no handler the update stops with an error naming the event. The flag set here stays on:
    // the later ADM call sends the price list without setting it again.
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] {
                  ticket->SetAtualizaPrecos(true);
                  tefd->ADM(TVOZaTEFDTipo::gpTicketCar);
              }),
              QStringLiteral("Evento \"OnObtemListaProdutos\" não programado"));
    const QStringList lista = {QStringLiteral("500-000 = ATU"), QStringLiteral("600-001 = GC;4199"),
                               QStringLiteral("999-999 = 0")};
    // The handler captures the list by reference, so the list must live as long as the handler can
    // be called.
    ticket->OnObtemListaProdutos = [&](QStringList& l) { l = lista; };
    host.estado = QLatin1Char('L');
    roteiro("517-000 = 0\r\n", "514-000 = 1\r\n515-001 = \"PRECOS ATUALIZADOS\"\r\n");
    EXPECT_TRUE(tefd->ADM(TVOZaTEFDTipo::gpTicketCar));
    // The list is sent just as the handler gave it: the client adds no header or trailer, so the
    // handler must supply both.
    EXPECT_EQ(requisicao(0), lista);
    EXPECT_EQ(lerBytes(pasta + QStringLiteral("/argumentos.txt")), QByteArray("/A\n"));
    // The voucher is printed once, between the opening and the closing of the report.
    EXPECT_EQ(host.chamadas, QStringList({QStringLiteral("opeAbreGerencial"),
                                          QStringLiteral("ImprimeVia trGerencial 1 PRECOS ATUALIZADOS"),
                                          QStringLiteral("opeFechaGerencial")}));
    // No operator text, no lock, and the voucher's backup is gone.
    EXPECT_TRUE(mensagens.isEmpty());
    EXPECT_TRUE(QDir(local(QStringLiteral("TEF"))).entryList({QStringLiteral("VOZa_TicketCar_*.tef")}).isEmpty());
}

TEST_F(TicketCar, ProgramaAusenteEEventosObrigatorios)
{
    // The fixture's tcs.exe is still in the folder, so the failure comes from the name set here.
    // The error shows the path as it was set, not the local folder it maps to.
    ticket->SetGPExeName(QStringLiteral("C:\\TCS\\naoexiste.exe"));
    roteiro("517-000 = 0\r\n", QByteArray());
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { tefd->CRT(emDecimal("10.40"), QStringLiteral("02")); }),
              QStringLiteral("Programa do gerenciador não encontrado: C:\\TCS\\naoexiste.exe"));
    // A failed start leaves no request behind for a later run to pick up, and the component is not
    // left waiting.
    EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("/TX/INTTCS.001")));
    EXPECT_FALSE(tefd->AguardandoResposta());
    // The program is still missing, yet the error now names the event: the handler is checked
    // before the program is looked for.
    ticket->OnObtemDadosVenda = nullptr;
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { tefd->CRT(emDecimal("10.40"), QStringLiteral("02")); }),
              QStringLiteral("Evento \"OnObtemDadosVenda\" não programado"));
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { ticket->AtivarGP(); }),
              QStringLiteral("TicketCar não pode ser ativado localmente"));
}

// Needs no fixture: the content is written straight into a record and converted, with no program
// or files involved.
TEST(TicketCarFormato, MapeamentoSemParcelasNemTextoDoOperador)
{
    TVOZaTEFDRespTicketCar r;
    // This dialect gives the numbers its own meaning: 505 does not set the instalment count and
    // the 899-130 text is not taken as operator text, so both fields stay empty even though the
    // lines are present.
    r.Conteudo()->GravaInformacao(505, 0, QStringLiteral("2"));
    r.Conteudo()->GravaInformacao(899, 130, QStringLiteral("IMPRIMINDO..."));
    r.Conteudo()->GravaInformacao(501, 0, QStringLiteral("0"));
    r.ConteudoToProperty();
    EXPECT_EQ(r.QtdParcelas, 0);
    EXPECT_EQ(r.Parcelas()->Count(), 0);
    EXPECT_TRUE(r.TextoEspecialOperador.isEmpty());
    EXPECT_EQ(r.TipoPessoa, QLatin1Char('J'));
}

}  // namespace
