// Until the status screen's engine is built: every figure and printout says the module is missing.
#include "CaixaRelatorios.h"

#include <Abortar.h>
#include <Mensagens.h>

namespace caixa {

namespace {
class TCaixaRelatoriosProvisorio : public ICaixaRelatorios {
public:
    QList<TTotalFormaPagamento> TotaisFormaPagamento(int, int) override { return {}; }
    void ExportarResumoPdf(int, int, const QString&) override { Recusar(); }
    void ImprimirDetalhado(const QDateTime&, int, int) override { Recusar(); }

private:
    static void Recusar()
    {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Módulo ainda não disponível nesta versão."),
                              plat::Icone::Informacao);
        plat::Abort();
    }
};
}  // namespace

std::unique_ptr<ICaixaRelatorios> CriarRelatoriosCaixaReal(QWidget*)
{
    return std::make_unique<TCaixaRelatoriosProvisorio>();
}

}  // namespace caixa
