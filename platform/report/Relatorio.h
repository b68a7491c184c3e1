#pragma once
// A small banded report, described in code and drawn with QPainter: a title, page header and column
// header, groups with their headers and footers, detail rows with detail lists under them, a summary
// and a page footer with page numbers. The same layout feeds the printer, the PDF file and the
// preview, so what is previewed is what prints, page for page.
#include <Decimal.h>

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

class QPagedPaintDevice;
class QPageLayout;
class QPaintDevice;

namespace plat {

class TRelatorio;
struct TRegistroRelatorio;
struct TDocumentoControles;

enum class TAlinhamento { Esquerda, Centro, Direita };
enum class TLinhaRelatorio { Nenhuma, Simples, Dupla };

// What a cell sees while the report is laid out and drawn.
class TContextoRelatorio {
public:
    const TRelatorio* relatorio = nullptr;
    int registro = -1;                     // the current record (index), -1 when there is none
    const QVariantMap* detalhe = nullptr;  // the current row of a detail list
    // The records of the current group, [inicio, fim): a group header's or footer's own group, the
    // innermost group for detail rows, every record elsewhere (title, summary, page bands).
    int inicioGrupo = 0;
    int fimGrupo = 0;
    int pagina = 0;                        // 1-based; while measuring both are 999
    int paginas = 0;

    const TRegistroRelatorio* registroAtual() const;
    // A name is looked up in the detail row, then the record, then the report's variables (exact
    // name first, then ignoring case); "PAGINA" and "PAGINAS" are the page number and count.
    // Empty when the name is unknown.
    std::optional<QVariant> buscar(const QString& nome) const;
    QVariant valor(const QString& nome) const;  // null when unknown
    QString texto(const QString& nome, int casas = -1) const;
    // Sum and count over the records of the current group (the whole report in the summary).
    Decimal soma(const QString& campo) const;
    int quantidade() const { return fimGrupo - inicioGrupo; }
    // Fills "[nome]" and "[nome:casas]" from buscar; an unknown name stays as written.
    QString preencher(const QString& modelo) const;
};

// A value as a report cell shows it: Decimal and numbers with a decimal comma (thousands points for
// decimals; `casas` fixes the places, also for numeric text), dates "dd/MM/yyyy", date-times
// "dd/MM/yyyy HH:mm", times "HH:mm", booleans "Sim"/"Não", null as nothing.
QString TextoRelatorio(const QVariant& valor, int casas = -1);

// The placeholder of a field for a cell's text: "[nome]" or "[nome:casas]".
QString Campo(const QString& nome, int casas = -1);

struct TCelula {
    QString texto;  // fixed text with placeholders (TContextoRelatorio::preencher)
    std::function<QString(const TContextoRelatorio&)> funcao;  // computed text, in place of texto
    double largura = 0;                                        // mm; 0 shares what the others leave
    TAlinhamento alinhamento = TAlinhamento::Esquerda;
    double tamanhoFonte = 0;  // points; 0 takes the band's
    bool negrito = false;     // bold also when the band is
    bool italico = false;
    bool quebrar = true;      // wraps at word ends (the band grows); else one line, clipped
    QString familiaFonte;     // empty takes the band's, then the report's
    QColor cor;               // of the text; black when not set

    // A picture in place of the text (a logo, a QR code), as large as the box it is given and no
    // larger, its proportions kept, placed by the cell's alignment at the top of the cell. A box of 0
    // takes the cell's width (less its inner margins) and the height the proportions give. One-bit
    // pictures (QR codes) are enlarged without smoothing, so every module stays a sharp square.
    QImage imagem;
    double larguraImagem = 0;  // mm
    double alturaImagem = 0;   // mm

    // Cells stacked from top to bottom in this cell's column, each with its own font (the texts
    // beside a lateral logo or QR code); the cell is as tall as the stack.
    QList<TCelula> pilha;

    TCelula() = default;
    TCelula(const QString& t, double larguraMm = 0, TAlinhamento a = TAlinhamento::Esquerda);
    TCelula(const char* t, double larguraMm = 0, TAlinhamento a = TAlinhamento::Esquerda);
    static TCelula Calculada(std::function<QString(const TContextoRelatorio&)> f, double larguraMm = 0,
                             TAlinhamento a = TAlinhamento::Esquerda);
    // A text printed as it is: brackets in it are never taken for fields (a product's description,
    // a customer's name).
    static TCelula Literal(const QString& t, double larguraMm = 0, TAlinhamento a = TAlinhamento::Esquerda);
    static TCelula Imagem(const QImage& imagem, double larguraMm, double alturaMm,
                          TAlinhamento a = TAlinhamento::Centro, double larguraCelulaMm = 0);
    static TCelula Pilha(const QList<TCelula>& celulas, double larguraMm = 0);

    TCelula& comNegrito(bool b = true) { negrito = b; return *this; }
    TCelula& comItalico(bool b = true) { italico = b; return *this; }
    TCelula& comFonte(double pontos) { tamanhoFonte = pontos; return *this; }
    TCelula& comFamilia(const QString& familia) { familiaFonte = familia; return *this; }
    TCelula& comCor(const QColor& c) { cor = c; return *this; }
    TCelula& semQuebra() { quebrar = false; return *this; }

    QString textoEm(const TContextoRelatorio& ctx) const;
};

// One line of cells, left to right, as tall as its tallest cell.
struct TBanda {
    QList<TCelula> celulas;
    double tamanhoFonte = 0;  // points; 0 takes the report's
    bool negrito = false;
    QString familiaFonte;     // empty takes the report's
    double alturaMinima = 0;  // mm
    double espacamento = 0.3; // mm above and below the text
    QColor fundo;             // filled behind the band across the printable width; none when not set
    TLinhaRelatorio linhaAcima = TLinhaRelatorio::Nenhuma;
    TLinhaRelatorio linhaAbaixo = TLinhaRelatorio::Nenhuma;
    std::function<bool(const TContextoRelatorio&)> visivel;  // printed only when it says so

    TBanda() = default;
    TBanda(std::initializer_list<TCelula> c) : celulas(c) {}

    TBanda& comFonte(double pontos) { tamanhoFonte = pontos; return *this; }
    TBanda& comNegrito(bool b = true) { negrito = b; return *this; }
    TBanda& comFamilia(const QString& familia) { familiaFonte = familia; return *this; }
    TBanda& comFundo(const QColor& c) { fundo = c; return *this; }
    TBanda& comEspacamento(double mmAcimaEAbaixo) { espacamento = mmAcimaEAbaixo; return *this; }
    TBanda& comAlturaMinima(double alturaMm) { alturaMinima = alturaMm; return *this; }
    TBanda& comLinhaAcima(TLinhaRelatorio l = TLinhaRelatorio::Simples) { linhaAcima = l; return *this; }
    TBanda& comLinhaAbaixo(TLinhaRelatorio l = TLinhaRelatorio::Simples) { linhaAbaixo = l; return *this; }
    TBanda& quando(std::function<bool(const TContextoRelatorio&)> f) { visivel = std::move(f); return *this; }

    // A band that is only a rule across the page.
    static TBanda Linha(TLinhaRelatorio tipo = TLinhaRelatorio::Simples);
};

// Records with the same value of `campo` in a row form a group.
struct TGrupoRelatorio {
    QString campo;
    QList<TBanda> cabecalho;
    QList<TBanda> rodape;
};

// A list under each record (its ingredients, notes ...), named in TRegistroRelatorio::detalhes.
// Printed only for records whose list has rows.
struct TSubDetalheRelatorio {
    QString lista;
    QList<TBanda> cabecalho;
    QList<TBanda> detalhe;  // once per row
    QList<TBanda> rodape;
};

struct TRegistroRelatorio {
    QVariantMap valores;
    QHash<QString, QList<QVariantMap>> detalhes;
};

// Page size and margins in millimetres. Roll paper has no fixed height: the report is one page as
// tall as its content.
struct TPaginaRelatorio {
    double largura = 210;
    double altura = 297;  // 0: roll paper
    double margemEsquerda = 10;
    double margemDireita = 10;
    double margemSuperior = 10;
    double margemInferior = 10;

    bool bobina() const { return altura <= 0; }
    static TPaginaRelatorio A4(bool paisagem = false);
    static TPaginaRelatorio Carta(bool paisagem = false);
    static TPaginaRelatorio Bobina(double larguraMm = 80, double margemMm = 3);
};

class TRelatorio {
public:
    QString nome;  // the print job's and the PDF's title
    QString criador;  // the PDF's creator; the program's name when empty
    QString palavrasChave;  // the PDF's keywords; none when empty
    // Pages prepared from forms of placed controls (RelatorioControles.h), drawn in place of the
    // bands below, which are then ignored.
    std::shared_ptr<const TDocumentoControles> controles;
    TPaginaRelatorio pagina = TPaginaRelatorio::A4();
    QString familiaFonte = QStringLiteral("DejaVu Sans");
    double tamanhoFonte = 9;  // points
    QVariantMap variaveis;

    QList<TBanda> titulo;            // top of the first page
    QList<TBanda> cabecalhoPagina;   // top of every page
    QList<TBanda> cabecalhoColunas;  // under the page header, on every page
    QList<TGrupoRelatorio> grupos;   // outermost first
    QList<TBanda> detalhe;           // once per record
    QList<TSubDetalheRelatorio> subdetalhes;
    QList<TBanda> resumo;            // after the last record
    QList<TBanda> rodapePagina;      // bottom of every page (right after the content on roll paper)

    QList<TRegistroRelatorio> registros;

    TRegistroRelatorio& adicionar(const QVariantMap& valores);
};

// Lays the report out: its page count, and the size of its pages in millimetres (the grown height
// on roll paper).
int ContarPaginas(const TRelatorio& r);
QSizeF TamanhoPaginaMm(const TRelatorio& r);

// Draws every page on a printer or PDF writer, setting its page size first (margins are the
// report's own). `copias` repeats the whole document. `dpiPontos` is the resolution whose dots the
// barcodes' modules are laid on (DesenharPaginaControles): 0 is the device's own.
void DesenharRelatorio(const TRelatorio& r, QPagedPaintDevice& dispositivo, int copias = 1, double dpiPontos = 0);

// What the pages are drawn on when it is not a paged device of Qt's (the layer's own PDF writer).
class TDestinoPaginas {
public:
    virtual ~TDestinoPaginas() = default;
    // Sizes the pages from the next one begun (the first too, before the painter begins).
    virtual void definirLayout(const QPageLayout& layout) = 0;
    virtual QPaintDevice& dispositivo() = 0;
    virtual bool novaPagina() = 0;
};
void DesenharRelatorio(const TRelatorio& r, TDestinoPaginas& destino, int copias = 1, double dpiPontos = 0);

// The width in millimetres of one line of text in a font of the report layer, measured as the layer
// lays it out, so a caller can fit a text to a cell (shrink a font, pad or cut a description).
double LarguraTextoMm(const QString& texto, const QString& familia, double pontos, bool negrito = false,
                      bool italico = false);

// The pages as white images at `dpi`.
QList<QImage> RenderizarPaginas(const TRelatorio& r, double dpi = 96);

// A report of fixed-width text lines (a receipt's text), in a font sized so `colunas` characters
// fill the printable width.
TRelatorio RelatorioDeTexto(const QStringList& linhas, int colunas,
                            const TPaginaRelatorio& pagina = TPaginaRelatorio::Bobina());

}  // namespace plat
