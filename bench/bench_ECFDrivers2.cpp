// The second family's drivers on their emulated printers (BenchECFDrivers.h), one after another.
#include "BenchECFDrivers.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int falhas = BenchFiscNET() + BenchQuattro();
    return falhas > 0 ? 1 : 0;
}
