// The terminal's SAT settings: the folders and driver chosen by "Sistema utilizado", the MF-e values
// handed to the process-wide Integrador, the warning of a missing settings file (once, no folder made),
// folders ending with one "/" whatever happened to them, the protected secrets, and the layout
// version written with either separator.
#include "ConfigSAT.h"

#include <ConfigArquivo.h>
#include <PastaPrograma.h>
#include <RespondedorTeste.h>
#include <Segredos.h>
#include <VOZaIntegrador.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <variant>

using testsupport::RespondedorTeste;

namespace {

// std::string lets gtest print readable text on a mismatch, and lets == against a const char*
// literal compare contents rather than pointers. The conversion is UTF-8, which the accented
// messages below rely on.
std::string s(const QString& t)
{
    return t.toStdString();
}

// The settings, the program folder and the key file's variable belong to the whole process, so the
// fixture points them at a temporary folder and puts them back after the test. The folder is a
// member and outlives TearDown.
class ConfiguracaoSAT : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test writes its
        // settings under an invalid path.
        ASSERT_TRUE(pasta.isValid());
        plat::DefinirPastaPrograma(pasta.path());
        // The key lies inside the temporary folder, so secrets are protected with a key of this
        // test's own. ValoresESegredos points the same variable elsewhere for a moment to play
        // another machine.
        qputenv("KESTRUNOVA_KEY_FILE", pasta.filePath(QStringLiteral("chave/machine.key")).toUtf8());
    }
    void TearDown() override
    {
        FinalizarConfiguracaoSAT();
        plat::DefinirPastaPrograma(QString());
        qunsetenv("KESTRUNOVA_KEY_FILE");
    }

    QString arquivo() const { return pasta.filePath(QStringLiteral("CONF/CONFIGURACAO.XML")); }
    // Ends with exactly one "/", so a relative name can be appended directly. The tests compare
    // these paths as strings, where a doubled or missing separator counts as a difference.
    QString raiz() const { return QDir(pasta.path()).absolutePath() + QLatin1Char('/'); }
    // QDir::exists is true for a directory only: a plain file of that name, such as the "Log" file
    // made further down, does not count.
    bool existe(const char* relativo) const { return QDir(raiz() + QString::fromUtf8(relativo)).exists(); }

    using Valor = std::variant<int, const char*>;
    // The type held by the variant picks the writer: 45 goes in as an integer, "/mfe/in" as text.
    // The file is the one the configuration is then expected to load, under CONF in the program
    // folder.
    void gravar(const std::vector<std::pair<const char*, Valor>>& chaves)
    {
        for (const auto& [chave, valor] : chaves) {
            if (std::holds_alternative<int>(valor))
                GravarConfigInteiro(QString::fromLatin1(chave), std::get<int>(valor), arquivo());
            else
                GravarConfigTexto(QString::fromLatin1(chave), QString::fromUtf8(std::get<const char*>(valor)), arquivo());
        }
    }

    QTemporaryDir pasta;
    RespondedorTeste respostas;
};

// One row holds the keys to write and what loading them must give. The folders are relative to
// raiz() and carry their final "/", so the same text serves the string comparison and the
// existence check.
struct CasoSistema {
    const char* nome;
    std::vector<std::pair<const char*, std::variant<int, const char*>>> chaves;
    TVOZaSATModelo modelo;
    const char* venda;
    const char* cancelamento;
    const char* log;
    bool integrador;
    // MF-e values as read, and as the Integrador holds them (null: its default folder).
    const char* entrada;
    const char* saida;
    int timeout;
    // Kept apart from entrada because the Integrador holds its folders with a final "/": "/mfe/in"
    // as read becomes "/mfe/in/" there, while "/mfe/out/" stays as it is.
    const char* entradaIntegrador;
    const char* saidaIntegrador;
};

TEST_F(ConfiguracaoSAT, SistemaEscolhePastasEDriver)
{
    // A missing system key, 0 and 2 all lead to the dynamic driver and the CF-e folders, with MF-e
    // keys ignored even when present; 1 alone leads to the Integrador. The first row writes an
    // unrelated key because the file must exist, or the missing-file warning would appear. With 1
    // and no EDMFETIMEOUT the expected timeout is 30.
    const CasoSistema casos[] = {
        {"sem chave", {{"VERSAO", "1"}}, satDinamico_stdcall, "CFeVenda/", "CFeCanc/", "Log/SAT/", false, "", "", 0,
         nullptr, nullptr},
        {"SAT", {{"RGTIPOSISSAT", 0}, {"EDMFEINPUT", "/mfe/in"}}, satDinamico_stdcall, "CFeVenda/", "CFeCanc/",
         "Log/SAT/", false, "", "", 0, nullptr, nullptr},
        {"NFCe", {{"RGTIPOSISSAT", 2}, {"EDMFETIMEOUT", 50}}, satDinamico_stdcall, "CFeVenda/", "CFeCanc/", "Log/SAT/",
         false, "", "", 0, nullptr, nullptr},
        {"MFE", {{"RGTIPOSISSAT", 1}, {"EDMFEINPUT", "/mfe/in"}, {"EDMFEOUTPUT", "/mfe/out/"}, {"EDMFETIMEOUT", 45}},
         mfe_Integrador_XML, "MFE/MFEVenda/", "MFE/MFECancelamento/", "Log/MFE/", true, "/mfe/in", "/mfe/out/", 45,
         "/mfe/in/", "/mfe/out/"},
        {"MFE sem tempo nem pastas", {{"RGTIPOSISSAT", 1}}, mfe_Integrador_XML, "MFE/MFEVenda/", "MFE/MFECancelamento/",
         "Log/MFE/", true, "", "", 30, nullptr, nullptr},
    };
    for (const CasoSistema& c : casos) {
        SCOPED_TRACE(c.nome);
        QFile::remove(arquivo());
        // Without these removals, a CFeVenda, MFE or Log folder left by an earlier row would
        // satisfy existe() in a row that created nothing.
        QDir(raiz() + QStringLiteral("CFeVenda")).removeRecursively();
        QDir(raiz() + QStringLiteral("MFE")).removeRecursively();
        QDir(raiz() + QStringLiteral("Log")).removeRecursively();
        // Each row starts as a new run. A plain reload can keep MF-e values of the previous
        // settings, as TrocaDeSistemaNaMesmaExecucao shows.
        FinalizarConfiguracaoSAT();
        gravar(c.chaves);
        IniciarConfiguracaoSAT();

        const TConfigSAT& cfg = ConfigSAT();
        EXPECT_EQ(cfg.ModeloSAT, c.modelo);
        EXPECT_EQ(s(cfg.PastaSistema), s(raiz()));
        EXPECT_EQ(s(cfg.PastaVendaSAT), s(raiz() + QString::fromUtf8(c.venda)));
        EXPECT_EQ(s(cfg.PastaCancelamentoSAT), s(raiz() + QString::fromUtf8(c.cancelamento)));
        EXPECT_EQ(s(cfg.PastaLogSAT), s(raiz() + QString::fromUtf8(c.log)));
        EXPECT_EQ(s(cfg.PastaLogVoza), s(raiz() + QStringLiteral("Log/LogVoza/")));
        EXPECT_EQ(s(cfg.ArquivoConfiguracao), s(arquivo()));
        for (const char* p : {c.venda, c.cancelamento, c.log, "Log/LogVoza/"})
            EXPECT_TRUE(existe(p)) << p;
        // The addresses are compared: the MF-e rows must use the process-wide object itself, not a
        // copy of it.
        EXPECT_EQ(cfg.IntegradorSAT, c.integrador ? &IntegradorGlobal() : nullptr);
        EXPECT_EQ(s(cfg.MFePastaInput), c.entrada);
        EXPECT_EQ(s(cfg.MFePastaOutput), c.saida);
        EXPECT_EQ(cfg.MFeTimeout, c.timeout);
        // The other rows leave the shared Integrador unchecked, since nothing is handed to it
        // there.
        if (c.integrador) {
            const TVOZaIntegrador& i = IntegradorGlobal();
            EXPECT_EQ(s(i.PastaInput()),
                      c.entradaIntegrador ? c.entradaIntegrador : s(TComandoIntegrador::PastaInputPadrao()));
            EXPECT_EQ(s(i.PastaOutput()),
                      c.saidaIntegrador ? c.saidaIntegrador : s(TComandoIntegrador::PastaOutputPadrao()));
            EXPECT_EQ(i.Timeout(), c.timeout);
        }
    }
    EXPECT_TRUE(respostas.mensagens().isEmpty());
}

TEST_F(ConfiguracaoSAT, ArquivoAusenteAvisaUmaVezSemCriarPastas)
{
    respostas.esperar(1);
    IniciarConfiguracaoSAT();
    // Fatal on purpose: first() below must not be called on an empty list.
    ASSERT_EQ(respostas.mensagens().size(), 1);
    const plat::Mensagem& m = respostas.mensagens().first();
    EXPECT_EQ(s(m.legenda), "Atenção");
    EXPECT_EQ(s(m.texto), "Arquivo de configuração não encontrado!");
    EXPECT_EQ(m.icone, plat::Icone::Aviso);
    // The whole program folder must still be empty, which covers CONF and the log folders as well
    // as the sale folders.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{});
    const TConfigSAT& cfg = ConfigSAT();
    EXPECT_EQ(cfg.ModeloSAT, satNenhum);
    EXPECT_EQ(s(cfg.PastaVendaSAT), "");
    // No final "/" here, unlike the "Log/LogVoza/" of a normal start: with the settings file
    // missing, loading stops before the step that creates and completes the folders.
    EXPECT_EQ(s(cfg.PastaLogVoza), s(raiz() + QStringLiteral("Log/LogVoza")));
    // The layout version is then empty: the first SAT operation fails with the version's message.
    EXPECT_THROW(VersaoLayoutSAT(cfg.VersaoLayout), plat::Erro);
}

TEST_F(ConfiguracaoSAT, PastasComUmaBarraFinalMesmoQuandoFalham)
{
    gravar({{"RGTIPOSISSAT", 0}});
    IniciarConfiguracaoSAT();
    // The second load runs over folders that already end with "/". Appending blindly would turn
    // "Log/SAT/" into "Log/SAT//".
    CarregarConfiguracaoSAT();
    // This reference is read again after the configuration is finalised and started anew, so
    // ConfigSAT() has to keep returning the same object.
    const TConfigSAT& cfg = ConfigSAT();
    for (const QString& p : {cfg.PastaLogSAT, cfg.PastaVendaSAT, cfg.PastaCancelamentoSAT, cfg.PastaLogVoza}) {
        EXPECT_TRUE(p.endsWith(QLatin1Char('/'))) << s(p);
        EXPECT_FALSE(p.endsWith(QStringLiteral("//"))) << s(p);
    }

    // "Log" made a file: the route log cannot be created, the rest is not tried.
    FinalizarConfiguracaoSAT();
    // The first half left a real Log folder, and a file of that name could not be opened over it.
    // CONF goes too, hence the mkpath before the settings are written again.
    QDir(raiz()).removeRecursively();
    QDir().mkpath(raiz() + QStringLiteral("CONF"));
    gravar({{"RGTIPOSISSAT", 0}});
    QFile log(raiz() + QStringLiteral("Log"));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.close();
    respostas.esperar(1);
    IniciarConfiguracaoSAT();
    ASSERT_EQ(respostas.mensagens().size(), 1);
    // The message names the folder without the final "/", although the path kept in the
    // configuration has one.
    EXPECT_EQ(s(respostas.mensagens().first().texto), "Diretório \"" + s(raiz()) + "Log/SAT\" não encontrado.");
    EXPECT_EQ(respostas.mensagens().first().icone, plat::Icone::Aviso);
    EXPECT_FALSE(existe("CFeVenda"));
    for (const QString& p : {cfg.PastaLogSAT, cfg.PastaVendaSAT, cfg.PastaCancelamentoSAT, cfg.PastaLogVoza}) {
        EXPECT_TRUE(p.endsWith(QLatin1Char('/'))) << s(p);
        EXPECT_FALSE(p.endsWith(QStringLiteral("//"))) << s(p);
    }
    respostas.esperar(1);
    EXPECT_FALSE(CriarPastasSAT());
    // The recorded messages add up: one from the start above and one from this direct call, which
    // reports the same obstacle again.
    EXPECT_EQ(respostas.mensagens().size(), 2);
}

TEST_F(ConfiguracaoSAT, TrocaDeSistemaNaMesmaExecucao)
{
    gravar({{"RGTIPOSISSAT", 0}});
    IniciarConfiguracaoSAT();
    EXPECT_EQ(ConfigSAT().IntegradorSAT, nullptr);
    gravar({{"RGTIPOSISSAT", 1}, {"EDMFEINPUT", "/mfe/in"}, {"EDMFETIMEOUT", 40}});
    // Reloaded without finalising: the driver, the folders and the Integrador must follow the file
    // within one run, and the MF-e folders must be created at this point.
    CarregarConfiguracaoSAT();
    EXPECT_EQ(ConfigSAT().ModeloSAT, mfe_Integrador_XML);
    EXPECT_EQ(s(ConfigSAT().PastaVendaSAT), s(raiz() + QStringLiteral("MFE/MFEVenda/")));
    for (const char* p : {"MFE/MFEVenda", "MFE/MFECancelamento", "Log/MFE"})
        EXPECT_TRUE(existe(p)) << p;
    // Back to the SAT: the MF-e values stay, unused.
    gravar({{"RGTIPOSISSAT", 0}, {"EDMFEINPUT", "/outra"}});
    CarregarConfiguracaoSAT();
    EXPECT_EQ(ConfigSAT().ModeloSAT, satDinamico_stdcall);
    EXPECT_EQ(s(ConfigSAT().PastaVendaSAT), s(raiz() + QStringLiteral("CFeVenda/")));
    // On a first start as SAT this pointer is null, but after a change it still points at the
    // Integrador. ModeloSAT, not this pointer, tells which system is in use.
    EXPECT_EQ(ConfigSAT().IntegradorSAT, &IntegradorGlobal());
    // "/outra" was written along with system 0, so it is not read: the folder and the timeout are
    // those of the MF-e load before.
    EXPECT_EQ(s(ConfigSAT().MFePastaInput), "/mfe/in");
    EXPECT_EQ(ConfigSAT().MFeTimeout, 40);
}

TEST_F(ConfiguracaoSAT, ValoresESegredos)
{
    const QString outraChave = pasta.filePath(QStringLiteral("outra/machine.key"));
    // The variable is switched just long enough to protect one secret with a different key, then
    // set back before the settings are loaded. This works only if the key file is looked up at the
    // time of use.
    qputenv("KESTRUNOVA_KEY_FILE", outraChave.toUtf8());
    const QString deOutraMaquina = plat::ProtegerSegredo(QStringLiteral("de outra"));
    qputenv("KESTRUNOVA_KEY_FILE", pasta.filePath(QStringLiteral("chave/machine.key")).toUtf8());
    const auto protegido = [](const char* claro) { return plat::ProtegerSegredo(QString::fromUtf8(claro)); };
    gravar({{"EDSWHCNPJ", "11222333000181"}, {"EDCAMINHODLLSAT", "/opt/sat/libsat.so"}, {"RGSATREDETIPOINTER", 1},
            {"EDSATREDESSID", "LOJA"}, {"CBSATREDESEG", 2}, {"RGSATREDETIPOLAN", 2}, {"EDSATREDEIP", "10.0.0.5"},
            {"EDSATREDEMASK", "255.255.255.0"}, {"EDSATREDEGW", "10.0.0.1"}, {"EDSATREDEDNS1", "8.8.8.8"},
            {"EDSATREDEDNS2", "1.1.1.1"}, {"EDSATREDEUSUARIO", "ppp"}, {"CBSATREDEPROXY", 1},
            {"EDSATREDEPROXYIP", "10.0.0.9"}, {"EDSATREDEPROXYPORTA", 3128}, {"EDSATREDEPROXYUSER", "px"},
            {"EDSATVERSAOLAYOUT", "0,07"}, {"EDSATREDESENHA", "senha em claro"}});
    GravarConfigTexto(QStringLiteral("EDSATCODATIVACAO"), protegido("123456789"), arquivo());
    GravarConfigTexto(QStringLiteral("EDASSSWH"), protegido("SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT"), arquivo());
    GravarConfigTexto(QStringLiteral("EDSATREDECODIGO"), protegido("chave wifi"), arquivo());
    GravarConfigTexto(QStringLiteral("EDSATREDEPROXYSENHA"), deOutraMaquina, arquivo());
    IniciarConfiguracaoSAT();

    const TConfigSAT& c = ConfigSAT();
    EXPECT_EQ(s(c.CNPJSwHouse), "11222333000181");
    EXPECT_EQ(s(c.CaminhoDLL), "/opt/sat/libsat.so");
    EXPECT_EQ(c.RedeTipoInter, 1);
    EXPECT_EQ(s(c.RedeSSID), "LOJA");
    EXPECT_EQ(c.RedeSeg, 2);
    EXPECT_EQ(c.RedeTipoLan, 2);
    // Joined with "|", the five addresses are checked at once, and two fields swapped by mistake
    // would show.
    EXPECT_EQ(s(c.RedeIP + "|" + c.RedeMask + "|" + c.RedeGW + "|" + c.RedeDNS1 + "|" + c.RedeDNS2),
              "10.0.0.5|255.255.255.0|10.0.0.1|8.8.8.8|1.1.1.1");
    EXPECT_EQ(s(c.RedeUsuario), "ppp");
    EXPECT_EQ(c.RedeProxy, 1);
    EXPECT_EQ(s(c.RedeProxyIP), "10.0.0.9");
    EXPECT_EQ(c.RedeProxyPorta, 3128);
    EXPECT_EQ(s(c.RedeProxyUser), "px");
    // The version stays as typed, comma included; turning it into a number is left to
    // VersaoLayoutSAT.
    EXPECT_EQ(s(c.VersaoLayout), "0,07");
    // Protected values opened, a clear one of an older file read as it is, and one protected on
    // another machine left empty (it must be entered again).
    EXPECT_EQ(s(c.CodigoAtivacao), "123456789");
    EXPECT_EQ(s(c.AssinaturaAC), "SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT");
    EXPECT_EQ(s(c.RedeCodigo), "chave wifi");
    EXPECT_EQ(s(c.RedeSenha), "senha em claro");
    EXPECT_EQ(s(c.RedeProxySenha), "");
    EXPECT_TRUE(respostas.mensagens().isEmpty());
}

TEST_F(ConfiguracaoSAT, VersaoDoLayoutComPontoOuVirgula)
{
    const QLocale antes;
    // The C locale reads "." as the decimal separator and the Brazilian one reads ",", so a
    // conversion tied to the default locale would mishandle one of the two spellings in each pass.
    for (const QLocale& local : {QLocale::c(), QLocale(QLocale::Portuguese, QLocale::Brazil)}) {
        QLocale::setDefault(local);
        EXPECT_DOUBLE_EQ(VersaoLayoutSAT(QStringLiteral("0.07")), 0.07);
        EXPECT_DOUBLE_EQ(VersaoLayoutSAT(QStringLiteral("0,07")), 0.07);
        EXPECT_DOUBLE_EQ(VersaoLayoutSAT(QStringLiteral(" 0.08 ")), 0.08);
        // "1e2" is a valid number for an ordinary conversion to double, so the text itself has to
        // be checked. "0.0.7" and "0,07,1" cover a repeated separator.
        for (const char* ruim : {"", "abc", "0.0.7", "0,07,1", "1e2", "0.07a"}) {
            try {
                VersaoLayoutSAT(QString::fromUtf8(ruim));
                // Non-fatal, so the remaining texts are still tried and the default locale is
                // restored below.
                ADD_FAILURE() << ruim << " accepted";
            } catch (const plat::Erro& e) {
                EXPECT_EQ(e.what(), "Versão do layout do SAT inválida [" + std::string(ruim) + "]");
            }
        }
    }
    // The default locale is process-wide and would otherwise stay Brazilian for the tests that
    // follow.
    QLocale::setDefault(antes);
}

}  // namespace
