#pragma once
// The receipts of the first family's drivers on their emulated printers, one routine a driver, run
// one after another by bench_ecf_drivers_1 (bench_ECFDrivers1.cpp). Each prints its figures and
// returns 0, or 1 when a receipt does not go through.

int BenchBematech();
int BenchEpson();
