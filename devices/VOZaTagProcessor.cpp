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
    inicio = texto.lastIndexOf('<', fecha);
    tamanho = fecha - inicio + 1;
    return true;
}

char Minuscula(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Case-insensitive search of a lower-case needle.
qsizetype AcharSemCaixa(const QByteArray& texto, const QByteArray& agulha, qsizetype de)
{
    const qsizetype n = agulha.size();
    for (qsizetype i = de; i + n <= texto.size(); ++i) {
        qsizetype k = 0;
        while (k < n && Minuscula(texto[i + k]) == agulha[k])
            ++k;
        if (k == n)
            return i;
    }
    return -1;
}

}  // namespace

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
    TVOZaTag* p = tag.get();
    Add(std::move(tag));
    return p;
}

int TVOZaTags::Add(std::unique_ptr<TVOZaTag> tag)
{
    m_itens.push_back(std::move(tag));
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
        if (i < ArrayHelpTags.size())
            tag->Ajuda = ArrayHelpTags[i];
        tag->EhBloco = TagEhBloco;
    }
}

QByteArray TVOZaTagProcessor::DecodificarTagsFormatacao(const QByteArray& AString) const
{
    if (!TraduzirTags)
        return AString;

    QByteArray texto = AString;
    qsizetype inicio = 0, tamanho = 0;
    bool achou = AcharProximaTag(texto, 0, inicio, tamanho);
    while (achou) {
        const QByteArray nomeTag = texto.mid(inicio, tamanho).toLower();
        qsizetype span = tamanho;
        QByteArray troca;

        const TVOZaTag* tag = m_tags.AcharTag(nomeTag);
        if (!tag) {
            troca = texto.mid(inicio, tamanho);
        } else if (tag->EhBloco) {
            const QByteArray fechamento = "</" + nomeTag.mid(1);
            const qsizetype posFecha = AcharSemCaixa(texto, fechamento, inicio + tamanho);
            if (posFecha >= 0) {
                const QByteArray conteudo = texto.mid(inicio + tamanho, posFecha - inicio - tamanho);
                troca = TraduzirTagBloco(nomeTag, conteudo);
                span = posFecha + fechamento.size() - inicio;
            }
        } else {
            troca = TraduzirTag(nomeTag);
        }

        // What was put in is never scanned again: command bytes may hold "<" or ">".
        qsizetype proximo;
        if (troca != QByteArrayView(texto).sliced(inicio, span)) {
            texto.replace(inicio, span, troca);
            proximo = inicio + troca.size();
        } else {
            proximo = inicio + span;
        }
        achou = AcharProximaTag(texto, proximo, inicio, tamanho);
    }
    return texto;
}

QByteArray TVOZaTagProcessor::TraduzirTag(const QByteArray& ATag) const
{
    QByteArray traduzida;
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
    const QByteArray traduzido = DecodificarTagsFormatacao(ConteudoBloco);
    if (OnTraduzirTagBloco)
        OnTraduzirTagBloco(ATag, traduzido, resultado);
    return resultado;
}

void TVOZaTagProcessor::RetornarTags(QStringList& AStringList, bool IncluiAjuda) const
{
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
