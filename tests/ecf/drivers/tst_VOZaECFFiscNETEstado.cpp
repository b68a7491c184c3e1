// The FiscNET driver's readings on a scripted printer (FiscNETRoteirizado.h): the state over
// "EstadoFiscal" and "Indicadores", the counters, money registers and the rounding flag, the last
// document's kind, the clock with its firmware fallback and a day that turns between two reads, the
// fiscal day, the last Z's moment, the sensors and the sales program's text.
#include "FalhaECF.h"
#include "FiscNETRoteirizado.h"

#include <VOZaECFTipos.h>

#include <Relogio.h>

#include <QScopeGuard>

#include <gtest/gtest.h>

using ecfteste::BancadaFiscNET;
using ecfteste::falhaDe;
using ecfteste::FalhaECF;
using ecfteste::FiscNETRoteirizado;

namespace tst_fiscnet_estado {

// Builds a scripted integer reply: the leading 0 is the success code and the value follows, so
// inteiro(160) gives "0;ValorInteiro=160". A reply that opens with another number is read as the
// printer's error.
QByteArray inteiro(int v)
{
    return "0;ValorInteiro=" + QByteArray::number(v);
}

TEST(FiscNETEstado, EstadoPeloRegistroEIndicadores)
{
    {
        BancadaFiscNET b;
        // The bench is not switched on with ligar(), so the state has to come from the driver
        // alone, without a register being read.
        EXPECT_EQ(b.ecf.GetEstado(), estNaoInicializada);
        EXPECT_TRUE(b.ecf.enviados.empty()) << "an inactive driver asks nothing";
    }
    // EstadoFiscal is asked first and decides alone when it is 2, 4, 16, 32, 64 or 128. With 1 or
    // 3 it leaves the answer to Indicadores, which is why leIndicadores differs by row. In that
    // register 160 is 128 + 32, so it also holds the 128 that alone means a Z is due: blocked has
    // to win over "requer Z". With 3 and no such indicator the state stays unknown.
    const struct {
        const char* nome;
        int estadoFiscal;
        int indicadores;
        bool subtotalizado;
        TVOZaECFEstado esperado;
        bool leIndicadores;
    } casos[] = {
        {"livre", 1, 0, false, estLivre, true},
        {"venda", 2, 0, false, estVenda, false},
        {"venda subtotalizada", 2, 0, true, estPagamento, false},
        {"pagamento 4", 4, 0, false, estPagamento, false},
        {"pagamento 16", 16, 0, false, estPagamento, false},
        {"relatorio 32", 32, 0, false, estRelatorio, false},
        {"relatorio 64", 64, 0, false, estRelatorio, false},
        {"nao fiscal", 128, 0, false, estNaoFiscal, false},
        {"bloqueada", 1, 160, false, estBloqueada, true},
        {"requer Z", 1, 128, false, estRequerZ, true},
        {"desconhecido", 3, 0, false, estDesconhecido, true},
        {"desconhecido requer Z", 3, 128, false, estRequerZ, true},
    };
    for (const auto& k : casos) {
        BancadaFiscNET b;
        b.ecf.ligar();
        // The register still answers 2 after a subtotal, so the step from sale to payment is
        // something the driver remembers by itself. The subtotal must come before GetEstado() for
        // the row to give estPagamento.
        if (k.subtotalizado)
            b.ecf.SubtotalizaCupom(plat::Decimal(), QByteArray());
        b.ecf.roteiro(QStringLiteral("LeInteiro:EstadoFiscal"), {inteiro(k.estadoFiscal).constData()});
        b.ecf.roteiro(QStringLiteral("LeInteiro:Indicadores"), {inteiro(k.indicadores).constData()});
        EXPECT_EQ(b.ecf.GetEstado(), k.esperado) << k.nome;
        const std::vector<QByteArray> lidos = k.leIndicadores
                                                  ? std::vector<QByteArray>{"LeInteiro:EstadoFiscal", "LeInteiro:Indicadores"}
                                                  : std::vector<QByteArray>{"LeInteiro:EstadoFiscal"};
        // Compares the order as well as the set: a second register read where the first already
        // decides would cost a round trip at each state query, and it fails here.
        EXPECT_EQ(b.ecf.nomes(), lidos) << k.nome;
        EXPECT_TRUE(b.ecf.comandos().empty()) << k.nome << ": a subtotal of zero sends nothing";
    }
}

TEST(FiscNETEstado, ContadoresEValores)
{
    BancadaFiscNET b;
    b.ecf.ligar();
    // The replies are handed out one per call, in order. The width of six is a minimum: 123 is
    // filled to "000123", seven digits pass whole, and "12a" counts as 0 instead of being cut to
    // 12.
    b.ecf.roteiro(QStringLiteral("LeInteiro:COO"), {"0;ValorInteiro=123", "0;ValorInteiro=1234567", "0;ValorInteiro=12a"});
    EXPECT_EQ(b.ecf.GetNumCupom(), QStringLiteral("000123"));
    EXPECT_EQ(b.ecf.GetNumCupom(), QStringLiteral("1234567")) << "zero-filled, never cut";
    EXPECT_EQ(b.ecf.GetNumCupom(), QStringLiteral("000000")) << "letters read as 0";
    // One reply each is enough: the second GetNumECF() is served from what the driver kept, while
    // the COO above is asked again at each call because it moves with the documents.
    b.ecf.roteiro(QStringLiteral("LeInteiro:ECF"), {"0;ValorInteiro=7"});
    b.ecf.roteiro(QStringLiteral("LeInteiro:Loja"), {"0;ValorInteiro=2"});
    EXPECT_EQ(b.ecf.GetNumECF(), QStringLiteral("00007"));
    EXPECT_EQ(b.ecf.GetNumECF(), QStringLiteral("00007"));
    EXPECT_EQ(b.ecf.GetNumLoja(), QStringLiteral("002"));
    // ContadorProprietarios has no scripted reply, so the value is absent; the getter treats that
    // as 0 and fills it to three digits without raising a failure.
    EXPECT_EQ(b.ecf.GetUsuarioAtual(), QStringLiteral("000")) << "a reply without the value";
    // Money comes in the Brazilian form: points are removed as thousands marks, then the comma is
    // the decimal mark. So "1.234,56" is 1234.56, "12.5" becomes 125, and text that is no number
    // gives zero.
    b.ecf.roteiro(QStringLiteral("LeMoeda:GT"), {"0;ValorMoeda=1.234,56", "0;ValorMoeda=12.5", "0;ValorMoeda=abc"});
    EXPECT_EQ(b.ecf.GetGrandeTotal(), plat::Decimal::deTexto(u"1234.56"));
    EXPECT_EQ(b.ecf.GetGrandeTotal(), plat::Decimal(125)) << "every point dropped";
    EXPECT_EQ(b.ecf.GetGrandeTotal(), plat::Decimal());
    // Both the quotes of the reply and the blanks padded inside them must go, or the serial number
    // would not match one stored elsewhere.
    b.ecf.roteiro(QStringLiteral("LeTexto:NumeroSerieECF"), {"0;ValorTexto=\"  EL0123  \""});
    EXPECT_EQ(b.ecf.GetNumSerie(), QStringLiteral("EL0123"));
    std::vector<QByteArray> esperado{"LeInteiro:COO", "LeInteiro:COO", "LeInteiro:COO", "LeInteiro:ECF", "LeInteiro:Loja",
                                     "LeInteiro:ContadorProprietarios", "LeMoeda:GT", "LeMoeda:GT", "LeMoeda:GT",
                                     "LeTexto:NumeroSerieECF"};
    EXPECT_EQ(b.ecf.nomes(), esperado) << "the ECF number read once";
    // Index 6 is the first LeMoeda: three COO reads, the ECF, the shop and the owner counter come
    // before it. Adding a reading above shifts this index.
    EXPECT_EQ(b.ecf.enviados.at(6), "LeMoeda;NomeDadoMonetario=\"GT\"");
}

TEST(FiscNETEstado, ArredondamentoLidoUmaVezPorAtivacao)
{
    // The flag is the opposite of "equal to 1": 0 and 2 both mean the printer rounds and 1 means
    // it does not. A printer that does not know the register (1008) counts as not rounding.
    const struct {
        const char* resposta;
        bool arredonda;
    } casos[] = {{"0;ValorInteiro=0", true}, {"0;ValorInteiro=2", true}, {"0;ValorInteiro=1", false},
                 {"1008;NomeErro=\"ErroProtNomeRegistrador\"", false}};
    for (const auto& k : casos) {
        BancadaFiscNET b;
        b.ecf.ligar();
        b.ecf.roteiro(QStringLiteral("LeInteiro:Arredondamento"), {k.resposta});
        EXPECT_EQ(b.ecf.GetArredonda(), k.arredonda) << k.resposta;
        EXPECT_EQ(b.ecf.GetArredonda(), k.arredonda) << k.resposta;
        // Two calls, one command: the answer is kept for the activation, and this holds for the
        // 1008 refusal too, which is not asked a second time.
        EXPECT_EQ(b.ecf.enviados.size(), 1u) << k.resposta;
    }
    BancadaFiscNET b;
    b.ecf.ligar();
    // Only the unknown register is absorbed. A busy printer (1002) says nothing about rounding, so
    // that failure reaches the caller instead of being taken for "does not round".
    b.ecf.roteiro(QStringLiteral("LeInteiro:Arredondamento"), {"1002;NomeErro=\"ErroCMDOcupado\""});
    EXPECT_EQ(falhaDe([&] { b.ecf.GetArredonda(); }).classe, QStringLiteral("EVOZaECFSemResposta"));
    // Unlike the rounding flag this one is asked at each call, so two calls use up two replies.
    // Another number than 1 also counts as true here (15), and the unknown register again gives
    // false.
    b.ecf.roteiro(QStringLiteral("LeInteiro:PermiteISS"), {"0;ValorInteiro=15", "1008;NomeErro=\"ErroProtNomeRegistrador\""});
    EXPECT_TRUE(b.ecf.GetParamDescontoISSQN());
    EXPECT_FALSE(b.ecf.GetParamDescontoISSQN());
}

TEST(FiscNETEstado, TipoDoUltimoDocumento)
{
    // Several printer codes share one kind: 4 and 6 are both docCNF, 7 and 8 both a cancelled
    // coupon, 12 and 13 both docCCD. The values 0 and 18, on either side of the codes used, fall
    // back to docNenhum and raise nothing.
    const struct {
        int valor;
        TVOZaECFTipoDocumento tipo;
    } casos[] = {{1, docLX}, {2, docRZ}, {3, docCF}, {4, docCNF}, {6, docCNF}, {7, docCFCancelamento}, {8, docCFCancelamento},
                 {9, docCNFCancelamento}, {10, docCupomAdicional}, {11, docLMF}, {12, docCCD}, {13, docCCD},
                 {15, docRG}, {16, docEstornoPagto}, {17, docEstornoCCD}, {0, docNenhum}, {18, docNenhum}};
    // One bench serves the whole table: the kind is read from the printer at each call, so a new
    // script for the register is enough to change the answer.
    BancadaFiscNET b;
    b.ecf.ligar();
    for (const auto& k : casos) {
        b.ecf.roteiro(QStringLiteral("LeInteiro:TipoUltimoDocEmitido"), {inteiro(k.valor).constData()});
        EXPECT_EQ(b.ecf.GetTipoUltimoDocumento(), k.tipo) << k.valor;
    }
}

TEST(FiscNETEstado, RelogioDaImpressora)
{
    {
        BancadaFiscNET b;
        b.ecf.ligar();
        b.ecf.roteiro(QStringLiteral("LeData:Data"), {"0;ValorData=#19/12/2026#"});
        b.ecf.roteiro(QStringLiteral("LeHora:Hora"), {"0;ValorHora=#14:05:09#"});
        EXPECT_EQ(b.ecf.GetDataHora(), QDateTime(QDate(2026, 12, 19), QTime(14, 5, 9)));
        EXPECT_EQ(b.ecf.enviados.at(0), "LeData;NomeData=\"Data\"");
        EXPECT_EQ(b.ecf.enviados.at(1), "LeHora;NomeHora=\"Hora\"");
    }
    {
        // The day turns between the date and the time: the second pair.
        BancadaFiscNET b;
        b.ecf.ligar();
        b.ecf.roteiro(QStringLiteral("LeData:Data"), {"0;ValorData=#19/12/2026#", "0;ValorData=#20/12/2026#"});
        b.ecf.roteiro(QStringLiteral("LeHora:Hora"), {"0;ValorHora=#00:00:01#", "0;ValorHora=#00:00:02#"});
        // Joining the first date with the first time would give 19/12 at 00:00:01, nearly a whole
        // day early; both halves must come from the same side of midnight.
        EXPECT_EQ(b.ecf.GetDataHora(), QDateTime(QDate(2026, 12, 20), QTime(0, 0, 2)));
        EXPECT_EQ(b.ecf.nomes(), (std::vector<QByteArray>{"LeData:Data", "LeHora:Hora", "LeData:Data", "LeHora:Hora"}));
    }
    // The first firmware may refuse its time: the computer's stands in; any other passes it on.
    plat::RelogioManual relogio(QDateTime(QDate(2026, 12, 19), QTime(10, 30, 0)));
    plat::IRelogio* anterior = plat::DefinirRelogio(&relogio);
    // Restores the previous clock however the test ends. The guard is declared after relogio and
    // so runs before it is destroyed, which keeps the program from holding a pointer to a dead
    // clock.
    const auto volta = qScopeGuard([anterior] { plat::DefinirRelogio(anterior); });
    for (const char* versao : {"01.00.01", "01.00.02"}) {
        BancadaFiscNET b;
        b.ecf.ligar(versao);
        b.ecf.roteiro(QStringLiteral("LeData:Data"), {"0;ValorData=#19/12/2026#"});
        b.ecf.roteiro(QStringLiteral("LeHora:Hora"), {"2001;NomeErro=\"ErroCMDNaoSuportado\""});
        QDateTime lido;
        // An empty FalhaECF means nothing was thrown; only then does lido hold a reading.
        const FalhaECF f = falhaDe([&] { lido = b.ecf.GetDataHora(); });
        if (QByteArray(versao) == "01.00.01") {
            EXPECT_EQ(f, FalhaECF{});
            EXPECT_EQ(lido, QDateTime(QDate(2026, 12, 19), QTime(10, 30, 0)));
        } else {
            EXPECT_EQ(f.classe, QStringLiteral("EVOZaECFSemResposta"));
        }
    }
    // A date or time that does not read.
    BancadaFiscNET b;
    b.ecf.ligar();
    // The first call stops at a date that is not in the calendar. The second gets a good date and
    // fails on the letter in the hour. The message quotes just the text that did not read, not the
    // pair.
    b.ecf.roteiro(QStringLiteral("LeData:Data"), {"0;ValorData=#31/02/2026#", "0;ValorData=#19/12/2026#"});
    b.ecf.roteiro(QStringLiteral("LeHora:Hora"), {"0;ValorHora=#1a:00:00#"});
    EXPECT_EQ(falhaDe([&] { b.ecf.GetDataHora(); }),
              (FalhaECF{QStringLiteral("EVOZaECFSemResposta"),
                        QStringLiteral("Erro retornado pela Impressora: FiscNET\r\n\r\nData/Hora inválida: 31/02/2026")}));
    EXPECT_EQ(falhaDe([&] { b.ecf.GetDataHora(); }),
              (FalhaECF{QStringLiteral("EVOZaECFSemResposta"),
                        QStringLiteral("Erro retornado pela Impressora: FiscNET\r\n\r\nData/Hora inválida: 1a:00:00")}));
}

TEST(FiscNETEstado, DiaFiscalEUltimaReducaoZ)
{
    BancadaFiscNET b;
    b.ecf.ligar();
    // Two calls, two answers: with the day open (1) the movement date is the day's opening, 18/12;
    // with 0 it is the printer's own date, 19/12. Both come back at midnight because only the day
    // counts.
    b.ecf.roteiro(QStringLiteral("LeIndicador:DiaAberto"), {"0;ValorNumericoIndicador=1 ValorTextoIndicador=\"1\"",
                                                            "0;ValorNumericoIndicador=0 ValorTextoIndicador=\"0\""});
    b.ecf.roteiro(QStringLiteral("LeData:DataAbertura"), {"0;ValorData=#18/12/2026#"});
    b.ecf.roteiro(QStringLiteral("LeData:Data"), {"0;ValorData=#19/12/2026#"});
    EXPECT_EQ(b.ecf.GetDataMovimento(), QDateTime(QDate(2026, 12, 18), QTime(0, 0)));
    EXPECT_EQ(b.ecf.GetDataMovimento(), QDateTime(QDate(2026, 12, 19), QTime(0, 0))) << "no day open nor closed";

    // Emptied so that the index at the end of the test counts from the CRZ query: the counter is
    // asked first, at 0, and its value 12 then names the registers read next, DataReducao[12] and
    // HoraReducao[12].
    b.ecf.enviados.clear();
    b.ecf.roteiro(QStringLiteral("LeInteiro:CRZ"), {"0;ValorInteiro=12"});
    b.ecf.roteiro(QStringLiteral("LeData:DataReducao[12]"), {"0;ValorData=#17/12/2026#"});
    // The three replies serve three calls. A time that cannot be read from the fiscal memory
    // (11000) still leaves a usable date at midnight, while another error (8001) is passed on.
    b.ecf.roteiro(QStringLiteral("LeHora:HoraReducao[12]"),
                  {"0;ValorHora=#23:10:00#", "11000;NomeErro=\"ErroMFLeitura\"", "8001;NomeErro=\"ErroCMD\""});
    EXPECT_EQ(b.ecf.GetDataHoraUltimaReducaoZ(), QDateTime(QDate(2026, 12, 17), QTime(23, 10)));
    EXPECT_EQ(b.ecf.GetDataHoraUltimaReducaoZ(), QDateTime(QDate(2026, 12, 17), QTime(0, 0))) << "11000: the date alone";
    EXPECT_EQ(falhaDe([&] { b.ecf.GetDataHoraUltimaReducaoZ(); }).classe, QStringLiteral("EVOZaECFSemResposta"));
    EXPECT_EQ(b.ecf.enviados.at(1), "LeData;NomeData=\"DataReducao[12]\"");
}

TEST(FiscNETEstado, SensoresEFirmwareAntigo)
{
    BancadaFiscNET b;
    b.ecf.ligar("01.00.01");
    b.ecf.roteiro(QStringLiteral("LeIndicador:SensorGaveta"), {"0;ValorNumericoIndicador=1"});
    b.ecf.roteiro(QStringLiteral("LeIndicador:SensorPoucoPapel"), {"2001;NomeErro=\"ErroCMD\""});
    // The value is compared with 1 as a number: 10 is neither "not zero" nor "begins with 1" for
    // this test, and the cheque is not ready.
    b.ecf.roteiro(QStringLiteral("LeIndicador:SensorCheque"), {"0;ValorNumericoIndicador=10"});
    EXPECT_TRUE(b.ecf.GetGavetaAberta());
    EXPECT_FALSE(b.ecf.GetPoucoPapel()) << "the first firmware has no paper sensor";
    EXPECT_FALSE(b.ecf.GetChequePronto()) << "exactly 1";

    // The same 2001 that the older firmware is forgiven for its paper sensor raises a failure from
    // 01.00.02 on, here asked through the daylight-saving indicator.
    BancadaFiscNET outra;
    outra.ecf.ligar("01.00.02");
    outra.ecf.roteiro(QStringLiteral("LeIndicador:HorarioVerao"), {"2001;NomeErro=\"ErroCMD\""});
    EXPECT_EQ(falhaDe([&] { outra.ecf.GetHorarioVerao(); }).classe, QStringLiteral("EVOZaECFSemResposta"));
}

TEST(FiscNETEstado, TextoDoProgramaDeVendas)
{
    BancadaFiscNET b;
    b.ecf.ligar();
    // The second argument goes first, both are trimmed, and the line break between them travels
    // escaped as \x0A. With an empty name the separator is left out too, so the text does not end
    // in a stray line break.
    b.ecf.IdentificaPAF(QStringLiteral("KESTRUNOVA 1.0 "), QStringLiteral(" 0123abcd"));
    b.ecf.IdentificaPAF(QString(), QStringLiteral("0123abcd"));
    EXPECT_EQ(b.ecf.comandos(),
              (std::vector<QByteArray>{"EscreveTexto;NomeTexto=\"TextoLivre\" ValorTexto=\"0123abcd\\x0AKESTRUNOVA 1.0\"",
                                       "EscreveTexto;NomeTexto=\"TextoLivre\" ValorTexto=\"0123abcd\""}));
    // The way back undoes the escape: the four characters \x0A in the reply become one real line
    // break in the returned text.
    b.ecf.roteiro(QStringLiteral("LeTexto:TextoLivre"), {"0;ValorTexto=\"MD5\\x0APROGRAMA\""});
    EXPECT_EQ(b.ecf.GetPAF(), QStringLiteral("MD5\nPROGRAMA"));
}

}  // namespace tst_fiscnet_estado
