/*
 * Lays out forms of placed controls into pages and paints those pages. PrepararFormularios runs
 * one Preparador over the forms in order: for each record it calls the bands' handlers, sizes
 * copies of their controls, breaks pages and stores the controls at their place on the page.
 * RelatorioDeControles wraps the result in a TRelatorio, and DesenharPaginaControles later paints
 * one page of it. Layout works in units of 1/96 inch. Measuring and painting share the same font
 * and line breaking, so both must change together or a memo would print other lines than its
 * height was computed for.
 */
#include "RelatorioControles.h"

#include "FontesRelatorio.h"
#include "ImagemRelatorio.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QTextLayout>
#include <QTransform>

#include <cmath>

namespace plat {

namespace {

// Text is measured and drawn in a finer unit than the report's, so small fonts keep their widths.
constexpr double kFino = 20.0;

// The font in fine pixels: 9 points become 9 * 96 / 72 * 20 = 240. The floor of 1 is there because
// Qt refuses a pixel size of zero or less. Hinting is off so glyph widths scale evenly and the
// measured width holds at any device resolution.
QFont fonteFina(const TControle& c)
{
    QFont f(FamiliaRelatorio(FamiliaReal(c.familia), c.negrito, c.italico));
    f.setPixelSize(qMax(1, qRound(c.pontos * 96.0 / 72.0 * kFino)));
    f.setBold(c.negrito);
    f.setItalic(c.italico);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Fills the page placeholders, matched exactly and in capitals. It runs when a page is drawn,
// because the page count is only known once the whole form is laid out; the stored controls keep
// the placeholders.
QString comPaginas(const QString& t, int pagina, int paginas)
{
    if (!t.contains(QLatin1Char('[')))
        return t;
    QString r = t;
    r.replace(QStringLiteral("[PAGINAS]"), QString::number(paginas));
    r.replace(QStringLiteral("[PAGINA]"), QString::number(pagina));
    return r;
}

// The lines of a memo's text at its width: its own line breaks, then word wrapping.
QStringList quebrar(const TControle& c)
{
    QStringList linhas;
    const QFont f = fonteFina(c);
    // At least one fine unit, so a control of zero or negative width still gives the layout a line
    // to fill.
    const double largura = qMax(1.0, c.largura * kFino);
    QString t = c.texto;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString& paragrafo : t.split(QLatin1Char('\n'))) {
        // A blank line within the text must stay as a line of its own, as it takes up height like
        // the others.
        if (paragrafo.isEmpty()) {
            linhas.append(QString());
            continue;
        }
        QTextLayout layout(paragrafo, f);
        QTextOption op;
        // A word longer than the line is cut wherever the width ends, so no line runs past the
        // memo's side.
        op.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(op);
        layout.beginLayout();
        for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
            l.setLineWidth(largura);
            linhas.append(paragrafo.mid(l.textStart(), l.textLength()));
        }
        layout.endLayout();
    }
    // Blank lines at the end take no room, but one line always stays: "a\n\n" gives one line, and
    // an empty text gives one empty line. Callers can count on at least one.
    while (!linhas.isEmpty() && linhas.last().isEmpty() && linhas.size() > 1)
        linhas.removeLast();
    return linhas;
}

int flagsDe(TAlinhamento a)
{
    switch (a) {
    case TAlinhamento::Centro: return Qt::AlignHCenter | Qt::AlignTop;
    case TAlinhamento::Direita: return Qt::AlignRight | Qt::AlignTop;
    case TAlinhamento::Esquerda: break;
    }
    return Qt::AlignLeft | Qt::AlignTop;
}

// Shrinks or widens an auto-sized label to its text; other controls are left alone. Page
// placeholders are measured as 999, so numbers of up to three digits fit later. A right-aligned
// label gets its new x from direita() before largura is overwritten, while the others keep their x
// and change on the right.
void ajustarAoTexto(TControle& c)
{
    if (c.tipo != TTipoControle::Rotulo || !c.autoTamanho)
        return;
    const double w = LarguraTextoUnidades(c, comPaginas(c.texto, 999, 999));
    if (c.alinhamento == TAlinhamento::Direita)
        c.x = c.direita() - w;
    c.largura = w;
    c.altura = AlturaLinhaUnidades(c);
}

// A barcode on the device's dots (TControle::moduloMm). False when the picture is no one-bit code, the
// page is turned, or the box does not hold one dot a module: it is then drawn as any picture.
bool desenharCodigo(QPainter& p, const TControle& c, const QRectF& caixa, double dpiPontos)
{
    const QImage bits = ImagemPretoEBranco(c.imagem);
    const QTransform t = p.deviceTransform();
    // A turned or mirrored page has no left-to-right row of dots to lay the modules on.
    if (bits.isNull() || t.isRotating() || t.m11() <= 0)
        return false;
    const QRectF alvo = t.mapRect(caixa);
    // The device's units an inch (the painter's unit here is 1/kFino of 1/96 inch), and a dot's.
    const double dpiDispositivo = t.m11() * kFino * 96.0;
    // The dots may be coarser than the device's units: on a 1200 dpi device with dpiPontos 300,
    // ponto is 4 units a dot.
    const double dpi = dpiPontos > 0 ? dpiPontos : dpiDispositivo;
    const double ponto = dpiDispositivo / dpi;
    // The box in whole dots, and the dots a module: the fewest that reach the minimum, fewer only
    // when the box holds no more.
    const qint64 inicio = qint64(std::ceil(alvo.left() / ponto - 1e-6));
    // Both edges round inwards to whole dots, so the code never leaves its box; the small
    // tolerance keeps an edge that lies on a dot from losing it to floating-point error.
    const qint64 fim = qint64(std::floor(alvo.right() / ponto + 1e-6));
    const qint64 modulos = bits.width();
    // For example, a minimum of 0.25 mm at 300 dpi is 2.95 dots, so 3. A box of 300 dots with 95
    // modules holds 300 / 95 = 3 a module, so k is 3.
    const qint64 minimo = qMax<qint64>(1, qint64(std::ceil(c.moduloMm / 25.4 * dpi - 1e-3)));
    const qint64 k = qMin(minimo, (fim - inicio) / modulos);
    if (k < 1)
        return false;
    // Centres the code in whole dots: with 285 of 300 dots used, the 15 left over put 7 before it.
    // Half a dot here would take every bar off the grid.
    const qint64 esquerda = inicio + (fim - inicio - modulos * k) / 2;
    // Enlarged to one pixel a dot first, as the band layer enlarges its codes, so no reader smooths a
    // bar's edges: a PDF's picture then is that of a 300 dpi printer, which a reader at that
    // resolution draws pixel for pixel (poppler greys the edges of one it has to halve).
    const QImage img = AmpliarPretoEBranco(bits, int(k));
    // Its sides a hair inside the dots' edges: poppler lays a picture from the pixel its left side
    // falls in to the one after the pixel its right side falls in, so one that ends exactly on a
    // pixel's edge would come out a dot wider, a column repeated in the middle of the code.
    const double fio = 1.0 / 16;
    p.save();
    // From here on coordinates are the device's own, as alvo already is; the surrounding save and
    // restore give the caller back its scale and its smoothing hint.
    p.resetTransform();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QRectF(double(esquerda) * ponto + fio, alvo.top(), double(modulos * k) * ponto - 2 * fio, alvo.height()), img);
    p.restore();
    return true;
}

// Turns forms into the pages of one document. The cursor y moves down the current page as colocar
// places bands, and one object serves every form, so fimRolo gathers the tallest across them. It
// keeps a reference to the document, which must outlive it, and the handlers it calls may change
// the form while it is being laid out.
class Preparador {
public:
    explicit Preparador(TDocumentoControles& d) : doc(d) {}

    void preparar(TFormularioRelatorio& f)
    {
        form = &f;
        // The document may already hold other forms' pages; this marks where this form's begin, so
        // its total counts only its own.
        inicioPaginas = int(doc.paginas.size());
        // Called before the first page opens, so what it changes in the bands already shows in the
        // first headers.
        if (f.antesDeImprimir)
            f.antesDeImprimir(f);
        f.novaPaginaPedida = false;
        pagina = 0;
        abrirPagina();
        // Records are numbered from 1 and go on until the callback returns false; a form without
        // the callback prints its detail bands once.
        for (int r = 1; f.registro ? f.registro(r) : r == 1; ++r) {
            for (TBandaControles& b : f.bandas) {
                if (b.tipo == TTipoBandaControles::Detalhe)
                    por(b, r);
                else if (b.tipo == TTipoBandaControles::SubDetalhe && b.visivel && b.registroSub)
                    for (int s = 1; b.registroSub(s); ++s)
                        for (TBandaControles& sb : b.bandasSub)
                            por(sb, s);
            }
        }
        for (TBandaControles& b : f.bandas)
            if (b.tipo == TTipoBandaControles::Resumo)
                por(b, 0);
        fecharPagina();
        // Only now is the count known. Page numbers and totals restart with each form: forms of 2
        // and 3 pages give 1 and 2 of 2, then 1 to 3 of 3.
        const int total = int(doc.paginas.size()) - inicioPaginas;
        for (int i = inicioPaginas; i < doc.paginas.size(); ++i)
            doc.paginas[i].paginas = total;
    }

private:
    // Millimetres to layout units: 25.4 mm are 96 units.
    double unidades(double mm) const { return mm * 96.0 / 25.4; }
    double topoUtil() const { return unidades(form->margemSuperior); }
    // Room kept for the footers, from their set heights; what a growing memo adds to a footer is
    // not counted here.
    double rodapeAltura() const
    {
        double h = 0;
        for (const TBandaControles& b : form->bandas)
            if (b.tipo == TTipoBandaControles::RodapePagina && b.visivel)
                h += b.altura;
        return h;
    }
    // Roll paper never breaks: its page ends where its content does.
    double limite() const
    {
        // The lowest y a band may reach. On a page 1122 units tall with a 10 mm margin (37.8) and
        // 40 units of footer it is 1044.2.
        return form->alturaIlimitada ? 1e12 : form->altura - unidades(form->margemInferior) - rodapeAltura();
    }

    // Starts a page and prints its top in a fixed order, whatever the order of the bands in the
    // form: page headers, titles on the form's first page only, then column headers. The page is
    // appended first because colocar writes to the last page.
    void abrirPagina()
    {
        ++pagina;
        doc.paginas.append(TPaginaPreparada{});
        doc.paginas.last().pagina = pagina;
        y = topoUtil();
        for (TBandaControles& b : form->bandas)
            if (b.tipo == TTipoBandaControles::CabecalhoPagina)
                emitir(b, 0, false);
        if (pagina == 1)
            for (TBandaControles& b : form->bandas)
                if (b.tipo == TTipoBandaControles::Titulo)
                    emitir(b, 0, false);
        for (TBandaControles& b : form->bandas)
            if (b.tipo == TTipoBandaControles::CabecalhoColunas)
                emitir(b, 0, false);
        // The first free place under the headers. A cursor still here means the page has no
        // content yet, and breaking again would only give another empty page.
        inicioConteudo = y;
    }

    void fecharPagina()
    {
        QList<TBandaControles*> rodape;
        for (TBandaControles& b : form->bandas)
            if (b.tipo == TTipoBandaControles::RodapePagina && b.visivel)
                rodape.append(&b);
        // Where each footer goes, so its handler knows; a footer it hides leaves its room empty.
        double topo = form->alturaIlimitada ? y : limite();
        for (TBandaControles* b : rodape) {
            b->topo = topo;
            topo += b->altura;
        }
        // Roll paper has its footers right after the content, so the page ends at the last footer
        // plus the bottom margin.
        if (form->alturaIlimitada)
            fimRolo = qMax(fimRolo, topo + unidades(form->margemInferior));
        for (TBandaControles* b : rodape) {
            bool ok = true;
            if (b->antesDeImprimir) {
                TEstadoImpressao e{form, pagina, 0, false, b->topo};
                b->antesDeImprimir(*b, e, ok);
            }
            // The handler can skip the footer through ok or by hiding the band, so both are looked
            // at again after it ran.
            if (ok && b->visivel) {
                y = b->topo;
                QList<TControle> cs;
                const double h = medir(*b, cs);
                colocar(*b, cs, h);
            }
        }
        // The picture behind the bands goes first, where the handlers left it.
        QList<TControle> fundo;
        for (const TControle& c : form->fundoPagina)
            if (c.visivel)
                fundo.append(c);
        // Put in front of the list because controls are painted in order. Their positions are the
        // page's own: unlike band controls, they are not shifted by the margins.
        doc.paginas.last().controles = fundo + doc.paginas.last().controles;
    }

    // Runs the footer handlers of the old page and the header handlers of the new one, so anything
    // measured before this call may be out of date after it.
    void novaPagina()
    {
        fecharPagina();
        abrirPagina();
    }

    // The controls as they print: sizes to their texts, memos grown, stretched ones to the height.
    double medir(TBandaControles& b, QList<TControle>& cs) const
    {
        // Works on a copy: growth for this record must not stay in the band and add up over the
        // next ones.
        cs = b.controles;
        double extra = 0;
        for (TControle& c : cs) {
            ajustarAoTexto(c);
            if (c.tipo == TTipoControle::Memo && c.cresce && c.visivel) {
                const double h = LinhasMemo(c) * AlturaLinhaUnidades(c);
                // The band grows by the largest growth among its memos. A memo set 15 high that
                // needs 3 lines of 14 becomes 42, so a band of 20 becomes 47. A memo with less
                // text shrinks, but the band does not.
                extra = qMax(extra, h - c.altura);
                c.altura = h;
            }
        }
        const double altura = b.altura + extra;
        // A second pass, since the band's final height is known only after every memo has been
        // measured.
        for (TControle& c : cs)
            if (c.esticar)
                c.altura = altura - c.y - (c.tipo == TTipoControle::Linha ? 0 : 0);
        return altura;
    }

    // Moves controls from band to page positions and advances the cursor by the band's height.
    // Hidden controls are left out here, so the page holds only what prints.
    void colocar(TBandaControles& b, const QList<TControle>& cs, double altura)
    {
        b.topo = y;
        const double x0 = unidades(form->margemEsquerda);
        TPaginaPreparada& p = doc.paginas.last();
        for (TControle c : cs) {
            if (!c.visivel)
                continue;
            c.x += x0;
            c.y += y;
            p.controles.append(c);
        }
        // The page recorded here counts through the whole document, unlike the number printed on
        // the page, which restarts with each form.
        doc.bandas.append(TBandaImpressa{b.nome, int(doc.paginas.size()), y, altura});
        y += altura;
    }

    // A page header, title or column header at the top of the page.
    void emitir(TBandaControles& b, int registro, bool)
    {
        // A hidden band's handler is not called. A request for a new page made by a handler here
        // has no effect, as the page has just begun.
        bool ok = b.visivel;
        if (ok && b.antesDeImprimir) {
            TEstadoImpressao e{form, pagina, registro, false, y};
            b.antesDeImprimir(b, e, ok);
        }
        if (!ok || !b.visivel)
            return;
        QList<TControle> cs;
        const double h = medir(b, cs);
        colocar(b, cs, h);
    }

    // Places one content band: handler first, then the page break it asked for, then measuring,
    // then a break if the band does not fit. Clearing ok skips this printing only, whereas setting
    // visivel to false also silences the handler on later records, so something else must show the
    // band again.
    void por(TBandaControles& b, int registro)
    {
        if (!b.visivel)
            return;
        bool ok = true;
        TEstadoImpressao e{form, pagina, registro, false, y};
        if (b.antesDeImprimir)
            b.antesDeImprimir(b, e, ok);
        if (!ok || !b.visivel)
            return;
        if (e.novaPagina)
            novaPagina();
        QList<TControle> cs;
        double h = medir(b, cs);
        // Without the second condition, a band taller than a page would move from one empty page
        // to the next.
        if (y + h > limite() && y > inicioConteudo) {
            novaPagina();
            // Measured again, because the footer and header handlers run by the break may have
            // changed this band's controls.
            h = medir(b, cs);
        }
        // Taller than a whole page: a growing memo goes on over the next pages by whole lines.
        int memo = -1;
        // With several growing memos, the last one in the list is the one split.
        for (int i = 0; i < cs.size(); ++i)
            if (cs.at(i).tipo == TTipoControle::Memo && cs.at(i).cresce && cs.at(i).visivel)
                memo = i;
        // With no growing memo there is nothing to split, so the band is placed whole even if it
        // runs past the limit.
        if (y + h <= limite() || memo < 0) {
            colocar(b, cs, h);
            return;
        }
        QStringList linhas = quebrar(b.controles.at(memo));
        const double alturaLinha = AlturaLinhaUnidades(cs.at(memo));
        // The part of the height that is not memo lines, repeated with every piece. A band of 500
        // with 30 lines of 14 leaves 500 - 420 = 80.
        const double fixo = h - linhas.size() * alturaLinha;
        while (!linhas.isEmpty()) {
            // With 1000 as the limit, the cursor at 100 and 80 fixed, (1000 - 100 - 80) / 14 gives
            // 58 whole lines.
            int cabem = int((limite() - y - fixo) / alturaLinha);
            if (cabem < 1 && y > inicioConteudo) {
                novaPagina();
                continue;
            }
            // At least one line goes on each page, even where none fits, so the loop is sure to
            // end.
            cabem = qBound(1, cabem, int(linhas.size()));
            // Each piece starts from all the controls, so labels and frames beside the memo print
            // again on every page it reaches.
            QList<TControle> parte = cs;
            parte[memo].texto = QStringList(linhas.mid(0, cabem)).join(QLatin1Char('\n'));
            parte[memo].altura = cabem * alturaLinha;
            const double hp = fixo + cabem * alturaLinha;
            // Stretched controls were sized to the undivided band and must follow the height of
            // this piece.
            for (TControle& c : parte)
                if (c.esticar)
                    c.altura = hp - c.y;
            colocar(b, parte, hp);
            linhas = linhas.mid(cabem);
            // No break after the last piece: the next band goes on right below it.
            if (!linhas.isEmpty())
                novaPagina();
        }
    }

    TDocumentoControles& doc;
    TFormularioRelatorio* form = nullptr;
    int inicioPaginas = 0;
    int pagina = 0;
    double y = 0;
    double inicioConteudo = 0;

public:
    // The tallest page of the roll-paper forms prepared, units.
    double fimRolo = 0;
};

}  // namespace

// Leaves tipo at the default of TControle, while the other makers here set it.
TControle TControle::Rotulo(const QString& nome, double x, double y, double largura, double altura,
                            const QString& texto, double pontos, bool negrito, TAlinhamento a)
{
    TControle c;
    c.nome = nome;
    c.x = x;
    c.y = y;
    c.largura = largura;
    c.altura = altura;
    c.texto = texto;
    c.pontos = pontos;
    c.negrito = negrito;
    c.alinhamento = a;
    return c;
}

TControle TControle::Quadro(const QString& nome, double x, double y, double largura, double altura)
{
    TControle c;
    c.nome = nome;
    c.tipo = TTipoControle::Quadro;
    c.x = x;
    c.y = y;
    c.largura = largura;
    c.altura = altura;
    return c;
}

// Keeps the end point as a size, which may be negative: a line from (10, 50) to (60, 20) has
// largura 50 and altura -30. Drawing from the box's top left to its bottom right brings back both
// points.
TControle TControle::Linha(const QString& nome, double x1, double y1, double x2, double y2)
{
    TControle c = Quadro(nome, x1, y1, x2 - x1, y2 - y1);
    c.tipo = TTipoControle::Linha;
    return c;
}

// The colour goes in fundo, not cor, because the fill is painted from the background.
TControle TControle::Preenchimento(const QString& nome, double x, double y, double largura, double altura,
                                   const QColor& cor)
{
    TControle c = Quadro(nome, x, y, largura, altura);
    c.tipo = TTipoControle::Preenchimento;
    c.fundo = cor;
    return c;
}

// The first control with exactly this name, or null. The pointer goes into the band's own list, so
// adding or removing controls may leave it dangling.
TControle* TBandaControles::controle(const QString& n)
{
    for (TControle& c : controles)
        if (c.nome == n)
            return &c;
    return nullptr;
}

const TControle* TBandaControles::controle(const QString& n) const
{
    for (const TControle& c : controles)
        if (c.nome == n)
            return &c;
    return nullptr;
}

// Where a band came out on a page, counted from 1 through the whole document. A band printed
// several times on the page, such as a detail, gives its first place only.
const TBandaImpressa* TDocumentoControles::banda(const QString& nome, int pagina) const
{
    for (const TBandaImpressa& b : bandas)
        if (b.nome == nome && b.pagina == pagina)
            return &b;
    return nullptr;
}

// Copies of the controls with that name as they print, placed on the page and sized. A detail's
// control appears once for each printing, and a page out of range gives an empty list.
QList<TControle> TDocumentoControles::controles(const QString& nome, int pagina) const
{
    QList<TControle> r;
    if (pagina < 1 || pagina > paginas.size())
        return r;
    for (const TControle& c : paginas.at(pagina - 1).controles)
        if (c.nome == nome)
            r.append(c);
    return r;
}

// Looks at each band and then at its sub-bands before going on to the next, so with repeated names
// the earliest in that order wins.
TBandaControles* TFormularioRelatorio::banda(const QString& nome)
{
    for (TBandaControles& b : bandas) {
        if (b.nome == nome)
            return &b;
        for (TBandaControles& s : b.bandasSub)
            if (s.nome == nome)
                return &s;
    }
    return nullptr;
}

// Searches the bands and their sub-bands first and the page's background last; a name used in both
// finds the band's control.
TControle* TFormularioRelatorio::controle(const QString& nome)
{
    for (TBandaControles& b : bandas) {
        if (TControle* c = b.controle(nome))
            return c;
        for (TBandaControles& s : b.bandasSub)
            if (TControle* c = s.controle(nome))
                return c;
    }
    for (TControle& c : fundoPagina)
        if (c.nome == nome)
            return &c;
    return nullptr;
}

// Pointers to the controls in the bands, for changes to many at once. The background's controls
// are not among them, and changing the lists afterwards may invalidate the pointers.
QList<TControle*> TFormularioRelatorio::todosControles(bool comSub)
{
    QList<TControle*> r;
    for (TBandaControles& b : bandas) {
        for (TControle& c : b.controles)
            r.append(&c);
        if (comSub)
            for (TBandaControles& s : b.bandasSub)
                for (TControle& c : s.controles)
                    r.append(&c);
    }
    return r;
}

// The first form decides for the whole document: page size, whether it is roll paper, and title.
// The size is read before any handler runs, so a start handler that changes the form's width does
// not change the document's. No forms give a document without pages.
TDocumentoControles PrepararFormularios(const QList<TFormularioRelatorio*>& formularios)
{
    TDocumentoControles doc;
    if (!formularios.isEmpty()) {
        doc.largura = formularios.first()->largura;
        doc.altura = formularios.first()->altura;
    }
    Preparador p(doc);
    for (TFormularioRelatorio* f : formularios)
        p.preparar(*f);
    // Roll paper: the document as tall as its tallest form.
    if (!formularios.isEmpty() && formularios.first()->alturaIlimitada)
        doc.altura = p.fimRolo;
    // The first form's title, as its report-start handler left it.
    if (!formularios.isEmpty())
        doc.titulo = formularios.first()->titulo;
    return doc;
}

TRelatorio RelatorioDeControles(const TDocumentoControles& documento, const QString& nome, const QString& criador,
                                const QString& palavrasChave)
{
    TRelatorio r;
    r.nome = nome;
    r.criador = criador;
    r.palavrasChave = palavrasChave;
    r.pagina.largura = documento.largura * 25.4 / 96.0;
    r.pagina.altura = documento.altura * 25.4 / 96.0;
    // The report holds its own constant copy, so it can outlive the caller's document and later
    // changes to that one do not reach it.
    r.controles = std::make_shared<const TDocumentoControles>(documento);
    return r;
}

// Swaps three common families, in any letter case, for the Liberation fonts, which have the same
// character widths, so texts break and fit as they would in the originals. Other names pass
// unchanged.
QString FamiliaReal(const QString& familia)
{
    if (familia.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Sans");
    if (familia.compare(QLatin1String("Times New Roman"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Serif");
    if (familia.compare(QLatin1String("Courier New"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Mono");
    return familia;
}

// The width of the text as a single line, without wrapping; placeholders are measured as written
// unless the caller fills them first.
double LarguraTextoUnidades(const TControle& c, const QString& texto)
{
    return QFontMetricsF(fonteFina(c)).horizontalAdvance(texto) / kFino;
}

// The distance from one line to the next, leading included. Memo heights, page splitting and
// drawing all step by it.
double AlturaLinhaUnidades(const TControle& c)
{
    return QFontMetricsF(fonteFina(c)).lineSpacing() / kFino;
}

int LinhasMemo(const TControle& c)
{
    return int(quebrar(c).size());
}

// Paints one prepared page, in list order, so later controls cover earlier ones. It expects a
// painter whose unit is 1/96 inch and scales it down by kFino, which is why every size below is
// multiplied by kFino.
void DesenharPaginaControles(QPainter& p, const TPaginaPreparada& pagina, double dpiPontos)
{
    p.save();
    p.scale(1.0 / kFino, 1.0 / kFino);
    for (const TControle& c : pagina.controles) {
        const QRectF caixa(c.x * kFino, c.y * kFino, c.largura * kFino, c.altura * kFino);
        QPen caneta(c.cor.isValid() ? c.cor : QColor(Qt::black));
        // Lines are at least half a unit thick, so a thickness of 0 still prints.
        caneta.setWidthF(qMax(0.5, c.espessura) * kFino);
        // Frames fill themselves below, and a line's box is no area to fill.
        if (c.fundo.isValid() && c.tipo != TTipoControle::Linha && c.tipo != TTipoControle::Quadro)
            p.fillRect(caixa, c.fundo);
        switch (c.tipo) {
        case TTipoControle::Preenchimento:
            break;
        case TTipoControle::Quadro:
            if (c.fundo.isValid())
                p.fillRect(caixa, c.fundo);
            p.setPen(caneta);
            p.setBrush(Qt::NoBrush);
            p.drawRect(caixa);
            break;
        case TTipoControle::Linha:
            p.setPen(caneta);
            p.drawLine(caixa.topLeft(), caixa.bottomRight());
            break;
        case TTipoControle::Imagem: {
            if (c.imagem.isNull())
                break;
            // When the code cannot be laid on whole dots, it goes on and is drawn like any other
            // picture.
            if (c.moduloMm > 0 && desenharCodigo(p, c, caixa, dpiPontos))
                break;
            QRectF alvo = caixa;
            if (c.modo == TModoImagem::Ajustar) {
                QSizeF s = c.imagem.size();
                // The largest size that fits with its proportions kept, centred: a 200 x 100
                // picture in a box of 100 x 100 is drawn 100 x 50.
                s.scale(caixa.size(), Qt::KeepAspectRatio);
                alvo = QRectF(caixa.center() - QPointF(s.width() / 2, s.height() / 2), s);
            } else if (c.modo == TModoImagem::Centralizar) {
                // One pixel of the picture to one layout unit, so a picture larger than its box
                // reaches past it on all sides. In the modes not handled here, the picture is
                // stretched to the box.
                const QSizeF s(c.imagem.width() * kFino, c.imagem.height() * kFino);
                alvo = QRectF(caixa.center() - QPointF(s.width() / 2, s.height() / 2), s);
            }
            const QImage bits = ImagemPretoEBranco(c.imagem);
            // Smoothing would grey the sharp edges of a one-bit picture.
            p.setRenderHint(QPainter::SmoothPixmapTransform, c.imagem.depth() > 1);
            p.drawImage(alvo, bits.isNull() ? c.imagem : bits);
            break;
        }
        case TTipoControle::Rotulo:
        case TTipoControle::Memo: {
            p.setFont(fonteFina(c));
            p.setPen(c.cor.isValid() ? c.cor : QColor(Qt::black));
            const QString texto = comPaginas(c.texto, pagina.pagina, pagina.paginas);
            if (c.tipo == TTipoControle::Rotulo && c.rotacao == 90) {
                // Turned a quarter left: the box's height is the line's length.
                p.save();
                // The origin moves to the bottom left corner and the axes turn, so the text reads
                // upwards, starting at the bottom of the box.
                p.translate(caixa.left(), caixa.bottom());
                p.rotate(-90);
                p.drawText(QRectF(0, 0, qMax(caixa.height(), 1.0), qMax(caixa.width(), 1.0)), flagsDe(c.alinhamento) | Qt::TextDontClip,
                           texto);
                p.restore();
                break;
            }
            if (c.tipo == TTipoControle::Rotulo) {
                // The text is not clipped, so a box slightly too small, or empty, still shows it
                // whole.
                p.drawText(QRectF(caixa.x(), caixa.y(), qMax(caixa.width(), 1.0), qMax(caixa.height(), 1.0)),
                           flagsDe(c.alinhamento) | Qt::TextDontClip, texto);
                break;
            }
            // A copy with the page numbers filled in, because quebrar takes its text from the
            // control.
            TControle m = c;
            m.texto = texto;
            const double passo = AlturaLinhaUnidades(c) * kFino;
            const QStringList linhas = quebrar(m);
            for (int i = 0; i < linhas.size(); ++i) {
                const double topo = caixa.y() + i * passo;
                // A line counts as fitting once three quarters of it lie in the box. With lines of
                // 14 in a box of 38, the third starts at 28 and needs 38.5, so two are shown.
                if (!c.cresce && topo + passo * 0.75 > caixa.bottom())
                    break;  // a fixed memo shows whole lines only
                p.drawText(QRectF(caixa.x(), topo, caixa.width(), passo), flagsDe(c.alinhamento) | Qt::TextDontClip,
                           linhas.at(i));
            }
            break;
        }
        }
    }
    p.restore();
}

}  // namespace plat
