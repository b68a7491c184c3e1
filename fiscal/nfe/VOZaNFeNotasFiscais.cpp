/*
 * Keeps the list of notes and takes each one from model to XML, signature, checks, file, e-mail
 * and printout. TNotasFiscais owns the notes and mostly repeats an operation over them; NotaFiscal
 * holds the model, a writer bound to it and the texts made from it. GuardarGeracao and
 * SetXMLOriginal keep the original and signed texts in step. Loading goes the other way: text is
 * cut into documents, each is read into a copy of the model, and the copy is taken over only if
 * the reading succeeds. Failures pass through Falhar, which raises unless the log handler took
 * them.
 */
#include "VOZaNFeNotasFiscais.h"

#include "VOZaNFe.h"
#include "vovNFeIni.h"
#include "vovNFeR.h"
#include "vovProcNFe.h"
#include "vovRegrasNegociosNFe.h"

#include <VOZaDFeException.h>
#include <VOZaDFeUtil.h>
#include <Arquivos.h>
#include <TextoAnsi.h>
#include <vovAuxiliar.h>
#include <vovLeitor.h>
#include <vovRotinasIni.h>
#include <Relogio.h>

#include <QBuffer>
#include <QDir>
#include <QFileDevice>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

const QString kCRLF = QStringLiteral("\r\n");
const QString kDeclaracaoUTF8 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
// The leading blank belongs to the constant: removing it with the attribute turns the opening tag
// into plain "<NFe>", with no blank left before the bracket.
const QString kNamespaceNFe = QStringLiteral(" xmlns=\"http://www.portalfiscal.inf.br/nfe\"");

// The text with a UTF-8 declaration. A declaration naming another encoding is replaced, not kept in
// front of the new one: two declarations would make the document unreadable to every parser.
QString DeclararUTF8(const QString& xml)
{
    // A text that already declares UTF-8 comes back unchanged, so passing a text through here
    // repeatedly adds nothing.
    if (TemDeclaracaoUTF8(xml))
        return xml;
    const bool temDeclaracao = xml.trimmed().startsWith(QLatin1String("<?xml"));
    return kDeclaracaoUTF8 + (temDeclaracao ? RemoverDeclaracaoXml(xml).trimmed() : xml);
}

QString ComBarra(const QString& pasta)
{
    return pasta.isEmpty() || pasta.endsWith(QLatin1Char('/')) ? pasta : pasta + QLatin1Char('/');
}

// The signature values as the signer wrote them, algorithms included: the note is written again
// from these, and another digest than the default must survive that.
void LerAssinatura(const QString& assinado, TSignature& s)
{
    TLeitor l;
    l.Arquivo = assinado;
    l.Grupo = assinado;
    s.URI = l.rAtributo(QStringLiteral("Reference URI="));
    s.DigestValue = l.rCampo(tcStr, QStringLiteral("DigestValue")).toString();
    s.SignatureValue = l.rCampo(tcStr, QStringLiteral("SignatureValue")).toString();
    s.X509Certificate = l.rCampo(tcStr, QStringLiteral("X509Certificate")).toString();
    // An element that is not in the text gives an empty algorithm, without asking the reader for
    // an attribute it could not tie to that element.
    const auto algoritmo = [&l](const QString& elemento) {
        return l.Grupo.contains(elemento) ? l.rAtributo(QStringLiteral("Algorithm"), elemento) : QString();
    };
    s.SignatureMethod = algoritmo(QStringLiteral("SignatureMethod"));
    s.DigestMethod = algoritmo(QStringLiteral("DigestMethod"));
}

}  // namespace

// The writer is built on this note's model and stays tied to it. Later changes therefore go into
// the same object through Assign; replacing the m_nfe pointer would leave the writer on a
// destroyed model. The starting values come from the configuration as it is now, so a setting
// changed later does not reach notes already in the list.
NotaFiscal::NotaFiscal(TNotasFiscais& colecao)
    : m_colecao(colecao), m_nfe(std::make_unique<TNFe>()), m_nfeW(std::make_unique<TNFeW>(*m_nfe))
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
    // Without a linked printout the print type keeps the model's own default.
    if (voza.DANFE())
        nfe.Ide.tpImp = voza.DANFE()->TipoDANFE;
    nfe.Emit.EnderEmit.xPais = QStringLiteral("BRASIL");
    nfe.Emit.EnderEmit.cPais = 1058;
    nfe.Emit.EnderEmit.nro = QStringLiteral("SEM NUMERO");
    nfe.Dest.EnderDest.xPais = QStringLiteral("BRASIL");
    nfe.Dest.EnderDest.cPais = 1058;
}

NotaFiscal::~NotaFiscal() = default;

TVOZaNFe& NotaFiscal::VOZaNFe() const { return m_colecao.VOZaNFe(); }

// Returns normally when the log handler marks the error as handled. Callers must therefore leave
// by themselves after calling it, as the return statements that follow it do.
void NotaFiscal::Falhar(const QString& msg) const
{
    bool tratado = false;
    VOZaNFe().FazerLog(QStringLiteral("ERRO: ") + msg, tratado);
    if (!tratado)
        throw ZIZOrUDiZavirevir(msg);
}

bool NotaFiscal::Confirmada() const { return TVOZaNFe::CstatConfirmada(m_nfe->procNFe.cStat); }
bool NotaFiscal::Processada() const { return TVOZaNFe::CstatProcessado(m_nfe->procNFe.cStat); }
bool NotaFiscal::Cancelada() const { return TVOZaNFe::CstatCancelada(m_nfe->procNFe.cStat); }
int NotaFiscal::cStat() const { return m_nfe->procNFe.cStat; }
QString NotaFiscal::Msg() const { return m_nfe->procNFe.xMotivo; }
QString NotaFiscal::NumID() const { return SoDigitos(m_nfe->infNFe.ID); }

// Signs on first use, so this getter can raise whatever Assinar raises. It can still return an
// empty text when the refusal was handled by the log.
const QString& NotaFiscal::XMLAssinado()
{
    if (m_xmlAssinado.isEmpty())
        Assinar();
    return m_xmlAssinado;
}

// Storing an unsigned text clears the signed one. Without that, a note generated again would go on
// offering the signature of its earlier contents.
void NotaFiscal::SetXMLOriginal(const QString& valor)
{
    m_xmlOriginal = DeclararUTF8(valor);
    m_xmlAssinado = XmlEstaAssinado(m_xmlOriginal) ? m_xmlOriginal : QString();
}

// The alerts are returned with the text and are not stored in the note, because Assinar must be
// able to discard a generation that fails halfway. GuardarGeracao is what makes a result the
// note's own.
NotaFiscal::Geracao NotaFiscal::Gerar(bool identar, bool txt, bool fusoETecnico)
{
    PrepararGerador(identar, txt, fusoETecnico);
    m_nfeW->GerarXml();
    return {DeclararUTF8(m_nfeW->Gerador.ArquivoFormatoXML), m_nfeW->Gerador.ArquivoFormatoTXT,
            m_nfeW->Gerador.ListaDeAlertas.join(kCRLF), m_nfeW->Gerador.ListaDeAlertas.size()};
}

NotaFiscal::Geracao NotaFiscal::GerarAssinada(const Geracao& semAssinatura)
{
    // Only the groups after infNFe change with the signature and the QR code: infNFe is the same
    // model written with the same options.
    const QLatin1StringView fim("</infNFe></NFe>");
    // The shortcut needs a text that ends exactly at infNFe and no TXT output. In other cases the
    // whole note is written again, which is slower but does not depend on that shape.
    if (!semAssinatura.xml.endsWith(fim) || !semAssinatura.txt.isEmpty())
        return Gerar(false, false, true);
    PrepararGerador(false, false, true);
    m_nfeW->GerarSuplementoEAssinatura();
    const TGerador& gerador = m_nfeW->Gerador;
    Geracao g;
    // The last six characters, "</NFe>", are cut off, the supplementary group and the signature
    // are put in, and the tag is closed again. The infNFe text that was digested stays character
    // for character the same.
    g.xml = semAssinatura.xml.chopped(qsizetype(sizeof("</NFe>") - 1)) + gerador.ArquivoFormatoXML + QStringLiteral("</NFe>");
    g.alertas = semAssinatura.alertas;
    g.quantosAlertas = semAssinatura.quantosAlertas + gerador.ListaDeAlertas.size();
    // The line break goes in only when there are earlier alerts, so the joined text does not start
    // with an empty line. Two earlier alerts and one new one give a count of 3.
    if (!gerador.ListaDeAlertas.isEmpty())
        g.alertas += (semAssinatura.quantosAlertas > 0 ? kCRLF : QString()) + gerador.ListaDeAlertas.join(kCRLF);
    return g;
}

// Copies the settings into the writer before each generation, so a configuration change takes
// effect on the next one.
void NotaFiscal::PrepararGerador(bool identar, bool txt, bool fusoETecnico)
{
    const TConfiguracoesNFe& conf = m_colecao.Configuracoes();
    TGeradorOpcoes& base = m_nfeW->Gerador.Opcoes;
    base.FormatoAlerta = conf.Geral().FormatoAlerta();
    base.RetirarAcentos = conf.Geral().RetirarAcentos;
    base.RetirarEspacos = conf.Geral().RetirarEspacos;
    base.IdentarXML = identar;
    TNFeWOpcoes& opcoes = m_nfeW->Opcoes;
    opcoes.NormatizarMunicipios = conf.Arquivos().NormatizarMunicipios;
    opcoes.PathArquivoMunicipios = conf.Arquivos().PathArquivoMunicipios;
    opcoes.CamposFatObrigatorios = conf.Geral().CamposFatObrigatorios;
    opcoes.ForcarGerarTagRejeicao938 = conf.Geral().ForcarGerarTagRejeicao938;
    opcoes.GerarTXTSimultaneamente = txt;
    // The time zone is a global shared by all components, so it is set again right before the
    // writing. With the flag off, the zone and the CSRT values stay as the last generation left
    // them.
    if (fusoETecnico) {
        TimeZoneConfGlobal().Assign(conf.WebServices().TimeZoneConf);
        m_nfeW->IdCSRT = conf.RespTec().IdCSRT;
        m_nfeW->CSRT = conf.RespTec().CSRT;
    }
}

// idAnterior must be taken before generating, because the writer can give the note a new ID. When
// it did, a file name already held is rebuilt from the new key in the same folder; keeping the old
// one would save the note under another note's key.
void NotaFiscal::GuardarGeracao(const Geracao& g, const QString& idAnterior)
{
    SetXMLOriginal(g.xml);
    m_alertas = g.alertas;
    if (!m_nomeArq.isEmpty() && m_nfe->infNFe.ID != idAnterior)
        m_nomeArq = CalcularNomeArquivoCompleto(QString(), QFileInfo(m_nomeArq).path());
}

QString NotaFiscal::GerarXML()
{
    const QString id = m_nfe->infNFe.ID;
    const bool identar = m_colecao.Configuracoes().Geral().IdentarXML;
    // The old generation is dropped first, so an exception in Gerar cannot leave an outdated one
    // for AssinarGerado to sign.
    m_geradoParaAssinar.reset();
    const Geracao g = Gerar(identar, false, true);
    GuardarGeracao(g, id);
    // Only a text without indentation is kept, since an indented one may not be signed.
    if (!identar)
        m_geradoParaAssinar = g;
    return m_xmlOriginal;
}

// The XML is stored too, as the writer makes both in one pass. This generation is not kept for
// signing because it runs without the time zone and CSRT settings.
QString NotaFiscal::GerarTXT()
{
    const QString id = m_nfe->infNFe.ID;
    m_geradoParaAssinar.reset();
    const Geracao g = Gerar(m_colecao.Configuracoes().Geral().IdentarXML, true, false);
    GuardarGeracao(g, id);
    return g.txt;
}

void NotaFiscal::Assinar()
{
    Assinar(nullptr);
}

// Signs the text GerarXML has just made and so saves a second generation. The caller must not
// change the model in between, as the signed text would not show the change; Assinar() generates
// anew and has no such condition.
void NotaFiscal::AssinarGerado()
{
    const std::optional<Geracao> gerada = std::move(m_geradoParaAssinar);
    // Moving from an optional leaves it engaged with a moved-from value, so it has to be emptied
    // explicitly. The text is used once only.
    m_geradoParaAssinar.reset();
    Assinar(gerada ? &*gerada : nullptr);
}

void NotaFiscal::Assinar(const Geracao* gerada)
{
    // The pointer received stays valid after this reset, because AssinarGerado moved the
    // generation into a local variable first.
    m_geradoParaAssinar.reset();
    TVOZaNFe& voza = VOZaNFe();
    TConfiguracoesNFe& conf = m_colecao.Configuracoes();
    TNFe& nfe = *m_nfe;
    const bool nfce = nfe.Ide.modelo == 65;
    // Refused before anything is signed: without the code the QR code cannot be made, and a
    // signed NFC-e without it would be refused by the authority.
    if (nfce && (conf.Geral().CSC().isEmpty() || conf.Geral().IdCSC().isEmpty())) {
        Falhar(QStringLiteral("CSC/IdCSC não informado"));
        return;
    }
    TDFeSSL& ssl = voza.SSL();
    // The certificate's CNPJ is compared with the issuer only when AntesDeAssinar returns false.
    if (!ssl.AntesDeAssinar())
        ssl.ValidarCNPJCertificado(nfe.Emit.CNPJCPF);

    // The ID, signature and supplementary group are noted before the work starts: the first for
    // GuardarGeracao, the other two so that a failure can put the model back.
    const QString idAnterior = nfe.infNFe.ID;
    TSignature assinaturaAnterior;
    assinaturaAnterior.Assign(nfe.signature);
    const TinfNFeSupl suplAnterior = nfe.infNFeSupl;
    Geracao g;
    try {
        // Never indented: the signer takes the line breaks out of what it digests, and a note
        // written again with them (or with the blanks of indentation) would no longer match.
        g = gerada ? *gerada : Gerar(false, false, true);
        // The unsigned generation is kept because GerarAssinada builds the final NFC-e text from
        // it.
        const Geracao semAssinatura = g;
        g.xml = ssl.Assinar(g.xml, QStringLiteral("NFe"), QStringLiteral("infNFe"));
        LerAssinatura(g.xml, nfe.signature);
        // The order is fixed: the QR code contains the digest, which exists only after signing.
        // Adding the supplementary group afterwards does not break the signature, because only
        // infNFe is digested.
        if (nfce) {
            // A foreign buyer's document takes precedence over the CNPJ or CPF. With neither, the
            // QR code is asked for with an empty recipient.
            const QString destinatario =
                (nfe.Dest.idEstrangeiro.isEmpty() ? nfe.Dest.CNPJCPF : nfe.Dest.idEstrangeiro).trimmed();
            nfe.infNFeSupl.qrCode =
                voza.GetURLQRCode(nfe.Ide.cUF, nfe.Ide.tpAmb, NumID(), destinatario, nfe.Ide.dEmi, nfe.Total.ICMSTot.vNF,
                                  nfe.Total.ICMSTot.vICMS, nfe.signature.DigestValue, nfe.infNFe.Versao());
            if (nfe.infNFe.Versao() >= 4.00)
                nfe.infNFeSupl.urlChave = voza.GetURLConsultaNFCe(nfe.Ide.cUF, nfe.Ide.tpAmb, nfe.infNFe.Versao());
            // The signature is written back from the model whatever the writer was told to do with it.
            const TvovTagAssinatura opcao = m_nfeW->Opcoes.GerarTagAssinatura;
            m_nfeW->Opcoes.GerarTagAssinatura = taSomenteSeAssinada;
            const QString assinado = g.xml;
            try {
                g = GerarAssinada(semAssinatura);
            } catch (...) {
                // The option is put back on failure as well, since the writer lives as long as the
                // note and later generations would otherwise inherit the forced value.
                m_nfeW->Opcoes.GerarTagAssinatura = opcao;
                throw;
            }
            m_nfeW->Opcoes.GerarTagAssinatura = opcao;
            // The supplementary group stands between infNFe and the Signature: the signer's tree
            // takes it too, and the note is validated on that tree when the texts agree.
            ssl.AcrescentarAntesDaAssinatura(assinado, g.xml);
        }
    } catch (...) {
        // The signature and QR code in the model are put back to what they were, so they still
        // agree with the texts, which have not been replaced yet.
        nfe.signature.Assign(assinaturaAnterior);
        nfe.infNFeSupl = suplAnterior;
        throw;
    }
    GuardarGeracao(g, idAnterior);
    m_xmlAssinado = m_xmlOriginal;

    // With SalvarApenasNFeProcessadas on, signing writes no file. A name the note already has is
    // used again, so signing a loaded note writes over the file it came from unless its key
    // changed.
    if (conf.Arquivos().Salvar && !conf.Arquivos().SalvarApenasNFeProcessadas)
        voza.Gravar(m_nomeArq.isEmpty() ? CalcularNomeArquivoCompleto() : m_nomeArq, m_xmlAssinado);
}

QString NotaFiscal::TextoParaVerificar() const
{
    // The signed text is preferred, and only the NFe element goes to the check, with its
    // declaration in front. A processed note therefore loses its envelope and protocol here, as
    // the schema used describes the NFe alone.
    const QString xml = m_xmlAssinado.isEmpty() ? m_xmlOriginal : m_xmlAssinado;
    // A text that holds no NFe goes as it is, for the check to say what is wrong with it.
    const QString nfe = ElementoNFe(xml);
    return nfe.isEmpty() ? xml : ObterDeclaracaoXml(xml) + nfe;
}

void NotaFiscal::Validar()
{
    TVOZaNFe& voza = VOZaNFe();
    const TNFe& nfe = *m_nfe;
    bool ok = false;
    const TvovVersaoDF versao = DblToVersaoDF(ok, nfe.infNFe.Versao());
    const TvovModeloDF modelo = StrToModeloDF(ok, QString::number(nfe.Ide.modelo));
    const TLayOut layout = TVOZaNFe::EhAutorizacao(versao, modelo, nfe.Ide.cUF) ? LayNfeAutorizacao : LayNfeRecepcao;
    const QString schema = voza.GerarNomeArqSchema(layout, nfe.infNFe.Versao());
    QString msg;
    if (voza.SSL().Validar(TextoParaVerificar(), schema, msg))
        return;
    // Two messages are kept: the short one carries the alerts of the last generation, the complete
    // one adds the validator's answer. ExibirErroSchema decides which of them is raised.
    m_erroValidacao = QStringLiteral("Falha na validação dos dados da nota: ") + QString::number(nfe.Ide.nNF) + kCRLF + m_alertas;
    m_erroValidacaoCompleto = m_erroValidacao + kCRLF + msg;
    Falhar(m_colecao.Configuracoes().Geral().ExibirErroSchema ? m_erroValidacaoCompleto : m_erroValidacao);
}

// Reports through the result and ErroValidacao and does not call Falhar, so that the list can go
// through all its notes and collect the messages.
bool NotaFiscal::VerificarAssinatura()
{
    QString msg;
    const bool ok = VOZaNFe().SSL().VerificarAssinatura(TextoParaVerificar(), msg, QStringLiteral("infNFe"));
    if (!ok)
        m_erroValidacao =
            QStringLiteral("Falha na validação da assinatura da nota: ") + QString::number(m_nfe->Ide.nNF) + kCRLF + msg;
    return ok;
}

bool NotaFiscal::LerXML(const QString& AXML)
{
    m_geradoParaAssinar.reset();
    // The reader cuts fields out of the text and decodes each value itself: decoding the whole text
    // first would decode values twice and make escaped markup in a supplier's text into elements.
    QString texto = AXML;
    // Only the reader's copy loses the namespace. The text stored below keeps it, because the
    // signature was computed with it.
    texto.remove(kNamespaceNFe);
    // Read into a copy, so that a text the reader refuses leaves this note as it was.
    TNFe lido;
    lido.Assign(*m_nfe);
    TNFeR leitor(lido);
    leitor.Leitor.Arquivo = texto;
    leitor.LerXml();
    m_nfe->Assign(lido);
    SetXMLOriginal(AXML);
    return true;
}

// Fills destino from the tree the signer still holds, which saves parsing the same text again.
// False means nothing was changed in destino and the caller should read the text with LerXML
// instead.
bool NotaFiscal::LerAssinadaEm(NotaFiscal& destino) const
{
    QString assinado;
    _xmlDoc* arvore = VOZaNFe().SSL().ArvoreAssinada(assinado);
    if (!arvore)
        return false;
    // The reader is given the element's text with its namespace: that is the text of that tree.
    // Read so, the NFe's groups give what they give without the namespace (the reader never takes
    // the NFe element itself as a field, the only place where its declaration could count).
    const QString nfe = RemoverDeclaracaoXml(assinado).trimmed();
    // The tree may belong to another note signed since. It is accepted only if this note's text
    // has a single NFe and contains the signed text exactly.
    if (!nfe.startsWith(QLatin1String("<NFe")) || m_xmlOriginal.count(QLatin1String("</NFe>")) != 1
        || !m_xmlOriginal.contains(nfe))
        return false;
    TNFe lido;
    lido.Assign(*destino.m_nfe);
    TNFeR leitor(lido);
    leitor.Leitor.Arquivo = nfe;
    leitor.Arvore = arvore;
    // The text rules are LerXML's on the text without the namespace: a reading the tree did not
    // take, or a failure, is left to it.
    try {
        leitor.LerXml();
    } catch (...) {
        return false;
    }
    // A reader that fell back on the text has read it with the namespace still in place, so that
    // result is thrown away.
    if (!leitor.LidoNaArvore())
        return false;
    destino.m_geradoParaAssinar.reset();
    destino.m_nfe->Assign(lido);
    destino.SetXMLOriginal(m_xmlOriginal);
    return true;
}

bool NotaFiscal::LerXML(const QByteArray& AXML) { return LerXML(TNotasFiscais::TextoDosBytes(AXML)); }

// Returns an empty name when the note has no ID and the log handled the error. The digits of the
// ID are the access key, so "NFe" followed by 44 digits gives those digits and "-nfe.xml".
QString NotaFiscal::NomeArquivoPadrao() const
{
    const QString id = NumID();
    if (id.isEmpty())
        Falhar(QStringLiteral("ID Inválido. Impossível Salvar XML"));
    return id.isEmpty() ? QString() : id + QStringLiteral("-nfe.xml");
}

// EmissaoPathNFe chooses between the note's issue date and today. With folders by month, a note
// issued on 31 January and saved on 1 February goes to January when it is on and to February when
// it is off.
QString NotaFiscal::PastaArquivoPadrao()
{
    TArquivosConfNFe& arquivos = m_colecao.Configuracoes().Arquivos();
    const QDateTime data = arquivos.EmissaoPathNFe ? m_nfe->Ide.dEmi : QDateTime::currentDateTime();
    return ComBarra(arquivos.GetPathNFe(data, m_nfe->Emit.CNPJCPF, m_nfe->Emit.IE, m_nfe->Ide.modelo));
}

// A name containing a slash is taken as a complete path and PathArquivo is ignored. Otherwise an
// empty name becomes the default one and an empty folder the configured one: "" with "out" gives
// "out/", the key and "-nfe.xml".
QString NotaFiscal::CalcularNomeArquivoCompleto(QString NomeArquivo, QString PathArquivo)
{
    if (NomeArquivo.trimmed().isEmpty())
        NomeArquivo = NomeArquivoPadrao();
    if (NomeArquivo.contains(QLatin1Char('/')))
        return NomeArquivo;
    PathArquivo = PathArquivo.isEmpty() ? PastaArquivoPadrao() : ComBarra(PathArquivo);
    return PathArquivo + NomeArquivo;
}

// Rebuilds the access key from the fields and compares it part by part. The widths are 2, 2, 2,
// 14, 2, 3, 9, 1 and 8, so 43 of the 44 digits are compared; the last is the check digit, which
// does not come from a field.
bool NotaFiscal::ChaveConfereComCampos() const
{
    const QString chave = NumID();
    const TIde& ide = m_nfe->Ide;
    QString cnpj = SoDigitos(m_nfe->Emit.CNPJCPF);
    // An individual's CPF has 11 digits and gets three zeros in front to fill the 14 places the
    // key reserves.
    if (cnpj.size() < 14)
        cnpj = QString(14 - cnpj.size(), QLatin1Char('0')) + cnpj;
    // Codes below zero stand for a code that is really zero (the key then holds eight zeros).
    const QString partes[] = {
        IntToStrComZeros(ide.cUF, 2),
        IntToStrComZeros(ide.dEmi.date().year() % 100, 2),
        IntToStrComZeros(ide.dEmi.date().month(), 2),
        cnpj,
        IntToStrComZeros(ide.modelo, 2),
        IntToStrComZeros(ide.serie, 3),
        IntToStrComZeros(ide.nNF, 9),
        TipoEmissaoToStr(ide.tpEmis),
        IntToStrComZeros(ide.cNF < 0 ? 0 : ide.cNF, 8),
    };
    qsizetype posicao = 0;
    for (const QString& parte : partes) {
        // A key that is too short fails here as well, since mid then returns fewer characters than
        // the part has.
        if (chave.mid(posicao, parte.size()) != parte)
            return false;
        posicao += parte.size();
    }
    return true;
}

// Generates only when the note has no text yet. A model changed after its generation is saved with
// the old text until GerarXML runs again.
bool NotaFiscal::GravarXML(const QString& NomeArquivo, const QString& PathArquivo)
{
    if (m_xmlOriginal.isEmpty())
        GerarXML();
    m_nomeArq = CalcularNomeArquivoCompleto(NomeArquivo, PathArquivo);
    return VOZaNFe().Gravar(m_nomeArq, m_xmlOriginal);
}

bool NotaFiscal::GravarTXT(const QString& NomeArquivo, const QString& PathArquivo)
{
    // Generated before the name is made: a note never generated has no key to name its file by.
    const QString txt = GerarTXT();
    m_nomeArq = CalcularNomeArquivoCompleto(NomeArquivo, PathArquivo);
    const QFileInfo info(m_nomeArq);
    // Only the last extension is replaced, so a note named with its key and "-nfe.xml" gives
    // "-nfe.txt" beside it. The note itself goes on remembering the XML name.
    const QString arquivo = ComBarra(info.path()) + info.completeBaseName() + QStringLiteral(".txt");
    QSaveFile f(arquivo);
    const QByteArray bytes = txt.toUtf8();
    // QSaveFile writes to a temporary file and replaces the target only at commit, so an
    // interrupted write leaves the earlier file whole.
    if (!QDir().mkpath(info.path()) || !f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        Falhar(QStringLiteral("Erro ao salvar.") + kCRLF + arquivo + QStringLiteral(": ") + f.errorString());
        return false;
    }
    return true;
}

bool NotaFiscal::GravarStream(QIODevice& AStream)
{
    if (m_xmlOriginal.isEmpty())
        GerarXML();
    // Old contents are removed first, because a shorter text written over a longer one would leave
    // the old end behind it.
    if (auto* buffer = qobject_cast<QBuffer*>(&AStream))
        buffer->buffer().clear();
    else if (auto* arquivo = qobject_cast<QFileDevice*>(&AStream))
        arquivo->resize(0);
    // Emptying the data does not move the device's position, so it goes back to the start
    // explicitly.
    AStream.seek(0);
    const QByteArray bytes = m_xmlOriginal.toUtf8();
    return AStream.write(bytes) == bytes.size();
}

void NotaFiscal::EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem, bool EnviaPDF,
                             const QStringList& sCC, const QStringList& Anexos, const QStringList& sReplyTo)
{
    TVOZaNFe& voza = VOZaNFe();
    if (!voza.MAIL) {
        Falhar(QStringLiteral("Componente VOZaMail não associado"));
        return;
    }
    QStringList anexos = Anexos;
    // The XML is attached from memory, so the note needs no file on disk. The buffer must live
    // until EnviarEmail returns, as only a pointer to its bytes is passed.
    QBuffer xml;
    xml.open(QIODevice::ReadWrite);
    GravarStream(xml);
    // The printout writes the PDF and the attachment is found by rebuilding its name, so both must
    // follow the same folder and key rule. Without a linked printout the message goes out with the
    // XML alone.
    if (EnviaPDF && voza.DANFE()) {
        voza.DANFE()->ImprimirDANFEPDF(m_nfe.get());
        anexos << ComBarra(voza.DANFE()->PathPDF()) + NumID() + QStringLiteral("-nfe.pdf");
    }
    voza.EnviarEmail(sPara, sAssunto, sMensagem, sCC, anexos, &xml.buffer(), NumID() + QStringLiteral("-nfe.xml"), sReplyTo);
}

void NotaFiscal::Imprimir()
{
    TVOZaNFe& voza = VOZaNFe();
    if (!voza.DANFE()) {
        Falhar(QStringLiteral("Componente DA") + ModeloDFToPrefixo(m_colecao.Configuracoes().Geral().ModeloDF())
               + QStringLiteral(" não associado."));
        return;
    }
    voza.DANFE()->ImprimirDANFE(m_nfe.get());
}

void NotaFiscal::ImprimirPDF()
{
    TVOZaNFe& voza = VOZaNFe();
    if (!voza.DANFE()) {
        Falhar(QStringLiteral("Componente DA") + ModeloDFToPrefixo(m_colecao.Configuracoes().Geral().ModeloDF())
               + QStringLiteral(" não associado."));
        return;
    }
    voza.DANFE()->ImprimirDANFEPDF(m_nfe.get());
}

// The key comparison is made here and its result passed in, since the rules receive only the model
// and the settings. The message is stored on each call, so it replaces that of an earlier check.
bool NotaFiscal::ValidarRegrasdeNegocios()
{
    const TConfiguracoesNFe& c = m_colecao.Configuracoes();
    TvovRegrasNegociosNFe regras(*m_nfe, c.WebServices().UFCodigo(), c.WebServices().Ambiente(), c.Geral().FormaEmissao(),
                                 plat::Agora(), ChaveConfereComCampos());
    const QStringList erros = regras.Validar();
    m_erroRegrasdeNegocios = TvovRegrasNegociosNFe::Texto(m_nfe->Ide.nNF, erros);
    return erros.isEmpty();
}

bool NotaFiscal::LerArqIni(const QString& AIniString)
{
    const TConfiguracoesNFe& conf = m_colecao.Configuracoes();
    // The version, emission form and environment of the configuration are handed to the reader as
    // defaults.
    TNFeIniPadroes padroes;
    padroes.Versao = VersaoDFToStr(conf.Geral().VersaoDF());
    padroes.tpEmis = QString::number(conf.Geral().FormaEmissaoCodigo());
    padroes.tpAmb = conf.WebServices().Ambiente();
    // Read into a copy taken over only once the whole text was read: a half-read note in the list
    // could be signed and sent.
    TNFe copia;
    try {
        TMemIniFile ini;
        CarregarIniDeArquivoOuTexto(AIniString, ini);
        copia.Assign(*m_nfe);
        TNFeIni::LerIni(ini, copia, padroes);
    } catch (const plat::Erro& e) {
        // The error is logged and then raised in any case. Even if the log handled it, the caller
        // must learn that the note was not filled, so that LoadFromIni can remove it.
        bool tratado = false;
        VOZaNFe().FazerLog(QStringLiteral("ERRO: ") + e.mensagem(), tratado);
        throw;
    }
    m_nfe->Assign(copia);
    // The texts are made again at once, because those the note held belong to the model before the
    // reading.
    GerarXML();
    return true;
}

QString NotaFiscal::GerarNFeIni()
{
    // An INI is refused for a note whose access key does not validate, for instance one never
    // generated. If the log handled the error, the result is empty.
    if (!ValidarChaveAcesso(SoDigitos(m_nfe->infNFe.ID))) {
        const bool nfce = m_colecao.Configuracoes().Geral().ModeloDF() == moNFCe;
        Falhar((nfce ? QStringLiteral("NFCe") : QStringLiteral("NFe")) + QStringLiteral(" Inconsistente para gerar INI. Chave Inválida."));
        return QString();
    }
    return TNFeIni::GerarIni(*m_nfe);
}

void NotaFiscal::Assign(const NotaFiscal& Source)
{
    if (&Source == this)
        return;
    // The contents are copied into the existing model, so this note's writer stays bound to it and
    // the note stays in its own list.
    m_nfe->Assign(*Source.m_nfe);
    m_xmlOriginal = Source.m_xmlOriginal;
    m_xmlAssinado = Source.m_xmlAssinado;
    m_alertas = Source.m_alertas;
    m_erroValidacao = Source.m_erroValidacao;
    m_erroValidacaoCompleto = Source.m_erroValidacaoCompleto;
    m_erroRegrasdeNegocios = Source.m_erroRegrasdeNegocios;
    m_nomeArq = Source.m_nomeArq;
}

TNotasFiscais::TNotasFiscais(TVOZaNFe& AOwner) : m_voza(AOwner) {}

TNotasFiscais::~TNotasFiscais() = default;

TConfiguracoesNFe& TNotasFiscais::Configuracoes() const { return m_voza.Configuracoes(); }

NotaFiscal* TNotasFiscais::Add() { return Insert(Count()); }

// Index may equal Count(), which appends. The list keeps ownership and the pointer returned stays
// valid while others are inserted or removed, because the vector moves only the owning pointers.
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
    // Called only for its range check, which raises EListError before erase could be given an
    // invalid position.
    Items(Index);
    m_notas.erase(m_notas.begin() + static_cast<std::ptrdiff_t>(Index));
}

void TNotasFiscais::SetItem(qsizetype Index, const NotaFiscal& Value) { Items(Index)->Assign(Value); }

void TNotasFiscais::GerarNFe()
{
    for (const auto& nota : m_notas)
        nota->GerarXML();
}

void TNotasFiscais::Assinar()
{
    for (const auto& nota : m_notas)
        nota->Assinar();
}

// Stops at the first refused note, because Validar raises. If the log handles the error, the
// remaining notes are checked too.
void TNotasFiscais::Validar()
{
    for (const auto& nota : m_notas)
        nota->Validar();
}

// An empty list counts as a failure with its own message, unlike ValidarRegrasdeNegocios, which
// returns true for it. All notes are checked and their messages collected.
bool TNotasFiscais::VerificarAssinatura(QString& Erros)
{
    Erros.clear();
    if (m_notas.empty()) {
        Erros = QStringLiteral("Nenhuma ") + ModeloDFToPrefixo(Configuracoes().Geral().ModeloDF()) + QStringLiteral(" carregada");
        return false;
    }
    bool ok = true;
    for (const auto& nota : m_notas)
        if (!nota->VerificarAssinatura()) {
            Erros += nota->ErroValidacao() + kCRLF;
            ok = false;
        }
    return ok;
}

bool TNotasFiscais::ValidarRegrasdeNegocios(QString& Erros)
{
    Erros.clear();
    bool ok = true;
    for (const auto& nota : m_notas)
        if (!nota->ValidarRegrasdeNegocios()) {
            Erros += nota->ErroRegrasdeNegocios() + kCRLF;
            ok = false;
        }
    return ok;
}

TVOZaNFeDANFEBase& TNotasFiscais::DANFE() const { return m_voza.DANFEAssociado(); }

void TNotasFiscais::Imprimir() { DANFE().ImprimirDANFE(nullptr); }
void TNotasFiscais::ImprimirCancelado() { DANFE().ImprimirDANFECancelado(nullptr); }
void TNotasFiscais::ImprimirResumido() { DANFE().ImprimirDANFEResumido(nullptr); }
void TNotasFiscais::ImprimirPDF() { DANFE().ImprimirDANFEPDF(nullptr); }
void TNotasFiscais::ImprimirResumidoPDF() { DANFE().ImprimirDANFEResumidoPDF(nullptr); }

bool TNotasFiscais::LoadFromString(const QString& AXMLString, bool AGerarNFe, qsizetype ALimite)
{
    QString texto = AXMLString;
    qsizetype de = 0;
    // Only the first 50 characters are searched for the encoding, so the same word further into a
    // note is not taken for a declaration. The UTF-8 one can be dropped because SetXMLOriginal
    // puts it on each note again.
    const QString inicio = texto.left(50).toLower();
    const qsizetype encoding = inicio.indexOf(QLatin1String("encoding"));
    if (encoding >= 0 && inicio.indexOf(QLatin1String("utf-8"), encoding) > encoding) {
        const qsizetype a = texto.indexOf(QLatin1String("<?"));
        const qsizetype f = a < 0 ? -1 : texto.indexOf(QLatin1String("?>"), a);
        // A declaration that opens the text is stepped over, not cut out of a copy of the text.
        if (f >= 0 && a == 0)
            de = f + 2;
        else if (f >= 0)
            texto.remove(a, f + 2 - a);
    }
    // A document runs from where the last one ended (blanks skipped) to the first end of a processed
    // note after it, else of a portal's one, else of a plain NF-e. The text is walked once: each end
    // tag is looked for from where the last look found it, a tag found beyond the current document
    // is kept for the next ones, and a tag that is not in the rest is never looked for again.
    struct Fim {
        QStringView tag;
        qsizetype em = -2;  // -2 not looked for yet, -1 not in the rest
    };
    Fim processada{u"</nfeProc>"}, portal{u"</procNFe>"}, nfe{u"</NFe>"};
    const auto proximo = [&texto](Fim& f, qsizetype desde) {
        // The initial -2 lies below any position, so the first call searches. A position at or
        // after desde is still ahead and is returned without a new search.
        if (f.em != -1 && f.em < desde)
            f.em = texto.indexOf(f.tag, desde);
        return f.em;
    };
    // With "<NFe></NFe> <NFe></NFe>" the first end tag is at 5, so the note is characters 0 to 10
    // and ate is 11. The blank is skipped, de becomes 12, and the next tag at 17 ends the second
    // note at 23. A negative ALimite sets no limit.
    for (qsizetype lidas = 0; (ALimite < 0 || lidas < ALimite) && proximo(nfe, de) >= 0; ++lidas) {
        const Fim* fim = &processada;
        for (Fim* f : {&processada, &portal, &nfe}) {
            fim = f;
            if (proximo(*f, de) >= 0)
                break;
        }
        // The loop condition guarantees a plain NFe end tag ahead, so the search above always
        // stops on a tag that was found.
        const qsizetype ate = fim->em + fim->tag.size();
        const QString nota = texto.mid(de, ate - de);
        de = ate;
        while (de < texto.size() && texto.at(de).isSpace())
            ++de;
        NotaFiscal* n = Add();
        try {
            n->LerXML(nota);
            if (AGerarNFe)
                n->GerarXML();
        } catch (...) {
            // A document the reader refused leaves no empty note behind.
            m_notas.pop_back();
            throw;
        }
    }
    return !m_notas.empty();
}

QString TNotasFiscais::TextoDosBytes(const QByteArray& AXML) { return TextoDoDocumentoXML(AXML); }

bool TNotasFiscais::LoadFromBytes(const QByteArray& AXML, bool AGerarNFe)
{
    return LoadFromString(TextoDosBytes(AXML), AGerarNFe);
}

bool TNotasFiscais::LoadFromFile(const QString& CaminhoArquivo, bool AGerarNFe)
{
    const std::optional<QByteArray> bytes = plat::LerArquivoAte(CaminhoArquivo, TLeitor::kTamanhoMaximoArquivo);
    if (!bytes)
        throw ZIZOrUDiZavirevir(QStringLiteral("Arquivo: ") + CaminhoArquivo + QStringLiteral(" não encontrado."));
    // The count taken before loading separates the new notes from those already there, so only the
    // new ones receive this file's name.
    const qsizetype antes = Count();
    const bool ok = LoadFromBytes(*bytes, AGerarNFe);
    if (ok)
        for (qsizetype i = antes; i < Count(); ++i)
            m_notas[std::size_t(i)]->SetNomeArq(CaminhoArquivo);
    return ok;
}

bool TNotasFiscais::LoadFromStream(QIODevice& AStream, bool AGerarNFe)
{
    // Reads from the beginning wherever the caller left the position.
    AStream.seek(0);
    return LoadFromBytes(AStream.readAll(), AGerarNFe);
}

bool TNotasFiscais::LoadFromIni(const QString& AIniString)
{
    // The note enters the list before it is read because it needs the list for its settings; a
    // failure takes it out again.
    NotaFiscal* n = Add();
    try {
        n->LerArqIni(AIniString);
    } catch (...) {
        m_notas.pop_back();
        throw;
    }
    return !m_notas.empty();
}

// Covers the first note only, and gives an empty text for an empty list.
QString TNotasFiscais::GerarIni() { return m_notas.empty() ? QString() : m_notas.front()->GerarNFeIni(); }

bool TNotasFiscais::GravarXML(const QString& APathNomeArquivo)
{
    QString nome;
    QString pasta;
    if (!APathNomeArquivo.isEmpty()) {
        const QFileInfo info(APathNomeArquivo);
        // "out/" gives an empty name and the folder "out/", so each note is named by its key
        // there. "out/a.xml" gives "a.xml" and "out/", and "a.xml" alone leaves the folder empty,
        // so the configured one is used.
        nome = APathNomeArquivo.endsWith(QLatin1Char('/')) ? QString() : info.fileName();
        pasta = APathNomeArquivo.contains(QLatin1Char('/')) ? APathNomeArquivo.left(APathNomeArquivo.lastIndexOf(QLatin1Char('/')) + 1)
                                                          : QString();
    }
    bool ok = true;
    for (const auto& nota : m_notas) {
        if (!ok)
            break;
        // The first note that cannot be written ends the loop, and the files already written
        // remain.
        ok = nota->GravarXML(nome, pasta);
    }
    return ok;
}

bool TNotasFiscais::GravarTXT(const QString& APathNomeArquivo)
{
    QStringList linhas;
    for (const auto& nota : m_notas)
        linhas << nota->GerarTXT().split(QRegularExpression(QStringLiteral("\\r?\\n")));
    // Blank lines are dropped before the emptiness test, so notes that produced no text create no
    // file.
    linhas.removeAll(QString());
    if (linhas.isEmpty())
        return false;
    // The first line gives the number of notes, for example "NOTA FISCAL|2" for a list of two.
    linhas.prepend(QStringLiteral("NOTA FISCAL|") + QString::number(Count()));
    const QString arquivo = APathNomeArquivo.isEmpty() ? Configuracoes().Arquivos().PathSalvar() + QStringLiteral("NFe.TXT")
                                                       : APathNomeArquivo;
    QDir().mkpath(QFileInfo(arquivo).path());
    QSaveFile f(arquivo);
    const QByteArray bytes = (linhas.join(kCRLF) + kCRLF).toUtf8();
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw ZIZOrUDiZavirevir(QStringLiteral("Erro ao salvar.") + kCRLF + arquivo + QStringLiteral(": ") + f.errorString());
    return true;
}
