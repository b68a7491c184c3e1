#pragma once
// The NF-e component's list of notes. Each note owns its document model and reaches the component
// (settings, security facade, printout, e-mail sender) through the list it belongs to, so a note never
// outlives its list and the list never outlives the component.
#include "vovNFe.h"

#include <QString>
#include <memory>
#include <vector>

class TVOZaNFe;
class TNotasFiscais;
class TConfiguracoesNFe;

class NotaFiscal {
public:
    // An empty note with the component's defaults: model, layout version, environment and emission
    // type from the settings, the printout's kind when one is linked, an outgoing note paid in cash,
    // both addresses in Brazil and the issuer's number "SEM NUMERO".
    explicit NotaFiscal(TNotasFiscais& colecao);
    ~NotaFiscal();
    NotaFiscal(const NotaFiscal&) = delete;
    NotaFiscal& operator=(const NotaFiscal&) = delete;

    TNFe& NFe() const { return *m_nfe; }
    TNotasFiscais& Colecao() const { return m_colecao; }
    TVOZaNFe& VOZaNFe() const;

private:
    TNotasFiscais& m_colecao;
    std::unique_ptr<TNFe> m_nfe;
};

class TNotasFiscais {
public:
    explicit TNotasFiscais(TVOZaNFe& AOwner);
    ~TNotasFiscais();
    TNotasFiscais(const TNotasFiscais&) = delete;
    TNotasFiscais& operator=(const TNotasFiscais&) = delete;

    TVOZaNFe& VOZaNFe() const { return m_voza; }
    TConfiguracoesNFe& Configuracoes() const;

    // A new empty note, appended (or put at Index, 0 to Count()); the list owns it.
    NotaFiscal* Add();
    NotaFiscal* Insert(qsizetype Index);
    // Entries are addressed from 0; an index outside the list throws EListError.
    NotaFiscal* Items(qsizetype Index) const;
    NotaFiscal& operator[](qsizetype Index) const { return *Items(Index); }
    qsizetype Count() const { return static_cast<qsizetype>(m_notas.size()); }
    void Delete(qsizetype Index);
    void Clear() { m_notas.clear(); }

private:
    TVOZaNFe& m_voza;
    std::vector<std::unique_ptr<NotaFiscal>> m_notas;
};
