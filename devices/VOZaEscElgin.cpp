/*
 * Starts from the Bematech command set and replaces the drawer, QR and status handling. Commands
 * are built from the owner's configuration, while the status goes through the owner's TxRx and is
 * added to the caller's set.
 */
#include "VOZaEscElgin.h"

#include "VOZaPosPrinter.h"

#include <algorithm>
#include <exception>

TVOZaEscElgin::TVOZaEscElgin(TVOZaPosPrinter* AOwner) : TVOZaEscBematech(AOwner)
{
    fpModeloStr = QStringLiteral("EscElgin");
}

QByteArray TVOZaEscElgin::ComandoGaveta(int)
{
    const TVOZaConfigGaveta& g = PosPrinter()->ConfigGaveta;
    // The command carries a single time byte, so the longer of the two configured times is sent.
    return QByteArray::fromHex("1B 76 6E") + char(std::max(g.TempoON, g.TempoOFF));
}

QByteArray TVOZaEscElgin::ComandoQrCode(const QByteArray& ACodigo)
{
    const TVOZaConfigQRCode& q = PosPrinter()->ConfigQRCode;
    // The error level indexes "LMQH" and must lie between 0 and 3. A NUL closes the data.
    return QByteArray::fromHex("1D 6F 00") + char(q.LarguraModulo()) + '\0' + char(q.Tipo()) +
           QByteArray::fromHex("1D 6B 0B") + "LMQH"[q.ErrorLevel()] + QByteArray::fromHex("41 2C") + ACodigo + '\0';
}

void TVOZaEscElgin::LerStatus(TVOZaPosPrinterStatus& AStatus)
{
    using S = TVOZaPosTipoStatus;
    try {
        const QByteArray r = PosPrinter()->TxRx(QByteArray::fromHex("05"), 1, 500);
        if (r.isEmpty()) {
            AStatus.Incluir(S::stErroLeitura);
            return;
        }
        const quint8 b = quint8(r[0]);
        // Bits 0 and 3 report a fault when clear, the others when set: a reply of 09 hex adds
        // nothing, 00 adds off-line and cover open.
        if (!(b & 0x01))
            AStatus.Incluir(S::stOffLine);
        if (b & 0x02)
            AStatus.Incluir(S::stSemPapel);
        if (b & 0x04)
            AStatus.Incluir(S::stGavetaAberta);
        if (!(b & 0x08))
            AStatus.Incluir(S::stTampaAberta);
        if (b & 0x10)
            AStatus.Incluir(S::stPoucoPapel);
    } catch (const std::exception&) {
        AStatus.Incluir(S::stErroLeitura);
    }
}
