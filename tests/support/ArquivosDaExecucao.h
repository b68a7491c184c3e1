#pragma once
// What the tests make once for the whole ./test.sh run and every test program then reuses, kept in
// the folder that the run names in KESTRUNOVA_TEST_ARQUIVOS_EXECUCAO (the certificate scripts keep
// theirs there too, through uma_vez_por_execucao.sh).
#include <QString>

namespace testsupport {

// The run's folder; empty when the test program was started without ./test.sh.
QString PastaDaExecucao();

// A value of plat::GerarHashSenha(senha) (120,000 PBKDF2 rounds, a random salt), made once per run
// for each password and reused by every test program of the run: the fixtures store many users with
// the same few passwords. Without the run's folder, once per test program.
QString HashSenhaTeste(const QString& senha);

}  // namespace testsupport
