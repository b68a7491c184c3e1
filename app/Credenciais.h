#pragma once
// The check of a login and password, shared by the login dialog and the authorisation dialog, so that
// both accept exactly the same users with exactly the same passwords.
#include <QString>
#include <optional>

// The user a login and password identify.
struct UsuarioConferido {
    int id = 0;     // usu_001
    QString nome;   // usu_002
};

// The form in which logins are compared and kept: trimmed and upper-cased.
QString NormalizarLogin(const QString& login);

// The stored form (usu_004) of a password the login accepts: the hash of its upper-cased text.
QString SenhaGuardada(const QString& senha);

// The active user (sit_001 4, dat_001_3 empty) whose login equals `login` ignoring case and blanks
// around it, when the password, upper-cased, matches the stored one. A stored password still in clear
// is replaced by its hash once it has been proved. `somenteUsuario` other than 0 limits the look-up to
// that user. Nothing when no such user or a wrong password; a database error propagates.
std::optional<UsuarioConferido> ConferirCredenciais(const QString& login, const QString& senha, int somenteUsuario = 0);

// The active user of that login who has no password yet (usu_004 empty); nothing otherwise.
std::optional<UsuarioConferido> UsuarioSemSenha(const QString& login);
// Stores the first password of a user who still has none; false when he has one by now (another
// terminal was quicker), which is then left as it is.
bool GravarPrimeiraSenha(int id_usuario, const QString& senha);
