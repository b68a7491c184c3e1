#pragma once
// The NF-e and NFC-e writer: one document model as the national layout's XML (versions 2.00, 3.10
// and 4.00, models 55 and 65). Before writing it builds the access key and writes its parts back
// into the model; bad data never stops it: every breach of a layout rule is an alert line of the
// writer base and the document is still written whole.
#include "vovNFe.h"

#include <vovGerador.h>

#include <QString>

// The NF-e writer's own options (the writer base's are in Gerador.Opcoes).
class TNFeWOpcoes {
public:
    // Address numbers of one or two digits written with three.
    bool AjustarTagNro = true;
    bool GerarTagIPIparaNaoTributado = true;
    // The TXT rendering in the same pass, in the layout of the note's version.
    bool GerarTXTSimultaneamente = false;
    // A missing municipality code or name completed from the municipality files.
    bool NormatizarMunicipios = false;
    TvovTagAssinatura GerarTagAssinatura = taSomenteSeAssinada;
    // Folder of the municipality files; empty means the default one.
    QString PathArquivoMunicipios;
    // IE and SUFRAMA registrations checked, with alerts.
    bool ValidarInscricoes = false;
    bool ValidarListaServicos = false;
    bool CamposFatObrigatorios = true;
    TForcarGeracaoTag ForcarGerarTagRejeicao938 = fgtNunca;
    // Folder of the layout's schema files, for the validation that follows the writing.
    QString PathSchemas;
};

class TNFeW {
public:
    // The document is the caller's and must outlive the writer.
    explicit TNFeW(TNFe& AOwner);
    TNFeW(const TNFeW&) = delete;
    TNFeW& operator=(const TNFeW&) = delete;

    TGerador Gerador;
    TNFeWOpcoes Opcoes;

    TNFe& NFe() const { return m_nfe; }
    // Layout 3.10 or above, the version text ("4.00") and the key of the last GerarXml.
    bool Usar_tcDe4() const { return m_usarTcDe4; }
    const QString& Versao() const { return m_versao; }
    const QString& ChaveNFe() const { return m_chaveNFe; }
    // The responsible technician's CSRT and its id, for the hash of infRespTec.
    int IdCSRT = 0;
    QString CSRT;

    // The document into Gerador.ArquivoFormatoXML; true when no alert was raised.
    bool GerarXml();
    // What GerarXml writes between "</infNFe>" and "</NFe>" (the supplementary group and the
    // signature, each when the model has it) into an emptied Gerador.ArquivoFormatoXML, its alerts
    // into an emptied list, as GerarXml's pass writes them with the same options.
    void GerarSuplementoEAssinatura();
    // The digits of the Id followed by "-nfe.xml".
    QString ObterNomeArquivo() const;

private:
    TNFe& m_nfe;
    bool m_usarTcDe4 = false;
    QString m_versao;
    QString m_chaveNFe;

    double VersaoDF() const { return m_nfe.infNFe.Versao(); }
    bool EhNFCe() const { return m_nfe.Ide.modelo == 65; }

    void GerarChave();
    void GerarGruposNFe();
    void GerarSuplementar();
    void GerarAssinatura();
    void GerarProtocolo();

    void GerarIdentificacao();
    void GerarDocumentosReferenciados();
    void GerarChaveReferenciada(const TNFrefCollectionItem& ref);
    void GerarNotaModelo1Referenciada(const TNFrefCollectionItem& ref);
    void GerarNotaProdutorReferenciada(const TNFrefCollectionItem& ref);
    void GerarCTeReferenciado(const TNFrefCollectionItem& ref);
    void GerarCupomReferenciado(const TNFrefCollectionItem& ref);
    void GerarEmitente();
    void GerarEnderecoEmitente();
    void GerarFiscoEmitente();
    void GerarDestinatario();
    void GerarEnderecoDestinatario();
    void GerarLocal(const TLocal& local, const QString& tag, const QString& prefixo, bool ajustarExterior);
    void GerarLocalRetirada();
    void GerarLocalEntrega();
    void GerarAutorizadosXML();
    // Items, their products and taxes.
    void GerarItens();
    void GerarProduto(const TDetCollectionItem& det);
    void GerarNVE(const TProd& prod);
    void GerarDeclaracoesImportacao(const TProd& prod);
    void GerarAdicoes(const TDICollectionItem& di);
    void GerarDetalhesExportacao(const TProd& prod);
    void GerarRastros(const TProd& prod);
    void GerarVeiculo(const TProd& prod);
    void GerarMedicamentos(const TProd& prod);
    void GerarArmas(const TProd& prod);
    void GerarCombustivel(const TProd& prod);
    void GerarCIDE(const TComb& comb);
    void GerarEncerrante(const TComb& comb);
    void GerarICMSCombustivel(const TComb& comb);
    void GerarICMSInterestadual(const TComb& comb);
    void GerarICMSConsumo(const TComb& comb);
    void GerarImpostos(const TDetCollectionItem& det);
    void GerarICMS(const TICMS& icms);
    void GerarIPI(const TIPI& ipi);
    void GerarII(const TDetCollectionItem& det);
    void GerarPIS(const TPIS& pis);
    void GerarPISST(const TPISST& pisst);
    void GerarCOFINS(const TCOFINS& cofins);
    void GerarPISouCOFINS(bool cofins, int indice, const QString& cst, const plat::Decimal& vBC, const plat::Decimal& taxa,
                          const plat::Decimal& valor, const plat::Decimal& qBCProd, const plat::Decimal& vAliqProd);
    void GerarCOFINSST(const TCOFINSST& cofinsst);
    void GerarISSQN(const TISSQN& issqn);
    void GerarICMSUFDestino(const TICMSUFDest& uf);
    void GerarImpostoDevolvido(const TDetCollectionItem& det);

    // The closing groups.
    void GerarTotais();
    void GerarTotalICMS();
    void GerarTotalISSQN();
    void GerarRetencoes();
    void GerarTransporte();
    void GerarTransportador();
    void GerarRetencaoTransporte();
    void GerarVeiculoTransporte();
    void GerarReboques();
    void GerarVolumes();
    void GerarCobranca();
    void GerarFatura();
    void GerarDuplicatas();
    void GerarPagamento();
    void GerarInformacoesAdicionais();
    void GerarObservacoes(bool contribuinte);
    void GerarProcessosReferenciados();
    void GerarExportacao();
    void GerarCompra();
    void GerarCana();
    void GerarResponsavelTecnico();

    // A rate: four decimals from layout 3.10, two before.
    void wTaxa(const QString& ID, const QString& TAG, int ocorrencias, const plat::Decimal& valor, const QString& Descricao);
    void wValor(TvovTipoCampo Tipo, const QString& ID, const QString& TAG, int min, int max, int ocorrencias,
                const plat::Decimal& valor, const QString& Descricao);
    bool ForcarTagRejeicao938() const;

    // The municipality code, name and UF to write for an address of the country.
    void AjustarMunicipioExterior(int& cMun, QString& xMun, QString& UF, int cPais) const;

    // A layout date-time with the zone suffix of the document's state.
    QString DataHoraComFuso(const QDateTime& dataHora) const;
    // An element whose value is escaped but otherwise written as given; its sizes are judged on the
    // value itself, not on its escaped form.
    void wCampoEscapado(const QString& ID, const QString& TAG, int min, int max, int ocorrencias, const QString& valor,
                        const QString& Descricao);
    void AlertaOcorrencias(const QString& ID, const QString& TAG, const QString& Descricao, int maximo);
};
