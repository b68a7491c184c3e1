// The CF-e receipt on the report layer written as a PDF file: a sale of 10 and of 100 items, the
// full receipt with its barcodes and QR code (the page laid out, drawn and saved). A receipt that
// lays its items out in linear time costs less than ten times for ten times the items, the fixed
// part (header, codes, file) being shared. Beside it the NFC-e receipt of 10 and of 100 items as PDF.
// Each is printed once before it is timed: what follows is a receipt after the first of the process.
// The very first receipt of the process, which also prepares the report layer's faces, is reported
// as the counter `primeiro_ms`. Needs no database.
//
//   ExtratoPDF/N   ImprimirExtrato of a sale of N items with Filtro fiPDF
//   ReciboNFCePDF/N  ImprimirDANFEPDF of an authorised NFC-e of N items
#include <VOZaNFe.h>
#include <VOZaNFeDANFCeFortes.h>
#include <VOZaNFeNotasFiscais.h>
#include <VOZaSATExtratoFortes.h>
#include <vovNFe.h>

#include <PastaPrograma.h>

#include <QGuiApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTime>
#include <benchmark/benchmark.h>

namespace {

plat::Decimal D(const char* texto) { return plat::Decimal::deTexto(QString::fromLatin1(texto)); }

// Prints the receipt once before the timing; the first receipt of the process is timed and reported.
double g_primeiro = -1;

template <typename F>
void PrimeiroRecibo(benchmark::State& state, F imprimir)
{
    QElapsedTimer relogio;
    relogio.start();
    imprimir();
    if (g_primeiro < 0)
        g_primeiro = double(relogio.nsecsElapsed()) / 1e6;
    state.counters["primeiro_ms"] = g_primeiro;
}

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
    PrimeiroRecibo(state, [&] { extrato.ImprimirExtrato(&cfe); });
    for (auto _ : state)
        extrato.ImprimirExtrato(&cfe);
}
BENCHMARK(ExtratoPDF)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void PreencherNFCe(TNFe& n, int itens)
{
    n.Ide.cUF = 35;
    n.Ide.cNF = 12345678;
    n.Ide.natOp = QStringLiteral("VENDA");
    n.Ide.modelo = 65;
    n.Ide.serie = 1;
    n.Ide.nNF = 1234;
    n.Ide.dEmi = QDateTime(QDate(2024, 3, 5), QTime(8, 7, 9));
    n.Ide.cMunFG = 3550308;
    n.Ide.tpImp = tiNFCe;
    n.Ide.tpAmb = taProducao;
    n.Ide.indFinal = cfConsumidorFinal;
    n.Ide.indPres = pcPresencial;
    n.Emit.CNPJCPF = QStringLiteral("11222333000181");
    n.Emit.xNome = QStringLiteral("RESTAURANTE EXEMPLO LTDA");
    n.Emit.xFant = QStringLiteral("EXEMPLO");
    n.Emit.IE = QStringLiteral("111111111111");
    n.Emit.EnderEmit.xLgr = QStringLiteral("RUA DAS FLORES");
    n.Emit.EnderEmit.nro = QStringLiteral("7");
    n.Emit.EnderEmit.xBairro = QStringLiteral("CENTRO");
    n.Emit.EnderEmit.cMun = 3550308;
    n.Emit.EnderEmit.xMun = QStringLiteral("SAO PAULO");
    n.Emit.EnderEmit.UF = QStringLiteral("SP");
    n.Emit.EnderEmit.CEP = 1001000;
    n.Emit.CRT = crtSimplesNacional;
    n.Dest.CNPJCPF = QStringLiteral("11144477735");
    for (int i = 1; i <= itens; ++i) {
        TDetCollectionItem* d = n.Det.New();
        d->Prod.nItem = i;
        d->Prod.cProd = QString::number(i);
        d->Prod.cEAN = d->Prod.cEANTrib = QStringLiteral("SEM GTIN");
        d->Prod.xProd = QStringLiteral("PRATO EXECUTIVO DO DIA COM SALADA");
        d->Prod.NCM = QStringLiteral("21069090");
        d->Prod.CFOP = QStringLiteral("5102");
        d->Prod.uCom = d->Prod.uTrib = QStringLiteral("UN");
        d->Prod.qCom = d->Prod.qTrib = D("2");
        d->Prod.vUnCom = d->Prod.vUnTrib = 27.9;
        d->Prod.vProd = D("55.80");
        d->Imposto.vTotTrib = D("7.10");
        d->Imposto.ICMS.CSOSN = csosn102;
        d->Imposto.PIS.CST = pis49;
        d->Imposto.COFINS.CST = cof49;
    }
    n.Total.ICMSTot.vProd = D("55.80") * plat::Decimal(itens);
    n.Total.ICMSTot.vNF = n.Total.ICMSTot.vProd;
    n.Total.ICMSTot.vTotTrib = D("7.10") * plat::Decimal(itens);
    TpagCollectionItem* pg = n.pag.New();
    pg->tPag = fpDinheiro;
    pg->vPag = n.Total.ICMSTot.vNF;
    n.Transp.modFrete = mfSemFrete;
    n.infNFeSupl.qrCode = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=")
                          + QString(44, QLatin1Char('3')) + QStringLiteral("|2|1|1|") + QString(40, QLatin1Char('A'));
    n.infNFeSupl.urlChave = QStringLiteral("https://www.nfce.fazenda.sp.gov.br/consulta");
    n.procNFe.cStat = 100;
    n.procNFe.nProt = QStringLiteral("135240000012345");
    n.procNFe.dhRecbto = QDateTime(QDate(2024, 3, 5), QTime(8, 7, 30));
}

void ReciboNFCePDF(benchmark::State& state)
{
    const int itens = int(state.range(0));
    QTemporaryDir pasta;
    TVOZaNFe nfe;
    nfe.Configuracoes().Geral().SetModeloDF(moNFCe);
    nfe.Configuracoes().Geral().SetVersaoDF(ve400);
    NotaFiscal& nota = *nfe.NotasFiscais().Add();
    PreencherNFCe(nota.NFe(), itens);
    // The key made by writing it once.
    nota.GerarXML();
    TVOZaNFeDANFCeFortes recibo;
    recibo.SetVOZaNFe(&nfe);
    recibo.SetPathPDF(pasta.path() + QLatin1Char('/'));
    PrimeiroRecibo(state, [&] { recibo.ImprimirDANFEPDF(&nota.NFe()); });
    for (auto _ : state)
        recibo.ImprimirDANFEPDF(&nota.NFe());
}
BENCHMARK(ReciboNFCePDF)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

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
