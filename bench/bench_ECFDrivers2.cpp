// The second family's drivers on their emulated printers (BenchECFDrivers.h), one after another, or
// those named on the command line (e.g. bench_ecf_drivers_2 NCR Yanco). bench/run.sh runs them one
// name at a time, so each keeps its own heading and its own line in the list of missed goals.
#include "BenchECFDrivers.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return RodarBenchDrivers(argc, argv,
                             {{"FiscNET", BenchFiscNET},
                              {"Quattro", BenchQuattro},
                              {"NCR", BenchNCR},
                              {"Yanco", BenchYanco},
                              {"NaoFiscal", BenchNaoFiscal},
                              {"SwedaSTX", BenchSwedaSTX},
                              {"DataRegis", BenchDataRegis},
                              {"ICash", BenchICash},
                              {"Schalter", BenchSchalter},
                              {"Mecaf", BenchMecaf},
                              {"Urano", BenchUrano}});
}
