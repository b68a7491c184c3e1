// The CliSiTef dialogue on the fake library: the cost of one step (a stored field, repeated bank
// titles included) for a dialogue of 200 and of 2000 steps, in one run; fails when a step of the long
// dialogue costs more than 1.5 times one of the short (or without figures). The two are taken in
// turns. Plain program, no database.
#include <CaminhosTeste.h>
#include <VOZaTEFD.h>
#include <VOZaTEFDCliSiTef.h>

#include <PastaPrograma.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

// The scenario of a dialogue of N stored fields: card data, receipts, and every tenth step a bank
// title (the 600-607 lines of one more sequence).
QByteArray Cenario(int passos)
{
    static const int comuns[] = {134, 100, 101, 102, 105, 131, 132, 156, 135, 136};
    static const int titulo[] = {600, 601, 602, 603, 604, 605, 611, 612, 623, 607};
    QByteArray s = "inicia=10000\nfinal=0\n";
    int titulos = 0;
    for (int i = 0; i < passos; ++i) {
        const bool ehTitulo = (i / 10) % 2 == 1;
        const int tipo = ehTitulo ? titulo[i % 10] : comuns[i % 10];
        QByteArray valor = QByteArray::number(i).rightJustified(8, '0');
        if (tipo == 607)
            valor = QByteArray::number(++titulos);
        s += "passo=0|" + QByteArray::number(tipo) + "|0|0|" + valor + "\n";
    }
    return s;
}

// One dialogue of the scenario's steps, in nanoseconds a step.
double UmDialogo(TVOZaTEFDCliSiTef* cs, int passos, int r)
{
    cs->IniciarFuncaoSiTef(0, QStringLiteral("CRT"), plat::Decimal(10), QStringLiteral("1"));
    QElapsedTimer t;
    t.start();
    cs->ContinuarFuncaoSiTef();
    const double ns = double(t.nsecsElapsed()) / passos;
    cs->FinalizarTransacao(true, QString::number(r));
    return ns;
}

bool GravarCenario(const QString& arquivo, int passos)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(Cenario(passos));
    return true;
}

double Mediana(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The short and the long dialogue taken in turns, so that a swing of the machine's load falls on
// both: the medians of each, in nanoseconds a step.
std::pair<double, double> CurtoELongo(TVOZaTEFDCliSiTef* cs, const QString& arquivo, int curtos, int longos, int vezes)
{
    std::vector<double> curto, longo;
    for (int r = 0; r < vezes; ++r) {
        if (!GravarCenario(arquivo, curtos))
            return {0, 0};
        for (int k = 0; k < 4; ++k)
            curto.push_back(UmDialogo(cs, curtos, r));
        if (!GravarCenario(arquivo, longos))
            return {0, 0};
        longo.push_back(UmDialogo(cs, longos, r));
    }
    return {Mediana(curto), Mediana(longo)};
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    plat::DefinirPastaPrograma(dir.path());
    const QString cenario = dir.filePath(QStringLiteral("cenario"));
    qputenv("CLISITEF_FALSO_CENARIO", QFile::encodeName(cenario));
    try {
        TVOZaTEFD tefd;
        tefd.OnExibeMsg = [](TVOZaTEFDOperacaoMensagem, const QString&, int& r) { r = 1; };
        tefd.SetPathBackup(dir.filePath(QStringLiteral("TEF")));
        TVOZaTEFDCliSiTef* cs = tefd.TEFCliSiTef();
        cs->OnExibeMenu = [](const QString&, const QStringList&, int& i, bool&) { i = 0; };
        cs->OnObtemCampo = [](const QString&, int, int, int, TVOZaTEFDCliSiTefOperacaoCampo, QString&, bool&, bool&) {};
        cs->SetPathDLL(QFileInfo(CaminhoDefinido("KESTRUNOVA_CLISITEF_FALSO")).absolutePath());
        QFile(cenario).open(QIODevice::WriteOnly);
        cs->Inicializar();
        CurtoELongo(cs, cenario, 200, 2000, 2);  // warm-up
        const auto [curto, longo] = CurtoELongo(cs, cenario, 200, 2000, 11);
        std::printf("\nCliSiTef dialogue on the fake library, stored fields (every other ten a bank title)\n");
        std::printf("%-12s %14s\n", "steps", "us per step");
        std::printf("%-12d %14.2f\n", 200, curto / 1000);
        std::printf("%-12d %14.2f\n", 2000, longo / 1000);
        std::printf("ratio 2000/200 per step: %.2f (goal: at most 1.5)\n", curto > 0 ? longo / curto : 0.0);
        cs->DesInicializar();
        if (curto <= 0 || longo <= 0) {
            std::printf("FAIL: no figures for the CliSiTef dialogue.\n");
            return 1;
        }
        if (longo > 1.5 * curto) {
            std::printf("FAIL: a step of 2000 costs %.2fx one of 200, more than 1.5x.\n", longo / curto);
            return 1;
        }
        std::printf("OK\n");
    } catch (const std::exception& e) {
        std::printf("FAIL: %s\n", e.what());
        return 1;
    }
    return 0;
}
