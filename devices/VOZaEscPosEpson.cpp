/*
 * Builds ESC/POS byte sequences from a fixed command table and from the owner's current font state
 * and configuration. Most command methods only return bytes and send nothing; LerStatus and
 * LerInfo talk to the printer through the owner's TxRx. Logo and image commands share one switch,
 * KeyCode2: zero leads to the older commands, anything else to the graphics commands wrapped by
 * ComandoGraficos. Derived classes run their constructors after this one and alter the table it
 * filled, so entries set here are their defaults.
 */
#include "VOZaEscPosEpson.h"

#include "VOZaPosPrinter.h"

#include <exception>

namespace {

QByteArray H(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// Two bytes, least significant first; the region is limited to what the command can carry.
QByteArray LE2(int v)
{
    // Values outside the range are clamped rather than wrapped: -5 becomes 0 and 70000 becomes
    // 65535, while 576 is sent as 40 02.
    const int n = qBound(0, v, 0xFFFF);
    return QByteArray(1, char(n & 0xFF)) + char((n >> 8) & 0xFF);
}

// Four bytes, least significant first, for data lengths that LE2 would clamp: 70000 is sent as 70
// 11 01 00.
QByteArray LE4(qint64 v)
{
    QByteArray r;
    for (int i = 0; i < 4; ++i)
        r += char((v >> (8 * i)) & 0xFF);
    return r;
}

}  // namespace

TVOZaEscPosEpson::TVOZaEscPosEpson(TVOZaPosPrinter* AOwner) : TVOZaPosPrinterClass(AOwner)
{
    fpModeloStr = QStringLiteral("EscPosEpson");
    Cmd.Beep = H("1B 28 41 05 00 61 64 01 32 32");
    Cmd.AlinhadoCentro = H("1B 61 01");
    Cmd.AlinhadoDireita = H("1B 61 02");
    Cmd.AlinhadoEsquerda = H("1B 61 00");
    Cmd.CorteParcial = H("1D 56 01");
    Cmd.DesligaAlturaDupla = H("1D 21 00");
    Cmd.DesligaInvertido = H("1D 42 00");
    Cmd.DesligaModoPagina = H("1B 53");
    Cmd.EspacoEntreLinhasPadrao = H("1B 32");
    Cmd.ImprimePagina = H("1B 0C");
    Cmd.LigaAlturaDupla = H("1D 21 01");
    Cmd.LigaInvertido = H("1D 42 01");
    Cmd.FonteNormal = H("1B 21 00");
    Cmd.LigaCondensado = H("0F");
    Cmd.CorteTotal = H("1D 56 00");
    Cmd.EspacoEntreLinhas = H("1B 33");
    Cmd.LigaExpandido = H("1D 21 10");
    Cmd.DesligaCondensado = H("12");
    // GS ! holds height and width in one byte, so this is the same command as DesligaAlturaDupla
    // and either one clears both.
    Cmd.DesligaExpandido = H("1D 21 00");
    Cmd.DesligaItalico = H("1B 35");
    Cmd.DesligaNegrito = H("1B 45 00");
    Cmd.DesligaSublinhado = H("1B 2D 00");
    Cmd.FonteA = H("1B 4D 00");
    Cmd.FonteB = H("1B 4D 01");
    Cmd.LigaItalico = H("1B 34");
    Cmd.LigaModoPagina = H("1B 4C");
    Cmd.LigaNegrito = H("1B 45 01");
    Cmd.LigaSublinhado = H("1B 2D 01");
    Cmd.PuloDeLinha = H("0A");
    Cmd.Zera = H("1B 40");
    TagsNaoSuportadas = {QStringLiteral("<msi>")};
}

// Returns ESC t with the printer's own table number, which is not the code page number: pc850
// gives 1B 74 02. An empty result means there is nothing to send.
QByteArray TVOZaEscPosEpson::ComandoPaginaCodigo(TVOZaPosPaginaCodigo APagCodigo)
{
    using PC = TVOZaPosPaginaCodigo;
    int n;
    switch (APagCodigo) {
    case PC::pc437:
        n = 0;
        break;
    case PC::pc850:
        n = 2;
        break;
    case PC::pc852:
        n = 18;
        break;
    case PC::pc860:
        n = 3;
        break;
    case PC::pc1252:
        n = 16;
        break;
    default:  // no table of the printer for these
        return {};
    }
    return H("1B 74") + char(n);
}

QByteArray TVOZaEscPosEpson::ComandoGaveta(int NumGaveta)
{
    const TVOZaConfigGaveta& g = PosPrinter()->ConfigGaveta;
    // Only two outputs can be addressed: drawer numbers below 2, zero included, use the first and
    // all others the second. Each time travels as one byte.
    return H("1B 70") + char(NumGaveta < 2 ? 0 : 1) + char(g.TempoON) + char(g.TempoOFF);
}

TVOZaPosFonte TVOZaEscPosEpson::FonteCom(TVOZaPosTipoFonte TipoFonte, bool Ligar) const
{
    // Works on a copy, so building a command leaves the printer's recorded font state as it was.
    TVOZaPosFonte f = PosPrinter()->FonteStatus;
    if (Ligar)
        f.Incluir(TipoFonte);
    else
        f.Excluir(TipoFonte);
    return f;
}

QByteArray TVOZaEscPosEpson::ComandoModoImpressao(TVOZaPosFonte AFonte, bool ComItalico)
{
    using F = TVOZaPosTipoFonte;
    // Each attribute owns one bit and a clear bit switches its attribute off: bold with expanded
    // gives 08 + 20 = 28 hex, sent as 1B 21 28.
    unsigned n = 0;
    if (AFonte.Contem(F::ftCondensado))
        n |= 0x01;
    if (AFonte.Contem(F::ftNegrito))
        n |= 0x08;
    if (AFonte.Contem(F::ftAlturaDupla))
        n |= 0x10;
    if (AFonte.Contem(F::ftExpandido))
        n |= 0x20;
    if (ComItalico && AFonte.Contem(F::ftItalico))
        n |= 0x40;
    if (AFonte.Contem(F::ftSublinhado))
        n |= 0x80;
    return H("1B 21") + char(n);
}

QByteArray TVOZaEscPosEpson::ComandoFonte(TVOZaPosTipoFonte TipoFonte, bool Ligar)
{
    using F = TVOZaPosTipoFonte;
    switch (TipoFonte) {
    case F::ftCondensado:
    case F::ftExpandido:
    case F::ftNegrito:
    case F::ftSublinhado:
    case F::ftAlturaDupla: {
        // ESC ! replaces all its attributes at once, so the byte must come from the full state and
        // not from TipoFonte alone. With bold and underline on, switching bold off sends 1B 21 80,
        // which keeps the underline.
        const TVOZaPosFonte f = FonteCom(TipoFonte, Ligar);
        QByteArray r = ComandoModoImpressao(f, false);
        // Inverted and italic printing have commands of their own; repeating them keeps every
        // active attribute in the one answer.
        if (f.Contem(F::ftInvertido))
            r += Cmd.LigaInvertido;
        if (f.Contem(F::ftItalico))
            r += Cmd.LigaItalico;
        return r;
    }
    // Fonts outside the ESC ! byte, such as inverted and italic, are left to the base class.
    default:
        return TVOZaPosPrinterClass::ComandoFonte(TipoFonte, Ligar);
    }
}

QByteArray TVOZaEscPosEpson::ComandoConfiguraModoPagina()
{
    using D = TVOZaPosDirecao;
    const TVOZaConfigModoPagina& c = PosPrinter()->ConfigModoPagina;
    // The direction number follows the printer's numbering, which runs counterclockwise from left
    // to right: 0, then 1 upwards, 2 right to left and 3 downwards.
    char n = 0;
    switch (c.Direcao) {
    case D::dirEsquerdaParaDireita:
        n = 0;
        break;
    case D::dirTopoParaBaixo:
        n = 3;
        break;
    case D::dirDireitaParaEsquerda:
        n = 2;
        break;
    case D::dirBaixoParaTopo:
        n = 1;
        break;
    }
    // Direction and line spacing go first, then ESC W with the print area as left, top, width and
    // height, two bytes each. LE2 turns negative settings into 0.
    return H("1B 54") + n + ComandoEspacoEntreLinhas(c.EspacoEntreLinhas) + H("1B 57") + LE2(c.Esquerda) +
           LE2(c.Topo) + LE2(c.Largura) + LE2(c.Altura);
}

// Both key codes must be printable ASCII. The method is virtual so that a printer with other
// limits can replace the rule used by the logo commands.
void TVOZaEscPosEpson::VerificarKeyCodes()
{
    const TVOZaConfigLogo& l = PosPrinter()->ConfigLogo;
    const QString faixa = QStringLiteral(" deve estar entre 32 a 126");
    if (l.KeyCode1 < 32 || l.KeyCode1 > 126)
        throw EPosPrinterException(QStringLiteral("KeyCode1") + faixa);
    if (l.KeyCode2 < 32 || l.KeyCode2 > 126)
        throw EPosPrinterException(QStringLiteral("KeyCode2") + faixa);
}

QByteArray TVOZaEscPosEpson::ComandoCodBarras(const QByteArray& ATag, const QByteArray& ACodigo)
{
    return ComandoCodBarrasEscPos(ATag, ACodigo, false);
}

QByteArray TVOZaEscPosEpson::ComandoQrCode(const QByteArray& ACodigo)
{
    const TVOZaConfigQRCode& q = PosPrinter()->ConfigQRCode;
    // Four settings and actions in a fixed order: model, module width and error level first, then
    // the data is stored, and the last command prints what was stored. The stored length includes
    // the three bytes 31 50 30, so 100 characters announce 103.
    return H("1D 28 6B 04 00 31 41") + char('0' + q.Tipo()) + '\0' + H("1D 28 6B 03 00 31 43") +
           char(q.LarguraModulo()) + H("1D 28 6B 03 00 31 45") + char('0' + q.ErrorLevel()) + H("1D 28 6B") +
           LE2(int(ACodigo.size()) + 3) + H("31 50 30") + ACodigo + H("1D 28 6B 03 00 31 51 30");
}

QByteArray TVOZaEscPosEpson::ComandoGraficos(const QByteArray& ADados)
{
    // Exactly 65535 bytes still fit the short form; one more needs the four-byte length of GS 8 L.
    if (ADados.size() <= 0xFFFF)
        return H("1D 28 4C") + LE2(int(ADados.size())) + ADados;
    return H("1D 38 4C") + LE4(ADados.size()) + ADados;
}

QByteArray TVOZaEscPosEpson::ComandoLogo()
{
    const TVOZaConfigLogo& l = PosPrinter()->ConfigLogo;
    // This test must come before the check, because a second code of 0 lies outside 32 to 126 and
    // would be refused.
    if (l.KeyCode2 == 0)
        return ComandoLogoFSp(KeyCodeNumero(l.KeyCode1));
    VerificarKeyCodes();
    return H("1D 28 4C 06 00 30 45") + char(l.KeyCode1) + char(l.KeyCode2) + char(l.FatorX) + char(l.FatorY);
}

QByteArray TVOZaEscPosEpson::ComandoGravarLogoRasterStr(const QByteArray& RasterStr, int AWidth, int AHeight)
{
    const TVOZaConfigLogo& l = PosPrinter()->ConfigLogo;
    if (l.KeyCode2 == 0)
        return ComandoGravarLogoColumnStr(RasterStr, AWidth, AHeight, KeyCodeNumero(l.KeyCode1));
    VerificarKeyCodes();
    // The payload names the slot by its two codes and gives width and height in dots.
    // ComandoGraficos then adds the header, since the form of the length depends on the finished
    // size.
    return ComandoGraficos(H("30 43 30") + char(l.KeyCode1) + char(l.KeyCode2) + H("01") + LE2(AWidth) +
                           LE2(AHeight) + H("31") + RasterStr + H("01"));
}

QByteArray TVOZaEscPosEpson::ComandoApagarLogo()
{
    const TVOZaConfigLogo& l = PosPrinter()->ConfigLogo;
    if (l.KeyCode2 == 0)
        return ComandoApagarLogoColumnStr(KeyCodeNumero(l.KeyCode1));
    VerificarKeyCodes();
    return H("1D 28 4C 04 00 30 42") + char(l.KeyCode1) + char(l.KeyCode2);
}

QByteArray TVOZaEscPosEpson::ComandoImprimirImagemRasterStr(const QByteArray& RasterStr, int AWidth, int AHeight)
{
    if (PosPrinter()->ConfigLogo.KeyCode2 == 0)
        return ComandoImprimirImagemColumnStr(RasterStr, AWidth, AHeight);
    // Printing takes two commands: the first only places the image in the print buffer, and the
    // short one after it prints the buffer.
    return ComandoGraficos(H("30 70 30 01 01 31") + LE2(AWidth) + LE2(AHeight) + RasterStr) +
           H("1D 28 4C 02 00 30 32");
}

void TVOZaEscPosEpson::LerStatus(TVOZaPosPrinterStatus& AStatus)
{
    using S = TVOZaPosTipoStatus;
    TVOZaPosPrinter& p = *PosPrinter();
    try {
        // Activation is inside the try block, so a port that fails to open is reported as a read
        // error instead of raising. Statuses added before a failure stay in the set.
        p.Ativar();
        QByteArray r = p.TxRx(H("10 04 01"), 1, 500);
        if (!r.isEmpty()) {
            const quint8 b = quint8(r[0]);
            // The drawer bit works the other way round from its neighbours: a reply of 16 hex adds
            // nothing, while 12 hex, with bit 2 clear, adds drawer open.
            if (!(b & 0x04))
                AStatus.Incluir(S::stGavetaAberta);
            if (b & 0x08)
                AStatus.Incluir(S::stOffLine);
            if (b & 0x20)
                AStatus.Incluir(S::stErro);
            if (b & 0x40)
                AStatus.Incluir(S::stImprimindo);
        }
        r = p.TxRx(H("10 04 02"), 1, 500);
        if (!r.isEmpty()) {
            const quint8 b = quint8(r[0]);
            if (b & 0x04)
                AStatus.Incluir(S::stTampaAberta);
            if (b & 0x08)
                AStatus.Incluir(S::stImprimindo);
            if (b & 0x20)
                AStatus.Incluir(S::stSemPapel);
            if (b & 0x40)
                AStatus.Incluir(S::stErro);
        }
        r = p.TxRx(H("10 04 04"), 1, 500);
        if (!r.isEmpty()) {
            const quint8 b = quint8(r[0]);
            // Each paper sensor reports through a pair of bits and both must be set: 1E hex has 0C
            // complete and means paper near its end, while 60 means none left.
            if ((b & 0x0C) == 0x0C)
                AStatus.Incluir(S::stPoucoPapel);
            if ((b & 0x60) == 0x60)
                AStatus.Incluir(S::stSemPapel);
        }
    } catch (const std::exception&) {
        AStatus.Incluir(S::stErroLeitura);
    }
}

QString TVOZaEscPosEpson::LerInfo()
{
    TVOZaPosPrinter& p = *PosPrinter();
    // The replies come as "_" and the text, ended by NUL.
    auto limpar = [](const QByteArray& r) {
        // Trimming comes first, because the underscore is only recognised as the very first
        // character: "_ABC" becomes "ABC".
        QString v = TVOZaPosPrinter::AnsiParaTexto(r).trimmed();
        if (v.startsWith(QLatin1Char('_')))
            v.remove(0, 1);
        return v;
    };
    auto linha = [](const char* nome, const QString& v) { return QString::fromLatin1(nome) + '=' + v + "\r\n"; };
    // An exception in these three requests leaves the method and no text is returned; only the
    // first serial number request is allowed to fail.
    QString info = linha("Fabricante", limpar(p.TxRx(H("1D 49 42"), 0, 500, true)));
    info += linha("Firmware", limpar(p.TxRx(H("1D 49 41"), 0, 500, true)));
    info += linha("Modelo", limpar(p.TxRx(H("1D 49 43"), 0, 500, true)));
    // Some models end the serial number without the NUL: then whatever arrives is taken.
    QByteArray serial;
    try {
        serial = p.TxRx(H("1D 49 44"), 0, 500, true);
    } catch (const std::exception&) {
    }
    if (serial.isEmpty())
        serial = p.TxRx(H("1D 49 44"), 0, 500, false);
    if (!serial.isEmpty())
        info += linha("Serial", limpar(serial));
    // This reply is one raw byte and not text, so it is read by count and skips the clean-up; bit
    // 1 tells whether a cutter is present.
    const QByteArray guilhotina = p.TxRx(H("1D 49 32"), 1, 500);
    if (!guilhotina.isEmpty())
        info += linha("Guilhotina", (quint8(guilhotina[0]) & 0x02) ? QStringLiteral("1") : QStringLiteral("0"));
    return info;
}
