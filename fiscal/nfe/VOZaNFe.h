#pragma once
// The NF-e component: the fiscal component base with the NF-e configuration, the model's name and
// namespace, the services' schemas, the status-code sets and the NFC-e consultation address and QR
// code. It owns its list of notes and the container of its web services; the printout is linked.
#include <VOZaDFe.h>
#include <VOZaNFeConfiguracoes.h>
#include <vovConversaoNFe.h>

#include <Decimal.h>

#include <functional>
#include <memory>

class TNFe;
class TNotasFiscais;
class TWebServices;
class TEventoNFe;
class TinutNFe;
class TVOZaNFe;

// The correction letters a caller prepares before sending them.
class TCartaCorrecao {
public:
    TCartaCorrecao();
    ~TCartaCorrecao();
    TEventoNFe& CCe() const { return *m_cce; }

private:
    std::unique_ptr<TEventoNFe> m_cce;
};

// The linked printout (DANFE/DANFCE, events, number voidings). Each operation prints the note given
// or, with none, every note loaded in the component. The link is two-way and kept by the component
// (TVOZaNFe::SetDANFE): whichever side goes first leaves the other unlinked, never dangling.
class TVOZaNFeDANFEBase {
    friend class TVOZaNFe;

public:
    TVOZaNFeDANFEBase() = default;
    TVOZaNFeDANFEBase(const TVOZaNFeDANFEBase&) = delete;
    TVOZaNFeDANFEBase& operator=(const TVOZaNFeDANFEBase&) = delete;
    virtual ~TVOZaNFeDANFEBase();
    // The component this printout is linked to; null when none.
    TVOZaNFe* VOZaNFeLigado() const { return FVOZaNFe; }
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

protected:
    TVOZaNFe* FVOZaNFe = nullptr;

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
    TCartaCorrecao& CartaCorrecao() const { return *m_cartaCorrecao; }
    // The event batch EnviarEvento sends.
    TEventoNFe& EventoNFe() const { return *m_eventoNFe; }
    // A voiding document kept for printouts and file loading.
    TinutNFe& InutNFe() const { return *m_inutNFe; }
    // Owned; one object per tax-authority service.
    TWebServices& WebServices() const { return *m_webServices; }

    // What the component is busy with; OnStatusChange fires only when it changes.
    TStatusVOZaNFe Status() const { return m_status; }
    void SetStatus(TStatusVOZaNFe novo);
    std::function<void(TVOZaNFe& Sender)> OnStatusChange;

    // A layout's URL, version, namespace and SOAP action from the service table, for the configured
    // model, state (SVC-AN or SVC-RS in those contingencies), environment and layout version;
    // Versao comes back as the version found.
    using TVOZaDFe::LerServicoDeParams;
    using TVOZaDFe::LerVersaoDeParams;
    void LerServicoDeParams(TLayOut LayOutServico, double& Versao, QString& URL, QString& Servico, QString& SoapAction);
    // The version a layout's message is written in, "4.00".
    QString LerVersaoDeParams(TLayOut LayOutServico);
    // The UF part of the service table: "SVC-AN" or "SVC-RS" in those contingencies, else the state.
    QString UFParaServico(const QString& UF) const;

    // The linked printout, not owned; null when none.
    TVOZaNFeDANFEBase* DANFE() const { return m_danfe; }
    // Detaches the printout linked before and attaches the new one (null unlinks). A printout linked
    // to another component is taken from it first: one printout serves one component.
    void SetDANFE(TVOZaNFeDANFEBase* valor);

    // Signs, checks and sends the loaded notes as one batch (at most 50) and, with Imprimir and a
    // printout linked, prints those the authority confirmed. True, or raises the refusal.
    bool Enviar(const QString& ALote, bool Imprimir, bool Sincrono, bool Zipado);
    bool Enviar(int ALote, bool Imprimir, bool Sincrono, bool Zipado);

    // "NFCe" for the NFC-e model, "NFe" otherwise.
    QString GetNomeModeloDFe() const override;
    QString GetNameSpaceURI() const override;
    // The schema base name of a service name; empty when unknown.
    QString SchemaDoServico(const QString& nomeServico) const override;
    // The schema file of a layout's service in the schema folder; empty without a schema.
    QString GerarNomeArqSchema(TLayOut layOut, double versaoServico);
    // The file of an event detail's schema in the schema folder (the EPEC's named by the configured
    // model); empty when the version is 0.
    QString GerarNomeArqSchemaEvento(TSchemaNFe ASchemaEventoNFe, double VersaoServico);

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
    std::unique_ptr<TCartaCorrecao> m_cartaCorrecao;
    std::unique_ptr<TEventoNFe> m_eventoNFe;
    std::unique_ptr<TinutNFe> m_inutNFe;
    std::unique_ptr<TWebServices> m_webServices;
    TStatusVOZaNFe m_status = stIdle;
    TVOZaNFeDANFEBase* m_danfe = nullptr;
};
