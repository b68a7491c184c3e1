/*
 * Fills a CF-e document model from XML text, reading either through a parsed tree or by cutting
 * substrings. LerXml picks the way, and m_arvore then steers the small accessors, so one set of
 * group readers serves both. Those accessors work on a current group that Extrai moves, so a
 * group's own fields are read before its subgroups are opened. Items need a separate walk for each
 * way, in which every item becomes the whole source in turn before LerItem reads it. The version
 * read from infCFe decides which item and observation fields are read later.
 */
#include "vovCFeR.h"

#include <VOZaDFeException.h>
#include <vovAuxiliar.h>

namespace vovCFeR {

using namespace vovCFe;

namespace {

// The quote is left out because documents may use either kind; LerItens works out from the
// character that follows where the number begins.
const QString kInicioItem = QStringLiteral("<det nItem=");
const QString kFimItem = QStringLiteral("</det>");
// Layout versions at which reading branches: CEST is read from 0.08 on, and obsFisco is sought
// inside infAdic up to 0.07 but beside it from 0.08.
const plat::Decimal k007 = plat::Decimal::deTexto(u"0.07");
const plat::Decimal k008 = plat::Decimal::deTexto(u"0.08");

// An attribute's number ("." or "," as separator); `padrao` when absent or unreadable.
plat::Decimal NumeroDoAtributo(const QString& texto, const plat::Decimal& padrao)
{
    QString t = texto.trimmed();
    // So "0,08" and "0.08" give the same version.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const plat::Decimal d = plat::Decimal::deTexto(t, &ok);
    // The empty test stands apart from ok, so a blank attribute gives padrao whatever the
    // conversion reports.
    return ok && !t.isEmpty() ? d : padrao;
}

}  // namespace

TCFeR::TCFeR(TCFe& AOwner) : m_cfe(AOwner) {}

QVariant TCFeR::Campo(TvovTipoCampo tipo, const QString& tag)
{
    return m_arvore ? m_arvore->rCampo(tipo, tag) : Leitor.rCampo(tipo, tag);
}

// Makes the item-th occurrence of tag, counted from 1, the current group at that level and tells
// whether it exists. Loops over repeated groups raise item until this returns false.
bool TCFeR::Extrai(int nivel, const QString& tag, int item)
{
    // The tree answers with a bool, while the base reader returns the group's text, where empty
    // means absent.
    return m_arvore ? m_arvore->rExtrai(nivel, tag, item) : !Leitor.rExtrai(nivel, tag, QString(), item).isEmpty();
}

QString TCFeR::CNPJCPF() { return m_arvore ? m_arvore->rCampoCNPJCPF() : Leitor.rCampoCNPJCPF(); }

// The attribute of the current group; a tag naming the group's own element (infCFe) comes first in
// the group, so that the tree's reading, which has none, is the same.
QString TCFeR::Atributo(const QString& atributo, const QString& tag)
{
    return m_arvore ? m_arvore->rAtributo(atributo) : Leitor.rAtributo(atributo, tag);
}

QString TCFeR::Str(const QString& tag) { return Campo(tcStr, tag).toString(); }
// On the text, a value that QVariant cannot convert becomes 0, so callers cannot tell an absent
// number from a written zero.
int TCFeR::Int(const QString& tag) { return m_arvore ? m_arvore->Inteiro(m_arvore->Campo(tcInt, tag)) : Leitor.rCampo(tcInt, tag).toInt(); }

TvovMoeda TCFeR::Dec(const QString& tag)
{
    return m_arvore ? m_arvore->Numero(m_arvore->Campo(tcDe4, tag)) : Leitor.rCampo(tcDe4, tag).value<plat::Decimal>();
}

// Decides whether the tree may stand in for the text: false sends LerXml to the text reading. On
// success m_itensDaArvore holds the items in document order for LerItensDaArvore.
bool TCFeR::CarregarArvore(TLeitorArvore& arvore, QChar aspas)
{
    if (!arvore.Carregar())
        return false;
    // The item area runs from the first "<det nItem=" to the "<total" after it (or to the end),
    // each number in the document's quote character: the tree must see the same items, each with
    // a start tag of its own.
    const QByteArray inicio("<det nItem=");
    const qsizetype primeiro = arvore.PosicaoNoTexto(inicio);
    // Cleared before the early return below, so a document without items does not keep those of
    // the previous reading.
    m_itensDaArvore.clear();
    if (primeiro < 0)
        return true;
    qsizetype limite = arvore.PosicaoNoTexto("<total", primeiro);
    if (limite < 0)
        limite = arvore.TamanhoDoTexto();
    const int noTexto = arvore.Ocorrencias(inicio, limite, char(aspas.unicode()));
    if (noTexto < 0)
        return false;
    // With no det elements the loop does not run, so the value of total does not matter then.
    // Otherwise it is the first element after the first det whose name starts with "total",
    // matching the "<total" prefix searched for in the text.
    const QList<int> dets = arvore.Elementos(QStringLiteral("det"));
    const int total = dets.isEmpty() ? arvore.Quantos() : arvore.PrimeiroComPrefixo(QStringLiteral("total"), dets.first());
    for (const int det : dets) {
        QString nome;
        QString valor;
        // The text search needs nItem directly after "<det ", so only a det whose first attribute
        // is nItem counts here, and only ahead of the totals.
        if (det < total && arvore.PrimeiroAtributo(det, nome, valor) && nome == QLatin1String("nItem")) {
            // An item without children may be written as a self-closing tag, which has no "</det>"
            // for the text walk to end on, so such a document is left to the text.
            if (!arvore.TemFilhos(det))
                return false;
            m_itensDaArvore.append({det, valor});
        }
    }
    // Unequal counts mean the two ways would see different items. A det with a line break before
    // nItem, for example, is an element to the tree but no match for "<det nItem=", giving 1
    // against 0.
    return m_itensDaArvore.size() == noTexto;
}

bool TCFeR::LerXml()
{
    // Reset first, so that a reading that throws early does not leave the previous answer
    // standing.
    m_lidoNaArvore = false;
    const QString documento = Leitor.Arquivo;
    // The tree keeps the text as UTF-8, where these searches run several times faster.
    TLeitorArvore arvore;
    if (UsarArvore)
        arvore.DefinirTexto(documento);
    const auto contem = [&](const QString& trecho) { return UsarArvore ? arvore.TextoContem(trecho) : documento.contains(trecho); };
    // One quote character is settled for the whole document from how a versao attribute is
    // written; double quotes are assumed when no versao=' occurs.
    const QChar aspas = contem(QStringLiteral("versao='")) ? QLatin1Char('\'') : QLatin1Char('"');
    // An authorised document replaces the model as a whole.
    if (contem(QStringLiteral("<nserieSAT>")))
        m_cfe.Clear();

    // The tree when it reads what the text reads, else the text.
    arvore.Ler(m_arvore, UsarArvore && CarregarArvore(arvore, aspas), m_lidoNaArvore, [&] {
        // LerItens puts single item blocks into Leitor.Arquivo, so each run of the group readers
        // starts by putting the whole document back.
        Leitor.Arquivo = documento;
        LerGrupos(aspas);
    });
    return true;
}

void TCFeR::LerGrupos(QChar aspas)
{
    // Must come first: LerItem and LerInformacoesAdicionais compare the version it stores.
    // LerAssinatura comes last and widens the current group to the whole document.
    LerInfCFe();
    LerIde();
    LerEmitente();
    LerDestinatario();
    LerEntrega();
    LerItens(aspas);
    LerTotal();
    LerPagamento();
    LerInformacoesAdicionais();
    LerAssinatura();
}

void TCFeR::LerInfCFe()
{
    if (!Extrai(1, QStringLiteral("infCFe")))
        return;
    TInfCFe& inf = m_cfe.infCFe;
    // Upper case comes first so that the prefix is removed however it was written: "CFe3512"
    // becomes "CFE3512" and then "3512".
    inf.ID = Atributo(QStringLiteral("Id"), QStringLiteral("infCFe")).toUpper().remove(QStringLiteral("CFE"));
    // The current value is passed as the default, so a missing or unreadable version leaves the
    // model's own, which then steers the version tests.
    inf.versao = NumeroDoAtributo(Atributo(QStringLiteral("versao"), QStringLiteral("infCFe")), inf.versao);
    inf.versaoDadosEnt =
        NumeroDoAtributo(Atributo(QStringLiteral("versaoDadosEnt"), QStringLiteral("infCFe")), inf.versaoDadosEnt);
    bool ok = false;
    const int sb = Atributo(QStringLiteral("versaoSB"), QStringLiteral("infCFe")).trimmed().toInt(&ok);
    if (ok)
        inf.versaoSB = sb;
}

void TCFeR::LerIde()
{
    if (!Extrai(1, QStringLiteral("ide")))
        return;
    Tide& ide = m_cfe.ide;
    ide.cUF = Int(QStringLiteral("cUF"));
    // Held as an integer, so leading zeros are not kept: "000123" is stored as 123.
    ide.cNF = Int(QStringLiteral("cNF"));
    ide.modelo = Int(QStringLiteral("mod"));
    ide.nserieSAT = Int(QStringLiteral("nserieSAT"));
    ide.nCFe = Int(QStringLiteral("nCFe"));
    // Date and time come from separate tags and go through separate setters; only the date part of
    // the converted value is used.
    ide.SetdEmi(Campo(tcDatCFe, QStringLiteral("dEmi")).toDateTime().date());
    ide.SethEmi(Campo(tcHorCFe, QStringLiteral("hEmi")).toTime());
    ide.cDV = Int(QStringLiteral("cDV"));
    bool ok = false;
    ide.tpAmb = StrToTipoAmbiente(ok, Str(QStringLiteral("tpAmb")));
    ide.CNPJ = Str(QStringLiteral("CNPJ"));
    ide.signAC = Str(QStringLiteral("signAC"));
    ide.assinaturaQRCODE = Str(QStringLiteral("assinaturaQRCODE"));
    ide.numeroCaixa = Int(QStringLiteral("numeroCaixa"));
}

void TCFeR::LerEmitente()
{
    if (!Extrai(1, QStringLiteral("emit")))
        return;
    TEmit& emitente = m_cfe.Emit;
    // The request carries only part of the issuer: what it lacks keeps the model's value.
    const auto seHouver = [](QString& campo, const QString& lido) {
        // Blankness is judged on the trimmed text, but the value is stored as it was read, with
        // its spaces.
        if (!lido.trimmed().isEmpty())
            campo = lido;
    };
    seHouver(emitente.CNPJ, CNPJCPF());
    seHouver(emitente.xNome, Str(QStringLiteral("xNome")));
    seHouver(emitente.xFant, Str(QStringLiteral("xFant")));
    seHouver(emitente.IE, Str(QStringLiteral("IE")));
    seHouver(emitente.IM, Str(QStringLiteral("IM")));
    bool ok = false;
    const QString regime = Str(QStringLiteral("cRegTrib"));
    // Tested before converting, because an unknown code becomes the table's first member and would
    // overwrite the model's value when the tag is absent.
    if (!regime.isEmpty())
        emitente.cRegTrib = StrToRegTrib(ok, regime);
    const QString regimeISSQN = Str(QStringLiteral("cRegTribISSQN"));
    if (!regimeISSQN.isEmpty())
        emitente.cRegTribISSQN = StrToRegTribISSQN(ok, regimeISSQN);
    const QString rateio = Str(QStringLiteral("indRatISSQN"));
    if (!rateio.isEmpty())
        emitente.indRatISSQN = StrToindRatISSQN(ok, rateio);

    // Once enderEmit is present its fields are assigned outright: unlike the issuer's fields
    // above, a missing one does not keep the model's value.
    if (!Extrai(2, QStringLiteral("enderEmit")))
        return;
    TenderEmit& e = emitente.EnderEmit;
    e.xLgr = Str(QStringLiteral("xLgr"));
    e.nro = Str(QStringLiteral("nro"));
    e.xCpl = Str(QStringLiteral("xCpl"));
    e.xBairro = Str(QStringLiteral("xBairro"));
    e.xMun = Str(QStringLiteral("xMun"));
    e.CEP = Int(QStringLiteral("CEP"));
}

void TCFeR::LerDestinatario()
{
    if (!Extrai(1, QStringLiteral("dest")))
        return;
    // When dest is present both fields are overwritten, even by an empty reading.
    m_cfe.Dest.CNPJCPF = CNPJCPF();
    m_cfe.Dest.xNome = Str(QStringLiteral("xNome"));
}

void TCFeR::LerEntrega()
{
    if (!Extrai(1, QStringLiteral("entrega")))
        return;
    TEntrega& e = m_cfe.Entrega;
    e.xLgr = Str(QStringLiteral("xLgr"));
    e.nro = Str(QStringLiteral("nro"));
    e.xCpl = Str(QStringLiteral("xCpl"));
    e.xBairro = Str(QStringLiteral("xBairro"));
    e.xMun = Str(QStringLiteral("xMun"));
    e.UF = Str(QStringLiteral("UF"));
}

void TCFeR::LerItensDaArvore()
{
    for (const auto& [elemento, numeroEscrito] : std::as_const(m_itensDaArvore)) {
        // The text reads the number as written, escapes included.
        for (const QChar c : numeroEscrito) {
            // The tree hands over the decoded value, so one of these characters may have been
            // written as an escape. The tree then no longer matches the text, and this exception
            // gives up on it.
            if (c == QLatin1Char('&') || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('"') || c == QLatin1Char('\''))
                throw TLeitorArvore::ForaDoAlcance();
        }
        bool ok = false;
        const int numero = numeroEscrito.trimmed().toInt(&ok);
        if (!ok)
            throw EVOZaDFeException(QStringLiteral("Número de item inválido [%1]").arg(numeroEscrito));
        // Makes this element the tree's whole source, as LerItens does with a text block, so the
        // levels LerItem uses count from the item.
        m_arvore->DefinirArquivo(elemento);
        m_arvore->rExtrai(1, QStringLiteral("det"));
        // Added only after the number has been accepted, so an invalid number leaves no empty item
        // behind.
        TDetCollectionItem* det = m_cfe.Det.New();
        det->nItem = numero;
        LerItem(*det);
    }
    // Back to the whole document, or LerTotal and the readers after it would search inside the
    // last item.
    m_arvore->DefinirArquivo(TLeitorArvore::kDocumento);
}

void TCFeR::LerItens(QChar aspas)
{
    if (m_arvore) {
        LerItensDaArvore();
        return;
    }
    const QString documento = Leitor.Arquivo;
    // The item area runs from the first item to the totals. Each pass takes the next block by
    // position instead of cutting the block read out of the area, which would copy the rest of the
    // area once per item.
    qsizetype posicao = documento.indexOf(kInicioItem);
    if (posicao < 0)
        return;
    qsizetype fimArea = documento.indexOf(QLatin1String("<total"), posicao);
    if (fimArea < 0)
        fimArea = documento.size();

    while (posicao >= 0 && posicao < fimArea) {
        const qsizetype fim = documento.indexOf(kFimItem, posicao);
        // A block that does not close before the totals ends the walk; the items already read
        // stay.
        if (fim < 0 || fim + kFimItem.size() > fimArea)
            break;
        const QString bloco = documento.mid(posicao, fim + kFimItem.size() - posicao);
        Leitor.Arquivo = bloco;

        // In <det nItem="12"> the prefix takes positions 0 to 10 and the quote is at 11, so the
        // number starts at 12, the closing quote is found at 14 and the text is "12". Without an
        // opening quote at 11 the number would start there.
        const qsizetype inicioNumero = kInicioItem.size() + (bloco.size() > kInicioItem.size() && bloco.at(kInicioItem.size()) == aspas ? 1 : 0);
        const qsizetype fimNumero = bloco.indexOf(aspas, inicioNumero);
        // With no closing quote the rest of the block is taken, which fails the integer conversion
        // below and is reported as an invalid number.
        const QString textoNumero = fimNumero < 0 ? bloco.mid(inicioNumero) : bloco.mid(inicioNumero, fimNumero - inicioNumero);
        bool ok = false;
        const int numero = textoNumero.trimmed().toInt(&ok);
        if (!ok) {
            // The caller's text is put back before throwing, since Leitor is public and would
            // otherwise be left holding one block.
            Leitor.Arquivo = documento;
            throw EVOZaDFeException(QStringLiteral("Número de item inválido [%1]").arg(textoNumero));
        }

        // Found in the whole document, not in the block; -1 after the last item ends the loop.
        posicao = documento.indexOf(kInicioItem, fim + kFimItem.size());
        // The start tag is rebuilt from the number as written, not from the parsed integer, so
        // that " 1" or "01" still matches the block.
        Leitor.rExtrai(1, QStringLiteral("det nItem=") + aspas + textoNumero + aspas, QStringLiteral("det"));
        TDetCollectionItem* det = m_cfe.Det.New();
        det->nItem = numero;
        LerItem(*det);
    }
    // The readers after this one need the whole document again.
    Leitor.Arquivo = documento;
}

// Serves both walks and expects det to be the current group at level 1, with the number already
// set by the caller.
void TCFeR::LerItem(TDetCollectionItem& det)
{
    bool ok = false;
    // Read before prod is opened, while the current group is still the item itself.
    det.infAdProd = Str(QStringLiteral("infAdProd"));

    if (Extrai(2, QStringLiteral("prod"))) {
        TProd& p = det.Prod;
        p.cProd = Str(QStringLiteral("cProd"));
        p.cEAN = Str(QStringLiteral("cEAN"));
        p.xProd = Str(QStringLiteral("xProd"));
        p.NCM = Str(QStringLiteral("NCM"));
        if (m_cfe.infCFe.versao >= k008)
            p.CEST = Str(QStringLiteral("CEST"));
        p.CFOP = Str(QStringLiteral("CFOP"));
        p.uCom = Str(QStringLiteral("uCom"));
        p.qCom = Dec(QStringLiteral("qCom"));
        // This field takes a double, unlike the quantities and amounts around it, which take the
        // decimal as it is.
        p.vUnCom = Dec(QStringLiteral("vUnCom")).paraDouble();
        p.vProd = Dec(QStringLiteral("vProd"));
        p.indRegra = StrToindRegra(ok, Str(QStringLiteral("indRegra")));
        p.vDesc = Dec(QStringLiteral("vDesc"));
        p.vOutro = Dec(QStringLiteral("vOutro"));
        p.vItem = Dec(QStringLiteral("vItem"));
        p.vRatDesc = Dec(QStringLiteral("vRatDesc"));
        p.vRatAcr = Dec(QStringLiteral("vRatAcr"));
        // Has no tag of its own: it is derived from the calculation rule, so an item with the
        // truncation rule counts as fuel.
        p.EhCombustivel = p.indRegra == irTruncamento;
        for (int i = 1; Extrai(3, QStringLiteral("obsFiscoDet"), i); ++i) {
            TobsFiscoDetCollectionItem* obs = p.obsFiscoDet.New();
            obs->xCampoDet = Atributo(QStringLiteral("xCampoDet"));
            obs->xTextoDet = Str(QStringLiteral("xTextoDet"));
        }
    }

    if (!Extrai(2, QStringLiteral("imposto")))
        return;
    TImposto& imp = det.Imposto;
    // Belongs to imposto itself, so it is read before any tax group becomes current.
    imp.vItem12741 = Dec(QStringLiteral("vItem12741"));
    if (Extrai(3, QStringLiteral("ICMS"))) {
        imp.ICMS.orig = StrToOrigemMercadoria(ok, Str(QStringLiteral("Orig")));
        imp.ICMS.CST = StrToCSTIcms(ok, Str(QStringLiteral("CST")));
        // Passing through an integer normalises the code before the lookup; an absent tag reaches
        // the table as "0".
        imp.ICMS.CSOSN = StrToCSOSNIcms(ok, QString::number(Int(QStringLiteral("CSOSN"))));
        imp.ICMS.pICMS = Dec(QStringLiteral("pICMS"));
        imp.ICMS.vICMS = Dec(QStringLiteral("vICMS"));
    }
    // The tax groups share tag names such as CST and vBC, so each block reads only while its own
    // group is current; when the group is absent, its part of the model is left alone.
    if (Extrai(3, QStringLiteral("PIS"))) {
        imp.PIS.CST = StrToCstPis(ok, Str(QStringLiteral("CST")));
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
        imp.COFINS.CST = StrToCstCofins(ok, Str(QStringLiteral("CST")));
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
        TISSQN& iss = imp.ISSQN;
        iss.vDeducISSQN = Dec(QStringLiteral("vDeducISSQN"));
        iss.vBC = Dec(QStringLiteral("vBC"));
        iss.vAliq = Dec(QStringLiteral("vAliq"));
        iss.vISSQN = Dec(QStringLiteral("vISSQN"));
        iss.cMunFG = Int(QStringLiteral("cMunFG"));
        iss.cListServ = Str(QStringLiteral("cListServ"));
        iss.cServTribMun = Str(QStringLiteral("cServTribMun"));
        iss.cNatOp = Int(QStringLiteral("cNatOp"));
        iss.indIncFisc = StrToindIncentivo(ok, QString::number(Int(QStringLiteral("indIncFisc"))));
    }
}

void TCFeR::LerTotal()
{
    if (!Extrai(1, QStringLiteral("total")))
        return;
    TTotal& t = m_cfe.Total;
    // The two overall amounts sit directly under total and are read before a subgroup is opened.
    t.vCFe = Dec(QStringLiteral("vCFe"));
    t.vCFeLei12741 = Dec(QStringLiteral("vCFeLei12741"));
    if (Extrai(2, QStringLiteral("ICMSTot"))) {
        t.ICMSTot.vICMS = Dec(QStringLiteral("vICMS"));
        t.ICMSTot.vProd = Dec(QStringLiteral("vProd"));
        t.ICMSTot.vDesc = Dec(QStringLiteral("vDesc"));
        t.ICMSTot.vPIS = Dec(QStringLiteral("vPIS"));
        t.ICMSTot.vCOFINS = Dec(QStringLiteral("vCOFINS"));
        t.ICMSTot.vPISST = Dec(QStringLiteral("vPISST"));
        t.ICMSTot.vCOFINSST = Dec(QStringLiteral("vCOFINSST"));
        t.ICMSTot.vOutro = Dec(QStringLiteral("vOutro"));
    }
    // vPIS, vCOFINS and their ST counterparts occur in both ICMSTot and ISSQNtot; the group opened
    // here keeps the service totals apart from the goods totals.
    if (Extrai(2, QStringLiteral("ISSQNtot"))) {
        t.ISSQNtot.vBC = Dec(QStringLiteral("vBC"));
        t.ISSQNtot.vISS = Dec(QStringLiteral("vISS"));
        t.ISSQNtot.vPIS = Dec(QStringLiteral("vPIS"));
        t.ISSQNtot.vCOFINS = Dec(QStringLiteral("vCOFINS"));
        t.ISSQNtot.vPISST = Dec(QStringLiteral("vPISST"));
        t.ISSQNtot.vCOFINSST = Dec(QStringLiteral("vCOFINSST"));
    }
    if (Extrai(2, QStringLiteral("DescAcrEntr"))) {
        t.DescAcrEntr.vDescSubtot = Dec(QStringLiteral("vDescSubtot"));
        t.DescAcrEntr.vAcresSubtot = Dec(QStringLiteral("vAcresSubtot"));
    }
}

void TCFeR::LerPagamento()
{
    if (!Extrai(1, QStringLiteral("pgto")))
        return;
    // Read before the loop, which moves the current group to each MP.
    m_cfe.Pagto.vTroco = Dec(QStringLiteral("vTroco"));
    bool ok = false;
    for (int i = 1; Extrai(2, QStringLiteral("MP"), i); ++i) {
        // New adds to what the model already holds. Only the Clear in LerXml empties the list, so
        // without nserieSAT earlier payments stay in front.
        TMPCollectionItem* mp = m_cfe.Pagto.New();
        mp->cMP = StrToCodigoMP(ok, Str(QStringLiteral("cMP")));
        mp->vMP = Dec(QStringLiteral("vMP"));
        mp->cAdmC = Int(QStringLiteral("cAdmC"));
    }
}

void TCFeR::LerInformacoesAdicionais()
{
    // Taken from the model rather than the XML, so a document without a readable version is
    // handled by the version the model already had.
    const plat::Decimal versao = m_cfe.infCFe.versao;
    if (Extrai(1, QStringLiteral("infAdic"))) {
        m_cfe.InfAdic.infCpl = Str(QStringLiteral("infCpl"));
        if (versao <= k007) {
            // Read where the printouts look for them, whatever the layout.
            for (int i = 1; Extrai(2, QStringLiteral("obsFisco"), i); ++i) {
                TobsFiscoCollectionItem* obs = m_cfe.InfAdic.obsFisco.New();
                obs->xCampo = Atributo(QStringLiteral("xCampo"));
                obs->xTexto = Str(QStringLiteral("xTexto"));
                // Up to 0.07 each observation is kept twice, under InfAdic and in the document's
                // own list, so code reading the latter works for both layouts.
                m_cfe.obsFisco.New()->Assign(*obs);
            }
        }
    }
    if (versao >= k008) {
        // From 0.08 the observations are opened at level 1, not inside infAdic, and go only to the
        // document's list.
        for (int i = 1; Extrai(1, QStringLiteral("obsFisco"), i); ++i) {
            TobsFiscoCollectionItem* obs = m_cfe.obsFisco.New();
            obs->xCampo = Atributo(QStringLiteral("xCampo"));
            obs->xTexto = Str(QStringLiteral("xTexto"));
        }
    }
}

void TCFeR::LerAssinatura()
{
    // No Extrai is used for the signature: the current group becomes the whole document in both
    // readers, so the tags are found wherever they stand.
    Leitor.Grupo = Leitor.Arquivo;
    if (m_arvore)
        m_arvore->DefinirGrupo(TLeitorArvore::kDocumento);
    TSignature& s = m_cfe.signature;
    // The name given joins element and attribute as they appear in the text, so the tree also uses
    // its text search here instead of rAtributo.
    s.URI = m_arvore ? m_arvore->AtributoDoTexto(QStringLiteral("Reference URI=")) : Leitor.rAtributo(QStringLiteral("Reference URI="));
    s.DigestValue = Str(QStringLiteral("DigestValue"));
    s.SignatureValue = Str(QStringLiteral("SignatureValue"));
    s.X509Certificate = Str(QStringLiteral("X509Certificate"));
}

}  // namespace vovCFeR
