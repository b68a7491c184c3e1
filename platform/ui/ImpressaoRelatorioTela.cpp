/*
 * Connects the report interface to the screen: printing, preview, printer choice and progress
 * window. The queue name goes through fila first, and a printer confirmed in the dialog is
 * remembered for later calls with an empty name.
 */
#include "ImpressaoRelatorioTela.h"

#include "RelatorioImpressora.h"
#include "RelatorioPreview.h"
#include "frmEscolhaImpressora.h"
#include "frmProgressoImpressao.h"

#include <Abortar.h>
#include <Relatorio.h>

namespace plat {

QString TImpressaoRelatorioTela::fila(const QString& impressora) const
{
    const QString nome = impressora.trimmed();
    if (!nome.isEmpty())
        return nome;
    return m_impressoraAtual.isEmpty() ? ImpressoraPadrao() : m_impressoraAtual;
}

void TImpressaoRelatorioTela::imprimir(const TRelatorio& r, const QString& impressora, int copias)
{
    const QString f = fila(impressora);
    if (f.isEmpty())
        throw Erro(QStringLiteral("Nenhuma impressora está instalada."));
    ImprimirRelatorio(r, f, copias);
}

bool TImpressaoRelatorioTela::visualizar(const TRelatorio& r, const QString& impressora, int copias)
{
    return VisualizarRelatorio(r, fila(impressora), copias);
}

bool TImpressaoRelatorioTela::escolherImpressora(QString& impressora, int& copias)
{
    TfrmEscolhaImpressora f(fila(impressora), copias);
    ExecModal(&f);
    // Tag decides, not the dialog's result; on cancel the caller's values and the remembered queue
    // stay untouched.
    if (f.Tag != 1)
        return false;
    impressora = f.impressora;
    copias = f.copias;
    m_impressoraAtual = f.impressora;
    return true;
}

void TImpressaoRelatorioTela::comProgresso(const QString& texto, const std::function<void()>& trabalho)
{
    TfrmProgressoImpressao f(texto, trabalho);
    ExecModal(&f);
    // An exception from the job is kept by the window and thrown again here, so the caller sees it
    // as if it had run the job itself.
    if (f.falha())
        std::rethrow_exception(f.falha());
    // A window closed before its job ran (a test that cancels it) still prints.
    if (!f.executado())
        trabalho();
}

}  // namespace plat
