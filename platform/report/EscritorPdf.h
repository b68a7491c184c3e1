#pragma once
// A small PDF writer for what the report layer draws: a paint device of pages whose engine writes
// the painter's calls straight into PDF content. Text goes as the faces' own TrueType glyphs (the
// font subset keeps the original glyph ids and only the outlines drawn), laid where Qt's shaping
// puts them; pictures go losslessly (one bit a pixel, grey or colour, as the picture is); lines and
// fills as Qt's PDF engine strokes and fills them. It exists because Qt's engine spends most of a
// receipt's time on each face it embeds (a Unicode map built from every character of the Basic
// Multilingual Plane), which this writer reads once per face and process.
//
// It draws only what it can draw as Qt's engine would: a face without TrueType outlines, a brush
// other than a solid colour, translucency, a composition mode, a bold or slanted face Qt would
// synthesise, text it cannot shape to the same width, anything else unexpected, and the document is
// refused (recusou()): the caller then writes it with QPdfWriter.
#include <QByteArray>
#include <QPageLayout>
#include <QPaintDevice>
#include <QString>

#include <memory>

namespace plat {

class TMotorPdf;

class TDocumentoPdf final : public QPaintDevice {
public:
    explicit TDocumentoPdf(int resolucao = 600);
    ~TDocumentoPdf() override;
    TDocumentoPdf(const TDocumentoPdf&) = delete;
    TDocumentoPdf& operator=(const TDocumentoPdf&) = delete;

    // The size of the pages from the next one begun on (the first one too when no painter is
    // active yet); the page is the layout's whole rectangle, in whole points as QPdfWriter takes it.
    void definirLayout(const QPageLayout& layout);
    const QPageLayout& layout() const { return m_layout; }
    // Ends the page being drawn and begins another.
    bool novaPagina();

    // True when something was drawn that this writer does not draw as Qt's PDF engine would.
    bool recusou() const;
    // The document of the pages drawn (after the painter ended): empty when refused.
    QByteArray documento(const QString& titulo, const QString& criador, const QByteArray& xmp) const;

    QPaintEngine* paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metrica) const override;

private:
    friend class TMotorPdf;
    int m_resolucao;
    QPageLayout m_layout;
    std::unique_ptr<TMotorPdf> m_motor;
};

}  // namespace plat
