// The fiscal component base: the service-table lookup and its messages, schema files, saving XML
// files whole, the layer's exception through the log and the e-mail guard.
#include <CaminhosTeste.h>
#include <VOZaDFe.h>
#include <VOZaDFeException.h>

#include <PastaPrograma.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder lies outside the tests' own tree and may be absent, so ArquivosDeSchema checks that
// it exists and skips instead of failing.
QString PastaSchemasOficial() { return CaminhoTeste("/../../../../shared/testdata/nfe/schemas/PL_009_V4"); }

// Lets a test choose which schema the lookup ties to NfeAutorizacao. Other services get an empty
// name, and so does NfeAutorizacao while Schema is empty, so the table tests run without a schema
// folder. PastaDeSchemasVaziaFalhaNaConsulta is the test that fills Schema.
class TDFeComSchema : public TVOZaDFe {
public:
    QString Schema;
    QString SchemaDoServico(const QString& nomeServico) const override
    {
        return nomeServico == QStringLiteral("NfeAutorizacao") ? Schema : QString();
    }
};

// A table with the shapes the lookup must handle (versions, the unversioned key, redirections,
// WSDL and SoapAction sections, a loop).
const char* kTabela =
    "; fixture\r\n"
    "[NFe_XX_P]\r\n"
    "NfeStatusServico_2.00=https://xx/2\r\nNfeStatusServico_3.10=https://xx/3\r\nnfestatusservico_4.00=https://xx/4\r\n"
    "NfeAutorizacao_4.00=https://xx/aut\r\n"
    "[NFe_WS_P]\r\nNfeStatusServico_4.00=https://ws\r\nWSDL=WSDL_WS\r\nSoapAction=SOAP_WS\r\n"
    "[WSDL_WS]\r\nNfeStatusServico_4.00=ns-status\r\n"
    "[SOAP_WS]\r\nNfeStatusServico_4.00=acao-status\r\n"
    "[NFe_AC_P]\r\nUsar=NFe_SVRS_P\r\n"
    "[NFe_ES_P]\r\nUsar=NFe_SVRS_P\r\nNfeConsultaCadastro_2.00=https://es/cad\r\n"
    "[NFe_SVRS_P]\r\nNfeStatusServico_4.00=https://svrs/status\r\n"
    "[NFCe_XX_H]\r\nURL-QRCode=https://xx/qr\r\n"
    "[NFe_LA_P]\r\nUsar=NFe_LB_P\r\n"
    "[NFe_LB_P]\r\nUsar=NFe_LA_P\r\n"
    "[NFe_SO_P]\r\nNfeInutilizacao_4.00=https://so\r\n"
    "[NFe_FU_P]\r\nUsar=NFe_NADA_P\r\n";

// Gives each test a new temporary folder and a new component already loaded with kTabela. A test
// that needs the table from somewhere else creates its own TVOZaDFe.
class DFe : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pasta.isValid());
        // The program folder is a setting of the process, not of the component, so TearDown has to
        // clear it or the next test would inherit a path to a deleted folder. The prog folder
        // itself is not created here.
        plat::DefinirPastaPrograma(m_pasta.path() + QStringLiteral("/prog"));
        // SetParams takes the table as lines. The final line break of kTabela leaves one empty
        // line at the end of the list, which the parser has to accept.
        m_dfe.Configuracoes().WebServices().SetParams(QString::fromLatin1(kTabela).split(QStringLiteral("\r\n")));
        // The messages quote this name as the file the table came from, so the expected texts in
        // MensagensDaConsulta depend on it.
        m_dfe.Configuracoes().WebServices().ResourceName = QStringLiteral("Tabela");
    }
    void TearDown() override { plat::DefinirPastaPrograma(QString()); }

    // Runs one lookup and returns its error text, or an empty string when the lookup succeeds. The
    // environment is fixed to production, so the section read ends in _P. An exception of another
    // type is not caught and fails the test.
    QString Erro(const QString& modelo, const QString& uf, const QString& servico, double versao = 4)
    {
        try {
            QString url;
            // The lookup writes the version it found into versao. That parameter is a copy, so the
            // caller's value stays as it was.
            m_dfe.LerServicoDeParams(modelo, uf, taProducao, servico, versao, url);
        } catch (const EVOZaDFeException& e) {
            return e.mensagem();
        }
        return QString();
    }

    // Declared before m_dfe so that it is destroyed after it: the folder outlives the component
    // that points into it.
    QTemporaryDir m_pasta;
    TDFeComSchema m_dfe;
};

}  // namespace

TEST_F(DFe, ConsultaDeServicosNaTabela)
{
    // Each row gives the version asked and the version that must come back. The lookup takes the
    // highest version not above the one asked, so 5.00 gives 4.00 and 3.50 passes over 4.00 to
    // give 3.10. Key names match in any case. AC has just a redirection to SVRS, while ES answers
    // NfeConsultaCadastro from its own key and follows Usar for NfeStatusServico, which it lacks.
    const struct {
        const char* modelo;
        const char* uf;
        TvovTipoAmbiente amb;
        const char* servico;
        double versao, versaoEsperada;
        const char* url;
    } casos[] = {
        {"NFe", "XX", taProducao, "NfeStatusServico", 4.00, 4.00, "https://xx/4"},
        {"NFe", "XX", taProducao, "NFESTATUSSERVICO", 5.00, 4.00, "https://xx/4"},
        {"NFe", "XX", taProducao, "NfeStatusServico", 3.50, 3.10, "https://xx/3"},
        {"NFe", "XX", taProducao, "NfeStatusServico", 2.00, 2.00, "https://xx/2"},
        {"NFe", "AC", taProducao, "NfeStatusServico", 4.00, 4.00, "https://svrs/status"},
        {"NFe", "ES", taProducao, "NfeConsultaCadastro", 2.00, 2.00, "https://es/cad"},
        {"NFe", "ES", taProducao, "NfeStatusServico", 4.00, 4.00, "https://svrs/status"},
        // The unversioned key answers any version and leaves the asked one.
        {"NFCe", "XX", taHomologacao, "URL-QRCode", 2.00, 2.00, "https://xx/qr"},
    };
    for (const auto& c : casos) {
        // The version goes in as the one asked and comes out as the one found, so the constant row
        // is copied first.
        double versao = c.versao;
        QString url;
        m_dfe.LerServicoDeParams(QString::fromLatin1(c.modelo), QString::fromLatin1(c.uf), c.amb,
                                 QString::fromLatin1(c.servico), versao, url);
        // Compared as std::string so that a failure prints readable text; the row data after it
        // tells which case failed.
        EXPECT_EQ(url.toStdString(), c.url) << c.uf << " " << c.servico << " " << c.versao;
        EXPECT_DOUBLE_EQ(versao, c.versaoEsperada) << c.uf << " " << c.servico << " " << c.versao;
    }
    // The short forms follow the same fallback: 9 has no key of its own and gets the 4.00 address,
    // and 3.2 gets the version 3.10.
    EXPECT_EQ(m_dfe.LerURLDeParams(QStringLiteral("NFe"), QStringLiteral("XX"), taProducao, QStringLiteral("NfeStatusServico"), 9),
              QStringLiteral("https://xx/4"));
    EXPECT_DOUBLE_EQ(m_dfe.LerVersaoDeParams(QStringLiteral("NFe"), QStringLiteral("XX"), taProducao,
                                             QStringLiteral("NfeStatusServico"), 3.2), 3.1);
}

TEST_F(DFe, SecoesWSDLESoapActionSeguemAVersaoEncontrada)
{
    double versao = 4.00;
    QString url, servico, acao;
    // The WSDL and SoapAction keys hold the names of other sections, not the values. The lookup
    // goes on to WSDL_WS and SOAP_WS and reads the same service and version there,
    // NfeStatusServico_4.00.
    m_dfe.LerServicoDeParams(QStringLiteral("NFe"), QStringLiteral("WS"), taProducao, QStringLiteral("NfeStatusServico"),
                             versao, url, servico, acao);
    EXPECT_EQ(url, QStringLiteral("https://ws"));
    EXPECT_EQ(servico, QStringLiteral("ns-status"));
    EXPECT_EQ(acao, QStringLiteral("acao-status"));
    // In a section without pointers both stay empty.
    versao = 4.00;
    // servico and acao still hold the texts of the first call, so finding them empty proves that
    // the lookup clears its outputs and does not just leave them alone.
    m_dfe.LerServicoDeParams(QStringLiteral("NFe"), QStringLiteral("SVRS"), taProducao, QStringLiteral("NfeStatusServico"),
                             versao, url, servico, acao);
    EXPECT_TRUE(servico.isEmpty());
    EXPECT_TRUE(acao.isEmpty());
}

TEST_F(DFe, MensagensDaConsulta)
{
    // The service X is in no section, yet the message is about the model, and on the next line
    // about the UF. Both arguments are checked before the table is searched.
    EXPECT_EQ(Erro(QString(), QStringLiteral("SP"), QStringLiteral("X")), QStringLiteral("ModeloDFe não pode ser vazio"));
    EXPECT_EQ(Erro(QStringLiteral("NFe"), QString(), QStringLiteral("X")), QStringLiteral("UF não pode ser vazia"));
    // LA sends to LB and LB back to LA. The message names NFe_LA_P, the section reached for the
    // second time; without this check the lookup would never end.
    EXPECT_EQ(Erro(QStringLiteral("NFe"), QStringLiteral("LA"), QStringLiteral("NfeStatusServico")),
              QStringLiteral("Redirecionamento circular detectado: Sessão \"NFe_LA_P\" no arquivo \"Tabela\""));
    EXPECT_EQ(Erro(QStringLiteral("NFe"), QStringLiteral("ZZ"), QStringLiteral("NfeStatusServico")),
              QStringLiteral("Sessão \"NFe_ZZ_P\", não encontrada no arquivo \"Tabela\""));
    // NFe_FU_P exists but redirects to a section that does not. The message names the target,
    // NFe_NADA_P, since that is the entry missing from the table.
    EXPECT_EQ(Erro(QStringLiteral("NFe"), QStringLiteral("FU"), QStringLiteral("NfeStatusServico")),
              QStringLiteral("Sessão \"NFe_NADA_P\", não encontrada no arquivo \"Tabela\""));
    // Here the section is found and the service is not, which has its own message. It names the
    // service without the version.
    EXPECT_EQ(Erro(QStringLiteral("NFe"), QStringLiteral("SO"), QStringLiteral("NfeStatusServico")),
              QStringLiteral("URL para o serviço \"NfeStatusServico\" não encontrada na sessão \"NFe_SO_P\" no arquivo \"Tabela\""));
}

TEST_F(DFe, TabelaCarregadaUmaVezAteRecarregar)
{
    QString url;
    double v = 4;
    // This first lookup loads the table, and the component keeps the parsed copy from here on.
    m_dfe.LerServicoDeParams(QStringLiteral("NFe"), QStringLiteral("SO"), taProducao, QStringLiteral("NfeInutilizacao"), v, url);
    m_dfe.Configuracoes().WebServices().SetParams({QStringLiteral("[NFe_SO_P]"), QStringLiteral("NfeInutilizacao_4.00=https://novo")});
    // Set again because the lookup may have written the version it found into it.
    v = 4;
    m_dfe.LerServicoDeParams(QStringLiteral("NFe"), QStringLiteral("SO"), taProducao, QStringLiteral("NfeInutilizacao"), v, url);
    EXPECT_EQ(url, QStringLiteral("https://so"));
    // The explicit reload is what makes the new lines count. Code that changes the table at run
    // time has to call it too.
    m_dfe.CarregarParams(false);
    m_dfe.LerServicoDeParams(QStringLiteral("NFe"), QStringLiteral("SO"), taProducao, QStringLiteral("NfeInutilizacao"), v, url);
    EXPECT_EQ(url, QStringLiteral("https://novo"));
}

TEST_F(DFe, TabelaDeArquivoNoLugarDoRecurso)
{
    // A component of its own, because the fixture's m_dfe was given its table through SetParams.
    TVOZaDFe dfe;
    const QString arq = m_pasta.filePath(QStringLiteral("servicos.ini"));
    QFile f(arq);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The section ends in _H because the lookup below asks for the homologation environment.
    f.write("[NFe_SP_H]\r\nNfeStatusServico_4.00=https://arquivo\r\n");
    // Closed before the component reads the path, since buffered text might not have reached the
    // disk yet.
    f.close();
    dfe.Configuracoes().Arquivos().SetIniServicos(arq);
    EXPECT_EQ(dfe.LerURLDeParams(QStringLiteral("NFe"), QStringLiteral("SP"), taHomologacao, QStringLiteral("NfeStatusServico"), 4),
              QStringLiteral("https://arquivo"));
    // No file and no resource of that name.
    TVOZaDFe semTabela;
    // The default table path lies under the temporary program folder, where nothing was written.
    // With an unknown resource name as well there is no source left, and loading must throw
    // instead of leaving an empty table.
    semTabela.Configuracoes().WebServices().ResourceName = QStringLiteral("NaoExiste");
    EXPECT_THROW(semTabela.CarregarParams(), EVOZaDFeException);
}

TEST_F(DFe, ArquivosDeSchema)
{
    const QString oficial = PastaSchemasOficial();
    if (!QDir(oficial).exists())
        GTEST_SKIP() << "pasta de schemas oficiais ausente: " << oficial.toStdString();
    m_dfe.Configuracoes().Arquivos().SetPathSchemas(oficial);
    // The version found replaces the one asked, and 0 means that no file fits. Nfe at 4.00 finds
    // nfe_v4.00.xsd despite the capital, but at 4.10 it needs the fallback and finds nothing.
    // consStatServ at 3.50 goes down to 3.10, while at 3.00 there is no older file to take and a
    // newer one is not used instead.
    const struct {
        const char* schema;
        double versao, achada;
        const char* arquivo;
    } casos[] = {
        // Only the exact-version match ignores case: the fallback compares with case.
        {"Nfe", 4.00, 4.00, "nfe_v4.00.xsd"},
        {"Nfe", 4.10, 0, ""},
        {"consStatServ", 4.00, 4.00, "consStatServ_v4.00.xsd"},
        {"consStatServ", 3.50, 3.10, "consStatServ_v3.10.xsd"},
        {"consStatServ", 9.00, 4.00, "consStatServ_v4.00.xsd"},
        {"consStatServ", 3.00, 0, ""},
        {"inexistente", 4.00, 0, ""},
    };
    for (const auto& c : casos) {
        double v = c.versao;
        const QString r = m_dfe.LocalizarArquivoSchema(QString::fromLatin1(c.schema), v);
        // An empty file name in the row stands for an empty result, with no folder in front of it.
        const QString esperado = *c.arquivo ? CaminhoComBarra(oficial) + QString::fromLatin1(c.arquivo) : QString();
        EXPECT_EQ(r.toStdString(), esperado.toStdString()) << c.schema << " " << c.versao;
        EXPECT_DOUBLE_EQ(v, c.achada) << c.schema << " " << c.versao;
        if (!r.isEmpty()) {
            // The path has to carry the name as it is on disk, not as it was asked: on a file
            // system that tells case apart, Nfe_v4.00.xsd would not open.
            EXPECT_TRUE(QFile::exists(r));
        }
    }
    // The version is the text after _v. It is found even when no .xsd extension follows, and a
    // name without the mark gives an empty string rather than an error.
    EXPECT_EQ(m_dfe.VersaoDoArquivoSchema(QStringLiteral("nfe_v4.00.xsd")), QStringLiteral("4.00"));
    EXPECT_EQ(m_dfe.VersaoDoArquivoSchema(QStringLiteral("nfe_v4.00x")), QStringLiteral("4.00"));
    EXPECT_EQ(m_dfe.VersaoDoArquivoSchema(QStringLiteral("nfe.xsd")), QString());
    // Version 0 is the mark for nothing found, so it formats as an empty string and not as 0.00.
    EXPECT_EQ(m_dfe.FormatarVersao(0), QString());
    // A decimal comma is accepted as well as a point.
    EXPECT_DOUBLE_EQ(m_dfe.LerVersao(QStringLiteral("3,10")), 3.10);
}

// The folder's list is kept for the process: a later component sees a schema added, removed or
// renamed in it.
TEST_F(DFe, ListaDeSchemasAcompanhaAPasta)
{
    const QString pasta = m_pasta.filePath(QStringLiteral("schemas"));
    QDir().mkpath(pasta);
    // The QFile is closed when the lambda returns, so the schema is complete before the next
    // lookup. A failed ASSERT_TRUE in here leaves the lambda but not the test.
    auto gravar = [&](const QString& nome) {
        QFile f(pasta + QLatin1Char('/') + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<xs:schema/>");
    };
    // Each call uses a new component, so whatever list survives from one call to the next is the
    // one held by the process. Returning just the file name keeps the expected values short.
    auto achar = [&](const char* schema, double versao) {
        TVOZaDFe dfe;
        dfe.Configuracoes().Arquivos().SetPathSchemas(pasta);
        return QFileInfo(dfe.LocalizarArquivoSchema(QString::fromLatin1(schema), versao)).fileName();
    };
    gravar(QStringLiteral("consStatServ_v3.10.xsd"));
    EXPECT_EQ(achar("consStatServ", 4.00), QStringLiteral("consStatServ_v3.10.xsd"));
    // By now the list with 3.10 alone has been read. The newer file must still be found, or an
    // updated schema would need a restart of the program.
    gravar(QStringLiteral("consStatServ_v4.00.xsd"));
    EXPECT_EQ(achar("consStatServ", 4.00), QStringLiteral("consStatServ_v4.00.xsd"));
    // A rename leaves two files in the folder, as before, so a check based on the number of files
    // would miss it. The old name must disappear and the new one be found.
    ASSERT_TRUE(QFile::rename(pasta + QStringLiteral("/consStatServ_v4.00.xsd"), pasta + QStringLiteral("/outro_v4.00.xsd")));
    EXPECT_EQ(achar("consStatServ", 4.00), QStringLiteral("consStatServ_v3.10.xsd"));
    EXPECT_EQ(achar("outro", 4.00), QStringLiteral("outro_v4.00.xsd"));
}

TEST_F(DFe, PastaDeSchemasVaziaFalhaNaConsulta)
{
    const QString vazia = m_pasta.filePath(QStringLiteral("vazia"));
    QDir().mkpath(vazia);
    // Giving NfeAutorizacao a schema makes the lookup consult the schema folder. The table does
    // have this service for XX, so the error can only come from the folder.
    m_dfe.Schema = QStringLiteral("nfe");
    m_dfe.Configuracoes().Arquivos().SetPathSchemas(vazia);
    EXPECT_EQ(Erro(QStringLiteral("NFe"), QStringLiteral("XX"), QStringLiteral("NfeAutorizacao")),
              QStringLiteral("Nenhum arquivo de Schema encontrado na pasta: \r\n") + vazia + QLatin1Char('/'));
}

TEST_F(DFe, GravarArquivos)
{
    const QString pasta = m_pasta.filePath(QStringLiteral("saida"));
    // The first row gets an XML declaration. The second keeps the one it has, in its own case, and
    // loses the <-> marks. In the third, ehUtf8 says that the text is already UTF-8 with one byte
    // per character: ç is C3 A7, and encoding it again would write C3 83 C2 A7.
    const struct {
        const char* conteudo;
        bool ehUtf8;
        QByteArray esperado;
    } casos[] = {
        {"<a>ç</a>", false, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xc3\xa7</a>")},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?><a>ç<-><-></a>", false,
         QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><a>\xc3\xa7</a>")},
        {"<a>\xc3\xa7</a>", true, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xc3\xa7</a>")},
    };
    for (const auto& c : casos) {
        // fromLatin1 keeps each byte as one character, which is the form that ehUtf8 announces;
        // fromUtf8 gives ordinary Unicode text.
        const QString texto = c.ehUtf8 ? QString::fromLatin1(c.conteudo) : QString::fromUtf8(c.conteudo);
        // The saida folder was not created before, so Gravar has to make it. The rows share one
        // file name, so from the second on it also replaces an existing file.
        ASSERT_TRUE(m_dfe.Gravar(QStringLiteral("n.xml"), texto, pasta, c.ehUtf8));
        QFile f(pasta + QStringLiteral("/n.xml"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.esperado) << c.conteudo;
    }
    // Without a folder anywhere the file goes to PathSalvar.
    ASSERT_TRUE(m_dfe.Gravar(QStringLiteral("s.xml"), QStringLiteral("<s/>")));
    EXPECT_TRUE(QFile::exists(m_pasta.path() + QStringLiteral("/prog/Docs/s.xml")));

    struct stat st {};
    // The path is whole in the name and the folder is empty. The last argument asks for a private
    // file, which must end with access for the owner alone.
    ASSERT_TRUE(m_dfe.Gravar(pasta + QStringLiteral("/privado.xml"), QStringLiteral("<p/>"), QString(), false, true));
    ASSERT_EQ(stat(QFile::encodeName(pasta + QStringLiteral("/privado.xml")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(QFile::encodeName(pasta + QStringLiteral("/n.xml")).constData(), &st), 0);
    // At least one of the group and other read bits must be set, so the restriction is limited to
    // private files. The mask depends on the umask: 022 and 027 both pass, while 077 would make
    // this line fail.
    EXPECT_NE(st.st_mode & 0044, 0u);
}

TEST_F(DFe, GravarQueFalhaMantemOArquivoAnterior)
{
    const QString pasta = m_pasta.filePath(QStringLiteral("ro"));
    // Writes the version that must survive, and creates the folder while it can still be written
    // to.
    ASSERT_TRUE(m_dfe.Gravar(QStringLiteral("a.xml"), QStringLiteral("<velho/>"), pasta));
    // A folder without write permission stops the save; root writes anyway, so there the rename is
    // made to fail over a folder of that name, which must stay as it was.
    const bool root = geteuid() == 0;
    if (root) {
        // The folder b.xml is not empty, so a file cannot be renamed over it.
        ASSERT_TRUE(QDir().mkpath(pasta + QStringLiteral("/b.xml/dentro")));
    } else {
        // Without the write bit no file can be created or renamed in the folder, while a.xml can
        // still be read.
        QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    QStringList log;
    // Marking the error as handled makes Gravar return false instead of throwing.
    m_dfe.OnGerarLog = [&](const QString& linha, bool& tratado) {
        log << linha;
        tratado = true;
    };
    EXPECT_FALSE(m_dfe.Gravar(root ? QStringLiteral("b.xml") : QStringLiteral("a.xml"), QStringLiteral("<novo/>"), pasta));
    if (root) {
        EXPECT_TRUE(QDir(pasta + QStringLiteral("/b.xml/dentro")).exists());
    }
    // The write permission comes back before the test ends, or the temporary folder could not be
    // removed.
    QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile f(pasta + QStringLiteral("/a.xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The old text must be there in full. Writing straight into a.xml could have left it cut or
    // empty, so the new content has to reach its final name by a rename.
    EXPECT_EQ(f.readAll(), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><velho/>"));
    // One failure gives one log line, even though the error passes through more than one step.
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.at(0).startsWith(QStringLiteral("ERRO: Erro ao salvar.\r\n")));
}

TEST_F(DFe, GerarExceptionComLogTratadoOuNao)
{
    QStringList log;
    // The handler captures this flag by reference, so changing it below changes the answer without
    // installing another handler.
    bool tratar = false;
    m_dfe.OnGerarLog = [&](const QString& linha, bool& tratado) {
        log << linha;
        tratado = tratar;
    };
    try {
        // An empty file name is refused. The handler sees the error but leaves it unhandled, so it
        // is logged and also thrown.
        m_dfe.Gravar(QString(), QStringLiteral("<a/>"));
        // Reached just when nothing was thrown, so a silent return counts as a failure.
        FAIL();
    } catch (const EVOZaDFeException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Erro ao salvar.\r\nNome de arquivo não informado"));
    }
    // The log line has the prefix ERRO, which the exception's own message does not carry.
    EXPECT_EQ(log, QStringList{QStringLiteral("ERRO: Erro ao salvar.\r\nNome de arquivo não informado")});
    tratar = true;
    const plat::Erro causa(QStringLiteral("causa"));
    // The text of the cause goes on a second line below the message. With the handler now
    // answering true nothing is thrown, so code after GerarException can run and must allow for
    // that.
    EXPECT_NO_THROW(m_dfe.GerarException(QStringLiteral("Falhou"), &causa));
    EXPECT_EQ(log.last(), QStringLiteral("ERRO: Falhou\r\ncausa"));
}

namespace {

// Sends nothing: it notes each call with its argument, in order, so a test can compare the whole
// conversation with one list.
class TMailFalso : public TVOZaMailBase {
public:
    QStringList chamadas;
    void Clear() override { chamadas << QStringLiteral("Clear"); }
    void AddAddress(const QString& e) override { chamadas << QStringLiteral("Para:") + e; }
    void SetSubject(const QString& a) override { chamadas << QStringLiteral("Assunto:") + a; }
    // The bar keeps the lines of the body apart, so two lines cannot be taken for one line with a
    // break in it.
    void SetBody(const QStringList& l) override { chamadas << QStringLiteral("Corpo:") + l.join(QLatin1Char('|')); }
    void SetAltBody(const QString& t) override { chamadas << QStringLiteral("Alt:") + t; }
    void ClearAttachments() override { chamadas << QStringLiteral("LimparAnexos"); }
    void AddAttachment(const QByteArray& d, const QString& n) override { chamadas << QStringLiteral("Anexo:") + n + QLatin1Char('=') + QString::fromLatin1(d); }
    void AddAttachmentFile(const QString& a) override { chamadas << QStringLiteral("Arquivo:") + a; }
    void AddCC(const QString& e) override { chamadas << QStringLiteral("CC:") + e; }
    void AddReplyTo(const QString& e) override { chamadas << QStringLiteral("Resp:") + e; }
    void Send() override { chamadas << QStringLiteral("Enviar"); }
};

}  // namespace

TEST_F(DFe, EnviarEmail)
{
    // No mail object has been set yet, which must give the layer's exception and not a call
    // through a null pointer.
    EXPECT_THROW(m_dfe.EnviarEmail(QStringLiteral("a@b"), QStringLiteral("x"), {}), EVOZaDFeException);
    TMailFalso mail;
    // The component receives the address of a local object that is destroyed before the fixture's
    // m_dfe, so no e-mail may be sent after this body ends.
    m_dfe.MAIL = &mail;
    const QByteArray xml("<nfe/>");
    m_dfe.EnviarEmail(QStringLiteral("a@b.com"), QStringLiteral("NF-e"), {QStringLiteral("<b>Olá</b>"), QStringLiteral("fim")},
                      {QStringLiteral("c@d.com")}, {QStringLiteral("/tmp/x.pdf")}, &xml, QStringLiteral("n.xml"),
                      {QStringLiteral("r@d.com")});
    // The order is part of the check: Clear comes first, to drop what an earlier message left, and
    // Send last. The plain text is made from the HTML body by removing the tags and joining the
    // lines with CRLF, so <b>Olá</b> and fim become two lines. The XML is attached from memory,
    // before the files.
    EXPECT_EQ(mail.chamadas, (QStringList{QStringLiteral("Clear"), QStringLiteral("Para:a@b.com"), QStringLiteral("Assunto:NF-e"),
                                          QStringLiteral("Corpo:<b>Olá</b>|fim"), QStringLiteral("Alt:Olá\r\nfim"),
                                          QStringLiteral("LimparAnexos"), QStringLiteral("Anexo:n.xml=<nfe/>"),
                                          QStringLiteral("Arquivo:/tmp/x.pdf"), QStringLiteral("CC:c@d.com"),
                                          QStringLiteral("Resp:r@d.com"), QStringLiteral("Enviar")}));
    // A line break inside a header field would start another header, such as the Bcc of the first
    // row. Each row puts one in a different field, and a lone CR or a lone LF is enough to refuse
    // the message.
    const struct {
        const char* para;
        const char* assunto;
        const char* cc;
        const char* resp;
    } injecoes[] = {
        {"a@b.com\r\nBcc: x@y", "NF-e", "", ""},
        {"a@b.com", "NF-e\nBcc: x@y", "", ""},
        {"a@b.com", "NF-e", "c@d\r", ""},
        {"a@b.com", "NF-e", "", "r@d\nX: 1"},
    };
    for (const auto& c : injecoes) {
        // Removes the calls of the previous message, so the empty list expected below belongs to
        // this row.
        mail.chamadas.clear();
        QStringList cc, resp;
        // An empty text adds no address, so each row differs from a valid message in one field
        // alone.
        if (*c.cc)
            cc << QString::fromLatin1(c.cc);
        if (*c.resp)
            resp << QString::fromLatin1(c.resp);
        EXPECT_THROW(m_dfe.EnviarEmail(QString::fromLatin1(c.para), QString::fromLatin1(c.assunto), {QStringLiteral("m")}, cc,
                                       {}, nullptr, QString(), resp),
                     EVOZaDFeException);
        // Not even Clear may have been called: the fields are checked before the mail object is
        // touched, so a refused message leaves it as it was.
        EXPECT_TRUE(mail.chamadas.isEmpty());
    }
}
