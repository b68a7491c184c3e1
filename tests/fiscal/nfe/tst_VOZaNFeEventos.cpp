// The event service against the fake authority: where each kind of event goes, the signed batch
// valid against its schema and each event verified by xmlsec1, the processed event of a registered
// event (schema, signature, file), a rejected event beside it, two correction letters of one note,
// the schema refusals that send nothing, a justification holding "&", and an NFC-e cancellation
// through the Integrador carrying its note.
#include "ServicosTeste.h"
#include "XmlNFeTeste.h"

#include <VOZaDFeSSL.h>
#include <VOZaDFeUtil.h>
#include <VOZaIntegradorFalso.h>
#include <vovEnvEventoNFe.h>

#include <QRegularExpression>

using namespace testsupport;

namespace {

// Both the keys built by ChaveEvento and the CNPJ field of each event take this value, so the
// event's author and the issuer inside the key always agree.
const QString kCNPJ = QStringLiteral("11222333000181");
const QString kJustificativa = QStringLiteral("Venda cancelada a pedido do cliente");

// The result depends only on the three arguments, as everything else in the key is fixed. A test
// can therefore call it again to get the key it expects, and two notes are told apart by numero
// alone, such as 123 and 124.
QString ChaveEvento(int uf = 35, int modelo = 55, int numero = 123)
{
    return GerarChaveAcesso(uf, kCNPJ, 1, modelo, 12345678, 1, numero, QDateTime(QDate(2024, 3, 4), QTime(10, 0)));
}

// There is no SetUp here, so a test that doesn't call Configurar runs with what ServicosNFe sets
// up; the routing cases below count on that being an NF-e in SP. Tests fill the batch with Novo,
// send it with Enviar and then read the results back from the same lote().
class Eventos : public ServicosNFe {
protected:
    TNFeEnvEvento& servico() { return nfe->WebServices().EnvEvento(); }
    TEventoNFe& lote() { return nfe->EventoNFe(); }

    // Adds an event to the batch and returns a reference to it, so a caller can still change a
    // field before sending. Details are filled in for a cancellation and a correction letter only;
    // other types go with whatever detEvento holds by default.
    TInfEvento& Novo(TvovTpEvento tipo, const QString& chave, int seq = 1)
    {
        TInfEvento& ev = lote().Evento.Add()->InfEvento;
        ev.tpAmb = taHomologacao;
        ev.CNPJ = kCNPJ;
        ev.chNFe = chave;
        ev.dhEvento = QDateTime(QDate(2024, 3, 5), QTime(8, 9, 0));
        ev.tpEvento = tipo;
        ev.nSeqEvento = seq;
        ev.versaoEvento = QStringLiteral("1.00");
        if (tipo == teCancelamento) {
            ev.detEvento.nProt = QStringLiteral("135240000012345");
            ev.detEvento.xJust = kJustificativa;
        } else if (tipo == teCCe) {
            // Putting the sequence in the text makes two letters of one note differ. The sentence
            // is also long enough for the schema, which refuses a text as short as "curta" in a
            // later test.
            ev.detEvento.xCorrecao = QStringLiteral("Correcao numero %1 do endereco de entrega").arg(seq);
        }
        return ev;
    }

    // Clears the service but not the batch: events added by Novo beforehand are still there to be
    // sent, and their results can be read afterwards. The batch number is set after Clear so that
    // clearing can't undo it.
    bool Enviar(int idLote = 7)
    {
        servico().Clear();
        servico().idLote = idLote;
        return servico().Executar();
    }

    // Returns an empty string when the XML is valid and the validator's message when it isn't.
    // Comparing the result with QString() thus makes a failing test print the reason.
    QString Schema(const QString& xml, const QString& arquivo)
    {
        QString msg;
        return nfe->SSL().Validar(xml, PastaSchemas() + QLatin1Char('/') + arquivo, msg) ? QString() : msg;
    }

    // Each evento element of the batch received, on its own.
    static QStringList EventosRecebidos(const QString& dados)
    {
        QStringList r;
        // The lazy match ends at the first closing tag, so two events give two pieces instead of
        // one long one, and the dot has to cross line breaks too. Events are cut out as text, not
        // parsed and written again, because a rewrite could alter what was signed.
        const QRegularExpression re(QStringLiteral("<evento\\b.*?</evento>"), QRegularExpression::DotMatchesEverythingOption);
        for (auto it = re.globalMatch(dados); it.hasNext();)
            r << it.next().captured(0);
        return r;
    }
};

}  // namespace

// A cancellation goes to the state's service, a recipient's confirmation to the national one.
TEST_F(Eventos, Roteamento)
{
    // The key is the same in all three rows, from state 35, so the event type alone decides the
    // path.
    const struct {
        TvovTpEvento tipo;
        QString caminho;
    } casos[] = {
        {teCancelamento, QStringLiteral("/NFe_SP_H/RecepcaoEvento")},
        {teCCe, QStringLiteral("/NFe_SP_H/RecepcaoEvento")},
        {teManifDestConfirmacao, QStringLiteral("/NFe_AN_H/RecepcaoEvento")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caminho.toStdString());
        // The batch outlives each pass of the loop. Without this, the second pass would send the
        // cancellation along with the correction letter.
        lote().Evento.Clear();
        Novo(c.tipo, ChaveEvento());
        EXPECT_TRUE(Enviar()) << servico().Msg().toStdString();
        const AutoridadeFalsa::Pedido p = autoridade.pedidos().last();
        EXPECT_EQ(p.servico, S::Evento);
        EXPECT_EQ(p.caminho, c.caminho);
        EXPECT_EQ(p.acao, W() + QStringLiteral("NFeRecepcaoEvento4/nfeRecepcaoEvento"));
        EXPECT_EQ(p.raiz, QStringLiteral("envEvento"));
    }
}

// The EPEC of an NFC-e: its own layout in state 35, the national environment elsewhere.
TEST_F(Eventos, RoteamentoEPEC)
{
    // Both rows use a key of state 35, even the one configured for RS, which shows that the route
    // follows the configured state and not the key.
    const struct {
        QString uf;
        TLayOut layout;
        QString caminho;
    } casos[] = {
        {QStringLiteral("SP"), LayNFCeEPEC, QStringLiteral("/NFCe_SP_H/EventoEPEC")},
        {QStringLiteral("RS"), LayNFeEventoAN, QStringLiteral("/NFCe_AN_H/RecepcaoEvento")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.uf.toStdString());
        Configurar(moNFCe, c.uf);
        lote().Evento.Clear();
        Novo(teEPECNFe, ChaveEvento(35, 65));
        // Novo fills in no details for this type, so the outcome of the send is left open:
        // Mensagem catches what it may raise and the text is dropped. Layout and URL are still
        // readable afterwards, and they are what this test is about.
        Mensagem([&] { Enviar(); });
        EXPECT_EQ(servico().Layout(), c.layout);
        EXPECT_TRUE(servico().URL().endsWith(c.caminho)) << servico().URL().toStdString();
    }
}

// Each batch as received is valid against its type's schema, and every event verifies on its own.
TEST_F(Eventos, LoteAssinadoEValido)
{
    const struct {
        TvovTpEvento tipo;
        QString schema;
    } casos[] = {
        {teCancelamento, QStringLiteral("envEventoCancNFe_v1.00.xsd")},
        {teCCe, QStringLiteral("envCCe_v1.00.xsd")},
        {teManifDestConfirmacao, QStringLiteral("envConfRecebto_v1.00.xsd")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.schema.toStdString());
        lote().Evento.Clear();
        Novo(c.tipo, ChaveEvento(35, 55, 123));
        // Cancellations and correction letters go two to a batch, for notes 123 and 124, while the
        // confirmation goes alone. The count further down is compared with the batch itself, so it
        // holds for both sizes.
        if (c.tipo != teManifDestConfirmacao)
            Novo(c.tipo, ChaveEvento(35, 55, 124));
        EXPECT_TRUE(Enviar(42)) << servico().Msg().toStdString();
        const QString dados = autoridade.pedidos().last().dados;
        EXPECT_EQ(Schema(dados, c.schema), QString());
        const QStringList eventos = EventosRecebidos(dados);
        ASSERT_EQ(eventos.size(), lote().Evento.Count());
        for (const QString& ev : eventos)
            EXPECT_EQ(XmlSecServicos(ev, "infEvento").toStdString(), std::string());
        // Novo never sets the id; it is there only after sending. Comparing by index also checks
        // that events leave in the order in which they were added.
        for (qsizetype i = 0; i < lote().Evento.Count(); ++i)
            EXPECT_TRUE(eventos[i].contains(QStringLiteral("Id=\"") + lote().Evento[i].InfEvento.id + QLatin1Char('"')));
    }
}

// The first event is registered and gets its processed event, the second is refused and keeps the
// authority's code with no XML.
TEST_F(Eventos, SegundoEventoRejeitado)
{
    nfe->Configuracoes().Arquivos().Salvar = true;
    Novo(teCancelamento, ChaveEvento(35, 55, 123));
    Novo(teCancelamento, ChaveEvento(35, 55, 124));
    Cenario c;
    // One code for each event, in batch order: 135 registers the event of note 123 and 573 refuses
    // that of note 124.
    c.cStatProt = {135, 573};
    autoridade.roteirizar(S::Evento, c);
    ASSERT_TRUE(Enviar()) << servico().Msg().toStdString();
    // 128 is the status of the batch as a whole. Each event has its own code, which is why Enviar
    // returns true although one of the two was refused.
    EXPECT_EQ(servico().cStat, 128);

    const TRetInfEvento& primeiro = lote().Evento[0].RetInfEvento;
    EXPECT_EQ(primeiro.cStat, 135);
    EXPECT_EQ(primeiro.nProt, QStringLiteral("135240000100001"));
    ASSERT_FALSE(primeiro.NomeArquivo.isEmpty());
    // The file is named after the event's id without its two-character prefix, so an id starting
    // "ID110111" gives a name starting "110111".
    EXPECT_TRUE(primeiro.NomeArquivo.endsWith(QLatin1Char('/') + lote().Evento[0].InfEvento.id.mid(2)
                                              + QStringLiteral("-procEventoNFe.xml")));
    QFile arquivo(primeiro.NomeArquivo);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QByteArray salvo = arquivo.readAll();
    EXPECT_EQ(salvo, primeiro.XML);
    const QString texto = QString::fromUtf8(salvo);
    EXPECT_EQ(Schema(texto, QStringLiteral("procEventoCancNFe_v1.00.xsd")), QString());
    EXPECT_EQ(XmlSecServicos(texto, "infEvento").toStdString(), std::string());
    XmlNFe doc(texto);
    EXPECT_EQ(doc.texto(QStringLiteral("/n:procEventoNFe/n:retEvento/n:infEvento/n:chNFe")), ChaveEvento(35, 55, 123));

    const TRetInfEvento& segundo = lote().Evento[1].RetInfEvento;
    EXPECT_EQ(segundo.cStat, 573);
    // Saving is switched on in this test, so the empty name and XML come from the refusal and not
    // from the configuration.
    EXPECT_TRUE(segundo.XML.isEmpty());
    EXPECT_TRUE(segundo.NomeArquivo.isEmpty());
}

// Two correction letters of one note, answered in the reverse order: each takes the registration
// of its own sequence, in its result and in its processed file.
TEST_F(Eventos, DuasCartasDaMesmaNota)
{
    nfe->Configuracoes().Arquivos().Salvar = true;
    const QString chave = ChaveEvento();
    Novo(teCCe, chave, 1);
    Novo(teCCe, chave, 2);
    Cenario c;
    // The answer for sequence 2 now comes first. Pairing answers with events by position would
    // swap the two, and pairing by key can't separate them because both letters share one key.
    c.retornoInvertido = true;
    autoridade.roteirizar(S::Evento, c);
    ASSERT_TRUE(Enviar()) << servico().Msg().toStdString();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const TRetInfEvento& r = lote().Evento[i].RetInfEvento;
        // Sequence 1 must hold protocol 135240000100001 and sequence 2 must hold 135240000100002,
        // whatever the order of the answers.
        EXPECT_EQ(r.nProt, QStringLiteral("13524000010000%1").arg(i + 1));
        XmlNFe doc(QString::fromUtf8(r.XML));
        // Both halves of the processed event are checked, the authority's answer here and the
        // signed event next, since a mix-up could join one letter to the other's registration.
        EXPECT_EQ(doc.texto(QStringLiteral("/n:procEventoNFe/n:retEvento/n:infEvento/n:nSeqEvento")), QString::number(i + 1));
        EXPECT_EQ(doc.texto(QStringLiteral("/n:procEventoNFe/n:evento/n:infEvento/n:nSeqEvento")), QString::number(i + 1));
        EXPECT_EQ(Schema(QString::fromUtf8(r.XML), QStringLiteral("procCCeNFe_v1.00.xsd")), QString());
    }
    // Type and key are equal, so only the sequence can keep the second file from overwriting the
    // first.
    EXPECT_NE(lote().Evento[0].RetInfEvento.NomeArquivo, lote().Evento[1].RetInfEvento.NomeArquivo);
}

// Schema refusals are raised before sending.
TEST_F(Eventos, FalhasDeSchemaNaoEnviam)
{
    Novo(teNaoMapeado, ChaveEvento());
    const QString msg = Mensagem([&] { Enviar(); });
    EXPECT_EQ(msg, QStringLiteral("Falha na validação da Mensagem do Evento: Schema do Evento não foi definido"))
        << msg.toStdString();

    // The unmapped event has to go first, or the second send would stop at the same refusal as
    // before and never get to the short text.
    lote().Evento.Clear();
    Novo(teCCe, ChaveEvento()).detEvento.xCorrecao = QStringLiteral("curta");
    // Only the fixed start is compared, as the rest is the detail of what failed.
    EXPECT_TRUE(Mensagem([&] { Enviar(); }).startsWith(QStringLiteral("Falha na validação dos dados do Evento: ")));
    EXPECT_TRUE(autoridade.pedidos().isEmpty());
}

// An escaped "&" stays escaped: the stored XML is well-formed and the same as the saved file.
TEST_F(Eventos, JustificativaComEComercial)
{
    nfe->Configuracoes().Arquivos().Salvar = true;
    // The model holds the plain character and escaping happens when the XML is written. Reading
    // the text back through the parser must give a single "&"; text escaped twice would come back
    // as "&amp;".
    Novo(teCancelamento, ChaveEvento()).detEvento.xJust = QStringLiteral("Cliente desistiu & pediu cancelamento");
    ASSERT_TRUE(Enviar()) << servico().Msg().toStdString();
    const TRetInfEvento& r = lote().Evento[0].RetInfEvento;
    ASSERT_EQ(r.cStat, 135);
    XmlNFe doc(QString::fromUtf8(r.XML));
    ASSERT_TRUE(doc.valido());
    EXPECT_EQ(doc.texto(QStringLiteral("/n:procEventoNFe/n:evento/n:infEvento/n:detEvento/n:xJust")),
              QStringLiteral("Cliente desistiu & pediu cancelamento"));
    QFile arquivo(r.NomeArquivo);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(arquivo.readAll(), r.XML);
    // The service's own return object holds the result as well, and its XML must match the one
    // stored in the batch.
    EXPECT_EQ(servico().EventoRetorno().retEvento[0].RetInfEvento.XML, r.XML);
}

// An NFC-e event through the linked Integrador: a cancellation carries the loaded note's version,
// key, emission time and total as the batch send does; a correction letter only the base ones. The
// authority is never reached.
TEST_F(Eventos, NFCeCancelamentoPeloIntegrador)
{
    Configurar(moNFCe, QStringLiteral("RS"));
    TVOZaIntegradorFalso integrador;
    nfe->Integrador = &integrador;
    NotaFiscal& nota = *nfe->NotasFiscais().Add();
    Preencher(nota.NFe());
    nota.Assinar();
    const QString chave = nota.NumID();
    // What the loaded note should contribute: its layout version, its key, its emission time as
    // digits only (2024-03-05 08:07:09 becomes 20240305080709) and its total.
    const QStringList daNota{QStringLiteral("versaoDados=4.00"), QStringLiteral("NumeroNFCe=") + chave,
                             QStringLiteral("DataHoraNFCeGerado=20240305080709"), QStringLiteral("ValorNFCe=11.00")};
    for (const TvovTpEvento tipo : {teCancelamento, teCCe}) {
        SCOPED_TRACE(tipo == teCancelamento ? "cancelamento" : "carta de correcao");
        lote().Evento.Clear();
        // The fake records across passes, so it is emptied here to let the checks below see this
        // send alone.
        integrador.Metodos.clear();
        integrador.Enviados.clear();
        const TInfEvento& ev = Novo(tipo, chave);
        // The answer repeats the key, type and sequence 1 of the event just added, and batch 7,
        // the default of Enviar. As in a direct answer, 128 is for the batch and 135 for the
        // event.
        const QString resposta =
            QStringLiteral("<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><nfeResultMsg>"
                           "<retEnvEvento versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><idLote>7</idLote>"
                           "<tpAmb>2</tpAmb><verAplic>MFE</verAplic><cOrgao>43</cOrgao><cStat>128</cStat>"
                           "<xMotivo>Lote de Evento Processado</xMotivo><retEvento versao=\"1.00\"><infEvento>"
                           "<tpAmb>2</tpAmb><verAplic>MFE</verAplic><cOrgao>43</cOrgao><cStat>135</cStat>"
                           "<xMotivo>Evento registrado e vinculado a NF-e</xMotivo><chNFe>%1</chNFe><tpEvento>%2</tpEvento>"
                           "<nSeqEvento>1</nSeqEvento><dhRegEvento>2024-03-05T08:10:00-03:00</dhRegEvento>"
                           "<nProt>143240000000002</nProt></infEvento></retEvento></retEnvEvento>"
                           "</nfeResultMsg></soap:Body></soap:Envelope>")
                .arg(chave, TpEventoToStr(ev.tpEvento));
        // Each pass queues one reply for its one send, with the authority's answer in Base64 as
        // the last item.
        integrador.Roteiro << QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("ok"), QString(), QString(),
                                          QString(), QString::fromLatin1(resposta.toUtf8().toBase64())};
        ASSERT_TRUE(Enviar()) << log.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(lote().Evento[0].RetInfEvento.cStat, 135);
        EXPECT_EQ(integrador.Metodos, QStringList{QStringLiteral("NFCE|RecepcaoEvento|1")});
        const QStringList p = integrador.Enviados.value(0);
        EXPECT_TRUE(p.contains(QStringLiteral("cUF=43"))) << p.join(QLatin1Char(' ')).toStdString();
        for (const QString& param : daNota) {
            const QString nome = param.section(QLatin1Char('='), 0, 0) + QLatin1Char('=');
            // Anchoring at the start and keeping the "=" finds a parameter by its exact name, so
            // neither a longer name nor a value containing the same text is counted.
            const QStringList achados = p.filter(QRegularExpression(QLatin1Char('^') + nome));
            // Comparing whole lists also rules out duplicates. For a cancellation, versaoDados
            // appears once, as the note's 4.00 in place of the event's 1.00; for a correction
            // letter it stays 1.00 and the other three parameters are absent.
            if (tipo == teCancelamento)
                EXPECT_EQ(achados, QStringList{param});
            else if (nome == QStringLiteral("versaoDados="))
                EXPECT_EQ(achados, QStringList{QStringLiteral("versaoDados=1.00")});
            else
                EXPECT_TRUE(achados.isEmpty()) << achados.join(QLatin1Char(' ')).toStdString();
        }
    }
    EXPECT_TRUE(autoridade.pedidos().isEmpty());
    // The fake is a local object that dies with this test body, while the component belongs to the
    // fixture and lives longer, so the link is removed first.
    nfe->Integrador = nullptr;
}
