// The answer taken from the authority's SOAP reply (TNFeWebService::ExtrairResposta, as the status
// service calls it), beside libxml2's own parse of the same bytes into its tree, interleaved in one
// run. Needs no database.
//
//   extrair_limite    a batch receipt of protocols filling the reply up to the transport's cap
//                     (8 MiB), its answer element found and taken
//   libxml2_limite    xmlReadMemory of the same bytes (the tree built and freed)
//   extrair_abertos   a reply of 64 000 start tags of the answer element left open (under 1 MB),
//                     refused (the regular expression the services used took 44 s on it)
//   libxml2_abertos   xmlReadMemory of the same bytes, which it refuses too
//   extrair_cdata     the same 64 000 start tags inside a CDATA section of a well-formed reply,
//                     which holds no answer: read whole, and reported
//   libxml2_cdata     xmlReadMemory of the same bytes
#include <VOZaDFeException.h>
#include <VOZaDFeSSL.h>
#include <VOZaNFe.h>
#include <VOZaNFeWebServices.h>

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <functional>

namespace {

// The status service with its answer handed in: what TratarResposta does before the reading.
class Servico : public TNFeStatusServico {
public:
    using TNFeStatusServico::TNFeStatusServico;
    // True when the answer was taken, false when the reply was refused or held none.
    bool Extrair(const QString& resposta)
    {
        FpRetornoWS = resposta;
        try {
            ExtrairResposta({QStringLiteral("nfeStatusServicoNF2Result"), QStringLiteral("NfeStatusServicoNFResult"),
                             QStringLiteral("nfeResultMsg")});
        } catch (const EVOZaDFeException&) {
            return false;
        }
        return !FpRetWS.isEmpty();
    }
};

QByteArray Envelope(const QByteArray& corpo)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
           "<soap:Body>"
           + corpo + "</soap:Body></soap:Envelope>";
}

QByteArray NoLimite()
{
    const QByteArray inicio = "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeRetAutorizacao4\">"
                              "<retConsReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                              "<cStat>104</cStat><xMotivo>Lote processado</xMotivo>";
    const QByteArray fim = "</retConsReciNFe></nfeResultMsg>";
    const qsizetype limite = TDFeSSL::kTamanhoMaximoRespostaPadrao - Envelope(inicio + fim).size();
    QByteArray protocolos;
    for (int i = 1;; ++i) {
        const QByteArray p = "<protNFe versao=\"4.00\"><infProt Id=\"ID1352400000" + QByteArray::number(i).rightJustified(5, '0')
                             + "\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><chNFe>3524051122233300018155001"
                             + QByteArray::number(i).rightJustified(19, '0')
                             + "</chNFe><dhRecbto>2024-05-10T14:31:02-03:00</dhRecbto><nProt>1352400000"
                             + QByteArray::number(i).rightJustified(5, '0')
                             + "</nProt><digVal>vFL68WETQ+mvj1aJAMDx+oVi928=</digVal><cStat>302</cStat><xMotivo>Uso Denegado: "
                               "Irregularidade fiscal do destinat\xC3\xA1rio</xMotivo></infProt></protNFe>";
        if (protocolos.size() + p.size() > limite)
            break;
        protocolos += p;
    }
    return Envelope(inicio + protocolos + fim);
}

QByteArray Abertos()
{
    QByteArray r;
    for (int i = 0; i < 64000; ++i)
        r += "<nfeResultMsg>";
    return r;
}

// The reply as the transport gives it: its bytes one per character.
void MedirExtrair(benchmark::State& state, const QByteArray& bytes, bool comResposta)
{
    TVOZaNFe nfe;
    Servico ws(nfe);
    const QString resposta = QString::fromLatin1(bytes);
    for (auto _ : state) {
        if (ws.Extrair(resposta) != comResposta)
            state.SkipWithError("read otherwise");
    }
    state.counters["bytes"] = double(bytes.size());
}

// libxml2's parse into its tree, its messages off (as the answer's reading has them), a refusal
// counted like a document.
void MedirLibxml2(benchmark::State& state, const QByteArray& bytes)
{
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        benchmark::DoNotOptimize(doc);
        if (doc)
            xmlFreeDoc(doc);
    }
    state.counters["bytes"] = double(bytes.size());
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    xmlInitParser();
    const QByteArray limite = NoLimite();
    const QByteArray abertos = Envelope(Abertos());
    const QByteArray cdata = Envelope("<x><![CDATA[" + Abertos() + "]]></x>");
    const auto registrar = [](const char* nome, const std::function<void(benchmark::State&)>& f) {
        benchmark::RegisterBenchmark(nome, f)->Unit(benchmark::kMicrosecond);
    };
    registrar("RespostaSoap/extrair_limite", [&](benchmark::State& s) { MedirExtrair(s, limite, true); });
    registrar("RespostaSoap/libxml2_limite", [&](benchmark::State& s) { MedirLibxml2(s, limite); });
    registrar("RespostaSoap/extrair_abertos", [&](benchmark::State& s) { MedirExtrair(s, abertos, false); });
    registrar("RespostaSoap/libxml2_abertos", [&](benchmark::State& s) { MedirLibxml2(s, abertos); });
    registrar("RespostaSoap/extrair_cdata", [&](benchmark::State& s) { MedirExtrair(s, cdata, false); });
    registrar("RespostaSoap/libxml2_cdata", [&](benchmark::State& s) { MedirLibxml2(s, cdata); });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
