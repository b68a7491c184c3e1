#pragma once
// The receipts of the drivers on their emulated printers, one routine a driver, run one after
// another by bench_ecf_drivers_1 (bench_ECFDrivers1.cpp, the first family) and bench_ecf_drivers_2
// (bench_ECFDrivers2.cpp, the second). Each prints its figures and returns 0, or 1 when a receipt
// does not go through.
#include <EstadoFiscalEmulado.h>

#include <QString>

int BenchBematech();
int BenchEpson();
int BenchDaruma();
int BenchEscECF();
// The journal copy on the Bematech receipt through the component (bench_Bobina.cpp).
int BenchBobina();
int BenchSweda();
// The Sweda serial reading of 10,000 blocks against 1,000 (bench_SwedaLeitura.cpp).
int BenchSwedaLeitura();
int BenchFiscNET();

// One receipt: from its opening to its COO read back, the exchanges it took, and whether it went
// through.
struct MedidaCupom {
    double segundos = 0;
    int trocas = 0;
    bool ok = false;
};

// The state file every receipt starts from: the printer's clock standing still, an 18 % rate in
// position 1 and cash in position 1.
void GravarEstadoInicial(const QString& arquivo);
