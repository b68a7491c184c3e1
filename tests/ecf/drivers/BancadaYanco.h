#pragma once
// The Yanco driver on its emulated printer, for the driver's tests: the program folder (where the
// driver keeps "VOZaECFYanco.ini") in a temporary folder, the pseudo-terminal, the owner, the driver
// with a TimeOut of 1 second and no pause after a command, the retry questions recorded (answered
// "no" unless told), and the NCR tests' clock, which passes the pauses of a tenth of a second or
// more at once.
#include "BancadaNCR.h"
#include "EmuladorYanco.h"

#include <PastaPrograma.h>
#include <VOZaECFYanco.h>

namespace yancoteste {

// The test's own framing of a command or reply text: STX, the sequence, the text, ETX, the 16-bit
// sum high byte first.
inline QByteArray quadro(const char* seq, const QByteArray& texto)
{
    QByteArray t = "\x02" + QByteArray(seq) + texto + "\x03";
    unsigned s = 0;
    for (const char c : t)
        s += quint8(c);
    t += char((s >> 8) & 0xFF);
    t += char(s & 0xFF);
    return t;
}

struct Pasta {
    explicit Pasta(const QString& p) { plat::DefinirPastaPrograma(p); }
    ~Pasta() { plat::DefinirPastaPrograma(QString()); }
};

struct BancadaYanco {
    BancadaYanco() : pasta(tmp.path()), emu(13, tmp.filePath(QStringLiteral("yanco.estado"))), dono(emu.porta()), ecf(&dono)
    {
        plat::DefinirRelogio(&relogio);
        dono.driver = &ecf;
        // RTS/CTS on a pseudo-terminal, which carries no modem lines.
        dono.device()->LinhasModemAtivas = true;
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
    ~BancadaYanco() { plat::DefinirRelogio(nullptr); }

    void ativar()
    {
        ecf.Ativar();
        emu.limparQuadros();
    }
    QByteArray log() const
    {
        QFile f(tmp.filePath(QStringLiteral("ecf.log")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QByteArray ini() const
    {
        QFile f(tmp.filePath(QStringLiteral("VOZaECFYanco.ini")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir tmp;
    Pasta pasta;
    ncrteste::RelogioNCR relogio;
    ecfteste::EmuladorYanco emu;
    ecfteste::DonoECFTeste dono;
    TVOZaECFYanco ecf;
    std::vector<ncrteste::Pergunta> perguntas;
    int retentar = 0;
};

inline ecfteste::FalhaECF erroYanco(const QString& texto)
{
    return {QStringLiteral("EVOZaECFSemResposta"), QStringLiteral("Erro retornado pela Impressora: Yanco\n\n") + texto};
}

}  // namespace yancoteste
