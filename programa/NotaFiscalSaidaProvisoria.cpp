#include "NotaFiscalSaidaProvisoria.h"

#include <ModuloProvisorio.h>
#include <VOZaNFe.h>
#include <VOZaNFeDANFeRLClass.h>
#include <VOZaNFeNotasFiscais.h>

#include <Abortar.h>
#include <DialogoArquivo.h>
#include <Mensagens.h>

namespace programa {

void AbrirNotaFiscalSaidaProvisoria(QWidget*, const QVariantList& argumentos, const QList<TVerificacao>& verificacoes)
{
    RegistrarEVerificar(QStringLiteral("TfrmControleNotaFiscalSaida"), argumentos, verificacoes);
    if (!plat::PerguntarSimNao(QStringLiteral("NF-e"), QStringLiteral("Imprimir DANFE de um XML?")))
        RecusarModuloIndisponivel();
    const QString arquivo = plat::EscolherArquivoAbrir(QStringLiteral("Imprimir DANFE de um XML"), QStringLiteral("NF-e|*.xml"));
    if (arquivo.isEmpty())
        return;
    TVOZaNFe nfe;
    TVOZaNFeDANFeRL danfe;
    // As the outgoing-invoice screen sets its DANFE: no invoice line, margins of 0.7 mm.
    danfe.ExibeCampoFatura = false;
    danfe.MargemSuperior = danfe.MargemInferior = danfe.MargemEsquerda = danfe.MargemDireita = 0.7;
    danfe.MostraPreview = true;
    danfe.SetVOZaNFe(&nfe);
    bool lido = false;
    try {
        lido = nfe.NotasFiscais().LoadFromFile(arquivo) && nfe.NotasFiscais().Count() > 0;
    } catch (const std::exception&) {
        lido = false;
    }
    if (!lido) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("O arquivo escolhido não é uma NF-e: ") + arquivo,
                              plat::Icone::Aviso);
        return;
    }
    danfe.ImprimirDANFE();
}

}  // namespace programa
