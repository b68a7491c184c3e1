#pragma once
// libcurl's global set-up, shared by every library that talks over it (mail, fiscal web services,
// the HTTP client): it is not thread-safe, so it runs once per process, before any transfer.
namespace plat {

// Once at program start; every sender also calls it before its first transfer, so a thread that
// sends first still finds libcurl ready.
void IniciarCurl();

}  // namespace plat
