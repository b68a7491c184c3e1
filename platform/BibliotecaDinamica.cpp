/*
 * Keeps one dlopen handle at a time and copies the loader's message into m_erro when a load or
 * lookup fails.
 */
#include "BibliotecaDinamica.h"

#include <QFile>
#include <dlfcn.h>

namespace plat {

namespace {

QString UltimoErro()
{
    const char* e = dlerror();
    return e ? QString::fromLocal8Bit(e) : QString();
}

}  // namespace

bool BibliotecaDinamica::Carregar(const QString& arquivo)
{
    Liberar();
    // dlerror also clears the pending message, so an older failure is not taken for this one.
    dlerror();
    m_handle = dlopen(QFile::encodeName(arquivo).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        m_erro = UltimoErro();
        return false;
    }
    m_arquivo = arquivo;
    m_erro.clear();
    return true;
}

void* BibliotecaDinamica::Procurar(const char* nome)
{
    if (!m_handle)
        return nullptr;
    dlerror();
    void* p = dlsym(m_handle, nome);
    if (!p)
        m_erro = UltimoErro();
    return p;
}

void BibliotecaDinamica::Liberar()
{
    // Pointers obtained from Procurar must not be used after this.
    if (m_handle)
        dlclose(m_handle);
    m_handle = nullptr;
    m_arquivo.clear();
}

}  // namespace plat
