/*
 * Routes each text box to one of two process-wide handlers and turns the reply into the returned
 * text. The responder goes before the presenter; with neither installed, the box is printed to
 * stderr and its pre-filled value is the answer.
 */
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

namespace {
QString Responder(EntradaTexto e)
{
    IRespondedorEntradas* r = g_respondedor ? g_respondedor : g_apresentador;
    if (!r) {
        std::fprintf(stderr, "[%s] %s\n", e.legenda.toUtf8().constData(), e.prompt.toUtf8().constData());
        return e.valor;
    }
    // Saved before the call because the responder edits e.valor in place; a cancelled box must not
    // return a half-typed answer.
    const QString padrao = e.valor;
    return r->responder(e) ? e.valor : padrao;
}
}  // namespace

QString CaixaEntrada(const QString& legenda, const QString& prompt, const QString& padrao)
{
    return Responder({legenda, prompt, padrao});
}

QString CaixaEntradaSenha(const QString& legenda, const QString& prompt)
{
    return Responder({legenda, prompt, QString(), true});
}

}  // namespace plat
