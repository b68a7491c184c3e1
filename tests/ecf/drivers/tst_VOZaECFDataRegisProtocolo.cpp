// The DataRegis link: frames and reply data against literals of the protocol's tables, then the
// exchange over a pseudo-terminal with the emulated printer (EmuladorDataRegis) — every reply the
// printer may give, its conditions to their exact texts, silence, replies cut short or garbled —
// the probe of the firmware's family at activation, and each family's identification and counters.
#include "BancadaDataRegis.h"
#include "FalhaECF.h"

#include <Bytes.h>

#include <QFile>

#include <gtest/gtest.h>

// A namespace of its own: the folder's tests compile together.
namespace tst_dataregis_protocolo {

using ecfteste::BancadaDataRegis;
using ecfteste::DonoECFTeste;
using ecfteste::EmuladorDataRegis;
using ecfteste::EmuladorECF;
using ecfteste::falhaDe;
using ecfteste::FalhaECF;
using ecfteste::RegistroDataRegis;
using Familia = EmuladorDataRegis::Familia;
using Roteiro = EmuladorECF::RespostaRoteiro;

QByteArray hex(const char* h)
{
    return QByteArray::fromHex(h);
}

FalhaECF semResposta(const char* texto)
{
    return {QStringLiteral("EVOZaECFSemResposta"), QStringLiteral("Erro retornado pela Impressora: DataRegis\n\n") + QString::fromUtf8(texto)};
}

TEST(DataRegisQuadro, SequenciaEVerificacao)
{
    DonoECFTeste dono;
    TVOZaECFDataRegis ecf(&dono);
    EXPECT_BYTES(ecf.PreparaComando(QByteArray()), QByteArray());
    EXPECT_EQ(ecf.SEQ(), 0);
    EXPECT_BYTES(ecf.PreparaComando("N"), hex("FE014E004E"));
    EXPECT_BYTES(ecf.PreparaComando("PS"), hex("FE02500153A4"));
    // Up to 250, then 1 again.
    for (int i = 3; i <= 250; ++i)
        ecf.PreparaComando("R");
    EXPECT_EQ(ecf.SEQ(), 250);
    EXPECT_BYTES(ecf.PreparaComando("N"), hex("FE014E004E"));

    // 255 parameter bytes go, with the count 255; 256 are refused before anything is sent.
    const QByteArray p255 = "S" + QByteArray(255, 'a');
    const QByteArray q = ecf.PreparaComando(p255);
    EXPECT_EQ(q.size(), 4 + 255 + 1);
    EXPECT_EQ(quint8(q.at(3)), 255);
    EXPECT_EQ(ecf.SEQ(), 2);
    EXPECT_EQ(falhaDe([&] { ecf.PreparaComando("S" + QByteArray(256, 'a')); }),
              (FalhaECF{QStringLiteral("EVOZaECFCMDInvalido"), QStringLiteral("Parâmetros do comando excedem 255 bytes")}));
    EXPECT_EQ(ecf.SEQ(), 2);
}

TEST(DataRegisQuadro, DadosDeTresRegistros)
{
    // Header, check, SUB and CR never reach the data; a last record without CR is taken whole.
    const QByteArray tres = hex("08") + RegistroDataRegis('d', "ABC", false) + RegistroDataRegis('d', "DEF", false) +
                            RegistroDataRegis('d', "GH");
    EXPECT_BYTES(TVOZaECFDataRegis::ExtraiRetorno(tres), "ABCDEFGH");
    EXPECT_BYTES(TVOZaECFDataRegis::ExtraiRetorno(hex("FE010144") + "XY"), "X");
    EXPECT_BYTES(TVOZaECFDataRegis::ExtraiRetorno(hex("0D")), "");
}

// --- the exchange on the emulator -------------------------------------------------------------------

TEST(DataRegisTroca, RespostasDaImpressoraETextos)
{
    BancadaDataRegis b;
    b.ecf->Ativar();
    ASSERT_TRUE(b.ecf->Ativo());

    // 04 0D: done, no data.
    b.emu.roteirizar("N", Roteiro::com("\x04\r"));
    EXPECT_BYTES(b.ecf->EnviaComando("N"), "");
    EXPECT_EQ(b.ecf->ACK(), 4);

    // 06 0D: the driver asks "R" at once, one sequence number skipped, and K lets it pass.
    b.emu.limparRecebido();
    const int seq = b.ecf->SEQ();
    b.emu.roteirizar("N", Roteiro::com("\x06\r"));
    EXPECT_BYTES(b.ecf->EnviaComando("N"), "LSSNSK  ");
    EXPECT_EQ(b.ecf->ACK(), 6);
    EXPECT_BYTES(b.emu.recebido().left(10),
                 QByteArray(1, '\xFE') + char(seq + 1) + "N" + char(0) + "N" + '\xFE' + char(seq + 3) + "R" + char(0) + "R");

    // Each condition to its text, case-sensitive; one outside the table by its letter.
    const struct {
        char codigo;
        const char* texto;
    } casos[] = {
        {'A', "Memoria Fiscal Trocada"},           {'a', "Sem Número de Fabricação"},
        {'b', "Item de Cancelamento não encontrado"}, {'H', "Quantidade ou´Número de Relatórios Gerenciais Inválido"},
        {'z', "Esgotamento da Capacidade de Gravação de dados na MF"}, {'Q', "Erro Código (Q)"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        b.emu.roteirizar("N", Roteiro::com("\x06\r"));
        b.emu.roteirizar("R", Roteiro::com("\x08" + RegistroDataRegis('R', QByteArray("LSSNS") + c.codigo + "  ")));
        EXPECT_EQ(falhaDe([&] { b.ecf->EnviaComando("N"); }), semResposta(c.texto));
    }

    // A status record too short to hold the condition; an echo of another command; a first byte
    // the protocol does not know.
    b.emu.roteirizar("N", Roteiro::com("\x06\r"));
    b.emu.roteirizar("R", Roteiro::com("\x08" + RegistroDataRegis('R', "LSSN")));
    EXPECT_EQ(falhaDe([&] { b.ecf->EnviaComando("N"); }), semResposta("Não foi possivel detectar o Erro"));
    b.emu.trocarEco();
    EXPECT_EQ(falhaDe([&] { b.ecf->EnviaComando("d"); }), semResposta("Resposta do ECF inválida"));
    b.emu.roteirizar("D", Roteiro::com("\x15\r"));
    EXPECT_EQ(falhaDe([&] { b.ecf->EnviaComando("D00" "00000000001000"); }), semResposta("Resposta do ECF inválida"));

    // Out of paper: the base's handling, or the data when told to ignore it.
    b.emu.roteirizar("N", Roteiro::com("\x06\r"));
    b.emu.roteirizar("R", Roteiro::com("\x08" + RegistroDataRegis('R', "LSSNSP  ")));
    EXPECT_EQ(falhaDe([&] { b.ecf->EnviaComando("N"); }),
              (FalhaECF{QStringLiteral("EVOZaECFSemPapel"), QStringLiteral("FIM DE PAPEL")}));
    b.emu.roteirizar("N", Roteiro::com("\x06\r"));
    b.emu.roteirizar("R", Roteiro::com("\x08" + RegistroDataRegis('R', "LSSNSP  ")));
    b.ecf->SetIgnorarErroSemPapel(true);
    EXPECT_BYTES(b.ecf->EnviaComando("N"), "LSSNSP  ");

    // The next command works, and pauses 100 ms after it (the program's clock).
    b.relogio->limpar();
    EXPECT_EQ(b.ecf->GetEstado(), estLivre);
    EXPECT_EQ(b.relogio->quantas(100), 1);
}

TEST(DataRegisTroca, PausaDaVersao03)
{
    BancadaDataRegis b(Familia::V03);
    b.ecf->Ativar();
    b.relogio->limpar();
    b.ecf->GetEstado();
    EXPECT_EQ(b.relogio->pausas(), std::vector<int>{300});
    b.ecf->SetIntervaloAposComando(450);
    b.relogio->limpar();
    b.ecf->GetEstado();
    EXPECT_EQ(b.relogio->pausas(), std::vector<int>{450});
}

// After a printing command the driver polls "R" until the printer no longer reports X (printing),
// 200 ms apart on the program's clock.
TEST(DataRegisTroca, FimDaImpressaoPorStatus)
{
    BancadaDataRegis b;
    b.ecf->Ativar();
    b.emu.pollsImpressao(2);
    b.emu.limparComandos();
    b.relogio->limpar();
    b.ecf->VendeItem(QStringLiteral("12"), QStringLiteral("CAFE"), QStringLiteral("00"), plat::Decimal(1),
                     plat::Decimal(1), plat::Decimal(), QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), 0);
    const QList<QByteArray> c = b.emu.comandos();
    qsizetype item = 0;
    while (item < c.size() && !c[item].startsWith('A'))
        ++item;
    // Two polls busy, the third finds the sale: then the state file takes the serial ("l").
    EXPECT_EQ(c.mid(item + 1, 4), (QList<QByteArray>{"R", "R", "R", "l"}));
    EXPECT_EQ(b.relogio->quantas(200), 2);
}

// What the driver wrote on the line, in order, from the port's log: S a frame (a command, or the
// status asked after a condition), E an EOT. Read on the driver's side: its purge before a command
// may drop, at the terminal's far end, the EOT that answered the last record of the reply before.
QByteArray EscritasNaPorta(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray r;
    for (const QByteArray& linha : f.readAll().split('\n')) {
        // An EOT is logged as a byte, then as the string it goes in.
        if (linha.contains(" EnviaByte(4)"))
            r += 'E';
        else if (linha.contains(" EnviaString(") && !linha.contains(" EnviaString([4])"))
            r += 'S';
    }
    return r;
}

// A printer busy elsewhere: each reply and each further record comes 120 ms late, so the driver's
// reads (100 ms each) find nothing between two records. Each record is answered with one EOT and a
// condition with one status request, and the next command reads its own reply.
TEST(DataRegisTroca, ImpressoraLentaCadaRegistroRespondidoUmaVez)
{
    BancadaDataRegis b;
    const QString porta = b.pasta.filePath(QStringLiteral("porta.log"));
    b.dono.device()->ArqLOG = porta;
    b.emu.estado().COO = 41;
    b.emu.atrasarRespostas(120);
    b.ecf->Ativar();
    // Both records of the identification read: the serial from the first, the IE from the second.
    EXPECT_EQ(b.ecf->GetNumSerie(), QStringLiteral("DR12345"));
    EXPECT_EQ(b.ecf->GetIE(), QStringLiteral(" 123.456.789.110    "));
    EXPECT_EQ(b.ecf->GetNumCupom(), QStringLiteral("000041"));
    // "PS" refused, its condition asked once and its one record answered; each "l" and its two
    // records, one EOT each; the state and "d", a record each.
    EXPECT_EQ(b.emu.comandos(), (QList<QByteArray>{"PS", "R", "l", "l", "R", "l", "l", "d"}));
    EXPECT_BYTES(EscritasNaPorta(porta), "SSE" "SEE" "SEE" "SE" "SEE" "SEE" "SE");
    // The frames as they came, a sequence number skipped before the status request.
    EXPECT_BYTES(b.emu.recebido().left(11), hex("FE01500153A4" "FE03520052"));
}

// Silence and a reply cut short end in the time-out, on the machine's clock (TimeOut 1 s); garbage
// before a reply too. Nothing of the item is taken as sold, and the next command works.
TEST(DataRegisTroca, SilencioCorteELixo)
{
    BancadaDataRegis b(Familia::V05, false);
    b.ecf->Ativar();
    const FalhaECF timeOut{QStringLiteral("EVOZaECFTimeOut"), QStringLiteral("Impressora DataRegis não está respondendo")};
    b.emu.silenciar();
    EXPECT_EQ(falhaDe([&] { b.ecf->GetEstado(); }), timeOut);

    b.emu.cortarApos(6);
    EXPECT_EQ(falhaDe([&] { b.ecf->GetNumCupom(); }), timeOut);
    EXPECT_TRUE(b.log().contains("RespostaComando: [BS]"));

    const auto vender = [&] {
        b.ecf->VendeItem(QStringLiteral("12"), QStringLiteral("CAFE"), QStringLiteral("00"), plat::Decimal(1),
                         plat::Decimal::deMantissa(350, 2), plat::Decimal(), QStringLiteral("UN"), QStringLiteral("$"),
                         QStringLiteral("D"), 0);
    };
    vender();
    // The second item (the first waits 10 s for its printing) with garbage before its reply.
    b.emu.roteirizar("A", Roteiro::comLixo("\x13\x99"));
    EXPECT_EQ(falhaDe(vender), timeOut);
    EXPECT_EQ(b.ecf->GetNumUltItem(), 1);
    // The printer took it once; the driver keeps only what it saw confirmed, and the sale goes on.
    EXPECT_EQ(b.emu.cupom().itens.size(), 2);
    EXPECT_EQ(b.ecf->GetEstado(), estVenda);
    EXPECT_EQ(b.ecf->GetSubtotal(), plat::Decimal(7));
}

// --- activation and identification ------------------------------------------------------------------

TEST(DataRegisIdentificacao, SondaDaVersaoPorFamilia)
{
    const struct {
        Familia familia;
        QList<QByteArray> sonda;
        const char *versao, *serie, *cnpj, *ie;
    } casos[] = {
        {Familia::V03, {"PS"}, "01.03", "DR1234", "12.345.678/0001-95  ", "123.456.789.110     "},
        {Familia::V04, {"PS", "R", "l", "R", "PA"}, "01.04", "DR1234", "12.345.678/0001-95  ", "123.456.789.110     "},
        {Familia::V05, {"PS", "R", "l"}, "01.05", "DR12345", "12.345.678/0001-95  ", " 123.456.789.110    "},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(int(c.familia));
        BancadaDataRegis b(c.familia);
        b.ecf->Ativar();
        EXPECT_EQ(b.emu.comandos().mid(0, c.sonda.size()), c.sonda);
        EXPECT_EQ(b.ecf->GetNumVersao(), QLatin1String(c.versao));
        EXPECT_EQ(b.ecf->GetNumSerie(), QLatin1String(c.serie));
        EXPECT_EQ(b.ecf->GetCNPJ(), QLatin1String(c.cnpj));
        EXPECT_EQ(b.ecf->GetIE(), QLatin1String(c.ie));
        // The number once per activation.
        b.emu.limparComandos();
        EXPECT_EQ(b.ecf->GetNumECF(), QStringLiteral("001"));
        EXPECT_TRUE(b.emu.comandos().isEmpty());
        EXPECT_EQ(b.ecf->ArqINI(), b.arquivoDriver());
    }

    // No version from any of the three: not active.
    BancadaDataRegis b;
    for (const char* c : {"PS", "l", "PA"})
        b.emu.roteirizar(c, Roteiro::com("\x06\r"));
    b.emu.roteirizar("R", Roteiro::com("\x08" + RegistroDataRegis('R', "LSSNSI  ")), 1, 3);
    EXPECT_EQ(falhaDe([&] { b.ecf->Ativar(); }),
              (FalhaECF{QStringLiteral("EVOZaECFNaoInicializado"), QStringLiteral("Erro inicializando a impressora DataRegis")}));
    EXPECT_FALSE(b.ecf->Ativo());
}

TEST(DataRegisIdentificacao, ContadoresEDataPorFamilia)
{
    {
        BancadaDataRegis b(Familia::V03);
        b.emu.estado().COO = 41;
        b.emu.estado().CRZ = 7;
        b.ecf->Ativar();
        b.emu.limparComandos();
        EXPECT_EQ(b.ecf->GetNumCRO(), QString());
        EXPECT_EQ(b.ecf->GetNumCCF(), QString());
        EXPECT_TRUE(b.emu.comandos().isEmpty());
        EXPECT_EQ(b.ecf->GetNumCupom(), QStringLiteral("000041"));
        EXPECT_EQ(b.ecf->GetNumCRZ(), QStringLiteral("000007"));
        EXPECT_EQ(b.ecf->GetNumCOOInicial(), QStringLiteral("000042"));
        EXPECT_EQ(b.ecf->GetDataHora(), QDateTime(QDate(2026, 12, 20), QTime(10, 0)));
    }
    BancadaDataRegis b(Familia::V05);
    b.emu.estado().COO = 41;
    b.emu.estado().CRO = 2;
    b.emu.estado().grandeTotal = plat::Decimal::deMantissa(123456, 2);
    b.ecf->Ativar();
    EXPECT_EQ(b.ecf->GetNumCupom(), QStringLiteral("000041"));
    EXPECT_EQ(b.ecf->GetNumCRO(), QStringLiteral("002"));
    EXPECT_EQ(b.ecf->GetGrandeTotal(), plat::Decimal::deMantissa(123456, 2));
    // The two discount slices of "V", each in cents.
    QByteArray v(132, '0');
    v.replace(76, 14, "00000000000150");
    v.replace(118, 14, "00000000000050");
    b.emu.roteirizar("V", Roteiro::com("\x08" + RegistroDataRegis('V', v)));
    EXPECT_EQ(b.ecf->GetTotalDescontos(), plat::Decimal(2));
    b.emu.roteirizar("V", Roteiro::com("\x08" + RegistroDataRegis('V', "0000")));
    EXPECT_EQ(b.ecf->GetTotalDescontos(), plat::Decimal());

    // "14/03/24 09:05", and a date that does not read.
    b.emu.roteirizar("d", Roteiro::com("\x08" + RegistroDataRegis('d', "14/03/24 09:05000041")));
    EXPECT_EQ(b.ecf->GetDataHora(), QDateTime(QDate(2024, 3, 14), QTime(9, 5)));
    b.emu.roteirizar("d", Roteiro::com("\x08" + RegistroDataRegis('d', "31/02/24 09:05000041")));
    EXPECT_EQ(falhaDe([&] { b.ecf->GetDataHora(); }),
              (FalhaECF{QStringLiteral("EVOZaECFSemResposta"),
                        QStringLiteral("Erro retornado pela Impressora: DataRegis\n\nData/Hora inválida: 31/02/24")}));
}

}  // namespace tst_dataregis_protocolo
