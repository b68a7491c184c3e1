/*
 * Writes the full, summary and cancellation CF-e receipts as tag text for a POS printer. Each
 * public print method lets the base class choose the documents, checks and activates the printer,
 * and has a TEscritor gather the receipt block by block into a list of lines. Only the finished
 * list enters the printer's buffer, and it is taken out again if printing fails. Text from the
 * document travels marked inside TTexto until a line is closed, so that it is measured as printed
 * and kept apart from the receipt's own tags. GerarImpressaoFiscalMFe uses the same writer but
 * returns plain text and leaves the buffer alone.
 */
#include "VOZaSATExtratoESCPOS.h"

#include <VOZaSATErro.h>
#include <VOZaTagProcessor.h>
#include <VOZaDFeUtil.h>
#include <VOZaValidador.h>
#include <vovConversao.h>

#include <QVariant>

#include <algorithm>

namespace {

// ---- Text with its document parts marked --------------------------------------------------------
//
// The receipt's lines mix its own tags with texts that come from the document (names, addresses,
// descriptions, notes). Those are kept marked character by character, so that widths, cuts and
// wraps count only what prints, a "|" in them never spreads a line, and the line's tag text puts
// them through TextoLivre.

struct Celula {
    QChar c;
    bool documento;
};

// The plain constructors convert silently and mark their text as the receipt's own, where tags and
// "|" have a meaning. Whatever comes from the document must enter through Documento, or its "<"
// would be read as a tag and its "|" as a separator.
class TTexto {
public:
    TTexto() = default;
    TTexto(const QString& s)
    {
        m_c.reserve(s.size());
        for (QChar c : s)
            m_c.append({c, false});
    }
    TTexto(const char* s) : TTexto(QString::fromUtf8(s)) {}

    static TTexto Documento(const QString& s)
    {
        TTexto t;
        t.m_c.reserve(s.size());
        for (QChar c : s)
            t.m_c.append({c, true});
        return t;
    }

    TTexto& operator+=(const TTexto& o)
    {
        m_c += o.m_c;
        return *this;
    }
    // The left side is taken by value and appended to. Since literals and strings convert, one
    // TTexto operand is enough; two strings joined first make a plain string, which enters as the
    // receipt's own text.
    friend TTexto operator+(TTexto a, const TTexto& b) { return a += b; }

    int Tamanho() const { return int(m_c.size()); }
    bool Vazio() const { return m_c.isEmpty(); }
    // One cell gives one character, so a position found in this string is also the position in
    // m_c. Destacar and BlocoF depend on that.
    QString Simples() const
    {
        QString s;
        s.reserve(m_c.size());
        for (const Celula& c : m_c)
            s += c.c;
        return s;
    }

    QList<Celula> m_c;
};

TTexto Doc(const QString& s) { return TTexto::Documento(s); }

const QString CRLF = QStringLiteral("\r\n");
const QString ABRE_LITERAL = QStringLiteral("<ignorar_tags>");
const QString FECHA_LITERAL = QStringLiteral("</ignorar_tags>");

TTexto Cortar(const TTexto& t, int largura)
{
    TTexto r;
    // A negative length would make mid return everything to the end, so it is raised to 0, which
    // gives an empty text.
    r.m_c = t.m_c.mid(0, std::max(largura, 0));
    return r;
}

// Cut or filled with blanks to the width.
TTexto Preencher(const TTexto& t, int largura)
{
    TTexto r = Cortar(t, largura);
    while (r.Tamanho() < largura)
        r.m_c.append({QLatin1Char(' '), false});
    return r;
}

// A "|" typed in a product's or a person's name is marked as document text and so is never
// widened.
bool EhSeparador(const Celula& c) { return c.c == QLatin1Char('|') && !c.documento; }

// The receipt's "|" separators turned into blanks so that the line is exactly the width: a label
// flush left and an amount flush right; without separators the text is filled up to the width.
TTexto Espalhar(const TTexto& t, int largura)
{
    // Cutting first keeps the free space from going negative. "Troco R$|5,00" at 20 columns has 12
    // characters besides its separator, so the one gap takes 8 blanks.
    TTexto r = Cortar(t, largura);
    const auto seps = std::count_if(r.m_c.begin(), r.m_c.end(), EhSeparador);
    if (seps == 0)
        return Preencher(r, largura);
    // Blanks at both ends go, so that the label and the amount touch the margins. No separator is
    // removed here, so the count taken above still holds.
    while (!r.m_c.isEmpty() && r.m_c.first().c == QLatin1Char(' '))
        r.m_c.removeFirst();
    while (!r.m_c.isEmpty() && r.m_c.last().c == QLatin1Char(' '))
        r.m_c.removeLast();
    const int k = int(seps);
    // The separators themselves print nothing, so their places count as free.
    const int livres = largura - (r.Tamanho() - k);
    const int cada = livres / k;
    const int sobra = livres % k;
    TTexto saida;
    int j = 0;
    for (const Celula& c : r.m_c) {
        if (!EhSeparador(c)) {
            saida.m_c.append(c);
            continue;
        }
        // The blanks left over by the division go one each to the last gaps: 7 blanks over 3 gaps
        // become 2, 2 and 3. The line then fills the width exactly.
        const int brancos = cada + (j >= k - sobra ? 1 : 0);
        for (int b = 0; b < brancos; ++b)
            saida.m_c.append({QLatin1Char(' '), false});
        ++j;
    }
    return saida;
}

// Broken at blanks into lines of at most the width (a longer word is cut), its own line breaks
// kept, the lines joined by CR LF.
TTexto Quebrar(const TTexto& t, int largura)
{
    // At least 1, because the loop that cuts long words would never shorten them at width 0.
    largura = std::max(largura, 1);
    // Paragraphs at CR LF, LF or a lone CR.
    QList<TTexto> paragrafos(1);
    for (qsizetype i = 0; i < t.m_c.size(); ++i) {
        const QChar c = t.m_c[i].c;
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CR LF counts as one break; without the skip it would leave an empty line between the
            // paragraphs.
            if (c == QLatin1Char('\r') && i + 1 < t.m_c.size() && t.m_c[i + 1].c == QLatin1Char('\n'))
                ++i;
            paragrafos.append(TTexto());
            continue;
        }
        paragrafos.last().m_c.append(t.m_c[i]);
    }
    QList<TTexto> linhas;
    for (const TTexto& p : paragrafos) {
        // Splitting at every blank makes an empty word between two neighbouring blanks, and
        // joining the words again with one blank each restores the original spacing.
        QList<TTexto> palavras(1);
        for (const Celula& c : p.m_c) {
            if (c.c == QLatin1Char(' '))
                palavras.append(TTexto());
            else
                palavras.last().m_c.append(c);
        }
        TTexto atual;
        bool comecou = false;
        for (TTexto palavra : palavras) {
            // Blanks inside a line stay as they were; those where it breaks go.
            if (comecou && atual.Tamanho() + 1 + palavra.Tamanho() <= largura) {
                atual.m_c.append({QLatin1Char(' '), false});
                atual += palavra;
                continue;
            }
            if (comecou) {
                // The word didn't fit, so the line closes here and loses the blanks it had
                // gathered at its end.
                while (!atual.m_c.isEmpty() && atual.m_c.last().c == QLatin1Char(' '))
                    atual.m_c.removeLast();
                linhas.append(atual);
                atual = TTexto();
                comecou = false;
            }
            // An empty word can't open a line, so blanks at the start of a paragraph or just after
            // a break disappear.
            if (palavra.Vazio())
                continue;
            // At width 5 "ABCDEFGH" gives the line "ABCDE", and "FGH" opens the next one, where
            // further words may still join it.
            while (palavra.Tamanho() > largura) {
                linhas.append(Cortar(palavra, largura));
                palavra.m_c = palavra.m_c.mid(largura);
            }
            atual = palavra;
            comecou = true;
        }
        // Added even when empty, so that an empty paragraph stays as a blank line.
        linhas.append(atual);
    }
    TTexto r;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        if (i > 0)
            r += TTexto(CRLF);
        r += linhas[i];
    }
    return r;
}

// Only CR LF counts, which is what Quebrar writes between lines; a text that hasn't been through
// it may hold lone line feeds that are missed here.
int ContarLinhas(const TTexto& t) { return int(t.Simples().count(CRLF)) + 1; }

// Every occurrence of the word between the tag and its closing tag ("<n>" and "</n>").
TTexto Destacar(const TTexto& t, const QString& palavra, const QString& tag)
{
    // An empty word would be found at the same place for ever, so the text goes back unchanged.
    if (palavra.isEmpty())
        return t;
    QString fecho = tag;
    fecho.replace(QLatin1Char('<'), QStringLiteral("</"));
    // The search runs on the wrapped text, so a word or name that a line break has split is not
    // found and stays plain. Tags are added after wrapping because they would otherwise count as
    // width.
    const QString simples = t.Simples();
    TTexto r;
    qsizetype de = 0;
    for (;;) {
        const qsizetype p = simples.indexOf(palavra, de);
        if (p < 0)
            break;
        r.m_c += t.m_c.mid(de, p - de);
        r += TTexto(tag);
        r.m_c += t.m_c.mid(p, palavra.size());
        r += TTexto(fecho);
        de = p + palavra.size();
    }
    r.m_c += t.m_c.mid(de);
    return r;
}

// Neighbouring cells with the same mark are gathered into a run. When the mark changes, the run is
// written out, through TextoLivre if it came from the document and as it stands if it is the
// receipt's own; the final run is written after the loop.
QString TextoDeTags(const TTexto& t)
{
    QString r, trecho;
    bool documento = false;
    for (const Celula& c : t.m_c) {
        if (c.documento != documento) {
            r += documento ? TextoLivre(trecho) : trecho;
            trecho.clear();
            documento = c.documento;
        }
        trecho += c.c;
    }
    r += documento ? TextoLivre(trecho) : trecho;
    return r;
}

// ---- Tag text to plain text ---------------------------------------------------------------------

// Tags removed (from a "<" to the next ">", starting at the last "<" before it); the contents of
// "<ignorar_tags>" blocks kept as they are, and the page-mode region's numbers dropped with their
// tags, since they are settings and not text.
QString SemTags(const QString& texto)
{
    static const QStringList regiao = {QStringLiteral("mp_esquerda"), QStringLiteral("mp_topo"),
                                       QStringLiteral("mp_altura"), QStringLiteral("mp_largura"),
                                       QStringLiteral("mp_espaco")};
    auto semTags = [](QString s) {
        for (const QString& r : regiao) {
            const QString abre = QLatin1Char('<') + r + QLatin1Char('>');
            const QString fecha = QStringLiteral("</") + r + QLatin1Char('>');
            qsizetype a;
            // The whole element goes, number included: "<mp_topo>0</mp_topo><c>Total" first
            // becomes "<c>Total" and then "Total". Taking away only the tags would leave the 0 in
            // the text. An element without its closing tag ends the search for that name.
            while ((a = s.indexOf(abre, 0, Qt::CaseInsensitive)) >= 0) {
                const qsizetype f = s.indexOf(fecha, a, Qt::CaseInsensitive);
                if (f < 0)
                    break;
                s.remove(a, f + fecha.size() - a);
            }
        }
        QString r;
        qsizetype de = 0;
        for (;;) {
            const qsizetype abre = s.indexOf(QLatin1Char('<'), de);
            // A "<" with no ">" after it is ordinary text, and ends the loop with the rest kept.
            const qsizetype fecha = abre < 0 ? -1 : s.indexOf(QLatin1Char('>'), abre + 1);
            if (fecha < 0)
                break;
            // Going back to the nearest "<" saves a loose one before a tag: in "a < b <n>c" only
            // "<n>" is removed, which leaves "a < b c".
            const qsizetype inicio = s.lastIndexOf(QLatin1Char('<'), fecha);
            r += s.mid(de, inicio - de);
            de = fecha + 1;
        }
        return r + s.mid(de);
    };
    QString r;
    qsizetype de = 0;
    for (;;) {
        // The text is cut at the literal blocks, and only the pieces between them lose their tags.
        // A block that is never closed isn't treated as literal: the remainder goes through the
        // tag removal.
        const qsizetype a = texto.indexOf(ABRE_LITERAL, de, Qt::CaseInsensitive);
        const qsizetype f = a < 0 ? -1 : texto.indexOf(FECHA_LITERAL, a + ABRE_LITERAL.size(), Qt::CaseInsensitive);
        if (f < 0)
            break;
        r += semTags(texto.mid(de, a - de));
        r += texto.mid(a + ABRE_LITERAL.size(), f - a - ABRE_LITERAL.size());
        de = f + FECHA_LITERAL.size();
    }
    return r + semTags(texto.mid(de));
}

// ---- Values as the receipt writes them ----------------------------------------------------------

QString Dinheiro(const plat::Decimal& v) { return FormatarMascaraBrasil(v, QStringLiteral(",0.00")); }

// Filled with zeros to nine digits in groups of three.
QString NumeroSAT(int n) { return FormatarMascaraBrasil(plat::Decimal(n), QStringLiteral("000,000,000")); }

QString DataHora(const QDateTime& dh) { return dh.toString(QStringLiteral("dd/MM/yyyy - HH:mm:ss")); }

bool TemFracao(const plat::Decimal& v) { return v - plat::Decimal(v.parteInteira()) > plat::Decimal(0); }

// The parts of the header, from the sale or (when its file is lost) from the cancellation.
struct Cabecalho {
    QString xFant, xNome, xLgr, nro, xCpl, xBairro, xMun, CNPJ, IE, IM, CNPJCPF, xNomeDest;
    int cUF = 0;
    int CEP = 0;
    bool homologacao = false;
    int nCFe = 0;
};

// A template because the sale and the cancellation have issuer types of their own with the same
// field names. The state code, the number, the environment and the consumer are left to the
// callers.
template <typename Emit>
void CopiarEmitente(Cabecalho& c, const Emit& e)
{
    c.xFant = e.xFant;
    c.xNome = e.xNome;
    c.xLgr = e.EnderEmit.xLgr;
    c.nro = e.EnderEmit.nro;
    c.xCpl = e.EnderEmit.xCpl;
    c.xBairro = e.EnderEmit.xBairro;
    c.xMun = e.EnderEmit.xMun;
    c.CEP = e.EnderEmit.CEP;
    c.CNPJ = e.CNPJ;
    c.IE = e.IE;
    c.IM = e.IM;
}

QString LinhaEndereco(const Cabecalho& c)
{
    // The empty parts vanish together with their punctuation: "Rua A", "10", no complement,
    // "Centro" and "Campinas" in SP give "Rua A, 10 Centro Campinas-SP" and then the postal code.
    QString s = c.xLgr.trimmed();
    if (!c.nro.trimmed().isEmpty())
        s += QStringLiteral(", ") + c.nro.trimmed();
    s += QLatin1Char(' ');
    if (!c.xCpl.trimmed().isEmpty())
        s += c.xCpl.trimmed() + QLatin1Char(' ');
    if (!c.xBairro.trimmed().isEmpty())
        s += c.xBairro.trimmed() + QLatin1Char(' ');
    return s + c.xMun.trimmed() + QLatin1Char('-') + CodigoIBGEToSiglaUF(c.cUF) + QLatin1Char(' ') +
           FormatarCEPInteiro(c.CEP);
}

QString TagQRCode(const QString& q)
{
    return QStringLiteral("<qrcode_tipo>2</qrcode_tipo><qrcode_error>0</qrcode_error><qrcode>") + q +
           QStringLiteral("</qrcode>");
}

}  // namespace

// ---- The writer of one receipt ------------------------------------------------------------------

class TVOZaSATExtratoESCPOS::TEscritor {
public:
    // The column counts and the two side-by-side choices are fixed here for the whole receipt, so
    // an option that affects them, such as ImprimeQRCode, must have its value before the writer is
    // made.
    TEscritor(const TVOZaSATExtratoESCPOS& e, TVOZaPosPrinter& p)
        : m_e(e), m_p(p), N(p.ColunasFonteNormal), C(p.ColunasFonteCondensada()), X(p.ColunasFonteExpandida())
    {
        // Both side-by-side layouts need the printer's page mode, the "<mp>" tag. A printer that
        // lists it as unsupported gets the stacked layout.
        lateralQR = e.ImprimeQRCode && e.ImprimeQRCodeLateral && Suportada(QStringLiteral("<mp>"));
        lateralLogo = !p.ConfigLogo.IgnorarLogo && e.ImprimeLogoLateral && Suportada(QStringLiteral("<mp>"));
    }

    QStringList linhas;

    void Completo()
    {
        // The pointer is used without a check: the base class's print method must have chosen the
        // sale first.
        const vovCFe::TCFe& cfe = *m_e.CFe();
        BlocoA(CabecalhoVenda(cfe), false);
        BlocoB(cfe);
        BlocoC(cfe, false);
        BlocoD(cfe);
        BlocoE(cfe);
        BlocoF(cfe);
        BlocoG(cfe, true);
        BlocoH(cfe, false);
        BlocoJ();
    }

    void Resumido()
    {
        // The items are left out here, and BlocoG is told so, since the note explaining the tax
        // amount beside each item would refer to nothing.
        const vovCFe::TCFe& cfe = *m_e.CFe();
        BlocoA(CabecalhoVenda(cfe), false);
        BlocoC(cfe, false);
        BlocoD(cfe);
        BlocoE(cfe);
        BlocoF(cfe);
        BlocoG(cfe, false);
        BlocoH(cfe, false);
        BlocoJ();
    }

    void Cancelamento()
    {
        const vovCFe::TCFe& cfe = *m_e.CFe();
        const vovCFeCanc::TCFeCanc& canc = *m_e.CFeCanc();
        // An empty key is the sign of a missing sale. The header then comes from the cancellation,
        // and BlocoC and BlocoH, which need the sale's total and key, are skipped.
        if (cfe.infCFe.ID.trimmed().isEmpty()) {
            // The sale's file wasn't found: what the cancellation itself says.
            BlocoA(CabecalhoCancelamento(canc), true);
        } else {
            Cabecalho c = CabecalhoVenda(cfe);
            // The issuer and the consumer come from the sale, but the number in the heading is the
            // cancellation's.
            c.nCFe = canc.ide.nCFe;
            BlocoA(c, true);
            BlocoC(cfe, true);
            BlocoH(cfe, true);
        }
        BlocoI(canc);
        BlocoJ();
    }

private:
    const TVOZaSATExtratoESCPOS& m_e;
    TVOZaPosPrinter& m_p;
    // Line widths in characters: N for the normal font, C for the condensed one and X for the
    // expanded one. A text must be spread or wrapped with the width of the font its tags select.
    const int N, C, X;
    bool lateralQR = false;
    bool lateralLogo = false;

    bool Suportada(const QString& tag) const
    {
        return !m_p.TagsNaoSuportadas().contains(tag, Qt::CaseInsensitive);
    }
    // Every line of the receipt passes here, where its marks are turned into tag text. An entry
    // may hold several printed lines, since a wrapped text keeps its CR LF inside.
    void Linha(const TTexto& t) { linhas.append(TextoDeTags(t)); }
    QString Regiao(int esquerda, int topo, int altura, int largura) const
    {
        // The command bytes are read as Latin-1, which turns each byte into one character, and can
        // then stand inside a line of tag text.
        return QString::fromLatin1(m_p.ConfigurarRegiaoModoPagina(esquerda, topo, altura, largura));
    }
    QString TextoChave(const QString& id) const
    {
        const QString t = FormatarChaveAcesso(id);
        // A key of 44 digits in groups of four takes 54 characters. At 48 condensed columns the
        // blanks are dropped and the 44 digits fit on one line.
        return t.size() > C ? QString(t).remove(QLatin1Char(' ')) : t;
    }
    QString TagBarras() const
    {
        return Suportada(QStringLiteral("<code128c>")) ? QStringLiteral("code128c") : QStringLiteral("code128");
    }
    void Barras(const QString& id, bool umaLinha)
    {
        const QString b = TagBarras();
        auto linha = [&](const QString& dado) {
            Linha(QLatin1Char('<') + b + QLatin1Char('>') + dado + QStringLiteral("</") + b + QLatin1Char('>'));
        };
        if (umaLinha) {
            linha(id);
        } else {
            // Both halves have 22 digits, an even number, which suits Code 128 C since it codes
            // digits in pairs.
            linha(id.mid(0, 22));
            linha(id.mid(22, 22));
        }
    }

    static Cabecalho CabecalhoVenda(const vovCFe::TCFe& cfe)
    {
        Cabecalho c;
        CopiarEmitente(c, cfe.Emit);
        c.cUF = cfe.ide.cUF;
        c.homologacao = cfe.ide.tpAmb == taHomologacao;
        c.nCFe = cfe.ide.nCFe;
        c.CNPJCPF = cfe.Dest.CNPJCPF;
        c.xNomeDest = cfe.Dest.xNome;
        return c;
    }
    // The cancellation holds no environment: its receipt is taken for one of production.
    static Cabecalho CabecalhoCancelamento(const vovCFeCanc::TCFeCanc& canc)
    {
        // No consumer name is copied, so BlocoA prints no name line for a cancellation whose sale
        // is missing.
        Cabecalho c;
        CopiarEmitente(c, canc.Emit);
        c.cUF = canc.ide.cUF;
        c.nCFe = canc.ide.nCFe;
        c.CNPJCPF = canc.Dest.CNPJCPF;
        return c;
    }

    void BlocoA(const Cabecalho& c, bool cancelamento)
    {
        const bool temFantasia = !c.xFant.trimmed().isEmpty();
        // Logo and issuer side by side in page mode. The first line opens "<mp>" and the second
        // closes it, so the two must stay together and in this order.
        if (lateralLogo) {
            TTexto t = temFantasia ? Doc(c.xFant) + CRLF : TTexto();
            t += Doc(c.xNome) + CRLF + Doc(LinhaEndereco(c));
            // Wrapped to half the condensed width less 2 columns, 26 of 56 for example, before the
            // highlight adds tags that don't print.
            t = Quebrar(t, C / 2 - 2);
            // The trade name is put in bold, or the company name when there is no trade name.
            t = Destacar(t, temFantasia ? c.xFant.trimmed() : c.xNome.trimmed(), QStringLiteral("<n>"));
            // The height follows the number of wrapped lines but never falls below 230. Both
            // regions get that same height, the logo's from 0 to 290 across and the text's from
            // 290 on.
            const int l = ContarLinhas(t);
            const int h = std::max(m_p.CalcularAlturaTexto(l), 230);
            Linha(QStringLiteral("</zera><mp>") + Regiao(0, 0, h, 290) + QString(std::max(l - 1, 0), QLatin1Char('\n')) +
                  QStringLiteral("</logo>"));
            Linha(Regiao(290, 0, h, 325) + QStringLiteral("</ae><c>") + t + QStringLiteral("</mp>"));
        } else {
            Linha("</zera></ce></logo>");
            Linha("<n>" + Doc(c.xFant) + "</n>");
            Linha("<c>" + Doc(c.xNome));
            Linha(Quebrar(Doc(LinhaEndereco(c)), C));
        }

        TTexto cnpj = "</ce><c>CNPJ:" + TTexto(FormatarCNPJ(c.CNPJ)) + " IE:" + Doc(c.IE.trimmed());
        // A municipal registration that is empty or "0" is left out.
        if (!c.IM.isEmpty() && c.IM != QLatin1String("0"))
            cnpj += " IM:" + Doc(c.IM.trimmed());
        Linha(cnpj);

        // A test receipt carries zeros in place of its number. Otherwise the number is filled to
        // six digits, 123 becoming 000123, and a longer one is not cut.
        const QString numero = c.homologacao ? QStringLiteral("000000")
                                             : QStringLiteral("%1").arg(c.nCFe, 6, 10, QLatin1Char('0'));
        Linha(QStringLiteral("</ce><c><n>EXTRATO No. <e>") + numero +
              QStringLiteral("</e> do CUPOM FISCAL ELETRÔNICO - SAT</n>"));

        if (cancelamento) {
            Linha("</ce></fn><n>CANCELAMENTO</n>");
            Linha("<c><n>DADOS DO CUPOM FISCAL ELETRÔNICO CANCELADO</n>");
        }
        if (c.homologacao) {
            Linha("</ce></fn>");
            Linha(" = T E S T E =");
            Linha(" ");
            // Three rows of ">" across the normal width mark the test receipt.
            for (int i = 0; i < 3; ++i)
                Linha(QString(N, QLatin1Char('>')));
            Linha(" ");
        }
        // With the code at the side, the consumer's data are printed beside it by BlocoH, so the
        // header ends here to avoid giving them twice.
        if (lateralQR)
            return;

        const QString doc = c.CNPJCPF.trimmed();
        bool impresso = false;
        // Without a document number the line still prints when the option asks for it, with the
        // text for an unidentified consumer.
        if (m_e.ImprimeCPFNaoInformado || !doc.isEmpty()) {
            Linha("</ae><c></linha_simples>");
            Linha(QStringLiteral("CPF/CNPJ do Consumidor: ") +
                  (doc.isEmpty() ? QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO") : FormatarCNPJouCPF(doc)));
            impresso = true;
        }
        if (!c.xNomeDest.trimmed().isEmpty()) {
            Linha("Razão Social/Nome: " + Doc(c.xNomeDest));
            impresso = true;
        }
        // The closing rule belongs to the consumer's lines and is left out when none was printed.
        if (impresso && !cancelamento)
            Linha("</linha_simples>");
    }

    void BlocoB(const vovCFe::TCFe& cfe)
    {
        // Seven separators share the free columns. At 56 columns the captions take 42, so each of
        // the seven gaps gets 2 blanks.
        Linha("</ae><c>" + Espalhar("#|COD|DESC|QTD|UN|VL UN R$|(VL TR R$)*|VL ITEM R$", C));
        Linha("</linha_simples>");
        const TCasasDecimais& casas = m_e.CasasDecimais();
        const int total = cfe.Det.Count();
        for (int i = 0; i < total; ++i) {
            const vovCFe::TDetCollectionItem& item = cfe.Det[i];
            const vovCFe::TProd& prod = item.Prod;
            const QString n = QStringLiteral("%1").arg(item.nItem, 3, 10, QLatin1Char('0'));
            const QString ean = prod.cEAN.trimmed();
            // The product's own code also stands in when the EAN was asked for but the item has
            // none.
            const TTexto codigo = Doc(m_e.ImprimeCodigoEan && !ean.isEmpty() ? ean : prod.cProd.trimmed());
            const TTexto descricao = Doc(prod.xProd.trimmed());
            // Whole quantities print without decimals, 2 and not 2,000; only broken ones go
            // through the configured mask.
            const QString quantidade = TemFracao(prod.qCom) ? FormatarMascaraBrasil(prod.qCom, casas.MaskqCom)
                                                            : QString::number(prod.qCom.parteInteira());
            const TTexto unidade = Doc(prod.uCom.trimmed());
            const plat::Decimal vUn = plat::Decimal::deVariant(QVariant(prod.vUnCom));
            // Fuel has a fixed mask with three decimals, whatever is configured for the other
            // products.
            const QString unitario =
                FormatarMascaraBrasil(vUn, prod.EhCombustivel ? QStringLiteral(",0.000") : casas.MaskvUnCom);
            // An item without a tax amount still contributes one blank, which keeps the unit price
            // and the item's total apart.
            const QString tributos = item.Imposto.vItem12741 > plat::Decimal(0)
                                         ? QStringLiteral(" (") + Dinheiro(item.Imposto.vItem12741) + QStringLiteral(") ")
                                         : QStringLiteral(" ");
            const QString valor = Dinheiro(prod.vProd);

            if (m_e.ImprimeEmUmaLinha) {
                const TTexto depois = " " + TTexto(quantidade) + " " + unidade + " X " + unitario + tributos + valor;
                const TTexto antes = n + QStringLiteral(" ") + codigo + " ";
                // The description takes what the fixed parts leave of the line, blanks filling it.
                const int livre = C - (antes.Tamanho() + depois.Tamanho());
                const TTexto desc = livre > 0 ? Preencher(descricao, livre) : TTexto();
                Linha("</ae><c>" + antes + desc + depois);
            } else {
                Linha("</ae><c>" + TTexto(n) + " " + codigo + " " + descricao);
                // Quantity, unit and price are padded to 15, 6 and 13 columns so that they line up
                // from item to item, and the single separator pushes the total to the right edge.
                Linha("</ae><c>" + Espalhar(Preencher(quantidade, 15) + " " + Preencher(unidade, 6) + " X " +
                                                Preencher(unitario, 13) + "|" + tributos + valor,
                                            C));
            }

            bool extra = false;
            // The values come in positive and the sign is part of the mask. Each call also notes
            // that the item has extra lines, which later decides on the blank line.
            auto ajuste = [&](const char* rotulo, const plat::Decimal& v, const char* mascara) {
                Linha("</ae><c>" + Espalhar(QString::fromUtf8(rotulo) + QLatin1Char('|') +
                                                FormatarMascaraBrasil(v, QString::fromLatin1(mascara)),
                                            C));
                extra = true;
            };
            const plat::Decimal zero(0);
            if (m_e.ImprimeDescAcrescItem) {
                if (prod.vDesc > zero)
                    ajuste("desconto sobre item", prod.vDesc, "-,0.00");
                if (prod.vOutro > zero)
                    ajuste("acréscimo sobre item", prod.vOutro, "+,0.00");
                if (prod.vRatDesc > zero)
                    ajuste("rateio de desconto sobre subtotal", prod.vRatDesc, "-,0.00");
                if (prod.vRatAcr > zero)
                    ajuste("rateio de acréscimo sobre subtotal", prod.vRatAcr, "+,0.00");
            }
            // Not subject to ImprimeDescAcrescItem: a deduction for ISSQN is printed whenever
            // there is one, followed by its tax base.
            if (item.Imposto.ISSQN.vDeducISSQN > zero) {
                ajuste("dedução para ISSQN", item.Imposto.ISSQN.vDeducISSQN, "-,0.00");
                Linha("</ae><c>" + Espalhar(QStringLiteral("base de cálculo ISSQN|") + Dinheiro(item.Imposto.ISSQN.vBC), C));
            }
            // A blank line sets an item with adjustments apart from the next one, so the last item
            // needs none.
            if (extra && i < total - 1)
                Linha(" ");
        }
    }

    void BlocoC(const vovCFe::TCFe& cfe, bool cancelamento)
    {
        // A cancelled sale shows its total alone, without the breakdown.
        if (cancelamento) {
            Linha(QStringLiteral("</ae></fn><n>TOTAL R$</n> ") + Dinheiro(cfe.Total.vCFe));
            return;
        }
        const plat::Decimal zero(0);
        // Surcharges less discounts as one net figure: 2,00 of surcharges and 5,00 of discounts
        // make -3,00. It is printed as 3,00 with the minus sign coming from the mask.
        const plat::Decimal d = cfe.Total.ICMSTot.vOutro - cfe.Total.ICMSTot.vDesc;
        const plat::Decimal descSub = cfe.Total.DescAcrEntr.vDescSubtot;
        const plat::Decimal acresSub = cfe.Total.DescAcrEntr.vAcresSubtot;
        Linha("</ae><c> ");
        // The gross total is worth a line only when something stands between it and the final
        // total.
        if (!d.ehZero() || !descSub.ehZero() || !acresSub.ehZero())
            Linha(Espalhar(QStringLiteral("Total Bruto de Itens|") + Dinheiro(cfe.Total.ICMSTot.vProd), C));
        if (!d.ehZero()) {
            const bool negativo = d < zero;
            Linha(Espalhar(QStringLiteral("Total de descontos/acréscimos sobre item|") +
                               FormatarMascaraBrasil(negativo ? -d : d, negativo ? QStringLiteral("-,0.00") : QStringLiteral("+,0.00")),
                           C));
        }
        if (descSub > zero)
            Linha(Espalhar(QStringLiteral("Desconto sobre subtotal|") + FormatarMascaraBrasil(descSub, QStringLiteral("-,0.00")), C));
        if (acresSub > zero)
            Linha(Espalhar(QStringLiteral("Acréscimo sobre subtotal|") + FormatarMascaraBrasil(acresSub, QStringLiteral("+,0.00")), C));
        // Spread over the expanded font's columns, with the tags kept outside the call because
        // they would be counted as printed characters.
        Linha("</ae></fn><e>" + Espalhar(QStringLiteral("TOTAL R$|") + Dinheiro(cfe.Total.vCFe), X) + "</e>");
    }

    void BlocoD(const vovCFe::TCFe& cfe)
    {
        Linha("</ae></fn> ");
        // One line for each payment, its description on the left and its amount on the right; the
        // change follows only when it is above zero.
        for (int i = 0; i < cfe.Pagto.Count(); ++i)
            Linha(Espalhar(CodigoMPToDescricao(cfe.Pagto[i].cMP) + QLatin1Char('|') + Dinheiro(cfe.Pagto[i].vMP), N));
        if (cfe.Pagto.vTroco > plat::Decimal(0))
            Linha(Espalhar(QStringLiteral("Troco R$|") + Dinheiro(cfe.Pagto.vTroco), N));
    }

    void BlocoE(const vovCFe::TCFe& cfe)
    {
        // This regime opens the block even without any observation, as its statement is printed
        // there.
        const bool simples = cfe.Emit.cRegTrib == RTSimplesNacional;
        // The reader of the newer layouts fills only the document's list, which is the one printed.
        if (cfe.InfAdic.obsFisco.Count() > 0 || cfe.obsFisco.Count() > 0 || simples)
            Linha("</ae><c> ");
        if (simples)
            Linha("ICMS a ser recolhido conforme LC 123/2006 - Simples Nacional");
        for (int i = 0; i < cfe.obsFisco.Count(); ++i)
            Linha(Doc(cfe.obsFisco[i].xCampo) + "-" + Doc(cfe.obsFisco[i].xTexto));
    }

    void BlocoF(const vovCFe::TCFe& cfe)
    {
        const vovCFe::TEntrega& e = cfe.Entrega;
        const QString lgr = e.xLgr.trimmed(), nro = e.nro.trimmed(), cpl = e.xCpl.trimmed(),
                      bairro = e.xBairro.trimmed(), mun = e.xMun.trimmed();
        // The state alone doesn't count as a delivery address: when the other five parts are
        // blank, nothing is printed.
        if (lgr.isEmpty() && nro.isEmpty() && cpl.isEmpty() && bairro.isEmpty() && mun.isEmpty())
            return;
        QString endereco = lgr + QLatin1Char(' ');
        if (!nro.isEmpty())
            endereco += QStringLiteral(", ") + nro;
        endereco += QLatin1Char(' ');
        if (!cpl.isEmpty())
            endereco += cpl + QLatin1Char(' ');
        if (!bairro.isEmpty())
            endereco += bairro + QLatin1Char(' ');
        endereco += mun + QLatin1Char('-') + e.UF;
        const QString rotulo = QStringLiteral("ENDEREÇO DE ENTREGA:");
        TTexto t = Quebrar(rotulo + QStringLiteral(" ") + Doc(endereco), C);
        // Only the label: the same words in the address stay as they are.
        const qsizetype p = t.Simples().indexOf(rotulo);
        // The words found must be the receipt's own cells. If wrapping has split the label on a
        // narrow line, the search may find nothing, or the same words inside the address, and then
        // no bold is added.
        if (p >= 0 && std::none_of(t.m_c.begin() + p, t.m_c.begin() + p + rotulo.size(),
                                   [](const Celula& c) { return c.documento; })) {
            TTexto r;
            // The text is put together again around the label, and the address cells keep their
            // document marks.
            r.m_c = t.m_c.mid(0, p);
            r += "<n>" + TTexto(rotulo) + "</n>";
            r.m_c += t.m_c.mid(p + rotulo.size());
            t = r;
        }
        Linha("</ae><c> ");
        Linha(t);
    }

    void BlocoG(const vovCFe::TCFe& cfe, bool completo)
    {
        const QString infCpl = cfe.InfAdic.infCpl.trimmed();
        const bool tributos = m_e.ImprimeMsgOlhoNoImposto && cfe.Total.vCFeLei12741 > plat::Decimal(0);
        // With neither a remark nor a tax total the block is left out whole, the note about the
        // items' taxes included.
        if (infCpl.isEmpty() && !tributos)
            return;
        Linha("</ae></fn> ");
        Linha("OBSERVAÇÕES DO CONTRIBUINTE");
        // Semicolons in the remarks stand for line breaks: "A;B" prints on two lines. They are
        // replaced before wrapping so that each part is wrapped by itself.
        if (!infCpl.isEmpty())
            Linha("<c>" + Quebrar(Doc(QString(infCpl).replace(QLatin1Char(';'), CRLF)), C));
        // In the side layout this note is part of the text beside the QR code, so it is printed
        // here only in the stacked one.
        if (completo && !lateralQR)
            Linha("<c>*Valor aproximado dos tributos do item");
        if (tributos) {
            Linha("<c>" + Espalhar(QStringLiteral("Valor aproximado dos tributos deste cupom R$|<n>") +
                                       Dinheiro(cfe.Total.vCFeLei12741) + QStringLiteral("</n>"),
                                   C));
            Linha("(conforme Lei Fed. 12.741/2012)");
        }
    }

    void BlocoH(const vovCFe::TCFe& cfe, bool cancelamento)
    {
        const QString satNo = NumeroSAT(cfe.ide.nserieSAT);
        const QString dataHora = DataHora(cfe.ide.Emissao.dhEmi());
        // The SAT number and the time go beside the code in the side layout, so only a blank line
        // is written here.
        if (lateralQR) {
            Linha(" ");
        } else {
            if (!cancelamento)
                Linha("</fn></linha_simples>");
            Linha(QStringLiteral("</ce></fn>SAT No. <n>") + satNo + QStringLiteral("</n>"));
            Linha(dataHora);
        }
        const QString id = cfe.infCFe.ID;
        Linha(QStringLiteral("</ce><c>") + TextoChave(id));
        // One bar code when the option demands it. On automatic it also takes a printer with
        // "code128c" and room for the key with 2 columns to spare: 44 digits fit in 48 columns but
        // are split in two at 42.
        Barras(id, m_e.ImprimeChaveEmUmaLinha == rSim ||
                       (m_e.ImprimeChaveEmUmaLinha == rAuto && Suportada(QStringLiteral("<code128c>")) && N - 2 >= id.size()));
        // Nothing meant for the side text is lost by leaving here: lateralQR is false without the
        // QR code, so those data were already printed above.
        if (!m_e.ImprimeQRCode)
            return;
        const QString documento = cfe.Dest.CNPJCPF.trimmed();
        const QString q = CalcularConteudoQRCode(id, cfe.ide.Emissao.dhEmi(), cfe.Total.vCFe, documento,
                                                 cfe.ide.assinaturaQRCODE);
        if (!lateralQR) {
            Linha(TagQRCode(q));
            if (!cancelamento && !m_e.MsgAppQRCode.isEmpty())
                Linha("</ce><c>" + Quebrar(m_e.MsgAppQRCode, C));
            return;
        }
        QString nome = cfe.Dest.xNome.trimmed();
        // The placeholder appears only when both the name and the document are missing and the
        // option asks for it.
        if (nome.isEmpty() && m_e.ImprimeCPFNaoInformado && cfe.Dest.CNPJCPF.isEmpty())
            nome = QStringLiteral("NÃO IDENTIFICADO");
        // Taken from the sale and not from nome, which may hold the placeholder by now. Only a
        // real name is marked as document text.
        const bool deDocumento = !cfe.Dest.xNome.trimmed().isEmpty();
        TTexto t;
        if (!documento.isEmpty() || !nome.isEmpty()) {
            t = "Consumidor: " + TTexto(FormatarCNPJouCPF(documento));
            if (!documento.isEmpty() && !nome.isEmpty())
                t += " - ";
            t += (deDocumento ? Doc(nome) : TTexto(nome)) + CRLF;
        }
        t += QStringLiteral("No.Série do SAT:") + satNo + CRLF + dataHora + CRLF;
        if (!m_e.MsgAppQRCode.isEmpty())
            t += CRLF + m_e.MsgAppQRCode + CRLF;
        if (!cancelamento)
            t += CRLF + QStringLiteral("*Valor aproximado dos tributos do item");
        // Wrapping comes before the highlights, whose tags would otherwise count as width. The two
        // labels are searched for in the wrapped text.
        t = Quebrar(t, C / 2 - 2);
        t = Destacar(Destacar(t, QStringLiteral("Consumidor:"), QStringLiteral("<n>")), QStringLiteral("No.Série do SAT:"),
                     QStringLiteral("<n>"));
        LateralQR(q, t, true);
    }

    // The QR code at the left of the page and the text beside it.
    void LateralQR(const QString& q, const TTexto& t, bool alturaDoTexto)
    {
        // The code's height is worked out from the content as the printer gets it, in its own code
        // page.
        const int hQ = TVOZaPosPrinter::CalcularAlturaQRCodeAlfaNumM(TVOZaPosPrinter::TextoParaAnsi(q));
        // The page must hold the taller of the two sides when the text may outgrow the code;
        // otherwise the code's height is enough.
        const int h = alturaDoTexto ? std::max(hQ, m_p.CalcularAlturaTexto(ContarLinhas(t))) : hQ;
        // Half of the code's height is taken off the 290 units of the left region and the rest is
        // shared out: a height of 400 leaves 90, so the code starts at 45 in a region 245 wide.
        // Tall codes start at 0.
        const int esquerda = std::max(290 - hQ / 2, 0) / 2;
        Linha(QStringLiteral("<mp>") + Regiao(esquerda, 0, h, 290 - esquerda) + TagQRCode(q));
        TTexto texto = t;
        if (alturaDoTexto)
            texto += CRLF;
        // The text region begins where the code's ends, at 290, and this line closes the page mode
        // opened by the one before.
        Linha(Regiao(290, 0, h, 325) + "</ce><c>" + texto + "</mp>");
    }

    void BlocoI(const vovCFeCanc::TCFeCanc& canc)
    {
        // Everything in this block comes from the cancellation itself, so it prints the same
        // whether or not the sale was found.
        const QString satNo = NumeroSAT(canc.ide.nserieSAT);
        const QString dataHora = DataHora(canc.ide.Emissao.dhEmi());
        Linha("</fn></linha_simples>");
        Linha("</ce><n>DADOS DO CUPOM FISCAL ELETRÔNICO DE CANCELAMENTO</n>");
        if (!lateralQR) {
            Linha(QStringLiteral("SAT No. <n>") + satNo + QStringLiteral("</n>"));
            Linha(dataHora);
        }
        const QString id = canc.infCFe.ID;
        Linha(QStringLiteral("<c>") + TextoChave(id));
        Barras(id, m_e.ImprimeChaveEmUmaLinha == rSim ||
                       (m_e.ImprimeChaveEmUmaLinha == rAuto && Suportada(QStringLiteral("<code128c>"))));
        if (!m_e.ImprimeQRCode)
            return;
        // The key, time, total and signature are the cancellation's own, so this code differs from
        // the one BlocoH prints for the sale.
        const QString q = CalcularConteudoQRCode(id, canc.ide.Emissao.dhEmi(), canc.Total.vCFe, canc.Dest.CNPJCPF.trimmed(),
                                                 canc.ide.assinaturaQRCODE);
        if (!lateralQR) {
            Linha(TagQRCode(q));
            if (!m_e.MsgAppQRCode.isEmpty())
                Linha("</ce><c>" + Quebrar(m_e.MsgAppQRCode, C));
            return;
        }
        TTexto t = Quebrar(QStringLiteral("No.Série do SAT:") + satNo + CRLF + dataHora, C / 2);
        t = Destacar(t, QStringLiteral("No.Série do SAT:"), QStringLiteral("<n>"));
        // The text is just the SAT number and the time, so the region takes its height from the
        // code alone.
        LateralQR(q, t, false);
    }

    void BlocoJ()
    {
        // The program's name and site share one line, and the dash between them is written only
        // when both are there.
        if (!m_e.Sistema.isEmpty() || !m_e.Site.isEmpty()) {
            Linha("</linha_simples>");
            QString s = m_e.Sistema.trimmed();
            if (!m_e.Site.isEmpty()) {
                if (!s.isEmpty())
                    s += QStringLiteral(" - ");
                s += m_e.Site;
            }
            Linha("</ce><c>" + Quebrar(s, C));
        }
        // The receipt ends with a cut, or with the feed of lines when the printer's cut is
        // switched off.
        Linha(m_p.CortaPapel ? "</corte>" : "</pular_linhas>");
    }
};

// ---- TVOZaSATExtratoESCPOS ----------------------------------------------------------------------

TVOZaSATExtratoESCPOS::TVOZaSATExtratoESCPOS(QObject* AOwner) : TVOZaSATExtratoClass(AOwner) {}

TVOZaSATExtratoESCPOS::~TVOZaSATExtratoESCPOS() = default;

void TVOZaSATExtratoESCPOS::VerificarImpressora() const
{
    // Must run before anything uses m_posPrinter, as the code after it follows the pointer without
    // another check.
    if (!m_posPrinter)
        throw EVOZaSATErro(QStringLiteral("Componente PosPrinter não associado"));
}

void TVOZaSATExtratoESCPOS::ImprimirBuffer()
{
    // The receipt is already in the buffer when this is called, so no text is passed along.
    m_posPrinter->Imprimir(QByteArray(), false, true, true, NumCopias());
}

namespace {
void Acrescentar(TVOZaPosPrinter& p, const QStringList& linhas)
{
    // Written only once complete: a receipt that fails half-way leaves nothing behind.
    for (const QString& l : linhas)
        p.Buffer().Add(l);
}

// A receipt the printer refused is taken back out of its buffer: the caller reports the failure and
// prints the receipt again from the document if it wants, so lines left there would go out in front
// of whatever the shared printer prints next. Lines that were waiting before stay; once the first
// copy went out the buffer holds none of the receipt any more.
void RetirarSeRecusado(TVOZaPosPrinter& p, int antes, const QStringList& linhas)
{
    const QList<QByteArray>& atuais = p.Buffer().Linhas();
    // Another number of lines means the buffer is no longer as it was right after the receipt was
    // added, so nothing is touched.
    if (atuais.size() != antes + linhas.size())
        return;
    // The buffer holds converted text, so each line is converted the same way before comparing. A
    // single difference leaves everything in place.
    for (qsizetype i = 0; i < linhas.size(); ++i)
        if (atuais[antes + i] != TVOZaPosPrinter::TextoParaAnsi(linhas[i]))
            return;
    // With the last lines proven to be the receipt's, only the ones that were waiting before it
    // are put back.
    p.Buffer().SetLinhas(atuais.mid(0, antes));
}
}  // namespace

void TVOZaSATExtratoESCPOS::ImprimirLinhas(const QStringList& linhas)
{
    // Counted before the receipt's lines are added: this is the mark back to which a refused
    // receipt is removed.
    const int antes = m_posPrinter->Buffer().Count();
    Acrescentar(*m_posPrinter, linhas);
    try {
        ImprimirBuffer();
    } catch (...) {
        RetirarSeRecusado(*m_posPrinter, antes, linhas);
        // The clean-up doesn't swallow the failure; the caller gets the same exception.
        throw;
    }
}

void TVOZaSATExtratoESCPOS::ImprimirExtrato(vovCFe::TCFe* ACFe)
{
    // The order matters. The base class raises its error before anything is printed, the printer
    // is checked before it is used, and it is activated before the writer reads its columns and
    // tags. The buffer is reached only after the writer has finished.
    TVOZaSATExtratoClass::ImprimirExtrato(ACFe);
    VerificarImpressora();
    m_posPrinter->Ativar();
    TEscritor e(*this, *m_posPrinter);
    e.Completo();
    ImprimirLinhas(e.linhas);
}

void TVOZaSATExtratoESCPOS::ImprimirExtratoResumido(vovCFe::TCFe* ACFe)
{
    // Naming the base class avoids a call back into this override; the choice also sets the layout
    // to the summary one.
    TVOZaSATExtratoClass::ImprimirExtratoResumido(ACFe);
    VerificarImpressora();
    m_posPrinter->Ativar();
    TEscritor e(*this, *m_posPrinter);
    e.Resumido();
    ImprimirLinhas(e.linhas);
}

void TVOZaSATExtratoESCPOS::ImprimirExtratoCancelamento(vovCFe::TCFe* ACFe, vovCFeCanc::TCFeCanc* ACFeCanc)
{
    // Chooses both the sale and the cancellation, which the writer then uses without checking the
    // pointers.
    TVOZaSATExtratoClass::ImprimirExtratoCancelamento(ACFe, ACFeCanc);
    VerificarImpressora();
    m_posPrinter->Ativar();
    TEscritor e(*this, *m_posPrinter);
    e.Cancelamento();
    ImprimirLinhas(e.linhas);
}

QString TVOZaSATExtratoESCPOS::GerarImpressaoFiscalMFe(vovCFe::TCFe* ACFe)
{
    // The base version only chooses the sale; this class's own override would send the receipt to
    // the printer.
    TVOZaSATExtratoClass::ImprimirExtrato(ACFe);
    // Refused when no sale is loaded, of which an empty key is the sign.
    if (!m_cfe || m_cfe->infCFe.ID.isEmpty())
        throw EVOZaSATErro(QStringLiteral("Nenhum CFe carregado na memória"));
    VerificarImpressora();
    // Keeps a reference to the option and a copy of its value. The destructor puts the value back
    // on every way out, an exception included.
    struct Restaura {
        bool& campo;
        bool valor;
        ~Restaura() { campo = valor; }
    } restaura{ImprimeQRCode, ImprimeQRCode};
    // Switched off before the writer is made, since its constructor reads the option. That also
    // rules out the side layout, so the consumer and SAT data appear as ordinary lines.
    ImprimeQRCode = false;
    TEscritor e(*this, *m_posPrinter);
    e.Completo();
    // The text the printer's buffer would hold (its code page is Windows-1252), without tags; the
    // buffer itself is never touched, so lines waiting there for another print stay.
    QString texto;
    for (const QString& l : e.linhas)
        texto += TVOZaPosPrinter::AnsiParaTexto(TVOZaPosPrinter::TextoParaAnsi(l)) + CRLF;
    // Removed from the joined text in one pass, so a literal block or a page-mode region that
    // spans several lines is still handled whole.
    return SemTags(texto);
}
