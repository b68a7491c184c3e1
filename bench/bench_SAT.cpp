// A sale sent to the fake SAT device and its authorised CF-e read back (the 6000 round trip), with 10
// and with 500 items: the request written with the application's fields, the session drawn, the
// device library called through the real binding, the answer checked and its Base64 document read
// into the model. The fake device keeps its state in a file, so each call also reads and rewrites
// it; the state is reset between iterations (not timed) so that stored answers do not pile up.
//
//   Venda/N   EnviarDadosVenda() of a sale of N items
#include <SATFalso.h>
#include <PastaPrograma.h>
#include <VOZaSAT.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

plat::Decimal D(const char* texto) { return plat::Decimal::deTexto(QString::fromLatin1(texto)); }

void Venda(vovCFe::TCFe& cfe, int itens)
{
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
        d->Imposto.vItem12741 = D("7.10");
        d->Imposto.ICMS.orig = oeNacional;
        d->Imposto.ICMS.CSOSN = csosn102;
        d->Imposto.PIS.CST = pis49;
        d->Imposto.COFINS.CST = cof49;
    }
    vovCFe::TMPCollectionItem* dinheiro = cfe.Pagto.Add();
    dinheiro->cMP = mpDinheiro;
    dinheiro->vMP = plat::Decimal(60 * itens);
}

void BM_Venda(benchmark::State& state)
{
    const int itens = int(state.range(0));
    QTemporaryDir pasta;
    plat::DefinirPastaPrograma(pasta.path());
    satfalso::TSATFalso dispositivo;

    TVOZaSAT sat;
    sat.OnGetcodigoDeAtivacao = [](QByteArray& c) { c = "12345678"; };
    sat.OnGetsignAC = [](QByteArray& c) { c = QByteArray(344, 'A'); };
    sat.Config().PaginaDeCodigo = 65001;
    sat.Config().ide_CNPJ = QStringLiteral("16716114000172");
    sat.Config().emit_CNPJ = QStringLiteral("11222333000181");
    sat.Config().emit_IE = QStringLiteral("111111111111");
    sat.Config().ide_numeroCaixa = 1;
    sat.SetModelo(satDinamico_cdecl);
    sat.SetNomeDLL(QString::fromStdString(satfalso::CaminhoBiblioteca()));
    sat.Inicializar();

    for (auto _ : state) {
        state.PauseTiming();
        dispositivo.Reiniciar();
        sat.InicializaCFe();
        Venda(sat.CFe(), itens);
        state.ResumeTiming();
        sat.EnviarDadosVenda();
        if (sat.Resposta().codigoDeRetorno() != 6000 || sat.CFe().Det.Count() != itens) {
            state.SkipWithError("the device did not authorise the sale");
            break;
        }
        benchmark::DoNotOptimize(sat.CFe().infCFe.ID);
    }
    sat.DesInicializar();
    plat::DefinirPastaPrograma(QString());
}

}  // namespace

BENCHMARK(BM_Venda)->Name("Venda")->Arg(10)->Arg(500)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
