#include "VOZaTEFDBibliotecaDPOS.h"

TVOZaTEFDBibliotecaDPOS::TVOZaTEFDBibliotecaDPOS(const QString& AArquivo) : m_arquivo(AArquivo) {}

std::shared_ptr<TVOZaTEFDBibliotecaDPOS> TVOZaTEFDBibliotecaDPOS::Padrao()
{
    // Never released: the manager's library is not unloaded while the program runs.
    static auto* padrao = new std::shared_ptr<TVOZaTEFDBibliotecaDPOS>(std::make_shared<TVOZaTEFDBibliotecaDPOS>());
    return *padrao;
}

void* TVOZaTEFDBibliotecaDPOS::Procurar(const char* ANome)
{
    if (!m_biblioteca.Carregada() && !m_biblioteca.Carregar(m_arquivo))
        return nullptr;
    return m_biblioteca.Procurar(ANome);
}
