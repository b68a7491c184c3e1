#pragma once
// A fresh database for one test: a copy of the template that the test command builds from the
// schema files, dropped again at the end.
#include <Sql.h>

#include <QString>
#include <memory>

namespace testsupport {

// Who a test's connections log in as: the cluster's administrator (a superuser), the owner of the
// schema (what the schema updater runs as), or the program's login role, which may change rows but
// not the schema.
enum class PapelBanco { Administrador, Dono, Login };

struct ServidorTeste {
    QString host;
    int porta = 0;
    QString usuario;
    QString dono;    // the role that owns the template's objects
    QString login;   // the program's login role
    QString modelo;  // the template database
    static ServidorTeste doAmbiente();  // from KESTRUNOVA_TEST_PG*; fails the test when unset
};

class BancoTeste {
public:
    explicit BancoTeste(PapelBanco papel = PapelBanco::Administrador);
    ~BancoTeste();
    BancoTeste(const BancoTeste&) = delete;
    BancoTeste& operator=(const BancoTeste&) = delete;

    const QString& nome() const { return m_nome; }
    const ServidorTeste& servidor() const { return m_servidor; }
    // The test's connection, also made the program's main connection.
    plat::Conexao& conexao() { return *m_conexao; }
    // Another connection to the same database (a second terminal), as the test's role or another.
    std::unique_ptr<plat::Conexao> novaConexao(const QString& nomeConexao) const;
    std::unique_ptr<plat::Conexao> novaConexao(const QString& nomeConexao, PapelBanco papel) const;
    // The role the test's connections log in as.
    const QString& usuario() const { return m_usuario; }

    // The fixture's changes to the schema itself (triggers that make a step fail), made as the owner
    // whatever role the test runs as.
    void executarComoDono(const QString& sql);

    // Runs SQL text on the test's connection (no parameters); throws on error.
    void executar(const QString& sql);
    // The first column of the first row, as text (empty when there is no row).
    QString valor(const QString& sql);

private:
    QString usuarioDe(PapelBanco papel) const;
    std::unique_ptr<plat::Conexao> conectar(const QString& nomeConexao, const QString& usuario) const;

    ServidorTeste m_servidor;
    std::unique_ptr<plat::Conexao> m_admin;  // the session that made the database and drops it
    QString m_nome;
    QString m_usuario;
    std::unique_ptr<plat::Conexao> m_conexao;
};

}  // namespace testsupport
