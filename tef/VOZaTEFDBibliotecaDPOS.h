#pragma once
// The DTEF manager's library "DPOSDRV.DLL" (a Linux build of it under that name): its 21 entry points
// as C calls with zero-terminated 8-bit texts and 32-bit results. The library is found by its bare
// name through the loader's search path only, loaded when the first entry point is bound and kept
// for the life of the process (the manager keeps its own state between transactions).
#include <BibliotecaDinamica.h>

#include <QString>

#include <cstdint>
#include <memory>

class TVOZaTEFDBibliotecaDPOS {
public:
    using TTexto1 = std::int32_t (*)(const char*);
    using TTexto2 = std::int32_t (*)(const char*, const char*);
    using TTexto3 = std::int32_t (*)(const char*, const char*, const char*);
    using TTexto7 = std::int32_t (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                                     const char*);
    using TBuffer = std::int32_t (*)(char*);
    using TSemArgumentos = std::int32_t (*)();

    static constexpr const char* NomeBiblioteca = "DPOSDRV.DLL";
    // The cancellation's control number and the log, with room for their closing zero.
    static constexpr int TamanhoControle = 7;
    static constexpr int TamanhoLog = 259;

    // The library of the program; ArquivoBiblioteca other than the bare name only for a test's variant.
    explicit TVOZaTEFDBibliotecaDPOS(const QString& AArquivo = QString::fromLatin1(NomeBiblioteca));
    virtual ~TVOZaTEFDBibliotecaDPOS() = default;
    static std::shared_ptr<TVOZaTEFDBibliotecaDPOS> Padrao();

    // The library loaded once, the name looked up; null when either fails.
    virtual void* Procurar(const char* ANome);
    bool Carregada() const { return m_biblioteca.Carregada(); }

private:
    QString m_arquivo;
    plat::BibliotecaDinamica m_biblioteca;
};
