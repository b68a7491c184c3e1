// The first family's drivers on their emulated printers (BenchECFDrivers.h), one after another.
#include "BenchECFDrivers.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int falhas = BenchBematech();
    std::printf("\n");
    falhas += BenchEpson();
    std::printf("\n");
    falhas += BenchDaruma();
    std::printf("\n");
    falhas += BenchEscECF();
    std::printf("\n");
    falhas += BenchBobina();
    falhas += BenchSweda();
    falhas += BenchSwedaLeitura();
    return falhas > 0 ? 1 : 0;
}
