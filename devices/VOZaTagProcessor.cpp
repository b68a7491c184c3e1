/*
 * Replaces formatting tags in a byte string by whatever bytes the owner's handlers supply, and
 * prepares plain text so that it survives that pass. Tags must be registered first, through
 * AddTags or the table functions; an unregistered tag is copied as text. DecodificarTagsFormatacao
 * walks the text once from left to right, looks up each tag by its lower-case name and sends it to
 * TraduzirTag or, with its content, to TraduzirTagBloco, which decodes the content by calling the
 * first one again. TextoLivre goes the other way and wraps text in ignorar_tags blocks, whose
 * content is returned as it stands.
 */
#include "VOZaTagProcessor.h"

namespace {

// The next tag at or after pos: the last "<" before the first ">" that follows the first "<".
// False when there is no "<" or no ">" after it.
bool AcharProximaTag(const QByteArray& texto, qsizetype pos, qsizetype& inicio, qsizetype& tamanho)
{
    const qsizetype abre = texto.indexOf('<', pos);
    if (abre < 0)
        return false;
    const qsizetype fecha = texto.indexOf('>', abre + 1);
    if (fecha < 0)
        return false;
    // In "a < b <n>" the first "<" is at 2 and the ">" at 8, so the search back from 8 gives
    // inicio 6 and tamanho 3. It cannot fail, because the "<" found first lies before fecha.
    inicio = texto.lastIndexOf('<', fecha);
    tamanho = fecha - inicio + 1;
    return true;
}

char Minuscula(char c)
{
    // Only A to Z change, so accented bytes compare as they are, whatever the locale.
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Case-insensitive search of a lower-case needle in [de, fim).
qsizetype AcharSemCaixa(QByteArrayView texto, const QByteArray& agulha, qsizetype de, qsizetype fim)
{
    const qsizetype n = agulha.size();
    // The bound i + n <= fim keeps texto[i + k] inside the range; a needle longer than the range
    // gives -1 without reading a byte.
    for (qsizetype i = de; i + n <= fim; ++i) {
        qsizetype k = 0;
        while (k < n && Minuscula(texto[i + k]) == agulha[k])
            ++k;
        if (k == n)
            return i;
    }
    return -1;
}

// The closing tags of one pass, searched for from ever later positions: the last answer of each is
// kept and holds for any later start up to where it was found (or to the end, when it was not), so
// the whole pass reads its text once for each closing tag, however many blocks stay unclosed.
class ProcuraFechamentos {
public:
    explicit ProcuraFechamentos(QByteArrayView texto) : m_texto(texto) {}

    qsizetype achar(const QByteArray& fechamento, qsizetype de)
    {
        for (Ultima& u : m_ultimas) {
            if (u.fechamento != fechamento)
                continue;
            // A search from 10 that found 50 also answers a search from 30, but not one from 60,
            // which scans again. A failed search from 10 answers every later start.
            if (u.de <= de && (u.achado < 0 || u.achado >= de))
                return u.achado;
            u.de = de;
            u.achado = AcharSemCaixa(m_texto, fechamento, de, m_texto.size());
            return u.achado;
        }
        // First request for this closing tag: it gets its own entry, so alternating between two
        // kinds of block does not discard either answer.
        m_ultimas.push_back({fechamento, de, AcharSemCaixa(m_texto, fechamento, de, m_texto.size())});
        return m_ultimas.back().achado;
    }

private:
    struct Ultima {
        QByteArray fechamento;
        qsizetype de;
        qsizetype achado;
    };
    // A view, not a copy: the text must outlive this object. DecodificarTagsFormatacao keeps both
    // for the length of one pass.
    QByteArrayView m_texto;
    std::vector<Ultima> m_ultimas;
};

}  // namespace

// Trims, lowers the case and adds the brackets that are missing: " N " becomes "<n>" and "</FN>"
// becomes "</fn>". AcharTag relies on this stored form, since it lowers only the name it is asked
// for. An empty name becomes "<>".
void TVOZaTag::setNome(const QByteArray& nome)
{
    const QByteArray dado = nome.trimmed();
    QByteArray n = dado.toLower();
    if (!n.startsWith('<'))
        n.prepend('<');
    if (!dado.endsWith('>'))
        n.append('>');
    m_nome = n;
}

TVOZaTag* TVOZaTags::New()
{
    auto tag = std::make_unique<TVOZaTag>();
    // The pointer is taken before the move empties tag. It stays valid while the vector grows,
    // because the vector moves the owners and not the tags, and ends with Clear or the list.
    TVOZaTag* p = tag.get();
    Add(std::move(tag));
    return p;
}

int TVOZaTags::Add(std::unique_ptr<TVOZaTag> tag)
{
    m_itens.push_back(std::move(tag));
    // Set after the push, so the first tag has Sequencia 1 while Add returns index 0.
    m_itens.back()->Sequencia = int(m_itens.size());
    return int(m_itens.size()) - 1;
}

TVOZaTag* TVOZaTags::AcharTag(const QByteArray& NomeTag) const
{
    const QByteArray nome = NomeTag.toLower();
    for (const auto& t : m_itens)
        if (t->Nome() == nome)
            return t.get();
    return nullptr;
}

void TVOZaTagProcessor::AddTags(const QList<QByteArray>& ArrayTags, const QStringList& ArrayHelpTags,
                                bool TagEhBloco)
{
    for (qsizetype i = 0; i < ArrayTags.size(); ++i) {
        TVOZaTag* tag = m_tags.New();
        tag->setNome(ArrayTags[i]);
        // A help list shorter than the names leaves the remaining tags with an empty Ajuda.
        if (i < ArrayHelpTags.size())
            tag->Ajuda = ArrayHelpTags[i];
        tag->EhBloco = TagEhBloco;
    }
}

QByteArray TVOZaTagProcessor::DecodificarTagsFormatacao(const QByteArray& AString) const
{
    if (!TraduzirTags)
        return AString;

    // The result is built apart from the text read, so each part of the text is read once and what
    // was put in is never scanned again (command bytes may hold "<" or ">").
    const QByteArray& texto = AString;
    QByteArray saida;
    saida.reserve(texto.size());
    ProcuraFechamentos fechamentos(texto);
    qsizetype lido = 0, inicio = 0, tamanho = 0;
    // Everything before lido is already in saida. Each turn moves lido past at least one whole
    // tag, so the loop ends when no "<" followed by a ">" is left.
    while (AcharProximaTag(texto, lido, inicio, tamanho)) {
        saida.append(QByteArrayView(texto).sliced(lido, inicio - lido));
        const QByteArray nomeTag = texto.mid(inicio, tamanho).toLower();
        qsizetype span = tamanho;

        const TVOZaTag* tag = m_tags.AcharTag(nomeTag);
        if (!tag) {
            // The unknown tag is copied from texto and not from nomeTag, which keeps the case it
            // was written in.
            saida.append(QByteArrayView(texto).sliced(inicio, tamanho));
        } else if (tag->EhBloco) {
            // A block left open is dropped, its tag alone.
            const QByteArray fechamento = "</" + nomeTag.mid(1);
            // The first closing tag ends the block, so blocks of one name do not nest: in
            // "<ce>a<ce>b</ce>c" the content is "a<ce>b".
            const qsizetype posFecha = fechamentos.achar(fechamento, inicio + tamanho);
            if (posFecha >= 0) {
                const QByteArray conteudo = texto.mid(inicio + tamanho, posFecha - inicio - tamanho);
                saida.append(TraduzirTagBloco(nomeTag, conteudo));
                // The span covers tag, content and closing tag. For "<ce>ab</ce>" at 0, posFecha
                // is 6 and the closing tag has 5 bytes, which gives 11.
                span = posFecha + fechamento.size() - inicio;
            }
        } else {
            saida.append(TraduzirTag(nomeTag));
        }
        lido = inicio + span;
    }
    saida.append(QByteArrayView(texto).sliced(lido));
    return saida;
}

QByteArray TVOZaTagProcessor::TraduzirTag(const QByteArray& ATag) const
{
    QByteArray traduzida;
    // An empty result removes the tag from the output; that is how IgnorarTags strips it.
    if (ATag.isEmpty() || IgnorarTags || !OnTraduzirTag)
        return traduzida;
    OnTraduzirTag(ATag, traduzida);
    return traduzida;
}

QByteArray TVOZaTagProcessor::TraduzirTagBloco(const QByteArray& ATag, const QByteArray& ConteudoBloco) const
{
    QByteArray resultado = ConteudoBloco;
    if (ATag.isEmpty() || IgnorarTags || ATag.toLower() == "<ignorar_tags>")
        return resultado;
    // Inner tags are translated before the handler of the outer block runs, so the handler
    // receives finished bytes. The recursion ends because the content is always shorter than the
    // block it came from.
    const QByteArray traduzido = DecodificarTagsFormatacao(ConteudoBloco);
    if (OnTraduzirTagBloco)
        OnTraduzirTagBloco(ATag, traduzido, resultado);
    return resultado;
}

void TVOZaTagProcessor::RetornarTags(QStringList& AStringList, bool IncluiAjuda) const
{
    // The caller's list is replaced, not extended. With help, a block gives a line such as "<ce> -
    // Bloco - Texto Centralizado".
    AStringList.clear();
    for (int i = 0; i < m_tags.Count(); ++i) {
        const TVOZaTag* tag = m_tags[i];
        QString linha = QString::fromLatin1(tag->Nome());
        if (IncluiAjuda) {
            if (tag->EhBloco)
                linha += QStringLiteral(" - Bloco");
            linha += QStringLiteral(" - ") + tag->Ajuda;
        }
        AStringList.append(linha);
    }
}

QString TextoLivre(const QString& texto)
{
    QString s = texto;
    s.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (!s.contains(QLatin1Char('<')))
        return s;
    static const QString abre = QStringLiteral("<ignorar_tags>");
    static const QString fecha = QStringLiteral("</ignorar_tags>");
    QString r;
    qsizetype de = 0;
    for (;;) {
        const qsizetype p = s.indexOf(QLatin1String("</"), de);
        const qsizetype fim = p < 0 ? s.size() : p;
        // The piece is empty only when the text begins with "</"; no block is written for it then.
        if (fim > de)
            r += abre + s.mid(de, fim - de) + fecha;
        if (p < 0)
            break;
        r += QLatin1Char('<');
        // Only the "<" is consumed and the "/" opens the next block. "a</b" becomes
        // "<ignorar_tags>a</ignorar_tags><<ignorar_tags>/b</ignorar_tags>".
        de = p + 1;
    }
    return r;
}

QString TextoLivreLinhas(const QString& texto)
{
    QStringList linhas = texto.split(QLatin1Char('\n'));
    for (QString& l : linhas) {
        // The "\r" of a "\r\n" ending is taken off first and put back afterwards, since TextoLivre
        // would turn it into a blank.
        const bool cr = l.endsWith(QLatin1Char('\r'));
        if (cr)
            l.chop(1);
        l = TextoLivre(l);
        if (cr)
            l += QLatin1Char('\r');
    }
    return linhas.join(QLatin1Char('\n'));
}

// --- the tag groups the POS printer and the fiscal printer share --------------------------------------

void RegistrarTags(TVOZaTagProcessor& p, const TVOZaTagAjuda* tabela, size_t n, bool bloco)
{
    // AddTags pairs names and helps by index, so each table row must add one entry to both lists.
    QList<QByteArray> nomes;
    QStringList ajudas;
    for (size_t i = 0; i < n; ++i) {
        nomes.append(QByteArray(tabela[i].tag));
        ajudas.append(QString::fromUtf8(tabela[i].ajuda));
    }
    p.AddTags(nomes, ajudas, bloco);
}

namespace {

using TagComum = TVOZaTagAjuda;

// On and off are separate simple tags here, so "<n>" needs no "</n>" after it. Registered as
// blocks, an unclosed "<n>" would be dropped.
const TagComum kComumTagsCaracter[] = {
    {"<e>", "Liga Expandido"},        {"</e>", "Desliga Expandido"},  {"<a>", "Liga Altura Dupla"},
    {"</a>", "Desliga Altura Dupla"}, {"<n>", "Liga Negrito"},        {"</n>", "Desliga Negrito"},
    {"<s>", "Liga Sublinhado"},       {"</s>", "Desliga Sublinhado"}, {"<c>", "Liga Condensado"},
    {"</c>", "Desliga Condensado"},   {"<i>", "Liga Italico"},        {"</i>", "Desliga Italico"},
    {"</fn>", "Fonte Normal"},
};

const TagComum kComumTagsLinha[] = {
    {"</linha_simples>", "Imprime Linha Simples"},
    {"</linha_dupla>", "Imprime Linha Dupla"},
    {"</pular_linhas>", "Pula N Linhas de acordo com propriedade do componente"},
};

// Only opening names are listed; the decoder builds the closing tag from them.
const TagComum kComumBlocosAlinhamento[] = {
    {"<ad>", "Texto Alinhado a Direita"},
    {"<ae>", "Texto Alinhado a Esquerda"},
    {"<ce>", "Texto Centralizado"},
};

const TagComum kComumBlocosBarras[] = {
    {"<ean8>", "Cod.Barras EAN8 - 7 numeros e 1 dig.verificador"},
    {"<ean13>", "Cod.Barras EAN13 - 12 numeros e 1 dig.verificador"},
    {"<std>", "Cod.Barras \"Standard 2 of 5\" - apenas números, tamanho livre"},
    {"<inter>", "Cod.Barras \"Interleaved 2 of 5\" - apenas números, tamanho PAR"},
    {"<code11>", "Cod.Barras Code11 - apenas números, tamanho livre"},
    {"<code39>", "Cod.Barras Code39 - Aceita: 0..9,A..Z, ,$,%,*,+,-,.,/, tamanho livre"},
    {"<code93>", "Cod.Barras Code93 - Aceita: 0..9,A..Z,-,., ,$,/,+,%, tamanho livre"},
    {"<code128>", "Cod.Barras Code128 - Todos os caracteres ASCII, tamanho livre"},
    {"<upca>", "Cod.Barras UPCA - 11 numeros e 1 dig.verificador"},
    {"<upce>", "Cod.Barras UPCE - 11 numeros e 1 dig.verificador"},
    {"<codabar>", "Cod.Barras CodaBar - Aceita: 0..9,A..D,a..d,$,+,-,.,/,:, tamanho livre"},
    {"<msi>", "Cod.Barra MSI - Apenas números, 1 dígito verificador"},
    {"<code128a>", "Cod.Barras Code128 - Subtipo A"},
    {"<code128b>", "Cod.Barras Code128 - Subtipo B (padrão) = <code128>"},
    {"<code128c>", "Cod.Barras Code128 - Subtipo C (informar valores em BCD)"},
    {"<qrcode>", "Cod.Barras QrCode"},
};

}  // namespace

// The caller chooses which groups to add and in what order. That order is the one RetornarTags
// lists, and on a repeated name AcharTag returns the tag added first.
void RegistrarTagsComuns(TVOZaTagProcessor& p, TVOZaGrupoTags grupo)
{
    switch (grupo) {
    case TVOZaGrupoTags::Caracter:
        RegistrarTags(p, kComumTagsCaracter, false);
        break;
    case TVOZaGrupoTags::Linha:
        RegistrarTags(p, kComumTagsLinha, false);
        break;
    case TVOZaGrupoTags::BlocosAlinhamento:
        RegistrarTags(p, kComumBlocosAlinhamento, true);
        break;
    case TVOZaGrupoTags::BlocosBarras:
        RegistrarTags(p, kComumBlocosBarras, true);
        break;
    }
}
