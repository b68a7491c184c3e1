// The NCR link: the packet byte for byte, the reply split into its fields, the error texts, the
// synchronisation and activation, the acknowledge phase (ACK, NAK, DC1, silence, another byte) and
// the reply phase (ENQ after 100 ms, DC1, refusals, silence, replies cut short, garbled or padded),
// on the emulated printer over a real pseudo-terminal. Packets and replies are written by hand from
// the protocol's tables. Silence is real time on the line with a TimeOut of 1 second; the driver's
// pauses of a second pass at once on the test clock.
#include "BancadaNCR.h"

#include <QRandomGenerator>

#include <functional>
#include <set>

namespace tst_ncr_protocolo {

using ecfteste::FalhaECF;
using ecfteste::s;
using ecfteste::FalhaNCR;
using ecfteste::falhaDe;
using namespace ncrteste;

// What falhaDe gives when the call throws nothing; comparing with it shows the unexpected error in
// the test output.
const FalhaECF nenhuma{};

// --- the packet --------------------------------------------------------------------------------------

TEST(PacoteNCR, ByteAByte)
{
    // Setting the command is what advances the sequence, so 1 becomes 2 before the packet is
    // built. The check byte is the sum of what follows the leading 01: 02 + 0C + 00 = 0E.
    TVOZaECFNCRComando c;
    c.SetSeq(1);
    c.SetComando("12");
    EXPECT_EQ(c.Seq(), 2);
    EXPECT_BYTES(c.PacoteEnvio(), hex("01 02 0C 00 0E"));

    // Each parameter ended by "\"; an empty one too. 220 is 0xDC.
    c.SetComando("220");
    c.AddParam("02");
    c.AddParam("");
    // The length is 4: "02" with its "\" makes three bytes and the empty parameter is a lone "\".
    // The sum from the sequence on is 509, and its low byte, FD, closes the packet.
    EXPECT_BYTES(c.PacoteEnvio(), hex("01 03 DC 04 30 32 5C 5C") + char((3 + 0xDC + 4 + 0x30 + 0x32 + 0x5C + 0x5C) & 0xFF));

    // A new command clears the parameters and the time-out.
    c.SetTimeOut(9);
    c.SetComando("21");
    EXPECT_TRUE(c.Params().isEmpty());
    EXPECT_EQ(c.TimeOut(), 0);

    // 254, 255, then 1: the advance never gives 0.
    c.SetSeq(253);
    // The counter is one byte wide, and after 255 it skips to 1.
    const int esperadas[] = {254, 255, 1, 2};
    for (const int s : esperadas) {
        // No packet is built in this loop: SetComando alone moves the sequence, so building or
        // resending a packet can keep the number it has.
        c.SetComando("7");
        EXPECT_EQ(c.Seq(), s);
    }
}

TEST(PacoteNCR, TextosSemBarraNemControleEBlocoLimitado)
{
    TVOZaECFNCRComando c;
    c.SetComando("30");
    c.AddParam("COPO 1\\2 L\tX");
    // A "\" left in the text would end the parameter early and turn one into two, so it becomes
    // "/". The tab becomes a blank.
    EXPECT_EQ(c.Params().value(0), QByteArray("COPO 1/2 L X"));
    EXPECT_EQ(bloco(c.PacoteEnvio()), QByteArray("COPO 1/2 L X\\"));

    // 254 bytes and the "\" fill the length byte; one more does not fit.
    c.SetComando("30");
    c.AddParam(QByteArray(254, 'A'));
    // The length is a single byte: 254 + 1 = 255 is the most it can hold, and 255 + 1 would wrap
    // to 0.
    EXPECT_EQ(quint8(c.PacoteEnvio().at(3)), 255);
    c.SetComando("30");
    c.AddParam(QByteArray(255, 'A'));
    // The limit is checked when the packet is built. AddParam has already taken the 255 bytes
    // without an error.
    EXPECT_EQ(falhaDe([&] { c.PacoteEnvio(); }),
              (FalhaECF{QStringLiteral("EVOZaECFCMDInvalido"), QStringLiteral("Parâmetros do comando excedem 255 bytes")}));
}

// --- the reply ---------------------------------------------------------------------------------------

QByteArray respostaDe(quint8 seq, quint8 cmd, const QByteArray& dados)
{
    // Builds a well-formed reply, so that the cases below differ in their data alone.
    QByteArray r;
    r += char(seq);
    r += char(cmd);
    // The reply's length takes two bytes, low byte first, where the packet sent has just one.
    // Thirteen bytes of data go as 0D 00.
    r += char(dados.size() & 0xFF);
    r += char(dados.size() >> 8);
    r += dados;
    // The sum covers sequence, command, length and data. The leading 01 is put in front afterwards
    // and stays out of it.
    unsigned s = 0;
    for (const char c : r)
        s += quint8(c);
    return '\x01' + r + char(s & 0xFF);
}

TEST(RespostaNCR, CamposPelaTabela)
{
    // The fields have no separators on the wire; their widths come from a table by command. For 12
    // the widths are 6, 6 and 1, so 2012261011120 splits into 201226, 101112 and 0.
    const struct {
        quint8 cmd;
        QByteArray dados;
        QList<QByteArray> campos;
    } casos[] = {
        {12, "2012261011120", {"201226", "101112", "0"}},
        {64, "0404000000", {"04", "04", "0000", "0", "0"}},
        {187, "000010010000000480000", {"000", "0", "1", "0", "0", "1", "0", "0", "0", "000", "0", "48", "0000"}},
        {225, "01" "01" "2" "02" "000000000000001000", {"01", "01", "2", "02", "000000000000001000"}},
        // Short: the missing fields are empty, the cut one shorter; extra data is left out.
        {64, "041", {"04", "1", "", "", ""}},
        {7, "0011234", {"001"}},
        // A code outside the table has no fields.
        {30, "XYZ", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(int(c.cmd));
        TVOZaECFNCRResposta r;
        r.SetResposta(respostaDe(5, c.cmd, c.dados));
        EXPECT_EQ(r.Seq(), 5);
        EXPECT_EQ(r.Params(), c.campos);
        // Asking for the field after the last one gives an empty text, so callers need no check of
        // their own on the number of fields.
        EXPECT_EQ(r.Campo(int(c.campos.size())), QByteArray());
    }
    TVOZaECFNCRResposta r;
    // A refusal starts with 18 instead of 01 and ends in two bytes, group and code, with no check
    // byte. Here 0C 0F is group 12, code 15.
    r.SetResposta(hex("18 00 00 0C 0F"));
    EXPECT_BYTES(r.Retorno(), hex("0C 0F"));
    EXPECT_EQ(r.DescRetorno(), QStringLiteral("O comando enviado não pode ser executado pois o ECF está em repouso."));
    // An empty reply clears the object. Otherwise the refusal above would still be read as the
    // result of the next command.
    r.SetResposta({});
    EXPECT_TRUE(r.Retorno().isEmpty());
    EXPECT_TRUE(r.Params().isEmpty());
}

TEST(RespostaNCR, InvalidasRecusadas)
{
    TVOZaECFNCRResposta r;
    // The check byte is right here, 01 + 0C = 0D, so the first byte is the one reason for the
    // refusal.
    EXPECT_EQ(falhaDe([&] { r.SetResposta(hex("02 01 0C 00 00 0D")); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"),
                        QStringLiteral("Resposta inválida. Não inicia com SOH (01) ou CAN (24) ")}));
    // The sum from the sequence on is 9C and the packet ends in 00, while everything else is well
    // formed.
    const QByteArray errada = hex("01 01 07 03 00 30 30 31 00");
    const FalhaECF f = falhaDe([&] { r.SetResposta(errada); });
    EXPECT_EQ(f.classe, QStringLiteral("EVOZaECFErro"));
    // The bytes readable, so the NUL of the length does not cut the message short.
    EXPECT_TRUE(f.mensagem.contains(QStringLiteral(" | ")));
    EXPECT_TRUE(f.mensagem.endsWith(QStringLiteral("Resposta inválida. CheckSum da Resposta não está correto.")))
        << s(f.mensagem);
    EXPECT_FALSE(f.mensagem.contains(QChar(0)));
}

// --- the error texts ---------------------------------------------------------------------------------

TEST(DescRetornoNCR, TodasAsChavesDaTabela)
{
    // Every key of the printer's table, by group: ranges of codes as the table lists them.
    const std::vector<std::pair<int, std::vector<std::pair<int, int>>>> chaves = {
        {7, {{1, 7}, {9, 12}}},
        {8, {{1, 1}}},
        {9, {{0, 3}, {253, 255}}},
        {10, {{0, 1}, {3, 3}}},
        {11, {{0, 8}, {16, 16}, {32, 32}, {48, 51}, {53, 53}, {64, 69}, {80, 80}, {157, 159}, {179, 184}, {186, 191},
              {204, 207}, {222, 222}, {238, 238}, {246, 249}, {251, 255}}},
        {12, {{4, 4}, {7, 7}, {9, 9}, {13, 15}, {227, 231}, {233, 235}, {238, 240}, {243, 243}, {245, 255}}},
        {13, {{0, 11}}},
        {16, {{0, 5}, {8, 10}}},
        {17, {{0, 4}, {6, 8}, {10, 11}, {13, 21}}},
        {18, {{0, 3}, {5, 13}, {17, 27}}},
        {19, {{1, 1}}},
        {20, {{4, 4}, {7, 7}, {9, 9}, {13, 14}, {255, 255}}},
        {21, {{18, 21}, {27, 31}, {34, 37}, {39, 44}, {47, 47}, {64, 65}, {80, 82}, {95, 98}, {111, 111}, {131, 133},
              {136, 138}, {144, 146}, {161, 164}}},
        {22, {{0, 1}, {3, 9}}},
        {23, {{0, 2}, {17, 17}, {33, 33}}},
        {24, {{1, 1}, {3, 3}, {8, 9}, {17, 18}, {64, 67}, {70, 70}, {86, 88}, {160, 160}, {181, 181}}},
        {25, {{145, 146}, {149, 156}}},
        {26, {{1, 2}, {16, 29}, {31, 35}}},
        {27, {{1, 1}}},
        {29, {{1, 5}}},
        {31, {{1, 18}}},
        {32, {{1, 1}}},
    };
    TVOZaECFNCRResposta r;
    const auto texto = [&r](int grupo, int codigo) {
        // The length 3 is given because the literal holds zero bytes and would otherwise end after
        // its first byte.
        r.SetResposta(QByteArray("\x18\x00\x00", 3) + char(grupo) + char(codigo));
        return r.DescRetorno();
    };
    int linhas = 0;
    for (const auto& [grupo, faixas] : chaves) {
        // The ranges are opened into single codes, so that gaps inside a group are checked as
        // well.
        std::set<int> codigos;
        for (const auto& [de, ate] : faixas)
            for (int c = de; c <= ate; ++c)
                codigos.insert(c);
        // Going through the 256 codes finds a missing text and also a text where the table has
        // none.
        for (int c = 0; c < 256; ++c) {
            SCOPED_TRACE(QStringLiteral("%1/%2").arg(grupo).arg(c).toStdString());
            EXPECT_EQ(texto(grupo, c).isEmpty(), !codigos.count(c));
        }
        linhas += int(codigos.size());
    }
    // With one row for each of the groups 1 to 6.
    EXPECT_EQ(linhas + 6, 310);

    // Groups 1 to 6 give the same text whatever the code, as 3/0 and 3/200 show. From 7 on the
    // code picks the text.
    const struct {
        int grupo, codigo;
        const char* texto;
    } citados[] = {
        {1, 0, "Tamanho do parâmetro menor que o mínimo permitido."},
        {3, 0, "Conteúdo do parâmetro inválido."},
        {3, 200, "Conteúdo do parâmetro inválido."},
        {6, 9, "Caractere inválido no parâmetro."},
        {7, 4, "Foi recebido um caractere de controle diferente de ACK, WAK e NAK como resposta a um pacote de comando enviado."},
        {9, 253, "Já passam de 2:00 hs da manhã do dia seguinte ao dia do movimento corrente. O início de um novo Cupom "
                 "Fiscal, Comprovante Não Fiscal e Relatório Gerencial somente será permitido após a abertura de uma nova "
                 "data de movimento."},
        {11, 254, "O comando enviado somente pode ser submetido ao ECF em Modo de Intervenção Técnica."},
        {12, 15, "O comando enviado não pode ser executado pois o ECF está em repouso."},
        {13, 5, "Comando não pode ser executado em documentos ainda não totalmente pagos."},
        {16, 9, "A alteração do horário de verão somente é permitida imediatamente após a Redução Z."},
        {18, 27, "O valor total do registro deve ser igual ao produto da quantidade pelo preço unitário."},
        {21, 131, "Tampa aberta."},
        {23, 2, "ECF encontra-se em erro fatal."},
    };
    for (const auto& c : citados)
        EXPECT_EQ(texto(c.grupo, c.codigo), QString::fromUtf8(c.texto)) << c.grupo << "/" << c.codigo;
    // Groups without an entry must give an empty text and not that of a neighbouring group.
    for (int grupo : {0, 14, 15, 28, 30, 33, 255})
        EXPECT_TRUE(texto(grupo, 1).isEmpty()) << grupo;
}

// --- synchronisation and activation ------------------------------------------------------------------

TEST(AtivacaoNCR, SincronizaESondaAImpressora)
{
    // The first activation synchronises with a single byte, 16, and then sends 63 and 187 with the
    // sequences 1 and 2. The columns and units checked below are what the printer told the driver
    // in this exchange.
    BancadaNCR b;
    b.emu.identidade.colunas = 40;
    b.emu.identidade.cheque = true;
    b.ecf.Ativar();
    // The printer's last sequence was 0: the first command goes with 1.
    EXPECT_BYTES(b.emu.recebido().left(1), hex("16"));
    EXPECT_EQ(b.emu.pacotes(), (QList<QByteArray>{hex("01 01 3F 00 40"), hex("01 02 BB 00 BD")}));
    EXPECT_EQ(b.ecf.Colunas(), 40);
    EXPECT_TRUE(b.ecf.ImprimeCheque());
    EXPECT_FALSE(b.ecf.LeituraCMC7Disponivel());
    EXPECT_TRUE(b.perguntas.empty());

    // Activated again, the sequence runs on from the printer's.
    b.ecf.Desativar();
    // The printer now differs from what the driver learned before, so the 48 at the end shows that
    // the activation asks again and does not keep the 40.
    b.emu.identidade.colunas = 48;
    b.emu.limparPacotes();
    // One busy answer to the SYN: the driver waits a second and sends another without asking the
    // operator.
    b.emu.tempestadeDC1(1);
    b.ecf.Ativar();
    EXPECT_EQ(b.emu.syns(), 2);
    EXPECT_EQ(b.relogio.quantas(1000), 1);
    // The printer's last sequence was 2, so the first packet goes with 3 and not with 1 again.
    EXPECT_EQ(b.emu.pacotes().value(0), hex("01 03 3F 00 42"));
    EXPECT_EQ(b.ecf.Colunas(), 48);
}

TEST(AtivacaoNCR, FalhasDoSincronismoEDaSonda)
{
    // The three printer failures below end in this same error. What tells them apart is whether
    // the operator was asked and what had been sent.
    const FalhaECF naoInicializada{QStringLiteral("EVOZaECFNaoInicializado"),
                                   QStringLiteral("Erro inicializando a impressora NCR 7167/7197")};
    {
        // Technical intervention.
        BancadaNCR b;
        b.emu.identidade.intervencao = true;
        EXPECT_EQ(falhaDe([&] { b.ecf.Ativar(); }), naoInicializada);
        EXPECT_FALSE(b.ecf.Ativo());
        // A failed activation must also close the port it opened, or the next attempt would find
        // it in use.
        EXPECT_FALSE(b.dono.device()->Ativo());
    }
    const struct {
        const char* caso;
        std::function<void(ecfteste::EmuladorNCR&)> preparar;
    } casos[] = {
        {"outro byte", [](ecfteste::EmuladorNCR& e) { e.respostaSYN("A"); }},
        // Busy for ever: bounded by the time-out.
        {"ocupado", [](ecfteste::EmuladorNCR& e) { e.tempestadeDC1(-1); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        BancadaNCR b;
        c.preparar(b.emu);
        EXPECT_EQ(falhaDe([&] { b.ecf.Ativar(); }), naoInicializada);
        // One question, and the bench answers no, so the activation gives up instead of trying
        // again.
        ASSERT_EQ(b.perguntas.size(), 1u);
        EXPECT_EQ(b.perguntas[0].situacao, QStringLiteral("Sincronismo"));
        EXPECT_EQ(b.perguntas[0].mensagem, QStringLiteral("Impressora NCR 7167/7197 não responde ") + dica());
        EXPECT_LE(b.emu.syns(), 3);
        // No command goes out before the synchronisation succeeds, because the sequence to use is
        // not known until then.
        EXPECT_TRUE(b.emu.pacotes().isEmpty());
        EXPECT_FALSE(b.ecf.Ativo());
    }
    {
        // A port that is no serial line: refused before anything is opened.
        ecfteste::DonoECFTeste dono(QStringLiteral("TCP:127.0.0.1:9100"));
        // The driver stands on an owner of its own here, since the port's name has to be wrong
        // before the activation.
        TVOZaECFNCR ecf(&dono);
        EXPECT_EQ(falhaDe([&] { ecf.Ativar(); }),
                  (FalhaECF{QStringLiteral("EVOZaECFErro"),
                            QStringLiteral("A impressora: NCR 7167/7197 requer\r\nPorta Serial:  (COM1, COM2, COM3, ...)")}));
        EXPECT_FALSE(dono.device()->Ativo());
    }
}

// --- the acknowledge phase ---------------------------------------------------------------------------

class ProtocoloNCR : public ::testing::Test {
protected:
    // The activation uses the sequences 1 and 2, so the first command of each test goes with 3.
    void SetUp() override { b.ativar(); }
    // After a failure: nothing left pending, and the next command answered.
    void linhaAindaServe()
    {
        // A failed command must not leave the driver waiting, or the next one could not be sent.
        EXPECT_FALSE(b.ecf.AguardandoResposta());
        b.emu.limparPacotes();
        // The inner check runs inside falhaDe, so a thrown error shows as a failed comparison and
        // does not end the test.
        EXPECT_EQ(falhaDe([&] { EXPECT_EQ(b.ecf.GetNumECF(), QStringLiteral("001")); }), nenhuma);
        // Exactly one 7 was run, so nothing of the failed command was sent late.
        EXPECT_EQ(b.emu.executados(), QList<quint8>{7});
    }
    BancadaNCR b;
};

TEST_F(ProtocoloNCR, RespostasAoPacote)
{
    // The byte in the message is decimal: 0x41 appears as 65. The last case is 22, one above the
    // NAK's 21, to show that a neighbouring value is not taken for it.
    const struct {
        FalhaNCR falha;
        const char* mensagem;
    } casos[] = {
        {FalhaNCR::nak(), "Impressora NCR 7167/7197 não reconheceu o Comando\r\n (NAK)"},
        {FalhaNCR::outroByte(0x41), "Erro. Resposta da Impressora NCR 7167/7197 inválida\r\n (ACK = 65)"},
        {FalhaNCR::outroByte(0x15 + 1), "Erro. Resposta da Impressora NCR 7167/7197 inválida\r\n (ACK = 22)"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensagem);
        b.perguntas.clear();
        b.emu.limparPacotes();
        b.emu.falharPacote(7, c.falha);
        EXPECT_EQ(falhaDe([&] { b.ecf.GetNumECF(); }), semResposta(QString::fromUtf8(c.mensagem)));
        ASSERT_EQ(b.perguntas.size(), 1u);
        EXPECT_EQ(b.perguntas[0].situacao, QStringLiteral("LerACK"));
        // The hint goes into the question to the operator and not into the error thrown
        // afterwards.
        EXPECT_EQ(b.perguntas[0].mensagem, QString::fromUtf8(c.mensagem) + dica());
        // Without an ACK the printer has not taken the command, so nothing may have been run.
        EXPECT_TRUE(b.emu.executados().isEmpty());
        linhaAindaServe();
    }

    // Retried on consent: the same packet, same sequence.
    b.emu.limparPacotes();
    b.emu.falharPacote(7, FalhaNCR::nak());
    // The bench agrees to one retry. The packet goes again as it was, without a new SetComando
    // that would advance the sequence.
    b.retentar = 1;
    EXPECT_EQ(b.ecf.GetNumECF(), QStringLiteral("001"));
    ASSERT_EQ(b.emu.pacotes().size(), 2);
    EXPECT_EQ(b.emu.pacotes()[0], b.emu.pacotes()[1]);
}

TEST_F(ProtocoloNCR, OcupadoReenviaOMesmoPacoteDepoisDeUmSegundo)
{
    // Two busy answers fit in a time-out of 3 seconds.
    b.ecf.SetTimeOut(3);
    // The last two arguments mean from the first packet on, twice, so the third sending is the one
    // accepted.
    b.emu.falharPacote(7, FalhaNCR::dc1(), 1, 2);
    EXPECT_EQ(b.ecf.GetNumECF(), QStringLiteral("001"));
    const QList<QByteArray> p = b.emu.pacotes();
    ASSERT_EQ(p.size(), 3);
    EXPECT_EQ(p[0], p[1]);
    EXPECT_EQ(p[1], p[2]);
    // The seconds between sendings pass on the test clock, so this wait costs the test no real
    // time.
    EXPECT_EQ(b.relogio.quantas(1000), 2);
    EXPECT_EQ(b.emu.executados(), QList<quint8>{7});
    // Busy is retried by the driver itself, unlike NAK or silence, where the operator is asked
    // first.
    EXPECT_TRUE(b.perguntas.empty());

    // Busy for ever: once the time-out has passed the phase fails as silence does.
    b.emu.limparPacotes();
    b.emu.tempestadeDC1(-1);
    // The message says ACK = 0 although DC1 kept coming: busy answers do not count as an answer to
    // the packet.
    EXPECT_EQ(falhaDe([&] { b.ecf.GetNumECF(); }), semResposta(QStringLiteral("Impressora NCR 7167/7197 não responde (ACK = 0)")));
    // A loose bound, since the exact number of sendings within 3 seconds depends on the timing.
    EXPECT_LE(b.emu.pacotes().size(), 5);
    ASSERT_EQ(b.perguntas.size(), 1u);
    EXPECT_EQ(b.perguntas[0].situacao, QStringLiteral("LerACK"));
    // The storm has no end of its own and must be lifted before the line is tried again.
    b.emu.liberar();
    b.ecf.SetTimeOut(1);
    linhaAindaServe();
}

TEST_F(ProtocoloNCR, SilencioAoPacote)
{
    // Nothing comes back at all, which gives the same message and the same single question as the
    // endless busy above.
    b.emu.falharPacote(7, FalhaNCR::silencio());
    EXPECT_EQ(falhaDe([&] { b.ecf.GetNumECF(); }), semResposta(QStringLiteral("Impressora NCR 7167/7197 não responde (ACK = 0)")));
    ASSERT_EQ(b.perguntas.size(), 1u);
    EXPECT_EQ(b.perguntas[0].situacao, QStringLiteral("LerACK"));
    linhaAindaServe();

    // The ACK lost after the printer ran the command: sent again on consent, run once.
    b.emu.limparPacotes();
    b.emu.falharPacote(21, FalhaNCR::ackPerdido());
    b.retentar = 1;
    b.ecf.AbreCupom();
    // Two packets but one run, and a COO of 1: the repeated packet did not open a second coupon.
    EXPECT_EQ(b.emu.pacotes().size(), 2);
    EXPECT_EQ(b.emu.executados(), QList<quint8>{21});
    EXPECT_EQ(b.emu.estado().COO, 1);
}

// --- the reply phase ---------------------------------------------------------------------------------

TEST_F(ProtocoloNCR, ConsultaDepoisDe100msEOcupadoPedeDeNovo)
{
    b.ecf.SetTimeOut(3);
    // The clock has counted since the activation, which may have made pauses of the same length,
    // so only the difference is compared.
    const int pausas = b.relogio.quantas(100);
    b.emu.falharConsulta(7, FalhaNCR::dc1(), 1, 2);
    EXPECT_EQ(b.ecf.GetNumECF(), QStringLiteral("001"));
    // Two busy answers and the good one. The packet itself is not sent again in this phase, just
    // the ENQ.
    EXPECT_EQ(b.emu.enqs(), 3);
    // The 100 ms wait comes once, before the first ENQ. After a DC1 the driver waits a full second
    // instead.
    EXPECT_EQ(b.relogio.quantas(100), pausas + 1);
    EXPECT_EQ(b.relogio.quantas(1000), 2);
    b.ecf.SetTimeOut(1);
    // Sequence 3 follows the two of the activation, and 03 + 07 + 00 gives the check byte 0A.
    EXPECT_BYTES(b.ecf.ComandoEnviado(), hex("01 03 07 00 0A"));

    // A storm: bounded by the time-out, then the base's question and its time-out.
    b.emu.limparPacotes();
    b.emu.falharConsulta(7, FalhaNCR::dc1(), 1, 100);
    EXPECT_EQ(falhaDe([&] { b.ecf.GetNumECF(); }),
              (FalhaECF{QStringLiteral("EVOZaECFTimeOut"), QStringLiteral("Impressora NCR 7167/7197 não está respondendo")}));
    EXPECT_LE(b.emu.enqs(), 3);
    ASSERT_EQ(b.perguntas.size(), 1u);
    // The packet was acknowledged, so the failure belongs to the reply phase. It also has another
    // class, EVOZaECFTimeOut, where a missing ACK gives EVOZaECFSemResposta.
    EXPECT_EQ(b.perguntas[0].situacao, QStringLiteral("LerResposta"));
    // Most of the 100 busy answers were never used and would hit the next command, so they are
    // dropped first.
    b.emu.limparFalhas();
    linhaAindaServe();
}

TEST_F(ProtocoloNCR, RecusasComSeuTexto)
{
    // 1/77 gets the text of its whole group, whatever the code. 14/1 has no text, so the message
    // keeps its numbers and ends after the dash.
    const struct {
        quint8 grupo, codigo;
        const char* texto;
    } casos[] = {
        {12, 15, "Erro: 012/015 - O comando enviado não pode ser executado pois o ECF está em repouso."},
        {1, 77, "Erro: 001/077 - Tamanho do parâmetro menor que o mínimo permitido."},
        {5, 3, "Erro: 005/003 - Excesso de parâmetros."},
        {14, 1, "Erro: 014/001 - "},
    };
    for (const auto& c : casos) {
        b.emu.falharPacote(7, FalhaNCR::recusa(c.grupo, c.codigo));
        EXPECT_EQ(falhaDe([&] { b.ecf.GetNumECF(); }), erroImpressora(QString::fromUtf8(c.texto)));
    }
    // A refusal is a complete answer: the driver reports it at once and does not offer a retry.
    EXPECT_TRUE(b.perguntas.empty());
    linhaAindaServe();
}

TEST_F(ProtocoloNCR, RespostasRuinsTerminamEmErroClaro)
{
    // Each case has a single fault. Byte 8 is the check byte of the nine-byte reply to 7. In the
    // wrong sequence the sum is right (9 + 7 + 3 + 30 + 30 + 31 in hex is A4) and only the 09 is
    // foreign. The junk "Z" is reported as 90, its decimal value. Bytes after the reply show up as
    // a check byte error, because they are taken as part of it.
    const struct {
        const char* caso;
        std::function<void()> preparar;
        std::function<bool(const QString&)> confere;
    } casos[] = {
        {"check byte", [&] { b.emu.trocarByte(8, '\x00'); },
         [](const QString& m) { return m.contains(QStringLiteral("CheckSum")); }},
        {"outra sequencia", [&] { b.emu.respostaBruta(hex("01 09 07 03 00 30 30 31 A4")); },
         [](const QString& m) { return m.endsWith(QStringLiteral("\n\nSequencia de Resposta diferente da enviada")); }},
        {"lixo antes", [&] { b.emu.lixoAntes("ZZ"); },
         [](const QString& m) { return m.endsWith(QStringLiteral("inválida\r\n (SOH = 90)")); }},
        {"bytes depois", [&] { b.emu.extraApos("\x01\x02"); },
         [](const QString& m) { return m.contains(QStringLiteral("CheckSum")); }},
        {"zeros", [&] { b.emu.respostaBruta(QByteArray(5, '\0')); },
         [](const QString& m) { return m.endsWith(QStringLiteral("\n\nImpressora NCR 7167/7197 não responde (SOH = 0)")); }},
        {"NAK", [&] { b.emu.falharConsulta(7, FalhaNCR::nak()); },
         [](const QString& m) { return m.endsWith(QStringLiteral("não reconheceu o Comando\r\n (NAK)")); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        c.preparar();
        const FalhaECF f = falhaDe([&] { b.ecf.GetNumECF(); });
        // Whatever the damage, the caller gets this one class, and the message carries the
        // particular reason after a common first line.
        EXPECT_EQ(f.classe, QStringLiteral("EVOZaECFSemResposta"));
        EXPECT_TRUE(f.mensagem.startsWith(QStringLiteral("Erro retornado pela Impressora: NCR 7167/7197\n\n")));
        EXPECT_TRUE(c.confere(f.mensagem)) << s(f.mensagem);
        // Run after each case, so that remains of a bad reply cannot be read as the answer to the
        // next command.
        linhaAindaServe();
    }

    // Random bytes in place of the reply, a few times over.
    auto* g = QRandomGenerator::global();
    for (int i = 0; i < 5; ++i) {
        QByteArray lixo;
        for (int n = 0; n < 12; ++n)
            lixo += char(g->bounded(256));
        // Keeps the first byte between 0x20 and 0x7F. SOH, CAN, NAK and DC1 lie below that and
        // have their own handling, which would make the result depend on chance.
        lixo[0] = char(0x20 + g->bounded(0x60));
        b.emu.respostaBruta(lixo);
        const FalhaECF f = falhaDe([&] { b.ecf.GetNumECF(); });
        // The bytes are printed on failure, because a random case could not be repeated without
        // them.
        EXPECT_EQ(f.classe, QStringLiteral("EVOZaECFSemResposta")) << testsupport::Dump(lixo);
        linhaAindaServe();
    }
}

TEST_F(ProtocoloNCR, SilencioERespostaCortadaNoTempoLimite)
{
    const FalhaECF tempo{QStringLiteral("EVOZaECFTimeOut"), QStringLiteral("Impressora NCR 7167/7197 não está respondendo")};
    // The packet is acknowledged and the ENQ gets no answer, so the question comes from
    // LerResposta and the error is a time-out.
    b.emu.falharConsulta(7, FalhaNCR::silencio());
    EXPECT_EQ(falhaDe([&] { b.ecf.GetNumECF(); }), tempo);
    ASSERT_EQ(b.perguntas.size(), 1u);
    EXPECT_EQ(b.perguntas[0].situacao, QStringLiteral("LerResposta"));
    linhaAindaServe();

    // Three bytes of the reply: the time-out, with what came in the log.
    b.emu.cortarApos(3);
    // A reply cut short gives the same error as silence; the log is where the two can be told
    // apart.
    EXPECT_EQ(falhaDe([&] { b.ecf.GetNumECF(); }), tempo);
    EXPECT_TRUE(b.log().contains("RespostaComando: ")) << b.log().toStdString();
    linhaAindaServe();
}

}  // namespace tst_ncr_protocolo
