#include "vovCFeCancR.h"

#include <Abortar.h>

#include <QDateTime>

namespace vovCFeCancR {

using namespace vovCFeCanc;

namespace {

// A date or time that is no date reads as none: this reader never fails on what it finds.
template <typename Leitor>
QDate Data(Leitor& l, const QString& tag)
{
    try {
        return l.Campo(tcDatCFe, tag).toDateTime().date();
    } catch (const plat::Erro&) {
        return QDate();
    }
}

template <typename Leitor>
QTime Hora(Leitor& l, const QString& tag)
{
    try {
        return l.Campo(tcHorCFe, tag).toTime();
    } catch (const plat::Erro&) {
        return QTime();
    }
}

// TLeitor with the answers' reader's names, for a piece of text read on its own.
struct TTrecho {
    TLeitor leitor;
    QVariant Campo(TvovTipoCampo tipo, const QString& tag) { return leitor.rCampo(tipo, tag); }
};

}  // namespace

TCFeCancR::TCFeCancR(TCFeCanc& AOwner) : m_canc(AOwner) {}

bool TCFeCancR::LerXml()
{
    return TLeitorResposta::Ler(Leitor, UsarArvore, [this](TLeitorResposta& l) { return Ler(l); }, &m_lidoNaArvore);
}

bool TCFeCancR::Ler(TLeitorResposta& l)
{
    m_canc.Clear();
    const auto str = [&l](const QString& tag) { return l.Str(tag); };
    const auto inteiro = [&l](const QString& tag) { return l.Int(tag); };

    if (l.Extrai(1, QStringLiteral("infCFe"))) {
        TInfCFe& inf = m_canc.infCFe;
        inf.ID = l.Atributo(QStringLiteral("Id"), QStringLiteral("infCFe")).toUpper().remove(QStringLiteral("CFE"));
        QString versao = l.Atributo(QStringLiteral("versao"), QStringLiteral("infCFe")).trimmed();
        versao.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double v = versao.toDouble(&ok);
        inf.versao = ok ? v : 0;
        inf.chCanc = l.Atributo(QStringLiteral("chCanc"), QStringLiteral("infCFe"));
        // The group's own dEmi and hEmi stand before ide, which has its own: they are read in the
        // group's text up to "<ide".
        TTrecho antes;
        antes.leitor.Grupo = l.Grupo();
        const qsizetype ide = antes.leitor.Grupo.indexOf(QLatin1String("<ide"));
        if (ide >= 0)
            antes.leitor.Grupo.truncate(ide);
        inf.SetdEmi(Data(antes, QStringLiteral("dEmi")));
        inf.SethEmi(Hora(antes, QStringLiteral("hEmi")));
    }
    if (l.Extrai(1, QStringLiteral("ide"))) {
        Tide& ide = m_canc.ide;
        ide.cUF = inteiro(QStringLiteral("cUF"));
        ide.cNF = inteiro(QStringLiteral("cNF"));
        ide.modelo = inteiro(QStringLiteral("mod"));
        ide.nserieSAT = inteiro(QStringLiteral("nserieSAT"));
        ide.nCFe = inteiro(QStringLiteral("nCFe"));
        ide.SetdEmi(Data(l, QStringLiteral("dEmi")));
        ide.SethEmi(Hora(l, QStringLiteral("hEmi")));
        ide.cDV = inteiro(QStringLiteral("cDV"));
        ide.CNPJ = str(QStringLiteral("CNPJ"));
        ide.signAC = str(QStringLiteral("signAC"));
        ide.assinaturaQRCODE = str(QStringLiteral("assinaturaQRCODE"));
        ide.numeroCaixa = inteiro(QStringLiteral("numeroCaixa"));
    }
    if (l.Extrai(1, QStringLiteral("emit"))) {
        TEmit& emitente = m_canc.Emit;
        emitente.CNPJ = l.CNPJCPF();
        emitente.xNome = str(QStringLiteral("xNome"));
        emitente.xFant = str(QStringLiteral("xFant"));
        emitente.IE = str(QStringLiteral("IE"));
        emitente.IM = str(QStringLiteral("IM"));
        if (l.Extrai(2, QStringLiteral("enderEmit"))) {
            TenderEmit& e = emitente.EnderEmit;
            e.xLgr = str(QStringLiteral("xLgr"));
            e.nro = str(QStringLiteral("nro"));
            e.xCpl = str(QStringLiteral("xCpl"));
            e.xBairro = str(QStringLiteral("xBairro"));
            e.xMun = str(QStringLiteral("xMun"));
            e.CEP = inteiro(QStringLiteral("CEP"));
        }
    }
    if (l.Extrai(1, QStringLiteral("dest")))
        m_canc.Dest.CNPJCPF = l.CNPJCPF();
    if (l.Extrai(1, QStringLiteral("total")))
        m_canc.Total.vCFe = l.Dec(QStringLiteral("vCFe"));
    if (l.Extrai(1, QStringLiteral("infAdic"))) {
        for (int i = 1; l.Extrai(2, QStringLiteral("obsFisco"), i); ++i) {
            TobsFiscoCollectionItem* obs = m_canc.InfAdic.obsFisco.New();
            obs->xCampo = l.Atributo(QStringLiteral("xCampo"));
            obs->xTexto = str(QStringLiteral("xTexto"));
        }
    }
    l.Documento();
    m_canc.signature.URI = l.Atributo(QStringLiteral("Reference URI="));
    m_canc.signature.DigestValue = str(QStringLiteral("DigestValue"));
    m_canc.signature.SignatureValue = str(QStringLiteral("SignatureValue"));
    m_canc.signature.X509Certificate = str(QStringLiteral("X509Certificate"));
    return true;
}

}  // namespace vovCFeCancR
