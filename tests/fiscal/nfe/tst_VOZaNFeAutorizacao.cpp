// The road of a signed note to an authorised one against the fake authority: the synchronous
// answer with its protocol, the receipt polled on the clock seam, the rejections, a batch of two
// with one authorised, the files written, the digest check, the environment, the size ceiling, the
// zipped batch, answers whose texts carry escaped markup, and the network's faults.
#include "ServicosTeste.h"
#include "XmlNFeTeste.h"

#include <VOZaDFeSSL.h>
#include <VOZaIntegradorFalso.h>

using namespace testsupport;

namespace {

class Autorizacao : public ServicosNFe {
protected:
    void SetUp() override
    {
        ServicosNFe::SetUp();
        if (IsSkipped())
            return;
        Configurar(moNFe, QStringLiteral("RS"));
    }
    TWebServices& ws() { return nfe->WebServices(); }
    // The schema's verdict on a text, empty when valid.
    QString Schema(const QString& xml, const QString& arquivo)
    {
        QString msg;
        return nfe->SSL().Validar(xml, PastaSchemas() + QLatin1Char('/') + arquivo, msg) ? QString() : msg;
    }
};

}  // namespace

// 100 in the synchronous answer: the note is confirmed with its processed XML (valid, signature
// intact), saved, and nothing is polled.
TEST_F(Autorizacao, SincronoAutorizado)
{
    nfe->Configuracoes().Arquivos().Salvar = true;
    nfe->Configuracoes().Geral().Salvar = true;
    QStringList autorizadas;
    autoridade.aoAutorizar([&](const QString& chave) { autorizadas << chave; });
    NotaFiscal& nota = NotaAssinada();
    ASSERT_TRUE(ws().Envia(QStringLiteral("7"), true));
    EXPECT_EQ(autorizadas, QStringList{nota.NumID()});
    EXPECT_EQ(autoridade.pedidos(S::RetAutorizacao).size(), 0);
    ASSERT_EQ(autoridade.pedidos(S::Autorizacao).size(), 1);
    const AutoridadeFalsa::Pedido p = autoridade.pedidos(S::Autorizacao).first();
    EXPECT_EQ(p.acao, W() + QStringLiteral("NFeAutorizacao4/nfeAutorizacaoLote"));
    EXPECT_TRUE(p.dados.startsWith(QStringLiteral("<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                                  "<idLote>7</idLote><indSinc>1</indSinc><NFe xmlns")));
    EXPECT_EQ(Schema(p.dados, QStringLiteral("enviNFe_v4.00.xsd")), QString());

    EXPECT_TRUE(nota.Confirmada());
    EXPECT_EQ(nota.cStat(), 100);
    EXPECT_EQ(nota.NFe().procNFe.nProt, QStringLiteral("1352400000") + nota.NumID().right(5));
    EXPECT_EQ(nota.NFe().procNFe.digVal, nota.NFe().signature.DigestValue);
    const QString xml = nota.XMLOriginal();
    XmlNFe doc(xml);
    ASSERT_TRUE(doc.valido());
    EXPECT_EQ(doc.texto(QStringLiteral("local-name(/*)")), QStringLiteral("nfeProc"));
    EXPECT_EQ(doc.texto(QStringLiteral("/n:nfeProc/n:protNFe/n:infProt/n:cStat")), QStringLiteral("100"));
    EXPECT_EQ(Schema(xml, QStringLiteral("procNFe_v4.00.xsd")), QString());
    EXPECT_EQ(XmlSecServicos(xml).toStdString(), std::string());
    EXPECT_EQ(ws().Enviar().cStat, 100);
    EXPECT_EQ(ws().Enviar().xMotivo, QStringLiteral("Autorizado o uso da NF-e"));

    // The processed note under its name; the request and answer under the batch number.
    QFile salvo(nota.NomeArq());
    ASSERT_TRUE(salvo.open(QIODevice::ReadOnly)) << nota.NomeArq().toStdString();
    EXPECT_EQ(QString::fromUtf8(salvo.readAll()), xml);
    const QString docs = nfe->Configuracoes().Arquivos().PathSalvar();
    EXPECT_TRUE(QFile::exists(docs + QStringLiteral("7-env-lot.xml")));
    EXPECT_TRUE(QFile::exists(docs + QStringLiteral("7-pro-lot.xml")));
    EXPECT_EQ(QFile(docs + QStringLiteral("7-pro-lot.xml")).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
    EXPECT_EQ(status, (QList<TStatusVOZaNFe>{stNFeRecepcao, stIdle}));
}

// A denial (110) is a processed note: it gets its protocol and its processed XML.
TEST_F(Autorizacao, SincronoDenegado)
{
    Cenario c;
    c.cStatProt = {110};
    autoridade.roteirizar(S::Autorizacao, c);
    NotaFiscal& nota = NotaAssinada();
    ASSERT_TRUE(ws().Envia(QStringLiteral("14"), true));
    EXPECT_EQ(nota.cStat(), 110);
    EXPECT_TRUE(nota.Processada());
    EXPECT_EQ(XmlNFe(nota.XMLOriginal()).texto(QStringLiteral("/n:nfeProc/n:protNFe/n:infProt/n:xMotivo")),
              QStringLiteral("Uso Denegado"));
}

// 103 in the synchronous answer: the receipt is polled.
TEST_F(Autorizacao, SincronoRecebidoConsultaORecibo)
{
    Cenario recebido;
    recebido.cStat = 103;
    autoridade.roteirizar(S::Autorizacao, recebido);
    NotaFiscal& nota = NotaAssinada();
    ASSERT_TRUE(ws().Envia(1, true));
    ASSERT_EQ(autoridade.pedidos(S::RetAutorizacao).size(), 1);
    const QString recibo = ws().Enviar().Recibo();
    EXPECT_FALSE(recibo.isEmpty());
    const AutoridadeFalsa::Pedido p = autoridade.pedidos(S::RetAutorizacao).first();
    EXPECT_TRUE(p.dados.contains(QStringLiteral("<nRec>") + recibo + QStringLiteral("</nRec>")));
    EXPECT_EQ(Schema(p.dados, QStringLiteral("consReciNFe_v4.00.xsd")), QString());
    EXPECT_EQ(p.acao, W() + QStringLiteral("NFeRetAutorizacao4/nfeRetAutorizacaoLote"));
    EXPECT_TRUE(nota.Confirmada());
    EXPECT_EQ(ws().Retorno().Protocolo, nota.NFe().procNFe.nProt);
    EXPECT_EQ(ws().Retorno().ChaveNFe, nota.NumID());
}

// A layout before 3.10 has no synchronous answer for an NF-e: asked for one, the batch is received
// (103) and its receipt is still polled, not taken as the note's authorisation.
TEST_F(Autorizacao, SincronoEmLeiauteSemRespostaSincronaConsultaORecibo)
{
    Configurar(moNFe, QStringLiteral("RS"), ve300);
    // The 3.00 services, at the fake's addresses.
    QStringList tabela;
    for (const QString& linha : autoridade.TabelaServicos()) {
        tabela << linha;
        for (const char* s : {"NfeRecepcao_3.10=", "NfeRetRecepcao_3.10="})
            if (linha.startsWith(QLatin1String(s)))
                tabela << QString(linha).replace(QStringLiteral("_3.10="), QStringLiteral("_3.00="));
    }
    nfe->Configuracoes().WebServices().SetParams(tabela);
    nfe->CarregarParams(false);
    NotaFiscal& nota = NotaAssinada();
    ASSERT_TRUE(ws().Envia(QStringLiteral("5"), true)) << log.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(autoridade.pedidos(S::Autorizacao).size(), 1);
    EXPECT_FALSE(autoridade.pedidos(S::Autorizacao).first().dados.contains(QLatin1String("indSinc")));
    EXPECT_EQ(ws().Enviar().cStat, 103);
    ASSERT_EQ(autoridade.pedidos(S::RetAutorizacao).size(), 1);
    EXPECT_TRUE(autoridade.pedidos(S::RetAutorizacao).first().dados.contains(QStringLiteral("<nRec>") + ws().Enviar().Recibo()
                                                                              + QStringLiteral("</nRec>")));
    EXPECT_TRUE(nota.Confirmada());
}

// A rejection in the protocol (539) and a denial-free refusal of the batch: Envia raises the
// reason and the note keeps its signed XML.
TEST_F(Autorizacao, RejeicoesMantemANotaAssinada)
{
    const struct {
        const char* nome;
        Cenario cenario;
        bool sincrono;
        QString mensagem;
    } casos[] = {
        {"539 no protocolo", [] { Cenario c; c.cStatProt = {539}; return c; }(), true,
         QStringLiteral("Rejeicao: Duplicidade de NF-e, com diferenca na Chave de Acesso")},
        {"lote recusado", [] { Cenario c; c.cStat = 225; c.xMotivo = QStringLiteral("Rejeicao: Falha no Schema XML"); return c; }(),
         false, QStringLiteral("Rejeicao: Falha no Schema XML")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        nfe->NotasFiscais().Clear();
        NotaFiscal& nota = NotaAssinada();
        const QString assinado = nota.XMLOriginal();
        autoridade.roteirizar(S::Autorizacao, c.cenario);
        EXPECT_EQ(Mensagem([&] { ws().Envia(QStringLiteral("1"), c.sincrono); }), c.mensagem);
        EXPECT_FALSE(nota.Confirmada());
        EXPECT_EQ(nota.XMLOriginal(), assinado);
        EXPECT_EQ(nfe->Status(), stIdle);
    }
    EXPECT_EQ(autoridade.pedidos(S::RetAutorizacao).size(), 0);
}

// The waits pass on the clock: AguardarConsultaRet first, then the interval (at least 1000 ms)
// between attempts; Tentativas 1 allows two exchanges; the status stays on the polling meanwhile.
TEST_F(Autorizacao, EsperasDoRelogioETentativas)
{
    TWebServicesConf& conf = nfe->Configuracoes().WebServices();
    conf.AguardarConsultaRet = 2500;
    conf.SetIntervaloTentativas(500);
    conf.SetTentativas(1);
    Cenario processando;
    processando.cStat = 105;
    autoridade.roteirizar(S::RetAutorizacao, processando);
    NotaFiscal& nota = NotaAssinada();
    const QString assinado = nota.XMLOriginal();
    ASSERT_TRUE(ws().Envia(QStringLiteral("2")));
    EXPECT_EQ(autoridade.pedidos(S::RetAutorizacao).size(), 2);
    EXPECT_EQ(relogio.agora(), QDateTime(QDate(2024, 3, 5), QTime(8, 10, 3, 500)));
    EXPECT_TRUE(nota.Confirmada());
    EXPECT_EQ(status, (QList<TStatusVOZaNFe>{stNFeRecepcao, stIdle, stNFeRetRecepcao, stIdle}));

    // 105 until the attempts run out: the reason raised, nothing confirmed, the signed XML kept.
    nfe->NotasFiscais().Clear();
    NotaFiscal& outra = NotaAssinada(1300);
    const QString outraAssinada = outra.XMLOriginal();
    autoridade.roteirizar(S::RetAutorizacao, processando);
    autoridade.roteirizar(S::RetAutorizacao, processando);
    autoridade.roteirizar(S::RetAutorizacao, processando);
    EXPECT_EQ(Mensagem([&] { ws().Envia(QStringLiteral("3")); }), QStringLiteral("Lote em processamento"));
    EXPECT_EQ(autoridade.pedidos(S::RetAutorizacao).size(), 4);
    EXPECT_FALSE(outra.Confirmada());
    EXPECT_EQ(outra.XMLOriginal(), outraAssinada);
    EXPECT_EQ(nfe->Status(), stIdle);
    Q_UNUSED(assinado);
}

// A batch of two, one authorised: true, and Msg names the other with its number, status and reason.
// The authority tells of the one it authorised, when it answers the receipt.
TEST_F(Autorizacao, LoteDeDuasComUmaAutorizada)
{
    QStringList autorizadas;
    autoridade.aoAutorizar([&](const QString& chave) { autorizadas << chave; });
    Cenario duas;
    duas.cStatProt = {100, 539};
    autoridade.roteirizar(S::Autorizacao, [] { Cenario c; c.cStat = 103; return c; }());
    autoridade.roteirizar(S::RetAutorizacao, duas);
    NotaFiscal& a = NotaAssinada(10);
    NotaFiscal& b = NotaAssinada(11);
    const QString assinadaB = b.XMLOriginal();
    ASSERT_TRUE(ws().Envia(QStringLiteral("4")));
    EXPECT_EQ(autorizadas, QStringList{a.NumID()});
    EXPECT_TRUE(a.Confirmada());
    EXPECT_FALSE(b.Confirmada());
    EXPECT_EQ(b.cStat(), 539);
    EXPECT_EQ(b.XMLOriginal(), assinadaB);
    EXPECT_EQ(ws().Retorno().Msg(), QStringLiteral("Nota(s) não confirmadas:\r\n11->539-Rejeicao: Duplicidade de NF-e, com "
                                                   "diferenca na Chave de Acesso\r\n"));
    EXPECT_EQ(ws().Retorno().cStat, 100);
}

// The loaded file that still exists is overwritten; a note without one is saved under its name only.
TEST_F(Autorizacao, ArquivosDaNotaProcessada)
{
    nfe->Configuracoes().Arquivos().Salvar = true;
    NotaFiscal& carregada = NotaAssinada(20);
    const QString arquivo = pasta.filePath(QStringLiteral("carregada.xml"));
    ASSERT_TRUE(nfe->Gravar(arquivo, carregada.XMLOriginal()));
    carregada.SetNomeArq(arquivo);
    NotaFiscal& nova = NotaAssinada(21);
    ASSERT_TRUE(ws().Envia(QStringLiteral("5")));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(QLatin1String("<nfeProc")));
    EXPECT_TRUE(QFile::exists(carregada.NomeArq()));
    EXPECT_NE(carregada.NomeArq(), arquivo);
    EXPECT_EQ(nova.NomeArq(), nova.CalcularNomeArquivoCompleto());
    QFile g(nova.NomeArq());
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(g.readAll()).contains(QLatin1String("<nfeProc")));
}

TEST_F(Autorizacao, DigestDiferenteRecusadoAntesDeMudarANota)
{
    Cenario c;
    c.digVal = QStringLiteral("b3V0cm8gZGlnZXN0");
    autoridade.roteirizar(S::Autorizacao, c);
    NotaFiscal& nota = NotaAssinada();
    const QString assinado = nota.XMLOriginal();
    EXPECT_EQ(Mensagem([&] { ws().Envia(QStringLiteral("6"), true); }),
              QStringLiteral("DigestValue do documento ") + nota.NumID() + QStringLiteral(" não confere."));
    EXPECT_EQ(nota.cStat(), 0);
    EXPECT_EQ(nota.XMLOriginal(), assinado);
}

TEST_F(Autorizacao, AmbienteTamanhoEZip)
{
    NotaFiscal& nota = NotaAssinada();
    nfe->Configuracoes().WebServices().SetAmbiente(taProducao);
    EXPECT_EQ(Mensagem([&] { ws().Envia(QStringLiteral("8")); }),
              QStringLiteral("Ambiente do XML (tpAmb) é diferente do configurado no Componente "
                             "(Configuracoes.WebServices.Ambiente)"));
    nfe->Configuracoes().WebServices().SetAmbiente(taHomologacao);
    EXPECT_TRUE(autoridade.pedidos().isEmpty());

    // Zipped: gzip and Base64 in nfeDadosMsgZip, with the action's ZIP, unpacked by the authority.
    ASSERT_TRUE(ws().Envia(QStringLiteral("9"), true, true));
    ASSERT_EQ(autoridade.pedidos().size(), 1);
    const AutoridadeFalsa::Pedido p = autoridade.pedidos().first();
    EXPECT_EQ(p.elementoCorpo, QStringLiteral("nfeDadosMsgZip"));
    EXPECT_EQ(p.acao, W() + QStringLiteral("NFeAutorizacao4/nfeAutorizacaoLoteZIP"));
    EXPECT_TRUE(p.dados.startsWith(QLatin1String("<enviNFe ")));
    EXPECT_EQ(Schema(p.dados, QStringLiteral("enviNFe_v4.00.xsd")), QString());
    EXPECT_TRUE(nota.Confirmada());

    // Over 500 KB: refused before sending.
    nfe->NotasFiscais().Clear();
    NotaFiscal& grande = *nfe->NotasFiscais().Add();
    Preencher(grande.NFe());
    grande.NFe().InfAdic.infCpl = QString(530 * 1024, QLatin1Char('X'));
    grande.Assinar();
    const QString msg = Mensagem([&] { ws().Envia(QStringLiteral("10")); });
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Tamanho do XML de Dados superior a 500 Kbytes. Tamanho atual: 53"))) << msg.toStdString();
    EXPECT_TRUE(msg.endsWith(QStringLiteral(" Kbytes")));
    EXPECT_EQ(autoridade.pedidos().size(), 1);
}

// An escaped "&" and "<" in xMotivo and xMsg read the same from an XML child and from escaped text,
// and the stored nfeProc stays well-formed.
TEST_F(Autorizacao, TextosComMarcacaoEscapada)
{
    for (const bool escapado : {false, true}) {
        SCOPED_TRACE(escapado ? "texto escapado" : "filho XML");
        nfe->NotasFiscais().Clear();
        NotaFiscal& nota = NotaAssinada(escapado ? 31 : 30);
        Cenario c;
        c.escapado = escapado;
        c.xMotivo = QStringLiteral("Autorizado &amp; &lt;conferido&gt;");
        c.xMsg = QStringLiteral("Aviso &amp; &lt;b&gt;");
        autoridade.roteirizar(S::Autorizacao, c);
        ASSERT_TRUE(ws().Envia(QStringLiteral("11"), true));
        EXPECT_EQ(nota.NFe().procNFe.xMotivo, QStringLiteral("Autorizado & <conferido>"));
        EXPECT_EQ(nota.NFe().procNFe.xMsg, QStringLiteral("Aviso & <b>"));
        XmlNFe doc(nota.XMLOriginal());
        ASSERT_TRUE(doc.valido()) << nota.XMLOriginal().toStdString();
        EXPECT_EQ(doc.texto(QStringLiteral("/n:nfeProc/n:protNFe/n:infProt/n:xMotivo")), QStringLiteral("Autorizado & <conferido>"));
        EXPECT_EQ(Schema(nota.XMLOriginal(), QStringLiteral("procNFe_v4.00.xsd")), QString());
    }
}

// A closed connection and an answer after the time-out: the transport's message, the status back
// to idle, the note neither confirmed nor without its signed XML.
TEST_F(Autorizacao, FalhasDaRede)
{
    nfe->Configuracoes().WebServices().SetTimeOut(1500);
    const struct {
        const char* nome;
        S servico;
        AutoridadeFalsa::Transporte transporte;
        bool sincrono;
        const char* trecho;
    } casos[] = {
        {"conexão fechada no envio", S::Autorizacao, AutoridadeFalsa::Transporte::Fechado, true, ""},
        {"resposta depois do tempo", S::Autorizacao, AutoridadeFalsa::Transporte::Lento, true, ""},
        {"conexão fechada na consulta do recibo", S::RetAutorizacao, AutoridadeFalsa::Transporte::Fechado, false, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        nfe->NotasFiscais().Clear();
        NotaFiscal& nota = NotaAssinada();
        const QString assinado = nota.XMLOriginal();
        Cenario cen;
        cen.transporte = c.transporte;
        autoridade.roteirizar(c.servico, cen);
        status.clear();
        const QString msg = Mensagem([&] { ws().Envia(QStringLiteral("12"), c.sincrono); });
        EXPECT_NE(msg, QStringLiteral("(nada)"));
        EXPECT_TRUE(msg.contains(QStringLiteral("URL: ") + nfe->WebServices().Enviar().URL().left(20))) << msg.toStdString();
        EXPECT_EQ(nfe->Status(), stIdle);
        EXPECT_EQ(status.last(), stIdle);
        EXPECT_FALSE(nota.Confirmada());
        EXPECT_EQ(nota.XMLOriginal(), assinado);
    }
}

// An NFC-e batch through the linked Integrador: its method and the first note's parameters; the
// authority is never reached.
TEST_F(Autorizacao, NFCePeloIntegrador)
{
    Configurar(moNFCe, QStringLiteral("RS"));
    TVOZaIntegradorFalso integrador;
    nfe->Integrador = &integrador;
    NotaFiscal& nota = *nfe->NotasFiscais().Add();
    Preencher(nota.NFe());
    nota.Assinar();
    const QString chave = nota.NumID();
    const QString resposta =
        QStringLiteral("<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><nfeResultMsg>"
                       "<retEnviNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                       "<verAplic>MFE</verAplic><cStat>104</cStat><xMotivo>Lote processado</xMotivo><cUF>43</cUF>"
                       "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>MFE</verAplic><chNFe>%1</chNFe>"
                       "<dhRecbto>2024-03-05T08:10:00-03:00</dhRecbto><nProt>143240000000001</nProt><digVal>%2</digVal>"
                       "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></retEnviNFe>"
                       "</nfeResultMsg></soap:Body></soap:Envelope>")
            .arg(chave, nota.NFe().signature.DigestValue);
    integrador.Roteiro << QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("ok"), QString(), QString(),
                                      QString(), QString::fromLatin1(resposta.toUtf8().toBase64())};
    ASSERT_TRUE(ws().Envia(QStringLiteral("1"), true)) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(autoridade.pedidos().isEmpty());
    EXPECT_TRUE(nota.Confirmada());
    EXPECT_EQ(integrador.Metodos, QStringList{QStringLiteral("NFCE|NfeAutorizacaoLote12|1")});
    const QStringList p = integrador.Enviados.value(0);
    EXPECT_TRUE(p.contains(QStringLiteral("versaoDados=4.00")));
    EXPECT_TRUE(p.contains(QStringLiteral("NumeroNFCe=") + chave));
    EXPECT_TRUE(p.contains(QStringLiteral("DataHoraNFCeGerado=20240305080709")));
    EXPECT_TRUE(p.contains(QStringLiteral("ValorNFCe=11.00")));
    EXPECT_TRUE(p.contains(QStringLiteral("cUF=43")));
    nfe->Integrador = nullptr;
}

// The stand-alone receipt query reads the batch's state and leaves the notes alone.
TEST_F(Autorizacao, ConsultaDoReciboNaoMexeNasNotas)
{
    autoridade.roteirizar(S::Autorizacao, [] { Cenario c; c.cStat = 103; return c; }());
    autoridade.roteirizar(S::RetAutorizacao, [] { Cenario c; c.cStat = 105; return c; }());
    autoridade.roteirizar(S::RetAutorizacao, [] { Cenario c; c.cStat = 105; return c; }());
    autoridade.roteirizar(S::RetAutorizacao, [] { Cenario c; c.cStat = 105; return c; }());
    autoridade.roteirizar(S::RetAutorizacao, [] { Cenario c; c.cStat = 105; return c; }());
    autoridade.roteirizar(S::RetAutorizacao, [] { Cenario c; c.cStat = 105; return c; }());
    autoridade.roteirizar(S::RetAutorizacao, [] { Cenario c; c.cStat = 105; return c; }());
    NotaFiscal& nota = NotaAssinada();
    EXPECT_EQ(Mensagem([&] { ws().Envia(QStringLiteral("13")); }), QStringLiteral("Lote em processamento"));
    TNFeRecibo& recibo = ws().Recibo();
    recibo.Recibo = ws().Enviar().Recibo();
    ASSERT_TRUE(recibo.Executar()) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(recibo.cStat, 104);
    EXPECT_EQ(recibo.NFeRetorno().ProtDFe.Count(), 1);
    EXPECT_FALSE(nota.Confirmada());
    EXPECT_EQ(log.last().toStdString(), (QStringLiteral("Versão Layout: 4.00 \r\nAmbiente: 2 \r\nVersão Aplicativo: FALSA-1.0 \r\nRecibo: ")
                              + recibo.Recibo + QStringLiteral(" \r\nStatus Código: 104 \r\nStatus Descrição: Lote processado \r\n"
                                                               "UF: SP \r\n")).toStdString());
}
