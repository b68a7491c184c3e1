/*
 * Builds the byte commands that a Bematech printer takes in ESC/POS mode and reads its state back.
 * The constructor fills the Cmd table with fixed sequences, while the Comando methods return bytes
 * that depend on their arguments and on the owner's settings. LerStatus and LerInfo exchange bytes
 * with the printer through the owner's TxRx. Storing and erasing a logo pass the key code check
 * first; printing one does not.
 */
#include "VOZaEscBematech.h"

#include "VOZaPosPrinter.h"

#include <algorithm>
#include <exception>

namespace {

// Hex text lets a command hold zero bytes, at which a plain C string would end; fromHex skips the
// spaces.
QByteArray H(const char* hex)
{
    return QByteArray::fromHex(hex);
}

}  // namespace

TVOZaEscBematech::TVOZaEscBematech(TVOZaPosPrinter* AOwner) : TVOZaPosPrinterClass(AOwner)
{
    fpModeloStr = QStringLiteral("EscBematech");
    Cmd.Beep = H("1B 28 41 04 00 01 02 01 00");
    Cmd.AlinhadoCentro = H("1B 61 01");
    Cmd.AlinhadoDireita = H("1B 61 02");
    Cmd.AlinhadoEsquerda = H("1B 61 00");
    Cmd.CorteParcial = H("1B 6D");
    Cmd.DesligaAlturaDupla = H("1B 64 00");
    Cmd.EspacoEntreLinhasPadrao = H("1B 32");
    Cmd.LigaAlturaDupla = H("1B 64 01");
    Cmd.LigaCondensado = H("1B 0F");
    Cmd.CorteTotal = H("1B 77");
    // A prefix only: ESC 3 takes one more byte, the line spacing, after it.
    Cmd.EspacoEntreLinhas = H("1B 33");
    Cmd.LigaExpandido = H("1B 57 01");
    Cmd.DesligaCondensado = H("1B 48");
    Cmd.DesligaExpandido = H("1B 57 00");
    Cmd.DesligaItalico = H("1B 35");
    Cmd.DesligaNegrito = H("1B 46");
    Cmd.DesligaSublinhado = H("1B 2D 00");
    Cmd.LigaItalico = H("1B 34");
    Cmd.LigaNegrito = H("1B 45");
    Cmd.LigaSublinhado = H("1B 2D 01");
    Cmd.PuloDeLinha = H("0A");
    Cmd.Zera = H("1B 40");
    // Joins two entries assigned above, so it must stay below them or it would pick up empty
    // texts.
    Cmd.FonteNormal = H("1B 21 00") + Cmd.DesligaCondensado + Cmd.DesligaItalico;
    Cmd.FonteA = Cmd.DesligaCondensado;
    Cmd.FonteB = Cmd.LigaCondensado;
    TagsNaoSuportadas = {QStringLiteral("<msi>"), QStringLiteral("<code128c>"), QStringLiteral("<mp>")};
}

// pc850 gives 1B 74 02. A page without a table gives empty bytes and no error, so the caller
// cannot count on a switch having happened.
QByteArray TVOZaEscBematech::ComandoPaginaCodigo(TVOZaPosPaginaCodigo APagCodigo)
{
    using PC = TVOZaPosPaginaCodigo;
    int n;
    switch (APagCodigo) {
    case PC::pc437:
        n = 3;
        break;
    case PC::pc850:
        n = 2;
        break;
    case PC::pc860:
        n = 4;
        break;
    case PC::pcUTF8:
        n = 8;
        break;
    default:  // no table of the printer for these
        return {};
    }
    return H("1B 74") + char(n);
}

QByteArray TVOZaEscBematech::ComandoGaveta(int NumGaveta)
{
    // One pulse time only: the longer of the two.
    const TVOZaConfigGaveta& g = PosPrinter()->ConfigGaveta;
    // TempoON 50 and TempoOFF 200 send the single byte 200 (C8).
    const char tempo = char(std::max(g.TempoON, g.TempoOFF));
    // Numbers below 2, zero included, take the first drawer's command; 2 and above take the
    // second's.
    return (NumGaveta < 2 ? H("1B 76") : H("1B 80")) + tempo;
}

QByteArray TVOZaEscBematech::ComandoInicializa()
{
    return H("1D F9 20 00") + TVOZaPosPrinterClass::ComandoInicializa();
}

void TVOZaEscBematech::VerificarKeyCodes() const
{
    const TVOZaConfigLogo& l = PosPrinter()->ConfigLogo;
    if (l.KeyCode1 != 1 || l.KeyCode2 != 0)
        throw EPosPrinterException(QStringLiteral("Bematech apenas aceitas KeyCode1=1, KeyCode2=0"));
}

QByteArray TVOZaEscBematech::ComandoCodBarras(const QByteArray& ATag, const QByteArray& ACodigo)
{
    return ComandoCodBarrasEscPos(ATag, ACodigo, true);
}

QByteArray TVOZaEscBematech::ComandoQrCode(const QByteArray& ACodigo)
{
    const TVOZaConfigQRCode& q = PosPrinter()->ConfigQRCode;
    const int n = int(ACodigo.size());
    // The length goes low byte first: 300 bytes of code give 2C 01. The module width is doubled,
    // so a setting of 4 is sent as 8.
    return H("1D 6B 51") + char(q.ErrorLevel()) + char(2 * q.LarguraModulo()) + H("00 01") + char(n & 0xFF) +
           char((n >> 8) & 0xFF) + ACodigo;
}

QByteArray TVOZaEscBematech::ComandoLogo()
{
    const TVOZaConfigLogo& l = PosPrinter()->ConfigLogo;
    int n = KeyCodeNumero(l.KeyCode1);
    if (l.KeyCode2 != 0) {
        bool ok = false;
        // Two key codes are read as the two characters of a decimal number: 49 and 50 ('1', '2')
        // give logo 12. A pair that is no number falls back to logo 1.
        n = QByteArray(1, char(l.KeyCode1)).append(char(l.KeyCode2)).toInt(&ok);
        if (!ok)
            n = 1;
    }
    return ComandoLogoFSp(n);
}

QByteArray TVOZaEscBematech::ComandoGravarLogoRasterStr(const QByteArray& RasterStr, int AWidth, int AHeight)
{
    // Checked before any bytes are built, so a refused key code raises and leaves the caller with
    // no command to send.
    VerificarKeyCodes();
    return ComandoGravarLogoColumnStr(RasterStr, AWidth, AHeight, PosPrinter()->ConfigLogo.KeyCode1);
}

QByteArray TVOZaEscBematech::ComandoApagarLogo()
{
    VerificarKeyCodes();
    return ComandoApagarLogoColumnStr(PosPrinter()->ConfigLogo.KeyCode1);
}

QByteArray TVOZaEscBematech::ComandoImprimirImagemRasterStr(const QByteArray& RasterStr, int AWidth, int AHeight)
{
    return ComandoImprimirImagemColumnStr(RasterStr, AWidth, AHeight);
}

void TVOZaEscBematech::LerStatus(TVOZaPosPrinterStatus& AStatus)
{
    using S = TVOZaPosTipoStatus;
    try {
        const QByteArray r = PosPrinter()->TxRx(H("1D F8 31"), 5, 500);
        if (r.size() < 2) {
            AStatus.Incluir(S::stErroLeitura);
            return;
        }
        const quint8 b1 = quint8(r[0]), b2 = quint8(r[1]);
        if (b1 & 0x04)
            AStatus.Incluir(S::stImprimindo);
        if (b1 & 0x08)
            AStatus.Incluir(S::stOffLine);
        if (b1 & 0x10)
            AStatus.Incluir(S::stImprimindo);
        if (b2 & 0x02)
            AStatus.Incluir(S::stPoucoPapel);
        if (b2 & 0x04)
            AStatus.Incluir(S::stSemPapel);
        // Drawer and cover are reported when their bit is clear, unlike the other bits. A second
        // byte of 90 therefore adds no status, while 00 adds both drawer open and cover open.
        if (!(b2 & 0x10))
            AStatus.Incluir(S::stGavetaAberta);
        if (b2 & 0x20)
            AStatus.Incluir(S::stSemPapel);
        if (b2 & 0x40)
            AStatus.Incluir(S::stErro);
        if (!(b2 & 0x80))
            AStatus.Incluir(S::stTampaAberta);
    } catch (const std::exception&) {
        // A failed exchange becomes a status here; LerInfo, by contrast, lets the error reach its
        // caller.
        AStatus.Incluir(S::stErroLeitura);
    }
}

QString TVOZaEscBematech::LerInfo()
{
    TVOZaPosPrinter& p = *PosPrinter();
    auto linha = [](const char* nome, const QByteArray& v) {
        return QString::fromLatin1(nome) + '=' + TVOZaPosPrinter::AnsiParaTexto(v) + "\r\n";
    };
    QString info = linha("Modelo", p.TxRx(H("1D F9 27 00"), 10, 500));
    info += linha("Serial", p.TxRx(H("1D F9 27 01"), 0, 500));
    info += linha("Firmware", p.TxRx(H("1D F9 27 03"), 3, 500));
    const QByteArray r = p.TxRx(H("1D F8 31"), 5, 500);
    if (r.size() >= 3)
        info += linha("Guilhotina", (quint8(r[2]) & 0x04) ? "0" : "1");
    return info;
}
