// The emulated Epson printer itself, where a fault of it would mislead every driver test: raw frames
// written on its pseudo-terminal and answered byte for byte, a bad sum refused with NAK, a frame sent
// again answered again without running twice, the driver's NAK answered with the reply once more,
// silence at another line speed, the scripted faults on the command they name, and the state file.
// The frames are written by hand from the protocol's table: STX, sequence, command and extension
// (escaped), each parameter after FS, ETX, the four hexadecimal digits of the byte sum.
#include "CaminhosTeste.h"
#include "EmuladorEpson.h"
#include "PontaECF.h"
#include "PortasCOMIsoladas.h"
#include "ProgramaEmulador.h"

#include <Bytes.h>

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using ecfteste::EmuladorEpson;
using ecfteste::FalhaEpson;
using ecfteste::PedidoEpson;
using ecfteste::RespostaEpson;

namespace {

// Where the body of the frame at the start of `r` ends (its first ETX not escaped), or -1.
qsizetype fimDoCorpo(const QByteArray& r)
{
    for (qsizetype i = 2; i < r.size(); ++i) {
        if (r.at(i) == '\x1B' && i + 1 < r.size())
            ++i;
        else if (r.at(i) == '\x03')
            return i;
    }
    return -1;
}

// A whole answer: one byte that is neither ACK nor STX (NAK, another byte), or a reply frame with its
// sum, after the ACK and any progress notice.
bool inteira(const QByteArray& lido)
{
    if (lido.size() == 1 && lido.at(0) != '\x06' && lido.at(0) != '\x02')
        return true;
    QByteArray r = lido;
    if (r.startsWith('\x06'))
        r.remove(0, 1);
    while (r.startsWith(QByteArray("\x02\x80\x03" "0085", 7)))
        r.remove(0, 7);
    const qsizetype fim = r.startsWith('\x02') ? fimDoCorpo(r) : -1;
    return fim > 0 && r.size() >= fim + 5;
}

// At the printer's speed unless told; an exchange reads until its answer is whole, or 1.5 s of
// silence (a case that expects silence waits that long).
struct Ponta : ecfteste::PontaECF {
    explicit Ponta(const QString& caminho, speed_t velocidade = B38400) : PontaECF(caminho, velocidade) {}
    QByteArray trocar(const QByteArray& quadro)
    {
        enviar(quadro);
        return lerAte(inteira, 1500);
    }
};

QByteArray b(std::initializer_list<int> bytes)
{
    QByteArray r;
    for (const int x : bytes)
        r.append(char(x));
    return r;
}

// A command frame: code and extension as two bytes each, escaped like the parameters.
QByteArray quadro(quint8 seq, const QByteArray& comando, const QByteArray& extensao = QByteArray(2, '\0'),
                  const QList<QByteArray>& params = {})
{
    QByteArray q = b({2, seq}) + EmuladorEpson::escapar(comando) + '\x1C' + EmuladorEpson::escapar(extensao);
    for (const QByteArray& p : params)
        q += '\x1C' + EmuladorEpson::escapar(p);
    q += '\x03';
    return q + EmuladorEpson::soma(q);
}

const QByteArray ACK(1, '\x06'), NAK(1, '\x15');

TEST(EmuladorEpson, QuadrosByteAByte)
{
    ecfteste::PortasCOMIsoladas portas;
    // The helper agrees with the hand-written frames, so the other cases may use it.
    EXPECT_BYTES(quadro(0x82, b({0x08, 0x02})), b({2, 0x82, 0x08, 0x1B, 0x02, 0x1C, 0, 0, 3}) + "00C8");
    EXPECT_BYTES(EmuladorEpson::soma(QByteArray(0x12345 / 0xFF, '\xFF') + QByteArray(1, char(0x12345 % 0xFF))), "2345");

    EmuladorEpson emu;
    Ponta p(emu.caminho());
    // 0001: the status words alone; ACK, then STX, the sequence, printer word, fiscal word C000, the
    // third field, return code 0000, ETX and the sum.
    EXPECT_BYTES(p.trocar(b({2, 0x81, 0x00, 0x01, 0x1C, 0, 0, 3}) + "00A3"),
                 ACK + b({2, 0x81, 0, 0, 0x1C, 0xC0, 0, 0x1C, 0, 0, 0x1C, 0, 0, 3}) + "019A");
    EXPECT_BYTES(p.ler(300), "");  // nothing more until the driver says something
    p.enviar(ACK);

    // A managerial report open: the fiscal word's low byte 02 goes escaped; the columns after the
    // empty field that opens the data.
    emu.abrirDocumento(2);
    const QByteArray corpo = b({2, 0x83, 0, 0, 0x1C, 0xC0, 0x1B, 0x02, 0x1C, 0, 0, 0x1C, 0, 0, 0x1C, 0x1C}) + "48" + b({3});
    EXPECT_BYTES(p.trocar(quadro(0x83, b({0x09, 0x05}))), ACK + corpo + EmuladorEpson::soma(corpo));
    EXPECT_EQ(emu.nomesComandos(), (QStringList{QStringLiteral("0001"), QStringLiteral("0905")}));
}

TEST(EmuladorEpson, ParametrosEDadosEscapadosEExtensaoPropria)
{
    ecfteste::PortasCOMIsoladas portas;
    EmuladorEpson emu;
    // A handler per code, and one for an extension of it that wins over the code alone.
    emu.tratarComando(QStringLiteral("0E1A"), [](const PedidoEpson& c, ecfteste::EstadoFiscalEmulado&) {
        RespostaEpson r;
        r.dados = c.params;
        r.dados.prepend("geral");
        return r;
    });
    emu.tratarComando(QStringLiteral("0E1A/0001"), [](const PedidoEpson&, ecfteste::EstadoFiscalEmulado&) {
        RespostaEpson r;
        r.dados = {"um"};
        return r;
    });
    Ponta p(emu.caminho());
    // 0E1A goes as 0E ESC 1A; a parameter holding FS as ESC FS; an empty parameter is a lone FS.
    const QByteArray q = b({2, 0x81, 0x0E, 0x1B, 0x1A, 0x1C, 0, 0, 0x1C, 'a', 0x1B, 0x1C, 'b', 0x1C, 0x1C, 0x1B, 0x02, 3});
    EXPECT_BYTES(quadro(0x81, b({0x0E, 0x1A}), b({0, 0}), {QByteArray("a\x1C" "b"), QByteArray(), QByteArray(1, '\x02')}),
                 q + EmuladorEpson::soma(q));
    const QByteArray r = p.trocar(q + EmuladorEpson::soma(q));
    const QByteArray corpo = b({2, 0x81, 0, 0, 0x1C, 0xC0, 0, 0x1C, 0, 0, 0x1C, 0, 0, 0x1C, 0x1C}) + "geral" +
                             b({0x1C, 'a', 0x1B, 0x1C, 'b', 0x1C, 0x1C, 0x1B, 0x02, 3});
    EXPECT_BYTES(r, ACK + corpo + EmuladorEpson::soma(corpo));
    p.enviar(ACK);
    EXPECT_BYTES(p.trocar(quadro(0x82, b({0x0E, 0x1A}), b({0, 1}))).mid(1, 2), b({2, 0x82}));
    ASSERT_EQ(emu.comandos().size(), 2);
    EXPECT_EQ(emu.comandos().at(0).params, (QList<QByteArray>{"a\x1C" "b", "", "\x02"}));
    EXPECT_EQ(emu.nomesComandos(), (QStringList{QStringLiteral("0E1A"), QStringLiteral("0E1A/0001")}));
    p.enviar(ACK);
    // The code alone given again takes its extensions too.
    emu.tratarComando(QStringLiteral("0E1A"), [](const PedidoEpson&, ecfteste::EstadoFiscalEmulado&) {
        return ecfteste::RecusaEpson(0x0E18);
    });
    EXPECT_BYTES(p.trocar(quadro(0x83, b({0x0E, 0x1A}), b({0, 1}))).split('\x1C').value(3).left(2), b({0x0E, 0x18}));
}

TEST(EmuladorEpson, QuadroRuimRecusadoComNAKENadaCorre)
{
    ecfteste::PortasCOMIsoladas portas;
    EmuladorEpson emu;
    Ponta p(emu.caminho());
    const QByteArray bom = b({2, 0x81, 0x05, 0x10, 0x1C, 0, 0, 3});  // 0510: summer time switched
    const struct {
        const char* caso;
        QByteArray quadro;
        QByteArray resposta;
    } casos[] = {
        {"soma errada", bom + "00B6", NAK},
        {"soma em minúsculas", b({2, 0x81, 0x09, 0x0A, 0x1C, 0, 0, 3}) + "00b5", NAK},
        {"sequência 80", b({2, 0x80, 0x05, 0x10, 0x1C, 0, 0, 3}) + "00B6", NAK},
        {"lixo antes do quadro ruim", "xyz" + bom + "0000", NAK},
        {"sem comando", b({2, 0x81, 0x05, 3}) + "008B",
         ACK + b({2, 0x81, 0, 0, 0x1C, 0xC0, 0, 0x1C, 0, 0, 0x1C, 0x1B, 0x02, 0x01, 3}) + "01B8"},
        {"comando que a impressora não tem", quadro(0x81, b({0x7F, 0x7F})),
         ACK + b({2, 0x81, 0, 0, 0x1C, 0xC0, 0, 0x1C, 0, 0, 0x1C, 0x1B, 0x02, 0x1B, 0x02, 3}) + "01D4"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_BYTES(p.trocar(c.quadro), c.resposta);
    }
    EXPECT_TRUE(emu.comandos().isEmpty());
    EXPECT_FALSE(emu.estado().outros.contains(QStringLiteral("Epson.HorarioVerao")));
    // The good one runs.
    EXPECT_BYTES(p.trocar(bom + EmuladorEpson::soma(bom)).left(1), ACK);
    EXPECT_EQ(emu.estado().outros.value(QStringLiteral("Epson.HorarioVerao")), QStringLiteral("1"));
}

TEST(EmuladorEpson, QuadroRepetidoRespondidoDeNovoSemCorrerDuasVezesENAKReenvia)
{
    ecfteste::PortasCOMIsoladas portas;
    EmuladorEpson emu;
    Ponta p(emu.caminho());
    const QByteArray alterna = quadro(0x85, b({0x05, 0x10}));
    // The reply is lost: the driver sends the same frame again and gets the reply, not a second toggle.
    emu.silenciar();
    EXPECT_BYTES(p.trocar(alterna), "");
    const QByteArray resposta = p.trocar(alterna);
    ASSERT_TRUE(resposta.startsWith(ACK + b({2, 0x85})));
    EXPECT_EQ(emu.comandos().size(), 1);
    EXPECT_EQ(emu.estado().outros.value(QStringLiteral("Epson.HorarioVerao")), QStringLiteral("1"));
    // The driver's NAK: the same reply again, without an ACK before it.
    EXPECT_BYTES(p.trocar(NAK), resposta.mid(1));
    p.enviar(ACK);
    EXPECT_BYTES(p.ler(300), "");
    EXPECT_BYTES(emu.confirmacoes(), NAK + ACK);
    // The same command in a new frame (the next sequence) runs again.
    EXPECT_TRUE(p.trocar(quadro(0x86, b({0x05, 0x10}))).startsWith(ACK + b({2, 0x86})));
    EXPECT_EQ(emu.estado().outros.value(QStringLiteral("Epson.HorarioVerao")), QStringLiteral("0"));
}

TEST(EmuladorEpson, CalaNoutraVelocidade)
{
    ecfteste::PortasCOMIsoladas portas;
    EmuladorEpson emu(9, QString(), 115200);
    const QByteArray status = quadro(0x81, b({0x00, 0x01}));
    {
        Ponta p(emu.caminho(), B38400);
        EXPECT_BYTES(p.trocar(status), "");
        EXPECT_EQ(emu.linha().baud, 38400);
    }
    Ponta p(emu.caminho(), B115200);
    EXPECT_TRUE(p.trocar(quadro(0x82, b({0x00, 0x01}))).startsWith(ACK + b({2, 0x82})));
    // Told to answer at any speed, it answers at the old one too.
    emu.velocidade(0);
    Ponta lenta(emu.caminho(), B9600);
    EXPECT_TRUE(lenta.trocar(quadro(0x83, b({0x00, 0x01}))).startsWith(ACK + b({2, 0x83})));
}

TEST(EmuladorEpson, FalhasRoteirizadasNoComandoEscolhido)
{
    ecfteste::PortasCOMIsoladas portas;
    EmuladorEpson emu;
    Ponta p(emu.caminho());
    const QByteArray alterna = quadro(0x90, b({0x05, 0x10}));
    const QByteArray certo = EmuladorEpson::quadroResposta(0x90, 0, 0xC000, 0, {});
    struct Caso {
        const char* caso;
        FalhaEpson falha;
        QByteArray primeiro;       // what the frame gets
        QByteArray confirmacao;    // what the driver then sends (empty: nothing)
        QByteArray depois;         // and what that gets
        bool corre;                // the command ran
    };
    const Caso casos[] = {
        {"silêncio", FalhaEpson::silencio(), "", "", "", false},
        {"NAK", FalhaEpson::nak(), NAK, "", "", false},
        {"outro byte em vez do ACK", FalhaEpson::ackInvalido(5), b({5}), "", "", false},
        {"código de retorno", FalhaEpson::codigo(0x0304), ACK + EmuladorEpson::quadroResposta(0x90, 0, 0xC000, 0x0304, {}),
         "", "", false},
        {"STX no lugar do ACK", FalhaEpson::semACK(), certo, "", "", true},
        {"quadro intermediário antes", FalhaEpson::intermediario(), ACK + b({2, 0x80, 3}) + "0085" + certo, "", "", true},
        {"soma errada, a certa após o NAK", FalhaEpson::checksumErrado(), ACK + certo.chopped(1) + "0", NAK,
         certo, true},
        {"outra sequência, a certa após o ACK", FalhaEpson::seqErrada(),
         ACK + EmuladorEpson::quadroResposta(0x8F, 0, 0xC000, 0, {}), ACK, certo, true},
    };
    ASSERT_FALSE(certo.endsWith('0'));  // the damaged twin ends in 0
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        emu.limparQuadros();
        const QString antes = emu.estado().outros.value(QStringLiteral("Epson.HorarioVerao"));
        // The fault waits for its command: another one passes untouched.
        emu.falharComando(QStringLiteral("0510"), c.falha);
        EXPECT_TRUE(p.trocar(quadro(0x8F, b({0x00, 0x01}))).startsWith(ACK + b({2, 0x8F})));
        p.enviar(ACK);
        EXPECT_BYTES(p.trocar(alterna), c.primeiro);
        if (!c.confirmacao.isEmpty()) {
            EXPECT_BYTES(p.trocar(c.confirmacao), c.depois);
        }
        p.enviar(ACK);
        EXPECT_EQ(emu.estado().outros.value(QStringLiteral("Epson.HorarioVerao")) != antes, c.corre);
        // A frame not answered is not the last one: sent again, it runs; any other is new anyway.
        EXPECT_TRUE(p.trocar(quadro(0x91, b({0x00, 0x01}))).startsWith(ACK + b({2, 0x91})));
        p.enviar(ACK);
    }
}

TEST(EmuladorEpson, FalhaPelaOcorrenciaEPelaExtensao)
{
    ecfteste::PortasCOMIsoladas portas;
    EmuladorEpson emu;
    emu.tratarComando(QStringLiteral("0902/0000"), [](const PedidoEpson&, ecfteste::EstadoFiscalEmulado&) { return RespostaEpson(); });
    Ponta p(emu.caminho());
    // The 2nd 0902/0001 from now, twice; 0902 of another extension does not count.
    emu.falharComando(QStringLiteral("0902/0001"), FalhaEpson::codigo(0x0701), 2, 2);
    auto retorno = [&p](quint8 seq, int extensao) {
        const QByteArray r = p.trocar(quadro(seq, b({0x09, 0x02}), b({0, extensao}), {"1"}));
        p.enviar(ACK);
        // ACK STX SEQ, two status words and the third field: the code after the fourth FS.
        return r.split('\x1C').value(3).left(2);
    };
    const QByteArray ok = b({0, 0}), codigo = b({7, 1});
    EXPECT_BYTES(retorno(0x81, 1), ok);
    EXPECT_BYTES(retorno(0x82, 0), ok);
    EXPECT_BYTES(retorno(0x83, 1), codigo);
    EXPECT_BYTES(retorno(0x84, 1), codigo);
    EXPECT_BYTES(retorno(0x85, 1), ok);
}

TEST(EmuladorEpson, EstadoNoArquivo)
{
    ecfteste::PortasCOMIsoladas portas;
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("epson.txt"));
    {
        ecfteste::EstadoFiscalEmulado e;
        e.COO = 120;
        e.CRZ = 7;
        e.CCF = 80;
        e.GNF = 30;
        e.estado = estVenda;
        e.outros.insert(QStringLiteral("Epson.CDC"), QStringLiteral("4"));
        e.outros.insert(QStringLiteral("Epson.UltimoCCD"), QStringLiteral("117"));
        e.outros.insert(QStringLiteral("Epson.Pagamento"), QStringLiteral("1"));
        e.gravar(arquivo);
    }
    {
        EmuladorEpson emu(9, arquivo);
        Ponta p(emu.caminho());
        // A receipt open, in its payment phase: the fiscal word's low bits 0001, and 0A0A's P10 "2".
        const QByteArray contadores = p.trocar(quadro(0x81, b({0x09, 0x07})));
        EXPECT_BYTES(contadores.mid(1, 7), b({2, 0x81, 0, 0, 0x1C, 0xC0, 0x01}));
        const QList<QByteArray> campos = contadores.mid(2, contadores.size() - 7).split('\x1C');
        ASSERT_EQ(campos.size(), 18);
        EXPECT_EQ(campos.mid(5), (QList<QByteArray>{"120", "7", "1", "30", "4", "0", "0", "80", "0", "0", "0", "0", "117"}));
        p.enviar(ACK);
        EXPECT_EQ(p.trocar(quadro(0x82, b({0x0A, 0x0A}))).mid(2).split('\x1C').value(15).left(1), "2");
        p.enviar(ACK);
        p.trocar(quadro(0x83, b({0x05, 0x10})));
        p.enviar(ACK);
    }
    // Started again on the file, it carries on.
    EmuladorEpson emu(9, arquivo);
    EXPECT_EQ(emu.estado().COO, 120);
    EXPECT_EQ(emu.contador("UltimoCCD"), 117);
    EXPECT_EQ(emu.documento(), 1);
    EXPECT_TRUE(emu.emPagamento());
    EXPECT_EQ(emu.estado().outros.value(QStringLiteral("Epson.HorarioVerao")), QStringLiteral("1"));
}

}  // namespace

namespace {

// A reply read back: the status words, the return code and the data fields (after the empty one
// that opens them), from the bytes after the ACK.
struct Lida {
    quint16 impressora = 0, fiscal = 0, retorno = 0xFFFF;
    QList<QByteArray> dados;
};

Lida ler(const QByteArray& bytes)
{
    Lida l;
    QByteArray q = bytes;
    // The acknowledgement and a progress notice are not the reply.
    if (q.startsWith(ACK))
        q.remove(0, 1);
    if (q.startsWith(b({2, 0x80, 3}) + "0085"))
        q.remove(0, 7);
    if (q.size() < 7 || q.at(0) != '\x02' || q.at(q.size() - 5) != '\x03' ||
        EmuladorEpson::soma(q.left(q.size() - 4)) != q.right(4))
        return l;
    QList<QByteArray> campos{QByteArray()};
    for (qsizetype i = 2; i < q.size() - 5; ++i) {
        const char c = q.at(i);
        if (c == '\x1B' && i + 1 < q.size() - 5)
            campos.last().append(q.at(++i));
        else if (c == '\x1C')
            campos << QByteArray();
        else
            campos.last().append(c);
    }
    auto palavra = [](const QByteArray& w) {
        return w.size() == 2 ? quint16((quint8(w.at(0)) << 8) | quint8(w.at(1))) : quint16(0xFFFF);
    };
    if (campos.size() < 4)
        return l;
    l.impressora = palavra(campos.at(0));
    l.fiscal = palavra(campos.at(1));
    l.retorno = palavra(campos.at(3));
    l.dados = campos.mid(5);
    return l;
}

// Commands sent one after another, each in a frame of the next sequence, its reply acknowledged.
class Conversa {
public:
    explicit Conversa(const QString& caminho) : m_ponta(caminho) {}
    QByteArray bruto(const char* comando, const QList<QByteArray>& params = {})
    {
        // "CCCC" or "CCCC/EEEE"
        const QByteArray c = QByteArray::fromHex(QByteArray(comando).left(4));
        const QByteArray e = qstrlen(comando) > 4 ? QByteArray::fromHex(QByteArray(comando).mid(5, 4)) : b({0, 0});
        m_seq = m_seq == 0xFF ? 0x81 : quint8(m_seq + 1);
        const QByteArray r = m_ponta.trocar(quadro(m_seq, c, e, params));
        m_ponta.enviar(ACK);
        return r;
    }
    Lida enviar(const char* comando, const QList<QByteArray>& params = {}) { return ler(bruto(comando, params)); }

private:
    Ponta m_ponta;
    quint8 m_seq = 0x81;
};

TEST(EmuladorEpson, TabelasEProgramacao)
{
    ecfteste::PortasCOMIsoladas portas;
    EmuladorEpson emu;
    {
        ecfteste::EstadoFiscalEmulado& e = emu.estado();
        e.aliquotas.insert(1, {plat::Decimal(18), false});
        e.aliquotas.insert(2, {plat::Decimal(5), true});
        e.totais.insert(QStringLiteral("T01"), plat::Decimal::deTexto(u"123.45"));
        e.formasPagamento.insert(1, {QStringLiteral("Dinheiro"), plat::Decimal::deTexto(u"50.00"), false});
        e.formasPagamento.insert(3, {QStringLiteral("Cartao"), plat::Decimal(), true});
        e.relatorios.insert(1, {QStringLiteral("Geral"), 7});
        e.naoFiscais.insert(1, {QStringLiteral("FUNDO DE TROCO"), plat::Decimal::deTexto(u"20.00"), 2});
    }
    Conversa c(emu.caminho());
    const struct {
        const char* comando;
        QList<QByteArray> params;
        quint16 retorno;
        QList<QByteArray> dados;
    } casos[] = {
        {"0542", {}, 0, {"T01", "1800", "12345", "S02", "500", "0"}},
        {"0540", {"1200"}, 0, {}},
        {"0540/0001", {"200"}, 0, {}},
        {"0540", {"12,00"}, 0x0910, {}},
        {"0542", {}, 0, {"T01", "1800", "12345", "S02", "500", "0", "T03", "1200", "0", "S04", "200", "0"}},
        {"0901/0000", {}, 0, {"2"}},
        {"050D", {"1"}, 0, {"Dinheiro", "N"}},
        {"050D", {"2"}, 0x090C, {}},
        {"050D", {"3"}, 0, {"Cartao", "S"}},
        {"0902", {"1"}, 0, {"Dinheiro", "5000"}},
        {"050C/0001", {"2", "Cheque"}, 0, {}},
        {"050C", {"2", "Outro"}, 0x050D, {}},
        {"050C", {"21", "Outro"}, 0x050E, {}},
        {"050C", {"4", "Uma descricao longa"}, 0x050F, {}},
        {"050D", {"2"}, 0, {"Cheque", "S"}},
        {"0901/0000", {}, 0, {"3"}},
        {"0901/0002", {}, 0, {"1"}},
        {"0902/0002", {"1"}, 0, {"Geral", "7"}},
        {"0570", {"Fechamento     "}, 0, {}},
        {"0570", {"FECHAMENTO"}, 0x0E1D, {}},
        {"0902/0002", {"2"}, 0, {"Fechamento", "0"}},
        {"0902/0002", {"3"}, 0x0E17, {}},
        {"0902/0001", {"1"}, 0, {"FUNDO DE TROCO", "2000", "2"}},
        {"0902/0001", {"2"}, 0, {}},
        {"0902/0001", {"21"}, 0x0701, {}},
        {"0572", {"SANGRIA"}, 0, {}},
        {"0572", {"sangria"}, 0x0E1C, {}},
        {"0902/0001", {"2"}, 0, {"SANGRIA", "0", "0"}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.comando + (" " + caso.params.value(0).toStdString()));
        const Lida l = c.enviar(caso.comando, caso.params);
        EXPECT_EQ(l.retorno, caso.retorno);
        EXPECT_EQ(l.dados, caso.dados);
    }
    // A rate is not programmed once the day's movement began.
    emu.estado().diaMovimento = QDate::currentDate();
    EXPECT_EQ(c.enviar("0540", {"700"}).retorno, 0x0802);
}

TEST(EmuladorEpson, ReducaoZNoRelogioDaImpressoraESeusDados)
{
    ecfteste::PortasCOMIsoladas portas;
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("epson.txt"));
    EmuladorEpson emu(9, arquivo);
    {
        ecfteste::EstadoFiscalEmulado& e = emu.estado();
        e.relogio = QDateTime(QDate(2026, 12, 20), QTime(10, 0));
        e.COO = 10;
        e.CRZ = 3;
        e.diaMovimento = QDate(2026, 12, 20);
        e.aliquotas.insert(1, {plat::Decimal(18), false});
        e.aliquotas.insert(2, {plat::Decimal(5), true});
        e.totais.insert(QStringLiteral("T01"), plat::Decimal(90));
        e.totais.insert(QStringLiteral("S02"), plat::Decimal(8));
        e.totais.insert(QStringLiteral("F1"), plat::Decimal(2));
        e.vendaBruta = plat::Decimal(105);
        e.descontos = plat::Decimal(5);
        e.grandeTotal = plat::Decimal(1000);
    }
    Conversa c(emu.caminho());
    EXPECT_EQ(c.enviar("0502").dados, (QList<QByteArray>{"20122026", "100000"}));
    // More than 300 s from the printer's clock: refused; a document open: refused.
    EXPECT_EQ(c.enviar("0801/0001", {"20122026", "101000"}).retorno, 0x0503);
    emu.abrirDocumento(1);
    EXPECT_EQ(c.enviar("0801", {"", ""}).retorno, 0x0102);
    emu.abrirDocumento(0);
    EXPECT_EQ(emu.estado().CRZ, 3);

    const QByteArray z = c.bruto("0801/0001", {"20122026", "100200"});
    EXPECT_TRUE(z.startsWith(ACK + b({2, 0x80, 3}) + "0085")) << "a long command sends the intermediate frame first";
    EXPECT_EQ(ler(z).retorno, 0);
    EXPECT_EQ(emu.estado().CRZ, 4);
    EXPECT_EQ(emu.estado().COO, 11);
    EXPECT_TRUE(emu.estado().totais.isEmpty());
    EXPECT_EQ(emu.estado().relogio, QDateTime(QDate(2026, 12, 20), QTime(10, 2)));

    const Lida icms = c.enviar("090D", {"4"});
    ASSERT_EQ(icms.dados.size(), 27);
    EXPECT_EQ(icms.dados.mid(0, 7), (QList<QByteArray>{"4", "11", "1", "10500", "200", "0", "0"}));
    EXPECT_EQ(icms.dados.at(13), "500");
    EXPECT_EQ(icms.dados.mid(22), (QList<QByteArray>{"20122026", "100200", "110500", "1800", "9000"}));
    EXPECT_EQ(c.enviar("090D/0001", {"4"}).dados.mid(25), (QList<QByteArray>{"500", "800"}));
    EXPECT_EQ(c.enviar("090D", {"5"}).retorno, 0x0914);
    const QList<QByteArray> datas = c.enviar("080A").dados;
    EXPECT_EQ(datas.mid(0, 4), (QList<QByteArray>{"00000000", "000000", "20122026", "100200"}));
    EXPECT_EQ(c.enviar("0906").dados.value(0), "110500");
    EXPECT_EQ(c.enviar("0908").dados, QList<QByteArray>{"2"});

    // The file keeps the reduction's data: another emulator answers 090D the same.
    EmuladorEpson outro(10, arquivo);
    Conversa c2(outro.caminho());
    EXPECT_EQ(c2.enviar("090D", {"4"}).dados, icms.dados);
}

TEST(EmuladorEpson, LeiturasEmBlocosPelaPorta)
{
    ecfteste::PortasCOMIsoladas portas;
    EmuladorEpson emu;
    emu.estado().COO = 41;
    for (int i = 1; i <= 6; ++i)
        emu.estado().aliquotas.insert(i, {plat::Decimal(i), false});
    Conversa c(emu.caminho());
    // The X reading through the port: 9 lines and one per rate, in blocks of 8.
    const Lida x1 = c.enviar("0802/0001");
    ASSERT_EQ(x1.dados.size(), 10);
    EXPECT_EQ(x1.dados.mid(0, 3), (QList<QByteArray>{"1", "S", "LEITURA X"}));
    EXPECT_EQ(x1.dados.at(4), "COO: 000042");
    const Lida x2 = c.enviar("0802/0003");
    EXPECT_EQ(x2.dados.mid(0, 2), (QList<QByteArray>{"1", "N"}));
    EXPECT_EQ(x2.dados.size(), 2 + 15 - 8);
    EXPECT_EQ(x2.dados.last(), "T06 6,00% 0,00");
    EXPECT_EQ(c.enviar("0802/0003").retorno, 0x080A);
    EXPECT_EQ(emu.estado().COO, 41) << "returned through the port, it prints nothing";

    // Printed: a document of its own.
    EXPECT_EQ(c.enviar("0802").retorno, 0);
    EXPECT_EQ(emu.estado().COO, 42);
    EXPECT_EQ(emu.estado().GNF, 1);

    // The fiscal memory by reductions, through the port: the lines, the last field "S" while more.
    for (int z = 1; z <= 9; ++z) {
        emu.estado().diaMovimento = QDate(2026, 12, z);
        EXPECT_EQ(c.enviar("0801", {"", ""}).retorno, 0);
    }
    const Lida m1 = c.enviar("0910/000A", {"2", "9", "", ""});
    ASSERT_EQ(m1.dados.size(), 9);
    EXPECT_EQ(m1.dados.mid(0, 3), (QList<QByteArray>{"LEITURA DA MEMORIA FISCAL", "CRZ: 2 A 9", "CRZ 0002 COO 000044 VB 0,00"}));
    EXPECT_EQ(m1.dados.last(), "S");
    const Lida m2 = c.enviar("0910/000E", {"2", "9", "", ""});
    EXPECT_EQ(m2.dados, (QList<QByteArray>{"CRZ 0008 COO 000050 VB 0,00", "CRZ 0009 COO 000051 VB 0,00", "N"}));
    EXPECT_EQ(c.enviar("0910/000A", {"5", "2", "", ""}).retorno, 0x0914);
    EXPECT_EQ(c.enviar("0910/000B", {"", "", "31122026", "01122026"}).retorno, 0x0915);
}

TEST(EmuladorEpson, ChequeECMC7)
{
    ecfteste::PortasCOMIsoladas portas;
    EmuladorEpson emu;
    Conversa c(emu.caminho());
    const QList<QByteArray> ee10{"01", "12345", "FULANO", "SAO PAULO", "", "", "20122026"};
    // Without a cheque printer the commands are refused.
    EXPECT_EQ(c.enviar("EE10", ee10).retorno, 0x0307);
    emu.identidade.cheque = true;
    emu.identidade.cmc7 = true;

    emu.inserirCheque();
    EXPECT_EQ(c.enviar("0001").impressora, 0x0060);
    EXPECT_EQ(c.enviar("EE18", {"01", "240", "150", "840", "205", "840", "247"}).retorno, 0);
    EXPECT_EQ(c.enviar("EE1A/0001", {"01", "840", "290", "500", "330", "14", "19", "37", "840", "476"}).retorno, 0);
    EXPECT_EQ(c.enviar("EE18", {"01", "240"}).retorno, 0x0204);
    // The print lasts two polls: printer bit 9, fiscal bits 5 and 6, then the slot is empty.
    EXPECT_EQ(c.enviar("EE10", ee10).retorno, 0);
    Lida l = c.enviar("0001");
    EXPECT_EQ(l.impressora, 0x0200);
    EXPECT_EQ(l.fiscal, 0xC060);
    l = c.enviar("0001");
    EXPECT_EQ(l.impressora, 0);
    EXPECT_EQ(l.fiscal, 0xC000);

    // A cheque never inserted: the print waits however long it is polled, until EE12 gives it up.
    emu.chequeNuncaInserido();
    EXPECT_EQ(c.enviar("EE10", ee10).retorno, 0);
    for (int i = 0; i < 4; ++i) {
        l = c.enviar("0001");
        EXPECT_EQ(l.impressora, 0x0200);
        EXPECT_EQ(l.fiscal, 0xC060);
    }
    EXPECT_EQ(c.enviar("EE12").retorno, 0);
    EXPECT_EQ(c.enviar("0001").impressora, 0);
    emu.chequeNuncaInserido(false);

    // CMC7: bits 9 and 10 while it reads, bit 4 when done; the line; the end.
    EXPECT_EQ(c.enviar("0724").retorno, 0x030B);
    EXPECT_EQ(c.enviar("0721", {"1", "N", "N"}).retorno, 0);
    EXPECT_EQ(c.enviar("0001").impressora, 0x0600);
    EXPECT_EQ(c.enviar("0001").impressora, 0x0010);
    EXPECT_EQ(c.enviar("0724").dados, QList<QByteArray>{emu.identidade.linhaCMC7});
    EXPECT_EQ(c.enviar("0722").retorno, 0);
    EXPECT_EQ(c.enviar("0001").impressora, 0);
}

TEST(EmuladorEpson, ProgramaNosDoisModosEpson)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("programa.estado"));
    const struct {
        const char* modo;
        QByteArray subModelo;
        const char* verao;  // after the mode's toggle
    } casos[] = {{"epson", "TM-T81 FBII", "1"}, {"epson-fbiii", "TM-T900F FBIII", "0"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modo);
        QProcess programa;
        QString caminho;
        ASSERT_TRUE(ecfteste::IniciarProgramaEmulador(programa, c.modo, arquivo, caminho));
        {
            Conversa conversa(caminho);
            EXPECT_EQ(conversa.enviar("0402").dados.value(3), c.subModelo);
            EXPECT_EQ(conversa.enviar("0510").retorno, 0);
        }
        ASSERT_TRUE(ecfteste::EncerrarProgramaEmulador(programa));
        // the second mode carries on from the first one's state
        ecfteste::EstadoFiscalEmulado e;
        e.carregar(arquivo);
        EXPECT_EQ(e.outros.value(QStringLiteral("Epson.HorarioVerao")), QLatin1String(c.verao));
    }
}

}  // namespace
