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
    try {
        Leitor.Grupo = Leitor.Arquivo;
        versao = Leitor.rAtributo(QStringLiteral("versao"));
        if (Leitor.rExtrai(1, QStringLiteral("infCons")).isEmpty())
            return false;
        const auto texto = [&](const char* tag) { return Leitor.rCampo(tcStr, QString::fromLatin1(tag)).toString(); };
        const auto inteiro = [&](const char* tag) { return Leitor.rCampo(tcInt, QString::fromLatin1(tag)).toInt(); };
        const auto data = [&](const char* tag) { return Leitor.rCampo(tcDat, QString::fromLatin1(tag)).toDateTime(); };
        CNPJ = Preenchido(texto("CNPJ"), 14);
        CPF = Preenchido(texto("CPF"), 11);
        verAplic = texto("verAplic");
        cStat = inteiro("cStat");
        xMotivo = texto("xMotivo");
        UF = texto("UF");
        IE = texto("IE");
        dhCons = Leitor.rCampo(tcDatHor, QStringLiteral("dhCons")).toDateTime();
        cUF = inteiro("cUF");

        bool achou = false;
        for (int n = 1;; ++n) {
            if (Leitor.rExtrai(2, QStringLiteral("infCad"), QString(), n).isEmpty())
                break;
            achou = true;
            TInfCadCollectionItem& c = *InfCad.New();
            c.CNPJ = Preenchido(texto("CNPJ"), 14);
            c.CPF = Preenchido(texto("CPF"), 11);
            c.IE = texto("IE");
            c.UF = texto("UF");
            c.cSit = inteiro("cSit");
            c.indCredNFe = inteiro("indCredNFe");
            c.indCredCTe = inteiro("indCredCTe");
            c.xNome = texto("xNome");
            c.xFant = texto("xFant");
            c.xRegApur = texto("xRegApur");
            c.CNAE = inteiro("CNAE");
            c.dIniAtiv = data("dIniAtiv");
            c.dUltSit = data("dUltSit");
            c.dBaixa = data("dBaixa");
            c.IEUnica = texto("IEUnica");
            c.IEAtual = texto("IEAtual");
            c.xLgr = texto("xLgr");
            c.nro = texto("nro");
            c.xCpl = texto("xCpl");
            c.xBairro = texto("xBairro");
            c.cMun = inteiro("cMun");
            c.xMun = texto("xMun");
            c.CEP = inteiro("CEP");
        }
        if (!achou)
            InfCad.New();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
