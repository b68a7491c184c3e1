// The ESC/ECF link: frames written by hand from the frame table (SOH, SEQ, CMD, EXT, TBC low byte
// first, the parameters each closed by "|", the sum from SEQ on), the reply's parsing and its
// errors, the error texts over CAT and reason, and the exchange over a real pseudo-terminal with a
// scripted printer of this file: SYN and the next sequence, ACK, ENQ polls, DC1 while busy, replies
// in several blocks, a reply of another sequence, re-synchronisation, the printer's errors, silence
// and damaged replies. Silence is real time on the line with a TimeOut of 1 second; the other pauses
// of the driver pass at once on the program's clock. The same link then runs on the emulated printer
// (EmuladorEscECF): every fault of the line ends in a clear error, the command runs once, and the next
// command works.
#include "DonoECFTeste.h"
#include "EmuladorECF.h"
#include "EmuladorEscECF.h"
#include "FalhaECF.h"
#include "RelogioSemPausas.h"

#include <VOZaDevice.h>
#include <VOZaECFDaruma.h>
#include <VOZaECFEpson.h>
#include <VOZaECFEscECF.h>

#include <Relogio.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <vector>

using ecfteste::DonoECFTeste;
using ecfteste::falhaDe;
using ecfteste::FalhaECF;
using ecfteste::FalhaEscECF;

// A namespace of its own: the folder's tests compile together.
namespace tst_escecf_protocolo {

QByteArray hex(const char* h)
{
    return QByteArray::fromHex(h);
}

// A full reply as the printer writes it: SOH SEQ CMD EXT CAT RET(4) TBR(2) BRS CHK.
QByteArray resposta(quint8 seq, quint8 cmd, quint8 cat, const QByteArray& ret, const QByteArray& brs)
{
    QByteArray r;
    r += char(0x01);
    r += char(seq);
    r += char(cmd);
    r += char(0);
    r += char(cat);
    r += ret;
    r += char(brs.size() & 0xFF);
    r += char(brs.size() >> 8);
    r += brs;
    quint32 s = 0;
    for (int i = 1; i < r.size(); ++i)
        s += quint8(r.at(i));
    r += char(s & 0xFF);
    return r;
}
// The last block, no error.
const QByteArray fim = hex("01 00 00 00");

// --- the frame ---------------------------------------------------------------------------------------

TEST(EscECFQuadro, EscritoPelaTabelaDoQuadro)
{
    TVOZaECFEscECFComando c;
    c.SetSEQ(5);
    c.SetCMD(26);
    EXPECT_EQ(c.Comando(), hex("01 05 1A 00 00 00 1F"));

    // A sale: nine parameters, each followed by "|"; TBC low byte first.
    c.SetSEQ(0x30);
    c.SetCMD(0x3F);
    for (const char* p : {"123", "ARROZ 5KG", "T01", "1000", "1990", "0", "UN", "D", "$"})
        c.AddParamString(p);
    const QByteArray brc = "123|ARROZ 5KG|T01|1000|1990|0|UN|D|$|";
    QByteArray esperado = hex("01 30 3F 00") + char(brc.size()) + char(0) + brc;
    quint32 s = 0;
    for (int i = 1; i < esperado.size(); ++i)
        s += quint8(esperado.at(i));
    esperado += char(s & 0xFF);
    EXPECT_EQ(c.Comando(), esperado);
    EXPECT_EQ(quint8(c.Comando().at(4)), 37);

    // More than 255 bytes of parameters: the high byte of TBC counts; the block ends at 512.
    c.SetCMD(1);
    c.AddParamString(QByteArray(300, 'A'));
    EXPECT_EQ(c.Comando().mid(4, 2), hex("2D 01"));
    c.AddParamString(QByteArray(300, 'B'));
    EXPECT_EQ(c.Comando().mid(4, 2), hex("00 02"));
    EXPECT_EQ(c.Comando().size(), 6 + 512 + 1);
}

TEST(EscECFQuadro, TextosViajamComoForamDados)
{
    const struct {
        QByteArray texto;
        QByteArray noFio;
    } casos[] = {
        {QByteArray("A\r\nB\0C", 6), QByteArray("A\r\nB\0C|", 7)},
        // the four characters, not ESC
        {"\\x1B", "\\x1B|"},
        {"C:\\PASTA\\x41", "C:\\PASTA\\x41|"},
        // the printer splits on "|"
        {"CAFE|LEITE", "CAFE/LEITE|"},
        {"\xC7\xC3O", "\xC7\xC3O|"},
        // trailing blanks dropped, leading ones kept
        {"  OBS   ", "  OBS|"},
        {"", "|"},
    };
    for (const auto& k : casos) {
        TVOZaECFEscECFComando c;
        c.SetCMD(1);
        c.AddParamString(k.texto);
        EXPECT_EQ(c.Comando().mid(6, c.Comando().size() - 7), k.noFio) << k.texto.toHex(' ').constData();
        EXPECT_EQ(c.Param(0) + '|', k.noFio);
    }
    TVOZaECFEscECFComando c;
    c.SetCMD(1);
    c.AddParamString("\x1B");
    EXPECT_EQ(c.Params().at(0), QByteArray("\\x1B"));
    c.AddParamString("\\x1B");
    EXPECT_EQ(c.Params().at(1), QByteArray("\\x5Cx1B"));
}

TEST(EscECFQuadro, SequenciaEValores)
{
    TVOZaECFEscECFComando c;
    c.SetSEQ(255);
    c.SetSEQ(quint8(c.SEQ() + 1));
    EXPECT_EQ(c.SEQ(), 0);

    const struct {
        const char* valor;
        int decimais;
        QByteArray texto;
    } valores[] = {
        {"12.345", 2, "1234"}, {"1.15", 2, "115"}, {"0.1", 3, "100"}, {"19.99", 2, "1999"},
        {"2", 0, "2"},         {"-1.15", 2, "-115"}, {"1234567.891", 3, "1234567891"},
    };
    for (const auto& v : valores) {
        c.SetCMD(1);
        c.AddParamDouble(plat::Decimal::deTexto(QString::fromLatin1(v.valor)), v.decimais);
        EXPECT_EQ(c.Params().at(0), v.texto) << v.valor;
    }

    const QDateTime momento(QDate(2026, 12, 20), QTime(9, 5, 7));
    const struct {
        char tipo;
        QByteArray flag;
        QByteArray texto;
    } datas[] = {{'D', "", "20122026"}, {'H', "", "090507"}, {'T', "V", "090507V"}, {'X', "", "20122026090507"}};
    for (const auto& d : datas) {
        c.SetCMD(1);
        c.AddParamDateTime(momento, d.tipo, d.flag);
        EXPECT_EQ(c.Params().at(0), d.texto) << d.tipo;
    }
    c.SetCMD(1);
    c.AddParamInteger(-42);
    EXPECT_EQ(c.Params().at(0), QByteArray("-42"));
}

TEST(EscECFQuadro, TextoBrutoEExtensao)
{
    const struct {
        QByteArray texto;
        QString erro;
    } ruins[] = {
        {"\x1A", QStringLiteral("Comando EscECF inválido")},
        {QByteArray("\x1A\0ABC", 5), QStringLiteral("Comando EscECF inválido")},
        {QByteArray("\xFF\0ABCDEF", 8), QStringLiteral("Erro ! CMD = 255 e EXT = 0")},
        {QByteArray("\x1A\x01" "ABCDEF", 8), QStringLiteral("Erro ! EXT deve ser 0 quando comando <> 255")},
    };
    for (const auto& k : ruins) {
        TVOZaECFEscECFComando c;
        c.SetCMD(9);
        c.AddParamString("FICA");
        EXPECT_EQ(falhaDe([&] { c.SetComandoTexto(k.texto); }), (FalhaECF{QStringLiteral("EVOZaECFErro"), k.erro}));
        EXPECT_EQ(c.CMD(), 9);
        EXPECT_EQ(c.Params().size(), 1);
    }
    TVOZaECFEscECFComando c;
    c.SetCMD(9);
    c.AddParamString("VAI");
    c.SetComandoTexto(QByteArray("\x1A\0LINHA 1\r\nLINHA 2\n", 19));
    EXPECT_EQ(c.CMD(), 26);
    EXPECT_EQ(c.Params(), (QList<QByteArray>{"LINHA 1", "LINHA 2"}));
    c.SetComandoTexto(QByteArray("\xFF\x03" "ABCDE", 7));
    EXPECT_EQ(c.EXT(), 3);
    c.SetEXT(0);
    EXPECT_EQ(falhaDe([&] { c.Comando(); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"), QStringLiteral("Para comandos 255, EXT deve ser especificado")}));

    // The library's line: the command in hexadecimal, NUL spelt out.
    c.SetCMD(0x1A);
    c.AddParamString(QByteArray("A\0B", 3));
    c.AddParamString("X|Y");
    EXPECT_EQ(c.LinhaDLL(), QByteArray("1A|A[NULL]B|X/Y|"));
}

// --- the reply ---------------------------------------------------------------------------------------

TEST(EscECFResposta, CamposSeparados)
{
    const struct {
        QByteArray brs;
        QList<QByteArray> campos;
    } casos[] = {
        {"abc|d|", {"abc", "d"}}, {"abc|d", {"abc", "d"}}, {"|", {""}},
        {"", {}},                 {"a||b|", {"a", "", "b"}},
    };
    for (const auto& k : casos) {
        TVOZaECFEscECFResposta r;
        r.SetResposta(resposta(7, 26, 0, fim, k.brs));
        EXPECT_EQ(r.Params(), k.campos) << k.brs.constData();
        EXPECT_EQ(r.BRS(), k.brs);
        EXPECT_EQ(r.TBR(), k.brs.size());
    }
    TVOZaECFEscECFResposta r;
    r.SetResposta(resposta(7, 26, 5, hex("02 00 00 30"), "x|"));
    EXPECT_EQ(r.SEQ(), 7);
    EXPECT_EQ(r.CMD(), 26);
    EXPECT_EQ(r.CAT(), 5);
    EXPECT_EQ(r.RET().ECF(), 2);
    EXPECT_EQ(r.RET().Fabricante(), 0x30);
    // Blocks accumulate until the fields are cleared.
    r.SetResposta(resposta(7, 26, 0, fim, "y|"));
    EXPECT_EQ(r.Params(), (QList<QByteArray>{"x", "y"}));
    r.Clear(true);
    EXPECT_TRUE(r.Params().isEmpty());
    EXPECT_EQ(r.SEQ(), 5);

    // Short status: DC1 or NAK, CAT, RET.
    r.SetResposta(hex("15 0F 01 00 00 00"));
    EXPECT_EQ(r.CAT(), 15);
    EXPECT_EQ(r.RET().ECF(), 1);
}

TEST(EscECFResposta, RespostaRuimDizPorque)
{
    QByteArray trocado = resposta(7, 26, 0, fim, "abc|");
    trocado[trocado.size() - 1] = char(trocado.back() + 1);
    const quint8 certo = quint8(resposta(7, 26, 0, fim, "abc|").back());
    const struct {
        QByteArray bytes;
        QString erro;
    } casos[] = {
        {hex("01 07 1A 00 00 01 00 00 00 00"), QStringLiteral("Tamanho de Resposta muito curto: 10 bytes")},
        {hex("01 07"), QStringLiteral("Tamanho de Resposta muito curto: 2 bytes")},
        {trocado,
         QStringLiteral("Erro CHK Resposta. Calculado:%1 Recebido:%2").arg(certo).arg(quint8(certo + 1))},
        // a length beyond what came
        {resposta(7, 26, 0, fim, "abc|").left(14), QStringLiteral("Tamanho de Resposta muito curto: 14 bytes")},
    };
    for (const auto& k : casos) {
        TVOZaECFEscECFResposta r;
        EXPECT_EQ(falhaDe([&] { r.SetResposta(k.bytes); }), (FalhaECF{QStringLiteral("EVOZaECFSemResposta"), k.erro}))
            << k.bytes.toHex(' ').constData();
        EXPECT_TRUE(r.Params().isEmpty());
    }
    TVOZaECFEscECFRET ret;
    EXPECT_EQ(falhaDe([&] { ret.SetRET("ab"); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"), QStringLiteral("RET deve ter tamanho de 4 bytes")}));
}

TEST(EscECFErros, TextoPorCategoriaEMotivo)
{
    const struct {
        quint8 cat, motivo;
        bool epson, daruma;
        QString texto;
    } casos[] = {
        {1, 1, false, false,
         QStringLiteral("Categoria: 1-Comando Inválido\r\nMotivo: 1-O comando enviado para a impressora não existe no "
                        "Software Básico")},
        {5, 1, false, false,
         QStringLiteral("Categoria: 5-Erro em Cupom Fiscal\r\nMotivo: 1-Comando enviado não pode ser executado, pois "
                        "existe um Cupom Fiscal aberto.")},
        // CAT 6 reason 7 is CAT 5 reason 8
        {6, 7, false, false,
         QStringLiteral("Categoria: 6-Erro em Comprovante Não Fiscal\r\nMotivo: 7-A quantidade de parcelas somente "
                        "pode ser especificada para os pagamentos que envolvam meios que aceitem a emissão de CCD.")},
        {7, 14, false, false,
         QStringLiteral("Categoria: 7-Erro em Relatório Gerencial ou CCD\r\nMotivo: 14-Envio de texto genérico para "
                        "CCD ou Relatório Gerencial já fechado.")},
        {9, 17, false, false,
         QStringLiteral("Categoria: 9-Integridade\r\nMotivo: 17-Checksum inválido no comando recebido pelo ECF.")},
        {14, 2, false, false,
         QStringLiteral("Categoria: 14-Programação\r\nMotivo: 2-Índice de alíquota de ISSQN já existente  ")},
        {15, 2, false, false,
         QStringLiteral("Categoria: 15-Protocolo\r\nMotivo: 2-Checksum inválido no comando recebido pelo ECF")},
        // a reason the table lacks, a category it lacks
        {2, 7, false, false, QStringLiteral("Categoria: 2-Erro em parâmetro do comando\r\nMotivo: 7")},
        {12, 0, false, false, QStringLiteral("Categoria: 12-Sem Papel\r\nMotivo: 0")},
        {40, 3, false, false, QStringLiteral("Categoria: 40-\r\nMotivo: 3")},
        // CAT 16 by brand
        {16, 140, false, false, QStringLiteral("Categoria: 16-Erro específico do Fabricante\r\nMotivo: 140")},
        {16, 140, false, true,
         QStringLiteral("Categoria: 16-Erro específico do Fabricante\r\nMotivo: 140-") + DescricaoErroMFDDaruma(140)},
    };
    for (const auto& k : casos)
        EXPECT_EQ(TVOZaECFEscECF::DescricaoErro(k.cat, k.motivo, 0, k.epson, k.daruma), k.texto)
            << int(k.cat) << "/" << int(k.motivo);
    ASSERT_FALSE(DescricaoErroMFDDaruma(140).isEmpty());
    ASSERT_FALSE(DescricaoErroEpson(1, 1).isEmpty());
    EXPECT_EQ(TVOZaECFEscECF::DescricaoErro(16, 1, 1, true, false),
              QStringLiteral("Categoria: 16-Erro específico do Fabricante\r\nMotivo: 1-") + DescricaoErroEpson(1, 1));
}

// --- the exchange ------------------------------------------------------------------------------------

// A printer that answers SYN with SYN and its sequence, each frame with what the test queued for
// frames (ACK when nothing is queued) and each ENQ with what it queued for polls (silence when
// nothing is). Everything that came in is kept, split into SYN, frames and polls.
class PeerEscECF : public ecfteste::EmuladorECF {
public:
    PeerEscECF() : EmuladorECF(17) { iniciar(); }
    ~PeerEscECF() override { parar(); }

    void aoQuadro(std::initializer_list<QByteArray> r)
    {
        std::lock_guard t(m_mutex);
        m_aoQuadro.insert(m_aoQuadro.end(), r);
    }
    void aoEnq(std::initializer_list<QByteArray> r)
    {
        std::lock_guard t(m_mutex);
        m_aoEnq.insert(m_aoEnq.end(), r);
    }
    std::vector<QByteArray> chegou() const
    {
        std::lock_guard t(m_mutex);
        return m_chegou;
    }
    int quantos(const QByteArray& b) const
    {
        std::lock_guard t(m_mutex);
        return int(std::count(m_chegou.begin(), m_chegou.end(), b));
    }
    void esquecer()
    {
        std::lock_guard t(m_mutex);
        m_chegou.clear();
        m_aoEnq.clear();
        m_aoQuadro.clear();
    }
    std::atomic<int> seq{0x41};
    std::atomic<bool> mudo{false};

protected:
    void aoReceber(const QByteArray& bytes) override
    {
        std::lock_guard t(m_mutex);
        m_pendente += bytes;
        for (;;) {
            if (m_pendente.isEmpty())
                return;
            const char c = m_pendente.at(0);
            if (c == 0x16) {
                m_pendente.remove(0, 1);
                m_chegou.push_back(QByteArray(1, c));
                if (!mudo)
                    responder(QByteArray(1, 0x16) + char(seq.load()));
            } else if (c == 0x05) {
                if (m_pendente.size() < 2)
                    return;
                m_chegou.push_back(m_pendente.left(2));
                m_pendente.remove(0, 2);
                if (!m_aoEnq.empty()) {
                    const QByteArray r = m_aoEnq.front();
                    m_aoEnq.pop_front();
                    if (!r.isEmpty())
                        responder(r);
                }
            } else if (c == 0x01) {
                if (m_pendente.size() < 6)
                    return;
                const int n = 7 + (quint8(m_pendente.at(4)) | (quint8(m_pendente.at(5)) << 8));
                if (m_pendente.size() < n)
                    return;
                m_chegou.push_back(m_pendente.left(n));
                m_pendente.remove(0, n);
                QByteArray r(1, 0x06);
                if (!m_aoQuadro.empty()) {
                    r = m_aoQuadro.front();
                    m_aoQuadro.pop_front();
                }
                if (!r.isEmpty())
                    responder(r);
            } else {
                m_chegou.push_back(QByteArray(1, c));
                m_pendente.remove(0, 1);
            }
        }
    }

private:
    std::deque<QByteArray> m_aoQuadro, m_aoEnq;
    std::vector<QByteArray> m_chegou;
    QByteArray m_pendente;
};

class EscECFTeste : public TVOZaECFEscECF {
public:
    using TVOZaECFEscECF::fsMarcaECF;
    using TVOZaECFEscECF::TVOZaECFEscECF;
};

class Relogio {
public:
    explicit Relogio(plat::IRelogio* r) { plat::DefinirRelogio(r); }
    ~Relogio() { plat::DefinirRelogio(nullptr); }
};

const QByteArray SYN(1, 0x16);
QByteArray enq(int n)
{
    return QByteArray(1, 0x05) + char(n);
}

class TrocaEscECF : public ::testing::Test {
protected:
    TrocaEscECF() : dono(peer.porta()), ecf(&dono)
    {
        dono.driver = &ecf;
        // A pseudo-terminal has no DSR to raise: the line is taken as ready.
        dono.device()->LinhasModemAtivas = true;
        ecf.SetTimeOut(1);
        ecf.SetIntervaloAposComando(0);
        ecf.SetRetentar(false);
        ecf.SetArqLOG(tmp.filePath(QStringLiteral("ecf.log")));
        ecf.EscECFProtocolo()->Ativar();
        peer.esquecer();
    }
    QByteArray log() const
    {
        QFile f(tmp.filePath(QStringLiteral("ecf.log")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Command CMD with no parameters, through the base's exchange.
    FalhaECF enviar(quint8 cmd)
    {
        return falhaDe([&] {
            ecf.EscECFComando()->SetCMD(cmd);
            ecf.EnviaComando(QByteArray());
        });
    }
    QByteArray quadro(quint8 seq, quint8 cmd)
    {
        TVOZaECFEscECFComando c;
        c.SetSEQ(seq);
        c.SetCMD(cmd);
        return c.Comando();
    }
    // After a failure: the driver free and the next command answered.
    void linhaAindaServe()
    {
        EXPECT_FALSE(ecf.AguardandoResposta());
        peer.esquecer();
        // A failed exchange leaves the link to be synchronised again.
        const quint8 seq = ecf.EscECFProtocolo()->Sincronizou() ? ecf.EscECFComando()->SEQ() : quint8(peer.seq + 1);
        peer.aoEnq({resposta(seq, 26, 0, fim, "OK|")});
        EXPECT_EQ(enviar(26), FalhaECF{});
        EXPECT_EQ(ecf.EscECFResposta()->Params(), QList<QByteArray>{"OK"});
    }

    QTemporaryDir tmp;
    testsupport::RelogioSemPausas relogio;
    Relogio instala{&relogio};
    PeerEscECF peer;
    DonoECFTeste dono;
    EscECFTeste ecf;
};

TEST_F(TrocaEscECF, SincronizaETrocaUmComando)
{
    EXPECT_TRUE(ecf.EscECFProtocolo()->Sincronizou());
    EXPECT_EQ(ecf.EscECFComando()->SEQ(), 0x42);
    peer.aoEnq({hex("11 00 00 00 00 00"), hex("11 00 00 00 00 00"), resposta(0x42, 26, 0, fim, "abc|d|")});
    ASSERT_EQ(enviar(26), FalhaECF{});
    EXPECT_EQ(peer.chegou(),
              (std::vector<QByteArray>{hex("01 42 1A 00 00 00 5C"), enq(0), enq(0), enq(0)}));
    EXPECT_EQ(ecf.EscECFResposta()->Params(), (QList<QByteArray>{"abc", "d"}));
    EXPECT_EQ(ecf.EscECFComando()->SEQ(), 0x43);
    EXPECT_TRUE(log().contains("            Resposta: SEQ:66 CMD:26 EXT:0 CAT:0 RET:"));

    // SEQ 255 goes on as 0.
    peer.esquecer();
    peer.seq = 254;
    ecf.EscECFComando()->SetSEQ(0x10);
    peer.aoQuadro({hex("15 0F 01 00 00 00")});
    peer.aoEnq({resposta(0xFF, 26, 0, fim, "")});
    ASSERT_EQ(enviar(26), FalhaECF{});
    EXPECT_EQ(ecf.EscECFComando()->SEQ(), 0);
}

TEST_F(TrocaEscECF, OcupadaAntesDoAckReenviaOQuadro)
{
    const QByteArray q = quadro(0x42, 26);
    peer.aoQuadro({hex("11 00 00 00 00 00"), QByteArray(1, 0x06)});
    peer.aoEnq({resposta(0x42, 26, 0, fim, "")});
    ASSERT_EQ(enviar(26), FalhaECF{});
    EXPECT_EQ(peer.chegou(), (std::vector<QByteArray>{q, q, enq(0)}));
    EXPECT_TRUE(log().contains("        Reenvio TX -> "));
}

TEST_F(TrocaEscECF, BlocosAteOUltimo)
{
    peer.aoEnq({resposta(0x42, 26, 0, hex("00 00 00 00"), "a|b|"), resposta(0x42, 26, 0, hex("00 00 01 00"), "c|"),
                resposta(0x42, 26, 0, hex("01 00 02 00"), "d|")});
    ASSERT_EQ(enviar(26), FalhaECF{});
    EXPECT_EQ(peer.chegou(), (std::vector<QByteArray>{quadro(0x42, 26), enq(0), enq(1), enq(2)}));
    EXPECT_EQ(ecf.EscECFResposta()->Params(), (QList<QByteArray>{"a", "b", "c", "d"}));
    EXPECT_TRUE(log().contains("     0004 bytes RX <- "));
}

TEST_F(TrocaEscECF, RespostaDeOutraSequenciaDesprezada)
{
    peer.aoEnq({resposta(0x40, 26, 0, fim, "velho|"), resposta(0x42, 26, 0, fim, "novo|")});
    ASSERT_EQ(enviar(26), FalhaECF{});
    EXPECT_EQ(peer.chegou(), (std::vector<QByteArray>{quadro(0x42, 26), enq(0), enq(0)}));
    // Nothing of the discarded block stays in the reply.
    EXPECT_EQ(ecf.EscECFResposta()->Params(), QList<QByteArray>{"novo"});
    EXPECT_TRUE(log().contains("Sequencia de Resposta (64)diferente da enviada (66). Bloco Desprezado"));
}

TEST_F(TrocaEscECF, CaractereDeControleInvalidoRessincroniza)
{
    // CAT 15 / 1: SYN again, the frame rebuilt with the new sequence.
    peer.aoEnq({resposta(0x42, 26, 15, hex("01 00 00 00"), ""), resposta(0x51, 26, 0, fim, "ok|")});
    peer.seq = 0x50;
    ASSERT_EQ(enviar(26), FalhaECF{});
    EXPECT_EQ(peer.chegou(),
              (std::vector<QByteArray>{quadro(0x42, 26), enq(0), SYN, quadro(0x51, 26), enq(0)}));
    EXPECT_EQ(ecf.EscECFResposta()->Params(), QList<QByteArray>{"ok"});

    // Five times at most: the sixth such answer is the printer's error.
    peer.esquecer();
    peer.seq = 0x60;
    peer.aoEnq({resposta(ecf.EscECFComando()->SEQ(), 26, 15, hex("01 00 00 00"), "")});
    for (int i = 0; i < 5; ++i)
        peer.aoEnq({resposta(0x61, 26, 15, hex("01 00 00 00"), "")});
    const FalhaECF f = enviar(26);
    EXPECT_EQ(f, (FalhaECF{QStringLiteral("EVOZaECFSemResposta"),
                           QStringLiteral("Erro retornado pela Impressora: EscECF\r\n\r\nCategoria: 15-Protocolo\r\n"
                                          "Motivo: 1-Caractere de controle inválido no comando recebido pelo ECF.")}));
    EXPECT_EQ(peer.quantos(SYN), 5);
    EXPECT_EQ(peer.quantos(quadro(0x61, 26)), 5);
    EXPECT_EQ(ecf.TimeOut(), 1);
}

TEST_F(TrocaEscECF, Daruma140RessincronizaSoNaDaruma)
{
    const QByteArray erro140 = resposta(0x42, 26, 16, QByteArray(1, char(140)) + hex("00 00 00"), "");
    ecf.fsMarcaECF = QStringLiteral("EPSON");
    peer.aoEnq({erro140});
    EXPECT_EQ(enviar(26).classe, QStringLiteral("EVOZaECFSemResposta"));
    EXPECT_EQ(peer.quantos(SYN), 0);

    peer.esquecer();
    ecf.fsMarcaECF = QStringLiteral("Daruma");
    peer.seq = 0x70;
    const quint8 seq = ecf.EscECFComando()->SEQ();
    peer.aoEnq({resposta(seq, 26, 16, QByteArray(1, char(140)) + hex("00 00 00"), ""), resposta(0x71, 26, 0, fim, "")});
    EXPECT_EQ(enviar(26), FalhaECF{});
    EXPECT_EQ(peer.quantos(SYN), 1);
}

TEST_F(TrocaEscECF, ErrosDaImpressora)
{
    peer.aoEnq({resposta(0x42, 10, 5, hex("01 00 00 00"), "")});
    EXPECT_EQ(enviar(10), (FalhaECF{QStringLiteral("EVOZaECFSemResposta"),
                                    QStringLiteral("Erro retornado pela Impressora: EscECF\r\n\r\nCategoria: 5-Erro em "
                                                   "Cupom Fiscal\r\nMotivo: 1-Comando enviado não pode ser executado, "
                                                   "pois existe um Cupom Fiscal aberto.")}));
    // The brand names the printer in the message.
    ecf.fsMarcaECF = QStringLiteral("BEMATECH");
    peer.aoQuadro({hex("15 0F 02 00 00 00")});
    EXPECT_EQ(enviar(10).mensagem,
              QStringLiteral("Erro retornado pela Impressora: BEMATECH\r\n\r\nCategoria: 15-Protocolo\r\nMotivo: "
                             "2-Checksum inválido no comando recebido pelo ECF"));
    // CAT 12: out of paper, to its handling.
    peer.aoEnq({resposta(0x44, 10, 12, hex("01 00 00 00"), "")});
    EXPECT_EQ(enviar(10), (FalhaECF{QStringLiteral("EVOZaECFSemPapel"), QStringLiteral("FIM DE PAPEL")}));
    int semPapel = 0;
    ecf.OnErrorSemPapel = [&](TVOZaECFClass*) { ++semPapel; };
    peer.aoEnq({resposta(0x45, 10, 12, hex("01 00 00 00"), "")});
    EXPECT_EQ(enviar(10), FalhaECF{});
    EXPECT_EQ(semPapel, 1);
    ecf.OnErrorSemPapel = nullptr;
    linhaAindaServe();
}

TEST_F(TrocaEscECF, RespostaDanificadaTerminaComErro)
{
    QByteArray chk = resposta(0x42, 26, 0, fim, "abc|");
    chk[chk.size() - 1] = char(chk.back() ^ 0x55);
    peer.aoEnq({chk});
    EXPECT_EQ(enviar(26).mensagem.left(26), QStringLiteral("Erro CHK Resposta. Calcula"));
    linhaAindaServe();
}

TEST_F(TrocaEscECF, SilencioECorteTerminamNoTempo)
{
    const FalhaECF semResposta{QStringLiteral("EVOZaECFTimeOut"), QStringLiteral("Impressora EscECF não está respondendo")};
    // Silence after the ACK.
    EXPECT_EQ(enviar(26), semResposta);
    EXPECT_FALSE(ecf.EscECFProtocolo()->Sincronizou());
    // A reply cut short: the part that came is kept and logged, and the link synchronised again
    // before the next frame.
    peer.esquecer();
    const QByteArray r = resposta(0x42, 10, 0, fim, "abcdef|");
    peer.aoEnq({r.left(9)});
    EXPECT_EQ(enviar(10), semResposta);
    {
        // (the last re-send of the silent command may still be on its way when the list is emptied)
        const std::vector<QByteArray> v = peer.chegou();
        const auto syn = std::find(v.begin(), v.end(), SYN);
        const auto quadro10 = std::find_if(v.begin(), v.end(),
                                           [](const QByteArray& b) { return b.size() > 2 && b.at(2) == 10; });
        EXPECT_TRUE(syn < quadro10);
    }
    EXPECT_TRUE(ecf.RespostaComando().startsWith(r.left(9))) << ecf.RespostaComando().toHex(' ').constData();
    EXPECT_TRUE(log().contains("RespostaComando: [SOH]B")) << log().right(2000).constData();
    // Garbage instead of a reply.
    peer.aoEnq({"\xF0garbage"});
    EXPECT_EQ(enviar(26), semResposta);
    linhaAindaServe();
}

// The program's clock running twenty times the machine's: the second the printer has to answer a
// status request passes in 50 ms, so five re-sends and the TimeOut fit in a short test.
class RelogioAcelerado : public plat::IRelogio {
public:
    RelogioAcelerado() { m_decorrido.start(); }
    QDateTime agora() const override { return m_inicio.addMSecs(m_decorrido.elapsed() * 20 + m_saltado); }
    void esperar(int ms) override { m_saltado += ms; }

private:
    QDateTime m_inicio = QDateTime(QDate(2026, 12, 20), QTime(10, 0));
    QElapsedTimer m_decorrido;
    std::atomic<qint64> m_saltado{0};
};

TEST_F(TrocaEscECF, SilencioAposStatusReenviaCincoVezes)
{
    RelogioAcelerado acelerado;
    plat::DefinirRelogio(&acelerado);
    ecf.SetTimeOut(20);
    const struct {
        quint8 cmd;
        int quadros, status;
    } casos[] = {
        // command 26 asks for the status once more first
        {26, 5, 2},
        {10, 6, 1},
    };
    for (const auto& k : casos) {
        peer.esquecer();
        // The frame acknowledged once, the re-sends and every status request met by silence.
        peer.aoQuadro({QByteArray(1, 0x06), "", "", "", "", "", "", ""});
        const quint8 seq = ecf.EscECFProtocolo()->Sincronizou() ? ecf.EscECFComando()->SEQ() : quint8(peer.seq + 1);
        EXPECT_EQ(enviar(k.cmd).classe, QStringLiteral("EVOZaECFTimeOut"));
        EXPECT_EQ(peer.quantos(quadro(seq, k.cmd)), k.quadros) << int(k.cmd);
        EXPECT_EQ(peer.quantos(enq(0)), k.status) << int(k.cmd);
        EXPECT_EQ(ecf.TimeOut(), 20);
    }
    EXPECT_TRUE(log().contains("         Falha: 5"));
    EXPECT_FALSE(log().contains("         Falha: 6"));
    plat::DefinirRelogio(&relogio);
}

TEST_F(TrocaEscECF, OcupadaSemFimSoOsDoLacoReenviam)
{
    // Busy after the ACK, with a TimeOut of 1 s the guard fires after 20 busy answers on the
    // Bematech and Daruma brands for 20, 22 and 26.
    const QByteArray ocupada = hex("11 00 00 00 00 00");
    const struct {
        const char* marca;
        quint8 cmd;
        bool reenvia;
    } casos[] = {{"BEMATECH", 26, true}, {"DARUMA", 22, true}, {"EPSON", 26, false}, {"BEMATECH", 10, false}};
    for (const auto& k : casos) {
        peer.esquecer();
        ecf.fsMarcaECF = QString::fromLatin1(k.marca);
        const quint8 seq = ecf.EscECFComando()->SEQ();
        for (int i = 0; i < 21; ++i)
            peer.aoEnq({ocupada});
        peer.aoEnq({resposta(seq, k.cmd, 0, fim, "")});
        peer.aoQuadro({QByteArray(1, 0x06), QByteArray(1, 0x06)});
        peer.aoEnq({resposta(seq, k.cmd, 0, fim, "")});
        EXPECT_EQ(enviar(k.cmd), FalhaECF{}) << k.marca;
        EXPECT_EQ(peer.quantos(quadro(seq, k.cmd)), k.reenvia ? 2 : 1) << k.marca << int(k.cmd);
    }
    EXPECT_TRUE(log().contains("*** ECF em possível loop infinito: 20 respostas de ocupado. Reenviando o último comando"));
}

// --- on the emulated printer -------------------------------------------------------------------------

class LinkEmulador : public ::testing::Test {
protected:
    LinkEmulador() : emu(19, tmp.filePath(QStringLiteral("estado.ini")), "BEMATECH"), dono(emu.porta()), ecf(&dono)
    {
        // Command 100 of the test: runs, counted, and answers its run number.
        emu.tratarComando(100, [this](const ecfteste::PedidoEscECF&, ecfteste::EstadoFiscalEmulado&) {
            ecfteste::RespostaEscECF r;
            r.campos = {QByteArray::number(++execucoes)};
            return r;
        });
        dono.driver = &ecf;
        dono.device()->LinhasModemAtivas = true;
        ecf.SetTimeOut(1);
        ecf.SetIntervaloAposComando(0);
        ecf.SetRetentar(false);
        ecf.SetArqLOG(tmp.filePath(QStringLiteral("ecf.log")));
        ecf.EscECFProtocolo()->Ativar();
    }
    FalhaECF enviar100()
    {
        return falhaDe([&] {
            ecf.EscECFComando()->SetCMD(100);
            ecf.EscECFComando()->AddParamString("X");
            ecf.EnviaComando(QByteArray());
        });
    }

    QTemporaryDir tmp;
    testsupport::RelogioSemPausas relogio;
    Relogio instala{&relogio};
    std::atomic<int> execucoes{0};
    ecfteste::EmuladorEscECF emu;
    DonoECFTeste dono;
    EscECFTeste ecf;
};

TEST_F(LinkEmulador, CadaFalhaDaLinhaTerminaClaraEOComandoRodaUmaVez)
{
    const FalhaECF semResposta{QStringLiteral("EVOZaECFTimeOut"),
                               QStringLiteral("Impressora EscECF não está respondendo")};
    const FalhaECF nenhuma{};
    const struct {
        const char* caso;
        std::function<void()> preparar;
        bool roda;
        FalhaECF falha;
    } casos[] = {
        {"silence after the ACK", [&] { emu.falharComando(100, FalhaEscECF::silencioAposACK(50)); }, true, semResposta},
        {"busy for 3 polls", [&] { emu.falharComando(100, FalhaEscECF::ocupado(3)); }, true, nenhuma},
        {"busy before the ACK", [&] { emu.falharComando(100, FalhaEscECF::ocupadoAntesACK()); }, true, nenhuma},
        {"a reply of another SEQ first", [&] { emu.falharComando(100, FalhaEscECF::seqErrada()); }, true, nenhuma},
        {"bad control byte: synchronised again", [&] { emu.falharComando(100, FalhaEscECF::nak(15, 1)); }, true,
         nenhuma},
        {"the printer's error", [&] { emu.falharComando(100, FalhaEscECF::erro(5, 1)); }, false,
         FalhaECF{QStringLiteral("EVOZaECFSemResposta"),
                  QStringLiteral("Erro retornado pela Impressora: EscECF\r\n\r\nCategoria: 5-Erro em Cupom "
                                 "Fiscal\r\nMotivo: 1-Comando enviado não pode ser executado, pois existe um Cupom "
                                 "Fiscal aberto.")}},
        {"the reply cut short", [&] { emu.cortarApos(8); }, true, semResposta},
        {"garbage before the reply", [&] { emu.lixoAntes("\xF3\x99zz"); }, true, semResposta},
        {"bytes after the reply", [&] { emu.extraApos("\x01\x02\x03"); }, true, nenhuma},
    };
    for (const auto& k : casos) {
        const int antes = execucoes;
        k.preparar();
        const FalhaECF f = enviar100();
        EXPECT_EQ(f, k.falha) << k.caso;
        EXPECT_EQ(execucoes - antes, k.roda ? 1 : 0) << k.caso;
        if (f == nenhuma) {
            EXPECT_EQ(ecf.EscECFResposta()->Params(), QList<QByteArray>{QByteArray::number(execucoes)}) << k.caso;
        }
        // The next command runs as a new one and brings its own reply.
        EXPECT_EQ(enviar100(), nenhuma) << k.caso;
        EXPECT_EQ(ecf.EscECFResposta()->Params(), QList<QByteArray>{QByteArray::number(execucoes)}) << k.caso;
        EXPECT_FALSE(ecf.AguardandoResposta());
    }
    // The wrong sum of a reply.
    emu.trocarByte(12, 'Z');
    EXPECT_EQ(enviar100().mensagem.left(19), QStringLiteral("Erro CHK Resposta. ")) << ecf.RespostaComando().toHex(' ').constData();
    EXPECT_EQ(enviar100(), nenhuma);
    // Every command that ran, once: the sequence the printer kept is the driver's last.
    EXPECT_EQ(emu.numerosComandos().count(100), execucoes.load());
    EXPECT_EQ(quint8(emu.sequencia() + 1), ecf.EscECFComando()->SEQ());
}

}  // namespace tst_escecf_protocolo
