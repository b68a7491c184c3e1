/*
 * Points TZ at the system's zone file unless it is set, then makes the C library load it.
 */
#include "FusoHorario.h"

#include <QtGlobal>

#include <cstdlib>
#include <ctime>

namespace plat {

void FixarFusoHorarioDoProcesso()
{
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    ::setenv("TZ", ":/etc/localtime", 0);
    ::tzset();
}

}  // namespace plat
