/*
 * Initialises libcurl through std::call_once; threads arriving during the first call wait for it
 * to finish.
 */
#include "IniciarCurl.h"

#include <curl/curl.h>
#include <mutex>

namespace plat {

void IniciarCurl()
{
    static std::once_flag feito;
    std::call_once(feito, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace plat
