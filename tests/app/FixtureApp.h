#pragma once
// Each test of the shell gets a fresh database, an empty program folder and its own machine key.
#include "ArquivoServidor.h"
#include "ConfigArquivo.h"
#include "Projeto.h"
#include "VerificacoesVenda.h"
#include "frmMemo.h"
#include "frmMenu.h"

#include <ArquivosDaExecucao.h>
#include <BancoTeste.h>
#include <Modal.h>
#include <PastaPrograma.h>
#include <RespondedorTeste.h>
#include <Segredos.h>

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class TesteApp : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZerarProjeto();
        m_pasta = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(m_pasta->isValid());
        plat::DefinirPastaPrograma(m_pasta->path());
        qputenv("KESTRUNOVA_KEY_FILE", m_pasta->filePath(QStringLiteral("chave/machine.key")).toUtf8());
        banco = std::make_unique<testsupport::BancoTeste>(papelBanco());
        TArquivoServidor::DefinirPadroes(banco->usuario(), banco->servidor().porta);
        // A sale's cancellation asks its justification in the shell's dialog, as the program installs it.
        m_justificativa = DefinirPedidoJustificativa(&SolicitarJustificativa);
    }

    // Who the test's connections log in as; the fixtures of the program's own runs choose its
    // login role, the schema updater's the owner.
    virtual testsupport::PapelBanco papelBanco() const { return testsupport::PapelBanco::Administrador; }

    void TearDown() override
    {
        plat::LimparManipuladoresModais();
        DefinirPedidoJustificativa(m_justificativa);
        banco.reset();
        plat::DefinirPastaPrograma(QString());
        TArquivoServidor::DefinirPadroes(QStringLiteral("postgres"), 5432);
        qunsetenv("KESTRUNOVA_KEY_FILE");
    }

    QString pasta() const { return m_pasta->path(); }

    // CONF/SERVER.XML pointing at the test database.
    void escreverServidor(const QString& servidor = {}, const QString& senha = QStringLiteral("segredo"))
    {
        TArquivoServidor a;
        a.servidor = servidor.isEmpty() ? banco->servidor().host : servidor;
        a.banco = banco->nome();
        a.senha = senha;
        plat::TDataSetXML d(TArquivoServidor::Campos());
        a.gravar(d, TArquivoServidor::Caminho());
    }

    // The program's own version as the newest version record, so that the main window starts quietly.
    void registrarVersaoAtual()
    {
        plat::Consulta q(&banco->conexao());
        q.definirSQL(QStringLiteral("insert into log_versao (data_lancamento, data_atualizacao, versao) "
                                    "values (now(), now(), :versao)"));
        q.parametro(QStringLiteral("versao"), plat::VersaoExecutavel());
        q.executar();
    }

    // The main window on the test database, as the program starts it (connection file, version
    // record); closing it ends nothing.
    std::unique_ptr<TfrmMenu> iniciarMenu()
    {
        escreverServidor();
        registrarVersaoAtual();
        auto menu = std::make_unique<TfrmMenu>();
        menu->aoEncerrarPrograma = [] {};
        return menu;
    }

    // User 1, "Usuário CAIXA", logged in to company 1 with cash register 1 open.
    void entrarComoCaixa()
    {
        Projeto.iEmp = 1;
        Projeto.iUsuario = 1;
        Projeto.sUsuario = QStringLiteral("Usuário CAIXA");
        Projeto.iIDCaixa = 1;
    }

    void inserirEmpresa(int id, const QString& nome, int ramo = 0, bool coletivo = false)
    {
        plat::Consulta q(&banco->conexao());
        q.definirSQL(QStringLiteral("insert into empresas (emp_001, emp_002, emp_003, ramo_atividade, b_pdv_coletivo, sit_001) "
                                    "values (:id, :nome, :fantasia, :ramo, :coletivo, 4)"));
        q.parametro(QStringLiteral("id"), id);
        q.parametro(QStringLiteral("nome"), nome);
        q.parametro(QStringLiteral("fantasia"), nome + QStringLiteral(" FANTASIA"));
        q.parametro(QStringLiteral("ramo"), ramo);
        q.parametro(QStringLiteral("coletivo"), coletivo);
        q.executar();
    }

    // A user; the stored password is the hash of `senha` unless `emClaro` (one hash per password and
    // test run: ArquivosDaExecucao.h).
    void inserirUsuario(int id, const QString& login, const QString& senha, int sit = 4, bool inativado = false,
                        bool emClaro = false)
    {
        plat::Consulta q(&banco->conexao());
        q.definirSQL(QStringLiteral("insert into usuarios (usu_001, usu_002, usu_003, usu_004, sit_001, dat_001_3) "
                                    "values (:id, :nome, :login, :senha, :sit, :inativado)"));
        q.parametro(QStringLiteral("id"), id);
        q.parametro(QStringLiteral("nome"), QStringLiteral("Usuário ") + login);
        q.parametro(QStringLiteral("login"), login);
        q.parametro(QStringLiteral("senha"), emClaro ? senha : testsupport::HashSenhaTeste(senha));
        q.parametro(QStringLiteral("sit"), sit);
        q.parametro(QStringLiteral("inativado"), inativado ? QVariant(QDateTime::currentDateTime()) : QVariant());
        q.executar();
    }

    std::unique_ptr<testsupport::BancoTeste> banco;

private:
    std::unique_ptr<QTemporaryDir> m_pasta;
    SolicitacaoJustificativa m_justificativa = nullptr;
};

// The selling screens' start: the fixture's rows first, then user 1 at cash register 1 with the main
// window up on the test database as the main connection; the window lives until the test's end.
class TesteAppMenu : public TesteApp {
protected:
    void TearDown() override
    {
        menu.reset();
        TesteApp::TearDown();
    }

    void abrirMenuComoCaixa()
    {
        entrarComoCaixa();
        menu = iniciarMenu();
        plat::Conexao::definirPrincipal(&banco->conexao());
    }

    std::unique_ptr<TfrmMenu> menu;
};
