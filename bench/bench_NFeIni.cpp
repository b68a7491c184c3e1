// The INI form of an NF-e, both ways, with 99 and with 990 items: ten times the items should take
// about ten times as long (the sections are found by name, so a search that walked them all would
// show here). Needs no database.
//
//   GerarNFeIni/99, /990   the note written as INI text
//   LerArqIni/99, /990     that text read into a new note of the list (the XML made again with it)
#include <VOZaNFe.h>
#include <VOZaNFeNotasFiscais.h>
#include <vovAuxiliar.h>

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

// Fills a note for a sale of the given number of items. The items differ only in their number and
// code, and the emission date is a constant, so the size of the text depends on the item count and
// not on the day of the run.
void Preencher(TNFe& nfe, int itens)
{
    nfe.Ide.cUF = 43;
    nfe.Ide.cNF = 12345678;
    nfe.Ide.natOp = QStringLiteral("VENDA");
    nfe.Ide.serie = 1;
    nfe.Ide.nNF = 1234;
    nfe.Ide.dEmi = QDateTime(QDate(2024, 3, 5), QTime(8, 7, 9));
    nfe.Ide.cMunFG = 4314902;
    nfe.Ide.tpAmb = taHomologacao;
    nfe.Emit.CNPJCPF = QStringLiteral("11222333000181");
    nfe.Emit.xNome = QStringLiteral("RESTAURANTE EXEMPLO LTDA");
    nfe.Emit.EnderEmit.xLgr = QStringLiteral("RUA DOS ANDRADAS");
    nfe.Emit.EnderEmit.nro = QStringLiteral("7");
    nfe.Emit.EnderEmit.xBairro = QStringLiteral("CENTRO");
    nfe.Emit.EnderEmit.cMun = 4314902;
    nfe.Emit.EnderEmit.xMun = QStringLiteral("PORTO ALEGRE");
    nfe.Emit.EnderEmit.UF = QStringLiteral("RS");
    nfe.Emit.EnderEmit.CEP = 90020000;
    nfe.Emit.IE = QStringLiteral("0960123456");
    nfe.Emit.CRT = crtSimplesNacional;
    nfe.Dest.CNPJCPF = QStringLiteral("11144477735");
    nfe.Dest.xNome = QStringLiteral("CLIENTE EXEMPLO");
    for (int i = 1; i <= itens; ++i) {
        TDetCollectionItem* det = nfe.Det.New();
        det->Prod.nItem = i;
        det->Prod.cProd = QString::number(i);
        det->Prod.cEAN = QStringLiteral("7891000315507");
        det->Prod.xProd = QStringLiteral("PRATO EXECUTIVO DO DIA COM SALADA");
        det->Prod.NCM = QStringLiteral("21069090");
        det->Prod.CFOP = QStringLiteral("5102");
        det->Prod.uCom = QStringLiteral("UN");
        det->Prod.qCom = plat::Decimal(2);
        det->Prod.vUnCom = 27.9;
        det->Prod.vProd = plat::Decimal::deTexto(u"55.80");
        det->Prod.cEANTrib = det->Prod.cEAN;
        det->Prod.uTrib = QStringLiteral("UN");
        det->Prod.qTrib = plat::Decimal(2);
        det->Prod.vUnTrib = 27.9;
        det->Imposto.ICMS.CSOSN = csosn102;
        det->Imposto.PIS.CST = pis49;
        det->Imposto.COFINS.CST = cof49;
    }
    nfe.pag.New()->vPag = plat::Decimal(55 * itens);
    nfe.Transp.modFrete = mfSemFrete;
}

// A component with one filled note in its list. The XML is generated last, once the fields it is
// made from are set. The pointer refers to a note obtained from the component's list, so it must
// not be used after comp is gone.
struct Nota {
    explicit Nota(int itens)
    {
        comp.Configuracoes().Geral().SetModeloDF(moNFe);
        nota = comp.NotasFiscais().Add();
        Preencher(nota->NFe(), itens);
        nota->GerarXML();
    }
    TVOZaNFe comp;
    NotaFiscal* nota = nullptr;
};

// Building the note stays outside the loop, so only the writing of the INI text is timed.
void GerarNFeIni(benchmark::State& state)
{
    Nota n(int(state.range(0)));
    qsizetype tamanho = 0;
    for (auto _ : state) {
        const QString ini = n.nota->GerarNFeIni();
        tamanho = ini.size();
        benchmark::DoNotOptimize(tamanho);
    }
    // QString's size counts UTF-16 units, not encoded bytes: a text of 2048 units is shown as 2.
    state.counters["kB"] = double(tamanho) / 1024;
}
BENCHMARK(GerarNFeIni)->Arg(99)->Arg(990)->Unit(benchmark::kMillisecond);

// The INI text is made once, before timing starts. Each pass then times adding a note, reading the
// text into it and deleting it again.
void LerArqIni(benchmark::State& state)
{
    Nota n(int(state.range(0)));
    const QString ini = n.nota->GerarNFeIni();
    TNotasFiscais& lista = n.comp.NotasFiscais();
    for (auto _ : state) {
        NotaFiscal* nova = lista.Add();
        nova->LerArqIni(ini);
        benchmark::DoNotOptimize(nova->NFe().Det.Count());
        // Removes the note just added; the one Nota made stays at index 0. The list thus goes from
        // one note to two and back on each pass, instead of growing with the number of iterations.
        lista.Delete(1);
    }
}
BENCHMARK(LerArqIni)->Arg(99)->Arg(990)->Unit(benchmark::kMillisecond);

}  // namespace

// The time zone mode is set before the benchmarks run, because the notes are built inside them.
// The BENCHMARK lines above only register the functions.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TimeZoneConfGlobal().SetModoDeteccao(tzVOV);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
