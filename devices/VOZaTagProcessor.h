#pragma once
// Formatting-tag engine: finds tags such as "<n>" and blocks such as "<ce>...</ce>" in a byte string
// and replaces each by what its owner's events say it means. It knows nothing of printers.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// One registered tag.
class TVOZaTag {
public:
    QString Ajuda;        // help line shown to users
    bool EhBloco = false; // encloses content up to its closing tag
    int Sequencia = 0;    // 1-based position in its list

    // Lower case, with its angle brackets: "CE" is stored as "<ce>".
    const QByteArray& Nome() const { return m_nome; }
    void setNome(const QByteArray& nome);
    int Tamanho() const { return int(m_nome.size()); }

private:
    QByteArray m_nome;
};

// The owning ordered list of tags.
class TVOZaTags {
public:
    TVOZaTag* New();
    // Takes ownership; returns the tag's index.
    int Add(std::unique_ptr<TVOZaTag> tag);
    // First tag whose name equals NomeTag ignoring case, or null.
    TVOZaTag* AcharTag(const QByteArray& NomeTag) const;

    int Count() const { return int(m_itens.size()); }
    TVOZaTag* operator[](int i) const { return m_itens.at(size_t(i)).get(); }
    void Clear() { m_itens.clear(); }

private:
    std::vector<std::unique_ptr<TVOZaTag>> m_itens;
};

class TVOZaTagProcessor {
public:
    using TEventoTraduzirTag = std::function<void(const QByteArray& ATag, QByteArray& TagTraduzida)>;
    using TEventoTraduzirTagBloco = std::function<void(const QByteArray& ATag, const QByteArray& ConteudoBloco,
                                                       QByteArray& BlocoTraduzido)>;

    TVOZaTagProcessor() = default;
    TVOZaTagProcessor(const TVOZaTagProcessor&) = delete;
    TVOZaTagProcessor& operator=(const TVOZaTagProcessor&) = delete;

    bool IgnorarTags = false;   // known tags are stripped instead of translated
    bool TraduzirTags = true;   // false: texts pass through unchanged
    TEventoTraduzirTag OnTraduzirTag;
    TEventoTraduzirTagBloco OnTraduzirTagBloco;

    TVOZaTags& Tags() { return m_tags; }
    const TVOZaTags& Tags() const { return m_tags; }

    // Registers one tag per name, with the help text of the same index when there is one.
    void AddTags(const QList<QByteArray>& ArrayTags, const QStringList& ArrayHelpTags, bool TagEhBloco);

    QByteArray DecodificarTagsFormatacao(const QByteArray& AString) const;
    QByteArray TraduzirTag(const QByteArray& ATag) const;
    QByteArray TraduzirTagBloco(const QByteArray& ATag, const QByteArray& ConteudoBloco) const;

    // One line per tag: its name and, with the help, " - Bloco" for blocks and " - " + help.
    void RetornarTags(QStringList& AStringList, bool IncluiAjuda) const;

private:
    TVOZaTags m_tags;
};

// The tag groups that the POS printer and the fiscal printer both know, with the same help texts:
// the character tags (<e> … </fn>), the line tags (</linha_simples>, </linha_dupla>, </pular_linhas>),
// the alignment blocks (<ad>, <ae>, <ce>) and the bar-code blocks (<ean8> … <qrcode>).
enum class TVOZaGrupoTags { Caracter, Linha, BlocosAlinhamento, BlocosBarras };
void RegistrarTagsComuns(TVOZaTagProcessor& p, TVOZaGrupoTags grupo);

// A tag of a printer's table with its help text (UTF-8), and a table of them added to a processor in
// its order, as tags or as blocks.
struct TVOZaTagAjuda {
    const char* tag;
    const char* ajuda;
};
void RegistrarTags(TVOZaTagProcessor& p, const TVOZaTagAjuda* tabela, size_t n, bool bloco);
template <size_t N>
void RegistrarTags(TVOZaTagProcessor& p, const TVOZaTagAjuda (&tabela)[N], bool bloco)
{
    RegistrarTags(p, tabela, N, bloco);
}

// A text from a user, a register or a file (names, addresses, notes, descriptions) as tag text: it
// prints exactly as written and no part of it is read as markup, whatever block it stands in. A text
// without "<" is left as it is; otherwise it goes in "<ignorar_tags>" blocks, broken at every "</" so
// that no closing tag (of that block or of one around it) stands in the markup: the block closes, the
// "<" is written alone (the printer takes the last "<" before a ">" as a tag's start, so a "<" right
// before another tag prints as it is) and a new block opens for the rest. Line breaks become blanks:
// the caller lays out its own lines. Widths are counted on the text before it goes through here.
QString TextoLivre(const QString& texto);
// The same for a text already laid out in lines (wrapped columns, a note of several lines): each line
// goes through TextoLivre apart and the line breaks stay as they are.
QString TextoLivreLinhas(const QString& texto);
