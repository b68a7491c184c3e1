// The SAT operations on a scripted device: the date check and the status answer's message, the
// sale authorised and filed under the device's month, a refused sale, the cancellations with the
// sale's file found or not, the session query, requests refused before anything is sent, the session
// observer told before the device sees the command (and one that raises sending nothing), and one
// status query per run.
#include "ConfigSAT.h"
#include "NotaFiscal.h"

#include <BancoTeste.h>
#include <ConfigArquivo.h>
#include <PastaPrograma.h>
#include <Relogio.h>
#include <RespondedorTeste.h>
#include <VOZaIntegrador.h>
#include <VOZaSAT.h>
#include <VOZaSATClass.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using testsupport::BancoTeste;
using testsupport::RespondedorTeste;

namespace {

// Turns Qt text into UTF-8 std::string, which gtest prints readably when a comparison fails.
std::string s(const QString& t)
{
    return t.toStdString();
}

// Both keys are 44 bare digits. The "CFe" prefix is added where an answer, a request or a file
// name needs it. The two differ near the end, so a test can tell the sale's key from the
// cancellation's.
const QString kChave = QStringLiteral("35240561099008000141599000040190000024306370");
const QString kChaveCanc = QStringLiteral("35240561099008000141599000040190000034306371");

// What the scripted device answers and what it was asked, in order.
struct Dispositivo {
    // One minute behind the fixture's clock (09:31) but on the same day, so the date check passes
    // by default. The month folders 2024/05 in the expected paths match this date.
    QDateTime dataHora = QDateTime(QDate(2024, 5, 15), QTime(9, 30, 0));
    // The status answer's code; 10000 carries the status fields.
    int codigoStatus = 10000;
    // 6000 makes the scripted sale succeed. Another value is sent back as a refusal, with no
    // document or key.
    int codigoVenda = 6000;
    // 7000 makes the cancellation succeed. Another value selects the fixed 07007 refusal, whatever
    // the number is.
    int codigoCancelamento = 7000;
    // The key of the authorised document the device gives back.
    QString chave = kChave;
    // One entry per command, its name followed by the session number, as in "EnviarDadosVenda 2".
    // Comparing the whole list proves the order, the session numbers and that nothing else was
    // sent.
    QStringList chamadas;
    // The bytes of the last sale request, kept for refused sales too, so a test can compare them
    // with what was returned and saved.
    QByteArray dadosVenda;
    // The Integrador each new driver found on its component.
    QList<TVOZaIntegrador*> integradores;
};

// The device's answers carry the document as Base64 in one of the fields between bars, which keeps
// bars and line breaks of the XML out of the answer's layout.
QString Base64(const QByteArray& xml)
{
    return QString::fromLatin1(xml.toBase64());
}

// Built from fixed values, so a second call yields the text the scripted device gave and the tests
// use it as the expected XML. One unit at 10 gives the total of 10 and the payment of 10, in step
// with Venda(). Changing a value here changes both sides of those comparisons.
QByteArray CFeAutorizado(const QString& chave = kChave)
{
    vovCFe::TCFe cfe;
    cfe.infCFe.ID = chave;
    // Read from text so that 0.07 stays an exact decimal and never passes through a binary double.
    cfe.infCFe.versao = TvovMoeda(plat::Decimal::deTexto(u"0.07"));
    cfe.infCFe.versaoDadosEnt = TvovMoeda(plat::Decimal::deTexto(u"0.07"));
    cfe.ide.cUF = 35;
    cfe.ide.cNF = 430637;
    cfe.ide.modelo = 59;
    // The same serial number that the status answer gives in its sixth field.
    cfe.ide.nserieSAT = 900004019;
    cfe.ide.nCFe = 243;
    cfe.ide.SetdEmi(QDate(2024, 5, 15));
    cfe.ide.SethEmi(QTime(9, 30, 0));
    cfe.ide.signAC = QStringLiteral("ASSINATURA-SECRETA");
    cfe.ide.numeroCaixa = 3;
    cfe.Emit.CNPJ = QStringLiteral("61099008000141");
    cfe.Emit.IE = QStringLiteral("111111111111");
    auto* item = cfe.Det.New();
    item->nItem = 1;
    item->Prod.cProd = QStringLiteral("101");
    item->Prod.xProd = QStringLiteral("X-BURGUER");
    item->Prod.CFOP = QStringLiteral("5102");
    item->Prod.uCom = QStringLiteral("UN");
    item->Prod.qCom = TvovMoeda(1);
    item->Prod.vUnCom = 10;
    cfe.Total.vCFe = TvovMoeda(10);
    cfe.Pagto.New()->vMP = TvovMoeda(10);
    return cfe.GerarXML(false);
}

// The cancellation has a key of its own and points to the cancelled sale through chCanc, which
// takes the "CFe" prefix. Its date and time are those that Cancelamento() sends by default.
QByteArray CFeCancelado()
{
    vovCFeCanc::TCFeCanc canc;
    canc.infCFe.ID = kChaveCanc;
    canc.infCFe.chCanc = QStringLiteral("CFe") + kChave;
    canc.infCFe.SetdEmi(QDate(2024, 4, 30));
    canc.infCFe.SethEmi(QTime(20, 0, 0));
    canc.ide.cUF = 35;
    canc.ide.nserieSAT = 900004019;
    canc.ide.numeroCaixa = 3;
    canc.ide.signAC = QStringLiteral("ASSINATURA-SECRETA");
    canc.Emit.CNPJ = QStringLiteral("61099008000141");
    return canc.GerarXML(false);
}

// Takes the place of the real driver: each command is noted in the shared Dispositivo and answered
// with a line of fields separated by bars, the session number first. The component above it
// therefore runs its own parsing, filing and logging, with no device or library present.
class SATRoteirizado : public TVOZaSATClass {
public:
    // The Integrador is noted at the moment of construction because the component may be linked to
    // another one later; the MF-e test depends on seeing the earlier one.
    SATRoteirizado(TVOZaSAT* dono, Dispositivo& d) : TVOZaSATClass(dono), m_d(d) { d.integradores << dono->Integrador(); }
    // Nothing is loaded, so the library path in the settings can point to a file that does not
    // exist.
    void Inicializar() override {}
    void DesInicializar() override {}

    QByteArray ConsultarStatusOperacional() override
    {
        // The number comes from the component that owns the driver, so the recorded calls show the
        // session the component drew for this command.
        const int sessao = Owner()->numeroSessao();
        m_d.chamadas << QStringLiteral("ConsultarStatusOperacional %1").arg(sessao);
        // A failed status has just the code and the message: with code 9999 in session 1 the
        // answer is "1|9999|0|Sem comunicação com o SAT|". The date and serial fields are absent.
        if (m_d.codigoStatus != 10000)
            return QStringLiteral("%1|%2|0|Sem comunicação com o SAT|").arg(sessao).arg(m_d.codigoStatus).toUtf8();
        // The fields are found by position, so the ones left empty must still be there: 28 entries
        // joined by bars keep index 5 as the serial and index 17 as the date.
        QStringList c(28);
        c[0] = QString::number(sessao);
        c[1] = QStringLiteral("10000");
        c[3] = QStringLiteral("Resposta com Sucesso.");
        c[5] = QStringLiteral("900004019");
        c[6] = QStringLiteral("DHCP");
        // Gives 20240515093000 by default. This is the device date that the computer's date is
        // compared with.
        c[17] = m_d.dataHora.toString(QStringLiteral("yyyyMMddHHmmss"));
        return c.join(QLatin1Char('|')).toUtf8();
    }

    // Answers a sale with the authorised document or with a refusal, depending on codigoVenda. The
    // request is stored first, so it is available in both cases.
    QByteArray EnviarDadosVenda(const QByteArray& dados) override
    {
        const int sessao = Owner()->numeroSessao();
        m_d.chamadas << QStringLiteral("EnviarDadosVenda %1").arg(sessao);
        m_d.dadosVenda = dados;
        // The first arg fills %1 with the session. The two-argument arg then fills %2 and %3 in
        // one pass, so the inserted document is not searched for markers. The XML ends up in the
        // seventh field and the key, with its prefix, in the ninth.
        if (m_d.codigoVenda == 6000)
            return QStringLiteral("%1|06000|0000|Emitido com sucesso + conteúdo notas.|||%2|20240515093000|CFe%3|10.00||")
                .arg(sessao)
                .arg(Base64(CFeAutorizado(m_d.chave)), m_d.chave)
                .toUtf8();
        // The literal zero before %2 pads the code to the five digits of the answer: 6010 goes out
        // as 06010 and the tests expect it back as the number 6010.
        return QStringLiteral("%1|0%2|1999|Erro não identificado|||").arg(sessao).arg(m_d.codigoVenda).toUtf8();
    }

    // The key arrives with its "CFe" prefix and is recorded as received, so the test can check
    // what the component passed. The cancellation data itself is ignored.
    QByteArray CancelarUltimaVenda(const QByteArray& chave, const QByteArray&) override
    {
        const int sessao = Owner()->numeroSessao();
        m_d.chamadas << QStringLiteral("CancelarUltimaVenda %1 %2").arg(sessao).arg(QString::fromLatin1(chave));
        if (m_d.codigoCancelamento == 7000)
            return QStringLiteral("%1|07000|0000|Cupom cancelado com sucesso + conteúdo CF-e-SAT cancelado.|||%2|"
                                  "20240515093000|CFe%3|10.00||")
                .arg(sessao)
                .arg(Base64(CFeCancelado()), kChaveCanc)
                .toUtf8();
        return QStringLiteral("%1|07007|1070|Cupom já cancelado|||").arg(sessao).toUtf8();
    }

    // Answers under the session asked about, not the one the component holds, and gives the
    // standard authorised sale whatever the other scripted codes say.
    QByteArray ConsultarNumeroSessao(int cNumeroDeSessao) override
    {
        m_d.chamadas << QStringLiteral("ConsultarNumeroSessao %1").arg(cNumeroDeSessao);
        return QStringLiteral("%1|06000|0000|Emitido com sucesso + conteúdo notas.|||%2|20240515093000|CFe%3|10.00||")
            .arg(cNumeroDeSessao)
            .arg(Base64(CFeAutorizado()), kChave)
            .toUtf8();
    }

private:
    // A reference to the fixture's record, which has to outlive the driver. What was recorded
    // remains readable after the driver is gone.
    Dispositivo& m_d;
};

// A minimal valid sale whose amounts agree: 1 unit at 10.00, one payment of 10.00 and totCFe
// 10.00. Tests that need a bad request start from this one and change a single field.
TObjetoJSON Venda()
{
    TObjetoJSON item;
    for (const auto& [k, v] : std::vector<std::pair<const char*, TValorJSON>>{
             {"Prod_Codigo", "101"}, {"Prod_Descricao", "X-BURGUER"}, {"Prod_NCM", "21069090"}, {"Prod_CFOP", "5102"},
             {"Prod_Unidade", "UN"}, {"Prod_Quantidade", 1}, {"Prod_Unitario", plat::Decimal::deTexto(u"10.00")},
             {"Prod_ArredTrunc", "A"}, {"ICMS_Origem", "0"}, {"ICMS_CSTCSOSN", "102"}, {"PIS_CST", "49"},
             {"COFINS_CST", "49"}, {"codigo_anp", ""}})
        item.AddPair(QString::fromUtf8(k), v);
    TObjetoJSON pagamento;
    pagamento.AddPair(QStringLiteral("formaPagto"), 1)
        .AddPair(QStringLiteral("valor"), plat::Decimal::deTexto(u"10.00"))
        .AddPair(QStringLiteral("admCartao"), 0);
    TObjetoJSON venda;
    venda.AddPair(QStringLiteral("NumeroCaixa"), 3)
        .AddPair(QStringLiteral("Ambiente"), "P")
        .AddPair(QStringLiteral("Emit_CNPJ"), "61099008000141")
        .AddPair(QStringLiteral("Emit_InscEst"), "111111111111")
        .AddPair(QStringLiteral("Emit_RegTrib"), 1)
        .AddPair(QStringLiteral("totCFe"), plat::Decimal::deTexto(u"10.00"))
        .AddPair(QStringLiteral("SecProdutos"), std::vector<TValorJSON>{TValorJSON(item)})
        .AddPair(QStringLiteral("SecFormasPagtos"), std::vector<TValorJSON>{TValorJSON(pagamento)});
    return venda;
}

// The default emission date is in April while the device is in May. The two months lead to
// different folders, which lets the cancellation test tell them apart.
TObjetoJSON Cancelamento(const char* dataHora = "30/04/2024 20:00:00")
{
    TObjetoJSON c;
    c.AddPair(QStringLiteral("Ambiente"), "P")
        .AddPair(QStringLiteral("NumeroCaixa"), 3)
        .AddPair(QStringLiteral("Emit_CNPJ"), "61099008000141")
        .AddPair(QStringLiteral("DataHoraEmissao"), dataHora)
        .AddPair(QStringLiteral("ChaveAut"), QStringLiteral("CFe") + kChave)
        .AddPair(QStringLiteral("Dest_CNPJCPF"), "");
    return c;
}

// Gives each test its own program folder, database, clock and settings, and swaps the drivers of
// both models for the scripted one. The drivers, the clock and the program folder are set
// process-wide, so TearDown has to undo them or they would leak into the next test.
class NotaFiscalSAT : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        // Comes first because the settings file is written below this folder, in CONF, and the
        // logs and documents are looked for there as well.
        plat::DefinirPastaPrograma(pasta.path());
        banco = std::make_unique<BancoTeste>();
        plat::DefinirRelogio(&relogio);
        const QString cfg = pasta.filePath(QStringLiteral("CONF/CONFIGURACAO.XML"));
        // 0 selects the SAT; the MF-e test writes 1 here and loads the settings again.
        GravarConfigInteiro(QStringLiteral("RGTIPOSISSAT"), 0, cfg);
        GravarConfigTexto(QStringLiteral("EDSATVERSAOLAYOUT"), QStringLiteral("0,07"), cfg);
        // Differs from the issuer's CNPJ in Venda(), so finding it in the request proves that it
        // came from the settings and not from the sale.
        GravarConfigTexto(QStringLiteral("EDSWHCNPJ"), QStringLiteral("11222333000181"), cfg);
        GravarConfigTexto(QStringLiteral("EDCAMINHODLLSAT"), QStringLiteral("/nao/existe/libsat.so"), cfg);
        // A recognisable text: the sale test looks for it in the request, where it must be, and in
        // the route log, where it must not be.
        GravarConfigTexto(QStringLiteral("EDASSSWH"), QStringLiteral("ASSINATURA-SECRETA"), cfg);
        GravarConfigTexto(QStringLiteral("EDSATCODATIVACAO"), QStringLiteral("12345678"), cfg);
        // Loads what was written above, so the settings must already be in the file. A later
        // change needs CarregarConfiguracaoSAT() to take effect.
        IniciarConfiguracaoSAT();
        // Both models are replaced so that a test can switch to MF-e without reaching a real
        // driver. The current factory is saved before the new one is registered over it.
        for (TVOZaSATModelo m : {satDinamico_stdcall, mfe_Integrador_XML}) {
            anteriores[m] = FabricaDriverSAT(m);
            RegistrarDriverSAT(m, [this](TVOZaSAT* dono) { return std::make_unique<SATRoteirizado>(dono, dispositivo); });
        }
    }
    void TearDown() override
    {
        // The test's factories capture this fixture, so they must be replaced before it is
        // destroyed; a later driver would otherwise be made from a dangling pointer.
        for (TVOZaSATModelo m : {satDinamico_stdcall, mfe_Integrador_XML})
            RegistrarDriverSAT(m, anteriores[m]);
        FinalizarConfiguracaoSAT();
        // The clock registered in SetUp is a member of this fixture and must not stay registered
        // after it.
        plat::DefinirRelogio(nullptr);
        banco.reset();
        plat::DefinirPastaPrograma(QString());
    }

    // Ends with a slash, so the expected paths are made by plain joining.
    QString raiz() const { return QDir(pasta.path()).absolutePath() + QLatin1Char('/'); }
    // The file name carries the day as ddMMyyyy, here 15 May 2024. A missing log gives an empty
    // text, so a check that something is absent means little without another that finds an
    // expected line.
    QString log() const
    {
        QFile f(ConfigSAT().PastaLogSAT + QStringLiteral("ServerSAT_15052024.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // A missing file gives "<ausente>" instead of an empty text, so it cannot be mistaken for a
    // file that exists and is empty.
    static QString lerArquivo(const QString& caminho)
    {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<ausente>");
    }

    QTemporaryDir pasta;
    std::unique_ptr<BancoTeste> banco;
    plat::RelogioManual relogio{QDateTime(QDate(2024, 5, 15), QTime(9, 31, 0))};
    Dispositivo dispositivo;
    RespondedorTeste respostas;
    // The drivers registered before the test's (the MF-e one), given back after it.
    std::map<TVOZaSATModelo, TVOZaSATFabricaDriver> anteriores;
};

TEST_F(NotaFiscalSAT, VendaAutorizadaComSessaoObservadaAntesDoEnvio)
{
    QList<int> observadas;
    const TObjetoJSON r = TNotaFiscal::Transmitir(opAutorizar, Venda(), [&](int sessao) {
        // The device has not seen the sale yet.
        EXPECT_EQ(dispositivo.chamadas.size(), 1);
        observadas << sessao;
    });
    // Sessions from the shared cycle: the status query, then the sale.
    ASSERT_EQ(dispositivo.chamadas, (QStringList{"ConsultarStatusOperacional 1", "EnviarDadosVenda 2"}));
    EXPECT_EQ(observadas, QList<int>{2});
    const QString xml = QString::fromUtf8(CFeAutorizado());
    // Compares the whole JSON text, so the order of the fields counts too. The XML goes through
    // TValorJSON to be escaped as the real answer escapes it.
    EXPECT_EQ(s(r.ToJSON()), s(QStringLiteral("{\"tipo_fiscal\":\"SAT\",\"numeroSessao\":2,\"codigoDeRetorno\":6000,"
                                              "\"mensagem\":\"Emitido com sucesso + conteúdo notas.\",\"serieSAT\":"
                                              "\"900004019\",\"XML\":")
                               + TValorJSON(xml).ToJSON() + QStringLiteral(",\"Chave\":\"") + kChave
                               + QStringLiteral("\"}")));
    // Filed under the device's year and month, readable by its owner only.
    const QString arquivo = raiz() + QStringLiteral("CFeVenda/2024/05/CFe") + kChave + QStringLiteral(".xml");
    EXPECT_EQ(s(lerArquivo(arquivo)), s(xml));
    // Keeps just the read bits of group and others and expects neither to be set.
    EXPECT_EQ(QFile::permissions(arquivo) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // A sale also leaves the month's cancellation folder ready, although nothing was cancelled.
    EXPECT_TRUE(QDir(raiz() + QStringLiteral("CFeCanc/2024/05")).exists());
    EXPECT_EQ(s(ConfigSAT().NumeroSerieSAT), "900004019");
    // The request carried the terminal's settings and the signature the event gave.
    EXPECT_TRUE(dispositivo.dadosVenda.contains("<CNPJ>11222333000181</CNPJ>")) << dispositivo.dadosVenda.constData();
    EXPECT_TRUE(dispositivo.dadosVenda.contains("<signAC>ASSINATURA-SECRETA</signAC>"));

    // The route log has the steps and never the signature.
    const QString texto = log();
    for (const char* linha : {"Transmitir", "autorizarSAT   Obtendo Número Equipamento",
                              "autorizarSAT   Número Equipamento: 900004019", "autorizarSAT    ENVIANDO...",
                              "autorizarSAT    JSON RETORNO = "})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(linha))) << linha;
    EXPECT_FALSE(texto.contains(QStringLiteral("ASSINATURA-SECRETA")));
    EXPECT_TRUE(texto.contains(QStringLiteral("<signAC>***</signAC>")));

    // A second sale of the run: one status query, the serial kept.
    dispositivo.chamadas.clear();
    const TObjetoJSON r2 = TNotaFiscal::Transmitir(opAutorizar, Venda());
    // The numbering continues from the first sale: 1 and 2 were used there, so the second status
    // query takes 3 and the sale 4.
    EXPECT_EQ(dispositivo.chamadas, (QStringList{"ConsultarStatusOperacional 3", "EnviarDadosVenda 4"}));
    EXPECT_EQ(s(LerValorJSON(r2, QStringLiteral("serieSAT"))), "900004019");
}

TEST_F(NotaFiscalSAT, DataDoComputadorDiferenteNadaEnvia)
{
    // One second past midnight on the next day. The device still says 15 May, so the days differ
    // and the sale must stop after the status query.
    relogio.definir(QDateTime(QDate(2024, 5, 16), QTime(0, 0, 1)));
    const TObjetoJSON r = TNotaFiscal::Transmitir(opAutorizar, Venda());
    EXPECT_EQ(s(r.ToJSON()), "{\"tipo_fiscal\":\"SAT\",\"numeroSessao\":null,\"codigoDeRetorno\":null,\"Chave\":null,"
                             "\"mensagem\":\"A data do computador (16/05/2024) é diferente  da data do SAT "
                             "(15/05/2024)\",\"serieSAT\":\"\",\"XML\":null}");
    EXPECT_EQ(dispositivo.chamadas, QStringList{"ConsultarStatusOperacional 1"});

    // Without a status answer, the device's own message.
    for (int codigo : {0, 9999}) {
        dispositivo.codigoStatus = codigo;
        const TObjetoJSON semStatus = TNotaFiscal::Transmitir(opAutorizar, Venda());
        EXPECT_EQ(s(LerValorJSON(semStatus, QStringLiteral("mensagem"))), "Sem comunicação com o SAT") << codigo;
        EXPECT_TRUE(semStatus.Valor(QStringLiteral("codigoDeRetorno"))->ehNulo());
    }
    EXPECT_EQ(dispositivo.chamadas.filter(QStringLiteral("EnviarDadosVenda")), QStringList{});
}

TEST_F(NotaFiscalSAT, ObservadorQueFalhaNaoEnviaAVenda)
{
    // An exception from the observer comes back as the answer's message instead of leaving
    // Transmitir. This lets a caller that could not store the session number be sure that the
    // device never got the sale.
    const TObjetoJSON r = TNotaFiscal::Transmitir(opAutorizar, Venda(), [](int) {
        throw plat::Erro(QStringLiteral("Não foi possível gravar a sessão na venda."));
    });
    EXPECT_EQ(s(LerValorJSON(r, QStringLiteral("mensagem"))), "Não foi possível gravar a sessão na venda.");
    EXPECT_TRUE(r.Valor(QStringLiteral("XML"))->ehNulo());
    EXPECT_EQ(dispositivo.chamadas, QStringList{"ConsultarStatusOperacional 1"});
}

TEST_F(NotaFiscalSAT, PedidoRecusadoAntesDeEnviar)
{
    TObjetoJSON venda = Venda();
    // Adds the key a second time with 0, the value that the expected message shows in brackets.
    // The request fails while it is being prepared, after the status query and before the sale is
    // sent.
    venda.AddPair(QStringLiteral("Emit_RegTrib"), 0);
    const TObjetoJSON r = TNotaFiscal::Transmitir(opAutorizar, venda);
    EXPECT_EQ(s(r.ToJSON()), "{\"tipo_fiscal\":\"SAT\",\"numeroSessao\":null,\"codigoDeRetorno\":null,\"Chave\":null,"
                             "\"mensagem\":\"Regime Tributário não cadastrado [0].\",\"serieSAT\":\"\",\"XML\":null}");
    EXPECT_EQ(dispositivo.chamadas, QStringList{"ConsultarStatusOperacional 1"});
}

TEST_F(NotaFiscalSAT, VendaRecusadaPeloSATESalvaComoEnviada)
{
    dispositivo.codigoVenda = 6010;
    const TObjetoJSON r = TNotaFiscal::Transmitir(opAutorizar, Venda());
    const QString enviado = QString::fromUtf8(dispositivo.dadosVenda);
    // For a refusal the XML field holds the request exactly as sent, since there is no authorised
    // document, and the key is an empty text and not null.
    EXPECT_EQ(s(r.ToJSON()), s(QStringLiteral("{\"tipo_fiscal\":\"SAT\",\"numeroSessao\":2,\"codigoDeRetorno\":6010,"
                                              "\"mensagem\":\"Erro não identificado\",\"serieSAT\":\"900004019\","
                                              "\"XML\":")
                               + TValorJSON(enviado).ToJSON() + QStringLiteral(",\"Chave\":\"\"}")));
    EXPECT_EQ(s(lerArquivo(raiz() + QStringLiteral("Log/LogVoza/CFe_autorizacao.xml"))), s(enviado));
    EXPECT_TRUE(log().contains(QStringLiteral("Retorno Ext")));
}

TEST_F(NotaFiscalSAT, CancelamentoComOuSemOArquivoDaVenda)
{
    struct Caso {
        const char* nome;
        const char* pastaVenda;  // where the sale's file lies; null: nowhere
        bool encontrado;
    };
    // The sale was issued in April and the device is in May, so those two month folders are
    // searched. A file in March exists but must not be found.
    const Caso casos[] = {
        {"mês da emissão", "CFeVenda/2024/04/", true},
        {"mês atual do SAT", "CFeVenda/2024/05/", true},
        {"em nenhum", nullptr, false},
        {"outro mês", "CFeVenda/2024/03/", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Removes the file left by the previous case, which could otherwise be found in this one.
        QDir(raiz() + QStringLiteral("CFeVenda")).removeRecursively();
        // The content names the case, so a match in XML_Aut proves that this very file was read.
        const QString conteudo = QStringLiteral("<CFe>venda %1</CFe>").arg(QString::fromUtf8(c.nome));
        if (c.pastaVenda) {
            QDir().mkpath(raiz() + QString::fromUtf8(c.pastaVenda));
            QFile f(raiz() + QString::fromUtf8(c.pastaVenda) + QStringLiteral("CFe") + kChave + QStringLiteral(".xml"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(conteudo.toUtf8());
        }
        dispositivo.chamadas.clear();
        const TObjetoJSON r = TNotaFiscal::Transmitir(opCancelar, Cancelamento());
        ASSERT_EQ(dispositivo.chamadas.size(), 2);
        EXPECT_TRUE(dispositivo.chamadas[1].startsWith(QStringLiteral("CancelarUltimaVenda ")));
        EXPECT_TRUE(dispositivo.chamadas[1].endsWith(QStringLiteral(" CFe") + kChave));
        const QString cancelado = QString::fromUtf8(CFeCancelado());
        // The recorded calls are cleared for each case but the session numbering goes on, so the
        // number is taken from the call itself: in "CancelarUltimaVenda 4 CFe..." the second word
        // is 4.
        const int sessao = dispositivo.chamadas[1].section(QLatin1Char(' '), 1, 1).toInt();
        EXPECT_EQ(s(r.ToJSON()),
                  s(QStringLiteral("{\"tipo_fiscal\":\"SAT\",\"numeroSessao\":%1,\"codigoDeRetorno\":7000,\"mensagem\":"
                                   "\"Cupom cancelado com sucesso + conteúdo CF-e-SAT cancelado.\",\"serieSAT\":\"\","
                                   "\"XML\":")
                        .arg(sessao)
                    + TValorJSON(cancelado).ToJSON() + QStringLiteral(",\"XML_Aut\":")
                    + TValorJSON(c.encontrado ? conteudo : QString()).ToJSON() + QStringLiteral(",\"Chave\":\"")
                    + kChaveCanc + QStringLiteral("\"}")));
        // The cancellation is filed under the device's month, not the month of the sale, and its
        // name carries the sale's key, not its own.
        EXPECT_EQ(s(lerArquivo(raiz() + QStringLiteral("CFeCanc/2024/05/CANC_CFe") + kChave + QStringLiteral(".xml"))),
                  s(cancelado));
    }
}

TEST_F(NotaFiscalSAT, CancelamentoRecusadoSalvaOPedido)
{
    dispositivo.codigoCancelamento = 7007;
    QStringList vistasPeloObservador;
    const TObjetoJSON r = TNotaFiscal::Transmitir(opCancelar, Cancelamento(), [&](int sessao) {
        vistasPeloObservador << QStringLiteral("%1 com %2 chamadas").arg(sessao).arg(dispositivo.chamadas.size());
    });
    // The cancellation's own session, told before the device saw the command.
    EXPECT_EQ(vistasPeloObservador, QStringList{"2 com 1 chamadas"});
    EXPECT_EQ(LerValorJSON(r, QStringLiteral("numeroSessao")), QStringLiteral("2"));
    EXPECT_EQ(LerValorJSON(r, QStringLiteral("codigoDeRetorno")), QStringLiteral("7007"));
    // A refused cancellation has no XML_Aut field at all, unlike an accepted one whose sale file
    // was not found, where the field is present.
    EXPECT_FALSE(r.Contem(QStringLiteral("XML_Aut")));
    const QString pedido = lerArquivo(raiz() + QStringLiteral("Log/LogVoza/CFe") + kChave + QStringLiteral("_cancelamento.xml"));
    EXPECT_TRUE(pedido.contains(QStringLiteral("chCanc=\"CFe") + kChave)) << s(pedido);
}

TEST_F(NotaFiscalSAT, ConsultaDeSessao)
{
    TObjetoJSON pedido;
    pedido.AddPair(QStringLiteral("Ambiente"), "P").AddPair(QStringLiteral("numSessao"), 123456);
    const TObjetoJSON r = TNotaFiscal::Transmitir(opConsultar, pedido);
    EXPECT_EQ(dispositivo.chamadas, (QStringList{"ConsultarStatusOperacional 1", "ConsultarNumeroSessao 123456"}));
    // The answer carries the session that was asked about, not the one drawn for the query.
    EXPECT_EQ(LerValorJSON(r, QStringLiteral("numeroSessao")), QStringLiteral("123456"));
    EXPECT_EQ(LerValorJSON(r, QStringLiteral("Chave")), kChave);
    EXPECT_EQ(LerValorJSON(r, QStringLiteral("XML")), QString::fromUtf8(CFeAutorizado()));
}

TEST_F(NotaFiscalSAT, VersaoDoLayoutInvalidaImpedeACriacao)
{
    GravarConfigTexto(QStringLiteral("EDSATVERSAOLAYOUT"), QStringLiteral("sete"), ConfigSAT().ArquivoConfiguracao);
    // The settings were already loaded in SetUp, so the changed version is not seen until they are
    // loaded again.
    CarregarConfiguracaoSAT();
    try {
        // An invalid layout version makes the creation fail, so the error leaves Transmitir as an
        // exception and is not turned into a JSON answer. The device is not even asked for its
        // status.
        TNotaFiscal::Transmitir(opAutorizar, Venda());
        ADD_FAILURE() << "created";
    } catch (const plat::Erro& e) {
        EXPECT_EQ(e.what(), std::string("Versão do layout do SAT inválida [sete]"));
    }
    EXPECT_EQ(dispositivo.chamadas, QStringList{});
}

TEST_F(NotaFiscalSAT, ChaveDoSATForaDaRegraFalhaEFicaNoLog)
{
    dispositivo.chave = QStringLiteral("3524056109900800014159900004019000002430637");  // 43 digits
    const TObjetoJSON r = TNotaFiscal::Transmitir(opAutorizar, Venda());
    EXPECT_EQ(s(LerValorJSON(r, QStringLiteral("mensagem"))),
              "Chave de acesso inválida: 3524056109900800014159900004019000002430637");
    // The session is null although the sale did reach the device: the key was checked after the
    // answer arrived, and the failure returns the general error answer.
    EXPECT_TRUE(r.Valor(QStringLiteral("numeroSessao"))->ehNulo());
    EXPECT_TRUE(QDir(raiz() + QStringLiteral("CFeVenda/2024/05")).isEmpty());
    // The device's answer is kept for support.
    EXPECT_TRUE(log().contains(QStringLiteral("|06000|0000|Emitido com sucesso")));
}

TEST_F(NotaFiscalSAT, OperacaoInexistente)
{
    const TObjetoJSON r = TNotaFiscal::Transmitir(static_cast<Enum_Operacao>(7), Venda());
    EXPECT_EQ(s(LerValorJSON(r, QStringLiteral("mensagem"))), "Não existe a operação solicitada.");
    // The status query runs before the operation is chosen, so even an unknown operation leaves
    // one call.
    EXPECT_EQ(dispositivo.chamadas, QStringList{"ConsultarStatusOperacional 1"});
}

// The MF-e driver is made when the model is set, on the process-wide Integrador; the component's
// own Integrador, linked afterwards, gets the MF-e folders and carries the card-payment calls.
TEST_F(NotaFiscalSAT, MFeLigaOIntegradorGlobalAoDriverEOProprioDepois)
{
    const QString cfg = ConfigSAT().ArquivoConfiguracao;
    GravarConfigInteiro(QStringLiteral("RGTIPOSISSAT"), 1, cfg);
    GravarConfigTexto(QStringLiteral("EDMFEINPUT"), raiz() + QStringLiteral("entrada"), cfg);
    GravarConfigTexto(QStringLiteral("EDMFEOUTPUT"), raiz() + QStringLiteral("saida"), cfg);
    GravarConfigInteiro(QStringLiteral("EDMFETIMEOUT"), 40, cfg);
    // Loads the MF-e model, folders and timeout before the component is made, since it takes them
    // at its creation.
    CarregarConfiguracaoSAT();
    {
        TNotaFiscal nota;
        ASSERT_EQ(dispositivo.integradores.size(), 1);
        EXPECT_EQ(dispositivo.integradores.first(), &IntegradorGlobal());
        EXPECT_EQ(nota.FVOZaSat->Integrador(), nota.FVOZaIntegrador.get());
        // The folder was written without a final slash and is expected with one.
        EXPECT_EQ(s(nota.FVOZaIntegrador->PastaInput()), s(raiz() + QStringLiteral("entrada/")));
        EXPECT_EQ(s(nota.FVOZaIntegrador->PastaOutput()), s(raiz() + QStringLiteral("saida/")));
        EXPECT_EQ(nota.FVOZaIntegrador->Timeout(), 40);
        EXPECT_EQ(s(nota.caminhoAut()), s(raiz() + QStringLiteral("MFE/MFEVenda/2024/05/")));
        // Both Integradores draw from the shared cycle (the status query took 1).
        EXPECT_EQ(nota.FVOZaIntegrador->GerarNumeroSessao(), 2);
        EXPECT_EQ(IntegradorGlobal().GerarNumeroSessao(), 3);
    }
    // Runs a full sale after the block has destroyed the first component, to check that the MF-e
    // model changes tipo_fiscal, the document folder and the log folder.
    const TObjetoJSON r = TNotaFiscal::Transmitir(opAutorizar, Venda());
    EXPECT_EQ(s(LerValorJSON(r, QStringLiteral("tipo_fiscal"))), "MFE");
    EXPECT_TRUE(QFile::exists(raiz() + QStringLiteral("MFE/MFEVenda/2024/05/CFe") + kChave + QStringLiteral(".xml")));
    // The route log follows the MF-e folders.
    EXPECT_EQ(s(ConfigSAT().PastaLogSAT), s(raiz() + QStringLiteral("Log/MFE/")));
    EXPECT_TRUE(log().contains(QStringLiteral("autorizarSAT    JSON RETORNO = ")));
    EXPECT_FALSE(QFile::exists(raiz() + QStringLiteral("Log/SAT/ServerSAT_15052024.log")));
}

// A terminal whose settings file is missing: the operation fails on the empty layout version and no
// route log is written anywhere.
TEST_F(NotaFiscalSAT, SemConfiguracaoFalhaNaCriacao)
{
    // SetUp has already loaded valid settings. They are closed, the file is removed and they are
    // started again, so nothing from the first load remains.
    FinalizarConfiguracaoSAT();
    QFile::remove(pasta.filePath(QStringLiteral("CONF/CONFIGURACAO.XML")));
    respostas.esperar(1);
    IniciarConfiguracaoSAT();
    const QString antes = QDir::currentPath();
    // A log written with no folder set would land in the current folder. Moving it to the test's
    // own folder makes such a file visible to the check below.
    QDir::setCurrent(pasta.path());
    try {
        TNotaFiscal::Transmitir(opAutorizar, Venda());
        ADD_FAILURE() << "created";
    } catch (const plat::Erro& e) {
        EXPECT_EQ(e.what(), std::string("Versão do layout do SAT inválida []"));
    }
    EXPECT_EQ(QDir(pasta.path()).entryList({QStringLiteral("ServerSAT_*")}, QDir::Files), QStringList{});
    // The current folder has to be put back before the temporary one is deleted, or later tests
    // would run from a folder that no longer exists.
    QDir::setCurrent(antes);
    EXPECT_EQ(dispositivo.chamadas, QStringList{});
}

}  // namespace
