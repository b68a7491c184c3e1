#pragma once
// The reading of an authority's or a device's answer: its groups, fields and attributes on libxml2's
// tree (TLeitorArvore) when that reads what the text reads, else with TLeitor's substring rules on
// the text. A reader writes its reading once, against this class; Ler runs it on the tree and, when
// the tree meets a value it reads otherwise, again from the start on the text, so the members come
// out as the text alone would set them. On the tree
// - a group is a walk over the level's own elements, and the next item of a repeated group is looked
//   for after the one before (no search from the root, no copy of the rest of the answer);
// - a group's own text (a protocol kept as it came) is the element's piece of the answer, and only
//   when the text's tags of that name line up with the tree's elements (TLeitorArvore::Alinhado):
//   otherwise the reading goes to the text;
// - an attribute is read by TLeitor's own search on that piece.
#include "vovLeitor.h"
#include "vovLeitorArvore.h"

#include <QDateTime>

#include <exception>

class TLeitorResposta {
public:
    // On the text of `leitor`, or on `arvore` (not null) with level 0 its element `raiz`.
    TLeitorResposta(TLeitor& leitor, TLeitorArvore* arvore, int raiz = TLeitorArvore::kDocumento);

    // `ler(TLeitorResposta&)` on the tree of leitor.Arquivo, else on the text (usarArvore false, a
    // text the tree refuses, or a value it reads otherwise); its result. `naArvore`, when given,
    // tells whether the tree's reading stood. Errors the reading throws go to the caller (the tree
    // throws the same ones at the same place as the text).
    template <typename Leitura>
    static bool Ler(TLeitor& leitor, bool usarArvore, const Leitura& ler, bool* naArvore = nullptr)
    {
        TLeitorArvore arvore;
        return Ler(leitor, arvore, usarArvore, ler, naArvore);
    }
    // The same on `arvore`, which the caller keeps to read the next document of the same answer
    // (its parser and the names met serve again).
    template <typename Leitura>
    static bool Ler(TLeitor& leitor, TLeitorArvore& arvore, bool usarArvore, const Leitura& ler, bool* naArvore = nullptr)
    {
        bool carregada = false;
        if (usarArvore) {
            arvore.DefinirTexto(leitor.Arquivo);
            carregada = arvore.Carregar();
        }
        TLeitorArvore* atual = nullptr;
        bool lida = false;
        bool resultado = false;
        arvore.Ler(atual, carregada, lida, [&] {
            TLeitorResposta r(leitor, atual);
            resultado = ler(r);
        });
        if (naArvore)
            *naArvore = lida;
        return resultado;
    }

    // A reader's LerXml: Ler with `naArvore` set, any error a false (what was read stays).
    template <typename Leitura>
    static bool LerSemErros(TLeitor& leitor, bool usarArvore, bool& naArvore, const Leitura& ler)
    {
        naArvore = false;
        try {
            return Ler(leitor, usarArvore, ler, &naArvore);
        } catch (const std::exception&) {
            return false;
        }
    }
    // The items a reading added to a list, dropped when it starts again on the text.
    template <typename Lista>
    static void Truncar(Lista& lista, qsizetype quantos)
    {
        while (lista.Count() > quantos)
            lista.Delete(lista.Count() - 1);
    }

    // Another reader's reading of the current group as its whole document: on the same tree (with
    // `leitor.Arquivo` set to the group's text for whoever keeps it), or on that text.
    template <typename Leitura>
    bool LerGrupo(TLeitor& leitor, const Leitura& ler)
    {
        leitor.Arquivo = Grupo();
        if (!m_arvore) {
            TLeitorResposta r(leitor, nullptr);
            return ler(r);
        }
        // This reading's place on the tree comes back, whatever the other reading does.
        struct Voltar {
            TLeitorArvore& arvore;
            TLeitorArvore::Estado estado;
            ~Voltar() { arvore.Restaurar(estado); }
        } voltar{*m_arvore, m_arvore->Salvar()};
        TLeitorResposta r(leitor, m_arvore, m_arvore->Grupo());
        return ler(r);
    }

    bool NaArvore() const { return m_arvore != nullptr; }

    // The whole document as the current group (TLeitor: Grupo = Arquivo).
    void Documento();
    // TLeitor::rExtrai with the name alone: whether the item-th group was found.
    bool Extrai(int nivel, const QString& tag, int item = 1);
    // The current group's text as TLeitor::rExtrai gave it (the whole text after Documento).
    QString Grupo() const;

    QVariant Campo(TvovTipoCampo tipo, const QString& tag);
    QString Str(const QString& tag);
    int Int(const QString& tag);
    QDateTime DatHor(const QString& tag);
    plat::Decimal Dec(const QString& tag);
    QString CNPJCPF();
    // What every answer of an authority's service opens with, into the answer's members of those
    // names: its version, environment, application, status and reason, and the state's code (none
    // of them can fail to convert, so their order is free).
    template <typename Resposta>
    void LerCabecalho(Resposta& r)
    {
        bool ok = false;
        r.versao = Atributo(QStringLiteral("versao"));
        r.tpAmb = StrToTipoAmbiente(ok, Str(QStringLiteral("tpAmb")));
        r.verAplic = Str(QStringLiteral("verAplic"));
        r.cStat = Int(QStringLiteral("cStat"));
        r.xMotivo = Str(QStringLiteral("xMotivo"));
        r.cUF = Int(QStringLiteral("cUF"));
    }

    // On the tree: the elements of that exact name, and whether no other element's name starts with
    // it (a search of the text for "<name" would find that one too).
    int Quantos(const QString& nome) const;
    bool SoComEsseNome(const QString& nome) const;
    // TLeitor::rAtributo in the current group.
    QString Atributo(const QString& atributo, const QString& tag = QString());

private:
    TLeitor& m_leitor;
    TLeitorArvore* m_arvore;
    int m_raiz;
};
