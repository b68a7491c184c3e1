// The SAT component's command frame and commands on a scripted driver (each answer written by the
// test for the session the component drew): start and busy guards, the answer's session check and
// the recovery of a lost answer, the decoding of the returned documents and their files, code
// pages, secrets kept out of the log, e-mail and printing links.
#include "CFeTeste.h"

#include <VOZaIntegrador.h>
#include <VOZaSAT.h>
#include <VOZaSATDinamico.h>
#include <SATFalso.h>

#include <PastaPrograma.h>
#include <Relogio.h>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <map>
#include <set>
#include <vector>

using namespace cfeteste;

namespace {

// One driver call as the test sees it. The session and the activation code are read from the
// component at the moment of the call, and the arguments are the bytes the driver was handed,
// after the component encoded them. The activation code has its own field because it is not one of
// the arguments.
struct Chamada {
    QString comando;
    int sessao = 0;
    QByteArray codigo;
    QList<QByteArray> argumentos;
};

using TRoteiro = std::function<QByteArray(const Chamada&)>;

// A driver whose answers come from the test; it records every call with the activation code it read.
class DriverRoteiro : public TVOZaSATClass {
public:
    // Keeps plain pointers to the fixture's script and call list, so a test can swap the script
    // between commands without touching the driver. Both must outlive the driver, which is why
    // TearDown destroys the component first.
    DriverRoteiro(TVOZaSAT* dono, TRoteiro* roteiro, std::vector<Chamada>* chamadas)
        : TVOZaSATClass(dono), m_roteiro(roteiro), m_chamadas(chamadas)
    {
        fpModeloStr = QStringLiteral("Roteiro");
    }
    // The base method raises "não implementada", as ModeloSoMudaParado shows. There is no library
    // behind this driver, so loading has to succeed quietly.
    void LoadDLLFunctions() override {}

    QByteArray AssociarAssinatura(const QByteArray& a, const QByteArray& b) override { return R("AssociarAssinatura", {a, b}); }
    // Numbers are recorded as decimal text so that every argument has one type: AtivarSAT(1, cnpj,
    // 35) is kept as "1", the CNPJ and "35".
    QByteArray AtivarSAT(int s, const QByteArray& c, int u) override
    {
        return R("AtivarSAT", {QByteArray::number(s), c, QByteArray::number(u)});
    }
    QByteArray AtualizarSoftwareSAT() override { return R("AtualizarSoftwareSAT", {}); }
    QByteArray BloquearSAT() override { return R("BloquearSAT", {}); }
    QByteArray CancelarUltimaVenda(const QByteArray& a, const QByteArray& b) override { return R("CancelarUltimaVenda", {a, b}); }
    QByteArray ComunicarCertificadoICPBRASIL(const QByteArray& a) override { return R("ComunicarCertificadoICPBRASIL", {a}); }
    QByteArray ConfigurarInterfaceDeRede(const QByteArray& a) override { return R("ConfigurarInterfaceDeRede", {a}); }
    QByteArray ConsultarNumeroSessao(int n) override { return R("ConsultarNumeroSessao", {QByteArray::number(n)}); }
    QByteArray ConsultarSAT() override { return R("ConsultarSAT", {}); }
    QByteArray ConsultarStatusOperacional() override { return R("ConsultarStatusOperacional", {}); }
    QByteArray DesbloquearSAT() override { return R("DesbloquearSAT", {}); }
    QByteArray EnviarDadosVenda(const QByteArray& a) override { return R("EnviarDadosVenda", {a}); }
    QByteArray ExtrairLogs() override { return R("ExtrairLogs", {}); }
    QByteArray TesteFimAFim(const QByteArray& a) override { return R("TesteFimAFim", {a}); }
    QByteArray TrocarCodigoDeAtivacao(const QByteArray& a, int o, const QByteArray& n) override
    {
        return R("TrocarCodigoDeAtivacao", {a, QByteArray::number(o), n});
    }

private:
    // Each override ends here. The call is recorded before the script runs, so it stays in the
    // list even when the script throws, as in ErroDoDriverFechaOQuadro. An unset script answers
    // with a null QByteArray.
    QByteArray R(const char* comando, const QList<QByteArray>& argumentos)
    {
        Chamada c{QString::fromLatin1(comando), fpOwner->numeroSessao(), fpOwner->codigoDeAtivacao(), argumentos};
        m_chamadas->push_back(c);
        return *m_roteiro ? (*m_roteiro)(c) : QByteArray();
    }
    TRoteiro* m_roteiro;
    std::vector<Chamada>* m_chamadas;
};

// Both texts are distinctive on purpose: the log tests search whole logs for them, and a short or
// common value could match an ordinary line.
const QByteArray kCodigoAtivacao = "codigo-ativacao-secreto";
const QByteArray kSignAC = "SIGNAC-SECRETO-DO-APLICATIVO";
// The 44 digits follow the layout that the fields in XmlCancelamento spell out: 35, 1808,
// 11222333000181, 59, 000123456, 000042, 001234 and the check digit 5. Tests rely on several of
// these parts, such as nCFe being 42 and the 201808 folder.
const QString kChave = QStringLiteral("35180811222333000181590001234560000420012345");

QByteArray Sessao(int s)
{
    return QByteArray::number(s);
}

// The data file must carry kChave as its key, because the tests compare the loaded ID with that
// constant. ChaveQueNaoNomeiaArquivo also finds the key in this text in order to replace it.
QByteArray XmlAutorizado()
{
    return LerDados("CFe-autorizado.xml");
}

// A sale's answer: session, return code, error code, message, SEFAZ code, SEFAZ message, then the
// document as the seventh field. Base64 has no "|", so the XML cannot split the fields. The
// session is a parameter so that a test can also build a well-formed answer for the wrong one.
QByteArray Resposta6000(int sessao, const QByteArray& xml = XmlAutorizado())
{
    return Sessao(sessao) + "|06000|0000|Emitido com sucesso + conteudo notas.|0000|Autorizado|" + xml.toBase64()
           + "|20180821193512|CFe" + kChave.toLatin1() + "|20.00||QRASSINATURA==";
}

// A cancellation has two keys: Id is its own (number 000043) and chCanc is that of the sale it
// cancels. The times differ as well: infCFe holds the sale's 19:35:12, while ide holds the
// cancellation's own 19:40:00. Tests compare the loaded text with this one byte for byte.
QByteArray XmlCancelamento()
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFeCanc><infCFe Id=\"CFe35180811222333000181590001234560000430012341\" "
                             "versao=\"0.08\" chCanc=\"CFe")
           + kChave.toLatin1()
           + QByteArrayLiteral("\"><dEmi>20180821</dEmi><hEmi>193512</hEmi><ide><cUF>35</cUF><cNF>001234</cNF><mod>59</mod>"
                               "<nserieSAT>000123456</nserieSAT><nCFe>000043</nCFe><dEmi>20180821</dEmi><hEmi>194000</hEmi>"
                               "<cDV>1</cDV><CNPJ>16716114000172</CNPJ><signAC>SGR</signAC><assinaturaQRCODE>Q==</assinaturaQRCODE>"
                               "<numeroCaixa>003</numeroCaixa></ide><emit><CNPJ>11222333000181</CNPJ></emit><dest/>"
                               "<total><vCFe>20.00</vCFe></total></infCFe></CFeCanc>");
}

// Laid out as the sale's answer, with the document again in the seventh field; the code 07000 is
// what sends it to CFeCanc instead of CFe.
QByteArray Resposta7000(int sessao, const QByteArray& xml = XmlCancelamento())
{
    return Sessao(sessao) + "|07000|0000|Cupom cancelado com sucesso + conteudo CF-e-SAT cancelado.|0000|Cancelado|"
           + xml.toBase64() + "|20180821194000|CFe35180811222333000181590001234560000430012341|20.00||Q==";
}

QString Juntar(const QStringList& l)
{
    return l.join(QLatin1Char('\n'));
}

// Writes each call as one line in the order received, so a test can compare the whole conversation
// with the mailer, order included, in a single check. Nothing is sent.
class FakeMail : public TVOZaMailBase {
public:
    QStringList chamadas;
    void Clear() override { chamadas << QStringLiteral("Clear"); }
    void AddAddress(const QString& e) override { chamadas << QStringLiteral("AddAddress ") + e; }
    void SetSubject(const QString& a) override { chamadas << QStringLiteral("SetSubject ") + a; }
    void SetBody(const QStringList& l) override { chamadas << QStringLiteral("SetBody ") + l.join(QLatin1Char('/')); }
    void SetAltBody(const QString& t) override { chamadas << QStringLiteral("SetAltBody ") + t; }
    void ClearAttachments() override { chamadas << QStringLiteral("ClearAttachments"); }
    // Keeps the name and the size in place of the bytes; the size is enough to tell the loaded XML
    // from an empty or altered attachment.
    void AddAttachment(const QByteArray& d, const QString& n) override
    {
        chamadas << QStringLiteral("AddAttachment %1 %2").arg(n).arg(d.size());
    }
    void AddAttachmentFile(const QString& a) override { chamadas << QStringLiteral("AddAttachmentFile ") + a; }
    void AddCC(const QString& e) override { chamadas << QStringLiteral("AddCC ") + e; }
    void AddReplyTo(const QString& e) override { chamadas << QStringLiteral("AddReplyTo ") + e; }
    void Send() override { chamadas << QStringLiteral("Send"); }
};

// Records which print was asked for and ignores the documents it is handed. It therefore shows
// what the component lets through, not what would come out on paper.
class ExtratoFalso : public TVOZaSATExtratoBase {
public:
    QStringList impressos;
    void ImprimirExtrato(vovCFe::TCFe*) override { impressos << QStringLiteral("completo"); }
    void ImprimirExtratoResumido(vovCFe::TCFe*) override { impressos << QStringLiteral("resumido"); }
    void ImprimirExtratoCancelamento(vovCFe::TCFe*, vovCFeCanc::TCFeCanc*) override
    {
        impressos << QStringLiteral("cancelamento");
    }
};

// Fixture for the scripted driver: a started component, a temporary program folder, and the log
// and calls collected in lists. A test sets the script, runs a command and then looks at what the
// driver received and what the component kept.
class SATQuadro : public ::testing::Test {
protected:
    // The order matters: the program folder is set before the component exists, the driver is
    // registered before SetModelo asks for it, and the events and version are in place before
    // Inicializar.
    void SetUp() override
    {
        ASSERT_TRUE(m_pasta.isValid());
        plat::DefinirPastaPrograma(m_pasta.path());
        // The factory captures this fixture and hands its members to the driver, yet the
        // registration belongs to the process. TearDown has to remove it, or a later test would
        // build a driver on a fixture that is gone.
        RegistrarDriverSAT(satDinamico_cdecl, [this](TVOZaSAT* dono) {
            return std::make_unique<DriverRoteiro>(dono, &roteiro, &chamadas);
        });
        sat = std::make_unique<TVOZaSAT>();
        // Setting tratado to true marks the line as handled, which keeps it from also going to the
        // log file. Tests that need the file replace this handler.
        sat->OnGravarLog = [this](const QString& linha, bool& tratado) {
            log << linha;
            tratado = true;
        };
        sat->OnGetcodigoDeAtivacao = [](QByteArray& c) { c = kCodigoAtivacao; };
        sat->OnGetsignAC = [](QByteArray& c) { c = kSignAC; };
        // A positive version keeps Inicializar from querying the device. No script is set at this
        // point, so such a query would only get an empty answer.
        sat->Config().infCFe_versaoDadosEnt = 0.07;
        sat->SetModelo(satDinamico_cdecl);
        sat->Inicializar();
        // Tests compare the log line by line or by index, so whatever the start wrote must not be
        // in it.
        log.clear();
    }
    void TearDown() override
    {
        // The component goes first: its driver points at roteiro and chamadas, and its log handler
        // writes to log. Only then are the registration and the program folder undone. SATNoFalso
        // uses this same model and needs the real library driver back.
        sat.reset();
        RegistrarDriverSAT(satDinamico_cdecl, {});
        plat::DefinirPastaPrograma(QString());
    }

    // An answer "session|code|message" for the session under way.
    void ResponderSempre(const QByteArray& resto)
    {
        // The script takes its own copy of the text and puts the session of the current call in
        // front, so these answers pass the session check whatever number was drawn.
        roteiro = [resto](const Chamada& c) { return Sessao(c.sessao) + "|" + resto; };
    }

    QString Pasta(const QString& nome) const { return m_pasta.filePath(nome); }

    QTemporaryDir m_pasta;
    // The driver holds the address of this object, not a copy, so an assignment takes effect from
    // the next command on.
    TRoteiro roteiro;
    std::vector<Chamada> chamadas;
    QStringList log;
    // Declared last so that it is the first member destroyed, before the script, the calls and the
    // log it refers to.
    std::unique_ptr<TVOZaSAT> sat;
};

}  // namespace

// ------------------------------------------------------------------------------------------------
// Set-up

TEST(VOZaSAT, SemModeloNemInicializacao)
{
    TVOZaSAT sat;
    EXPECT_EQ(sat.Modelo(), satNenhum);
    EXPECT_EQ(sat.ModeloStr(), S("Não Definido"));
    EXPECT_EQ(sat.PrefixoCFe(), QStringLiteral("CFe"));
    // Recovery of a lost answer is off by default. With these values an answer of another session
    // raises at once; tests of the recovery turn the flag on themselves.
    EXPECT_EQ(sat.NumeroTentativasValidarSessao, 1);
    EXPECT_FALSE(sat.ValidarNumeroSessaoResposta);
    // The pattern used throughout for errors: ADD_FAILURE runs only if nothing was thrown, and the
    // catch then compares the message, which EXPECT_THROW alone could not do.
    try {
        sat.Inicializar();
        ADD_FAILURE();
    } catch (const EVOZaSATErro& e) {
        EXPECT_EQ(e.mensagem(), S("Modelo de SAT não definido"));
    }

    // Every command first asks for a started component.
    sat.SetModelo(satDinamico_stdcall);
    EXPECT_EQ(sat.ModeloStr(), QStringLiteral("Emulador_SAT_Dinamico"));
    // Each command gets arguments that are filled in, so the error can only come from the start
    // guard and not from a check of a blank parameter. The model is set but Inicializar has not
    // run.
    const std::vector<std::function<void()>> comandos = {
        [&] { sat.ConsultarSAT(); },
        [&] { sat.EnviarDadosVenda(QStringLiteral("<CFe/>")); },
        [&] { sat.CancelarUltimaVenda(QStringLiteral("CFe1"), QStringLiteral("<CFeCanc/>")); },
        [&] { sat.ConsultarNumeroSessao(12); },
        [&] { sat.ConsultarStatusOperacional(); },
        [&] { sat.TesteFimAFim(QStringLiteral("<CFe/>")); },
        [&] { sat.AtivarSAT(1, QStringLiteral("11.222.333/0001-81"), 35); },
    };
    for (const auto& comando : comandos) {
        try {
            comando();
            ADD_FAILURE();
        } catch (const EVOZaSATErro& e) {
            EXPECT_EQ(e.mensagem(), S("VOZaSAT não foi inicializado corretamente"));
        }
    }
}

TEST(VOZaSAT, NomeDLL)
{
    const std::vector<std::pair<const char*, const char*>> casos = {
        {"  /opt/sat/libsat.so  ", "/opt/sat/libsat.so"},
        {"/opt/sat/", "/opt/sat/SAT.DLL"},
        {"C:\\SAT\\", "C:/SAT/SAT.DLL"},
        {"/opt/sat//", "/opt/sat/SAT.DLL"},
        {"   ", "SAT.DLL"},
        {"", "SAT.DLL"},
        {"libsat.so", "libsat.so"},
    };
    for (const auto& [valor, esperado] : casos) {
        TVOZaSAT sat;
        // Another name is set first so that the blank cases must really replace it; on a new
        // object they could pass just by leaving the default in place.
        sat.SetNomeDLL(QStringLiteral("outro"));
        sat.SetNomeDLL(S(valor));
        EXPECT_EQ(sat.NomeDLL(), S(esperado)) << valor;
    }
}

TEST_F(SATQuadro, ModeloSoMudaParado)
{
    try {
        sat->SetModelo(satDinamico_stdcall);
        ADD_FAILURE();
    } catch (const EVOZaSATErro& e) {
        EXPECT_EQ(e.mensagem(), S("Não é possível mudar o Modelo com o SAT Inicializado"));
    }
    // Set before the changes of model below to show that the log path outlives them.
    sat->ArqLOG = Pasta(QStringLiteral("sat.log"));
    sat->DesInicializar();
    EXPECT_FALSE(sat->Inicializado());
    try {
        // The MF-e model needs an Integrador. The refusal comes before anything is swapped, so the
        // previous model is still in place afterwards.
        sat->SetModelo(mfe_Integrador_XML);
        ADD_FAILURE();
    } catch (const EVOZaSATErro& e) {
        EXPECT_EQ(e.mensagem(), S("Componente VOZaIntegrador não atribuido a VOZaSAT"));
    }
    EXPECT_EQ(sat->Modelo(), satDinamico_cdecl);
    sat->SetModelo(satNenhum);
    EXPECT_EQ(sat->ModeloStr(), S("Não Definido"));
    EXPECT_EQ(sat->ArqLOG, Pasta(QStringLiteral("sat.log")));
    // The base driver tells what it cannot do.
    try {
        // Goes straight to the driver. Through the component, which is stopped here, the start
        // guard would raise first and the driver's own message would not be seen.
        sat->SAT().ConsultarSAT();
        ADD_FAILURE();
    } catch (const EVOZaSATErro& e) {
        EXPECT_EQ(e.mensagem(), S("Procedure: ConsultarSAT \n não implementada para o SAT: Não Definido"));
    }
    try {
        sat->SAT().LoadDLLFunctions();
        ADD_FAILURE();
    } catch (const EVOZaSATErro& e) {
        EXPECT_EQ(e.mensagem(), S("Procedure: LoadDLLFunctions \n não implementada para o SAT: Não Definido"));
    }
}

TEST(VOZaSAT, LigacaoComOIntegrador)
{
    TVOZaSAT sat;
    auto integrador = std::make_unique<TVOZaIntegrador>();
    sat.SetIntegrador(integrador.get());
    EXPECT_EQ(sat.Integrador(), integrador.get());

    // The MF-e driver is the one registered for its model (the Integrador's unit registers its own).
    const TVOZaSATFabricaDriver registrado = FabricaDriverSAT(mfe_Integrador_XML);
    // The registered factory is kept aside because the test is about to replace it in a registry
    // that the whole process shares.
    EXPECT_TRUE(registrado);
    RegistrarDriverSAT(mfe_Integrador_XML, {});
    // The Integrador is linked by now, so this error can only come from the empty registration.
    // The model stays satNenhum after the failure.
    EXPECT_THROW(sat.SetModelo(mfe_Integrador_XML), EVOZaSATErro);
    EXPECT_EQ(sat.Modelo(), satNenhum);
    TVOZaSAT* donoVisto = nullptr;
    // The factory receives the component that will own the driver. It captures a local by
    // reference, so it must be unregistered before this test returns.
    RegistrarDriverSAT(mfe_Integrador_XML, [&donoVisto](TVOZaSAT* dono) {
        donoVisto = dono;
        auto d = std::make_unique<TVOZaSATClass>(dono);
        return d;
    });
    sat.SetModelo(mfe_Integrador_XML);
    EXPECT_EQ(sat.Modelo(), mfe_Integrador_XML);
    EXPECT_EQ(donoVisto, &sat);
    // Puts the real factory back for the tests that follow. The checks above are EXPECT and not
    // ASSERT, so a failed one does not skip this line.
    RegistrarDriverSAT(mfe_Integrador_XML, registrado);

    // The link lets go when the Integrador goes.
    integrador.reset();
    EXPECT_EQ(sat.Integrador(), nullptr);
}

TEST_F(SATQuadro, InicializarEDesInicializar)
{
    EXPECT_TRUE(sat->Inicializado());
    ResponderSempre("10000|Resposta com Sucesso|0000||900004019|DHCP|10.0.0.5|00:11|255.0.0.0|10.0.0.1|8.8.8.8|8.8.4.4|"
                    "CONECTADO|ALTO|2 GB|1 GB|20260101120000|01.00.00|00.07|CFe1|CFe0|CFe1|20260101|20260101|20250101|20300101|0");
    sat->ConsultarStatusOperacional();
    EXPECT_EQ(sat->Status().NSERIE, QStringLiteral("900004019"));
    sat->DesInicializar();
    // Exactly three lines are expected: the command, its answer and the stop. The middle one is
    // taken from the log itself because its wording is tested elsewhere; only its place matters
    // here.
    EXPECT_EQ(Juntar(log), QStringLiteral("NumeroSessao: %1 - Comando: ConsultarStatusOperacional\n").arg(chamadas[0].sessao)
                               + log.at(1) + QStringLiteral("\nVOZaSAT.Desinicializado"));
    // Stopping empties the status, the answer and the network data, so nothing read from one
    // device is left over for the next start.
    EXPECT_TRUE(sat->Status().NSERIE.isEmpty());
    EXPECT_TRUE(sat->Resposta().RetornoStr().isEmpty());
    EXPECT_TRUE(sat->Rede().lanIP.isEmpty());

    // A version of 0 or less is asked of the device when starting.
    sat->Config().infCFe_versaoDadosEnt = 0;
    // The script set above still answers, with 00.07 in the layout field, and that value ends up
    // in Config.
    sat->Inicializar();
    EXPECT_DOUBLE_EQ(sat->Config().infCFe_versaoDadosEnt, 0.07);
    EXPECT_EQ(chamadas.back().comando, QStringLiteral("ConsultarStatusOperacional"));
}

// Asking for 0 accepts whatever the device reports. Otherwise the device must report at least the
// version asked for, and its own number is returned: asked 0.07 with "0,08" on the device gives
// 0.08. A decimal comma reads like a point, and text or zero counts as unreadable.
TEST_F(SATQuadro, VerificarVersaoSAT)
{
    struct Caso {
        const char* versao;
        double pedida;
        double esperada;
        const char* erro;
    };
    const std::vector<Caso> casos = {
        {"00.07", 0, 0.07, nullptr},
        {"0,08", 0.07, 0.08, nullptr},
        {"0.07", 0.08, 0, "VerificarVersaoSAT: SAT não suporta a versão [0,08]"},
        {"x", 0, 0, "VerificarVersaoSAT: Falha ao ler versão do SAT"},
        {"0", 0, 0, "VerificarVersaoSAT: Falha ao ler versão do SAT"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.versao);
        // The version is the twentieth of the 28 fields, counting the session that ResponderSempre
        // adds. The fields around it are fillers whose place matters more than their content.
        ResponderSempre(QByteArray("10000|ok|0000||S|DHCP|ip|mac|m|g|d1|d2|CONECTADO|ALTO|t|u|20260101120000|sb|")
                        + c.versao + "|u|i|f|d|d|e|v|0");
        try {
            EXPECT_DOUBLE_EQ(sat->VerificarVersaoSAT(c.pedida), c.esperada);
            // Reached only when nothing was thrown, so it fails for a case that expected an error.
            EXPECT_EQ(c.erro, nullptr);
        } catch (const EVOZaSATErro& e) {
            ASSERT_NE(c.erro, nullptr);
            EXPECT_EQ(e.mensagem(), S(c.erro));
        }
    }
    // A well-formed answer with another return code is a different failure from an unreadable
    // version, and has its own message.
    ResponderSempre("10001|1001|Codigo de ativacao invalido|0000|");
    try {
        sat->VerificarVersaoSAT(0);
        ADD_FAILURE();
    } catch (const EVOZaSATErro& e) {
        EXPECT_EQ(e.mensagem(), S("VerificarVersaoSAT: Erro ao ConsultarStatusOperacional"));
    }
}

// ------------------------------------------------------------------------------------------------
// The frame

TEST_F(SATQuadro, ComandoDeUmEventoQueResponde)
{
    QString recusa;
    int sessaoDoEvento = 0;
    // The event runs inside the command's frame: the session is already drawn and the busy flag is
    // up, which lets the handler build an answer for that very session.
    sat->OnEnviarDadosVenda = [&](const QString& dados, QString& retorno) {
        EXPECT_TRUE(dados.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")));
        EXPECT_TRUE(sat->AguardandoResposta());
        sessaoDoEvento = sat->numeroSessao();
        try {
            // A second command from inside the first meets the busy guard. The error is caught
            // here because it would otherwise leave through the outer command and end it.
            sat->ConsultarSAT();
        } catch (const EVOZaSATErro& e) {
            recusa = e.mensagem();
        }
        retorno = QString::fromLatin1(Resposta6000(sat->numeroSessao()));
    };
    int mudancas = 0;
    sat->OnAguardandoRespostaChange = [&](TVOZaSAT*) { ++mudancas; };
    sat->EnviarDadosVenda(QStringLiteral("<CFe><infCFe versaoDadosEnt=\"0.07\"/></CFe>"));
    EXPECT_EQ(recusa, QStringLiteral("SAT ocupado!\nAguardando resposta da sessão %1").arg(sessaoDoEvento));
    // The event answered: the driver was never called, and the busy flag went up and down once.
    EXPECT_TRUE(chamadas.empty());
    // Two changes also show that the refused inner command left the flag alone; had it raised and
    // lowered it too, the count would be higher.
    EXPECT_EQ(mudancas, 2);
    EXPECT_FALSE(sat->AguardandoResposta());
    EXPECT_EQ(sat->CFe().infCFe.ID, kChave);
    EXPECT_EQ(sat->Resposta().numeroSessao(), sessaoDoEvento);
}

// The cancellation's event, as the sale's, gets the data in the form sent to the device: UTF-8 with
// its declaration.
TEST_F(SATQuadro, CancelamentoDeUmEventoQueResponde)
{
    const QString declaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    const QString pedido = QStringLiteral("<CFeCanc><infCFe chCanc=\"CFe%1\"></infCFe></CFeCanc>").arg(kChave);
    // The same request without and with the declaration: it is added when absent and not doubled
    // when present, so the event sees one and the same text.
    const std::vector<std::pair<QString, QString>> casos = {{pedido, declaracao + pedido},
                                                            {declaracao + pedido, declaracao + pedido}};
    for (const auto& [dados, esperados] : casos) {
        QString recebidos;
        // The handler refers to this turn's recebidos, so it has to be set again in each turn of
        // the loop.
        sat->OnCancelarUltimaVenda = [&](const QString& d, QString& retorno) {
            recebidos = d;
            retorno = QString::fromLatin1(Resposta7000(sat->numeroSessao()));
        };
        sat->CancelarUltimaVenda(QStringLiteral("CFe") + kChave, dados);
        EXPECT_EQ(recebidos, esperados);
        EXPECT_TRUE(chamadas.empty());
        EXPECT_EQ(sat->CFeCanc().XMLOriginal(), XmlCancelamento());
    }
}

TEST_F(SATQuadro, EventoVazioDeixaODriverResponder)
{
    // A handler that leaves the answer empty has declined, and the command goes on to the driver.
    sat->OnConsultarSAT = [](QString&) {};
    ResponderSempre("08000|Ativado|0000|");
    const QString r = sat->ConsultarSAT();
    ASSERT_EQ(chamadas.size(), 1u);
    EXPECT_EQ(r, QStringLiteral("%1|08000|Ativado|0000|").arg(chamadas[0].sessao));
    EXPECT_EQ(sat->RespostaComando(), r);
    // The code arrives as "08000" and is compared as the number 8000; leading zeros do not count.
    EXPECT_EQ(sat->Resposta().codigoDeRetorno(), 8000);
}

TEST_F(SATQuadro, LogDoComando)
{
    ResponderSempre("08000|SAT em operacao|0000|");
    sat->ConsultarSAT();
    const int s = chamadas.at(0).sessao;
    // In the second line the session appears twice, as the log's prefix and as the answer's first
    // field. QString::arg replaces both %1 marks in one go.
    EXPECT_EQ(log, QStringList({QStringLiteral("NumeroSessao: %1 - Comando: ConsultarSAT").arg(s),
                                QStringLiteral("NumeroSessao: %1 - Resposta:%1|08000|SAT em operacao|0000|").arg(s)}));

    // Unhandled lines go to the log file with the moment in front.
    plat::RelogioManual relogio(QDateTime(QDate(2026, 12, 17), QTime(9, 8, 7, 654)));
    // The clock is a local object, so it has to be uninstalled before the test ends. It is needed
    // only while the two lines are written.
    plat::DefinirRelogio(&relogio);
    sat->OnGravarLog = nullptr;
    sat->ArqLOG = Pasta(QStringLiteral("sat.log"));
    sat->DoLog(QStringLiteral("linha um"));
    sat->DoLog(QStringLiteral("linha dois"));
    plat::DefinirRelogio(nullptr);
    QFile f(sat->ArqLOG);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // With the clock at 17 December 2026, 9:08:07.654, each line starts "17/12/26 09:08:07:654 -
    // ". The second call adds to the file instead of replacing it.
    EXPECT_EQ(f.readAll(), QByteArray("17/12/26 09:08:07:654 - linha um\n17/12/26 09:08:07:654 - linha dois\n"));
    // A log file that cannot be written is ignored.
    sat->ArqLOG = Pasta(QStringLiteral("sem/pasta/sat.log"));
    EXPECT_NO_THROW(sat->DoLog(QStringLiteral("perdida")));
}

TEST_F(SATQuadro, SessoesNuncaZero)
{
    ResponderSempre("08000|ok|0000|");
    // Session numbers are drawn by the component, so the range is checked over many draws: each
    // must lie from 1 to 999998.
    for (int i = 0; i < 200; ++i)
        sat->ConsultarSAT();
    for (const Chamada& c : chamadas) {
        EXPECT_GT(c.sessao, 0);
        EXPECT_LT(c.sessao, 999999);
    }
    // The program may give numbers of its own.
    sat->OnGetNumeroSessao = [](int& n) { n = 4242; };
    sat->ConsultarSAT();
    EXPECT_EQ(chamadas.back().sessao, 4242);
    EXPECT_EQ(sat->numeroSessao(), 4242);
}

TEST_F(SATQuadro, ErroDoDriverFechaOQuadro)
{
    roteiro = [](const Chamada&) -> QByteArray { throw EVOZaSATErro(QStringLiteral("falha do equipamento")); };
    // A marker in the document: a driver that throws must leave what was loaded before.
    sat->CFe().infCFe.ID = QStringLiteral("anterior");
    try {
        sat->EnviarDadosVenda(QStringLiteral("<CFe/>"));
        ADD_FAILURE();
    } catch (const EVOZaSATErro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("falha do equipamento"));
    }
    // The flag has to come down on the way out of an exception too. If it stayed up, the busy
    // guard would refuse every later command.
    EXPECT_FALSE(sat->AguardandoResposta());
    EXPECT_TRUE(sat->Resposta().RetornoStr().isEmpty());
    EXPECT_EQ(sat->CFe().infCFe.ID, QStringLiteral("anterior"));
    // The next command runs.
    ResponderSempre("08000|ok|0000|");
    EXPECT_NO_THROW(sat->ConsultarSAT());
}

// ------------------------------------------------------------------------------------------------
// Answers of another session

namespace {

// One answer that does not belong to the command under way, built from the session the component
// drew.
struct Estrangeira {
    const char* nome;
    std::function<QByteArray(int sessao)> resposta;
};

// The first and the last case carry a valid authorised document, so they would load if the session
// were not checked first. Null and empty are separate cases because a driver can return either; in
// the others the session field cannot be read as a number.
std::vector<Estrangeira> Estrangeiras()
{
    return {
        {"outra sessao", [](int s) { return Resposta6000(s + 1); }},
        {"vazia", [](int) { return QByteArray(""); }},
        {"nula", [](int) { return QByteArray(); }},
        {"sem separador", [](int) { return QByteArray("Erro desconhecido"); }},
        {"sessao nao numerica", [](int) { return QByteArray("abc|06000|0000|msg|0000|x|") + XmlAutorizado().toBase64(); }},
    };
}

// Reads the session with the component's own parser. The error text quotes the number as parsed,
// so the expected message must use the same reading for empty or non-numeric answers.
int SessaoLida(const QByteArray& resposta)
{
    TVOZaSATResposta r;
    r.SetRetornoStr(QString::fromLatin1(resposta));
    return r.numeroSessao();
}

}  // namespace

// With the recovery flag at its default, a sale answered for another session is an error: the
// message gives both numbers, the log gets it indented by three spaces, and the document stays
// empty.
TEST_F(SATQuadro, VendaNaoTomaRespostaEstrangeira)
{
    for (const Estrangeira& caso : Estrangeiras()) {
        SCOPED_TRACE(caso.nome);
        QByteArray dada;
        // The assignment returns the answer and also keeps a copy, from which the expected message
        // is worked out below.
        roteiro = [&](const Chamada& c) { return dada = caso.resposta(c.sessao); };
        // Empties the document before each turn, so a key found afterwards could only come from
        // the rejected answer.
        sat->InicializaCFe();
        log.clear();
        try {
            sat->EnviarDadosVenda(QStringLiteral("<CFe/>"));
            ADD_FAILURE();
        } catch (const EVOZaSATErro& e) {
            const QString esperado = QStringLiteral("ERRO: Sessao retornada pelo SAT [%1], diferente da enviada [%2].")
                                         .arg(SessaoLida(dada))
                                         .arg(chamadas.back().sessao);
            EXPECT_EQ(e.mensagem(), esperado);
            EXPECT_TRUE(log.contains(QStringLiteral("   ") + esperado));
        }
        // Nothing was loaded, and no recovery was tried.
        EXPECT_TRUE(sat->CFe().infCFe.ID.isEmpty());
        EXPECT_EQ(chamadas.back().comando, QStringLiteral("EnviarDadosVenda"));
        EXPECT_FALSE(sat->AguardandoResposta());
    }
}

TEST_F(SATQuadro, CancelamentoTesteEConsultaNaoTomamRespostaEstrangeira)
{
    // The documents inside are valid and the session is off by seven, so a loaded key would mean
    // that the decoding ran before the session check.
    roteiro = [](const Chamada& c) {
        if (c.comando == QLatin1String("CancelarUltimaVenda"))
            return Resposta7000(c.sessao + 7);
        return Resposta6000(c.sessao + 7);
    };
    const std::vector<std::pair<const char*, std::function<void()>>> comandos = {
        {"cancelamento", [&] { sat->CancelarUltimaVenda(QStringLiteral("CFe") + kChave, QStringLiteral("<CFeCanc/>")); }},
        {"teste", [&] { sat->TesteFimAFim(QStringLiteral("<CFe/>")); }},
        {"consulta", [&] { sat->ConsultarNumeroSessao(55); }},
    };
    for (const auto& [nome, comando] : comandos) {
        SCOPED_TRACE(nome);
        EXPECT_THROW(comando(), EVOZaSATErro);
        EXPECT_TRUE(sat->CFe().infCFe.ID.isEmpty());
        EXPECT_TRUE(sat->CFeCanc().infCFe.ID.isEmpty());
    }
}

// ConsultarSAT brings back no document, so a wrong session is written to the log but not raised,
// and the answer is still parsed and returned.
TEST_F(SATQuadro, OutrosComandosSoRegistramRespostaEstrangeira)
{
    roteiro = [](const Chamada& c) { return Sessao(c.sessao + 1) + "|08000|ok|0000|"; };
    const QString r = sat->ConsultarSAT();
    EXPECT_EQ(sat->Resposta().codigoDeRetorno(), 8000);
    EXPECT_TRUE(log.contains(QStringLiteral("   ERRO: Sessao retornada pelo SAT [%1], diferente da enviada [%2].")
                                 .arg(chamadas[0].sessao + 1)
                                 .arg(chamadas[0].sessao)));
    EXPECT_EQ(r, sat->RespostaComando());
}

TEST_F(SATQuadro, RecuperaARespostaPerdida)
{
    sat->ValidarNumeroSessaoResposta = true;
    // Plays the device's memory: answers stored under the session of the sale they belong to.
    std::map<int, QByteArray> guardadas;
    roteiro = [&](const Chamada& c) -> QByteArray {
        if (c.comando == QLatin1String("EnviarDadosVenda")) {
            // The device makes and stores the sale, and then its answer is lost. This is the case
            // where sending the sale again could sell twice, so the component has to ask by
            // session instead.
            guardadas[c.sessao] = Resposta6000(c.sessao);
            return {};  // the answer is lost on the way
        }
        // Two numbers are in play: the argument is the lost sale's session, while c.sessao belongs
        // to the query itself.
        const int consultada = c.argumentos.at(0).toInt();
        if (guardadas.count(consultada))
            return guardadas[consultada];
        return Sessao(c.sessao) + "|11003|Sessao nao existe|0000|";
    };
    // The second turn shows that the count of attempts starts afresh with each command. With one
    // attempt allowed, a leftover count would leave the second sale without its query.
    for (int vez = 0; vez < 2; ++vez) {
        log.clear();
        sat->InicializaCFe();
        sat->EnviarDadosVenda(QStringLiteral("<CFe/>"));
        ASSERT_GE(chamadas.size(), 2u);
        // References into the call list are valid here because no more commands run in this turn;
        // another call could make the vector move its elements.
        const Chamada& venda = chamadas[chamadas.size() - 2];
        const Chamada& consulta = chamadas.back();
        EXPECT_EQ(consulta.comando, QStringLiteral("ConsultarNumeroSessao"));
        EXPECT_EQ(consulta.argumentos.at(0).toInt(), venda.sessao);
        EXPECT_NE(consulta.sessao, venda.sessao);
        EXPECT_TRUE(log.contains(QStringLiteral("   Consultando Sessao [%1], tentativa: 1").arg(venda.sessao)));
        EXPECT_TRUE(log.contains(QStringLiteral("   Sessao [%1] recuperada com sucesso").arg(venda.sessao)));
        EXPECT_EQ(sat->CFe().infCFe.ID, kChave);
        // The recovered answer carries the sale's session, not the query's, and is accepted
        // because it matches the session asked about.
        EXPECT_EQ(sat->Resposta().numeroSessao(), venda.sessao);
    }
}

// The query itself can fail in two ways. Code 11003 under the query's own number means the device
// does not know the sale; an answer from yet another session is an ordinary mismatch, reported
// with the query's numbers and not the sale's.
TEST_F(SATQuadro, RespostaQueNaoSeRecupera)
{
    sat->ValidarNumeroSessaoResposta = true;
    struct Caso {
        const char* nome;
        std::function<QByteArray(const Chamada&)> consulta;
        bool naoRespondeu;
    };
    const std::vector<Caso> casos = {
        {"11003", [](const Chamada& c) { return Sessao(c.sessao) + "|11003|Sessao nao existe|0000|"; }, true},
        {"outra de novo", [](const Chamada& c) { return Sessao(c.sessao + 3) + "|08000|ok|0000|"; }, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        for (int vez = 0; vez < 2; ++vez) {
            roteiro = [&](const Chamada& c) {
                // A lone separator gives an answer with an empty session field, one more form of a
                // lost answer.
                return c.comando == QLatin1String("EnviarDadosVenda") ? QByteArray("|") : caso.consulta(c);
            };
            sat->InicializaCFe();
            try {
                sat->EnviarDadosVenda(QStringLiteral("<CFe/>"));
                ADD_FAILURE();
            } catch (const EVOZaSATErro& e) {
                // One attempt is allowed by default, so the last two calls are the sale and its
                // single query.
                const Chamada& venda = chamadas[chamadas.size() - 2];
                const Chamada& consulta = chamadas.back();
                ASSERT_EQ(consulta.comando, QStringLiteral("ConsultarNumeroSessao"));
                if (caso.naoRespondeu)
                    EXPECT_EQ(e.mensagem(), QStringLiteral("ERRO: SAT nao respondeu a sessao [%1]").arg(venda.sessao));
                else
                    EXPECT_EQ(e.mensagem(), QStringLiteral("ERRO: Sessao retornada pelo SAT [%1], diferente da enviada [%2].")
                                                .arg(consulta.sessao + 3)
                                                .arg(consulta.sessao));
            }
            EXPECT_TRUE(sat->CFe().infCFe.ID.isEmpty());
            EXPECT_FALSE(sat->AguardandoResposta());
        }
    }
    // After a failed recovery the count starts again: the next lost answer gets its query.
    roteiro = [](const Chamada& c) {
        return c.comando == QLatin1String("EnviarDadosVenda") ? QByteArray("") : Resposta6000(c.argumentos.at(0).toInt());
    };
    sat->EnviarDadosVenda(QStringLiteral("<CFe/>"));
    EXPECT_EQ(sat->CFe().infCFe.ID, kChave);
}

TEST_F(SATQuadro, DuasTentativas)
{
    sat->ValidarNumeroSessaoResposta = true;
    sat->NumeroTentativasValidarSessao = 2;
    int consultas = 0;
    // The sale's answer is lost, the first query gets a stranger under session 1 and the second
    // gets the stored sale, so both attempts are used.
    roteiro = [&](const Chamada& c) {
        if (c.comando == QLatin1String("EnviarDadosVenda"))
            return QByteArray("");
        ++consultas;
        // The first query is answered with a stranger; the second, asked for the same sale, works.
        return consultas == 1 ? QByteArray("1|08000|x|0000|") : Resposta6000(c.argumentos.at(0).toInt());
    };
    sat->EnviarDadosVenda(QStringLiteral("<CFe/>"));
    EXPECT_EQ(consultas, 2);
    // Call 0 is the sale and calls 1 and 2 are the queries. Both must name the sale's session;
    // asking on the second try for the first query's session would not bring the sale back.
    EXPECT_EQ(chamadas[1].argumentos.at(0), chamadas[2].argumentos.at(0));
    EXPECT_EQ(sat->CFe().infCFe.ID, kChave);
}

// ------------------------------------------------------------------------------------------------
// Decodings

TEST_F(SATQuadro, Venda6000)
{
    QByteArray semDeclaracao = XmlAutorizado();
    // Cuts through the end of "?>" so that the text starts at its root element.
    semDeclaracao.remove(0, semDeclaracao.indexOf("?>") + 2);
    const std::vector<std::pair<const char*, QByteArray>> casos = {{"com declaracao", XmlAutorizado()},
                                                                   {"sem declaracao", semDeclaracao}};
    for (const auto& [nome, xml] : casos) {
        SCOPED_TRACE(nome);
        // A copy of the binding: clang 14 does not capture structured bindings.
        roteiro = [&, xml = xml](const Chamada& c) { return Resposta6000(c.sessao, xml); };
        // Starts at -1 because the expected code is 0; without that, an event that did not fire
        // would look like success. The handler refers to locals of this turn, so it is set again
        // in each one and no command may follow the loop.
        int codigoSEFAZ = -1;
        QString mensagemSEFAZ;
        sat->OnMensagemSEFAZ = [&](int cod, const QString& msg) {
            codigoSEFAZ = cod;
            mensagemSEFAZ = msg;
        };
        sat->InicializaCFe();
        // Without an argument the request is generated from the loaded CFe, which InicializaCFe
        // has just filled from Config and the events.
        sat->EnviarDadosVenda();
        EXPECT_EQ(sat->CFe().infCFe.ID, kChave);
        EXPECT_EQ(sat->CFe().ide.nCFe, 42);
        // The kept text has the declaration in both cases: one that came without it gains it on
        // loading.
        EXPECT_TRUE(sat->CFe().XMLOriginal().startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFe>"));
        EXPECT_EQ(sat->Resposta().codigoDeRetorno(), 6000);
        EXPECT_EQ(codigoSEFAZ, 0);
        EXPECT_EQ(mensagemSEFAZ, QStringLiteral("Autorizado"));
    }
    // What went to the device: the CF-e request in UTF-8, with the settings and the signature.
    const QByteArray enviado = chamadas.back().argumentos.at(0);
    EXPECT_TRUE(enviado.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFe>"));
    EXPECT_TRUE(enviado.contains("<signAC>" + kSignAC + "</signAC>"));
    EXPECT_EQ(chamadas.back().codigo, kCodigoAtivacao);
}

TEST_F(SATQuadro, VendaEmUTF8)
{
    // A refused sale is enough here, since only the bytes sent are of interest and there is no
    // document to decode.
    ResponderSempre("06001|1999|Erro nao identificado|0000||");
    // In the first case ã goes out as the two bytes C3 A3 behind an added declaration. In the
    // second the caller's own declaration is kept as written, and only the blanks around the text
    // are cut.
    const std::vector<std::pair<QString, QByteArray>> casos = {
        // Without a declaration the UTF-8 form with one goes.
        {S("<CFe><xNome>João</xNome></CFe>"), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFe><xNome>Jo\xC3\xA3o</xNome></CFe>")},
        {S("  <?xml version=\"1.0\" encoding=\"utf-8\"?><CFe>ç</CFe>  "), QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><CFe>\xC3\xA7</CFe>")},
    };
    for (const auto& [dados, esperado] : casos) {
        sat->EnviarDadosVenda(dados);
        EXPECT_EQ(chamadas.back().argumentos.at(0), esperado);
    }
    try {
        sat->EnviarDadosVenda(QStringLiteral("   "));
        ADD_FAILURE();
    } catch (const EVOZaSATErro& e) {
        EXPECT_EQ(e.mensagem(), S("Parâmetro: \"dadosVenda\" não informado"));
    }
}

// A refusal by the device is an answer, not an exception: the caller has to look at the return
// code. The document stays without a key.
TEST_F(SATQuadro, VendaRecusadaNaoCarregaNada)
{
    ResponderSempre("06010|1410|Código de ativação inválido|0000||");
    sat->InicializaCFe();
    sat->EnviarDadosVenda();
    EXPECT_EQ(sat->Resposta().codigoDeRetorno(), 6010);
    EXPECT_EQ(sat->Resposta().codigoDeErro(), 1410);
    EXPECT_TRUE(sat->CFe().infCFe.ID.isEmpty());
}

TEST_F(SATQuadro, DocumentoInvalido)
{
    // Four ways for the document field to be bad under a matching session and a good code. The cut
    // one keeps 101 characters: Base64 goes in groups of four, and 101 is 25 groups plus one
    // character that cannot stand alone.
    const std::vector<std::pair<const char*, QByteArray>> casos = {
        {"nao e Base64", "!!!nao*base64!!!"},
        {"Base64 cortado", XmlAutorizado().toBase64().left(101)},
        {"nao e um CF-e", QByteArray("isto nao e xml").toBase64()},
        {"vazio", ""},
    };
    for (const auto& [nome, campo] : casos) {
        SCOPED_TRACE(nome);
        QByteArray dada;
        roteiro = [&, campo = campo](const Chamada& c) {
            return dada = Sessao(c.sessao) + "|06000|0000|Emitido com sucesso|0000|Autorizado|" + campo;
        };
        sat->InicializaCFe();
        // A marker that would vanish if the loading cleared the document before knowing that the
        // new one can be read.
        sat->CFe().Dest.xNome = QStringLiteral("mantido");
        try {
            sat->EnviarDadosVenda();
            ADD_FAILURE();
        } catch (const EVOZaSATErro& e) {
            EXPECT_EQ(e.mensagem(), S("Documento inválido na resposta do SAT (sessão %1, código 6000)").arg(chamadas.back().sessao));
        }
        // The raw answer is kept although the decoding failed, so the caller can still see what
        // the device said about a sale it reported as made.
        EXPECT_EQ(sat->Resposta().RetornoStr(), QString::fromLatin1(dada));
        EXPECT_EQ(sat->CFe().Dest.xNome, QStringLiteral("mantido"));
    }
}

TEST_F(SATQuadro, Cancelamento7000)
{
    sat->InicializaCFe();
    roteiro = [](const Chamada& c) { return Resposta6000(c.sessao); };
    // The cancellation below has no arguments and is built from the loaded sale, so an authorised
    // one must be in place first.
    sat->EnviarDadosVenda();
    roteiro = [](const Chamada& c) { return Resposta7000(c.sessao); };
    sat->CancelarUltimaVenda();
    const Chamada& c = chamadas.back();
    EXPECT_EQ(c.comando, QStringLiteral("CancelarUltimaVenda"));
    // The key goes out with the "CFe" prefix, though infCFe.ID holds the digits alone.
    EXPECT_EQ(c.argumentos.at(0), "CFe" + kChave.toLatin1());
    EXPECT_TRUE(c.argumentos.at(1).contains("chCanc=\"CFe" + kChave.toLatin1() + "\""));
    // Loaded unchanged, declaration and all.
    EXPECT_EQ(sat->CFeCanc().XMLOriginal(), XmlCancelamento());
    EXPECT_EQ(sat->CFeCanc().infCFe.ID, QStringLiteral("35180811222333000181590001234560000430012341"));

    // Texts made only of blanks count as not given, and each parameter is named in its own
    // message.
    const std::vector<std::tuple<const char*, const char*, const char*>> faltas = {
        {" ", "<x/>", "Parâmetro: \"chave\" não informado"},
        {"CFe1", "  ", "Parâmetro: \"dadosCancelamento\" não informado"},
    };
    for (const auto& [chave, dados, erro] : faltas) {
        try {
            sat->CancelarUltimaVenda(S(chave), S(dados));
            ADD_FAILURE();
        } catch (const EVOZaSATErro& e) {
            EXPECT_EQ(e.mensagem(), S(erro));
        }
    }
}

TEST_F(SATQuadro, CFe2CFeCanc)
{
    sat->CFe().SetXMLString(XmlAutorizado());
    // A leftover key shows whether the target is emptied first. The new cancellation has no key of
    // its own until the device gives one.
    sat->CFeCanc().infCFe.ID = QStringLiteral("velho");
    sat->CFe2CFeCanc();
    const vovCFeCanc::TCFeCanc& c = sat->CFeCanc();
    EXPECT_TRUE(c.infCFe.ID.isEmpty());
    EXPECT_EQ(c.infCFe.chCanc, QStringLiteral("CFe") + kChave);
    // Day and time are those of the sale being cancelled (19:35:12), which identify it together
    // with chCanc.
    EXPECT_EQ(c.infCFe.dEmi(), QDate(2018, 8, 21));
    EXPECT_EQ(c.infCFe.hEmi(), QTime(19, 35, 12));
    EXPECT_DOUBLE_EQ(c.infCFe.versao, 0.08);
    EXPECT_EQ(c.ide.CNPJ, QStringLiteral("16716114000172"));
    EXPECT_EQ(c.ide.signAC, sat->CFe().ide.signAC);
    EXPECT_EQ(c.ide.numeroCaixa, 3);
    EXPECT_EQ(c.Dest.CNPJCPF, sat->CFe().Dest.CNPJCPF);
}

TEST_F(SATQuadro, ConsultarNumeroSessaoDeVendaEDeCancelamento)
{
    // These answers carry the sessions they were stored under, not the query's, and are accepted
    // because they match the number asked for. The return code inside decides the target: 6000
    // loads CFe, 7000 loads CFeCanc.
    const std::vector<std::pair<int, QByteArray>> guardadas = {{111, Resposta6000(111)}, {222, Resposta7000(222)}};
    roteiro = [&](const Chamada& c) {
        for (const auto& [s, r] : guardadas) {
            if (c.argumentos.at(0).toInt() == s)
                return r;
        }
        return Sessao(c.sessao) + "|11003|Sessao nao existe|0000|";
    };
    QString dadosDoEvento;
    // Receives the number asked for as text. It leaves the answer empty, so the driver still
    // replies.
    sat->OnConsultarNumeroSessao = [&](const QString& dados, QString&) { dadosDoEvento = dados; };
    sat->ConsultarNumeroSessao(111);
    EXPECT_EQ(dadosDoEvento, QStringLiteral("111"));
    EXPECT_EQ(sat->CFe().infCFe.ID, kChave);
    EXPECT_TRUE(log.contains(QStringLiteral("   Sessao [111] recuperada com sucesso")));
    sat->ConsultarNumeroSessao(222);
    EXPECT_EQ(sat->CFeCanc().infCFe.ID, QStringLiteral("35180811222333000181590001234560000430012341"));
    // Unknown sessions answer under the query's own number; nothing raises when nothing was lost.
    sat->ConsultarNumeroSessao(333);
    EXPECT_EQ(sat->Resposta().codigoDeRetorno(), 11003);
}

TEST_F(SATQuadro, TesteFimAFim9000)
{
    roteiro = [](const Chamada& c) {
        // This answer has no SEFAZ code and message pair, so the document is the sixth field and
        // not the seventh as in a sale.
        return Sessao(c.sessao) + "|09000|Emitido com sucesso|0000||" + XmlAutorizado().toBase64() + "|20180821193512";
    };
    sat->TesteFimAFim(QStringLiteral("<CFe><infCFe/></CFe>"));
    // The test data goes out exactly as given; unlike a sale, no declaration is put in front.
    EXPECT_EQ(chamadas.back().argumentos.at(0), QByteArray("<CFe><infCFe/></CFe>"));
    EXPECT_EQ(sat->CFe().infCFe.ID, kChave);
}

TEST_F(SATQuadro, StatusOperacional10000)
{
    struct Caso {
        const char* nome;
        QByteArray resto;
        const char* listaFinal;
        TVOZaSATEstadoOperacao estado;
    };
    // Devices answer with 28 fields or with 27, the shorter form having no final list entry before
    // the dates. Reading it by the longer layout would shift the dates and the state by one. The
    // state itself may come as a number ("2") or as a name.
    const std::vector<Caso> casos = {
        {"28 campos", "10000|Resposta com Sucesso|0000||900004019|IPFIX|10.0.0.5|00:11:22|255.255.255.0|10.0.0.1|8.8.8.8|"
                      "8.8.4.4|CONECTADO|MEDIO|2 GB|1 GB|20260102030405|01.00.00|00.08|CFe1|CFe0|CFe9|20260101|20260101|"
                      "20250101000000|20300101000000|2",
         "CFe9", opBLOQUEIO_CONTRIBUINTE},
        {"27 campos", "10000|Resposta com Sucesso|0000||900004019|IPFIX|10.0.0.5|00:11:22|255.255.255.0|10.0.0.1|8.8.8.8|"
                      "8.8.4.4|NAO_CONECTADO|BAIXO|2 GB|1 GB|20260102030405|01.00.00|00.08|CFe1|CFe0|20260101|20260101|"
                      "20250101000000|20300101000000|BLOQUEIO_SEFAZ",
         "", opBLOQUEIO_SEFAZ},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ResponderSempre(c.resto);
        sat->ConsultarStatusOperacional();
        EXPECT_EQ(sat->Status().NSERIE, QStringLiteral("900004019"));
        EXPECT_EQ(sat->Rede().tipoLan, vovRede::lanIPFIX);
        EXPECT_EQ(sat->Rede().lanIP, QStringLiteral("10.0.0.5"));
        EXPECT_EQ(sat->Status().DH_ATUAL, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
        EXPECT_EQ(sat->Status().LISTA_FINAL, S(c.listaFinal));
        EXPECT_EQ(sat->Status().ESTADO_OPERACAO, c.estado);
        EXPECT_EQ(sat->Status().VER_LAYOUT, QStringLiteral("00.08"));
    }
    // Another code leaves the status alone.
    ResponderSempre("10001|1001|Codigo de ativacao invalido|0000|");
    sat->ConsultarStatusOperacional();
    EXPECT_EQ(sat->Status().NSERIE, QStringLiteral("900004019"));
}

TEST_F(SATQuadro, ExtrairLogs15000)
{
    const QByteArray textoLog = "20260101120000|SAT|info|ligado\n20260101120100|SAT|info|venda\n";
    roteiro = [&](const Chamada& c) {
        return Sessao(c.sessao) + "|15000|Transferencia completa|0000||" + textoLog.toBase64();
    };
    // Longer than the log's 61 bytes on purpose: if the stream were overwritten without being cut,
    // the old tail would remain behind the new text.
    QByteArray dados = "conteudo velho, mais longo que o log do equipamento, a apagar por inteiro..........";
    QBuffer buffer(&dados);
    buffer.open(QIODevice::ReadWrite);
    sat->ExtrairLogs(buffer);
    EXPECT_EQ(dados, textoLog);

    QStringList linhas;
    sat->ExtrairLogs(linhas);
    // The line break that ends the log does not produce an empty third line.
    EXPECT_EQ(linhas, QStringList({QStringLiteral("20260101120000|SAT|info|ligado"), QStringLiteral("20260101120100|SAT|info|venda")}));

    const QString arquivo = Pasta(QStringLiteral("log-sat.txt"));
    sat->ExtrairLogs(arquivo);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), textoLog);
    try {
        sat->ExtrairLogs(QStringLiteral(" "));
        ADD_FAILURE();
    } catch (const EVOZaSATErro& e) {
        EXPECT_EQ(e.mensagem(), S("Nome para Arquivo de Log não especificado"));
    }

    // Five fields or fewer: the stream stays as it was.
    ResponderSempre("15000|Transferencia completa|0000|");
    QByteArray intacto = "intacto";
    QBuffer outro(&intacto);
    outro.open(QIODevice::ReadWrite);
    sat->ExtrairLogs(outro);
    EXPECT_EQ(intacto, QByteArray("intacto"));
}

TEST_F(SATQuadro, ArgumentosDosComandos)
{
    ResponderSempre("04000|ok|0000|");
    sat->AtivarSAT(1, QStringLiteral("11.222.333/0001-81"), 35);
    sat->AssociarAssinatura(QStringLiteral("16.716.114/0001-72 11.222.333/0001-81"), QStringLiteral("assinatura-dos-cnpjs"));
    sat->TrocarCodigoDeAtivacao(QString(), 1, QStringLiteral("novo-codigo-123"));
    sat->ComunicarCertificadoICPBRASIL(QStringLiteral("MIIcert"));
    ASSERT_EQ(chamadas.size(), 4u);
    // The CNPJ loses its punctuation on the way: 11.222.333/0001-81 is sent as 11222333000181.
    EXPECT_EQ(chamadas[0].argumentos, QList<QByteArray>({"1", "11222333000181", "35"}));
    // Two CNPJs separated by a blank become one run of 28 digits, in the order given.
    EXPECT_EQ(chamadas[1].argumentos, QList<QByteArray>({"1671611400017211222333000181", "assinatura-dos-cnpjs"}));
    // An empty current code is passed on as an empty argument and not refused.
    EXPECT_EQ(chamadas[2].argumentos, QList<QByteArray>({"", "1", "novo-codigo-123"}));
    EXPECT_EQ(chamadas[3].argumentos, QList<QByteArray>({"MIIcert"}));
    EXPECT_EQ(log.at(0), QStringLiteral("NumeroSessao: %1 - Comando: AtivarSAT( 1, 11222333000181, 35 )").arg(chamadas[0].sessao));
}

TEST_F(SATQuadro, ConfigurarInterfaceDeRede)
{
    ResponderSempre("12000|Rede Configurada|0000|");
    sat->Rede().tipoInter = vovRede::infWIFI;
    sat->Rede().SSID = QStringLiteral("LOJA");
    sat->Rede().seg = vovRede::segWPA2;
    // The three secrets share the ending "secreta", so one search of the log at the end covers
    // them all.
    sat->Rede().codigo = QStringLiteral("chave-wifi-secreta");
    sat->Rede().tipoLan = vovRede::lanPPPoE;
    sat->Rede().usuario = QStringLiteral("loja");
    sat->Rede().senha = QStringLiteral("senha-pppoe-secreta");
    sat->Rede().proxy = 1;
    sat->Rede().proxy_ip = QStringLiteral("10.0.0.2");
    sat->Rede().proxy_senha = QStringLiteral("senha-proxy-secreta");
    sat->ConfigurarInterfaceDeRede();
    const QByteArray enviado = chamadas.back().argumentos.at(0);
    EXPECT_TRUE(enviado.contains("chave-wifi-secreta"));
    EXPECT_TRUE(enviado.contains("senha-pppoe-secreta"));
    EXPECT_TRUE(enviado.contains("senha-proxy-secreta"));

    // Data given are loaded into Rede and sent as they are.
    const QString dados = QString::fromUtf8(enviado).replace(QStringLiteral("LOJA"), QStringLiteral("CAIXA"));
    // The text given both goes to the device byte for byte and is read back into Rede, so the
    // settings in memory follow what was sent.
    sat->ConfigurarInterfaceDeRede(dados);
    EXPECT_EQ(sat->Rede().SSID, QStringLiteral("CAIXA"));
    EXPECT_EQ(chamadas.back().argumentos.at(0), dados.toUtf8());

    const QString todoLog = Juntar(log);
    EXPECT_FALSE(todoLog.contains(QStringLiteral("secreta")));
    // Ordinary settings are still logged, which shows that single values are masked and the
    // request as a whole is not dropped.
    EXPECT_TRUE(todoLog.contains(QStringLiteral("<SSID>CAIXA</SSID>")));
}

// ------------------------------------------------------------------------------------------------
// Code pages

TEST_F(SATQuadro, PaginasDeCodigo)
{
    struct Caso {
        quint16 pagina;
        QByteArray mensagem;
    };
    // The same message in each page: ç is C3 A7 in UTF-8, E7 in 1252 and 87 in 850, and page 0
    // reads like 1252. The literals are split before "da" because d and a are hexadecimal digits
    // and would otherwise be taken into the \x escape.
    const std::vector<Caso> casos = {
        {65001, "Opera\xC3\xA7\xC3\xA3o conclu\xC3\xAD" "da"},
        {0, "Opera\xE7\xE3o conclu\xED" "da"},
        {1252, "Opera\xE7\xE3o conclu\xED" "da"},
        {850, "Opera\x87\xC6o conclu\xA1" "da"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.pagina);
        sat->Config().PaginaDeCodigo = c.pagina;
        ResponderSempre("08000|" + c.mensagem + "|0000|");
        sat->ConsultarSAT();
        EXPECT_EQ(sat->Resposta().mensagemRetorno(), S("Operação concluída"));
        // The arguments go in the same page.
        sat->ComunicarCertificadoICPBRASIL(S("ção"));
        // Decoding the recorded bytes with the same setting gives the text back, so arguments and
        // answers share one page.
        EXPECT_EQ(sat->DecodificarResposta(chamadas.back().argumentos.at(0)), S("ção"));
    }
    // A byte the page does not hold never stops the reading.
    sat->Config().PaginaDeCodigo = 65001;
    // The byte FF cannot occur in UTF-8. It turns into the replacement character and the letters
    // on both sides survive.
    EXPECT_EQ(sat->DecodificarResposta("a\xFF" "b"), S("a\uFFFDb"));
}

// ------------------------------------------------------------------------------------------------
// Secrets

TEST_F(SATQuadro, SegredosForaDoLog)
{
    sat->ArqLOG = Pasta(QStringLiteral("sat.log"));
    // Leaves tratado untouched, so each line goes to this list and to the file as well, and both
    // can be searched below.
    sat->OnGravarLog = [this](const QString& linha, bool&) { log << linha; };
    // Saving the requests adds more log lines, which must be free of secrets too.
    sat->ConfigArquivos().SalvarEnvio = true;
    roteiro = [](const Chamada& c) {
        if (c.comando == QLatin1String("EnviarDadosVenda"))
            return Resposta6000(c.sessao);
        if (c.comando == QLatin1String("CancelarUltimaVenda"))
            return Resposta7000(c.sessao);
        return Sessao(c.sessao) + "|08000|ok|0000|";
    };
    sat->InicializaCFe();
    sat->EnviarDadosVenda();
    sat->CancelarUltimaVenda();
    sat->AssociarAssinatura(QStringLiteral("11222333000181"), QStringLiteral("ASSINATURA-CNPJS-SECRETA"));
    sat->TrocarCodigoDeAtivacao(QStringLiteral("codigo-emergencia-secreto"), 2, QStringLiteral("novo-codigo-secreto"));
    sat->AtivarSAT(1, QStringLiteral("11222333000181"), 35);
    // Here the signature sits inside XML supplied by the caller, so it has to be masked by looking
    // at the text and not just when the component generates it.
    sat->TesteFimAFim(QStringLiteral("<CFe><ide><signAC>") + QString::fromLatin1(kSignAC) + QStringLiteral("</signAC></ide></CFe>"));

    // The device got them all.
    EXPECT_TRUE(chamadas[0].argumentos.at(0).contains(kSignAC));
    EXPECT_EQ(chamadas[0].codigo, kCodigoAtivacao);

    QFile f(sat->ArqLOG);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString arquivo = QString::fromUtf8(f.readAll());
    for (const QString& texto : {Juntar(log), arquivo}) {
        // An empty text would pass every "does not contain" check below without proving anything.
        EXPECT_FALSE(texto.isEmpty());
        for (const QByteArray& segredo : {kSignAC, kCodigoAtivacao, QByteArray("ASSINATURA-CNPJS-SECRETA"),
                                          QByteArray("codigo-emergencia-secreto"), QByteArray("novo-codigo-secreto")})
            EXPECT_FALSE(texto.contains(QString::fromLatin1(segredo))) << segredo.constData();
        // The returned document is logged by its size.
        EXPECT_FALSE(texto.contains(QString::fromLatin1(XmlAutorizado().toBase64().left(40))));
        EXPECT_TRUE(texto.contains(QStringLiteral("[Base64 com %1 caracteres]").arg(XmlAutorizado().toBase64().size())));
    }
    EXPECT_TRUE(Juntar(log).contains(QStringLiteral("<signAC>***</signAC>")));
    EXPECT_TRUE(Juntar(log).contains(QStringLiteral("AssociarAssinatura( 11222333000181, *** )")));
    EXPECT_TRUE(Juntar(log).contains(QStringLiteral(" - Comando: TrocarCodigoDeAtivacao(2 )")));
}

// ------------------------------------------------------------------------------------------------
// Files

TEST_F(SATQuadro, ArquivosSalvos)
{
    // A fixed clock makes the names predictable: the 202612 folder and the 20261217102030 part of
    // the request names come from it, while received documents are filed under their own date,
    // 201808.
    plat::RelogioManual relogio(QDateTime(QDate(2026, 12, 17), QTime(10, 20, 30)));
    plat::DefinirRelogio(&relogio);
    TVOZaSATConfigArquivos& a = sat->ConfigArquivos();
    a.SalvarEnvio = true;
    a.SalvarCFe = true;
    a.SalvarCFeCanc = true;
    a.SepararPorCNPJ = true;
    a.SetSepararPorMes(true);
    roteiro = [](const Chamada& c) {
        if (c.comando == QLatin1String("CancelarUltimaVenda"))
            return Resposta7000(c.sessao);
        if (c.comando == QLatin1String("TesteFimAFim"))
            return Sessao(c.sessao) + "|09000|ok|0000||" + XmlAutorizado().toBase64();
        return Resposta6000(c.sessao);
    };
    sat->InicializaCFe();
    // Given with punctuation to show that the folder name uses the digits alone.
    sat->CFe().Emit.CNPJ = QStringLiteral("11.222.333/0001-81");
    sat->EnviarDadosVenda();
    // Read right after the command, since the next one adds its own call at the end of the list.
    const int sessaoVenda = chamadas.back().sessao;
    sat->CancelarUltimaVenda();
    sat->TesteFimAFim(QStringLiteral("<CFe/>"));
    const int sessaoTeste = chamadas.back().sessao;
    plat::DefinirRelogio(nullptr);

    const QString raiz = plat::PastaPrograma();
    const QString envio = raiz + QStringLiteral("Enviado/11222333000181/202612/");
    // Request names include the session padded to six digits, so session 42 would read 000042; the
    // cancellation's request is named by the sale's key instead. Received files are named by the
    // key in the document. The order here is the one the log checks below rely on.
    const QStringList esperados = {
        envio + QStringLiteral("AD20261217102030-%1-env.xml").arg(sessaoVenda, 6, 10, QLatin1Char('0')),
        raiz + QStringLiteral("Vendas/11222333000181/201808/AD") + kChave + QStringLiteral(".xml"),
        // The cancellation made from the sale carries no emitter: the CNPJ level comes from Config.
        raiz + QStringLiteral("Enviado/202612/ADC") + kChave + QStringLiteral("-env.xml"),
        raiz + QStringLiteral("Cancelamentos/11222333000181/201808/ADC35180811222333000181590001234560000430012341.xml"),
        // The sale's document (authorised by then) names the test's folder.
        raiz + QStringLiteral("Enviado/11222333000181/201808/AD20261217102030-%1-teste-env.xml").arg(sessaoTeste, 6, 10, QLatin1Char('0')),
        raiz + QStringLiteral("Vendas/11222333000181/201808/AD") + kChave + QStringLiteral("-teste.xml"),
    };
    for (const QString& arquivo : esperados) {
        SCOPED_TRACE(arquivo.toStdString());
        const QFileInfo info(arquivo);
        ASSERT_TRUE(info.isFile());
        // They carry the application's signature: owner only.
        EXPECT_EQ(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                        | QFileDevice::WriteOther),
                  QFileDevice::Permissions());
    }
    // The saved request keeps the signature in plain form, unlike the log, which is the reason for
    // the permissions checked above.
    QFile enviado(esperados.at(0));
    ASSERT_TRUE(enviado.open(QIODevice::ReadOnly));
    EXPECT_TRUE(enviado.readAll().contains("<signAC>" + kSignAC + "</signAC>"));
    EXPECT_TRUE(log.contains(QStringLiteral("  Gravando XML Venda enviado: ") + esperados.at(0)));
    EXPECT_TRUE(log.contains(QStringLiteral("  Gravando XML Venda recebido: ") + esperados.at(1)));
    EXPECT_TRUE(log.contains(QStringLiteral("  Gravando XML Cancelamento enviado: ") + esperados.at(2)));
    EXPECT_TRUE(log.contains(QStringLiteral("  Gravando XML Cancelamento recebido: ") + esperados.at(3)));
    EXPECT_TRUE(log.contains(QStringLiteral("  Gravando XML TesteFimAFim enviado: ") + esperados.at(4)));
    EXPECT_TRUE(log.contains(QStringLiteral("  Gravando XML TesteFimAFim recebido: ") + esperados.at(5)));
}

TEST_F(SATQuadro, ChaveQueNaoNomeiaArquivo)
{
    // Received documents are named after their key, so a key from an answer ends up in a path.
    // SalvarEnvio is not turned on here, because a saved request would also be an .xml file and
    // upset the count at the end.
    sat->ConfigArquivos().SalvarCFe = true;
    sat->ConfigArquivos().SalvarCFeCanc = true;
    // A key must be exactly 44 digits. The cases are a path that climbs out of the folder, 43
    // digits, 45 digits, and 43 digits followed by a letter, which has the right length but not
    // the right content.
    const std::vector<const char*> chaves = {
        "../../../../TMP/FORA", "3518081122233300018159000123456000042001234",  // 43 digits
        "351808112223330001815900012345600004200123451", "3518081122233300018159000123456000042001234X"};
    for (const char* chave : chaves) {
        SCOPED_TRACE(chave);
        QByteArray xml = XmlAutorizado();
        // Changes the key inside the document only; the key field of the answer keeps the good
        // value, so the check must look at the document.
        xml.replace(kChave.toLatin1(), QByteArray(chave));
        QByteArray dada;
        roteiro = [&](const Chamada& c) { return dada = Resposta6000(c.sessao, xml); };
        try {
            sat->EnviarDadosVenda(QStringLiteral("<CFe/>"));
            ADD_FAILURE();
        } catch (const EVOZaSATErro& e) {
            EXPECT_EQ(e.mensagem(), S("Chave de acesso inválida: ") + S(chave));
        }
        EXPECT_EQ(sat->Resposta().RetornoStr(), QString::fromLatin1(dada));
    }
    QByteArray canc = XmlCancelamento();
    // Spoils both keys of the cancellation, its own and that of the cancelled sale.
    canc.replace("CFe35180811222333000181590001234560000430012341", "CFe../x");
    canc.replace("chCanc=\"CFe", "chCanc=\"CFe/");
    roteiro = [&](const Chamada& c) { return Resposta7000(c.sessao, canc); };
    EXPECT_THROW(sat->CancelarUltimaVenda(QStringLiteral("CFe") + kChave, QStringLiteral("<CFeCanc/>")), EVOZaSATErro);
    // No document was written.
    QStringList documentos;
    for (QDirIterator it(m_pasta.path(), {QStringLiteral("*.xml")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        documentos << it.next();
    EXPECT_TRUE(documentos.isEmpty()) << documentos.join(QLatin1Char(' ')).toStdString();
}

// ------------------------------------------------------------------------------------------------
// Validation, e-mail and printing

TEST_F(SATQuadro, ValidarDadosVenda)
{
    // The checks run in order: the schema setting first, then the data. A blank request is refused
    // while the schema file does not exist yet, so the file is not needed for that error.
    QString msg;
    try {
        sat->ValidarDadosVenda(QStringLiteral("<CFe/>"), msg);
        ADD_FAILURE();
    } catch (const EVOZaSATErro& e) {
        EXPECT_EQ(e.mensagem(), S("Config.ArqSchema não informado"));
    }
    sat->Config().ArqSchema = Pasta(QStringLiteral("CfeDadosVendas.xsd"));
    try {
        sat->ValidarDadosVenda(QStringLiteral("  "), msg);
        ADD_FAILURE();
    } catch (const EVOZaSATErro& e) {
        EXPECT_EQ(e.mensagem(), S("Parâmetro: \"dadosVenda\" não informado"));
    }
    QFile xsd(sat->Config().ArqSchema);
    ASSERT_TRUE(xsd.open(QIODevice::WriteOnly));
    // A small schema with a single integer element is enough to tell a valid document from an
    // invalid one.
    xsd.write("<?xml version=\"1.0\"?><xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
              "<xs:element name=\"CFe\"><xs:complexType><xs:sequence><xs:element name=\"a\" type=\"xs:int\"/>"
              "</xs:sequence></xs:complexType></xs:element></xs:schema>");
    // Closing flushes the text to disk; the validation opens the file by its path and must find it
    // complete.
    xsd.close();
    sat->Config().SetXmlSignLib(xsLibXml2);
    EXPECT_TRUE(sat->ValidarDadosVenda(QStringLiteral("<CFe><a>1</a></CFe>"), msg)) << msg.toStdString();
    // Invalid data is a result and not an exception: false comes back and msg says why.
    EXPECT_FALSE(sat->ValidarDadosVenda(QStringLiteral("<CFe><a>x</a></CFe>"), msg));
    EXPECT_FALSE(msg.isEmpty());
    // Validation happens locally, so the device was not called.
    EXPECT_TRUE(chamadas.empty());
}

TEST_F(SATQuadro, EnviarEmail)
{
    try {
        sat->EnviarEmail(QStringLiteral("a@b.com"), QStringLiteral("CF-e"), {QStringLiteral("<b>Olá</b>")});
        ADD_FAILURE();
    } catch (const EVOZaSATErro& e) {
        EXPECT_EQ(e.mensagem(), S("Componente VOZaMail não associado"));
    }
    FakeMail mail;
    sat->SetMAIL(&mail);
    sat->CFe().SetXMLString(XmlAutorizado());
    // A line break inside an address or a subject would start a new mail header, here a Bcc. The
    // three cases try CR LF, LF alone and CR alone, in the recipient, the subject and the copy
    // list.
    const std::vector<std::tuple<const char*, const char*, QStringList>> quebras = {
        {"a@b.com\r\nBcc: x@y.com", "CF-e", {}},
        {"a@b.com", "CF-e\nBcc: x@y.com", {}},
        {"a@b.com", "CF-e", {QStringLiteral("c@d.com\rBcc: x@y.com")}},
    };
    for (const auto& [para, assunto, cc] : quebras) {
        EXPECT_THROW(sat->EnviarEmail(S(para), S(assunto), {QStringLiteral("x")}, cc), EVOZaSATErro);
        // The check comes before the mailer is touched at all, not even to clear it.
        EXPECT_TRUE(mail.chamadas.isEmpty());
    }
    // The expected order is fixed: clear, recipient, subject, bodies, attachments, copies, send.
    // The plain body is the HTML one without tags, its lines joined by CR LF: "<p>Olá</p>" and
    // "fim" give "Olá\r\nfim". The loaded CF-e is attached by itself under its key, ahead of the
    // caller's files.
    sat->EnviarEmail(QStringLiteral("a@b.com"), QStringLiteral("Seu CF-e"), {S("<p>Olá</p>"), QStringLiteral("fim")},
                     {QStringLiteral("c@d.com")}, {Pasta(QStringLiteral("anexo.pdf"))});
    EXPECT_EQ(mail.chamadas,
              QStringList({QStringLiteral("Clear"), QStringLiteral("AddAddress a@b.com"), QStringLiteral("SetSubject Seu CF-e"),
                           S("SetBody <p>Olá</p>/fim"), S("SetAltBody Olá\r\nfim"),
                           QStringLiteral("AddAttachment AD%1.xml %2").arg(kChave).arg(XmlAutorizado().size()),
                           QStringLiteral("AddAttachmentFile ") + Pasta(QStringLiteral("anexo.pdf")),
                           QStringLiteral("AddCC c@d.com"), QStringLiteral("Send")}));
}

TEST_F(SATQuadro, ImpressaoPeloExtrato)
{
    // Neither receipt nor document is present here, and the error names the receipt, so that check
    // comes first.
    const std::vector<std::pair<std::function<void()>, const char*>> semExtrato = {
        {[&] { sat->ImprimirExtrato(); }, "Nenhum componente \"VOZaSATExtrato\" associado"},
        {[&] { sat->ImprimirExtratoResumido(); }, "Nenhum componente \"VOZaSATExtrato\" associado"},
        {[&] { sat->ImprimirExtratoCancelamento(); }, "Nenhum componente \"VOZaSATExtrato\" associado"},
    };
    for (const auto& [acao, erro] : semExtrato) {
        try {
            acao();
            ADD_FAILURE();
        } catch (const EVOZaSATErro& e) {
            EXPECT_EQ(e.mensagem(), S(erro));
        }
    }
    auto extrato = std::make_unique<ExtratoFalso>();
    sat->SetExtrato(extrato.get());
    // Linking works both ways: the receipt now knows its component too.
    EXPECT_EQ(extrato->VOZaSATLigado(), sat.get());
    const std::vector<std::pair<std::function<void()>, const char*>> semDocumento = {
        {[&] { sat->ImprimirExtrato(); }, "Nenhum CFe carregado na memória"},
        {[&] { sat->ImprimirExtratoResumido(); }, "Nenhum CFe carregado na memória"},
        {[&] { sat->ImprimirExtratoCancelamento(); }, "Nenhum CFeCanc ou CFe carregado na memória"},
    };
    for (const auto& [acao, erro] : semDocumento) {
        try {
            acao();
            ADD_FAILURE();
        } catch (const EVOZaSATErro& e) {
            EXPECT_EQ(e.mensagem(), S(erro));
        }
    }
    sat->CFe().SetXMLString(XmlAutorizado());
    sat->ImprimirExtrato();
    sat->ImprimirExtratoResumido();
    // With only the sale loaded the cancellation print goes on: the receipt decides.
    sat->ImprimirExtratoCancelamento();
    EXPECT_EQ(extrato->impressos, QStringList({QStringLiteral("completo"), QStringLiteral("resumido"), QStringLiteral("cancelamento")}));
    // Destroying the receipt clears the component's pointer, so no later print can reach a dead
    // object.
    extrato.reset();
    EXPECT_EQ(sat->Extrato(), nullptr);
}

TEST_F(SATQuadro, InicializaCFe)
{
    TVOZaSATConfig& c = sat->Config();
    c.ide_CNPJ = QStringLiteral("16716114000172");
    c.ide_numeroCaixa = 7;
    c.ide_tpAmb = taProducao;
    c.emit_CNPJ = QStringLiteral("11222333000181");
    c.emit_IE = QStringLiteral("111111111111");
    c.emit_IM = QStringLiteral("123");
    c.emit_cRegTrib = RTRegimeNormal;
    c.emit_cRegTribISSQN = RTISSMEI;
    c.emit_indRatISSQN = irNao;
    // The field keeps four decimals, so 0.123456 is expected as 0.1235.
    c.infCFe_versaoDadosEnt = 0.123456;
    // Old content must be gone afterwards; the document is emptied before the settings are copied
    // in.
    sat->CFe().Dest.xNome = QStringLiteral("velho");
    sat->InicializaCFe();
    const vovCFe::TCFe& cfe = sat->CFe();
    EXPECT_TRUE(cfe.Dest.xNome.isEmpty());
    EXPECT_EQ(cfe.ide.CNPJ, QStringLiteral("16716114000172"));
    EXPECT_EQ(cfe.ide.numeroCaixa, 7);
    EXPECT_EQ(cfe.ide.tpAmb, taProducao);
    // The signature comes from the OnGetsignAC event and not from Config, unlike the fields around
    // it.
    EXPECT_EQ(cfe.ide.signAC, QString::fromLatin1(kSignAC));
    EXPECT_EQ(cfe.ide.modelo, 59);
    EXPECT_EQ(cfe.Emit.CNPJ, QStringLiteral("11222333000181"));
    EXPECT_EQ(cfe.Emit.IE, QStringLiteral("111111111111"));
    EXPECT_EQ(cfe.Emit.IM, QStringLiteral("123"));
    EXPECT_EQ(cfe.Emit.cRegTrib, RTRegimeNormal);
    EXPECT_EQ(cfe.Emit.cRegTribISSQN, RTISSMEI);
    EXPECT_EQ(cfe.Emit.indRatISSQN, irNao);
    EXPECT_EQ(cfe.infCFe.versaoDadosEnt, TvovMoeda(D("0.1235")));

    // With an argument, the same settings fill the caller's document in place of the component's
    // own.
    vovCFe::TCFe outro;
    sat->InicializaCFe(&outro);
    EXPECT_EQ(outro.ide.numeroCaixa, 7);
}

// ------------------------------------------------------------------------------------------------
// On the fake device, through the real library binding; expected values from its state file.

namespace {

// Fixture for the fake device reached through its library. No driver is registered, so the model
// gets its ordinary one, and failures are scheduled on the device itself. Its recorded calls and
// state are the reference for what really happened.
class SATNoFalso : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pasta.isValid());
        plat::DefinirPastaPrograma(m_pasta.path());
        sat = NovoComponente();
        sat->Inicializar();
        // The start leaves log lines and device calls behind. Both are dropped so that tests can
        // count and index from zero, as SessoesDeDuasVidasNaoSeRepetem does.
        log.clear();
        dispositivo.LimparChamadas();
    }
    void TearDown() override
    {
        sat.reset();
        plat::DefinirPastaPrograma(QString());
    }

    // Returns a configured component that is not started yet; the caller runs Inicializar. It is
    // separate from SetUp so that a test can build a second component under the same settings.
    std::unique_ptr<TVOZaSAT> NovoComponente()
    {
        auto s = std::make_unique<TVOZaSAT>();
        s->OnGravarLog = [this](const QString& linha, bool& tratado) {
            log << linha;
            tratado = true;
        };
        // This must be the code the device expects, since the device marks whether each call
        // brought the right one.
        s->OnGetcodigoDeAtivacao = [](QByteArray& c) { c = "12345678"; };
        s->OnGetsignAC = [](QByteArray& c) { c = kSignAC; };
        s->Config().PaginaDeCodigo = 65001;
        s->Config().ide_CNPJ = QStringLiteral("16716114000172");
        s->Config().emit_CNPJ = QStringLiteral("11222333000181");
        s->Config().emit_IE = QStringLiteral("111111111111");
        s->Config().ide_numeroCaixa = 1;
        s->SetModelo(satDinamico_cdecl);
        s->SetNomeDLL(QString::fromStdString(satfalso::CaminhoBiblioteca()));
        return s;
    }

    // Prepares a fresh sale. InicializaCFe drops the previous document, including its authorised
    // key, and fills in the emitter and signature from the settings; the recipient, items and
    // payments are then copied from a model sale.
    void NovaVenda()
    {
        sat->InicializaCFe();
        vovCFe::TCFe modelo;
        Venda(modelo);
        // The sale's own part over the settings InicializaCFe filled.
        sat->CFe().Dest.CNPJCPF = modelo.Dest.CNPJCPF;
        for (int i = 0; i < modelo.Det.Count(); ++i)
            sat->CFe().Det.Add()->Assign(modelo.Det[i]);
        for (int i = 0; i < modelo.Pagto.Count(); ++i)
            sat->CFe().Pagto.Add()->Assign(modelo.Pagto[i]);
    }

    // Session of the latest call to the given function, found by walking the device's calls
    // backwards, or -1 if there was none. Error texts quote this number.
    int SessaoDe(const char* funcao) const
    {
        const auto c = dispositivo.Chamadas();
        for (auto it = c.rbegin(); it != c.rend(); ++it) {
            if (it->funcao == funcao)
                return it->sessao;
        }
        return -1;
    }

    QTemporaryDir m_pasta;
    satfalso::TSATFalso dispositivo;
    QStringList log;
    std::unique_ptr<TVOZaSAT> sat;
};

}  // namespace

TEST_F(SATNoFalso, VendeCancelaConsultaEExtrai)
{
    // Started with version 0: the device's layout is asked for.
    sat->DesInicializar();
    // Zero makes the next start ask the device for its layout, and the 0.08 expected below is what
    // it reports.
    sat->Config().infCFe_versaoDadosEnt = 0;
    sat->Inicializar();
    EXPECT_DOUBLE_EQ(sat->Config().infCFe_versaoDadosEnt, 0.08);

    sat->ConsultarSAT();
    EXPECT_EQ(sat->Resposta().mensagemRetorno(), S("SAT em operação"));

    NovaVenda();
    sat->EnviarDadosVenda();
    // Copied right after the sale because the cancellation changes the device's state; the sale's
    // key is needed several more times.
    const satfalso::TEstadoSATFalso depoisDaVenda = dispositivo.Estado();
    // An ASSERT, since everything after it depends on an accepted sale. The raw answer is printed
    // if it fails.
    ASSERT_EQ(sat->Resposta().codigoDeRetorno(), 6000) << sat->RespostaComando().toStdString();
    EXPECT_EQ(sat->Resposta().mensagemRetorno(), S("Emitido com sucesso + conteúdo notas."));
    EXPECT_EQ(sat->CFe().infCFe.ID, QString::fromStdString(depoisDaVenda.ultimaVendaChave));
    EXPECT_EQ(sat->CFe().ide.nserieSAT, 900004019);
    EXPECT_EQ(sat->CFe().ide.dEmi(), QDate(2026, 3, 17));
    EXPECT_EQ(sat->CFe().ide.hEmi(), QTime(14, 30, 0));
    EXPECT_EQ(sat->CFe().Emit.CNPJ, QStringLiteral("11222333000181"));
    EXPECT_EQ(sat->CFe().Det.Count(), 2);
    EXPECT_EQ(QString::fromUtf8(sat->CFe().XMLOriginal()).contains(QString::fromStdString(depoisDaVenda.ultimaVendaChave)), true);
    const int sessaoVenda = SessaoDe("EnviarDadosVenda");
    EXPECT_EQ(sat->Resposta().numeroSessao(), sessaoVenda);
    EXPECT_TRUE(dispositivo.RespostaGuardada(sessaoVenda).has_value());

    sat->CancelarUltimaVenda();
    ASSERT_EQ(sat->Resposta().codigoDeRetorno(), 7000) << sat->RespostaComando().toStdString();
    EXPECT_TRUE(dispositivo.Estado().ultimaVendaCancelada);
    EXPECT_EQ(sat->CFeCanc().infCFe.chCanc, QStringLiteral("CFe") + QString::fromStdString(depoisDaVenda.ultimaVendaChave));
    EXPECT_EQ(sat->CFeCanc().infCFe.ID, QString::fromStdString(dispositivo.Estado().ultimoCFe));

    // The sale's answer, asked again by its session.
    sat->CFe().Clear();
    sat->ConsultarNumeroSessao(sessaoVenda);
    EXPECT_EQ(sat->CFe().infCFe.ID, QString::fromStdString(depoisDaVenda.ultimaVendaChave));
    EXPECT_TRUE(log.contains(QStringLiteral("   Sessao [%1] recuperada com sucesso").arg(sessaoVenda)));
    // A session it never answered.
    sat->ConsultarNumeroSessao(sessaoVenda == 1 ? 2 : 1);
    EXPECT_EQ(sat->Resposta().codigoDeRetorno(), 11003);

    sat->ConsultarStatusOperacional();
    EXPECT_EQ(sat->Status().NSERIE, QStringLiteral("900004019"));
    // The device's clock stands still: this is the same moment as the sale's dEmi and hEmi above.
    EXPECT_EQ(sat->Status().DH_ATUAL, QDateTime(QDate(2026, 3, 17), QTime(14, 30, 0)));
    EXPECT_EQ(sat->Status().ULTIMO_CFe, QString::fromStdString(dispositivo.Estado().ultimoCFe));
    EXPECT_EQ(sat->Status().ESTADO_OPERACAO, opDESBLOQUEADO);

    QStringList linhas;
    sat->ExtrairLogs(linhas);
    EXPECT_FALSE(linhas.isEmpty());

    sat->TesteFimAFim(QString::fromUtf8(sat->CFe().GerarXML(true)));
    EXPECT_EQ(sat->Resposta().codigoDeRetorno(), 9000) << sat->RespostaComando().toStdString();
    EXPECT_EQ(sat->CFe().ide.nserieSAT, 900004019);
}

TEST_F(SATNoFalso, StatusDoEquipamento)
{
    struct Caso {
        int campos;
        const char* estado;
        bool comoNumero;
        TVOZaSATEstadoOperacao esperado;
    };
    // Combines both answer lengths with the state sent as a name or as a number, each pair leading
    // to the same kind of value.
    const std::vector<Caso> casos = {
        {28, "BLOQUEIO_AUTONOMO", false, opBLOQUEIO_AUTONOMO},
        {28, "BLOQUEIO_CONTRIBUINTE", true, opBLOQUEIO_CONTRIBUINTE},
        {27, "BLOQUEIO_DESATIVACAO", false, opBLOQUEIO_DESATIVACAO},
        {27, "BLOQUEIO_SEFAZ", true, opBLOQUEIO_SEFAZ},
    };
    // Set once for every case. The 27-field answer has no place for it, so LISTA_FINAL must come
    // out empty there, and a stale value from the turn before would show.
    dispositivo.DefinirCampoStatus("LISTA_FINAL", "CFe-ultima-da-lista");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.estado);
        dispositivo.DefinirCamposStatus(c.campos);
        dispositivo.DefinirEstadoOperacao(c.estado, c.comoNumero);
        sat->ConsultarStatusOperacional();
        EXPECT_EQ(sat->Resposta().RetornoLst().size(), c.campos);
        EXPECT_EQ(sat->Status().ESTADO_OPERACAO, c.esperado);
        EXPECT_EQ(sat->Status().LISTA_FINAL, c.campos == 28 ? QStringLiteral("CFe-ultima-da-lista") : QString());
        EXPECT_EQ(sat->Status().VER_LAYOUT, QString::fromStdString(dispositivo.Estado().versaoLayout));
    }
}

TEST_F(SATNoFalso, EquipamentoBloqueado)
{
    // A sale made while the device still works, so that there is something to cancel once it is
    // blocked.
    NovaVenda();
    sat->EnviarDadosVenda();
    ASSERT_EQ(sat->Resposta().codigoDeRetorno(), 6000);
    const QString chave = sat->CFe().infCFe.ID;
    dispositivo.DefinirEstadoOperacao("BLOQUEIO_SEFAZ");

    sat->ConsultarStatusOperacional();
    EXPECT_EQ(sat->Status().ESTADO_OPERACAO, opBLOQUEIO_SEFAZ);

    NovaVenda();
    sat->EnviarDadosVenda();
    EXPECT_EQ(sat->Resposta().codigoDeRetorno(), 6007);
    EXPECT_EQ(sat->Resposta().mensagemRetorno(), S("SAT bloqueado pela SEFAZ."));
    EXPECT_TRUE(sat->CFe().infCFe.ID.isEmpty());
    // NovaVenda emptied the document, so the key of the accepted sale is put back; the
    // cancellation is then built for a real sale and the refusal comes from the block.
    sat->CFe().infCFe.ID = chave;
    sat->CancelarUltimaVenda();
    EXPECT_EQ(sat->Resposta().codigoDeRetorno(), 7007);
    // The device's own state confirms that the refused commands changed nothing: the sale still
    // stands and is still the last one.
    EXPECT_FALSE(dispositivo.Estado().ultimaVendaCancelada);
    EXPECT_EQ(dispositivo.ChaveUltimaVenda(), chave.toStdString());
}

TEST_F(SATNoFalso, RespostaSemValidacaoDeSessao)
{
    struct Caso {
        const char* nome;
        satfalso::TFalha falha;
    };
    // processar tells whether the device makes the sale before the failure. Designated
    // initialisers leave the unnamed fields at their defaults, so the second case is a sale that
    // did not happen. Without the recovery, made and lost sales raise the same error.
    const std::vector<Caso> casos = {
        {"nula, venda feita", {.comando = "EnviarDadosVenda", .tipo = satfalso::TTipoFalha::SemResposta, .processar = true}},
        {"nula, venda perdida", {.comando = "EnviarDadosVenda", .tipo = satfalso::TTipoFalha::SemResposta}},
        {"vazia", {.comando = "EnviarDadosVenda", .tipo = satfalso::TTipoFalha::RespostaVazia, .processar = true}},
        {"outra sessao", {.comando = "EnviarDadosVenda", .tipo = satfalso::TTipoFalha::OutraSessao}},
        {"sem separador", {.comando = "EnviarDadosVenda", .tipo = satfalso::TTipoFalha::SemSeparador}},
        {"codigo nao numerico", {.comando = "EnviarDadosVenda", .tipo = satfalso::TTipoFalha::CodigoNaoNumerico}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dispositivo.AgendarFalha(c.falha);
        NovaVenda();
        try {
            sat->EnviarDadosVenda();
            ADD_FAILURE();
        } catch (const EVOZaSATErro& e) {
            EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("ERRO: Sessao retornada pelo SAT [")));
            EXPECT_TRUE(e.mensagem().endsWith(QStringLiteral("diferente da enviada [%1].").arg(SessaoDe("EnviarDadosVenda"))));
        }
        EXPECT_TRUE(sat->CFe().infCFe.ID.isEmpty());
        // The sale is the last call, so no query by session followed.
        EXPECT_EQ(dispositivo.Chamadas().back().funcao, "EnviarDadosVenda");
    }
}

TEST_F(SATNoFalso, RespostaRecuperadaPelaSessao)
{
    sat->ValidarNumeroSessaoResposta = true;
    struct Caso {
        const char* nome;
        satfalso::TFalha falha;
        bool recupera;
    };
    // Recovery works whenever the device made the sale, whatever shape its answer took. In the
    // last case the sale never reached the device's memory, so the query finds nothing.
    const std::vector<Caso> casos = {
        {"nula, venda feita", {.comando = "EnviarDadosVenda", .tipo = satfalso::TTipoFalha::SemResposta, .processar = true}, true},
        {"vazia, venda feita", {.comando = "EnviarDadosVenda", .tipo = satfalso::TTipoFalha::RespostaVazia, .processar = true}, true},
        {"outra sessao", {.comando = "EnviarDadosVenda", .tipo = satfalso::TTipoFalha::OutraSessao}, true},
        {"sem separador", {.comando = "EnviarDadosVenda", .tipo = satfalso::TTipoFalha::SemSeparador}, true},
        {"nula, venda perdida", {.comando = "EnviarDadosVenda", .tipo = satfalso::TTipoFalha::SemResposta}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dispositivo.AgendarFalha(c.falha);
        NovaVenda();
        // The device's last sale before the command. Afterwards it must have changed if the answer
        // was recovered, and be the same if the sale was lost.
        const std::string antes = dispositivo.ChaveUltimaVenda();
        try {
            sat->EnviarDadosVenda();
            EXPECT_TRUE(c.recupera);
            EXPECT_NE(dispositivo.ChaveUltimaVenda(), antes);
            EXPECT_EQ(sat->CFe().infCFe.ID.toStdString(), dispositivo.ChaveUltimaVenda());
            EXPECT_TRUE(log.contains(QStringLiteral("   Sessao [%1] recuperada com sucesso").arg(SessaoDe("EnviarDadosVenda"))));
        } catch (const EVOZaSATErro& e) {
            EXPECT_FALSE(c.recupera) << e.what();
            EXPECT_EQ(e.mensagem(), QStringLiteral("ERRO: SAT nao respondeu a sessao [%1]").arg(SessaoDe("EnviarDadosVenda")));
            EXPECT_TRUE(sat->CFe().infCFe.ID.isEmpty());
            EXPECT_EQ(dispositivo.ChaveUltimaVenda(), antes);
        }
        // Holds in both outcomes: the query by session is what decides between them.
        EXPECT_EQ(dispositivo.Chamadas().back().funcao, "ConsultarNumeroSessao");
    }
}

TEST_F(SATNoFalso, Base64Cortado)
{
    // The session and the code arrive intact and only the document is damaged, so the session
    // check passes and the decoding raises.
    dispositivo.AgendarFalha({.comando = "EnviarDadosVenda", .tipo = satfalso::TTipoFalha::Base64Cortado});
    NovaVenda();
    try {
        sat->EnviarDadosVenda();
        ADD_FAILURE();
    } catch (const EVOZaSATErro& e) {
        EXPECT_EQ(e.mensagem(),
                  S("Documento inválido na resposta do SAT (sessão %1, código 6000)").arg(SessaoDe("EnviarDadosVenda")));
    }
    // The code still says 6000: the device made the sale even though its document could not be
    // loaded.
    EXPECT_EQ(sat->Resposta().codigoDeRetorno(), 6000);
    EXPECT_TRUE(sat->CFe().infCFe.ID.isEmpty());
}

TEST_F(SATNoFalso, PaginasDeCodigoDoEquipamento)
{
    struct Caso {
        int doEquipamento;
        quint16 configurada;
    };
    // The page the device writes in and the one configured here. In the middle pair the setting is
    // 0 and still reads the 1252 text, accents included.
    for (const Caso& c : std::vector<Caso>{{65001, 65001}, {1252, 0}, {1252, 1252}}) {
        SCOPED_TRACE(c.configurada);
        dispositivo.DefinirPaginaDeCodigo(c.doEquipamento);
        sat->Config().PaginaDeCodigo = c.configurada;
        sat->ConsultarSAT();
        EXPECT_EQ(sat->Resposta().mensagemRetorno(), S("SAT em operação"));
    }
}

TEST_F(SATNoFalso, SegredosForaDoLog)
{
    sat->ArqLOG = m_pasta.filePath(QStringLiteral("sat.log"));
    sat->OnGravarLog = nullptr;
    NovaVenda();
    sat->EnviarDadosVenda();
    sat->CancelarUltimaVenda();
    sat->ConsultarStatusOperacional();
    sat->TrocarCodigoDeAtivacao(QString(), 1, QStringLiteral("87654321"));
    // Calls the device marks "-" are passed over; the others must have brought the right
    // activation code. This shows that the code reached the device although the log does not have
    // it.
    for (const auto& c : dispositivo.Chamadas()) {
        if (c.ativacao != "-") {
            EXPECT_EQ(c.ativacao, "ok") << c.funcao;
        }
    }
    QFile f(sat->ArqLOG);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray texto = f.readAll();
    // Makes sure the file really holds the commands before its lack of secrets is taken as a
    // result.
    EXPECT_TRUE(texto.contains("EnviarDadosVenda"));
    for (const QByteArray& segredo : {QByteArray("12345678"), QByteArray("87654321"), kSignAC})
        EXPECT_FALSE(texto.contains(segredo)) << segredo.constData();
}

TEST_F(SATNoFalso, SessoesDeDuasVidasNaoSeRepetem)
{
    // Two lifetimes of the component on one terminal (one program folder): no session of the
    // second is one of the last hundred of the first, and none is 0.
    for (int i = 0; i < 150; ++i)
        sat->ConsultarSAT();
    // The first component is destroyed before the second is built, while the program folder stays
    // the same, like a program closed and opened again.
    sat.reset();
    sat = NovoComponente();
    sat->Inicializar();
    for (int i = 0; i < 100; ++i)
        sat->ConsultarSAT();
    const auto chamadas = dispositivo.Chamadas();
    // 150 calls of the first life plus 100 of the second. The loops below index by position, so
    // another count, such as an extra call made at the start, must stop the test here.
    ASSERT_EQ(chamadas.size(), 250u);
    std::set<int> primeiraVida;
    // Calls 50 to 149 are the last hundred of the first life.
    for (std::size_t i = 50; i < 150; ++i)
        primeiraVida.insert(chamadas[i].sessao);
    std::set<int> segundaVida;
    for (std::size_t i = 150; i < 250; ++i) {
        EXPECT_NE(chamadas[i].sessao, 0);
        EXPECT_EQ(primeiraVida.count(chamadas[i].sessao), 0u) << chamadas[i].sessao;
        segundaVida.insert(chamadas[i].sessao);
    }
    // A set drops duplicates, so a size of 100 means that the second life did not repeat a number
    // of its own either.
    EXPECT_EQ(segundaVida.size(), 100u);
}
