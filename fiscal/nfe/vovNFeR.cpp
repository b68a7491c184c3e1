/*
 * Fills a TNFe with the fields of a Brazilian electronic invoice (NF-e) whose XML text sits in
 * Leitor.Arquivo. LerXml reads the Id and the layout version, then has LerGrupos call one reader
 * per group of the document, from ide to protNFe. The values come from a parsed tree while
 * m_arvore is set and from the text reader otherwise, and small helpers such as Str, Int and Dec
 * hide which of the two is in use. Extrai makes a group the current one and the helpers read from
 * it, so a group's own fields are read before moving on to a deeper group. The order of the
 * readers matters too: ide goes before the items, whose IPI default depends on the type of
 * operation, and a reader that narrows Arquivo to one group puts the whole document back before
 * the next one searches it.
 */
#include "vovNFeR.h"

#include <Abortar.h>
#include <VOZaDFeException.h>
#include <vovAuxiliar.h>

namespace {

// The attribute name is part of the marker, so "<detPag>" and "<detExport>" do not count as items.
// The quote after the equals sign is left out, so the marker fits documents written with either
// quote character.
const QString kInicioItem = QStringLiteral("<det nItem=");
// The closing bracket is needed here: without it the "</detExport>" of a product would end the
// item too early.
const QString kFimItem = QStringLiteral("</det>");

// Either "." or "," as the separator; `padrao` when empty or unreadable.
double TextoParaNumero(const QString& texto, double padrao)
{
    // A comma becomes a point before the conversion, so "4,00" reads as 4. Thousands separators
    // are not taken out: "1.234,5" reaches the conversion as "1.234.5".
    QString t = texto.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const plat::Decimal d = plat::Decimal::deTexto(t, &ok);
    // Emptiness is tested beside ok, so an empty text gives padrao whatever the conversion reports
    // about it.
    return ok && !t.isEmpty() ? d.paraDouble() : padrao;
}

// A strict conversion: the whole text is the number, or the reading fails.
int InteiroEstrito(const QString& texto)
{
    // QString::toInt returns 0 when it fails, so ok is what tells a written "0" from "" or "1a".
    // Leading zeros do pass: "01" gives 1, which is why the item readers compare the text with the
    // plain form of the number as well.
    bool ok = false;
    const int n = texto.toInt(&ok);
    if (!ok)
        throw plat::Erro(QStringLiteral("'%1' não é um valor inteiro válido.").arg(texto));
    return n;
}

// 30/12/1899 is day zero of the Delphi and OLE date, the usual day for a time that stands alone.
// An invalid time gives a null QDateTime, so a missing hour stays distinct from midnight.
QDateTime SoHora(const QTime& hora) { return hora.isValid() ? QDateTime(QDate(1899, 12, 30), hora) : QDateTime(); }

}  // namespace

TNFeR::TNFeR(TNFe& AOwner) : m_nfe(AOwner) {}

// The common route of the field helpers that can afford a QVariant. Both sources get the same type
// code and tag and answer from their own current group, so a reader written with these helpers
// works unchanged on either.
QVariant TNFeR::Campo(TvovTipoCampo tipo, const QString& tag)
{
    return m_arvore ? m_arvore->rCampo(tipo, tag) : Leitor.rCampo(tipo, tag);
}


// Makes the numbered occurrence of `tag`, counted from 1, the current group and tells whether it
// was found; the text reader reports a miss as an empty string. Callers use the levels as nesting:
// LerItem takes prod and then imposto, both at level 2, without going back to det at level 1.
// Loops raise `item` until the answer is false.
bool TNFeR::Extrai(int nivel, const QString& tag, int item)
{
    return m_arvore ? m_arvore->rExtrai(nivel, tag, item) : !Leitor.rExtrai(nivel, tag, QString(), item).isEmpty();
}

// Takes no tag, unlike the other helpers: the reader itself looks for the number in the current
// group, and the result goes to fields that may hold either kind of taxpayer number.
QString TNFeR::CNPJCPF() { return m_arvore ? m_arvore->rCampoCNPJCPF() : Leitor.rCampoCNPJCPF(); }
QString TNFeR::Atributo(const QString& atributo) { return m_arvore ? m_arvore->rAtributo(atributo) : Leitor.rAtributo(atributo); }

QString TNFeR::Str(const QString& tag) { return Campo(tcStr, tag).toString(); }
// Differs from Str in the type code alone. It serves values wanted as written codes, such as CFOP
// and refNFe, and the date texts that Momento parses itself.
QString TNFeR::Esp(const QString& tag) { return Campo(tcEsp, tag).toString(); }
// On the tree, the numbers without a QVariant (most numeric fields of an item are absent).
int TNFeR::Int(const QString& tag)
{
    // On the text side QVariant::toInt gives 0 for a value it cannot convert. Callers count on
    // that: LerEndereco takes a country code of 0 as not informed. Where a 0 must not pass for a
    // missing number, InteiroEstrito is used instead.
    return m_arvore ? m_arvore->Inteiro(m_arvore->Campo(tcInt, tag)) : Leitor.rCampo(tcInt, tag).toInt();
}

TvovMoeda TNFeR::Dec(const QString& tag)
{
    // Amounts, rates and quantities share the tcDe4 type code and stay decimal, so no binary
    // rounding enters them. If the QVariant holds no Decimal, value() yields a default-constructed
    // one.
    return m_arvore ? m_arvore->Numero(m_arvore->Campo(tcDe4, tag)) : Leitor.rCampo(tcDe4, tag).value<plat::Decimal>();
}

double TNFeR::Dbl(const QString& tag)
{
    // For numbers that need more places than Dec asks for, such as unit prices: the field is read
    // as tcDe10 and turned into a double only at the end.
    return m_arvore ? m_arvore->Real(m_arvore->Campo(tcDe10, tag)) : Leitor.rCampo(tcDe10, tag).value<plat::Decimal>().paraDouble();
}
QDateTime TNFeR::Dat(const QString& tag) { return Campo(tcDat, tag).toDateTime(); }
QDateTime TNFeR::DatHor(const QString& tag) { return Campo(tcDatHor, tag).toDateTime(); }
// Fetches the raw text first, because the value carries an offset from UTC, as in
// 2020-01-31T10:00:00-03:00, and DataHoraComFuso has to see it.
QDateTime TNFeR::Momento(const QString& tag) { return TLeitor::DataHoraComFuso(Esp(tag)); }
// The reader yields a QTime, while the field is a QDateTime; SoHora joins the two on its fixed
// day.
QDateTime TNFeR::Hor(const QString& tag) { return SoHora(Campo(tcHor, tag).toTime()); }

// Decides whether the tree may stand in for the text. A false answer is not an error: LerXml
// passes it on and the groups are read from the text. On success m_itensDaArvore holds the item
// elements with their written numbers, which LerItensDaArvore depends on.
bool TNFeR::CarregarArvore(TLeitorArvore& arvore)
{
    // A document in single quotes is turned down before any loading, since the count below is made
    // with the double quote. A tree already supplied in Arvore is used when there is one;
    // otherwise the text LerXml gave to DefinirTexto is loaded.
    if (m_aspas != QLatin1Char('"') || !(Arvore ? arvore.Carregar(Arvore) : arvore.Carregar()))
        return false;
    // The items are the "<det nItem=" written before "<total" (none without it), each number in
    // the document's quote character (else the text reads no number): the tree must see the same.
    const int noTexto = arvore.Ocorrencias("<det nItem=", "<total", '"');
    // A negative count means the markers could not be matched to readable numbers. The second test
    // is there because the text reader takes no items from a document without "<total", and
    // because the element is looked up next.
    if (noTexto < 0 || !arvore.TextoContem(QStringLiteral("<total")))
        return false;
    // Looked up by prefix since the text search for "<total" is a prefix search as well: an
    // element named totalX would end the items in both.
    const int total = arvore.PrimeiroComPrefixo(QStringLiteral("total"));
    // Emptied first, so that a second reading does not add its items to those of the one before.
    m_itensDaArvore.clear();
    for (const int det : arvore.Elementos(QStringLiteral("det"))) {
        QString nome;
        QString valor;
        // Element indexes serve as document order here, so a det after total is left out, as in
        // the text. nItem has to be the first attribute for the same reason: <det x="1" nItem="2">
        // does not contain the marker "<det nItem=".
        if (det < total && arvore.PrimeiroAtributo(det, nome, valor) && nome == QLatin1String("nItem"))
            m_itensDaArvore.append({det, valor});
    }
    // The last comparison catches documents the two see differently. With two spaces after "<det"
    // the tree finds the item and the text marker does not, so the counts differ and the text is
    // used.
    return m_itensDaArvore.size() == noTexto;
}

// Expects the document in Leitor.Arquivo. The result is true whenever it returns; a missing Id or
// versao, or an item number that is not an integer, leaves by exception, with m_nfe possibly
// filled in part.
bool TNFeR::LerXml()
{
    // Reset before anything can throw, so that the flag does not keep the answer of an earlier
    // reading.
    m_lidoNaArvore = false;
    // Kept aside because Leitor.Arquivo is narrowed to single items and payments further on.
    // QString shares its data, so this costs no second copy of the text.
    const QString documento = Leitor.Arquivo;
    Leitor.Grupo = documento;
    // The quote is settled once for the whole document: versao="4.00" gives the double quote, and
    // anything else, a document without versao included, gives the single one. LerItens uses it to
    // cut out the item numbers and CarregarArvore to accept the document.
    m_aspas = documento.contains(QLatin1String("versao=\"")) ? QLatin1Char('"') : QLatin1Char('\'');

    // The text, kept as UTF-8 by the tree, whose reading of these attributes copies no more of it
    // than their values need.
    TLeitorArvore arvore;
    if (UsarArvore)
        arvore.DefinirTexto(documento);
    // Both routes look for the attribute in infNFe. This runs before the tree is loaded, which is
    // possible because AtributoDoTexto works on the text given just above.
    const auto atributo = [&](const QString& nome) {
        return UsarArvore ? arvore.AtributoDoTexto(nome, QStringLiteral("infNFe")) : Leitor.rAtributo(nome, QStringLiteral("infNFe"));
    };
    m_nfe.infNFe.ID = atributo(QStringLiteral("Id="));
    // The test is on the digits, so an Id of just "NFe" is refused like an absent one.
    if (SoDigitos(m_nfe.infNFe.ID).isEmpty())
        throw EVOZaDFeException(QStringLiteral("Não encontrei o atributo: Id"));
    // -1 marks a version that is absent or unreadable. It is exact as a double, so the comparison
    // below is reliable. The value later picks the layout: the readers compare it with 3 and with
    // 4.
    m_versao = TextoParaNumero(atributo(QStringLiteral("versao=")), -1);
    if (m_versao == -1)
        throw EVOZaDFeException(QStringLiteral("Não encontrei o atributo: versao"));
    m_nfe.infNFe.SetVersao(m_versao);

    // The tree when it reads what the text reads, else the text.
    arvore.Ler(m_arvore, UsarArvore && CarregarArvore(arvore), m_lidoNaArvore, [&] { LerGrupos(documento); });
    return true;
}

// Runs with m_arvore either set or null, so each reader called here uses the common helpers or has
// a branch for each source. A reader whose group is absent mostly returns at once and leaves its
// part of m_nfe as it was.
void TNFeR::LerGrupos(const QString& documento)
{
    // Both are set, so the run starts from the whole text whatever group or item Leitor was left
    // on.
    Leitor.Arquivo = documento;
    Leitor.Grupo = documento;
    LerIde();
    LerEmitente();
    LerAvulsa();
    LerDestinatario();
    // Pickup and delivery places have the same fields, so LerLocal serves both. It reads the group
    // that Extrai has just made current and must not be called when the answer was false.
    if (Extrai(1, QStringLiteral("retirada")))
        LerLocal(m_nfe.Retirada);
    if (Extrai(1, QStringLiteral("entrega")))
        LerLocal(m_nfe.Entrega);
    LerAutorizados();
    LerItens();
    // The items are read with Arquivo cut down to one det at a time, while total and the groups
    // after it are searched for in the whole document.
    Leitor.Arquivo = documento;
    LerTotais();
    LerTransporte();
    LerCobranca();
    LerPagamentos();
    LerInformacoesAdicionais();
    LerExportacaoECompra();
    LerCana();
    LerResponsavelTecnico();
    LerAssinatura();
    LerSuplementar();
    LerProtocolo();
}

// ---- header and parties --------------------------------------------------------------------------

void TNFeR::LerIde()
{
    // Without ide nothing here is touched, the list of references included, since it is read from
    // the end of this method.
    if (!Extrai(1, QStringLiteral("ide")))
        return;
    TIde& ide = m_nfe.Ide;
    // True for layouts 3.10 and 4.00, false for 2.00. The older layout has no idDest, indFinal or
    // indPres, so those fields keep the value they had.
    const bool de310 = m_versao >= 3;
    ide.cUF = Int(QStringLiteral("cUF"));
    ide.cNF = Int(QStringLiteral("cNF"));
    // A code that really is zero: 0 would make the key routine draw a new one.
    if (ide.cNF == 0)
        ide.cNF = -2;
    ide.natOp = Str(QStringLiteral("natOp"));
    ide.indPag = Cod(StrToIndicadorPagamento, QStringLiteral("indPag"));
    ide.modelo = Int(QStringLiteral("mod"));
    ide.serie = Int(QStringLiteral("serie"));
    ide.nNF = Int(QStringLiteral("nNF"));
    // From version 3 on, date and time come in one element and hSaiEnt is not filled. Before it,
    // dSaiEnt carries the day and hSaiEnt the hour, set on the fixed day of SoHora.
    if (de310) {
        ide.dEmi = Momento(QStringLiteral("dhEmi"));
        ide.dSaiEnt = Momento(QStringLiteral("dhSaiEnt"));
    } else {
        ide.dEmi = Dat(QStringLiteral("dEmi"));
        ide.dSaiEnt = Dat(QStringLiteral("dSaiEnt"));
        ide.hSaiEnt = Hor(QStringLiteral("hSaiEnt"));
    }
    ide.tpNF = Cod(StrToTipoNFe, QStringLiteral("tpNF"));
    if (de310)
        ide.idDest = Cod(StrToDestinoOperacao, QStringLiteral("idDest"));
    ide.cMunFG = Int(QStringLiteral("cMunFG"));
    ide.tpImp = Cod(StrToTipoImpressao, QStringLiteral("tpImp"));
    ide.tpEmis = Cod(StrToTipoEmissao, QStringLiteral("tpEmis"));
    ide.cDV = Int(QStringLiteral("cDV"));
    ide.tpAmb = Cod(StrToTipoAmbiente, QStringLiteral("tpAmb"));
    ide.finNFe = Cod(StrToFinalidadeNFe, QStringLiteral("finNFe"));
    if (de310) {
        ide.indFinal = Cod(StrToConsumidorFinal, QStringLiteral("indFinal"));
        ide.indPres = Cod(StrToPresencaComprador, QStringLiteral("indPres"));
    }
    ide.procEmi = Cod(StrToProcessoEmissao, QStringLiteral("procEmi"));
    ide.verProc = Str(QStringLiteral("verProc"));
    // Read with its offset in whatever version, unlike the two dates above.
    ide.dhCont = Momento(QStringLiteral("dhCont"));
    ide.xJust = Str(QStringLiteral("xJust"));
    // Must stay last: it makes an NFref group the current one, and any field of ide read
    // afterwards would be searched for there.
    LerReferenciados();
}

void TNFeR::LerReferenciados()
{
    // Puts ide back as the level 1 group so that the level 2 loop searches inside it. The answer
    // is ignored because LerIde has already found the group.
    Extrai(1, QStringLiteral("ide"));
    TNFrefCollection& refs = m_nfe.Ide.NFref;
    refs.Clear();
    // Counts from 1 and stops at the first number without a group, so an ide with no references
    // leaves the list empty.
    for (int i = 1; Extrai(2, QStringLiteral("NFref"), i); ++i) {
        TNFrefCollectionItem& ref = *refs.New();
        ref.refNFe = Esp(QStringLiteral("refNFe"));
        // Reading refNF as a field is used just to see whether it has content. The group is not
        // selected, so cUF, mod and the rest are read from the whole NFref.
        if (!Esp(QStringLiteral("refNF")).trimmed().isEmpty()) {
            ref.RefNF.cUF = Int(QStringLiteral("cUF"));
            ref.RefNF.AAMM = Esp(QStringLiteral("AAMM"));
            ref.RefNF.CNPJ = Esp(QStringLiteral("CNPJ"));
            ref.RefNF.modelo = Int(QStringLiteral("mod"));
            ref.RefNF.serie = Int(QStringLiteral("serie"));
            ref.RefNF.nNF = Int(QStringLiteral("nNF"));
        }
        if (!Esp(QStringLiteral("refNFP")).isEmpty()) {
            ref.RefNFP.cUF = Int(QStringLiteral("cUF"));
            ref.RefNFP.AAMM = Esp(QStringLiteral("AAMM"));
            ref.RefNFP.CNPJCPF = CNPJCPF();
            ref.RefNFP.IE = Esp(QStringLiteral("IE"));
            // This model is stored as text, unlike the one in RefNF. Going through Int normalizes
            // it: "04" is stored as "4".
            ref.RefNFP.modelo = QString::number(Int(QStringLiteral("mod")));
            ref.RefNFP.serie = Int(QStringLiteral("serie"));
            ref.RefNFP.nNF = Int(QStringLiteral("nNF"));
        }
        ref.refCTe = Esp(QStringLiteral("refCTe"));
        ref.RefECF.modelo = Cod(StrToECFModRef, QStringLiteral("mod"));
        ref.RefECF.nECF = Str(QStringLiteral("nECF"));
        ref.RefECF.nCOO = Str(QStringLiteral("nCOO"));
    }
}

// Reads the address from the current group, so the caller selects enderEmit or enderDest first.
// Country code and name get a default here; LerLocal, which reads similar fields, leaves them at 0
// and empty.
void TNFeR::LerEndereco(TEndereco& endereco)
{
    endereco.xLgr = Str(QStringLiteral("xLgr"));
    endereco.nro = Str(QStringLiteral("nro"));
    endereco.xCpl = Str(QStringLiteral("xCpl"));
    endereco.xBairro = Str(QStringLiteral("xBairro"));
    endereco.cMun = Int(QStringLiteral("cMun"));
    endereco.xMun = Str(QStringLiteral("xMun"));
    endereco.UF = Str(QStringLiteral("UF"));
    endereco.CEP = Int(QStringLiteral("CEP"));
    endereco.cPais = Int(QStringLiteral("cPais"));
    // 1058 is the code of Brazil in the country table the NF-e uses. Code and name are defaulted
    // separately, each judged by its own element.
    if (endereco.cPais == 0)
        endereco.cPais = 1058;
    endereco.xPais = Str(QStringLiteral("xPais"));
    if (endereco.xPais.isEmpty())
        endereco.xPais = QStringLiteral("BRASIL");
    endereco.fone = Str(QStringLiteral("fone"));
}

void TNFeR::LerEmitente()
{
    if (!Extrai(1, QStringLiteral("emit")))
        return;
    TEmit& emitente = m_nfe.Emit;
    emitente.CNPJCPF = CNPJCPF();
    emitente.xNome = Str(QStringLiteral("xNome"));
    emitente.xFant = Str(QStringLiteral("xFant"));
    emitente.IE = Str(QStringLiteral("IE"));
    emitente.IEST = Str(QStringLiteral("IEST"));
    emitente.IM = Str(QStringLiteral("IM"));
    emitente.CNAE = Str(QStringLiteral("CNAE"));
    emitente.CRT = Cod(StrToCRT, QStringLiteral("CRT"));
    // Selects emit again, so the address is looked for at level 2 within the issuer and not within
    // the recipient, whose address has the same fields.
    Extrai(1, QStringLiteral("emit"));
    if (Extrai(2, QStringLiteral("enderEmit")))
        LerEndereco(emitente.EnderEmit);
}

void TNFeR::LerAvulsa()
{
    if (!Extrai(1, QStringLiteral("avulsa")))
        return;
    TAvulsa& a = m_nfe.Avulsa;
    a.CNPJ = Str(QStringLiteral("CNPJ"));
    a.xOrgao = Str(QStringLiteral("xOrgao"));
    a.matr = Str(QStringLiteral("matr"));
    a.xAgente = Str(QStringLiteral("xAgente"));
    a.fone = Str(QStringLiteral("fone"));
    a.UF = Str(QStringLiteral("UF"));
    a.nDAR = Str(QStringLiteral("nDAR"));
    // dEmi and dPag are plain dates in this group whatever the layout, so Dat is used without
    // looking at m_versao.
    a.dEmi = Dat(QStringLiteral("dEmi"));
    a.vDAR = Dec(QStringLiteral("vDAR"));
    a.repEmi = Str(QStringLiteral("repEmi"));
    a.dPag = Dat(QStringLiteral("dPag"));
}

void TNFeR::LerDestinatario()
{
    TDest& dest = m_nfe.Dest;
    // An invoice without a recipient has the buyer set as a non-contributor, so indIEDest does not
    // keep a value from elsewhere. The other fields of Dest stay as they are.
    if (!Extrai(1, QStringLiteral("dest"))) {
        dest.indIEDest = inNaoContribuinte;
        return;
    }
    const bool de310 = m_versao >= 3;
    dest.CNPJCPF = CNPJCPF();
    if (de310)
        dest.idEstrangeiro = Str(QStringLiteral("idEstrangeiro"));
    dest.xNome = Str(QStringLiteral("xNome"));
    if (de310)
        dest.indIEDest = Cod(StrToindIEDest, QStringLiteral("indIEDest"));
    dest.IE = Str(QStringLiteral("IE"));
    dest.ISUF = Str(QStringLiteral("ISUF"));
    if (de310)
        dest.IM = Str(QStringLiteral("IM"));
    dest.Email = Str(QStringLiteral("email"));
    // dest needs no second selection here, since nothing but fields has been read since it became
    // the level 1 group.
    if (Extrai(2, QStringLiteral("enderDest")))
        LerEndereco(dest.EnderDest);
}

void TNFeR::LerLocal(TLocal& local)
{
    local.CNPJCPF = CNPJCPF();
    local.xNome = Str(QStringLiteral("xNome"));
    local.xLgr = Str(QStringLiteral("xLgr"));
    local.nro = Str(QStringLiteral("nro"));
    local.xCpl = Str(QStringLiteral("xCpl"));
    local.xBairro = Str(QStringLiteral("xBairro"));
    local.cMun = Int(QStringLiteral("cMun"));
    local.xMun = Str(QStringLiteral("xMun"));
    local.UF = Str(QStringLiteral("UF"));
    local.CEP = Int(QStringLiteral("CEP"));
    local.cPais = Int(QStringLiteral("cPais"));
    local.xPais = Str(QStringLiteral("xPais"));
    local.fone = Str(QStringLiteral("fone"));
    local.Email = Str(QStringLiteral("email"));
    local.IE = Str(QStringLiteral("IE"));
}

void TNFeR::LerAutorizados()
{
    m_nfe.autXML.Clear();
    // The tree lists the autXML elements of the whole document, and each becomes the current group
    // directly, without going through the levels.
    if (m_arvore) {
        for (const int grupo : m_arvore->Elementos(QStringLiteral("autXML"))) {
            m_arvore->DefinirGrupo(grupo);
            m_nfe.autXML.New()->CNPJCPF = CNPJCPF();
        }
        return;
    }
    const QString documento = Leitor.Arquivo;
    // The list is complete before the loop starts, so changing Leitor inside it does not affect
    // the search. Setting Grupo is enough because just one field is read and nothing deeper is
    // extracted.
    for (const QString& grupo : GruposDoDocumento(QStringLiteral("autXML"))) {
        Leitor.Grupo = grupo;
        m_nfe.autXML.New()->CNPJCPF = CNPJCPF();
    }
    Leitor.Arquivo = documento;
}

// ---- repeated groups of the whole document ----------------------------------------------------

QStringList TNFeR::GruposDoDocumento(const QString& tag) const
{
    // rExtrai(1, tag, "", n) skips n - 1 closing tags and takes the group that starts before the
    // next one; the same walk, kept as a position instead of a copy of the rest of the text.
    const QString& texto = Leitor.Arquivo;
    const QString fim = QLatin1String("</") + tag + QLatin1Char('>');
    const QString fimComPrefixo = QLatin1String("</") + tag + QLatin1Char(':');
    // The character after the name keeps longer names out: "<dup" followed by ">", a space or ":"
    // does not match "<duplicata>". The forms are tried in this order and the first that fits
    // wins, even if another starts earlier in the text.
    const QString inicios[] = {QLatin1Char('<') + tag + QLatin1Char('>'), QLatin1Char('<') + tag + QLatin1Char(' '),
                               QLatin1Char('<') + tag + QLatin1Char(':')};
    QStringList grupos;
    qsizetype desde = 0;
    while (desde < texto.size()) {
        const qsizetype proximoFim = texto.indexOf(fim, desde);
        qsizetype j = proximoFim;
        qsizetype tamanhoFim = fim.size();
        // The prefixed closing tag is tried when no plain one is left in the rest of the text, and
        // its own length has to go with it.
        if (j < 0) {
            j = texto.indexOf(fimComPrefixo, desde);
            tamanhoFim = fimComPrefixo.size();
        }
        if (j < 0)
            break;
        // The start is looked for up to one character past the closing tag, as rExtrai's window.
        qsizetype s = -1;
        for (const QString& inicio : inicios) {
            const qsizetype p = texto.indexOf(inicio, desde);
            // With tag dup and the text "<dup>A</dup>", the start is at 0 and 5 long, the closing
            // tag is at 6 and 6 long. 0 + 5 is within 6 + 6 + 1, so the start is accepted and the
            // group is the full 12 characters.
            if (p >= 0 && p + inicio.size() <= j + tamanhoFim + 1) {
                s = p;
                break;
            }
        }
        // A closing tag without a start in its window ends the walk. In "</dup><dup>A</dup>" the
        // first closing tag is at 0 and the window reaches 7, but the start at 6 ends at 11, so
        // the list stays empty.
        if (s < 0)
            break;
        // The group keeps its own opening and closing tags, because TornarGrupo extracts it again
        // by that tag.
        grupos << texto.mid(s, j + tamanhoFim - s).trimmed();
        // A group closed by the prefixed form is the last one: there is no plain closing tag from
        // which the position could move on.
        if (proximoFim < 0)
            break;
        desde = proximoFim + fim.size();
    }
    return grupos;
}

// Makes one group the entire text and then selects it at level 1, so that a level 2 Extrai cannot
// wander into the next group. The caller has to put the document back into Arquivo afterwards.
void TNFeR::TornarGrupo(const QString& grupo, const QString& tag)
{
    Leitor.Arquivo = grupo;
    Leitor.rExtrai(1, tag);
}

// ---- items ----------------------------------------------------------------------------------------

void TNFeR::LerItens()
{
    if (m_arvore) {
        LerItensDaArvore();
        return;
    }
    const QString documento = Leitor.Arquivo;
    const qsizetype inicio = documento.indexOf(kInicioItem);
    const qsizetype total = documento.indexOf(QLatin1String("<total"));
    QString secao;
    // Also covers a missing "<total", whose index of -1 is never above a start of 0 or more. The
    // section then stays empty and the loop below ends on its first search, with no items.
    if (inicio >= 0 && total > inicio) {
        secao = documento.mid(inicio, total - inicio);
        // Line breaks are taken out of the section alone; the document that is put back at the end
        // keeps them.
        secao.remove(QLatin1String("\r\n"));
    }
    m_nfe.Det.Clear();
    const QString atributo = QStringLiteral("nItem=");
    // Each item is the text from the first "<det nItem=" left in the section through the first
    // "</det>" after it, and it is taken out of the section before the next is looked for. Taking
    // it out and searching from the start finds what searching on from its end finds, so a position
    // walks the section instead of a copy of the rest being made per item.
    qsizetype desde = 0;
    int contador = 0;
    while (true) {
        const qsizetype a = secao.indexOf(kInicioItem, desde);
        if (a < 0)
            break;
        const qsizetype f = secao.indexOf(kFimItem, a);
        // An item without "</det>" takes the rest of the section. The next search then begins at
        // its end and finds nothing, so the loop still finishes.
        const qsizetype fimItem = f < 0 ? secao.size() : f + kFimItem.size();
        const QString item = secao.mid(a, fimItem - a);
        desde = fimItem;

        Leitor.Arquivo = QStringLiteral("Item ") + item;
        // Steps over the attribute name and one quote character. In <det nItem="12"> the name is
        // at 5 and 6 long, so the number starts at 12; the closing quote is at 14 and the two
        // characters between are "12".
        const qsizetype n0 = item.indexOf(atributo) + atributo.size() + 1;
        const qsizetype n1 = item.indexOf(m_aspas, n0);
        // Without a closing quote the rest of the item is taken, which is no integer, so the
        // reading stops with an exception instead of guessing a number.
        const int n = InteiroEstrito(item.mid(n0, n1 < 0 ? -1 : n1 - n0));

        TDetCollectionItem& det = *m_nfe.Det.New();
        // The item gets its position, not the number written in the document: items written as 5
        // and 7 become 1 and 2. The written number serves just to find the group.
        det.Prod.nItem = contador + 1;
        ++contador;
        // The opening tag is searched for together with its attribute and quotes, while the
        // closing one is a bare det, so the two are passed separately.
        const QString grupo = Leitor.rExtrai(1, QStringLiteral("det nItem=") + m_aspas + QString::number(n) + m_aspas,
                                             QStringLiteral("det"));
        // An attribute written otherwise than its number's plain form (01) finds no group: the entry
        // stays empty rather than reading whatever an earlier item left at the deeper levels.
        if (!grupo.isEmpty())
            LerItem(det);
    }
    Leitor.Arquivo = documento;
}

void TNFeR::LerItensDaArvore()
{
    // The items CarregarArvore counted, each read in its own element as the text reads each in its
    // own text.
    m_nfe.Det.Clear();
    int contador = 0;
    // Needs the list filled by CarregarArvore for this same document. std::as_const keeps the loop
    // from detaching the shared container.
    for (const auto& [elemento, valor] : std::as_const(m_itensDaArvore)) {
        // Throws for a number that is no integer, as the text reader does, so that the choice of
        // source does not change which documents are refused.
        const int n = InteiroEstrito(valor);
        TDetCollectionItem& det = *m_nfe.Det.New();
        det.Prod.nItem = ++contador;
        // Confines the search to this element, so that the levels below det cannot reach another
        // item.
        m_arvore->DefinirArquivo(elemento);
        // A number written otherwise than its plain form (01) finds no group in the text.
        if (valor == QString::number(n) && m_arvore->rExtrai(1, QStringLiteral("det")))
            LerItem(det);
        else
            m_arvore->DefinirGrupo(TLeitorArvore::kVazio);
    }
    // The groups after the items are searched for from level 1 and need the whole document again.
    m_arvore->DefinirArquivo(TLeitorArvore::kDocumento);
}

void TNFeR::LerItem(TDetCollectionItem& det)
{
    // Read while det is still the current group; from the next Extrai on, fields would be searched
    // for in prod.
    det.infAdProd = Str(QStringLiteral("infAdProd"));
    if (Extrai(2, QStringLiteral("prod")))
        LerProduto(det.Prod);
    if (Extrai(2, QStringLiteral("imposto")))
        LerImpostos(det);
    // A sibling of imposto, so it is taken at level 2. Its IPI at level 3 is the returned tax and
    // is a different group from the IPI that LerImpostos reads.
    if (Extrai(2, QStringLiteral("impostoDevol"))) {
        det.pDevol = Dec(QStringLiteral("pDevol"));
        if (Extrai(3, QStringLiteral("IPI")))
            det.vIPIDevol = Dec(QStringLiteral("vIPIDevol"));
    }
}

void TNFeR::LerProduto(TProd& prod)
{
    const bool de400 = m_versao >= 4;
    prod.cProd = Str(QStringLiteral("cProd"));
    prod.cEAN = Str(QStringLiteral("cEAN"));
    prod.xProd = Str(QStringLiteral("xProd"));
    prod.NCM = Str(QStringLiteral("NCM"));
    prod.CEST = Str(QStringLiteral("CEST"));
    // These three belong to layout 4.00; for older documents they keep the values the new item
    // came with.
    if (de400) {
        prod.indEscala = Cod(StrToIndEscala, QStringLiteral("indEscala"));
        prod.CNPJFab = Str(QStringLiteral("CNPJFab"));
        prod.cBenef = Str(QStringLiteral("cBenef"));
    }
    prod.EXTIPI = Str(QStringLiteral("EXTIPI"));
    prod.CFOP = Esp(QStringLiteral("CFOP"));
    prod.uCom = Str(QStringLiteral("uCom"));
    prod.qCom = Dec(QStringLiteral("qCom"));
    // The unit price goes through Dbl and its tcDe10, while quantity and total use the tcDe4 of
    // Dec. A price such as 0.1234567 would not fit in four places.
    prod.vUnCom = Dbl(QStringLiteral("vUnCom"));
    prod.vProd = Dec(QStringLiteral("vProd"));
    prod.cEANTrib = Str(QStringLiteral("cEANTrib"));
    prod.uTrib = Str(QStringLiteral("uTrib"));
    prod.qTrib = Dec(QStringLiteral("qTrib"));
    prod.vUnTrib = Dbl(QStringLiteral("vUnTrib"));
    prod.vFrete = Dec(QStringLiteral("vFrete"));
    prod.vSeg = Dec(QStringLiteral("vSeg"));
    prod.vDesc = Dec(QStringLiteral("vDesc"));
    prod.vOutro = Dec(QStringLiteral("vOutro"));
    // Read as a number: an absent element is 0, which does not enter the total.
    const plat::Decimal indTot = Campo(tcDe2, QStringLiteral("indTot")).value<plat::Decimal>();
    bool ok = false;
    // The converter expects a code, so a whole number is passed without decimals: "1.00" becomes
    // "1". Any other value, such as 1.5, goes in as its own text, for the converter to judge.
    prod.IndTot = StrToIndicadorTotal(
        ok, indTot.arredondado(0) == indTot ? QString::number(indTot.parteInteira()) : indTot.paraTexto());
    prod.xPed = Str(QStringLiteral("xPed"));
    prod.nItemPed = Str(QStringLiteral("nItemPed"));
    prod.nRECOPI = Str(QStringLiteral("nRECOPI"));
    prod.nFCI = Str(QStringLiteral("nFCI"));
    // The lists and the two groups after them replace the current group, so the plain fields of
    // prod have to be read before this line.
    LerListasDoProduto(prod);
    if (Extrai(3, QStringLiteral("veicProd")))
        LerVeiculo(prod);
    if (Extrai(3, QStringLiteral("comb")))
        LerCombustivel(prod);
}

// Each list is emptied and then filled by counting groups at level 3. Going back to level 3
// searches in prod again, so the failed Extrai that ends one list does no harm to the next.
void TNFeR::LerListasDoProduto(TProd& prod)
{
    prod.NVE.Clear();
    // NVE is group and field at once: the element is selected and then its own content is read by
    // the same tag.
    for (int i = 1; Extrai(3, QStringLiteral("NVE"), i); ++i)
        prod.NVE.New()->NVE = Str(QStringLiteral("NVE"));

    prod.DI.Clear();
    for (int i = 1; Extrai(3, QStringLiteral("DI"), i); ++i) {
        TDICollectionItem& di = *prod.DI.New();
        di.nDi = Str(QStringLiteral("nDI"));
        di.dDi = Dat(QStringLiteral("dDI"));
        di.xLocDesemb = Str(QStringLiteral("xLocDesemb"));
        di.UFDesemb = Str(QStringLiteral("UFDesemb"));
        di.dDesemb = Dat(QStringLiteral("dDesemb"));
        di.tpViaTransp = CodInt(StrToTipoViaTransp, QStringLiteral("tpViaTransp"));
        di.vAFRMM = Dec(QStringLiteral("vAFRMM"));
        di.tpIntermedio = CodInt(StrToTipoIntermedio, QStringLiteral("tpIntermedio"));
        di.CNPJ = CNPJCPF();
        di.UFTerceiro = Str(QStringLiteral("UFTerceiro"));
        di.cExportador = Str(QStringLiteral("cExportador"));
        di.adi.Clear();
        // adi sits inside DI, hence level 4, and is read after the fields of DI because it takes
        // over as the current group. The next turn of the outer loop selects its DI from prod
        // again.
        for (int k = 1; Extrai(4, QStringLiteral("adi"), k); ++k) {
            TAdiCollectionItem& adi = *di.adi.New();
            adi.nAdicao = Int(QStringLiteral("nAdicao"));
            adi.nSeqAdi = Int(QStringLiteral("nSeqAdic"));
            adi.cFabricante = Str(QStringLiteral("cFabricante"));
            adi.vDescDI = Dec(QStringLiteral("vDescDI"));
            adi.nDraw = Str(QStringLiteral("nDraw"));
        }
    }

    prod.detExport.Clear();
    for (int i = 1; Extrai(3, QStringLiteral("detExport"), i); ++i) {
        TdetExportCollectionItem& e = *prod.detExport.New();
        // Belongs to detExport itself, so it is read before exportInd becomes the current group.
        e.nDraw = Str(QStringLiteral("nDraw"));
        Extrai(4, QStringLiteral("exportInd"));
        // Without exportInd the current group is empty and the three read empty.
        e.nRE = Str(QStringLiteral("nRE"));
        e.chNFe = Str(QStringLiteral("chNFe"));
        e.qExport = Dec(QStringLiteral("qExport"));
    }

    prod.rastro.Clear();
    for (int i = 1; Extrai(3, QStringLiteral("rastro"), i); ++i) {
        TRastroCollectionItem& r = *prod.rastro.New();
        r.nLote = Str(QStringLiteral("nLote"));
        r.qLote = Dec(QStringLiteral("qLote"));
        r.dFab = Dat(QStringLiteral("dFab"));
        r.dVal = Dat(QStringLiteral("dVal"));
        r.cAgreg = Str(QStringLiteral("cAgreg"));
    }

    prod.med.Clear();
    for (int i = 1; Extrai(3, QStringLiteral("med"), i); ++i) {
        TmedCollectionItem& m = *prod.med.New();
        m.cProdANVISA = Str(QStringLiteral("cProdANVISA"));
        m.xMotivoIsencao = Str(QStringLiteral("xMotivoIsencao"));
        m.nLote = Str(QStringLiteral("nLote"));
        m.qLote = Dec(QStringLiteral("qLote"));
        m.dFab = Dat(QStringLiteral("dFab"));
        m.dVal = Dat(QStringLiteral("dVal"));
        m.vPMC = Dec(QStringLiteral("vPMC"));
    }

    prod.arma.Clear();
    for (int i = 1; Extrai(3, QStringLiteral("arma"), i); ++i) {
        TarmaCollectionItem& a = *prod.arma.New();
        a.tpArma = Cod(StrToTipoArma, QStringLiteral("tpArma"));
        a.nSerie = Str(QStringLiteral("nSerie"));
        a.nCano = Str(QStringLiteral("nCano"));
        a.descr = Str(QStringLiteral("descr"));
    }
}

// Expects veicProd as the current group. Weights, power and engine size are kept as text exactly
// where LerTransporte turns the weights of volumes into numbers.
void TNFeR::LerVeiculo(TProd& prod)
{
    TveicProd& v = prod.veicProd;
    v.tpOP = Cod(StrToTipoOperacao, QStringLiteral("tpOp"));
    v.chassi = Str(QStringLiteral("chassi"));
    v.cCor = Str(QStringLiteral("cCor"));
    v.xCor = Str(QStringLiteral("xCor"));
    v.pot = Str(QStringLiteral("pot"));
    v.Cilin = Str(QStringLiteral("cilin"));
    v.pesoL = Str(QStringLiteral("pesoL"));
    v.pesoB = Str(QStringLiteral("pesoB"));
    v.nSerie = Str(QStringLiteral("nSerie"));
    v.tpComb = Str(QStringLiteral("tpComb"));
    v.nMotor = Str(QStringLiteral("nMotor"));
    v.CMT = Str(QStringLiteral("CMT"));
    v.dist = Str(QStringLiteral("dist"));
    v.anoMod = Int(QStringLiteral("anoMod"));
    v.anoFab = Int(QStringLiteral("anoFab"));
    v.tpPint = Str(QStringLiteral("tpPint"));
    v.tpVeic = Int(QStringLiteral("tpVeic"));
    v.espVeic = Int(QStringLiteral("espVeic"));
    v.VIN = Str(QStringLiteral("VIN"));
    v.condVeic = Cod(StrToCondicaoVeiculo, QStringLiteral("condVeic"));
    v.cMod = Str(QStringLiteral("cMod"));
    v.cCorDENATRAN = Str(QStringLiteral("cCorDENATRAN"));
    v.lota = Int(QStringLiteral("lota"));
    v.tpRest = Int(QStringLiteral("tpRest"));
}

void TNFeR::LerCombustivel(TProd& prod)
{
    TComb& c = prod.comb;
    c.cProdANP = Int(QStringLiteral("cProdANP"));
    c.pMixGN = Dec(QStringLiteral("pMixGN"));
    c.descANP = Str(QStringLiteral("descANP"));
    c.pGLP = Dec(QStringLiteral("pGLP"));
    c.pGNn = Dec(QStringLiteral("pGNn"));
    c.pGNi = Dec(QStringLiteral("pGNi"));
    c.vPart = Dec(QStringLiteral("vPart"));
    c.CODIF = Esp(QStringLiteral("CODIF"));
    c.qTemp = Dec(QStringLiteral("qTemp"));
    // The first UFCons of the fuel group, the consumption group's own included.
    c.UFcons = Str(QStringLiteral("UFCons"));
    // Provisional: it stands when there is no ICMSCons group, and the value of that group replaces
    // it at the end of the method.
    c.ICMSCons.UFcons = c.UFcons;
    // The groups from here on are siblings at level 4 of comb. Each is optional, and one that is
    // absent leaves its part of the record untouched.
    if (Extrai(4, QStringLiteral("CIDE"))) {
        c.CIDE.qBCProd = Dec(QStringLiteral("qBCProd"));
        c.CIDE.vAliqProd = Dec(QStringLiteral("vAliqProd"));
        c.CIDE.vCIDE = Dec(QStringLiteral("vCIDE"));
    }
    if (Extrai(4, QStringLiteral("encerrante"))) {
        c.encerrante.nBico = Int(QStringLiteral("nBico"));
        c.encerrante.nBomba = Int(QStringLiteral("nBomba"));
        c.encerrante.nTanque = Int(QStringLiteral("nTanque"));
        c.encerrante.vEncIni = Dec(QStringLiteral("vEncIni"));
        c.encerrante.vEncFin = Dec(QStringLiteral("vEncFin"));
    }
    // The element is called ICMSComb while the member is ICMS; searching for the member's name
    // would not find this group.
    if (Extrai(4, QStringLiteral("ICMSComb"))) {
        c.ICMS.vBCICMS = Dec(QStringLiteral("vBCICMS"));
        c.ICMS.vICMS = Dec(QStringLiteral("vICMS"));
        c.ICMS.vBCICMSST = Dec(QStringLiteral("vBCICMSST"));
        c.ICMS.vICMSST = Dec(QStringLiteral("vICMSST"));
    }
    if (Extrai(4, QStringLiteral("ICMSInter"))) {
        c.ICMSInter.vBCICMSSTDest = Dec(QStringLiteral("vBCICMSSTDest"));
        c.ICMSInter.vICMSSTDest = Dec(QStringLiteral("vICMSSTDest"));
    }
    if (Extrai(4, QStringLiteral("ICMSCons"))) {
        c.ICMSCons.vBCICMSSTCons = Dec(QStringLiteral("vBCICMSSTCons"));
        c.ICMSCons.vICMSSTCons = Dec(QStringLiteral("vICMSSTCons"));
        c.ICMSCons.UFcons = Str(QStringLiteral("UFCons"));
    }
}

void TNFeR::LerImpostos(TDetCollectionItem& det)
{
    TImposto& imp = det.Imposto;
    // Read first, while imposto is the current group; each tax below replaces it.
    imp.vTotTrib = Dec(QStringLiteral("vTotTrib"));
    if (Extrai(3, QStringLiteral("ICMS")))
        LerICMS(imp.ICMS);
    // Taken at level 3 like the other taxes, so it is searched for in imposto even though LerICMS
    // has gone down to level 4.
    if (Extrai(3, QStringLiteral("ICMSUFDest"))) {
        TICMSUFDest& u = imp.ICMSUFDest;
        u.vBCUFDest = Dec(QStringLiteral("vBCUFDest"));
        u.vBCFCPUFDest = Dec(QStringLiteral("vBCFCPUFDest"));
        u.pFCPUFDest = Dec(QStringLiteral("pFCPUFDest"));
        u.pICMSUFDest = Dec(QStringLiteral("pICMSUFDest"));
        u.pICMSInter = Dec(QStringLiteral("pICMSInter"));
        u.pICMSInterPart = Dec(QStringLiteral("pICMSInterPart"));
        u.vFCPUFDest = Dec(QStringLiteral("vFCPUFDest"));
        u.vICMSUFDest = Dec(QStringLiteral("vICMSUFDest"));
        u.vICMSUFRemet = Dec(QStringLiteral("vICMSUFRemet"));
    }
    if (Extrai(3, QStringLiteral("IPI")))
        LerIPI(imp.IPI);
    if (Extrai(3, QStringLiteral("II"))) {
        imp.II.vBc = Dec(QStringLiteral("vBC"));
        imp.II.vDespAdu = Dec(QStringLiteral("vDespAdu"));
        imp.II.vII = Dec(QStringLiteral("vII"));
        imp.II.vIOF = Dec(QStringLiteral("vIOF"));
    }
    // The variant inside PIS is not selected; its fields are found from the outer group. Both ways
    // of charging are read, by value (vBC, pPIS) and by quantity (qBCProd, vAliqProd), with no
    // choice made by CST. COFINS works the same way.
    if (Extrai(3, QStringLiteral("PIS"))) {
        imp.PIS.CST = Cod(StrToCstPis, QStringLiteral("CST"));
        imp.PIS.vBC = Dec(QStringLiteral("vBC"));
        imp.PIS.pPIS = Dec(QStringLiteral("pPIS"));
        imp.PIS.vPIS = Dec(QStringLiteral("vPIS"));
        imp.PIS.qBCProd = Dec(QStringLiteral("qBCProd"));
        imp.PIS.vAliqProd = Dec(QStringLiteral("vAliqProd"));
    }
    if (Extrai(3, QStringLiteral("PISST"))) {
        imp.PISST.vBc = Dec(QStringLiteral("vBC"));
        imp.PISST.pPis = Dec(QStringLiteral("pPIS"));
        imp.PISST.qBCProd = Dec(QStringLiteral("qBCProd"));
        imp.PISST.vAliqProd = Dec(QStringLiteral("vAliqProd"));
        imp.PISST.vPIS = Dec(QStringLiteral("vPIS"));
    }
    if (Extrai(3, QStringLiteral("COFINS"))) {
        imp.COFINS.CST = Cod(StrToCstCofins, QStringLiteral("CST"));
        imp.COFINS.vBC = Dec(QStringLiteral("vBC"));
        imp.COFINS.pCOFINS = Dec(QStringLiteral("pCOFINS"));
        imp.COFINS.qBCProd = Dec(QStringLiteral("qBCProd"));
        imp.COFINS.vAliqProd = Dec(QStringLiteral("vAliqProd"));
        imp.COFINS.vCOFINS = Dec(QStringLiteral("vCOFINS"));
    }
    if (Extrai(3, QStringLiteral("COFINSST"))) {
        imp.COFINSST.vBC = Dec(QStringLiteral("vBC"));
        imp.COFINSST.pCOFINS = Dec(QStringLiteral("pCOFINS"));
        imp.COFINSST.qBCProd = Dec(QStringLiteral("qBCProd"));
        imp.COFINSST.vAliqProd = Dec(QStringLiteral("vAliqProd"));
        imp.COFINSST.vCOFINS = Dec(QStringLiteral("vCOFINS"));
    }
    if (Extrai(3, QStringLiteral("ISSQN"))) {
        TISSQN& s = imp.ISSQN;
        s.vBC = Dec(QStringLiteral("vBC"));
        s.vAliq = Dec(QStringLiteral("vAliq"));
        s.vISSQN = Dec(QStringLiteral("vISSQN"));
        s.cMunFG = Int(QStringLiteral("cMunFG"));
        s.cListServ = Str(QStringLiteral("cListServ"));
        s.cSitTrib = Cod(StrToISSQNcSitTrib, QStringLiteral("cSitTrib"));
        s.vDeducao = Dec(QStringLiteral("vDeducao"));
        s.vOutro = Dec(QStringLiteral("vOutro"));
        s.vDescIncond = Dec(QStringLiteral("vDescIncond"));
        s.vDescCond = Dec(QStringLiteral("vDescCond"));
        s.vISSRet = Dec(QStringLiteral("vISSRet"));
        s.indISS = Cod(StrToindISS, QStringLiteral("indISS"));
        s.cServico = Str(QStringLiteral("cServico"));
        s.cMun = Int(QStringLiteral("cMun"));
        s.cPais = Int(QStringLiteral("cPais"));
        s.nProcesso = Str(QStringLiteral("nProcesso"));
        s.indIncentivo = Cod(StrToindIncentivo, QStringLiteral("indIncentivo"));
    }
}

// Reads the fields of whatever inner group ICMS contains without asking which one it is, as the
// variants use the same tags for the same things. The inner group matters just at the end, where
// the same CST has two meanings.
void TNFeR::LerICMS(TICMS& icms)
{
    icms.orig = Cod(StrToOrigemMercadoria, QStringLiteral("orig"));
    icms.CST = Cod(StrToCSTIcms, QStringLiteral("CST"));
    // CST and CSOSN are both read: which one an item carries depends on the tax regime of the
    // issuer.
    icms.CSOSN = CodInt(StrToCSOSNIcms, QStringLiteral("CSOSN"));
    icms.modBC = Cod(StrToDeterminacaoBaseIcms, QStringLiteral("modBC"));
    icms.pRedBC = Dec(QStringLiteral("pRedBC"));
    icms.vBC = Dec(QStringLiteral("vBC"));
    icms.pICMS = Dec(QStringLiteral("pICMS"));
    icms.vICMSOp = Dec(QStringLiteral("vICMSOp"));
    icms.pDif = Dec(QStringLiteral("pDif"));
    icms.vICMSDif = Dec(QStringLiteral("vICMSDif"));
    icms.vICMS = Dec(QStringLiteral("vICMS"));
    icms.vBCFCP = Dec(QStringLiteral("vBCFCP"));
    icms.pFCP = Dec(QStringLiteral("pFCP"));
    icms.vFCP = Dec(QStringLiteral("vFCP"));
    icms.modBCST = Cod(StrToDeterminacaoBaseIcmsST, QStringLiteral("modBCST"));
    icms.pMVAST = Dec(QStringLiteral("pMVAST"));
    icms.pRedBCST = Dec(QStringLiteral("pRedBCST"));
    icms.vBCST = Dec(QStringLiteral("vBCST"));
    icms.pICMSST = Dec(QStringLiteral("pICMSST"));
    icms.vICMSST = Dec(QStringLiteral("vICMSST"));
    icms.vBCFCPST = Dec(QStringLiteral("vBCFCPST"));
    icms.pFCPST = Dec(QStringLiteral("pFCPST"));
    icms.vFCPST = Dec(QStringLiteral("vFCPST"));
    icms.UFST = Str(QStringLiteral("UFST"));
    icms.pBCOp = Dec(QStringLiteral("pBCOp"));
    icms.vBCSTRet = Dec(QStringLiteral("vBCSTRet"));
    icms.vICMSSTRet = Dec(QStringLiteral("vICMSSTRet"));
    icms.vICMSDeson = Dec(QStringLiteral("vICMSDeson"));
    icms.vBCFCPSTRet = Dec(QStringLiteral("vBCFCPSTRet"));
    icms.pFCPSTRet = Dec(QStringLiteral("pFCPSTRet"));
    icms.vFCPSTRet = Dec(QStringLiteral("vFCPSTRet"));
    icms.pST = Dec(QStringLiteral("pST"));
    icms.motDesICMS = Cod(StrToMotivoDesoneracaoICMS, QStringLiteral("motDesICMS"));
    icms.pCredSN = Dec(QStringLiteral("pCredSN"));
    icms.vCredICMSSN = Dec(QStringLiteral("vCredICMSSN"));
    icms.vBCSTDest = Dec(QStringLiteral("vBCSTDest"));
    icms.vICMSSTDest = Dec(QStringLiteral("vICMSSTDest"));
    icms.pRedBCEfet = Dec(QStringLiteral("pRedBCEfet"));
    icms.vBCEfet = Dec(QStringLiteral("vBCEfet"));
    icms.pICMSEfet = Dec(QStringLiteral("pICMSEfet"));
    icms.vICMSEfet = Dec(QStringLiteral("vICMSEfet"));
    icms.vICMSSubstituto = Dec(QStringLiteral("vICMSSubstituto"));
    // The model's special members are known only by their inner group.
    if (Extrai(4, QStringLiteral("ICMSPart"))) {
        // A code 10 inside ICMSPart becomes cstPart10, while the same 10 in an ordinary group
        // stays cst10. Codes other than 10 and 90 are left alone. This needs CST to be read
        // already and, since it changes the current group, has to follow the other fields.
        if (icms.CST == cst10)
            icms.CST = cstPart10;
        else if (icms.CST == cst90)
            icms.CST = cstPart90;
    } else if (Extrai(4, QStringLiteral("ICMSST"))) {
        // The same idea for ICMSST: 41 becomes cstRep41 and 60 becomes cstRep60. It is tried when
        // there is no ICMSPart, so a code is changed at most once.
        if (icms.CST == cst41)
            icms.CST = cstRep41;
        else if (icms.CST == cst60)
            icms.CST = cstRep60;
    }
}

void TNFeR::LerIPI(TIPI& ipi)
{
    ipi.clEnq = Str(QStringLiteral("clEnq"));
    ipi.CNPJProd = Str(QStringLiteral("CNPJProd"));
    ipi.cSelo = Str(QStringLiteral("cSelo"));
    ipi.qSelo = Int(QStringLiteral("qSelo"));
    ipi.cEnq = Str(QStringLiteral("cEnq"));
    // A default by direction, 53 for an entry and 03 for an exit, which stays when neither group
    // below is present. It relies on LerIde having filled tpNF before the items are read.
    if (m_nfe.Ide.tpNF == tnEntrada)
        ipi.CST = ipi53;
    else if (m_nfe.Ide.tpNF == tnSaida)
        ipi.CST = ipi03;
    // Taken at level 3, so it replaces IPI as the current group, and the fields above had to be
    // read first.
    if (Extrai(3, QStringLiteral("IPITrib"))) {
        ipi.CST = Cod(StrToCstIpi, QStringLiteral("CST"));
        ipi.vBC = Dec(QStringLiteral("vBC"));
        ipi.qUnid = Dec(QStringLiteral("qUnid"));
        ipi.vUnid = Dec(QStringLiteral("vUnid"));
        ipi.pIPI = Dec(QStringLiteral("pIPI"));
        ipi.vIPI = Dec(QStringLiteral("vIPI"));
    }
    // The search starts from imposto again, so IPINT is found even though IPITrib was looked for
    // at the same level. Its CST, when present, has the last word.
    if (Extrai(3, QStringLiteral("IPINT")))
        ipi.CST = Cod(StrToCstIpi, QStringLiteral("CST"));
}

// ---- closing groups -----------------------------------------------------------------------------

void TNFeR::LerTotais()
{
    if (!Extrai(1, QStringLiteral("total")))
        return;
    TTotal& t = m_nfe.Total;
    // The selection is what keeps the totals apart: vBC, vPIS, vCOFINS and vOutro exist in ICMSTot
    // and in ISSQNtot with different meanings.
    if (Extrai(2, QStringLiteral("ICMSTot"))) {
        TICMSTot& i = t.ICMSTot;
        i.vBC = Dec(QStringLiteral("vBC"));
        i.vICMS = Dec(QStringLiteral("vICMS"));
        i.vICMSDeson = Dec(QStringLiteral("vICMSDeson"));
        i.vFCPUFDest = Dec(QStringLiteral("vFCPUFDest"));
        i.vICMSUFDest = Dec(QStringLiteral("vICMSUFDest"));
        i.vICMSUFRemet = Dec(QStringLiteral("vICMSUFRemet"));
        i.vFCP = Dec(QStringLiteral("vFCP"));
        i.vBCST = Dec(QStringLiteral("vBCST"));
        i.vST = Dec(QStringLiteral("vST"));
        i.vFCPST = Dec(QStringLiteral("vFCPST"));
        i.vFCPSTRet = Dec(QStringLiteral("vFCPSTRet"));
        i.vProd = Dec(QStringLiteral("vProd"));
        i.vFrete = Dec(QStringLiteral("vFrete"));
        i.vSeg = Dec(QStringLiteral("vSeg"));
        i.vDesc = Dec(QStringLiteral("vDesc"));
        i.vII = Dec(QStringLiteral("vII"));
        i.vIPI = Dec(QStringLiteral("vIPI"));
        i.vIPIDevol = Dec(QStringLiteral("vIPIDevol"));
        i.vPIS = Dec(QStringLiteral("vPIS"));
        i.vCOFINS = Dec(QStringLiteral("vCOFINS"));
        i.vOutro = Dec(QStringLiteral("vOutro"));
        i.vNF = Dec(QStringLiteral("vNF"));
        i.vTotTrib = Dec(QStringLiteral("vTotTrib"));
    }
    if (Extrai(2, QStringLiteral("ISSQNtot"))) {
        TISSQNtot& s = t.ISSQNtot;
        s.vServ = Dec(QStringLiteral("vServ"));
        s.vBC = Dec(QStringLiteral("vBC"));
        s.vISS = Dec(QStringLiteral("vISS"));
        s.vPIS = Dec(QStringLiteral("vPIS"));
        s.vCOFINS = Dec(QStringLiteral("vCOFINS"));
        // Below version 3 these are not looked for and keep the values they had.
        if (m_versao >= 3) {
            s.dCompet = Dat(QStringLiteral("dCompet"));
            s.vDeducao = Dec(QStringLiteral("vDeducao"));
            s.vOutro = Dec(QStringLiteral("vOutro"));
            s.vDescIncond = Dec(QStringLiteral("vDescIncond"));
            s.vDescCond = Dec(QStringLiteral("vDescCond"));
            s.vISSRet = Dec(QStringLiteral("vISSRet"));
            s.cRegTrib = Cod(StrToRegTribISSQN, QStringLiteral("cRegTrib"));
        }
    }
    if (Extrai(2, QStringLiteral("retTrib"))) {
        TretTrib& r = t.retTrib;
        r.vRetPIS = Dec(QStringLiteral("vRetPIS"));
        r.vRetCOFINS = Dec(QStringLiteral("vRetCOFINS"));
        r.vRetCSLL = Dec(QStringLiteral("vRetCSLL"));
        r.vBCIRRF = Dec(QStringLiteral("vBCIRRF"));
        r.vIRRF = Dec(QStringLiteral("vIRRF"));
        r.vBCRetPrev = Dec(QStringLiteral("vBCRetPrev"));
        r.vRetPrev = Dec(QStringLiteral("vRetPrev"));
    }
}

void TNFeR::LerTransporte()
{
    if (!Extrai(1, QStringLiteral("transp")))
        return;
    TTransp& t = m_nfe.Transp;
    // The three fields of transp itself come before the groups, for the same reason as elsewhere:
    // the first Extrai moves the current group.
    t.modFrete = Cod(StrToModalidadeFrete, QStringLiteral("modFrete"));
    t.vagao = Str(QStringLiteral("vagao"));
    t.balsa = Str(QStringLiteral("balsa"));
    if (Extrai(2, QStringLiteral("transporta"))) {
        t.Transporta.CNPJCPF = CNPJCPF();
        t.Transporta.xNome = Str(QStringLiteral("xNome"));
        t.Transporta.IE = Str(QStringLiteral("IE"));
        t.Transporta.xEnder = Str(QStringLiteral("xEnder"));
        t.Transporta.xMun = Str(QStringLiteral("xMun"));
        t.Transporta.UF = Str(QStringLiteral("UF"));
    }
    if (Extrai(2, QStringLiteral("retTransp"))) {
        t.retTransp.vServ = Dec(QStringLiteral("vServ"));
        t.retTransp.vBCRet = Dec(QStringLiteral("vBCRet"));
        t.retTransp.pICMSRet = Dec(QStringLiteral("pICMSRet"));
        t.retTransp.vICMSRet = Dec(QStringLiteral("vICMSRet"));
        t.retTransp.CFOP = Esp(QStringLiteral("CFOP"));
        // Strict where other codes use Int: a retTransp with an empty cMunFG throws and ends the
        // reading instead of storing 0.
        t.retTransp.cMunFG = InteiroEstrito(Str(QStringLiteral("cMunFG")));
    }
    if (Extrai(2, QStringLiteral("veicTransp"))) {
        t.veicTransp.placa = Str(QStringLiteral("placa"));
        t.veicTransp.UF = Str(QStringLiteral("UF"));
        t.veicTransp.RNTC = Str(QStringLiteral("RNTC"));
    }
    t.Reboque.Clear();
    for (int i = 1; Extrai(2, QStringLiteral("reboque"), i); ++i) {
        TreboqueCollectionItem& r = *t.Reboque.New();
        r.placa = Str(QStringLiteral("placa"));
        r.UF = Str(QStringLiteral("UF"));
        r.RNTC = Str(QStringLiteral("RNTC"));
    }
    t.Vol.Clear();
    for (int i = 1; Extrai(2, QStringLiteral("vol"), i); ++i) {
        TVolCollectionItem& v = *t.Vol.New();
        v.qVol = Int(QStringLiteral("qVol"));
        v.esp = Str(QStringLiteral("esp"));
        v.marca = Str(QStringLiteral("marca"));
        v.nVol = Str(QStringLiteral("nVol"));
        v.pesoL = Dec(QStringLiteral("pesoL"));
        v.pesoB = Dec(QStringLiteral("pesoB"));
        v.Lacres.Clear();
        // Seals are nested in each volume, so they are counted from 1 again at level 3, after the
        // fields of the volume. The next vol is then searched for in transp at level 2.
        for (int k = 1; Extrai(3, QStringLiteral("lacres"), k); ++k)
            v.Lacres.New()->nLacre = Str(QStringLiteral("nLacre"));
    }
}

void TNFeR::LerCobranca()
{
    // cobr serves as a gate: without it neither the invoice data nor the list of instalments is
    // touched, not even cleared.
    if (!Extrai(1, QStringLiteral("cobr")))
        return;
    TCobr& c = m_nfe.Cobr;
    // Taken at level 1, so fat is searched for in the document and replaces cobr as the current
    // group.
    if (Extrai(1, QStringLiteral("fat"))) {
        c.Fat.nFat = Str(QStringLiteral("nFat"));
        c.Fat.vOrig = Dec(QStringLiteral("vOrig"));
        c.Fat.vDesc = Dec(QStringLiteral("vDesc"));
        c.Fat.vLiq = Dec(QStringLiteral("vLiq"));
    }
    c.Dup.Clear();
    if (m_arvore) {
        // The instalments are likewise listed from the whole document, in document order, whether
        // or not fat was found.
        for (const int grupo : m_arvore->Elementos(QStringLiteral("dup"))) {
            m_arvore->DefinirGrupo(grupo);
            LerDuplicata(*c.Dup.New());
        }
        return;
    }
    const QString documento = Leitor.Arquivo;
    for (const QString& grupo : GruposDoDocumento(QStringLiteral("dup"))) {
        Leitor.Grupo = grupo;
        LerDuplicata(*c.Dup.New());
    }
    Leitor.Arquivo = documento;
}

// Reads from the current group, which both branches of LerCobranca set before calling it, so it
// needs no knowledge of the source.
void TNFeR::LerDuplicata(TDupCollectionItem& d)
{
    d.nDup = Str(QStringLiteral("nDup"));
    d.dVenc = Dat(QStringLiteral("dVenc"));
    d.vDup = Dec(QStringLiteral("vDup"));
}

void TNFeR::LerPagamentos()
{
    if (m_versao < 3)
        return;
    const QString documento = Leitor.Arquivo;
    TpagCollection& pag = m_nfe.pag;
    pag.Clear();
    const bool de400 = m_versao >= 4;
    // In 4.00 pag is a single wrapper that holds the change and a list of detPag; in 3.10 pag
    // itself repeats, once per payment, and there is no vTroco to read.
    if (de400 && Extrai(1, QStringLiteral("pag")))
        pag.vTroco = Dec(QStringLiteral("vTroco"));
    const QString tag = de400 ? QStringLiteral("detPag") : QStringLiteral("pag");
    if (m_arvore) {
        for (const int grupo : m_arvore->Elementos(tag)) {
            // A payment is made the whole search area and its level 1 group, not just the current
            // one as with dup, because LerPagamento looks for card at level 2.
            m_arvore->DefinirArquivo(grupo);
            m_arvore->rExtrai(1, tag);
            LerPagamento(*pag.New());
        }
        m_arvore->DefinirArquivo(TLeitorArvore::kDocumento);
        return;
    }
    for (const QString& grupo : GruposDoDocumento(tag)) {
        // The text counterpart of the two calls above; Arquivo holds one payment until the
        // document is put back after the loop.
        TornarGrupo(grupo, tag);
        LerPagamento(*pag.New());
    }
    Leitor.Arquivo = documento;
}

void TNFeR::LerPagamento(TpagCollectionItem& p)
{
    p.indPag = Cod(StrToIndicadorPagamento, QStringLiteral("indPag"));
    p.tPag = Cod(StrToFormaPagamento, QStringLiteral("tPag"));
    p.vPag = Dec(QStringLiteral("vPag"));
    // A payment without card keeps these four fields as the new entry came with them.
    if (Extrai(2, QStringLiteral("card"))) {
        p.tpIntegra = Cod(StrTotpIntegra, QStringLiteral("tpIntegra"));
        p.CNPJ = Str(QStringLiteral("CNPJ"));
        p.tBand = Cod(StrToBandeiraCartao, QStringLiteral("tBand"));
        p.cAut = Str(QStringLiteral("cAut"));
    }
}

void TNFeR::LerInformacoesAdicionais()
{
    if (!Extrai(1, QStringLiteral("infAdic")))
        return;
    TInfAdic& a = m_nfe.InfAdic;
    a.infAdFisco = Str(QStringLiteral("infAdFisco"));
    a.infCpl = Str(QStringLiteral("infCpl"));
    a.obsCont.Clear();
    for (int i = 1; Extrai(2, QStringLiteral("obsCont"), i); ++i) {
        TobsContCollectionItem& o = *a.obsCont.New();
        // xCampo is an attribute of the obsCont element, while xTexto is a child element, hence
        // the two different helpers.
        o.xCampo = Atributo(QStringLiteral("xCampo"));
        o.xTexto = Str(QStringLiteral("xTexto"));
    }
    a.obsFisco.Clear();
    for (int i = 1; Extrai(2, QStringLiteral("obsFisco"), i); ++i) {
        TobsFiscoCollectionItem& o = *a.obsFisco.New();
        o.xCampo = Atributo(QStringLiteral("xCampo"));
        o.xTexto = Str(QStringLiteral("xTexto"));
    }
    a.procRef.Clear();
    for (int i = 1; Extrai(2, QStringLiteral("procRef"), i); ++i) {
        TprocRefCollectionItem& p = *a.procRef.New();
        p.nProc = Str(QStringLiteral("nProc"));
        p.indProc = Cod(StrToIndicadorProcesso, QStringLiteral("indProc"));
    }
}

void TNFeR::LerExportacaoECompra()
{
    // exporta and compra are independent and optional, so the absence of one does not end the
    // method, unlike the early returns of the other readers.
    if (Extrai(1, QStringLiteral("exporta"))) {
        TExporta& e = m_nfe.exporta;
        e.UFembarq = Str(QStringLiteral("UFEmbarq"));
        e.xLocEmbarq = Str(QStringLiteral("xLocEmbarq"));
        e.UFSaidaPais = Str(QStringLiteral("UFSaidaPais"));
        e.xLocExporta = Str(QStringLiteral("xLocExporta"));
        e.xLocDespacho = Str(QStringLiteral("xLocDespacho"));
    }
    if (Extrai(1, QStringLiteral("compra"))) {
        m_nfe.compra.xNEmp = Str(QStringLiteral("xNEmp"));
        m_nfe.compra.xPed = Str(QStringLiteral("xPed"));
        m_nfe.compra.xCont = Str(QStringLiteral("xCont"));
    }
}

void TNFeR::LerCana()
{
    if (!Extrai(1, QStringLiteral("cana")))
        return;
    TCana& c = m_nfe.cana;
    c.safra = Str(QStringLiteral("safra"));
    c.ref = Str(QStringLiteral("ref"));
    // The three quantity totals go through Dbl and its tcDe10, while the daily quantities below
    // use Dec.
    c.qTotMes = Dbl(QStringLiteral("qTotMes"));
    c.qTotAnt = Dbl(QStringLiteral("qTotAnt"));
    c.qTotGer = Dbl(QStringLiteral("qTotGer"));
    c.vFor = Dec(QStringLiteral("vFor"));
    c.vTotDed = Dec(QStringLiteral("vTotDed"));
    c.vLiqFor = Dec(QStringLiteral("vLiqFor"));
    c.fordia.Clear();
    for (int i = 1; Extrai(2, QStringLiteral("forDia"), i); ++i) {
        TForDiaCollectionItem& d = *c.fordia.New();
        // The day is an attribute of forDia and has to be an integer: an absent or unreadable one
        // throws instead of counting as day 0.
        d.dia = InteiroEstrito(Atributo(QStringLiteral("dia")));
        d.qtde = Dec(QStringLiteral("qtde"));
    }
    c.deduc.Clear();
    for (int i = 1; Extrai(2, QStringLiteral("deduc"), i); ++i) {
        TDeducCollectionItem& d = *c.deduc.New();
        d.xDed = Str(QStringLiteral("xDed"));
        d.vDed = Dec(QStringLiteral("vDed"));
    }
}

void TNFeR::LerResponsavelTecnico()
{
    if (!Extrai(1, QStringLiteral("infRespTec")))
        return;
    TinfRespTec& r = m_nfe.infRespTec;
    r.CNPJ = Str(QStringLiteral("CNPJ"));
    r.xContato = Str(QStringLiteral("xContato"));
    r.email = Str(QStringLiteral("email"));
    r.fone = Str(QStringLiteral("fone"));
    r.idCSRT = Int(QStringLiteral("idCSRT"));
    r.hashCSRT = Str(QStringLiteral("hashCSRT"));
}

void TNFeR::LerAssinatura()
{
    // The attributes as the text finds them in the whole document (a "Reference URI=" anywhere).
    Leitor.Grupo = Leitor.Arquivo;
    // Both sources get the whole document as their current group, because no Extrai selects the
    // signature and the fields below are read from wherever they stand in it.
    if (m_arvore)
        m_arvore->DefinirGrupo(TLeitorArvore::kDocumento);
    const auto atributo = [this](const QString& nome, const QString& elemento) {
        return m_arvore ? m_arvore->AtributoDoTexto(nome, elemento) : Leitor.rAtributo(nome, elemento);
    };
    TSignature& s = m_nfe.signature;
    // The element name is part of the text searched for, so a URI attribute of another element is
    // not taken for the reference.
    s.URI = atributo(QStringLiteral("Reference URI="), QString());
    s.DigestValue = Str(QStringLiteral("DigestValue"));
    s.SignatureValue = Str(QStringLiteral("SignatureValue"));
    s.X509Certificate = Str(QStringLiteral("X509Certificate"));
    // The algorithms as written, so that a document signed with another digest is written again
    // with it; without their element (no signature) they stay empty, the layout's defaults.
    const auto algoritmo = [&](const QString& elemento) {
        const bool escrito = m_arvore ? m_arvore->TextoContem(elemento) : Leitor.Grupo.contains(elemento);
        return escrito ? atributo(QStringLiteral("Algorithm"), elemento) : QString();
    };
    s.SignatureMethod = algoritmo(QStringLiteral("SignatureMethod"));
    s.DigestMethod = algoritmo(QStringLiteral("DigestMethod"));
}

void TNFeR::LerSuplementar()
{
    if (!Extrai(1, QStringLiteral("infNFeSupl")))
        return;
    QString qr = Str(QStringLiteral("qrCode"));
    // The reader may hand over the CDATA wrapper with the value: "<![CDATA[abc]]>" becomes "abc".
    // The first occurrence of each marker is removed, and its position is looked up after the
    // earlier removal, so it is still right.
    for (const QLatin1String marca : {QLatin1String("<![CDATA["), QLatin1String("]]>")}) {
        const qsizetype p = qr.indexOf(marca);
        if (p >= 0)
            qr.remove(p, marca.size());
    }
    m_nfe.infNFeSupl.qrCode = qr;
    m_nfe.infNFeSupl.urlChave = Str(QStringLiteral("urlChave"));
}

void TNFeR::LerProtocolo()
{
    // protNFe stands outside the signed invoice and is found because level 1 is searched in the
    // whole document. An invoice without a protocol leaves procNFe untouched.
    if (!Extrai(1, QStringLiteral("protNFe")))
        return;
    TProcNFe& p = m_nfe.procNFe;
    p.tpAmb = Cod(StrToTipoAmbiente, QStringLiteral("tpAmb"));
    p.verAplic = Str(QStringLiteral("verAplic"));
    p.chNFe = Str(QStringLiteral("chNFe"));
    // Goes through DatHor and the conversion of the reader, not through Momento as the issue date
    // does.
    p.dhRecbto = DatHor(QStringLiteral("dhRecbto"));
    p.nProt = Str(QStringLiteral("nProt"));
    p.digVal = Str(QStringLiteral("digVal"));
    p.cStat = Int(QStringLiteral("cStat"));
    p.xMotivo = Str(QStringLiteral("xMotivo"));
    p.cMsg = Int(QStringLiteral("cMsg"));
    p.xMsg = Str(QStringLiteral("xMsg"));
}
