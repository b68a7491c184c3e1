#pragma once
// The outgoing notes' rows of core/FixtureNotasNucleo.h on the shell's start, for the invoices' screens.
#include "FixtureApp.h"
#include "core/FixtureNotasNucleo.h"

using TesteNotas = TesteNotasSobre<TesteApp>;
