// The NF-e services' base and the status service against the fake authority: the envelope as it
// arrived (no header at 4.00, cUF and versaoDados before), the service names and actions by layout
// and state, the answer element with a prefix or as escaped text, a missing answer, the average
// time, the receipt-time fix of the RS authority, the log, the component's status, and the MF-e
// Integrador (an NF-e goes over HTTPS, an NFC-e through it).
#include "ServicosTeste.h"

#include <VOZaIntegradorFalso.h>

using namespace testsupport;

namespace {

// These tests drive the component in nfe against the scripted server autoridade, then check both
// ends: the request as the server recorded it and the fields ws holds after reading the reply. A
// test that needs a special reply scripts it with roteirizar before Executar. Deriving from the
// fixture without adding members only gives the suite its own name.
class StatusServico : public ServicosNFe {};

}  // namespace

TEST_F(StatusServico, Em400SemCabecalhoComLogEStatus)
{
    TNFeStatusServico& ws = nfe->WebServices().StatusServico();
    ASSERT_TRUE(ws.Executar()) << log.join(QLatin1Char('\n')).toStdString();
    // An assertion and not an expectation, because first() on an empty list is undefined.
    ASSERT_EQ(autoridade.pedidos().size(), 1);
    const AutoridadeFalsa::Pedido p = autoridade.pedidos().first();
    EXPECT_EQ(p.servico, S::Status);
    EXPECT_FALSE(p.envelope.contains(QLatin1String("Header")));
    EXPECT_EQ(p.acao, W() + QStringLiteral("NFeStatusServico4/nfeStatusServicoNF"));
    EXPECT_EQ(p.elementoCorpo, QStringLiteral("nfeDadosMsg"));
    EXPECT_TRUE(p.envelope.contains(QStringLiteral("<nfeDadosMsg xmlns=\"") + W() + QStringLiteral("NFeStatusServico4\">")));
    // The message is compared as one string, so element order, the namespace and the absence of
    // whitespace all count. The values come from the configuration: 2 is homologation and 35 is
    // the IBGE code of SP.
    EXPECT_EQ(p.dados, QStringLiteral("<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                      "<tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ>"));
    // Shows that the client certificate was presented in the TLS handshake, not merely loaded by
    // the component.
    EXPECT_TRUE(p.certificadoCliente.contains(QStringLiteral("EMPRESA TESTE LTDA")));
    EXPECT_EQ(ws.cStat, 107);
    EXPECT_EQ(ws.versao, QStringLiteral("4.00"));
    EXPECT_EQ(ws.tpAmb, taHomologacao);
    EXPECT_EQ(ws.cUF, 35);
    EXPECT_EQ(ws.TMed, 1);
    EXPECT_EQ(ws.Msg(), QStringLiteral("Servico em Operacao\r\n"));
    // value() gives an empty string when the log is shorter, so a missing entry fails the
    // comparison and does not stop the run.
    EXPECT_EQ(log.value(0), QStringLiteral("Inicio TNFeStatusServico"));
    // Fields the reply leaves out still get their line: Retorno and Observação are printed with
    // nothing after the colon and space. The receipt time is shown without its offset.
    EXPECT_EQ(log.value(1), QStringLiteral("Versão Layout: 4.00 \r\nAmbiente: 2\r\nVersão Aplicativo: FALSA-1.0 \r\n"
                                           "Status Código: 107\r\nStatus Descrição: Servico em Operacao\r\nUF: SP\r\n"
                                           "Recebimento: 05/03/2024 08:10:00\r\nTempo Médio: 1\r\nRetorno: \r\n"
                                           "Observação: \r\n"));
    // The whole history of status changes is compared, so an extra notification or a missing
    // return to idle fails here.
    EXPECT_EQ(status, (QList<TStatusVOZaNFe>{stNFeStatusServico, stIdle}));
    EXPECT_EQ(nfe->Status(), stIdle);
    // The header element comes back after the call.
    EXPECT_EQ(ws.HeaderElement(), QStringLiteral("nfeCabecMsg"));
}

// Service and action by layout and state; the header before 4.00.
TEST_F(StatusServico, ServicosEAcoesPorLeiaute)
{
    // servico and acao are suffixes that W() completes. BA at 3.10 is the odd case: in normal
    // emission it uses the service without the 2 and an action that also names the method, while
    // in contingency it falls back to the names SP uses. The last row takes its action from the
    // table and not from the built-in name.
    const struct {
        const char* nome;
        QString uf;
        TvovVersaoDF versao;
        TvovTipoEmissao emissao;
        QString servico;
        QString acao;
    } casos[] = {
        {"SP 3.10", QStringLiteral("SP"), ve310, teNormal, QStringLiteral("NfeStatusServico2"), QStringLiteral("NfeStatusServico2")},
        {"BA 3.10 normal", QStringLiteral("BA"), ve310, teNormal, QStringLiteral("NfeStatusServico"),
         QStringLiteral("NfeStatusServico/NfeStatusServicoNF")},
        {"BA 3.10 em contingência", QStringLiteral("BA"), ve310, teContingencia, QStringLiteral("NfeStatusServico2"),
         QStringLiteral("NfeStatusServico2")},
        {"BA 4.00, ação da tabela", QStringLiteral("BA"), ve400, teNormal, QStringLiteral("NFeStatusServico4"),
         QStringLiteral("NFeStatusServico4/acaoDaTabela")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The server keeps the requests of earlier rows, so each row counts from where it started:
        // the third row starts at 2 and must end at 3.
        const qsizetype antes = autoridade.pedidos().size();
        Configurar(moNFe, c.uf, c.versao);
        // Set for each row, teNormal included, so that the contingency of the third row cannot
        // carry over into the fourth.
        nfe->Configuracoes().Geral().SetFormaEmissao(c.emissao);
        TNFeStatusServico& ws = nfe->WebServices().StatusServico();
        ASSERT_TRUE(ws.Executar());
        ASSERT_EQ(autoridade.pedidos().size(), antes + 1);
        const AutoridadeFalsa::Pedido p = autoridade.pedidos().last();
        EXPECT_EQ(ws.Servico(), W() + c.servico);
        EXPECT_EQ(p.acao, W() + c.acao);
        // Anything but ve400 is taken as 3.10, here and in the header check below; a row with
        // another layout would need both changed.
        const QString v = c.versao == ve400 ? QStringLiteral("4.00") : QStringLiteral("3.10");
        EXPECT_TRUE(p.dados.contains(QStringLiteral("versao=\"") + v + QLatin1Char('"')));
        // In the header the namespace is the service alone, even for BA at 3.10, whose action adds
        // the method after a slash. cUF is the numeric code of the row's state, 35 for SP.
        if (c.versao == ve400)
            EXPECT_FALSE(p.envelope.contains(QLatin1String("Header")));
        else
            EXPECT_TRUE(p.envelope.contains(QStringLiteral("<soap12:Header><nfeCabecMsg xmlns=\"") + W() + c.servico
                                            + QStringLiteral("\"><cUF>") + QString::number(UFToCodigoUF(c.uf))
                                            + QStringLiteral("</cUF><versaoDados>3.10</versaoDados></nfeCabecMsg></soap12:Header>")))
                << p.envelope.toStdString();
    }
}

// The answer read the same with a prefixed result element and as escaped text; the values decoded
// once.
TEST_F(StatusServico, FormasDaResposta)
{
    // The two flags are crossed, so a prefixed element inside escaped text is covered as well as
    // each form alone.
    const struct {
        const char* nome;
        bool prefixado;
        bool escapado;
    } casos[] = {{"filho XML", false, false}, {"prefixado", true, false}, {"texto escapado", false, true}, {"ambos", true, true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Cenario cen;
        cen.prefixado = c.prefixado;
        cen.escapado = c.escapado;
        // Scenario values go into the reply as written, so the references are XML source: &#231;
        // must arrive as ç and &lt;ok&gt; as the literal text <ok>. One decoding too many would
        // turn that last part into markup, and one too few would leave the references visible.
        cen.xMotivo = QStringLiteral("Servi&#231;o em Opera&#231;&#227;o A &amp; B &lt;ok&gt;");
        cen.xMsg = QStringLiteral("Manuten&#231;&#227;o &amp; teste");
        autoridade.roteirizar(S::Status, cen);
        TNFeStatusServico& ws = nfe->WebServices().StatusServico();
        ASSERT_TRUE(ws.Executar());
        EXPECT_EQ(ws.xMotivo, QStringLiteral("Serviço em Operação A & B <ok>"));
        EXPECT_EQ(ws.xObs, QStringLiteral("Manutenção & teste"));
    }
}

TEST_F(StatusServico, SemElementoDeRespostaETransporte)
{
    // Both failures below share this opening; what follows it tells them apart.
    const QString prefixo = QStringLiteral("WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente novamente.\r\n");
    Cenario sem;
    sem.transporte = AutoridadeFalsa::Transporte::SemResultado;
    autoridade.roteirizar(S::Status, sem);
    TNFeStatusServico& ws = nfe->WebServices().StatusServico();
    // Mensagem runs the call and hands back the text of the failure it raises, so the test can go
    // on to check the state left behind.
    const QString msg = Mensagem([&] { ws.Executar(); });
    // The raw reply follows the reason, which lets the log show what the server really sent.
    EXPECT_TRUE(msg.startsWith(prefixo + QStringLiteral("Erro ao obter resposta do webservice.\r\n<?xml"))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QLatin1String("<outraCoisa>")));
    // The status must return to idle on the failure path too, not only after a good answer.
    EXPECT_EQ(nfe->Status(), stIdle);

    Cenario vazio;
    vazio.transporte = AutoridadeFalsa::Transporte::Vazio;
    autoridade.roteirizar(S::Status, vazio);
    // An empty HTTP answer is the transport's failure.
    const QString semCorpo = Mensagem([&] { ws.Executar(); });
    // Only the start and the end are fixed; the transport may put its own details between them.
    EXPECT_TRUE(semCorpo.startsWith(prefixo)) << semCorpo.toStdString();
    EXPECT_TRUE(semCorpo.endsWith(QStringLiteral("Resposta vazia do servidor"))) << semCorpo.toStdString();
    EXPECT_EQ(nfe->Status(), stIdle);
}

// A reply with 64 000 start tags of the answer element left open is refused at once as no XML,
// with the place, and nothing of it is read; the same tags inside a CDATA section of a value are
// that value's text.
TEST_F(StatusServico, AberturasSemFimDoElementoDeResposta)
{
    const QString prefixo = QStringLiteral("WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente novamente.\r\n");
    QString abertos;
    // 64,000 tags of 14 characters make 896,000 characters, far beyond the 256 levels the reader
    // accepts.
    for (int i = 0; i < 64000; ++i)
        abertos += QStringLiteral("<nfeResultMsg>");
    Cenario c;
    c.xMotivo = abertos;
    autoridade.roteirizar(S::Status, c);
    TNFeStatusServico& ws = nfe->WebServices().StatusServico();
    const QString msg = Mensagem([&] { ws.Executar(); });
    // The reason names the line and the depth limit, then the reply follows. The failure output is
    // cut to 400 characters because the reply is so long.
    EXPECT_TRUE(msg.startsWith(prefixo + QStringLiteral("Erro ao obter resposta do webservice.\r\nA resposta não é um XML bem "
                                                        "formado (linha 1: elementos aninhados em mais de 256 níveis).\r\n<?xml")))
        << msg.left(400).toStdString();
    // cStat still at zero and an empty RetWS show that no partial result was taken from the
    // refused reply.
    EXPECT_EQ(ws.cStat, 0);
    EXPECT_TRUE(ws.RetWS().isEmpty());
    EXPECT_EQ(nfe->Status(), stIdle);

    Cenario cdata;
    // Inside CDATA the tags open no elements, so the depth limit does not apply. The same ws
    // object is used again, which also shows that a refused reply does not spoil the next call.
    cdata.xMotivo = QStringLiteral("<![CDATA[") + abertos + QStringLiteral("]]>");
    autoridade.roteirizar(S::Status, cdata);
    ASSERT_TRUE(ws.Executar());
    EXPECT_EQ(ws.cStat, 107);
    EXPECT_EQ(ws.xMotivo, abertos);
}

TEST_F(StatusServico, TempoMedioAjustaAEspera)
{
    Cenario c;
    c.tMed = 3;
    // Scripted twice because two calls follow, one with the adjustment off and one with it on.
    autoridade.roteirizar(S::Status, c);
    autoridade.roteirizar(S::Status, c);
    // A reference, so the test sees what Executar writes into the configuration and its own
    // settings reach the component.
    TWebServicesConf& conf = nfe->Configuracoes().WebServices();
    conf.AguardarConsultaRet = 500;
    ASSERT_TRUE(nfe->WebServices().StatusServico().Executar());
    // With the adjustment off, the average time of 3 leaves the configured wait alone.
    EXPECT_EQ(conf.AguardarConsultaRet, 500u);
    conf.AjustaAguardaConsultaRet = true;
    ASSERT_TRUE(nfe->WebServices().StatusServico().Executar());
    EXPECT_EQ(nfe->WebServices().StatusServico().TMed, 3);
    // The average time comes in seconds and the wait is in milliseconds: 3 becomes 3000 and
    // replaces the 500.
    EXPECT_EQ(conf.AguardarConsultaRet, 3000u);
}

// An answer an hour and more ahead of the clock: taken an hour earlier only from the RS authority's
// host (outside daylight-saving time), as received from any other.
TEST_F(StatusServico, HorarioDoRecebimentoDaAutoridadeRS)
{
    const struct {
        const char* nome;
        QString fragmento;
        QString dhRecbto;
        QTime esperado;
    } casos[] = {
        {"RS, adiantado", QStringLiteral("127.0.0.1"), QStringLiteral("2024-03-05T09:15:00-03:00"), QTime(8, 15)},
        {"RS, dentro de 50 minutos", QStringLiteral("127.0.0.1"), QStringLiteral("2024-03-05T08:50:00-03:00"), QTime(8, 50)},
        {"outra autoridade", QStringLiteral("svrs.rs.gov.br"), QStringLiteral("2024-03-05T09:15:00-03:00"), QTime(9, 15)},
        {"ajuste desligado", QString(), QStringLiteral("2024-03-05T09:15:00-03:00"), QTime(9, 15)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        nfe->Configuracoes().FragmentoHostSVRS = c.fragmento;
        Cenario cen;
        cen.dhRecbto = c.dhRecbto;
        autoridade.roteirizar(S::Status, cen);
        TNFeStatusServico& ws = nfe->WebServices().StatusServico();
        ASSERT_TRUE(ws.Executar());
        EXPECT_EQ(ws.dhRecbto.time(), c.esperado);
    }
}

// The national contingency authorisers have sections of their own in the table.
TEST_F(StatusServico, ContingenciasSVC)
{
    // The two sections point at the same server under different host names, so the host in the URL
    // proves which section was chosen. The port varies, hence the comparison stops at the colon.
    const struct {
        TvovTipoEmissao emissao;
        const char* caminho;
        const char* host;
    } casos[] = {
        {teSVCAN, "/NFe_SVC-AN_H/NfeStatusServico4.00", "https://127.0.0.1:"},
        {teSVCRS, "/NFe_SVC-RS_H/NfeStatusServico4.00", "https://localhost:"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caminho);
        Configurar(moNFe, QStringLiteral("SP"));
        nfe->Configuracoes().Geral().SetFormaEmissao(c.emissao);
        TNFeStatusServico& ws = nfe->WebServices().StatusServico();
        ASSERT_TRUE(ws.Executar()) << log.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(ws.URL().startsWith(QLatin1String(c.host)));
        EXPECT_EQ(autoridade.pedidos().last().caminho, QString::fromLatin1(c.caminho));
    }
}

TEST_F(StatusServico, Integrador)
{
    TVOZaIntegradorFalso integrador;
    nfe->Integrador = &integrador;

    // An NF-e goes over HTTPS and the Integrador stays linked.
    ASSERT_TRUE(nfe->WebServices().StatusServico().Executar());
    EXPECT_EQ(autoridade.pedidos().size(), 1);
    // A session number still at zero shows that the Integrador was not used for the first call.
    EXPECT_EQ(integrador.Sessao, 0);
    EXPECT_EQ(nfe->Integrador, &integrador);

    // An NFC-e goes through it, with its method and parameters.
    Configurar(moNFCe, QStringLiteral("SP"));
    const QString resposta = QStringLiteral(
        "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><nfeResultMsg>"
        "<retConsStatServ versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
        "<verAplic>MFE</verAplic><cStat>107</cStat><xMotivo>Servi\u00e7o em Opera\u00e7\u00e3o</xMotivo><cUF>35</cUF>"
        "</retConsStatServ></nfeResultMsg></soap:Body></soap:Envelope>");
    // One scripted answer of seven fields; the last carries the SOAP reply as Base64 of its UTF-8
    // bytes. Base64 is plain ASCII, so fromLatin1 loses nothing.
    integrador.Roteiro << QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("ok"), QString(), QString(),
                                      QString(), QString::fromLatin1(resposta.toUtf8().toBase64())};
    TNFeStatusServico& ws = nfe->WebServices().StatusServico();
    ASSERT_TRUE(ws.Executar()) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ws.xMotivo, QStringLiteral("Serviço em Operação"));
    // Still the single request of the NF-e call: the NFC-e did not reach the HTTPS server.
    EXPECT_EQ(autoridade.pedidos().size(), 1);
    ASSERT_EQ(integrador.Metodos.size(), 1);
    // The method keeps the older service name even at layout 4.00; the layout travels in the
    // versaoDados parameter.
    EXPECT_EQ(integrador.Metodos[0], QStringLiteral("NFCE|NfeStatusServico2Soap12|1"));
    const QStringList parametros = integrador.Enviados.value(0);
    EXPECT_TRUE(parametros.contains(QStringLiteral("versaoDados=4.00")));
    EXPECT_TRUE(parametros.contains(QStringLiteral("cUF=35")));
    EXPECT_EQ(nfe->Integrador, &integrador);
    // nfe belongs to the fixture and outlives this local object, so the link is cleared before the
    // object is destroyed.
    nfe->Integrador = nullptr;
}

// The fake authority routes by the Content-Type's action, else by the message's root element,
// whatever prefix the envelope uses.
TEST_F(StatusServico, AutoridadeRoteiaPelaAcaoOuPelaRaiz)
{
    // A path that names no service, so the address cannot decide the routing.
    const QString url = autoridade.url(QStringLiteral("/qualquer"));
    const QString sit = QStringLiteral("<consSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                                       "<xServ>CONSULTAR</xServ><chNFe>43240311222333000181550010000012341123456780</chNFe>"
                                       "</consSitNFe>");
    const QString envelope = QStringLiteral("<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body>"
                                            "<nfeDadosMsg xmlns=\"x\">")
                             + sit + QStringLiteral("</nfeDadosMsg></env:Body></env:Envelope>");
    // Sent straight through the transport, without a service class. The content type has no
    // action, which leaves the root consSitNFe to choose the consultation.
    const QString pelaRaiz = nfe->SSL().Enviar(envelope, url, QString(), QStringLiteral("application/soap+xml; charset=utf-8"));
    EXPECT_TRUE(pelaRaiz.contains(QLatin1String("<retConsSitNFe"))) << pelaRaiz.toStdString();
    // The same envelope, now with an action that contradicts its root. The status reply proves
    // that the action is looked at first.
    const QString pelaAcao = nfe->SSL().Enviar(
        envelope, url, QString(),
        QStringLiteral("application/soap+xml; charset=utf-8; action=\"") + W() + QStringLiteral("NFeStatusServico4/nfeStatusServicoNF\""));
    EXPECT_TRUE(pelaAcao.contains(QLatin1String("<retConsStatServ"))) << pelaAcao.toStdString();
    const QList<AutoridadeFalsa::Pedido> p = autoridade.pedidos();
    ASSERT_EQ(p.size(), 2);
    EXPECT_EQ(p[0].servico, S::Consulta);
    EXPECT_EQ(p[0].raiz, QStringLiteral("consSitNFe"));
    EXPECT_EQ(p[1].servico, S::Status);
    EXPECT_TRUE(p[1].acaoNoContentType);
}
