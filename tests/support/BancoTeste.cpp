/*
 * Gives a test a database of its own on the server named by the environment. The constructor reads
 * the settings, opens an administrator's session, copies the template through it and then connects
 * to the copy in the chosen role; the destructor goes the other way, closing the test's connection
 * before the drop. The SQL helpers run on the test's connection, except the one for schema
 * changes, which opens a session as the owner. One process-wide counter keeps the names of
 * databases and connections apart.
 */
#include "BancoTeste.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <gtest/gtest.h>

namespace testsupport {

namespace {
QAtomicInt g_contador;

std::unique_ptr<plat::Conexao> conectarAdministrador(const ServidorTeste& s)
{
    auto admin = std::make_unique<plat::Conexao>(QStringLiteral("admin_%1").arg(g_contador.fetchAndAddRelaxed(1)));
    admin->servidor = s.host;
    admin->porta = s.porta;
    admin->usuario = s.usuario;
    // The copy cannot be reached before it exists, and PostgreSQL refuses to drop the database a
    // session is connected to, so this session stays in postgres.
    admin->banco = QStringLiteral("postgres");
    QString erro;
    if (!admin->conectar(&erro))
        throw plat::Erro(QStringLiteral("test server: %1").arg(erro));
    return admin;
}

void administrar(plat::Conexao& admin, const QString& sql)
{
    plat::Consulta q(&admin);
    q.definirSQL(sql);
    q.executar();
}
}  // namespace

ServidorTeste ServidorTeste::doAmbiente()
{
    ServidorTeste s;
    s.host = qEnvironmentVariable("KESTRUNOVA_TEST_PGHOST");
    s.porta = qEnvironmentVariableIntValue("KESTRUNOVA_TEST_PGPORT");
    s.usuario = qEnvironmentVariable("KESTRUNOVA_TEST_PGUSER", QStringLiteral("postgres"));
    s.dono = qEnvironmentVariable("KESTRUNOVA_TEST_PGUSER_DONO", s.usuario);
    s.login = qEnvironmentVariable("KESTRUNOVA_TEST_PGUSER_LOGIN", s.usuario);
    s.modelo = qEnvironmentVariable("KESTRUNOVA_TEST_TEMPLATE", QStringLiteral("kestrunova_modelo"));
    // A port that is unset or not a number reads as 0, so it stops here too.
    if (s.host.isEmpty() || s.porta == 0)
        throw plat::Erro(QStringLiteral("no test database server: run the tests through ./test.sh"));
    return s;
}

BancoTeste::BancoTeste(PapelBanco papel) : m_servidor(ServidorTeste::doAmbiente())
{
    m_usuario = usuarioDe(papel);
    // The process id keeps test programs running side by side apart, the counter the databases
    // within one: in process 4711 the first gets kt_4711_0, and its administrator's connection
    // then takes admin_1.
    m_nome = QStringLiteral("kt_%1_%2").arg(QCoreApplication::applicationPid()).arg(g_contador.fetchAndAddRelaxed(1));
    // One administrator's session makes the database and drops it again: a session costs the server
    // a process of its own.
    m_admin = conectarAdministrador(m_servidor);
    // The template is copied while nobody is connected to it; a concurrent copy can find it busy.
    // File by file: a copy through the WAL (the default) costs the server a third more.
    for (int tentativa = 0;; ++tentativa) {
        try {
            administrar(*m_admin, QStringLiteral("create database %1 owner \"%2\" template %3 strategy file_copy")
                                      .arg(m_nome, m_servidor.dono, m_servidor.modelo));
            break;
        } catch (const plat::ErroBanco& e) {
            // 55006 is PostgreSQL's object_in_use; any other error goes out at once, and this one
            // does on the 21st attempt (tentativa 20).
            if (tentativa >= 20 || e.codigo() != QLatin1String("55006"))
                throw;
        }
    }
    m_conexao = novaConexao(QStringLiteral("teste_%1").arg(m_nome));
    plat::Conexao::definirPrincipal(m_conexao.get());
}

BancoTeste::~BancoTeste()
{
    // A test may have made another connection the main one; only this object's own is withdrawn,
    // before the reset would leave that pointer dangling.
    if (plat::Conexao::principal() == m_conexao.get())
        plat::Conexao::definirPrincipal(nullptr);
    m_conexao.reset();
    const QString drop = QStringLiteral("drop database if exists %1 with (force)").arg(m_nome);
    try {
        try {
            administrar(*m_admin, drop);
        } catch (const std::exception&) {
            // The administrator's session went away during the test (a test that ends sessions): a new one.
            m_admin = conectarAdministrador(m_servidor);
            administrar(*m_admin, drop);
        }
    } catch (const std::exception& e) {
        // An exception must not leave a destructor, so a failed reconnection or second drop is
        // reported as a test failure.
        ADD_FAILURE() << "could not drop the test database: " << e.what();
    }
    m_admin.reset();
}

QString BancoTeste::usuarioDe(PapelBanco papel) const
{
    switch (papel) {
    case PapelBanco::Dono:
        return m_servidor.dono;
    case PapelBanco::Login:
        return m_servidor.login;
    case PapelBanco::Administrador:
        break;
    }
    return m_servidor.usuario;
}

std::unique_ptr<plat::Conexao> BancoTeste::novaConexao(const QString& nomeConexao) const
{
    return conectar(nomeConexao, m_usuario);
}

std::unique_ptr<plat::Conexao> BancoTeste::novaConexao(const QString& nomeConexao, PapelBanco papel) const
{
    return conectar(nomeConexao, usuarioDe(papel));
}

std::unique_ptr<plat::Conexao> BancoTeste::conectar(const QString& nomeConexao, const QString& usuario) const
{
    auto c = std::make_unique<plat::Conexao>(nomeConexao);
    c->servidor = m_servidor.host;
    c->porta = m_servidor.porta;
    c->usuario = usuario;
    c->banco = m_nome;
    QString erro;
    if (!c->conectar(&erro))
        throw plat::Erro(QStringLiteral("test database %1: %2").arg(m_nome, erro));
    return c;
}

void BancoTeste::executarComoDono(const QString& sql)
{
    auto c = novaConexao(QStringLiteral("dono_%1").arg(g_contador.fetchAndAddRelaxed(1)), PapelBanco::Dono);
    plat::Consulta q(c.get());
    q.definirSQL(sql);
    q.executar();
}

void BancoTeste::executar(const QString& sql)
{
    plat::Consulta q(m_conexao.get());
    q.definirSQL(sql);
    q.executar();
}

QString BancoTeste::valor(const QString& sql)
{
    plat::Consulta q(m_conexao.get());
    q.definirSQL(sql);
    q.abrir();
    // No row gives a null QString, which also compares equal to an empty text.
    return q.vazia() ? QString() : plat::VariantTexto(q.valor(0));
}

}  // namespace testsupport
