#pragma once
// The ICash driver on its emulated printer, for the driver's tests: the pseudo-terminal, the owner,
// the driver with a TimeOut of 1 second (and the time-out its last reply was read under) and no pause
// after a command, the retry questions recorded (and answered "no" unless told), and the program's
// clock running with the machine's but passing the pauses of a tenth of a second or more at once (the
// acknowledgement's wait among them).
#include "DonoECFTeste.h"
#include "EmuladorICash.h"
#include "FalhaECF.h"

#include <Bytes.h>
#include <RelogioSemPausas.h>
#include <VOZaDevice.h>
#include <VOZaECFICash.h>

#include <Relogio.h>

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace icashteste {

inline QByteArray hex(const char* h)
{
    return QByteArray::fromHex(h);
}

// The driver, with the time-out the last reply was read under.
struct ICashTeste : TVOZaECFICash {
    using TVOZaECFICash::TVOZaECFICash;
    bool VerificaFimLeitura(QByteArray& Retorno, QDateTime& TempoLimite) override
    {
        tempoLido = TimeOut();
        return TVOZaECFICash::VerificaFimLeitura(Retorno, TempoLimite);
    }
    int tempoLido = 0;
};

struct Pergunta {
    QString mensagem, situacao;
};

struct BancadaICash {
    explicit BancadaICash(const QString& arquivoEstado = QString())
        : emu(14, arquivoEstado), dono(emu.porta()), ecf(&dono)
    {
        plat::DefinirRelogio(&relogio);
        dono.driver = &ecf;
        ecf.SetTimeOut(1);
        ecf.SetIntervaloAposComando(0);
        ecf.SetArqLOG(tmp.filePath(QStringLiteral("ecf.log")));
        ecf.OnMsgRetentar = [this](const QString& m, const QString& s, bool& r) {
            perguntas.push_back({m, s});
            r = retentar > 0;
            if (retentar > 0)
                --retentar;
        };
    }
    ~BancadaICash() { plat::DefinirRelogio(nullptr); }

    void ativar()
    {
        ecf.Ativar();
        // The version's reply acknowledged before the count starts.
        aguardar([this] { return emu.acksRecebidos() == 1; });
        emu.limparComandos();
    }
    // The emulator takes the driver's last ACK or NAK on its own thread: a moment to count it.
    static bool aguardar(const std::function<bool()>& feito)
    {
        QElapsedTimer t;
        t.start();
        while (!feito() && t.elapsed() < 2000)
            QThread::msleep(5);
        return feito();
    }
    QByteArray log() const
    {
        QFile f(tmp.filePath(QStringLiteral("ecf.log")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir tmp;
    testsupport::RelogioSemPausas relogio;
    ecfteste::EmuladorICash emu;
    ecfteste::DonoECFTeste dono;
    ICashTeste ecf;
    std::vector<Pergunta> perguntas;
    int retentar = 0;
};

inline ecfteste::FalhaECF semResposta(const QString& texto)
{
    return {QStringLiteral("EVOZaECFSemResposta"), texto};
}

inline const QString& dica()
{
    static const QString d = QStringLiteral(
        "\r\n\r\nSe o problema persistir, verifique os cabos, ou\r\n"
        "experimente desligar a impressora durante 5 seg,\r\n"
        "liga-la novamente, e repetir a operação...");
    return d;
}

}  // namespace icashteste
