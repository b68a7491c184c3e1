#pragma once
// A shared library loaded by file name, its symbols looked up by name, and released. The handle
// loaded is the one released, whatever name the caller holds by then.
#include <QString>

namespace plat {

class BibliotecaDinamica {
public:
    BibliotecaDinamica() = default;
    BibliotecaDinamica(const BibliotecaDinamica&) = delete;
    BibliotecaDinamica& operator=(const BibliotecaDinamica&) = delete;
    ~BibliotecaDinamica() { Liberar(); }

    // A name without a folder goes through the loader's search path. False on failure (Erro() says
    // why); an already loaded library is released first.
    bool Carregar(const QString& arquivo);
    bool Carregada() const { return m_handle != nullptr; }
    // The file name it was loaded by; empty when nothing is loaded.
    const QString& Arquivo() const { return m_arquivo; }
    // Null when not loaded or not found.
    void* Procurar(const char* nome);
    void Liberar();
    const QString& Erro() const { return m_erro; }

private:
    void* m_handle = nullptr;
    QString m_arquivo;
    QString m_erro;
};

}  // namespace plat
