/*
 * Starts programs detached from this process through one shared pointer, which is never null, does
 * not own its target and must be given a starter that outlives its use.
 */
#include "IniciadorProcesso.h"

#include <QProcess>

namespace {

TIniciadorProcesso g_real;
IIniciadorProcesso* g_iniciador = &g_real;

}  // namespace

bool TIniciadorProcesso::Iniciar(const QString& programa, const QStringList& argumentos)
{
    return QProcess::startDetached(programa, argumentos);
}

IIniciadorProcesso& IniciadorProcesso()
{
    return *g_iniciador;
}

IIniciadorProcesso* DefinirIniciadorProcesso(IIniciadorProcesso* iniciador)
{
    IIniciadorProcesso* anterior = g_iniciador;
    g_iniciador = iniciador ? iniciador : &g_real;
    return anterior;
}
