#include "vovCFeCancR.h"

#include <Abortar.h>

#include <QDateTime>

namespace vovCFeCancR {

using namespace vovCFeCanc;

namespace {

// A date or time that is no date reads as none: this reader never fails on what it finds.
QDate Data(TLeitor& l, const QString& tag)
{
    try {
        return l.rCampo(tcDatCFe, tag).toDateTime().date();
    } catch (const plat::Erro&) {
        return QDate();
    }
}

QTime Hora(TLeitor& l, const QString& tag)
{
    try {
        return l.rCampo(tcHorCFe, tag).toTime();
    } catch (const plat::Erro&) {
        return QTime();
    }
}

}  // namespace

TCFeCancR::TCFeCancR(TCFeCanc& AOwner) : m_canc(AOwner) {}

bool TCFeCancR::LerXml()
{
    m_canc.Clear();
    const auto str = [this](const QString& tag) { return Leitor.rCampo(tcStr, tag).toString(); };
    const auto inteiro = [this](const QString& tag) { return Leitor.rCampo(tcInt, tag).toInt(); };

    if (!Leitor.rExtrai(1, QStringLiteral("infCFe")).isEmpty()) {
        TInfCFe& inf = m_canc.infCFe;
        inf.ID = Leitor.rAtributo(QStringLiteral("Id"), QStringLiteral("infCFe")).toUpper().remove(QStringLiteral("CFE"));
        QString versao = Leitor.rAtributo(QStringLiteral("versao"), QStringLiteral("infCFe")).trimmed();
        versao.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double v = versao.toDouble(&ok);
        inf.versao = ok ? v : 0;
        inf.chCanc = Leitor.rAtributo(QStringLiteral("chCanc"), QStringLiteral("infCFe"));
        // The group's own dEmi and hEmi stand before ide, which has its own.
        const qsizetype ide = Leitor.Grupo.indexOf(QLatin1String("<ide"));
        if (ide >= 0)
            Leitor.Grupo.truncate(ide);
        inf.SetdEmi(Data(Leitor, QStringLiteral("dEmi")));
        inf.SethEmi(Hora(Leitor, QStringLiteral("hEmi")));
    }
    if (!Leitor.rExtrai(1, QStringLiteral("ide")).isEmpty()) {
        Tide& ide = m_canc.ide;
        ide.cUF = inteiro(QStringLiteral("cUF"));
        ide.cNF = inteiro(QStringLiteral("cNF"));
        ide.modelo = inteiro(QStringLiteral("mod"));
        ide.nserieSAT = inteiro(QStringLiteral("nserieSAT"));
        ide.nCFe = inteiro(QStringLiteral("nCFe"));
        ide.SetdEmi(Data(Leitor, QStringLiteral("dEmi")));
        ide.SethEmi(Hora(Leitor, QStringLiteral("hEmi")));
        ide.cDV = inteiro(QStringLiteral("cDV"));
        ide.CNPJ = str(QStringLiteral("CNPJ"));
        ide.signAC = str(QStringLiteral("signAC"));
        ide.assinaturaQRCODE = str(QStringLiteral("assinaturaQRCODE"));
        ide.numeroCaixa = inteiro(QStringLiteral("numeroCaixa"));
    }
    if (!Leitor.rExtrai(1, QStringLiteral("emit")).isEmpty()) {
        TEmit& emitente = m_canc.Emit;
        emitente.CNPJ = Leitor.rCampoCNPJCPF();
        emitente.xNome = str(QStringLiteral("xNome"));
        emitente.xFant = str(QStringLiteral("xFant"));
        emitente.IE = str(QStringLiteral("IE"));
        emitente.IM = str(QStringLiteral("IM"));
        if (!Leitor.rExtrai(2, QStringLiteral("enderEmit")).isEmpty()) {
            TenderEmit& e = emitente.EnderEmit;
            e.xLgr = str(QStringLiteral("xLgr"));
            e.nro = str(QStringLiteral("nro"));
            e.xCpl = str(QStringLiteral("xCpl"));
            e.xBairro = str(QStringLiteral("xBairro"));
            e.xMun = str(QStringLiteral("xMun"));
            e.CEP = inteiro(QStringLiteral("CEP"));
        }
    }
    if (!Leitor.rExtrai(1, QStringLiteral("dest")).isEmpty())
        m_canc.Dest.CNPJCPF = Leitor.rCampoCNPJCPF();
    if (!Leitor.rExtrai(1, QStringLiteral("total")).isEmpty())
        m_canc.Total.vCFe = Leitor.rCampo(tcDe4, QStringLiteral("vCFe")).value<plat::Decimal>();
    if (!Leitor.rExtrai(1, QStringLiteral("infAdic")).isEmpty()) {
        for (int i = 1; !Leitor.rExtrai(2, QStringLiteral("obsFisco"), QString(), i).isEmpty(); ++i) {
            TobsFiscoCollectionItem* obs = m_canc.InfAdic.obsFisco.New();
            obs->xCampo = Leitor.rAtributo(QStringLiteral("xCampo"));
            obs->xTexto = str(QStringLiteral("xTexto"));
        }
    }
    Leitor.Grupo = Leitor.Arquivo;
    m_canc.signature.URI = Leitor.rAtributo(QStringLiteral("Reference URI="));
    m_canc.signature.DigestValue = str(QStringLiteral("DigestValue"));
    m_canc.signature.SignatureValue = str(QStringLiteral("SignatureValue"));
    m_canc.signature.X509Certificate = str(QStringLiteral("X509Certificate"));
    return true;
}

}  // namespace vovCFeCancR
