// The Schalter link: frames byte for byte (ESC "f", command, the check byte bringing the sum to a
// multiple of 256; a text line ESC "n" … CR), the status byte's messages, and then the link on the
// emulated printer over a real pseudo-terminal: a lone status byte in place of a data reply, a bad
// check byte, status 200, out of paper, a text ended by EOT, silence, a reply cut short, garbage
// and extra bytes; and the state, counters and caches read from the printer's replies.
#include "BancadaSchalter.h"

#include <Bytes.h>
#include <VOZaECFTipos.h>

#include <gtest/gtest.h>

namespace tst_schalter_protocolo {

using ecfteste::BancadaSchalter;
using ecfteste::ErroSchalter;
using ecfteste::EmuladorECF;
using ecfteste::falhaDe;
using ecfteste::FalhaECF;

QByteArray hex(const char* h)
{
    return QByteArray::fromHex(h);
}

// A data reply as the printer frames it, `dados` put at their positions (from 1) over blanks.
QByteArray resposta(char comando, int comprimento, const QList<QPair<int, QByteArray>>& dados)
{
    QByteArray r(comprimento - 1, ' ');
    r[0] = 27;
    r[1] = 'f';
    r[2] = comando;
    for (const auto& d : dados)
        r.replace(d.first - 1, d.second.size(), d.second);
    quint32 s = 0;
    for (const char c : r)
        s += quint8(c);
    return r + char((256 - (s & 0xFF)) & 0xFF);
}

TEST(SchalterQuadro, ComandoLinhaDeTextoEVazio)
{
    // 27 + 102 + 223 + 32 + 32 = 416; 416 - 256 = 160; 256 - 160 = 96.
    EXPECT_BYTES(TVOZaECFSchalter::MontaComando(QByteArray("\xDF\x20\x20")), hex("1B 66 DF 20 20 60"));
    EXPECT_BYTES(TVOZaECFSchalter::MontaComando(""), "");
    // A CR, LF or ESC inside a text line is sent as a blank, so the line ends only at its own CR.
    EXPECT_BYTES(TVOZaECFSchalter::MontaComando("nAB\rC\nD\x1B" "E"), hex("1B 6E 41 42 20 43 20 44 20 45 0D"));
}

TEST(SchalterQuadro, MensagensDoStatus)
{
    ecfteste::DonoECFTeste dono;
    TVOZaECFSchalter ecf(&dono);
    const QByteArray boa = resposta(char(0xE0), 8, {});
    QByteArray ruim = boa;
    ruim[7] = char(ruim.at(7) + 1);
    const struct {
        quint8 status;
        QByteArray retorno;
        const char* texto;
    } casos[] = {
        {0, {}, ""},
        {27, boa, ""},
        {27, ruim, "CheckSum do Retorno não é válido."},
        {73, {}, "Valor Total de Pagamentos\u201A inferior ao Total da Venda  Erro:(73)"},
        {118, {}, "Valor Total de Pagamentos\u201A inferior ao Total da Venda  Erro:(118)"},
        {88, {}, "Não é possível cancelar VENDA, pois ainda não foi iniciada."},
        {94, {}, "Aliquota nao programada  Erro:(94)"},
        {100, {}, "Impressora em periodo de Venda. É necessário a impressão de uma REDUÇAO Z"},
        {114, {}, "Dia já foi fechado (REDUÇÃO Z). Impossível vender hoje Impressora bloqueada até amanha"},
        {200, {}, "Erro na impressora Schalter (200)"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ecf.DescricaoErro(c.status, c.retorno), QString::fromUtf8(c.texto)) << int(c.status);
}

TEST(SchalterLink, RespostasDaImpressora)
{
    BancadaSchalter b;
    b.emu.estado().formasPagamento[0] = {QStringLiteral("Dinheiro"), {}, false};
    b.ativar();
    EXPECT_EQ(b.ecf.GetNumSerie(), QStringLiteral("SC00012345"));

    // A lone 88 where 73 bytes were expected ends the reading at once.
    b.emu.roteirizar(QByteArray("\xE0"), EmuladorECF::RespostaRoteiro::com(hex("58")));
    EXPECT_EQ(falhaDe([&] { b.ecf.GetSubtotal(); }),
              ErroSchalter(QStringLiteral("Não é possível cancelar VENDA, pois ainda não foi iniciada.")));
    // A whole data reply whose check byte is wrong.
    QByteArray ruim = resposta(char(0xE0), 73, {});
    ruim[72] = char(ruim.at(72) ^ 1);
    b.emu.roteirizar(QByteArray("\xE0"), EmuladorECF::RespostaRoteiro::com(ruim));
    EXPECT_EQ(falhaDe([&] { b.ecf.GetSubtotal(); }), ErroSchalter(QStringLiteral("CheckSum do Retorno não é válido.")));
    b.emu.roteirizar(QByteArray("\xDF"), EmuladorECF::RespostaRoteiro::com(hex("C8")));
    EXPECT_EQ(falhaDe([&] { b.ecf.GetEstado(); }), ErroSchalter(QStringLiteral("Erro na impressora Schalter (200)")));

    // 81: the out-of-paper handling, or nothing under IgnorarErroSemPapel.
    b.emu.roteirizar(QByteArray("\xEC"), EmuladorECF::RespostaRoteiro::com(hex("51")));
    EXPECT_EQ(falhaDe([&] { b.ecf.PulaLinhas(1); }), (FalhaECF{QStringLiteral("EVOZaECFSemPapel"), QStringLiteral("FIM DE PAPEL")}));
    b.emu.roteirizar(QByteArray("\xEC"), EmuladorECF::RespostaRoteiro::com(hex("51")));
    b.ecf.SetIgnorarErroSemPapel(true);
    EXPECT_EQ(falhaDe([&] { b.ecf.PulaLinhas(1); }), FalhaECF{});

    // A text ended by EOT is never an error, whatever its first byte; a lone byte is its status.
    b.emu.roteirizar(QByteArray("\xEC"), EmuladorECF::RespostaRoteiro::com("X TEXTO\x04"));
    b.ecf.SetBytesResp(-1);
    EXPECT_BYTES(b.ecf.EnviaComando("\xEC" "101"), "X TEXTO\x04");
    EXPECT_EQ(b.ecf.BytesResp(), 1);
    b.emu.roteirizar(QByteArray("\xEC"), EmuladorECF::RespostaRoteiro::com("\x04"));
    b.ecf.SetBytesResp(-1);
    EXPECT_EQ(falhaDe([&] { b.ecf.EnviaComando("\xEC" "101"); }), ErroSchalter(QStringLiteral("Erro na impressora Schalter (4)")));

    // Garbage before the reply is taken for its status; bytes after a data reply spoil its check
    // byte. Either ends in a clear error, and the next command works.
    b.emu.lixoAntes(hex("07"));
    EXPECT_EQ(falhaDe([&] { b.ecf.GetNumSerie(); }), ErroSchalter(QStringLiteral("Erro na impressora Schalter (7)")));
    EXPECT_EQ(b.ecf.GetNumSerie(), QStringLiteral("SC00012345"));
    b.emu.extraApos("lixo");
    EXPECT_EQ(falhaDe([&] { b.ecf.GetNumSerie(); }).classe, QStringLiteral("EVOZaECFSemResposta"));
    EXPECT_EQ(b.ecf.GetNumSerie(), QStringLiteral("SC00012345"));
    EXPECT_EQ(b.arquivo().COO, 0);
    // Random bytes on the line before a frame are noise to the printer: the next sale goes through
    // once, nothing lost or doubled.
    b.dono.device()->EnviaString(QByteArray::fromHex("8A 00 FF 3C 0D 66"));
    b.ecf.AbreCupom();
    b.ecf.VendeItem("1", "X", "16", plat::Decimal(1), plat::Decimal(3), {}, "UN", "%", "D", 0);
    b.ecf.SubtotalizaCupom({}, {});
    b.ecf.EfetuaPagamento(QStringLiteral("00"), plat::Decimal(3), {}, false, 0);
    b.ecf.FechaCupom({}, 0);
    const auto e = b.arquivo();
    EXPECT_EQ(e.COO, 1);
    EXPECT_EQ(e.totais.value(QStringLiteral("F")), plat::Decimal(3));
    EXPECT_EQ(e.vendaBruta, plat::Decimal(3));
}

TEST(SchalterLink, SilencioERespostaCortada)
{
    BancadaSchalter b;
    b.ativar();
    const FalhaECF tempo{QStringLiteral("EVOZaECFTimeOut"), QStringLiteral("Impressora Schalter não está respondendo")};
    b.emu.silenciar();
    EXPECT_EQ(falhaDe([&] { b.ecf.GetNumSerie(); }), tempo);
    b.emu.cortarApos(20);
    EXPECT_EQ(falhaDe([&] { b.ecf.GetNumSerie(); }), tempo);
    // The part that came is in the log: ESC "f", 0xE4 and 17 of its blanks.
    EXPECT_TRUE(b.log().contains("    RX <- [ESC]f[228]" + QByteArray(17, ' ') + "\r\n")) << b.log().right(600).constData();
    // The next command works, and nothing was taken as printed.
    EXPECT_EQ(b.ecf.GetNumSerie(), QStringLiteral("SC00012345"));
    EXPECT_EQ(b.arquivo().COO, 0);
}

TEST(SchalterEstado, LetrasCOOVersaoECRZ)
{
    BancadaSchalter b;
    b.ativar();
    const struct {
        char letra;
        TVOZaECFEstado estado;
    } letras[] = {{'q', estRequerZ}, {'{', estPagamento}, {'|', estPagamento}, {'z', estRelatorio},
                  {'s', estBloqueada}, {'c', estDesconhecido}, {'Z', estVenda}, {'x', estLivre}};
    for (const auto& l : letras) {
        b.emu.roteirizar(QByteArray("\xDF"),
                         EmuladorECF::RespostaRoteiro::com(resposta(char(0xDF), 8, {{6, QByteArray(1, l.letra)}})));
        EXPECT_EQ(b.ecf.GetEstado(), l.estado) << l.letra;
    }
    // The mark "2" at 8: the number at 9-14 is the next one when not selling.
    const QByteArray venda = resposta(char(0xE0), 73, {{8, "2"}, {9, "000123"}});
    b.emu.roteirizar(QByteArray("\xE0"), EmuladorECF::RespostaRoteiro::com(venda));
    EXPECT_EQ(b.ecf.GetNumCupom(), QStringLiteral("000122"));
    b.emu.roteirizar(QByteArray("\xE0"), EmuladorECF::RespostaRoteiro::com(venda), 1, 2);
    b.emu.roteirizar(QByteArray("\xDF"),
                     EmuladorECF::RespostaRoteiro::com(resposta(char(0xDF), 8, {{6, "A"}})));
    EXPECT_EQ(b.ecf.GetNumCupom(), QStringLiteral("000123"));
    // A count that does not read.
    b.emu.roteirizar(QByteArray("\xE0"), EmuladorECF::RespostaRoteiro::com(resposta(char(0xE0), 73, {{9, "12AB56"}})));
    EXPECT_EQ(falhaDe([&] { b.ecf.GetNumCupom(); }), ErroSchalter(QStringLiteral("Resposta inválida: 12AB56")));

    // The version: 3.10 read, compared above 3 (F is 16); a lone status byte means 2.04 (F is 12).
    EXPECT_EQ(b.ecf.GetNumVersao(), QStringLiteral("3.10"));
    QString f = QStringLiteral("F");
    EXPECT_EQ(b.ecf.AchaICMSAliquota(f), nullptr);
    EXPECT_EQ(f, QStringLiteral("16"));
    BancadaSchalter velha("2.04");
    velha.ativar();
    velha.emu.roteirizar(QByteArray("\xE4"), EmuladorECF::RespostaRoteiro::com(hex("6B")));
    EXPECT_EQ(velha.ecf.GetNumVersao(), QStringLiteral("2.04"));
    f = QStringLiteral("F");
    velha.ecf.AchaICMSAliquota(f);
    EXPECT_EQ(f, QStringLiteral("12"));

    // CRZ: the next Z less one; letters there give "0000".
    EXPECT_EQ(b.ecf.GetNumCRZ(), QStringLiteral("0000"));
    BancadaSchalter c;
    c.ativar();
    c.emu.roteirizar(QByteArray("\x12"), EmuladorECF::RespostaRoteiro::com(resposta('\x12', 748, {{4, "0005"}})));
    EXPECT_EQ(c.ecf.GetNumCRZ(), QStringLiteral("0004"));
    BancadaSchalter d;
    d.ativar();
    d.emu.roteirizar(QByteArray("\x12"), EmuladorECF::RespostaRoteiro::com(resposta('\x12', 748, {{4, "ABCD"}})));
    EXPECT_EQ(d.ecf.GetNumCRZ(), QStringLiteral("0000"));
}

}  // namespace tst_schalter_protocolo
