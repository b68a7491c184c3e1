// The first family's drivers on their emulated printers (BenchECFDrivers.h), one after another.
#include "BenchECFDrivers.h"

#include <QCoreApplication>

#include <cstdio>

void GravarEstadoInicial(const QString& arquivo)
{
    ecfteste::EstadoFiscalEmulado e;
    e.relogio = QDateTime(QDate(2026, 12, 19), QTime(14, 0));
    e.aliquotas[1] = {plat::Decimal(18), false};
    e.formasPagamento[1] = {QStringLiteral("Dinheiro"), plat::Decimal(), false};
    e.gravar(arquivo);
}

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
