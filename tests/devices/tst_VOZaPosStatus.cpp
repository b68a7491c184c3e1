// Status and information of every dialect against a scripted printer on a real pseudo-terminal and
// on a loopback TCP port: each flag of the replies, the inverted drawer signal, silence read as a
// read error after the tries given, short replies, the information lines; ports that cannot answer.
#include "tst_VOZaImpressoraEmulador.h"

#include <VOZaDevice.h>
#include <VOZaPosPrinter.h>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using M = TVOZaPosPrinterModelo;
using S = TVOZaPosTipoStatus;
using Via = EmuladorImpressora::Via;

// QByteArray::fromHex skips characters that are not hex digits, so the blanks between the pairs
// are harmless: "10 04 01" gives the three bytes 10, 04 and 01.
QByteArray H(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// Walks the enumeration by value from 0 to stErroLeitura, so the names come in enumeration order
// however the flags were set, each followed by a blank. An empty set gives "". The expected texts
// must keep that order and the trailing blank, and a status added after stErroLeitura would go
// unnoticed here.
std::string Nomes(TVOZaPosPrinterStatus s)
{
    std::string r;
    for (int i = 0; i <= int(S::stErroLeitura); ++i)
        if (s.Contem(S(i)))
            r += NomeStatus(S(i)).toStdString() + " ";
    return r;
}

using Roteiro = std::vector<std::pair<const char*, std::optional<QByteArray>>>;

// The Daruma asks for its identification at each activation.
const Roteiro kDarumaAtivacao = {
    {"1B C7", QByteArray("_1.50\r")},
    {"1B C3", QByteArray("_30000\r")},
    {"1B E5", QByteArray(45, '0') + "\r"},
};

// Gives the emulator one reply per request. A reply of std::nullopt stands for silence, which is
// not the same as an empty byte array. A request scripted again takes the later reply, and the
// status test counts on that.
void Roteirizar(EmuladorImpressora& e, const Roteiro& r)
{
    for (const auto& [pedido, resposta] : r)
        e.responder(H(pedido), resposta);
}

// The printer's "all is well": drawer closed, cover closed, paper in, on line.
Roteiro Normal(M modelo)
{
    // The default branch serves the dialects that ask with 10 04 n. It also covers ppEscEpsonP2
    // and ppTexto, which send no request, so their script goes unused. The quiet value is not
    // zero, since some bits mean "well" when set: in the 16 of 10 04 01, bit 2 says that the
    // drawer is closed.
    switch (modelo) {
    case M::ppEscBematech:
        return {{"1D F8 31", H("00 90 00 00 00")}};
    case M::ppEscVox:
        return {{"05", H("09")}};
    case M::ppEscDaruma: {
        Roteiro r = kDarumaAtivacao;
        r.push_back({"05", H("10")});
        r.push_back({"1D 05", H("10")});
        return r;
    }
    default:
        return {{"10 04 01", H("16")}, {"10 04 02", H("12")}, {"10 04 04", H("12")}};
    }
}

// One status read: the replies that differ from Normal, the drawer setting, the tries allowed and
// the expected text in the form that Nomes gives, trailing blank included.
struct Caso {
    M modelo;
    Roteiro respostas;  // over the normal ones
    bool sinalInvertido;
    int tentativas;
    const char* status;
};

// The parameter is the transport, so each TEST_P below runs once over the pseudo-terminal and once
// over TCP with the same expectations.
class PosStatus : public ::testing::TestWithParam<Via> {};

}  // namespace

TEST_P(PosStatus, CadaSinalDeCadaDialeto)
{
    // Most rows change one reply from its quiet value, so the bits that differ explain the flags.
    // For 10 04 01, 16 to 12 clears bit 2 and opens the drawer, and 16 to 1E sets bit 3 and gives
    // stOffLine. For 10 04 04, 12 to 1E sets bits 2 and 3 and gives stPoucoPapel, while either
    // paper pair with one bit set gives nothing. For Bematech the second byte 90 holds two "well"
    // bits: 80 loses bit 4, drawer open, and 10 loses bit 7, cover open.
    const Caso casos[] = {
        {M::ppEscPosEpson, {}, false, 1, ""},
        {M::ppEscPosEpson, {{"10 04 01", H("12")}}, false, 1, "stGavetaAberta "},
        {M::ppEscPosEpson, {{"10 04 01", H("12")}}, true, 1, ""},
        {M::ppEscPosEpson, {}, true, 1, "stGavetaAberta "},
        {M::ppEscPosEpson, {{"10 04 01", H("7E")}}, false, 1, "stErro stImprimindo stOffLine "},
        {M::ppEscPosEpson, {{"10 04 02", H("7E")}}, false, 1, "stErro stSemPapel stImprimindo stTampaAberta "},
        {M::ppEscPosEpson, {{"10 04 04", H("1E")}}, false, 1, "stPoucoPapel "},
        {M::ppEscPosEpson, {{"10 04 04", H("16")}}, false, 1, ""},  // bit 2 alone
        {M::ppEscPosEpson, {{"10 04 04", H("60")}}, false, 1, "stSemPapel "},
        {M::ppEscPosEpson, {{"10 04 04", H("32")}}, false, 1, ""},  // bit 5 alone
        // What was found before the silence stays.
        {M::ppEscPosEpson, {{"10 04 01", H("12")}, {"10 04 02", std::nullopt}}, false, 1,
         "stGavetaAberta stErroLeitura "},
        {M::ppEscDiebold, {{"10 04 02", H("16")}}, false, 1, "stTampaAberta "},
        {M::ppCustomPos, {{"10 04 04", H("6C")}}, false, 1, "stPoucoPapel stSemPapel "},
        {M::ppEscPosStar, {{"10 04 01", H("1E")}}, false, 1, "stOffLine "},
        {M::ppEscZJiang, {{"10 04 02", H("32")}}, false, 1, "stSemPapel "},
        {M::ppEscGPrinter, {{"10 04 01", H("56")}}, false, 1, "stImprimindo "},
        {M::ppEscBematech, {}, false, 1, ""},
        {M::ppEscBematech, {{"1D F8 31", H("1C 90 00 00 00")}}, false, 1, "stImprimindo stOffLine "},
        {M::ppEscBematech, {{"1D F8 31", H("00 92 00 00 00")}}, false, 1, "stPoucoPapel "},
        {M::ppEscBematech, {{"1D F8 31", H("00 94 00 00 00")}}, false, 1, "stSemPapel "},
        {M::ppEscBematech, {{"1D F8 31", H("00 B0 00 00 00")}}, false, 1, "stSemPapel "},
        {M::ppEscBematech, {{"1D F8 31", H("00 D0 00 00 00")}}, false, 1, "stErro "},
        {M::ppEscBematech, {{"1D F8 31", H("00 80 00 00 00")}}, false, 1, "stGavetaAberta "},
        {M::ppEscBematech, {{"1D F8 31", H("00 80 00 00 00")}}, true, 1, ""},
        {M::ppEscBematech, {{"1D F8 31", H("00 10 00 00 00")}}, false, 1, "stTampaAberta "},
        // One byte is not the printer's state.
        {M::ppEscBematech, {{"1D F8 31", H("00")}}, false, 1, "stErroLeitura "},
        {M::ppEscBematech, {{"1D F8 31", std::nullopt}}, false, 3, "stErroLeitura "},
        {M::ppEscVox, {}, false, 1, ""},
        {M::ppEscVox, {{"05", H("08")}}, false, 1, "stOffLine "},
        {M::ppEscVox, {{"05", H("0B")}}, false, 1, "stSemPapel "},
        {M::ppEscVox, {{"05", H("0D")}}, false, 1, "stGavetaAberta "},
        {M::ppEscVox, {{"05", H("01")}}, false, 1, "stTampaAberta "},
        {M::ppEscVox, {{"05", H("19")}}, false, 1, "stPoucoPapel "},
        {M::ppEscVox, {{"05", std::nullopt}}, false, 2, "stErroLeitura "},
        {M::ppEscDaruma, {}, false, 1, ""},
        {M::ppEscDaruma, {{"05", H("39")}}, false, 1, "stErro stSemPapel stImprimindo "},
        {M::ppEscDaruma, {{"05", H("90")}}, false, 1, "stTampaAberta "},
        {M::ppEscDaruma, {{"05", H("00")}}, false, 1, "stOffLine "},
        {M::ppEscDaruma, {{"1D 05", H("DB")}}, false, 1, "stErro stPoucoPapel stSemPapel stGavetaAberta stOffLine "},
        {M::ppEscDaruma, {{"1D 05", H("00")}}, false, 1, "stTampaAberta "},
        {M::ppEscDaruma, {{"1D 05", std::nullopt}}, false, 1, "stErroLeitura "},
        {M::ppEscEpsonP2, {}, false, 1, ""},
        {M::ppTexto, {}, false, 1, ""},
    };
    // The loop variable has to be a reference: the trace below finds the row's index by
    // subtracting the array's address from that of c, which a copy would break.
    for (const Caso& c : casos) {
        SCOPED_TRACE(NomeModelo(c.modelo).toStdString() + " " + std::to_string(&c - casos));
        EmuladorImpressora e(GetParam());
        // The normal replies go in first and the row's own after them, so that a row needs to name
        // just what it changes. In the opposite order the normal reply would hide the change under
        // test.
        Roteirizar(e, Normal(c.modelo));
        Roteirizar(e, c.respostas);
        TVOZaPosPrinter p;
        p.SetModelo(c.modelo);
        p.SetPorta(e.porta());
        // Swaps the meaning of the drawer bit and nothing else: reply 12 means open with false and
        // closed with true, and 16 the reverse.
        p.ConfigGaveta.SinalInvertido = c.sinalInvertido;
        EXPECT_EQ(Nomes(p.LerStatusImpressora(c.tentativas)), c.status);
        // The printer was never activated here, so the status read has to open the port by itself
        // and close it again, also after a read error.
        EXPECT_FALSE(p.Ativo());
        // Silence makes the read repeat its request, so three tries must show as three requests at
        // the printer. Rows that allow a single try are left out, as they say nothing about
        // repetition.
        if (c.modelo == M::ppEscBematech && c.tentativas > 1) {
            EXPECT_EQ(e.pedidos(H("1D F8 31")), c.tentativas);
        }
        if (c.modelo == M::ppEscVox && c.tentativas > 1) {
            EXPECT_EQ(e.pedidos(H("05")), c.tentativas);
        }
        // These two models have no status request: the empty result must come without a single
        // byte on the port, not from a reply that happened to be quiet.
        if (c.modelo == M::ppEscEpsonP2 || c.modelo == M::ppTexto) {
            EXPECT_TRUE(e.recebido().isEmpty());
        }
    }
}

// The counterpart of the closing check above: a port that the caller opened with Ativar stays open
// after the read, which must not close what it did not open.
TEST_P(PosStatus, ComponenteAtivoContinuaAtivo)
{
    EmuladorImpressora e(GetParam());
    Roteirizar(e, Normal(M::ppEscPosEpson));
    TVOZaPosPrinter p;
    p.SetModelo(M::ppEscPosEpson);
    p.SetPorta(e.porta());
    p.Ativar();
    EXPECT_EQ(Nomes(p.LerStatusImpressora()), "");
    EXPECT_TRUE(p.Ativo());
    // An answered request is sent once; the tries are for silence and do not repeat a good reply.
    EXPECT_EQ(e.pedidos(H("10 04 04")), 1);
}

TEST_P(PosStatus, InformacoesDeCadaDialeto)
{
    // The replies beginning with "_" and ending in NUL are built with an explicit length, because
    // the constructor without one stops at the first NUL. "_EPSON\0" counts 7 bytes: the
    // underscore, five letters and the NUL. The underscore, the NUL and the trailing blank of the
    // Epson firmware do not reach the information lines, whereas the two blanks after "I9 ELGIN"
    // do. In the Daruma row the code page 7 stands at index 39 of the reply, after 8 + 4 + 27
    // characters.
    const struct {
        M modelo;
        Roteiro respostas;
        const char* info;
    } casos[] = {
        {M::ppEscPosEpson,
         {{"1D 49 42", QByteArray("_EPSON\0", 7)},
          {"1D 49 41", QByteArray("_1.01 ESC/POS \0", 15)},
          {"1D 49 43", QByteArray("_TM-T20\0", 8)},
          {"1D 49 44", QByteArray("_123456 \0", 9)},
          {"1D 49 32", H("02")}},
         "Fabricante=EPSON\r\nFirmware=1.01 ESC/POS\r\nModelo=TM-T20\r\nSerial=123456\r\nGuilhotina=1\r\n"},
        // A serial number without its NUL is read again as it comes; no cutter bit.
        {M::ppEscPosStar,
         {{"1D 49 42", QByteArray("\0", 1)},
          {"1D 49 41", QByteArray("_2\0", 3)},
          {"1D 49 43", QByteArray("_TSP\0", 5)},
          {"1D 49 44", QByteArray("_654321")},
          {"1D 49 32", H("00")}},
         "Fabricante=\r\nFirmware=2\r\nModelo=TSP\r\nSerial=654321\r\nGuilhotina=0\r\n"},
        {M::ppEscDiebold, {}, "Fabricante=Diebold\r\n"},
        {M::ppCustomPos,
         {{"1D 49 03", QByteArray("1.20")}, {"1D 49 01", H("8E")}, {"1D 49 FF", H("02 29")}, {"1D 49 02", H("00")}},
         "Fabricante=CUSTOM\r\nFirmware=1.20\r\nModelo=Q3X\r\nGuilhotina=0\r\n"},
        {M::ppCustomPos,
         {{"1D 49 03", QByteArray("1.30")}, {"1D 49 01", QByteArray("_")}, {"1D 49 05", H("A6")}, {"1D 49 02", H("02")}},
         "Fabricante=CUSTOM\r\nFirmware=1.30\r\nModelo=KUBE II ETH\r\nGuilhotina=1\r\n"},
        {M::ppCustomPos,
         {{"1D 49 03", QByteArray("1.30")}, {"1D 49 01", H("FF")}, {"1D 49 FF", H("1B 02")}, {"1D 49 02", H("02")}},
         "Fabricante=CUSTOM\r\nFirmware=1.30\r\nModelo=[ESC][STX]\r\nGuilhotina=1\r\n"},
        {M::ppEscBematech,
         {{"1D F9 27 00", QByteArray("MP-4200 TH")},
          {"1D F9 27 01", QByteArray("SN0001")},
          {"1D F9 27 03", QByteArray("1.3")},
          {"1D F8 31", H("00 90 04 00 00")}},
         "Modelo=MP-4200 TH\r\nSerial=SN0001\r\nFirmware=1.3\r\nGuilhotina=0\r\n"},
        {M::ppEscVox,
         {{"1D F9 27 00", QByteArray("I9 ELGIN  ")},
          {"1D F9 27 01", QByteArray("77")},
          {"1D F9 27 03", QByteArray("2.0")},
          {"1D F8 31", H("00 90 00 00 00")}},
         "Modelo=I9 ELGIN  \r\nSerial=77\r\nFirmware=2.0\r\nGuilhotina=1\r\n"},
        {M::ppEscDaruma,
         {{"1B C7", QByteArray("_1.50\r")},
          {"1B C3", QByteArray("_2000\r")},
          {"1B E5", QByteArray(8, '0') + "1002" + QByteArray(27, '0') + "7" + "\r"}},
         "Fabricante=Daruma\r\nFirmware=1.50\r\nModelo=2000\r\nGuilhotina=1\r\nColunas=34\r\nCodPage=7\r\n"},
        {M::ppEscEpsonP2, {}, ""},
        {M::ppTexto, {}, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(NomeModelo(c.modelo).toStdString() + " " + std::to_string(&c - casos));
        EmuladorImpressora e(GetParam());
        // No normal replies are laid underneath here, so a request that a row does not script has
        // no reply set by this test. The Daruma row scripts the three requests of kDarumaAtivacao
        // with its own values, which serve both the activation and the information.
        Roteirizar(e, c.respostas);
        TVOZaPosPrinter p;
        p.SetModelo(c.modelo);
        p.SetPorta(e.porta());
        EXPECT_EQ(p.LerInfoImpressora().toStdString(), c.info);
        EXPECT_FALSE(p.Ativo());
        // Diebold's single line is a fixed text and the other two give none, so none of the three
        // may send anything to the port.
        if (c.modelo == M::ppEscDiebold || c.modelo == M::ppEscEpsonP2 || c.modelo == M::ppTexto) {
            EXPECT_TRUE(e.recebido().isEmpty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Portas, PosStatus, ::testing::Values(Via::Serial, Via::TCP),
                         [](const ::testing::TestParamInfo<Via>& i) {
                             // Names the instances in the test output by transport instead of by
                             // index. GoogleTest requires these names to be unique and made of
                             // letters, digits or underscores.
                             return i.param == Via::Serial ? std::string("Serial") : std::string("TCP");
                         });

// Ports that cannot answer: only stNaoSerial, nothing sent; the information read refuses.
TEST(PosStatusSemResposta, SpoolerEArquivo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString arquivo = dir.filePath(QStringLiteral("saida.prn"));
    for (M modelo : {M::ppEscPosEpson, M::ppEscBematech, M::ppEscDaruma, M::ppEscVox}) {
        for (const QString& porta : {QStringLiteral("RAW:ImpressoraQueNaoExiste"), QStringLiteral("FILE:") + arquivo}) {
            SCOPED_TRACE(NomeModelo(modelo).toStdString() + " " + porta.toStdString());
            TVOZaPosPrinter p;
            p.SetModelo(modelo);
            p.SetPorta(porta);
            int enviados = 0;
            // Counts each attempt to send, so a request is noticed even where the port itself
            // would swallow it, as with a spooler queue that does not exist.
            p.OnEnviarStringDevice = [&](const QByteArray&, bool&) { ++enviados; };
            // Three tries are allowed, yet the port type settles the answer beforehand:
            // stNaoSerial stands alone, without stErroLeitura, because no read was attempted.
            EXPECT_EQ(Nomes(p.LerStatusImpressora(3)), "stNaoSerial ");
            EXPECT_EQ(enviados, 0);
            EXPECT_FALSE(p.Ativo());
        }
        TVOZaPosPrinter p;
        p.SetModelo(modelo);
        p.SetPorta(QStringLiteral("FILE:") + arquivo);
        // Written as try and catch because the message is checked too, not just the exception's
        // type. ADD_FAILURE does not leave the test, so the check that the port is closed still
        // runs.
        try {
            p.LerInfoImpressora();
            ADD_FAILURE() << "read";
        } catch (const EPosPrinterException& e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral("Leitura de Informações só disponivel em Portas Seriais ou TCP"));
        }
        EXPECT_FALSE(p.Ativo());
    }
    QFile f(arquivo);
    // The file port may or may not have created its file; what counts is that none of the four
    // models wrote a byte to it.
    EXPECT_TRUE(!f.exists() || f.size() == 0);
}

// A hook port whose library returns fewer bytes than asked: the short Bematech reply is a read error
// and tells nothing of the cutter; an Epson that returns nothing adds no flag.
TEST(PosStatusSemResposta, PortaDeBibliotecaComRespostaCurta)
{
    TVOZaPosPrinter b;
    b.SetModelo(M::ppEscBematech);
    b.SetPorta(QStringLiteral("DLL"));
    QByteArray pendente;
    // The sending hook plays the printer: it looks at the request and leaves the reply for the
    // next read. The information requests differ in their last byte, hence the test on the first
    // three.
    b.Device()->HookEnviaString = [&](const QByteArray& s) {
        if (s == H("1D F8 31"))
            pendente = H("00 90");
        else if (s.startsWith(H("1D F9 27")))
            pendente = "x";
    };
    // Ignores the length asked for and hands over whatever is pending, once. Clearing it
    // afterwards keeps a later read from getting the same reply again.
    b.Device()->HookLeString = [&](int, int, QByteArray& r) {
        r = pendente;
        pendente.clear();
    };
    // Two bytes are enough for the Bematech flags, all of which come from the first two: 00 90
    // reads as all well although the printer's full reply has five.
    EXPECT_EQ(Nomes(b.LerStatusImpressora()), "");
    b.Device()->HookEnviaString = [&](const QByteArray& s) {
        pendente = s == H("1D F8 31") ? H("00") : QByteArray("x");
    };
    EXPECT_EQ(Nomes(b.LerStatusImpressora(2)), "stErroLeitura ");
    // With two bytes the status is complete but the third byte, the one that tells of the cutter
    // (04 gave Guilhotina=0 above), is absent. The Guilhotina line is therefore left out rather
    // than guessed.
    b.Device()->HookEnviaString = [&](const QByteArray& s) {
        pendente = s == H("1D F8 31") ? H("00 90") : QByteArray("x");
    };
    EXPECT_EQ(b.LerInfoImpressora().toStdString(), "Modelo=x\r\nSerial=x\r\nFirmware=x\r\n");

    TVOZaPosPrinter e;
    e.SetModelo(M::ppEscPosEpson);
    e.SetPorta(QStringLiteral("DLL"));
    e.Device()->HookEnviaString = [](const QByteArray&) {};
    // An empty reply must not be taken for a zero byte: in 00 bit 2 is clear, which would report
    // an open drawer.
    e.Device()->HookLeString = [](int, int, QByteArray& r) { r.clear(); };
    EXPECT_EQ(Nomes(e.LerStatusImpressora()), "");
}
