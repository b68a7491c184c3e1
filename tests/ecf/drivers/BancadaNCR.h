#pragma once
// The NCR driver on its emulated printer, for the driver's tests: the pseudo-terminal, the owner, the
// driver with a TimeOut of 1 second and no pause after a command, the retry questions recorded (and
// answered "no" unless told), and the program's clock running with the machine's but passing the
// pauses of a tenth of a second or more at once, each one recorded.
#include "DonoECFTeste.h"
#include "EmuladorNCR.h"
#include "FalhaECF.h"

#include <Bytes.h>
#include <VOZaDevice.h>
#include <VOZaECFNCR.h>

#include <Relogio.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace ncrteste {

inline QByteArray hex(const char* h)
{
    return QByteArray::fromHex(h);
}

// A packet as the protocol's table lays it out, with its parameters each ended by "\".
inline QByteArray pacote(quint8 seq, quint8 cmd, const QByteArray& bloco = {})
{
    QByteArray q;
    q += char(seq);
    q += char(cmd);
    q += char(bloco.size());
    q += bloco;
    unsigned s = 0;
    for (const char c : q)
        s += quint8(c);
    return '\x01' + q + char(s & 0xFF);
}

// The parameter block of a packet.
inline QByteArray bloco(const QByteArray& p)
{
    return p.mid(4, quint8(p.at(3)));
}

class RelogioNCR : public plat::IRelogio {
public:
    RelogioNCR() { m_decorrido.start(); }
    QDateTime agora() const override
    {
        std::lock_guard t(m_mutex);
        return m_inicio.addMSecs(m_decorrido.elapsed() + m_saltado);
    }
    void esperar(int ms) override
    {
        {
            std::lock_guard t(m_mutex);
            m_esperas.push_back(ms);
            if (ms >= 100)
                m_saltado += ms;
        }
        if (ms > 0 && ms < 100)
            QThread::msleep(ulong(ms));
    }
    int quantas(int ms) const
    {
        std::lock_guard t(m_mutex);
        return int(std::count(m_esperas.begin(), m_esperas.end(), ms));
    }

private:
    mutable std::mutex m_mutex;
    QDateTime m_inicio = QDateTime::currentDateTime();
    QElapsedTimer m_decorrido;
    qint64 m_saltado = 0;
    std::vector<int> m_esperas;
};

struct Pergunta {
    QString mensagem, situacao;
};

// A driver as its tests run it: a TimeOut of 1 second, no pause after a command, its log in
// `arquivoLog`, and the retry questions recorded in `perguntas`, answered "yes" while `retentar`
// counts down (the variables outlive the driver).
inline void PrepararDriver(TVOZaECFClass& ecf, const QString& arquivoLog, std::vector<Pergunta>& perguntas, int& retentar)
{
    ecf.SetTimeOut(1);
    ecf.SetIntervaloAposComando(0);
    ecf.SetArqLOG(arquivoLog);
    ecf.OnMsgRetentar = [&perguntas, &retentar](const QString& m, const QString& s, bool& r) {
        perguntas.push_back({m, s});
        r = retentar > 0;
        if (retentar > 0)
            --retentar;
    };
}

// A file's bytes; empty when it cannot be read.
inline QByteArray LerArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct BancadaNCR {
    explicit BancadaNCR(const QString& arquivoEstado = QString())
        : emu(12, arquivoEstado), dono(emu.porta()), ecf(&dono)
    {
        plat::DefinirRelogio(&relogio);
        dono.driver = &ecf;
        PrepararDriver(ecf, tmp.filePath(QStringLiteral("ecf.log")), perguntas, retentar);
    }
    ~BancadaNCR() { plat::DefinirRelogio(nullptr); }

    void ativar()
    {
        ecf.Ativar();
        emu.limparPacotes();
    }
    QByteArray log() const { return LerArquivo(tmp.filePath(QStringLiteral("ecf.log"))); }
    // The packets of these commands that came, in order.
    QList<QByteArray> pacotesDe(std::initializer_list<int> comandos) const
    {
        QList<QByteArray> r;
        for (const QByteArray& p : emu.pacotes())
            for (const int c : comandos)
                if (quint8(p.at(2)) == c)
                    r << p;
        return r;
    }
    QList<int> comandos() const
    {
        QList<int> r;
        for (const QByteArray& p : emu.pacotes())
            r << quint8(p.at(2));
        return r;
    }

    QTemporaryDir tmp;
    RelogioNCR relogio;
    ecfteste::EmuladorNCR emu;
    ecfteste::DonoECFTeste dono;
    TVOZaECFNCR ecf;
    std::vector<Pergunta> perguntas;
    int retentar = 0;
};

inline ecfteste::FalhaECF semResposta(const QString& texto)
{
    return {QStringLiteral("EVOZaECFSemResposta"), texto};
}
// A refusal or bad reply as the exchange reports it.
inline ecfteste::FalhaECF erroImpressora(const QString& texto)
{
    return semResposta(QStringLiteral("Erro retornado pela Impressora: NCR 7167/7197\n\n") + texto);
}

inline const QString& dica()
{
    static const QString d = QStringLiteral(
        "\r\n\r\nSe o problema persistir, verifique os cabos, ou\r\n"
        "experimente desligar a impressora durante 5 seg,\r\n"
        "liga-la novamente, e repetir a operação...");
    return d;
}

}  // namespace ncrteste
