// Writing an authorised CF-e of 10, 100 and 500 items as the full document, and reading it back
// into the model. The reader takes each item's block by position, so 500 items cost about five
// times 100 (cutting each block out of the item area would copy the rest of it once per item and
// grow with the square). Needs no database.
//
//   GerarCFe/N   GerarXML(true) of a filled sale of N items (the request sent to the device)
//   LerCFe/N     SetXMLString of the authorised document of N items
//   ParseLibxml2/N  libxml2's own parse of the same bytes into its tree (built and freed): the
//                   floor of a reader of the parsed tree
#include <vovCFe.h>

#include "ParseLibxml2.h"

#include <QCoreApplication>
#include <QDate>
#include <QTime>
#include <benchmark/benchmark.h>

namespace {

plat::Decimal D(const char* texto) { return plat::Decimal::deTexto(QString::fromLatin1(texto)); }

void Preencher(vovCFe::TCFe& cfe, int itens)
{
    cfe.infCFe.versao = D("0.08");
    cfe.infCFe.versaoDadosEnt = D("0.08");
    cfe.infCFe.versaoSB = 10000;
    cfe.infCFe.ID = QStringLiteral("CFe35180811222333000181590001234560000420012345");
    cfe.ide.cUF = 35;
    cfe.ide.cNF = 1234;
    cfe.ide.modelo = 59;
    cfe.ide.nserieSAT = 123456;
    cfe.ide.nCFe = 42;
    cfe.ide.SetdEmi(QDate(2018, 8, 21));
    cfe.ide.SethEmi(QTime(19, 35, 12));
    cfe.ide.cDV = 5;
    cfe.ide.CNPJ = QStringLiteral("16716114000172");
    cfe.ide.signAC = QString(344, QLatin1Char('A'));
    cfe.ide.assinaturaQRCODE = QString(344, QLatin1Char('Q'));
    cfe.ide.numeroCaixa = 1;
    cfe.Emit.CNPJ = QStringLiteral("11222333000181");
    cfe.Emit.xNome = QStringLiteral("RESTAURANTE EXEMPLO LTDA");
    cfe.Emit.IE = QStringLiteral("111111111111");
    cfe.Emit.cRegTrib = RTRegimeNormal;
    cfe.Dest.CNPJCPF = QStringLiteral("11144477735");
    for (int i = 1; i <= itens; ++i) {
        vovCFe::TDetCollectionItem* d = cfe.Det.Add();
        d->nItem = i;
        d->Prod.cProd = QString::number(i);
        d->Prod.xProd = QStringLiteral("PRATO EXECUTIVO DO DIA COM SALADA");
        d->Prod.NCM = QStringLiteral("21069090");
        d->Prod.CFOP = QStringLiteral("5102");
        d->Prod.uCom = QStringLiteral("UN");
        d->Prod.qCom = D("2");
        d->Prod.vUnCom = 27.9;
        d->Prod.vProd = D("55.80");
        d->Prod.vItem = D("55.80");
        d->Imposto.vItem12741 = D("7.10");
        d->Imposto.ICMS.CST = cst00;
        d->Imposto.ICMS.pICMS = D("18");
        d->Imposto.ICMS.vICMS = D("10.04");
        d->Imposto.PIS.CST = pis01;
        d->Imposto.PIS.vBC = D("55.80");
        d->Imposto.PIS.pPIS = D("0.0165");
        d->Imposto.PIS.vPIS = D("0.92");
        d->Imposto.COFINS.CST = cof01;
        d->Imposto.COFINS.vBC = D("55.80");
        d->Imposto.COFINS.pCOFINS = D("0.076");
        d->Imposto.COFINS.vCOFINS = D("4.24");
    }
    cfe.Total.ICMSTot.vProd = D("55.80") * plat::Decimal(itens);
    cfe.Total.vCFe = cfe.Total.ICMSTot.vProd;
    vovCFe::TMPCollectionItem* mp = cfe.Pagto.Add();
    mp->vMP = cfe.Total.vCFe;
    cfe.signature.DigestValue = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAA=");
    cfe.signature.SignatureValue = QString(344, QLatin1Char('B'));
    cfe.signature.X509Certificate = QString(1800, QLatin1Char('C'));
}

void GerarCFe(benchmark::State& state)
{
    const int itens = int(state.range(0));
    vovCFe::TCFe cfe;
    Preencher(cfe, itens);
    for (auto _ : state)
        benchmark::DoNotOptimize(cfe.GerarXML(true).size());
}
BENCHMARK(GerarCFe)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

void LerCFe(benchmark::State& state)
{
    const int itens = int(state.range(0));
    vovCFe::TCFe origem;
    Preencher(origem, itens);
    const QByteArray xml = origem.GerarXML(false);
    for (auto _ : state) {
        vovCFe::TCFe cfe;
        cfe.SetXMLString(xml);
        if (cfe.Det.Count() != itens)
            state.SkipWithError("items lost");
        benchmark::DoNotOptimize(cfe.Det.Count());
    }
    state.counters["bytes"] = double(xml.size());
}
BENCHMARK(LerCFe)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

void ParseLibxml2(benchmark::State& state)
{
    vovCFe::TCFe origem;
    Preencher(origem, int(state.range(0)));
    MedirParseLibxml2(state, origem.GerarXML(false));
}
BENCHMARK(ParseLibxml2)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
