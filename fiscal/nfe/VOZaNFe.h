#pragma once
// The NF-e component: the fiscal component base with the NF-e configuration, the model's name and
// namespace, the services' schemas, the status-code sets and the NFC-e consultation address and QR
// code. It owns its list of notes and the container of its web services; the printout is linked.
#include <VOZaDFe.h>
#include <VOZaNFeConfiguracoes.h>
#include <vovConversaoNFe.h>

#include <Decimal.h>

#include <memory>

class TNFe;
class TNotasFiscais;
class TWebServices;

// The linked printout (DANFE/DANFCE, events, number voidings). Each operation prints the note given
// or, with none, every note loaded in the component.
class TVOZaNFeDANFEBase {
public:
    virtual ~TVOZaNFeDANFEBase() = default;
    TvovTipoImpressao TipoDANFE = tiRetrato;
    virtual void ImprimirDANFE(const TNFe* NFe = nullptr) = 0;
    virtual void ImprimirDANFECancelado(const TNFe* NFe = nullptr) = 0;
    virtual void ImprimirDANFEResumido(const TNFe* NFe = nullptr) = 0;
    // The PDF in the printout's folder, named by the access key + "-nfe.pdf".
    virtual void ImprimirDANFEPDF(const TNFe* NFe = nullptr) = 0;
    virtual void ImprimirDANFEResumidoPDF(const TNFe* NFe = nullptr) = 0;
    virtual void ImprimirEVENTO(const TNFe* NFe = nullptr) = 0;
    virtual void ImprimirEVENTOPDF(const TNFe* NFe = nullptr) = 0;
    virtual void ImprimirINUTILIZACAO(const TNFe* NFe = nullptr) = 0;
    virtual void ImprimirINUTILIZACAOPDF(const TNFe* NFe = nullptr) = 0;

    // The folder the PDF files go to: the trimmed setting, by default the program folder's "pdf/".
    // A printout that separates its files by document applies the document's sub-path here.
    virtual QString PathPDF() const;
    void SetPathPDF(const QString& valor) { m_pathPDF = valor; }

private:
    QString m_pathPDF;
};

class TVOZaNFe : public TVOZaDFe {
    Q_OBJECT
public:
    explicit TVOZaNFe(QObject* AOwner = nullptr);
    ~TVOZaNFe() override;

    TConfiguracoesNFe& Configuracoes() { return static_cast<TConfiguracoesNFe&>(TVOZaDFe::Configuracoes()); }

    // Owned; freed before the component, so no note outlives the settings it reads.
    TNotasFiscais& NotasFiscais() const { return *m_notasFiscais; }
    // Owned; the stand-ins of VOZaNFeWebServicesFalsos.h until the real services are given here.
    TWebServices& WebServices() const { return *m_webServices; }
    void SetWebServices(std::unique_ptr<TWebServices> webServices);

    // Not owned.
    TVOZaNFeDANFEBase* DANFE = nullptr;

    // "NFCe" for the NFC-e model, "NFe" otherwise.
    QString GetNomeModeloDFe() const override;
    QString GetNameSpaceURI() const override;
    // The schema base name of a service name; empty when unknown.
    QString SchemaDoServico(const QString& nomeServico) const override;
    // The schema file of a layout's service in the schema folder; empty without a schema.
    QString GerarNomeArqSchema(TLayOut layOut, double versaoServico);

    static bool CstatConfirmada(int valor);
    static bool CstatProcessado(int valor);
    static bool CstatCancelada(int valor);
    // The authorisation layouts from 3.10 on, except for an NFC-e of 3.10 in state 13.
    static bool EhAutorizacao(TvovVersaoDF versao, TvovModeloDF modelo, int UFCodigo);
    // veqr000 up to 3.10; from 4.00 at least veqr100.
    static TvovVersaoQrCode AjustarVersaoQRCode(TvovVersaoQrCode versaoQRCode, TvovVersaoDF versaoXML);

    QString GetURLConsultaNFCe(int CUF, TvovTipoAmbiente tipoAmbiente, double versao);
    // Throws "CSC/IdCSC não informado" when either is missing: a code the tax authority never issued
    // would only give a QR code every consultation refuses.
    QString GetURLQRCode(int CUF, TvovTipoAmbiente tipoAmbiente, const QString& chaveNFe, const QString& destinatario,
                         const QDateTime& dataHoraEmissao, const plat::Decimal& valorTotalNF,
                         const plat::Decimal& valorTotalICMS, const QString& digestValue, double versao);

protected:
    std::unique_ptr<TConfiguracoes> CriarConfiguracoes() override;

private:
    int VersaoQRNumero(double versao);

    std::unique_ptr<TNotasFiscais> m_notasFiscais;
    std::unique_ptr<TWebServices> m_webServices;
};
