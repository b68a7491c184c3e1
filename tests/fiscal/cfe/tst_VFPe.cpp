// The card-payment validator's messages: each request's exact envelope (the constructor first, the
// parameters in the validator's order, the sale total in both forms), the answers read from plain
// text and from the Integrador's XML, and a payment request read back.
#include "CFeTeste.h"

#include <VFPe.h>
#include <VFPeR.h>
#include <VFPeW.h>

using namespace cfeteste;

namespace {

const QString kChaveSemeada = QStringLiteral("7E4A0B19-D6C5-4F83-A2E7-90B1D54C68FA");
const QString kOutraChave = QStringLiteral("25CFE38D-3B92-46C0-91CA-CFF751A82D3D");

QString P(const QString& nome, const QString& valor)
{
    return QStringLiteral("<Parametro><Nome>") + nome + QStringLiteral("</Nome><Valor>") + valor +
           QStringLiteral("</Valor></Parametro>");
}

// The envelope around a method's parameters.
QString Envelope(int sessao, const QString& metodo, const QString& chave, const QString& parametros)
{
    return QStringLiteral("<Integrador><Identificador><Valor>") + QString::number(sessao) +
           QStringLiteral("</Valor></Identificador><Componente Nome=\"VFP-e\"><Metodo Nome=\"") + metodo +
           QStringLiteral("\"><Construtor><Parametros>") + P(QStringLiteral("chaveAcessoValidador"), chave) +
           QStringLiteral("</Parametros></Construtor><Parametros>") + parametros +
           QStringLiteral("</Parametros></Metodo></Componente></Integrador>");
}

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
        m_anterior = ChaveValidadorSemeada();
        DefinirChaveValidadorSemeada(kChaveSemeada);
    }
    void TearDown() override { DefinirChaveValidadorSemeada(m_anterior); }

private:
    QString m_anterior;
};

}  // namespace

TEST_F(VFPe, EnviarPagamentoComAChaveSemeadaLevaOTotalComoTexto)
{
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
        const QString xml = Pagamento(c.chave, c.total).GetAsXMLString();
        EXPECT_TRUE(xml.contains(P(QStringLiteral("ValorTotalVenda"), QString::fromLatin1(c.escrito))))
            << c.total << " " << c.chave.toStdString() << "\n" << xml.toStdString();
    }
}

TEST_F(VFPe, SemChaveSemeadaDefinidaNenhumaChaveLevaOTexto)
{
    DefinirChaveValidadorSemeada(QString());
    EXPECT_TRUE(Pagamento(kChaveSemeada, "12.5").GetAsXMLString().contains(P(QStringLiteral("ValorTotalVenda"), QStringLiteral("12.50"))));
    TEnviarPagamento semChave = Pagamento(QString(), "12.5");
    EXPECT_TRUE(semChave.GetAsXMLString().contains(P(QStringLiteral("ValorTotalVenda"), QStringLiteral("12.50"))));
}

TEST_F(VFPe, DemaisPedidosNaOrdemDoValidador)
{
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

    TVerificarStatusValidador v;
    v.Identificador = 5;
    v.ChaveAcessoValidador = kChaveSemeada;
    v.IDFila = 99;
    v.CNPJ = QStringLiteral("11222333000181");
    EXPECT_EQ(v.GetAsXMLString(), Envelope(5, QStringLiteral("VerificarStatusValidador"), kChaveSemeada,
                                           P(QStringLiteral("idFila"), QStringLiteral("99")) +
                                               P(QStringLiteral("cnpj"), QStringLiteral("11222333000181"))));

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
    f.ChaveAcessoValidador = kOutraChave;
    f.ImpressaoFiscal = QStringLiteral("<![CDATA[</Valor></Parametro>]]>");
    const QString xml = f.GetAsXMLString();
    EXPECT_TRUE(xml.contains(P(QStringLiteral("ImpressaoFiscal"),
                               QStringLiteral("&lt;![CDATA[&lt;/Valor&gt;&lt;/Parametro&gt;]]&gt;"))))
        << xml.toStdString();
}

TEST_F(VFPe, CamposVaziosSaoEscritosEAlertados)
{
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
    EXPECT_TRUE(w.Gerador.ListaDeAlertas[0].contains(QStringLiteral("<Construtor>"))) << w.Gerador.ListaDeAlertas[0].toStdString();
    EXPECT_FALSE(w.Gerador.ListaDeAlertas[1].contains(QStringLiteral("<Construtor>"))) << w.Gerador.ListaDeAlertas[1].toStdString();
    for (const QString& alerta : w.Gerador.ListaDeAlertas)
        EXPECT_TRUE(alerta.contains(QStringLiteral("Nenhum valor informado"))) << alerta.toStdString();

    TEnviarPagamento completo = Pagamento(kOutraChave, "1");
    TEnviarPagamentoW wp(completo);
    EXPECT_TRUE(wp.GerarXml());
}

TEST_F(VFPe, ClearDoPagamentoGuardaAsOpcoesDoTerminal)
{
    TEnviarPagamento p = Pagamento(kChaveSemeada, "12.5");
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

    TStatusPagamento s;
    s.IDFila = 3;
    s.ValorPagamento = D("2.5");
    s.Clear();
    EXPECT_EQ(s.IDFila, 0);
    EXPECT_TRUE(s.ValorPagamento.ehZero());
}

TEST_F(VFPe, PedidoDePagamentoLidoDeVolta)
{
    TEnviarPagamento p;
    p.CodigoMoeda = QStringLiteral("BRL");
    p.EmitirCupomNFCE = true;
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
    EXPECT_EQ(p.IntegradorResposta.Identificador, 4321);
    EXPECT_EQ(p.IntegradorResposta.Codigo, QStringLiteral("AP"));
    EXPECT_EQ(p.IntegradorResposta.Valor, QStringLiteral("Arquivo processado"));

    TRespostaVerificarStatusValidador v;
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

    TRetornoRespostaFiscal f;
    f.SetXML(integrador + QStringLiteral("<Resposta><retorno>885471</retorno></Resposta></Integrador>"));
    EXPECT_EQ(f.IdRespostaFiscal, QStringLiteral("885471"));
    EXPECT_EQ(f.IntegradorResposta.Identificador, 4321);

    TRespostaStatusPagamento s;
    s.SetXML(integrador + QStringLiteral("<Resposta><retorno>Status do pagamento recebido</retorno></Resposta></Integrador>"));
    EXPECT_EQ(s.Retorno, QStringLiteral("Status do pagamento recebido"));
    EXPECT_EQ(s.IntegradorResposta.Codigo, QStringLiteral("AP"));
}

TEST_F(VFPe, NovaLeituraNaoGuardaOQueAAnteriorLeu)
{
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
