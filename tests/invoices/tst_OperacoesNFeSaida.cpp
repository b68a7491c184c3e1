// The operations on an authorised outgoing NF-e, on the fake authority: the cancellation (its
// justification, the event filed by its registration's month, the stock reversed, a database failure
// finished by a second "Cancelar" without sending), the correction letter, the printing of a note
// cancelled a month after its emission and of one whose XML must be downloaded, the e-mail composer,
// the voiding form and the report; and the note made from a budget.
#include "FixtureNFeSaida.h"
#include "ServidorSMTPTeste.h"

#include <EmailSMTP.h>

#include <frmConsultaorcamento.h>
#include <frmDetalheCliente.h>
#include <frmEnvioEmail.h>
#include <frmInutilizacaoNFCe.h>
#include <frmRelatorioVendas.h>

#include <NFCe.h>
#include <frmMemo.h>

#include <Modal.h>

#include <QDateEdit>
#include <QJsonArray>
#include <QJsonObject>
#include <QDirIterator>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

using namespace testsupport;

// Fixture for the tests that need an authorised note. A test gets one from autorizada(), scripts
// the justification or correction text with justificar(), acts on the list form, then compares the
// database, the archived files and the requests the fake authority received.
class OperacoesNFe : public TesteNFeSaida {
protected:
    void SetUp() override
    {
        // The base fixture goes first. GTEST_SKIP then returns from SetUp and the test body does
        // not run, so the tests here need no schema check of their own.
        TesteNFeSaida::SetUp();
        if (!TemSchemas())
            GTEST_SKIP() << "Schemas oficiais da NF-e 4.00 ausentes (../shared/testdata): operações não exercitadas";
    }
    // A note sent and authorised through the list.
    int autorizada(TfrmControleNotaFiscalSaida& l, int numero)
    {
        // The note is created before the search so that the refreshed list contains its row. The
        // send button acts on the selected row, hence the order create, search, select, send.
        const int id = notaPronta(numero);
        l.btPesquisarClick();
        selecionar(l, id);
        RespondedorTeste r;
        l.btEnviarNFEClick();
        // EXPECT and not ASSERT: the ASSERT macros return without a value, which does not compile
        // in a function returning int. A failed authorisation is therefore reported here, but the
        // calling test goes on.
        EXPECT_EQ(situacao(id), QStringLiteral("11"));
        return id;
    }
    void justificar(const QString& texto)
    {
        // The handler stays registered after this call and serves later clicks until another one
        // is registered, so one justificar() can cover two cancellations. The text is captured by
        // value because the handler outlives the parameter.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmMemo"), [texto, this](QDialog* d) {
            auto* m = static_cast<TfrmMemo*>(d);
            // The title is recorded before the text is confirmed, so janelas shows that the memo
            // was opened even when the form then refuses the text.
            janelas << m->windowTitle();
            m->Memo1->setPlainText(texto);
            m->btConfirmaClick();
            return m->result();
        });
    }
    QString chave(int id) { return valor(QStringLiteral("select chave_autorizacao from nota_saida where id_nota_saida = %1").arg(id)); }
    QStringList arquivos(const QString& pasta)
    {
        // Paths are relative to the folder, so the month subfolder is part of what the tests
        // compare. The directory iterator promises no order; the sort makes the list comparable
        // with a literal one.
        QStringList a;
        QDirIterator it(pasta, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            a << QDir(pasta).relativeFilePath(it.next());
        a.sort();
        return a;
    }
    // The event printout comes with the landscape and event forms of the printouts; until then its
    // failure is reported after the event is recorded, and nothing else may be said.
    static void soImpressaoDoEvento(const RespondedorTeste& r)
    {
        // An empty list of messages passes too, so the callers keep working whether the event
        // printout fails or succeeds.
        for (const QString& t : r.textos())
            EXPECT_TRUE(t.startsWith(QStringLiteral("Erro ao imprimir! Detalhes do erro:\r\nImprimirEVENTO"))) << t.toStdString();
    }
    // Titles of the memo windows opened, in order. They add up over a test, so clear the list
    // before checking that a later click opened none.
    QStringList janelas;
};

// Three attempts on one note: a justification that is too short, a rejection by the authority and
// a success. The first two must leave the note authorised; a fourth click must find it already
// cancelled.
TEST_F(OperacoesNFe, CancelamentoJustificativaEventoArquivadoEstoqueEstornado)
{
    auto l = lista();
    const int id = autorizada(*l, 150);
    const QString k = chave(id);
    {
        // The text has 14 characters between the spaces and 18 with them. It must be refused,
        // which shows that the length is taken after trimming.
        justificar(QStringLiteral("  12345678901234  "));
        RespondedorTeste r;
        r.esperar();
        l->btCancelarNFClick();
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("É necessário uma justificativa com  mais 15 caracteres!")});
        EXPECT_EQ(janelas, QStringList{QStringLiteral("Justificativa para cancelamento de Nota de Saída")});
    }
    // The short text is refused before anything is transmitted.
    EXPECT_TRUE(autoridade.pedidos(S::Evento).isEmpty());
    // Not registered: nothing written.
    autoridade.roteirizar(S::Evento, [] {
        // The scripted reply serves one request: the first click below gets rejection 573, and the
        // second, with the same justification, is accepted.
        Cenario c;
        c.cStatProt = {573};
        c.xMotivo = QStringLiteral("Duplicidade de evento");
        return c;
    }());
    // Exactly 15 characters once trimmed, the shortest text accepted.
    justificar(QStringLiteral(" 123456789012345 "));
    {
        RespondedorTeste r;
        r.esperar();
        l->btCancelarNFClick();
        // ASSERT, because first() on an empty list is invalid.
        ASSERT_EQ(r.textos().size(), 1);
        EXPECT_TRUE(r.textos().first().startsWith(
            QStringLiteral("Erro ao cancelar NFe! Detalhes do erro:\r\nCódigo do erro: 573\r\n")))
            << r.textos().first().toStdString();
    }
    // Still authorised: a rejected event must not change the note.
    EXPECT_EQ(situacao(id), QStringLiteral("11"));
    {
        RespondedorTeste r;
        r.esperar();
        l->btCancelarNFClick();
        soImpressaoDoEvento(r);
    }
    EXPECT_EQ(situacao(id), QStringLiteral("2"));
    // The event identifier is the event type 110111, the key of the note and a two-digit sequence.
    // It is both the value stored in the note and the start of the archived file's name.
    const QString id_evento = QStringLiteral("110111") + k + QStringLiteral("01");
    // The date is compared inside the database, against its own current date. A null in either
    // column would make the whole concatenation null, so this also proves that both were filled.
    EXPECT_EQ(valor(QStringLiteral("select chave_cancelamento || ' ' || (data_cancelamento = current_date)::text from "
                                   "nota_saida where id_nota_saida = %1")
                        .arg(id)),
              id_evento + QStringLiteral(" true"));
    // Filed under the month of its registration (the fake authority registers on 05/03/2024), the
    // source gone.
    const QString mes = QStringLiteral("202403");
    // Comparing the whole list, not just looking for the file, also shows that the rejected
    // attempt left nothing in the archive.
    EXPECT_EQ(arquivos(l->path_cancelamento), QStringList{mes + QLatin1Char('/') + id_evento + QStringLiteral("-procEventoNFe.xml")});
    EXPECT_TRUE(arquivos(notasaida::PastaEvento()).filter(id_evento).isEmpty());
    // The S movement dates from the authorisation and the E movement from the cancellation. The
    // original exit is kept and balanced by an entry of the same quantity, not deleted.
    EXPECT_EQ(estoque(), QStringLiteral("S 1.000 Nota: %1; E 1.000 Nota: %1").arg(id));
    {
        // A fresh responder for each click keeps its messages apart from those of the click
        // before.
        RespondedorTeste r;
        r.esperar();
        l->btCancelarNFClick();
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Esta nota já foi cancelada!")});
    }
}

// The authority registers the event but the database refuses the update. The two sides now
// disagree, and the next click must complete the local part from the event already registered.
TEST_F(OperacoesNFe, FalhaDoBancoAposORegistroTerminadaSemNovoEnvio)
{
    auto l = lista();
    const int id = autorizada(*l, 160);
    // The trigger raises an error only when the situation becomes 2, so everything up to the
    // cancellation update works and the failure falls after the authority's answer.
    banco->executar(QStringLiteral(
        "create function falha_cancelamento() returns trigger language plpgsql as $$ begin "
        "if new.id_situacao = 2 then raise exception 'disco cheio'; end if; return new; end $$;"
        "create trigger tg_falha before update on nota_saida for each row execute function falha_cancelamento()"));
    justificar(QStringLiteral("Cliente desistiu da compra"));
    // Worked out before the click, so the same identifier can be looked for in the error message
    // and, after the second click, in the database.
    const QString id_evento = QStringLiteral("110111") + chave(id) + QStringLiteral("01");
    {
        RespondedorTeste r;
        r.esperar();
        l->btCancelarNFClick();
        ASSERT_EQ(r.textos().size(), 1);
        EXPECT_TRUE(r.textos().first().startsWith(QStringLiteral("Erro ao cancelar NFe! Detalhes do erro:\r\n")));
        // The message must name the registered event as well as the database error, since at this
        // point the note itself does not show the cancellation.
        EXPECT_TRUE(r.textos().first().contains(id_evento));
        EXPECT_TRUE(r.textos().first().contains(QStringLiteral("disco cheio")));
    }
    EXPECT_EQ(situacao(id), QStringLiteral("11"));
    // No E movement: the stock reversal must not survive when the update of the note fails.
    EXPECT_EQ(estoque(), QStringLiteral("S 1.000 Nota: %1").arg(id));
    // Counted after the failed attempt, so an equal count after the second click means that
    // nothing more was transmitted.
    const qsizetype enviados = autoridade.pedidos(S::Evento).size();
    // With the trigger gone the same update can succeed. The function stays behind but nothing
    // calls it.
    banco->executar(QStringLiteral("drop trigger tg_falha on nota_saida"));
    // Drops the title recorded by the first click. The memo handler is still registered, so a memo
    // opened by the second click would show up here.
    janelas.clear();
    {
        RespondedorTeste r;
        l->btCancelarNFClick();
        // Stricter than soImpressaoDoEvento(): when finishing a pending cancellation, not even a
        // failed printout may be reported.
        EXPECT_TRUE(r.textos().isEmpty()) << r.textos().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_TRUE(janelas.isEmpty());  // no justification asked
    EXPECT_EQ(autoridade.pedidos(S::Evento).size(), enviados);
    EXPECT_EQ(situacao(id), QStringLiteral("2"));
    // The stored identifier is that of the first event, not of a new one.
    EXPECT_EQ(valor(QStringLiteral("select chave_cancelamento from nota_saida where id_nota_saida = %1").arg(id)), id_evento);
    EXPECT_EQ(estoque(), QStringLiteral("S 1.000 Nota: %1; E 1.000 Nota: %1").arg(id));
}

// A note can take several correction letters. Each raises the sequence and replaces the stored
// text, while the archive keeps one file per letter.
TEST_F(OperacoesNFe, CartaDeCorrecaoSequenciaETexto)
{
    auto l = lista();
    const int id = autorizada(*l, 170);
    // Twelve characters, below the minimum of 15 that the cancellation also uses.
    justificar(QStringLiteral("curta demais"));
    {
        RespondedorTeste r;
        r.esperar();
        l->Cartadecorreo1Click();
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("É necessário uma correção com  mais 15 caracteres!")});
        EXPECT_EQ(janelas, QStringList{QStringLiteral("Correção a ser considerada")});
    }
    // The texts differ by pass, ending in 100 and then 200, so the database check cannot pass on a
    // value left by the earlier letter.
    for (int sequencia : {1, 2}) {
        justificar(QStringLiteral("Endereço de entrega: Rua B, %1").arg(sequencia * 100));
        RespondedorTeste r;
        r.esperar();
        l->Cartadecorreo1Click();
        soImpressaoDoEvento(r);
        EXPECT_EQ(valor(QStringLiteral("select carta_correcao_sequencial || ' ' || carta_correcao from nota_saida where "
                                       "id_nota_saida = %1")
                            .arg(id)),
                  QStringLiteral("%1 Endereço de entrega: Rua B, %2").arg(sequencia).arg(sequencia * 100));
    }
    const QList<AutoridadeFalsa::Pedido> eventos = autoridade.pedidos(S::Evento);
    // Two, not three: the short text was refused without sending an event.
    ASSERT_EQ(eventos.size(), 2);
    EXPECT_TRUE(eventos.last().dados.contains(QStringLiteral("<nSeqEvento>2</nSeqEvento>")));
    EXPECT_TRUE(eventos.last().dados.contains(QStringLiteral("<tpEvento>110110</tpEvento>")));
    const QString mes = QStringLiteral("202403");
    // The sequence ends the identifier, 01 and 02, so the second letter does not overwrite the
    // first. The sort in arquivos() puts them in this order.
    EXPECT_EQ(arquivos(l->path_correcao),
              (QStringList{mes + QStringLiteral("/110110") + chave(id) + QStringLiteral("01-procEventoNFe.xml"),
                           mes + QStringLiteral("/110110") + chave(id) + QStringLiteral("02-procEventoNFe.xml")}));
    // Unlike a cancellation, a correction leaves the note authorised.
    EXPECT_EQ(situacao(id), QStringLiteral("11"));
}

// Cancelled a month after its emission: the event is found under the cancellation's month.
TEST_F(OperacoesNFe, ImprimirCanceladaUmMesDepoisEBaixarOXmlQueFalta)
{
    auto l = lista();
    const int id = autorizada(*l, 180);
    const QString k = chave(id);
    // The path is built from a date and the key. The note was authorised today, so the current
    // date leads to its file.
    const QString xml = TfrmControleNotaFiscalSaida::ArquivoXML(QDate::currentDate(), k);
    QFile f(xml);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The content is kept before the file is removed: further down, the fake authority hands it
    // back as the downloaded document.
    const QString conteudo = QString::fromUtf8(f.readAll());
    f.close();

    // The XML missing: No prints nothing; Yes downloads it and prints the DANFE.
    ASSERT_TRUE(QFile::remove(xml));
    // Forgets what was printed so far, so the checks below count only the documents of the print
    // clicks.
    impressoes.documentos.clear();
    {
        RespondedorTeste r;
        r.responderProxima(false);
        l->btImprimirClick();
        EXPECT_TRUE(r.textos().first().startsWith(QStringLiteral("O arquivo XML desta nota não foi encontrado")));
    }
    EXPECT_TRUE(impressoes.documentos.isEmpty());
    {
        RespondedorTeste r;
        // The answer is Yes but no document has been scripted yet, so the download fails. The
        // question comes first in the list and the failure last, hence last().
        r.responderProxima(true);
        r.esperar();
        l->btImprimirClick();
        EXPECT_EQ(r.textos().last(), QStringLiteral("Não foi possível baixar o XML desta nota da SEFAZ."));
    }
    EXPECT_TRUE(impressoes.documentos.isEmpty());
    // From here the distribution service returns the saved XML, so the same click can succeed.
    autoridade.roteirizar(S::Distribuicao, [&] {
        Cenario c;
        c.documentos = {{QStringLiteral("000000000000001"), QStringLiteral("procNFe_v4.00.xsd"), conteudo}};
        return c;
    }());
    {
        RespondedorTeste r;
        r.responderProxima(true);
        l->btImprimirClick();
        // One message, the question itself: a successful download announces nothing.
        EXPECT_EQ(r.textos().size(), 1) << r.textos().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(impressoes.documentos.size(), 1);
    // The download puts the file back at the path the list looks in, not in a temporary place.
    EXPECT_TRUE(QFile::exists(xml));
    EXPECT_TRUE(autoridade.pedidos(S::Distribuicao).last().dados.contains(k));

    justificar(QStringLiteral("Cliente desistiu da compra"));
    {
        RespondedorTeste r;
        r.esperar();
        l->btCancelarNFClick();
    }
    // ASSERT, since the rest of the test prints a cancelled note and would mean nothing otherwise.
    ASSERT_EQ(situacao(id), QStringLiteral("2"));
    // Issued in February, cancelled (and its event registered) in March.
    banco->executar(QStringLiteral("update nota_saida set data_emissao = date '2024-02-20', data_cancelamento = date "
                                   "'2024-03-05' where id_nota_saida = %1")
                        .arg(id));
    // The event was archived under 202403. A lookup by the month of issue would go to 202402 and
    // find nothing, so a message about a missing file would fail the next check.
    impressoes.documentos.clear();
    {
        RespondedorTeste r;
        r.esperar();
        l->btImprimirClick();
        soImpressaoDoEvento(r);
        // Both outcomes are allowed: either the event printout failed with its known message, or
        // there was no message and exactly one document was printed.
        if (r.textos().isEmpty()) {
            EXPECT_EQ(impressoes.documentos.size(), 1);
        }
    }
    // Without the filed event: its message.
    l->edDataInicial->setDate(QDate(2024, 1, 1));
    // The note is now dated February 2024, so the period starts in January for the search to find
    // it again.
    l->btPesquisarClick();
    selecionar(*l, id);
    // arquivos() returns a finished list, so removing files does not disturb the loop. Its paths
    // are relative and must be joined to the folder again.
    for (const QString& a : arquivos(l->path_cancelamento))
        QFile::remove(QDir(l->path_cancelamento).filePath(a));
    {
        RespondedorTeste r;
        r.esperar();
        l->btImprimirClick();
        // Only the start is compared, because the message goes on with the path.
        EXPECT_TRUE(r.textos().first().startsWith(QStringLiteral("Não foi possível carregar o xml de cancelamento no caminho ")))
            << r.textos().first().toStdString();
    }
}

TEST_F(OperacoesNFe, EmailComDanfeEXmlEOPdfApagado)
{
    auto l = lista();
    const int id = autorizada(*l, 190);
    const QString k = chave(id);
    // This name becomes the first line of the message body checked below.
    Projeto.sEmp = QStringLiteral("EMPRESA UM");
    // The composer sends to the loopback mail server.
    Certificados certificados;
    ASSERT_TRUE(certificados.ok());
    ServidorSMTP servidor(certificados, ServidorSMTP::Opcoes());
    ASSERT_GT(servidor.porta(), 0);
    Projeto.MailHost = QStringLiteral("127.0.0.1");
    Projeto.MailPort = servidor.porta();
    Projeto.MailUsername = kUsuario;
    Projeto.MailPassword = kSenha;
    // The server's certificate comes from a test authority, so the client needs that authority's
    // certificate to accept the connection. It is copied into the program folder, and the setting
    // then holds the path relative to it.
    ASSERT_TRUE(QFile::copy(certificados.ca(), plat::CaminhoPrograma(QStringLiteral("CONF/ca-email.pem"))));
    GravarConfigTexto(QString::fromLatin1(kChaveCertificadoCAEmail), QStringLiteral("CONF/ca-email.pem"), config);
    const QString pdf = plat::CaminhoPrograma(QStringLiteral("tmp/")) + k + QStringLiteral("-nfe.pdf");
    // The first pass closes the composer without sending and the second sends. The temporary PDF
    // must be gone after both.
    for (bool enviar : {false, true}) {
        QStringList anexos;
        QString assunto, corpo, para;
        bool pdfExistia = false;
        // Registered again in each pass because it captures the variables of that pass by
        // reference.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmEnvioEmail"), [&](QDialog* d) {
            auto* e = static_cast<TfrmEnvioEmail*>(d);
            for (const TfrmEnvioEmail::TAnexo& a : e->cdsAnexos())
                anexos << a.caminho;
            assunto = e->edAssunto->text();
            corpo = e->meMensagem->toPlainText();
            para = e->edDestinatario->text();
            // Checked while the composer is open; once the click returns, the PDF has already been
            // deleted.
            pdfExistia = QFile::exists(pdf);
            // The cast makes both returns int, the type of result(); a lambda without a declared
            // return type needs them to be the same.
            if (!enviar)
                return int(QDialog::Rejected);
            e->btnEnviarClick();
            return e->result();
        });
        RespondedorTeste r;
        if (enviar)
            r.esperar();
        l->Enviarporemail1Click();
        if (enviar) {
            EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Mensagem enviada com sucesso!")});
        } else {
            EXPECT_TRUE(r.textos().isEmpty()) << r.textos().join(QLatin1Char('|')).toStdString();
        }
        EXPECT_EQ(assunto, QStringLiteral("Envio de Nota fiscal Eletrônica"));
        EXPECT_EQ(para, QStringLiteral("beto@example.com"));
        // Line ends are normalised first, so the text matches whichever kind the editor returns.
        EXPECT_EQ(corpo.replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                  QStringLiteral("EMPRESA UM\n\nSegue anexo o arquivo Danfe da nota fiscal  190\n\nMensagem automática, não "
                                 "responda a este email"));
        // ASSERT protects the two at() calls below. The order matters as well: the DANFE first,
        // then the XML.
        ASSERT_EQ(anexos.size(), 2);
        EXPECT_TRUE(anexos.at(0).endsWith(k + QStringLiteral("-nfe.pdf")));
        EXPECT_EQ(anexos.at(1), TfrmControleNotaFiscalSaida::ArquivoXML(QDate::currentDate(), k));
        EXPECT_TRUE(pdfExistia);
        EXPECT_FALSE(QFile::exists(pdf)) << enviar;
    }
    const auto mensagens = servidor.eventos(QStringLiteral("mensagem"));
    // One message for two passes: the composer closed without sending must not reach the server.
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0].value(QStringLiteral("assunto")).toString(), QStringLiteral("Envio de Nota fiscal Eletrônica"));
    QStringList arquivosRecebidos;
    // Parts without a file name, such as the body text, are passed over; the attachments remain,
    // in the order received.
    for (const QJsonValue& p : mensagens[0].value(QStringLiteral("partes")).toArray())
        if (!p.toObject().value(QStringLiteral("arquivo")).toString().isEmpty())
            arquivosRecebidos << p.toObject().value(QStringLiteral("arquivo")).toString();
    EXPECT_EQ(arquivosRecebidos, (QStringList{k + QStringLiteral("-nfe.pdf"), k + QStringLiteral("-nfe.xml")}));
    // Only authorised notes.
    const int digitada = notaPronta(191);
    // This note was created after the last search and never sent, so the list is read again to
    // find it.
    l->btPesquisarClick();
    selecionar(*l, digitada);
    RespondedorTeste r;
    r.esperar();
    l->Enviarporemail1Click();
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Essa nota não foi autorizada, não será possível o envio!")});
}

// Derives straight from the base fixture, without the schema check, so these tests run even where
// the official schemas are absent.
class FormulariosLigados : public TesteNFeSaida {};

// Both forms are closed as soon as they open; what matters is how the list prepares them, not what
// they do.
TEST_F(FormulariosLigados, InutilizacaoComNFEERelatorio15)
{
    QString modelo, serie;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmInutilizacaoNFCe"), [&](QDialog* d) {
        auto* f = static_cast<TfrmInutilizacaoNFCe*>(d);
        modelo = f->edModelo->text();
        serie = f->edSerie->text();
        return int(QDialog::Rejected);
    });
    RespondedorTeste r;
    auto l = lista();
    l->Inutilizao1Click();
    // The voiding form is named after the NFC-e, which is model 65. Opened from this list it must
    // start with 55, the NF-e, and with the series of these notes.
    EXPECT_EQ(modelo, QStringLiteral("55"));
    EXPECT_EQ(serie, QStringLiteral("2"));
    // Starts at -1 so that the check also fails if the form never opens.
    int relatorio = -1;
    QWidget* dono = nullptr;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmRelatorioVendas"), [&](QDialog* d) {
        auto* f = static_cast<TfrmRelatorioVendas*>(d);
        dono = f->parentWidget();
        relatorio = f->cbRelatorio->currentIndex();
        return int(QDialog::Rejected);
    });
    l->btRelatorioClick();
    EXPECT_EQ(relatorio, 15);
    EXPECT_EQ(dono, l.get());
}

// "Inutilização" voids numbers of the NF-e on the fake authority through the voiding form.
TEST_F(OperacoesNFe, InutilizacaoDaNFeNaAutoridade)
{
    // The voiding form works with a TNFCe the test does not hold, so this hook points it to the
    // fake authority: its CA, its services and the schemas.
    DefinirAjusteNFCe([this](TNFCe& n) {
        n.Configuracoes().WebServices().SetArquivoCA(ca);
        n.Configuracoes().WebServices().SetParams(servicos);
        n.Configuracoes().Arquivos().SetPathSchemas(PastaSchemas() + QLatin1Char('/'));
        n.CarregarParams(false);
    });
    QStringList avisos;
    QString modelo;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmInutilizacaoNFCe"), [&](QDialog* d) {
        auto* f = static_cast<TfrmInutilizacaoNFCe*>(d);
        modelo = f->edModelo->text();
        f->edNroInicial->setText(QStringLiteral("300"));
        f->edNroFinal->setText(QStringLiteral("302"));
        f->edJustificativa->setText(QStringLiteral("Numeracao pulada na emissao"));
        // The messages appear while the form is still open, so the responder lives inside the
        // handler and its texts are copied out before it is destroyed.
        RespondedorTeste r;
        r.esperar();
        f->btnConfirmarClick();
        avisos = r.textos();
        return f->result();
    });
    auto l = lista();
    l->Inutilizao1Click();
    // The hook captures this and must not outlive the test. It is cleared before the checks
    // because a failed ASSERT would leave the function early.
    DefinirAjusteNFCe({});
    EXPECT_EQ(modelo, QStringLiteral("55"));
    EXPECT_EQ(avisos, QStringList{QStringLiteral("Inutilização efetuada com sucesso!")});
    const QList<AutoridadeFalsa::Pedido> pedidos = autoridade.pedidos(S::Inutilizacao);
    // The three numbers 300 to 302 go as one range in a single request.
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_TRUE(pedidos[0].dados.contains(QStringLiteral("<mod>55</mod>")));
    EXPECT_TRUE(pedidos[0].dados.contains(QStringLiteral("<serie>2</serie>")));
    EXPECT_TRUE(pedidos[0].dados.contains(QStringLiteral("<nNFIni>300</nNFIni>")));
}

// "Editar cliente" opens the row's customer in editing; the list is read again afterwards.
TEST_F(FormulariosLigados, EditarClienteAbreOClienteDaNotaEmEdicao)
{
    // Gives user 1 access to the customers, which opening the customer form depends on.
    banco->executar(QStringLiteral("update usuarios set b_acesso_clientes = true where usu_001 = 1"));
    const int id = notaPronta(200);
    QList<int> abertos;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmDetalheCliente"), [&](QDialog* d) {
        auto* f = static_cast<TfrmDetalheCliente*>(d);
        abertos << f->cli_001();
        EXPECT_EQ(f->Estado(), TfrmModeloCadastroSimples::TEstado::Editando);
        f->edNome->setText(QStringLiteral("BETO SILVA"));
        f->btSalvarClick();
        // Accepted is returned whatever the save did, so the proof that it worked is the new name
        // read back from the list.
        return int(QDialog::Accepted);
    });
    RespondedorTeste r;
    auto l = lista(id);
    l->Editarcliente1Click();
    // Comparing the whole list also shows that the form opened just once, for customer 6.
    EXPECT_EQ(abertos, QList<int>{6});
    EXPECT_EQ(l->ValorCampo(QStringLiteral("nome_cliente")).toString(), QStringLiteral("BETO SILVA"));
}

// ---- The note made from a budget ------------------------------------------------------------------

class ImportacaoOrcamento : public TesteNFeSaida {
protected:
    // Creates a budget for customer 6 together with its items, in one call. The item statements
    // are appended after the arg() calls, so a percent sign in them is not taken for a
    // placeholder.
    void orcamento(int id, const char* total, const QString& linhas)
    {
        banco->executar(QStringLiteral("insert into orcamento (id_orcamento, id_empresa, id_cliente, id_usuario, id_situacao, "
                                       "valor_total, tipo_fechamento) values (%1, 1, 6, 1, 11, %2, 'N');")
                            .arg(id)
                            .arg(QString::fromLatin1(total))
                        + linhas);
    }
    // The picker answered with the budget given (0: cancelled).
    void escolher(int id)
    {
        // Replaces the user's choice in the picker by filling in its return fields directly. The
        // handler stays registered, so a second import without another escolher() picks the same
        // budget.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmConsultaorcamento"), [id](QDialog* d) {
            d->setProperty("aberto", true);
            if (id == 0)
                return int(QDialog::Rejected);
            auto* f = static_cast<TfrmConsultaorcamento*>(d);
            f->Tag = 1;
            f->id_orcamentoretorno = id;
            return int(QDialog::Accepted);
        });
    }
    QString cabecalho()
    {
        // Puts each note on one line of text. A null column makes its line null and string_agg
        // skips it, so a missing value shows up as a missing note. There is no ordering: use it
        // with one note at a time.
        return valor(QStringLiteral("select string_agg(numero || ' s' || serie || ' ' || cfop || ' u' || id_usuario || ' o' || "
                                    "id_orcamento || ' st' || id_situacao || ' ' || valor_total, '; ') from nota_saida"));
    }
    QString linhas()
    {
        // The same idea for the items, ordered by item number: CFOP, tax codes and rates, quantity
        // x unit price, then d for discount, a for expenses and the total.
        return valor(QStringLiteral("select string_agg(item || ' ' || id_material || ' ' || cfop || ' ' || cst || '/' || csosn || "
                                    "' ' || cst_pis || '/' || cst_cofins || ' ' || pis_aliq || '/' || cofins_aliq || ' ' || "
                                    "quantidade || 'x' || valor_unitario || ' d' || valor_desconto || ' a' || valor_despesas "
                                    "|| ' =' || valor_total || ' icms ' || icms_aliq, '; ' order by item) from nota_saida_item"));
    }
};

TEST_F(ImportacaoOrcamento, LinhasComPresetsECorrecaoComoDescontoOuDespesas)
{
    // With no consumer CFOP on the material, the 5102 expected below has to come from elsewhere
    // than that field.
    banco->executar(QStringLiteral("update materiais set cfop_consumidor = null where mat_001 = 1"));
    // The note comes to 10.00: the budget of 9.00 makes it a discount, one of 11.00 expenses.
    orcamento(9, "9.00", QStringLiteral("insert into orcamento_item (id_orcamento, item, id_empresa, id_material, quantidade, "
                                        "valor_unitario, valor_total) values (9, 1, 1, 1, 2, 5, 10)"));
    orcamento(10, "11.00", QStringLiteral("insert into orcamento_item (id_orcamento, item, id_empresa, id_material, quantidade, "
                                          "valor_unitario, valor_total, valor_desconto) values (10, 1, 1, 1, 2, 5, 10, 0)"));
    RespondedorTeste r;
    TfrmControleNotaFiscalSaida l(nullptr, 1);
    escolher(9);
    l.ImportarOramento1Click();
    EXPECT_TRUE(r.textos().isEmpty()) << r.textos().join(QLatin1Char('|')).toStdString();
    // Reads as number 42, series 2, CFOP 5102, user 1, budget 9, situation 0 and total 9.00.
    EXPECT_EQ(cabecalho(), QStringLiteral("42 s2 5102 u1 o9 st0 9.00"));
    // 2 x 5.00 = 10.00, and the budget says 9.00, so the difference of 1.00 goes to the item as a
    // discount.
    EXPECT_EQ(linhas(), QStringLiteral("1 1 5102 0/101 1/1 1.65/7.60 2.000x5.00 d1.00 a0.00 =9.00 icms 0.00"));
    // The company's counter holds the last number given out.
    EXPECT_EQ(valor(QStringLiteral("select numero_nfe from empresas where emp_001 = 1")), QStringLiteral("42"));
    // Empties both tables so that the two text summaries describe the second import alone.
    banco->executar(QStringLiteral("delete from nota_saida_item; delete from nota_saida"));
    escolher(10);
    l.ImportarOramento1Click();
    // Number 43 although note 42 was deleted: numbering follows the company's counter, not the
    // notes that exist.
    EXPECT_EQ(cabecalho(), QStringLiteral("43 s2 5102 u1 o10 st0 11.00"));
    // Here 10.00 falls short of the 11.00 in the budget, so the 1.00 missing becomes expenses and
    // the discount stays at zero.
    EXPECT_EQ(linhas(), QStringLiteral("1 1 5102 0/101 1/1 1.65/7.60 2.000x5.00 d0.00 a1.00 =11.00 icms 0.00"));
}

// One form goes through four imports: a good one, a repeated one, one the item editor refuses and
// one cancelled in the picker. Only the first may write.
TEST_F(ImportacaoOrcamento, OrcamentoJaImportadoERecusaDoEditorNaoDeixamNada)
{
    // The total equals 2 x 5, so no correction is involved and the import goes through without
    // messages.
    orcamento(9, "10.00", QStringLiteral("insert into orcamento_item (id_orcamento, item, id_empresa, id_material, quantidade, "
                                         "valor_unitario, valor_total) values (9, 1, 1, 1, 2, 5, 10)"));
    // Discount and addition on one line: the hidden item editor refuses it.
    orcamento(11, "10.00", QStringLiteral("insert into orcamento_item (id_orcamento, item, id_empresa, id_material, quantidade, "
                                          "valor_unitario, valor_total, valor_desconto, valor_acrescimo) values "
                                          "(11, 1, 1, 1, 2, 5, 10, 1, 1)"));
    TfrmControleNotaFiscalSaida l(nullptr, 1);
    escolher(9);
    {
        RespondedorTeste r;
        l.ImportarOramento1Click();
        EXPECT_TRUE(r.textos().isEmpty()) << r.textos().join(QLatin1Char('|')).toStdString();
    }
    {
        // Same picker answer as before, so budget 9 is chosen again and refused with the number of
        // the note it already has.
        RespondedorTeste r;
        r.esperar();
        l.ImportarOramento1Click();
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Já foi gerada a nota 42 para o orçamento selecionado!")});
    }
    EXPECT_EQ(valor(QStringLiteral("select count(*) from nota_saida")), QStringLiteral("1"));
    escolher(11);
    {
        RespondedorTeste r;
        r.esperar();
        l.ImportarOramento1Click();
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não é possível informar desconto e acréscimo simultâneamente no item!")});
    }
    // Still one note and one item, both from budget 9: the refusal of an item must also undo the
    // header of its note.
    EXPECT_EQ(valor(QStringLiteral("select count(*) || ' ' || (select count(*) from nota_saida_item) from nota_saida")),
              QStringLiteral("1 1"));
    // The refused import must not use up a number, or the sequence would have a gap to void.
    EXPECT_EQ(valor(QStringLiteral("select numero_nfe from empresas where emp_001 = 1")), QStringLiteral("42"));
    // The picker cancelled: nothing.
    escolher(0);
    {
        RespondedorTeste r;
        l.ImportarOramento1Click();
        EXPECT_TRUE(r.textos().isEmpty());
    }
}

}  // namespace
