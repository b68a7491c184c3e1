#include "vovCFeR.h"

#include <VOZaDFeException.h>
#include <vovAuxiliar.h>

namespace vovCFeR {

using namespace vovCFe;

namespace {

const QString kInicioItem = QStringLiteral("<det nItem=");
const QString kFimItem = QStringLiteral("</det>");
const plat::Decimal k007 = plat::Decimal::deTexto(u"0.07");
const plat::Decimal k008 = plat::Decimal::deTexto(u"0.08");

// An attribute's number ("." or "," as separator); `padrao` when absent or unreadable.
plat::Decimal NumeroDoAtributo(const QString& texto, const plat::Decimal& padrao)
{
    QString t = texto.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const plat::Decimal d = plat::Decimal::deTexto(t, &ok);
    return ok && !t.isEmpty() ? d : padrao;
}

}  // namespace

TCFeR::TCFeR(TCFe& AOwner) : m_cfe(AOwner) {}

QString TCFeR::Str(const QString& tag) { return Leitor.rCampo(tcStr, tag).toString(); }
int TCFeR::Int(const QString& tag) { return Leitor.rCampo(tcInt, tag).toInt(); }
TvovMoeda TCFeR::Dec(const QString& tag) { return Leitor.rCampo(tcDe4, tag).value<plat::Decimal>(); }

bool TCFeR::LerXml()
{
    const QString& documento = Leitor.Arquivo;
    const QChar aspas = documento.contains(QLatin1String("versao='")) ? QLatin1Char('\'') : QLatin1Char('"');
    // An authorised document replaces the model as a whole.
    if (documento.contains(QLatin1String("<nserieSAT>")))
        m_cfe.Clear();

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
    return true;
}

void TCFeR::LerInfCFe()
{
    if (Leitor.rExtrai(1, QStringLiteral("infCFe")).isEmpty())
        return;
    TInfCFe& inf = m_cfe.infCFe;
    inf.ID = Leitor.rAtributo(QStringLiteral("Id"), QStringLiteral("infCFe")).toUpper().remove(QStringLiteral("CFE"));
    inf.versao = NumeroDoAtributo(Leitor.rAtributo(QStringLiteral("versao"), QStringLiteral("infCFe")), inf.versao);
    inf.versaoDadosEnt =
        NumeroDoAtributo(Leitor.rAtributo(QStringLiteral("versaoDadosEnt"), QStringLiteral("infCFe")), inf.versaoDadosEnt);
    bool ok = false;
    const int sb = Leitor.rAtributo(QStringLiteral("versaoSB"), QStringLiteral("infCFe")).trimmed().toInt(&ok);
    if (ok)
        inf.versaoSB = sb;
}

void TCFeR::LerIde()
{
    if (Leitor.rExtrai(1, QStringLiteral("ide")).isEmpty())
        return;
    Tide& ide = m_cfe.ide;
    ide.cUF = Int(QStringLiteral("cUF"));
    ide.cNF = Int(QStringLiteral("cNF"));
    ide.modelo = Int(QStringLiteral("mod"));
    ide.nserieSAT = Int(QStringLiteral("nserieSAT"));
    ide.nCFe = Int(QStringLiteral("nCFe"));
    ide.SetdEmi(Leitor.rCampo(tcDatCFe, QStringLiteral("dEmi")).toDateTime().date());
    ide.SethEmi(Leitor.rCampo(tcHorCFe, QStringLiteral("hEmi")).toTime());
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
    if (Leitor.rExtrai(1, QStringLiteral("emit")).isEmpty())
        return;
    TEmit& emitente = m_cfe.Emit;
    // The request carries only part of the issuer: what it lacks keeps the model's value.
    const auto seHouver = [](QString& campo, const QString& lido) {
        if (!lido.trimmed().isEmpty())
            campo = lido;
    };
    seHouver(emitente.CNPJ, Leitor.rCampoCNPJCPF());
    seHouver(emitente.xNome, Str(QStringLiteral("xNome")));
    seHouver(emitente.xFant, Str(QStringLiteral("xFant")));
    seHouver(emitente.IE, Str(QStringLiteral("IE")));
    seHouver(emitente.IM, Str(QStringLiteral("IM")));
    bool ok = false;
    const QString regime = Str(QStringLiteral("cRegTrib"));
    if (!regime.isEmpty())
        emitente.cRegTrib = StrToRegTrib(ok, regime);
    const QString regimeISSQN = Str(QStringLiteral("cRegTribISSQN"));
    if (!regimeISSQN.isEmpty())
        emitente.cRegTribISSQN = StrToRegTribISSQN(ok, regimeISSQN);
    const QString rateio = Str(QStringLiteral("indRatISSQN"));
    if (!rateio.isEmpty())
        emitente.indRatISSQN = StrToindRatISSQN(ok, rateio);

    if (Leitor.rExtrai(2, QStringLiteral("enderEmit")).isEmpty())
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
    if (Leitor.rExtrai(1, QStringLiteral("dest")).isEmpty())
        return;
    m_cfe.Dest.CNPJCPF = Leitor.rCampoCNPJCPF();
    m_cfe.Dest.xNome = Str(QStringLiteral("xNome"));
}

void TCFeR::LerEntrega()
{
    if (Leitor.rExtrai(1, QStringLiteral("entrega")).isEmpty())
        return;
    TEntrega& e = m_cfe.Entrega;
    e.xLgr = Str(QStringLiteral("xLgr"));
    e.nro = Str(QStringLiteral("nro"));
    e.xCpl = Str(QStringLiteral("xCpl"));
    e.xBairro = Str(QStringLiteral("xBairro"));
    e.xMun = Str(QStringLiteral("xMun"));
    e.UF = Str(QStringLiteral("UF"));
}

void TCFeR::LerItens(QChar aspas)
{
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
        if (fim < 0 || fim + kFimItem.size() > fimArea)
            break;
        const QString bloco = documento.mid(posicao, fim + kFimItem.size() - posicao);
        Leitor.Arquivo = bloco;

        const qsizetype inicioNumero = kInicioItem.size() + (bloco.size() > kInicioItem.size() && bloco.at(kInicioItem.size()) == aspas ? 1 : 0);
        const qsizetype fimNumero = bloco.indexOf(aspas, inicioNumero);
        const QString textoNumero = fimNumero < 0 ? bloco.mid(inicioNumero) : bloco.mid(inicioNumero, fimNumero - inicioNumero);
        bool ok = false;
        const int numero = textoNumero.trimmed().toInt(&ok);
        if (!ok) {
            Leitor.Arquivo = documento;
            throw EVOZaDFeException(QStringLiteral("Número de item inválido [%1]").arg(textoNumero));
        }

        posicao = documento.indexOf(kInicioItem, fim + kFimItem.size());
        Leitor.rExtrai(1, QStringLiteral("det nItem=") + aspas + textoNumero + aspas, QStringLiteral("det"));
        TDetCollectionItem* det = m_cfe.Det.New();
        det->nItem = numero;
        LerItem(*det);
    }
    Leitor.Arquivo = documento;
}

void TCFeR::LerItem(TDetCollectionItem& det)
{
    bool ok = false;
    det.infAdProd = Str(QStringLiteral("infAdProd"));

    if (!Leitor.rExtrai(2, QStringLiteral("prod")).isEmpty()) {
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
        p.vUnCom = Dec(QStringLiteral("vUnCom")).paraDouble();
        p.vProd = Dec(QStringLiteral("vProd"));
        p.indRegra = StrToindRegra(ok, Str(QStringLiteral("indRegra")));
        p.vDesc = Dec(QStringLiteral("vDesc"));
        p.vOutro = Dec(QStringLiteral("vOutro"));
        p.vItem = Dec(QStringLiteral("vItem"));
        p.vRatDesc = Dec(QStringLiteral("vRatDesc"));
        p.vRatAcr = Dec(QStringLiteral("vRatAcr"));
        p.EhCombustivel = p.indRegra == irTruncamento;
        for (int i = 1; !Leitor.rExtrai(3, QStringLiteral("obsFiscoDet"), QString(), i).isEmpty(); ++i) {
            TobsFiscoDetCollectionItem* obs = p.obsFiscoDet.New();
            obs->xCampoDet = Leitor.rAtributo(QStringLiteral("xCampoDet"));
            obs->xTextoDet = Str(QStringLiteral("xTextoDet"));
        }
    }

    if (Leitor.rExtrai(2, QStringLiteral("imposto")).isEmpty())
        return;
    TImposto& imp = det.Imposto;
    imp.vItem12741 = Dec(QStringLiteral("vItem12741"));
    if (!Leitor.rExtrai(3, QStringLiteral("ICMS")).isEmpty()) {
        imp.ICMS.orig = StrToOrigemMercadoria(ok, Str(QStringLiteral("Orig")));
        imp.ICMS.CST = StrToCSTIcms(ok, Str(QStringLiteral("CST")));
        imp.ICMS.CSOSN = StrToCSOSNIcms(ok, QString::number(Int(QStringLiteral("CSOSN"))));
        imp.ICMS.pICMS = Dec(QStringLiteral("pICMS"));
        imp.ICMS.vICMS = Dec(QStringLiteral("vICMS"));
    }
    if (!Leitor.rExtrai(3, QStringLiteral("PIS")).isEmpty()) {
        imp.PIS.CST = StrToCstPis(ok, Str(QStringLiteral("CST")));
        imp.PIS.vBC = Dec(QStringLiteral("vBC"));
        imp.PIS.pPIS = Dec(QStringLiteral("pPIS"));
        imp.PIS.vPIS = Dec(QStringLiteral("vPIS"));
        imp.PIS.qBCProd = Dec(QStringLiteral("qBCProd"));
        imp.PIS.vAliqProd = Dec(QStringLiteral("vAliqProd"));
    }
    if (!Leitor.rExtrai(3, QStringLiteral("PISST")).isEmpty()) {
        imp.PISST.vBc = Dec(QStringLiteral("vBC"));
        imp.PISST.pPis = Dec(QStringLiteral("pPIS"));
        imp.PISST.qBCProd = Dec(QStringLiteral("qBCProd"));
        imp.PISST.vAliqProd = Dec(QStringLiteral("vAliqProd"));
        imp.PISST.vPIS = Dec(QStringLiteral("vPIS"));
    }
    if (!Leitor.rExtrai(3, QStringLiteral("COFINS")).isEmpty()) {
        imp.COFINS.CST = StrToCstCofins(ok, Str(QStringLiteral("CST")));
        imp.COFINS.vBC = Dec(QStringLiteral("vBC"));
        imp.COFINS.pCOFINS = Dec(QStringLiteral("pCOFINS"));
        imp.COFINS.qBCProd = Dec(QStringLiteral("qBCProd"));
        imp.COFINS.vAliqProd = Dec(QStringLiteral("vAliqProd"));
        imp.COFINS.vCOFINS = Dec(QStringLiteral("vCOFINS"));
    }
    if (!Leitor.rExtrai(3, QStringLiteral("COFINSST")).isEmpty()) {
        imp.COFINSST.vBC = Dec(QStringLiteral("vBC"));
        imp.COFINSST.pCOFINS = Dec(QStringLiteral("pCOFINS"));
        imp.COFINSST.qBCProd = Dec(QStringLiteral("qBCProd"));
        imp.COFINSST.vAliqProd = Dec(QStringLiteral("vAliqProd"));
        imp.COFINSST.vCOFINS = Dec(QStringLiteral("vCOFINS"));
    }
    if (!Leitor.rExtrai(3, QStringLiteral("ISSQN")).isEmpty()) {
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
    if (Leitor.rExtrai(1, QStringLiteral("total")).isEmpty())
        return;
    TTotal& t = m_cfe.Total;
    t.vCFe = Dec(QStringLiteral("vCFe"));
    t.vCFeLei12741 = Dec(QStringLiteral("vCFeLei12741"));
    if (!Leitor.rExtrai(2, QStringLiteral("ICMSTot")).isEmpty()) {
        t.ICMSTot.vICMS = Dec(QStringLiteral("vICMS"));
        t.ICMSTot.vProd = Dec(QStringLiteral("vProd"));
        t.ICMSTot.vDesc = Dec(QStringLiteral("vDesc"));
        t.ICMSTot.vPIS = Dec(QStringLiteral("vPIS"));
        t.ICMSTot.vCOFINS = Dec(QStringLiteral("vCOFINS"));
        t.ICMSTot.vPISST = Dec(QStringLiteral("vPISST"));
        t.ICMSTot.vCOFINSST = Dec(QStringLiteral("vCOFINSST"));
        t.ICMSTot.vOutro = Dec(QStringLiteral("vOutro"));
    }
    if (!Leitor.rExtrai(2, QStringLiteral("ISSQNtot")).isEmpty()) {
        t.ISSQNtot.vBC = Dec(QStringLiteral("vBC"));
        t.ISSQNtot.vISS = Dec(QStringLiteral("vISS"));
        t.ISSQNtot.vPIS = Dec(QStringLiteral("vPIS"));
        t.ISSQNtot.vCOFINS = Dec(QStringLiteral("vCOFINS"));
        t.ISSQNtot.vPISST = Dec(QStringLiteral("vPISST"));
        t.ISSQNtot.vCOFINSST = Dec(QStringLiteral("vCOFINSST"));
    }
    if (!Leitor.rExtrai(2, QStringLiteral("DescAcrEntr")).isEmpty()) {
        t.DescAcrEntr.vDescSubtot = Dec(QStringLiteral("vDescSubtot"));
        t.DescAcrEntr.vAcresSubtot = Dec(QStringLiteral("vAcresSubtot"));
    }
}

void TCFeR::LerPagamento()
{
    if (Leitor.rExtrai(1, QStringLiteral("pgto")).isEmpty())
        return;
    m_cfe.Pagto.vTroco = Dec(QStringLiteral("vTroco"));
    bool ok = false;
    for (int i = 1; !Leitor.rExtrai(2, QStringLiteral("MP"), QString(), i).isEmpty(); ++i) {
        TMPCollectionItem* mp = m_cfe.Pagto.New();
        mp->cMP = StrToCodigoMP(ok, Str(QStringLiteral("cMP")));
        mp->vMP = Dec(QStringLiteral("vMP"));
        mp->cAdmC = Int(QStringLiteral("cAdmC"));
    }
}

void TCFeR::LerInformacoesAdicionais()
{
    const plat::Decimal versao = m_cfe.infCFe.versao;
    if (!Leitor.rExtrai(1, QStringLiteral("infAdic")).isEmpty()) {
        m_cfe.InfAdic.infCpl = Str(QStringLiteral("infCpl"));
        if (versao <= k007) {
            // Read where the printouts look for them, whatever the layout.
            for (int i = 1; !Leitor.rExtrai(2, QStringLiteral("obsFisco"), QString(), i).isEmpty(); ++i) {
                TobsFiscoCollectionItem* obs = m_cfe.InfAdic.obsFisco.New();
                obs->xCampo = Leitor.rAtributo(QStringLiteral("xCampo"));
                obs->xTexto = Str(QStringLiteral("xTexto"));
                m_cfe.obsFisco.New()->Assign(*obs);
            }
        }
    }
    if (versao >= k008) {
        for (int i = 1; !Leitor.rExtrai(1, QStringLiteral("obsFisco"), QString(), i).isEmpty(); ++i) {
            TobsFiscoCollectionItem* obs = m_cfe.obsFisco.New();
            obs->xCampo = Leitor.rAtributo(QStringLiteral("xCampo"));
            obs->xTexto = Str(QStringLiteral("xTexto"));
        }
    }
}

void TCFeR::LerAssinatura()
{
    Leitor.Grupo = Leitor.Arquivo;
    TSignature& s = m_cfe.signature;
    s.URI = Leitor.rAtributo(QStringLiteral("Reference URI="));
    s.DigestValue = Str(QStringLiteral("DigestValue"));
    s.SignatureValue = Str(QStringLiteral("SignatureValue"));
    s.X509Certificate = Str(QStringLiteral("X509Certificate"));
}

}  // namespace vovCFeR
