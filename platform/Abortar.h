#ifndef KESTRUNOVA_PLATFORM_ABORTAR_H
#define KESTRUNOVA_PLATFORM_ABORTAR_H
// An include guard rather than #pragma once: this header is in the precompiled headers, and a
// precompiled header taken from the compiler cache of another folder does not know it by its path.
// Silent abort and the error report.
#include <QString>
#include <exception>
#include <functional>
#include <stdexcept>

namespace plat {

// Ends the current action with no message; the command runner and every event handler swallow it.
class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] void Abort();

// An error of the program with its own message (shown by the error report when nobody catches it).
class Erro : public std::runtime_error {
public:
    explicit Erro(const QString& mensagem);
    QString mensagem() const { return QString::fromUtf8(what()); }
};

// Runs an action as a command or event handler does: a silent abort ends it quietly, any other
// exception reaches the error report, and the program goes on. True when the action completed.
bool ExecutarComando(const std::function<void()>& acao);

// The error report: a box with the error's message and a line with its class and message in Log/erros.log under the
// program folder.
void RelatarErro(const std::exception& e);
void RelatarErroDesconhecido();
// Only the line in Log/erros.log, for a failure the user is told about in words of its own:
// "<date>  <origem>: <mensagem>".
void RegistrarErro(const QString& origem, const QString& mensagem);

}  // namespace plat

#endif  // KESTRUNOVA_PLATFORM_ABORTAR_H
