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

// The test's own framing: a text followed by its 16-bit byte sum, high byte first; a command or
// reply as STX, the sequence, the text, ETX and that sum.
inline QByteArray comSoma(QByteArray t)
{
    unsigned s = 0;
    for (const char c : t)
        s += quint8(c);
    t += char((s >> 8) & 0xFF);
    t += char(s & 0xFF);
    return t;
}
inline QByteArray quadro(const char* seq, const QByteArray& texto)
{
    return comSoma("\x02" + QByteArray(seq) + texto + "\x03");
}

struct Pasta {
    explicit Pasta(const QString& p) { plat::DefinirPastaPrograma(p); }
    ~Pasta() { plat::DefinirPastaPrograma(QString()); }
};

// `Driver`: the Yanco driver or a test's subclass of it.
template <class Driver = TVOZaECFYanco>
struct BancadaYancoDe {
    BancadaYancoDe() : pasta(tmp.path()), emu(13, tmp.filePath(QStringLiteral("yanco.estado"))), dono(emu.porta()), ecf(&dono)
    {
        plat::DefinirRelogio(&relogio);
        dono.driver = &ecf;
        // RTS/CTS on a pseudo-terminal, which carries no modem lines.
        dono.device()->LinhasModemAtivas = true;
        ncrteste::PrepararDriver(ecf, tmp.filePath(QStringLiteral("ecf.log")), perguntas, retentar);
    }
    ~BancadaYancoDe() { plat::DefinirRelogio(nullptr); }

    void ativar()
    {
        ecf.Ativar();
        emu.limparQuadros();
    }
    QByteArray log() const { return ncrteste::LerArquivo(tmp.filePath(QStringLiteral("ecf.log"))); }
    QByteArray ini() const { return ncrteste::LerArquivo(tmp.filePath(QStringLiteral("VOZaECFYanco.ini"))); }

    QTemporaryDir tmp;
    Pasta pasta;
    ncrteste::RelogioNCR relogio;
    ecfteste::EmuladorYanco emu;
    ecfteste::DonoECFTeste dono;
    Driver ecf;
    std::vector<ncrteste::Pergunta> perguntas;
    int retentar = 0;
};
using BancadaYanco = BancadaYancoDe<>;

inline ecfteste::FalhaECF erroYanco(const QString& texto)
{
    return {QStringLiteral("EVOZaECFSemResposta"), QStringLiteral("Erro retornado pela Impressora: Yanco\n\n") + texto};
}

}  // namespace yancoteste
