/*
 * Reads a batch-receipt answer in two stages: the batch's own status first, then, if that status
 * is 104, one ProtDFe entry per protocol. LerXML wraps Ler in LerSemErros and restores the list's
 * starting length before each pass. Element names are built from the suffix given to the
 * constructor, so one reader serves several document families.
 */
#include "vovRetConsReciDFe.h"

TRetConsReciDFe::TRetConsReciDFe(const QString& AtagGrupoMsg) : m_sufixo(AtagGrupoMsg) {}

bool TRetConsReciDFe::LerXML()
{
    const qsizetype antes = ProtDFe.Count();
    return TLeitorResposta::LerSemErros(Leitor, UsarArvore, m_lidoNaArvore, [&](TLeitorResposta& l) {
        TLeitorResposta::Truncar(ProtDFe, antes);
        return Ler(l);
    });
}

bool TRetConsReciDFe::Ler(TLeitorResposta& l)
{
    l.Documento();
    if (!l.Extrai(1, QStringLiteral("retConsReci") + m_sufixo))
        return false;
    bool ok = false;
    l.LerCabecalho(*this);
    nRec = l.Str(QStringLiteral("nRec"));
    cMsg = l.Int(QStringLiteral("cMsg"));
    xMsg = l.Str(QStringLiteral("xMsg"));

    // Only a processed batch carries protocols.
    if (cStat == 104) {
        // With the suffix "NFe" these become protNFe and chNFe.
        const QString tagProt = QStringLiteral("prot") + m_sufixo;
        const QString tagCh = QStringLiteral("ch") + m_sufixo;
        for (int n = 1;; ++n) {
            if (!l.Extrai(1, tagProt, n))
                break;
            TProtDFeCollectionItem& p = *ProtDFe.New();
            // Taken while the protocol is still the current group; after the next Extrai it would
            // be infProt alone.
            p.XMLprotDFe = l.Grupo();
            // A protocol without infProt keeps its entry, with the XML filled and the other fields
            // at their defaults, such as cStat 0.
            if (!l.Extrai(2, QStringLiteral("infProt")))
                continue;
            p.Id = l.Atributo(QStringLiteral("Id"), QStringLiteral("infProt"));
            p.tpAmb = StrToTipoAmbiente(ok, l.Str(QStringLiteral("tpAmb")));
            p.verAplic = l.Str(QStringLiteral("verAplic"));
            p.chDFe = l.Str(tagCh);
            p.dhRecbto = l.DatHor(QStringLiteral("dhRecbto"));
            p.nProt = l.Str(QStringLiteral("nProt"));
            p.digVal = l.Str(QStringLiteral("digVal"));
            p.cStat = l.Int(QStringLiteral("cStat"));
            p.xMotivo = l.Str(QStringLiteral("xMotivo"));
            p.cMSg = l.Int(QStringLiteral("cMsg"));
            p.xMsg = l.Str(QStringLiteral("xMsg"));
        }
    }
    // True means the answer was found, not that the batch is done: another cStat, such as 105,
    // also returns true and adds no protocols.
    return true;
}
