/*
 * Builds printer commands as byte strings and returns them; nothing here sends anything. The
 * virtual operations give the text-only answer, an empty string or the content unchanged, so a
 * dialect overrides what its printers can do. Settings are read from the owning printer at each
 * call, so a changed setting shows in the next command built. Pictures pass through one raster
 * form: the file and stream entry points decode to raster data, then call the virtual raster
 * operations that a dialect supplies. The helpers at the end build ESC/POS sequences for dialects
 * to call from their overrides.
 */
#include "VOZaPosPrinterClass.h"

#include "VOZaImage.h"
#include "VOZaPosPrinter.h"

#include <QFile>

#include <sys/stat.h>

namespace {

// fromHex skips the spaces, so "1D 77" gives two bytes.
QByteArray H(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// Low byte first, as ESC/POS takes its 16-bit counts: 384 becomes 80 01. Bits above the sixteenth
// are dropped.
QByteArray LE2(int v)
{
    return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF);
}

}  // namespace

TVOZaPosPrinterClass::TVOZaPosPrinterClass(TVOZaPosPrinter* AOwner) : fpPosPrinter(AOwner) {}

TVOZaPosPrinterClass::~TVOZaPosPrinterClass() = default;

// The tag is dropped and its content kept, so a block the dialect does not handle still prints its
// text.
QByteArray TVOZaPosPrinterClass::TraduzirTagBloco(const QByteArray&, const QByteArray& ConteudoBloco)
{
    return ConteudoBloco;
}

QByteArray TVOZaPosPrinterClass::ComandoCodBarras(const QByteArray&, const QByteArray& ACodigo)
{
    return ACodigo;  // the code prints as text
}

QByteArray TVOZaPosPrinterClass::ComandoQrCode(const QByteArray&)
{
    return {};
}

// Zero is not sent as a spacing of zero: it selects the default-spacing command. Without a prefix
// in the table the result is empty, since the spacing byte alone would reach the printer as text.
QByteArray TVOZaPosPrinterClass::ComandoEspacoEntreLinhas(quint8 Espacos)
{
    if (Espacos == 0)
        return Cmd.EspacoEntreLinhasPadrao;
    if (Cmd.EspacoEntreLinhas.isEmpty())
        return {};
    return Cmd.EspacoEntreLinhas + char(Espacos);
}

QByteArray TVOZaPosPrinterClass::ComandoPaginaCodigo(TVOZaPosPaginaCodigo)
{
    return {};
}

QByteArray TVOZaPosPrinterClass::ComandoGaveta(int)
{
    return {};
}

// Both parts go through virtual calls, so a dialect that fills the spacing strings or overrides
// the code page command gets them here without overriding this method.
QByteArray TVOZaPosPrinterClass::ComandoInicializa()
{
    return ComandoEspacoEntreLinhas(fpPosPrinter->EspacoEntreLinhas) +
           ComandoPaginaCodigo(fpPosPrinter->PaginaDeCodigo);
}

// Each line is a space followed by the break, so no fed line is empty: 2 gives " \r\n \r\n" with
// the base table. Zero or a negative count gives an empty string.
QByteArray TVOZaPosPrinterClass::ComandoPuloLinhas(int NLinhas)
{
    QByteArray r;
    for (int i = 0; i < NLinhas; ++i)
        r += ' ' + Cmd.PuloDeLinha;
    return r;
}

// Picks the on or off string from the table; an empty entry means the style is silently left out.
// Font B has no off command of its own: turning it off selects font A. ftNormal yields nothing
// here.
QByteArray TVOZaPosPrinterClass::ComandoFonte(TVOZaPosTipoFonte TipoFonte, bool Ligar)
{
    using F = TVOZaPosTipoFonte;
    switch (TipoFonte) {
    case F::ftCondensado:
        return Ligar ? Cmd.LigaCondensado : Cmd.DesligaCondensado;
    case F::ftExpandido:
        return Ligar ? Cmd.LigaExpandido : Cmd.DesligaExpandido;
    case F::ftNegrito:
        return Ligar ? Cmd.LigaNegrito : Cmd.DesligaNegrito;
    case F::ftSublinhado:
        return Ligar ? Cmd.LigaSublinhado : Cmd.DesligaSublinhado;
    case F::ftInvertido:
        return Ligar ? Cmd.LigaInvertido : Cmd.DesligaInvertido;
    case F::ftItalico:
        return Ligar ? Cmd.LigaItalico : Cmd.DesligaItalico;
    case F::ftFonteB:
        return Ligar ? Cmd.FonteB : Cmd.FonteA;
    case F::ftAlturaDupla:
        return Ligar ? Cmd.LigaAlturaDupla : Cmd.DesligaAlturaDupla;
    case F::ftNormal:
        break;
    }
    return {};
}

QByteArray TVOZaPosPrinterClass::ComandoConfiguraModoPagina()
{
    return {};
}

void TVOZaPosPrinterClass::Configurar() {}

void TVOZaPosPrinterClass::LerStatus(TVOZaPosPrinterStatus&) {}

QString TVOZaPosPrinterClass::LerInfo()
{
    return {};
}

QByteArray TVOZaPosPrinterClass::ComandoImprimirImagemRasterStr(const QByteArray&, int, int)
{
    return {};
}

QByteArray TVOZaPosPrinterClass::ComandoLogo()
{
    return {};
}

QByteArray TVOZaPosPrinterClass::ComandoGravarLogoRasterStr(const QByteArray&, int, int)
{
    return {};
}

QByteArray TVOZaPosPrinterClass::ComandoApagarLogo()
{
    return {};
}

QByteArray TVOZaPosPrinterClass::ComandoImprimirImagemArquivo(const QString& ArquivoBMP)
{
    int w = 0, h = 0;
    const QByteArray raster = ArquivoImagemToRasterStr(ArquivoBMP, w, h);
    // A blank file name gives no raster data, and then no command is built at all, not even one
    // for a picture of zero size.
    return raster.isEmpty() ? QByteArray() : ComandoImprimirImagemRasterStr(raster, w, h);
}

QByteArray TVOZaPosPrinterClass::ComandoImprimirImagemStream(const QByteArray& ABMPStream)
{
    int w = 0, h = 0;
    const QByteArray raster = BMPMonoToRasterStr(ABMPStream, true, w, h);
    return ComandoImprimirImagemRasterStr(raster, w, h);
}

QByteArray TVOZaPosPrinterClass::ComandoGravarLogoArquivo(const QString& ArquivoBMP)
{
    int w = 0, h = 0;
    const QByteArray raster = ArquivoImagemToRasterStr(ArquivoBMP, w, h);
    return raster.isEmpty() ? QByteArray() : ComandoGravarLogoRasterStr(raster, w, h);
}

QByteArray TVOZaPosPrinterClass::ComandoGravarLogoStream(const QByteArray& ABMPStream)
{
    int w = 0, h = 0;
    const QByteArray raster = BMPMonoToRasterStr(ABMPStream, true, w, h);
    return ComandoGravarLogoRasterStr(raster, w, h);
}

// The size outputs are cleared first, so a blank name leaves them at zero. A missing path,
// something other than a regular file and a file that cannot be opened all raise the same message.
QByteArray TVOZaPosPrinterClass::ArquivoImagemToRasterStr(const QString& ArquivoImagem, int& AWidth, int& AHeight)
{
    AWidth = 0;
    AHeight = 0;
    if (ArquivoImagem.trimmed().isEmpty())
        return {};
    // Only a regular file: a folder, a pipe or a device would block or read something else.
    struct stat st {};
    const QByteArray nome = QFile::encodeName(ArquivoImagem);
    if (::stat(nome.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        throw EPosPrinterException(QStringLiteral("Arquivo: %1 não encontrado").arg(ArquivoImagem));
    QFile f(ArquivoImagem);
    if (!f.open(QIODevice::ReadOnly))
        throw EPosPrinterException(QStringLiteral("Arquivo: %1 não encontrado").arg(ArquivoImagem));
    return BMPArquivoToRasterStr(f.readAll(), AWidth, AHeight);
}

// The digit characters map to their values, so '1' (49) gives 1, while 32 stays 32. A key code of
// 48 to 57 therefore cannot be passed as that number.
int TVOZaPosPrinterClass::KeyCodeNumero(quint8 AKeyCode)
{
    return AKeyCode >= '0' && AKeyCode <= '9' ? AKeyCode - '0' : AKeyCode;
}

QByteArray TVOZaPosPrinterClass::ComandoCodBarrasEscPos(const QByteArray& ATag, const QByteArray& ACodigo,
                                                         bool Sem128ABC)
{
    QByteArray tag = ATag;
    // Folding the three subset tags into one also skips the digit packing below, so such a printer
    // receives code128c data as plain characters.
    if (Sem128ABC && (tag == "<code128a>" || tag == "<code128b>" || tag == "<code128c>"))
        tag = "<code128>";
    char m;
    QByteArray subconjunto;
    if (tag == "<upca>")
        m = 0x41;
    else if (tag == "<upce>")
        m = 0x42;
    else if (tag == "<ean13>")
        m = 0x43;
    else if (tag == "<ean8>")
        m = 0x44;
    else if (tag == "<code39>")
        m = 0x45;
    else if (tag == "<inter>")
        m = 0x46;
    else if (tag == "<codabar>")
        m = 0x47;
    else if (tag == "<code93>")
        m = 0x48;
    else if (tag == "<code128>" || tag == "<code128b>") {
        m = 0x49;
        subconjunto = "{B";
    } else if (tag == "<code128a>") {
        m = 0x49;
        subconjunto = "{A";
    } else if (tag == "<code128c>") {
        m = 0x49;
        subconjunto = "{C";
    } else if (tag == "<msi>")
        m = 0x52;
    else
        return ACodigo;  // no such symbology here: the code prints as text

    QByteArray dados = ACodigo;
    // Subset C carries two digits in each byte. Other characters are dropped and an odd count gets
    // a leading zero: "12345" becomes "012345", then the bytes 1, 23 and 45.
    if (tag == "<code128c>") {
        QByteArray digitos;
        for (char c : ACodigo)
            if (c >= '0' && c <= '9')
                digitos += c;
        if (digitos.size() % 2)
            digitos.prepend('0');
        dados.clear();
        for (qsizetype i = 0; i < digitos.size(); i += 2)
            dados += char((digitos[i] - '0') * 10 + (digitos[i + 1] - '0'));
    }
    // Data that already starts with '{' is taken to carry its own subset prefix: it is kept as it
    // is, or stripped of two bytes for a printer that takes none. Packed subset C bytes are at
    // most 99, so they cannot be mistaken for '{' (123).
    if (m == 0x49) {
        if (Sem128ABC) {
            if (dados.startsWith('{'))
                dados.remove(0, 2);
        } else if (!dados.startsWith('{'))
            dados.prepend(subconjunto);
    }

    const TVOZaECFConfigBarras& cfg = fpPosPrinter->ConfigBarras;
    // Zero means the default here, 2 for the width and 50 for the height; other values are
    // clamped, so a width of 9 becomes 4. The limit of 255 keeps the height within its single
    // byte.
    const int w = cfg.LarguraLinha == 0 ? 2 : qBound(1, cfg.LarguraLinha, 4);
    const int h = cfg.Altura == 0 ? 50 : qBound(1, cfg.Altura, 255);
    const char r = cfg.MostrarCodigo ? 0x02 : 0x00;
    // The length byte counts the subset prefix too, so it must be taken after the prefix is added:
    // the "12345" example in subset C sends 5, not 3.
    return H("1D 77") + char(w) + H("1D 68") + char(h) + H("1D 48") + r + H("1D 6B") + m + char(dados.size()) +
           dados;
}

QByteArray TVOZaPosPrinterClass::ComandoImprimirImagemColumnStr(const QByteArray& RasterStr, int AWidth, int AHeight)
{
    if (AWidth < 1 || AHeight < 1)
        return {};
    // Every stripe of ESC * 33 carries three bytes a column: art lower than 24 dots is padded with
    // white rows, or the printer would take the following bytes as the rest of its columns.
    QList<QByteArray> arte = RasterStrToAscII(RasterStr, AWidth, false);
    // Raster rows are whole bytes, so the column count is rounded up to a multiple of 8: a width
    // of 100 gives 104. The padding rows and the count sent with each stripe must use this same
    // number.
    const int colunas = (AWidth + 7) / 8 * 8;
    while (arte.size() % 24 != 0)
        arte.append(QByteArray(colunas, '0'));
    QByteArray r = ComandoEspacoEntreLinhas(16);
    for (const QByteArray& faixa : AscIIToColumnStr(arte, 3))
        r += H("1B 2A 21") + LE2(colunas) + faixa + H("0A");
    // The configured spacing is put back after the last stripe, or the text that follows would
    // keep the picture's closed-up lines.
    return r + ComandoEspacoEntreLinhas(fpPosPrinter->EspacoEntreLinhas);
}

QByteArray TVOZaPosPrinterClass::ComandoGravarLogoColumnStr(const QByteArray& RasterStr, int AWidth, int AHeight,
                                                             int ANumero)
{
    if (ANumero != 1)
        throw EPosPrinterException(
            QStringLiteral("VOZaPosPrinter gravando Logo em modo Legado (FS q), somente aceita a posição \"1\""));
    // Both sizes are counted in units of 8 dots, rounded up: 100 by 50 dots gives x = 13 and y =
    // 7.
    const int x = (AWidth + 7) / 8;
    const int y = (AHeight + 7) / 8;
    const QList<QByteArray> faixas = RasterStrToColumnStr(RasterStr, AWidth, y);
    QByteArray faixa = faixas.isEmpty() ? QByteArray() : faixas.first();
    // The printer reads exactly x * y * 8 bytes after the header, 728 for 13 by 7. Shorter data is
    // filled with zeros, or the commands that follow would be swallowed as picture data.
    if (faixa.size() < qsizetype(x) * y * 8)
        faixa = faixa.leftJustified(qsizetype(x) * y * 8, '\0');
    return H("1C 71 01") + LE2(x) + LE2(y) + faixa;
}

// Erases by overwriting the slot with a one-dot blank picture. A slot other than 1 raises, as it
// does when storing.
QByteArray TVOZaPosPrinterClass::ComandoApagarLogoColumnStr(int ANumero)
{
    return ComandoGravarLogoColumnStr(QByteArray(1, '\0'), 1, 1, ANumero);
}

QByteArray TVOZaPosPrinterClass::ComandoLogoFSp(int ANumero) const
{
    const TVOZaConfigLogo& l = fpPosPrinter->ConfigLogo;
    // Bit 0 doubles the width and bit 1 the height, so factors of 2 and 1 give 1, and 2 and 2 give
    // 3. Factors above 2 still only double.
    const int m = (l.FatorX > 1 ? 1 : 0) + (l.FatorY > 1 ? 2 : 0);
    return H("1C 70") + char(ANumero) + char(m);
}
