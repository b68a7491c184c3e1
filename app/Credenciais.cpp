#include "Credenciais.h"

#include <Segredos.h>
#include <Sql.h>

using plat::Consulta;

QString NormalizarLogin(const QString& login)
{
    return login.trimmed().toUpper();
}

QString SenhaGuardada(const QString& senha)
{
    return plat::GerarHashSenha(senha.toUpper());
}

std::optional<UsuarioConferido> ConferirCredenciais(const QString& login, const QString& senha, int somenteUsuario)
{
    Consulta q;
    q.definirSQL(QStringLiteral("select usu_001, usu_002, usu_004 from usuarios "
                                "where upper(usu_003) = upper(:login) and sit_001 = 4 and dat_001_3 is null")
                 + (somenteUsuario != 0 ? QStringLiteral(" and usu_001 = :id_usuario") : QString())
                 + QStringLiteral(" order by usu_001"));
    // Compared by the database's own upper-casing, the one its unique index of logins uses.
    q.parametro(QStringLiteral("login"), login.trimmed());
    if (somenteUsuario != 0)
        q.parametro(QStringLiteral("id_usuario"), somenteUsuario);
    q.abrir();
    // The passwords the login accepts are upper-case. Logins are unique ignoring case; older data that
    // still holds two spellings of one login is served by the first whose password matches.
    const QString digitada = senha.toUpper();
    for (; !q.fim(); q.proximo()) {
        const QString armazenada = q.texto(QStringLiteral("usu_004"));
        if (!plat::VerificarSenha(digitada, armazenada))
            continue;
        UsuarioConferido u{q.inteiro(QStringLiteral("usu_001")), q.texto(QStringLiteral("usu_002"))};
        if (!plat::EhHashSenha(armazenada)) {
            // An older password still in clear, replaced by its hash now that it has been proved; a
            // password another terminal changed in the meantime is left alone.
            Consulta h;
            h.definirSQL(QStringLiteral("update usuarios set usu_004 = :hash where usu_001 = :id and usu_004 = :antiga"));
            h.parametro(QStringLiteral("hash"), SenhaGuardada(digitada));
            h.parametro(QStringLiteral("id"), u.id);
            h.parametro(QStringLiteral("antiga"), armazenada);
            h.executar();
        }
        return u;
    }
    return std::nullopt;
}

std::optional<UsuarioConferido> UsuarioSemSenha(const QString& login)
{
    Consulta q;
    q.definirSQL(QStringLiteral("select usu_001, usu_002 from usuarios "
                                "where upper(usu_003) = upper(:login) and sit_001 = 4 and dat_001_3 is null "
                                "  and coalesce(usu_004, '') = '' order by usu_001 limit 1"));
    q.parametro(QStringLiteral("login"), login.trimmed());
    q.abrir();
    if (q.vazia())
        return std::nullopt;
    return UsuarioConferido{q.inteiro(QStringLiteral("usu_001")), q.texto(QStringLiteral("usu_002"))};
}

bool GravarPrimeiraSenha(int id_usuario, const QString& senha)
{
    Consulta q;
    q.definirSQL(QStringLiteral("update usuarios set usu_004 = :hash where usu_001 = :id and coalesce(usu_004, '') = ''"));
    q.parametro(QStringLiteral("hash"), SenhaGuardada(senha));
    q.parametro(QStringLiteral("id"), id_usuario);
    return q.executar() == 1;
}
