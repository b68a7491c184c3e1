// The printouts of documents the fake authority processed: a note sent and authorised, its
// cancellation and correction letter registered, and a number voiding, each valid against its
// schema, printed as the user gets them (the PDF's words by pdftotext).
#include "ReciboTeste.h"
#include "ServicosTeste.h"

#include <VOZaNFeDANFeRLClass.h>
#include <vovConsultasNFe.h>
#include <vovEnvEventoNFe.h>
#include <vovEventoNFe.h>

#include <ImpressaoRelatorio.h>
#include <vovAuxiliar.h>

using namespace testsupport;

namespace {

class ImpressosDaAutoridade : public ServicosNFe {
protected:
    TWebServices& ws() { return nfe->WebServices(); }

    // Returns empty text for valid XML and the validator's message otherwise, so comparing the
    // result with QString() makes a failing test print the schema error itself.
    QString Schema(const QString& xml, const QString& arquivo)
    {
        QString msg;
        return nfe->SSL().Validar(xml, PastaSchemas() + QLatin1Char('/') + arquivo, msg) ? QString() : msg;
    }

    // Appends one event to the component's list and hands back its InfEvento. The test later reads
    // the reply from Evento[0], so the list has to be emptied before each call.
    TInfEvento& Evento(TvovTpEvento tipo, const TNFe& nota)
    {
        TInfEvento& ev = nfe->EventoNFe().Evento.Add()->InfEvento;
        ev.tpAmb = taHomologacao;
        ev.CNPJ = nota.Emit.CNPJCPF;
        ev.chNFe = SoDigitos(nota.infNFe.ID);
        ev.dhEvento = QDateTime(QDate(2024, 3, 5), QTime(8, 9, 0));
        ev.tpEvento = tipo;
        ev.nSeqEvento = 1;
        ev.versaoEvento = QStringLiteral("1.00");
        if (tipo == teCancelamento) {
            // The cancellation quotes the protocol number held in the note's processed form, so
            // this branch needs a note that has already been sent and authorised.
            ev.detEvento.nProt = nota.procNFe.nProt;
            ev.detEvento.xJust = QStringLiteral("Venda cancelada a pedido do cliente");
        } else {
            ev.detEvento.xCorrecao = QStringLiteral("Correcao do endereco de entrega");
        }
        return ev;
    }
};

}  // namespace

TEST_F(ImpressosDaAutoridade, NotaEventosEInutilizacao)
{
    // The last step loads the voiding from disk through LerXML, so saving is switched on before
    // anything is sent.
    nfe->Configuracoes().Arquivos().Salvar = true;
    NotaFiscal& nota = NotaAssinada(123);
    ASSERT_TRUE(ws().Envia(QStringLiteral("7"), true));
    // Status 100 is the authority's code for an authorised note. The assertion stops the test
    // here, since the events below depend on that authorisation.
    ASSERT_EQ(nota.cStat(), 100);
    EXPECT_EQ(Schema(nota.XMLOriginal(), QStringLiteral("procNFe_v4.00.xsd")), QString());
    TVOZaNFeDANFeRL danfe;
    danfe.SetVOZaNFe(nfe.get());
    danfe.SetPathPDF(pasta.filePath(QStringLiteral("pdf/")));
    danfe.ImprimirDANFEPDF();
    // The access key is formatted once, as people read it, and then searched for in the note's PDF
    // and in both event PDFs.
    const QString chave = FormatarChaveAcesso(nota.NFe().infNFe.ID);
    EXPECT_TRUE(TextoPdf(danfe.ArquivoPDF()).contains(chave));

    // Each event registered, its processed form valid, printed with the note's fields.
    const struct {
        TvovTpEvento tipo;
        const char* schema;
        const char* titulo;
        const char* texto;
    } eventos[] = {
        {teCancelamento, "procEventoCancNFe_v1.00.xsd", "CANCELAMENTO", "Venda cancelada a pedido do cliente"},
        {teCCe, "procCCeNFe_v1.00.xsd", "CARTA DE CORREÇÃO", "Correcao do endereco de entrega"},
    };
    for (const auto& e : eventos) {
        SCOPED_TRACE(e.schema);
        // Without this the second pass would still find the cancellation at index 0 and check its
        // reply instead of the correction letter's.
        nfe->EventoNFe().Evento.Clear();
        Evento(e.tipo, nota.NFe());
        TNFeEnvEvento& envio = ws().EnvEvento();
        // The lot number is set after Clear, so that clearing the previous pass's request can't
        // take it away.
        envio.Clear();
        envio.idLote = 8;
        ASSERT_TRUE(envio.Executar()) << envio.Msg().toStdString();
        // This reference points into the event list, so it may be used only until the next pass
        // clears that list.
        const TRetInfEvento& r = nfe->EventoNFe().Evento[0].RetInfEvento;
        // Status 135 means the event was registered and linked to its note.
        ASSERT_EQ(r.cStat, 135);
        EXPECT_EQ(Schema(QString::fromUtf8(r.XML), QString::fromLatin1(e.schema)), QString());
        danfe.ImprimirEVENTOPDF();
        // Copied after printing, because ArquivoPDF names the file of the latest printout.
        const QString pdf = danfe.ArquivoPDF();
        EXPECT_TRUE(pdf.endsWith(QStringLiteral("-procEventoNFe.pdf"))) << pdf.toStdString();
        const QString t = TextoPdf(pdf);
        // The titles hold accented capitals such as those in CORREÇÃO, so the literals are decoded
        // as UTF-8 before the search.
        EXPECT_TRUE(t.contains(QString::fromUtf8(e.titulo))) << t.toStdString();
        EXPECT_TRUE(t.contains(QString::fromUtf8(e.texto)));
        EXPECT_TRUE(t.contains(chave));
        EXPECT_TRUE(t.contains(r.nProt));
        // Model 55, series 001 and the number 123 given to NotaAssinada, padded to nine digits and
        // grouped as 000.000.123, then month and year.
        EXPECT_TRUE(t.contains(QStringLiteral("55 001 000.000.123 03/24")));
        if (e.tipo == teCCe) {
            // The conditions the letter was sent with, though the event was built here.
            EXPECT_TRUE(t.contains(QStringLiteral("CONDIÇÕES DE USO A Carta de Correcao e disciplinada")));
        }
    }

    // The voiding, read back from its processed file as the outgoing-invoice button reads it.
    ws().Inutiliza(QStringLiteral("11.222.333/0001-81"), QStringLiteral("Falha no sistema ao emitir as notas"), 2024, 55, 1, 10, 15);
    // The request covered 2024, model 55, series 1 and the numbers 10 to 15. Status 102 confirms
    // the voiding, and the range must come back on paper as "10 a 15".
    TNFeInutilizacao& s = ws().Inutilizacao();
    ASSERT_EQ(s.cStat, 102);
    EXPECT_EQ(Schema(s.XML_ProcInutNFe, QStringLiteral("procInutNFe_v4.00.xsd")), QString());
    ASSERT_TRUE(nfe->InutNFe().LerXML(s.NomeArquivo));
    danfe.ImprimirINUTILIZACAOPDF();
    // The file is named after the voiding's ID without its first two characters.
    EXPECT_TRUE(danfe.ArquivoPDF().endsWith(s.ID.mid(2) + QStringLiteral("-procInutNFe.pdf"))) << danfe.ArquivoPDF().toStdString();
    const QString t = TextoPdf(danfe.ArquivoPDF());
    EXPECT_TRUE(t.contains(QStringLiteral("10 a 15"))) << t.toStdString();
    EXPECT_TRUE(t.contains(s.Protocolo));
}
