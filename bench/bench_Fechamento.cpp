// The closing screen of a table sale of 30 lines, as the map opens it: the time and the statements
// from its construction to the screen shown, those of one cash payment line added through the
// "Dinheiro" button (the discount-limit check, then the buttons bound again), and those of one
// non-fiscal closing by "Confirma" (the closing's transaction, the receipt number, the stock exits,
// the sale closed; the receipt goes nowhere) of that sale and of sales of 10 and of 100 lines, whose
// round trips must not grow with the lines; the cancellation of those sales once closed; and the
// closing of the 30-line sale on the NFC-e route with its note refused, which undoes what the
// closing wrote. Run against every database of the environment (BancoBench.h), filled by
// preencher_mapa.sql (a shop's history: preencher_historia.sql) or preencher.sql, then
// preencher_fechamento.sql, so that histories of different sizes can be compared. No main window is
// built: the register is the one the fill opened, and the register reload the main window does on
// construction is left out (two statements more in the program).
#include "BancoBench.h"
#include "PostagensVenda.h"
#include "Projeto.h"
#include "RotaFiscal.h"
#include "RotinasBanco.h"
#include "frmControleMesaFechamento.h"

#include <Aplicacao.h>
#include <Formatos.h>
#include <Mensagens.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {

constexpr int kVenda = 99999999;

// The cashier on the register the fill opened on TERMINAL01, the newest of the company's (a history
// has older ones, all closed).
void entrar(plat::Conexao& c)
{
    Projeto.iEmp = 1;
    Projeto.iUsuario = 1;
    Projeto.sUsuario = QStringLiteral("CAIXA");
    plat::Consulta q(&c);
    q.definirSQL(QStringLiteral("select max(id_caixa) from caixa where id_empresa = 1 and id_situacao = 4 "
                                "and terminal = 'TERMINAL01'"));
    q.abrir();
    Projeto.iIDCaixa = q.vazia() ? 0 : plat::VariantInteiro(q.valor(0));
}

void criar(benchmark::State& state, const AmbienteBench& a, const QString& banco)
{
    quint64 idas = 0;
    try {
        plat::Conexao* c = ConexaoBench(a, banco);
        plat::Conexao::definirPrincipal(c);
        entrar(*c);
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
        entrar(*c);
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

// The chooser answers "IMP" without a window.
struct RotaNaoFiscal : fechamento::TRotaSomenteNaoFiscal {
    fechamento::TEscolhaRotaFiscal ChamaFiscal(QWidget*) override { return {1, QStringLiteral("IMP")}; }
};

// The sales the fill leaves open for "Confirma", by their number of lines (10 products of 10,00 each).
struct VendaConfirmar {
    int venda;
    int linhas;
};
constexpr VendaConfirmar kVendasConfirmar[] = {{99999998, 10}, {kVenda, 30}, {99999997, 100}};

// The sale open again, as before its closing (its stock balances are left as they are).
void reabrir(plat::Conexao& c, const VendaConfirmar& v)
{
    const char* const passos[] = {
        // One statement in two literals (the parentheses say so to clang's warning).
        ("delete from encerravendaitem where emp_001 = 1 and enc_001 in (select enc_001 from encerravenda where emp_001 = 1 "
         "and ven_001 = :venda)"),
        "delete from encerravenda where emp_001 = 1 and ven_001 = :venda",
        "delete from caixaitem where id_empresa = 1 and id_venda = :venda",
        "delete from movimentoestoque where id_empresa = 1 and id_venda = :venda",
        "delete from movimento_estoque_composicao where id_empresa = 1 and id_venda = :venda",
        "update vendaitem set ite_012 = 'N', sit_001 = 4 where emp_001 = 1 and ven_001 = :venda",
        "update venda set sit_001 = 8, numero_cupom = null, ven_009 = :total where emp_001 = 1 and ven_001 = :venda",
    };
    for (const char* sql : passos) {
        plat::Consulta q(&c);
        q.definirSQL(QString::fromLatin1(sql));
        q.parametro(QStringLiteral("venda"), v.venda);
        if (q.parametros().contains(QStringLiteral("total")))
            q.parametro(QStringLiteral("total"), QVariant::fromValue(plat::Decimal(10 * v.linhas)));
        q.executar();
    }
}

// The sale's closing screen with its whole value paid in cash, its receipt printed nowhere.
std::unique_ptr<fechamento::TfrmControleMesaFechamento> TelaPaga(const VendaConfirmar& venda)
{
    auto f = std::make_unique<fechamento::TfrmControleMesaFechamento>(nullptr, venda.venda, 0, false);
    f->aoImprimirRelatorio = [](const plat::TRelatorio&, const QString&, int) {};
    f->edValorPagamento->setText(QStringLiteral("%1,00").arg(10 * venda.linhas));
    f->btDinheiro->click();
    return f;
}

// Every box answered as its button says, unseen.
struct RespondedorBench : plat::IRespondedorMensagens {
    plat::Resposta responder(const plat::Mensagem& m) override { return m.pergunta ? plat::Resposta::Sim : plat::Resposta::Ok; }
};

// Runs `passo` once an iteration on the database's connection, with the route and the answerer
// installed for the run and put back after it; `passo` gives its round trips, reported as "idas".
void medir(benchmark::State& state, const AmbienteBench& a, const QString& banco, fechamento::IRotaFiscal& rota,
           const std::function<long long(benchmark::State&, plat::Conexao&)>& passo)
{
    RespondedorBench respondedor;
    fechamento::IRotaFiscal* anterior = fechamento::DefinirRotaFiscal(&rota);
    plat::IRespondedorMensagens* respondedorAnterior = plat::definirRespondedor(&respondedor);
    long long idas = 0;
    bool falhou = false;
    try {
        plat::Conexao* c = ConexaoBench(a, banco);
        plat::Conexao::definirPrincipal(c);
        entrar(*c);
        for (auto _ : state)
            idas = passo(state, *c);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        falhou = true;
    }
    plat::definirRespondedor(respondedorAnterior);
    fechamento::DefinirRotaFiscal(anterior);
    if (!falhou)
        state.counters["idas"] = double(idas);
}

// "Confirma" on the sale paid in cash, timed from the click: it closes the sale, or, when `fecha` is
// false (a route whose note is refused), what the closing wrote is undone and the sale stays open.
long long Confirmar(benchmark::State& state, plat::Conexao& c, const VendaConfirmar& venda, bool fecha)
{
    state.PauseTiming();
    reabrir(c, venda);
    auto f = TelaPaga(venda);
    state.ResumeTiming();
    const long long antes = c.idasEVoltas();
    f->btConfirmaClick();
    const long long idas = c.idasEVoltas() - antes;
    if ((f->Tag == 1) != fecha)
        throw plat::Erro(fecha ? QStringLiteral("the sale did not close")
                               : QStringLiteral("the sale closed with its note refused"));
    state.PauseTiming();
    f.reset();
    state.ResumeTiming();
    return idas;
}

void confirmar(benchmark::State& state, const AmbienteBench& a, const QString& banco, const VendaConfirmar& venda)
{
    RotaNaoFiscal rota;
    medir(state, a, banco, rota,
          [&venda](benchmark::State& s, plat::Conexao& c) { return Confirmar(s, c, venda, true); });
}

// The cancellation of that sale once closed (its cash, its stock and the customer's account reversed;
// no table opened again): its round trips must not grow with the lines either.
void cancelar(benchmark::State& state, const AmbienteBench& a, const QString& banco, const VendaConfirmar& venda)
{
    RotaNaoFiscal rota;
    medir(state, a, banco, rota, [&venda](benchmark::State& s, plat::Conexao& c) {
        s.PauseTiming();
        reabrir(c, venda);
        {
            auto f = TelaPaga(venda);
            f->btConfirmaClick();
            if (f->Tag != 1)
                throw plat::Erro(QStringLiteral("the sale did not close"));
        }
        s.ResumeTiming();
        const long long antes = c.idasEVoltas();
        if (!InativarVenda(venda.venda, 1, QStringLiteral("BENCH"), true, true, true, QString(), &c))
            throw plat::Erro(QStringLiteral("the sale was not cancelled"));
        return c.idasEVoltas() - antes;
    });
}

// The authority refuses every NFC-e: the closing's records are undone, the sale stays open.
struct NFCeRecusada : fechamento::IGerarNFCe {
    bool Autorizar(int, int, bool) override
    {
        codigoRet = 999;
        mensagem = QStringLiteral("Rejeição");
        return false;
    }
};
struct RotaRecusada : fechamento::TRotaSomenteNaoFiscal {
    fechamento::TEscolhaRotaFiscal ChamaFiscal(QWidget*) override { return {1, QStringLiteral("NFCE")}; }
    std::unique_ptr<fechamento::IGerarNFCe> CriarNFCe() override { return std::make_unique<NFCeRecusada>(); }
};

// A closing by "Confirma" on the NFC-e route whose note is refused: the closing, its payment lines and
// its cash items written, then undone (they are found by the closing's key among the register's
// items), the refusal answered unseen.
void recusar(benchmark::State& state, const AmbienteBench& a, const QString& banco, const VendaConfirmar& venda)
{
    RotaRecusada rota;
    medir(state, a, banco, rota,
          [&venda](benchmark::State& s, plat::Conexao& c) { return Confirmar(s, c, venda, false); });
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
        benchmark::RegisterBenchmark(QStringLiteral("Fechamento/recusado/%1").arg(banco).toStdString().c_str(),
                                     [banco](benchmark::State& s) { recusar(s, ambiente, banco, kVendasConfirmar[1]); })
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
        // "confirmar" is the 30-line sale; the others name their lines.
        for (const VendaConfirmar& v : kVendasConfirmar) {
            const QString forma = v.linhas == 30 ? QStringLiteral("confirmar") : QStringLiteral("confirmar%1").arg(v.linhas);
            benchmark::RegisterBenchmark(QStringLiteral("Fechamento/%1/%2").arg(forma, banco).toStdString().c_str(),
                                         [banco, v](benchmark::State& s) { confirmar(s, ambiente, banco, v); })
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
            const QString cancela = v.linhas == 30 ? QStringLiteral("cancelar") : QStringLiteral("cancelar%1").arg(v.linhas);
            benchmark::RegisterBenchmark(QStringLiteral("Fechamento/%1/%2").arg(cancela, banco).toStdString().c_str(),
                                         [banco, v](benchmark::State& s) { cancelar(s, ambiente, banco, v); })
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    plat::Conexao::definirPrincipal(nullptr);
    FecharConexoesBench();
    return 0;
}
