/*
 * Issues and cancels fiscal receipts through a GerarECF that lives for one call and is first told
 * which serial ports to leave alone. Both operations copy the generator's message into their own
 * mensagem before it is destroyed.
 */
#include "GerarECFPrograma.h"

#include <ConfigArquivo.h>
#include <GeradorECF.h>
#include <Mensagens.h>
#include <RegrasConfiguracao.h>

#include <QFileInfo>

namespace programa {

namespace {

// The route's generator as this terminal sets it up.
std::unique_ptr<GerarECF> CriarGerarECF()
{
    auto g = std::make_unique<GerarECF>();
    if (g->FVOZaECF)
        g->FVOZaECF->SetPortasExcluidas(PortasExcluidasECF());
    return g;
}

}  // namespace

bool TGerarECFFechamento::Emitir(int id_venda, int id_empresa)
{
    // Cleared first, so an exception while creating the generator leaves no message from an
    // earlier call.
    mensagem.clear();
    const auto g = CriarGerarECF();
    const bool ok = g->Emitir(id_venda, id_empresa);
    mensagem = g->mensagem;
    if (ok && !mensagem.isEmpty())
        plat::MostrarMensagem(QStringLiteral("Atenção"), mensagem, plat::Icone::Aviso);
    return ok;
}

bool TCancelamentoECFPrograma::Cancelar(int id_venda, int id_empresa)
{
    mensagem.clear();
    const auto g = CriarGerarECF();
    const bool ok = g->Cancelar(id_venda, id_empresa);
    mensagem = g->mensagem;
    return ok;
}

QStringList PortasExcluidasECF(const QString& arquivoConfig)
{
    const QString cfg = arquivoConfig.isEmpty() ? ArquivoConfiguracaoECF() : arquivoConfig;
    QStringList portas;
    auto juntar = [&portas](const QString& porta) {
        const QString p = porta.trimmed();
        // Blank ports are dropped and case is ignored: "COM3" followed by " com3 " gives one
        // entry, spelled as first met.
        if (!p.isEmpty() && !portas.contains(p, Qt::CaseInsensitive))
            portas << p;
    };
    juntar(LerConfigTexto(QStringLiteral("CBBALANCAPORTASERIAL"), cfg, QString()));
    for (const configuracao::TPapelImpressora& papel : configuracao::PapeisImpressora()) {
        // A role without a configured mode reads as 0; only roles in ESC/POS mode add the port
        // from their own file, if that file exists.
        if (LerConfigInteiro(papel.chaveModo, cfg, 0) != configuracao::ModoEscPos)
            continue;
        const QString arquivo = configuracao::ArquivoImpressora(papel.papel);
        if (QFileInfo::exists(arquivo))
            juntar(LerConfigTexto(QStringLiteral("PORTA"), arquivo, QString()));
    }
    return portas;
}

}  // namespace programa
