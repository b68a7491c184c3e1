#pragma once
// The EAD signature's cases of bench_ecf (bench_EAD.cpp): false when one of its goals fails, with a
// "FAIL:" line printed.
bool MedirEAD();
