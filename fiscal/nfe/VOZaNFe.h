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
    // These three are made the first time they are asked for: a sale's component uses none.
    TCartaCorrecao& CartaCorrecao() const;
    // The event batch EnviarEvento sends.
    TEventoNFe& EventoNFe() const;
    // A voiding document kept for printouts and file loading.
    TinutNFe& InutNFe() const;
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
    // Sends EventoNFe (at most 20 events). With notes loaded, each event takes what it lacks from its
    // note (the one of its key, else the first): the CNPJ, the key and, for a cancellation, the
    // protocol, queried at the authority when the note has none. True, or raises the refusal.
    bool EnviarEvento(int idLote);
    // The letters of CartaCorrecao as correction events, sent by EnviarEvento.
    bool EnviarCartaCorrecao(int idLote);
    // Each loaded note: its situation queried for the protocol, then its cancellation sent.
    bool Cancelamento(const QString& AJustificativa, int ALote = 0);
    // With a key, that key alone (the note list is emptied first); else every loaded note's key.
    bool Consultar(const QString& AChave = QString());
    // The configured model's numbers; failures raise in the service.
    bool Inutilizar(const QString& ACNPJ, const QString& AJustificativa, int AAno, int ASerie, int ANumInicial,
                    int ANumFinal);
    bool AdministrarCSC(const QString& ARaizCNPJ, TvovIndOperacao AIndOP, int AIdCSC, const QString& ACodigoCSC);
    // The documents of interest to a CNPJ/CPF at the national environment, by last NSU, one NSU or
    // one key; the shorthands leave the other two selectors empty.
    bool DistribuicaoDFe(int AcUFAutor, const QString& ACNPJCPF, const QString& AultNSU, const QString& ANSU,
                         const QString& AchNFe);
    bool DistribuicaoDFePorUltNSU(int AcUFAutor, const QString& ACNPJCPF, const QString& AultNSU);
    bool DistribuicaoDFePorNSU(int AcUFAutor, const QString& ACNPJCPF, const QString& ANSU);
    bool DistribuicaoDFePorChaveNFe(int AcUFAutor, const QString& ACNPJCPF, const QString& AchNFe);

    // The events and voidings through the linked printout.
    void ImprimirEvento();
    void ImprimirEventoPDF();
    void ImprimirInutilizacao();
    void ImprimirInutilizacaoPDF();
    // The linked printout; without one "Componente DANFE não associado." is logged and raised (even
    // when the log handled it: there is nothing to print on).
    TVOZaNFeDANFEBase& DANFEAssociado();

    // Status stNFeEmail while the base sends, stIdle afterwards whatever happened.
    void EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem,
                     const QStringList& sCC = {}, const QStringList& Anexos = {}, const QByteArray* StreamNFe = nullptr,
                     const QString& NomeArq = QString(), const QStringList& sReplyTo = {}) override;
    // The events printed to PDF and that file (the printout's PDF folder + the first event's Id
    // digits + "-procEventoNFe.pdf") attached after the caller's files.
    void EnviarEmailEvento(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem,
                           const QStringList& sCC = {}, const QStringList& Anexos = {}, const QStringList& sReplyTo = {});

    // The schema a signed text is checked against, by its first element.
    static TSchemaNFe IdentificaSchema(const QString& AXML);
    // The 36-digit contingency data key of the A4 forms printed in FS-DA and the other contingencies.
    static QString GerarChaveContingencia(const TNFe& FNFe);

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
    mutable std::unique_ptr<TCartaCorrecao> m_cartaCorrecao;
    mutable std::unique_ptr<TEventoNFe> m_eventoNFe;
    mutable std::unique_ptr<TinutNFe> m_inutNFe;
    std::unique_ptr<TWebServices> m_webServices;
    TStatusVOZaNFe m_status = stIdle;
    TVOZaNFeDANFEBase* m_danfe = nullptr;
};
