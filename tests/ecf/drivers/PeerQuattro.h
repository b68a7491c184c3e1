#pragma once
// The Quattro driver's tests on a scripted peer: the Sweda tests' peer serves, the frame being the
// same ESC "." text "}" (each command a test scripted answered with the replies given, in turn;
// an unscripted command recorded and not answered). The driver with its fields reachable, and the
// fixture that puts them on one line; each exchange's time-out is kept (DriverComTempos).
#include "PeerSweda.h"

#include <DriverComTempos.h>
#include <VOZaECFQuattro.h>

namespace quattroteste {

using PeerQuattro = swedateste::PeerSweda;

class QuattroTeste : public ecfteste::DriverComTempos<TVOZaECFQuattro> {
public:
    using ecfteste::DriverComTempos<TVOZaECFQuattro>::DriverComTempos;
    using TVOZaECFQuattro::fsArredonda;
    using TVOZaECFQuattro::fsFechando;
    using TVOZaECFQuattro::fsOldSeq;
    using TVOZaECFQuattro::TrataResposta;
    using TVOZaECFQuattro::LeituraSerial;
    void ativo() { fpAtivo = true; }
};

// A status register "28": the last item (3-6), "!" at 7, 20/12/26 10:05, the day letter at 18, the
// subtotal at 19-30, summer time at 54, what is still to pay at 100-111, the X flag at 124.
inline QByteArray status28(char dia = 'N', const char* subtotal = "000000000000", const char* restante = "000000000000",
                           char x = 'S', char verao = 'N', const char* item = "0000")
{
    QByteArray r = QByteArray(".+") + item + "!" + "2012261005" + dia + subtotal;
    r = r.leftJustified(123, '0');
    r[53] = verao;
    r.replace(99, 12, restante);
    return r + x + "000000}";
}

// The driver on its owner's line: TimeOut 1 s, no pause after a command, no retry questions, the
// log in `log`.
inline void PrepararQuattro(ecfteste::DonoECFTeste& dono, TVOZaECFQuattro& ecf, const QString& log)
{
    dono.driver = &ecf;
    // A pseudo-terminal has no DSR to raise: the line is taken as ready.
    dono.device()->LinhasModemAtivas = true;
    ecf.SetTimeOut(1);
    ecf.SetIntervaloAposComando(0);
    ecf.SetRetentar(false);
    ecf.SetArqLOG(log);
}

class FixtureQuattro : public ::testing::Test {
protected:
    FixtureQuattro() : peer(14), dono(peer.porta()), ecf(&dono)
    {
        PrepararQuattro(dono, ecf, tmp.filePath(QStringLiteral("ecf.log")));
        ecf.OnMsgPoucoPapel = [this](TVOZaECFClass*) { ++poucoPapel; };
        peer.quando("28", status28());
        peer.quando("23", ".+0000}");
        peer.quando("5605", ".+05N}");
        peer.quando("5606", ".+06NNN}");
        peer.quando("5608", ".+08NN}");
        peer.quando("5610", ".+10S}");
        ecf.ativo();
    }
    QByteArray log() const
    {
        QFile f(tmp.filePath(QStringLiteral("ecf.log")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void aceitar(std::initializer_list<QByteArray> cmds)
    {
        for (const QByteArray& c : cmds)
            peer.quando(c, ".+0001}");
    }
    // What was sent, the readings and polls left out.
    std::vector<QByteArray> enviados() const
    {
        std::vector<QByteArray> r;
        for (const QByteArray& c : peer.comandos())
            if (c != "28" && c != "23" && !c.startsWith("56"))
                r.push_back(c);
        return r;
    }

    QTemporaryDir tmp;
    testsupport::RespondedorTeste resp;
    PeerQuattro peer;
    ecfteste::DonoECFTeste dono;
    QuattroTeste ecf;
    int poucoPapel = 0;
};

inline ecfteste::FalhaECF erroQuattro(const QString& texto)
{
    return {QStringLiteral("EVOZaECFSemResposta"), QStringLiteral("Erro retornado pela Impressora: Quattro\r\n\r\n") + texto};
}

}  // namespace quattroteste
