#include "VOZaNFeWebServices.h"

void TNFeWebService::Clear()
{
    cStat = 0;
    xMotivo.clear();
    RetWS.clear();
    Msg.clear();
}
