#include "vovRetConsCad.h"

namespace {

QString Preenchido(const QString& valor, int tamanho)
{
    const QString t = valor.trimmed();
    return (!t.isEmpty() && t.size() < tamanho) ? t.rightJustified(tamanho, QLatin1Char('0')) : t;
}

}  // namespace

bool TRetConsCad::LerXML()
{
    const qsizetype antes = InfCad.Count();
    return TLeitorResposta::LerSemErros(Leitor, UsarArvore, m_lidoNaArvore, [&](TLeitorResposta& l) {
        TLeitorResposta::Truncar(InfCad, antes);
        l.Documento();
        versao = l.Atributo(QStringLiteral("versao"));
        if (!l.Extrai(1, QStringLiteral("infCons")))
            return false;
        const auto texto = [&](const QString& tag) { return l.Str(tag); };
        const auto inteiro = [&](const QString& tag) { return l.Int(tag); };
        const auto data = [&](const QString& tag) { return l.Campo(tcDat, tag).toDateTime(); };
        CNPJ = Preenchido(texto(QStringLiteral("CNPJ")), 14);
        CPF = Preenchido(texto(QStringLiteral("CPF")), 11);
        verAplic = texto(QStringLiteral("verAplic"));
        cStat = inteiro(QStringLiteral("cStat"));
        xMotivo = texto(QStringLiteral("xMotivo"));
        UF = texto(QStringLiteral("UF"));
        IE = texto(QStringLiteral("IE"));
        dhCons = l.DatHor(QStringLiteral("dhCons"));
        cUF = inteiro(QStringLiteral("cUF"));

        bool achou = false;
        for (int n = 1;; ++n) {
            if (!l.Extrai(2, QStringLiteral("infCad"), n))
                break;
            achou = true;
            TInfCadCollectionItem& c = *InfCad.New();
            c.CNPJ = Preenchido(texto(QStringLiteral("CNPJ")), 14);
            c.CPF = Preenchido(texto(QStringLiteral("CPF")), 11);
            c.IE = texto(QStringLiteral("IE"));
            c.UF = texto(QStringLiteral("UF"));
            c.cSit = inteiro(QStringLiteral("cSit"));
            c.indCredNFe = inteiro(QStringLiteral("indCredNFe"));
            c.indCredCTe = inteiro(QStringLiteral("indCredCTe"));
            c.xNome = texto(QStringLiteral("xNome"));
            c.xFant = texto(QStringLiteral("xFant"));
            c.xRegApur = texto(QStringLiteral("xRegApur"));
            c.CNAE = inteiro(QStringLiteral("CNAE"));
            c.dIniAtiv = data(QStringLiteral("dIniAtiv"));
            c.dUltSit = data(QStringLiteral("dUltSit"));
            c.dBaixa = data(QStringLiteral("dBaixa"));
            c.IEUnica = texto(QStringLiteral("IEUnica"));
            c.IEAtual = texto(QStringLiteral("IEAtual"));
            c.xLgr = texto(QStringLiteral("xLgr"));
            c.nro = texto(QStringLiteral("nro"));
            c.xCpl = texto(QStringLiteral("xCpl"));
            c.xBairro = texto(QStringLiteral("xBairro"));
            c.cMun = inteiro(QStringLiteral("cMun"));
            c.xMun = texto(QStringLiteral("xMun"));
            c.CEP = inteiro(QStringLiteral("CEP"));
        }
        if (!achou)
            InfCad.New();
        return true;
    });
}
