#pragma once
// The machine's time zone, read once for the whole run.

namespace plat {

// Without TZ the C library looks at /etc/localtime again (a stat of the file, to see whether it
// changed) for every local date-time made or asked its offset: some hundred for one answer of the
// authority's distribution of documents. TZ=":/etc/localtime" names the same file, read once, so
// every local date-time comes out as before; a change of the machine's zone is then seen at the
// next start. A TZ already set (even empty) is kept. The environment is written: called first thing
// in main, before any thread.
void FixarFusoHorarioDoProcesso();

}  // namespace plat
