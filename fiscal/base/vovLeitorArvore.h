#pragma once
// The field reader of TLeitor on libxml2's tree: the document is parsed once and its elements are
// kept in document order, each with the end of its subtree, so that a group, a field or the n-th
// group of a name is a walk over the current group's own elements, never a search of the text from
// the root. Groups by level and item, fields by kind and attributes give what TLeitor gives on the
// same text. Where the tree cannot tell what TLeitor reads, the caller reads the text with TLeitor:
// Carregar refuses
// - a text libxml2 does not parse (not well formed, an undefined entity, two roots);
// - comments, processing instructions or a document type: TLeitor searches their text too;
// - namespace prefixes on elements (and names with a colon);
// - an element inside another of the same name in any letter case (TLeitor cuts at the first end);
// - a character reference TLeitor does not undo as libxml2 does (to a blank, or longer than its
//   entities' limit);
// and rCampo throws ForaDoAlcance when it comes to a value libxml2 has read otherwise:
// - a line break inside it (libxml2 turns CR LF into LF, TLeitor keeps or drops it);
// - an element holding both elements and text, or a CDATA section beside text or another one;
// - a character reference in a value read raw (every kind but tcStr).
#include "vovConversao.h"

#include <Decimal.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TLeitor;
struct _xmlDict;
struct _xmlDoc;
struct _xmlNode;
struct _xmlParserCtxt;

class TLeitorArvore {
public:
    // The whole document, as a group or as level 0.
    static constexpr int kDocumento = -1;
    // The group a failed rExtrai leaves: every field of it is empty.
    static constexpr int kVazio = -2;
    // Thrown by rCampo; no plat::Erro, so that no reader takes it for a reading error.
    struct ForaDoAlcance {};

    TLeitorArvore() = default;
    ~TLeitorArvore();
    TLeitorArvore(const TLeitorArvore&) = delete;
    TLeitorArvore& operator=(const TLeitorArvore&) = delete;

    // The text, as UTF-8: AtributoDoTexto reads it before Carregar.
    void DefinirTexto(const QString& texto);
    // Parses the text; false when it is one of those listed above. A reader loaded again (with
    // another text) reads only the new one, but keeps its parser and the names it has met: the
    // documents of one answer, parsed one after another by the same reader, share libxml2's
    // dictionary of names, so that each name is looked up and indexed once for all of them.
    bool Carregar();
    // The same with the text's tree parsed already (as Carregar parses it, namespaces included),
    // which stays the caller's and must outlive this reader.
    bool Carregar(_xmlDoc* arvore);

    // A reader's whole reading: `ler` with `atual` on this tree when it was loaded, and again from
    // the start with `atual` null (the text) when the tree meets a value it reads otherwise; up to
    // there both readings set the same members to the same values, so the second leaves what the
    // text alone would have. `naArvore` tells whether the tree's reading stood (its errors too).
    template <typename Leitura>
    void Ler(TLeitorArvore*& atual, bool carregada, bool& naArvore, const Leitura& ler)
    {
        struct Soltar {
            TLeitorArvore*& atual;
            ~Soltar() { atual = nullptr; }
        } soltar{atual};
        naArvore = carregada;
        if (carregada) {
            atual = this;
            try {
                ler();
                return;
            } catch (const ForaDoAlcance&) {
                atual = nullptr;
                naArvore = false;
            }
        }
        ler();
    }

    // As TLeitor::rExtrai with TagFim = TagInicio, the name without attributes: the item-th element
    // (1 = first) of that exact name in level nivel - 1 (the level's own element included) becomes
    // level nivel and the current group. False when there is none: the current group is then empty
    // and the level keeps its element. Levels outside 1 to 10 throw plat::Erro as TLeitor's do.
    bool rExtrai(int nivel, const QString& tag, int item = 1);
    // As TLeitor::rCampo without a stop tag: the first element of that name in any letter case in
    // the current group.
    QVariant rCampo(TvovTipoCampo Tipo, const QString& TAG);
    // rCampo in two steps: the element read (-1 when the field reads empty, which every kind makes
    // into its empty value: 0, a null date), then its value.
    int Campo(TvovTipoCampo Tipo, const QString& TAG);
    QVariant Valor(int elemento, TvovTipoCampo Tipo, const QString& TAG) const;
    // Valor of the integer and decimal kinds without a QVariant; Real is the decimal as a double.
    int Inteiro(int elemento) const;
    plat::Decimal Numero(int elemento) const;
    double Real(int elemento) const;
    QString rCampoCNPJCPF();
    // As TLeitor::rAtributo without a tag: the attribute of the group's element, else of the first
    // element of the group that has it; empty when none has it. Throws ForaDoAlcance when an
    // attribute whose name ends with that name comes first (TLeitor's search would find it).
    QString rAtributo(const QString& Atributo);

    // Level 0 (what TLeitor keeps in Arquivo): an element, or kDocumento.
    void DefinirArquivo(int elemento) { m_nivel[0] = elemento; }
    // The current group (what TLeitor keeps in Grupo): an element, kDocumento or kVazio.
    void DefinirGrupo(int elemento) { m_grupo = elemento; }

    // The current group and the element of a level (0 to 10), as the two setters above take them.
    int Grupo() const { return m_grupo; }
    int Nivel(int nivel) const { return m_nivel[nivel]; }

    struct Achado {
        int nivel = -1;
        int base = kVazio;
        int id = -1;
        int item = 0;
        int elemento = -1;
    };
    // Where a reading stands (its levels, its group, the last group found), to come back to it after
    // another reading of a part of the same tree.
    struct Estado {
        int nivel[11];
        int grupo;
        Achado ultimo[11];
    };
    Estado Salvar() const;
    void Restaurar(const Estado& estado);

    // The element's text as it stands in the document, start and end tag included: what
    // TLeitor::rExtrai gives for it. Throws ForaDoAlcance when the text's tags of that name do not
    // line up with the tree's elements one for one (see Alinhado).
    QString TextoDoElemento(int elemento) const;
    // Whether every element of that element's name is written "<name>" or "<name " ... "</name>" and
    // no such tag stands anywhere else (inside a CDATA section): then TLeitor's searches for
    // that name find exactly these elements, in the same order.
    bool Alinhado(int elemento) const;
    // TLeitor::rAtributo on the current group's text (an element's, the whole text, or none).
    QString rAtributoDoTexto(const QString& Atributo, const QString& Tag = QString()) const;

    // The elements of that exact name, in document order.
    QList<int> Elementos(const QString& tag) const;
    // The first element from `desde` whose name starts with `prefixo` (the count when none).
    int PrimeiroComPrefixo(const QString& prefixo, int desde = 0) const;
    int Quantos() const { return int(m_elementos.size()); }
    // The element's first attribute; false when it has none or declares a namespace before it.
    bool PrimeiroAtributo(int elemento, QString& nome, QString& valor) const;
    // TLeitor::rAtributo with its Grupo the whole text, on a window of the text from the first of the
    // tag and the attribute's name on, as wide as the value it reads needs; and whether the text
    // holds `trecho`.
    QString AtributoDoTexto(const QString& Atributo, const QString& Tag = QString()) const;
    bool TextoContem(const QString& trecho) const { return Primeira(trecho.toUtf8()) >= 0; }
    // The occurrences of `trecho` before the first `ate` (none when `ate` is absent), or -1 when
    // one of them is not followed by `seguinte`; the same before the byte position `limite`.
    int Ocorrencias(const QByteArray& trecho, const QByteArray& ate, char seguinte) const;
    int Ocorrencias(const QByteArray& trecho, qsizetype limite, char seguinte) const;
    // The byte position of `trecho` in the text from `desde`, -1 when absent; the text's size.
    qsizetype PosicaoNoTexto(const QByteArray& trecho, qsizetype desde = 0) const;
    qsizetype TamanhoDoTexto() const { return m_texto.size(); }
    // Whether the element holds anything (a start tag closed by "/>" holds nothing).
    bool TemFilhos(int elemento) const;

private:
    struct Elemento {
        _xmlNode* no = nullptr;
        int fim = 0;  // one past the last element of its subtree
        int exato = -1;
        int maiusculo = -1;
        bool atributos = false;
        bool filhos = false;
        bool incerto = false;  // a value libxml2 reads otherwise
    };

    QByteArray m_texto;
    // The text as it was given, whose pieces TextoDoElemento gives back.
    QString m_original;
    // It holds a lone surrogate.
    bool m_utf16Invalido = false;
    // A CDATA section holds a "<": the text's tags can then stand outside the markup.
    bool m_cdataComMenor = false;
    // Where the root's start tag stands in the text.
    qsizetype m_inicioDaRaiz = 0;
    _xmlDoc* m_doc = nullptr;
    bool m_docProprio = true;
    // The parser of this reader's texts, made at the first and reset for the next.
    _xmlParserCtxt* m_contexto = nullptr;
    // The dictionary whose names m_nomes is keyed by, held so that its addresses stay its own
    // (none when the names came from a tree the caller parsed).
    _xmlDict* m_dicionario = nullptr;
    QList<Elemento> m_elementos;
    // The elements Achatar is inside of, kept for the next text.
    QList<int> m_ancestrais;
    // The names' ids, exact and in capitals (a to z), by libxml2's interned name and by its UTF-8.
    std::unordered_map<const void*, std::pair<int, int>> m_nomes;
    // Looked up by a view too, so that a tag asked for needs no string of its own.
    struct HashDeNome {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Nomes = std::unordered_map<std::string, int, HashDeNome, std::equal_to<>>;
    Nomes m_exatos;
    Nomes m_maiusculos;
    // By name in capitals: whether an element of that name holds a character reference, and
    // whether this text has one (the names met in texts read before are kept).
    std::vector<bool> m_comReferencia;
    std::vector<bool> m_presente;
    // The tags asked for, with their name's id (-1: no element has it, which holds only while no
    // name is added: `nomes` is how many there were). The readers ask by literal, so the key is
    // the text's address; the entry holds the text, which is compared on a hit.
    struct Pedido {
        QString tag;
        int id = -1;
        size_t nomes = 0;
    };
    using Pedidos = std::unordered_map<const QChar*, Pedido>;
    mutable Pedidos m_camposPedidos;
    mutable Pedidos m_gruposPedidos;
    int m_nivel[11] = {kDocumento, kVazio, kVazio, kVazio, kVazio, kVazio, kVazio, kVazio, kVazio, kVazio, kVazio};
    int m_grupo = kDocumento;
    // The last group rExtrai found: the next item of the same name in the same level is looked for
    // after it, so that walking a level's groups item by item is one pass (by level, so that
    // walking the groups inside each of them does not lose the place).
    Achado m_ultimo[11];
    // By exact name: where the elements of that name stand in the text (start, one past the end),
    // empty when they do not line up.
    struct Trechos {
        bool alinhado = false;
        QList<int> elementos;
        QList<std::pair<qsizetype, qsizetype>> posicoes;
    };
    mutable std::unordered_map<int, Trechos> m_trechos;
    // The last moment Valor converted.
    mutable struct {
        TvovTipoCampo tipo = tcStr;
        QString texto;
        QVariant valor;
    } m_ultimaData;
    // rAtributoDoTexto's reader, made once.
    mutable std::unique_ptr<TLeitor> m_leitorDeAtributos;
    const Trechos& TrechosDe(int exato) const;
    // TrechosDe for the root alone of its name, without a search of the text: true (and `t` set)
    // when its tags are written so that the search would find them lined up.
    bool RaizAlinhada(Trechos& t) const;

    // The first occurrences asked for, by the bytes looked for (-1: none).
    mutable std::unordered_map<std::string, qsizetype> m_primeiras;

    qsizetype Primeira(const QByteArray& trecho) const;
    // Drops the text read before: its tree (when this reader's own) and everything found in it.
    void Descarregar();
    bool Achatar(_xmlNode* no, QList<int>& ancestrais);
    // The names (in capitals) of the elements whose start tag precedes a character reference;
    // false for a reference read otherwise.
    bool Referencias(std::vector<std::string>& nomes) const;
    void Intervalo(int grupo, int& de, int& ate) const;
    int IdExato(const QString& tag) const;
    int IdMaiusculo(const QString& tag) const;
    static int Id(Pedidos& pedidos, const QString& tag, const Nomes& nomes, bool maiusculas);
    QString Conteudo(int elemento, TvovTipoCampo Tipo) const;
};
