// The Epson link: the command frame byte for byte (written by hand from the frame table: STX, the
// sequence, the escaped command and extension, FS before each parameter, ETX, the four-digit byte
// sum), the library's text form, the reply parsed field by field, the return codes and the tags;
// then the exchange over a real pseudo-terminal with a scripted printer at its far end — the
// acknowledgement and its retry question, NAK for a damaged reply, the progress notice, a reply of
// another sequence, silence and garbage. Silence is real time on the line with a TimeOut of 1 s.
#include "DonoECFTeste.h"
#include "EmuladorEpson.h"
#include "FalhaECF.h"
#include "ImpressoraEpsonRoteirizada.h"

#include <VOZaDevice.h>
#include <VOZaECFEpson.h>
#include <VOZaECFEscECF.h>
#include <VOZaECFTipos.h>

#include <QSet>

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

using ecfteste::DonoECFTeste;
using ecfteste::EmuladorEpson;
using Roteiro = ecfteste::ImpressoraEpsonRoteirizada;
using ecfteste::FalhaECF;
using ecfteste::falhaDe;

namespace {

QByteArray hex(const char* h)
{
    return QByteArray::fromHex(h);
}

FalhaECF erro(const char* texto)
{
    return {QStringLiteral("EVOZaECFErro"), QString::fromUtf8(texto)};
}
FalhaECF semResposta(const QString& texto)
{
    return {QStringLiteral("EVOZaECFSemResposta"), texto};
}
const FalhaECF nenhuma{};

QByteArray comSoma(const QByteArray& quadro)
{
    return quadro + EmuladorEpson::soma(quadro);
}

// A reply frame to the sequence `seq`.
QByteArray resposta(quint8 seq, quint16 statusPrinter, quint16 statusFiscal, quint16 retorno,
                    const QList<QByteArray>& dados = {})
{
    return EmuladorEpson::quadroResposta(seq, statusPrinter, statusFiscal, retorno, dados);
}

struct Pergunta {
    QString mensagem;
    QString situacao;
};

struct Bancada {
    Bancada() : imp(11), dono(imp.porta()), ecf(&dono)
    {
        dono.driver = &ecf;
        dono.device()->LinhasModemAtivas = true;
        ecf.SetTimeOut(1);
        ecf.SetIntervaloAposComando(0);
        ecf.OnMsgRetentar = [this](const QString& m, const QString& s, bool& r) {
            perguntas.push_back({m, s});
            r = !respostas.empty() && respostas.front();
            if (!respostas.empty())
                respostas.pop_front();
        };
        ecf.OnGravarLog = [this](const QString& linha, bool& tratado) {
            log += linha;
            tratado = true;
        };
    }
    // The next command the driver sends carries this sequence.
    quint8 proximaSeq() const { return quint8(ecf.EpsonComando()->Seq() == 0xFF ? 0x81 : ecf.EpsonComando()->Seq() + 1); }
    void enviar(const QByteArray& comando) { ecf.EnviaComando(comando); }

    Roteiro imp;
    DonoECFTeste dono;
    TVOZaECFEpson ecf;
    std::vector<Pergunta> perguntas;
    std::deque<bool> respostas;
    QString log;
};

const QString textoRetentar = QStringLiteral(
    "\r\n\r\nSe o problema persistir, verifique os cabos, ou\r\nexperimente desligar a impressora durante 5 "
    "seg,\r\nliga-la novamente, e repetir a operação...");

// --- the frame -------------------------------------------------------------------------------------------

TEST(EpsonComando, QuadrosByteAByte)
{
    DonoECFTeste dono;
    TVOZaECFEpson ecf(&dono);
    TVOZaECFEpsonComando& c = *ecf.EpsonComando();

    // The command byte 02 goes behind ESC; the extension is two zero bytes.
    c.SetComando("0802");
    EXPECT_EQ(c.FrameEnvio(), hex("02 82 08 1B 02 1C 00 00 03") + "00C8");

    c.SetComando("0E1A");
    EXPECT_EQ(c.FrameEnvio().mid(2, 4), hex("0E 1B 1A 1C"));
    c.SetComando("0A0A");
    EXPECT_EQ(c.FrameEnvio().mid(2, 3), hex("0A 0A 1C"));

    // A payment with its observation in two parameters, one of them empty.
    c.SetComando("0A05");
    c.AddParamString("01");
    c.AddParamDouble(plat::Decimal::deTexto(u"10.50"), 2);
    c.AddParamString("Obs");
    c.AddParamString("");
    EXPECT_EQ(c.FrameEnvio(),
              comSoma(QByteArray(1, '\x02') + char(0x85) + hex("0A 05 1C 00 00") + "\x1C" "01" "\x1C" "1050" "\x1C" "Obs" "\x1C" "\x03"));

    // FS inside a parameter goes behind ESC; an extension given as digits too.
    c.SetComando("0A01");
    c.SetExtensao("0001");
    c.AddParamString(QByteArray("a\x1C" "b"));
    EXPECT_EQ(c.FrameEnvio().left(13), QByteArray(1, '\x02') + char(0x86) + hex("0A 01 1C 00 01 1C") + "a\x1B\x1C" "b\x03");

    EXPECT_EQ(c.Seq(), 0x86);

    // A byte sum of 0x12345 keeps its last four digits.
    TVOZaECFEpsonComando novo;
    novo.SetComando("0A01");
    novo.AddParamString(QByteArray(609, 'z') + 'A');
    EXPECT_EQ(novo.FrameEnvio().right(4), "2345");
}

TEST(EpsonComando, SequenciaDaVoltaAo81ECodigosRecusados)
{
    TVOZaECFEpsonComando c;
    EXPECT_EQ(c.Seq(), 0x81);
    QList<int> seqs;
    for (int i = 0; i < 127; ++i) {
        c.SetComando("0001");
        seqs.append(c.Seq());
    }
    EXPECT_EQ(seqs.first(), 0x82);
    EXPECT_EQ(seqs.at(125), 0xFF);
    // The 127th frame carries 0x81 again: 0x80 is never sent.
    EXPECT_EQ(seqs.at(126), 0x81);
    EXPECT_FALSE(seqs.contains(0x80));

    // A refused code still moves the sequence on; the extension and parameters keep it.
    EXPECT_EQ(falhaDe([&] { c.SetComando("123"); }), erro("Comando Epson deve ter 4 Caracteres em Hexadecimal"));
    EXPECT_EQ(falhaDe([&] { c.SetComando("0G01"); }), erro("Comando Epson deve ter 4 Caracteres em Hexadecimal"));
    EXPECT_EQ(c.Seq(), 0x83);
    c.SetComando("0A01");
    c.SetExtensao("0001");
    c.AddParamString("x");
    EXPECT_EQ(c.Seq(), 0x84);
    EXPECT_EQ(falhaDe([&] { c.SetExtensao("1"); }),
              erro("Extensao de Comando Epson deve ter 4 Caracteres em Hexadecimal"));
    // A new command forgets the extension, the parameters and the time-out.
    c.SetTimeOut(30);
    c.SetComando("0A01");
    EXPECT_EQ(c.FrameEnvio().mid(2, 6), hex("0A 01 1C 00 00 03"));
    EXPECT_EQ(c.TimeOut(), 0);
}

TEST(EpsonComando, FormaDaBiblioteca)
{
    TVOZaECFEpsonComando c;
    c.SetComando("0A01");
    c.AddParamString("");
    c.AddParamString("");
    EXPECT_EQ(c.FrameEnvioDLL(), "0A01|0000||");

    // A "|" inside a parameter would split it in the library's line: it goes as "/". The escapes of
    // the serial frame are not the library's.
    c.SetComando("0E1A");
    c.SetExtensao("0001");
    c.AddParamString("a|b");
    c.AddParamString(QByteArray("x\x1C" "y"));
    EXPECT_EQ(c.FrameEnvioDLL(), QByteArray("0E1A|0001|a/b|x\x1C" "y"));
}

TEST(EpsonComando, ParametrosNumericosEDatas)
{
    const struct {
        const char16_t* valor;
        int casas;
        const char* esperado;
    } casos[] = {
        {u"1.5", 3, "1500"}, {u"2.99", 2, "299"}, {u"10", 2, "1000"},
        // Halves to the even neighbour.
        {u"0.125", 2, "12"}, {u"0.135", 2, "14"}, {u"-3.5", 0, "-4"}, {u"7", 0, "7"},
    };
    for (const auto& caso : casos) {
        TVOZaECFEpsonComando c;
        c.SetComando("0A02");
        c.AddParamDouble(plat::Decimal::deTexto(caso.valor), caso.casas);
        EXPECT_EQ(c.Params().value(0), caso.esperado) << QString::fromUtf16(caso.valor).toStdString();
    }
    TVOZaECFEpsonComando c;
    c.SetComando("0801");
    const QDateTime quando(QDate(2026, 12, 20), QTime(1, 2, 3));
    c.AddParamDateTime(quando, 'D');
    c.AddParamDateTime(quando, 'H');
    c.AddParamDateTime(quando, 'T');
    c.AddParamBool(true);
    c.AddParamBool(false);
    c.AddParamInteger(-12);
    EXPECT_EQ(c.Params(), (QList<QByteArray>{"20122026", "010203", "010203", "S", "N", "-12"}));
}

// --- the reply -------------------------------------------------------------------------------------------

TEST(EpsonResposta, CamposStatusERetorno)
{
    DonoECFTeste dono;
    TVOZaECFEpson ecf(&dono);
    TVOZaECFEpsonResposta& r = *ecf.EpsonResposta();

    // ESC STX inside a field is an STX of the data; a field ending in an escaped ESC still ends at
    // the FS after it; the empty first data field is dropped.
    const QByteArray quadro = comSoma(QByteArray(1, '\x02') + char(0x90) + hex("00 05 1C C0 01 1C 41 1C 0A 1B 1A 1C") +
                                      "\x1C" "a\x1B\x02" "b\x1C" "c\x1B\x1B\x1C" "d\x03");
    r.SetResposta(quadro);
    EXPECT_EQ(r.Seq(), 0x90);
    EXPECT_EQ(r.StatusPrinter(), 0x0005);
    EXPECT_EQ(r.StatusFiscal(), 0xC001);
    EXPECT_EQ(r.Retorno(), QStringLiteral("0A1A"));
    EXPECT_EQ(r.DescRetorno(), QStringLiteral("Dígitos de quantidade inválidos."));
    EXPECT_EQ(r.Params(), (QList<QByteArray>{QByteArray("a\x02" "b"), QByteArray("c\x1B"), "d"}));
    EXPECT_EQ(r.ChkSum(), quadro.right(4));

    // Without data fields, and a first data field that is not empty kept.
    r.SetResposta(resposta(0x91, 0, 0xC000, 0));
    EXPECT_TRUE(r.Params().isEmpty());
    EXPECT_EQ(r.Retorno(), QStringLiteral("0000"));
    EXPECT_TRUE(r.DescRetorno().isEmpty());
    r.SetResposta(resposta(0x91, 0, 0xC000, 0, {"x", ""}));
    EXPECT_EQ(r.Params(), (QList<QByteArray>{"x", ""}));

    // The library's answer: status, "|:|", the data split at "|".
    r.SetResposta("00000000000500000304|:|1|ABC");
    EXPECT_EQ(r.StatusPrinter(), 0x0005);
    EXPECT_EQ(r.StatusFiscal(), 0x0000);
    EXPECT_EQ(r.Retorno(), QStringLiteral("0304"));
    EXPECT_EQ(r.Params(), (QList<QByteArray>{"1", "ABC"}));

    // An empty value leaves it cleared.
    r.SetResposta(QByteArray());
    EXPECT_TRUE(r.Params().isEmpty());
    EXPECT_TRUE(r.Retorno().isEmpty());
}

TEST(EpsonResposta, QuadrosDanificados)
{
    DonoECFTeste dono;
    TVOZaECFEpson ecf(&dono);
    const QByteArray boa = resposta(0x82, 0, 0xC000, 0, {"1"});
    QByteArray somaErrada = boa;
    somaErrada[somaErrada.size() - 1] = somaErrada.at(somaErrada.size() - 1) == '0' ? '1' : '0';
    const struct {
        const char* caso;
        QByteArray quadro;
        FalhaECF esperado;
    } casos[] = {
        {"sem STX", boa.mid(1), erro("Resposta inválida. Não inicia com STX (02)")},
        {"lixo antes", "xx" + boa, erro("Resposta inválida. Não inicia com STX (02)")},
        {"sem ETX", boa.left(boa.size() - 5) + "0000", erro("Resposta inválida. Não finaliza com ETX (03)")},
        {"bytes depois", boa + "z", erro("Resposta inválida. Não finaliza com ETX (03)")},
        {"curta", "\x02" "00", erro("Resposta inválida. Não finaliza com ETX (03)")},
        {"soma errada", somaErrada, erro("Resposta inválida. CheckSum da Resposta não está correto.")},
        {"sem sequência", comSoma("\x02\x03"), erro("Resposta inválida. Num.Sequencia inválido")},
        {"campos em falta", comSoma(QByteArray("\x02\x82") + hex("00 00 1C C0 00 1C") + "\x03"),
         erro("Resposta Incompleta")},
        {"status de um byte", comSoma(QByteArray("\x02\x82") + hex("00 1C C0 00 1C 1C 00 00") + "\x03"),
         erro("Resposta Inválida. Erro ao calcular Status da Impressora\r\nCampo com 1 bytes, esperados 2")},
        {"retorno de três bytes", comSoma(QByteArray("\x02\x82") + hex("00 00 1C C0 00 1C 1C 00 00 00") + "\x03"),
         erro("Resposta Inválida. Erro ao calcular Cod.Retorno\r\nCampo com 3 bytes, esperados 2")},
    };
    for (const auto& c : casos)
        EXPECT_EQ(falhaDe([&] { ecf.EpsonResposta()->SetResposta(c.quadro); }), c.esperado) << c.caso;

    // Without the check, a wrong sum is taken.
    ecf.SetVerificaChecksum(false);
    EXPECT_EQ(falhaDe([&] { ecf.EpsonResposta()->SetResposta(somaErrada); }), nenhuma);
    EXPECT_EQ(ecf.EpsonResposta()->Params(), QList<QByteArray>{"1"});
}

TEST(EpsonRetornos, TabelaDeTextos)
{
    const struct {
        quint16 codigo;
        const char* texto;
    } casos[] = {
        {0x0001, "Erro interno."},
        {0x0106, "Comando aceito apenas fora de intervenção."},
        {0x0304, "Falta de papel."},
        {0x090C, "Tipo de pagamento não definido."},
        {0x0A02, "Operação não permitida após registro de pagamentos.s"},
        {0x0A15, "Cancelamento de CDC necessária."},
        {0x0E1E, "Relatório Gerencial Inválido."},
        {0x1207, "Número máximo de autenticações já impresso."},
        {0xFFFF, "Erro desconhecido."},
        // Success and codes the printer's table lacks have no text.
        {0x0000, ""},
        {0x0004, ""},
        {0x0A0D, ""},
        {0x1300, ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(DescricaoErroEpson(quint8(c.codigo >> 8), quint8(c.codigo & 0xFF)), QString::fromUtf8(c.texto))
            << std::hex << c.codigo;

    int codigos = 0;
    QSet<QString> textos;
    for (int g = 0; g < 256; ++g)
        for (int k = 0; k < 256; ++k) {
            const QString t = DescricaoErroEpson(quint8(g), quint8(k));
            if (!t.isEmpty()) {
                ++codigos;
                textos.insert(t);
            }
        }
    EXPECT_EQ(codigos, 194);
    EXPECT_EQ(textos.size(), 190);
    // Four codes of group 0E say what others say.
    EXPECT_EQ(DescricaoErroEpson(0x0E, 0x07), DescricaoErroEpson(0x0A, 0x17));
    EXPECT_EQ(DescricaoErroEpson(0x0E, 0x0B), DescricaoErroEpson(0x09, 0x08));
    EXPECT_EQ(DescricaoErroEpson(0x0E, 0x11), DescricaoErroEpson(0x0A, 0x1F));
    EXPECT_EQ(DescricaoErroEpson(0x0E, 0x14), DescricaoErroEpson(0x09, 0x03));
}

// --- tags and bar codes ----------------------------------------------------------------------------------

TEST(EpsonTags, AtributosDoProgramaInteiro)
{
    DonoECFTeste dono;
    TVOZaECFEpson ecf(&dono);
    DonoECFTeste outroDono;
    TVOZaECFEpson outro(&outroDono);
    // From a known start: every attribute off.
    for (const char* t : {"</e>", "</n>", "</s>"})
        ecf.TraduzirTag(t);

    EXPECT_EQ(ecf.TraduzirTag("<n>"), hex("1B 01"));
    EXPECT_EQ(ecf.TraduzirTag("<e>"), hex("1B 05"));
    // The attributes are the program's, not the driver's.
    EXPECT_EQ(outro.TraduzirTag("</n>"), hex("1B 04"));
    EXPECT_EQ(ecf.TraduzirTag("<s>"), hex("1B 06"));
    EXPECT_EQ(ecf.TraduzirTag("</s>"), hex("1B 04"));
    EXPECT_EQ(ecf.TraduzirTag("</e>"), hex("1B 00"));
    // Unknown tags, and tags in capitals, change nothing.
    EXPECT_EQ(ecf.TraduzirTag("<N>"), QByteArray());
    EXPECT_EQ(ecf.TraduzirTag("<ce>"), QByteArray());
    EXPECT_EQ(ecf.TraduzirTag("<n>"), hex("1B 01"));
    EXPECT_EQ(ecf.TraduzirTag("</n>"), hex("1B 00"));

    // On a library port the zero byte is a blank.
    dono.device()->SetPorta(QStringLiteral("DLL"));
    EXPECT_EQ(ecf.TraduzirTag("</n>"), hex("1B 20"));
    EXPECT_EQ(ecf.TraduzirTag("<s>"), hex("1B 02"));
    ecf.TraduzirTag("</s>");
}

TEST(EpsonTags, CodigosDeBarras)
{
    DonoECFTeste dono;
    TVOZaECFEpson ecf(&dono);
    dono.barras.Altura = 0;
    dono.barras.LarguraLinha = 9;
    dono.barras.MostrarCodigo = true;
    const QByteArray ean = "7891234567895";
    EXPECT_EQ(ecf.TraduzirTagBloco("<ean13>", ean), hex("1B 80 43 20 06 32 30") + ean);

    dono.barras.Altura = 300;
    dono.barras.LarguraLinha = 1;
    dono.barras.MostrarCodigo = false;
    const struct {
        const char* tag;
        char tipo;
    } tipos[] = {{"<ean8>", 'D'},   {"<inter>", 'F'}, {"<code39>", 'E'}, {"<code93>", 'H'},
                 {"<code128>", 'I'}, {"<upca>", 'A'}, {"<codabar>", 'G'}};
    for (const auto& t : tipos)
        EXPECT_EQ(ecf.TraduzirTagBloco(t.tag, "123"), hex("1B 80") + t.tipo + hex("FF 02 30 30") + "123") << t.tag;

    const QByteArray qr(300, 'q');
    EXPECT_EQ(ecf.TraduzirTagBloco("<qrcode>", qr), hex("1B 40 B1 2C 01 32 03 30") + qr);
    EXPECT_EQ(ecf.TraduzirTagBloco("<xyz>", "abc"), "abc");

    // For the ESC/ECF driver: code 128 in its set B, and a zero byte after the content.
    DonoECFTeste donoEsc;
    TVOZaECFEscECF esc(&donoEsc);
    donoEsc.barras.Altura = 50;
    donoEsc.barras.LarguraLinha = 3;
    EXPECT_EQ(TraduzirTagBlocoEpson("<code128>", "AB", &esc), hex("1B 80 49 32 03 30 30") + "{BAB" + hex("00"));
    EXPECT_EQ(TraduzirTagBlocoEpson("<ean8>", "AB", &esc), hex("1B 80 44 32 03 30 30") + "AB" + hex("00"));
}

// --- the exchange on the line ----------------------------------------------------------------------------

TEST(EpsonLink, ComandoERespostaNaLinha)
{
    Bancada b;
    const quint8 seq = b.proximaSeq();
    b.imp.roteiro({Roteiro::ok({"12", "ab\x02"})});
    b.ecf.EpsonComando()->SetComando("0907");
    b.enviar(QByteArray());

    ASSERT_EQ(b.imp.quadros().size(), 1u);
    EXPECT_EQ(b.imp.quadros().at(0), comSoma(QByteArray(1, '\x02') + char(seq) + hex("09 07 1C 00 00 03")));
    EXPECT_EQ(b.ecf.EpsonResposta()->Params(), (QList<QByteArray>{"12", QByteArray("ab\x02")}));
    EXPECT_EQ(b.ecf.ComandoEnviado(), b.imp.quadros().at(0));
    EXPECT_EQ(b.imp.confirmacoes(1), "\x06");

    // A raw command text: code, extension and parameters split at FS.
    const quint8 seq2 = b.proximaSeq();
    b.imp.roteiro({Roteiro::ok(0, 0xC000)});
    b.enviar(QByteArray("0A01\x1C" "0001\x1C" "\x1C" "x"));
    EXPECT_EQ(b.imp.quadros().at(1),
              comSoma(QByteArray(1, '\x02') + char(seq2) + hex("0A 01 1C 00 01 1C 1C") + "x\x03"));
    EXPECT_TRUE(b.perguntas.empty());
}

TEST(EpsonLink, RespostaSemACKLidaInteira)
{
    Bancada b;
    const quint8 seq = b.proximaSeq();
    // STX where the acknowledgement belongs: the reply began at once.
    b.imp.roteiro({Roteiro::bytes(resposta(seq, 0, 0xC000, 0, {"7"}))});
    b.enviar("0907");
    EXPECT_EQ(b.ecf.EpsonResposta()->Params(), QList<QByteArray>{"7"});
    EXPECT_EQ(b.ecf.RespostaComando(), resposta(seq, 0, 0xC000, 0, {"7"}));
    EXPECT_EQ(b.imp.confirmacoes(1), "\x06");
}

TEST(EpsonLink, AcknowledgementRecusadoPerguntaEReenviaOMesmoQuadro)
{
    const struct {
        const char* caso;
        QByteArray primeira;
        QString mensagem;
    } casos[] = {
        {"silêncio", QByteArray(), QStringLiteral("Impressora Epson não responde (ACK = 0)")},
        {"NAK", "\x15", QStringLiteral("Impressora Epson não reconheceu o Comando\r\n (NACK)")},
        {"outro byte", "\x05", QStringLiteral("Erro. Resposta da Impressora Epson inválida\r\n (ACK = 5)")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Answered No: the error goes to the caller; nothing was taken.
        {
            Bancada b;
            b.imp.roteiro({Roteiro::bytes(c.primeira)});
            b.respostas = {false};
            EXPECT_EQ(falhaDe([&] { b.enviar("0907"); }), semResposta(c.mensagem));
            ASSERT_EQ(b.perguntas.size(), 1u);
            EXPECT_EQ(b.perguntas.at(0).mensagem, c.mensagem + textoRetentar);
            EXPECT_EQ(b.perguntas.at(0).situacao, QStringLiteral("LerACK"));
            EXPECT_TRUE(b.ecf.EpsonResposta()->Params().isEmpty());
        }
        // Answered Yes: the identical frame again, same sequence, and its reply taken.
        {
            Bancada b;
            const quint8 seq = b.proximaSeq();
            b.imp.roteiro({Roteiro::bytes(c.primeira), Roteiro::ok({"9"})});
            b.respostas = {true};
            EXPECT_EQ(falhaDe([&] { b.enviar("0907"); }), nenhuma);
            ASSERT_EQ(b.imp.quadros().size(), 2u);
            EXPECT_EQ(b.imp.quadros().at(1), b.imp.quadros().at(0));
            EXPECT_EQ(quint8(b.imp.quadros().at(1).at(1)), seq);
            EXPECT_EQ(b.ecf.EpsonResposta()->Params(), QList<QByteArray>{"9"});
            EXPECT_EQ(b.perguntas.size(), 1u);
        }
    }
}

TEST(EpsonLink, RespostaDanificadaRecebeNAKEEsperadaDeNovo)
{
    Bancada b;
    quint8 seq = b.proximaSeq();
    QByteArray errada = resposta(seq, 0, 0xC000, 0, {"1"});
    errada[errada.size() - 1] = errada.at(errada.size() - 1) == 'F' ? 'E' : 'F';
    // The damaged reply gets NAK, and the printer's second sending is taken.
    b.imp.roteiro({Roteiro::bytes("\x06" + errada), Roteiro::bytes(resposta(seq, 0, 0xC000, 0, {"2"}))});
    b.enviar("0907");
    EXPECT_EQ(b.imp.confirmacoes(2), "\x15\x06");
    EXPECT_EQ(b.ecf.EpsonResposta()->Params(), QList<QByteArray>{"2"});
    EXPECT_TRUE(b.log.contains(QStringLiteral("   Resposta inválida. CheckSum da Resposta não está correto.")));
    EXPECT_TRUE(b.log.contains(QStringLiteral("   Pacote Inválido, NACK enviado: [STX]")));

    // Without the check the same reply is taken at once.
    b.ecf.SetVerificaChecksum(false);
    seq = b.proximaSeq();
    errada = resposta(seq, 0, 0xC000, 0, {"3"});
    errada[errada.size() - 1] = errada.at(errada.size() - 1) == 'F' ? 'E' : 'F';
    b.imp.roteiro({Roteiro::bytes("\x06" + errada)});
    b.enviar("0907");
    EXPECT_EQ(b.imp.confirmacoes(3), "\x15\x06\x06");
    EXPECT_EQ(b.ecf.EpsonResposta()->Params(), QList<QByteArray>{"3"});
}

TEST(EpsonLink, OutraSequenciaEAvisoIntermediarioDesprezados)
{
    Bancada b;
    const quint8 seq = b.proximaSeq();
    // A late reply of the command before: acknowledged and thrown away; the right one follows.
    const QByteArray velha = resposta(quint8(seq - 1), 0, 0xC000, 0, {"velha"});
    b.imp.pausarApos(int(1 + velha.size()), 300);
    b.imp.roteiro({Roteiro::bytes("\x06" + velha + resposta(seq, 0, 0xC000, 0, {"nova"}))});
    b.enviar("0907");
    EXPECT_EQ(b.ecf.EpsonResposta()->Params(), QList<QByteArray>{"nova"});
    EXPECT_EQ(b.imp.confirmacoes(2), "\x06\x06");
    EXPECT_TRUE(b.log.contains(QStringLiteral("   Sequencia de Resposta (%1)diferente da enviada (%2). Bloco Desprezado: ")
                                   .arg(seq - 1)
                                   .arg(seq)));

    // The progress notice of a long command is not acknowledged, two of them neither.
    const QByteArray aviso = hex("02 80 03") + "0085";
    const quint8 seq2 = b.proximaSeq();
    b.imp.roteiro({Roteiro::bytes("\x06" + aviso + aviso + resposta(seq2, 0, 0xC000, 0, {"Z"}))});
    b.enviar("0801");
    EXPECT_EQ(b.ecf.EpsonResposta()->Params(), QList<QByteArray>{"Z"});
    EXPECT_EQ(b.imp.confirmacoes(3), "\x06\x06\x06");
    EXPECT_TRUE(b.log.contains(QStringLiteral("                RI+")));
}

TEST(EpsonLink, CodigosDeRetorno)
{
    Bancada b;
    const auto responde = [&](quint16 retorno) {
        b.imp.roteiro({Roteiro::ok(0, 0xC000, retorno, {"1"})});
        return falhaDe([&] { b.enviar("0A02"); });
    };
    EXPECT_EQ(responde(0x0A02),
              semResposta(QStringLiteral("Erro retornado pela Impressora: Epson\r\n\r\nErro: 0A02 - Operação não "
                                         "permitida após registro de pagamentos.s")));
    EXPECT_EQ(responde(0x0E0B), semResposta(QStringLiteral("Erro retornado pela Impressora: Epson\r\n\r\nErro: 0E0B - "
                                                           "Meio de pagamento não encontrado.")));
    // A code the table lacks is success.
    EXPECT_EQ(responde(0x0404), nenhuma);
    EXPECT_EQ(b.ecf.EpsonResposta()->Retorno(), QStringLiteral("0404"));
    // Out of paper: the paper handling, which a command may set aside.
    EXPECT_EQ(responde(0x0304), (FalhaECF{QStringLiteral("EVOZaECFSemPapel"), QStringLiteral("FIM DE PAPEL")}));
    b.ecf.SetIgnorarErroSemPapel(true);
    EXPECT_EQ(responde(0x0304), nenhuma);
    int avisos = 0;
    b.ecf.OnErrorSemPapel = [&](TVOZaECFClass*) { ++avisos; };
    EXPECT_EQ(responde(0x0304), nenhuma);
    EXPECT_EQ(avisos, 1);
}

TEST(EpsonLink, SilencioRespostaCortadaELixoTerminamNoTempoEsgotado)
{
    const FalhaECF naoResponde{QStringLiteral("EVOZaECFTimeOut"), QStringLiteral("Impressora Epson não está respondendo")};
    Bancada b;
    b.ecf.SetRetentar(false);
    // An acknowledgement and nothing more.
    b.imp.roteiro({Roteiro::bytes("\x06")});
    EXPECT_EQ(falhaDe([&] { b.enviar("0907"); }), naoResponde);

    // A reply cut short: the part that came is in the log.
    const QByteArray inteira = resposta(b.proximaSeq(), 0, 0xC000, 0, {"123456"});
    b.imp.roteiro({Roteiro::bytes("\x06" + inteira.left(12))});
    b.log.clear();
    EXPECT_EQ(falhaDe([&] { b.enviar("0907"); }), naoResponde);
    EXPECT_TRUE(b.log.contains(QStringLiteral("RespostaComando: [STX]")));

    // Garbage, garbage before a reply, and bytes after one: never a reply.
    for (const QByteArray& lixo : {QByteArray("\x06" "\xAA\x17\x99 lixo"), "\x06xx" + resposta(b.proximaSeq(), 0, 0xC000, 0),
                                   "\x06" + resposta(quint8(b.proximaSeq() + 1), 0, 0xC000, 0) + "zz"}) {
        b.imp.roteiro({Roteiro::bytes(lixo)});
        EXPECT_EQ(falhaDe([&] { b.enviar("0907"); }), naoResponde);
        EXPECT_TRUE(b.ecf.EpsonResposta()->Params().isEmpty());
    }

    // And the next command works.
    b.imp.roteiro({Roteiro::ok({"ok"})});
    EXPECT_EQ(falhaDe([&] { b.enviar("0907"); }), nenhuma);
    EXPECT_EQ(b.ecf.EpsonResposta()->Params(), QList<QByteArray>{"ok"});
    EXPECT_TRUE(b.perguntas.empty());
}

}  // namespace
