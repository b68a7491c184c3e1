/*
 * Packs each box into a Mensagem and passes it to mostrar, which asks the responder, else the
 * presenter, else prints to stderr and picks the default answer. The public functions differ only
 * in the fields they fill and in how they read the reply.
 */
#include "Mensagens.h"

#include <cstdio>

namespace plat {

namespace {
IRespondedorMensagens* g_respondedor = nullptr;
IRespondedorMensagens* g_apresentador = nullptr;

Resposta mostrar(const Mensagem& m)
{
    if (g_respondedor)
        return g_respondedor->responder(m);
    if (g_apresentador)
        return g_apresentador->responder(m);
    std::fprintf(stderr, "[%s] %s\n", m.legenda.toUtf8().constData(), m.texto.toUtf8().constData());
    return m.pergunta ? m.padrao : Resposta::Ok;
}
}  // namespace

IRespondedorMensagens* definirRespondedor(IRespondedorMensagens* r)
{
    auto* anterior = g_respondedor;
    g_respondedor = r;
    return anterior;
}

void definirApresentador(IRespondedorMensagens* a)
{
    g_apresentador = a;
}

void MostrarMensagem(const QString& legenda, const QString& texto, Icone icone)
{
    mostrar(Mensagem{legenda, texto, icone, false, Resposta::Ok, false});
}

bool PerguntarSimNao(const QString& legenda, const QString& texto, Icone icone, bool padraoNao)
{
    // Any reply other than Sim counts as No, Ok and Cancelar included. With padraoNao and no
    // handler installed, the result is therefore false.
    return mostrar(Mensagem{legenda, texto, icone, true, padraoNao ? Resposta::Nao : Resposta::Sim, false}) == Resposta::Sim;
}

Resposta PerguntarSimNaoCancelar(const QString& legenda, const QString& texto, Icone icone)
{
    return mostrar(Mensagem{legenda, texto, icone, true, Resposta::Sim, true});
}

}  // namespace plat
