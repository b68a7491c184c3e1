#pragma once
// Where a report goes besides a PDF file: a print queue or the preview. Both need the screen side,
// which libraries without widgets (the fiscal printouts) do not link, so they reach it through the
// handler the program installs at start. Tests install their own and read what would have printed.
#include <QString>

#include <functional>

namespace plat {

class TRelatorio;

class IImpressaoRelatorio {
public:
    virtual ~IImpressaoRelatorio() = default;
    // Prints `copias` copies on the queue `impressora` (the default queue when empty).
    virtual void imprimir(const TRelatorio& r, const QString& impressora, int copias) = 0;
    // Shows the preview modally, printing from it on that queue; true when it was printed there.
    virtual bool visualizar(const TRelatorio& r, const QString& impressora, int copias) = 0;
    // The printer dialog: the queue and copies chosen, starting from those given. False when it is
    // cancelled: nothing is to print. A handler without a screen keeps them as they are.
    virtual bool escolherImpressora(QString& impressora, int& copias);
    // Runs a print or PDF job while a progress window tells what is being done; its exception
    // reaches the caller. A handler without a screen just runs it.
    virtual void comProgresso(const QString& texto, const std::function<void()>& trabalho);
};

// Installs the handler (not owned); nullptr leaves none. Returns the previous one.
IImpressaoRelatorio* DefinirImpressaoRelatorio(IImpressaoRelatorio* impressao);

// Through the installed handler. Without one, throws plat::Erro naming the report: a program without
// a screen cannot print it, and saying so beats losing the printout silently.
void ImprimirRelatorioInstalado(const TRelatorio& r, const QString& impressora, int copias = 1);
bool VisualizarRelatorioInstalado(const TRelatorio& r, const QString& impressora, int copias = 1);
// The installed handler's printer dialog and progress; without a handler, as one without a screen.
bool EscolherImpressoraInstalada(QString& impressora, int& copias);
void ComProgressoInstalado(const QString& texto, const std::function<void()>& trabalho);

}  // namespace plat
