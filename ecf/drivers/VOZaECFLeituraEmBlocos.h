#pragma once
// A reading the printer hands out over the line block by block, as the Sweda and Quattro printers
// do: the command's reply is the first ".+" block, each "++" asks for the next, a block holding
// ".]}" ends the transfer and "41" ends it early. Header only: the two drivers live in different
// libraries.
#include <VOZaECFClass.h>
#include <VOZaErros.h>

#include <QByteArray>
#include <QScopeGuard>
#include <QStringList>

#include <exception>
#include <functional>

namespace ecfblocos {

// The text the blocks make, cut into lines: ".]}" removed, one line per "}", each block's ".+" and
// its four characters dropped; text outside a block is a line of its own, and a rest without its
// "}" is the last line, whole.
inline QStringList LinhasDaLeitura(const QByteArray& Buffer)
{
    QByteArray b = Buffer;
    b.replace(".]}", "");
    QStringList linhas;
    qsizetype i = 0;
    while (i < b.size()) {
        qsizetype e = b.indexOf('}', i);
        if (e < 0)
            e = b.size();
        const qsizetype s = b.indexOf(".+", i);
        QByteArray linha;
        if (s < 0 || s > e)
            linha = b.mid(i, e - i);
        else
            linha = b.mid(s + 6, qMax<qsizetype>(0, e - (s + 6)));
        linhas << QString::fromLatin1(linha);
        i = e + 1;
    }
    return linhas;
}

// One exchange of the driver: the command with at least lTimeOut seconds (0: the current
// time-out), its reply.
using Envia = std::function<QByteArray(const QByteArray& Comando, int lTimeOut)>;

// The whole transfer into Linhas. No retry questions and the waiting message after 10 s while it
// runs; both settings are put back however it ends. A first command that fails is ended with "41"
// and raised again. A block that fails ends the transfer with "41" and raises EVOZaECFErro
// "Leitura serial interrompida: " + the failure: a reading cut short must not pass for a complete
// one, and Linhas keeps the lines read so far.
inline void LeituraEmBlocos(TVOZaECFClass& ecf, const QByteArray& Comando, QStringList& Linhas, const Envia& envia)
{
    Linhas.clear();
    const bool retentar = ecf.Retentar();
    const int tempoMsg = ecf.TempoInicioMsg();
    ecf.SetRetentar(false);
    ecf.SetTempoInicioMsg(10);
    const auto volta = qScopeGuard([&ecf, retentar, tempoMsg] {
        ecf.SetRetentar(retentar);
        ecf.SetTempoInicioMsg(tempoMsg);
    });
    const auto encerra = [&envia] {
        try {
            envia("41", 0);
        } catch (const std::exception&) {
        }
    };
    // One buffer for the whole reading, grown in place: a long reading stays linear.
    QByteArray buffer;
    QString interrompida;
    try {
        buffer += envia(Comando, 10);
        while (!buffer.contains(".]}")) {
            try {
                buffer += envia("++", 10);
            } catch (const std::exception& e) {
                interrompida = QString::fromUtf8(e.what());
                break;
            }
        }
    } catch (...) {
        encerra();
        throw;
    }
    Linhas = LinhasDaLeitura(buffer);
    if (!interrompida.isEmpty()) {
        encerra();
        throw EVOZaECFErro(QStringLiteral("Leitura serial interrompida: ") + interrompida);
    }
}

}  // namespace ecfblocos
