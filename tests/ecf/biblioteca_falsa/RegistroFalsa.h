#pragma once
// What the fake fiscal-printer libraries share: each call appended as one line, its fields split by
// tabs, to the file an environment variable names; the results a test scripts through the
// environment; the mode of the folder the library was told to write in.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>

#define EXPORTA extern "C" __attribute__((visibility("default")))

namespace falsa {

inline std::string ambiente(const char* nome)
{
    const char* v = std::getenv(nome);
    return v ? v : "";
}

// One line into the file named by the variable ARegistro (nothing when it is unset).
inline void registrar(const char* ARegistro, const std::string& linha)
{
    const std::string arquivo = ambiente(ARegistro);
    if (arquivo.empty())
        return;
    if (FILE* f = std::fopen(arquivo.c_str(), "a")) {
        std::fprintf(f, "%s\n", linha.c_str());
        std::fclose(f);
    }
}

// What the variable APrefixo + funcao says, or APadrao when it is unset.
inline int resultado(const char* APrefixo, const char* funcao, int APadrao)
{
    const std::string v = ambiente((std::string(APrefixo) + funcao).c_str());
    return v.empty() ? APadrao : std::atoi(v.c_str());
}

inline std::string texto(const char* t)
{
    return t ? t : "(nulo)";
}

template <class... T>
std::string campos(const std::string& primeiro, const T&... resto)
{
    std::string r = primeiro;
    ((r += "\t" + std::string(resto)), ...);
    return r;
}

// The folder's mode in four octal digits, or "sem-pasta".
inline std::string modoPasta(const std::string& pasta)
{
    struct stat st {};
    if (::stat(pasta.c_str(), &st) != 0)
        return "sem-pasta";
    char modo[8];
    std::snprintf(modo, sizeof modo, "%04o", unsigned(st.st_mode & 07777));
    return modo;
}

}  // namespace falsa
