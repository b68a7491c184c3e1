#pragma once
// A report of bands holding controls placed at coordinates, as a designed form is: labels, memos,
// frames, lines, fills and pictures in report units of 1/96 inch, fonts in points. Each band may have
// a before-print handler that sees the page and may skip the band or change controls (what it changes
// stays for the rest of the report); detail and sub-detail run while a record callback says there is
// a record. Several forms prepare into one document whose page numbers restart per form; the prepared
// document is what a TRelatorio draws in place of its own bands (TRelatorio::controles), so preview,
// printer and PDF go through the usual calls.
#include "Relatorio.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace plat {

enum class TTipoControle { Rotulo, Memo, Quadro, Linha, Preenchimento, Imagem };
// How a picture fills its box: stretched to it, at its own size in the centre, or scaled to fit with
// its proportions kept (and centred).
enum class TModoImagem { Esticar, Centralizar, Ajustar };

struct TControle {
    QString nome;
    TTipoControle tipo = TTipoControle::Rotulo;
    double x = 0, y = 0, largura = 0, altura = 0;  // units; a line runs from (x, y) to (x + largura, y + altura)
    // Text of labels and memos; "[PAGINA]" and "[PAGINAS]" are the page number and the last page of
    // the form's own run.
    QString texto;
    QString familia = QStringLiteral("Arial");
    double pontos = 8;
    bool negrito = false;
    bool italico = false;
    TAlinhamento alinhamento = TAlinhamento::Esquerda;
    bool autoTamanho = false;  // a label as wide and high as its text (its left edge kept, or its right for right-aligned)
    bool cresce = false;       // a memo as high as its wrapped text, in whole lines (the band grows with it)
    bool esticar = false;      // as high as its band once the band has grown (row lines, row shading)
    QColor cor = Qt::black;
    QColor fundo;              // filled behind the control; none when not set
    int tag = 0;
    bool visivel = true;
    // Labels only: 90 reads the text bottom to top inside the box (its width then runs down the page).
    int rotacao = 0;
    double espessura = 1;      // pen of frames and lines, units
    QImage imagem;             // pictures; one-bit ones (barcodes) are enlarged without smoothing
    TModoImagem modo = TModoImagem::Ajustar;
    // A barcode a scanner reads, one pixel a module in `imagem`: every module is drawn as a whole
    // number of the device's dots, the fewest that make at least this many millimetres (or as many
    // as the box holds when it holds fewer), the code centred in its box and as high as it; a
    // module of a fraction of a dot prints as bars of unequal widths that no scanner reads. 0: a
    // picture drawn as `modo` says.
    double moduloMm = 0;

    double direita() const { return x + largura; }
    double base() const { return y + altura; }
    static TControle Rotulo(const QString& nome, double x, double y, double largura, double altura,
                            const QString& texto, double pontos = 8, bool negrito = false,
                            TAlinhamento a = TAlinhamento::Esquerda);
    static TControle Quadro(const QString& nome, double x, double y, double largura, double altura);
    static TControle Linha(const QString& nome, double x1, double y1, double x2, double y2);
    static TControle Preenchimento(const QString& nome, double x, double y, double largura, double altura,
                                   const QColor& cor);
};

enum class TTipoBandaControles { CabecalhoPagina, Titulo, CabecalhoColunas, Detalhe, SubDetalhe, Resumo, RodapePagina };

class TFormularioRelatorio;

// What a handler sees while the form prints.
struct TEstadoImpressao {
    TFormularioRelatorio* formulario = nullptr;
    int pagina = 1;         // of the form's own run
    int registro = 0;       // 1-based record of the detail or sub-detail, 0 elsewhere
    bool novaPagina = false;  // set by a handler: the band starts on a new page
    double topo = 0;        // where the band is about to go on the page, units
};

struct TBandaControles {
    QString nome;
    TTipoBandaControles tipo = TTipoBandaControles::Detalhe;
    double altura = 0;
    double topo = 0;    // where it printed last, on its page (units, margins included)
    bool visivel = true;
    QList<TControle> controles;
    std::function<void(TBandaControles&, TEstadoImpressao&, bool& imprimir)> antesDeImprimir;
    // For sub-detail holders: runs while it says there is a record (1-based), printing `bandas` each time.
    std::function<bool(int registro)> registroSub;
    QList<TBandaControles> bandasSub;

    TControle* controle(const QString& nome);
    const TControle* controle(const QString& nome) const;
    TControle& adicionar(const TControle& c) { controles.append(c); return controles.last(); }
};

// One band as it went on a page: for reading the prepared geometry.
struct TBandaImpressa {
    QString nome;
    int pagina = 0;
    double topo = 0;
    double altura = 0;
};

struct TPaginaPreparada {
    QList<TControle> controles;  // at page coordinates, in drawing order
    int pagina = 0;              // of its form
    int paginas = 0;
};

struct TDocumentoControles {
    double largura = 794, altura = 1123;  // units
    QList<TPaginaPreparada> paginas;
    QList<TBandaImpressa> bandas;
    QString titulo;  // of the first form

    const TBandaImpressa* banda(const QString& nome, int pagina = 1) const;
    // The controls of that name on a page (1-based over the whole document).
    QList<TControle> controles(const QString& nome, int pagina = 1) const;
};

class TFormularioRelatorio {
public:
    QString titulo;
    double largura = 794, altura = 1123;  // units (A4 portrait)
    // Roll paper: one page as tall as the content (altura is only the design height).
    bool alturaIlimitada = false;
    double margemEsquerda = 7, margemDireita = 7, margemSuperior = 7, margemInferior = 7;  // mm
    QList<TBandaControles> bandas;    // in print order within each kind
    QList<TControle> fundoPagina;     // on the page behind the bands (a watermark), page coordinates
    std::function<void(TFormularioRelatorio&)> antesDeImprimir;  // report start
    std::function<bool(int registro)> registro;                 // master records; one when not set
    bool novaPaginaPedida = false;

    virtual ~TFormularioRelatorio() = default;
    TBandaControles* banda(const QString& nome);
    TControle* controle(const QString& nome);  // the first of that name on any band
    QList<TControle*> todosControles(bool comSub = false);
};

// Prepares forms into one document, each numbered from page 1.
TDocumentoControles PrepararFormularios(const QList<TFormularioRelatorio*>& formularios);
// The document as a report: its pages drawn in place of bands.
TRelatorio RelatorioDeControles(const TDocumentoControles& documento, const QString& nome, const QString& criador,
                                const QString& palavrasChave = QString());

// Measures as the layer lays controls out.
double LarguraTextoUnidades(const TControle& c, const QString& texto);
double AlturaLinhaUnidades(const TControle& c);
// The lines a memo's text takes at its width.
int LinhasMemo(const TControle& c);
// The real face printed for a designed one (Arial, Times New Roman, Courier New).
QString FamiliaReal(const QString& familia);

// `dpiPontos` is the resolution whose dots the barcodes' modules are counted in: 0 is the device's
// own (a printer's, a picture's); a PDF, printed later on a printer it does not know, gives 300.
void DesenharPaginaControles(QPainter& p, const TPaginaPreparada& pagina, double dpiPontos = 0);

}  // namespace plat
