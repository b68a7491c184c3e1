// The CF-e receipt on the report layer written as a PDF file: a sale of 10 and of 100 items, the
// full receipt with its barcodes and QR code (the page laid out, drawn and saved). A receipt that
// lays its items out in linear time costs less than ten times for ten times the items, the fixed
// part (header, codes, file) being shared. Needs no database.
//
//   ExtratoPDF/N   ImprimirExtrato of a sale of N items with Filtro fiPDF
#include <VOZaSATExtratoFortes.h>

#include <PastaPrograma.h>

#include <QGuiApplication>
#include <QDate>
#include <QTemporaryDir>
#include <QTime>
#include <benchmark/benchmark.h>

namespace {

plat::Decimal D(const char* texto) { return plat::Decimal::deTexto(QString::fromLatin1(texto)); }

void Preencher(vovCFe::TCFe& cfe, int itens)
{
    cfe.infCFe.ID = QStringLiteral("35180811222333000181590001234560000420012345");
    cfe.ide.cUF = 35;
    cfe.ide.nserieSAT = 123456;
    cfe.ide.nCFe = 42;
    cfe.ide.SetdEmi(QDate(2018, 8, 21));
    cfe.ide.SethEmi(QTime(19, 35, 12));
    cfe.ide.tpAmb = taProducao;
    cfe.ide.assinaturaQRCODE = QString(344, QLatin1Char('Q'));
    cfe.Emit.CNPJ = QStringLiteral("11222333000181");
    cfe.Emit.xNome = QStringLiteral("RESTAURANTE EXEMPLO LTDA");
    cfe.Emit.xFant = QStringLiteral("EXEMPLO");
    cfe.Emit.IE = QStringLiteral("111111111111");
    cfe.Emit.EnderEmit.xLgr = QStringLiteral("RUA DAS FLORES");
    cfe.Emit.EnderEmit.nro = QStringLiteral("7");
    cfe.Emit.EnderEmit.xMun = QStringLiteral("SAO PAULO");
    cfe.Emit.EnderEmit.CEP = 1001000;
    cfe.Dest.CNPJCPF = QStringLiteral("11144477735");
    for (int i = 1; i <= itens; ++i) {
        vovCFe::TDetCollectionItem* d = cfe.Det.Add();
        d->nItem = i;
        d->Prod.cProd = QString::number(i);
        d->Prod.xProd = QStringLiteral("PRATO EXECUTIVO DO DIA COM SALADA");
        d->Prod.uCom = QStringLiteral("UN");
        d->Prod.qCom = D("2");
        d->Prod.vUnCom = 27.9;
        d->Prod.vProd = D("55.80");
        d->Prod.vDesc = i % 5 == 0 ? D("1.00") : D("0");
        d->Imposto.vItem12741 = D("7.10");
    }
    cfe.Total.ICMSTot.vProd = D("55.80") * plat::Decimal(itens);
    cfe.Total.vCFe = cfe.Total.ICMSTot.vProd;
    cfe.Total.vCFeLei12741 = D("7.10") * plat::Decimal(itens);
    vovCFe::TMPCollectionItem* mp = cfe.Pagto.Add();
    mp->vMP = cfe.Total.vCFe;
}

void ExtratoPDF(benchmark::State& state)
{
    const int itens = int(state.range(0));
    QTemporaryDir pasta;
    vovCFe::TCFe cfe;
    Preencher(cfe, itens);
    TVOZaSATExtratoFortes extrato;
    extrato.SetPathPDF(pasta.path() + QLatin1Char('/'));
    extrato.Filtro = TVOZaSATExtratoFiltro::fiPDF;
    for (auto _ : state)
        extrato.ImprimirExtrato(&cfe);
}
BENCHMARK(ExtratoPDF)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
