#pragma once
// The receipts of the drivers on their emulated printers, one routine a driver, run one after
// another by bench_ecf_drivers_1 (bench_ECFDrivers1.cpp, the first family) and bench_ecf_drivers_2
// (bench_ECFDrivers2.cpp, the second). Each prints its figures and returns 0, or 1 when a receipt
// does not go through.
#include <EstadoFiscalEmulado.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>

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
int BenchQuattro();

// One receipt: from its opening to its COO read back, the exchanges it took, and whether it went
// through.
struct MedidaCupom {
    double segundos = 0;
    int trocas = 0;
    bool ok = false;
};

// The state file every receipt starts from: the printer's clock standing still, an 18 % rate in
// position 1 and cash in position 1. Here, so both families' programs have it.
inline void GravarEstadoInicial(const QString& arquivo)
{
    ecfteste::EstadoFiscalEmulado e;
    e.relogio = QDateTime(QDate(2026, 12, 19), QTime(14, 0));
    e.aliquotas[1] = {plat::Decimal(18), false};
    e.formasPagamento[1] = {QStringLiteral("Dinheiro"), plat::Decimal(), false};
    e.gravar(arquivo);
}

// One exchange of a driver's line: the mean of n commands `cmd` (a status reading) on a fresh bench
// of the driver's (built from the initial state file and a pause of 0 after a command; ativar()
// reads the tables, ecf the component); 0 when the bench does not activate.
template <class Bancada>
double MediaDeUmaTroca(const QByteArray& cmd, int n = 50)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("ecf.estado"));
    GravarEstadoInicial(arquivo);
    Bancada b(arquivo, 0);
    if (!b.ativar())
        return 0;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i)
        b.ecf.ECF()->EnviaComando(cmd);
    const double s = double(t.nsecsElapsed()) / 1e9 / n;
    b.ecf.Desativar();
    return s;
}
