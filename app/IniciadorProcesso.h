#pragma once
// Starting an outside program (the desktop's opener, the support tool) with an argument vector,
// never through a shell, behind a seam that tests replace.
#include <QString>
#include <QStringList>

// Starts an outside program with an argument vector, without waiting for it.
class IIniciadorProcesso {
public:
    virtual ~IIniciadorProcesso() = default;
    // False when the program could not be started.
    virtual bool Iniciar(const QString& programa, const QStringList& argumentos) = 0;
};

class TIniciadorProcesso : public IIniciadorProcesso {
public:
    bool Iniciar(const QString& programa, const QStringList& argumentos) override;
};

// The starter in use (the real one unless a test installed another). Returns the previous one;
// nullptr puts the real one back.
IIniciadorProcesso& IniciadorProcesso();
IIniciadorProcesso* DefinirIniciadorProcesso(IIniciadorProcesso* iniciador);
