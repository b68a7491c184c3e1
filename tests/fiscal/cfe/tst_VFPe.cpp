// The card-payment validator's messages: each request's exact envelope (the constructor first, the
// parameters in the validator's order, the sale total in both forms), the answers read from plain
// text and from the Integrador's XML, a payment request read back, and the four calls through the
// fake Integrador on the injected clock, the validator's keys kept out of the log and the copies.
#include "CFeTeste.h"

#include <IntegradorFalsoTeste.h>
#include <VFPe.h>
#include <VFPeR.h>
#include <VFPeW.h>
#include <VOZaIntegrador.h>

#include <PastaPrograma.h>
#include <Relogio.h>

#include <QDir>
#include <QTemporaryDir>

using namespace cfeteste;

namespace {

// The upper-case letters matter: ValorTotalVendaNasDuasFormas passes this key through toLower()
// and expects it to stop counting as the seeded one, which a key of digits and dashes alone could
// not show. kOutraChave stands for any key that is not the seeded one.
const QString kChaveSemeada = QStringLiteral("7E4A0B19-D6C5-4F83-A2E7-90B1D54C68FA");
const QString kOutraChave = QStringLiteral("25CFE38D-3B92-46C0-91CA-CFF751A82D3D");

// The value goes in exactly as given, so a caller that expects an escaped value has to pass it
// already escaped. An empty value would come out as an opening and a closing tag, while the writer
// uses the short form <Valor/>, so P cannot describe an empty parameter.
QString P(const QString& nome, const QString& valor)
{
    return QStringLiteral("<Parametro><Nome>") + nome + QStringLiteral("</Nome><Valor>") + valor +
           QStringLiteral("</Valor></Parametro>");
}

// The envelope around a method's parameters.
QString Envelope(int sessao, const QString& metodo, const QString& chave, const QString& parametros)
{
    // The key is placed in the constructor here, so callers leave it out of parametros and pass
    // only the method's own P pieces, joined in the expected order. The result is compared as one
    // whole string, so a swapped or an extra parameter fails the test.
    return QStringLiteral("<Integrador><Identificador><Valor>") + QString::number(sessao) +
           QStringLiteral("</Valor></Identificador><Componente Nome=\"VFP-e\"><Metodo Nome=\"") + metodo +
           QStringLiteral("\"><Construtor><Parametros>") + P(QStringLiteral("chaveAcessoValidador"), chave) +
           QStringLiteral("</Parametros></Construtor><Parametros>") + parametros +
           QStringLiteral("</Parametros></Metodo></Componente></Integrador>");
}

// Builds a request with every text filled, which is what lets GerarXml return true for it. The
// total comes in as text so that cases can differ in their trailing zeros, as 12.5 and 12.50 do.
// The session number is the same 4321 that the VFPeIntegrador handler gives, so a test that wants
// to see the number assigned has to zero it first.
TEnviarPagamento Pagamento(const QString& chave, const char* total)
{
    TEnviarPagamento p;
    p.Identificador = 4321;
    p.ChaveAcessoValidador = chave;
    p.ChaveRequisicao = QStringLiteral("26359854-5698-1365-9856-965478231456");
    p.Estabelecimento = QStringLiteral("10");
    p.SerialPOS = QStringLiteral("ABC123");
    p.CNPJ = QStringLiteral("11222333000181");
    p.IcmsBase = D("0.23");
    p.ValorTotalVenda = D(total);
    p.HabilitarMultiplosPagamentos = true;
    p.HabilitarControleAntiFraude = false;
    p.CodigoMoeda = QStringLiteral("BRL");
    p.EmitirCupomNFCE = false;
    p.OrigemPagamento = QStringLiteral("Mesa 1");
    return p;
}

// The seeded key is the installation's setting; the tests put the example key there.
class VFPe : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The setting outlives the test object, so the earlier value is read before it is
        // replaced. With the two lines swapped, m_anterior would hold the test's key and TearDown
        // would leave it behind for the tests that follow.
        m_anterior = ChaveValidadorSemeada();
        DefinirChaveValidadorSemeada(kChaveSemeada);
    }
    // googletest runs this even when an ASSERT has ended the test body early, so the setting goes
    // back in that case too, and a test is free to change it again as
    // SemChaveSemeadaDefinidaNenhumaChaveLevaOTexto does.
    void TearDown() override { DefinirChaveValidadorSemeada(m_anterior); }

private:
    QString m_anterior;
};

}  // namespace

TEST_F(VFPe, EnviarPagamentoComAChaveSemeadaLevaOTotalComoTexto)
{
    // The expected text is spelled out in full, without P or Envelope, so it checks the envelope
    // independently of those helpers. Note that the names sent are not always the field names:
    // SerialPOS goes out as SerialPos and CNPJ as Cnpj.
    const TEnviarPagamento p = Pagamento(kChaveSemeada, "12.5");
    EXPECT_EQ(p.GetAsXMLString(),
              S("<Integrador><Identificador><Valor>4321</Valor></Identificador>"
                "<Componente Nome=\"VFP-e\"><Metodo Nome=\"EnviarPagamento\">"
                "<Construtor><Parametros><Parametro><Nome>chaveAcessoValidador</Nome>"
                "<Valor>7E4A0B19-D6C5-4F83-A2E7-90B1D54C68FA</Valor></Parametro></Parametros></Construtor>"
                "<Parametros>"
                "<Parametro><Nome>ChaveRequisicao</Nome><Valor>26359854-5698-1365-9856-965478231456</Valor></Parametro>"
                "<Parametro><Nome>Estabelecimento</Nome><Valor>10</Valor></Parametro>"
                "<Parametro><Nome>SerialPos</Nome><Valor>ABC123</Valor></Parametro>"
                "<Parametro><Nome>Cnpj</Nome><Valor>11222333000181</Valor></Parametro>"
                "<Parametro><Nome>IcmsBase</Nome><Valor>0.23</Valor></Parametro>"
                "<Parametro><Nome>ValorTotalVenda</Nome><Valor>12,5</Valor></Parametro>"
                "<Parametro><Nome>HabilitarMultiplosPagamentos</Nome><Valor>true</Valor></Parametro>"
                "<Parametro><Nome>HabilitarControleAntiFraude</Nome><Valor>false</Valor></Parametro>"
                "<Parametro><Nome>CodigoMoeda</Nome><Valor>BRL</Valor></Parametro>"
                "<Parametro><Nome>EmitirCupomNFCE</Nome><Valor>false</Valor></Parametro>"
                "<Parametro><Nome>OrigemPagamento</Nome><Valor>Mesa 1</Valor></Parametro>"
                "</Parametros></Metodo></Componente></Integrador>"));
}

TEST_F(VFPe, ValorTotalVendaNasDuasFormas)
{
    struct Caso {
        QString chave;
        const char* total;
        const char* escrito;
    };
    // With the seeded key the total is written with a comma and only the decimals it needs: 12.50
    // gives 12,5, 0.00 gives 0, and 0.005 keeps its three places. With any other key it has a
    // point and exactly two decimals, rounded: 1234.567 gives 1234.57 and 0 gives 0.00.
    const std::vector<Caso> casos = {
        {kChaveSemeada, "12.5", "12,5"},
        {kChaveSemeada, "12.50", "12,5"},
        {kChaveSemeada, "12", "12"},
        {kChaveSemeada, "1234.56", "1234,56"},
        {kChaveSemeada, "0.00", "0"},
        {kChaveSemeada, "0.005", "0,005"},
        {kOutraChave, "12.5", "12.50"},
        {kOutraChave, "1234.567", "1234.57"},
        {kOutraChave, "0", "0.00"},
        // Only the exact key is the seeded one.
        {kChaveSemeada.toLower(), "12.5", "12.50"},
    };
    for (const Caso& c : casos) {
        // The search is for the whole parameter with its closing tag, so an expected 12 cannot be
        // satisfied by 12,5, nor 12.5 by 12.50.
        const QString xml = Pagamento(c.chave, c.total).GetAsXMLString();
        EXPECT_TRUE(xml.contains(P(QStringLiteral("ValorTotalVenda"), QString::fromLatin1(c.escrito))))
            << c.total << " " << c.chave.toStdString() << "\n" << xml.toStdString();
    }
}

TEST_F(VFPe, SemChaveSemeadaDefinidaNenhumaChaveLevaOTexto)
{
    // Clearing the setting has to switch the comma form off for every request. The second one
    // carries no key either, so a bare comparison of the two keys would find them equal; the
    // expected 12.50 shows that two missing keys do not count as a match.
    DefinirChaveValidadorSemeada(QString());
    EXPECT_TRUE(Pagamento(kChaveSemeada, "12.5").GetAsXMLString().contains(P(QStringLiteral("ValorTotalVenda"), QStringLiteral("12.50"))));
    TEnviarPagamento semChave = Pagamento(QString(), "12.5");
    EXPECT_TRUE(semChave.GetAsXMLString().contains(P(QStringLiteral("ValorTotalVenda"), QStringLiteral("12.50"))));
}

TEST_F(VFPe, DemaisPedidosNaOrdemDoValidador)
{
    // The fields are assigned in the order in which they are expected in the XML, but it is the
    // writer that fixes that order. The amount 10.5 has to go out as 10.50, with a point and two
    // decimals.
    TStatusPagamento s;
    s.Identificador = 77;
    s.ChaveAcessoValidador = kOutraChave;
    s.CodigoAutorizacao = QStringLiteral("20551");
    s.Bin = QStringLiteral("123456");
    s.DonoCartao = QStringLiteral("TESTE");
    s.DataExpiracao = QStringLiteral("01/01");
    s.InstituicaoFinanceira = QStringLiteral("STONE");
    s.Parcelas = 1;
    s.CodigoPagamento = QStringLiteral("12846");
    s.ValorPagamento = D("10.5");
    s.IDFila = 1674068;
    s.Tipo = QStringLiteral("1");
    s.UltimosQuatroDigitos = 1234;
    EXPECT_EQ(s.GetAsXMLString(),
              Envelope(77, QStringLiteral("EnviarStatusPagamento"), kOutraChave,
                       P(QStringLiteral("CodigoAutorizacao"), QStringLiteral("20551")) + P(QStringLiteral("Bin"), QStringLiteral("123456")) +
                           P(QStringLiteral("DonoCartao"), QStringLiteral("TESTE")) + P(QStringLiteral("DataExpiracao"), QStringLiteral("01/01")) +
                           P(QStringLiteral("InstituicaoFinanceira"), QStringLiteral("STONE")) + P(QStringLiteral("Parcelas"), QStringLiteral("1")) +
                           P(QStringLiteral("CodigoPagamento"), QStringLiteral("12846")) + P(QStringLiteral("ValorPagamento"), QStringLiteral("10.50")) +
                           P(QStringLiteral("idFila"), QStringLiteral("1674068")) + P(QStringLiteral("Tipo"), QStringLiteral("1")) +
                           P(QStringLiteral("UltimosQuatroDigitos"), QStringLiteral("1234"))));

    // The same data changes its spelling from method to method: the CNPJ is named cnpj here, Cnpj
    // in EnviarPagamento and CNPJ in RespostaFiscal. The expected texts keep these differences, so
    // the names must not be unified between the writers.
    TVerificarStatusValidador v;
    v.Identificador = 5;
    v.ChaveAcessoValidador = kChaveSemeada;
    v.IDFila = 99;
    v.CNPJ = QStringLiteral("11222333000181");
    EXPECT_EQ(v.GetAsXMLString(), Envelope(5, QStringLiteral("VerificarStatusValidador"), kChaveSemeada,
                                           P(QStringLiteral("idFila"), QStringLiteral("99")) +
                                               P(QStringLiteral("cnpj"), QStringLiteral("11222333000181"))));

    // 999998 is the highest session number that the draw's tests accept, since TSessoesRecentes
    // leaves 999999 out. It has to be written whole, without padding or cutting.
    TRespostaFiscal f;
    f.Identificador = 999998;
    f.ChaveAcessoValidador = kChaveSemeada;
    f.IDFila = 99;
    f.ChaveAcesso = QStringLiteral("35150811222333000181599000000010000014365896");
    f.Nsu = QStringLiteral("1674068");
    f.NumerodeAprovacao = QStringLiteral("20551");
    f.Bandeira = QStringLiteral("VISA");
    f.Adquirente = QStringLiteral("STONE");
    f.CNPJ = QStringLiteral("11222333000181");
    f.ImpressaoFiscal = QStringLiteral("<b>Cupom</b> & via");
    f.NumeroDocumento = QStringLiteral("1");
    EXPECT_EQ(f.GetAsXMLString(),
              Envelope(999998, QStringLiteral("RespostaFiscal"), kChaveSemeada,
                       P(QStringLiteral("idFila"), QStringLiteral("99")) +
                           P(QStringLiteral("ChaveAcesso"), QStringLiteral("35150811222333000181599000000010000014365896")) +
                           P(QStringLiteral("Nsu"), QStringLiteral("1674068")) + P(QStringLiteral("NumerodeAprovacao"), QStringLiteral("20551")) +
                           P(QStringLiteral("Bandeira"), QStringLiteral("VISA")) + P(QStringLiteral("Adquirente"), QStringLiteral("STONE")) +
                           P(QStringLiteral("CNPJ"), QStringLiteral("11222333000181")) +
                           // Every value is escaped: a receipt's text never opens an element.
                           P(QStringLiteral("ImpressaoFiscal"), QStringLiteral("&lt;b&gt;Cupom&lt;/b&gt; &amp; via")) +
                           P(QStringLiteral("NumeroDocumento"), QStringLiteral("1"))));
}

TEST_F(VFPe, ValorComCDataTambemEscapado)
{
    // Unlike the Integrador's own parameters, a VFP-e value is text for the validator, never markup.
    TRespostaFiscal f;
    // The value holds the closing tags of its own parameter inside a CDATA section. If the section
    // were passed through as it is, those tags would reach the file as markup characters; escaped,
    // even the final ]]> becomes ]]&gt; and the parameter still ends where the writer closes it.
    f.ChaveAcessoValidador = kOutraChave;
    f.ImpressaoFiscal = QStringLiteral("<![CDATA[</Valor></Parametro>]]>");
    const QString xml = f.GetAsXMLString();
    EXPECT_TRUE(xml.contains(P(QStringLiteral("ImpressaoFiscal"),
                               QStringLiteral("&lt;![CDATA[&lt;/Valor&gt;&lt;/Parametro&gt;]]&gt;"))))
        << xml.toStdString();
}

TEST_F(VFPe, CamposVaziosSaoEscritosEAlertados)
{
    // The writer is used directly because GetAsXMLString gives only the text, while the result of
    // GerarXml and the list of alerts are what is checked here. Missing texts do not stop the
    // writing: the document comes out complete, with <Valor/> for each empty text and 0 for each
    // number, and GerarXml returns false.
    TVerificarStatusValidador v;
    TVerificarStatusValidadorW w(v);
    EXPECT_FALSE(w.GerarXml());
    EXPECT_EQ(w.Gerador.ArquivoFormatoXML,
              S("<Integrador><Identificador><Valor>0</Valor></Identificador>"
                "<Componente Nome=\"VFP-e\"><Metodo Nome=\"VerificarStatusValidador\">"
                "<Construtor><Parametros><Parametro><Nome>chaveAcessoValidador</Nome><Valor/></Parametro></Parametros></Construtor>"
                "<Parametros><Parametro><Nome>idFila</Nome><Valor>0</Valor></Parametro>"
                "<Parametro><Nome>cnpj</Nome><Valor/></Parametro></Parametros>"
                "</Metodo></Componente></Integrador>"));
    // One alert for the key in the constructor, one for the missing CNPJ.
    ASSERT_EQ(w.Gerador.ListaDeAlertas.size(), 2);
    // The alerts come in the order of writing, the constructor's key before the method's
    // parameters. The idFila of 0 raises none, which is why there are two alerts for three
    // parameters. The ASSERT on the size comes first because indexing past the end of the list is
    // not allowed.
    EXPECT_TRUE(w.Gerador.ListaDeAlertas[0].contains(QStringLiteral("<Construtor>"))) << w.Gerador.ListaDeAlertas[0].toStdString();
    EXPECT_FALSE(w.Gerador.ListaDeAlertas[1].contains(QStringLiteral("<Construtor>"))) << w.Gerador.ListaDeAlertas[1].toStdString();
    for (const QString& alerta : w.Gerador.ListaDeAlertas)
        EXPECT_TRUE(alerta.contains(QStringLiteral("Nenhum valor informado"))) << alerta.toStdString();

    // The opposite case: with all the texts filled GerarXml returns true, so the false above comes
    // from the empty fields and not from the writer itself.
    TEnviarPagamento completo = Pagamento(kOutraChave, "1");
    TEnviarPagamentoW wp(completo);
    EXPECT_TRUE(wp.GerarXml());
}

TEST_F(VFPe, ClearDoPagamentoGuardaAsOpcoesDoTerminal)
{
    TEnviarPagamento p = Pagamento(kChaveSemeada, "12.5");
    // Pagamento leaves these two options false, which is also what a Clear that reset them would
    // give. Turning them on first makes the difference visible: they have to be still true
    // afterwards, while the session, the keys, the CNPJ and the amounts are emptied.
    p.EmitirCupomNFCE = true;
    p.HabilitarControleAntiFraude = true;
    p.Clear();
    EXPECT_EQ(p.Identificador, 0);
    EXPECT_TRUE(p.ChaveAcessoValidador.isEmpty());
    EXPECT_TRUE(p.ChaveRequisicao.isEmpty());
    EXPECT_TRUE(p.Estabelecimento.isEmpty());
    EXPECT_TRUE(p.SerialPOS.isEmpty());
    EXPECT_TRUE(p.CNPJ.isEmpty());
    EXPECT_TRUE(p.IcmsBase.ehZero());
    EXPECT_TRUE(p.ValorTotalVenda.ehZero());
    EXPECT_TRUE(p.HabilitarMultiplosPagamentos);
    EXPECT_TRUE(p.HabilitarControleAntiFraude);
    EXPECT_EQ(p.CodigoMoeda, QStringLiteral("BRL"));
    EXPECT_TRUE(p.EmitirCupomNFCE);
    EXPECT_EQ(p.OrigemPagamento, QStringLiteral("Mesa 1"));

    // A payment status has no terminal options to preserve in this check: the queue number and the
    // amount both go back to zero.
    TStatusPagamento s;
    s.IDFila = 3;
    s.ValorPagamento = D("2.5");
    s.Clear();
    EXPECT_EQ(s.IDFila, 0);
    EXPECT_TRUE(s.ValorPagamento.ehZero());
}

TEST_F(VFPe, PedidoDePagamentoLidoDeVolta)
{
    // The currency and the coupon option are set before the reading and do not appear in the text,
    // so their checks at the end show that an element that is absent leaves its field as it was.
    TEnviarPagamento p;
    p.CodigoMoeda = QStringLiteral("BRL");
    p.EmitirCupomNFCE = true;
    // The form read here is not the one GetAsXMLString writes: the fields are direct children of
    // EnviarPagamento, with no Integrador envelope and no Nome and Valor pairs. Amounts are
    // accepted with a point or a comma, so 12,5 reads as 12.5, and entities are decoded, so &amp;
    // becomes a plain ampersand.
    p.SetAsXMLString(S("<EnviarPagamento><identificador>42</identificador>"
                       "<chaveAcessoValidador>CHAVE</chaveAcessoValidador><ChaveRequisicao>REQ</ChaveRequisicao>"
                       "<Estabelecimento>Loja &amp; Cia</Estabelecimento><CNPJ>11222333000181</CNPJ>"
                       "<SerialPOS>POS-9</SerialPOS><IcmsBase>1.5</IcmsBase><ValorTotalVenda>12,5</ValorTotalVenda>"
                       "</EnviarPagamento>"));
    EXPECT_EQ(p.Identificador, 42);
    EXPECT_EQ(p.ChaveAcessoValidador, QStringLiteral("CHAVE"));
    EXPECT_EQ(p.ChaveRequisicao, QStringLiteral("REQ"));
    EXPECT_EQ(p.Estabelecimento, QStringLiteral("Loja & Cia"));
    EXPECT_EQ(p.CNPJ, QStringLiteral("11222333000181"));
    EXPECT_EQ(p.SerialPOS, QStringLiteral("POS-9"));
    EXPECT_EQ(p.IcmsBase, D("1.5"));
    EXPECT_EQ(p.ValorTotalVenda, D("12.5"));
    EXPECT_EQ(p.CodigoMoeda, QStringLiteral("BRL"));
    EXPECT_TRUE(p.EmitirCupomNFCE);
}

TEST_F(VFPe, RespostasEmTextoSimples)
{
    // A text without markup is taken whole as the answer's single value, and XML() still gives
    // back the text received.
    TRetornoRespostaFiscal f;
    f.SetXML(QStringLiteral("885471"));
    EXPECT_EQ(f.IdRespostaFiscal, QStringLiteral("885471"));
    EXPECT_EQ(f.XML(), QStringLiteral("885471"));

    TRespostaStatusPagamento s;
    s.SetXML(QStringLiteral("Status recebido"));
    EXPECT_EQ(s.Retorno, QStringLiteral("Status recebido"));

    // A text that names "retorno" or the Integrador is read as XML, in any letter case.
    s.SetXML(QStringLiteral("<RETORNO>7</RETORNO>"));
    EXPECT_EQ(s.Retorno, QStringLiteral("7"));
    // The word alone is enough to choose the XML reading, even with no tag in the text. No element
    // is then found, and the identifier is emptied instead of keeping the 885471 from the first
    // SetXML on this same object.
    f.SetXML(QStringLiteral("erro do integrador"));
    EXPECT_TRUE(f.IdRespostaFiscal.isEmpty());

    // The answer to a payment has no plain form: its fields read empty.
    TRespostaPagamento p;
    p.SetXML(QStringLiteral("123"));
    EXPECT_EQ(p.IDPagamento, 0);
    EXPECT_TRUE(p.Mensagem.isEmpty());
    EXPECT_EQ(p.XML(), QStringLiteral("123"));
}

TEST_F(VFPe, RespostasCompletas)
{
    // The root element is left open on purpose: each answer below appends its own Resposta and the
    // closing Integrador tag. Used alone, this text is not a complete document.
    const QString integrador = QStringLiteral(
        "<Integrador><Identificador><Valor>4321</Valor></Identificador>"
        "<IntegradorResposta><Codigo>AP</Codigo><Valor>Arquivo processado</Valor></IntegradorResposta>");

    TRespostaPagamento p;
    p.SetXML(integrador + S("<Resposta><IdPagamento>1674068</IdPagamento><Mensagem>Pagamento recebido &amp; registrado</Mensagem>"
                            "<StatusPagamento>Enviado</StatusPagamento><retorno>ok</retorno></Resposta></Integrador>"));
    EXPECT_EQ(p.IDPagamento, 1674068);
    EXPECT_EQ(p.Mensagem, QStringLiteral("Pagamento recebido & registrado"));
    EXPECT_EQ(p.StatusPagamento, QStringLiteral("Enviado"));
    EXPECT_EQ(p.Retorno, QStringLiteral("ok"));
    // Valor appears twice in the text, once inside Identificador and once inside
    // IntegradorResposta. Each must be read from its own parent: the first gives the number 4321,
    // the second the message.
    EXPECT_EQ(p.IntegradorResposta.Identificador, 4321);
    EXPECT_EQ(p.IntegradorResposta.Codigo, QStringLiteral("AP"));
    EXPECT_EQ(p.IntegradorResposta.Valor, QStringLiteral("Arquivo processado"));

    TRespostaVerificarStatusValidador v;
    // The elements come in a different order from the one EnviarStatusPagamento writes, so the
    // reading has to go by name and not by position. The amount arrives with a comma and has to
    // equal 10.50. There is no retorno element, which leaves Retorno empty without disturbing the
    // other fields.
    v.SetXML(integrador + S("<Resposta><CodigoAutorizacao>20551</CodigoAutorizacao><Bin>123456</Bin>"
                            "<DonoCartao>TESTE</DonoCartao><DataExpiracao>01/29</DataExpiracao>"
                            "<InstituicaoFinanceira>STONE</InstituicaoFinanceira><Parcelas>3</Parcelas>"
                            "<UltimosQuatroDigitos>1234</UltimosQuatroDigitos><CodigoPagamento>12846</CodigoPagamento>"
                            "<ValorPagamento>10,5</ValorPagamento><IdFila>99</IdFila><Tipo>1</Tipo>"
                            "</Resposta></Integrador>"));
    EXPECT_EQ(v.CodigoAutorizacao, QStringLiteral("20551"));
    EXPECT_EQ(v.Bin, QStringLiteral("123456"));
    EXPECT_EQ(v.DonoCartao, QStringLiteral("TESTE"));
    EXPECT_EQ(v.DataExpiracao, QStringLiteral("01/29"));
    EXPECT_EQ(v.InstituicaoFinanceira, QStringLiteral("STONE"));
    EXPECT_EQ(v.Parcelas, 3);
    EXPECT_EQ(v.UltimosQuatroDigitos, 1234);
    EXPECT_EQ(v.CodigoPagamento, QStringLiteral("12846"));
    EXPECT_EQ(v.ValorPagamento, D("10.50"));
    EXPECT_EQ(v.IDFila, 99);
    EXPECT_EQ(v.Tipo, QStringLiteral("1"));
    EXPECT_TRUE(v.Retorno.isEmpty());
    EXPECT_EQ(v.IntegradorResposta.Codigo, QStringLiteral("AP"));

    // IdRespostaFiscal is filled from the retorno element, the same one that fills Retorno in the
    // payment status answer below. Only the meaning of its content changes with the class that
    // reads it.
    TRetornoRespostaFiscal f;
    f.SetXML(integrador + QStringLiteral("<Resposta><retorno>885471</retorno></Resposta></Integrador>"));
    EXPECT_EQ(f.IdRespostaFiscal, QStringLiteral("885471"));
    EXPECT_EQ(f.IntegradorResposta.Identificador, 4321);

    TRespostaStatusPagamento s;
    s.SetXML(integrador + QStringLiteral("<Resposta><retorno>Status do pagamento recebido</retorno></Resposta></Integrador>"));
    EXPECT_EQ(s.Retorno, QStringLiteral("Status do pagamento recebido"));
    EXPECT_EQ(s.IntegradorResposta.Codigo, QStringLiteral("AP"));
}

TEST_F(VFPe, IdentificadoresAlemDe32BitsLidosEEscritosInteiros)
{
    // The validator's payment and queue identifiers are 64-bit: none is cut to 32.
    TRespostaPagamento p;
    // 5000000001 is above the 32-bit range: keeping only the low 32 bits would leave 705032705, a
    // number that looks like a valid identifier and would go unnoticed.
    p.SetXML(S("<Integrador><Resposta><IdPagamento>5000000001</IdPagamento><retorno>ok</retorno></Resposta></Integrador>"));
    EXPECT_EQ(p.IDPagamento, Q_INT64_C(5000000001));

    TRespostaVerificarStatusValidador v;
    // This is 2 to the power of 32 plus 1, so a cut to 32 bits would leave exactly 1.
    v.SetXML(S("<Integrador><Resposta><IdFila>4294967297</IdFila></Resposta></Integrador>"));
    EXPECT_EQ(v.IDFila, Q_INT64_C(4294967297));

    // The same rule in the other direction: the identifier that came in an answer is sent back in
    // the next request, so the writer must keep all its digits too.
    TVerificarStatusValidador pedido;
    pedido.Identificador = 5;
    pedido.ChaveAcessoValidador = kChaveSemeada;
    pedido.IDFila = Q_INT64_C(5000000001);
    pedido.CNPJ = QStringLiteral("11222333000181");
    EXPECT_TRUE(pedido.GetAsXMLString().contains(P(QStringLiteral("idFila"), QStringLiteral("5000000001"))));
}

TEST_F(VFPe, NovaLeituraNaoGuardaOQueAAnteriorLeu)
{
    // One object reads two answers in a row. The second has neither a payment code nor an amount,
    // so whatever is still in those fields could only have come from the first. The values also
    // sit directly under Integrador here, without a Resposta around them, and are found all the
    // same.
    TRespostaVerificarStatusValidador v;
    v.SetXML(QStringLiteral("<Integrador><IntegradorResposta><Codigo>AP</Codigo></IntegradorResposta>"
                            "<CodigoPagamento>1</CodigoPagamento><ValorPagamento>3.00</ValorPagamento></Integrador>"));
    EXPECT_EQ(v.CodigoPagamento, QStringLiteral("1"));
    v.SetXML(QStringLiteral("<Integrador><IntegradorResposta><Codigo>EE</Codigo></IntegradorResposta></Integrador>"));
    EXPECT_TRUE(v.CodigoPagamento.isEmpty());
    EXPECT_TRUE(v.ValorPagamento.ehZero());
    EXPECT_EQ(v.IntegradorResposta.Codigo, QStringLiteral("EE"));

    // Clear keeps the text.
    v.Clear();
    EXPECT_TRUE(v.IntegradorResposta.Codigo.isEmpty());
    EXPECT_FALSE(v.XML().isEmpty());
}

namespace {

// The day of this instant names the copies' folder, so Backup/20261217 in Copia and in the
// EnviarPagamento test has to change along with it. SemResposta also measures its wait from here.
const QDateTime kInicio(QDate(2026, 12, 17), QTime(10, 0, 0));

// The Integrador's folders in a program folder of the test's own, the fake Integrador answering
// inside the injected clock's pauses, and the component's log collected.
class VFPeIntegrador : public VFPe {
protected:
    // The order matters: the base class puts the seeded key in place, the program folder is set
    // before the component is created, and the clock needs the fake Integrador that it drives. The
    // component is told only the backup folder here; it meets the fake through the Input and
    // Output folders under the program folder.
    void SetUp() override
    {
        VFPe::SetUp();
        ASSERT_TRUE(pasta.isValid());
        plat::DefinirPastaPrograma(pasta.path());
        falso = std::make_unique<TIntegradorFalsoTeste>(pasta.filePath(QStringLiteral("Integrador/Input/")),
                                                        pasta.filePath(QStringLiteral("Integrador/Output/")));
        relogio = std::make_unique<RelogioIntegradorTeste>(kInicio, *falso);
        integrador = std::make_unique<TVOZaIntegrador>();
        integrador->SetPastaBackup(pasta.filePath(QStringLiteral("Backup")));
        // The handler keeps a pointer to the fixture and appends to log. That member is declared
        // after integrador and so would be destroyed before it, which is one reason why TearDown
        // destroys the component explicitly.
        integrador->OnGravarLog = [this](const QString& linha, bool& tratado) {
            log << linha;
            tratado = true;
        };
        // A fixed number makes the file names predictable. It also means that two calls to the
        // same method in one test use the same file name.
        integrador->OnGetNumeroSessao = [](int& n) { n = 4321; };
    }
    void TearDown() override
    {
        // Taken apart in the reverse order of SetUp: the component first, then the clock, which
        // refers to the fake, and then the fake. The program folder is reset before the temporary
        // folder is removed with the fixture, so the setting does not go on pointing to a folder
        // that is gone.
        integrador.reset();
        relogio.reset();
        falso.reset();
        plat::DefinirPastaPrograma(QString());
        VFPe::TearDown();
    }
    QString Copia(const QString& nome) const
    {
        // A copy that does not exist gives an empty text, which would satisfy a check that a key
        // is absent; LerArquivo has by then already recorded the failure.
        return QString::fromUtf8(LerArquivo(pasta.filePath(QStringLiteral("Backup/20261217/")) + nome));
    }
    static QByteArray LerArquivo(const QString& caminho)
    {
        QFile f(caminho);
        // EXPECT and not ASSERT, because googletest's ASSERT macros return without a value and so
        // do not compile in a function that returns one.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
        return f.readAll();
    }

    // Declared first among the members so that it is destroyed last, after everything that works
    // with files inside it.
    QTemporaryDir pasta;
    std::unique_ptr<TIntegradorFalsoTeste> falso;
    std::unique_ptr<RelogioIntegradorTeste> relogio;
    std::unique_ptr<TVOZaIntegrador> integrador;
    QStringList log;
};

}  // namespace

// The payment goes out under its own session as "enviarpagamento-<session>.xml" (no time part, no
// homologation prefix), with the validator's keys in the file and nowhere else.
TEST_F(VFPeIntegrador, EnviarPagamento)
{
    falso->Validador.IDPagamento = 1674068;
    TEnviarPagamento p = Pagamento(kChaveSemeada, "12.5");
    // Pagamento already fills in 4321, the same number the handler gives. Zeroed here, the 4321
    // found after the call can only have been assigned by EnviarPagamento, which writes the
    // session into the caller's own object.
    p.Identificador = 0;
    const std::unique_ptr<TRespostaPagamento> r = integrador->EnviarPagamento(p);

    ASSERT_TRUE(r);
    EXPECT_EQ(p.Identificador, 4321);
    EXPECT_EQ(integrador->NumeroSessao(), 4321);
    EXPECT_EQ(falso->ArquivosVistos(), QStringList{QStringLiteral("enviarpagamento-4321.xml")});
    EXPECT_EQ(r->IDPagamento, 1674068);
    EXPECT_EQ(r->Mensagem, QStringLiteral("Pagamento recebido"));
    EXPECT_EQ(r->StatusPagamento, QStringLiteral("Enviado"));
    EXPECT_EQ(r->IntegradorResposta.Identificador, 4321);
    EXPECT_EQ(r->IntegradorResposta.Codigo, QStringLiteral("AP"));
    EXPECT_EQ(r->XML(), integrador->UltimaResposta());

    // The request file is what the writer wrote, secrets included: the validator needs them.
    ASSERT_EQ(falso->Pedidos().size(), 1);
    const TPedidoIntegradorTeste pedido = falso->Pedidos().value(0);
    // The comparison works only after the call: p now carries the session that was sent. Text
    // taken from p before it would have had 0 as its identifier.
    EXPECT_EQ(pedido.texto, p.GetAsXMLString());
    EXPECT_EQ(pedido.componente, QStringLiteral("VFP-e"));
    EXPECT_EQ(pedido.metodo, QStringLiteral("EnviarPagamento"));
    // The constructor's key comes first in the list because Nomes takes in the constructor's
    // parameters as well as the method's.
    EXPECT_EQ(pedido.Nomes(), (QStringList{QStringLiteral("chaveAcessoValidador"), QStringLiteral("ChaveRequisicao"),
                                           QStringLiteral("Estabelecimento"), QStringLiteral("SerialPos"), QStringLiteral("Cnpj"),
                                           QStringLiteral("IcmsBase"), QStringLiteral("ValorTotalVenda"),
                                           QStringLiteral("HabilitarMultiplosPagamentos"), QStringLiteral("HabilitarControleAntiFraude"),
                                           QStringLiteral("CodigoMoeda"), QStringLiteral("EmitirCupomNFCE"), QStringLiteral("OrigemPagamento")}));
    EXPECT_EQ(pedido.Parametro(QStringLiteral("chaveAcessoValidador")), kChaveSemeada);
    EXPECT_EQ(pedido.Parametro(QStringLiteral("ChaveRequisicao")), p.ChaveRequisicao);
    EXPECT_EQ(pedido.Parametro(QStringLiteral("ValorTotalVenda")), QStringLiteral("12,5"));

    // The log shows the request whole but for the keys; so does the copy.
    const QString todoLog = log.join(QLatin1Char('\n'));
    EXPECT_TRUE(todoLog.contains(QStringLiteral("EnviarPagamento( <Integrador>"))) << todoLog.toStdString();
    const QString copia = Copia(QStringLiteral("enviarpagamento-4321.xml"));
    // Four things are needed of each text: neither key may appear, both parameters must still be
    // there with the mask as their value, and an ordinary parameter must be untouched. Checking
    // only that the keys are absent would also accept a log or a copy with nothing in it. The mask
    // has eight characters whatever the key, here 36 long.
    for (const QString& texto : {todoLog, copia}) {
        EXPECT_FALSE(texto.contains(kChaveSemeada)) << texto.toStdString();
        EXPECT_FALSE(texto.contains(p.ChaveRequisicao)) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("<Nome>ChaveRequisicao</Nome><Valor>********</Valor>"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("<Nome>chaveAcessoValidador</Nome><Valor>********</Valor>"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(P(QStringLiteral("Estabelecimento"), QStringLiteral("10")))) << texto.toStdString();
    }
    // The answer's copy goes by the method's name as called.
    EXPECT_EQ(QDir(pasta.filePath(QStringLiteral("Backup/20261217"))).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("EnviarPagamento-resposta-4321.xml"), QStringLiteral("enviarpagamento-4321.xml")}));
    // The answer has been taken out of Output by the end of the exchange; what remains of it is
    // the copy in the backup folder.
    EXPECT_EQ(QDir(pasta.filePath(QStringLiteral("Integrador/Output"))).entryList(QDir::Files), QStringList());
}

TEST_F(VFPeIntegrador, PagamentoRecusadoTemIdZero)
{
    // A refusal is an ordinary answer and not an exception: the object comes back, and the caller
    // has to look at IDPagamento, where 0 means refused, and find the reason in Mensagem.
    falso->Validador.IDPagamento = 0;
    falso->Validador.Mensagem = QStringLiteral("Chave de acesso inválida");
    TEnviarPagamento p = Pagamento(kOutraChave, "3");
    const auto r = integrador->EnviarPagamento(p);
    EXPECT_EQ(r->IDPagamento, 0);
    EXPECT_EQ(r->Mensagem, QStringLiteral("Chave de acesso inválida"));
    EXPECT_EQ(falso->Pedidos().value(0).Parametro(QStringLiteral("ValorTotalVenda")), QStringLiteral("3.00"));
}

TEST_F(VFPeIntegrador, VerificarStatusValidadorComESemCodigoDePagamento)
{
    // valor is the amount the fake answers with and lido the amount the caller must read, so 12,5
    // with a comma has to arrive as 12.5. Without a payment code the field reads empty, while the
    // rest of the answer is still filled in.
    struct Caso {
        bool comCodigo;
        const char* valor;
        const char* lido;
    };
    const std::vector<Caso> casos = {{true, "10.00", "10"}, {true, "12,5", "12.5"}, {false, "0", "0"}};
    for (const Caso& c : casos) {
        falso->Validador.ComCodigoPagamento = c.comCodigo;
        falso->Validador.ValorPagamento = QString::fromLatin1(c.valor);
        TVerificarStatusValidador v;
        v.ChaveAcessoValidador = kOutraChave;
        v.IDFila = 1674068;
        v.CNPJ = QStringLiteral("11222333000181");
        const auto r = integrador->VerificarStatusValidador(v);
        ASSERT_TRUE(r);
        EXPECT_EQ(v.Identificador, 4321);
        EXPECT_EQ(r->CodigoPagamento, c.comCodigo ? QStringLiteral("12846") : QString()) << c.valor;
        EXPECT_EQ(r->ValorPagamento, D(c.lido)) << c.valor;
        EXPECT_EQ(r->IDFila, 1674068);
        EXPECT_EQ(r->CodigoAutorizacao, QStringLiteral("20551"));
        EXPECT_EQ(r->UltimosQuatroDigitos, 1234);
        EXPECT_EQ(r->Parcelas, 1);
    }
    // Three requests but a single file name, since each call got session 4321 from the handler and
    // the name is made of the method and the session.
    EXPECT_EQ(falso->Pedidos().size(), 3);
    EXPECT_EQ(falso->ArquivosVistos(), QStringList{QStringLiteral("verificarstatusvalidador-4321.xml")});
    EXPECT_FALSE(log.join(QLatin1Char('\n')).contains(kOutraChave));
}

TEST_F(VFPeIntegrador, StatusERespostaFiscalEmTextoSimples)
{
    TStatusPagamento s;
    s.ChaveAcessoValidador = kOutraChave;
    s.ValorPagamento = D("10.5");
    s.IDFila = 7;
    const auto rs = integrador->EnviarStatusPagamento(s);
    EXPECT_EQ(rs->Retorno, QStringLiteral("Status do pagamento recebido"));
    EXPECT_EQ(rs->IntegradorResposta.Codigo, QStringLiteral("AP"));

    // Set before the call because the fake puts it in its answer to RespostaFiscal, from which it
    // comes back as IdRespostaFiscal.
    falso->Validador.IdRespostaFiscal = QStringLiteral("991");
    TRespostaFiscal f;
    f.ChaveAcessoValidador = kOutraChave;
    f.IDFila = 7;
    f.ChaveAcesso = QStringLiteral("35150811222333000181599000000010000014365896");
    const auto rf = integrador->RespostaFiscal(f);
    EXPECT_EQ(rf->IdRespostaFiscal, QStringLiteral("991"));
    EXPECT_EQ(f.Identificador, 4321);

    // The requests are kept in the order in which they were sent. The file names are the method's
    // name in lower case followed by the session, so RespostaFiscal gives respostafiscal-4321.xml.
    const QList<TPedidoIntegradorTeste> pedidos = falso->Pedidos();
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_EQ(pedidos[0].metodo, QStringLiteral("EnviarStatusPagamento"));
    EXPECT_EQ(pedidos[0].Parametro(QStringLiteral("ValorPagamento")), QStringLiteral("10.50"));
    EXPECT_EQ(pedidos[1].metodo, QStringLiteral("RespostaFiscal"));
    EXPECT_EQ(falso->ArquivosVistos(), (QStringList{QStringLiteral("enviarstatuspagamento-4321.xml"), QStringLiteral("respostafiscal-4321.xml")}));
    EXPECT_TRUE(log.join(QLatin1Char('\n')).contains(QStringLiteral("RespostaFiscal( <Integrador>")));
}

// Each call draws its own session number; with no handler it is the terminal's own draw.
TEST_F(VFPeIntegrador, CadaChamadaComSuaSessao)
{
    integrador->OnGetNumeroSessao = nullptr;
    TRespostaFiscal f;
    f.ChaveAcessoValidador = kOutraChave;
    integrador->RespostaFiscal(f);
    // Kept aside because the second call writes its own session over the one in f. That second
    // call starts with a number already in the field and must still draw a new one. The two cannot
    // coincide by chance, since the terminal's draw leaves recent numbers out.
    const int primeira = f.Identificador;
    integrador->RespostaFiscal(f);
    EXPECT_GT(primeira, 0);
    EXPECT_NE(f.Identificador, primeira);
    EXPECT_EQ(integrador->NumeroSessao(), f.Identificador);
    EXPECT_EQ(falso->ArquivosVistos(), (QStringList{QStringLiteral("respostafiscal-%1.xml").arg(primeira),
                                                    QStringLiteral("respostafiscal-%1.xml").arg(f.Identificador)}));
}

// No answer within the wait (never less than 25 seconds of the injected clock): the exchange's error
// reaches the caller and no answer object comes back.
TEST_F(VFPeIntegrador, SemResposta)
{
    // The script makes the fake stay silent, so the component has to use up its whole wait. The
    // wait passes on the injected clock, not in real time.
    TRoteiroIntegradorTeste nunca;
    nunca.nunca = true;
    falso->Roteiros << nunca;
    // Ten seconds is below the minimum, so it must not shorten the wait: the checks at the end
    // still find at least 25.
    integrador->SetTimeout(10);
    TVerificarStatusValidador v;
    v.ChaveAcessoValidador = kOutraChave;
    std::unique_ptr<TRespostaVerificarStatusValidador> r;
    try {
        r = integrador->VerificarStatusValidador(v);
        // Reached only if the call returns. When it throws, the assignment does not take place and
        // r stays null, which is what the check after the catch confirms.
        ADD_FAILURE() << "sem exceção";
    } catch (const EComandoIntegradorException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Sem Resposta do Integrador"));
    }
    EXPECT_FALSE(r);
    EXPECT_TRUE(integrador->ErroTimeout());
    // The clock started at kInicio in SetUp, so the difference is the whole time spent. secsTo
    // counts whole seconds, so together the two bounds accept 25 or 26.
    EXPECT_GE(kInicio.secsTo(plat::Agora()), 25);
    EXPECT_LT(kInicio.secsTo(plat::Agora()), 27);
}

// An Integrador error ("EE") comes back whole: the answer object carries it, the validator's fields
// empty.
TEST_F(VFPeIntegrador, ErroDoIntegrador)
{
    // Unlike a missing answer, an error answer does not throw. IDPagamento is 0 as in a refused
    // payment, but the reason is in IntegradorResposta.Valor here, where a refusal has it in
    // Mensagem.
    TRoteiroIntegradorTeste ee;
    ee.codigo = QStringLiteral("EE");
    ee.valor = QStringLiteral("Validador indisponível");
    ee.local = TRoteiroIntegradorTeste::Local::Erro;
    falso->Roteiros << ee;
    TEnviarPagamento p = Pagamento(kOutraChave, "3");
    const auto r = integrador->EnviarPagamento(p);
    EXPECT_EQ(r->IntegradorResposta.Codigo, QStringLiteral("EE"));
    EXPECT_EQ(r->IntegradorResposta.Valor, QStringLiteral("Validador indisponível"));
    EXPECT_EQ(r->IDPagamento, 0);
    EXPECT_TRUE(r->XML().contains(QStringLiteral("<Erro>")));
}
