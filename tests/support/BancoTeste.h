#pragma once
// A fresh database for one test: a copy of the template that the test command builds from the
// schema files, dropped again at the end.
#include <Sql.h>

#include <QString>
#include <memory>

namespace testsupport {

struct ServidorTeste {
    QString host;
    int porta = 0;
    QString usuario;
    QString modelo;  // the template database
    static ServidorTeste doAmbiente();  // from KESTRUNOVA_TEST_PG*; fails the test when unset
};

class BancoTeste {
public:
    BancoTeste();
    ~BancoTeste();
    BancoTeste(const BancoTeste&) = delete;
    BancoTeste& operator=(const BancoTeste&) = delete;

    const QString& nome() const { return m_nome; }
    const ServidorTeste& servidor() const { return m_servidor; }
    // The test's connection, also made the program's main connection.
    plat::Conexao& conexao() { return *m_conexao; }
    // Another connection to the same database (a second terminal).
    std::unique_ptr<plat::Conexao> novaConexao(const QString& nomeConexao) const;

    // Runs SQL text on the test's connection (no parameters); throws on error.
    void executar(const QString& sql);
    // The first column of the first row, as text (empty when there is no row).
    QString valor(const QString& sql);

private:
    ServidorTeste m_servidor;
    QString m_nome;
    std::unique_ptr<plat::Conexao> m_conexao;
};

}  // namespace testsupport
