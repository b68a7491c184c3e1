/*
 * Fills a cancellation model from the XML text placed in Leitor.Arquivo. LerXml passes the private
 * Ler to TLeitorResposta::Ler, which supplies the reader it works on and reports whether the tree
 * was used. Ler clears the model and takes the groups one after another: Extrai makes a group
 * current and the field calls after it read from that group, so they must stay behind their own
 * Extrai. A group that is absent leaves its cleared defaults.
 */
#include "vovCFeCancR.h"

#include <Abortar.h>

#include <QDateTime>

namespace vovCFeCancR {

using namespace vovCFeCanc;

namespace {

// A date or time that is no date reads as none: this reader never fails on what it finds.
QDate Data(TLeitorResposta& l, const QString& tag)
{
    // The conversion can throw plat::Erro; caught here, one bad date becomes a null QDate and the
    // fields after it are still read.
    try {
        return l.Campo(tcDatCFe, tag).toDateTime().date();
    } catch (const plat::Erro&) {
        return QDate();
    }
}

QTime Hora(TLeitorResposta& l, const QString& tag)
{
    try {
        return l.Campo(tcHorCFe, tag).toTime();
    } catch (const plat::Erro&) {
        return QTime();
    }
}

}  // namespace

TCFeCancR::TCFeCancR(TCFeCanc& AOwner) : m_canc(AOwner) {}

bool TCFeCancR::LerXml()
{
    return TLeitorResposta::Ler(Leitor, UsarArvore, [this](TLeitorResposta& l) { return Ler(l); }, &m_lidoNaArvore);
}

bool TCFeCancR::Ler(TLeitorResposta& l)
{
    // Without this, values of an earlier document would show through wherever the new one lacks a
    // group.
    m_canc.Clear();

    if (l.Extrai(1, QStringLiteral("infCFe"))) {
        TInfCFe& inf = m_canc.infCFe;
        // Upper-casing first lets a single remove() strip the prefix in any letter case: "CFe3512"
        // becomes "CFE3512", then "3512". chCanc below keeps its prefix.
        inf.ID = l.Atributo(QStringLiteral("Id"), QStringLiteral("infCFe")).toUpper().remove(QStringLiteral("CFE"));
        QString versao = l.Atributo(QStringLiteral("versao"), QStringLiteral("infCFe")).trimmed();
        versao.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double v = versao.toDouble(&ok);
        inf.versao = ok ? v : 0;
        inf.chCanc = l.Atributo(QStringLiteral("chCanc"), QStringLiteral("infCFe"));
        // The group's own dEmi and hEmi stand before ide, which has its own: they are read in the
        // group's text up to "<ide".
        TLeitor trecho;
        trecho.Grupo = l.Grupo();
        const qsizetype ide = trecho.Grupo.indexOf(QLatin1String("<ide"));
        // Only the copy in trecho is cut. Uncut, a group lacking its own dEmi or hEmi would take
        // the one inside ide instead.
        if (ide >= 0)
            trecho.Grupo.truncate(ide);
        TLeitorResposta antes(trecho, nullptr);
        inf.SetdEmi(Data(antes, QStringLiteral("dEmi")));
        inf.SethEmi(Hora(antes, QStringLiteral("hEmi")));
    }
    if (l.Extrai(1, QStringLiteral("ide"))) {
        Tide& ide = m_canc.ide;
        ide.cUF = l.Int(QStringLiteral("cUF"));
        ide.cNF = l.Int(QStringLiteral("cNF"));
        ide.modelo = l.Int(QStringLiteral("mod"));
        ide.nserieSAT = l.Int(QStringLiteral("nserieSAT"));
        ide.nCFe = l.Int(QStringLiteral("nCFe"));
        ide.SetdEmi(Data(l, QStringLiteral("dEmi")));
        ide.SethEmi(Hora(l, QStringLiteral("hEmi")));
        ide.cDV = l.Int(QStringLiteral("cDV"));
        ide.CNPJ = l.Str(QStringLiteral("CNPJ"));
        ide.signAC = l.Str(QStringLiteral("signAC"));
        ide.assinaturaQRCODE = l.Str(QStringLiteral("assinaturaQRCODE"));
        ide.numeroCaixa = l.Int(QStringLiteral("numeroCaixa"));
    }
    if (l.Extrai(1, QStringLiteral("emit"))) {
        TEmit& emitente = m_canc.Emit;
        emitente.CNPJ = l.CNPJCPF();
        emitente.xNome = l.Str(QStringLiteral("xNome"));
        emitente.xFant = l.Str(QStringLiteral("xFant"));
        emitente.IE = l.Str(QStringLiteral("IE"));
        emitente.IM = l.Str(QStringLiteral("IM"));
        // The issuer's own fields are read before this line, since Extrai moves the current group
        // on to enderEmit.
        if (l.Extrai(2, QStringLiteral("enderEmit"))) {
            TenderEmit& e = emitente.EnderEmit;
            e.xLgr = l.Str(QStringLiteral("xLgr"));
            e.nro = l.Str(QStringLiteral("nro"));
            e.xCpl = l.Str(QStringLiteral("xCpl"));
            e.xBairro = l.Str(QStringLiteral("xBairro"));
            e.xMun = l.Str(QStringLiteral("xMun"));
            e.CEP = l.Int(QStringLiteral("CEP"));
        }
    }
    if (l.Extrai(1, QStringLiteral("dest")))
        m_canc.Dest.CNPJCPF = l.CNPJCPF();
    if (l.Extrai(1, QStringLiteral("total")))
        m_canc.Total.vCFe = l.Dec(QStringLiteral("vCFe"));
    if (l.Extrai(1, QStringLiteral("infAdic"))) {
        // Occurrences count from 1 and the loop stops at the first one not found, so a document
        // without observations leaves the list empty.
        for (int i = 1; l.Extrai(2, QStringLiteral("obsFisco"), i); ++i) {
            TobsFiscoCollectionItem* obs = m_canc.InfAdic.obsFisco.New();
            obs->xCampo = l.Atributo(QStringLiteral("xCampo"));
            obs->xTexto = l.Str(QStringLiteral("xTexto"));
        }
    }
    // Goes back from the last group to the whole document, because the signature stands outside
    // infCFe.
    l.Documento();
    m_canc.signature.URI = l.Atributo(QStringLiteral("Reference URI="));
    m_canc.signature.DigestValue = l.Str(QStringLiteral("DigestValue"));
    m_canc.signature.SignatureValue = l.Str(QStringLiteral("SignatureValue"));
    m_canc.signature.X509Certificate = l.Str(QStringLiteral("X509Certificate"));
    return true;
}

}  // namespace vovCFeCancR
