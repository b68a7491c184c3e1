#include "VOZaNFeNotasFiscais.h"

#include "VOZaNFe.h"

NotaFiscal::NotaFiscal(TNotasFiscais& colecao) : m_colecao(colecao), m_nfe(std::make_unique<TNFe>())
{
    TVOZaNFe& voza = colecao.VOZaNFe();
    const TConfiguracoesNFe& conf = colecao.Configuracoes();
    TNFe& nfe = *m_nfe;
    nfe.Ide.modelo = conf.Geral().ModeloDFCodigo();
    nfe.infNFe.SetVersao(VersaoDFToDbl(conf.Geral().VersaoDF()));
    nfe.Ide.tpNF = tnSaida;
    nfe.Ide.indPag = ipVista;
    nfe.Ide.verProc = QStringLiteral("VOZaNFe");
    nfe.Ide.tpAmb = conf.WebServices().Ambiente();
    nfe.Ide.tpEmis = conf.Geral().FormaEmissao();
    if (voza.DANFE)
        nfe.Ide.tpImp = voza.DANFE->TipoDANFE;
    nfe.Emit.EnderEmit.xPais = QStringLiteral("BRASIL");
    nfe.Emit.EnderEmit.cPais = 1058;
    nfe.Emit.EnderEmit.nro = QStringLiteral("SEM NUMERO");
    nfe.Dest.EnderDest.xPais = QStringLiteral("BRASIL");
    nfe.Dest.EnderDest.cPais = 1058;
}

NotaFiscal::~NotaFiscal() = default;

TVOZaNFe& NotaFiscal::VOZaNFe() const { return m_colecao.VOZaNFe(); }

TNotasFiscais::TNotasFiscais(TVOZaNFe& AOwner) : m_voza(AOwner) {}

TNotasFiscais::~TNotasFiscais() = default;

TConfiguracoesNFe& TNotasFiscais::Configuracoes() const { return m_voza.Configuracoes(); }

NotaFiscal* TNotasFiscais::Add() { return Insert(Count()); }

NotaFiscal* TNotasFiscais::Insert(qsizetype Index)
{
    if (Index < 0 || Index > Count())
        throw EListError(Index);
    auto nota = std::make_unique<NotaFiscal>(*this);
    NotaFiscal* r = nota.get();
    m_notas.insert(m_notas.begin() + static_cast<std::ptrdiff_t>(Index), std::move(nota));
    return r;
}

NotaFiscal* TNotasFiscais::Items(qsizetype Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(Index);
    return m_notas[static_cast<std::size_t>(Index)].get();
}

void TNotasFiscais::Delete(qsizetype Index)
{
    Items(Index);
    m_notas.erase(m_notas.begin() + static_cast<std::ptrdiff_t>(Index));
}
