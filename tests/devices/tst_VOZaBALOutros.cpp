// The other scale models: one reply per model read over a real pseudo-terminal from the scripted
// scale (with its request byte, or sent unasked by the models that report on their own, and the
// sequences of the multi-read drivers), a table of replies and their results per model, the four
// corrected rules (Lider, Libratek, Precision, Muller) and the models' own log lines.
#include "tst_VOZaBALEmulador.h"

#include <VOZaBAL.h>
#include <VOZaBALOutros.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using plat::Decimal;

#include <DecimalTeste.h>

namespace {

using testsupport::D;

// These are QByteArray objects so that STX + "01250" joins bytes instead of adding to a pointer.
// In one literal, "\x0201250" would not work either: the digits after \x02 would be taken into the
// hex escape.
const QByteArray STX("\x02");
const QByteArray ETX("\x03");
const QByteArray SOH("\x01");

// Toledo 2090: a header line, then STX, two characters (the third of the line tells the sign), the
// weight in seven from the fifth, and filler to 16 characters.
QByteArray toledo2090(char sinal, const QByteArray& peso, int tamanho = 16)
{
    QByteArray linha = STX + '0' + sinal + '0' + peso;
    // Zeros fill the line up to `tamanho`, counted from STX: 1 + 3 characters and a weight of 7
    // make 11, so the usual 16 takes five zeros. The cases with 17 and 18 change nothing but this
    // filler, since the length itself decides how the line is read.
    linha += QByteArray(tamanho - linha.size(), '0');
    return "CAB\r\n" + linha + "\r\n";
}

QByteArray leituras2180(std::initializer_list<const char*> pesos)
{
    QByteArray r;
    // A reading takes eight bytes: "1.250" becomes a backquote, the text padded to six characters
    // and CR. Padding does not cut, so a text longer than six would make its reading longer than
    // the others.
    for (const char* p : pesos)
        r += '`' + QByteArray(p).leftJustified(6, ' ') + '\r';
    return r;
}

QByteArray lucasTec(const char* liquido, const char* tara, const char* bruto)
{
    // STX comes first so that each + works on a byte array; two plain literals cannot be added.
    // The letters L, T and B after "kg" tell the net, tare and gross weights apart.
    return STX + " " + liquido + " kg L " + tara + " kg T " + bruto + " kg B \r";
}

QByteArray weightech(const QByteArray& peso, int tamanho, int inicio, char primeiro = '0')
{
    // `inicio` counts from 1, so the first byte and inicio - 2 fillers stand before the weight.
    // With 19 that is 1 + 17 bytes, and a seven-character weight ends at 25, the whole frame; with
    // 8 and a frame of 16 the weight ends at 14 and two 'y' follow.
    QByteArray quadro = primeiro + QByteArray(inicio - 2, 'x') + peso;
    quadro += QByteArray(tamanho - quadro.size(), 'y');
    return "CAB\n" + quadro;
}

struct CasoPorta {
    TVOZaBALModelo modelo;
    char pedido;  // the request byte; 0: the scale sends unasked
    QByteArray resposta;
    // The expected result as decimal text. lerPelaPorta does not look at it, so a test that
    // compares by itself may leave it empty.
    const char* peso;
};

Decimal lerPelaPorta(const CasoPorta& c, int timeOut = 1500)
{
    // Declared before the scale and so destroyed after it: the terminal and its COM9 mapping
    // outlast the object that uses them.
    EmuladorBalanca emu;
    TVOZaBAL bal;
    bal.SetModelo(c.modelo);
    bal.SetPorta(emu.porta());
    // An asking model opens the port inside LePeso, so the reply only has to be in the script
    // beforehand. There is just one: a second request would stay unanswered until the time-out.
    if (c.pedido) {
        emu.definirPedido(c.pedido);
        emu.responder({c.resposta});
        return bal.LePeso(timeOut);
    }
    // With no request to wait for, the order is fixed here: open the line, let the scale send,
    // then read what has come.
    bal.Ativar();
    emu.enviar(c.resposta);
    return bal.LePeso(timeOut);
}

}  // namespace

// Every model reads a weight from the line, asked the way it is asked.
TEST(VOZaBALOutros, UmaLeituraPorModeloPelaPorta)
{
    // The digits show each model's scale: Digitron's "00125" is in hundredths (125 / 100 = 1.25),
    // Magellan's "01250" in thousandths. Saturno's bytes count without their high bit, 0xB1 being
    // '1' and 0xB2 '2', and the AFTS weight stands back to front, "052.100" for "001.250". The
    // models that read several times get their readings in one reply: Toledo 2180 gives 1.25 when
    // the last three agree and -1 when the last one differs.
    const CasoPorta casos[] = {
        {balToledo2090, '\x05', toledo2090(' ', "0001250"), "1.25"},
        {balToledo2180, '\x05', leituras2180({"1.000", "1.200", "1.250", "1.250", "1.250"}), "1.25"},
        {balToledo2180, '\x05', leituras2180({"1.000", "1.200", "1.250", "1.250", "1.3"}), "-1"},
        {balUrano, '\x05', "PESO L: 1,250 kg", "1.25"},
        {balLucasTec, '\x05', lucasTec("1,250", "0,000", "1,250") + lucasTec("1,250", "0,000", "1,250").repeated(3),
         "1.25"},
        {balLucasTec, '\x05', lucasTec("1,000", "0,000", "1,000") + lucasTec("1,250", "0,000", "1,250").repeated(2) +
                                  lucasTec("1,300", "0,000", "1,300"),
         "-1"},
        {balMagna, 'P', "PESO 01250 kg\n", "1.25"},
        {balDigitron, '\x05', STX + "00125" + ETX, "1.25"},
        {balMagellan, 'W', STX + "01250" + ETX, "1.25"},
        {balUranoPOP, '\x05', "PESO L: 1,250 kg", "1.25"},
        {balLider, 0, SOH + "01,250E" + STX, "1.25"},
        {balRinnert, '\x05', "+01.250" + ETX, "1.25"},
        {balMuller, '\x05', "+01.250" + ETX, "1.25"},
        {balSaturno, '\x05', QByteArray("\xb1.\xb2\xb5\xb0") + "E", "1.25"},
        {balAFTS, '\x05', "X052.100XX", "1.25"},
        {balLibratek, 0, "ST,GS,001.250  kg", "1.25"},
        {balMicheletti, '\x05', "ABC001.250", "1.25"},
        {balAlfa, '\x05', "ABCD000125", "1.25"},
        {balToledo9091_8530_8540, '\x05', STX + "AB 000002", "2"},
        {balWeightechWT1000, '\x05', weightech("001.250", 25, 19), "1.25"},
        {balMarelCG62XL, '\x05', STX + QByteArray(13, '.') + "    1.250", "1.25"},
        {balWeightechWT3000_ABS, '\x05', weightech("001.250", 16, 8), "1.25"},
        {balToledo2090N, '\x05', STX + "0 X001250000000" + ETX, "1.25"},
        {balToledoBCS21, '\x05', STX + "S+001.2500\r", "1.25"},
        {balPrecision, 0, STX + " 001250\r", "1.25"},
        {balDigitron_UL, '\x05', "D000125", "1.25"},
    };
    // Each call builds its own emulator and scale, so neither driver state nor pending bytes pass
    // from one case to the next. The reply is printed in hex because many hold control bytes.
    for (const auto& c : casos)
        EXPECT_EQ(lerPelaPorta(c), D(c.peso)) << TVOZaBAL::NomeModelo(c.modelo).toStdString() << " "
                                              << c.resposta.toHex().constData();
}

// The request of each asking model reaches the scale once (the waiting ones stop at a stable
// reading); Toledo 2090 keeps what is pending on the line.
TEST(VOZaBALOutros, PedidosEnviados)
{
    EmuladorBalanca emu;
    emu.responder({QByteArray("+01.250\x03")});
    TVOZaBAL bal;
    bal.SetModelo(balRinnert);
    bal.SetPorta(emu.porta());
    EXPECT_EQ(bal.LePeso(1500), D("1.25"));
    EXPECT_EQ(emu.pedidos(), 1);

    // Urano waits for a stable reading: the unstable one is asked again.
    EmuladorBalanca urano;
    // The two leading blanks mark the first reply as unstable, which is why a second request
    // follows. This emulator also stands for COM9 and takes the mapping over from the one above,
    // so the first scale must have finished reading by now.
    urano.responder({QByteArray("  PESO L: 1,000 kg"), QByteArray("PESO L: 1,250 kg")});
    TVOZaBAL b2;
    b2.SetModelo(balUrano);
    b2.SetPorta(urano.porta());
    EXPECT_EQ(b2.LePeso(3000), D("1.25"));
    EXPECT_EQ(urano.pedidos(), 2);
}

// The replies go straight to the interpreter, without a port. Besides weights, the results are
// codes: -1 unstable, -2 negative, -10 overload, -9 no usable reading; several models give 0 where
// they find no frame or no number.
TEST(VOZaBALOutros, RespostasPorModelo)
{
    // In the Toledo 2090 cases the length sets the scale: "0001250" in 16 characters is 1250 /
    // 1000 = 1.25, "0012500" in 17 is 12500 / 100 = 125, and 18 characters give -9. Toledo 2090N
    // reads its status letter together with a later digit: 's' is -10 with "...000000" but 0 with
    // "...000100".
    const struct {
        TVOZaBALModelo modelo;
        QByteArray resposta;
        const char* peso;
    } casos[] = {
        {balToledo2090, toledo2090(' ', "0012500", 17), "125"},
        {balToledo2090, toledo2090(' ', "01,2500", 17), "1.25"},
        {balToledo2090, toledo2090('r', "0001250"), "-2"},
        {balToledo2090, toledo2090('s', "0001250"), "-10"},
        {balToledo2090, toledo2090(' ', "0001250", 18), "-9"},
        {balToledo2090, toledo2090(' ', "ABCDEFG"), "-9"},
        {balToledo2090, "", "-9"},
        {balToledo2180, "sem crase", "0"},
        {balToledo2180, "`abc", "0"},
        {balUrano, "  PESO L: 1,250 kg", "-1"},
        {balUrano, "PESO L:-1,250 kg", "-2"},
        {balUrano, "PESO L: SSSSS kg", "0"},
        {balLucasTec, lucasTec("0,000", "0,000", "2,500"), "2.5"},
        {balLucasTec, lucasTec("1,000", "3,000", "2,500"), "-2"},
        {balLucasTec, STX + " 1,250 kg L", "0"},
        {balMagna, "PESO 01250 kg", "0"},
        {balMagna, "PESO 001250000000 kg\n", "1.25"},
        {balMagna, "PESO N kg\n", "-2"},
        {balMagna, "PESO I kg\n", "0"},
        {balDigitron, "", "-9"},
        {balDigitron, STX + ETX, "-9"},
        {balDigitron, STX + "IIIII" + ETX, "-1"},
        {balDigitron, STX + "?????" + ETX, "-9"},
        {balMagellan, STX + "1,250" + ETX, "0"},
        {balMagellan, STX + "1.250" + ETX, "1.25"},
        {balMagellan, "01250\r", "1.25"},
        {balUranoPOP, "xx 01,250kg", "1.25"},
        {balUranoPOP, "nada", "0"},
        {balLider, SOH + "0 ,250E" + STX, "0.25"},
        {balLider, SOH + "01,250I" + STX, "-1"},
        {balLider, "lixo" + SOH + "01,250e" + STX + "x", "1.25"},
        {balLider, "sem quadro", "0"},
        {balRinnert, "sem sinal", "0"},
        {balRinnert, "+01.250", "1.25"},
        {balSaturno, "1.25O", "1.25"},
        {balSaturno, "1.25", "0"},
        {balAFTS, "", "0"},
        {balMicheletti, "ABCxxxxxxx", "0"},
        {balAlfa, "IBCDxxxxxx", "-1"},
        {balAlfa, "", "0"},
        {balToledo9091_8530_8540, "AB 000002", "-9"},
        {balToledo9091_8530_8540, STX + "AB1.2345", "0"},
        {balWeightechWT1000, weightech("001.250", 25, 19, '1'), "-1"},
        {balWeightechWT1000, weightech("001.250", 26, 19), "0"},
        {balMarelCG62XL, "", "-9"},
        {balMarelCG62XL, STX + QByteArray(13, '.') + "    ?????", "-9"},
        {balMarelCG62XL, STX + QByteArray(13, '.') + "     1250", "1250"},
        {balWeightechWT3000_ABS, weightech("001,250", 16, 8), "1.25"},
        {balToledo2090N, STX + "0xX001250000000" + ETX, "-1"},
        {balToledo2090N, STX + "0rX001250000000" + ETX, "-2"},
        {balToledo2090N, STX + "0sX001250000000" + ETX, "-10"},
        {balToledo2090N, STX + "0yX001250000100" + ETX, "-1"},
        {balToledo2090N, STX + "0sX001250000100" + ETX, "0"},
        {balToledo2090N, STX + "0 X001250000100" + ETX, "1.25"},
        {balToledo2090N, STX + "0 X      " + ETX, "0"},
        {balToledoBCS21, STX + "S-001.2500\r", "-2"},
        {balToledoBCS21, STX + "D+001.2500\r", "-1"},
        {balToledoBCS21, STX + "S+abc\r", "-9"},
        {balToledoBCS21, STX + "S+001.2500", "0"},
        {balPrecision, STX + "G001250\r", "0"},
        {balPrecision, STX + "@001250\r", "-1"},
        {balPrecision, "lixo" + STX + " 1,250 \r", "1.25"},
        {balDigitron_UL, "F@000125", "1.25"},
        {balDigitron_UL, "D", "-9"},
        {balDigitron_UL, "", "-9"},
    };
    for (const auto& c : casos) {
        // A new scale per case is needed, because a driver can keep what an earlier reply taught
        // it, as Magellan does with its decimals.
        TVOZaBAL bal;
        bal.SetModelo(c.modelo);
        EXPECT_EQ(bal.InterpretarRepostaPeso(c.resposta), D(c.peso))
            << TVOZaBAL::NomeModelo(c.modelo).toStdString() << " " << c.resposta.toHex().constData();
    }
}

TEST(VOZaBALOutros, MagellanComDuasDecimaisFica)
{
    TVOZaBAL bal;
    bal.SetModelo(balMagellan);
    // 21 characters: the weight at the third, the status byte at the ninth.
    const QByteArray longa = "AB" "001250" "\x08" + QByteArray(12, '0');
    // 2 + 6 + 1 + 12 bytes make the 21. The status byte 0x08 switches the driver to hundredths, so
    // 1250 is 12.5. The next reply has no status byte and is still read as 12.5, where a fresh
    // scale gives 1.25.
    EXPECT_EQ(bal.InterpretarRepostaPeso(longa), D("12.5"));
    EXPECT_EQ(bal.InterpretarRepostaPeso(STX + "01250" + ETX), D("12.5"));
}

// Lider: the weight comes from the port; the debug file only with Debug on, and never the port then.
TEST(VOZaBALOutros, LiderLeDaPortaEArquivoSoEmDepuracao)
{
    QTemporaryDir dir;
    // The driver looks for LiderDebug.txt in the current directory, so the test moves into a
    // temporary one. The old directory is kept to go back to at the end, before the temporary one
    // is removed.
    const QString anterior = QDir::currentPath();
    QDir::setCurrent(dir.path());
    {
        QFile f(QStringLiteral("LiderDebug.txt"));
        f.open(QIODevice::WriteOnly);
        f.write(SOH + "09,999E" + STX);
    }
    // The file holds 9.999 and the port sends 1.25, so the result tells which source was read. The
    // file is already there, but Debug is off.
    EXPECT_EQ(lerPelaPorta({balLider, 0, SOH + "01,250E" + STX, ""}), D("1.25"));

    EmuladorBalanca emu;
    TVOZaBAL bal;
    bal.SetModelo(balLider);
    bal.SetPorta(emu.porta());
    // The driver object exists only after SetModelo(balLider), and the cast depends on that model
    // being chosen.
    dynamic_cast<TVOZaBALLider*>(bal.BAL())->Debug = true;
    EXPECT_EQ(bal.LePeso(1000), D("9.999"));
    EXPECT_EQ(emu.pedidos(), 0);
    QFile::remove(QStringLiteral("LiderDebug.txt"));
    // With the file gone, Debug still does not fall back to the port: the reading ends as -9.
    EXPECT_EQ(bal.LePeso(1000), D("-9"));
    QDir::setCurrent(anterior);
}

// Libratek chosen after the generic driver keeps its own cut-out, and reads again past an unstable
// reading while time remains.
TEST(VOZaBALOutros, LibratekGuardaSuasPosicoes)
{
    TVOZaBAL bal;
    bal.SetModelo(balLibratek);
    // "ST,GS," takes six characters, so the weight starts at the seventh, and nine characters from
    // there take in "001.250  " with its two blanks.
    EXPECT_EQ(bal.PosIni(), 7);
    EXPECT_EQ(bal.PosFim(), 9);
    EXPECT_EQ(bal.InterpretarRepostaPeso("ST,GS,001.250  kg"), D("1.25"));
    EXPECT_EQ(bal.InterpretarRepostaPeso("OL,GS,-"), D("-2"));
    EXPECT_EQ(bal.InterpretarRepostaPeso("OL,GS,+"), D("-10"));
    EXPECT_EQ(bal.InterpretarRepostaPeso("US,GS,001.250  kg"), D("-1"));
    EXPECT_EQ(bal.InterpretarRepostaPeso("ST,GS,abc"), D("-9"));
    EXPECT_EQ(bal.InterpretarRepostaPeso("XX"), D("0"));
    // Positions given to the scale win.
    TVOZaBAL outra;
    // The positions are set before the model on purpose: choosing Libratek fills in 7 and 9 only
    // where nothing was given.
    outra.SetPosIni(1);
    outra.SetPosFim(3);
    outra.SetModelo(balLibratek);
    EXPECT_EQ(outra.PosIni(), 1);

    EmuladorBalanca emu;
    TVOZaBAL b;
    b.SetModelo(balLibratek);
    b.SetPorta(emu.porta());
    b.Ativar();
    emu.enviar("US,GS,001.000  kg");
    // The stable reading comes 300 ms after the unstable one, well inside the 3000 ms of LePeso,
    // so a driver that stopped at the first would return -1. The thread uses `emu` by reference
    // and must be joined before the emulator is destroyed.
    std::thread depois([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        emu.enviar("ST,GS,001.250  kg");
    });
    EXPECT_EQ(b.LePeso(3000), D("1.25"));
    depois.join();
}

// Precision reads its status after STX: unstable and negative readings never pass for weights.
TEST(VOZaBALOutros, PrecisionStatusDepoisDoSTX)
{
    const struct {
        QByteArray resposta;
        const char* peso;
    } casos[] = {
        {STX + "A001250\r", "-1"}, {STX + "H001250\r", "-2"}, {STX + "T001250\r", "-2"},
        {STX + "M001250\r", "-2"}, {STX + "L001250\r", "-2"}, {STX + "I001250\r", "-2"},
        {STX + "F001250\r", "0"},  {STX + " 001250\r", "1.25"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(lerPelaPorta({balPrecision, 0, c.resposta, ""}), D(c.peso)) << c.resposta.toHex().constData();
}

// Muller: a frame cut before its ETX is incomplete, never 1250 kg.
TEST(VOZaBALOutros, MullerQuadroIncompleto)
{
    // The line goes silent without an ETX, so the wait runs out with -9. Rinnert, which has the
    // same frame, takes "+01.250" without ETX as 1.25. A reply with no sign at all, such as
    // "nada", gives 0 instead.
    EXPECT_EQ(lerPelaPorta({balMuller, '\x05', "+001.250", ""}), D("-9"));
    TVOZaBAL bal;
    bal.SetModelo(balMuller);
    EXPECT_EQ(bal.InterpretarRepostaPeso("+01.250" + ETX), D("1.25"));
    EXPECT_EQ(bal.InterpretarRepostaPeso("+1.25"), D("-9"));
    EXPECT_EQ(bal.InterpretarRepostaPeso("nada"), D("0"));
}

TEST(VOZaBALOutros, LinhasDeLogPorModelo)
{
    const struct {
        TVOZaBALModelo modelo;
        char pedido;
        QByteArray resposta;
        // The two counters differ only in the blank before the dash, which is part of the format
        // each model writes. Toledo 2180 logs five such lines for one reply and LucasTec four, one
        // for each reading.
        int linhasRX;         // reply lines " - hh:mm:ss:zzz RX <- "
        int linhasRXSemBranco;  // "- hh:mm:ss:zzz RX <- "
        const char* resultado;  // the result line's end
    } casos[] = {
        {balDigitron, '\x05', STX + "00125" + ETX, 1, 0, "UltimoPesoLido: 1,25 - Resposta: [STX]00125[ETX]"},
        {balToledo2180, '\x05', leituras2180({"1.25", "1.25", "1.25", "1.25", "1.25"}), 5, 0,
         "UltimoPesoLido: 1,25 - Resposta: `1.25"},
        {balLucasTec, '\x05', lucasTec("1,250", "0,000", "1,250").repeated(4), 4, 0, "UltimoPesoLido: 1,25 , Resposta: "},
        {balLider, 0, SOH + "01,250E" + STX, 0, 0, "UltimoPesoLido: 1,25 , Resposta: [SOH]01,250E[STX]"},
        {balLibratek, 0, "ST,GS,001.250  kg", 0, 1, "UltimoPesoLido: 1,25 , Resposta: 001.250"},
    };
    for (const auto& c : casos) {
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("balanca.log"));
        EmuladorBalanca emu;
        TVOZaBAL bal;
        bal.SetModelo(c.modelo);
        bal.SetArqLOG(log);
        bal.SetPorta(emu.porta());
        if (c.pedido) {
            emu.responder({c.resposta});
        } else {
            bal.Ativar();
            emu.enviar(c.resposta);
        }
        bal.LePeso(1500);
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.resultado;
        const QList<QByteArray> linhas = f.readAll().split('\n');
        int rx = 0, rxSemBranco = 0;
        QByteArray resultado;
        for (const QByteArray& l : linhas) {
            if (l.startsWith(" - ") && l.contains(" RX <- "))
                ++rx;
            if (l.startsWith("- ") && l.contains(" RX <- "))
                ++rxSemBranco;
            // A later result line replaces an earlier one. Trimming removes the CR that splitting
            // at LF leaves behind, and only the beginning is compared below, so text after the
            // expected part is allowed.
            if (l.contains("UltimoPesoLido: "))
                resultado = l.trimmed();
        }
        const QString nome = TVOZaBAL::NomeModelo(c.modelo);
        EXPECT_EQ(rx, c.linhasRX) << nome.toStdString();
        EXPECT_EQ(rxSemBranco, c.linhasRXSemBranco) << nome.toStdString();
        EXPECT_TRUE(resultado.startsWith(c.resultado)) << nome.toStdString() << ": " << resultado.constData();
    }
}
