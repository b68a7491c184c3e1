/*
 * Lays a report out as bands on pages, in device-independent units, and draws those pages on a
 * paged device or on images. Montador filters and measures the bands and records each with its
 * context, position and height; desenharPagina later draws from that record, with the real page
 * numbers. Measuring and drawing share the functions for columns, fonts and text, so a change in
 * one side must be matched in the other. The layout keeps pointers into the report, which must
 * stay alive and unchanged until drawing ends. A report made of controls skips the band layout and
 * has its pages drawn by DesenharPaginaControles.
 */
#include "Relatorio.h"
#include "FontesRelatorio.h"
#include "ImagemRelatorio.h"
#include "RelatorioControles.h"

#include <Abortar.h>

#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <QRegularExpression>
#include <QTime>

#include <limits>

namespace plat {

namespace {

// Layout runs in a fixed unit of 1/1200 inch with fonts in pixels of that unit, whatever the device:
// the printer, the PDF and the preview then break lines and pages in the same places.
constexpr double kUnidadesPorPolegada = 1200.0;
// The page count is known only when the layout is finished, so both numbers have this value until
// then. Visibility is decided during layout, so a band's test that reads the page number sees 999
// on every page.
constexpr int kMedindo = 999;  // page number and count while measuring

// 25.4 mm is 1200 units, so an A4 width of 210 mm is about 9921.
double mm(double v)
{
    return v * kUnidadesPorPolegada / 25.4;
}

double paraMm(double unidades)
{
    return unidades * 25.4 / kUnidadesPorPolegada;
}

// Taken off both sides of a cell when it is measured and again when it is drawn; if the two
// differed, text would wrap into more lines than its band has room for.
const double kFolgaCelula = mm(0.4);  // blank space left and right inside every cell
const double kEspessuraLinha = mm(0.25);

// The height a rule takes up in its band, not the thickness of its stroke; desenharLinha places
// the strokes inside it.
double alturaLinha(TLinhaRelatorio l)
{
    switch (l) {
    case TLinhaRelatorio::Nenhuma: return 0;
    case TLinhaRelatorio::Simples: return mm(1.2);
    case TLinhaRelatorio::Dupla: return mm(1.8);
    }
    return 0;
}

// An exact match wins; otherwise the first key in map order that differs only in case. A key that
// holds a null is found and returned, which callers can tell from nullopt, the answer for a
// missing name.
std::optional<QVariant> buscarEm(const QVariantMap& m, const QString& nome)
{
    auto it = m.constFind(nome);
    if (it != m.constEnd())
        return it.value();
    for (it = m.constBegin(); it != m.constEnd(); ++it)
        if (it.key().compare(nome, Qt::CaseInsensitive) == 0)
            return it.value();
    return std::nullopt;
}

// The nearest size that is set wins: cell, band, report, then 9 points. Zero or less means not
// set.
double pontosDe(const TRelatorio& r, const TBanda& b, const TCelula& c)
{
    if (c.tamanhoFonte > 0)
        return c.tamanhoFonte;
    if (b.tamanhoFonte > 0)
        return b.tamanhoFonte;
    return r.tamanhoFonte > 0 ? r.tamanhoFonte : 9;
}

// The layer's fonts, made once per name, size and style for the process: a font made anew looks its
// face up again at its first measure, and a receipt measures thousands of texts. The cache is never
// destroyed, so no font outlives the application at exit.
struct ChaveFonte {
    QString familia;
    int pixels;
    bool negrito, italico;
    bool operator==(const ChaveFonte& o) const
    {
        return pixels == o.pixels && negrito == o.negrito && italico == o.italico && familia == o.familia;
    }
};

// Covers the same four fields as operator==, so equal keys have equal hashes; a field added to one
// must be added to the other.
size_t qHash(const ChaveFonte& c, size_t semente = 0)
{
    return qHashMulti(semente, c.familia, c.pixels, c.negrito, c.italico);
}

// Returns a copy, so a font already handed out stays valid when the cache is emptied.
QFont fonteEm(const QString& familia, double pontos, bool negrito, bool italico)
{
    using Chave = ChaveFonte;
    static QMutex trava;
    static auto* feitas = new QHash<Chave, QFont>();
    // 9 points are 9 * 1200 / 72 = 150 pixels of the layout unit. The minimum of 1 is there
    // because Qt refuses a pixel size of zero.
    const int pixels = qMax(1, qRound(pontos * kUnidadesPorPolegada / 72.0));
    const Chave chave{familia, pixels, negrito, italico};
    // Held until the function returns, so FamiliaRelatorio runs under this lock and must never
    // call back into fonteEm: the mutex is not recursive.
    QMutexLocker travado(&trava);
    auto it = feitas->constFind(chave);
    if (it != feitas->constEnd())
        return *it;
    QFont f(FamiliaRelatorio(familia, negrito, italico));
    f.setPixelSize(pixels);
    f.setBold(negrito);
    f.setItalic(italico);
    // Hinting would fit glyphs to a pixel grid, and widths could then stop being proportional to
    // the size.
    f.setHintingPreference(QFont::PreferNoHinting);
    // Bounds the cache for programs that go through many sizes. It is emptied whole, since the
    // fonts still in use are simply made again.
    if (feitas->size() >= 512)
        feitas->clear();
    feitas->insert(chave, f);
    return f;
}

// Bold adds up: a cell can turn it on but cannot turn off its band's. Italic comes from the cell
// alone.
QFont fonteDe(const TRelatorio& r, const TBanda& b, const TCelula& c)
{
    const QString& familia = !c.familiaFonte.isEmpty() ? c.familiaFonte
                             : !b.familiaFonte.isEmpty() ? b.familiaFonte
                                                         : r.familiaFonte;
    return fonteEm(familia, pontosDe(r, b, c), b.negrito || c.negrito, c.italico);
}

// The size a cell's picture is drawn at, within `largura` (layout units).
QSizeF tamanhoImagem(const TCelula& c, double largura)
{
    const QImage& img = c.imagem;
    if (img.isNull() || img.width() <= 0 || img.height() <= 0)
        return QSizeF(0, 0);
    const double proporcao = double(img.height()) / img.width();
    double w = c.larguraImagem > 0 ? mm(c.larguraImagem) : largura;
    double h = c.alturaImagem > 0 ? mm(c.alturaImagem) : w * proporcao;
    QSizeF s(img.width(), img.height());
    // The asked size is a box that the picture fits inside without distortion. A 200 x 100 picture
    // asked 3000 units wide in a 1000-unit column has w = 3000 and h = 1500, so the box is 1000 x
    // 1500 and the picture comes out 1000 x 500.
    s.scale(qMin(w, largura), h, Qt::KeepAspectRatio);
    return s;
}

// Used for both measuring and drawing, so text breaks into lines under the same flags in both.
int flagsDe(const TCelula& c)
{
    int f = Qt::AlignTop;
    switch (c.alinhamento) {
    case TAlinhamento::Esquerda: f |= Qt::AlignLeft; break;
    case TAlinhamento::Centro: f |= Qt::AlignHCenter; break;
    case TAlinhamento::Direita: f |= Qt::AlignRight; break;
    }
    if (c.quebrar)
        f |= Qt::TextWordWrap;
    return f;
}

// One band at its place on a page. The band pointer, and the pointers inside the context, lead
// into the report and own nothing.
struct BandaMontada {
    const TBanda* banda = nullptr;
    TContextoRelatorio ctx;
    // Top of the band, counted from the top edge of the page and not from the margin.
    double y = 0;
    double altura = 0;
};

struct PaginaMontada {
    QList<BandaMontada> bandas;
};

// The finished layout. It is only read while drawing, so one layout serves every copy.
struct Montagem {
    const TRelatorio* relatorio = nullptr;
    double largura = 0;  // page, in layout units
    double altura = 0;
    double x = 0;        // printable area
    double larguraUtil = 0;
    QList<PaginaMontada> paginas;
};

// Left edges and widths of a band's cells: fixed widths first, the rest shared equally.
void colunas(const TBanda& b, double x0, double larguraUtil, QList<double>& xs, QList<double>& ws)
{
    xs.clear();
    ws.clear();
    double fixas = 0;
    int livres = 0;
    for (const TCelula& c : b.celulas) {
        if (c.largura > 0)
            fixas += mm(c.largura);
        else
            ++livres;
    }
    // With 8000 units usable and fixed cells adding up to 2000, three free cells get 2000 each.
    // When the fixed cells already take everything, free cells get 0 and the fixed ones keep their
    // widths, even past the right edge.
    const double parte = livres > 0 ? qMax(0.0, larguraUtil - fixas) / livres : 0;
    double x = x0;
    for (const TCelula& c : b.celulas) {
        const double w = c.largura > 0 ? mm(c.largura) : parte;
        xs.append(x);
        ws.append(w);
        x += w;
    }
}

// Height of a cell's content in a column `largura` wide, side margins included. A stack comes
// before a picture and a picture before text, the same order desenharCelula follows. The parts of
// a stack each get the whole width, which is why the margins are taken off only at the leaves.
double alturaTexto(const TRelatorio& r, const TBanda& b, const TCelula& c, double largura,
                   const TContextoRelatorio& ctx)
{
    if (!c.pilha.isEmpty()) {
        double h = 0;
        for (const TCelula& parte : c.pilha)
            h += alturaTexto(r, b, parte, largura, ctx);
        return h;
    }
    if (!c.imagem.isNull())
        return tamanhoImagem(c, qMax(1.0, largura - 2 * kFolgaCelula)).height();
    const QFont f = fonteDe(r, b, c);
    const QFontMetricsF fm(f);
    const QString t = c.textoEm(ctx);
    // Even an empty text takes one line, so a row of blank fields does not collapse.
    double h = fm.height();
    if (c.quebrar) {
        // The box is practically endless downwards, so only the width decides where the text
        // breaks.
        const QRectF caixa(0, 0, qMax(1.0, largura - 2 * kFolgaCelula), 1e9);
        h = qMax(h, fm.boundingRect(caixa, flagsDe(c), t).height());
    } else {
        // Without wrapping only the line breaks in the text count: two of them give two line
        // spacings plus one font height.
        h = qMax(h, fm.lineSpacing() * t.count(QLatin1Char('\n')) + fm.height());
    }
    return h;
}

// The tallest cell sets the height of the middle part, with the spacing added above and below it.
// The minimum height applies to that middle part, so the rules are added on top of it.
double alturaBanda(const Montagem& m, const TBanda& b, const TContextoRelatorio& ctx)
{
    QList<double> xs, ws;
    colunas(b, m.x, m.larguraUtil, xs, ws);
    double texto = 0;
    for (int i = 0; i < b.celulas.size(); ++i)
        texto = qMax(texto, alturaTexto(*m.relatorio, b, b.celulas.at(i), ws.at(i), ctx));
    // A band without cells gets no spacing, so one that only draws a rule is as tall as the rule.
    double meio = b.celulas.isEmpty() ? 0 : texto + 2 * mm(b.espacamento);
    meio = qMax(meio, mm(b.alturaMinima));
    return alturaLinha(b.linhaAcima) + meio + alturaLinha(b.linhaAbaixo);
}

using Bloco = QList<QPair<const TBanda*, TContextoRelatorio>>;

// Visibility is asked here and not again when drawing. The block stores the address of each band,
// so the list passed in must belong to the report and not be a temporary.
void acrescentar(Bloco& bloco, const QList<TBanda>& bandas, const TContextoRelatorio& ctx)
{
    for (const TBanda& b : bandas)
        if (!b.visivel || b.visivel(ctx))
            bloco.append({&b, ctx});
}

// Places the report's bands on pages.
class Montador {
public:
    explicit Montador(const TRelatorio& r)
    {
        m.relatorio = &r;
        const TPaginaRelatorio& p = r.pagina;
        m.largura = mm(p.largura);
        m.x = mm(p.margemEsquerda);
        // Margins wider than the page still leave 1 mm, so widths never become zero or negative.
        m.larguraUtil = qMax(mm(1), m.largura - mm(p.margemEsquerda) - mm(p.margemDireita));
        base.relatorio = &r;
        // Outside a group the range runs to the last record, so a sum in the title or the summary
        // covers the report up to its end.
        base.fimGrupo = int(r.registros.size());
        base.pagina = kMedindo;
        base.paginas = kMedindo;
        // Reads the records through m.relatorio, so it has to come after that is set.
        prepararGrupos();
    }

    // Goes through the records once. Each gives one block with the headers of the groups it opens,
    // its detail and its sub-details, followed by the footers of the groups it closes. Pages pile
    // up in the fields, so a Montador is good for a single call.
    Montagem montar()
    {
        const TRelatorio& r = *m.relatorio;
        if (r.controles) {
            // Controls are measured in 1/96 inch: a width of 816 becomes 816 * 1200 / 96 = 10200
            // units. The empty pages added below only carry the count.
            m.largura = r.controles->largura * kUnidadesPorPolegada / 96.0;
            m.altura = r.controles->altura * kUnidadesPorPolegada / 96.0;
            for (int i = 0; i < r.controles->paginas.size(); ++i)
                m.paginas.append(PaginaMontada{});
            return m;
        }
        const int n = int(r.registros.size());
        TContextoRelatorio primeiro = base;
        // With no records the title and summary are still laid out; -1 makes registroAtual return
        // null for them.
        primeiro.registro = n > 0 ? 0 : -1;
        abrirPagina(primeiro, true);

        // Where the open group of each level began, for its footer's range.
        QList<int> inicio(r.grupos.size(), 0);
        for (int i = 0; i < n; ++i) {
            Bloco bloco;
            const int mudou = i == 0 ? 0 : primeiroNivelQueMuda(i - 1, i);
            // The first record opens every level. Later, a change at one level also reopens all
            // levels inside it, even those whose own value stays the same.
            for (int g = mudou; g < r.grupos.size(); ++g) {
                inicio[g] = i;
                TContextoRelatorio c = contexto(i);
                c.inicioGrupo = i;
                c.fimGrupo = fimDoGrupo(i, g);
                acrescentar(bloco, r.grupos.at(g).cabecalho, c);
            }
            TContextoRelatorio c = contexto(i);
            // The detail sees the range of the innermost group, so a sum there covers that group
            // and not the whole report.
            if (!r.grupos.isEmpty()) {
                c.inicioGrupo = inicio.last();
                c.fimGrupo = fimDoGrupo(inicio.last(), int(r.grupos.size()) - 1);
            }
            acrescentar(bloco, r.detalhe, c);
            const TRegistroRelatorio& reg = r.registros.at(i);
            for (const TSubDetalheRelatorio& s : r.subdetalhes) {
                auto it = reg.detalhes.constFind(s.lista);
                // A missing or empty list prints neither its header nor its footer.
                if (it == reg.detalhes.constEnd() || it->isEmpty())
                    continue;
                acrescentar(bloco, s.cabecalho, c);
                for (const QVariantMap& linha : *it) {
                    TContextoRelatorio d = c;
                    // Points at the line inside the report's record, so it is still valid when the
                    // page is drawn later.
                    d.detalhe = &linha;
                    acrescentar(bloco, s.detalhe, d);
                }
                acrescentar(bloco, s.rodape, c);
            }
            // Placed as one block, so group headers move to the next page together with their
            // first detail instead of staying alone at the foot of a page.
            colocar(bloco);
            // Set only after placing, so a page closed to make room for this block shows the
            // previous record in its footer.
            ultimo = i;

            // Footers of the groups that end here, innermost first: every level from the first
            // whose value changes on the next record (all of them after the last record).
            const int fecha = i + 1 < n ? primeiroNivelQueMuda(i, i + 1) : 0;
            // With two levels, a change at level 1 closes only level 1, and a change at level 0
            // closes level 1 and then level 0. When nothing changes, fecha equals the level count
            // and the loop does not run.
            for (int g = int(r.grupos.size()) - 1; g >= fecha; --g) {
                TContextoRelatorio f = contexto(i);
                f.inicioGrupo = inicio[g];
                // The end is exclusive: record i is the last one in the group.
                f.fimGrupo = i + 1;
                Bloco rodape;
                acrescentar(rodape, r.grupos.at(g).rodape, f);
                colocar(rodape);
            }
        }
        // Starts from the base context, so the summary keeps the report's range rather than that
        // of the last group.
        TContextoRelatorio fim = base;
        fim.registro = n > 0 ? n - 1 : -1;
        Bloco resumo;
        acrescentar(resumo, r.resumo, fim);
        colocar(resumo);
        fecharPagina();
        return m;
    }

private:
    TContextoRelatorio contexto(int registro) const
    {
        TContextoRelatorio c = base;
        c.registro = registro;
        return c;
    }

    // Each record's group values, and where the group of each level that holds it ends, found
    // once up front (a group of one level is a run of equal values at that level and all outer ones).
    void prepararGrupos()
    {
        const TRelatorio& r = *m.relatorio;
        const int n = int(r.registros.size());
        // Keys first, ends second: the second loop compares records through the keys the first one
        // fills.
        chaves.resize(r.grupos.size());
        fins.resize(r.grupos.size());
        for (int g = 0; g < r.grupos.size(); ++g) {
            chaves[g].resize(n);
            for (int i = 0; i < n; ++i) {
                const auto v = buscarEm(r.registros.at(i).valores, r.grupos.at(g).campo);
                // A null is a group of its own, apart from empty text.
                chaves[g][i] = (!v || v->isNull()) ? QStringLiteral("\x01") : v->toString();
            }
        }
        // Walks backwards so each record can take the end from the one after it. For level 0
        // values A, A, B the ends are 3 for the last record, 2 for the middle one, where the value
        // changes, and 2 again for the first, copied from the middle one.
        for (int g = 0; g < r.grupos.size(); ++g) {
            fins[g].resize(n);
            for (int i = n - 1; i >= 0; --i)
                fins[g][i] = (i + 1 < n && primeiroNivelQueMuda(i, i + 1) > g) ? fins[g][i + 1] : i + 1;
        }
    }

    // The outermost level whose value differs between two records; the level count when none does.
    int primeiroNivelQueMuda(int a, int b) const
    {
        // Values are compared as the text stored by prepararGrupos, upper and lower case apart.
        for (int g = 0; g < chaves.size(); ++g)
            if (chaves.at(g).at(a) != chaves.at(g).at(b))
                return g;
        return int(chaves.size());
    }

    // One past the last record of the level-g group that holds `registro`.
    int fimDoGrupo(int registro, int g) const { return fins.at(g).at(registro); }

    // The lowest point a band may reach on the open page, with the footer's room kept free. A roll
    // has no such limit and so never breaks into a second page.
    double limite() const
    {
        if (m.relatorio->pagina.bobina())
            return std::numeric_limits<double>::max();
        return mm(m.relatorio->pagina.altura) - mm(m.relatorio->pagina.margemInferior) - alturaRodape();
    }

    // Measured for the last record placed, which the footer will show.
    double alturaRodape() const
    {
        // The limit is asked for again and again while blocks are placed, so the height is kept
        // until another record becomes the last one placed.
        if (rodapeMedido && rodapeDe == ultimo)
            return rodapeAltura;
        TContextoRelatorio c = contexto(ultimo);
        double h = 0;
        for (const TBanda& b : m.relatorio->rodapePagina)
            if (!b.visivel || b.visivel(c))
                h += alturaBanda(m, b, c);
        rodapeMedido = true;
        rodapeDe = ultimo;
        rodapeAltura = h;
        return h;
    }

    // Puts the band at the current position without checking the limit; colocar does that
    // beforehand.
    void por(const TBanda* b, const TContextoRelatorio& c, double h)
    {
        m.paginas.last().bandas.append(BandaMontada{b, c, y, h});
        y += h;
    }

    // Starts a page at the top margin and places its headings: the title on the first page only,
    // then the page and column headings.
    void abrirPagina(const TContextoRelatorio& c, bool primeira)
    {
        m.paginas.append(PaginaMontada{});
        y = mm(m.relatorio->pagina.margemSuperior);
        conteudo = false;
        Bloco cabecalho;
        if (primeira)
            acrescentar(cabecalho, m.relatorio->titulo, c);
        // Read before the page headings join the list, because only a title counts as content.
        // Headings alone do not, so a block taller than a page starts right below them instead of
        // leaving behind a page with nothing else.
        const bool comTitulo = !cabecalho.isEmpty();
        acrescentar(cabecalho, m.relatorio->cabecalhoPagina, c);
        acrescentar(cabecalho, m.relatorio->cabecalhoColunas, c);
        for (const auto& [b, ctx] : cabecalho)
            por(b, ctx, alturaBanda(m, *b, ctx));
        conteudo = comTitulo;
    }

    // Places the footer and settles the page height. The footer is built for the last record
    // placed, the same one alturaRodape measured, so it fits the room limite kept for it.
    void fecharPagina()
    {
        const TContextoRelatorio c = contexto(ultimo);
        QList<QPair<const TBanda*, double>> rodape;
        double h = 0;
        for (const TBanda& b : m.relatorio->rodapePagina)
            if (!b.visivel || b.visivel(c)) {
                rodape.append({&b, alturaBanda(m, b, c)});
                h += rodape.last().second;
            }
        // On a sheet the footer sits on the bottom margin however full the page is; on a roll it
        // follows the last band.
        if (!m.relatorio->pagina.bobina())
            y = mm(m.relatorio->pagina.altura) - mm(m.relatorio->pagina.margemInferior) - h;
        for (const auto& [b, hb] : rodape)
            por(b, c, hb);
        // A roll's length is known only now, from the position after the footer plus the bottom
        // margin.
        m.altura = m.relatorio->pagina.bobina() ? y + mm(m.relatorio->pagina.margemInferior)
                                                : mm(m.relatorio->pagina.altura);
    }

    // A block stays on one page when it fits on one; a longer one breaks between its bands.
    void colocar(const Bloco& bloco)
    {
        if (bloco.isEmpty())
            return;
        QList<double> alturas;
        double total = 0;
        for (const auto& [b, c] : bloco) {
            alturas.append(alturaBanda(m, *b, c));
            total += alturas.last();
        }
        // Tries to keep the block whole. At y = 12000 with a limit of 13000, bands of 400, 400 and
        // 400 would end at 13200, so all three go to a new page.
        if (conteudo && y + total > limite())
            novaPagina(bloco.first().second);
        // Breaks between bands when the block is longer than a page. The test on `conteudo` lets a
        // band taller than the page be placed on an empty one, where asking for another page would
        // not help.
        for (int i = 0; i < bloco.size(); ++i) {
            if (conteudo && y + alturas.at(i) > limite())
                novaPagina(bloco.at(i).second);
            por(bloco.at(i).first, bloco.at(i).second, alturas.at(i));
            conteudo = true;
        }
    }

    void novaPagina(const TContextoRelatorio& proximo)
    {
        fecharPagina();
        // Only the record number is taken from the next block. Page headings thus see the report's
        // range, not a group's, and no sub-detail line.
        TContextoRelatorio c = contexto(proximo.registro);
        abrirPagina(c, false);
    }

    Montagem m;
    TContextoRelatorio base;
    // Where the next band goes on the open page.
    double y = 0;
    // Whether the open page holds more than its headings; while it is false, colocar does not
    // leave the page.
    bool conteudo = false;
    // Last record fully placed, -1 before the first one. Page footers are built from it.
    int ultimo = -1;
    QList<QStringList> chaves;   // [level][record]
    QList<QList<int>> fins;      // [level][record]
    // The footer's measure, mutable because limite and alturaRodape are const.
    mutable bool rodapeMedido = false;
    mutable int rodapeDe = -1;
    mutable double rodapeAltura = 0;
};

// The strokes lie inside the height alturaLinha reserves: a single one in the middle, a double one
// at a third and two thirds, which is 0.6 and 1.2 mm of its 1.8 mm.
void desenharLinha(QPainter& p, TLinhaRelatorio tipo, double x, double largura, double y)
{
    const double h = alturaLinha(tipo);
    if (tipo == TLinhaRelatorio::Simples) {
        p.drawLine(QPointF(x, y + h / 2), QPointF(x + largura, y + h / 2));
    } else if (tipo == TLinhaRelatorio::Dupla) {
        p.drawLine(QPointF(x, y + h / 3), QPointF(x + largura, y + h / 3));
        p.drawLine(QPointF(x, y + 2 * h / 3), QPointF(x + largura, y + 2 * h / 3));
    }
}

void desenharImagem(QPainter& p, const TCelula& c, const QRectF& caixa)
{
    const QSizeF s = tamanhoImagem(c, caixa.width());
    if (s.isEmpty())
        return;
    double x = caixa.x();
    if (c.alinhamento == TAlinhamento::Centro)
        x += (caixa.width() - s.width()) / 2;
    else if (c.alinhamento == TAlinhamento::Direita)
        x += caixa.width() - s.width();
    const QRectF destino(QPointF(x, caixa.y()), s);
    QImage img = c.imagem;
    const bool bits = img.depth() == 1;
    // The factor is rounded down: a 33-pixel code drawn 100 device pixels wide is enlarged 3 times
    // to 99, and drawing stretches it the rest of the way. One-bit pictures in other colours are
    // enlarged by repeating pixels too, but keep their colours.
    if (bits) {
        // Enlarged here by whole pixels, so neither the PDF reader nor the printer smooths the
        // modules of a code into grey; black and white ones go one bit a pixel, so the PDF keeps
        // them losslessly.
        const double alvo = p.deviceTransform().mapRect(destino).width();
        const int fator = qMax(1, int(alvo / img.width()));
        const QImage pretoEBranco = ImagemPretoEBranco(img);
        if (!pretoEBranco.isNull())
            img = AmpliarPretoEBranco(pretoEBranco, fator);
        else if (fator > 1)
            img = img.scaled(img.width() * fator, img.height() * fator, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    p.save();
    // Smoothing suits photographs and logos, but would blur the edges of a one-bit picture in that
    // last stretch. The save and restore around it keep the setting from reaching later cells.
    p.setRenderHint(QPainter::SmoothPixmapTransform, !bits);
    p.drawImage(destino, img);
    p.restore();
}

void desenharCelula(QPainter& p, const TRelatorio& r, const TBanda& b, const TCelula& c, const QRectF& caixa,
                    const TContextoRelatorio& ctx)
{
    if (!c.pilha.isEmpty()) {
        // The parts were measured on the cell's full width, inner margins included.
        const double largura = caixa.width() + 2 * kFolgaCelula;
        double y = caixa.y();
        for (const TCelula& parte : c.pilha) {
            // Measured again with the same width as in the layout, so each part starts where the
            // previous one ends. The box is at least 1 unit tall, while the position advances by
            // the measured height itself.
            const double h = alturaTexto(r, b, parte, largura, ctx);
            desenharCelula(p, r, b, parte, QRectF(caixa.x(), y, caixa.width(), qMax(1.0, h)), ctx);
            y += h;
        }
        return;
    }
    if (!c.imagem.isNull()) {
        desenharImagem(p, c, caixa);
        return;
    }
    // Set for every cell, because the painter still has the rule pen or the colour of the cell
    // before.
    p.setPen(c.cor.isValid() ? c.cor : QColor(Qt::black));
    p.setFont(fonteDe(r, b, c));
    p.drawText(caixa, flagsDe(c), c.textoEm(ctx));
}

// Draws one laid-out page; the painter's unit must be the layout unit.
void desenharPagina(QPainter& p, const Montagem& m, int indice, double dpiPontos = 0)
{
    const TRelatorio& r = *m.relatorio;
    if (r.controles) {
        p.save();
        // One control unit is 1200 / 96 = 12.5 layout units. The scale is undone afterwards, so it
        // does not build up from page to page.
        p.scale(kUnidadesPorPolegada / 96.0, kUnidadesPorPolegada / 96.0);
        DesenharPaginaControles(p, r.controles->paginas.at(indice), dpiPontos);
        p.restore();
        return;
    }
    QPen caneta(Qt::black);
    caneta.setWidthF(kEspessuraLinha);
    for (const BandaMontada& bm : m.paginas.at(indice).bandas) {
        const TBanda& b = *bm.banda;
        TContextoRelatorio ctx = bm.ctx;
        // The real numbers go into a copy of the context, in place of the ones used while
        // measuring.
        ctx.pagina = indice + 1;
        ctx.paginas = int(m.paginas.size());
        const double topo = bm.y + alturaLinha(b.linhaAcima);
        // Taken from the height stored by the layout and not measured again, so the lower rule
        // ends exactly where the next band begins.
        const double meio = bm.altura - alturaLinha(b.linhaAcima) - alturaLinha(b.linhaAbaixo);
        // Filled first, since it would cover rules and text drawn before it.
        if (b.fundo.isValid())
            p.fillRect(QRectF(m.x, topo, m.larguraUtil, meio), b.fundo);
        // Set again for each band, as the cells of the previous one changed the pen.
        p.setPen(caneta);
        desenharLinha(p, b.linhaAcima, m.x, m.larguraUtil, bm.y);
        desenharLinha(p, b.linhaAbaixo, m.x, m.larguraUtil, topo + meio);
        QList<double> xs, ws;
        colunas(b, m.x, m.larguraUtil, xs, ws);
        for (int i = 0; i < b.celulas.size(); ++i) {
            // Only the upper spacing is taken off the height; the lower one stays inside the box
            // as spare room under the text.
            const QRectF caixa(xs.at(i) + kFolgaCelula, topo + mm(b.espacamento),
                               qMax(1.0, ws.at(i) - 2 * kFolgaCelula), qMax(1.0, meio - mm(b.espacamento)));
            desenharCelula(p, r, b, b.celulas.at(i), caixa, ctx);
        }
    }
}

// The report draws its own margins, so the page is taken whole (full-page mode keeps a queue from
// raising the margins to its own minimum).
QPageLayout layoutDe(const Montagem& m)
{
    const double w = paraMm(m.largura);
    const double h = paraMm(m.altura);
    QPageLayout l;
    // The roll's size is matched exactly, so Qt does not swap it for a standard paper of nearly
    // the same size. For sheets, Qt wants the upright size plus an orientation: 297 x 210 is given
    // as 210 x 297 in landscape.
    if (m.relatorio->pagina.bobina())
        // A short receipt can be wider than tall; its size is kept as it is, never turned.
        l = QPageLayout(QPageSize(QSizeF(w, h), QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    else if (w > h)
        l = QPageLayout(QPageSize(QSizeF(h, w), QPageSize::Millimeter), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0));
    else
        l = QPageLayout(QPageSize(QSizeF(w, h), QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    l.setMode(QPageLayout::FullPageMode);
    return l;
}

}  // namespace

// ---- context ----

const TRegistroRelatorio* TContextoRelatorio::registroAtual() const
{
    // Null when there is no record, as in an empty report. The pointer leads into the report's
    // list and does not survive a record being added.
    if (!relatorio || registro < 0 || registro >= relatorio->registros.size())
        return nullptr;
    return &relatorio->registros.at(registro);
}

// The nearest source wins: sub-detail line, record, then report variables. The two page names come
// first and must match in case, so a field with exactly such a name cannot be reached. A field
// found with a null ends the search, and an outer value does not take its place.
std::optional<QVariant> TContextoRelatorio::buscar(const QString& nome) const
{
    if (nome == QLatin1String("PAGINA"))
        return QVariant(pagina);
    if (nome == QLatin1String("PAGINAS"))
        return QVariant(paginas);
    if (detalhe)
        if (auto v = buscarEm(*detalhe, nome))
            return v;
    if (const TRegistroRelatorio* r = registroAtual())
        if (auto v = buscarEm(r->valores, nome))
            return v;
    if (relatorio)
        if (auto v = buscarEm(relatorio->variaveis, nome))
            return v;
    return std::nullopt;
}

QVariant TContextoRelatorio::valor(const QString& nome) const
{
    return buscar(nome).value_or(QVariant());
}

QString TContextoRelatorio::texto(const QString& nome, int casas) const
{
    return TextoRelatorio(valor(nome), casas);
}

Decimal TContextoRelatorio::soma(const QString& campo) const
{
    Decimal total;
    if (!relatorio)
        return total;
    // The range is half open and cut to the records that exist: from 2 to 5 adds records 2, 3 and
    // 4. Records without the field add nothing, and sub-detail lines are not looked at.
    for (int i = qMax(0, inicioGrupo); i < fimGrupo && i < relatorio->registros.size(); ++i)
        if (auto v = buscarEm(relatorio->registros.at(i).valores, campo))
            total += Decimal::deVariant(*v);
    return total;
}

QString TContextoRelatorio::preencher(const QString& modelo) const
{
    if (!modelo.contains(QLatin1Char('[')))
        return modelo;
    // A name in brackets, with one or two digits of decimal places after an optional colon:
    // "[TOTAL:2]" gives TOTAL and 2.
    static const QRegularExpression marca(QStringLiteral("\\[([A-Za-z_][A-Za-z0-9_.]*)(?::(\\d{1,2}))?\\]"));
    QString saida;
    qsizetype pos = 0;
    auto it = marca.globalMatch(modelo);
    while (it.hasNext()) {
        const QRegularExpressionMatch achado = it.next();
        saida += modelo.mid(pos, achado.capturedStart() - pos);
        const auto v = buscar(achado.captured(1));
        // A known name with a null prints as nothing, while an unknown one stays as written,
        // brackets included. Inserted values are not searched for further marks.
        if (v)
            saida += TextoRelatorio(*v, achado.captured(2).isEmpty() ? -1 : achado.captured(2).toInt());
        else
            saida += achado.captured(0);
        pos = achado.capturedEnd();
    }
    saida += modelo.mid(pos);
    return saida;
}

// Text of a value as the report shows it. Negative `casas` means that no number of places was
// asked for, and a null gives empty text.
QString TextoRelatorio(const QVariant& v, int casas)
{
    if (!v.isValid() || v.isNull())
        return QString();
    const int tipo = v.metaType().id();
    // Decimal gets its type number at run time, so it cannot be a case of the switch below.
    if (tipo == qMetaTypeId<Decimal>()) {
        const Decimal d = v.value<Decimal>();
        return d.paraTextoBrasil(casas >= 0 ? casas : d.escala());
    }
    switch (tipo) {
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm"));
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("Sim") : QStringLiteral("Não");
    case QMetaType::Double:
    case QMetaType::Float: {
        bool ok = false;
        // Goes through Decimal so that binary numbers come out in the same format as decimal ones;
        // one it cannot take, reported through ok, prints as nothing.
        const Decimal d = Decimal::deVariant(v, &ok);
        if (!ok)
            return QString();
        return d.paraTextoBrasil(casas >= 0 ? casas : d.escala());
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // Without places a whole number is printed plainly, which suits codes and document
        // numbers.
        if (casas < 0)
            return v.toString();
        return Decimal::deVariant(v).paraTextoBrasil(casas);
    default: break;
    }
    if (casas >= 0) {
        // Numeric columns arrive as text with a point; with places asked for they read as numbers.
        bool ok = false;
        const Decimal d = Decimal::deTexto(v.toString(), &ok);
        if (ok)
            return d.paraTextoBrasil(casas);
    }
    return v.toString();
}

// Writes the mark that preencher reads: TOTAL with 2 places gives "[TOTAL:2]". Above 99 places the
// mark no longer fits the pattern and would print as it stands.
QString Campo(const QString& nome, int casas)
{
    if (casas < 0)
        return QLatin1Char('[') + nome + QLatin1Char(']');
    return QStringLiteral("[%1:%2]").arg(nome).arg(casas);
}

// ---- cells and bands ----

TCelula::TCelula(const QString& t, double larguraMm, TAlinhamento a)
    : texto(t), largura(larguraMm), alinhamento(a)
{
}

TCelula::TCelula(const char* t, double larguraMm, TAlinhamento a)
    : TCelula(QString::fromUtf8(t), larguraMm, a)
{
}

// The function's result is printed as it comes, without a search for marks in brackets.
TCelula TCelula::Calculada(std::function<QString(const TContextoRelatorio&)> f, double larguraMm, TAlinhamento a)
{
    TCelula c(QString(), larguraMm, a);
    c.funcao = std::move(f);
    return c;
}

// Made as a calculated cell so that brackets in the text are not taken for fields.
TCelula TCelula::Literal(const QString& t, double larguraMm, TAlinhamento a)
{
    return Calculada([t](const TContextoRelatorio&) { return t; }, larguraMm, a);
}

// The first two measures are the picture's and the last is the column's. With no height given, it
// follows from the picture's proportions.
TCelula TCelula::Imagem(const QImage& imagem, double larguraMm, double alturaMm, TAlinhamento a,
                        double larguraCelulaMm)
{
    TCelula c(QString(), larguraCelulaMm, a);
    c.imagem = imagem;
    c.larguraImagem = larguraMm;
    c.alturaImagem = alturaMm;
    return c;
}

// The parts are placed one under another in this cell's width; their own widths are not used.
TCelula TCelula::Pilha(const QList<TCelula>& celulas, double larguraMm)
{
    TCelula c(QString(), larguraMm);
    c.pilha = celulas;
    return c;
}

QString TCelula::textoEm(const TContextoRelatorio& ctx) const
{
    return funcao ? funcao(ctx) : ctx.preencher(texto);
}

// With no cells, the height comes from the rule alone unless a minimum height is set.
TBanda TBanda::Linha(TLinhaRelatorio tipo)
{
    TBanda b;
    b.linhaAbaixo = tipo;
    b.espacamento = 0;
    return b;
}

// ---- page sizes ----

TPaginaRelatorio TPaginaRelatorio::A4(bool paisagem)
{
    TPaginaRelatorio p;
    p.largura = paisagem ? 297 : 210;
    p.altura = paisagem ? 210 : 297;
    return p;
}

TPaginaRelatorio TPaginaRelatorio::Carta(bool paisagem)
{
    TPaginaRelatorio p;
    p.largura = paisagem ? 279.4 : 215.9;
    p.altura = paisagem ? 215.9 : 279.4;
    return p;
}

TPaginaRelatorio TPaginaRelatorio::Bobina(double larguraMm, double margemMm)
{
    TPaginaRelatorio p;
    p.largura = larguraMm;
    // A roll has no height of its own here; the layout works it out from the bands it places.
    p.altura = 0;
    p.margemEsquerda = p.margemDireita = p.margemSuperior = p.margemInferior = margemMm;
    return p;
}

TRegistroRelatorio& TRelatorio::adicionar(const QVariantMap& valores)
{
    registros.append(TRegistroRelatorio{valores, {}});
    // The reference is good only until the next record is added, because the list may move its
    // elements as it grows.
    return registros.last();
}

// ---- output ----

int ContarPaginas(const TRelatorio& r)
{
    // Does the whole layout just for the count, so it costs as much as the layout step of a
    // printout.
    return int(Montador(r).montar().paginas.size());
}

QSizeF TamanhoPaginaMm(const TRelatorio& r)
{
    const Montagem m = Montador(r).montar();
    return QSizeF(paraMm(m.largura), paraMm(m.altura));
}

namespace {

// A printer or Qt's PDF writer as the pages' target.
class DestinoPaginado final : public TDestinoPaginas {
public:
    explicit DestinoPaginado(QPagedPaintDevice& d) : m_d(d) {}
    void definirLayout(const QPageLayout& layout) override
    {
        // A queue may not take the whole layout (a size it does not list, margins below its own):
        // the size and orientation are then asked for alone and the pages drawn on what it gives.
        if (!m_d.setPageLayout(layout)) {
            m_d.setPageSize(layout.pageSize());
            m_d.setPageOrientation(layout.orientation());
            m_d.setPageMargins(QMarginsF(0, 0, 0, 0));
        }
    }
    QPaintDevice& dispositivo() override { return m_d; }
    bool novaPagina() override { return m_d.newPage(); }

private:
    QPagedPaintDevice& m_d;
};

}  // namespace

void DesenharRelatorio(const TRelatorio& r, QPagedPaintDevice& dispositivo, int copias, double dpiPontos)
{
    DestinoPaginado destino(dispositivo);
    DesenharRelatorio(r, destino, copias, dpiPontos);
}

void DesenharRelatorio(const TRelatorio& r, TDestinoPaginas& destino, int copias, double dpiPontos)
{
    const Montagem m = Montador(r).montar();
    // Before the painter begins, because beginning opens the first page and that page takes the
    // layout in force.
    destino.definirLayout(layoutDe(m));
    QPaintDevice& dispositivo = destino.dispositivo();
    QPainter p;
    if (!p.begin(&dispositivo))
        throw Erro(QStringLiteral("Não foi possível iniciar a impressão do relatório \"%1\".").arg(r.nome));
    // From layout units to the device's dots: 600 dpi gives a scale of 0.5. Each axis has its own,
    // as some printers differ between them.
    p.scale(dispositivo.logicalDpiX() / kUnidadesPorPolegada, dispositivo.logicalDpiY() / kUnidadesPorPolegada);
    bool primeira = true;
    // Copies come out as complete sets, 1 2 3 1 2 3, and fewer than one counts as one.
    for (int copia = 0; copia < qMax(1, copias); ++copia)
        for (int i = 0; i < m.paginas.size(); ++i) {
            // Beginning the painter already opened the first page, so a new one is asked for only
            // between pages and no blank sheet follows the last.
            if (!primeira && !destino.novaPagina()) {
                p.end();
                throw Erro(QStringLiteral("Não foi possível iniciar uma nova página do relatório \"%1\".").arg(r.nome));
            }
            primeira = false;
            desenharPagina(p, m, i, dpiPontos);
        }
    // Some failures of the device show up only here, when the job is closed.
    if (!p.end())
        throw Erro(QStringLiteral("Não foi possível concluir a impressão do relatório \"%1\".").arg(r.nome));
}

// Uses the same fonts as the layout, so the result can size a column. The side margins are not
// included: a cell needs 0.8 mm more than this to hold the text on one line.
double LarguraTextoMm(const QString& texto, const QString& familia, double pontos, bool negrito, bool italico)
{
    return paraMm(QFontMetricsF(fonteEm(familia, pontos, negrito, italico)).horizontalAdvance(texto));
}

QList<QImage> RenderizarPaginas(const TRelatorio& r, double dpi)
{
    const Montagem m = Montador(r).montar();
    const double escala = dpi / kUnidadesPorPolegada;
    QList<QImage> imagens;
    for (int i = 0; i < m.paginas.size(); ++i) {
        // A4 at 96 dpi gives 794 x 1123 pixels.
        QImage img(qMax(1, qRound(m.largura * escala)), qMax(1, qRound(m.altura * escala)), QImage::Format_RGB32);
        img.setDotsPerMeterX(qRound(dpi / 0.0254));
        img.setDotsPerMeterY(qRound(dpi / 0.0254));
        img.fill(Qt::white);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(escala, escala);
        desenharPagina(p, m, i);
        // Ended before the picture joins the list, since Qt copies all the pixels of an image that
        // is still being painted.
        p.end();
        imagens.append(img);
    }
    return imagens;
}

TRelatorio RelatorioDeTexto(const QStringList& linhas, int colunas, const TPaginaRelatorio& pagina)
{
    TRelatorio r;
    r.pagina = pagina;
    r.familiaFonte = QStringLiteral("DejaVu Sans Mono");
    // The advance of a fixed-width font grows with its size, so one measure gives the size that
    // fits the columns; a little is kept back so the last character is never clipped.
    QFont f(r.familiaFonte);
    // Asks for another fixed-width face when the named one is missing, as the size worked out
    // below relies on equal advances.
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(1000);
    f.setHintingPreference(QFont::PreferNoHinting);
    // Ten characters at 1000 pixels, so dividing by 10000 gives the advance as a fraction of the
    // font size: 6020 becomes 0.602.
    const double avanco = QFontMetricsF(f).horizontalAdvance(QStringLiteral("0000000000")) / 10000.0;
    const double util = mm(pagina.largura - pagina.margemEsquerda - pagina.margemDireita) - 2 * kFolgaCelula;
    // With 9000 units usable and 80 columns of 0.602, this is about 183 pixels, or 11 points.
    const double pixels = util / (qMax(1, colunas) * avanco) * 0.98;
    // Few columns stop at 12 points instead of growing to fill the width. At the lower limit of 4
    // points, a text with too many columns no longer fits the page.
    r.tamanhoFonte = qBound(4.0, pixels * 72.0 / kUnidadesPorPolegada, 12.0);
    for (const QString& linha : linhas) {
        // A calculated cell, so brackets in the text print as they are.
        TBanda b{TCelula::Calculada([linha](const TContextoRelatorio&) { return linha; }).semQuebra()};
        b.espacamento = 0;
        r.detalhe.append(b);
    }
    // One record, so the detail bands (one per line) print once.
    r.adicionar({});
    return r;
}

}  // namespace plat
