// The first family's drivers on their emulated printers (BenchECFDrivers.h), one after another, or
// those named on the command line (e.g. bench_ecf_drivers_1 Sweda Bobina).
#include "BenchECFDrivers.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return RodarBenchDrivers(argc, argv,
                             {{"Bematech", BenchBematech},
                              {"Epson", BenchEpson},
                              {"Daruma", BenchDaruma},
                              {"EscECF", BenchEscECF},
                              {"Bobina", BenchBobina},
                              {"Sweda", BenchSweda},
                              {"SwedaLeitura", BenchSwedaLeitura}});
}
