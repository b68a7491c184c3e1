/*
 * Turns a TNFe model into the XML text of an NF-e or NFC-e, group by group, through the shared
 * Gerador, which collects both the text and the alerts. GerarXml drives it: it resets Gerador, has
 * GerarChave derive the access key, then writes the groups in document order, followed by the
 * supplement, the signature and, when a protocol number is present, the protocol. The layout
 * version decides which fields and groups appear. Doubtful content does not stop the writing; it
 * adds an alert, and GerarXml returns true only when there are none. Generating also changes the
 * model: the ID, cNF, cDV and the signature's URI are written back.
 */
#include "vovNFeW.h"
#include "vovLayoutTXT.h"

#include <VOZaDFeUtil.h>
#include <vovAuxiliar.h>

namespace {

const QString kNamespaceNFe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
const QString kConteudoInvalido = QStringLiteral("Conteúdo inválido");
const QString kNenhumValor = QStringLiteral("Nenhum valor informado");
// Takes the place of the recipient's own name in GerarDestinatario whenever the note's environment
// is homologation.
const QString kHomologacao = QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
const QString kIsento = QStringLiteral("ISENTO");
// Country code put in the issuer's cPais whatever the model holds, and the one that
// AjustarMunicipioExterior compares against to tell a foreign address.
constexpr int kBrasil = 1058;
// Municipality code of an address abroad; it goes together with the name "EXTERIOR" and the UF
// "EX".
constexpr int kMunicipioExterior = 9999999;


// Blanks around the word and its case do not matter: " Isento " counts as exempt and is then
// written as plain "ISENTO".
bool EhIsento(const QString& ie) { return ie.trimmed().toUpper() == kIsento; }

// "ISENTO" as it is, any other registration as its digits.
QString InscricaoParaXml(const QString& ie) { return EhIsento(ie) ? kIsento : SoDigitos(ie); }

// The models' zero date: null, or the Delphi epoch some readers leave.
bool DataInformada(const QDateTime& d) { return d.isValid() && d.date() > QDate(1899, 12, 30); }

// Joins the value as it comes, without escaping: callers must pass free text through EscaparXML
// first, as GerarProtocolo does. Codes, numbers and dates can go in directly.
QString Elemento(const QString& tag, const QString& valor)
{
    return QLatin1Char('<') + tag + QLatin1Char('>') + valor + QStringLiteral("</") + tag + QLatin1Char('>');
}

}  // namespace

TNFeW::TNFeW(TNFe& AOwner) : m_nfe(AOwner)
{
    // The root, infNFe and the observation groups open with attributes: they stay out of the path
    // the alert lines show.
    Gerador.IgnorarTagNivel = QStringLiteral("|?xml version|NFe xmlns|infNFe versao|obsCont|obsFisco|");
}

// Reduces the ID to its digits, so "NFe" plus the 44-digit key gives the key followed by
// "-nfe.xml". The name is meaningful only once the ID is filled, which GerarXml does through
// GerarChave.
QString TNFeW::ObterNomeArquivo() const { return SoDigitos(m_nfe.infNFe.ID) + QStringLiteral("-nfe.xml"); }

QString TNFeW::DataHoraComFuso(const QDateTime& dataHora) const
{
    // The offset is that of the issuer's state (ide.cUF) at the given date, not one carried by the
    // QDateTime. "2024-01-15T10:30:00" is 19 characters and "-03:00" adds 6, which gives the 25
    // that the date-time fields ask for.
    return DataHoraToXML(dataHora) + ObterFusoHorarioUF(CodigoUFToUF(m_nfe.Ide.cUF), dataHora);
}

void TNFeW::wCampoEscapado(const QString& ID, const QString& TAG, int min, int max, int ocorrencias,
                           const QString& valor, const QString& Descricao)
{
    // Written escaped, but judged on the text itself: an "&" must not count five characters.
    const qsizetype antes = Gerador.ListaDeAlertas.size();
    // First pass: this one puts the element in the text. Its alerts are thrown away below because
    // they measure the escaped form: an address of 85 characters with one "&" grows to 89 and
    // would seem to exceed a maximum of 85.
    Gerador.wCampo(tcStr, ID, TAG, min, max, ocorrencias, EscaparXML(valor), Descricao, false);
    // Cuts the list back to its former size, so alerts raised by earlier fields survive.
    while (Gerador.ListaDeAlertas.size() > antes)
        Gerador.ListaDeAlertas.removeLast();
    // Second pass: the raw value goes through the same limits with the validate-only option on, so
    // its alerts are kept and the element is not written twice. The option belongs to the shared
    // Gerador and must go back to the caller's setting, or the fields that follow would be judged
    // but not written.
    const bool somenteValidar = Gerador.Opcoes.SomenteValidar;
    Gerador.Opcoes.SomenteValidar = true;
    Gerador.wCampo(tcStr, ID, TAG, min, max, ocorrencias, valor, Descricao, false);
    Gerador.Opcoes.SomenteValidar = somenteValidar;
}

void TNFeW::wTaxa(const QString& ID, const QString& TAG, int ocorrencias, const plat::Decimal& valor, const QString& Descricao)
{
    // Rates carry four decimals from layout 3.10 on and two before it, and the maximum size grows
    // by the same two places, from 5 to 7. The flag is set at the start of GerarXml, so this must
    // not be called ahead of it.
    if (m_usarTcDe4)
        wValor(tcDe4, ID, TAG, 1, 7, ocorrencias, valor, Descricao);
    else
        wValor(tcDe2, ID, TAG, 1, 5, ocorrencias, valor, Descricao);
}

void TNFeW::wValor(TvovTipoCampo Tipo, const QString& ID, const QString& TAG, int min, int max, int ocorrencias,
                   const plat::Decimal& valor, const QString& Descricao)
{
    Gerador.wCampo(Tipo, ID, TAG, min, max, ocorrencias, valor, Descricao);
}

void TNFeW::AlertaOcorrencias(const QString& ID, const QString& TAG, const QString& Descricao, int maximo)
{
    // Called after the loop that writes the group, so the surplus occurrences are in the XML all
    // the same; the alert names the limit and appears once, however many there are above it.
    Gerador.wAlerta(ID, TAG, Descricao,
                    QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo ") + QString::number(maximo));
}

bool TNFeW::GerarXml()
{
    // The alerts and the level path belong to Gerador and outlive a call. Without this reset, a
    // second generation would report the first one's alerts and return false because of them.
    Gerador.ListaDeAlertas.clear();
    Gerador.TagNivel.clear();
    Gerador.Opcoes.NivelIdentacao = 0;
    m_usarTcDe4 = VersaoDF() >= 3.10;
    const QString versaoStr = m_nfe.infNFe.VersaoStr();
    // The version is cut out of the ready-made attribute text: the prefix up to and including the
    // opening quote has 8 characters, so four characters are taken from there, for example "4.00".
    // When the attribute is not found the version stays empty. The TXT layout is chosen by this
    // text, while the groups test the numeric VersaoDF.
    const qsizetype aspa = versaoStr.indexOf(QLatin1String("versao=\""));
    m_versao = aspa < 0 ? QString() : versaoStr.mid(aspa + 8, 4);

    // Must come before any group is written: the Id attribute of infNFe, the cNF field and the cDV
    // field all take their values from the key made here.
    GerarChave();

    // The TXT form is filled in the same pass, from the layout of the note's version.
    Gerador.LayoutArquivoTXT.clear();
    // The layout is one text with a record per line; blank lines are dropped so that each entry of
    // the list is a real record. With the option off the list stays empty.
    if (Opcoes.GerarTXTSimultaneamente)
        Gerador.LayoutArquivoTXT = MontarLayoutTXT(m_versao).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    Gerador.ArquivoFormatoXML.clear();
    // About 2 500 characters for the note and 500 for each item: the text grows without copies.
    Gerador.ArquivoFormatoXML.reserve(3072 + 640 * m_nfe.Det.Count());
    Gerador.ArquivoFormatoTXT.clear();

    // A protocol number that is not blank makes this an authorised document: nfeProc is opened
    // around NFe here and closed after the protocol at the end. Both places must use the same
    // flag, or the wrapper would be left unbalanced.
    const bool comProtocolo = !m_nfe.procNFe.nProt.trimmed().isEmpty();
    if (comProtocolo)
        Gerador.wGrupo(QStringLiteral("nfeProc ") + versaoStr + QStringLiteral(" xmlns=\"") + kNamespaceNFe + QLatin1Char('"'));
    Gerador.wGrupo(QStringLiteral("NFe xmlns=\"") + kNamespaceNFe + QLatin1Char('"'));
    Gerador.wGrupo(QStringLiteral("infNFe ") + versaoStr + QStringLiteral(" Id=\"") + EscaparXML(m_nfe.infNFe.ID) + QLatin1Char('"'));
    GerarGruposNFe();
    Gerador.wGrupo(QStringLiteral("/infNFe"));
    // The supplement and the signature are siblings of infNFe inside NFe, so they come after its
    // closing tag and before that of NFe. The signature refers to infNFe by its Id and must not
    // lie within the element it covers.
    GerarSuplementar();
    GerarAssinatura();
    Gerador.wGrupo(QStringLiteral("/NFe"));
    if (comProtocolo) {
        // The protocol stands beside NFe, within nfeProc, and is therefore written only after NFe
        // is closed.
        GerarProtocolo();
        Gerador.wGrupo(QStringLiteral("/nfeProc"));
    }
    Gerador.gtAjustarRegistros(m_nfe.infNFe.ID);
    // The XML is complete in Gerador even when this is false, so a caller can show the alerts and
    // still look at the text.
    return Gerador.ListaDeAlertas.isEmpty();
}

void TNFeW::GerarSuplementoEAssinatura()
{
    // As GerarXml stands there: no group open on the level path (NFe and infNFe are not on it), the
    // TXT layout only with the simultaneous TXT.
    Gerador.ListaDeAlertas.clear();
    // Only the two trailing parts are produced, and they replace whatever text Gerador held; a
    // caller that still needs the earlier XML must have taken it out first. No key is made here:
    // the signature's URI comes from infNFe.ID as it stands, so the note must have been generated
    // or read before. The text can end up empty, when there is no QR code and the signature option
    // rules the signature out.
    Gerador.TagNivel.clear();
    Gerador.Opcoes.NivelIdentacao = 0;
    Gerador.LayoutArquivoTXT.clear();
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ArquivoFormatoTXT.clear();
    GerarSuplementar();
    GerarAssinatura();
}

void TNFeW::GerarChave()
{
    TIde& ide = m_nfe.Ide;
    // In a note issued by the tax office the office's CNPJ goes into the key in place of the
    // issuer's. The same field decides whether GerarFiscoEmitente writes the avulsa group, so the
    // key and the document agree.
    const QString emitente = m_nfe.Avulsa.CNPJ.trimmed().isEmpty() ? m_nfe.Emit.CNPJCPF : m_nfe.Avulsa.CNPJ;
    int codigo = ide.cNF;
    // 0 and -1 both ask for a drawn code. -2 does not: it is the mark left below for a code whose
    // value is zero, and it goes on to the key unchanged.
    if (codigo == 0 || codigo == -1)
        codigo = SortearCodigoNumerico(ide.nNF);
    m_chaveNFe = GerarChaveAcesso(ide.cUF, emitente, ide.serie, ide.modelo, codigo,
                                  TipoEmissaoToStr(ide.tpEmis).toInt(), ide.nNF, ide.dEmi);
    // The results go back into the model, where the Id attribute, the file name, the signature's
    // URI and the cDV field pick them up. The check digit is the last digit of the key.
    m_nfe.infNFe.ID = QStringLiteral("NFe") + m_chaveNFe;
    ide.cDV = m_chaveNFe.right(1).toInt();
    // A code that really is zero stays marked as such: 0 would draw a new code, and a new key, on
    // the next generation.
    const int codigoChave = m_chaveNFe.mid(35, 8).toInt();
    // The code starts at position 35 because the key puts 2 digits of state, 4 of year and month,
    // 14 of CNPJ, 2 of model, 3 of series, 9 of number and 1 of emission type ahead of it. Storing
    // it keeps a drawn code, so generating the note again does not draw another one.
    ide.cNF = codigoChave == 0 ? -2 : codigoChave;
}

void TNFeW::GerarGruposNFe()
{
    // The order of these calls is the order of the elements inside infNFe, which the schema fixes
    // as a sequence; moving a call yields a document that the schema rejects.
    GerarIdentificacao();
    GerarEmitente();
    GerarFiscoEmitente();
    const TDest& dest = m_nfe.Dest;
    // The recipient can be left out of an NFC-e only, and only when nothing identifies one: no
    // digits in CNPJCPF, no foreign document and a UF other than "EX". An NFC-e that has just a
    // name for the customer therefore goes out without dest, while an NF-e gets the group even if
    // it is empty, so that the missing data raises alerts.
    const bool semDestinatario = EhNFCe() && SoDigitos(dest.CNPJCPF).isEmpty() && dest.idEstrangeiro.trimmed().isEmpty()
                                 && dest.EnderDest.UF.trimmed().toUpper() != QLatin1String("EX");
    if (!semDestinatario)
        GerarDestinatario();
    GerarLocalRetirada();
    GerarLocalEntrega();
    GerarAutorizadosXML();
    GerarItens();
    GerarTotais();
    GerarTransporte();
    GerarCobranca();
    const double versao = VersaoDF();
    // From 4.00 on every note has the payment group; in the 3.x layouts only the NFC-e has it. An
    // NF-e of 3.10 tells its form of payment through indPag in ide instead, a field that ends with
    // 4.00.
    if (versao >= 4.00 || (versao >= 3.00 && EhNFCe()))
        GerarPagamento();
    GerarInformacoesAdicionais();
    GerarExportacao();
    GerarCompra();
    GerarCana();
    if (versao >= 4.00)
        GerarResponsavelTecnico();
}

void TNFeW::GerarSuplementar()
{
    const TinfNFeSupl& supl = m_nfe.infNFeSupl;
    // The QR code decides for the whole group: without it urlChave is not written either, even if
    // it is filled.
    if (supl.qrCode.trimmed().isEmpty())
        return;
    const QString descricao = QStringLiteral("Texto com o QR-Code impresso no DANFE NFC-e.");
    Gerador.wGrupo(QStringLiteral("infNFeSupl"), QStringLiteral("ZX01"));
    // The text stays raw inside its CDATA section; a "]]>" would end the section early, so the
    // section is split there (the text read back is the same) and the value reported.
    QString qrCode = supl.qrCode;
    // Must be tested before the replacement, because the split text itself contains "]]>" and
    // would raise the alert every time. A value "a]]>b" is written as two adjoining sections,
    // holding "a]]" and ">b", which a parser joins back into the original.
    const bool terminaCData = qrCode.contains(QLatin1String("]]>"));
    qrCode.replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>"));
    Gerador.wCampo(tcStr, QStringLiteral("ZX02"), QStringLiteral("qrCode"), 100, 600, 1,
                   QStringLiteral("<![CDATA[") + qrCode + QStringLiteral("]]>"), descricao, false);
    if (terminaCData)
        Gerador.wAlerta(QStringLiteral("ZX02"), QStringLiteral("qrCode"), descricao, kConteudoInvalido);
    // This address stands outside any CDATA section, so unlike the QR code it has to be escaped.
    if (VersaoDF() >= 4.00)
        wCampoEscapado(QStringLiteral("ZX03"), QStringLiteral("urlChave"), 21, 85, 1, supl.urlChave,
                       QStringLiteral("URL de consulta por chave de acesso a ser impressa no DANFE NFC-e"));
    Gerador.wGrupo(QStringLiteral("/infNFeSupl"));
}

void TNFeW::GerarAssinatura()
{
    TSignature& assinatura = m_nfe.signature;
    const bool temDigest = !assinatura.DigestValue.isEmpty();
    const bool temValor = !assinatura.SignatureValue.isEmpty();
    const bool temCertificado = !assinatura.X509Certificate.isEmpty();
    bool gerar = false;
    // Signed means that the digest, the signature value and the certificate are all present;
    // unsigned means that all three are empty. A signature filled in part, say with the digest
    // alone, fits neither of the two conditional modes and is written only under taSempre.
    switch (Opcoes.GerarTagAssinatura) {
    case taSempre: gerar = true; break;
    case taNunca: gerar = false; break;
    case taSomenteSeAssinada: gerar = temDigest && temValor && temCertificado; break;
    case taSomenteParaNaoAssinada: gerar = !temDigest && !temValor && !temCertificado; break;
    }
    if (!gerar)
        return;
    // The URI must equal the Id attribute of infNFe with "#" before it, since that is how the
    // signature points at the signed element. It is rebuilt from the ID's digits on each
    // generation, replacing what the model held.
    assinatura.URI = QStringLiteral("#NFe") + SoDigitos(m_nfe.infNFe.ID);
    // The signature has a Gerador of its own. It needs this one's indentation settings before it
    // runs, or its lines would not match the surrounding text; the finished block is then appended
    // as it is.
    assinatura.Gerador.Opcoes.IdentarXML = Gerador.Opcoes.IdentarXML;
    assinatura.Gerador.Opcoes.NivelIdentacao = Gerador.Opcoes.NivelIdentacao;
    assinatura.GerarXML();
    Gerador.wTexto(assinatura.Gerador.ArquivoFormatoXML);
}

void TNFeW::GerarProtocolo()
{
    const TProcNFe& proc = m_nfe.procNFe;
    QString recebimento = DataHoraToXML(proc.dhRecbto);
    // Here the offset starts with layout 3.10; below it the receipt time is the bare 19-character
    // form. The fields of ide already carry the offset from 3.00 on.
    if (VersaoDF() >= 3.10)
        recebimento += ObterFusoHorarioUF(CodigoUFToUF(m_nfe.Ide.cUF), proc.dhRecbto);
    // The values come from the authority's answer: escaped, so a stray "&" or "<" cannot break the
    // document.
    QString texto = QStringLiteral("<protNFe ") + m_nfe.infNFe.VersaoStr() + QStringLiteral("><infProt>")
                    + Elemento(QStringLiteral("tpAmb"), TipoAmbienteToStr(proc.tpAmb))
                    + Elemento(QStringLiteral("verAplic"), EscaparXML(proc.verAplic))
                    + Elemento(QStringLiteral("chNFe"), EscaparXML(proc.chNFe))
                    + Elemento(QStringLiteral("dhRecbto"), recebimento)
                    + Elemento(QStringLiteral("nProt"), EscaparXML(proc.nProt))
                    + Elemento(QStringLiteral("digVal"), EscaparXML(proc.digVal))
                    + Elemento(QStringLiteral("cStat"), QString::number(proc.cStat))
                    + Elemento(QStringLiteral("xMotivo"), EscaparXML(proc.xMotivo));
    // The two message fields go out as a pair as soon as either is present: a text with code 0 is
    // written with a cMsg of 0 in front of it.
    if (proc.cMsg > 0 || !proc.xMsg.isEmpty())
        texto += Elemento(QStringLiteral("cMsg"), QString::number(proc.cMsg)) + Elemento(QStringLiteral("xMsg"), EscaparXML(proc.xMsg));
    texto += QStringLiteral("</infProt></protNFe>");
    // The protocol is assembled as text and appended directly, so its values pass none of wCampo's
    // size limits and raise no alerts.
    Gerador.wTexto(texto);
}

// ---- ide and the referenced documents ----------------------------------------------------------------

void TNFeW::GerarIdentificacao()
{
    const TIde& ide = m_nfe.Ide;
    const double versao = VersaoDF();
    Gerador.wGrupo(QStringLiteral("ide"), QStringLiteral("B01"));
    Gerador.wCampo(tcInt, QStringLiteral("B02"), QStringLiteral("cUF"), 2, 2, 1, ide.cUF, QStringLiteral("Código do UF (Unidade da Federação)"));
    // The pattern used throughout: the field is written first and its content checked afterwards.
    // An invalid code stays in the XML and only adds an alert.
    if (!ValidarCodigoUF(ide.cUF))
        Gerador.wAlerta(QStringLiteral("B02"), QStringLiteral("cUF"), QStringLiteral("Código do UF (Unidade da Federação)"), kConteudoInvalido);
    // Taken from the key as text, not from ide.cNF: the slice keeps its leading zeros, as in
    // "00001234", and ide.cNF may hold the -2 mark for a zero code.
    Gerador.wCampo(tcStr, QStringLiteral("B03"), QStringLiteral("cNF"), 8, 8, 1, m_chaveNFe.mid(35, 8), QStringLiteral("Número da Nota Fiscal Eletrônica"));
    Gerador.wCampo(tcStr, QStringLiteral("B04"), QStringLiteral("natOp"), 1, 60, 1, ide.natOp, QStringLiteral("Descrição da Natureza da Operação"));
    if (versao < 4.00)
        Gerador.wCampo(tcStr, QStringLiteral("B05"), QStringLiteral("indPag"), 1, 1, 1, IndicadorPagamentoToStr(ide.indPag),
                       QStringLiteral("Indicador da forma de pagamento"));
    Gerador.wCampo(tcInt, QStringLiteral("B06"), QStringLiteral("mod"), 2, 2, 1, ide.modelo, QStringLiteral("Modelo"));
    Gerador.wCampo(tcInt, QStringLiteral("B07"), QStringLiteral("serie"), 1, 3, 1, ide.serie, QStringLiteral("Série do Documento Fiscal"));
    Gerador.wCampo(tcInt, QStringLiteral("B08"), QStringLiteral("nNF"), 1, 9, 1, ide.nNF, QStringLiteral("Número do Documento Fiscal"));
    // From 3.00 on, date, time and offset form one field, and the departure is written only for
    // model 55 and only when a real date was given. The earlier layouts have a date without time,
    // plus a separate departure hour that makes sense only next to a departure date.
    if (versao >= 3.00) {
        Gerador.wCampo(tcStr, QStringLiteral("B09"), QStringLiteral("dhEmi"), 25, 25, 1, DataHoraComFuso(ide.dEmi), QStringLiteral("Data de emissão"));
        if (ide.modelo == 55 && DataInformada(ide.dSaiEnt))
            Gerador.wCampo(tcStr, QStringLiteral("B10"), QStringLiteral("dhSaiEnt"), 25, 25, 0, DataHoraComFuso(ide.dSaiEnt),
                           QStringLiteral("Data de saída ou entrada da mercadoria/produto"));
    } else {
        Gerador.wCampo(tcDat, QStringLiteral("B09"), QStringLiteral("dEmi"), 10, 10, 1, ide.dEmi, QStringLiteral("Data de emissão"));
        Gerador.wCampo(tcDat, QStringLiteral("B10"), QStringLiteral("dSaiEnt"), 10, 10, 0, ide.dSaiEnt,
                       QStringLiteral("Data de saída ou entrada da mercadoria/produto"));
        if (DataInformada(ide.dSaiEnt))
            Gerador.wCampo(tcHor, QStringLiteral("B10a"), QStringLiteral("hSaiEnt"), 8, 8, 0, ide.hSaiEnt,
                           QStringLiteral("Hora de saída ou entrada da mercadoria/produto"));
    }
    Gerador.wCampo(tcStr, QStringLiteral("B11"), QStringLiteral("tpNF"), 1, 1, 1, TipoNFeToStr(ide.tpNF), QStringLiteral("Tipo do Documento Fiscal"));
    if (versao >= 3.00)
        Gerador.wCampo(tcStr, QStringLiteral("B11a"), QStringLiteral("idDest"), 1, 1, 1, DestinoOperacaoToStr(ide.idDest),
                       QStringLiteral("Destino da Operação"));
    Gerador.wCampo(tcInt, QStringLiteral("B12"), QStringLiteral("cMunFG"), 7, 7, 1, ide.cMunFG, QStringLiteral("Código do Município FG"));
    if (!ValidarCodigoMunicipio(ide.cMunFG))
        Gerador.wAlerta(QStringLiteral("B12"), QStringLiteral("cMunFG"), QStringLiteral("Código do Município FG"), kConteudoInvalido);
    // The referenced documents change place with the layout: here, between cMunFG and tpImp,
    // before 3.00, and at the very end of ide from 3.00 on. The two conditions exclude each other,
    // so the groups are written once.
    if (versao < 3.00) {
        GerarDocumentosReferenciados();
        // The referenced groups were opened under ids of their own; the fields that follow belong
        // to ide again, so its id is put back. The later call needs no such step, since only the
        // closing tag comes after it.
        Gerador.IDNivel = QStringLiteral("B01");
    }
    Gerador.wCampo(tcStr, QStringLiteral("B21"), QStringLiteral("tpImp"), 1, 1, 1, TipoImpressaoToStr(ide.tpImp),
                   QStringLiteral("Formato de Impressão do Documento Auxiliar"));
    Gerador.wCampo(tcStr, QStringLiteral("B22"), QStringLiteral("tpEmis"), 1, 1, 1, TipoEmissaoToStr(ide.tpEmis), QStringLiteral("Forma de Emissão do DF-e"));
    Gerador.wCampo(tcInt, QStringLiteral("B23"), QStringLiteral("cDV"), 1, 1, 1, ide.cDV, QStringLiteral("Digito Verificador"));
    Gerador.wCampo(tcStr, QStringLiteral("B24"), QStringLiteral("tpAmb"), 1, 1, 1, TipoAmbienteToStr(ide.tpAmb), QStringLiteral("Identificação do Ambiente"));
    Gerador.wCampo(tcStr, QStringLiteral("B25"), QStringLiteral("finNFe"), 1, 1, 1, FinalidadeNFeToStr(ide.finNFe),
                   QStringLiteral("Finalidade de emissão da NFe"));
    if (versao >= 3.00) {
        Gerador.wCampo(tcStr, QStringLiteral("B25a"), QStringLiteral("indFinal"), 1, 1, 1, ConsumidorFinalToStr(ide.indFinal),
                       QStringLiteral("Indicador de Operação com Consumidor Final"));
        Gerador.wCampo(tcStr, QStringLiteral("B25b"), QStringLiteral("indPres"), 1, 1, 1, PresencaCompradorToStr(ide.indPres),
                       QStringLiteral("Indicador de Presença do Consumidor Final"));
    }
    Gerador.wCampo(tcStr, QStringLiteral("B26"), QStringLiteral("procEmi"), 1, 1, 1, ProcessoEmissaoToStr(ide.procEmi),
                   QStringLiteral("Processo de emissão do DF-e"));
    Gerador.wCampo(tcStr, QStringLiteral("B27"), QStringLiteral("verProc"), 1, 20, 1, ide.verProc, QStringLiteral("Versão do Processo de emissão do DF-e"));
    // Either the date or the justification is enough to mark a contingency, and then both fields
    // are handed over as required. The one that is missing goes as an empty value, so the gap can
    // be reported instead of the pair vanishing. The sizes 25 and 19 differ by the 6 characters of
    // the offset.
    if (DataInformada(ide.dhCont) || !ide.xJust.trimmed().isEmpty()) {
        if (versao >= 3.00)
            Gerador.wCampo(tcStr, QStringLiteral("B28"), QStringLiteral("dhCont"), 25, 25, 1,
                           DataInformada(ide.dhCont) ? DataHoraComFuso(ide.dhCont) : QString(),
                           QStringLiteral("Data e Hora de entrada em contingencia"));
        else
            Gerador.wCampo(tcStr, QStringLiteral("B28"), QStringLiteral("dhCont"), 19, 19, 1,
                           DataInformada(ide.dhCont) ? DataHoraToXML(ide.dhCont) : QString(),
                           QStringLiteral("Data e Hora de entrada em contingencia"));
        Gerador.wCampo(tcStr, QStringLiteral("B29"), QStringLiteral("xJust"), 1, 256, 1, ide.xJust,
                       QStringLiteral("Justificativa de entrada em contingencia"));
    }
    if (versao >= 3.00)
        GerarDocumentosReferenciados();
    Gerador.wGrupo(QStringLiteral("/ide"));
}

void TNFeW::GerarDocumentosReferenciados()
{
    const TNFrefCollection& refs = m_nfe.Ide.NFref;
    for (qsizetype i = 0; i < refs.Count(); ++i) {
        const TNFrefCollectionItem& ref = refs[i];
        Gerador.wGrupo(QStringLiteral("NFref"), QStringLiteral("B12a"));
        // An item does not say which kind of document it refers to. Each of these five writers
        // looks at one deciding field (the key for NF-e and CT-e, a number above zero for the two
        // paper notes, the COO for a receipt) and writes nothing when that is empty. An item with
        // two of them filled gets both inside the same NFref.
        GerarChaveReferenciada(ref);
        GerarNotaModelo1Referenciada(ref);
        GerarNotaProdutorReferenciada(ref);
        GerarCTeReferenciado(ref);
        GerarCupomReferenciado(ref);
        Gerador.wGrupo(QStringLiteral("/NFref"));
    }
    // With 501 references, all 501 are written and a single alert follows.
    if (refs.Count() > 500)
        AlertaOcorrencias(QStringLiteral("B12a"), QStringLiteral("NFref"), QStringLiteral("Quantidade de Documento Fiscal"), 500);
}

void TNFeW::GerarChaveReferenciada(const TNFrefCollectionItem& ref)
{
    if (ref.refNFe.trimmed().isEmpty())
        return;
    const QString descricao = QStringLiteral("Chave de acesso das NF-e referenciadas");
    // Only the digits are written, so a key kept in the model with blanks or punctuation between
    // its groups still comes out as 44 digits.
    Gerador.wCampo(tcEsp, QStringLiteral("B13"), QStringLiteral("refNFe"), 44, 44, 1, SoDigitos(ref.refNFe), descricao);
    if (!ValidarChaveAcesso(ref.refNFe))
        Gerador.wAlerta(QStringLiteral("B13"), QStringLiteral("refNFe"), descricao, kConteudoInvalido);
}

void TNFeW::GerarNotaModelo1Referenciada(const TNFrefCollectionItem& ref)
{
    const TRefNF& nf = ref.RefNF;
    // The number alone decides: with nNF at zero or below, the group is left out even if its other
    // fields are filled.
    if (nf.nNF <= 0)
        return;
    Gerador.wGrupo(QStringLiteral("refNF"), QStringLiteral("B14"));
    Gerador.wCampo(tcInt, QStringLiteral("B15"), QStringLiteral("cUF"), 2, 2, 1, nf.cUF, QStringLiteral("Código do UF (Unidade da Federação)"));
    if (!ValidarCodigoUF(nf.cUF))
        Gerador.wAlerta(QStringLiteral("B15"), QStringLiteral("cUF"), QStringLiteral("Código do UF (Unidade da Federação)"), kConteudoInvalido);
    Gerador.wCampo(tcEsp, QStringLiteral("B16"), QStringLiteral("AAMM"), 4, 4, 1, nf.AAMM, QStringLiteral("Ano e Mês"));
    if (!ValidarAAMM(nf.AAMM))
        Gerador.wAlerta(QStringLiteral("B16"), QStringLiteral("AAMM"), QStringLiteral("Ano e Mês"), QStringLiteral("Periodo inválido"));
    Gerador.wCampoCNPJCPF(QStringLiteral("B17"), QStringLiteral("B17"), nf.CNPJ);
    Gerador.wCampo(tcInt, QStringLiteral("B18"), QStringLiteral("mod"), 2, 2, 1, nf.modelo, QStringLiteral("Modelo"));
    // Which models may be referenced depends on the layout version, which is why the check
    // receives it.
    if (!ValidarModeloNFReferenciada(nf.modelo, VersaoDF()))
        Gerador.wAlerta(QStringLiteral("B18"), QStringLiteral("mod"), QStringLiteral("Modelo"), QStringLiteral("Modelo de documento inválido"));
    Gerador.wCampo(tcInt, QStringLiteral("B19"), QStringLiteral("serie"), 1, 3, 1, nf.serie, QStringLiteral("Série do Documento Fiscal"));
    Gerador.wCampo(tcInt, QStringLiteral("B20"), QStringLiteral("nNF"), 1, 9, 1, nf.nNF, QStringLiteral("Número do Documento Fiscal"));
    Gerador.wGrupo(QStringLiteral("/refNF"));
}

void TNFeW::GerarNotaProdutorReferenciada(const TNFrefCollectionItem& ref)
{
    const TRefNFP& nfp = ref.RefNFP;
    if (nfp.nNF <= 0)
        return;
    Gerador.wGrupo(QStringLiteral("refNFP"), QStringLiteral("B20a"));
    Gerador.wCampo(tcInt, QStringLiteral("B20b"), QStringLiteral("cUF"), 2, 2, 1, nfp.cUF, QStringLiteral("Código do UF (Unidade da Federação)"));
    if (!ValidarCodigoUF(nfp.cUF))
        Gerador.wAlerta(QStringLiteral("B20b"), QStringLiteral("cUF"), QStringLiteral("Código do UF (Unidade da Federação)"), kConteudoInvalido);
    Gerador.wCampo(tcEsp, QStringLiteral("B20c"), QStringLiteral("AAMM"), 4, 4, 1, nfp.AAMM, QStringLiteral("Ano e Mês"));
    if (!ValidarAAMM(nfp.AAMM))
        Gerador.wAlerta(QStringLiteral("B20c"), QStringLiteral("AAMM"), QStringLiteral("Ano e Mês"), QStringLiteral("Periodo inválido"));
    // The two ids are for the two possible documents: a rural producer may be identified by CNPJ
    // or by CPF, unlike the issuer of the paper note above, where both ids are the same.
    Gerador.wCampoCNPJCPF(QStringLiteral("B20d"), QStringLiteral("B20e"), nfp.CNPJCPF);
    Gerador.wCampo(tcStr, QStringLiteral("B20f"), QStringLiteral("IE"), 1, 14, 1, nfp.IE, QStringLiteral("Inscrição Estadual"));
    Gerador.wCampo(tcInt, QStringLiteral("B20f"), QStringLiteral("mod"), 2, 2, 1, nfp.modelo, QStringLiteral("Modelo"));
    Gerador.wCampo(tcInt, QStringLiteral("B20g"), QStringLiteral("serie"), 1, 3, 1, nfp.serie, QStringLiteral("Série do Documento Fiscal"));
    Gerador.wCampo(tcInt, QStringLiteral("B20h"), QStringLiteral("nNF"), 1, 9, 1, nfp.nNF, QStringLiteral("Número do Documento Fiscal"));
    Gerador.wGrupo(QStringLiteral("/refNFP"));
}

void TNFeW::GerarCTeReferenciado(const TNFrefCollectionItem& ref)
{
    if (ref.refCTe.trimmed().isEmpty())
        return;
    const QString descricao = QStringLiteral("Chave de acesso do CT-e referenciado");
    Gerador.wCampo(tcEsp, QStringLiteral("B20i"), QStringLiteral("refCTe"), 44, 44, 1, SoDigitos(ref.refCTe), descricao);
    if (!ValidarChaveAcesso(ref.refCTe))
        Gerador.wAlerta(QStringLiteral("B20i"), QStringLiteral("refCTe"), descricao, kConteudoInvalido);
}

void TNFeW::GerarCupomReferenciado(const TNFrefCollectionItem& ref)
{
    const TRefECF& ecf = ref.RefECF;
    // The COO is kept as text in the model, so here a blank string, not zero, means that there is
    // no receipt.
    if (ecf.nCOO.trimmed().isEmpty())
        return;
    Gerador.wGrupo(QStringLiteral("refECF"), QStringLiteral("B20j"));
    Gerador.wCampo(tcStr, QStringLiteral("B20k"), QStringLiteral("mod"), 2, 2, 1, ECFModRefToStr(ecf.modelo), QStringLiteral("Modelo"));
    Gerador.wCampo(tcInt, QStringLiteral("B20l"), QStringLiteral("nECF"), 3, 3, 1, ecf.nECF, QStringLiteral("Número de ordem seqüencial do ECF"));
    Gerador.wCampo(tcInt, QStringLiteral("B20m"), QStringLiteral("nCOO"), 6, 6, 1, ecf.nCOO,
                   QStringLiteral("Número do Contador de Ordem de Operação - COO"));
    Gerador.wGrupo(QStringLiteral("/refECF"));
}

// ---- emit and avulsa ---------------------------------------------------------------------------------

void TNFeW::GerarEmitente()
{
    const TEmit& emitente = m_nfe.Emit;
    Gerador.wGrupo(QStringLiteral("emit"), QStringLiteral("C01"));
    Gerador.wCampoCNPJCPF(QStringLiteral("C02"), QStringLiteral("C02a"), emitente.CNPJCPF);
    Gerador.wCampo(tcStr, QStringLiteral("C03"), QStringLiteral("xNome"), 2, 60, 1, emitente.xNome, QStringLiteral("Razão Social ou Nome"));
    Gerador.wCampo(tcStr, QStringLiteral("C04"), QStringLiteral("xFant"), 1, 60, 0, emitente.xFant, QStringLiteral("Nome de Fantasia"));
    GerarEnderecoEmitente();
    // The address opened a group with its own id; IE and the fields after it belong to emit again.
    Gerador.IDNivel = QStringLiteral("C01");
    Gerador.wCampo(tcStr, QStringLiteral("C17"), QStringLiteral("IE"), 0, 14, 1, InscricaoParaXml(emitente.IE), QStringLiteral("Inscrição Estadual"));
    // The registration is checked by the rules of the state in ide.cUF, not of the UF in the
    // address. The check is skipped for notes whose emission process is peAvulsaFisco. An empty
    // registration and an invalid one get different alerts, and "ISENTO" is passed to IEEhValida
    // like any other value.
    if (Opcoes.ValidarInscricoes && m_nfe.Ide.procEmi != peAvulsaFisco) {
        if (emitente.IE.trimmed().isEmpty())
            Gerador.wAlerta(QStringLiteral("C17"), QStringLiteral("IE"), QStringLiteral("Inscrição Estadual"), kNenhumValor);
        else if (!IEEhValida(emitente.IE, CodigoUFToUF(m_nfe.Ide.cUF)))
            Gerador.wAlerta(QStringLiteral("C17"), QStringLiteral("IE"), QStringLiteral("Inscrição Estadual"), kConteudoInvalido);
    }
    Gerador.wCampo(tcStr, QStringLiteral("C18"), QStringLiteral("IEST"), 2, 14, 0, emitente.IEST, QStringLiteral("Inscrição Estadual do Substituto tributário"));
    Gerador.wCampo(tcStr, QStringLiteral("C19"), QStringLiteral("IM"), 1, 15, 0, emitente.IM, QStringLiteral("Inscrição Municipal"));
    // The CNAE goes out only together with a municipal registration; without an IM it is dropped
    // silently, even if filled.
    if (!emitente.IM.trimmed().isEmpty())
        Gerador.wCampo(tcStr, QStringLiteral("C20"), QStringLiteral("CNAE"), 7, 7, 0, emitente.CNAE,
                       QStringLiteral("Classificação Nacional de Atividades Econômicas"));
    if (VersaoDF() >= 2.00)
        Gerador.wCampo(tcStr, QStringLiteral("C21"), QStringLiteral("CRT"), 1, 1, 1, CRTToStr(emitente.CRT), QStringLiteral("Código de Regime Tributário"));
    Gerador.wGrupo(QStringLiteral("/emit"));
}

void TNFeW::GerarEnderecoEmitente()
{
    const TenderEmit& ender = m_nfe.Emit.EnderEmit;
    int cMun = ender.cMun;
    QString xMun = ender.xMun;
    QString uf = ender.UF;
    // Works on copies, so the model keeps the address as entered. The country passed is fixed as
    // Brazil, so the foreign replacement can never apply to an issuer; only the lookup of a
    // missing municipality code or name can change anything. The cPais field below is fixed in the
    // same way, whatever ender.cPais holds.
    AjustarMunicipioExterior(cMun, xMun, uf, kBrasil);
    Gerador.wGrupo(QStringLiteral("enderEmit"), QStringLiteral("C05"));
    Gerador.wCampo(tcStr, QStringLiteral("C06"), QStringLiteral("xLgr"), 2, 60, 1, ender.xLgr, QStringLiteral("Logradouro"));
    Gerador.wCampo(tcStr, QStringLiteral("C07"), QStringLiteral("nro"), 1, 60, 1, AjustarNumeroEndereco(Opcoes.AjustarTagNro, ender.nro),
                   QStringLiteral("Número"));
    Gerador.wCampo(tcStr, QStringLiteral("C08"), QStringLiteral("xCpl"), 1, 60, 0, ender.xCpl, QStringLiteral("Complemento (Endereço)"));
    Gerador.wCampo(tcStr, QStringLiteral("C09"), QStringLiteral("xBairro"), 2, 60, 1, ender.xBairro, QStringLiteral("Bairro"));
    Gerador.wCampo(tcInt, QStringLiteral("C10"), QStringLiteral("cMun"), 1, 7, 1, cMun, QStringLiteral("Código do Município"));
    if (!ValidarCodigoMunicipio(cMun))
        Gerador.wAlerta(QStringLiteral("C10"), QStringLiteral("cMun"), QStringLiteral("Código do Município"), kConteudoInvalido);
    Gerador.wCampo(tcStr, QStringLiteral("C11"), QStringLiteral("xMun"), 2, 60, 1, xMun, QStringLiteral("Nome do Município"));
    Gerador.wCampo(tcStr, QStringLiteral("C12"), QStringLiteral("UF"), 2, 2, 1, uf, QStringLiteral("Sigla da UF"));
    if (!ValidarUF(uf))
        Gerador.wAlerta(QStringLiteral("C12"), QStringLiteral("UF"), QStringLiteral("Sigla da UF"), kConteudoInvalido);
    Gerador.wCampo(tcInt, QStringLiteral("C13"), QStringLiteral("CEP"), 8, 8, 1, ender.CEP, QStringLiteral("CEP"));
    Gerador.wCampo(tcInt, QStringLiteral("C14"), QStringLiteral("cPais"), 4, 4, 0, kBrasil, QStringLiteral("Código do País"));
    Gerador.wCampo(tcStr, QStringLiteral("C15"), QStringLiteral("xPais"), 1, 60, 0, ender.xPais, QStringLiteral("Nome do País"));
    Gerador.wCampo(tcStr, QStringLiteral("C16"), QStringLiteral("fone"), 6, 14, 0, SoDigitos(ender.fone), QStringLiteral("Telefone"));
    Gerador.wGrupo(QStringLiteral("/enderEmit"));
}

void TNFeW::GerarFiscoEmitente()
{
    const TAvulsa& av = m_nfe.Avulsa;
    // The CNPJ decides whether the group exists at all; the other fields are not looked at without
    // it.
    if (av.CNPJ.trimmed().isEmpty())
        return;
    Gerador.wGrupo(QStringLiteral("avulsa"), QStringLiteral("D01"));
    Gerador.wCampo(tcStr, QStringLiteral("D02"), QStringLiteral("CNPJ"), 14, 14, 1, av.CNPJ, QStringLiteral("CNPJ(MF)"));
    Gerador.wCampo(tcStr, QStringLiteral("D03"), QStringLiteral("xOrgao"), 1, 60, 1, av.xOrgao, QStringLiteral("Orgão emitente"));
    Gerador.wCampo(tcStr, QStringLiteral("D04"), QStringLiteral("matr"), 1, 60, 1, av.matr, QStringLiteral("Matrícula do agente"));
    Gerador.wCampo(tcStr, QStringLiteral("D05"), QStringLiteral("xAgente"), 1, 60, 1, av.xAgente, QStringLiteral("Nome do agente"));
    Gerador.wCampo(tcStr, QStringLiteral("D06"), QStringLiteral("fone"), 6, 14, 0, SoDigitos(av.fone), QStringLiteral("Telefone"));
    Gerador.wCampo(tcStr, QStringLiteral("D07"), QStringLiteral("UF"), 2, 2, 1, av.UF, QStringLiteral("Sigla da UF"));
    if (!ValidarUF(av.UF))
        Gerador.wAlerta(QStringLiteral("D07"), QStringLiteral("UF"), QStringLiteral("Sigla da UF"), kConteudoInvalido);
    Gerador.wCampo(tcStr, QStringLiteral("D08"), QStringLiteral("nDAR"), 1, 60, 0, av.nDAR, QStringLiteral("Número do Documento Arrecadação de Receita"));
    Gerador.wCampo(tcDat, QStringLiteral("D09"), QStringLiteral("dEmi"), 10, 10, 0, av.dEmi, QStringLiteral("Data de emissão"));
    Gerador.wCampo(tcDe2, QStringLiteral("D10"), QStringLiteral("vDAR"), 1, 15, 0, av.vDAR,
                   QStringLiteral("Valor total constante no Documento de arrecadação de Receita"));
    Gerador.wCampo(tcStr, QStringLiteral("D11"), QStringLiteral("repEmi"), 1, 60, 1, av.repEmi, QStringLiteral("Repartição Fiscal emitente"));
    Gerador.wCampo(tcDat, QStringLiteral("D12"), QStringLiteral("dPag"), 10, 10, 0, av.dPag, QStringLiteral("Data de pagamento do Documento de Arrecadação"));
    Gerador.wGrupo(QStringLiteral("/avulsa"));
}

// ---- dest, retirada, entrega, autXML -----------------------------------------------------------------

void TNFeW::GerarDestinatario()
{
    const TDest& dest = m_nfe.Dest;
    const double versao = VersaoDF();
    const bool nfe = m_nfe.Ide.modelo == 55;
    // The layouts before 3.10 know no indicator and treat every recipient as a taxpayer; the note
    // keeps its own value.
    const TvovindIEDest indIEDest = versao < 3.10 ? inContribuinte : dest.indIEDest;
    Gerador.wGrupo(QStringLiteral("dest"), QStringLiteral("E01"));
    const int cPais = dest.EnderDest.cPais;
    // From 3.00 on, a foreign document or a country other than Brazil selects idEstrangeiro. It is
    // required but may be empty, so a foreigner without a document is still marked as one. A
    // country of 0 counts as Brazil: such a recipient gets the CNPJ or CPF field unless
    // idEstrangeiro is filled.
    if (versao >= 3.00 && (!dest.idEstrangeiro.trimmed().isEmpty() || (cPais != 0 && cPais != kBrasil)))
        Gerador.wCampo(tcStr, QStringLiteral("E03a"), QStringLiteral("idEstrangeiro"), 0, 20, 1, dest.idEstrangeiro,
                       QStringLiteral("Documento de Identificação do Estrangeiro"));
    else
        Gerador.wCampoCNPJCPF(QStringLiteral("E02"), QStringLiteral("E03"), dest.CNPJCPF, nfe);
    // In homologation the fixed text replaces the name, even where the model has none. The field
    // is required for model 55 and optional for the others.
    Gerador.wCampo(tcStr, QStringLiteral("E04"), QStringLiteral("xNome"), 2, 60, nfe ? 1 : 0,
                   m_nfe.Ide.tpAmb == taHomologacao ? kHomologacao : dest.xNome, QStringLiteral("Razão Social ou Nome"));
    // Model 55 always carries the address; for the other models the street decides whether there
    // is one.
    if (nfe || !dest.EnderDest.xLgr.trimmed().isEmpty())
        GerarEnderecoDestinatario();
    Gerador.IDNivel = QStringLiteral("E01");
    if (versao >= 3.10)
        Gerador.wCampo(tcStr, QStringLiteral("E16a"), QStringLiteral("indIEDest"), 1, 1, 1, indIEDestToStr(indIEDest),
                       QStringLiteral("Indicador da IE do Destinatário"));
    // An exempt recipient gets no IE. Otherwise it is written when filled, and before 3.00 even
    // when empty, because those layouts require the element; from 3.00 on an empty one is left
    // out.
    if (indIEDest != inIsento && (!dest.IE.isEmpty() || versao < 3.00)) {
        // An NFC-e recipient's registration of blanks only is no registration at all.
        if (!(EhNFCe() && !dest.IE.isEmpty() && dest.IE.trimmed().isEmpty()))
            Gerador.wCampo(tcStr, QStringLiteral("E17"), QStringLiteral("IE"), 0, 14, 1, InscricaoParaXml(dest.IE), QStringLiteral("Inscrição Estadual"));
        if (Opcoes.ValidarInscricoes && !dest.IE.trimmed().isEmpty() && !EhIsento(dest.IE)) {
            int cMun = dest.EnderDest.cMun;
            QString xMun = dest.EnderDest.xMun;
            QString uf = dest.EnderDest.UF;
            // The adjustment is repeated because the address writer changed only its own copies.
            // The registration must be checked against the UF that is actually written, which for
            // a foreign address is "EX" and not the one in the model.
            AjustarMunicipioExterior(cMun, xMun, uf, dest.EnderDest.cPais);
            if (!IEEhValida(dest.IE, uf))
                Gerador.wAlerta(QStringLiteral("E17"), QStringLiteral("IE"), QStringLiteral("Inscrição Estadual"), kConteudoInvalido);
        }
    }
    Gerador.wCampo(tcStr, QStringLiteral("E18"), QStringLiteral("ISUF"), 8, 9, 0, dest.ISUF, QStringLiteral("Inscrição na SUFRAMA"));
    if (Opcoes.ValidarInscricoes && !dest.ISUF.trimmed().isEmpty() && !ValidarInscricaoSUFRAMA(dest.ISUF))
        Gerador.wAlerta(QStringLiteral("E18"), QStringLiteral("ISUF"), QStringLiteral("Inscrição na SUFRAMA"), kConteudoInvalido);
    Gerador.wCampo(tcStr, QStringLiteral("E18a"), QStringLiteral("IM"), 1, 15, 0, dest.IM, QStringLiteral("Inscrição Municipal"));
    Gerador.wCampo(tcStr, QStringLiteral("E19"), QStringLiteral("email"), 1, 60, 0, dest.Email, QStringLiteral("Endereço de Email"));
    Gerador.wGrupo(QStringLiteral("/dest"));
}

void TNFeW::GerarEnderecoDestinatario()
{
    const TenderDest& ender = m_nfe.Dest.EnderDest;
    int cMun = ender.cMun;
    QString xMun = ender.xMun;
    QString uf = ender.UF;
    // Unlike the issuer's, this address uses its own country, so a foreign recipient is rewritten
    // to the municipality, name and UF for abroad before the fields and their checks see it.
    AjustarMunicipioExterior(cMun, xMun, uf, ender.cPais);
    Gerador.wGrupo(QStringLiteral("enderDest"), QStringLiteral("E05"));
    Gerador.wCampo(tcStr, QStringLiteral("E06"), QStringLiteral("xLgr"), 2, 60, 1, ender.xLgr, QStringLiteral("Logradouro"));
    Gerador.wCampo(tcStr, QStringLiteral("E07"), QStringLiteral("nro"), 1, 60, 1, AjustarNumeroEndereco(Opcoes.AjustarTagNro, ender.nro),
                   QStringLiteral("Número"));
    Gerador.wCampo(tcStr, QStringLiteral("E08"), QStringLiteral("xCpl"), 1, 60, 0, ender.xCpl, QStringLiteral("Complemento (Endereço)"));
    Gerador.wCampo(tcStr, QStringLiteral("E09"), QStringLiteral("xBairro"), 1, 60, 1, ender.xBairro, QStringLiteral("Bairro"));
    Gerador.wCampo(tcInt, QStringLiteral("E10"), QStringLiteral("cMun"), 1, 7, 1, cMun, QStringLiteral("Código do Município"));
    if (!ValidarCodigoMunicipio(cMun))
        Gerador.wAlerta(QStringLiteral("E10"), QStringLiteral("cMun"), QStringLiteral("Código do Município"), kConteudoInvalido);
    Gerador.wCampo(tcStr, QStringLiteral("E11"), QStringLiteral("xMun"), 2, 60, 1, xMun, QStringLiteral("Nome do Município"));
    Gerador.wCampo(tcStr, QStringLiteral("E12"), QStringLiteral("UF"), 2, 2, 1, uf, QStringLiteral("Sigla da UF"));
    if (!ValidarUF(uf))
        Gerador.wAlerta(QStringLiteral("E12"), QStringLiteral("UF"), QStringLiteral("Sigla da UF"), kConteudoInvalido);
    Gerador.wCampo(tcInt, QStringLiteral("E13"), QStringLiteral("CEP"), 8, 8, 0, ender.CEP, QStringLiteral("CEP"));
    Gerador.wCampo(tcInt, QStringLiteral("E14"), QStringLiteral("cPais"), 2, 4, 0, ender.cPais, QStringLiteral("Código do País"));
    // The check's result is not a plain yes or no: only 1 is accepted, and anything else raises
    // the alert. A country of 0 was never given and is not checked.
    if (ender.cPais > 0 && ValidarCodigoPaisBACEN(ender.cPais) != 1)
        Gerador.wAlerta(QStringLiteral("E14"), QStringLiteral("cPais"), QStringLiteral("Código do País"), kConteudoInvalido);
    Gerador.wCampo(tcStr, QStringLiteral("E15"), QStringLiteral("xPais"), 2, 60, 0, ender.xPais, QStringLiteral("Nome do País"));
    Gerador.wCampo(tcStr, QStringLiteral("E16"), QStringLiteral("fone"), 6, 14, 0, SoDigitos(ender.fone), QStringLiteral("Telefone"));
    Gerador.wGrupo(QStringLiteral("/enderDest"));
}

void TNFeW::GerarLocal(const TLocal& local, const QString& tag, const QString& p, bool ajustarExterior)
{
    // The street decides whether the place exists: without it nothing is written, even if the
    // other fields are filled.
    if (local.xLgr.trimmed().isEmpty())
        return;
    int cMun = local.cMun;
    QString xMun = local.xMun;
    QString uf = local.UF;
    // The country that counts here is the issuer's, not the one of the place itself, and the
    // adjusted values are copies. With the flag off the municipality fields are written exactly as
    // the model has them, without the lookup of a missing code or name either.
    if (ajustarExterior)
        AjustarMunicipioExterior(cMun, xMun, uf, m_nfe.Emit.EnderEmit.cPais);
    // The pickup and delivery groups have the same fields under ids that differ only in the
    // letter: the prefix "F" with "01" gives "F01", and "G" gives "G01".
    const auto id = [&p](const char* sufixo) { return p + QLatin1String(sufixo); };
    Gerador.wGrupo(tag, id("01"));
    Gerador.wCampoCNPJCPF(id("02"), id("02a"), local.CNPJCPF, true, false);
    Gerador.wCampo(tcStr, id("02b"), QStringLiteral("xNome"), 2, 60, 0, local.xNome, QStringLiteral("Razão Social ou Nome"));
    Gerador.wCampo(tcStr, id("03"), QStringLiteral("xLgr"), 2, 60, 1, local.xLgr, QStringLiteral("Logradouro"));
    Gerador.wCampo(tcStr, id("04"), QStringLiteral("nro"), 1, 60, 1, AjustarNumeroEndereco(Opcoes.AjustarTagNro, local.nro), QStringLiteral("Número"));
    Gerador.wCampo(tcStr, id("05"), QStringLiteral("xCpl"), 1, 60, 0, local.xCpl, QStringLiteral("Complemento (Endereço)"));
    Gerador.wCampo(tcStr, id("06"), QStringLiteral("xBairro"), 1, 60, 1, local.xBairro, QStringLiteral("Bairro"));
    Gerador.wCampo(tcInt, id("07"), QStringLiteral("cMun"), 1, 7, 1, cMun, QStringLiteral("Código do Município"));
    if (!ValidarCodigoMunicipio(cMun))
        Gerador.wAlerta(id("07"), QStringLiteral("cMun"), QStringLiteral("Código do Município"), kConteudoInvalido);
    Gerador.wCampo(tcStr, id("08"), QStringLiteral("xMun"), 2, 60, 1, xMun, QStringLiteral("Nome do Município"));
    Gerador.wCampo(tcStr, id("09"), QStringLiteral("UF"), 2, 2, 1, uf, QStringLiteral("Sigla da UF"));
    if (!ValidarUF(uf))
        Gerador.wAlerta(id("09"), QStringLiteral("UF"), QStringLiteral("Sigla da UF"), kConteudoInvalido);
    Gerador.wCampo(tcInt, id("10"), QStringLiteral("CEP"), 8, 8, 0, local.CEP, QStringLiteral("CEP"));
    Gerador.wCampo(tcInt, id("11"), QStringLiteral("cPais"), 2, 4, 0, local.cPais, QStringLiteral("Código do País"));
    if (local.cPais > 0 && ValidarCodigoPaisBACEN(local.cPais) != 1)
        Gerador.wAlerta(id("11"), QStringLiteral("cPais"), QStringLiteral("Código do País"), kConteudoInvalido);
    Gerador.wCampo(tcStr, id("12"), QStringLiteral("xPais"), 2, 60, 0, local.xPais, QStringLiteral("Nome do País"));
    Gerador.wCampo(tcStr, id("13"), QStringLiteral("fone"), 6, 14, 0, SoDigitos(local.fone), QStringLiteral("Telefone"));
    Gerador.wCampo(tcStr, id("14"), QStringLiteral("email"), 1, 60, 0, local.Email, QStringLiteral("Endereço de Email"));
    // Exemption needs its own branch: reduced to digits, the word would become empty and be lost.
    // Any other registration is optional, and when given must have at least 2 digits.
    if (EhIsento(local.IE))
        Gerador.wCampo(tcStr, id("15"), QStringLiteral("IE"), 0, 14, 1, kIsento, QStringLiteral("Inscrição Estadual"));
    else
        Gerador.wCampo(tcStr, id("15"), QStringLiteral("IE"), 2, 14, 0, SoDigitos(local.IE), QStringLiteral("Inscrição Estadual"));
    Gerador.wGrupo(QLatin1Char('/') + tag);
}

// Pickup takes the adjustment for places abroad and the municipality lookup; delivery, below,
// takes neither.
void TNFeW::GerarLocalRetirada() { GerarLocal(m_nfe.Retirada, QStringLiteral("retirada"), QStringLiteral("F"), true); }

void TNFeW::GerarLocalEntrega() { GerarLocal(m_nfe.Entrega, QStringLiteral("entrega"), QStringLiteral("G"), false); }

void TNFeW::GerarAutorizadosXML()
{
    const TautXMLCollection& aut = m_nfe.autXML;
    for (qsizetype i = 0; i < aut.Count(); ++i) {
        Gerador.wGrupo(QStringLiteral("autXML"), QStringLiteral("G50"));
        Gerador.wCampoCNPJCPF(QStringLiteral("G51"), QStringLiteral("G52"), aut[i].CNPJCPF);
        Gerador.wGrupo(QStringLiteral("/autXML"));
    }
    // An eleventh authorised party is still written; the alert only reports that the limit of 10
    // was passed.
    if (aut.Count() > 10)
        AlertaOcorrencias(QStringLiteral("G50"), QStringLiteral("autXML"), QString(), 10);
}

void TNFeW::AjustarMunicipioExterior(int& cMun, QString& xMun, QString& UF, int cPais) const
{
    // A country never set is taken as Brazil: the recipient's identification reads it so too, and
    // a Brazilian address must not turn into "EXTERIOR" for want of it.
    if (cPais != kBrasil && cPais != 0) {
        // All three values are replaced together, whatever NormatizarMunicipios says. The lookups
        // below then leave them alone: the code is no longer 0 and the name is no longer blank, so
        // neither condition holds.
        cMun = kMunicipioExterior;
        xMun = QStringLiteral("EXTERIOR");
        UF = QStringLiteral("EX");
    }
    if (!Opcoes.NormatizarMunicipios)
        return;
    // Fills whichever half is missing: a code of 0 is looked up from the name and UF, and a blank
    // name from the UF and code. When both are present nothing is looked up, even if they
    // disagree. The name "EXTERIOR" and the code 9999999 are kept out because they stand for no
    // municipality of a state.
    if (cMun == 0 && xMun.trimmed().toUpper() != QLatin1String("EXTERIOR"))
        cMun = ObterCodigoMunicipio(xMun, UF, Opcoes.PathArquivoMunicipios);
    else if (xMun.trimmed().isEmpty() && cMun != kMunicipioExterior)
        xMun = ObterNomeMunicipio(UF, cMun, Opcoes.PathArquivoMunicipios);
}
