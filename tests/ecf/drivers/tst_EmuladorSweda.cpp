// The emulated Sweda printer itself, where a fault of it would mislead every driver test: raw bytes
// written on its pseudo-terminal and answered byte for byte. The frames (ESC "." text "}") and the
// replies are written by hand from the protocol's layouts.
#include "CaminhosTeste.h"
#include "EmuladorSweda.h"
#include "PontaECF.h"
#include "ProgramaEmulador.h"

#include <Bytes.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Named, so the helpers meet no other test's in a unity build.
namespace tst_emulador_sweda {

using ecfteste::EmuladorECF;
using ecfteste::EmuladorSweda;
using ecfteste::PontaECF;

QByteArray q(const QByteArray& texto)
{
    return "\x1B." + texto + "}";
}

// One exchange: the reply up to its "}".
QByteArray troca(PontaECF& p, const QByteArray& texto)
{
    p.enviar(q(texto));
    return p.lerAte([](const QByteArray& r) { return r.endsWith('}'); });
}

const QDateTime momento(QDate(2026, 12, 20), QTime(10, 0));

// An item of 1.5 × 2.999 at rate T01, its total field as given.
QByteArray item(const QByteArray& total, const QByteArray& aliquota = "T01")
{
    return "01" "7891234567895" "0001500" "000002999" + total + "~" "CAFE EXPRESSO          " + aliquota;
}

TEST(EmuladorSweda, Status28ByteAByte)
{
    EmuladorSweda emu(5);
    emu.estado().relogio = momento;
    PontaECF p(emu.caminho());
    p.enviar(QByteArray("\x1B\x2E\x32\x38\x7D"));
    EXPECT_BYTES(p.lerAte([](const QByteArray& r) { return r.endsWith('}'); }),
                 ".+0001000C        00" + QByteArray(26, '0') + "!" "2012261000" "N" + QByteArray(64, '0') + "NN}");

    // The "!" and the document letter by generation; a receipt open shows "V" and "VENDAS".
    const struct {
        char letra;
        QByteArray firmware;
        int exclamacao, posLetra;
    } casos[] = {
        {'A', "0.3", 42, 7}, {'C', "1.1", 45, 10}, {'E', "1.2", 47, 10}, {'F', "1.2", 49, 10}, {'H', "1.2", 53, 10},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.letra);
        EmuladorSweda e(6, QString(), c.letra, c.firmware);
        PontaECF pe(e.caminho());
        EXPECT_BYTES(troca(pe, "17"), ".+0001}");
        const QByteArray r = troca(pe, "28");
        EXPECT_EQ(r.indexOf('!') + 1, c.exclamacao);
        EXPECT_BYTES(r.mid(c.posLetra - 1, 11), "VVENDAS  00");
    }
}

// The fields of "28" around its "!" as a receipt goes through its payment phase, and the day's flags.
TEST(EmuladorSweda, Status28NoPagamentoEFlags)
{
    EmuladorSweda emu(5);
    emu.estado().relogio = momento;
    PontaECF p(emu.caminho());
    const int x = emu.posicaoExclamacao();
    // letter and document (10-20), subtotal (p-24), still due (p+52), non-fiscal (p+64), flags (p+76)
    const auto campos = [&](const QByteArray& r) {
        return r.mid(9, 11) + "|" + r.mid(x - 25, 12) + "|" + r.mid(x + 51, 12) + "|" + r.mid(x + 63, 12) + "|" +
               r.mid(x + 75, 2);
    };
    const struct {
        QByteArray comando, campos;
    } passos[] = {
        {"17", "VVENDAS  00|000000000000|000000000000|000000000000|NN"},
        {item("000000000449"), "VVENDAS  00|000000000449|000000000449|000000000000|NN"},
        {"10", "PVENDAS  00|000000000449|000000000449|000000000000|NN"},
        {"1001000000000100", "PVENDAS  00|000000000449|000000000349|000000000000|NN"},
        {"1002000000000349", "PVENDAS  08|000000000449|000000000000|000000000000|NN"},
        {"12NN", "C        00|000000000000|000000000000|000000000000|NN"},
        {"1900" "    " "02", "NN.FISCAL00|000000000000|000000000000|000000000349|NN"},
        {"12NN", "C        00|000000000000|000000000000|000000000000|NN"},
        {"05", "E        00|000000000000|000000000000|000000000000|NN"},
    };
    for (const auto& s : passos) {
        SCOPED_TRACE(s.comando.constData());
        ASSERT_EQ(troca(p, s.comando).left(2), ".+");
        EXPECT_BYTES(campos(troca(p, "28")), s.campos);
    }
    emu.estado().diaMovimento = momento.date().addDays(-1);
    EXPECT_BYTES(troca(p, "28").mid(x + 75, 2), "NF");
    EXPECT_BYTES(troca(p, "17"), ".-0020^REDUCAO Z PENDENTE}");
    emu.estado().estado = estBloqueada;
    EXPECT_BYTES(troca(p, "28").mid(x + 75, 2), "NS");
}

// A sale with a rate, a substituted item, an item discount, a subtotal discount and two payments;
// the printer started again on its file holds the day.
TEST(EmuladorSweda, VendaEArquivoDeEstado)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("sweda.ini"));
    {
        EmuladorSweda emu(5, arquivo);
        PontaECF p(emu.caminho());
        const struct {
            QByteArray comando, resposta;
        } passos[] = {
            {"12N", ".-0011^CUPOM NAO ABERTO}"},
            {"17", ".+0001}"},
            {"17", ".-0010^CUPOM ABERTO}"},
            // 4.4985 truncated is 4.49; the printer refuses another total
            {item("000000000450"), ".-0012^ITEM}"},
            {item("000000000449", "T09"), ".-0012^ITEM}"},
            {item("000000000449"), ".+0002}"},
            {"02" "0,45      " "000000000045", ".+0003}"},
            {"01" "7891234567800" "0002000" "000001000" "000000000200" "~" "AGUA MINERAL           " "F  ", ".+0004}"},
            {"030000000000000004S", ".-0002^PARAMETRO INVALIDO}"},
            {"03        R$000000000004S", ".+0005}"},
            {"10", ".+0006}"},
            {"1009000000000400", ".-0014^FORMA DE PAGAMENTO}"},
            {"1001000000000400", ".+0007}"},
            {"12NN", ".-0015^PAGAMENTO INSUFICIENTE}"},
            {"1002000000000300", ".+0008}"},
            {"99", ".-0001^COMANDO INEXISTENTE}"},
            {"12NN0" + QByteArray("OBRIGADO").leftJustified(40, ' '), ".+0009}"},
        };
        for (const auto& s : passos)
            EXPECT_BYTES(troca(p, s.comando), s.resposta) << s.comando.constData();
    }
    EmuladorSweda de_novo(5, arquivo);
    const ecfteste::EstadoFiscalEmulado& e = de_novo.estado();
    EXPECT_EQ(e.COO, 1);
    EXPECT_EQ(e.CCF, 1);
    EXPECT_EQ(e.totais.value(QStringLiteral("T01")), plat::Decimal::deTexto(u"4.04"));
    EXPECT_EQ(e.totais.value(QStringLiteral("F")), plat::Decimal(2));
    EXPECT_EQ(e.vendaBruta, plat::Decimal::deTexto(u"6.49"));
    EXPECT_EQ(e.grandeTotal, plat::Decimal::deTexto(u"6.49"));
    EXPECT_EQ(e.descontos, plat::Decimal::deTexto(u"0.49"));
    // 6.00 paid with 7.00: the change comes out of the card's 3.00
    EXPECT_EQ(e.formasPagamento.value(1).total, plat::Decimal(4));
    EXPECT_EQ(e.formasPagamento.value(2).total, plat::Decimal(2));
    EXPECT_EQ(e.estado, estLivre);
    PontaECF p(de_novo.caminho());
    // the tag carries on from the file
    EXPECT_BYTES(troca(p, "28").left(10), ".+0010000C");
}

// The command forms of each generation, and the item total as each one works it out.
TEST(EmuladorSweda, FormasPorGeracao)
{
    const QByteArray ok = ".+0003}", recusado = ".-0002^PARAMETRO INVALIDO}";
    const struct {
        char letra;
        QByteArray firmware, comando, resposta;
    } casos[] = {
        {'A', "0.3", "03        R$000000000250", ok},
        {'A', "0.3", "03        R$000000000250S", recusado},
        {'C', "1.1", "030000000000000250S", ok},
        {'C', "1.0", "03        R$000000000250S", ok},
        {'E', "1.2", "03        R$000000000250S", ok},
        {'E', "1.2", "030000000000000250", recusado},
        {'F', "1.2", "030000000000000250S", ok},
        {'H', "1.2", "030000000000000250", ok},
        {'C', "1.2", "11510000" "00000000100" "S", ok},
        {'F', "1.2", "11510000" "00000000100", ok},
        {'A', "0.3", "11530000" "00000000100" "   N", ok},
        {'C', "1.2", "02" "0,50      " "000000000050", ok},
        {'F', "1.2", "020000000000000050", ok},
        {'F', "1.2", "02" "0,50      " "000000000050", recusado},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.comando.constData());
        EmuladorSweda emu(5, QString(), c.letra, c.firmware);
        PontaECF p(emu.caminho());
        ASSERT_EQ(testsupport::Dump(troca(p, "17")), testsupport::Dump(".+0001}"));
        // The oldest generation and the second on 1.0 round 4.4985 to 4.50; the others truncate.
        const bool arredonda = c.letra == 'A' || c.firmware == "1.0";
        EXPECT_BYTES(troca(p, item(arredonda ? "000000000449" : "000000000450")), ".-0012^ITEM}");
        ASSERT_EQ(testsupport::Dump(troca(p, item(arredonda ? "000000000450" : "000000000449"))), testsupport::Dump(".+0002}"));
        EXPECT_BYTES(troca(p, c.comando), c.resposta);
    }
}

// The end-of-printing poll busy while it prints, then ready; the paper running out.
TEST(EmuladorSweda, PollsEPapel)
{
    for (const char letra : {'C', 'A'}) {
        SCOPED_TRACE(letra);
        EmuladorSweda emu(5, QString(), letra, letra == 'A' ? "0.3" : "1.2");
        emu.estado().relogio = momento;
        PontaECF p(emu.caminho());
        emu.pollsImpressao(2);
        ASSERT_EQ(testsupport::Dump(troca(p, "17")), testsupport::Dump(".+0001}"));
        const QByteArray poll = letra == 'A' ? "271" : "23";
        EXPECT_BYTES(troca(p, poll), ".-P006000001}");
        EXPECT_BYTES(troca(p, poll), ".-P006000001}");
        if (letra == 'A')
            EXPECT_BYTES(troca(p, poll).left(17), ".+C0021" "201226" "0001");
        else
            EXPECT_BYTES(troca(p, poll), ".-P000000001}");
        // Scripted: busy for three polls after the item.
        emu.roteirizar("01", EmuladorECF::RespostaRoteiro::ocupadoPor(3));
        troca(p, item(letra == 'A' ? "000000000450" : "000000000449"));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(troca(p, poll).left(6), ".-P006");
        EXPECT_NE(troca(p, poll).left(6), ".-P006");
    }

    EmuladorSweda emu(5);
    PontaECF p(emu.caminho());
    ASSERT_EQ(testsupport::Dump(troca(p, "17")), testsupport::Dump(".+0001}"));
    // Low: the item is sold and answered with the last accepted reply's tag.
    emu.definirPapel(EmuladorECF::Papel::Pouco);
    EXPECT_BYTES(troca(p, item("000000000449")), ".-P005000001}");
    EXPECT_EQ(emu.cupom().itens.size(), 1);
    EXPECT_BYTES(troca(p, "23"), ".-P005000001}");
    // Out: not sold, another tag; readings still answer.
    emu.definirPapel(EmuladorECF::Papel::Acabou);
    EXPECT_BYTES(troca(p, item("000000000449")), ".-P00500    }");
    EXPECT_EQ(emu.cupom().itens.size(), 1);
    EXPECT_EQ(troca(p, "28").left(3), ".+0");
}

// On the ST line a receipt whose linked receipt was printed is cancelled only after reversing it.
TEST(EmuladorSweda, CancelamentoComCCDNaST)
{
    EmuladorSweda emu(5, QString(), 'H', "1.2");
    emu.estado().relogio = momento;
    PontaECF p(emu.caminho());
    const struct {
        QByteArray comando, resposta;
    } passos[] = {
        {"17", ".+0001}"},
        {item("000000000449"), ".+0002}"},
        {"10", ".+0003}"},
        {"1002000000000449", ".+0004}"},
        {"12NN", ".+0005}"},
        {"1900" "    " "02" "01", ".-0002^PARAMETRO INVALIDO}"},
        {"1900" "    " "02" + QByteArray(20, ' ') + "01", ".+0006}"},
        {"080" + QByteArray("LINHA").leftJustified(40, ' '), ".+0007}"},
        {"12N", ".+0008}"},
        {"05", ".-0037^ESTORNAR CCD}"},
        {"53", ".+0009}"},
        {"12N", ".+0010}"},
        {"05", ".+0011}"},
        {"05", ".-0016^CANCELAMENTO}"},
    };
    for (const auto& s : passos)
        EXPECT_BYTES(troca(p, s.comando), s.resposta) << s.comando.constData();
    const ecfteste::EstadoFiscalEmulado& e = emu.estado();
    EXPECT_EQ(e.COO, 4);
    EXPECT_EQ(e.GNF, 2);
    EXPECT_TRUE(e.totais.value(QStringLiteral("T01")).ehZero());
    EXPECT_TRUE(e.formasPagamento.value(2).total.ehZero());
    EXPECT_EQ(e.cancelamentos, plat::Decimal::deTexto(u"4.49"));
    EXPECT_EQ(e.grandeTotal, plat::Decimal::deTexto(u"4.49"));
    EXPECT_BYTES(troca(p, "28").mid(9, 9), "E        ");
}

// The tables at the positions of their readings, and programming them.
TEST(EmuladorSweda, LeiturasETabelas)
{
    EmuladorSweda emu(5);
    PontaECF p(emu.caminho());
    EXPECT_BYTES(troca(p, "293"),
                 ".+T0013" + QByteArray(41, ' ') + "T011800S020500T031200" + QByteArray(58, ' ') + "}");
    const QByteArray formas = troca(p, "295");
    EXPECT_BYTES(formas.mid(35, 48), "Dinheiro       Cartao         Cheque         NSN");
    EXPECT_BYTES(troca(p, "33T040700"), ".+0003}");
    EXPECT_BYTES(troca(p, "33T010700"), ".-0021^TABELA}");
    EXPECT_BYTES(troca(p, "293").mid(48, 28), "T011800S020500T031200T040700");
    // A form appended on this generation carries its flag.
    EXPECT_BYTES(troca(p, "39" "NDinheiro       " "SCartao         " "NCheque         " "STicket         "), ".+0005}");
    EXPECT_BYTES(troca(p, "296").mid(7, 15), "Ticket         ");
    EXPECT_BYTES(troca(p, "296").mid(112, 1), "S");
    // Reports only with the detail-tape memory.
    EXPECT_BYTES(troca(p, "32" "FECHAMENTO     "), ".-0001^COMANDO INEXISTENTE}");

    const QByteArray r271 = troca(p, "271");
    EXPECT_EQ(r271.size(), 126);
    EXPECT_EQ(r271.at(124), 'C');
    EXPECT_BYTES(troca(p, "27G").mid(27, 3), "1.2");
    emu.definirModelo('C', "");
    EXPECT_BYTES(troca(p, "27G"), ".-0001^COMANDO INEXISTENTE}");
    emu.definirModelo('H', "1.2", "01.00.05.002");
    EXPECT_BYTES(troca(p, "27H").mid(27, 12), "01.00.05.002");
    EXPECT_BYTES(troca(p, "32" "FECHAMENTO     "), ".+0011}");
    EXPECT_BYTES(troca(p, "29M").mid(7, 30), "Geral          FECHAMENTO     ");
}

// Noise before a frame, a frame cut by a "}" in its text, a frame left without its end.
TEST(EmuladorSweda, RuidoEQuadrosIncompletos)
{
    EmuladorSweda emu(5);
    PontaECF p(emu.caminho());
    p.enviar(QByteArray("\x00\xFF" "xx", 4) + q("17"));
    EXPECT_BYTES(p.lerAte([](const QByteArray& r) { return r.endsWith('}'); }), ".+0001}");
    // The "}" of the description ends the frame; the rest is noise.
    QByteArray cortado = item("000000000449");
    cortado.replace(48, 1, "}");
    p.enviar(q(cortado));
    EXPECT_BYTES(p.ler(2000, 300), ".-0002^PARAMETRO INVALIDO}");
    EXPECT_TRUE(emu.cupom().itens.isEmpty());
    // Half a frame, forgotten after a quiet 300 ms: its end alone is noise.
    p.enviar("\x1B.28");
    EXPECT_TRUE(p.ler(500).isEmpty());
    p.enviar("}");
    EXPECT_TRUE(p.ler(300).isEmpty());
    EXPECT_BYTES(troca(p, item("000000000449")), ".+0002}");
}

TEST(EmuladorSweda, ModoDoPrograma)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("sweda.ini"));
    const struct {
        const char* modo;
        int exclamacao;
        QString letra;
    } casos[] = {{"sweda", 47, QStringLiteral("C")}, {"sweda-st", 53, QStringLiteral("H")}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modo);
        QFile::remove(arquivo);
        QProcess programa;
        QString caminho;
        ASSERT_TRUE(ecfteste::IniciarProgramaEmulador(programa, c.modo, arquivo, caminho));
        {
            PontaECF p(caminho);
            EXPECT_EQ(troca(p, "28").indexOf('!') + 1, c.exclamacao);
            EXPECT_BYTES(troca(p, "17"), ".+0002}");
        }
        ASSERT_TRUE(ecfteste::EncerrarProgramaEmulador(programa));
        ecfteste::EstadoFiscalEmulado e;
        e.carregar(arquivo);
        EXPECT_EQ(e.COO, 1);
        EXPECT_EQ(e.outros.value(QStringLiteral("Sweda.Modelo")), c.letra);
        EXPECT_EQ(e.outros.value(QStringLiteral("Sweda.Documento")), QStringLiteral("1"));
    }
}

// The serial readings byte for byte: a ".+" block per line, each "++" the next, ".]}" at the end,
// "++" refused once the reading is over or ended by "41"; the detail-memory readings only on the ST
// line. The non-fiscal receipt by its table index ("A " the first), its item's exact length.
TEST(EmuladorSweda, LeiturasSeriaisENaoFiscal)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("sweda.estado"));
    {
        ecfteste::EstadoFiscalEmulado e;
        e.COO = 7;
        e.CRZ = 3;
        e.naoFiscais[1] = {QStringLiteral("SANGRIA"), plat::Decimal(), 0};
        e.gravar(arquivo);
    }
    EmuladorSweda emu(5, arquivo, 'H', "1.0");
    PontaECF p(emu.caminho());
    EXPECT_BYTES(troca(p, "1500010003|"), ".+0001LEITURA DA MEMORIA FISCAL}");
    EXPECT_BYTES(troca(p, "++"), ".+0002COO: 000007}");
    EXPECT_BYTES(troca(p, "++"), ".+0003CRZ: 0003}");
    EXPECT_BYTES(troca(p, "++"), ".+0004GT: 000000000000}");
    EXPECT_BYTES(troca(p, "++"), ".]}");
    EXPECT_BYTES(troca(p, "++"), ".-0001^COMANDO INEXISTENTE}");
    // Ended early: the rest is dropped.
    EXPECT_BYTES(troca(p, "13|"), ".+0005LEITURA X}");
    EXPECT_BYTES(troca(p, "41"), ".+0006}");
    EXPECT_BYTES(troca(p, "++"), ".-0001^COMANDO INEXISTENTE}");

    // "19" + "A ", "07" + "A " + 12 digits + 40 blanks; a short item or an unknown index refused.
    EXPECT_BYTES(troca(p, "19Z "), ".-0002^PARAMETRO INVALIDO}");
    EXPECT_BYTES(troca(p, "19A "), ".+0007}");
    EXPECT_BYTES(troca(p, "07A 000000001050"), ".-0002^PARAMETRO INVALIDO}");
    EXPECT_BYTES(troca(p, "07A 000000001050" + QByteArray(40, ' ')), ".+0008}");
    ecfteste::EstadoFiscalEmulado e;
    e.carregar(arquivo);
    EXPECT_EQ(e.naoFiscais.value(1).total, plat::Decimal::deTexto(u"10.50"));
    EXPECT_EQ(e.COO, 8);

    // The detail-memory reading is the ST line's only.
    EmuladorSweda c(6, QString(), 'E', "1.2");
    PontaECF pc(c.caminho());
    EXPECT_BYTES(troca(pc, "55000001000002#"), ".-0001^COMANDO INEXISTENTE}");
}

}  // namespace tst_emulador_sweda
