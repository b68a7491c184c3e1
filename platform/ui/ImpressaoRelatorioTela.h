#pragma once
// The screen side's report handler: CUPS queues and the preview form. The program installs one at
// start (plat::DefinirImpressaoRelatorio) so the printouts of libraries without widgets can print.
#include <ImpressaoRelatorio.h>

namespace plat {

class TImpressaoRelatorioTela : public IImpressaoRelatorio {
public:
    // An empty queue name takes the printer chosen last in the printer dialog, else the default
    // queue; no queue at all throws plat::Erro.
    void imprimir(const TRelatorio& r, const QString& impressora, int copias) override;
    bool visualizar(const TRelatorio& r, const QString& impressora, int copias) override;
    // TfrmEscolhaImpressora; the queue chosen becomes the one an empty name takes.
    bool escolherImpressora(QString& impressora, int& copias) override;
    // TfrmProgressoImpressao.
    void comProgresso(const QString& texto, const std::function<void()>& trabalho) override;

    const QString& impressoraAtual() const { return m_impressoraAtual; }

private:
    QString fila(const QString& impressora) const;
    QString m_impressoraAtual;
};

}  // namespace plat
