#pragma once
// The start of a test of the rules without widgets: a fresh database, an empty program folder, its own
// machine key, the project's globals cleared, and the rows every test writes the same way. The
// shell's fixture (tests/app/FixtureApp.h) builds on it with the main window and its dialogs; the
// core test programs link no screen and use this one alone.
#include "Projeto.h"

#include <ArquivosDaExecucao.h>
#include <BancoTeste.h>
#include <Modal.h>
#include <PastaPrograma.h>
#include <RespondedorTeste.h>
#include <Sql.h>

#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class TesteNucleo : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZerarProjeto();
        m_pasta = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(m_pasta->isValid());
        plat::DefinirPastaPrograma(m_pasta->path());
        qputenv("KESTRUNOVA_KEY_FILE", m_pasta->filePath(QStringLiteral("chave/machine.key")).toUtf8());
        banco = std::make_unique<testsupport::BancoTeste>(papelBanco());
    }

    // Who the test's connections log in as; the fixtures of the program's own runs choose its
    // login role, the schema updater's the owner.
    virtual testsupport::PapelBanco papelBanco() const { return testsupport::PapelBanco::Administrador; }

    void TearDown() override
    {
        plat::LimparManipuladoresModais();
        banco.reset();
        plat::DefinirPastaPrograma(QString());
        qunsetenv("KESTRUNOVA_KEY_FILE");
    }

    QString pasta() const { return m_pasta->path(); }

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
};
