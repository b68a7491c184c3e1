#include "EntradaTexto.h"

#include <cstdio>

namespace plat {

namespace {
IRespondedorEntradas* g_respondedor = nullptr;
IRespondedorEntradas* g_apresentador = nullptr;
}  // namespace

IRespondedorEntradas* definirRespondedorEntradas(IRespondedorEntradas* r)
{
    auto* anterior = g_respondedor;
    g_respondedor = r;
    return anterior;
}

void definirApresentadorEntradas(IRespondedorEntradas* a)
{
    g_apresentador = a;
}

QString CaixaEntrada(const QString& legenda, const QString& prompt, const QString& padrao)
{
    EntradaTexto e{legenda, prompt, padrao};
    IRespondedorEntradas* r = g_respondedor ? g_respondedor : g_apresentador;
    if (!r) {
        std::fprintf(stderr, "[%s] %s\n", legenda.toUtf8().constData(), prompt.toUtf8().constData());
        return padrao;
    }
    return r->responder(e) ? e.valor : padrao;
}

}  // namespace plat
