/*
 * Reads two answers: the situation of a note and the receipt of a submitted batch. For the
 * situation, the cStat read from the header decides whether a protocol and a cancellation are
 * looked for, while stored events are looked for whatever the status. Each event is parsed by its
 * own TRetEventoNFe inside the same reading, and the list built from them replaces the previous
 * one.
 */
#include "vovRetConsSitNFe.h"

#include <algorithm>
#include <iterator>

// The list keeps ownership. The returned pointer survives later growth, because the vector moves
// only the owning pointers, and ends with Clear or with SetItems on that position.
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
    // Called only for its range check, which throws EListError. Both checks come before the
    // assignment, so a refused call leaves the old item in place; an accepted one destroys it.
    Items(Index);
    if (!Item)
        throw plat::Erro(QStringLiteral("Item nulo não pode ser incluído na lista"));
    m_itens[std::size_t(Index)] = std::move(Item);
}

// The list exists from construction because procEventoNFe() dereferences the pointer
// unconditionally, even before a first reading.
TRetConsSitNFe::TRetConsSitNFe() : m_procEventoNFe(std::make_unique<TRetEventoNFeCollection>()) {}

bool TRetConsSitNFe::LerXml()
{
    return TLeitorResposta::LerSemErros(Leitor, UsarArvore, m_lidoNaArvore, [&](TLeitorResposta& l) { return Ler(l); });
}

bool TRetConsSitNFe::Ler(TLeitorResposta& l)
{
    l.Documento();
    if (!l.Extrai(1, QStringLiteral("retConsSitNFe")))
        return false;
    bool ok = false;
    l.LerCabecalho(*this);
    nRec = l.Str(QStringLiteral("nRec"));
    dhRecbto = l.DatHor(QStringLiteral("dhRecbto"));
    chNfe = l.Str(QStringLiteral("chNFe"));

    // The statuses for which protNFe is looked for. With another one, such as 217, protNFe and
    // XMLprotNFe keep what they held.
    static const int comProtocolo[] = {100, 101, 104, 110, 150, 151, 155, 301, 302, 303};
    if (std::find(std::begin(comProtocolo), std::end(comProtocolo), cStat) != std::end(comProtocolo)) {
        if (l.Extrai(1, QStringLiteral("protNFe"))) {
            // Must precede the step down to infProt, while the current group is still the whole
            // protocol.
            XMLprotNFe = l.Grupo();
            if (l.Extrai(2, QStringLiteral("infProt"))) {
                protNFe.tpAmb = StrToTipoAmbiente(ok, l.Str(QStringLiteral("tpAmb")));
                protNFe.verAplic = l.Str(QStringLiteral("verAplic"));
                protNFe.chNFe = l.Str(QStringLiteral("chNFe"));
                protNFe.dhRecbto = l.DatHor(QStringLiteral("dhRecbto"));
                protNFe.nProt = l.Str(QStringLiteral("nProt"));
                protNFe.digVal = l.Str(QStringLiteral("digVal"));
                protNFe.cStat = l.Int(QStringLiteral("cStat"));
                protNFe.xMotivo = l.Str(QStringLiteral("xMotivo"));
                protNFe.cMsg = l.Int(QStringLiteral("cMsg"));
                protNFe.xMsg = l.Str(QStringLiteral("xMsg"));
            }
        }
    }

    // Zeroed first, so a cStat other than 0 afterwards comes from this answer's infCanc; the other
    // fields of retCancNFe are not reset.
    retCancNFe.cStat = 0;
    // These three codes are also in the list above, so such an answer can fill both the protocol
    // and the cancellation.
    if (cStat == 101 || cStat == 151 || cStat == 155) {
        if (l.Extrai(1, QStringLiteral("infCanc"))) {
            retCancNFe.tpAmb = StrToTipoAmbiente(ok, l.Str(QStringLiteral("tpAmb")));
            retCancNFe.verAplic = l.Str(QStringLiteral("verAplic"));
            retCancNFe.cStat = l.Int(QStringLiteral("cStat"));
            retCancNFe.xMotivo = l.Str(QStringLiteral("xMotivo"));
            retCancNFe.cUF = l.Int(QStringLiteral("cUF"));
            retCancNFe.chNFE = l.Str(QStringLiteral("chNFe"));
            retCancNFe.dhRecbto = l.DatHor(QStringLiteral("dhRecbto"));
            retCancNFe.nProt = l.Str(QStringLiteral("nProt"));
        }
    }

    // A fresh list rather than an appended one, so repeated readings don't accumulate events. A
    // reference obtained earlier from procEventoNFe() is invalid from here on.
    m_procEventoNFe = std::make_unique<TRetEventoNFeCollection>();
    for (int n = 1;; ++n) {
        if (!l.Extrai(1, QStringLiteral("procEventoNFe"), n))
            break;
        TRetEventoNFe& ev = *m_procEventoNFe->New()->RetEventoNFe;
        // The stored event is read where it stands, in this answer's reading.
        ev.UsarArvore = UsarArvore;
        // The result is not tested: an event that can't be read stays in the list and the loop
        // goes on to the next.
        ev.LerXml(l);
        ev.XML = ev.Leitor.Arquivo.toUtf8();
    }
    return true;
}

// True only says that retEnviNFe was found. The receipt fields are read whatever cStat holds, so
// the caller judges acceptance by cStat.
bool TretEnvNFe::LerXml()
{
    return TLeitorResposta::LerSemErros(Leitor, UsarArvore, m_lidoNaArvore, [&](TLeitorResposta& l) {
        l.Documento();
        if (!l.Extrai(1, QStringLiteral("retEnviNFe")))
            return false;
        l.LerCabecalho(*this);
        infRec.nRec = l.Str(QStringLiteral("nRec"));
        infRec.dhRecbto = l.DatHor(QStringLiteral("dhRecbto"));
        infRec.tMed = l.Int(QStringLiteral("tMed"));
        return true;
    });
}
