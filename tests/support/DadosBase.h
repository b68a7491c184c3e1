#pragma once
// The program's base data in a test's database: the published lists of the base tables (banks, NCM,
// fiscal codes, countries, the 27 states and the 5,571 cities), written by the schema updater's own
// checks as the first set-up writes them into a new shop's database. The test template carries none
// of them, so that the rows a test writes into those tables keep the keys it gives them; a test that
// needs the real lists (a shop set up through the forms alone) loads them.
#include <BancoTeste.h>

namespace testsupport {

// Writes the rows of the lists the test's database lacks (none of those it holds is changed); a run
// that fails throws plat::Erro with the updater's message.
void CarregarDadosBase(BancoTeste& banco);

}  // namespace testsupport
