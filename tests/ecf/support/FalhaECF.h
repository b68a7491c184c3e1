#pragma once
// What an action raised, as a test compares it: the error's class and its message (both empty when
// it raised nothing); and a text as a failed comparison prints it readably.
#include <VOZaErros.h>

#include <QString>

#include <exception>
#include <ostream>
#include <string>

namespace ecfteste {

struct FalhaECF {
    QString classe;
    QString mensagem;
    friend bool operator==(const FalhaECF&, const FalhaECF&) = default;
    friend std::ostream& operator<<(std::ostream& o, const FalhaECF& f)
    {
        return o << f.classe.toStdString() << " \"" << f.mensagem.toStdString() << '"';
    }
};

inline std::string s(const QString& t)
{
    return t.toStdString();
}

template <class F>
FalhaECF falhaDe(F&& acao)
{
    try {
        acao();
    } catch (const std::exception& e) {
        return {VOZaNomeClasseErro(e), QString::fromUtf8(e.what())};
    }
    return {};
}

}  // namespace ecfteste
