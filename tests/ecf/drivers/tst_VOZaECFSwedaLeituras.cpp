// The Sweda counters, totals and registers on the scripted peer from literal "27x", "29x", "28" and
// "23" readings (detail-memory and older slices, the counters' three tries on the test clock, the
// caches until activation); the X and Z, the reports and linked receipts, the non-fiscal group,
// the drawer, the cheque with its removal question, the CMC-7 line masked in the log; the serial
// readings cut into lines, a failed block ending the reading with "41" and an error.
#include "PeerSweda.h"

#include <VOZaECFTabelas.h>

using namespace swedateste;
using ecfteste::falhaDe;
using ecfteste::FalhaECF;
using ecfteste::s;

namespace {

using Comandos = std::vector<QByteArray>;

QByteArray contadores(int de, const QByteArray& dados)
{
    return QByteArray(".+C").leftJustified(de - 1, ' ') + dados + "}";
}
QByteArray tabela(char letra, int de, const QByteArray& dados)
{
    return (QByteArray(".+T000") + letra).leftJustified(de - 1, ' ') + dados + "}";
}

class LeiturasSweda : public FixtureSweda {
protected:
    LeiturasSweda() { ecf.geracao(swdC, 'E'); }
    template <class F>
    Comandos passo(F&& f)
    {
        peer.limpar();
        EXPECT_EQ(falhaDe(f), FalhaECF{});
        return peer.semLeituras();
    }
    ecfteste::RelogioECF relogio;
};

}  // namespace

TEST_F(LeiturasSweda, ContadoresPorGeracao)
{
    // "27H" of a detail-memory printer: GNF 49-54, GRG 55-60, CCF 61-66, COO 73-78, CDC 79-82.
    QByteArray h = QByteArray(".+C").leftJustified(48, ' ') + "000011" "000022" "000033" "      " "000044" "0055" + "}";
    ecf.mfd(true);
    peer.quando("27H", h);
    EXPECT_EQ(s(ecf.GetNumGNF()), "000011");
    EXPECT_EQ(s(ecf.GetNumGRG()), "000022");
    EXPECT_EQ(s(ecf.GetNumCCF()), "000033");
    EXPECT_EQ(s(ecf.GetNumCupom()), "000044");
    EXPECT_EQ(s(ecf.GetNumCDC()), "0055");

    // "271" of an older one: COO 14-17, CRZ 41-44, GNF 117-120, CCF 121-124.
    ecf.mfd(false);
    QByteArray r = QByteArray(".+C").leftJustified(13, ' ') + "0123";
    r = r.leftJustified(40, ' ') + "0012";
    r = r.leftJustified(116, ' ') + "0077" "0088" + "}";
    peer.quando("271", r);
    EXPECT_EQ(s(ecf.GetNumCupom()), "000123");
    EXPECT_EQ(s(ecf.GetNumGNF()), "000077");
    EXPECT_EQ(s(ecf.GetNumCCF()), "000088");
    EXPECT_EQ(s(ecf.GetNumCRZ()), "0012");
    EXPECT_EQ(s(ecf.GetNumReducoesZRestantes()), "3681");

    // Without a detail memory GRG and CDC send nothing: three tries of 100 ms, then empty.
    peer.limpar();
    relogio.limpar();
    EXPECT_EQ(s(ecf.GetNumGRG()), "");
    EXPECT_TRUE(peer.comandos().empty());
    EXPECT_EQ(relogio.quantas(100), 3);
}

TEST_F(LeiturasSweda, ContadorTentaTresVezes)
{
    // A reading of another kind twice, then the counters: the third try answers.
    peer.quando("271", {".+X}", ".+X}", contadores(121, "0042")});
    relogio.limpar();
    EXPECT_EQ(s(ecf.GetNumCCF()), "000042");
    EXPECT_EQ(peer.vezes("271"), 3);
    EXPECT_EQ(relogio.quantas(100), 2);
    // Never the counters: empty after three.
    peer.quando("271", ".+X}");
    peer.limpar();
    EXPECT_EQ(s(ecf.GetNumGNF()), "");
    EXPECT_EQ(peer.vezes("271"), 3);
}

TEST_F(LeiturasSweda, CachesAteAtivar)
{
    peer.quando("27F", ".+C007}");
    EXPECT_EQ(s(ecf.GetNumECF()), "0007");
    peer.limpar();
    EXPECT_EQ(s(ecf.GetNumECF()), "0007");
    EXPECT_TRUE(peer.comandos().empty());
    // "27G" above the first generation, the CRO at 16-19.
    peer.quando("27G", contadores(16, "0003"));
    EXPECT_EQ(s(ecf.GetNumCRO()), "0003");
    peer.limpar();
    EXPECT_EQ(s(ecf.GetNumCRO()), "0003");
    EXPECT_TRUE(peer.comandos().empty());
    // Activation forgets them (what the detection fills in).
    ecf.fsNumECF.clear();
    ecf.fsNumCRO.clear();
    ecf.geracao(swdA, 'A', QStringLiteral("0.3"));
    peer.quando("279", contadores(116, "0009"));
    EXPECT_EQ(s(ecf.GetNumCRO()), "0009");
}

TEST_F(LeiturasSweda, TotaisDasLeituras)
{
    // GT 20-36, gross sales 45-56, cancellations 61-72 + 77-88, discounts 93-104.
    QByteArray r = QByteArray(".+C").leftJustified(19, ' ') + "00000000001234567";
    r = r.leftJustified(44, ' ') + "000000010050";
    r = r.leftJustified(60, ' ') + "000000000100";
    r = r.leftJustified(76, ' ') + "000000000025";
    r = r.leftJustified(92, ' ') + "000000000310" + "}";
    peer.quando("271", r);
    EXPECT_EQ(ecf.GetGrandeTotal(), plat::Decimal::deTexto(u"12345.67"));
    EXPECT_EQ(ecf.GetVendaBruta(), plat::Decimal::deTexto(u"100.50"));
    EXPECT_EQ(ecf.GetTotalCancelamentos(), plat::Decimal::deTexto(u"1.25"));
    EXPECT_EQ(ecf.GetTotalDescontos(), plat::Decimal::deTexto(u"3.10"));
    // "273": exempt 22-33; a refused reading is 0.
    peer.quando("273", contadores(22, "000000000990"));
    EXPECT_EQ(ecf.GetTotalIsencao(), plat::Decimal::deTexto(u"9.90"));
    peer.quando("27J", ".-0001^ERRO}");
    EXPECT_EQ(falhaDe([&] { ecf.GetTotalIsencaoISSQN(); }), erroSweda(QStringLiteral("^ERRO")));
    peer.quando("277", ".+X}");
    EXPECT_EQ(ecf.GetTotalTroco(), plat::Decimal());
}

TEST_F(LeiturasSweda, RegistrosDoUsuario)
{
    const QByteArray cnpj = QByteArray("12.345.678/0001-90").leftJustified(22, ' ');
    const QByteArray ie = QByteArray("123456789").leftJustified(21, ' ');
    peer.quando("29H", tabela('H', 8, cnpj + ie + "IM1"));
    peer.quando("29I", tabela('I', 8, ""));
    peer.quando("29J", tabela('J', 8, ""));
    peer.quando("29K", tabela('K', 8, ""));
    peer.quando("29L", tabela('L', 8, ""));
    // The "29H" value with its trailing blanks; the others blank.
    EXPECT_EQ(s(ecf.GetCNPJ()), cnpj.toStdString());
    EXPECT_EQ(s(ecf.GetIE()), ie.toStdString());
    EXPECT_EQ(s(ecf.GetUsuarioAtual()), "0001");
    // With "29I" filled too, the last filled one wins.
    peer.quando("29I", tabela('I', 8, QByteArray("98.765.432/0001-10")));
    EXPECT_EQ(s(ecf.GetUsuarioAtual()), "0002");
    EXPECT_EQ(s(ecf.GetCNPJ()).substr(0, 18), "98.765.432/0001-10");
}

TEST_F(LeiturasSweda, DatasEBandeiras)
{
    // "28" with its "!" at 45: 20/12/26 10:00, no summer time.
    EXPECT_EQ(ecf.GetDataHora(), QDateTime(QDate(2026, 12, 20), QTime(10, 0)));
    EXPECT_FALSE(ecf.GetHorarioVerao());
    QByteArray verao = livre;
    verao[44 + 11] = 'S';
    peer.quando("28", verao);
    EXPECT_TRUE(ecf.GetHorarioVerao());
    // The day of the sales from "271"; a refused reading is today.
    peer.quando("271", contadores(8, "191226"));
    EXPECT_EQ(ecf.GetDataMovimento().date(), QDate(2026, 12, 19));
    peer.quando("271", ".+X}");
    EXPECT_EQ(ecf.GetDataMovimento().date(), plat::Agora().date());
    // Cheque and paper from "23" (status digits, then the last tag): position 5 "0" cheque ready.
    peer.quando("23", ".-P0000001}");
    EXPECT_TRUE(ecf.GetChequePronto());
    EXPECT_FALSE(ecf.GetPoucoPapel());
    peer.quando("23", ".-P0300001}");
    EXPECT_FALSE(ecf.GetChequePronto());
    // With the last tag forgotten, a "5" in this reply is the end of the paper.
    peer.quando("23", ".-P0050001}");
    EXPECT_EQ(falhaDe([&] { ecf.GetPoucoPapel(); }).classe.isEmpty(), false);
    // The drawer: "22" on the letter "B", "43" otherwise.
    peer.quando("43", ".+G000}");
    EXPECT_TRUE(ecf.GetGavetaAberta());
    ecf.geracao(swdB, 'B');
    peer.quando("22", ".+G001}");
    EXPECT_FALSE(ecf.GetGavetaAberta());
}

TEST_F(LeiturasSweda, LeituraXEReducaoZ)
{
    aceitar({"13N", "14", "14N", "14N201226"});
    EXPECT_EQ(passo([&] { ecf.LeituraX(); }), (Comandos{"13N"}));
    const struct {
        TVOZaECFSwedaVersao versao;
        char letra;
        QDateTime data;
        QByteArray esperado;
    } casos[] = {
        {swdC, 'E', QDateTime(), "14N"},
        {swdC, 'E', QDateTime(QDate(2026, 12, 20), QTime(23, 0)), "14N201226"},
        {swdA, 'A', QDateTime(), "14"},
    };
    for (const auto& c : casos) {
        ecf.geracao(c.versao, c.letra);
        EXPECT_EQ(passo([&] { ecf.ReducaoZ(c.data); }), (Comandos{c.esperado})) << c.esperado.toStdString();
    }
    // The status poll of an older printer begins 30 s after the Z was accepted.
    ecf.geracao(swdC, 'E');
    peer.limpar();
    ecf.ReducaoZ(QDateTime());
    const QDateTime z = peer.quando("14N");
    const QDateTime poll = peer.quando("23");
    ASSERT_TRUE(poll.isValid());
    EXPECT_GE(z.msecsTo(poll), 30000);
}

TEST_F(LeiturasSweda, RelatorioGerencialELinhas)
{
    ecf.fpRelatoriosGerenciais = std::make_unique<TVOZaECFRelatoriosGerenciais>();
    TVOZaECFRelatorioGerencial* rg = ecf.fpRelatoriosGerenciais->New();
    rg->Indice = QStringLiteral("02");
    rg->Descricao = QStringLiteral("TEF");
    aceitar({"13S", "13STEF            "});
    EXPECT_EQ(passo([&] { ecf.AbreRelatorioGerencial(0); }), (Comandos{"13S"}));
    EXPECT_EQ(passo([&] { ecf.AbreRelatorioGerencial(2); }), (Comandos{"13STEF            "}));
    peer.limpar();
    EXPECT_EQ(falhaDe([&] { ecf.AbreRelatorioGerencial(5); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"), QStringLiteral("Relatório Gerencial: 5 não foi cadastrado.")}));
    EXPECT_TRUE(peer.comandos().empty());

    // "080" + the line in 40 columns; a "}" would end the frame.
    const QByteArray l1 = QByteArray("080") + QByteArray("TOTAL ) 10").leftJustified(40, ' ');
    const QByteArray l2 = QByteArray("080") + QByteArray("FIM").leftJustified(40, ' ');
    aceitar({l1, l2});
    EXPECT_EQ(passo([&] { ecf.LinhaRelatorioGerencial("TOTAL } 10\nFIM", 0); }), (Comandos{l1, l2}));

    // Line feeds: 0 is the base setting, at most 9; "089D" on the first generation.
    aceitar({"0897", "0899", "089D3"});
    EXPECT_EQ(passo([&] { ecf.PulaLinhas(0); }), (Comandos{"0897"}));
    EXPECT_EQ(passo([&] { ecf.PulaLinhas(15); }), (Comandos{"0899"}));
    ecf.geracao(swdA, 'A', QStringLiteral("0.3"));
    EXPECT_EQ(passo([&] { ecf.PulaLinhas(3); }), (Comandos{"089D3"}));
}

TEST_F(LeiturasSweda, CupomVinculadoEVias)
{
    // Not a number: four blanks for the COO; the generations B, D and ST add 20 blanks and "01".
    aceitar({"1900    02", "19000123" "02" + QByteArray(20, ' ') + "01"});
    EXPECT_EQ(passo([&] { ecf.AbreCupomVinculado(QStringLiteral("abc"), QStringLiteral("02"), {}, {}); }),
              (Comandos{"1900    02"}));
    EXPECT_TRUE(ecf.fsEmVinculado);
    ecf.geracao(swdB, 'B');
    EXPECT_EQ(passo([&] { ecf.AbreCupomVinculado(QStringLiteral("123"), QStringLiteral("02"), {}, {}); }),
              (Comandos{"19000123" "02" + QByteArray(20, ' ') + "01"}));

    // Two copies below the generation C: one re-opening, and the receipt closed once per copy.
    peer.quando("28", status28('V', "N.FISCAL", "00", "000000000000", "000000000000", "000000001000"));
    const QByteArray linha = QByteArray("080") + QByteArray("COMPROVANTE").leftJustified(40, ' ');
    aceitar({linha, "0897", "19000123" "02", "12NN"});
    const Comandos c = passo([&] { ecf.ImprimeViasCupomVinculado({QStringLiteral("COMPROVANTE")}, 2); });
    EXPECT_EQ(c, (Comandos{linha, "0897", "19000123" "02", linha, "12NN", "12NN"}));
}

TEST_F(LeiturasSweda, NaoFiscalPeloGrupo)
{
    ecf.fpComprovantesNaoFiscais = std::make_unique<TVOZaECFComprovantesNaoFiscais>();
    const char* descricoes[] = {"SANGRIA", "SUPRIMENTO", "&RECEBER", "CONTA"};
    for (int i = 0; i < 4; ++i) {
        TVOZaECFComprovanteNaoFiscal* c = ecf.fpComprovantesNaoFiscais->New();
        c->Indice = QString::number(i + 1).rightJustified(2, QLatin1Char('0'));
        c->Descricao = QString::fromLatin1(descricoes[i]);
    }
    // Receipt 04 has no "&", 03 has: the receipt 05 opens the group 03.
    const QByteArray item = "0705" "000000001050" + QByteArray(40, ' ');
    aceitar({"1903", item});
    EXPECT_EQ(passo([&] { ecf.RegistraItemNaoFiscal(QStringLiteral("05"), plat::Decimal::deTexto(u"10.50"), {}); }),
              (Comandos{"1903", item}));
    // No group behind 02: it opens itself.
    const QByteArray item2 = "0702" "000000000100" + QByteArray(40, ' ');
    aceitar({"1902", item2});
    EXPECT_EQ(passo([&] { ecf.RegistraItemNaoFiscal(QStringLiteral("02"), plat::Decimal(1), {}); }),
              (Comandos{"1902", item2}));
    // Already open: the item only.
    peer.quando("28", status28('V', "N.FISCAL", "00", "000000000000", "000000000000", "000000001000"));
    EXPECT_EQ(passo([&] { ecf.RegistraItemNaoFiscal(QStringLiteral("02"), plat::Decimal(1), {}); }),
              (Comandos{item2}));
}

TEST_F(LeiturasSweda, GavetaPorLetraERelogio)
{
    const struct {
        char letra;
        QByteArray cmd;
    } casos[] = {{'B', "21"}, {'C', "21"}, {'E', "21"}, {'H', "21"}, {'A', "42"}, {'F', "42"}, {'G', "42"}};
    aceitar({"21", "42"});
    for (const auto& c : casos) {
        ecf.geracao(swdC, c.letra);
        EXPECT_EQ(passo([&] { ecf.AbreGaveta(); }), (Comandos{c.cmd})) << c.letra;
    }
    // A refusal is swallowed after 300 ms.
    peer.quando("42", ".-0001^ERRO}");
    relogio.limpar();
    EXPECT_EQ(falhaDe([&] { ecf.AbreGaveta(); }), FalhaECF{});
    EXPECT_EQ(relogio.quantas(300), 1);

    // Summer time: the opposite of what "28" says.
    aceitar({"36S", "36N"});
    EXPECT_EQ(passo([&] { ecf.MudaHorarioVerao(); }), (Comandos{"36S"}));
    EXPECT_EQ(passo([&] { ecf.MudaHorarioVerao(false); }), (Comandos{"36N"}));
}

TEST_F(LeiturasSweda, ChequeComPerguntaDeRemocao)
{
    // Not in place: refused before anything prints.
    peer.quando("23", ".-P0300001}");
    EXPECT_EQ(falhaDe([&] {
                  ecf.ImprimeCheque(QStringLiteral("341"), plat::Decimal(10), {}, {}, QDateTime(), {});
              }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"), QStringLiteral("Cheque não está posicionado")}));

    // In place and never taken away: asked after 25 s; OK waits 5 s more and asks again, Cancel ends.
    peer.quando("23", ".-P0000001}");
    const QByteArray textos = "44" + QByteArray("FULANO").leftJustified(80, ' ') +
                              QByteArray("SAO PAULO").leftJustified(30, ' ') + QByteArray("Real").leftJustified(20, ' ') +
                              QByteArray("Reais").leftJustified(20, ' ');
    const QByteArray cheque = "24" "341" "000000012345" " " + QByteArray(120, ' ') + "4" "20122026";
    aceitar({textos, cheque});
    resp.responderProxima(true);
    resp.responderProxima(false);
    const Comandos c = passo([&] {
        ecf.ImprimeCheque(QStringLiteral("341"), plat::Decimal::deTexto(u"123.45"), QStringLiteral("FULANO"),
                          QStringLiteral("SAO PAULO"), QDateTime(QDate(2026, 12, 20), QTime(0, 0)), {});
    });
    EXPECT_EQ(c, (Comandos{textos, cheque}));
    EXPECT_EQ(resp.textos(), (QStringList{QStringLiteral("Favor remover o cheque e pressionar OK"),
                                          QStringLiteral("Favor remover o cheque e pressionar OK")}));
    EXPECT_TRUE(ecf.Retentar() == false);
}

TEST_F(LeiturasSweda, CMC7MascaradoNoLog)
{
    ecf.geracao(swdST, 'G');
    peer.quando("492", ".{<34100123<0012345678>123456789012:}");
    EXPECT_EQ(ecf.LeituraCMC7(), QByteArray("<34100123<0012345678>123456789012:"));
    const QByteArray l = log();
    EXPECT_FALSE(l.contains("34100123")) << l.toStdString();
    EXPECT_TRUE(l.contains("<********<**********>************:")) << l.toStdString();
    // Other generations send nothing.
    ecf.geracao(swdC, 'E');
    peer.limpar();
    EXPECT_EQ(ecf.LeituraCMC7(), QByteArray());
    EXPECT_TRUE(peer.comandos().empty());
}

TEST_F(LeiturasSweda, LeiturasSeriais)
{
    ecf.geracao(swdST, 'G');
    peer.quando("150001001" "2|S", ".+C15 CABECALHO}");
    peer.quando("++", {".+0001LINHA A}", ".+0002LINHA B}", ".]}"});
    QStringList linhas;
    EXPECT_EQ(falhaDe([&] { ecf.LeituraMemoriaFiscalSerial(1, 12, linhas, true); }), FalhaECF{});
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("CABECALHO"), QStringLiteral("LINHA A"), QStringLiteral("LINHA B")}));
    EXPECT_TRUE(ecf.Retentar() == false);

    // A failed block: "41" ends the reading, the error says so, the lines read stay for the log.
    peer.quando("16" "011226" "201226" "|", ".+C16 CABECALHO}");
    peer.quando("++", {".+0001LINHA A}", ".-0001^ERRO}"});
    aceitar({"41"});
    peer.limpar();
    const FalhaECF f = falhaDe([&] {
        ecf.LeituraMemoriaFiscalSerial(QDateTime(QDate(2026, 12, 1), QTime()), QDateTime(QDate(2026, 12, 20), QTime()),
                                       linhas, false);
    });
    EXPECT_EQ(f.classe, QStringLiteral("EVOZaECFErro"));
    EXPECT_TRUE(f.mensagem.startsWith(QStringLiteral("Leitura serial interrompida: "))) << s(f.mensagem);
    EXPECT_TRUE(f.mensagem.endsWith(QStringLiteral("^ERRO"))) << s(f.mensagem);
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("CABECALHO"), QStringLiteral("LINHA A")}));
    EXPECT_EQ(peer.vezes("41"), 1);

    // The detail-memory reading only on the ST line; elsewhere nothing, after 300 ms.
    ecf.geracao(swdC, 'E');
    peer.limpar();
    relogio.limpar();
    linhas = QStringList{QStringLiteral("antes")};
    ecf.LeituraMFDSerial(1, 5, linhas, {docTodos});
    EXPECT_TRUE(peer.comandos().empty());
    EXPECT_EQ(relogio.quantas(300), 1);
    EXPECT_EQ(linhas, QStringList{QStringLiteral("antes")});
}

TEST(SwedaBlocos, LinhasDosBlocos)
{
    const struct {
        QByteArray buffer;
        QStringList linhas;
    } casos[] = {
        {".+0001UM}.+0002DOIS}.]}", {QStringLiteral("UM"), QStringLiteral("DOIS")}},
        // Text before the next block's header is a line of its own.
        {"SOLTO}.+0001UM}", {QStringLiteral("SOLTO"), QStringLiteral("UM")}},
        // No closing "}": the rest is the last line.
        {".+0001UM}.+0002FIM", {QStringLiteral("UM"), QStringLiteral("FIM")}},
        {"", {}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TVOZaECFSweda::LinhasDaLeitura(c.buffer), c.linhas) << c.buffer.toStdString();
}
