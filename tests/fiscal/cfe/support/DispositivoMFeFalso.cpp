/*
 * Answers a request by calling a C function of a library loaded at run time. A fixed table gives,
 * for each method name, the exported symbol and the names and types of its arguments in order.
 * Responder finds the row, looks the symbol up, collects the request's parameters by name and
 * builds a short signature text that selects the function type to call through. The constructor's
 * library handle stays open until the destructor, so symbols are looked up anew for each request.
 */
#include "DispositivoMFeFalso.h"

#include <QByteArray>
#include <QList>
#include <stdexcept>

#include <dlfcn.h>

namespace {

struct Ponto {
    const char* metodo;
    const char* entrada;
    // After the session: 'c' a text parameter, 'i' an integer one, by name.
    QList<QPair<char, const char*>> argumentos;
};

// Built once on first use and never changed, so the pointers Achar hands out stay good between
// calls. A row whose mix of 'c' and 'i' is new also needs its own branch in Responder, or its
// answer is empty.
const QList<Ponto>& Tabela()
{
    static const QList<Ponto> t = {
        {"AssociarAssinatura", "AssociarAssinatura", {{'c', "codigoDeAtivacao"}, {'c', "cnpjValue"}, {'c', "assinaturaCNPJs"}}},
        {"AtivarMFe", "AtivarSAT", {{'i', "subComando"}, {'c', "codigoDeAtivacao"}, {'c', "CNPJ"}, {'i', "cUF"}}},
        {"AtualizarSoftwareMFe", "AtualizarSoftwareSAT", {{'c', "codigoDeAtivacao"}}},
        {"BloquearMFe", "BloquearSAT", {{'c', "codigoDeAtivacao"}}},
        {"CancelarUltimaVenda", "CancelarUltimaVenda", {{'c', "codigoDeAtivacao"}, {'c', "chave"}, {'c', "dadosCancelamento"}}},
        {"ComunicarCertificadoICPBRASIL", "ComunicarCertificadoICPBRASIL", {{'c', "codigoDeAtivacao"}, {'c', "certificado"}}},
        {"ConfigurarInterfaceDeRedeMFE", "ConfigurarInterfaceDeRede", {{'c', "codigoDeAtivacao"}, {'c', "dadosConfiguracao"}}},
        {"ConsultarNumeroSessao", "ConsultarNumeroSessao", {{'c', "codigoDeAtivacao"}, {'i', "cNumeroDeSessao"}}},
        {"ConsultarMFe", "ConsultarSAT", {}},
        {"ConsultarStatusOperacional", "ConsultarStatusOperacional", {{'c', "codigoDeAtivacao"}}},
        {"DesbloquearMFe", "DesbloquearSAT", {{'c', "codigoDeAtivacao"}}},
        {"EnviarDadosVenda", "EnviarDadosVenda", {{'c', "codigoDeAtivacao"}, {'c', "dadosVenda"}}},
        {"ExtrairLogs", "ExtrairLogs", {{'c', "codigoDeAtivacao"}}},
        {"TesteFimAFim", "TesteFimAFim", {{'c', "codigoDeAtivacao"}, {'c', "dadosVenda"}}},
        {"TrocarCodigoDeAtivacao", "TrocarCodigoDeAtivacao",
         {{'c', "codigoDeAtivacao"}, {'i', "opcao"}, {'c', "novoCodigo"}, {'c', "confNovoCodigo"}}},
    };
    return t;
}

// Just the method column is compared, and case counts: "AtivarMFe" is found, "AtivarSAT" is not.
const Ponto* Achar(const QString& metodo)
{
    for (const Ponto& p : Tabela())
        if (metodo == QLatin1String(p.metodo))
            return &p;
    return nullptr;
}

}  // namespace

TDispositivoMFeFalso::TDispositivoMFeFalso(const QString& biblioteca)
{
    // RTLD_NOW makes an unresolved function fail here rather than in the middle of a call.
    m_biblioteca = ::dlopen(biblioteca.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_biblioteca)
        throw std::runtime_error(std::string("dlopen: ") + ::dlerror());
}

TDispositivoMFeFalso::~TDispositivoMFeFalso()
{
    if (m_biblioteca)
        ::dlclose(m_biblioteca);
}

QString TDispositivoMFeFalso::PontoDeEntrada(const QString& metodo)
{
    const Ponto* p = Achar(metodo);
    return p ? QString::fromLatin1(p->entrada) : QString();
}

QString TDispositivoMFeFalso::Responder(const TPedidoIntegradorTeste& pedido) const
{
    const Ponto* p = Achar(pedido.metodo);
    if (!p)
        return QString();
    // An entry point the library does not export gives the same empty answer as an unknown method.
    void* f = ::dlsym(m_biblioteca, p->entrada);
    if (!f)
        return QString();
    // The MF-e's commands carry the session as their first parameter.
    int sessao = pedido.identificador;
    // An explicit numeroSessao wins over the request's identifier; a text that is no number makes
    // the session 0.
    for (const auto& par : pedido.parametros)
        if (par.first == QLatin1String("numeroSessao"))
            sessao = par.second.toInt();
    // The texts stay alive for the call; a parameter left out is a null pointer (0 for an integer).
    QList<QByteArray> textos;
    // Both lists get an entry per argument, a filler where the type differs, so an index is the
    // argument's place: "cicc" reads c[0], n[1], c[2] and c[3].
    QList<const char*> c;
    QList<int> n;
    QByteArray assinatura;
    for (const auto& [tipo, nome] : p->argumentos) {
        assinatura += tipo;
        bool presente = false;
        QString valor;
        for (const auto& par : pedido.parametros)
            if (par.first == QLatin1String(nome)) {
                presente = true;
                valor = par.second;
            }
        if (tipo == 'i') {
            n << valor.toInt();
            c << nullptr;
        } else {
            // Growing textos moves the QByteArray objects but not their character data, so
            // pointers taken earlier hold. A parameter that is present but empty becomes "", not
            // null.
            textos << valor.toUtf8();
            c << (presente ? textos.last().constData() : nullptr);
            n << 0;
        }
    }
    // Each shape of entry point called through its own type.
    const char* r = nullptr;
    if (assinatura.isEmpty())
        r = reinterpret_cast<const char* (*)(int)>(f)(sessao);
    else if (assinatura == "c")
        r = reinterpret_cast<const char* (*)(int, const char*)>(f)(sessao, c[0]);
    else if (assinatura == "cc")
        r = reinterpret_cast<const char* (*)(int, const char*, const char*)>(f)(sessao, c[0], c[1]);
    else if (assinatura == "ccc")
        r = reinterpret_cast<const char* (*)(int, const char*, const char*, const char*)>(f)(sessao, c[0], c[1], c[2]);
    else if (assinatura == "ci")
        r = reinterpret_cast<const char* (*)(int, const char*, int)>(f)(sessao, c[0], n[1]);
    else if (assinatura == "icci")
        r = reinterpret_cast<const char* (*)(int, int, const char*, const char*, int)>(f)(sessao, n[0], c[1], c[2], n[3]);
    else if (assinatura == "cicc")
        r = reinterpret_cast<const char* (*)(int, const char*, int, const char*, const char*)>(f)(sessao, c[0], n[1], c[2],
                                                                                                 c[3]);
    // fromUtf8 copies the answer, so the result does not depend on the library's buffer.
    return r ? QString::fromUtf8(r) : QString();
}
