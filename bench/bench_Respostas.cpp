// Reading the authority's large answers: a batch receipt of 10 and 50 protocols and a distribution
// answer of 10 and 50 packed documents, each on libxml2's tree (the readers' way) and with the text
// rules alone (how they read before, and still read what the tree reads otherwise). Beside them,
// libxml2's own parse of the same text, the floor a reader of the parsed tree stands on. Needs no
// database.
//
//   LerRetConsReci/N       retConsReciNFe of N protocols, from its text to the filled answer
//   LerRetConsReciTexto/N  the same, UsarArvore false
//   ParseRetConsReci/N     xmlReadMemory of the same text as UTF-8 (the tree built and freed)
//   LerDistDFe/N           retDistDFeInt of N docZip (summaries, event summaries and stored
//                          events, packed and in Base64 as the service sends them), every document
//                          unpacked and read
//   LerDistDFeTexto/N      the same, UsarArvore false
//   ParseDistDFe/N         xmlReadMemory of the answer and of each of its N documents, unpacked
//                          beforehand: the parses the reading cannot do without
#include <FusoHorario.h>
#include <vovDistDFeInt.h>
#include <vovRetConsReciDFe.h>

#include "ParseLibxml2.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <zlib.h>

namespace {

const QString kNs = QStringLiteral("http://www.portalfiscal.inf.br/nfe");

QString Chave(int n) { return QStringLiteral("352405112223330001815500100000%1").arg(n, 14, 10, QLatin1Char('0')); }

QString RetConsReci(int protocolos)
{
    QString x = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><retConsReciNFe xmlns=\"%1\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                               "<verAplic>SP_NFE_PL009_V4</verAplic><nRec>351000000012345</nRec><cStat>104</cStat>"
                               "<xMotivo>Lote processado</xMotivo><cUF>35</cUF><dhRecbto>2024-05-10T14:31:02-03:00</dhRecbto>")
                    .arg(kNs);
    for (int i = 1; i <= protocolos; ++i) {
        x += QStringLiteral("<protNFe versao=\"4.00\"><infProt Id=\"ID1352400000%1\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
                            "<chNFe>%2</chNFe><dhRecbto>2024-05-10T14:31:02-03:00</dhRecbto><nProt>1352400000%1</nProt>"
                            "<digVal>vFL68WETQ+mvj1aJAMDx+oVi928=</digVal><cStat>%3</cStat><xMotivo>%4</xMotivo></infProt></protNFe>")
                 .arg(i, 5, 10, QLatin1Char('0'))
                 .arg(Chave(i))
                 .arg(i % 7 == 0 ? 302 : 100)
                 .arg(i % 7 == 0 ? QStringLiteral("Uso Denegado: Irregularidade fiscal do destinat&#225;rio")
                                 : QStringLiteral("Autorizado o uso da NF-e"));
    }
    return x + QStringLiteral("</retConsReciNFe>");
}

// Packed as zlib's compress2 packs (the service sends gzip; the reader takes both, at the same cost).
QByteArray Zlib(const QByteArray& dados)
{
    uLongf tamanho = compressBound(uLong(dados.size()));
    QByteArray saida(qsizetype(tamanho), '\0');
    compress2(reinterpret_cast<Bytef*>(saida.data()), &tamanho, reinterpret_cast<const Bytef*>(dados.constData()), uLong(dados.size()), 6);
    saida.resize(qsizetype(tamanho));
    return saida;
}

QString ResNFe(int n)
{
    return QStringLiteral("<resNFe xmlns=\"%1\" versao=\"1.01\"><chNFe>%2</chNFe><CNPJ>11222333000181</CNPJ>"
                          "<xNome>Distribuidora de Bebidas Sul &amp; Cia</xNome><IE>110042490114</IE><dhEmi>2024-05-10T14:00:00-03:00</dhEmi>"
                          "<tpNF>1</tpNF><vNF>%3.56</vNF><digVal>vFL68WETQ+mvj1aJAMDx+oVi928=</digVal>"
                          "<dhRecbto>2024-05-10T14:01:00-03:00</dhRecbto><nProt>1352400000%4</nProt><cSitNFe>1</cSitNFe></resNFe>")
        .arg(kNs, Chave(n))
        .arg(100 + n)
        .arg(n, 5, 10, QLatin1Char('0'));
}

QString ResEvento(int n)
{
    return QStringLiteral("<resEvento xmlns=\"%1\" versao=\"1.01\"><cOrgao>91</cOrgao><CNPJ>11222333000181</CNPJ>"
                          "<chNFe>%2</chNFe><dhEvento>2024-05-10T15:00:00-03:00</dhEvento><tpEvento>210210</tpEvento>"
                          "<nSeqEvento>1</nSeqEvento><xEvento>Ci&#234;ncia da Opera&#231;&#227;o</xEvento>"
                          "<dhRecbto>2024-05-10T15:00:01-03:00</dhRecbto><nProt>8912400000%3</nProt></resEvento>")
        .arg(kNs, Chave(n))
        .arg(n, 5, 10, QLatin1Char('0'));
}

QString ProcEvento(int n)
{
    return QStringLiteral("<procEventoNFe xmlns=\"%1\" versao=\"1.00\"><evento versao=\"1.00\"><infEvento Id=\"ID110111%201\">"
                          "<cOrgao>35</cOrgao><tpAmb>1</tpAmb><CNPJ>11222333000181</CNPJ><chNFe>%2</chNFe>"
                          "<dhEvento>2024-05-10T16:00:00-03:00</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento>"
                          "<verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>Cancelamento</descEvento>"
                          "<nProt>135240000012345</nProt><xJust>Pedido cancelado pelo cliente</xJust></detEvento></infEvento></evento>"
                          "<retEvento versao=\"1.00\"><infEvento Id=\"ID1352400000%3\"><tpAmb>1</tpAmb><verAplic>AN_1.0</verAplic>"
                          "<cOrgao>35</cOrgao><cStat>135</cStat><xMotivo>Evento registrado e vinculado a NF-e</xMotivo>"
                          "<chNFe>%2</chNFe><tpEvento>110111</tpEvento><xEvento>Cancelamento registrado</xEvento>"
                          "<nSeqEvento>1</nSeqEvento><dhRegEvento>2024-05-10T16:00:05-03:00</dhRegEvento>"
                          "<nProt>1352400000%3</nProt></infEvento></retEvento></procEventoNFe>")
        .arg(kNs, Chave(n))
        .arg(n, 5, 10, QLatin1Char('0'));
}

// The answer and its documents as they are before packing.
QString RetDistDFe(int documentos, QList<QByteArray>* desempacotados = nullptr)
{
    QString lote;
    for (int i = 1; i <= documentos; ++i) {
        QString doc;
        QString schema;
        switch (i % 3) {
        case 0: doc = ResEvento(i); schema = QStringLiteral("resEvento_v1.01.xsd"); break;
        case 1: doc = ResNFe(i); schema = QStringLiteral("resNFe_v1.01.xsd"); break;
        default: doc = ProcEvento(i); schema = QStringLiteral("procEventoNFe_v1.00.xsd"); break;
        }
        if (desempacotados)
            desempacotados->append(doc.toUtf8());
        lote += QStringLiteral("<docZip NSU=\"%1\" schema=\"%2\">%3</docZip>")
                    .arg(i, 15, 10, QLatin1Char('0'))
                    .arg(schema, QString::fromLatin1(Zlib(doc.toUtf8()).toBase64()));
    }
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><retDistDFeInt xmlns=\"%1\" versao=\"1.01\"><tpAmb>1</tpAmb>"
                          "<verAplic>1.5.11</verAplic><cStat>138</cStat><xMotivo>Documento localizado</xMotivo>"
                          "<dhResp>2024-05-11T09:00:00-03:00</dhResp><ultNSU>000000000000104</ultNSU><maxNSU>000000000000250</maxNSU>"
                          "<loteDistDFeInt>")
               .arg(kNs) +
           lote + QStringLiteral("</loteDistDFeInt></retDistDFeInt>");
}

// One answer of `itens` items read over and over, on the tree or with the text rules.
template <typename Resposta, typename Ler, typename Contar>
void Medir(benchmark::State& state, const QString& xml, bool arvore, int itens, const Ler& ler, const Contar& contar)
{
    for (auto _ : state) {
        Resposta r(QStringLiteral("NFe"));
        r.UsarArvore = arvore;
        r.Leitor.Arquivo = xml;
        if (!ler(r) || contar(r) != itens || r.LidoNaArvore() != arvore)
            state.SkipWithError("items lost or read otherwise");
        benchmark::DoNotOptimize(contar(r));
    }
    state.counters["bytes"] = double(xml.toUtf8().size());
}

void MedirRetConsReci(benchmark::State& state, bool arvore)
{
    const int n = int(state.range(0));
    Medir<TRetConsReciDFe>(
        state, RetConsReci(n), arvore, n, [](TRetConsReciDFe& r) { return r.LerXML(); },
        [](const TRetConsReciDFe& r) { return int(r.ProtDFe.Count()); });
}

void LerRetConsReci(benchmark::State& state) { MedirRetConsReci(state, true); }
void LerRetConsReciTexto(benchmark::State& state) { MedirRetConsReci(state, false); }
void ParseRetConsReci(benchmark::State& state) { MedirParseLibxml2(state, RetConsReci(int(state.range(0))).toUtf8()); }
BENCHMARK(LerRetConsReci)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(LerRetConsReciTexto)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(ParseRetConsReci)->Arg(50)->Unit(benchmark::kMicrosecond);

void MedirDistDFe(benchmark::State& state, bool arvore)
{
    const int n = int(state.range(0));
    Medir<TRetDistDFeInt>(
        state, RetDistDFe(n), arvore, n, [](TRetDistDFeInt& r) { return r.LerXml() && r.Falhas.isEmpty(); },
        [](const TRetDistDFeInt& r) { return int(r.docZip.Count()); });
}

void LerDistDFe(benchmark::State& state) { MedirDistDFe(state, true); }
void LerDistDFeTexto(benchmark::State& state) { MedirDistDFe(state, false); }
void ParseDistDFe(benchmark::State& state)
{
    QList<QByteArray> documentos;
    const QByteArray resposta = RetDistDFe(int(state.range(0)), &documentos).toUtf8();
    documentos.prepend(resposta);
    MedirParseLibxml2(state, documentos);
}
BENCHMARK(LerDistDFe)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(LerDistDFeTexto)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(ParseDistDFe)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    // The zone as the program sets it at its start: the readers' moments are made as they are there.
    plat::FixarFusoHorarioDoProcesso();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
