#pragma once
// The folders and files of this clone that a test program needs (its data folder beside its sources,
// the helper programs and fake libraries built beside it), read at run time from the file the build
// writes beside the program ("<program>.caminhos", NAME=VALUE lines). Nothing of a clone's folders
// is compiled into a unit, so the compiler cache serves the units to every clone of a commit.
//
// Header only and without Qt's application object: the fake libraries' control code and static
// initialisers use it too; the QString forms are there for the units that build on Qt.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include <unistd.h>

namespace caminhoteste {

namespace detalhe {

inline const std::map<std::string, std::string>& Caminhos()
{
    static const std::map<std::string, std::string> caminhos = [] {
        std::map<std::string, std::string> m;
        char programa[4096];
        const ssize_t n = ::readlink("/proc/self/exe", programa, sizeof programa - 1);
        if (n <= 0)
            return m;
        programa[n] = '\0';
        std::ifstream arquivo(std::string(programa) + ".caminhos");
        std::string linha;
        while (std::getline(arquivo, linha)) {
            const auto igual = linha.find('=');
            if (igual != std::string::npos)
                m.emplace(linha.substr(0, igual), linha.substr(igual + 1));
        }
        return m;
    }();
    return caminhos;
}

}  // namespace detalhe

// The path the build named NOME for this program. A name it did not write stops the program with a
// message: a test that cannot find its files must not pass by testing nothing.
inline std::string Definido(const char* nome)
{
    const auto& m = detalhe::Caminhos();
    const auto i = m.find(nome);
    if (i == m.end()) {
        std::fprintf(stderr, "caminho de teste %s não definido para este programa (arquivo .caminhos)\n", nome);
        std::abort();
    }
    return i->second;
}

}  // namespace caminhoteste

#ifdef QT_CORE_LIB
#include <QString>

// The path the build named NOME (KESTRUNOVA_NFCE_TERMINAL, KESTRUNOVA_SAT_FALSO_SO, …).
inline QString CaminhoDefinido(const char* nome)
{
    return QString::fromStdString(caminhoteste::Definido(nome));
}

// The test folder of this program's sources (tests/<folder>) followed by RESTO ("/dados/x.xml").
inline QString CaminhoTeste(const char* resto = "")
{
    return CaminhoDefinido("KESTRUNOVA_TESTES_DIR") + QString::fromUtf8(resto);
}

// The tests' shared support folder (tests/support) followed by RESTO.
inline QString CaminhoSuporte(const char* resto = "")
{
    return CaminhoDefinido("KESTRUNOVA_SUPORTE_DIR") + QString::fromUtf8(resto);
}

// The tests' source folder (tests/) followed by RESTO.
inline QString CaminhoRaizTestes(const char* resto = "")
{
    return CaminhoDefinido("KESTRUNOVA_TESTES_RAIZ") + QString::fromUtf8(resto);
}
#endif
