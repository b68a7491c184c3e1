#pragma once
// What the fake libraries of the FiscNET makes share (G2, Elgin, Leitura, ATO17): every call of
// the four appended to the one file KESTRUNOVA_FISCNET_REGISTRO names, so a test reads them in the
// order they came; each function returns what KESTRUNOVA_FISCNET_<function> says (its success when
// unset), a list "-5,1" one value per call with the last one kept; the file a function makes is
// written unless KESTRUNOVA_FISCNET_SEM_ARQUIVO names that function.
#include "RegistroFalsa.h"

#include <fstream>
#include <map>
#include <string>

namespace fiscnetfalsa {

using falsa::campos;
using falsa::texto;

inline void registrar(const std::string& linha)
{
    falsa::registrar("KESTRUNOVA_FISCNET_REGISTRO", linha);
}

// The script of the function, consumed one value a call; a new script starts again.
inline int resultado(const char* funcao, int sucesso)
{
    static std::map<std::string, std::pair<std::string, size_t>> vezes;
    const std::string roteiro = falsa::ambiente(("KESTRUNOVA_FISCNET_" + std::string(funcao)).c_str());
    if (roteiro.empty())
        return sucesso;
    auto& [visto, vez] = vezes[funcao];
    if (visto != roteiro) {
        visto = roteiro;
        vez = 0;
    }
    size_t inicio = 0;
    for (size_t i = 0; i < vez; ++i) {
        const size_t virgula = roteiro.find(',', inicio);
        if (virgula == std::string::npos)
            break;
        inicio = virgula + 1;
    }
    ++vez;
    return std::atoi(roteiro.c_str() + inicio);
}

// What the function made, or nothing when the test says so.
inline void gravar(const char* funcao, const char* arquivo, const std::string& conteudo)
{
    if (!arquivo || falsa::ambiente("KESTRUNOVA_FISCNET_SEM_ARQUIVO") == funcao)
        return;
    std::ofstream f(arquivo, std::ios::binary | std::ios::trunc);
    f << conteudo;
}

}  // namespace fiscnetfalsa
