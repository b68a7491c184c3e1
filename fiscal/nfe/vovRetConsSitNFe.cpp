#include "vovRetConsSitNFe.h"

#include <algorithm>
#include <iterator>

TRetEventoNFeCollectionItem* TRetEventoNFeCollection::New()
{
    m_itens.push_back(std::make_unique<TRetEventoNFeCollectionItem>());
    return m_itens.back().get();
}

TRetEventoNFeCollectionItem* TRetEventoNFeCollection::Items(qsizetype Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(Index);
    return m_itens[std::size_t(Index)].get();
}

void TRetEventoNFeCollection::SetItems(qsizetype Index, std::unique_ptr<TRetEventoNFeCollectionItem> Item)
{
    Items(Index);
    if (!Item)
        throw plat::Erro(QStringLiteral("Item nulo não pode ser incluído na lista"));
    m_itens[std::size_t(Index)] = std::move(Item);
}

TRetConsSitNFe::TRetConsSitNFe() : m_procEventoNFe(std::make_unique<TRetEventoNFeCollection>()) {}

bool TRetConsSitNFe::LerXml()
{
    try {
        Leitor.Grupo = Leitor.Arquivo;
        if (Leitor.rExtrai(1, QStringLiteral("retConsSitNFe")).isEmpty())
            return false;
        bool ok = false;
        const auto texto = [&](const char* tag) { return Leitor.rCampo(tcStr, QString::fromLatin1(tag)).toString(); };
        const auto inteiro = [&](const char* tag) { return Leitor.rCampo(tcInt, QString::fromLatin1(tag)).toInt(); };
        const auto dataHora = [&](const char* tag) { return Leitor.rCampo(tcDatHor, QString::fromLatin1(tag)).toDateTime(); };
        versao = Leitor.rAtributo(QStringLiteral("versao"));
        tpAmb = StrToTipoAmbiente(ok, texto("tpAmb"));
        verAplic = texto("verAplic");
        nRec = texto("nRec");
        cStat = inteiro("cStat");
        xMotivo = texto("xMotivo");
        cUF = inteiro("cUF");
        dhRecbto = dataHora("dhRecbto");
        chNfe = texto("chNFe");

        static const int comProtocolo[] = {100, 101, 104, 110, 150, 151, 155, 301, 302, 303};
        if (std::find(std::begin(comProtocolo), std::end(comProtocolo), cStat) != std::end(comProtocolo)) {
            const QString prot = Leitor.rExtrai(1, QStringLiteral("protNFe"));
            if (!prot.isEmpty()) {
                XMLprotNFe = prot;
                if (!Leitor.rExtrai(2, QStringLiteral("infProt")).isEmpty()) {
                    protNFe.tpAmb = StrToTipoAmbiente(ok, texto("tpAmb"));
                    protNFe.verAplic = texto("verAplic");
                    protNFe.chNFe = texto("chNFe");
                    protNFe.dhRecbto = dataHora("dhRecbto");
                    protNFe.nProt = texto("nProt");
                    protNFe.digVal = texto("digVal");
                    protNFe.cStat = inteiro("cStat");
                    protNFe.xMotivo = texto("xMotivo");
                    protNFe.cMsg = inteiro("cMsg");
                    protNFe.xMsg = texto("xMsg");
                }
            }
        }

        retCancNFe.cStat = 0;
        if (cStat == 101 || cStat == 151 || cStat == 155) {
            if (!Leitor.rExtrai(1, QStringLiteral("infCanc")).isEmpty()) {
                retCancNFe.tpAmb = StrToTipoAmbiente(ok, texto("tpAmb"));
                retCancNFe.verAplic = texto("verAplic");
                retCancNFe.cStat = inteiro("cStat");
                retCancNFe.xMotivo = texto("xMotivo");
                retCancNFe.cUF = inteiro("cUF");
                retCancNFe.chNFE = texto("chNFe");
                retCancNFe.dhRecbto = dataHora("dhRecbto");
                retCancNFe.nProt = texto("nProt");
            }
        }

        m_procEventoNFe = std::make_unique<TRetEventoNFeCollection>();
        for (int n = 1;; ++n) {
            const QString proc = Leitor.rExtrai(1, QStringLiteral("procEventoNFe"), QString(), n);
            if (proc.isEmpty())
                break;
            TRetEventoNFe& ev = *m_procEventoNFe->New()->RetEventoNFe;
            ev.Leitor.Arquivo = proc;
            ev.XML = proc.toUtf8();
            ev.LerXml();
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TretEnvNFe::LerXml()
{
    try {
        Leitor.Grupo = Leitor.Arquivo;
        if (Leitor.rExtrai(1, QStringLiteral("retEnviNFe")).isEmpty())
            return false;
        bool ok = false;
        versao = Leitor.rAtributo(QStringLiteral("versao"));
        tpAmb = StrToTipoAmbiente(ok, Leitor.rCampo(tcStr, QStringLiteral("tpAmb")).toString());
        verAplic = Leitor.rCampo(tcStr, QStringLiteral("verAplic")).toString();
        cStat = Leitor.rCampo(tcInt, QStringLiteral("cStat")).toInt();
        xMotivo = Leitor.rCampo(tcStr, QStringLiteral("xMotivo")).toString();
        cUF = Leitor.rCampo(tcInt, QStringLiteral("cUF")).toInt();
        infRec.nRec = Leitor.rCampo(tcStr, QStringLiteral("nRec")).toString();
        infRec.dhRecbto = Leitor.rCampo(tcDatHor, QStringLiteral("dhRecbto")).toDateTime();
        infRec.tMed = Leitor.rCampo(tcInt, QStringLiteral("tMed")).toInt();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
