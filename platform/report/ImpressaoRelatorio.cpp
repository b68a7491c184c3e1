/*
 * Forwards printing, previewing, the printer choice and progress to one handler shared by the
 * process. Printing and previewing throw when none is installed, while the printer choice and
 * progress then give the same result as the interface's default methods.
 */
#include "ImpressaoRelatorio.h"

#include "Relatorio.h"

#include <Abortar.h>

#include <atomic>

namespace plat {

namespace {

// Each call loads the pointer once and uses it without a lock, so a handler must stay alive until
// the calls already running through it return, even after another one replaces it.
std::atomic<IImpressaoRelatorio*> g_impressao{nullptr};

IImpressaoRelatorio& impressaoInstalada(const TRelatorio& r)
{
    IImpressaoRelatorio* i = g_impressao.load();
    if (!i)
        throw Erro(QStringLiteral("Não há impressão de relatórios neste programa para \"%1\".").arg(r.nome));
    return *i;
}

}  // namespace

bool IImpressaoRelatorio::escolherImpressora(QString&, int&)
{
    return true;
}

void IImpressaoRelatorio::comProgresso(const QString&, const std::function<void()>& trabalho)
{
    trabalho();
}

IImpressaoRelatorio* DefinirImpressaoRelatorio(IImpressaoRelatorio* impressao)
{
    return g_impressao.exchange(impressao);
}

void ImprimirRelatorioInstalado(const TRelatorio& r, const QString& impressora, int copias)
{
    impressaoInstalada(r).imprimir(r, impressora, copias);
}

bool VisualizarRelatorioInstalado(const TRelatorio& r, const QString& impressora, int copias)
{
    return impressaoInstalada(r).visualizar(r, impressora, copias);
}

bool EscolherImpressoraInstalada(QString& impressora, int& copias)
{
    IImpressaoRelatorio* i = g_impressao.load();
    return !i || i->escolherImpressora(impressora, copias);
}

void ComProgressoInstalado(const QString& texto, const std::function<void()>& trabalho)
{
    if (IImpressaoRelatorio* i = g_impressao.load())
        i->comProgresso(texto, trabalho);
    else
        trabalho();
}

}  // namespace plat
