/*
 * Reads an event as sent, the authority's answer to it, or a document holding both. Ler first lets
 * LerEvento fill InfEvento and signature from evento, then reads the answer's header and appends
 * one retEvento entry per infEvento. It can start from the object's own Leitor or inside a reading
 * that another class has open. Extraction levels nest, and values are read from the group
 * extracted last, so the order of the steps matters.
 */
#include "vovRetEnvEventoNFe.h"

#include "vovConversaoNFe.h"

#include <Abortar.h>

namespace {

// Reads from whichever group is current, so the same helper serves the sent event, the answer's
// header and each result.
TvovTipoAmbiente Ambiente(TLeitorResposta& l)
{
    bool ok = false;
    return StrToTipoAmbiente(ok, l.Str(QStringLiteral("tpAmb")));
}

TvovTpEvento TipoEvento(TLeitorResposta& l)
{
    bool ok = false;
    return StrToTpEventoNFe(ok, l.Str(QStringLiteral("tpEvento")));
}

// "1.00" as the number it is: "1".
QString VersaoComoNumero(const plat::Decimal& d)
{
    return d.paraTextoCurto();
}

}  // namespace

// Sets resultado as soon as evento is found, even if infEvento or Signature is absent; without
// evento it leaves the flag and the fields untouched.
void TRetEventoNFe::LerEvento(TLeitorResposta& l, bool& resultado)
{
    if (!l.Extrai(1, QStringLiteral("evento")))
        return;
    if (l.Extrai(2, QStringLiteral("infEvento"))) {
        InfEvento.id = l.Atributo(QStringLiteral("Id"));
        InfEvento.SetcOrgao(l.Int(QStringLiteral("cOrgao")));
        InfEvento.tpAmb = Ambiente(l);
        InfEvento.CNPJ = l.Str(QStringLiteral("CNPJ"));
        InfEvento.chNFe = l.Str(QStringLiteral("chNFe"));
        InfEvento.dhEvento = l.DatHor(QStringLiteral("dhEvento"));
        InfEvento.tpEvento = TipoEvento(l);
        InfEvento.nSeqEvento = l.Int(QStringLiteral("nSeqEvento"));
        // Normalised as a number, unlike detEvento.versao below, which keeps the attribute's text:
        // for "1.00" in both places this holds "1" and the other "1.00".
        InfEvento.versaoEvento = VersaoComoNumero(l.Dec(QStringLiteral("verEvento")));

        if (l.Extrai(3, QStringLiteral("detEvento"))) {
            TDetEvento& d = InfEvento.detEvento;
            d.versao = l.Atributo(QStringLiteral("versao"));
            d.descEvento = l.Str(QStringLiteral("descEvento"));
            d.xCorrecao = l.Str(QStringLiteral("xCorrecao"));
            d.SetxCondUso(l.Str(QStringLiteral("xCondUso")));
            d.nProt = l.Str(QStringLiteral("nProt"));
            d.xJust = l.Str(QStringLiteral("xJust"));
            d.cOrgaoAutor = l.Int(QStringLiteral("cOrgaoAutor"));
            bool ok = false;
            d.tpAutor = StrToTipoAutor(ok, l.Str(QStringLiteral("tpAutor")));
            d.verAplic = l.Str(QStringLiteral("verAplic"));
            d.dhEmi = l.DatHor(QStringLiteral("dhEmi"));
            d.tpNF = StrToTipoNFe(ok, l.Str(QStringLiteral("tpNF")));
            d.IE = l.Str(QStringLiteral("IE"));
            // The totals stand inside dest for model 55 and after it for the NFC-e: the first of
            // each in the detail is the right one for both.
            d.vNF = TvovMoeda(l.Dec(QStringLiteral("vNF")));
            d.vICMS = TvovMoeda(l.Dec(QStringLiteral("vICMS")));
            d.vST = TvovMoeda(l.Dec(QStringLiteral("vST")));
            // Kept last in the detail: from here on reads stand in dest, so UF and IE are the
            // recipient's, whereas d.IE above was read from the whole detail.
            if (l.Extrai(4, QStringLiteral("dest"))) {
                d.dest.UF = l.Str(QStringLiteral("UF"));
                d.dest.CNPJCPF = l.CNPJCPF();
                d.dest.idEstrangeiro = l.Str(QStringLiteral("idEstrangeiro"));
                d.dest.IE = l.Str(QStringLiteral("IE"));
            }
        }
    }
    // Level 2 again, because Signature is looked for directly in evento, beside infEvento. It is
    // therefore read even when infEvento is missing.
    if (l.Extrai(2, QStringLiteral("Signature"))) {
        signature.URI = l.Atributo(QStringLiteral("URI"), QStringLiteral("Reference"));
        signature.DigestValue = l.Str(QStringLiteral("DigestValue"));
        signature.SignatureValue = l.Str(QStringLiteral("SignatureValue"));
        signature.X509Certificate = l.Str(QStringLiteral("X509Certificate"));
    }
    resultado = true;
}

bool TRetEventoNFe::LerXml()
{
    // Results of earlier calls are kept; only what a previous pass of this same call added is cut
    // off.
    const qsizetype antes = retEvento.Count();
    return TLeitorResposta::LerSemErros(Leitor, UsarArvore, m_lidoNaArvore, [&](TLeitorResposta& l) {
        TLeitorResposta::Truncar(retEvento, antes);
        return Ler(l);
    });
}

// Reads an event standing inside another document's open reading. There is no LerSemErros here, so
// exceptions are turned into false on the spot and the outer reading can continue; fields filled
// before the failure stay. Nothing is truncated either: results are appended to retEvento.
bool TRetEventoNFe::LerXml(TLeitorResposta& externo)
{
    m_lidoNaArvore = externo.NaArvore();
    try {
        return externo.LerGrupo(Leitor, [&](TLeitorResposta& l) { return Ler(l); });
    } catch (const std::exception&) {
        return false;
    }
}

bool TRetEventoNFe::Ler(TLeitorResposta& l)
{
    bool resultado = false;
    LerEvento(l, resultado);

    // The batch envelope is tried first because it contains the retEvento elements: starting from
    // retEvento would reach only the first one's result. With neither present, the outcome is
    // LerEvento's, so a lone evento still counts as read.
    if (!l.Extrai(1, QStringLiteral("retEnvEvento")) && !l.Extrai(1, QStringLiteral("retEvento")))
        return resultado;
    versao = l.Atributo(QStringLiteral("versao"));
    idLote = l.Int(QStringLiteral("idLote"));
    tpAmb = Ambiente(l);
    verAplic = l.Str(QStringLiteral("verAplic"));
    cOrgao = l.Int(QStringLiteral("cOrgao"));
    cStat = l.Int(QStringLiteral("cStat"));
    xMotivo = l.Str(QStringLiteral("xMotivo"));

    for (int n = 1;; ++n) {
        if (!l.Extrai(2, QStringLiteral("infEvento"), n))
            break;
        TRetInfEvento& r = retEvento.New()->RetInfEvento;
        // Saved before the chNFePend loop, which moves the current group further down.
        r.XML = l.Grupo().toUtf8();
        r.Id = l.Atributo(QStringLiteral("Id"));
        r.tpAmb = Ambiente(l);
        r.verAplic = l.Str(QStringLiteral("verAplic"));
        r.cOrgao = l.Int(QStringLiteral("cOrgao"));
        r.cStat = l.Int(QStringLiteral("cStat"));
        r.xMotivo = l.Str(QStringLiteral("xMotivo"));
        r.chNFe = l.Str(QStringLiteral("chNFe"));
        r.tpEvento = TipoEvento(l);
        r.xEvento = l.Str(QStringLiteral("xEvento"));
        r.nSeqEvento = l.Int(QStringLiteral("nSeqEvento"));
        r.CNPJDest = l.Str(QStringLiteral("CNPJDest"));
        // One field serves both kinds of recipient: the CPF is taken only when no CNPJ was given.
        if (r.CNPJDest.isEmpty())
            r.CNPJDest = l.Str(QStringLiteral("CPFDest"));
        r.emailDest = l.Str(QStringLiteral("emailDest"));
        r.cOrgaoAutor = l.Int(QStringLiteral("cOrgaoAutor"));
        r.dhRegEvento = l.DatHor(QStringLiteral("dhRegEvento"));
        r.nProt = l.Str(QStringLiteral("nProt"));
        // Comes after the result's other fields, since each successful Extrai narrows the reading
        // to a single chNFePend. Every one found becomes its own list entry.
        for (int m = 1;; ++m) {
            if (!l.Extrai(3, QStringLiteral("chNFePend"), m))
                break;
            r.chNFePend.New()->ChavePend = l.Str(QStringLiteral("chNFePend"));
        }
        // The next infEvento is looked for in level 1 again.
    }
    // True even with no infEvento at all or with a rejecting status; acceptance has to be judged
    // from cStat here and in each retEvento entry.
    return true;
}
