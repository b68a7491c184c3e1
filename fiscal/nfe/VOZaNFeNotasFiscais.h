#pragma once
// The NF-e component's list of notes. Each note owns its document model and reaches the component
// (settings, security facade, printout, e-mail sender) through the list it belongs to, so a note never
// outlives its list and the list never outlives the component.
#include "vovNFe.h"
#include "vovNFeW.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class QIODevice;
class TVOZaNFe;
class TNotasFiscais;
class TConfiguracoesNFe;
class TVOZaNFeDANFEBase;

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
    // The writer, whose options other than those copied from the settings keep what is set here.
    TNFeW& NFeW() const { return *m_nfeW; }

    // The model as XML with the component's settings; XMLOriginal takes it and the result is it.
    QString GerarXML();
    // The same pass with the TXT rendering, which is the result (empty until the TXT layout is
    // loaded); the XML still goes to XMLOriginal.
    QString GerarTXT();
    // Generates and signs; an NFC-e then gets its QR code and consultation address and is written
    // again with them. Any failure throws and leaves the note's XML, its file and the model's
    // signature values as they were.
    void Assinar();
    // The same, for a caller that has not touched the model since its last GerarXML: the note is not
    // written again before it is signed when that pass was the unindented one signing makes.
    void AssinarGerado();
    // Against the layout's schema, a document wrapped in nfeProc without its wrapper; throws
    // ZIZOrUDiZavirevir with the note's number and the alerts when it fails.
    void Validar();
    // False with ErroValidacao set when the signature of infNFe does not hold; never throws for that.
    bool VerificarAssinatura();
    // Reads a document into the model. A text that is no NF-e, lacks its Id or its version throws
    // the reader's message and leaves the note (model and XML) as it was. Values are decoded once,
    // by the reader, so escaped markup inside a text stays text.
    bool LerXML(const QString& AXML);
    // The bytes of a file, in their own encoding (TextoDoDocumentoXML).
    bool LerXML(const QByteArray& AXML);
    // Reads into `destino` (a note of any component) the NFe element of this note's XMLOriginal as
    // its LerXML reads it, without the protocol beside it and without parsing it: on the tree the
    // signer keeps of the NFe it signed last, when XMLOriginal holds that very element (signed, or
    // in the nfeProc the authorisation made of it) and no other. False, `destino` untouched,
    // otherwise.
    bool LerAssinadaEm(NotaFiscal& destino) const;

    // Whole files, through a temporary file renamed over the old one.
    bool GravarXML(const QString& NomeArquivo = QString(), const QString& PathArquivo = QString());
    // The TXT rendering under the note's file name with the extension ".txt".
    bool GravarTXT(const QString& NomeArquivo = QString(), const QString& PathArquivo = QString());
    // Empties the device and writes XMLOriginal in UTF-8.
    bool GravarStream(QIODevice& AStream);
    // The XML (and, with EnviaPDF and a printout linked, its PDF) to the component's e-mail sender.
    void EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem, bool EnviaPDF = true,
                     const QStringList& sCC = QStringList(), const QStringList& Anexos = QStringList(),
                     const QStringList& sReplyTo = QStringList());
    void Imprimir();
    void ImprimirPDF();

    // The authority's rejection rules that can be checked locally, against the owning component's
    // state, environment and emission form at the clock's moment. True when none failed; otherwise
    // ErroRegrasdeNegocios holds a header line and every failing rule's message.
    bool ValidarRegrasdeNegocios();
    // Fills the model from an INI text or file (TNFeIni), then generates the XML. Every failure
    // throws, after the component's log, and leaves the model as it was.
    bool LerArqIni(const QString& AIniString);
    // The model as INI text; throws ZIZOrUDiZavirevir when infNFe holds no valid access key.
    QString GerarNFeIni();
    // The model, the texts and the file name of another note.
    void Assign(const NotaFiscal& Source);

    // A name with a folder keeps it; otherwise the given folder, or the composed one of the
    // settings. No name means the access key + "-nfe.xml".
    QString CalcularNomeArquivoCompleto(QString NomeArquivo = QString(), QString PathArquivo = QString());
    // The access key's digits agree with the model's fields they come from.
    bool ChaveConfereComCampos() const;

    bool Confirmada() const;
    bool Processada() const;
    bool Cancelada() const;
    int cStat() const;
    QString Msg() const;
    // The digits of infNFe's Id: the access key.
    QString NumID() const;

    // Signs first when the note is not signed yet.
    const QString& XMLAssinado();
    // Whether XMLAssinado holds a text, without signing.
    bool TemXMLAssinado() const { return !m_xmlAssinado.isEmpty(); }
    const QString& XMLOriginal() const { return m_xmlOriginal; }
    // Kept with a UTF-8 declaration; a text holding a signature is also the signed XML, any other
    // empties it.
    void SetXMLOriginal(const QString& valor);
    void SetXML(const QString& valor) { LerXML(valor); }
    const QString& Alertas() const { return m_alertas; }
    const QString& ErroValidacao() const { return m_erroValidacao; }
    const QString& ErroValidacaoCompleto() const { return m_erroValidacaoCompleto; }
    const QString& ErroRegrasdeNegocios() const { return m_erroRegrasdeNegocios; }
    const QString& NomeArq() const { return m_nomeArq; }
    void SetNomeArq(const QString& valor) { m_nomeArq = valor; }

private:
    struct Geracao {
        QString xml;
        QString txt;
        QString alertas;
        qsizetype quantosAlertas = 0;  // the lines joined in alertas (a line may be empty)
    };
    // The writer's pass with the settings; the note's state is left to the caller.
    Geracao Gerar(bool identar, bool txt, bool fusoETecnico);
    // Stores a generation as GerarXML does.
    void GuardarGeracao(const Geracao& g, const QString& idAnterior);
    // The options of a writer's pass.
    void PrepararGerador(bool identar, bool txt, bool fusoETecnico);
    // Gerar(false, false, true) once the model has its supplementary group and its signature, from
    // `semAssinatura`, that pass on the model before them: its text up to "</infNFe>", then the two
    // groups the writer makes; written again whole when that text holds more than infNFe.
    Geracao GerarAssinada(const Geracao& semAssinatura);
    // Signs `gerada` when given (a pass of Gerar(false, false, true) on the model as it is now).
    void Assinar(const Geracao* gerada);
    QString TextoParaVerificar() const;
    QString NomeArquivoPadrao() const;
    QString PastaArquivoPadrao();
    // Logs the error through the component and throws it, unless the log handler handled it.
    void Falhar(const QString& msg) const;

    TNotasFiscais& m_colecao;
    std::unique_ptr<TNFe> m_nfe;
    std::unique_ptr<TNFeW> m_nfeW;
    QString m_xmlAssinado;
    QString m_xmlOriginal;
    QString m_alertas;
    // The last GerarXML's pass when it was unindented, for AssinarGerado.
    std::optional<Geracao> m_geradoParaAssinar;
    QString m_erroValidacao;
    QString m_erroValidacaoCompleto;
    QString m_erroRegrasdeNegocios;
    QString m_nomeArq;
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
    // Copies Value into the note at Index.
    void SetItem(qsizetype Index, const NotaFiscal& Value);
    qsizetype Count() const { return static_cast<qsizetype>(m_notas.size()); }
    void Delete(qsizetype Index);
    void Clear() { m_notas.clear(); }

    // The operation of each note in list order; the first failure stops the loop.
    void GerarNFe();
    void Assinar();
    void Validar();
    // "Nenhuma NFe carregada" (or NFCe, by the configured model) and false for an empty list;
    // otherwise each failing note's text and CR LF, true when none failed.
    bool VerificarAssinatura(QString& Erros);
    bool ValidarRegrasdeNegocios(QString& Erros);

    // Every loaded note through the linked printout; "Componente DANFE não associado." without one.
    void Imprimir();
    void ImprimirCancelado();
    void ImprimirResumido();
    void ImprimirPDF();
    void ImprimirResumidoPDF();

    // One or several NF-e documents (plain, or wrapped in nfeProc or procNFe), one note each,
    // appended. A file's bytes are UTF-8 when its declaration says so and Windows-1252 otherwise.
    // True when the list holds a note afterwards, earlier ones included. Entities are never expanded.
    // A file over TLeitor::kTamanhoMaximoArquivo is refused unread (plat::EArquivoGrandeDemais).
    bool LoadFromFile(const QString& CaminhoArquivo, bool AGerarNFe = false);
    bool LoadFromStream(QIODevice& AStream, bool AGerarNFe = false);
    // At most ALimite documents of the text are read (every one with a negative limit), in time
    // linear in the text's size.
    bool LoadFromString(const QString& AXMLString, bool AGerarNFe = false, qsizetype ALimite = -1);
    bool LoadFromBytes(const QByteArray& AXML, bool AGerarNFe = false);
    // The text LoadFromBytes reads from a file's bytes: the document in its own encoding
    // (TextoDoDocumentoXML), so a UTF-8 note without a declaration keeps its accents.
    static QString TextoDosBytes(const QByteArray& AXML);
    bool LoadFromIni(const QString& AIniString);
    // The INI text of the first note; empty for an empty list.
    QString GerarIni();

    // Each note under the name and folder parts of the path (each may be empty); stops at the first
    // failure.
    bool GravarXML(const QString& APathNomeArquivo = QString());
    // "NOTA FISCAL|" and the count, then every note's TXT lines without the empty ones; into the
    // path, or "NFe.TXT" in the save folder. False when no note gave a line.
    bool GravarTXT(const QString& APathNomeArquivo = QString());

private:
    TVOZaNFeDANFEBase& DANFE() const;

    TVOZaNFe& m_voza;
    std::vector<std::unique_ptr<NotaFiscal>> m_notas;
};
