// The closing screen of a table sale of 30 lines, as the map opens it: the time and the statements
// from its construction to the screen shown, and those of one cash payment line added through the
// "Dinheiro" button (the discount-limit check, then the buttons bound again). Run against every
// database of the environment (BancoBench.h), filled by preencher.sql and preencher_fechamento.sql,
// so that histories of different sizes can be compared. No main window is built: the register is
// the one the fill opened, and the register reload the main window does on construction is left
// out (two statements more in the program).
#include "BancoBench.h"
#include "Projeto.h"
#include "frmControleMesaFechamento.h"

#include <Aplicacao.h>
#include <Formatos.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kVenda = 99999999;

void entrar()
{
    Projeto.iEmp = 1;
    Projeto.iUsuario = 1;
    Projeto.sUsuario = QStringLiteral("CAIXA");
    Projeto.iIDCaixa = 1;
}

void criar(benchmark::State& state, const AmbienteBench& a, const QString& banco)
{
    quint64 idas = 0;
    try {
        plat::Conexao* c = ConexaoBench(a, banco);
        plat::Conexao::definirPrincipal(c);
        entrar();
        for (auto _ : state) {
            const long long antes = c->idasEVoltas();
            auto f = std::make_unique<fechamento::TfrmControleMesaFechamento>(nullptr, kVenda, 0, false);
            f->show();
            QCoreApplication::processEvents();
            idas = c->idasEVoltas() - antes;
            state.PauseTiming();
            f.reset();
            state.ResumeTiming();
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    state.counters["idas"] = double(idas);
}

void linha(benchmark::State& state, const AmbienteBench& a, const QString& banco)
{
    quint64 idas = 0;
    try {
        plat::Conexao* c = ConexaoBench(a, banco);
        plat::Conexao::definirPrincipal(c);
        entrar();
        auto f = std::make_unique<fechamento::TfrmControleMesaFechamento>(nullptr, kVenda, 0, false);
        f->show();
        QCoreApplication::processEvents();
        for (auto _ : state) {
            f->edValorPagamento->setText(QStringLiteral("0,01"));
            const long long antes = c->idasEVoltas();
            f->btDinheiro->click();
            idas = c->idasEVoltas() - antes;
            if (f->cdsParcelasPagamentos->total_pagamento() > plat::Decimal(200)) {
                state.PauseTiming();
                f->cdsParcelasPagamentos->limpar();
                f->CalculaValorPago(false);
                state.ResumeTiming();
            }
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    state.counters["idas"] = double(idas);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    plat::TAplicacao app(argc, argv);
    plat::AplicarConvencoesBrasileiras();
    static AmbienteBench ambiente;
    if (!LerAmbienteBench(ambiente))
        return 2;
    for (const QString& banco : std::as_const(ambiente.bancos)) {
        benchmark::RegisterBenchmark(QStringLiteral("Fechamento/criar/%1").arg(banco).toStdString().c_str(),
                                     [banco](benchmark::State& s) { criar(s, ambiente, banco); })
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(QStringLiteral("Fechamento/linha/%1").arg(banco).toStdString().c_str(),
                                     [banco](benchmark::State& s) { linha(s, ambiente, banco); })
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    plat::Conexao::definirPrincipal(nullptr);
    FecharConexoesBench();
    return 0;
}
