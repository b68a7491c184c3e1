/*
 * Runs the screen's checks, then lets the user pick an XML file and prints it through one TVOZaNFe
 * with a TVOZaNFeDANFeRL attached. The start of the file decides which of three readers loads it,
 * and the same component then feeds the printout, so loading must succeed before the print call. A
 * read that returns false or throws a standard exception ends in a warning that names the file.
 */
#include "NotaFiscalSaidaProvisoria.h"

#include "frmLayoutDANFE.h"

#include <ModuloProvisorio.h>
#include <VOZaNFe.h>
#include <VOZaNFeDANFeRLClass.h>
#include <VOZaNFeNotasFiscais.h>
#include <vovConsultasNFe.h>
#include <vovEnvEventoNFe.h>

#include <Abortar.h>
#include <DialogoArquivo.h>
#include <Mensagens.h>
#include <Modal.h>

#include <QFile>

namespace programa {

namespace {

enum class TTipoArquivoFiscal { NFe, Evento, Inutilizacao };

// What an XML file holds, by its root: a processed event, a number voiding or else a note.
TTipoArquivoFiscal TipoArquivo(const QString& arquivo)
{
    QFile f(arquivo);
    // An unreadable file counts as a note, so the failure surfaces in the note branch when loading
    // is tried.
    if (!f.open(QIODevice::ReadOnly))
        return TTipoArquivoFiscal::NFe;
    // Only the first 4096 bytes are searched, so a marker further in is not seen and the file is
    // taken for a note.
    const QByteArray inicio = f.read(4096);
    // The plain tag is matched with a space or a closing bracket after it, so "<evento versao="
    // counts but a longer name such as "<eventoX" does not.
    if (inicio.contains("<procEventoNFe") || inicio.contains("<evento ") || inicio.contains("<evento>"))
        return TTipoArquivoFiscal::Evento;
    if (inicio.contains("<ProcInutNFe") || inicio.contains("<procInutNFe") || inicio.contains("<inutNFe") ||
        inicio.contains("<retInutNFe"))
        return TTipoArquivoFiscal::Inutilizacao;
    return TTipoArquivoFiscal::NFe;
}

void NaoReconhecido(const QString& texto, const QString& arquivo)
{
    plat::MostrarMensagem(QStringLiteral("Atenção"), texto + arquivo, plat::Icone::Aviso);
}

}  // namespace

void AbrirNotaFiscalSaidaProvisoria(QWidget* dono, const QVariantList& argumentos, const QList<TVerificacao>& verificacoes)
{
    RegistrarEVerificar(QStringLiteral("TfrmControleNotaFiscalSaida"), argumentos, verificacoes);
    // Nothing returns here after a No, so not reaching the file dialog rests on
    // RecusarModuloIndisponivel not coming back.
    if (!plat::PerguntarSimNao(QStringLiteral("NF-e"), QStringLiteral("Imprimir DANFE de um XML?")))
        RecusarModuloIndisponivel();
    const QString arquivo = plat::EscolherArquivoAbrir(QStringLiteral("Imprimir DANFE de um XML"),
                                                       QStringLiteral("NF-e, evento ou inutilização|*.xml"));
    if (arquivo.isEmpty())
        return;
    // Declared before the DANFE, which is given its address, so that it is destroyed after it.
    TVOZaNFe nfe;
    TVOZaNFeDANFeRL danfe;
    // As the outgoing-invoice screen sets its DANFE: no invoice line, margins of 0.7 mm.
    danfe.ExibeCampoFatura = false;
    danfe.MargemSuperior = danfe.MargemInferior = danfe.MargemEsquerda = danfe.MargemDireita = 0.7;
    danfe.MostraPreview = true;
    danfe.SetVOZaNFe(&nfe);

    switch (TipoArquivo(arquivo)) {
    case TTipoArquivoFiscal::Evento: {
        bool lido = false;
        try {
            // A file that parses but holds no event is refused as well, so the printout has at
            // least one to show.
            lido = nfe.EventoNFe().LerXML(arquivo) && nfe.EventoNFe().Evento.Count() > 0;
        } catch (const std::exception&) {
            lido = false;
        }
        if (!lido)
            return NaoReconhecido(QStringLiteral("O arquivo escolhido não é um evento de NF-e: "), arquivo);
        danfe.ImprimirEVENTO();
        return;
    }
    case TTipoArquivoFiscal::Inutilizacao: {
        bool lido = false;
        try {
            lido = nfe.InutNFe().LerXML(arquivo);
        } catch (const std::exception&) {
            lido = false;
        }
        if (!lido)
            return NaoReconhecido(QStringLiteral("O arquivo escolhido não é uma inutilização de NF-e: "), arquivo);
        danfe.ImprimirINUTILIZACAO();
        return;
    }
    case TTipoArquivoFiscal::NFe:
        break;
    }

    bool lido = false;
    try {
        // Loaded before the layout is asked for, so the user chooses a layout only for a file that
        // holds a note.
        lido = nfe.NotasFiscais().LoadFromFile(arquivo) && nfe.NotasFiscais().Count() > 0;
    } catch (const std::exception&) {
        lido = false;
    }
    if (!lido)
        return NaoReconhecido(QStringLiteral("O arquivo escolhido não é uma NF-e: "), arquivo);
    TfrmLayoutDANFE layout(dono);
    if (plat::ExecModal(&layout) != QDialog::Accepted)
        return;
    danfe.SetTipoDANFE(layout.Layout());
    danfe.ImprimirDANFE();
}

}  // namespace programa
