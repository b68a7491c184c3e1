// The situation of a key against the fake authority: authorised, cancelled by an event or in the
// old form, unknown; the answer written into the loaded note (its protocol, its processed XML, the
// NFeDFe file), the update of a cancelled note's XML on and off, the header's state, a key that is
// not loaded, an invalid key, and a processed note that cannot be built.
#include "ServicosTeste.h"
#include "XmlNFeTeste.h"

using namespace testsupport;

namespace {

class Consulta : public ServicosNFe {
protected:
    void SetUp() override
    {
        ServicosNFe::SetUp();
        if (IsSkipped())
            return;
        Configurar(moNFe, QStringLiteral("RS"));
    }
    TNFeConsulta& ws() { return nfe->WebServices().Consulta(); }
    Cenario Com(const NotaFiscal& n, std::function<void(Cenario&)> ajuste = {})
    {
        Cenario c;
        c.digVal = n.NFe().signature.DigestValue;
        if (ajuste)
            ajuste(c);
        return c;
    }
};

}  // namespace

TEST_F(Consulta, AutorizadaAtualizaANota)
{
    nfe->Configuracoes().Arquivos().Salvar = true;
    NotaFiscal& nota = NotaAssinada();
    autoridade.roteirizar(S::Consulta, Com(nota));
    ws().SetNFeChave(nota.NumID());
    ASSERT_TRUE(ws().Executar()) << log.join(QLatin1Char('\n')).toStdString();
    const AutoridadeFalsa::Pedido p = autoridade.pedidos().last();
    EXPECT_EQ(p.acao, W() + QStringLiteral("NFeConsultaProtocolo4/nfeConsultaNF"));
    EXPECT_EQ(ws().cStat, 100);
    EXPECT_EQ(ws().Protocolo, QStringLiteral("1352400000") + nota.NumID().right(5));
    EXPECT_EQ(ws().Msg(), QStringLiteral("Autorizado o uso da NF-e"));
    EXPECT_TRUE(nota.Confirmada());
    EXPECT_EQ(nota.NFe().procNFe.nProt, ws().Protocolo);
    XmlNFe doc(nota.XMLOriginal());
    EXPECT_EQ(doc.texto(QStringLiteral("local-name(/*)")), QStringLiteral("nfeProc"));
    EXPECT_TRUE(QFile::exists(nota.NomeArq()));
    EXPECT_TRUE(ws().RetNFeDFe.isEmpty());
    EXPECT_TRUE(log.value(1).startsWith(QStringLiteral("Versão Layout: 4.00 \r\nIdentificador: ") + nota.NumID()
                                        + QStringLiteral(" \r\nAmbiente: 2 \r\n")))
        << log.value(1).toStdString();
    EXPECT_EQ(status, (QList<TStatusVOZaNFe>{stNFeConsulta, stIdle}));
}

// A cancellation by event: the event's protocol, time and reason; the note keeps its authorisation
// protocol unless the cancelled note's XML is to be updated; the note and its events in NFeDFe.
TEST_F(Consulta, CanceladaPorEvento)
{
    for (const bool atualizar : {false, true}) {
        SCOPED_TRACE(atualizar ? "AtualizarXMLCancelado" : "sem atualizar");
        nfe->NotasFiscais().Clear();
        nfe->Configuracoes().Geral().AtualizarXMLCancelado = atualizar;
        nfe->Configuracoes().Arquivos().Salvar = true;
        NotaFiscal& nota = NotaAssinada(atualizar ? 41 : 40);
        autoridade.roteirizar(S::Consulta, Com(nota, [](Cenario& c) { c.cancelamentoEvento = true; }));
        ws().SetNFeChave(nota.NumID());
        ASSERT_TRUE(ws().Executar());
        EXPECT_EQ(ws().cStat, 101);
        EXPECT_EQ(ws().Protocolo, QStringLiteral("135240000088888"));
        EXPECT_EQ(ws().DhRecbto.time(), QTime(9, 1, 2));
        EXPECT_EQ(ws().Msg(), QStringLiteral("Evento registrado e vinculado a NF-e"));
        EXPECT_EQ(ws().procEventoNFe().Count(), 1);
        const QString autorizacao = QStringLiteral("1352400000") + nota.NumID().right(5);
        if (atualizar) {
            // The note's protocol takes the cancellation and its XML is written again from the model.
            EXPECT_EQ(nota.cStat(), 101);
            EXPECT_TRUE(nota.Cancelada());
            EXPECT_EQ(nota.NFe().procNFe.nProt, QStringLiteral("135240000088888"));
            EXPECT_EQ(XmlNFe(nota.XMLOriginal()).texto(QStringLiteral("//n:protNFe/n:infProt/n:nProt")),
                      QStringLiteral("135240000088888"));
        } else {
            EXPECT_EQ(nota.cStat(), 100);
            EXPECT_EQ(nota.NFe().procNFe.nProt, autorizacao);
            EXPECT_TRUE(nota.XMLOriginal().contains(QLatin1String("<nfeProc")));
        }
        XmlNFe dfe(ws().RetNFeDFe);
        ASSERT_TRUE(dfe.valido()) << ws().RetNFeDFe.toStdString();
        EXPECT_EQ(dfe.texto(QStringLiteral("local-name(/*)")), QStringLiteral("NFeDFe"));
        EXPECT_EQ(dfe.texto(QStringLiteral("/NFeDFe/procNFe/@versao")), QStringLiteral("4.00"));
        // The nfeProc's content and the answer's events, as the authority wrote them.
        EXPECT_EQ(dfe.texto(QStringLiteral("count(/NFeDFe/procNFe/*[local-name()='protNFe'])")), QStringLiteral("1"));
        EXPECT_EQ(dfe.texto(QStringLiteral("/NFeDFe/procEventoNFe/@versao")), QStringLiteral("4.00"));
        EXPECT_EQ(dfe.texto(QStringLiteral("//*[local-name()='retEvento']/*[local-name()='infEvento']/*[local-name()='nProt']")),
                  QStringLiteral("135240000088888"));
        const TNFe& d = nota.NFe();
        const QString pastaNFe = nfe->Configuracoes().Arquivos().GetPathNFe(plat::Agora(), d.Emit.CNPJCPF, d.Emit.IE, d.Ide.modelo);
        QFile f(pastaNFe + QLatin1Char('/') + nota.NumID() + QStringLiteral("-NFeDFe.xml"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        EXPECT_EQ(QString::fromUtf8(f.readAll()), ws().RetNFeDFe);
    }
}

// The old cancellation form: retCancNFe copied whole, its protocol and time.
TEST_F(Consulta, CancelamentoAntigo)
{
    NotaFiscal& nota = NotaAssinada();
    autoridade.roteirizar(S::Consulta, Com(nota, [](Cenario& c) { c.cancelamentoAntigo = true; }));
    ws().SetNFeChave(nota.NumID());
    ASSERT_TRUE(ws().Executar());
    EXPECT_EQ(ws().retCancNFe().cStat, 101);
    EXPECT_EQ(ws().retCancNFe().chNFE, nota.NumID());
    EXPECT_EQ(ws().Protocolo, QStringLiteral("135240000099999"));
    EXPECT_EQ(ws().DhRecbto.time(), QTime(9, 0));
}

// Unknown to the authority: false, the note untouched; a key not loaded: read, nothing saved.
TEST_F(Consulta, DesconhecidaENaoCarregada)
{
    nfe->Configuracoes().Arquivos().Salvar = true;
    NotaFiscal& nota = NotaAssinada();
    const QString assinado = nota.XMLOriginal();
    autoridade.roteirizar(S::Consulta, Com(nota, [](Cenario& c) { c.cStat = 217; }));
    ws().SetNFeChave(nota.NumID());
    EXPECT_FALSE(ws().Executar());
    EXPECT_EQ(ws().Msg(), QStringLiteral("Rejeicao: NF-e nao consta na base de dados da SEFAZ"));
    EXPECT_EQ(nota.XMLOriginal(), assinado);
    EXPECT_EQ(nota.NFe().procNFe.nProt, QString());

    const QString outra = QStringLiteral("43240311222333000181550010000099991000099990");
    QString chave = outra.left(43);
    int digito = 0;
    ASSERT_TRUE(CalcularDigitoChave(chave, digito));
    chave += QString::number(digito);
    ws().SetNFeChave(chave);
    ASSERT_TRUE(ws().Executar());
    EXPECT_EQ(ws().cStat, 100);
    EXPECT_EQ(nota.XMLOriginal(), assinado);
    EXPECT_TRUE(QDir(nfe->Configuracoes().Arquivos().PathSalvar()).entryList(QDir::Files).filter(chave).isEmpty());
}

// The header's state is the key's (at 3.10, where there is a header), not the configured one.
TEST_F(Consulta, CabecalhoComOEstadoDaChave)
{
    Configurar(moNFe, QStringLiteral("SP"), ve310);
    NotaFiscal& nota = *nfe->NotasFiscais().Add();
    Preencher(nota.NFe());
    nota.GerarXML();
    const QString chave = nota.NumID();
    nfe->NotasFiscais().Clear();
    ws().SetNFeChave(chave);
    ASSERT_TRUE(ws().Executar()) << log.join(QLatin1Char('\n')).toStdString();
    const AutoridadeFalsa::Pedido p = autoridade.pedidos().last();
    EXPECT_TRUE(p.envelope.contains(QLatin1String("<cUF>43</cUF><versaoDados>3.10</versaoDados>"))) << p.envelope.toStdString();
    EXPECT_EQ(p.caminho, QStringLiteral("/NFe_RS_H/NfeConsultaProtocolo3.10"));
}

TEST_F(Consulta, ChaveInvalida)
{
    EXPECT_EQ(Mensagem([&] { ws().SetNFeChave(QStringLiteral("4324")); }), QStringLiteral("Chave \"4324\" inválida."));
    EXPECT_TRUE(ws().NFeChave().isEmpty());
    EXPECT_TRUE(autoridade.pedidos().isEmpty());
}

// The authority answered, but the processed note cannot be built (the note has no XML): the
// protocol is copied, the alert logged, nothing raised.
TEST_F(Consulta, NotaProcessadaNaoGerada)
{
    NotaFiscal& assinada = NotaAssinada();
    const QString chave = assinada.NumID();
    const QString digest = assinada.NFe().signature.DigestValue;
    nfe->NotasFiscais().Clear();
    NotaFiscal& nota = *nfe->NotasFiscais().Add();
    nota.NFe().infNFe.ID = QStringLiteral("NFe") + chave;
    nota.NFe().signature.DigestValue = digest;
    autoridade.roteirizar(S::Consulta, Com(nota));
    ws().SetNFeChave(chave);
    bool resultado = false;
    EXPECT_NO_THROW(resultado = ws().Executar());
    EXPECT_TRUE(resultado);
    EXPECT_EQ(nota.cStat(), 100);
    EXPECT_EQ(nota.NFe().procNFe.nProt, QStringLiteral("1352400000") + chave.right(5));
    EXPECT_TRUE(nota.XMLOriginal().isEmpty() || !nota.XMLOriginal().contains(QLatin1String("<nfeProc")));
    EXPECT_FALSE(log.filter(QStringLiteral("ALERTA: nfeProc da nota ") + chave).isEmpty()) << log.join(QLatin1Char('\n')).toStdString();
}
