// The A4 portrait and landscape DANFE written as a PDF file: a note of 100 and of 1000 items (the
// report prepared, drawn and saved). Laid out in linear time, ten times the items cost less than twelve times, the
// fixed part (boxes, barcodes, file) being shared. Needs no database.
//
//   DANFePDF/N          ImprimirDANFEPDF of a note of N items; the counter "paginas" is its page count
//   DANFePDFPaisagem/N  the same in the landscape layout
#include <VOZaNFeDANFeRLClass.h>
#include <VOZaNFeDANFeRLPaisagem.h>
#include <VOZaNFeDANFeRLRetrato.h>

#include <VOZaNFe.h>
#include <VOZaNFeNotasFiscais.h>
#include <vovNFe.h>

#include <PastaPrograma.h>
#include <RelatorioControles.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

plat::Decimal D(const char* texto) { return plat::Decimal::deTexto(QString::fromLatin1(texto)); }

void Preencher(TNFe& n, int itens)
{
    n.infNFe.ID = QStringLiteral("NFe43240311222333000181550010000001231123456780");
    n.infNFe.SetVersao(4.0);
    n.Ide.modelo = 55;
    n.Ide.serie = 1;
    n.Ide.nNF = 123;
    n.Ide.natOp = QStringLiteral("VENDA");
    n.Ide.dEmi = QDateTime(QDate(2024, 3, 5), QTime(8, 7, 9));
    n.Emit.CNPJCPF = QStringLiteral("11222333000181");
    n.Emit.xNome = QStringLiteral("EMPRESA TESTE LTDA");
    n.Emit.EnderEmit.xLgr = QStringLiteral("RUA DOS ANDRADAS");
    n.Emit.EnderEmit.nro = QStringLiteral("700");
    n.Emit.EnderEmit.xMun = QStringLiteral("PORTO ALEGRE");
    n.Emit.EnderEmit.UF = QStringLiteral("RS");
    n.Dest.CNPJCPF = QStringLiteral("11144477735");
    n.Dest.xNome = QStringLiteral("CLIENTE EXEMPLO");
    for (int i = 1; i <= itens; ++i) {
        TDetCollectionItem* d = n.Det.New();
        d->Prod.nItem = i;
        d->Prod.cProd = QString::number(i);
        d->Prod.xProd = QStringLiteral("PRATO EXECUTIVO DO DIA COM SALADA %1").arg(i);
        d->Prod.NCM = QStringLiteral("21069090");
        d->Prod.CFOP = QStringLiteral("5102");
        d->Prod.uCom = d->Prod.uTrib = QStringLiteral("UN");
        d->Prod.qCom = d->Prod.qTrib = D("2");
        d->Prod.vUnCom = d->Prod.vUnTrib = 27.9;
        d->Prod.vProd = D("55.80");
    }
    n.Total.ICMSTot.vProd = D("55.80") * plat::Decimal(itens);
    n.Total.ICMSTot.vNF = n.Total.ICMSTot.vProd;
    n.procNFe.cStat = 100;
    n.procNFe.nProt = QStringLiteral("143240000012345");
}

void Medir(benchmark::State& state, TvovTipoImpressao tipo, TfrlDANFeRL& form)
{
    const int itens = int(state.range(0));
    QTemporaryDir pasta;
    TNFe nota;
    Preencher(nota, itens);
    TVOZaNFeDANFeRL danfe;
    danfe.SetPathPDF(pasta.path() + QLatin1Char('/'));
    danfe.SetTipoDANFE(tipo);
    for (auto _ : state)
        danfe.ImprimirDANFEPDF(&nota);
    form.fpNFe = &nota;
    form.fpDANFe = &danfe;
    state.counters["paginas"] = double(plat::PrepararFormularios({&form}).paginas.size());
}

void DANFePDF(benchmark::State& state)
{
    TfrlDANFeRLRetrato form;
    Medir(state, tiRetrato, form);
}
BENCHMARK(DANFePDF)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void DANFePDFPaisagem(benchmark::State& state)
{
    TfrlDANFeRLPaisagem form;
    Medir(state, tiPaisagem, form);
}
BENCHMARK(DANFePDFPaisagem)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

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
