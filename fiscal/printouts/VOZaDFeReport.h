#pragma once
// The common base of every fiscal printout (CF-e receipts, DANFE, NFC-e receipt): the output settings
// they share (printer, copies, preview, PDF folder and document name), the company's and the software
// house's texts, margins and the decimal places of quantities and unit prices; and the services the
// printouts build on: number masks written in Brazilian form, the PDF folder, the tag-wrapping of
// POS-printer text and the painting of a QR code. It prints nothing by itself.
#include <VOZaComponent.h>
#include <vovConversao.h>

#include <Decimal.h>
#include <Formatos.h>

#include <QImage>
#include <QString>

// The printouts' masks are the platform's (platform/Formatos.h).
using plat::FormatarMascaraBrasil;
// The mask of a count of decimal places: "0" for none, else ",0." and that many zeros.
QString MascaraDeCasas(int casas);
// The printouts' number text: the mask of `casas` places (two by default), with thousands.
QString FormatarNumeroBrasil(const plat::Decimal& valor, int casas = 2);

// The decimal places of quantities and unit prices of a printout.
class TCasasDecimais : public TVOZaComponent {
    Q_OBJECT
public:
    explicit TCasasDecimais(QObject* AOwner = nullptr);

    TDetFormato Formato = tdetInteger;

    int qCom() const { return m_qCom; }
    // 0 to 4; values outside are held at the nearest end.
    void SetqCom(int valor);
    int vUnCom() const { return m_vUnCom; }
    // 0 to 10; values outside are held at the nearest end.
    void SetvUnCom(int valor);

    QString MaskqCom = QStringLiteral(",0.00");
    QString MaskvUnCom = QStringLiteral(",0.00");

private:
    int m_qCom = 2;
    int m_vUnCom = 2;
};

class TVOZaDFeReport : public TVOZaComponent {
    Q_OBJECT
public:
    // The credit line printed at the foot of receipts unless the program sets its own.
    static QString SistemaPadrao();

    explicit TVOZaDFeReport(QObject* AOwner = nullptr);
    ~TVOZaDFeReport() override;

    // Empty: the engine's current printer.
    QString Impressora;

    QString NomeDocumento() const { return m_nomeDocumento; }
    // A folder in the name goes to PathPDF; ".pdf" is added to a name without extension; a name that
    // ends up empty keeps the old one.
    void SetNomeDocumento(const QString& Value);

    int NumCopias() const { return m_numCopias; }
    // A negative count is ignored.
    void SetNumCopias(int Value);

    bool MostraPreview = true;
    bool MostraSetup = false;
    bool MostraStatus = true;

    // The folder the PDF files go to, with a closing "/": the trimmed setting, else the program
    // folder's "pdf/"; with UsaSeparadorPathPDF, the printout's own sub-folder of it.
    virtual QString PathPDF() const;
    // A folder or a full file name: a name with an extension goes to NomeDocumento and its folder
    // stays; an empty folder keeps the old one (the setting can't be cleared here).
    void SetPathPDF(const QString& Value);
    // The stored setting as given (no default, no sub-folder).
    QString PathPDFGravado() const { return m_pathPDF; }

    // The PDF files last written, one a line.
    QString ArquivoPDF() const { return m_arquivoPDF; }

    bool UsaSeparadorPathPDF = false;
    // A file name, or the picture's bytes themselves.
    QString Logo;
    QString Sistema;
    QString Usuario;
    QString Fax;
    QString Site;
    QString Email;
    // Millimetres.
    double MargemInferior = 8;
    double MargemSuperior = 8;
    double MargemEsquerda = 6;
    double MargemDireita = 5.1;
    bool ExpandeLogoMarca = false;

    TCasasDecimais& CasasDecimais() const { return *m_casasDecimais; }

    // The folder below PathPDF where a printout of this kind is filed; the base files it in APath.
    virtual QString CalcularSeparadorPathPDF(const QString& APath) const;
    // A whole quantity without forced decimals is its plain digits; otherwise the mask of the
    // decimal places (or MaskqCom), in Brazilian form.
    virtual QString FormatarQuantidade(const plat::Decimal& dValor, bool dForcarDecimais = true) const;
    virtual QString FormatarValorUnitario(double dValor) const;

    // AText with every AWord (case-sensitive) between ATag and its closing tag ("<n>" and "</n>").
    static QString DestacarComTag(const QString& AText, const QString& AWord, const QString& ATag);

protected:
    QString m_arquivoPDF;

private:
    TCasasDecimais* m_casasDecimais;
    QString m_nomeDocumento;
    QString m_pathPDF;
    int m_numCopias = 1;
};

// The text encodings of a QR code, in this order of values.
enum TQRCodeEncoding { qrAuto, qrNumeric, qrAlphanumeric, qrISO88591, qrUTF8NoBOM, qrUTF8BOM };

// AText as a QR code (error-correction level L) in APicture: one pixel per module with a quiet zone
// of one module, black for dark modules and white for light ones; scaling is the viewer's. Automatic
// takes numeric, alphanumeric, ISO 8859-1 bytes or UTF-8 bytes, the first that holds the text.
// UTF-8 without the byte-order mark carries the UTF-8 ECI designator when the text is not plain
// ASCII, so readers don't guess another code page. An empty text gives an empty picture. A text the chosen encoding can't hold, or too long for any
// symbol, raises EVOZaDFeException and leaves APicture as it was.
void PintarQRCode(const QString& AText, QImage& APicture, TQRCodeEncoding AEncoding);
// The same picture one bit a pixel (Format_Mono, white first in its table), as PintarQRCode's
// converted with Qt::ThresholdDither, painted so without the 32-bit picture in between.
void PintarQRCodeUmBit(const QString& AText, QImage& APicture, TQRCodeEncoding AEncoding);
