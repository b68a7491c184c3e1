#pragma once
// What the fake makers' libraries share: every call is appended as one line to the file named by
// KESTRUNOVA_USB_REGISTRO ("<MARCA> <function> <arguments>"), and each function answers what
// KESTRUNOVA_USB_<FUNCTION> says (its success value when unset). MARCA tells two builds apart.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace usbfalsa {

inline void registrar(const std::string& linha)
{
    const char* arquivo = std::getenv("KESTRUNOVA_USB_REGISTRO");
    if (!arquivo)
        return;
    if (FILE* f = std::fopen(arquivo, "a")) {
        std::fprintf(f, "%s %s\n", MARCA, linha.c_str());
        std::fclose(f);
    }
}

inline int resultado(const char* funcao, int padrao)
{
    const std::string nome = std::string("KESTRUNOVA_USB_") + funcao;
    const char* v = std::getenv(nome.c_str());
    return v ? std::atoi(v) : padrao;
}

inline std::string texto(const char* variavel)
{
    const char* v = std::getenv(variavel);
    return v ? v : "";
}

inline std::string hex(const unsigned char* dados, unsigned int n)
{
    static const char digitos[] = "0123456789ABCDEF";
    std::string r;
    for (unsigned int i = 0; i < n; ++i) {
        if (i)
            r += ' ';
        r += digitos[dados[i] >> 4];
        r += digitos[dados[i] & 15];
    }
    return r;
}

inline std::string de16(const char16_t* t)
{
    std::string r;
    for (; t && *t; ++t)
        r += char(*t);
    return r;
}

}  // namespace usbfalsa
