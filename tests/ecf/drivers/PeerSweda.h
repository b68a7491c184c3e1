#pragma once
// The Sweda driver's tests on a scripted peer: a printer at the far end of a pseudo-terminal that
// answers each command a test scripted (the command's text between ESC "." and "}") with the replies
// given, in turn, the last one again and again; an unscripted command is recorded and not answered.
// The replies are literals of the tests. Also the driver with its fields reachable, and the fixture
// that puts them on one line with the program's clock (RelogioECF) installed.
#include "DonoECFTeste.h"
#include "EmuladorECF.h"
#include "FalhaECF.h"
#include "RelogioECF.h"
#include "RespondedorTeste.h"

#include <VOZaDevice.h>
#include <VOZaECFSweda.h>

#include <Relogio.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <mutex>
#include <vector>

namespace swedateste {

class PeerSweda : public ecfteste::EmuladorECF {
public:
    explicit PeerSweda(int numeroCOM = 13) : EmuladorECF(numeroCOM) { iniciar(); }
    ~PeerSweda() override { parar(); }

    void quando(const QByteArray& cmd, std::initializer_list<QByteArray> respostas)
    {
        std::lock_guard t(m_mutex);
        auto& fila = m_roteiro[cmd];
        fila.clear();
        fila.insert(fila.end(), respostas);
    }
    void quando(const QByteArray& cmd, const QByteArray& resposta) { quando(cmd, {resposta}); }
    void esquecer(const QByteArray& cmd)
    {
        std::lock_guard t(m_mutex);
        m_roteiro.erase(cmd);
    }
    // The commands that came, in order, with the moment of the program's clock they came at.
    std::vector<QByteArray> comandos() const
    {
        std::lock_guard t(m_mutex);
        return m_comandos;
    }
    // The same without the status readings and polls ("28", "23", "271") the waits send.
    std::vector<QByteArray> semLeituras() const
    {
        std::vector<QByteArray> r;
        for (const QByteArray& c : comandos())
            if (c != "28" && c != "23" && c != "271")
                r.push_back(c);
        return r;
    }
    QDateTime quando(const QByteArray& cmd) const
    {
        std::lock_guard t(m_mutex);
        for (size_t i = 0; i < m_comandos.size(); ++i)
            if (m_comandos[i] == cmd)
                return m_momentos[i];
        return {};
    }
    int vezes(const QByteArray& cmd) const
    {
        std::lock_guard t(m_mutex);
        return int(std::count(m_comandos.begin(), m_comandos.end(), cmd));
    }
    void limpar()
    {
        std::lock_guard t(m_mutex);
        m_comandos.clear();
        m_momentos.clear();
        m_pendente.clear();
    }

protected:
    void aoReceber(const QByteArray& bytes) override
    {
        std::lock_guard t(m_mutex);
        m_pendente += bytes;
        for (;;) {
            const qsizetype inicio = m_pendente.indexOf("\x1B.");
            const qsizetype fim = inicio < 0 ? -1 : m_pendente.indexOf('}', inicio);
            if (fim < 0)
                return;
            const QByteArray cmd = m_pendente.mid(inicio + 2, fim - inicio - 2);
            m_pendente.remove(0, fim + 1);
            m_comandos.push_back(cmd);
            m_momentos.push_back(plat::Agora());
            const auto it = m_roteiro.find(cmd);
            if (it == m_roteiro.end() || it->second.empty())
                continue;
            const QByteArray r = it->second.front();
            if (it->second.size() > 1)
                it->second.pop_front();
            if (!r.isEmpty())
                responder(r);
        }
    }

private:
    std::map<QByteArray, std::deque<QByteArray>> m_roteiro;
    std::vector<QByteArray> m_comandos;
    std::vector<QDateTime> m_momentos;
    QByteArray m_pendente;
};

// The driver with its generation set by hand and its fields reachable.
class SwedaTeste : public TVOZaECFSweda {
public:
    using TVOZaECFSweda::TVOZaECFSweda;
    using TVOZaECFSweda::fpComprovantesNaoFiscais;
    using TVOZaECFSweda::fpRelatoriosGerenciais;
    using TVOZaECFSweda::fsCMDVinculado;
    using TVOZaECFSweda::fsEmVinculado;
    using TVOZaECFSweda::fsNumCRO;
    using TVOZaECFSweda::fsNumECF;
    using TVOZaECFSweda::fsNumVersao;
    using TVOZaECFSweda::fsOldSeq;
    using TVOZaECFSweda::fsTotalPago;
    using TVOZaECFSweda::fsVinculado;
    using TVOZaECFSweda::Leitura;
    using TVOZaECFSweda::TrataResposta;
    // Detected as the printer of this letter and firmware would be, active on its line.
    void geracao(TVOZaECFSwedaVersao v, char letra, const QString& firmware = QStringLiteral("1.2"))
    {
        fsVersaoSweda = v;
        fsModeloSweda = letra;
        fsNumVersao = firmware;
        fpMFD = fpTermica = v == swdST;
        fsArredonda = v == swdA || (v == swdB && firmware == QLatin1String("1.0"));
        fpAtivo = true;
    }
    void mfd(bool m) { fpMFD = m; }
};

// A status reading "28" laid out as its table says, with the first "!" at position 45: the document
// letter at 7 (first generation) or 10, its name and code after it, the subtotal at 21-32, the amount
// still due at 97-108, the non-fiscal amount at 109-120, the X flag at 121 and the Z flag at 122.
inline QByteArray status28(char letra, const char* nome, const char* codigo = "00", const char* subtotal = "000000000000",
                           const char* restante = "000000000000", const char* naoFiscal = "000000000000", char x = ' ',
                           char z = ' ', bool primeiraGeracao = false)
{
    QByteArray r = ".+0000";
    if (primeiraGeracao)
        r += QByteArray(1, letra) + QByteArray(nome).leftJustified(8, ' ') + codigo + "000";
    else
        r += QByteArray("003") + letra + QByteArray(nome).leftJustified(8, ' ') + codigo;
    r += subtotal;                          // 21-32
    r += QByteArray(12, '0');               // 33-44
    r += "!2012261000 ";                    // 45: "!", date and time, summer time
    r += QByteArray(40, '0');               // 57-96
    r += restante;                          // 97-108
    r += naoFiscal;                         // 109-120
    r += QByteArray(1, x) + QByteArray(1, z);  // 121, 122
    return r + "}";
}

class FixtureSweda : public ::testing::Test {
protected:
    FixtureSweda() : dono(peer.porta()), ecf(&dono)
    {
        dono.driver = &ecf;
        // A pseudo-terminal has no DSR to raise: the line is taken as ready.
        dono.device()->LinhasModemAtivas = true;
        ecf.SetTimeOut(1);
        ecf.SetIntervaloAposComando(0);
        ecf.SetRetentar(false);
        ecf.SetArqLOG(tmp.filePath(QStringLiteral("ecf.log")));
        ecf.OnMsgPoucoPapel = [this](TVOZaECFClass*) { ++poucoPapel; };
        // Every command answered as accepted unless a test says otherwise; the state free.
        livre = status28('C', "");
        peer.quando("28", livre);
        peer.quando("23", ".-P000}");
        // The first generation polls its counters: positions 14-17 above 0, printing is over.
        peer.quando("271", ".+C0001000000001000}");
    }
    QByteArray log() const
    {
        QFile f(tmp.filePath(QStringLiteral("ecf.log")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Scripts each command to be accepted.
    void aceitar(std::initializer_list<QByteArray> cmds)
    {
        for (const QByteArray& c : cmds)
            peer.quando(c, ".+}");
    }

    QTemporaryDir tmp;
    testsupport::RespondedorTeste resp;
    PeerSweda peer;
    ecfteste::DonoECFTeste dono;
    SwedaTeste ecf;
    QByteArray livre;
    int poucoPapel = 0;
};

inline ecfteste::FalhaECF erroSweda(const QString& texto, const QString& modelo = QStringLiteral("Sweda"))
{
    return {QStringLiteral("EVOZaECFSemResposta"),
            QStringLiteral("Erro retornado pela Impressora: ") + modelo + QStringLiteral("\r\n\r\n") + texto};
}

const QString kVerifique = QStringLiteral(
    "\r\nVerifique:\r\n- A impressora está ligada ? \r\n- A tampa está aberta ?\r\n- Os cabos estão conectados ?");

}  // namespace swedateste
