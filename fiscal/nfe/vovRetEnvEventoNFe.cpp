#include "vovRetEnvEventoNFe.h"

#include "vovConversaoNFe.h"

#include <Abortar.h>

namespace {

QString Texto(TLeitor& l, const char* tag)
{
    return l.rCampo(tcStr, QString::fromLatin1(tag)).toString();
}

int Inteiro(TLeitor& l, const char* tag)
{
    return l.rCampo(tcInt, QString::fromLatin1(tag)).toInt();
}

QDateTime DataHora(TLeitor& l, const char* tag)
{
    return l.rCampo(tcDatHor, QString::fromLatin1(tag)).toDateTime();
}

TvovMoeda Valor(TLeitor& l, const char* tag)
{
    return TvovMoeda(l.rCampo(tcDe2, QString::fromLatin1(tag)).value<plat::Decimal>());
}

TvovTipoAmbiente Ambiente(TLeitor& l)
{
    bool ok = false;
    return StrToTipoAmbiente(ok, Texto(l, "tpAmb"));
}

TvovTpEvento TipoEvento(TLeitor& l)
{
    bool ok = false;
    return StrToTpEventoNFe(ok, Texto(l, "tpEvento"));
}

// "1.00" as the number it is: "1".
QString VersaoComoNumero(const plat::Decimal& d)
{
    QString t = d.paraTexto();
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    return t;
}

}  // namespace

void TRetEventoNFe::LerEvento(bool& resultado)
{
    if (Leitor.rExtrai(1, QStringLiteral("evento")).isEmpty())
        return;
    if (!Leitor.rExtrai(2, QStringLiteral("infEvento")).isEmpty()) {
        InfEvento.id = Leitor.rAtributo(QStringLiteral("Id"));
        InfEvento.SetcOrgao(Inteiro(Leitor, "cOrgao"));
        InfEvento.tpAmb = Ambiente(Leitor);
        InfEvento.CNPJ = Texto(Leitor, "CNPJ");
        InfEvento.chNFe = Texto(Leitor, "chNFe");
        InfEvento.dhEvento = DataHora(Leitor, "dhEvento");
        InfEvento.tpEvento = TipoEvento(Leitor);
        InfEvento.nSeqEvento = Inteiro(Leitor, "nSeqEvento");
        InfEvento.versaoEvento = VersaoComoNumero(Leitor.rCampo(tcDe2, QStringLiteral("verEvento")).value<plat::Decimal>());

        if (!Leitor.rExtrai(3, QStringLiteral("detEvento")).isEmpty()) {
            TDetEvento& d = InfEvento.detEvento;
            d.versao = Leitor.rAtributo(QStringLiteral("versao"));
            d.descEvento = Texto(Leitor, "descEvento");
            d.xCorrecao = Texto(Leitor, "xCorrecao");
            d.SetxCondUso(Texto(Leitor, "xCondUso"));
            d.nProt = Texto(Leitor, "nProt");
            d.xJust = Texto(Leitor, "xJust");
            d.cOrgaoAutor = Inteiro(Leitor, "cOrgaoAutor");
            bool ok = false;
            d.tpAutor = StrToTipoAutor(ok, Texto(Leitor, "tpAutor"));
            d.verAplic = Texto(Leitor, "verAplic");
            d.dhEmi = DataHora(Leitor, "dhEmi");
            d.tpNF = StrToTipoNFe(ok, Texto(Leitor, "tpNF"));
            d.IE = Texto(Leitor, "IE");
            // The totals stand inside dest for model 55 and after it for the NFC-e: the first of
            // each in the detail is the right one for both.
            d.vNF = Valor(Leitor, "vNF");
            d.vICMS = Valor(Leitor, "vICMS");
            d.vST = Valor(Leitor, "vST");
            if (!Leitor.rExtrai(4, QStringLiteral("dest")).isEmpty()) {
                d.dest.UF = Texto(Leitor, "UF");
                d.dest.CNPJCPF = Leitor.rCampoCNPJCPF();
                d.dest.idEstrangeiro = Texto(Leitor, "idEstrangeiro");
                d.dest.IE = Texto(Leitor, "IE");
            }
        }
    }
    if (!Leitor.rExtrai(2, QStringLiteral("Signature")).isEmpty()) {
        signature.URI = Leitor.rAtributo(QStringLiteral("URI"), QStringLiteral("Reference"));
        signature.DigestValue = Texto(Leitor, "DigestValue");
        signature.SignatureValue = Texto(Leitor, "SignatureValue");
        signature.X509Certificate = Texto(Leitor, "X509Certificate");
    }
    resultado = true;
}

bool TRetEventoNFe::LerXml()
{
    bool resultado = false;
    try {
        LerEvento(resultado);

        if (Leitor.rExtrai(1, QStringLiteral("retEnvEvento")).isEmpty() &&
            Leitor.rExtrai(1, QStringLiteral("retEvento")).isEmpty())
            return resultado;
        versao = Leitor.rAtributo(QStringLiteral("versao"));
        idLote = Inteiro(Leitor, "idLote");
        tpAmb = Ambiente(Leitor);
        verAplic = Texto(Leitor, "verAplic");
        cOrgao = Inteiro(Leitor, "cOrgao");
        cStat = Inteiro(Leitor, "cStat");
        xMotivo = Texto(Leitor, "xMotivo");

        for (int n = 1;; ++n) {
            const QString inf = Leitor.rExtrai(2, QStringLiteral("infEvento"), QString(), n);
            if (inf.isEmpty())
                break;
            TRetInfEvento& r = retEvento.New()->RetInfEvento;
            r.XML = inf.toUtf8();
            r.Id = Leitor.rAtributo(QStringLiteral("Id"));
            r.tpAmb = Ambiente(Leitor);
            r.verAplic = Texto(Leitor, "verAplic");
            r.cOrgao = Inteiro(Leitor, "cOrgao");
            r.cStat = Inteiro(Leitor, "cStat");
            r.xMotivo = Texto(Leitor, "xMotivo");
            r.chNFe = Texto(Leitor, "chNFe");
            r.tpEvento = TipoEvento(Leitor);
            r.xEvento = Texto(Leitor, "xEvento");
            r.nSeqEvento = Inteiro(Leitor, "nSeqEvento");
            r.CNPJDest = Texto(Leitor, "CNPJDest");
            if (r.CNPJDest.isEmpty())
                r.CNPJDest = Texto(Leitor, "CPFDest");
            r.emailDest = Texto(Leitor, "emailDest");
            r.cOrgaoAutor = Inteiro(Leitor, "cOrgaoAutor");
            r.dhRegEvento = DataHora(Leitor, "dhRegEvento");
            r.nProt = Texto(Leitor, "nProt");
            for (int m = 1;; ++m) {
                if (Leitor.rExtrai(3, QStringLiteral("chNFePend"), QString(), m).isEmpty())
                    break;
                r.chNFePend.New()->ChavePend = Texto(Leitor, "chNFePend");
            }
            // rExtrai of the next infEvento starts again from level 1.
        }
        resultado = true;
    } catch (const std::exception&) {
        resultado = false;
    }
    return resultado;
}
