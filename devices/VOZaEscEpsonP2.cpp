/*
 * Fills the command table and the list of unsupported tags once, in the constructor, and overrides
 * no command method. Everything else comes from the base class, so a change of behaviour here is a
 * change of table entries.
 */
#include "VOZaEscEpsonP2.h"

TVOZaEscEpsonP2::TVOZaEscEpsonP2(TVOZaPosPrinter* AOwner) : TVOZaPosPrinterClass(AOwner)
{
    auto H = [](const char* hex) { return QByteArray::fromHex(hex); };
    fpModeloStr = QStringLiteral("EscEpsonP2");
    Cmd.EspacoEntreLinhasPadrao = H("1B 32");
    Cmd.LigaCondensado = H("0F");
    Cmd.EspacoEntreLinhas = H("1B 30");
    Cmd.LigaExpandido = H("1B 57 31");
    Cmd.DesligaCondensado = H("12");
    Cmd.DesligaExpandido = H("1B 57 30");
    Cmd.DesligaItalico = H("1B 35");
    Cmd.DesligaNegrito = H("1B 48");
    Cmd.DesligaSublinhado = H("1B 2D 00");
    Cmd.LigaItalico = H("1B 34");
    // Bold is done with the double-strike pair, ESC G to start and ESC H to stop, so both entries
    // must change together.
    Cmd.LigaNegrito = H("1B 47");
    Cmd.LigaSublinhado = H("1B 2D 01");
    Cmd.PuloDeLinha = H("0A");
    // The reset would leave condensed print off, so 0F follows it at once to restore the normal
    // font.
    Cmd.Zera = H("1B 40 0F");
    // These three copy entries set above and must stay below them, or they would copy empty
    // commands. Font A is reached by switching condensed print off.
    Cmd.FonteNormal = Cmd.LigaCondensado;
    Cmd.FonteB = Cmd.LigaCondensado;
    Cmd.FonteA = Cmd.DesligaCondensado;
    // The barcode blocks first, then the commands the printers lack.
    TagsNaoSuportadas = {
        QStringLiteral("<ean8>"),
        QStringLiteral("<ean13>"),
        QStringLiteral("<std>"),
        QStringLiteral("<inter>"),
        QStringLiteral("<code11>"),
        QStringLiteral("<code39>"),
        QStringLiteral("<code93>"),
        QStringLiteral("<code128>"),
        QStringLiteral("<upca>"),
        QStringLiteral("<upce>"),
        QStringLiteral("<codabar>"),
        QStringLiteral("<msi>"),
        QStringLiteral("<code128a>"),
        QStringLiteral("<code128b>"),
        QStringLiteral("<code128c>"),
        QStringLiteral("<qrcode>"),
        QStringLiteral("<ad>"),
        QStringLiteral("<ae>"),
        QStringLiteral("<ce>"),
        QStringLiteral("<in>"),
        QStringLiteral("</in>"),
        QStringLiteral("</corte_parcial>"),
        QStringLiteral("</corte_total>"),
        QStringLiteral("<logo_imprimir>"),
        QStringLiteral("</abre_gaveta>"),
        QStringLiteral("<abre_gaveta>"),
        QStringLiteral("</beep>"),
        QStringLiteral("<mp>"),
    };
}
