/*
 * Turns each step of a document into a block of tagged text and passes it to AdicionaLinhas, which
 * fills in the code tags, renders HTML or fixed-width lines and delivers the result to the memo
 * and the callback. Most steps first set fsMemoOperacao, because that name goes out with the
 * block; a few keep the name of the step before. Steps that open a document go through Inicio,
 * which reads the layout again and clears the item counter and payment totals held in the
 * component. Later steps rely on the width, mask and footer read then, and on totals the component
 * has already updated.
 */
#include "VOZaECFMemo.h"

#include "VOZaECF.h"
#include "VOZaECFRotinas.h"
#include "drivers/VOZaECFNaoFiscal.h"

#include <Relogio.h>
#include <vovIni.h>

#include <QRegularExpression>

namespace {

const QString kCRLF = QStringLiteral("\r\n");
// In plain text a "<" or ">" of data is held under these two private characters while the layout's
// tags are removed, then given back.
constexpr char16_t kMenorDado = 0xE000;
// Each code point fits one QChar, so Dado and LinhaTexto swap it one for one and the width of a
// line does not change.
constexpr char16_t kMaiorDado = 0xE001;

// One entry per INI line; neighbouring literals without a comma between them form a single entry.
// The mask holds no line break: VendeItem cuts the filled mask every Colunas characters, so at 48
// the first row ends with the D field and the second begins with Q.
const char* const kParamsPadrao[] = {
    "[Cabecalho]",
    "LIN000=<center><b>Nome da Empresa</b></center>",
    "LIN001=<center>Nome da Rua , 1234  -  Bairro</center>",
    "LIN002=<center>Cidade  -  UF  -  99999-999</center>",
    "LIN003=<center>CNPJ: 01.234.567/0001-22    IE: 012.345.678.90</center>",
    "LIN004=<table width=100%><tr><td align=left><code>Data</code> <code>Hora</code></td><td align=right>COO: "
    "<b><code>NumCupom</code></b></td></tr></table>",
    "LIN005=<hr>",
    " ",
    "[Cabecalho_Item]",
    "LIN000=ITEM   CODIGO      DESCRICAO",
    "LIN001=QTD         x UNITARIO       Aliq     VALOR (R$)",
    "LIN002=<hr>",
    "MascaraItem=III CCCCCCCCCCCCCC DDDDDDDDDDDDDDDDDDDDDDDDDDDDDQQQQQQQQ UU x VVVVVVVVVVVVV AAAAAA TTTTTTTTTTTTT",
    " ",
    "[Rodape]",
    "LIN000=<hr>",
    "LIN001=<table width=100%><tr><td align=left><code>Data</code> <code>Hora</code></td><td align=right>Projeto "
    "VOZa: <b><code>VOZA</code></b></td></tr></table>",
    "LIN002=<center>Obrigado Volte Sempre</center>",
    "LIN003=<hr>",
    " ",
    "[Formato]",
    "Colunas=48",
    "HTML=1",
    "HTML_Title_Size=2",
    "HTML_Font=<font size=\"2\" face=\"Lucida Console\">",
};

// Amounts in the journal: decimal comma, full stop between thousands.
QString valor(const plat::Decimal& v)
{
    return v.paraTextoBrasil(2);
}

// Pads to three digits, so 7 gives 007, while 1000 stays 1000.
QString numeroItem(int n)
{
    return QString::number(n).rightJustified(3, QLatin1Char('0'));
}

// The caller supplies the td cells. The tr tag is what makes LinhaTexto spread the line in plain
// text, and the closing table tag is what keeps AdicionaLinhas from adding a line break in HTML.
QString tabela(const QString& celulas)
{
    return QStringLiteral("<table width=100%><tr>") + celulas + QStringLiteral("</tr></table>");
}

// "LIN000", "LIN001", ... each followed by CR LF, up to the first key missing or holding "*FIM*".
QString lerLinhas(const TMemIniFile& ini, const QString& secao)
{
    QString r;
    // Numbering must have no gaps: with LIN000 and LIN002 but no LIN001, only the first is taken.
    // A section without LIN000 gives an empty string, which AdicionaLinhas ignores.
    for (int i = 0; i <= 999; ++i) {
        QString linha;
        if (!ini.ReadValue(secao, QStringLiteral("LIN") + QString::number(i).rightJustified(3, QLatin1Char('0')),
                           linha) ||
            linha == QLatin1String("*FIM*"))
            break;
        r += linha + kCRLF;
    }
    return r;
}

// A table line spread to exactly Colunas: its "|" separators widened into blanks, the leftover
// blanks going to the rightmost; a line without separators padded on the right.
QString espalhar(const QString& linha, int colunas)
{
    // Cut to the width before the separators are counted, so a line that is too long loses its
    // right end and the blanks to share out do not go below zero.
    const QString t = linha.left(colunas);
    const qsizetype separadores = t.count(QLatin1Char('|'));
    if (separadores == 0)
        return t.leftJustified(colunas, QLatin1Char(' '));
    // With a|b|c in 10 columns, 5 blanks are lacking: 2 for each separator and 1 left over. The
    // first separator becomes 3 blanks and the last 4, so 1+3+1+4+1 makes 10.
    const qsizetype faltam = colunas - t.size();
    const qsizetype cada = faltam / separadores;
    const qsizetype sobra = faltam % separadores;
    QString r;
    qsizetype visto = 0;
    for (const QChar c : t) {
        if (c != QLatin1Char('|')) {
            r += c;
            continue;
        }
        ++visto;
        r += QString(1 + cada + (visto == separadores ? sobra : 0), QLatin1Char(' '));
    }
    return r;
}

// Half the free space in front, rounded down; nothing after.
QString centrar(const QString& linha, int colunas)
{
    // A line that already fills the width is only cut. Otherwise 9 characters in 48 columns get
    // 39/2, that is 19 blanks, in front.
    if (linha.size() >= colunas)
        return linha.left(colunas);
    return QString((colunas - linha.size()) / 2, QLatin1Char(' ')) + linha;
}

}  // namespace

QStringList MemoParamsPadrao()
{
    QStringList r;
    for (const char* l : kParamsPadrao)
        r << QString::fromUtf8(l);
    return r;
}

TVOZaECFMemo::TVOZaECFMemo(TVOZaECF& ECF) : fsECF(ECF), fsParams(MemoParamsPadrao())
{
    // the default font tag and mask are the default layout's
    TMemIniFile ini;
    ini.SetStrings(fsParams);
    // LeParams falls back on the current value when a key is absent, so these two need a starting
    // value in case a custom layout omits them. The header, item header and footer stay empty
    // until LeParams first runs.
    fsHTMLFont = ini.ReadString(QStringLiteral("Formato"), QStringLiteral("HTML_Font"), QString());
    fsMascItens = ini.ReadString(QStringLiteral("Cabecalho_Item"), QStringLiteral("MascaraItem"), QString());
}

TVOZaECFMemo::~TVOZaECFMemo()
{
    // The connected lambda holds this object, and the memo may live longer. Without the
    // disconnect, its later destruction would write into a journal that is gone.
    QObject::disconnect(fsMemoDestruido);
}

bool TVOZaECFMemo::EmUso() const
{
    return fsMemo || fsECF.OnBobinaAdicionaLinhas;
}

void TVOZaECFMemo::SetMemo(TVOZaECFMemoBobina* AMemo)
{
    // Setting the same memo again keeps the one existing connection.
    if (AMemo == fsMemo)
        return;
    // The old connection goes first. Otherwise the end of a replaced memo would clear the pointer
    // to the new one. A null AMemo simply detaches.
    QObject::disconnect(fsMemoDestruido);
    fsMemo = AMemo;
    if (fsMemo)
        fsMemoDestruido = QObject::connect(fsMemo, &QObject::destroyed, [this] { fsMemo = nullptr; });
}

void TVOZaECFMemo::LeParams()
{
    TMemIniFile ini;
    // SetParams only stores the text, so a changed layout takes effect when this runs, normally at
    // the next Inicio.
    ini.SetStrings(fsParams);
    const QString formato = QStringLiteral("Formato");
    fsColunas = ini.ReadInteger(formato, QStringLiteral("Colunas"), fsColunas);
    fsHTML = ini.ReadBool(formato, QStringLiteral("HTML"), fsHTML);
    fsHTMLTitleSize = ini.ReadInteger(formato, QStringLiteral("HTML_Title_Size"), fsHTMLTitleSize);
    fsHTMLFont = ini.ReadString(formato, QStringLiteral("HTML_Font"), fsHTMLFont);
    fsMascItens = ini.ReadString(QStringLiteral("Cabecalho_Item"), QStringLiteral("MascaraItem"), fsMascItens);
    // These three are rebuilt from nothing and do not fall back: a section missing from the new
    // layout leaves its text empty, even if the previous layout had one.
    fsCabecalho = lerLinhas(ini, QStringLiteral("Cabecalho"));
    fsRodape = lerLinhas(ini, QStringLiteral("Rodape"));
    fsCabItens = lerLinhas(ini, QStringLiteral("Cabecalho_Item"));
}

QString TVOZaECFMemo::Dado(const QString& Valor) const
{
    QString r = Valor;
    // The ampersand must be replaced first. In another order the ampersand of an entity just
    // written for a less-than sign would itself be escaped, and the reader would see the entity's
    // letters.
    if (fsHTML)
        return r.replace(QLatin1Char('&'), QLatin1String("&amp;"))
            .replace(QLatin1Char('<'), QLatin1String("&lt;"))
            .replace(QLatin1Char('>'), QLatin1String("&gt;"));
    // With its angle brackets held, data cannot form a tag for CodeTags to fill in or for
    // LinhaTexto to strip. LinhaTexto puts the brackets back at the end.
    return r.replace(QLatin1Char('<'), QChar(kMenorDado)).replace(QLatin1Char('>'), QChar(kMaiorDado));
}

QString TVOZaECFMemo::CodeTags(const QString& Texto)
{
    // The lazy match keeps two tags on one line apart, as with Data and Hora in the default
    // header. The dot does not match a line break, so a tag split over two lines is left alone.
    static const QRegularExpression code(QStringLiteral("<code>(.*?)</code>"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString r;
    qsizetype desde = 0;
    auto it = code.globalMatch(Texto);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Copies the text between the previous match and this one. Values filled in go straight to
        // the result and are not searched for tags again.
        r += QStringView(Texto).mid(desde, m.capturedStart() - desde);
        // Lower case makes the names match in any spelling. A name not in the list below is
        // written out as text, in lower case.
        const QString nome = m.captured(1).toLower();
        if (nome == QLatin1String("data"))
            r += plat::Hoje().toString(QStringLiteral("dd/MM/yyyy"));
        else if (nome == QLatin1String("hora"))
            r += plat::Agora().toString(QStringLiteral("hh:mm:ss"));
        else if (nome == QLatin1String("numcupom") || nome == QLatin1String("numcoo"))
            r += fsECF.NumCupom();
        else if (nome == QLatin1String("numserie"))
            r += fsECF.NumSerie();
        else if (nome == QLatin1String("numseriemfd"))
            r += fsECF.NumSerieMFD();
        else if (nome == QLatin1String("numecf"))
            r += fsECF.NumECF();
        else if (nome == QLatin1String("voza"))
            r += QStringLiteral("0.9.0a");
        else
            r += nome;
        desde = m.capturedEnd();
    }
    r += QStringView(Texto).mid(desde);
    return r;
}

// One line of plain text, which may become several ("<br>").
QString TVOZaECFMemo::LinhaTexto(QString Linha) const
{
    // A rule is drawn only when the line holds nothing else. An hr tag beside other text is
    // removed below like the other tags.
    if (Linha.trimmed().compare(QLatin1String("<hr>"), Qt::CaseInsensitive) == 0)
        return QString(fsColunas, QLatin1Char('-'));
    // Breaks must become CR LF before the tags are removed, or they would vanish with them.
    Linha.replace(QStringLiteral("<br>"), kCRLF, Qt::CaseInsensitive);
    const bool ehTabela = Linha.contains(QLatin1String("<tr>"), Qt::CaseInsensitive);
    if (ehTabela) {
        // The end of each cell becomes a separator for espalhar. The last one has no cell after it
        // and is removed, so two cells a and b give a|b, with b against the right edge.
        Linha.replace(QStringLiteral("</td>"), QStringLiteral("|"), Qt::CaseInsensitive);
        const qsizetype ultimo = Linha.lastIndexOf(QLatin1Char('|'));
        if (ultimo >= 0)
            Linha.remove(ultimo, 1);
    }
    // Read before the tags go, since afterwards nothing tells that the line was centred.
    const bool centrada = Linha.contains(QLatin1String("<center>"), Qt::CaseInsensitive);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    Linha.remove(tag);
    QStringList partes = Linha.split(kCRLF);
    for (QString& p : partes) {
        if (ehTabela)
            p = espalhar(p, fsColunas);
        // A table inside a title is both spread and centred. Spreading has already filled the
        // width, so centring leaves it unchanged.
        if (centrada)
            p = centrar(p, fsColunas);
        // Given back last, once no tag removal can follow.
        p.replace(QChar(kMenorDado), QLatin1Char('<')).replace(QChar(kMaiorDado), QLatin1Char('>'));
    }
    return partes.join(kCRLF);
}

void TVOZaECFMemo::AdicionaLinhas(const QString& Texto)
{
    // Nothing is delivered for empty text, so a layout section that is absent causes neither a
    // memo entry nor a callback.
    if (Texto.isEmpty())
        return;
    QString texto = Texto;
    // The CR LF pair goes first. If a lone CR were replaced first, each pair would turn into two
    // line breaks.
    texto.replace(kCRLF, QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Must come before the rendering: plain text strips tags, which would leave the name Data on
    // the line in place of the date.
    texto = CodeTags(texto);
    QStringList linhas = texto.split(QLatin1Char('\n'));
    // a final line break ends the last line, it starts none
    if (linhas.size() > 1 && linhas.last().isEmpty())
        linhas.removeLast();

    QString bloco;
    if (fsHTML) {
        static const QString semQuebra = QStringLiteral("</center></left></right></table><br><hr>");
        for (QString l : linhas) {
            // Lines closed by a centre or table tag, or holding only a rule, already end
            // themselves and get no break. The empty line is tested apart because every string
            // contains the empty one, and a blank line would otherwise lose its break.
            if (l.isEmpty() || !semQuebra.contains(l.right(9).toLower()))
                l += QStringLiteral("<br>");
            // HTML collapses runs of blanks, which would ruin the item columns. Pairs are made
            // non-breaking here, and the single blank that may still start a line is handled next.
            l.replace(QStringLiteral("  "), QStringLiteral("&nbsp;&nbsp;"));
            if (l.startsWith(QLatin1Char(' ')))
                l.replace(0, 1, QStringLiteral("&nbsp;"));
            bloco += l;
        }
        // The font wraps the block as a whole. The closing tag is fixed, so HTML_Font has to be an
        // opening font tag; when it is empty the block goes out bare.
        if (!fsHTMLFont.isEmpty())
            bloco = fsHTMLFont + bloco + QStringLiteral("</font>");
    } else {
        for (const QString& l : linhas)
            bloco += LinhaTexto(l) + kCRLF;
        // split gives at least one line, so there is a final CR LF to take off. The block ends
        // without a line break and the receiver supplies its own.
        bloco.chop(kCRLF.size());
    }

    // Memo and callback get the same block. Only the memo is told whether it is HTML, and only the
    // callback gets the operation name.
    if (fsMemo)
        fsMemo->AdicionaBloco(bloco, fsHTML);
    if (fsECF.OnBobinaAdicionaLinhas)
        fsECF.OnBobinaAdicionaLinhas(bloco, fsMemoOperacao);
}

void TVOZaECFMemo::Inicio()
{
    // The layout is read before the header is sent, so a whole receipt uses one width, mask and
    // footer.
    LeParams();
    AdicionaLinhas(fsCabecalho);
    fsECF.SetMemoItens(0);
    // EfetuaPagamento compares these two totals. Amounts left from the previous receipt would
    // bring out a false sum or change line.
    fsECF.fsSubTotalPagto = plat::Decimal();
    fsECF.fsTotalPago = plat::Decimal();
}

void TVOZaECFMemo::Titulo(const QString& Texto)
{
    // A size of 2 gives an h2 heading. In plain text the heading tag is dropped but the centring
    // holds: 12 characters in 48 columns get 18 blanks in front.
    const QString n = QString::number(fsHTMLTitleSize);
    AdicionaLinhas("<h" + n + "><center>" + Texto + "</center></h" + n + ">");
}

void TVOZaECFMemo::Consumidor(const QString& CPF_CNPJ)
{
    // Without a consumer number neither the line nor its rule appears.
    if (CPF_CNPJ.trimmed().isEmpty())
        return;
    // Cut to one row of the journal. The rule goes on a line of its own because LinhaTexto draws
    // it only there.
    AdicionaLinhas((QStringLiteral("CPF/CNPJ Consumidor: ") + CPF_CNPJ).left(fsColunas) + kCRLF +
                   QStringLiteral("<hr>"));
}

void TVOZaECFMemo::AbreCupom(const QString& CPF_CNPJ)
{
    // Set before Inicio, since the header block already goes out under this name. The other
    // opening steps keep the same order.
    fsMemoOperacao = QStringLiteral("abrecupom");
    Inicio();
    Consumidor(CPF_CNPJ);
    Titulo(fsECF.Modelo() == ecfNaoFiscal ? QStringLiteral("CUPOM NAO FISCAL") : QStringLiteral("CUPOM FISCAL"));
    AdicionaLinhas(fsCabItens);
}

void TVOZaECFMemo::AbreBilhetePassagem()
{
    fsMemoOperacao = QStringLiteral("abrebilhetepassagem");
    Inicio();
    Titulo(fsECF.Modelo() == ecfNaoFiscal ? QStringLiteral("CUPOM NAO FISCAL") : QStringLiteral("CUPOM FISCAL"));
    AdicionaLinhas(fsCabItens);
}

void TVOZaECFMemo::VendeItem(const TVOZaECFBobinaItem& Item)
{
    using A = plat::Decimal::Arredondamento;
    fsMemoOperacao = QStringLiteral("vendeitem");
    // A whole quantity shows no decimals and any other shows three: 2 gives 2, and 1.5 gives
    // 1,500. The unit price likewise shows two places, or three when two would lose something:
    // 2,50 but 2,599.
    const QString qtd = Item.Qtd == Item.Qtd.arredondado(0, A::Truncar) ? Item.Qtd.paraTextoBrasil(0, false)
                                                                          : Item.Qtd.paraTextoBrasil(3, false);
    const bool duasCasas = Item.ValorUnitario == Item.ValorUnitario.arredondado(2, A::Truncar);
    const QString unitario = Item.ValorUnitario.paraTextoBrasil(duasCasas ? 2 : 3);
    // Follows the component's own setting, which decides the rounding of the item total here and
    // of a percentage discount further down.
    const bool arredonda = fsECF.Arredonda();
    const plat::Decimal total = CalculaTotalItem(Item.ValorUnitario, Item.Qtd, 2,
                                                 arredonda ? QLatin1Char('A') : QLatin1Char('T'), {}, false, 0);

    // Mask letter, whether the field fills from the right, and its text. The item number is read
    // from the component, which must have counted this item already.
    const struct {
        char letra;
        bool daDireita;
        QString valor;
    } campos[] = {
        {'I', false, numeroItem(fsECF.MemoItens())},
        {'C', false, Item.Codigo},
        {'D', false, Item.Descricao},
        {'Q', true, qtd},
        {'U', false, Item.Unidade},
        {'V', false, unitario},
        {'A', false, Item.AliquotaICMS},
        {'T', true, valor(total)},
    };
    QString linha = fsMascItens;
    // The untouched mask goes along each time, because after the first field the line holds
    // letters of data that could be taken for mask letters.
    for (const auto& c : campos)
        linha = PreencheMascaraItem(linha, fsMascItens, QLatin1Char(c.letra), c.daDireita, c.valor);
    QString bloco;
    // Cut before Dado, since escaping lengthens the text and would shift the columns. The minimum
    // of 1 keeps the loop advancing when the layout gives a width of zero.
    for (qsizetype i = 0; i < linha.size(); i += std::max(fsColunas, 1))
        bloco += Dado(linha.mid(i, std::max(fsColunas, 1))) + kCRLF;
    AdicionaLinhas(bloco);

    // Without a positive discount or surcharge, the item line is all there is.
    if (Item.ValorDescontoAcrescimo.sinal() <= 0)
        return;
    const plat::Decimal cem(100);
    plat::Decimal percentual, ajuste;
    // For an amount the percentage is worked out from the total: 5 off an item of 50 gives
    // -10,00%, an adjustment of -5,00 and a new total of 45,00.
    if (Item.TipoDescontoAcrescimo == QLatin1String("$")) {
        // an item that totals nothing has no share to show
        percentual = total.ehZero() ? plat::Decimal() : -(Item.ValorDescontoAcrescimo * cem).dividido(total, 2);
        ajuste = -Item.ValorDescontoAcrescimo;
    } else {
        percentual = -Item.ValorDescontoAcrescimo;
        // The division is rounded on the positive amount and negated after. 10% of 1.35 is 0.135,
        // which gives 0.14 when rounding half to even and 0.13 when truncating.
        ajuste = -(total * Item.ValorDescontoAcrescimo).dividido(cem, 2, arredonda ? A::MeioParaPar : A::Truncar);
    }
    // Both figures were worked out as a discount, so a surcharge only turns their signs. Anything
    // other than A counts as a discount.
    const bool acrescimo = Item.DescontoAcrescimo == QLatin1String("A");
    if (acrescimo) {
        percentual = -percentual;
        ajuste = -ajuste;
    }
    const plat::Decimal novoTotal = (total + ajuste).arredondado(2);
    AdicionaLinhas(tabela(QStringLiteral("<td align=left>") + (acrescimo ? "ACRESCIMO" : "DESCONTO") + " " +
                          percentual.paraTextoBrasil(2, false) + "%</td><td align=center>" + valor(ajuste) +
                          "</td><td align=right>" + valor(novoTotal) + "</td>"));
}

void TVOZaECFMemo::DescontoAcrescimoItemAnterior(const plat::Decimal& Valor, const QString& DescontoAcrescimo)
{
    fsMemoOperacao = QStringLiteral("descontoacrescimoitemanterior");
    // Here D marks the discount and anything else counts as a surcharge, the reverse of the test
    // in VendeItem. The amount is shown as received, with no new item total.
    AdicionaLinhas(QString(DescontoAcrescimo == QLatin1String("D") ? "DESCONTO" : "ACRESCIMO") + " " + valor(Valor));
}

void TVOZaECFMemo::CancelaItemVendido(int NumItem)
{
    fsMemoOperacao = QStringLiteral("cancelaitemvendido");
    AdicionaLinhas(QStringLiteral("<b>CANCELADO ITEM:</b> ") + numeroItem(NumItem));
}

void TVOZaECFMemo::CancelaItemVendidoParcial(int NumItem)
{
    fsMemoOperacao = QStringLiteral("cancelaitemvendidoparcial");
    AdicionaLinhas(QStringLiteral("<b>CANC PARCIAL DE ITEM:</b> ") + numeroItem(NumItem));
}

void TVOZaECFMemo::Subtotaliza(const plat::Decimal& D)
{
    fsMemoOperacao = QStringLiteral("subtotalizanaofiscal");
    // The expected amount already includes D, so the subtotal is found by taking D away again.
    // With 90 expected and D at -10, the lines read 100,00, then -10,00, then a total of 90,00.
    const plat::Decimal esperado = fsECF.SubTotalPagto();
    if (!D.ehZero())
        AdicionaLinhas(tabela("<td align=left><b>SUBTOTAL   R$</b></td><td align=right>" + valor(esperado - D) +
                              "</td>") +
                       kCRLF +
                       tabela(QStringLiteral("<td align=left><b>") + (D.sinal() < 0 ? "Desconto " : "Acrescimo") +
                              "  R$</b></td><td align=right>" + valor(D) + "</td>"));
    Titulo(tabela("<td align=left>TOTAL  R$</td><td align=right>" + valor(esperado) + "</td>"));
    // From here the counter serves the payments, and EfetuaPagamento reads it to tell whether
    // there was more than one.
    fsECF.SetMemoItens(0);
}

void TVOZaECFMemo::EfetuaPagamento(const QString& DescricaoFormaPagto, const plat::Decimal& Valor,
                                   const QString& Observacao)
{
    fsMemoOperacao = QStringLiteral("efetuapagamento");
    QString bloco = tabela("<td align=left><b>" + Dado(DescricaoFormaPagto) + "</b></td><td align=right>" +
                           valor(Valor) + "</td>");
    // Wrapped before Dado, so that the escapes do not count towards the width.
    if (!Observacao.isEmpty())
        bloco += kCRLF + Dado(QuebraLinhasECF(Observacao, fsColunas, 2));
    AdicionaLinhas(bloco);
    // Counts on the component having added this payment to the total before the call. While the
    // amount is not covered, only the payment line appears.
    const plat::Decimal pago = fsECF.TotalPagoBobina();
    const plat::Decimal esperado = fsECF.SubTotalPagto();
    if (pago < esperado)
        return;
    // Paying 50 and then 60 for 90 shows nothing extra after the first payment. After the second
    // it shows a sum of 110,00 and change of 20,00. A single exact payment shows neither line.
    if (fsECF.MemoItens() > 1)
        AdicionaLinhas(tabela("<td align=left><b>S O M A  R$</b></td><td align=right>" + valor(pago) + "</td>"));
    if (pago > esperado)
        Titulo(tabela("<td align=left>TROCO  R$</td><td align=right>" + valor((pago - esperado).arredondado(2)) +
                      "</td>"));
}

void TVOZaECFMemo::ConsumidorRodape(const QString& Texto)
{
    // told before the closing command, under the name of the step before it
    QString t = Texto;
    // The vertical bar is a line break in this text, so it is turned into one before the wrapping.
    t.replace(kCRLF, QStringLiteral("\n")).replace(QLatin1Char('|'), QLatin1Char('\n'));
    AdicionaLinhas(Dado(QuebraLinhasECF(t.trimmed(), fsColunas, 8)));
}

void TVOZaECFMemo::FechaCupom(const QString& Observacao)
{
    fsMemoOperacao = QStringLiteral("fechacupom");
    // Only the observation goes through Dado; the footer is layout and keeps its tags. The number
    // of observation lines follows the component's own footer limit.
    AdicionaLinhas(Dado(QuebraLinhasECF(Observacao, fsColunas, fsECF.NumMaxLinhasRodape())) + kCRLF + fsRodape);
}

void TVOZaECFMemo::CanceladoFechado(const QString& RotuloCOO, const QString& COO, const plat::Decimal& Valor)
{
    // Sets no operation name, so the block goes out under the caller's. The number is trimmed and
    // padded, so that 123 shows as 000123.
    AdicionaLinhas(tabela("<td align=left>" + RotuloCOO + "</td><td align=right><b>" +
                          COO.trimmed().rightJustified(6, QLatin1Char('0')) + "</b></td>") +
                   kCRLF + kCRLF +
                   tabela("<td align=left>Valor da Operacao  R$:</td><td align=right><b>" + valor(Valor) +
                          "</b></td>") +
                   kCRLF + kCRLF + fsRodape);
}

void TVOZaECFMemo::CancelaCupom(TVOZaECFEstado EstadoAnterior, const plat::Decimal& Subtotal, const QString& COO,
                                const plat::Decimal& /*Valor*/)
{
    fsMemoOperacao = QStringLiteral("cancelacupom");
    const QString titulo = QStringLiteral("*** CUPOM CANCELADO ***");
    // A receipt still in progress is already in the journal, so the cancellation is added to it
    // and the footer closes it. The total is added only during the sale, because by the payment
    // stage Subtotaliza has shown it.
    if (EstadoAnterior == estVenda || EstadoAnterior == estPagamento) {
        Titulo(titulo);
        if (EstadoAnterior == estVenda)
            AdicionaLinhas(tabela("<td align=left>TOTAL R$</td><td align=right><b>" + valor(Subtotal) + "</b></td>"));
        AdicionaLinhas(fsRodape);
        return;
    }
    // In any other state the cancellation becomes a receipt of its own, with a new header and the
    // number and value of the cancelled one.
    Inicio();
    Titulo(titulo);
    CanceladoFechado(QStringLiteral("COO do Cupom Cancelado:"), COO, Subtotal);
}

void TVOZaECFMemo::AbreNaoFiscal(const QString& CPF_CNPJ)
{
    fsMemoOperacao = QStringLiteral("abrenaofiscal");
    // Unlike AbreCupom, no item header follows the title.
    Inicio();
    Consumidor(CPF_CNPJ);
    Titulo(QStringLiteral("CUPOM NAO FISCAL"));
}

void TVOZaECFMemo::RegistraItemNaoFiscal(const QString& DescricaoCNF, const plat::Decimal& Valor, const QString& Obs)
{
    // the item is counted by the component and keeps the step's name before it
    QString bloco = tabela("<td align=left>" + numeroItem(fsECF.MemoItens()) + "</td><td align=left>" +
                           Dado(DescricaoCNF) + "</td><td align=right>" + valor(Valor) + "</td>");
    if (!Obs.trimmed().isEmpty())
        bloco += kCRLF + Dado(Obs);
    AdicionaLinhas(bloco);
}

void TVOZaECFMemo::CancelaItemNaoFiscal(int NumItem)
{
    // This name carries capitals, unlike the one CancelaItemVendido sets. A callback that compares
    // names exactly must use this spelling.
    fsMemoOperacao = QStringLiteral("CancelaItemNaoFiscal");
    AdicionaLinhas(QStringLiteral("<b>CANCELADO ITEM:</b> ") + numeroItem(NumItem));
}

void TVOZaECFMemo::FechaNaoFiscal(const QString& Observacao)
{
    fsMemoOperacao = QStringLiteral("fechanaofiscal");
    AdicionaLinhas(Dado(QuebraLinhasECF(Observacao, fsColunas, 8)) + kCRLF + fsRodape);
}

void TVOZaECFMemo::CancelaNaoFiscal(TVOZaECFEstado EstadoAnterior, const QString& COO, const plat::Decimal& Valor)
{
    fsMemoOperacao = QStringLiteral("CancelaNaoFiscal");
    const bool aberto = EstadoAnterior == estNaoFiscal;
    // An open document already has its header, so only the titles and the footer are added. A
    // closed one needs a new receipt that identifies it by number and value.
    if (!aberto)
        Inicio();
    Titulo(QStringLiteral("* COMPROVANTE NÃO-FISCAL *"));
    Titulo(QStringLiteral("***      CANCELADO     ***"));
    if (aberto)
        AdicionaLinhas(fsRodape);
    else
        CanceladoFechado(QStringLiteral("COO do CNF Cancelado:"), COO, Valor);
}

void TVOZaECFMemo::EstornaCCD(int NumeroAntes, int Quantidade)
{
    fsMemoOperacao = QStringLiteral("EstornaCCD");
    // One block with its own footer per voucher, with numbers counting down: from 120 with a
    // quantity of 2 come 000120 and 000119. A quantity of zero shows nothing.
    for (int k = 1; k <= Quantidade; ++k) {
        Titulo(QStringLiteral("*** ESTORNO de CCD  ****"));
        AdicionaLinhas(QStringLiteral("       COO: ") +
                       QString::number(NumeroAntes - k + 1).rightJustified(6, QLatin1Char('0')));
        AdicionaLinhas(fsRodape);
    }
}

void TVOZaECFMemo::InicioDocumento(const QString& Operacao, const QString& TituloDocumento)
{
    fsMemoOperacao = Operacao;
    Inicio();
    Titulo(TituloDocumento);
}

void TVOZaECFMemo::Linhas(const QString& Operacao, const QString& Texto)
{
    fsMemoOperacao = Operacao;
    // The width is the one read by the last LeParams; this step does not read the layout again.
    AdicionaLinhas(QuebraLinhasECF(Texto, fsColunas, 0));
}

void TVOZaECFMemo::Rodape(const QString& Operacao)
{
    fsMemoOperacao = Operacao;
    AdicionaLinhas(fsRodape);
}

void TVOZaECFMemo::PulaLinhas(int NumLinhas)
{
    fsMemoOperacao = QStringLiteral("pulalinhas");
    // Three CR LF split into four pieces and AdicionaLinhas drops the last, which leaves three
    // blank lines. Zero or a negative count gives empty text, so nothing is delivered.
    AdicionaLinhas(kCRLF.repeated(std::max(NumLinhas, 0)));
}
