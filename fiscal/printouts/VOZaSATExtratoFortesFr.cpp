/*
 * Builds the CF-e receipt as a list of report bands and sends it to the printer, a PDF file or an
 * HTML page. Executar picks the sale or the cancellation report; the matching Montar method resets
 * it through NovoRelatorio, and the section methods then append to r.detalhe, so their call order
 * is the order on paper. Options and documents are read from the owner while building, but the
 * logo is settled in the constructor. Layout widths are reckoned in units and turned into
 * millimetres when a cell or band is made.
 */
#include "VOZaSATExtratoFortesFr.h"

#include "DFeReportFortes.h"
#include "VOZaSATExtratoFortesBarras.h"

#include <VOZaDFeException.h>
#include <VOZaDFeUtil.h>
#include <VOZaValidador.h>
#include <vovConversao.h>

#include <ImpressaoRelatorio.h>
#include <RelatorioPdf.h>

#include <QBuffer>
#include <QFileInfo>
#include <QSaveFile>
#include <cmath>

using plat::TAlinhamento;
using plat::TBanda;
using plat::TCelula;
using plat::TRelatorio;

namespace {

// The proportional face of the receipt and the fixed-width one of its item lines, whose columns
// must stand under each other.
const QString kFonte = QStringLiteral("Liberation Sans");
const QString kFonteItem = QStringLiteral("DejaVu Sans Mono");
// Units in a millimetre at 96 to the inch, about 3.78; a roll width of 302 units is 79.9 mm.
constexpr double kPixelsPorMm = 96.0 / 25.4;
// Font sizes in points.
constexpr double kPontosFantasia = 11;
constexpr double kPontosTexto = 8;
constexpr double kPontosPequeno = 7;
constexpr double kPontosItem = 6.5;
constexpr double kPontosMiudo = 5.5;
constexpr double kPontosTotal = 10;
// The CNPJ line and the receipt's number shrink to fit the roll, never below this.
constexpr int kPontosMinimos = 6;
// The item total stands in the columns the item line leaves free at its right.
constexpr int kColunasTotal = 9;
constexpr double kLadoQR = 136;   // units
constexpr double kAlturaBarras = 30;  // units
// Sets the barcode's printed width and, divided into kAlturaBarras, the number of pixel rows of
// its picture, so changing it alters both.
constexpr double kModuloBarras = 1.4; // units a module

double mm(double unidades)
{
    return UnidadesParaMm(unidades);
}

QString Dinheiro(const plat::Decimal& valor)
{
    return FormatarNumeroBrasil(valor, 2);
}

// The sign shown is the one written in the mask, so callers pass a positive amount and choose
// "-,0.00" or "+,0.00" themselves; a negative value must be negated first, as Totais does.
QString Mascara(const plat::Decimal& valor, const char* mascara)
{
    return FormatarMascaraBrasil(valor, QString::fromLatin1(mascara));
}

QString NumeroSAT(int numero)
{
    return FormatarMascaraBrasil(plat::Decimal(numero), QStringLiteral("000,000,000"));
}

// An invalid date or time gives an empty string in Qt, so a document without them prints just the
// separator.
QString DataHora(const QDate& data, const QTime& hora)
{
    return data.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ") + hora.toString(QStringLiteral("HH:mm:ss"));
}

bool Positivo(const plat::Decimal& v)
{
    return v > plat::Decimal(0);
}

// Brings all line ends to "\n". The pair must be replaced first: if the lone "\r" went first,
// "a\r\nb" would become two line breaks instead of one.
QString Linhas(QString texto)
{
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return texto;
}

QFont Fonte(double pontos, bool negrito = false, const QString& familia = kFonte)
{
    QFont f(familia);
    f.setPointSizeF(pontos);
    f.setBold(negrito);
    return f;
}

// Sets no font family, so the text follows the report's own one, which NovoRelatorio sets to
// kFonte. Text that needs another face, or a size found by measuring, goes through DaFonte.
TCelula Texto(const QString& texto, TAlinhamento alinhamento = TAlinhamento::Centro, double pontos = kPontosTexto,
              bool negrito = false)
{
    TCelula c = TCelula::Literal(Linhas(texto), 0, alinhamento);
    c.tamanhoFonte = pontos;
    c.negrito = negrito;
    return c;
}

// Copies family, size and weight from the font used for measuring, so the cell prints in exactly
// the face that was found to fit.
TCelula DaFonte(const QString& texto, const QFont& fonte, TAlinhamento alinhamento)
{
    TCelula c = TCelula::Literal(Linhas(texto), 0, alinhamento);
    c.familiaFonte = fonte.family();
    c.tamanhoFonte = fonte.pointSizeF();
    c.negrito = fonte.bold();
    return c;
}

TBanda Banda(const QList<TCelula>& celulas)
{
    TBanda b;
    b.espacamento = 0.1;
    b.celulas = celulas;
    return b;
}

TBanda Linha(const TCelula& celula)
{
    return Banda({celula});
}

// A caption on the left and its value flush right.
TBanda Par(const QString& legenda, const QString& valor, double pontos = kPontosPequeno, bool negrito = false)
{
    // The value keeps its width; the caption takes the rest and wraps when it must.
    TCelula v = Texto(valor, TAlinhamento::Direita, pontos, negrito).semQuebra();
    // Measured with the size and weight the cell prints in. The cell may not wrap, so a bold value
    // measured as regular would get too narrow a column; 2 mm are added as slack.
    v.largura = plat::LarguraTextoMm(valor, kFonte, pontos, negrito) + 2;
    return Banda({Texto(legenda, TAlinhamento::Esquerda, pontos, negrito), v});
}

// A band without cells, whose minimum height alone makes the gap; Html turns it into an empty
// block of that height.
TBanda Vazio(double unidades)
{
    TBanda b;
    b.espacamento = 0;
    b.alturaMinima = mm(unidades);
    return b;
}

// The receipt's dotted rules; the layer draws a thin solid one.
TBanda Pontilhado()
{
    return TBanda::Linha();
}

// The emitter's address: street, number and complement, then district, town and postcode, on two
// lines; the values as stored.
template <typename Endereco>
QString TextoEndereco(const Endereco& e)
{
    // Empty parts drop out together with their separator: "Rua A", "10" and "Sala 2" give "Rua A,
    // 10 - Sala 2", and without a complement "Rua A, 10". A postcode of zero counts as absent.
    QString s = e.xLgr;
    if (!e.nro.isEmpty())
        s += QStringLiteral(", ") + e.nro;
    if (!e.xCpl.isEmpty())
        s += QStringLiteral(" - ") + e.xCpl;
    s += QLatin1Char('\n');
    if (!e.xBairro.isEmpty())
        s += e.xBairro;
    if (!e.xMun.isEmpty())
        s += QStringLiteral(" - ") + e.xMun;
    if (e.CEP != 0)
        s += QStringLiteral(" - ") + FormatarCEPInteiro(e.CEP);
    return s;
}

// IE and IM appear with their labels only when filled, so the length varies from one emitter to
// another; that is why Cabecalho measures the line and may shrink its font.
template <typename Emitente>
QString LinhaCNPJ(const Emitente& e)
{
    QString s = QStringLiteral("CNPJ:") + e.CNPJ;
    if (!e.IE.isEmpty())
        s += QStringLiteral(" IE:") + e.IE;
    if (!e.IM.isEmpty())
        s += QStringLiteral(" IM:") + e.IM;
    return s;
}

// The widest run of "*" narrower than the width (units) in the font: the columns of a memo.
int Colunas(double largura, const QFont& fonte)
{
    // The comparison is strict: a run exactly as wide as the space does not fit.
    const auto cabe = [&](int n) { return TDFeReportFortes::LarguraTexto(QString(n, QLatin1Char('*')), fonte) < largura; };
    const double asterisco = TDFeReportFortes::LarguraTexto(QStringLiteral("*"), fonte);
    // Guess for the search: the largest n with n asterisks narrower than the width. With width 200
    // and an asterisk of 5, ceil(40) - 1 = 39, and 39 * 5 = 195 still fits while 40 fills it
    // completely. The bound of 2001 keeps the guess within 2000, and a font that measures zero
    // gives 0 instead of a division by zero. A width of zero gives -1, which the next line lifts
    // to 0.
    const int palpite = asterisco > 0 ? int(std::ceil(qBound(0.0, largura / asterisco, 2001.0))) - 1 : 0;
    return TDFeReportFortes::UltimaContagemQueCabe(cabe, 0, 2000, qBound(0, palpite, 2000));
}

// The two halves of the key as barcodes, centred.
void Barras(TRelatorio& r, const QString& ID)
{
    // Splits a 44-digit key into two runs of 22, each even as subset C needs. Each half stands
    // alone: one that is empty, odd in length or not all digits gives a null picture and is
    // skipped, without holding back the other.
    for (const QString& parte : {ID.mid(0, 22), ID.mid(22, 22)}) {
        // A module a pixel of the picture: its proportions give the bars' height.
        const QImage barras = PintarCode128C(parte, qMax(1, qRound(kAlturaBarras / kModuloBarras)));
        if (barras.isNull())
            continue;
        // A half of 22 digits is 176 modules wide: two quiet zones of 10, start, eleven pairs and
        // check of 11 each, and a stop of 13. At 1.4 units a module that is 246.4 units, and the
        // picture has 21 rows (30 / 1.4, rounded).
        r.detalhe.append(Linha(TCelula::Imagem(barras, mm(barras.width() * kModuloBarras), mm(kAlturaBarras))));
        r.detalhe.append(Vazio(3));
    }
}

// ---- The HTML page ----------------------------------------------------------------------------

QString HtmlCelula(const TCelula& c, const plat::TContextoRelatorio& ctx)
{
    // A stack becomes a column that takes the free width. Each part is rendered by a recursive
    // call inside its own flex row, because the style a cell writes for itself only works in a
    // flex container.
    if (!c.pilha.isEmpty()) {
        QString s = QStringLiteral("<div style=\"flex:1\">");
        for (const TCelula& parte : c.pilha)
            s += QStringLiteral("<div style=\"display:flex\">") + HtmlCelula(parte, ctx) + QStringLiteral("</div>");
        return s + QStringLiteral("</div>");
    }
    const QString alinhamento = c.alinhamento == TAlinhamento::Centro    ? QStringLiteral("center")
                                : c.alinhamento == TAlinhamento::Direita ? QStringLiteral("right")
                                                                         : QStringLiteral("left");
    // A cell with a width keeps it and neither grows nor shrinks; cells without one share what is
    // left of the row.
    QString estilo = c.largura > 0 ? QStringLiteral("flex:0 0 %1mm;").arg(c.largura, 0, 'f', 2) : QStringLiteral("flex:1;");
    estilo += QStringLiteral("text-align:%1;").arg(alinhamento);
    // A picture cell ends here and ignores the text settings. The PNG is embedded in the page as
    // base64, so the HTML stays one file with no pictures beside it.
    if (!c.imagem.isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        c.imagem.save(&buffer, "PNG");
        QString tamanho;
        if (c.larguraImagem > 0)
            tamanho += QStringLiteral("max-width:%1mm;").arg(c.larguraImagem, 0, 'f', 2);
        if (c.alturaImagem > 0)
            tamanho += QStringLiteral("max-height:%1mm;").arg(c.alturaImagem, 0, 'f', 2);
        return QStringLiteral("<div style=\"%1\"><img style=\"image-rendering:pixelated;%2\" src=\"data:image/png;base64,%3\"></div>")
            .arg(estilo, tamanho, QString::fromLatin1(png.toBase64()));
    }
    if (c.tamanhoFonte > 0)
        estilo += QStringLiteral("font-size:%1pt;").arg(c.tamanhoFonte);
    if (c.negrito)
        estilo += QStringLiteral("font-weight:bold;");
    if (!c.familiaFonte.isEmpty())
        estilo += QStringLiteral("font-family:'%1';").arg(c.familiaFonte);
    // Both modes keep line breaks and runs of spaces, which the padded item lines depend on for
    // their columns; they differ only in whether a long line may wrap.
    if (!c.quebrar)
        estilo += QStringLiteral("white-space:pre;");
    else
        estilo += QStringLiteral("white-space:pre-wrap;");
    // The text comes from the documents, so it is escaped: a product name with "&" or "<" must not
    // be read as markup. Style and text go into one arg() call, which fills both places in a
    // single pass, so a "%1" inside the text stays as written.
    return QStringLiteral("<div style=\"%1\">%2</div>").arg(estilo, c.textoEm(ctx).toHtmlEscaped());
}

// The receipt as one plain page: the bands in order, their cells side by side.
QByteArray Html(const TRelatorio& r)
{
    // Stands in for the paging the report layer would do: one page, the first record, and a group
    // spanning all records. The visibility tests and cell texts are evaluated against it.
    plat::TContextoRelatorio ctx;
    ctx.relatorio = &r;
    ctx.registro = 0;
    ctx.fimGrupo = int(r.registros.size());
    ctx.pagina = ctx.paginas = 1;
    // The body gets the printable width, the page less its side margins, so lines break much as
    // they would on the roll.
    const double largura = r.pagina.largura - r.pagina.margemEsquerda - r.pagina.margemDireita;
    QString s = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title></head>\n"
                               "<body style=\"width:%2mm;font-family:'%3';font-size:%4pt\">\n")
                    .arg(r.nome.toHtmlEscaped())
                    .arg(largura, 0, 'f', 2)
                    .arg(r.familiaFonte)
                    .arg(r.tamanhoFonte);
    for (const TBanda& b : r.detalhe) {
        // A band with no visibility test is shown; one whose test fails leaves nothing, not even
        // its rules.
        if (b.visivel && !b.visivel(ctx))
            continue;
        if (b.linhaAcima != plat::TLinhaRelatorio::Nenhuma)
            s += QStringLiteral("<hr>\n");
        if (b.celulas.isEmpty()) {
            if (b.alturaMinima > 0)
                s += QStringLiteral("<div style=\"height:%1mm\"></div>\n").arg(b.alturaMinima, 0, 'f', 2);
        } else {
            s += QStringLiteral("<div style=\"display:flex\">");
            for (const TCelula& c : b.celulas)
                s += HtmlCelula(c, ctx);
            s += QStringLiteral("</div>\n");
        }
        // The rule below comes after the band's own content or gap; the closing band from Fim
        // relies on this to end the page with a line.
        if (b.linhaAbaixo != plat::TLinhaRelatorio::Nenhuma)
            s += QStringLiteral("<hr>\n");
    }
    s += QStringLiteral("</body></html>\n");
    return s.toUtf8();
}

void SalvarHtml(const TRelatorio& r, const QString& arquivo)
{
    QSaveFile f(arquivo);
    // QSaveFile writes to a temporary file and puts it in place only on commit, so a failure at
    // any of the three steps leaves an earlier file of that name as it was. The steps run left to
    // right, and the first to fail stops the rest.
    if (!f.open(QIODevice::WriteOnly) || f.write(Html(r)) < 0 || !f.commit())
        throw plat::Erro(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(arquivo, f.errorString()));
}

}  // namespace

// Keeps a reference to the owner, which must outlive the form. A logo loaded from file is stored
// in the owner and then read back from there, so a loaded picture and one the program set take the
// same path. Cabecalho depends on fLogo and fTemLogo, so they are settled before any band is
// built.
TVOZaSATExtratoFortesFr::TVOZaSATExtratoFortesFr(TVOZaSATExtratoFortes& AOwner) : fVOZaSATExtrato(AOwner)
{
    TVOZaSATExtratoFortes& o = fVOZaSATExtrato;
    if (o.LogoVisible) {
        QImage carregado;
        if (TDFeReportFortes::CarregarLogo(carregado, o.Logo))
            o.SetPictureLogo(carregado);
        // A logo file that is gone or no picture leaves the one the program set, or an earlier one.
        fLogo = o.PictureLogo();
        // A null picture measures 0 by 0 and so counts as no logo.
        fTemLogo = fLogo.width() > 0 || fLogo.height() > 0;
    }
}

bool TVOZaSATExtratoFortesFr::Cancelamento() const
{
    return fVOZaSATExtrato.LayOut() == lCancelamento;
}

// The sale may be missing as a null pointer or as a document with a blank key; both count. Code
// that can run for a cancellation must ask this before it dereferences CFe().
bool TVOZaSATExtratoFortesFr::SemVenda() const
{
    const vovCFe::TCFe* cfe = fVOZaSATExtrato.CFe();
    return !cfe || cfe->infCFe.ID.trimmed().isEmpty();
}

bool TVOZaSATExtratoFortesFr::Homologacao() const
{
    // The order protects the dereference. Without a sale the environment is not known from here,
    // and the answer is false.
    return !SemVenda() && fVOZaSATExtrato.CFe()->ide.tpAmb == taHomologacao;
}

// Serves both as the report's name and as the source of the default file name. A cancellation uses
// its own document's key, so it works when the sale is missing.
QString TVOZaSATExtratoFortesFr::Titulo() const
{
    if (Cancelamento())
        return QStringLiteral("CFeCan: ") + FormatarChaveAcesso(fVOZaSATExtrato.CFeCanc()->infCFe.ID);
    return QStringLiteral("CFe: ") + FormatarChaveAcesso(fVOZaSATExtrato.CFe()->infCFe.ID);
}

QString TVOZaSATExtratoFortesFr::ArquivoExportacao() const
{
    QString nome = fVOZaSATExtrato.NomeDocumento();
    if (nome.isEmpty()) {
        // Keeps only letters and digits of the title: the colon and spaces go, so "CFe: 3512 34"
        // would become "CFe351234".
        for (QChar c : Titulo())
            if (c.isLetterOrNumber())
                nome += c;
    }
    // A name that already holds a slash is taken as a path and left alone. Otherwise PathPDF is
    // put in front exactly as it stands, with no separator added here.
    if (!nome.contains(QLatin1Char('/')))
        nome.prepend(fVOZaSATExtrato.PathPDF());
    // Whatever follows the last dot is taken as the extension and replaced by the one for the
    // chosen output: "recibo.pdf" saved as HTML becomes "recibo.html". The extra 1 removes the
    // dot.
    const QString sufixo = QFileInfo(nome).suffix();
    if (!sufixo.isEmpty())
        nome.chop(sufixo.size() + 1);
    return nome + (fVOZaSATExtrato.Filtro == TVOZaSATExtratoFiltro::fiHTML ? QStringLiteral(".html") : QStringLiteral(".pdf"));
}

// Printable width in units. The roll is rounded to whole millimetres as NovoRelatorio does for the
// page, so texts are measured against the paper really used. With 302 units and margins of 5 mm
// each: 79.9 rounds to 80, less 10 is 70 mm, or about 264.6 units.
double TVOZaSATExtratoFortesFr::LarguraBanda() const
{
    const TVOZaSATExtratoFortes& o = fVOZaSATExtrato;
    return (std::round(o.LarguraBobina / kPixelsPorMm) - o.MargemEsquerda - o.MargemDireita) * kPixelsPorMm;
}

// Starts from a fresh report, which drops the bands and the record of an earlier build; without
// that, building twice would print the receipt twice over.
void TVOZaSATExtratoFortesFr::NovoRelatorio(TRelatorio& r) const
{
    const TVOZaSATExtratoFortes& o = fVOZaSATExtrato;
    r = TRelatorio();
    r.nome = Titulo();
    r.familiaFonte = kFonte;
    r.tamanhoFonte = kPontosTexto;
    // One continuous page of the roll's width, rounded to whole millimetres as the paper is set.
    r.pagina = plat::TPaginaRelatorio::Bobina(std::round(o.LarguraBobina / kPixelsPorMm), 0);
    // Must follow the assignment of r.pagina, which replaces the whole page setup, margins
    // included.
    TDFeReportFortes::AjustarMargem(r, o);
    // One record: every band prints once, in order.
    r.adicionar({});
}

// ---- Header -------------------------------------------------------------------------------------

template <typename Emitente>
void TVOZaSATExtratoFortesFr::Cabecalho(TRelatorio& r, const Emitente& e, const QString& numero, bool cancelamento) const
{
    const TVOZaSATExtratoFortes& o = fVOZaSATExtrato;
    const double folga = 0.8 * kPixelsPorMm;
    // Beside-the-logo layout only applies when there is a logo; otherwise the text would lose a
    // column to nothing.
    const bool lateral = fTemLogo && o.ImprimeLogoLateral;
    // Width the company lines really have: the band less the logo column, if any, and 0.8 mm of
    // slack. The CNPJ line is fitted to it.
    const double larguraTexto = LarguraBanda() - (lateral ? o.LogoWidth : 0) - folga;

    // The company lines are gathered first because they end up in one of two places: stacked in a
    // single cell beside the logo, or each in a band of its own.
    QList<TCelula> empresa;
    if (!e.xFant.trimmed().isEmpty())
        empresa << Texto(e.xFant, TAlinhamento::Centro, kPontosFantasia, true);
    empresa << Texto(e.xNome, TAlinhamento::Centro, kPontosTexto);
    empresa << Texto(TextoEndereco(e.EnderEmit), TAlinhamento::Centro, kPontosPequeno);
    const QString cnpj = LinhaCNPJ(e);
    QFont fonteCNPJ = Fonte(kPontosTexto);
    // Reduces the font in place; DaFonte then carries the resulting size into the cell.
    TDFeReportFortes::DiminuirFonteSeNecessario(cnpj, fonteCNPJ, larguraTexto, kPontosMinimos);
    empresa << DaFonte(cnpj, fonteCNPJ, TAlinhamento::Centro);

    if (fTemLogo) {
        // Without stretching the picture is never drawn larger than it is.
        double largura = o.LogoWidth;
        double altura = o.LogoHeigth;
        // Width and height are limited separately: a picture of 100 by 40 in a box of 200 by 80 is
        // asked for at 100 by 40, while one of 300 by 40 is asked for at 200 by 40.
        if (!o.LogoStretch && o.LogoAutoSize) {
            largura = qMin(largura, double(fLogo.width()));
            altura = qMin(altura, double(fLogo.height()));
        }
        const TAlinhamento alinhamento = o.LogoCenter ? TAlinhamento::Centro : TAlinhamento::Esquerda;
        if (lateral) {
            // The column keeps the full LogoWidth even when the picture is smaller, in line with
            // the width taken off larguraTexto above.
            r.detalhe.append(Banda({TCelula::Imagem(fLogo, mm(largura), mm(altura), alinhamento, mm(o.LogoWidth)),
                                    TCelula::Pilha(empresa)}));
        } else {
            r.detalhe.append(Linha(TCelula::Imagem(fLogo, mm(largura), mm(altura), alinhamento)));
        }
    }
    if (!lateral)
        for (const TCelula& c : empresa)
            r.detalhe.append(Linha(c));

    const QString extrato = QStringLiteral("EXTRATO N° ") + numero + QStringLiteral(" do CUPOM FISCAL ELETRÔNICO - SAT");
    QFont fonteExtrato = Fonte(kPontosTexto, true);
    TDFeReportFortes::DiminuirFonteSeNecessario(extrato, fonteExtrato, LarguraBanda() - folga, kPontosMinimos);
    TBanda numeroExtrato = Linha(DaFonte(extrato, fonteExtrato, TAlinhamento::Centro));
    numeroExtrato.linhaAcima = plat::TLinhaRelatorio::Simples;
    r.detalhe.append(numeroExtrato);
    if (cancelamento)
        r.detalhe.append(Linha(Texto(QStringLiteral("CANCELAMENTO"), TAlinhamento::Centro, kPontosTexto, true)));
}

void TVOZaSATExtratoFortesFr::Teste(TRelatorio& r) const
{
    r.detalhe.append(Linha(Texto(QStringLiteral("= T E S T E ="), TAlinhamento::Centro, kPontosTotal, true)));
    // Three equal rows of 45 arrows. They may not wrap, or a narrow roll would break each row into
    // uneven pieces.
    const QString setas(45, QLatin1Char('>'));
    r.detalhe.append(Linha(Texto(setas + QLatin1Char('\n') + setas + QLatin1Char('\n') + setas, TAlinhamento::Centro,
                                 kPontosPequeno)
                               .semQuebra()));
}

// Prints the consumer block between two rules. Whether it appears at all is decided by the
// callers; here a blank document only changes the text to "not identified". The name line is left
// out when blank.
void TVOZaSATExtratoFortesFr::Consumidor(TRelatorio& r, const QString& CNPJCPF, const QString& xNome) const
{
    const QString documento = CNPJCPF.trimmed();
    r.detalhe.append(Pontilhado());
    r.detalhe.append(Linha(Texto(QStringLiteral("CPF/CNPJ Consumidor: ")
                                     + (documento.isEmpty() ? QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO")
                                                            : FormatarCNPJouCPF(documento)),
                                 TAlinhamento::Esquerda, kPontosPequeno)));
    if (!xNome.trimmed().isEmpty())
        r.detalhe.append(Linha(Texto(QStringLiteral("Razão Social/Nome: ") + xNome, TAlinhamento::Esquerda, kPontosPequeno)));
    r.detalhe.append(Pontilhado());
}

// ---- Items --------------------------------------------------------------------------------------

void TVOZaSATExtratoFortesFr::Itens(TRelatorio& r)
{
    // Lays the items out in character columns of a fixed-width font. Each item is a number cell, a
    // memo of C columns and a total of kColunasTotal columns, followed by its optional adjustment
    // lines.
    const TVOZaSATExtratoFortes& o = fVOZaSATExtrato;
    const vovCFe::TCFe& cfe = *o.CFe();
    const QFont fonte = Fonte(kPontosItem, false, kFonteItem);
    const double folga = 0.8 * kPixelsPorMm;
    // In a fixed-width face one digit gives the width of every column.
    const double coluna = TDFeReportFortes::LarguraTexto(QStringLiteral("0"), fonte);
    // The sequence number at the left, then the memo of the item line; the total stands in the
    // last columns the line leaves free.
    const double larguraNumero = 3 * coluna + folga;
    const double larguraTotal = kColunasTotal * coluna;
    const double larguraMemo = LarguraBanda() - larguraNumero;
    // Columns from the end of the number cell to the right edge, those of the total included; both
    // item forms below must keep kColunasTotal of them free.
    const int C = Colunas(larguraMemo - folga, fonte);

    QFont fonteLegenda = fonte;
    fonteLegenda.setBold(true);
    r.detalhe.append(Linha(DaFonte(TDFeReportFortes::EspacejarLegenda(
                                       QStringLiteral("#|COD|DESC|QTD|UN| VL UN R$|(VLTR R$)*| VL ITEM R$"),
                                       LarguraBanda() - folga, fonteLegenda),
                                   fonteLegenda, TAlinhamento::Esquerda)
                               .semQuebra()));
    r.detalhe.append(Pontilhado());

    auto valor = [](const QString& legenda, const QString& texto) { return Par(legenda, texto, kPontosPequeno); };
    const qsizetype n = cfe.Det.Count();
    for (fNumItem = 0; fNumItem < n; ++fNumItem) {
        const vovCFe::TDetCollectionItem& item = cfe.Det[fNumItem];
        const vovCFe::TProd& p = item.Prod;
        // The EAN replaces the product code only when the option is on and the item has one;
        // otherwise the code is printed.
        const QString codigo = o.ImprimeCodigoEan && !p.cEAN.trimmed().isEmpty() ? p.cEAN.trimmed() : p.cProd.trimmed();
        const QString quantidade = o.FormatarQuantidade(p.qCom, false);
        const QString unidade = p.uCom.trimmed();
        // Fuel is shown with three decimals whatever the settings are; other items follow the
        // configured mask for unit prices.
        const QString unitario = FormatarMascaraBrasil(plat::Decimal::deVariant(QVariant(p.vUnCom)),
                                                       p.EhCombustivel ? QStringLiteral(",0.000") : o.CasasDecimais().MaskvUnCom);
        const QString tributos = Positivo(item.Imposto.vItem12741)
                                     ? QStringLiteral(" (") + Dinheiro(item.Imposto.vItem12741) + QStringLiteral(") ")
                                     : QString();
        const QString descricao = p.xProd.trimmed();

        // Pads to three digits, so item 7 prints as 007. A longer number is not cut.
        TCelula numero = DaFonte(QString::number(item.nItem).rightJustified(3, QLatin1Char('0')), fonte, TAlinhamento::Esquerda)
                             .semQuebra();
        numero.largura = mm(larguraNumero);
        TCelula total = DaFonte(Dinheiro(p.vProd), fonte, TAlinhamento::Direita).semQuebra();
        total.largura = mm(larguraTotal);
        // An empty cell as wide as the number, so the second line of the item starts right under
        // the first.
        TCelula branco = DaFonte(QString(), fonte, TAlinhamento::Esquerda);
        branco.largura = mm(larguraNumero);

        if (o.ImprimeEmUmaLinha) {
            QString s = codigo + QStringLiteral(" [DesProd] ") + quantidade + QLatin1Char(' ') + unidade + QStringLiteral(" X ")
                        + unitario + tributos;
            // s still holds the nine-character mark "[DesProd]", so w comes out nine below the
            // room really free, and the finished line is C - 9 columns long: just what
            // kColunasTotal leaves. With C = 48 and s of 35 characters, w is 13 and the line has
            // 26 + 13 = 39 columns. The mark's length and kColunasTotal must therefore change
            // together. When w is zero or less the description is dropped.
            const int w = C - int(s.size());
            s.replace(QStringLiteral("[DesProd]"), w > 0 ? descricao.left(w).leftJustified(w, QLatin1Char(' ')) : QString());
            r.detalhe.append(Banda({numero, DaFonte(s, fonte, TAlinhamento::Esquerda).semQuebra(), total}));
        } else {
            QString primeira = codigo + QLatin1Char(' ') + descricao;
            // Semicolons in the item's extra text stand for line breaks. replace() changes its
            // string in place, so it works on a copy and the document stays untouched.
            if (!item.infAdProd.trimmed().isEmpty())
                primeira += QLatin1Char('-') + QString(item.infAdProd).replace(QLatin1Char(';'), QLatin1Char('\n'));
            r.detalhe.append(Banda({numero, DaFonte(primeira, fonte, TAlinhamento::Esquerda)}));
            // Spread over the columns the total leaves, so it never runs into them.
            const QString segunda = EspacejarTexto(quantidade + QLatin1Char('|') + unidade + QStringLiteral(" X ") + unitario
                                                       + QLatin1Char('|') + tributos + QLatin1Char('|') + QLatin1Char('|'),
                                                   C - kColunasTotal);
            r.detalhe.append(Banda({branco, DaFonte(segunda, fonte, TAlinhamento::Esquerda).semQuebra(), total}));
        }

        // Remembers whether adjustment lines were printed, as only then is a gap needed to set
        // them apart from the next item.
        bool extras = false;
        if (o.ImprimeDescAcrescItem) {
            if (Positivo(p.vDesc)) {
                r.detalhe.append(valor(QStringLiteral("desconto sobre item"), Mascara(p.vDesc, "-,0.00")));
                extras = true;
            }
            if (Positivo(p.vOutro)) {
                r.detalhe.append(valor(QStringLiteral("acréscimo sobre item"), Mascara(p.vOutro, "+,0.00")));
                extras = true;
            }
            if (Positivo(p.vRatDesc)) {
                r.detalhe.append(valor(QStringLiteral("rateio de desconto sobre subtotal"), Mascara(p.vRatDesc, "-,0.00")));
                extras = true;
            }
            if (Positivo(p.vRatAcr)) {
                r.detalhe.append(valor(QStringLiteral("rateio de acréscimo sobre subtotal"), Mascara(p.vRatAcr, "+,0.00")));
                extras = true;
            }
        }
        const vovCFe::TISSQN& iss = item.Imposto.ISSQN;
        // Outside the option above: an ISSQN deduction prints with its tax base even when
        // discounts and surcharges per item are switched off.
        if (Positivo(iss.vDeducISSQN)) {
            r.detalhe.append(valor(QStringLiteral("Dedução para ISSQN"), Mascara(iss.vDeducISSQN, "-,0.00")));
            r.detalhe.append(valor(QStringLiteral("Base de cálculo ISSQN"), Dinheiro(iss.vBC)));
            extras = true;
        }
        // The last item gets no gap here, since one is added after the loop in any case.
        if (extras && fNumItem < n - 1)
            r.detalhe.append(Vazio(4));
    }
    r.detalhe.append(Vazio(4));
}

// ---- Totals, payments, notes --------------------------------------------------------------------

void TVOZaSATExtratoFortesFr::Totais(TRelatorio& r) const
{
    const vovCFe::TTotal& t = fVOZaSATExtrato.CFe()->Total;
    // Surcharges less discounts on items. With 2.00 and 5.00 it is -3.00, shown through the
    // negated value and the "-" mask. When the two are equal the result is zero and the line is
    // left out.
    const plat::Decimal d = plat::Decimal(t.ICMSTot.vOutro) - t.ICMSTot.vDesc;
    const bool ajustes = !d.ehZero();
    // The gross total is only worth a line when some adjustment stands between it and the final
    // total; a plain sale goes straight to TOTAL R$.
    if (ajustes || !t.DescAcrEntr.vDescSubtot.ehZero() || !t.DescAcrEntr.vAcresSubtot.ehZero())
        r.detalhe.append(Par(QStringLiteral("Total Bruto de Itens"), Dinheiro(t.ICMSTot.vProd), kPontosTexto));
    if (ajustes)
        r.detalhe.append(Par(QStringLiteral("Total de descontos / acréscimos sobre item"),
                             d.sinal() >= 0 ? Mascara(d, "+,0.00") : Mascara(-d, "-,0.00"), kPontosTexto));
    if (Positivo(t.DescAcrEntr.vDescSubtot))
        r.detalhe.append(Par(QStringLiteral("Desconto sobre subtotal"), Mascara(t.DescAcrEntr.vDescSubtot, "-,0.00"), kPontosTexto));
    if (Positivo(t.DescAcrEntr.vAcresSubtot))
        r.detalhe.append(
            Par(QStringLiteral("Acréscimo sobre subtotal"), Mascara(t.DescAcrEntr.vAcresSubtot, "+,0.00"), kPontosTexto));
    r.detalhe.append(Par(QStringLiteral("TOTAL R$"), Dinheiro(t.vCFe), kPontosTotal, true));
}

void TVOZaSATExtratoFortesFr::Pagamentos(TRelatorio& r)
{
    const vovCFe::TMPCollection& pagto = fVOZaSATExtrato.CFe()->Pagto;
    if (pagto.Count() > 0)
        r.detalhe.append(Vazio(4));
    // One line for each payment entry, in document order; two entries of the same kind are not
    // added together.
    for (fNumPagto = 0; fNumPagto < pagto.Count(); ++fNumPagto)
        r.detalhe.append(Par(CodigoMPToDescricao(pagto[fNumPagto].cMP), Dinheiro(pagto[fNumPagto].vMP), kPontosTexto));
    if (Positivo(pagto.vTroco))
        r.detalhe.append(Par(QStringLiteral("Troco R$"), Dinheiro(pagto.vTroco), kPontosTexto));
}

void TVOZaSATExtratoFortesFr::ObservacoesFisco(TRelatorio& r)
{
    const vovCFe::TCFe& cfe = *fVOZaSATExtrato.CFe();
    // The list is a member, so it is emptied first; otherwise a second build would repeat the
    // notes of the first. The Simples Nacional note, when due, always leads the document's own
    // ones.
    fObsFisco.clear();
    if (cfe.Emit.cRegTrib == RTSimplesNacional)
        fObsFisco << QStringLiteral("ICMS a ser recolhido conforme LC 123/2006 - Simples Nacional");
    for (qsizetype i = 0; i < cfe.obsFisco.Count(); ++i)
        fObsFisco << cfe.obsFisco[i].xCampo + QLatin1Char('-') + cfe.obsFisco[i].xTexto;
    for (fNumObs = 0; fNumObs < fObsFisco.size(); ++fNumObs)
        r.detalhe.append(Linha(Texto(fObsFisco.at(fNumObs), TAlinhamento::Esquerda, kPontosMiudo + 0.5)));
}

void TVOZaSATExtratoFortesFr::Entrega(TRelatorio& r) const
{
    const vovCFe::TEntrega& e = fVOZaSATExtrato.CFe()->Entrega;
    const QString xLgr = e.xLgr.trimmed(), nro = e.nro.trimmed(), xCpl = e.xCpl.trimmed(), xBairro = e.xBairro.trimmed(),
                  xMun = e.xMun.trimmed();
    // The block is skipped when these five fields are all blank. The state is not tested, because
    // it is printed only after the town, as in "Campinas-SP".
    if (xLgr.isEmpty() && nro.isEmpty() && xCpl.isEmpty() && xBairro.isEmpty() && xMun.isEmpty())
        return;
    QString s = QStringLiteral("ENDEREÇO DE ENTREGA: ") + xLgr;
    if (!nro.isEmpty())
        s += QStringLiteral(", ") + nro;
    if (!xCpl.isEmpty())
        s += QLatin1Char(' ') + xCpl;
    if (!xBairro.isEmpty())
        s += QLatin1Char(' ') + xBairro;
    if (!xMun.isEmpty())
        s += QLatin1Char(' ') + xMun + QLatin1Char('-') + e.UF.trimmed();
    r.detalhe.append(Vazio(4));
    r.detalhe.append(Linha(Texto(s, TAlinhamento::Esquerda, kPontosPequeno)));
}

void TVOZaSATExtratoFortesFr::ObservacoesContribuinte(TRelatorio& r) const
{
    const TVOZaSATExtratoFortes& o = fVOZaSATExtrato;
    const vovCFe::TCFe& cfe = *o.CFe();
    // The approximate taxes follow their option, also when the notes print for the text.
    const bool tributos = o.ImprimeMsgOlhoNoImposto && Positivo(cfe.Total.vCFeLei12741);
    // The heading needs something under it: without free text and without a tax total to show, the
    // section is left out whole, including the asterisk note at its end.
    if (cfe.InfAdic.infCpl.isEmpty() && !tributos)
        return;
    r.detalhe.append(Vazio(4));
    r.detalhe.append(Linha(Texto(QStringLiteral("OBSERVAÇÕES DO CONTRIBUINTE"), TAlinhamento::Esquerda, kPontosPequeno)));
    if (!cfe.InfAdic.infCpl.isEmpty())
        r.detalhe.append(Linha(Texto(QString(cfe.InfAdic.infCpl).replace(QLatin1Char(';'), QLatin1Char('\n')),
                                     TAlinhamento::Esquerda, kPontosPequeno)));
    if (tributos) {
        // The two caption lines are stacked in one cell with the amount beside them. Par is called
        // only for its last cell, the value already measured and right-aligned; its empty caption
        // is thrown away.
        r.detalhe.append(Banda({TCelula::Pilha({Texto(QStringLiteral("Valor aproximado dos Tributos deste Cupom"),
                                                      TAlinhamento::Esquerda, kPontosPequeno),
                                                Texto(QStringLiteral("(Conforme Lei Fed. 12.741/2012)"), TAlinhamento::Esquerda,
                                                      kPontosPequeno)}),
                                Par(QString(), Dinheiro(cfe.Total.vCFeLei12741), kPontosTexto, true).celulas.last()}));
    }
    // Explains the asterisk in the item heading "(VLTR R$)*", so a summary without items does not
    // need it. In the side-by-side layout Chave prints this note next to the QR code instead.
    if (!fResumido && !o.ImprimeQRCodeLateral)
        r.detalhe.append(
            Linha(Texto(QStringLiteral("* Valor Aproximado dos Tributos dos Itens"), TAlinhamento::Esquerda, kPontosPequeno)));
}

// ---- Footer -------------------------------------------------------------------------------------

QString TVOZaSATExtratoFortesFr::TextoConsumidor() const
{
    // Gives "document - name", either one alone, or an empty string. The "not identified" wording
    // is used only when both are missing and the option asks for it.
    const TVOZaSATExtratoFortes& o = fVOZaSATExtrato;
    const vovCFe::TDest& d = o.CFe()->Dest;
    const QString documento = d.CNPJCPF.trimmed();
    QString nome = d.xNome.trimmed();
    if (nome.isEmpty() && o.ImprimeCPFNaoInformado && documento.isEmpty())
        nome = QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO");
    if (documento.isEmpty())
        return nome;
    return FormatarCNPJouCPF(documento) + (nome.isEmpty() ? QString() : QStringLiteral(" - ") + nome);
}

// Returns either exactly two strings, heading and text, or none; Chave tests for the size 2 before
// it reads them.
QStringList TVOZaSATExtratoFortesFr::ConsumidorLateral() const
{
    const QString texto = TextoConsumidor();
    if (texto.isEmpty())
        return {};
    return {QStringLiteral("Consumidor"), texto};
}

// Prints the identification of one document: SAT number, date, key, barcodes and QR code. A
// cancellation receipt calls it once for the sale and once for the cancellation, so everything
// that differs between them comes in through d.
void TVOZaSATExtratoFortesFr::Chave(TRelatorio& r, const TDocumentoRodape& d) const
{
    const TVOZaSATExtratoFortes& o = fVOZaSATExtrato;
    const bool lateral = o.ImprimeQRCodeLateral;
    const double metade = LarguraBanda() / 2;
    if (!lateral) {
        TCelula rotulo = Texto(QStringLiteral("SAT N°: "), TAlinhamento::Direita, kPontosTexto);
        // The label is right-aligned in a cell ending 16 units before the middle, so label and
        // number together look roughly centred.
        rotulo.largura = mm(metade - 16);
        r.detalhe.append(Banda({rotulo, Texto(NumeroSAT(d.nserieSAT), TAlinhamento::Esquerda, kPontosTexto, true)}));
        r.detalhe.append(Linha(Texto(DataHora(d.dEmi, d.hEmi), TAlinhamento::Centro, kPontosTexto)));
    }
    r.detalhe.append(Linha(Texto(FormatarChaveAcesso(d.ID), TAlinhamento::Centro, kPontosItem)));
    Barras(r, d.ID);
    r.detalhe.append(Vazio(6));

    // Stays null when the option is off; both layouts below test for that.
    QImage qr;
    if (o.ImprimeQRCode) {
        // The content must come from the same document as the key: its date and time, total,
        // consumer and signature all go into the code.
        PintarQRCodeUmBit(TVOZaSATExtratoClass::CalcularConteudoQRCode(d.ID, QDateTime(d.dEmi, d.hEmi), d.vCFe,
                                                                       d.CNPJCPF, d.assinaturaQRCODE),
                          qr, qrUTF8BOM);
    }
    if (!lateral) {
        if (!qr.isNull())
            r.detalhe.append(Linha(TCelula::Imagem(qr, mm(kLadoQR), mm(kLadoQR), TAlinhamento::Centro)));
        // The stacked layout is done here. Its consumer block and application message are printed
        // by Consumidor and Fim.
        return;
    }
    QList<TCelula> textos;
    if (d.consumidor.size() == 2) {
        textos << Texto(d.consumidor.at(0), TAlinhamento::Esquerda, kPontosPequeno, true);
        textos << Texto(d.consumidor.at(1), TAlinhamento::Esquerda, kPontosPequeno);
    }
    textos << Texto(QStringLiteral("N° Série SAT"), TAlinhamento::Esquerda, kPontosPequeno, true);
    textos << Texto(NumeroSAT(d.nserieSAT), TAlinhamento::Esquerda, kPontosPequeno);
    textos << Texto(DataHora(d.dEmi, d.hEmi), TAlinhamento::Esquerda, kPontosPequeno);
    // Only the sale's block sets this flag, so a cancellation receipt with two blocks shows the
    // message once.
    if (d.mensagens && !o.MsgAppQRCode.isEmpty())
        textos << Texto(o.MsgAppQRCode, TAlinhamento::Esquerda, kPontosMiudo);
    if (d.notaTributos)
        textos << Texto(QStringLiteral("* Valor Aproximado dos Tributos dos Itens"), TAlinhamento::Esquerda, kPontosMiudo);
    // Without a QR code an empty cell keeps the left half, and the texts stay on the right. The
    // picture is limited to half the band: at a width of 264.6 units the half is 132.3, so that is
    // used rather than 136.
    TCelula imagem = qr.isNull() ? Texto(QString()) : TCelula::Imagem(qr, mm(qMin(kLadoQR, metade)), mm(qMin(kLadoQR, metade)));
    imagem.largura = mm(metade);
    r.detalhe.append(Banda({imagem, TCelula::Pilha(textos)}));
}

void TVOZaSATExtratoFortesFr::Fim(TRelatorio& r) const
{
    const TVOZaSATExtratoFortes& o = fVOZaSATExtrato;
    r.detalhe.append(TBanda::Linha());
    // In the side-by-side layout Chave has already printed this message next to the QR code.
    if (!o.ImprimeQRCodeLateral && !o.MsgAppQRCode.isEmpty())
        r.detalhe.append(Linha(Texto(o.MsgAppQRCode, TAlinhamento::Centro, kPontosPequeno)));
    QStringList sistema;
    if (!o.Sistema.isEmpty())
        sistema << o.Sistema;
    if (!o.Site.isEmpty())
        sistema << o.Site;
    if (!sistema.isEmpty())
        r.detalhe.append(Linha(Texto(sistema.join(QLatin1Char('\n')), TAlinhamento::Centro, kPontosMiudo + 0.5)));
    // The rule is drawn under the final gap, not above it, so it is the last thing on the receipt
    // and marks where the blank space ends.
    TBanda espaco = Vazio(o.EspacoFinal);
    espaco.linhaAbaixo = plat::TLinhaRelatorio::Simples;
    r.detalhe.append(espaco);
}

// ---- The two reports ----------------------------------------------------------------------------

void TVOZaSATExtratoFortesFr::MontarVenda()
{
    // Sale receipt, full or summary: the two differ in the item list and its asterisk note, both
    // governed by fResumido, which Executar sets beforehand. The sale document must exist, as it
    // is dereferenced at once.
    const TVOZaSATExtratoFortes& o = fVOZaSATExtrato;
    const vovCFe::TCFe& cfe = *o.CFe();
    TRelatorio& r = rlVenda;
    NovoRelatorio(r);
    // The number is padded to six digits, 123 giving 000123; a test receipt shows zeros in place
    // of its number.
    Cabecalho(r, cfe.Emit,
              Homologacao() ? QStringLiteral("000000") : QString::number(cfe.ide.nCFe).rightJustified(6, QLatin1Char('0')),
              false);
    if (Homologacao())
        Teste(r);
    // The side-by-side layout puts the consumer next to the QR code, so this block would repeat
    // it. Otherwise it appears when there is a document, or when the option asks for the "not
    // identified" text.
    if (!o.ImprimeQRCodeLateral && (!cfe.Dest.CNPJCPF.trimmed().isEmpty() || o.ImprimeCPFNaoInformado))
        Consumidor(r, cfe.Dest.CNPJCPF, cfe.Dest.xNome);
    if (!fResumido)
        Itens(r);
    Totais(r);
    Pagamentos(r);
    ObservacoesFisco(r);
    Entrega(r);
    ObservacoesContribuinte(r);

    // Gathers what Chave needs from the sale, so that method depends on neither document type.
    TDocumentoRodape d;
    d.ID = cfe.infCFe.ID;
    d.nserieSAT = cfe.ide.nserieSAT;
    d.dEmi = cfe.ide.dEmi();
    d.hEmi = cfe.ide.hEmi();
    d.vCFe = cfe.Total.vCFe;
    d.CNPJCPF = cfe.Dest.CNPJCPF;
    d.assinaturaQRCODE = cfe.ide.assinaturaQRCODE;
    d.consumidor = ConsumidorLateral();
    d.mensagens = true;
    d.notaTributos = true;
    r.detalhe.append(Pontilhado());
    Chave(r, d);
    Fim(r);
}

void TVOZaSATExtratoFortesFr::MontarCancelamento()
{
    const TVOZaSATExtratoFortes& o = fVOZaSATExtrato;
    const vovCFeCanc::TCFeCanc& canc = *o.CFeCanc();
    TRelatorio& r = rlCancelamento;
    NovoRelatorio(r);
    // The cancellation's own number. Whether it is a test is known only through the sale, so
    // without one the real number is printed.
    const QString numero = Homologacao() ? QStringLiteral("000000") : QString::number(canc.ide.nCFe);
    // Shared by both branches below, so that the heading and the conditions for the consumer block
    // are the same with and without the sale.
    const auto cancelado = [&](const QString& CNPJCPF, const QString& xNome) {
        r.detalhe.append(Pontilhado());
        r.detalhe.append(
            Linha(Texto(QStringLiteral("DADOS DO CUPOM FISCAL ELETRÔNICO CANCELADO"), TAlinhamento::Centro, kPontosTexto, true)));
        if (!o.ImprimeQRCodeLateral && (!CNPJCPF.trimmed().isEmpty() || o.ImprimeCPFNaoInformado))
            Consumidor(r, CNPJCPF, xNome);
    };
    if (SemVenda()) {
        // The sale's file was not found: only what the cancellation itself holds, as the POS
        // receipt prints it (no environment, so no test banner; no sale total, key or QR code).
        Cabecalho(r, canc.Emit, numero, true);
        cancelado(canc.Dest.CNPJCPF, QString());
    } else {
        const vovCFe::TCFe& cfe = *o.CFe();
        Cabecalho(r, cfe.Emit, numero, true);
        if (Homologacao())
            Teste(r);
        cancelado(cfe.Dest.CNPJCPF, cfe.Dest.xNome);
        TCelula rotulo = Texto(QStringLiteral("TOTAL R$   "), TAlinhamento::Direita, kPontosTexto);
        rotulo.largura = mm(LarguraBanda() / 2);
        r.detalhe.append(Banda({rotulo, Texto(Dinheiro(cfe.Total.vCFe), TAlinhamento::Esquerda, kPontosTexto, true)}));

        // The cancelled sale's block comes first, with its own key and QR code; the cancellation's
        // follows under its own heading.
        TDocumentoRodape venda;
        venda.ID = cfe.infCFe.ID;
        venda.nserieSAT = cfe.ide.nserieSAT;
        venda.dEmi = cfe.ide.dEmi();
        venda.hEmi = cfe.ide.hEmi();
        venda.vCFe = cfe.Total.vCFe;
        venda.CNPJCPF = cfe.Dest.CNPJCPF;
        venda.assinaturaQRCODE = cfe.ide.assinaturaQRCODE;
        venda.consumidor = ConsumidorLateral();
        venda.mensagens = true;
        r.detalhe.append(Pontilhado());
        Chave(r, venda);
    }
    r.detalhe.append(Pontilhado());
    r.detalhe.append(Linha(
        Texto(QStringLiteral("DADOS DO CUPOM FISCAL ELETRÔNICO DE CANCELAMENTO"), TAlinhamento::Centro, kPontosTexto, true)));
    // Consumer and message are left out of this block, as they belong to the sale's block above.
    TDocumentoRodape d;
    d.ID = canc.infCFe.ID;
    d.nserieSAT = canc.ide.nserieSAT;
    d.dEmi = canc.ide.dEmi();
    d.hEmi = canc.ide.hEmi();
    d.vCFe = canc.Total.vCFe;
    d.CNPJCPF = canc.Dest.CNPJCPF;
    d.assinaturaQRCODE = canc.ide.assinaturaQRCODE;
    Chave(r, d);
    Fim(r);
}

// ---- Output -------------------------------------------------------------------------------------

void TVOZaSATExtratoFortesFr::Executar()
{
    TVOZaSATExtratoFortes& o = fVOZaSATExtrato;
    const bool cancelamento = Cancelamento();
    // Must be set before the build, since MontarVenda and ObservacoesContribuinte read it.
    fResumido = o.LayOut() == lResumido;
    // Must name the same report that the matching Montar method fills, or an empty one would be
    // sent out.
    TRelatorio& r = cancelamento ? rlCancelamento : rlVenda;
    // A lambda, so that the printer path can build outside the try block below and let its errors
    // through unchanged.
    auto montar = [&] {
        if (cancelamento)
            MontarCancelamento();
        else
            MontarVenda();
    };

    if (o.Filtro == TVOZaSATExtratoFiltro::fiNenhum) {
        montar();
        TSaidaRelatorio saida;
        // Comes first so that the two assignments after it have the last word.
        TDFeReportFortes::AjustarReport(saida, o);
        // The CF-e receipt asks for the printer whenever MostraSetup says so, and shows no progress.
        saida.escolherImpressora = o.MostraSetup;
        saida.progresso = false;
        TDFeReportFortes::Imprimir(r, saida);
        return;
    }
    // Any other output choice ends here with nothing built and no error.
    if (o.Filtro != TVOZaSATExtratoFiltro::fiPDF && o.Filtro != TVOZaSATExtratoFiltro::fiHTML)
        return;
    // Preparing: every band built (the QR codes painted) and the receipt laid out.
    try {
        montar();
        // The count itself is not used; the call makes layout errors surface inside this block.
        plat::ContarPaginas(r);
    } catch (const std::exception& e) {
        // Only building and layout errors get this wording; those from writing the file below go
        // up as they were thrown.
        throw EVOZaDFeException(QStringLiteral("Erro ao gerar PDF. ") + QString::fromUtf8(e.what()));
    }
    const QString arquivo = TDFeReportFortes::AjustarFiltroPDF(ArquivoExportacao());
    if (o.Filtro == TVOZaSATExtratoFiltro::fiPDF)
        plat::SalvarRelatorioPdf(r, arquivo);
    else
        SalvarHtml(r, arquivo);
}
