/*
 * Fills a TRetConsCad from a registry answer: LerXML hands LerSemErros a callback that reads the
 * infCons fields and then appends one InfCad entry per infCad group. Entries from earlier calls
 * stay in front of the new ones. Preenchido normalises the tax numbers of both the header and the
 * entries.
 */
#include "vovRetConsCad.h"

namespace {

// Trims before measuring, so surrounding blanks don't count towards the length: " 191 " with 14
// becomes "00000000000191". A value already at or over the length comes back whole, not cut.
QString Preenchido(const QString& valor, int tamanho)
{
    const QString t = valor.trimmed();
    return (!t.isEmpty() && t.size() < tamanho) ? t.rightJustified(tamanho, QLatin1Char('0')) : t;
}

}  // namespace

bool TRetConsCad::LerXML()
{
    // Counted outside the callback: should the callback run again, it cuts InfCad back to this
    // size instead of piling a second copy on the first.
    const qsizetype antes = InfCad.Count();
    return TLeitorResposta::LerSemErros(Leitor, UsarArvore, m_lidoNaArvore, [&](TLeitorResposta& l) {
        TLeitorResposta::Truncar(InfCad, antes);
        l.Documento();
        versao = l.Atributo(QStringLiteral("versao"));
        if (!l.Extrai(1, QStringLiteral("infCons")))
            return false;
        const auto data = [&](const QString& tag) { return l.Campo(tcDat, tag).toDateTime(); };
        CNPJ = Preenchido(l.Str(QStringLiteral("CNPJ")), 14);
        CPF = Preenchido(l.Str(QStringLiteral("CPF")), 11);
        verAplic = l.Str(QStringLiteral("verAplic"));
        cStat = l.Int(QStringLiteral("cStat"));
        xMotivo = l.Str(QStringLiteral("xMotivo"));
        UF = l.Str(QStringLiteral("UF"));
        IE = l.Str(QStringLiteral("IE"));
        dhCons = l.DatHor(QStringLiteral("dhCons"));
        cUF = l.Int(QStringLiteral("cUF"));

        bool achou = false;
        // Groups are asked for by position from 1, and the first missing position ends the list.
        for (int n = 1;; ++n) {
            if (!l.Extrai(2, QStringLiteral("infCad"), n))
                break;
            achou = true;
            TInfCadCollectionItem& c = *InfCad.New();
            c.CNPJ = Preenchido(l.Str(QStringLiteral("CNPJ")), 14);
            c.CPF = Preenchido(l.Str(QStringLiteral("CPF")), 11);
            c.IE = l.Str(QStringLiteral("IE"));
            c.UF = l.Str(QStringLiteral("UF"));
            c.cSit = l.Int(QStringLiteral("cSit"));
            c.indCredNFe = l.Int(QStringLiteral("indCredNFe"));
            c.indCredCTe = l.Int(QStringLiteral("indCredCTe"));
            c.xNome = l.Str(QStringLiteral("xNome"));
            c.xFant = l.Str(QStringLiteral("xFant"));
            c.xRegApur = l.Str(QStringLiteral("xRegApur"));
            c.CNAE = l.Int(QStringLiteral("CNAE"));
            c.dIniAtiv = data(QStringLiteral("dIniAtiv"));
            c.dUltSit = data(QStringLiteral("dUltSit"));
            c.dBaixa = data(QStringLiteral("dBaixa"));
            c.IEUnica = l.Str(QStringLiteral("IEUnica"));
            c.IEAtual = l.Str(QStringLiteral("IEAtual"));
            c.xLgr = l.Str(QStringLiteral("xLgr"));
            c.nro = l.Str(QStringLiteral("nro"));
            c.xCpl = l.Str(QStringLiteral("xCpl"));
            c.xBairro = l.Str(QStringLiteral("xBairro"));
            c.cMun = l.Int(QStringLiteral("cMun"));
            c.xMun = l.Str(QStringLiteral("xMun"));
            c.CEP = l.Int(QStringLiteral("CEP"));
        }
        // Gives callers an entry to read even when the query found nobody, so the count alone
        // doesn't prove a registration. With 2 entries from before and none found, the list ends
        // at 3.
        if (!achou)
            InfCad.New();
        return true;
    });
}
