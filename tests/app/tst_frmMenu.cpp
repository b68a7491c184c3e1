// The start of the program: connection file and prompt, version record, company and cash register,
// status bar, shop/restaurant look, exit question.
#include "FixtureApp.h"
#include "Ribbon.h"
#include "Utilitarios.h"
#include "frmLogin.h"
#include "frmMenu.h"
#include "frmServidor.h"

#include <Abortar.h>
#include <DataSetXML.h>
#include <VOZaDevice.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolButton>
#include <QWheelEvent>

namespace {

// The tests compare this text whole. The place of %1 takes the server's name followed by a blank,
// so "localhost " leaves two blanks before "está", and a prompt without an answer passes a single
// blank.
const QString kFalhaConexao = QStringLiteral(
    "Houve um problema ao conectar-se ao banco de dados. Verifique se:\r\n\r\n"
    " - Há conexão de rede e as configurações estão corretas;\r\n"
    " - O servidor %1 está ligado e conectado à rede;\r\n"
    " - O serviço de banco de dados (Postgres) está funcionando no servidor.");

// Both values go in with one arg call: %1 is the running program's version and %2 the one found in
// the database. An empty version table is described by an empty QString, which leaves nothing
// after "Versão do BD: ".
QString versaoMensagem(const QString& registrada)
{
    return QStringLiteral("A versão do sistema é diferente da versão registrada no banco de dados!\r\n"
                          "Versão do sistema: %1\r\nVersão do BD: %2\r\nAtualizando a versão do banco de dados.")
        .arg(plat::VersaoExecutavel(), registrada);
}

// A file that can't be opened gives the same empty result as an empty file. A test that checks
// that something is absent therefore also needs a check that the file was there.
QByteArray lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Tests here start the main window against a real test database. The constructor already reads the
// connection file, connects and records the version, so the file, the expected messages and the
// answers for modal dialogs have to be in place before criarMenu() is called.
class TfrmMenuTeste : public TesteApp {
protected:
    std::unique_ptr<TfrmMenu> criarMenu()
    {
        auto m = std::make_unique<TfrmMenu>();
        // Replaces the step that ends the program, which would otherwise act on the test process.
        // The tests read programaEncerrado() instead.
        m->aoEncerrarPrograma = [] {};
        return m;
    }

    // Counted in the database itself: each start that connects adds one row, even when the version
    // has not changed.
    int linhasLogVersao() { return banco->valor(QStringLiteral("select count(*) from log_versao")).toInt(); }

    // The login dialog answered as a person would: types and presses "Entrar".
    void responderLogin(const QString& login, const QString& senha)
    {
        // Login and password are captured by value, because the handler runs long after this
        // function has returned. It does not touch the company list, so it works for tests with a
        // single company, which the dialog selects by itself.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmLogin"), [login, senha](QDialog* d) {
            auto* l = static_cast<TfrmLogin*>(d);
            l->edUsuario->setText(login);
            l->edSenha->setText(senha);
            l->btnEntrarClick();
            return l->result();
        });
    }
};

TEST_F(TfrmMenuTeste, PrimeiraExecucaoPerguntaOServidorGravaProtegidoENaoPerguntaDeNovo)
{
    testsupport::RespondedorTeste r;
    const QString senha = QStringLiteral("SenhaDoBanco-123");
    int perguntas = 0;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmServidor"), [&](QDialog* d) {
        ++perguntas;
        auto* s = static_cast<TfrmServidor*>(d);
        EXPECT_EQ(s->windowTitle(), QStringLiteral("Informe o Servidor"));
        s->edServidor->setText(banco->servidor().host);
        s->edBancoDados->setText(banco->nome());
        s->edSenha->setText(senha);
        s->act_confirmarExecute();
        return s->result();
    });
    // Without the CONF folder this is a first run, the condition for the prompt to appear.
    ASSERT_FALSE(QDir(pasta() + QStringLiteral("/CONF")).exists());
    r.esperar(1);  // the empty version record
    {
        // The inner block destroys the window before the second start further down, so that one
        // meets only what the first left on disk.
        auto m = criarMenu();
        EXPECT_TRUE(m->conexao.conectado());
    }
    EXPECT_EQ(perguntas, 1);
    EXPECT_EQ(r.textos(), QStringList{versaoMensagem(QString())});
    const QByteArray xml = lerArquivo(pasta() + QStringLiteral("/CONF/SERVER.XML"));
    // This check also proves that the file was read, which gives the next one its meaning: the
    // password is absent from a file that has contents.
    EXPECT_TRUE(xml.contains("KSP1:")) << xml.constData();
    EXPECT_FALSE(xml.contains(senha.toUtf8()));
    EXPECT_TRUE(QFile::exists(pasta() + QStringLiteral("/CONF/CONFIGURACAO.XML")));
    // The folder and its files are for the owner only.
    const auto soDono = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Qt also reports the rights of the current user, in the bits 0x0700. The mask leaves them
    // out, so that the comparison holds only owner, group and others.
    const auto qualquerUm = QFileDevice::Permissions(0x7077);  // owner, group, others
    // A folder needs the execute right to be entered, so the owner has one more bit here than on
    // the files.
    EXPECT_EQ(QFileInfo(pasta() + QStringLiteral("/CONF")).permissions() & qualquerUm, soDono | QFileDevice::ExeOwner);
    EXPECT_EQ(QFileInfo(pasta() + QStringLiteral("/CONF/SERVER.XML")).permissions() & qualquerUm, soDono);
    EXPECT_EQ(QFileInfo(pasta() + QStringLiteral("/CONF/CONFIGURACAO.XML")).permissions() & qualquerUm, soDono);

    // The next start asks nothing and, with the same version, shows nothing.
    plat::LimparManipuladoresModais();
    // Forgets the first start's message, so that an empty list after the next start means that it
    // showed nothing.
    r.limpar();
    auto m = criarMenu();
    EXPECT_TRUE(m->conexao.conectado());
    EXPECT_TRUE(r.mensagens().isEmpty());
    // One row from each of the two starts; the second was recorded although it had nothing to say.
    EXPECT_EQ(linhasLogVersao(), 2);
}

TEST_F(TfrmMenuTeste, PromptRecusaCampoVazioEFicaAberto)
{
    // Blanks alone count as empty. The last row lacks everything and gets only the server's
    // message, so the fields are checked from top to bottom and the first gap stops the rest.
    const struct {
        const char* servidor;
        const char* banco;
        const char* senha;
        const char* mensagem;
    } casos[] = {
        {"  ", "kestrunova", "x", "É necessário informar um Servidor."},
        {"srv", "", "x", "É necessário informar o nome do banco de dados."},
        {"srv", "kestrunova", " ", "É necessário informar senha do banco de dados."},
        {"", "", "", "É necessário informar um Servidor."},
    };
    for (const auto& c : casos) {
        testsupport::RespondedorTeste r;
        r.esperar(1);
        TfrmServidor s;
        s.edServidor->setText(QString::fromUtf8(c.servidor));
        s.edBancoDados->setText(QString::fromUtf8(c.banco));
        s.edSenha->setText(QString::fromUtf8(c.senha));
        s.act_confirmarExecute();
        ASSERT_EQ(r.mensagens().size(), 1);
        EXPECT_EQ(r.mensagens().at(0).texto, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(r.mensagens().at(0).legenda, QStringLiteral("Atenção"));
        EXPECT_EQ(r.mensagens().at(0).icone, plat::Icone::Informacao);
        // The refusal must leave the prompt unanswered, so that the user can fill the gap and
        // confirm again.
        EXPECT_NE(s.result(), QDialog::Accepted);
    }
}

// The prompt is a settings form: Enter goes on to the next field, Esc leaves the field without
// cancelling the prompt, and the tool bar's actions answer it.
TEST_F(TfrmMenuTeste, PromptEnterPassaAoProximoCampoEABarraConfirma)
{
    // Sends a bare key press to one widget, without modifiers or text, and returns after it has
    // been handled, so the focus can be checked on the next line.
    const auto tecla = [](QWidget* w, int k) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    TfrmServidor s;
    s.show();
    s.edServidor->setFocus();
    ASSERT_EQ(s.focusWidget(), s.edServidor);
    tecla(s.edServidor, Qt::Key_Return);
    EXPECT_EQ(s.focusWidget(), s.edBancoDados);
    // Key_Enter is the one on the numeric keypad and Key_Return the main one. Both have to move
    // on.
    tecla(s.edBancoDados, Qt::Key_Enter);
    EXPECT_EQ(s.focusWidget(), s.edSenha);
    tecla(s.edSenha, Qt::Key_Escape);
    // This is the check that counts for Esc: Rejected is 0 as well, so the result alone would not
    // tell an open prompt from a cancelled one.
    EXPECT_TRUE(s.isVisible());
    EXPECT_EQ(s.result(), 0);

    s.edServidor->setText(QStringLiteral("srv"));
    s.edBancoDados->setText(QStringLiteral("kestrunova"));
    s.edSenha->setText(QStringLiteral("x"));
    // Triggers the tool bar's action instead of calling its handler, so the connection between the
    // two is tested too.
    s.act_confirmar->trigger();
    EXPECT_EQ(s.result(), QDialog::Accepted);
    EXPECT_EQ(s.Tag, 1);

    TfrmServidor c;
    c.show();
    c.act_cancelar->trigger();
    EXPECT_EQ(c.result(), QDialog::Rejected);
    EXPECT_EQ(c.Tag, 0);
}

TEST_F(TfrmMenuTeste, PromptCanceladoEhFalhaDeConexaoEEncerraOPrograma)
{
    testsupport::RespondedorTeste r;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmServidor"), [](QDialog* d) {
        static_cast<TfrmServidor*>(d)->act_cancelarExecute();
        return d->result();
    });
    // The cancelled prompt is reported as a failed connection, with the same message as any other
    // failure and nothing else.
    r.esperar(1);
    auto m = criarMenu();
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().at(0).legenda, QStringLiteral("ATENÇÃO"));
    EXPECT_EQ(r.mensagens().at(0).icone, plat::Icone::Aviso);
    // No server was ever named, so only the blank that normally follows the name is filled in.
    EXPECT_EQ(r.mensagens().at(0).texto, kFalhaConexao.arg(QStringLiteral(" ")));
    EXPECT_FALSE(m->conexao.conectado());
    m->FormShow();  // no login is asked: the strict seam would fail the test
    EXPECT_TRUE(m->programaEncerrado());
}

TEST_F(TfrmMenuTeste, FalhaNoRegistroDeVersaoTentaOEnderecoIPv4EDepoisAvisa)
{
    testsupport::RespondedorTeste r;
    // The server can still be reached, but the version record that follows the connection has no
    // table to go to. That failure counts as a failed connection and leads to the second attempt.
    banco->executar(QStringLiteral("drop table log_versao"));
    escreverServidor(QStringLiteral("localhost"));
    r.esperar(1);
    auto m = criarMenu();
    EXPECT_FALSE(m->conexao.conectado());
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().at(0).texto, kFalhaConexao.arg(QStringLiteral("localhost ")));
    QString endereco;
    ResolverEnderecoIP(QStringLiteral("localhost"), endereco);
    // Guards the next comparison: if the name did not resolve, two empty texts could match and
    // prove nothing.
    EXPECT_FALSE(endereco.isEmpty());
    EXPECT_EQ(m->conexao.servidor, endereco);  // the second attempt went to the dotted address
}

// Whatever fails, the user reads the one message; the error log keeps each attempt's real cause,
// and never the password.
TEST_F(TfrmMenuTeste, FalhaDeConexaoGuardaACausaDeCadaTentativaNoLogDeErros)
{
    // The test server's usual user gets in with the made-up passwords of the other tests, so a
    // wrong password can only be provoked with a role of its own, put in the group that this
    // variable names.
    const QString grupo = qEnvironmentVariable("KESTRUNOVA_TEST_GRUPO_SENHA");
    ASSERT_FALSE(grupo.isEmpty()) << "run the tests through ./test.sh";
    // Roles belong to the whole server and not to one database, so the name carries the test
    // database's name to keep it from meeting another run's role.
    const QString papel = banco->nome() + QStringLiteral("_senha");
    banco->executar(QStringLiteral("create role %1 login password 'SenhaCerta-1' in role %2").arg(papel, grupo));
    // A failed ASSERT leaves the function at once, and the role would outlive the test. The guard
    // drops it on every way out.
    const auto semPapel = qScopeGuard([&] { banco->executar(QStringLiteral("drop role if exists %1").arg(papel)); });

    // Each row breaks a different stage: the password, the choice of database, and the version
    // record after a good connection. The first two causes are the server's own texts, so its
    // messages have to be in English.
    const struct {
        const char* nome;
        const char* usuario;  // empty: the test server's
        const char* senha;
        const char* banco;    // empty: the test database
        bool semLogVersao;
        const char* causa;
    } casos[] = {
        {"senha errada", "papel", "SenhaErrada-77", "", false, "password authentication failed"},
        {"banco ausente", "", "SenhaDoBanco-55", "kestrunova_banco_que_nao_existe", false, "does not exist"},
        {"registro de versão", "", "SenhaDoBanco-55", "", true, "log_versao"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        testsupport::RespondedorTeste r;
        // The log is appended to by each attempt. Removing it first makes the count of two lines
        // below belong to this row alone.
        QFile::remove(pasta() + QStringLiteral("/Log/erros.log"));
        if (c.semLogVersao)
            banco->executar(QStringLiteral("drop table if exists log_versao"));
        TArquivoServidor a;
        a.servidor = banco->servidor().host;
        // *c.banco looks at the first character and is false for an empty text. The same test on
        // usuario only asks whether the column is filled: "papel" is a mark, and the name used is
        // that of the role made above.
        a.banco = *c.banco ? QString::fromUtf8(c.banco) : banco->nome();
        a.senha = QString::fromUtf8(c.senha);
        if (*c.usuario)
            a.usuario = papel;
        // The file is written where the main window will look for it, so the next criarMenu()
        // reads these values and asks nothing.
        plat::TDataSetXML d(TArquivoServidor::Campos());
        a.gravar(d, TArquivoServidor::Caminho());

        r.esperar(1);
        auto m = criarMenu();
        EXPECT_FALSE(m->conexao.conectado());
        EXPECT_EQ(r.textos(), QStringList{kFalhaConexao.arg(a.servidor + QLatin1Char(' '))});

        const QString log = QString::fromUtf8(lerArquivo(pasta() + QStringLiteral("/Log/erros.log")));
        const QStringList linhas = log.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // One line for each attempt, against a single message to the user. It is an ASSERT because
        // the loop below reads both lines by index.
        ASSERT_EQ(linhas.size(), 2) << log.toStdString();
        for (int i = 0; i < 2; ++i) {
            const QString& linha = linhas.at(i);
            EXPECT_TRUE(linha.contains(QStringLiteral("TfrmMenu.ConectaBanco: tentativa %1 de 2").arg(i + 1)))
                << linha.toStdString();
            EXPECT_TRUE(linha.contains(QString::fromUtf8(c.causa))) << linha.toStdString();
            EXPECT_TRUE(linha.contains(QStringLiteral("banco \"%1\"").arg(a.banco))) << linha.toStdString();
            EXPECT_TRUE(linha.contains(QStringLiteral("usuário \"%1\"").arg(a.usuario))) << linha.toStdString();
        }
        // Looks through the whole log and not only the lines checked above, since the password
        // must not appear anywhere in it.
        EXPECT_FALSE(log.contains(a.senha));
    }
}

TEST_F(TfrmMenuTeste, RegistroDeVersaoUmaLinhaPorConexaoEAvisoDeDiferenca)
{
    testsupport::RespondedorTeste r;
    escreverServidor();
    banco->executar(QStringLiteral(
        "insert into log_versao (data_lancamento, data_atualizacao, versao) values (now() - interval '1 day', now(), ' 0.9.0.0 ')"));
    r.esperar(1);
    // The window is not kept and is destroyed at once; a start is all that is needed for one more
    // row.
    criarMenu();
    EXPECT_EQ(r.textos(), QStringList{versaoMensagem(QStringLiteral("0.9.0.0"))});
    EXPECT_EQ(r.mensagens().at(0).legenda, QStringLiteral("Atenção"));
    EXPECT_EQ(linhasLogVersao(), 2);
    r.limpar();
    criarMenu();
    // The newest row is now this program's own version, so there is no difference to report, yet
    // the count still goes from 2 to 3.
    EXPECT_TRUE(r.mensagens().isEmpty());
    EXPECT_EQ(linhasLogVersao(), 3);
    EXPECT_EQ(banco->valor(QStringLiteral("select versao from log_versao order by data_lancamento desc limit 1")),
              plat::VersaoExecutavel());
}

TEST_F(TfrmMenuTeste, ColunaDeVersaoCurtaEhAlargada)
{
    testsupport::RespondedorTeste r;
    // PostgreSQL refuses a text longer than the column instead of cutting it. A version of more
    // than seven characters could not be recorded, and a failed record counts as a failed
    // connection, so the column has to be widened first.
    banco->executar(QStringLiteral("alter table log_versao alter column versao type varchar(7)"));
    escreverServidor();
    r.esperar(1);
    auto m = criarMenu();
    EXPECT_TRUE(m->conexao.conectado());
    EXPECT_EQ(banco->valor(QStringLiteral("select character_maximum_length from information_schema.columns "
                                          "where table_name = 'log_versao' and column_name = 'versao'")),
              QStringLiteral("13"));
}

TEST_F(TfrmMenuTeste, SenhaEmClaroNoArquivoEhUsadaEGravadaProtegida)
{
    testsupport::RespondedorTeste r;
    // The file is built field by field because TArquivoServidor writes the password protected, and
    // this test needs one that still has it in clear.
    plat::TDataSetXML d(TArquivoServidor::Campos());
    d.adicionarLinha();
    d.definirValor(0, QStringLiteral("SERVER"), banco->servidor().host);
    d.definirValor(0, QStringLiteral("BANCODADOS"), banco->nome());
    d.definirValor(0, QStringLiteral("PASSWORD"), QStringLiteral("clara123"));
    d.definirValor(0, QStringLiteral("PORTA"), banco->servidor().porta);
    QDir().mkpath(pasta() + QStringLiteral("/CONF"));
    d.salvar(TArquivoServidor::Caminho());
    r.esperar(1);
    auto m = criarMenu();
    EXPECT_TRUE(m->conexao.conectado());
    // The start works with the password as found and only then rewrites the file; the checks below
    // look at the rewritten one.
    EXPECT_EQ(m->conexao.senha, QStringLiteral("clara123"));
    const QByteArray xml = lerArquivo(TArquivoServidor::Caminho());
    EXPECT_FALSE(xml.contains("clara123"));
    TArquivoServidor lido;
    plat::TDataSetXML d2;
    // Reading it back shows that the protected form still gives the same password. The flag
    // senhaEmClaro says how it was found in the file, so it must be false now.
    ASSERT_TRUE(lido.ler(d2, TArquivoServidor::Caminho()));
    EXPECT_EQ(lido.senha, QStringLiteral("clara123"));
    EXPECT_FALSE(lido.senhaEmClaro);
}

TEST_F(TfrmMenuTeste, ArquivoAntigoSemUsuarioEPortaUsaOsPadroes)
{
    testsupport::RespondedorTeste r;
    // An older file: three fields only.
    plat::TDataSetXML d({{QStringLiteral("SERVER"), plat::TDataSetXML::TipoCampo::Texto, 256},
                         {QStringLiteral("BANCODADOS"), plat::TDataSetXML::TipoCampo::Texto, 256},
                         {QStringLiteral("PASSWORD"), plat::TDataSetXML::TipoCampo::Texto, 25}});
    d.adicionarLinha();
    d.definirValor(0, QStringLiteral("SERVER"), banco->servidor().host);
    d.definirValor(0, QStringLiteral("BANCODADOS"), banco->nome());
    d.definirValor(0, QStringLiteral("PASSWORD"), QStringLiteral("x"));
    QDir().mkpath(pasta() + QStringLiteral("/CONF"));
    d.salvar(TArquivoServidor::Caminho());
    r.esperar(1);
    auto m = criarMenu();
    EXPECT_TRUE(m->conexao.conectado());
    // The file has no field for the port or the user, so the two values compared here were filled
    // in by the program.
    EXPECT_EQ(m->conexao.porta, banco->servidor().porta);
    EXPECT_EQ(m->conexao.usuario, banco->servidor().usuario);
}

// Adds what a quiet start needs: a connection file, a row with the current version and the user
// MARIA. The company is left to each test, since its kind and its shared-register setting change
// what the window shows. The answer to the login has to be registered before FormShow() is called.
class TfrmMenuIniciado : public TfrmMenuTeste {
protected:
    void SetUp() override
    {
        TfrmMenuTeste::SetUp();
        escreverServidor();
        // The version row of this build, so starting shows no version message.
        registrarVersaoAtual();
        inserirUsuario(1, QStringLiteral("MARIA"), QStringLiteral("SENHA1"));
    }
};

TEST_F(TfrmMenuIniciado, InicioCompletoMostraAJanelaComBarraDeStatusEAparencia)
{
    testsupport::RespondedorTeste r;
    // The third argument is the line of business: 0 gives the restaurant look and 1 the shop look.
    inserirEmpresa(1, QStringLiteral("RESTAURANTE DA PRAÇA"), 0);
    responderLogin(QStringLiteral("maria"), QStringLiteral("senha1"));
    auto m = criarMenu();
    QString painelAposInicio;
    // The hook notes what the register's panel holds at that moment. If it ran before the status
    // bar was filled, the text would be empty.
    m->aposInicio = [&] { painelAposInicio = m->textoPainel(3); };
    m->show();
    // Called by hand, so the whole start is over when the next line runs and no events need to be
    // processed first.
    m->FormShow();
    EXPECT_EQ(painelAposInicio, QStringLiteral("CAIXA FECHADO"));  // run last, once the start is done
    EXPECT_FALSE(m->programaEncerrado());
    EXPECT_TRUE(m->isVisible());
    EXPECT_EQ(Projeto.iEmp, 1);
    EXPECT_EQ(Projeto.sEmpFantasia, QStringLiteral("RESTAURANTE DA PRAÇA FANTASIA"));
    ASSERT_EQ(m->StatusBar1.size(), 5);
    EXPECT_EQ(m->textoPainel(0), QStringLiteral("Usuário MARIA"));
    EXPECT_EQ(m->textoPainel(1), QStringLiteral("SERVIDOR: ") + banco->servidor().host);
    EXPECT_EQ(m->textoPainel(2), QStringLiteral("PC LOCAL: ") + NomeComputador());
    EXPECT_EQ(m->textoPainel(3), QStringLiteral("CAIXA FECHADO"));
    EXPECT_EQ(m->textoPainel(4), QStringLiteral("RESTAURANTE DA PRAÇA"));
    EXPECT_EQ(m->dxRibbon1->currentIndex(), 0);
    EXPECT_EQ(m->dxRibbon1->tabText(0), QStringLiteral("1 - VENDAS"));
    EXPECT_EQ(m->dxRibbon1->count(), 8);
    EXPECT_TRUE(m->dxRibbon1->visivel(QStringLiteral(" &ATENDIMENTOS")));
    EXPECT_TRUE(m->TmImpMobile.isActive());
    // Both intervals are in milliseconds: 15 seconds for this timer and 30 for the status bar.
    EXPECT_EQ(m->TmImpMobile.interval(), 15000);
    EXPECT_EQ(m->tmStatus.interval(), 30000);
}

TEST_F(TfrmMenuIniciado, LoginCanceladoEncerraSemOutrosPassos)
{
    testsupport::RespondedorTeste r;
    inserirEmpresa(1, QStringLiteral("LOJA"), 0);
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmLogin"), [](QDialog* d) {
        static_cast<TfrmLogin*>(d)->btnCancelClick();
        return d->result();
    });
    auto m = criarMenu();
    bool aposInicio = false;
    m->aposInicio = [&] { aposInicio = true; };
    // With the login cancelled the start stops there: the hook does not run, the timer stays off
    // and the panels stay empty.
    m->FormShow();
    EXPECT_TRUE(m->programaEncerrado());
    EXPECT_FALSE(aposInicio);
    EXPECT_FALSE(m->TmImpMobile.isActive());
    EXPECT_EQ(m->textoPainel(3), QString());  // the status bar was never filled
}

TEST_F(TfrmMenuIniciado, LojaEscondeOsComandosDeRestaurante)
{
    testsupport::RespondedorTeste r;
    inserirEmpresa(1, QStringLiteral("LOJA"), 1);
    responderLogin(QStringLiteral("MARIA"), QStringLiteral("SENHA1"));
    auto m = criarMenu();
    m->FormShow();
    // Commands are looked up by their exact caption, with the leading blank and the & of the
    // access key. A name without them would not match.
    for (const char* c : {" &ATENDIMENTOS", " &DELIVERY", " &BALCÃO", " &TOUCH"})
        EXPECT_FALSE(m->dxRibbon1->visivel(QString::fromUtf8(c))) << c;
    EXPECT_TRUE(m->dxRibbon1->visivel(QStringLiteral(" &NFE")));
    EXPECT_TRUE(m->dxRibbon1->visivel(QStringLiteral(" &PDV")));
}

TEST_F(TfrmMenuIniciado, CaixaAbertoDoTerminalOuDeQualquerUmNoPdvColetivo)
{
    testsupport::RespondedorTeste r;
    // The last argument turns the shared register off at first. It is switched on and off again
    // further down by updating the same row.
    inserirEmpresa(1, QStringLiteral("BAR"), 0, false);
    inserirUsuario(2, QStringLiteral("CAIXA"), QStringLiteral("X"));
    // The register is open, but under another user and on another terminal. The two times differ
    // on purpose, 08:00 in data_abertura and 08:05:30 in hora_abertura, so that the panel's text
    // shows which one it takes.
    banco->executar(QStringLiteral(
        "insert into caixa (id_empresa, id_caixa, data_abertura, hora_abertura, id_usuario, terminal, id_situacao) values "
        "(1, 7, '2026-12-15 08:00', '08:05:30', 2, 'OUTRO-PC', 4)"));
    responderLogin(QStringLiteral("MARIA"), QStringLiteral("SENHA1"));
    auto m = criarMenu();
    m->FormShow();
    EXPECT_EQ(Projeto.iIDCaixa, 0);
    EXPECT_EQ(m->textoPainel(3), QStringLiteral("CAIXA FECHADO"));

    banco->executar(QStringLiteral("update empresas set b_pdv_coletivo = true where emp_001 = 1"));
    // Looks the register up again after the change in the database. The timer's handler is then
    // called directly to refresh the panel, instead of waiting out its interval.
    m->carregaCaixaUsuario();
    m->tmStatusTimer();
    EXPECT_EQ(Projeto.iIDCaixa, 7);
    EXPECT_EQ(Projeto.sUsuarioCaixa, QStringLiteral("Usuário CAIXA"));
    // The date comes from data_abertura and the time from hora_abertura, without the seconds:
    // 08:05 and not 08:00.
    EXPECT_EQ(m->textoPainel(3), QStringLiteral("CAIXA ABERTO: (7 - Usuário CAIXA) ABERTURA: 15/12/2026 08:05"));

    // This terminal's own register, the newest open one, wins without the shared register too.
    banco->executar(QStringLiteral("update empresas set b_pdv_coletivo = false where emp_001 = 1"));
    plat::Consulta q(&banco->conexao());
    // Both rows belong to this terminal. Register 9 was opened later but has situation 1, while 8
    // has situation 4, the one that counts as open; so 8 is expected. The parameter appears twice
    // in the text and is given once.
    q.definirSQL(QStringLiteral(
        "insert into caixa (id_empresa, id_caixa, data_abertura, hora_abertura, id_usuario, terminal, id_situacao) values "
        "(1, 8, '2026-12-16 07:00', '07:00:00', 1, :terminal, 4), (1, 9, '2026-12-16 09:00', '09:00:00', 1, :terminal, 1)"));
    q.parametro(QStringLiteral("terminal"), NomeComputador());
    q.executar();
    m->carregaCaixaUsuario();
    EXPECT_EQ(Projeto.iIDCaixa, 8);
}

TEST_F(TfrmMenuIniciado, PerguntaDeSaidaEDuploCliqueNaBarraDeStatus)
{
    testsupport::RespondedorTeste r;
    inserirEmpresa(1, QStringLiteral("BAR"), 0);
    responderLogin(QStringLiteral("MARIA"), QStringLiteral("SENHA1"));
    auto m = criarMenu();
    m->FormShow();

    r.responderProxima(false);
    // A Qt event starts out accepted, so finding it refused below proves that the window itself
    // turned the closing down. Sending it by hand is what lets the test read that answer.
    QCloseEvent naoSair;
    QCoreApplication::sendEvent(m.get(), &naoSair);
    EXPECT_FALSE(naoSair.isAccepted());
    EXPECT_FALSE(m->programaEncerrado());
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().at(0).legenda, QStringLiteral("Pergunta"));
    EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("O Kestrunova será encerrado nesse momento. Confirma a operação?"));
    EXPECT_TRUE(r.mensagens().at(0).pergunta);

    r.limpar();
    r.esperar(1);
    m->StatusBar1DblClick();
    // The box lists the five panels in order, each followed by a line break, and then the version.
    QString esperado;
    for (int i = 0; i < 5; ++i)
        esperado += m->textoPainel(i) + QStringLiteral("\r\n");
    esperado += QStringLiteral("VERSÃO ") + plat::VersaoExecutavel();
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().at(0).legenda, QStringLiteral("Informações"));
    EXPECT_EQ(r.mensagens().at(0).texto, esperado);

    r.limpar();
    r.responderProxima(true);
    QCloseEvent sair;
    QCoreApplication::sendEvent(m.get(), &sair);
    EXPECT_TRUE(sair.isAccepted());
    // The proof that the answer was taken: the close event would be accepted by default, but the
    // program is marked as ended only after a yes.
    EXPECT_TRUE(m->programaEncerrado());
}

TEST_F(TfrmMenuIniciado, ConfiguracoesDoTerminalVaoParaOProjeto)
{
    testsupport::RespondedorTeste r;
    {
        // This first start is needed only for the settings file it leaves behind. The block ends
        // it before the file is changed.
        auto m = criarMenu();  // creates CONFIGURACAO.XML
    }
    const QString cfg = plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
    TArquivoConfig arquivo(cfg);
    EXPECT_EQ(arquivo.lerString(QStringLiteral("VERSAO")), plat::VersaoExecutavel());
    arquivo.gravaString(QStringLiteral("TEF_REQ"), QStringLiteral("/tef/req"));
    arquivo.gravaInteger(QStringLiteral("CBXGP"), 2);
    arquivo.gravaInteger(QStringLiteral("CBCONTACORRENTEPADRAO"), 3);
    arquivo.gravaInteger(QStringLiteral("CBFORMAPAGAMENTOPADRAO"), 4);
    arquivo.gravaInteger(QStringLiteral("CBPLANOCONTAPADRAO"), 5);
    // Clears what the first start put in the global record, so the values checked below can only
    // come from the second one.
    ZerarProjeto();
    auto m = criarMenu();
    EXPECT_EQ(Projeto.dTEF_REQ, QStringLiteral("/tef/req"));
    EXPECT_EQ(Projeto.dTEF_TIPO, 2);
    EXPECT_EQ(Projeto.iContaCorrente, 3);
    EXPECT_EQ(Projeto.iFormaPagamento, 4);
    EXPECT_EQ(Projeto.iPlanoConta, 5);
    // None of the switches checked from here on is written in this test; they show what the start
    // sets when the file has just been created.
    EXPECT_TRUE(Projeto.bSalvaLayoutCons);
    EXPECT_TRUE(Projeto.bUsaEntregaParcialMat);
    // The serial and parallel port names of this machine come from the settings too.
    EXPECT_EQ(TVOZaDevice::CaminhoCOM(2), QStringLiteral("/dev/ttyS1"));
    arquivo.gravaString(QStringLiteral("CAMINHOCOM2"), QStringLiteral("/dev/ttyUSB0"));
    // The paths are applied at the start, so a setting changed later has no effect until this is
    // called again.
    m->AplicarCaminhosPortas();
    EXPECT_EQ(TVOZaDevice::CaminhoCOM(2), QStringLiteral("/dev/ttyUSB0"));
    // An empty setting means no path of one's own: COM2 goes back to /dev/ttyS1. COM ports count
    // from 1 and the ttyS devices from 0, hence the difference.
    arquivo.gravaString(QStringLiteral("CAMINHOCOM2"), QString());
    m->AplicarCaminhosPortas();
    EXPECT_EQ(TVOZaDevice::CaminhoCOM(2), QStringLiteral("/dev/ttyS1"));
    EXPECT_TRUE(Projeto.bUsaControleEstoque);
    EXPECT_FALSE(Projeto.bQualidade);
}

TEST(TRibbonDica, LegendaSemOEComercialDoAtalho)
{
    // A single & goes away and a pair becomes one. In "&&&X" the first two give an & and the third
    // marks the X and goes, which leaves "&X". One at the very end has no letter to mark and goes
    // as well. Blanks are kept as they are.
    const struct {
        const char* legenda;
        const char* dica;
    } casos[] = {
        {" &PDV", " PDV"},
        {" &ORÇAMENTO", " ORÇAMENTO"},
        {" INGREDIENTES ", " INGREDIENTES "},
        {"ARROZ && FEIJÃO", "ARROZ & FEIJÃO"},
        {"&&&X", "&X"},
        {"FIM&", "FIM"},
        {"", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TRibbon::textoDica(QString::fromUtf8(c.legenda)), QString::fromUtf8(c.dica)) << c.legenda;
}

// For tests of the ribbon's layout. mostrarMenu() runs the whole start on a visible window of a
// given width, and the other helpers process events after each change, because positions and sizes
// are right only once the layouts have been redone. The test must set up its RespondedorTeste
// before it calls mostrarMenu().
class TfrmMenuRibbon : public TfrmMenuIniciado {
protected:
    // The main window started and shown on a screen of that width: restaurant look, every command.
    std::unique_ptr<TfrmMenu> mostrarMenu(int largura, int ramo = 0)
    {
        inserirEmpresa(1, QStringLiteral("RESTAURANTE DA PRAÇA"), ramo);
        responderLogin(QStringLiteral("maria"), QStringLiteral("senha1"));
        auto m = criarMenu();
        // The width is set before the window is shown, so the first layout already works with it.
        m->resize(largura, 768);
        m->show();
        QCoreApplication::processEvents();  // the start: login, company, status bar
        QCoreApplication::processEvents();  // the layouts the start changed
        EXPECT_FALSE(m->programaEncerrado());
        // A window whose contents demand more room would end up wider than asked, and a test on a
        // narrow screen would then measure the wrong thing.
        EXPECT_EQ(m->width(), largura);
        return m;
    }

    static void mostrarAba(TfrmMenu& m, int aba)
    {
        m.dxRibbon1->setCurrentIndex(aba);
        QCoreApplication::processEvents();
    }

    // Gives null when the page is not a scroll area.
    static QScrollArea* pagina(TfrmMenu& m, int aba) { return qobject_cast<QScrollArea*>(m.dxRibbon1->widget(aba)); }

    // Whether the widget lies wholly inside what the tab's page shows.
    static bool inteiroNaVista(QScrollArea* p, QWidget* w)
    {
        // The position is taken relative to the visible part of the page: a widget scrolled off to
        // the left gets a negative x, and the rectangle is then not contained.
        const QRect r(w->mapTo(p->viewport(), QPoint(0, 0)), w->size());
        return p->viewport()->rect().contains(r);
    }

    // The ribbon, its page and the picture below it keep their places whatever the tab.
    static void alturaUnica(TfrmMenu& m)
    {
        // The first tab gives the reference for the others. A tab that needed more height would
        // push the picture down as soon as it was opened.
        mostrarAba(m, 0);
        const int ribbon = m.dxRibbon1->height();
        const int pagina = m.dxRibbon1->currentWidget()->height();
        const int logo = m.imgLOGO->geometry().top();
        for (int aba = 1; aba < m.dxRibbon1->count(); ++aba) {
            mostrarAba(m, aba);
            EXPECT_EQ(m.dxRibbon1->height(), ribbon) << "aba " << aba;
            EXPECT_EQ(m.dxRibbon1->currentWidget()->height(), pagina) << "aba " << aba;
            EXPECT_EQ(m.imgLOGO->geometry().top(), logo) << "aba " << aba;
        }
    }
};

TEST_F(TfrmMenuRibbon, DicasSemOAtalhoEBotoesComOAtalho)
{
    auto m = criarMenu();
    // The number is fixed, so adding or removing a command of the ribbon means changing it here.
    ASSERT_EQ(m->dxRibbon1->acoes().size(), 89);
    for (QAction* a : m->dxRibbon1->acoes()) {
        EXPECT_EQ(a->toolTip(), TRibbon::textoDica(a->text())) << a->text().toStdString();
        EXPECT_FALSE(a->toolTip().contains(u'&')) << a->text().toStdString();
        // Qt shows an action's status tip in the status bar while the mouse is over it, and that
        // covers the panels. For this reason no command may have one.
        EXPECT_TRUE(a->statusTip().isEmpty()) << a->text().toStdString();
        // A command that has no button of its own, such as one inside a sub-menu, gives null here
        // and is checked only through its action.
        if (QToolButton* b = m->dxRibbon1->botao(a->text())) {
            EXPECT_EQ(b->text(), a->text());  // the access letter stays underlined on the button
            EXPECT_EQ(b->toolTip(), a->toolTip());
            EXPECT_TRUE(b->statusTip().isEmpty()) << a->text().toStdString();
        }
    }
    EXPECT_EQ(m->dxRibbon1->acao(QStringLiteral(" &PDV"))->toolTip(), QStringLiteral(" PDV"));
    EXPECT_EQ(m->dxRibbon1->acao(QStringLiteral("MOVIMENTAÇÃO DE ESTOQUE   "))->toolTip(),
              QStringLiteral("MOVIMENTAÇÃO DE ESTOQUE   "));
    EXPECT_EQ(m->dxRibbon1->acao(QStringLiteral("CIDADES"))->toolTip(), QStringLiteral("CIDADES"));
    // A QMenu does not show the tool tips of its actions unless told to.
    EXPECT_TRUE(m->dxRibbon1->botao(QStringLiteral("OUTROS CADASTROS"))->menu()->toolTipsVisible());
}

TEST_F(TfrmMenuRibbon, PassarOMouseNosComandosNaoEscondeOsPaineis)
{
    testsupport::RespondedorTeste r;
    auto m = mostrarMenu(1366);
    QStringList textos;
    for (int i = 0; i < 5; ++i)
        textos << m->textoPainel(i);
    // Makes sure the panels were filled; five empty texts would compare equal all the way through.
    ASSERT_EQ(textos.at(0), QStringLiteral("Usuário MARIA"));

    auto paineisIntactos = [&](const char* quando) {
        for (int i = 0; i < 5; ++i) {
            EXPECT_TRUE(m->StatusBar1.at(i)->isVisible()) << quando << ", painel " << i;
            EXPECT_EQ(m->textoPainel(i), textos.at(i)) << quando << ", painel " << i;
        }
    };
    // The mouse enters a button of the ribbon, of a tab not shown first, and rests on its command.
    mostrarAba(*m, 1);
    QToolButton* botao = m->dxRibbon1->botao(QStringLiteral(" CONDIÇÕES DE PAGAMENTO"));
    QEnterEvent entrada(QPointF(2, 2), QPointF(2, 2), botao->mapToGlobal(QPointF(2, 2)));
    QCoreApplication::sendEvent(botao, &entrada);
    // Reports the mouse resting on the command, which is when Qt would send its status tip to the
    // window.
    botao->defaultAction()->hover();
    paineisIntactos("botão");
    // A status tip from anything else of the window.
    QStatusTipEvent dica(QStringLiteral("UMA DICA QUALQUER"));
    // The tip travels up from the button to the main window, which by default shows it as a
    // temporary message, and a status bar hides its ordinary widgets behind one.
    QCoreApplication::sendEvent(botao, &dica);
    QCoreApplication::processEvents();
    paineisIntactos("dica");
    // A command of a sub-menu under the mouse.
    QMenu* menu = m->dxRibbon1->botao(QStringLiteral("OUTROS CADASTROS"))->menu();
    // popup returns at once, while exec would wait for the user and stop the test here.
    menu->popup(QPoint(0, 0));
    QCoreApplication::processEvents();
    menu->setActiveAction(m->dxRibbon1->acao(QStringLiteral("NCM")));
    QCoreApplication::processEvents();
    paineisIntactos("submenu");
    menu->close();
}

TEST_F(TfrmMenuRibbon, Em1366TodosOsGruposCabemEAAlturaEhUnica)
{
    testsupport::RespondedorTeste r;
    auto m = mostrarMenu(1366);
    for (int aba = 0; aba < m->dxRibbon1->count(); ++aba) {
        mostrarAba(*m, aba);
        QScrollArea* p = pagina(*m, aba);
        ASSERT_NE(p, nullptr);
        // A maximum of 0 means that the page has nothing left to scroll sideways.
        EXPECT_EQ(p->horizontalScrollBar()->maximum(), 0) << "aba " << aba;
        const auto grupos = p->widget()->findChildren<QGroupBox*>();
        EXPECT_FALSE(grupos.isEmpty());
        for (QGroupBox* g : grupos) {
            EXPECT_TRUE(inteiroNaVista(p, g)) << "aba " << aba << ", grupo " << g->title().toStdString();
            // No caption is cut inside its button.
            for (QToolButton* b : g->findChildren<QToolButton*>())
                EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
        }
    }
    alturaUnica(*m);
}

TEST_F(TfrmMenuRibbon, EmTelaEstreitaARodaDoMouseRolaOsGruposQueNaoCabem)
{
    testsupport::RespondedorTeste r;
    auto m = mostrarMenu(1024);
    int rolaveis = 0;
    // At 1024 pixels the widest tabs fit or nearly so, depending on the font; at 800 some never do.
    for (int largura : {1024, 800}) {
        // The same window is narrowed after its start, so the layouts also have to follow a change
        // of size.
        m->resize(largura, 768);
        QCoreApplication::processEvents();
        for (int aba = 0; aba < m->dxRibbon1->count(); ++aba) {
            mostrarAba(*m, aba);
            QScrollArea* p = pagina(*m, aba);
            QScrollBar* barra = p->horizontalScrollBar();
            // Pages that fit have nothing to roll. The count kept for the others lets the last
            // line of the test fail if every page was skipped.
            if (barra->maximum() == 0)
                continue;
            ++rolaveis;
            const auto grupos = p->widget()->findChildren<QGroupBox*>();
            // The end of the last group, which may be the tab's only one.
            QGroupBox* ultimo = grupos.last();
            // Looks at the group's last column of pixels. In a view 1000 wide, a group of 300
            // placed at x 700 ends at 999 and is in view; at 701 it ends at 1000 and is not.
            auto fimNaVista = [&] {
                return ultimo->mapTo(p->viewport(), QPoint(ultimo->width() - 1, 0)).x() < p->viewport()->width();
            };
            // The end must be out of view before the wheel is turned, or finding it in view
            // afterwards would prove nothing.
            EXPECT_FALSE(fimNaVista()) << largura << ", aba " << aba;
            // The wheel turned towards the user over a button, as a person scrolls: the page goes
            // sideways until its last group is in view, and turned back it returns. A made-up wheel
            // event does not travel up from the button as the turned wheel does, so it goes where that
            // one ends: the page's view.
            QToolButton* sobre = grupos.first()->findChildren<QToolButton*>().first();
            auto rodar = [&](int passo) {
                // Worked out again on each turn, because the button moves with the page as it
                // scrolls.
                const QPointF ponto = sobre->mapTo(p->viewport(), QPointF(4, 4));
                // The turn is put in the vertical part of the angle, as an ordinary wheel reports
                // it, and the page has to move sideways. Qt counts in eighths of a degree, so 120
                // is one notch of 15 degrees, and a negative value rolls towards the user.
                QWheelEvent roda(ponto, p->viewport()->mapToGlobal(ponto), QPoint(), QPoint(0, passo), Qt::NoButton,
                                 Qt::NoModifier, Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(p->viewport(), &roda);
            };
            rodar(-120);
            EXPECT_GT(barra->value(), 0) << largura << ", aba " << aba;
            // The limit of 50 turns keeps a page that stops moving from holding the test for ever;
            // the check after the loop then fails.
            for (int i = 0; i < 50 && barra->value() < barra->maximum(); ++i)
                rodar(-120);
            EXPECT_EQ(barra->value(), barra->maximum()) << largura << ", aba " << aba;
            EXPECT_TRUE(fimNaVista()) << largura << ", aba " << aba;
            for (int i = 0; i < 50 && barra->value() > 0; ++i)
                rodar(120);
            EXPECT_EQ(barra->value(), 0) << largura << ", aba " << aba;
        }
        // Repeated at each width, since some pages now have more than fits and the height still
        // must not depend on the tab.
        alturaUnica(*m);
    }
    EXPECT_GT(rolaveis, 0);
}

TEST_F(TfrmMenuRibbon, LojaNaoDeixaBuracoNoLugarDosComandosEscondidos)
{
    testsupport::RespondedorTeste r;
    auto m = mostrarMenu(1366, 1);
    // The first visible commands, " &ENCOMENDA", " &PDV", " &NFE", fill the first column of the group
    // and " &ORÇAMENTO" heads the second.
    QToolButton* encomenda = m->dxRibbon1->botao(QStringLiteral(" &ENCOMENDA"));
    // The positions compared below are relative to the parent, so they can be set against each
    // other only because these buttons sit in the same group.
    QToolButton* pdv = m->dxRibbon1->botao(QStringLiteral(" &PDV"));
    QToolButton* nfe = m->dxRibbon1->botao(QStringLiteral(" &NFE"));
    QToolButton* orcamento = m->dxRibbon1->botao(QStringLiteral(" &ORÇAMENTO"));
    EXPECT_EQ(encomenda->x(), pdv->x());
    EXPECT_EQ(pdv->x(), nfe->x());
    EXPECT_LT(encomenda->y(), pdv->y());
    EXPECT_LT(pdv->y(), nfe->y());
    EXPECT_GT(orcamento->x(), encomenda->x());
    EXPECT_EQ(orcamento->y(), encomenda->y());
    for (QToolButton* b : {encomenda, pdv, nfe, orcamento})
        EXPECT_TRUE(b->isVisible()) << b->text().toStdString();
    EXPECT_FALSE(m->dxRibbon1->botao(QStringLiteral(" &BALCÃO"))->isVisible());
    // Back to the restaurant look, every command in its place again.
    banco->executar(QStringLiteral("update empresas set ramo_atividade = 0 where emp_001 = 1"));
    // The row was changed behind the window's back. The company query is opened again so that it
    // holds the new line of business when the look is switched.
    m->qrEmpresa->abrir();
    m->AlternaLojaRestaurante();  // as after the main settings are saved
    QCoreApplication::processEvents();
    QToolButton* atendimentos = m->dxRibbon1->botao(QStringLiteral(" &ATENDIMENTOS"));
    EXPECT_TRUE(atendimentos->isVisible());
    EXPECT_EQ(atendimentos->x(), encomenda->x());
    EXPECT_LT(atendimentos->y(), encomenda->y());
    // " &ATENDIMENTOS" is back above " &ENCOMENDA", and the commands that return push " &PDV" out
    // of the first column, where it stood in the shop look.
    EXPECT_GT(pdv->x(), encomenda->x());
}

}  // namespace
