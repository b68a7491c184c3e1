/*
 * Adapts the Epson command set to these printers by changing a few table entries in the
 * constructor and overriding the barcode, QR, logo and identification commands. The QR and logo
 * commands are rebuilt from the owner's configuration at each call.
 */
#include "VOZaEscDiebold.h"

#include "VOZaPosPrinter.h"

TVOZaEscDiebold::TVOZaEscDiebold(TVOZaPosPrinter* AOwner) : TVOZaEscPosEpson(AOwner)
{
    fpModeloStr = QStringLiteral("EscDiebold");
    Cmd.DesligaExpandido = QByteArray::fromHex("1B 21 00");
    TagsNaoSuportadas.append(QStringLiteral("<code128c>"));
}

QByteArray TVOZaEscDiebold::ComandoCodBarras(const QByteArray& ATag, const QByteArray& ACodigo)
{
    return ComandoCodBarrasEscPos(ATag, ACodigo, true);
}

QByteArray TVOZaEscDiebold::ComandoQrCode(const QByteArray& ACodigo)
{
    const TVOZaPosPrinter& p = *PosPrinter();
    const TVOZaConfigQRCode& q = p.ConfigQRCode;
    // The length counts the three bytes 31 50 30 as well as the data: 100 characters give 103,
    // sent as 67 00.
    const int n = int(ACodigo.size()) + 3;
    const char alinhamento = p.Alinhamento == TVOZaPosTipoAlinhamento::alEsquerda ? '0' : '1';
    return QByteArray::fromHex("1B 28 6B 03 00 31 42") + alinhamento + QByteArray::fromHex("1B 28 6B 03 00 31 43") +
           char(q.LarguraModulo()) + QByteArray::fromHex("1B 28 6B 03 00 31 45") + char('0' + q.ErrorLevel()) +
           QByteArray::fromHex("1B 28 6B") + char(n & 0xFF) + char((n >> 8) & 0xFF) + QByteArray::fromHex("31 50 30") +
           ACodigo + QByteArray::fromHex("1B 28 6B 03 00 31 51 30");
}

QByteArray TVOZaEscDiebold::ComandoLogo()
{
    const TVOZaConfigLogo& l = PosPrinter()->ConfigLogo;
    bool ok = false;
    // The two key codes are read as decimal digits: codes 48 and 53 form "05" and select logo 5,
    // "42" is cut to 9, and text that is no number selects 0.
    int n = QByteArray(1, char(l.KeyCode1)).append(char(l.KeyCode2)).toInt(&ok);
    if (!ok || n < 0)
        n = 0;
    return QByteArray::fromHex("1D 30 39") + char(qMin(n, 9));
}

QString TVOZaEscDiebold::LerInfo()
{
    return QStringLiteral("Fabricante=Diebold\r\n");
}
