#pragma once
// The screen side's report handler: CUPS queues and the preview form. The program installs one at
// start (plat::DefinirImpressaoRelatorio) so the printouts of libraries without widgets can print.
#include <ImpressaoRelatorio.h>

namespace plat {

class TImpressaoRelatorioTela : public IImpressaoRelatorio {
public:
    // An empty queue name takes the default queue; no queue at all throws plat::Erro.
    void imprimir(const TRelatorio& r, const QString& impressora, int copias) override;
    bool visualizar(const TRelatorio& r, const QString& impressora, int copias) override;
};

}  // namespace plat
