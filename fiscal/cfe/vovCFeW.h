#pragma once
// The CF-e-SAT writer: one document model as the CF-e XML, either whole or with only the fields the
// commercial application supplies (the sale request handed to the device, which fills in the rest).
// Bad data never stops it: every breach of a field's rule is an alert line of the writer base and
// the document is still written whole.
#include "vovCFe.h"

#include <vovGerador.h>

namespace vovCFeW {

// The CF-e writer's own options (the writer base's are in Gerador.Opcoes). Only AjustarTagNro,
// GerarTagAssinatura and ValidarListaServicos change a CF-e; the others are kept for the callers
// that set them on every document writer alike.
class TGeradorOpcoes {
public:
    bool AjustarTagNro = true;
    bool GerarTagIPIparaNaoTributado = true;
    bool GerarTXTSimultaneamente = false;
    bool NormatizarMunicipios = false;
    TvovTagAssinatura GerarTagAssinatura = taSomenteSeAssinada;
    QString PathArquivoMunicipios;
    bool ValidarInscricoes = false;
    bool ValidarListaServicos = false;
};

class TCFeW {
public:
    // The document is the caller's and must outlive the writer.
    explicit TCFeW(vovCFe::TCFe& AOwner);
    TCFeW(const TCFeW&) = delete;
    TCFeW& operator=(const TCFeW&) = delete;

    TGerador Gerador;
    TGeradorOpcoes Opcoes;
    vovCFe::TCFe& CFe() const { return m_cfe; }
    bool ApenasTagsAplicacao() const { return m_apenasTagsAplicacao; }

    // The document into Gerador.ArquivoFormatoXML (emptied first, with the TXT side); true when the
    // alert list is empty. The list itself is not emptied. Changes the model only in each item's
    // indRegra, which follows EhCombustivel.
    bool GerarXml(bool ApenasTagsAplicacao);
    // The digits of the key followed by "-cfe.xml".
    QString ObterNomeArquivo() const;

private:
    vovCFe::TCFe& m_cfe;
    bool m_apenasTagsAplicacao = false;

    bool Completo() const { return !m_apenasTagsAplicacao; }
    void GerarIdentificacao();
    void GerarEmitente();
    void GerarEnderecoEmitente();
    void GerarDestinatario();
    void GerarEntrega();
    void GerarItens();
    void GerarProduto(vovCFe::TProd& prod);
    void GerarImpostos(const vovCFe::TImposto& imposto);
    void GerarICMS(const vovCFe::TICMS& icms);
    void GerarPIS(const vovCFe::TPIS& pis);
    void GerarPISST(const vovCFe::TPISST& pisst);
    void GerarCOFINS(const vovCFe::TCOFINS& cofins);
    void GerarCOFINSST(const vovCFe::TCOFINSST& cofinsst);
    void GerarISSQN(const vovCFe::TISSQN& issqn);
    void GerarTotal();
    void GerarPagamento();
    void GerarInformacoesAdicionais();
    // The observation groups of infAdic (Z) or of the document (ZA).
    void GerarObsFisco(const vovCFe::TobsFiscoCollection& lista, const QString& idLista, const QString& idEntrada,
                       const QString& idTexto);
    void GerarAssinatura();

    void wValor(TvovTipoCampo Tipo, const QString& ID, const QString& TAG, int min, int max, int ocorrencias,
                const plat::Decimal& valor, const QString& Descricao);
};

}  // namespace vovCFeW
