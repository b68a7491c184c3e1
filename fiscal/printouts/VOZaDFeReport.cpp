/*
 * Keeps the output settings shared by the printouts and offers the number, path, tag and QR code
 * services they build on. The document name and the PDF folder feed each other: either setter
 * accepts a full path and splits it, and PathPDF works out the final folder on each call.
 * Quantities and unit prices go through a mask chosen from the decimal-places child. For a QR
 * code, CodificarQR picks the mode and bytes and has libqrencode build the symbol, QuadroQR draws
 * it, and the two public painters differ just in pixel format.
 */
#include "VOZaDFeReport.h"

#include <VOZaDFeConfiguracoes.h>
#include <VOZaDFeException.h>

#include <PastaPrograma.h>

#include <QColor>

#include <qrencode.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace {

// The folder part of a path with its closing "/", and the name after it.
QString PastaDe(const QString& caminho)
{
    // Only "/" counts as a separator: "out/nota.pdf" gives "out/", and a bare name gives an empty
    // folder.
    const qsizetype barra = caminho.lastIndexOf(QLatin1Char('/'));
    return barra < 0 ? QString() : caminho.left(barra + 1);
}
// Without a "/" lastIndexOf gives -1, so the cut starts at 0 and the whole text is the name.
QString NomeDe(const QString& caminho) { return caminho.mid(caminho.lastIndexOf(QLatin1Char('/')) + 1); }
// The name's extension holds the last full stop of the name (not of the folders above it).
bool TemExtensao(const QString& caminho) { return NomeDe(caminho).contains(QLatin1Char('.')); }

}  // namespace

QString MascaraDeCasas(int casas)
{
    // Three places give ",0.000"; a negative count is treated as none.
    return casas <= 0 ? QStringLiteral("0") : QStringLiteral(",0.") + QString(casas, QLatin1Char('0'));
}

QString FormatarNumeroBrasil(const plat::Decimal& valor, int casas)
{
    return FormatarMascaraBrasil(valor, MascaraDeCasas(casas));
}

// ---- TCasasDecimais -----------------------------------------------------------------------------

TCasasDecimais::TCasasDecimais(QObject* AOwner) : TVOZaComponent(AOwner) {}

void TCasasDecimais::SetqCom(int valor) { m_qCom = std::clamp(valor, 0, 4); }

void TCasasDecimais::SetvUnCom(int valor) { m_vUnCom = std::clamp(valor, 0, 10); }

// ---- TVOZaDFeReport -----------------------------------------------------------------------------

QString TVOZaDFeReport::SistemaPadrao()
{
    return QStringLiteral("Kestrunova - Gestão e PDV para restaurantes, bares e lojas");
}

TVOZaDFeReport::TVOZaDFeReport(QObject* AOwner)
    : TVOZaComponent(AOwner), Sistema(SistemaPadrao()), m_casasDecimais(new TCasasDecimais(this))
{
    m_casasDecimais->SetName(QStringLiteral("CasasDecimais"));
}

// The decimal places are a child of the printout and go with it.
TVOZaDFeReport::~TVOZaDFeReport() = default;

void TVOZaDFeReport::SetNomeDocumento(const QString& Value)
{
    // The stored name holds no folder, so an equal value has nothing to change in either setting.
    if (Value == m_nomeDocumento)
        return;
    QString nome = Value.trimmed();
    const QString pasta = PastaDe(nome);
    // "out/nota" stores the folder "out/" and goes on with "nota". The folder is taken before the
    // empty-name test below, so "out/" alone changes the folder and keeps the old name.
    if (!pasta.isEmpty()) {
        m_pathPDF = pasta;
        nome = NomeDe(nome);
    }
    if (nome.isEmpty())
        return;
    if (!TemExtensao(nome))
        nome += QStringLiteral(".pdf");
    m_nomeDocumento = nome;
}

void TVOZaDFeReport::SetNumCopias(int Value)
{
    // Zero is accepted and stored.
    if (Value >= 0)
        m_numCopias = Value;
}

QString TVOZaDFeReport::PathPDF() const
{
    QString pasta = m_pathPDF.trimmed();
    if (pasta.isEmpty())
        pasta = plat::PastaPrograma() + QStringLiteral("pdf/");
    // The base is closed with "/" before the virtual CalcularSeparadorPathPDF sees it, and the
    // result is closed again, since an override may return it without one. The stored setting is
    // not touched, so a sub-folder that depends on the date or the note is worked out anew each
    // time.
    pasta = CaminhoComBarra(pasta);
    if (UsaSeparadorPathPDF)
        pasta = CaminhoComBarra(CalcularSeparadorPathPDF(pasta));
    return pasta;
}

void TVOZaDFeReport::SetPathPDF(const QString& Value)
{
    if (Value == m_pathPDF)
        return;
    QString caminho = Value.trimmed();
    QString documento;
    // A full stop in the last part marks a file name: "out/nota.pdf" splits into "out/" and
    // "nota.pdf". A folder whose last part has one must end in "/" to be taken as a folder.
    if (TemExtensao(caminho)) {
        documento = NomeDe(caminho);
        caminho = PastaDe(caminho);
    }
    if (!caminho.isEmpty())
        m_pathPDF = CaminhoComBarra(caminho);
    // The name carries no "/" by now, so SetNomeDocumento can't overwrite the folder just stored.
    if (!documento.isEmpty())
        SetNomeDocumento(documento);
}

QString TVOZaDFeReport::CalcularSeparadorPathPDF(const QString& APath) const { return APath; }

QString TVOZaDFeReport::FormatarQuantidade(const plat::Decimal& dValor, bool dForcarDecimais) const
{
    QString texto = dValor.paraTexto();
    const qsizetype ponto = texto.indexOf(QLatin1Char('.'));
    // Zeros are cut only after a decimal point, so "100" stays whole while "2.500" becomes "2.5"
    // and "3.00" becomes "3".
    if (ponto >= 0) {
        while (texto.endsWith(QLatin1Char('0')))
            texto.chop(1);
        if (texto.endsWith(QLatin1Char('.')))
            texto.chop(1);
    }
    // Without forced decimals, just a positive fraction goes through the mask: with two places 2.5
    // gives "2,50", while 3 gives "3" and -1.5 gives "-1,5". The mask below formats dValor itself,
    // not the shortened text.
    const bool fracaoPositiva = dValor.sinal() > 0 && texto.contains(QLatin1Char('.'));
    if (!fracaoPositiva && !dForcarDecimais)
        return texto.replace(QLatin1Char('.'), QLatin1Char(','));
    const TCasasDecimais& casas = CasasDecimais();
    return FormatarMascaraBrasil(dValor, casas.Formato == tdetMascara ? casas.MaskqCom : MascaraDeCasas(casas.qCom()));
}

QString TVOZaDFeReport::FormatarValorUnitario(double dValor) const
{
    // Unit prices are doubles in the model; their shortest exact text is what was typed or read.
    const plat::Decimal valor = plat::Decimal::deVariant(QVariant(dValor));
    // MaskvUnCom counts only in the tdetMascara format; in any other the number of places builds
    // the mask.
    const TCasasDecimais& casas = CasasDecimais();
    return FormatarMascaraBrasil(valor, casas.Formato == tdetMascara ? casas.MaskvUnCom : MascaraDeCasas(casas.vUnCom()));
}

QString TVOZaDFeReport::DestacarComTag(const QString& AText, const QString& AWord, const QString& ATag)
{
    // Replacing an empty word would insert the tags between all the characters.
    if (AWord.isEmpty())
        return AText;
    QString fecho = ATag;
    // Each "<" in the tag gets its slash, so "<a><b>" closes as "</a></b>", in the same order.
    fecho.replace(QLatin1Char('<'), QStringLiteral("</"));
    QString r = AText;
    return r.replace(AWord, ATag + AWord + fecho, Qt::CaseSensitive);
}

// ---- QR code ------------------------------------------------------------------------------------

namespace {

// The library's C objects must go back through its own free functions; as deleters they also run
// when RecusarQR throws midway.
struct LiberaEntrada {
    void operator()(QRinput* e) const { QRinput_free(e); }
};
struct LiberaCodigo {
    void operator()(QRcode* c) const { QRcode_free(c); }
};

bool SoDigitosQR(const QString& t)
{
    // Compares with ASCII digits because QChar::isDigit would let in digits of other scripts,
    // which numeric mode can't hold. An empty text would pass, but CodificarQR returns before
    // asking.
    return std::all_of(t.begin(), t.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// The 45 characters of the alphanumeric mode.
bool AlfanumericoQR(const QString& t)
{
    // These nine join the ten digits and 26 capitals. Lower case is not among them, so a text with
    // small letters goes as bytes.
    static const QString extras = QStringLiteral(" $%*+-./:");
    return std::all_of(t.begin(), t.end(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
               || extras.contains(c);
    });
}

bool CabeEmLatin1(const QString& t)
{
    // Code units up to 0xFF are the Latin-1 codes themselves, so toLatin1 loses nothing once this
    // holds.
    return std::all_of(t.begin(), t.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}

// It never returns, so the code after each check can rely on the check having passed.
[[noreturn]] void RecusarQR(const QString& motivo)
{
    throw EVOZaDFeException(QStringLiteral("Não foi possível gerar o QR Code: ") + motivo);
}

// AText's symbol; null for an empty text.
std::unique_ptr<QRcode, LiberaCodigo> CodificarQR(const QString& AText, TQRCodeEncoding AEncoding)
{
    if (AText.isEmpty())
        return nullptr;
    QRencodeMode modo = QR_MODE_8;
    QByteArray dados;
    // UTF-8 bytes without a mark are announced by their ECI designator: readers otherwise guess the
    // code page, and take short accented texts for Shift JIS.
    bool eciUTF8 = false;
    switch (AEncoding) {
    case qrAuto:
        // Digits also pass the alphanumeric test, so the denser numeric mode has to be tried
        // first.
        if (SoDigitosQR(AText))
            modo = QR_MODE_NUM;
        else if (AlfanumericoQR(AText))
            modo = QR_MODE_AN;
        // Numeric and alphanumeric texts always fit here, so the UTF-8 branch is reached in byte
        // mode alone.
        if (CabeEmLatin1(AText)) {
            dados = AText.toLatin1();
        } else {
            dados = AText.toUtf8();
            eciUTF8 = true;
        }
        break;
    case qrNumeric:
        if (!SoDigitosQR(AText))
            RecusarQR(QStringLiteral("o texto não é só de dígitos"));
        modo = QR_MODE_NUM;
        dados = AText.toLatin1();
        break;
    case qrAlphanumeric:
        if (!AlfanumericoQR(AText))
            RecusarQR(QStringLiteral("o texto tem caracteres fora do modo alfanumérico"));
        modo = QR_MODE_AN;
        dados = AText.toLatin1();
        break;
    case qrISO88591:
        // A character outside the code page would come out as another one.
        if (!CabeEmLatin1(AText))
            RecusarQR(QStringLiteral("o texto tem caracteres fora do ISO 8859-1"));
        dados = AText.toLatin1();
        break;
    case qrUTF8NoBOM:
        dados = AText.toUtf8();
        // The two sizes are equal only for plain ASCII: "abc" is 3 and 3, while "é" is 2 bytes
        // against 1 unit and so gets the designator.
        eciUTF8 = dados.size() != AText.size();
        break;
    case qrUTF8BOM:
        dados = QByteArray("\xEF\xBB\xBF") + AText.toUtf8();
        break;
    }

    // Version 0 lets the library choose the smallest symbol that holds the data.
    std::unique_ptr<QRinput, LiberaEntrada> entrada(QRinput_new2(0, QR_ECLEVEL_L));
    if (!entrada)
        RecusarQR(QStringLiteral("sem memória"));
    // The designator, 26 for UTF-8, applies to what follows it, so it must be appended before the
    // data.
    if (eciUTF8 && QRinput_appendECIheader(entrada.get(), 26) != 0)
        RecusarQR(QStringLiteral("falha do codificador"));
    if (QRinput_append(entrada.get(), modo, int(dados.size()), reinterpret_cast<const unsigned char*>(dados.constData()))
        != 0)
        RecusarQR(QStringLiteral("texto inválido para a codificação"));
    std::unique_ptr<QRcode, LiberaCodigo> codigo(QRcode_encodeInput(entrada.get()));
    // The library gives its reason in errno, which is read at once, before another call can change
    // it; ERANGE means no symbol is large enough.
    if (!codigo)
        RecusarQR(errno == ERANGE ? QStringLiteral("texto grande demais") : QStringLiteral("falha do codificador"));
    return codigo;
}

// AText's symbol a pixel a module inside a quiet zone of one, black on white; null for an empty text.
// One bit a pixel takes the table Qt's conversion of a black and white picture gives: white first.
QImage QuadroQR(const QString& AText, TQRCodeEncoding AEncoding, QImage::Format formato)
{
    const auto codigo = CodificarQR(AText, AEncoding);
    if (!codigo)
        return QImage();
    const int modulos = codigo->width;
    // One light module on each side: a symbol of 21 modules makes a picture of 23 pixels.
    const int lado = modulos + 2;
    // Whatever is not Format_Mono is written below as 32-bit pixels, so formato must be that or a
    // 32-bit format.
    const bool umBit = formato == QImage::Format_Mono;
    QImage imagem(lado, lado, formato);
    if (umBit) {
        // Index 0 is white, so filling with 0 clears the picture and a bit set later is a dark
        // module.
        imagem.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        imagem.fill(0);
    } else {
        imagem.fill(Qt::white);
    }
    for (int y = 0; y < modulos; ++y) {
        uchar* linha = imagem.scanLine(y + 1);
        // Both axes are shifted by one for the quiet zone. In the one-bit case x = 6 lands in
        // column 7, the lowest bit of byte 0, and x = 7 in column 8, the highest bit of byte 1.
        for (int x = 0; x < modulos; ++x) {
            // The lowest bit of a module's byte tells dark from light; the others are the
            // library's own marks.
            if (!(codigo->data[y * modulos + x] & 1))
                continue;
            // Format_Mono keeps the first pixel in the high bit.
            if (umBit)
                linha[(x + 1) >> 3] |= uchar(0x80 >> ((x + 1) & 7));
            else
                reinterpret_cast<QRgb*>(linha)[x + 1] = qRgb(0, 0, 0);
        }
    }
    return imagem;
}

}  // namespace

void PintarQRCode(const QString& AText, QImage& APicture, TQRCodeEncoding AEncoding)
{
    // The assignment comes after QuadroQR has returned, which is why an exception leaves the
    // caller's picture alone.
    APicture = QuadroQR(AText, AEncoding, QImage::Format_RGB32);
}

void PintarQRCodeUmBit(const QString& AText, QImage& APicture, TQRCodeEncoding AEncoding)
{
    APicture = QuadroQR(AText, AEncoding, QImage::Format_Mono);
}
