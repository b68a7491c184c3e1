/*
 * Narrows the Epson command set: the constructor empties the page mode commands and lists their
 * tags as unsupported, and overrides replace the key code rule and the QR command. The inherited
 * logo methods reach the new rule through the virtual call.
 */
#include "VOZaEscZJiang.h"

#include "VOZaPosPrinter.h"

TVOZaEscZJiang::TVOZaEscZJiang(TVOZaPosPrinter* AOwner) : TVOZaEscPosEpson(AOwner)
{
    fpModeloStr = QStringLiteral("EscZJiang");
    Cmd.CorteTotal = Cmd.CorteParcial;
    Cmd.Beep = QByteArray::fromHex("1B 42 01 03");
    Cmd.LigaModoPagina.clear();
    Cmd.DesligaModoPagina.clear();
    Cmd.ImprimePagina.clear();
    TagsNaoSuportadas.append({
        QStringLiteral("<mp>"),
        QStringLiteral("</mp>"),
        QStringLiteral("</mp_imprimir>"),
        QStringLiteral("<mp_direcao>"),
        QStringLiteral("<mp_esquerda>"),
        QStringLiteral("<mp_topo>"),
        QStringLiteral("<mp_largura>"),
        QStringLiteral("<mp_altura>"),
        QStringLiteral("<mp_espaco>"),
        QStringLiteral("</mp_configurar>"),
    });
}

void TVOZaEscZJiang::VerificarKeyCodes()
{
    const TVOZaConfigLogo& l = PosPrinter()->ConfigLogo;
    if (l.KeyCode1 != 1 || l.KeyCode2 != 0)
        throw EPosPrinterException(ModeloStr() + QStringLiteral(" apenas aceitas KeyCode1=1, KeyCode2=0"));
}

QByteArray TVOZaEscZJiang::ComandoQrCode(const QByteArray& ACodigo)
{
    const TVOZaConfigQRCode& q = PosPrinter()->ConfigQRCode;
    const int n = int(ACodigo.size());
    // The error level picks a letter and must be 0 to 3, module width is capped at 8, and the
    // length counts the data alone: 300 bytes are sent as 2C 01.
    return QByteArray::fromHex("1B 5A 00") + "LMQH"[q.ErrorLevel()] + char(qMin(8, q.LarguraModulo())) +
           char(n & 0xFF) + char((n >> 8) & 0xFF) + ACodigo;
}
