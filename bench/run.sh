#!/usr/bin/env bash
# Measures, on a throwaway PostgreSQL cluster where a database is needed:
# - a settings read against one parse of the settings file (fails above a twentieth of the parse);
# - the settings form shown and confirmed on a file of 300 keys against the same keys read and written
#   by per-key store calls (fails when the form costs more than half of them);
# - the kitchen dispatch's question for its pending orders, in both of its forms, on a sale history
#   of 1 000 and of 1 000 000 sale lines with 50 of them pending;
# - the table map's query on a shop's history of 1 000 and of 1 000 000 sales with the same 37 cells
#   (these two fail when a large history costs more than twice the small one); a history holds
#   every table its sales' closings and cancellations wrote and numbered: the sales with their lines
#   (3 a sale), closings and payment lines, the registers with their cash items, advance payments,
#   receivables and stock movements of products and ingredients (preencher_historia.sql);
# - the mobile-bill run's two questions (the bills asked for, and their claims) on the table map's two
#   histories, with the same 2 bills asked for (they fail likewise);
# - the preparation monitor's query on the kitchen dispatch's two histories (the same 50 cards; it
#   fails likewise);
# - the closing screen of a 30-line table sale on those two histories: the time and the statements
#   from its construction to the screen shown, and those of one cash payment line (it fails likewise);
# - the cash closing's check for unfinished sales on the table map's two histories (the same sales
#   left open; it fails likewise);
# - one non-fiscal closing by "Confirma" of that sale and of table sales of 10 and of 100 lines on the
#   table map's histories of 1 000 and of 1 000 000 sales (it fails likewise, and when 100 lines take
#   more than 2 round trips above 10 lines, or more than 25), the cancellation of those sales once
#   closed (it fails likewise, and when 100 lines take more than 2 round trips above 10 lines), and
#   the closing of the 30-line sale on the NFC-e route with its note refused, undone (fails likewise);
# - a parameterised single-row select through the query layer against a bare "select 1" on the same
#   connection: it fails when the select costs more than 1.3 times the bare round trip;
# - the round trips of the item entry's writes (one item entered, one order sent, directly and from a
#   waiter's working list) on the dispatch's two histories: it fails above 15.
# - an NFC-e of 10 items written against one of 1 item (fails when ten items cost more than ten times one);
# - an NF-e of 99 and of 990 items written as INI text and read back (fails when 990 items cost more
#   than twelve times 99 either way);
# - one MF-e Integrador exchange on an injected clock with 0, 100 and 1 000 old answers of other
#   sessions in its output folder, answered at once and after 3 seconds (fails when 1 000 old answers
#   of 40 kB cost more than twice 1 000 of 1.2 kB over the 22 looks: they are never read);
# - the CF-e receipt on the report layer of a 10- and a 100-item sale written as PDF, and the NFC-e
#   receipt beside it, each after the first of the process (fails when a hundred items cost more than
#   ten times ten, or when either receipt takes more than 10 ms of CPU for 10 items or more than 20 ms
#   for 100);
# - an authorised CF-e of 10, 100 and 500 items written as the device request and read back into the
#   model (fails when 500 items cost more than 7.5 times 100 to read: linear reading gives about five);
#   the 500 items' reading against libxml2's own parse of the same text, interleaved (fails above 3 times);
# - the answer taken from the authority's SOAP reply (a reply at the 8 MiB cap, one of 64 000 start tags
#   of the answer element left open, and those tags inside CDATA) against libxml2's parse of the same
#   bytes, interleaved (fails when one costs more than 3 times the parse);
# - an NF-e of 1, 10, 50 and 200 items read back into the model (fails when 200 items cost more than
#   six times 50: linear reading gives about four, reading that copies the rest per item sixteen);
#   the 200 items' reading against libxml2's own parse of the same text, interleaved (fails above 3 times);
# - a supplier's file of many small NF-e at the import's cap of 10 MiB split and read, against one of a
#   tenth of the size (fails when the cap costs more than twelve times the tenth: one pass gives about
#   ten); the import's reading of the first document only of the file at the cap is reported;
# - a sale of 10 and of 500 items sent to the fake SAT device through the real library binding and its
#   authorised CF-e read back, the 6000 round trip (fails when 500 items cost more than 75 times 10:
#   linear work over the items with a fixed part per call gives less than 50);
# - one item entered at the counter by code and by barcode (lookup, insert, total) on a sale of 50
#   lines, with 1 000 and 100 000 products (fails when the large catalogue costs more than twice the
#   small one).
# - the customer register's document look-up and the customer list's name search with 1 000 and
#   100 000 customers and the same rows found (fails when the large register costs more than twice the
#   small one, for either; the name search goes through its trigram index);
# - the delivery desk's refresh (its list of orders in process and its three counters) with 1 000 and
#   1 000 000 concluded delivery sales and the same 21 open orders (fails when the large history costs
#   more than twice the small one).
# - the tab desk's look-up of a tab with 1 000 and 1 000 000 closed tab sales (two lines each) and
#   the same open tab of 6 lines (fails when the large history costs more than twice the small one).
# - the touch counter's 28 product and 10 category panels painted with their pictures, decoded from
#   disk at every paint and taken from the picture cache (fails when the cache costs more than half
#   of the disk);
# - writing (with the NF-e writer), signing and validating a 10-item NFC-e against one bare RSA-2048
#   signature with the same key, with the compiled schema kept and compiled anew (needs the official
#   schemas in ../shared/testdata): it fails when the kept-schema figure costs more than 1.5 times it;
#   beside it, interleaved, the floor of the same text signed and validated in plain libxml2 and
#   OpenSSL calls, whole and stage by stage (reported).
# - GerarNFCe.Autorizar of a 10-item sale against the fake authority, sale after sale, stage by stage,
#   beside a bare RSA-2048 signature timed three times before each sale (and 200 times in a row after
#   them, reported), once with the temporary folder on the disk (reported: each note
#   is flushed to the disk twice) and once in memory (/dev/shm), the disk's flushes left out as the
#   cluster's are: it fails when the median costs more than 10 times the signature.
# - the cash-register status screen's list of a month (60 registers, 30 000 cash items) and the
#   figures of its newest register, after the table map's histories of 1 000 and of 1 000 000 sales
#   in older registers (fails when the large history costs more than twice the small one).
# - the receivables screen's customer list of a period (40 customers, 400 receivables), with 1 000 and
#   with 1 000 000 receivables of other periods and customers (fails likewise).
# - the payables list's filter ("Não Pagas" of one supplier due in a month: 100 instalments) with
#   10 000 and 1 000 000 instalments of other periods and suppliers (fails likewise).
# - the IBPT import of the published table (../shared/data/ibpt) into an empty `ibpt` and again over
#   the full table, every row an update (fails when the updates cost more than twice the inserts;
#   skipped when the table is absent).
# - GerarCFe.Autorizar of a 10-item sale on the fake SAT device, sale after sale, its receipt written as
#   PDF: the median and 95th percentile of loading, building, the exchange (the device's own time apart),
#   the write-back and printing, beside a bare RSA-2048 signature taken as the NFC-e's, on the disk
#   and in memory as the NFC-e's: it fails when the median without the device's time costs more than
#   10 times the signature.
# - TNotaFiscal.Transmitir(opAutorizar) of a 10- and a 100-item sale on the fake SAT device through the
#   real library binding (start, status, sale, files, route log), beside the same sale on a component
#   kept started (fails when a hundred items cost more than six times ten); then 1 000 in a row, with
#   the resident memory, the open descriptors and the library's mappings (fails when memory grows by
#   more than 8 MB after the first 100, or a descriptor or a mapping is left).
# - the card-payment file exchange against the fake payment manager at pauses of 250 and 10 ms: the
#   time from the manager's response to the client's return, and a 10-ms timer's lateness during a
#   10-second wait (reported as ratios; fails only without figures);
# - the V&SPague client's receive and parse of a 200 KiB and a 20 KiB answer, and the CliSiTef
#   dialogue of 2000 and of 200 steps (each fails when the large costs more than 1.5 times the small
#   per byte or per step);
# - the formatting-tag engine on texts of 1 000 and 100 000 tags, each piece holding a block left open
#   (fails when 100 times the tags cost more than 150 times).
# - the fiscal-printer driver base's exchange with an emulated printer over a pseudo-terminal: the
#   CPU time of a command whose reply comes after 5 seconds over those 5 seconds (fails above 2%), and
#   the round trips a second of a 10-byte command against a bare write and read of the same bytes
#   (fails below a quarter); a 50-item fiscal receipt through the component against the same
#   commands straight to the driver (fails when the median pair's ratio is above 1.20).
# - the EAD of a 50 MB PAF file made at run time: its signing and its verification against
#   `openssl dgst -md5 -sign` of the same file (fail above 4 and 2 times), the peak memory meanwhile
#   (fails when it grows by more than 8 MiB: the file goes through in blocks).
# - the first family's drivers' receipts of 1, 10 and 50 items on their emulated printers (the
#   Bematech at 9,600 baud, the Epson at 38,400), their times as ratios to the 1-item one and their
#   exchanges (fails when a receipt does not go through, or when the Epson's COO read three times
#   after the closing takes more than one exchange); the ESC/ECF driver's 50-item receipt, the time
#   of saving its answer memory after every document command beside the exchanges, as ratios to
#   the receipt's document commands (fails when the receipt does not go through).
# - the product register's writes with 1 000 and 100 000 products: a new product saved (checks, key
#   draw, insert) and an ingredient's cost change reaching the 50 products made of it (fails when the
#   large catalogue costs more than twice the small one).
# - the authority's batch receipt of 10 and 50 protocols and distribution answer of 10 and 50
#   documents read, interleaved with libxml2's parse of the same text (fails when 50 cost more than
#   6 times 10, when the tree costs more than the text rules, or when 50 cost more than 3 times the
#   parses);
# - a line added to an outgoing note of 10 and of 500 lines, interleaved (fails when 500 lines cost
#   more than 1.5 times 10);
# - the supplier XML import of a note of 50 and of 500 new products, registers, invoice and posting,
#   interleaved (fails when 500 lines cost more than 5 times 50, or take more than 2 round trips
#   above 50 lines).
# Prints every figure. Every benchmark runs whatever the others gave: each missed ceiling or goal is
# recorded, the list of them closes the run, and the run then fails. Arguments go to the benchmark
# programs (e.g. --benchmark_repetitions=9). KESTRUNOVA_BENCH_CLUSTER=/dev/shm puts the throwaway
# cluster (about 4 GB at its largest) on a memory file system, for a machine short of disk.
#
# bench/run.sh carga [terminals] [seconds] [restarts] [faults] [fiscal] runs the load run instead (see below).
# bench/run.sh relatorios runs only the sales reports' products sold and financial summary of one month
# among 10 000 and 1 000 000 sales of other months (fails when the large history costs more than twice
# the small one).
#
# They run on the optimised build that ./run.sh makes too: ./build-release, or KESTRUNOVA_RELEASE_DIR
# (never the tests' build, which has no optimisation).
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$(pwd)

./scripts/deps.sh
. "$root/scripts/pg.sh"
pg_find_bin

export QT_QPA_PLATFORM=offscreen
build=${KESTRUNOVA_RELEASE_DIR:-$root/build-release}
# A clone of the same commit reuses the compiles of another one on this machine.
export CCACHE_BASEDIR=$root
configure() {
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRUNOVA_WARNINGS=OFF -DKESTRUNOVA_BENCH=ON >/dev/null
}

# bench/run.sh carga [terminals] [seconds] [restarts] [faults 1|0] [fiscal]: the long load run alone,
# on a cluster of its own (10 terminals for 5 minutes by default, faults on, two restarts of the
# server; "fiscal" puts half of the closings on the NFC-e and SAT routes, which needs the official
# schemas): the figures of the load run in docs/operacao.md. It fails on any violation of the invariants.
if [ "${1:-}" = carga ]; then
  terminais=${2:-10}
  segundos=${3:-300}
  reinicios=${4:-2}
  falhas=${5:-1}
  rota=${6:-}
  configure
  cmake --build "$build" --target bench_carga carga_terminal
  cluster=$(mktemp -d "${TMPDIR:-/tmp}/kestrunova-carga.XXXXXX")
  fim_carga() {
    if pg_is_running "$cluster"; then
      pg_stop "$cluster" || echo "bench/run.sh: could not stop the cluster in $cluster" >&2
    fi
    rm -rf "$cluster"
  }
  trap fim_carga EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  port=$(pg_free_port 57432)
  pg_init_cluster "$cluster" "$port" trust --no-sync
  # As the other benchmarks' cluster: nothing here must survive a crash of the machine.
  pg_add_settings "$cluster" \
    "fsync = off" \
    "full_page_writes = off" \
    "synchronous_commit = off" \
    "max_connections = 200"
  port=$(pg_start_any_port "$cluster")
  export PGHOST=127.0.0.1 PGPORT=$port PGUSER=postgres
  unset PGPASSWORD PGDATABASE PGSERVICE
  pg_psql -d postgres -c "create database kestrunova_carga encoding 'UTF8' template template0"
  pg_apply_schema kestrunova_carga
  unset PGHOST PGPORT PGUSER
  KESTRUNOVA_BENCH_PGHOST=127.0.0.1 KESTRUNOVA_BENCH_PGPORT=$port KESTRUNOVA_BENCH_PGUSER=postgres \
    KESTRUNOVA_BENCH_BANCO=kestrunova_carga KESTRUNOVA_BENCH_PGDATA=$cluster KESTRUNOVA_BENCH_RAIZ=$root \
    KESTRUNOVA_BENCH_SCHEMAS=$root/../shared/testdata/nfe/schemas/PL_009_V4 \
    "$build/bench/bench_carga" "$terminais" "$segundos" - "$reinicios" "$falhas" "$rota"
  exit $?
fi
if [ "${1:-}" = relatorios ]; then
  configure
  cmake --build "$build" --target bench_relatorios_vendas
  cluster=$(mktemp -d "${TMPDIR:-/tmp}/kestrunova-relatorios.XXXXXX")
  saida=$(mktemp -d "${TMPDIR:-/tmp}/kestrunova-relatorios-saida.XXXXXX")
  fim_relatorios() {
    if pg_is_running "$cluster"; then
      pg_stop "$cluster" || echo "bench/run.sh: could not stop the cluster in $cluster" >&2
    fi
    rm -rf "$cluster" "$saida"
  }
  trap fim_relatorios EXIT
  port=$(pg_free_port 57432)
  pg_init_cluster "$cluster" "$port" trust --no-sync
  pg_add_settings "$cluster" "fsync = off" "full_page_writes = off" "synchronous_commit = off"
  port=$(pg_start_any_port "$cluster")
  export PGHOST=127.0.0.1 PGPORT=$port PGUSER=postgres
  unset PGPASSWORD PGDATABASE PGSERVICE
  bancos=()
  for n in 10000 1000000; do
    banco="kestrunova_bench_relatorios_$n"
    bancos+=("$banco")
    echo "== $banco: schema, $n sales of other months and the month's 300 sales"
    pg_psql -d postgres -c "create database $banco encoding 'UTF8' template template0"
    pg_apply_schema "$banco"
    pg_psql -d "$banco" -v vendas="$n" -f "$root/bench/preencher_relatorios.sql"
  done
  unset PGHOST PGPORT PGUSER
  lista=$(IFS=,; echo "${bancos[*]}")
  KESTRUNOVA_BENCH_PGHOST=127.0.0.1 KESTRUNOVA_BENCH_PGPORT=$port KESTRUNOVA_BENCH_PGUSER=postgres \
    KESTRUNOVA_BENCH_BANCOS=$lista \
    "$build/bench/bench_relatorios_vendas" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_out="$saida/relatorios.json" --benchmark_out_format=json "${@:2}"
  python3 "$root/bench/historias.py" "$saida/relatorios.json" 2 linhas "" "sales" "${bancos[@]}"
  exit $?
fi
configure
cmake --build "$build" --target bench_pedidos_cozinha bench_config bench_configuracao_form bench_mapa_mesas bench_consulta bench_monitor_preparo \
  bench_prefechamento_mobile bench_caixa_fechamento bench_fechamento bench_lancamento bench_venda_balcao bench_assinatura_nfce bench_nfew bench_nfeini \
  bench_caixa_status bench_paineis_touch bench_nfer bench_respostas bench_cfe bench_sat bench_contas_receber bench_contas_pagar bench_lista_produtos bench_vendas_fiscais bench_venda_touch bench_importacao_ibpt bench_delivery bench_cadastros \
  bench_comandas bench_emissao_nfce bench_extrato_cfe bench_integrador bench_emissao_cfe bench_transmitir bench_tag_processor \
  bench_cadastro_produto bench_tef bench_tef_vespague bench_clisitef bench_nota_saida bench_importacao_nfe_entrada bench_lista_notas_saida \
  bench_resposta_soap bench_ecf bench_emissao_ecf bench_ecf_drivers_1 bench_ecf_drivers_2

tamanhos=(1000 1000000)
limite=2
limite_consulta=1.3
# The NFC-e's goals fail the run: the signed note, and one issue of the NFC-e and of the CF-e.
meta_assinatura=1.5
limite_assinatura=$meta_assinatura
limite_emissao=10
# In memory, as the cluster runs without fsync: the documents' flushes to the disk are the disk's time.
memoria=/dev/shm
[ -d "$memoria" ] && [ -w "$memoria" ] || memoria=${TMPDIR:-/tmp}
limite_ibpt=2

cluster=""
saida=""
cleanup() {
  if [ -n "$cluster" ]; then
    if pg_is_running "$cluster"; then
      pg_stop "$cluster" || echo "bench/run.sh: could not stop the cluster in $cluster" >&2
    fi
    rm -rf "$cluster"
    cluster=""
  fi
  [ -n "$saida" ] && rm -rf "$saida"
  saida=""
}
# A step that is no benchmark (a fill, a plan) stops the run when it fails: what was missed before
# it is listed all the same.
parar() {
  local status=$?
  if [ "$status" -ne 0 ] && [ -z "${terminou:-}" ]; then
    if [ "$status" -eq 130 ] || [ "$status" -eq 143 ]; then
      echo "bench/run.sh: interrupted; missed before it:"
    else
      echo "bench/run.sh: a step other than a benchmark failed (status $status): the run stops here; missed before it:"
    fi
    for n in ${nao_cumpridos[@]+"${nao_cumpridos[@]}"}; do
      echo "  - $n"
    done
  fi
  cleanup
}
trap parar EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# KESTRUNOVA_BENCH_CLUSTER: the folder the throwaway cluster goes in (TMPDIR, else /tmp, by default);
# at its largest it holds about 4 GB. A memory file system (/dev/shm) serves a machine short of disk;
# the benchmarks' own files stay in TMPDIR.
cluster=$(mktemp -d "${KESTRUNOVA_BENCH_CLUSTER:-${TMPDIR:-/tmp}}/kestrunova-bench.XXXXXX")
saida=$(mktemp -d "${TMPDIR:-/tmp}/kestrunova-bench-saida.XXXXXX")

# Every benchmark runs whatever the others gave. A check that fails (a ceiling or a goal missed, no
# figures) or a benchmark program that ends in error is recorded under its name, with the FAIL lines
# it printed, and the run goes on; the list closes the run, which then fails. A check written as
# "… || falhas=1" fails the run too, unnamed.
falhas=0
nao_cumpridos=()
# largar BANCO...: databases whose benchmarks are done, dropped to give their room back (the large
# histories do not all fit on a shared machine's disk at once).
largar() {
  local banco
  for banco in "$@"; do
    pg_psql -d postgres -c "drop database $banco"
  done
}
# conferir NAME COMMAND...: runs COMMAND (its standard input is the caller's), its output shown.
conferir() {
  local nome=$1 status=0 motivo
  shift
  "$@" 2>&1 | tee "$saida/conferir.txt" || status=${PIPESTATUS[0]}
  if [ "$status" -ne 0 ]; then
    motivo=$(grep -E '^ *FAIL' "$saida/conferir.txt" | sed -E 's/^ *FAIL: *//' | paste -sd ';' - || true)
    nao_cumpridos+=("$nome: ${motivo:-ended with status $status}")
  fi
}

echo "== an NFC-e written"
conferir "bench_nfew" "$build/bench/bench_nfew" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$saida/nfew.json" --benchmark_out_format=json
conferir "the NFC-e writer, 10 items against 1" python3 - "$saida/nfew.json" <<'PY'
import json, sys

with open(sys.argv[1]) as f:
    dados = json.load(f)
medianas = {b["run_name"]: b["real_time"] for b in dados["benchmarks"] if b.get("aggregate_name") == "median"}
um = medianas.get("EscreverNFCe/1")
dez = medianas.get("EscreverNFCe/10")
if not um or not dez:
    print("FAIL: no figures for the NFC-e writer.")
    sys.exit(1)
print()
print(f"NFC-e of 1 item        {um:10.1f} us")
print(f"NFC-e of 10 items      {dez:10.1f} us   {dez / um:.2f}x one item")
if dez / um > 10:
    print(f"FAIL: ten items cost {dez / um:.2f}x one, more than 10x.")
    sys.exit(1)
PY
echo

echo "== an NF-e written as INI text and read back"
conferir "bench_nfeini" "$build/bench/bench_nfeini" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$saida/nfeini.json" --benchmark_out_format=json
conferir "the NF-e INI text, 990 items against 99" python3 - "$saida/nfeini.json" <<'PY'
import json, sys

with open(sys.argv[1]) as f:
    dados = json.load(f)
medianas = {b["run_name"]: b["real_time"] for b in dados["benchmarks"] if b.get("aggregate_name") == "median"}
falhou = False
print()
for nome, texto in (("GerarNFeIni", "written (GerarNFeIni)"), ("LerArqIni", "read (LerArqIni)")):
    pequeno, grande = medianas.get(f"{nome}/99"), medianas.get(f"{nome}/990")
    if not pequeno or not grande:
        print(f"FAIL: no figures for {nome}.")
        sys.exit(1)
    print(f"NF-e {texto:22} 99 items {pequeno:9.2f} ms   990 items {grande:9.2f} ms   {grande / pequeno:5.2f}x (linear: about 10)")
    if grande / pequeno > 12:
        print(f"FAIL: 990 items cost {grande / pequeno:.2f}x 99 in {nome}, more than 12x.")
        falhou = True
sys.exit(1 if falhou else 0)
PY
echo

echo "== an MF-e Integrador exchange with old answers in its output folder"
conferir "bench_integrador" "$build/bench/bench_integrador" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$saida/integrador.json" --benchmark_out_format=json
conferir "the Integrador's look-up, 1 000 old answers of 40 kB against 1.2 kB" python3 "$root/bench/razoes.py" "$saida/integrador.json" 2 exchange 50 3s_1000 3s_1000g \
  "the Integrador's look-up" "with 1 000 old answers of 40 kB" "of 1.2 kB" \
  imediata_0 "answered at once, no old answers" imediata_100 "answered at once, 100 old answers" \
  imediata_1000 "answered at once, 1 000 old answers" 3s_0 "answered in 3 s (22 looks), none" \
  3s_100 "answered in 3 s, 100 old answers" 3s_1000 "answered in 3 s, 1 000 old answers" \
  3s_1000g "answered in 3 s, 1 000 old answers of 40 kB"
echo

echo "== the settings form on a file of 300 keys"
conferir "bench_configuracao_form" "$build/bench/bench_configuracao_form" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$saida/configuracao_form.json" --benchmark_out_format=json
conferir "the settings form against per-key store calls" python3 "$root/bench/razoes.py" "$saida/configuracao_form.json" 0.5 "settings form" 44 porchave formulario \
  "the settings form" "shown and confirmed (one read, one write)" "per-key store calls" \
  porchave "every key read and written by its own call" formulario "the form shown and confirmed"
echo

echo "== the touch counter's panels painted"
conferir "bench_paineis_touch" "$build/bench/bench_paineis_touch" --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true \
  --benchmark_out="$saida/paineis.json" --benchmark_out_format=json
conferir "the touch panels, the cache against the disk" python3 "$root/bench/razoes.py" "$saida/paineis.json" 0.5 panels 36 disco cache \
  "painting the panels" "from the cache" "from the disk" \
  disco "38 panels, pictures from the disk" cache "38 panels, pictures from the cache"

echo "== an NF-e read"
# Interleaved: the reader and libxml2's parse, its floor, see the same load of the machine.
conferir "bench_nfer" "$build/bench/bench_nfer" --benchmark_filter='LerNFe|ParseLibxml2' --benchmark_repetitions=9 \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true --benchmark_out="$saida/nfer.json" --benchmark_out_format=json
conferir "the NF-e reader, 200 items against 50 and libxml2's parse" python3 - "$saida/nfer.json" <<'PY'
import json, sys

with open(sys.argv[1]) as f:
    dados = json.load(f)
medianas = {b["run_name"]: b["real_time"] for b in dados["benchmarks"] if b.get("aggregate_name") == "median"}
tempos = {n: medianas.get(f"LerNFe/{n}") for n in (1, 10, 50, 200)}
if not all(tempos.values()):
    print("FAIL: no figures for the NF-e reader.")
    sys.exit(1)
print()
for n, t in tempos.items():
    print(f"NF-e of {n:3} items      {t:10.1f} us   {t / n:8.1f} us an item")
razao = tempos[200] / tempos[50]
print(f"200 items cost {razao:.2f}x 50 (linear: about 4)")
falhou = False
libxml2 = medianas.get("ParseLibxml2/200")
if not libxml2:
    print("FAIL: no figures for libxml2's parse of the 200 items.")
    falhou = True
else:
    print(f"libxml2's parse of the 200 items {libxml2:8.1f} us; the reader costs {tempos[200] / libxml2:.2f}x it (goal: at most 3x)")
    if tempos[200] > 3 * libxml2:
        print(f"FAIL: reading 200 items costs {tempos[200] / libxml2:.2f}x libxml2's parse of them, more than 3x.")
        falhou = True
if razao > 6:
    print(f"FAIL: 200 items cost {razao:.2f}x 50, more than 6x: the reading is not linear.")
    falhou = True
sys.exit(1 if falhou else 0)
PY
echo

echo "== a file of many small NF-e split and read, at the import's cap of 10 MiB and at a tenth of it"
# Interleaved: the two sizes see the same load of the machine.
conferir "bench_nfer" "$build/bench/bench_nfer" --benchmark_filter='LerArquivo|PrimeiraDoArquivo' --benchmark_repetitions=9 \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
  --benchmark_out="$saida/arquivo_nfe.json" --benchmark_out_format=json
conferir "the file of NF-e, 10 MiB against 1 MiB" python3 "$root/bench/razoes.py" "$saida/arquivo_nfe.json" 12 file 44 1 10 \
  "the file's reading" "10 MiB of documents" "1 MiB" \
  1 "1 MiB of documents, every one read" 10 "10 MiB of documents, every one read" \
  PrimeiraDoArquivo "10 MiB, the first document only"

echo "== the authority's large answers read (batch receipt, distribution)"
# Interleaved with libxml2's parse of the same answers, their floor.
conferir "bench_respostas" "$build/bench/bench_respostas" --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true \
  --benchmark_out="$saida/respostas.json" --benchmark_out_format=json
conferir "the authority's answers, 50 documents against 10 and libxml2's parse" python3 - "$saida/respostas.json" <<'PY'
import json, sys

with open(sys.argv[1]) as f:
    dados = json.load(f)
medianas = {b["run_name"]: b["real_time"] for b in dados["benchmarks"] if b.get("aggregate_name") == "median"}
print()
falhou = False
for nome, texto, parse in (("LerRetConsReci", "batch receipt of", "ParseRetConsReci/50"), ("LerDistDFe", "distribution of", "ParseDistDFe/50")):
    tempos = {n: medianas.get(f"{nome}/{n}") for n in (10, 50)}
    textos = {n: medianas.get(f"{nome}Texto/{n}") for n in (10, 50)}
    libxml2 = medianas.get(parse)
    if not all(tempos.values()) or not all(textos.values()) or not libxml2:
        print(f"FAIL: no figures for {nome}.")
        sys.exit(1)
    for n in (10, 50):
        print(f"{texto} {n:2}: on the tree {tempos[n]:8.1f} us, with the text rules {textos[n]:8.1f} us")
    razao = tempos[50] / tempos[10]
    print(f"{texto} 50: libxml2's parse {libxml2:8.1f} us; the reader costs {tempos[50] / libxml2:.2f}x it (goal: at most 3x); "
          f"50 cost {razao:.2f}x 10 (linear: about 5)")
    if razao > 6:
        print(f"FAIL: the {texto} 50 costs {razao:.2f}x 10, more than 6x: the reading is not linear.")
        falhou = True
    if tempos[50] > 3 * libxml2:
        print(f"FAIL: the {texto} 50 costs {tempos[50] / libxml2:.2f}x libxml2's parse of it, more than 3x.")
        falhou = True
    if tempos[50] > textos[50]:
        print(f"FAIL: the {texto} 50 on the tree costs more than with the text rules.")
        falhou = True
sys.exit(1 if falhou else 0)
PY
echo

echo "== the answer taken from the authority's SOAP reply"
conferir "bench_resposta_soap" "$build/bench/bench_resposta_soap" --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_out="$saida/resposta_soap.json" --benchmark_out_format=json
conferir "the SOAP reply's answer against libxml2's parse" python3 - "$saida/resposta_soap.json" <<'PY'
import json, sys

with open(sys.argv[1]) as f:
    dados = json.load(f)
medianas = {b["run_name"].split("/")[1]: b["real_time"] for b in dados["benchmarks"] if b.get("aggregate_name") == "median"}
print()
falhou = False
for caso, texto in (("limite", "a reply at the size cap (8 MiB)"), ("abertos", "64 000 start tags left open"),
                    ("cdata", "the same tags inside CDATA")):
    extrair, libxml2 = medianas.get(f"extrair_{caso}"), medianas.get(f"libxml2_{caso}")
    if not extrair or not libxml2:
        print(f"FAIL: no figures for {texto}.")
        sys.exit(1)
    print(f"{texto:34} answer taken {extrair:10.1f} us   libxml2's parse {libxml2:10.1f} us   {extrair / libxml2:5.2f}x")
    if extrair > 3 * libxml2:
        print(f"FAIL: taking the answer of {texto} costs {extrair / libxml2:.2f}x libxml2's parse of it, more than 3x.")
        falhou = True
sys.exit(1 if falhou else 0)
PY
echo

echo "== the CF-e and NFC-e receipts on the report layer written as PDF"
conferir "bench_extrato_cfe" "$build/bench/bench_extrato_cfe" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$saida/extrato_cfe.json" --benchmark_out_format=json
conferir "the CF-e and NFC-e receipts as PDF" python3 - "$saida/extrato_cfe.json" <<'PY'
import json, sys

with open(sys.argv[1]) as f:
    dados = json.load(f)
medianas = {b["run_name"]: b["real_time"] for b in dados["benchmarks"] if b.get("aggregate_name") == "median"}
cpu = {b["run_name"]: b["cpu_time"] for b in dados["benchmarks"] if b.get("aggregate_name") == "median"}
dez = medianas.get("ExtratoPDF/10")
cem = medianas.get("ExtratoPDF/100")
if not dez or not cem:
    print("FAIL: no figures for the CF-e receipt.")
    sys.exit(1)
print()
print(f"receipt of  10 items to PDF {dez:10.1f} ms ({cpu['ExtratoPDF/10']:.1f} ms of CPU)")
print(f"receipt of 100 items to PDF {cem:10.1f} ms ({cpu['ExtratoPDF/100']:.1f} ms of CPU)   {cem / dez:.2f}x ten items")
nfce10 = medianas.get("ReciboNFCePDF/10")
nfce100 = medianas.get("ReciboNFCePDF/100")
if nfce10 and nfce100:
    print(f"NFC-e receipt of  10 items to PDF {nfce10:10.1f} ms ({cpu['ReciboNFCePDF/10']:.1f} ms of CPU)")
    print(f"NFC-e receipt of 100 items to PDF {nfce100:10.1f} ms ({cpu['ReciboNFCePDF/100']:.1f} ms of CPU)   {nfce100 / nfce10:.2f}x ten items")
primeiro = next((b["primeiro_ms"] for b in dados["benchmarks"] if "primeiro_ms" in b), None)
if primeiro:
    print(f"the first receipt of the process (it prepares the report's faces) {primeiro:.1f} ms")
# The goal is held in CPU time, the receipt's own work: the wall time also holds the file synced to
# disk, which follows the disk's load (both are printed above).
falhou = False
for nome, chave in (("CF-e", "ExtratoPDF"), ("NFC-e", "ReciboNFCePDF")):
    a, b = cpu.get(chave + "/10"), cpu.get(chave + "/100")
    if not a or not b:
        print(f"FAIL: no figures for the {nome} receipt.")
        falhou = True
        continue
    print(f"the {nome} receipt after the first of the process, CPU time: 10 items {a:.1f} ms, 100 items {b:.1f} ms "
          "(goal: 10 items at most 10 ms, 100 at most 20 ms)")
    # The goal is a ceiling on each receipt (10 ms, and twice that for 100 items), not a ratio of the
    # two: a receipt whose fixed part gets cheaper must not fail it. The items' own linear cost is
    # checked below on the wall times.
    if a > 10 or b > 20:
        print(f"FAIL: the {nome} receipt takes {a:.1f} ms of CPU for 10 items and {b:.1f} ms for 100, "
              "more than 10 ms or more than 20 ms.")
        falhou = True
if cem / dez > 10:
    print(f"FAIL: a hundred items cost {cem / dez:.2f}x ten, more than 10x: the items are not laid out in linear time.")
    falhou = True
sys.exit(1 if falhou else 0)
PY
echo

echo "== a CF-e written and read"
# Interleaved: the reader and libxml2's parse, its floor, see the same load of the machine.
conferir "bench_cfe" "$build/bench/bench_cfe" --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true \
  --benchmark_out="$saida/cfe.json" --benchmark_out_format=json
conferir "the CF-e reader, 500 items against 100 and libxml2's parse" python3 - "$saida/cfe.json" <<'PY'
import json, sys

with open(sys.argv[1]) as f:
    dados = json.load(f)
medianas = {b["run_name"]: b["real_time"] for b in dados["benchmarks"] if b.get("aggregate_name") == "median"}
print()
for nome, texto in (("GerarCFe", "request written"), ("LerCFe", "document read")):
    tempos = {n: medianas.get(f"{nome}/{n}") for n in (10, 100, 500)}
    if not all(tempos.values()):
        print(f"FAIL: no figures for {nome}.")
        sys.exit(1)
    for n, t in tempos.items():
        print(f"CF-e of {n:3} items, {texto:16} {t:10.1f} us   {t / n:8.1f} us an item")
    print(f"{texto}: 500 items cost {tempos[500] / tempos[100]:.2f}x 100 (linear: about 5)")
razao = medianas["LerCFe/500"] / medianas["LerCFe/100"]
falhou = False
libxml2 = medianas.get("ParseLibxml2/500")
if not libxml2:
    print("FAIL: no figures for libxml2's parse of the 500 items.")
    falhou = True
else:
    print(f"libxml2's parse of the 500 items {libxml2:8.1f} us; the reader costs {medianas['LerCFe/500'] / libxml2:.2f}x it (goal: at most 3x)")
    if medianas["LerCFe/500"] > 3 * libxml2:
        print(f"FAIL: reading 500 items costs {medianas['LerCFe/500'] / libxml2:.2f}x libxml2's parse of them, more than 3x.")
        falhou = True
if razao > 7.5:
    print(f"FAIL: reading 500 items costs {razao:.2f}x 100, more than 7.5x: the reading is not linear.")
    falhou = True
sys.exit(1 if falhou else 0)
PY
echo

echo "== a sale sent to the fake SAT device and its CF-e read back (6000 round trip)"
conferir "bench_sat" "$build/bench/bench_sat" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$saida/sat.json" --benchmark_out_format=json
conferir "the SAT round trip, 500 items against 10" python3 - "$saida/sat.json" <<'PY'
import json, sys

with open(sys.argv[1]) as f:
    dados = json.load(f)
medianas = {b["run_name"].split("/real_time")[0]: b["real_time"] for b in dados["benchmarks"]
            if b.get("aggregate_name") == "median"}
tempos = {n: medianas.get(f"Venda/{n}") for n in (10, 500)}
if not all(tempos.values()):
    print("FAIL: no figures for the SAT round trip.")
    sys.exit(1)
print()
for n, t in tempos.items():
    print(f"sale of {n:3} items, sent and read back {t:10.1f} us   {t / n:8.1f} us an item")
razao = tempos[500] / tempos[10]
print(f"500 items cost {razao:.2f}x 10 (linear over the items with a fixed part per call: below 50)")
if razao > 75:
    print(f"FAIL: 500 items cost {razao:.2f}x 10, more than 75x: the round trip is not linear.")
    sys.exit(1)
PY
echo

echo "== settings read"
conferir "bench_config" "$build/bench/bench_config" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$saida/config.json" --benchmark_out_format=json
conferir "the settings read against a parse" python3 - "$saida/config.json" <<'PY'
import json, sys

with open(sys.argv[1]) as f:
    dados = json.load(f)
medianas = {b["run_name"].split("/")[0]: b["real_time"] for b in dados["benchmarks"] if b.get("aggregate_name") == "median"}
analise = medianas.get("AnaliseArquivo")
leitura = medianas.get("LerConfigTexto")
recente = medianas.get("LerConfigTextoRecente")
if not analise or leitura is None or recente is None:
    print("FAIL: no figures for the settings read.")
    sys.exit(1)
print()
print(f"one parse of the file   {analise:10.2f} us")
print(f"read, file unchanged    {leitura:10.3f} us   1/{analise / leitura:.0f} of a parse")
print(f"read, file just written {recente:10.3f} us   1/{analise / recente:.0f} of a parse")
if leitura * 20 > analise:
    print("FAIL: a settings read must cost at most 1/20 of a parse of the file.")
    sys.exit(1)
print("OK: a settings read costs at most 1/20 of a parse of the file.")
print()
PY
port=$(pg_free_port 56432)
pg_init_cluster "$cluster" "$port" trust --no-sync
# Nothing here has to survive a crash; the fill writes a million rows.
pg_add_settings "$cluster" \
  "fsync = off" \
  "full_page_writes = off" \
  "synchronous_commit = off"
port=$(pg_start_any_port "$cluster")

export PGHOST=127.0.0.1 PGPORT=$port PGUSER=postgres
unset PGPASSWORD PGDATABASE PGSERVICE

pendentes="SELECT distinct VEN.ven_001,VEN.cli_001, ven.VEN_024, MES.MES_002 , ite.ite_013   FROM VENDA VEN   join vendaitem ite on ite.emp_001=ven.emp_001 and ite.ven_001=ven.ven_001   LEFT OUTER JOIN MESA MES ON (MES.EMP_001 = VEN.EMP_001) AND (MES.MES_001 = VEN.VEN_025)  WHERE VEN.VEN_024 in ('M', 'D', 'B', 'C')     AND VEN.VEN_023 = 'N'   AND ITE.ITE_013 in (1,2,3,4,5)   AND ITE.ITE_008 ='N'  AND VEN.EMP_001 = \$1 AND ITE.SIT_001 = 4 "

bancos=()
for n in "${tamanhos[@]}"; do
  banco="kestrunova_bench_$n"
  bancos+=("$banco")
  echo "== $banco: schema and $n sale lines"
  pg_psql -d postgres -c "create database $banco encoding 'UTF8' template template0"
  pg_apply_schema "$banco"
  pg_psql -d "$banco" -v linhas="$n" -f "$root/bench/preencher.sql"
  echo "== $banco: plans"
  pg_psql -d "$banco" <<SQL
prepare todos_terminais(integer) as $pendentes AND ITE.ITE_011 ='S' ;
prepare este_terminal(integer, text) as $pendentes AND ITE.ITE_011 ='S'  AND ITE.ITE_COMP = \$2 ;
explain (analyze, costs off, timing off, summary off) execute todos_terminais(1);
explain (analyze, costs off, timing off, summary off) execute este_terminal(1, 'TERMINAL01');
SQL
done

lista=$(IFS=,; echo "${bancos[*]}")
KESTRUNOVA_BENCH_PGHOST=127.0.0.1 KESTRUNOVA_BENCH_PGPORT=$port KESTRUNOVA_BENCH_PGUSER=postgres \
  KESTRUNOVA_BENCH_BANCOS=$lista KESTRUNOVA_BENCH_TERMINAL=TERMINAL01 \
  conferir "bench_pedidos_cozinha" "$build/bench/bench_pedidos_cozinha" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$saida/resultado.json" --benchmark_out_format=json "$@"

# The medians, side by side: the large history against the small one.
conferir "the kitchen dispatch on the large history" python3 "$root/bench/historias.py" "$saida/resultado.json" "$limite" pares "" lines "${bancos[@]}"

# ---- the preparation monitor, on the dispatch's histories ----
monitor=$("$build/bench/bench_monitor_preparo" --sql)
for banco in "${bancos[@]}"; do
  echo "== $banco: monitor plan"
  pg_psql -d "$banco" <<SQL
prepare monitor(integer, integer, integer) as $monitor;
explain (analyze, costs off, timing off, summary off) execute monitor(1, 0, 1);
SQL
done
lista=$(IFS=,; echo "${bancos[*]}")
KESTRUNOVA_BENCH_PGHOST=127.0.0.1 KESTRUNOVA_BENCH_PGPORT=$port KESTRUNOVA_BENCH_PGUSER=postgres \
  KESTRUNOVA_BENCH_BANCOS=$lista \
  conferir "bench_monitor_preparo" "$build/bench/bench_monitor_preparo" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$saida/monitor.json" --benchmark_out_format=json "$@"
conferir "the preparation monitor on the large history" python3 "$root/bench/historias.py" "$saida/monitor.json" "$limite" cartoes 50 lines "${bancos[@]}"

# ---- the closing screen, on the same histories (after the monitor: its open sale adds cards) ----
for banco in "${bancos[@]}"; do
  echo "== $banco: a 30-line table sale to close"
  pg_psql -d "$banco" -f "$root/bench/preencher_fechamento.sql"
done
KESTRUNOVA_BENCH_PGHOST=127.0.0.1 KESTRUNOVA_BENCH_PGPORT=$port KESTRUNOVA_BENCH_PGUSER=postgres \
  KESTRUNOVA_BENCH_BANCOS=$lista \
  conferir "bench_fechamento" "$build/bench/bench_fechamento" --benchmark_filter='/(criar|linha)/' --benchmark_repetitions=9 \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
  --benchmark_out="$saida/fechamento.json" --benchmark_out_format=json "$@"
conferir "the closing screen and its payment line on the large history" python3 "$root/bench/historias.py" "$saida/fechamento.json" "$limite" idas "" lines "${bancos[@]}"

# ---- a shop's history of 1 000 and of 1 000 000 sales with all that their closings and
# cancellations wrote (preencher_historia.sql), for the table map's and the closing's databases, and
# again for the cash register's: filled for each (a copy would keep two large ones on the disk at a
# time), each dropped once its benchmarks are done ----
# historia BANCO N: BANCO made from the schema and filled with the history of N sales.
historia() {
  pg_psql -d postgres -c "create database $1 encoding 'UTF8' template template0"
  pg_apply_schema "$1"
  pg_psql -d "$1" -v vendas="$2" -f "$root/bench/preencher_historia.sql"
  pg_psql -d "$1" -Atc "select 'its size: ' || pg_size_pretty(pg_database_size(current_database()))"
}

# ---- the table map ----
mapas=()
for n in "${tamanhos[@]}"; do
  banco="kestrunova_bench_mapa_$n"
  mapas+=("$banco")
  echo "== $banco: the history of $n sales and the map's 34 sales"
  historia "$banco" "$n"
  pg_psql -d "$banco" -f "$root/bench/preencher_mapa.sql"
done
mapa=$("$build/bench/bench_mapa_mesas" --sql)
for banco in "${mapas[@]}"; do
  echo "== $banco: plan"
  pg_psql -d "$banco" <<SQL
prepare mapa(boolean, integer) as $mapa;
explain (analyze, costs off, timing off, summary off) execute mapa(true, 1);
SQL
done

lista=$(IFS=,; echo "${mapas[*]}")
KESTRUNOVA_BENCH_PGHOST=127.0.0.1 KESTRUNOVA_BENCH_PGPORT=$port KESTRUNOVA_BENCH_PGUSER=postgres \
  KESTRUNOVA_BENCH_BANCOS=$lista \
  conferir "bench_mapa_mesas" "$build/bench/bench_mapa_mesas" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$saida/mapa.json" --benchmark_out_format=json "$@"

conferir "the table map on the large history" python3 "$root/bench/historias.py" "$saida/mapa.json" "$limite" celulas 37 sales "${mapas[@]}"

# ---- the mobile bills, on the table map's histories ----
pedidos=$("$build/bench/bench_prefechamento_mobile" --sql)
for banco in "${mapas[@]}"; do
  echo "== $banco: mobile bills plan"
  pg_psql -d "$banco" <<SQL
prepare pedidos(integer) as $pedidos;
explain (analyze, costs off, timing off, summary off) execute pedidos(1);
SQL
done
KESTRUNOVA_BENCH_PGHOST=127.0.0.1 KESTRUNOVA_BENCH_PGPORT=$port KESTRUNOVA_BENCH_PGUSER=postgres \
  KESTRUNOVA_BENCH_BANCOS=$lista \
  conferir "bench_prefechamento_mobile" "$build/bench/bench_prefechamento_mobile" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$saida/prefechamento.json" --benchmark_out_format=json "$@"
conferir "the mobile bills on the large history" python3 "$root/bench/historias.py" "$saida/prefechamento.json" "$limite" contas "" sales "${mapas[@]}"

# ---- the cash closing's unfinished sales, on the table map's histories (before a sale is closed) ----
abertas=$("$build/bench/bench_caixa_fechamento" --sql)
for banco in "${mapas[@]}"; do
  echo "== $banco: unfinished sales plan"
  pg_psql -d "$banco" <<SQL
prepare abertas(integer) as $abertas;
explain (analyze, costs off, timing off, summary off) execute abertas(1);
SQL
done
KESTRUNOVA_BENCH_PGHOST=127.0.0.1 KESTRUNOVA_BENCH_PGPORT=$port KESTRUNOVA_BENCH_PGUSER=postgres \
  KESTRUNOVA_BENCH_BANCOS=$lista \
  conferir "bench_caixa_fechamento" "$build/bench/bench_caixa_fechamento" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$saida/caixa_abertas.json" --benchmark_out_format=json "$@"
conferir "the cash closing's unfinished sales on the large history" python3 "$root/bench/historias.py" "$saida/caixa_abertas.json" "$limite" vendas "" sales "${mapas[@]}"
# ---- the counter's item entry ----
balcoes=()
for n in 1000 100000; do
  banco="kestrunova_bench_balcao_$n"
  balcoes+=("$banco")
  echo "== $banco: schema, $n products and a sale of 50 lines"
  pg_psql -d postgres -c "create database $banco encoding 'UTF8' template template0"
  pg_apply_schema "$banco"
  pg_psql -d "$banco" -v produtos="$n" -f "$root/bench/preencher_balcao.sql"
done
lista=$(IFS=,; echo "${balcoes[*]}")
KESTRUNOVA_BENCH_PGHOST=127.0.0.1 KESTRUNOVA_BENCH_PGPORT=$port KESTRUNOVA_BENCH_PGUSER=postgres \
  KESTRUNOVA_BENCH_BANCOS=$lista KESTRUNOVA_BENCH_CODIGO=501 KESTRUNOVA_BENCH_GTIN=7890000000501 \
  conferir "bench_venda_balcao" "$build/bench/bench_venda_balcao" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$saida/balcao.json" --benchmark_out_format=json "$@"
conferir "the counter's item entry on the large catalogue" python3 - "$saida/balcao.json" "$limite" "${balcoes[@]}" <<'PY'
import json, sys

arquivo, limite, pequeno, grande = sys.argv[1], float(sys.argv[2]), sys.argv[3], sys.argv[4]
with open(arquivo) as f:
    dados = json.load(f)
medianas, linhas = {}, {}
for b in dados["benchmarks"]:
    if b.get("aggregate_name") == "median":
        _, forma, banco = b["run_name"].split("/")[:3]
        medianas[(forma, banco)] = b["real_time"]
        linhas[(forma, banco)] = b.get("linhas")
print()
print(f"{'entry':<10} {'1k products (us)':>17} {'100k products (us)':>19} {'ratio':>7} {'lines':>7}")
falhou = False
for forma in ("codigo", "gtin"):
    p, g = medianas.get((forma, pequeno)), medianas.get((forma, grande))
    if p is None or g is None:
        print(f"{forma:<10} no figures")
        falhou = True
        continue
    razao = g / p
    print(f"{forma:<10} {p:>17.1f} {g:>19.1f} {razao:>7.2f} {int(linhas[(forma, grande)] or 0):>7}")
    if razao > limite or linhas[(forma, pequeno)] != 51 or linhas[(forma, grande)] != 51:
        falhou = True
print()
if falhou:
    print(f"FAIL: an entry with 100k products must cost at most {limite:g}x one with 1k, on a sale of 50 lines.")
    sys.exit(1)
print(f"OK: an entry with 100k products costs at most {limite:g}x one with 1k.")
PY

# ---- one closing by "Confirma", on the table map's histories (1k and 1M sales with all their
# closings, cash items and stock movements): the receipt number is drawn as the company's largest plus
# one, which the index on (emp_001, numero_cupom) serves, and the closing's key and cash item numbers
# likewise by their keys; a closing whose NFC-e is refused is undone by the closing's key
# (ix_caixaitem_encerravenda) ----
for banco in "${mapas[@]}"; do
  echo "== $banco: a 30-line table sale to close"
  pg_psql -d "$banco" -f "$root/bench/preencher_fechamento.sql"
done
lista=$(IFS=,; echo "${mapas[*]}")
KESTRUNOVA_BENCH_PGHOST=127.0.0.1 KESTRUNOVA_BENCH_PGPORT=$port KESTRUNOVA_BENCH_PGUSER=postgres \
  KESTRUNOVA_BENCH_BANCOS=$lista \
  conferir "bench_fechamento" "$build/bench/bench_fechamento" --benchmark_filter='confirmar|recusado' --benchmark_repetitions=9 \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
  --benchmark_out="$saida/confirmar.json" --benchmark_out_format=json "$@"
conferir "the closing by Confirma, and one refused and undone, on the large history" python3 "$root/bench/historias.py" "$saida/confirmar.json" "$limite" idas "" sales "${mapas[@]}"
# The closing's writes go by kinds of rows, not by lines: 100 lines cost the round trips of 10 (two
# more at most), and never more than 25.
conferir "the closing's round trips, 100 lines against 10" python3 - "$saida/confirmar.json" "${mapas[@]}" <<'PY'
import json, sys

arquivo, bancos = sys.argv[1], sys.argv[2:]
with open(arquivo) as f:
    dados = json.load(f)
idas = {}
for b in dados["benchmarks"]:
    if b.get("aggregate_name") == "median":
        _, forma, banco = b["run_name"].split("/")[:3]
        idas[(forma, banco)] = b.get("idas")
print()
print(f"{'history':<34} {'10 lines':>9} {'30 lines':>9} {'100 lines':>10}")
falhou = False
for banco in bancos:
    dez, trinta, cem = (idas.get((f, banco)) for f in ("confirmar10", "confirmar", "confirmar100"))
    if dez is None or trinta is None or cem is None:
        print(f"{banco:<34} no figures")
        falhou = True
        continue
    print(f"{banco:<34} {int(dez):>9} {int(trinta):>9} {int(cem):>10}")
    falhou = falhou or cem > dez + 2 or cem > 25
print()
if falhou:
    print("FAIL: the closing of 100 lines must take at most 2 round trips more than that of 10, and at most 25.")
    sys.exit(1)
print("OK: the closing of 100 lines takes at most 2 round trips more than that of 10, and at most 25.")
PY
# The cancellation of those sales once closed reads the sale's cash items and movements by the sale,
# whatever the history (it fails likewise), and writes its reversals by kinds of rows too: 100 lines
# cost the round trips of 10, two more at most.
KESTRUNOVA_BENCH_PGHOST=127.0.0.1 KESTRUNOVA_BENCH_PGPORT=$port KESTRUNOVA_BENCH_PGUSER=postgres \
  KESTRUNOVA_BENCH_BANCOS=$lista \
  conferir "bench_fechamento" "$build/bench/bench_fechamento" --benchmark_filter=cancelar --benchmark_repetitions=9 \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
  --benchmark_out="$saida/cancelar.json" --benchmark_out_format=json "$@"
conferir "the cancellation on the large history" python3 "$root/bench/historias.py" "$saida/cancelar.json" "$limite" idas "" sales "${mapas[@]}"
conferir "the cancellation's round trips, 100 lines against 10" python3 - "$saida/cancelar.json" "${mapas[@]}" <<'PY'
import json, sys

arquivo, bancos = sys.argv[1], sys.argv[2:]
with open(arquivo) as f:
    dados = json.load(f)
idas, tempos = {}, {}
for b in dados["benchmarks"]:
    if b.get("aggregate_name") == "median":
        _, forma, banco = b["run_name"].split("/")[:3]
        idas[(forma, banco)] = b.get("idas")
        tempos[(forma, banco)] = b.get("real_time")
print()
print(f"{'cancellation, history':<34} {'10 lines':>14} {'30 lines':>14} {'100 lines':>14}")
falhou = False
for banco in bancos:
    figuras = [(idas.get((f, banco)), tempos.get((f, banco))) for f in ("cancelar10", "cancelar", "cancelar100")]
    if any(i is None for i, _ in figuras):
        print(f"{banco:<34} no figures")
        falhou = True
        continue
    print(f"{banco:<34} " + " ".join(f"{int(i):>5} {t / 1000:>6.1f} ms" for i, t in figuras))
    falhou = falhou or figuras[2][0] > figuras[0][0] + 2
print()
if falhou:
    print("FAIL: the cancellation of 100 lines must take at most 2 round trips more than that of 10.")
    sys.exit(1)
print("OK: the cancellation of 100 lines takes at most 2 round trips more than that of 10.")
PY
# The table map's histories are done with: their room goes back before the cash register's are made.
largar "${mapas[@]}"

# The query layer: the medians of one run, each against the bare round trip. The repetitions of the
# benchmarks are interleaved, so that a busy machine weighs on all of them alike.
echo
echo "== the query layer against a bare select 1"
KESTRUNOVA_BENCH_PGHOST=127.0.0.1 KESTRUNOVA_BENCH_PGPORT=$port KESTRUNOVA_BENCH_PGUSER=postgres \
  KESTRUNOVA_BENCH_BANCO="${bancos[0]}" \
  conferir "bench_consulta" "$build/bench/bench_consulta" --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true \
  --benchmark_out="$saida/consulta.json" --benchmark_out_format=json "$@"
conferir "the query layer against a bare select 1" python3 "$root/bench/razoes.py" "$saida/consulta.json" "$limite_consulta" statement 34 select_1_libpq com_parametros \
  "the query layer" "the parameterised select" "the bare select 1" \
  select_1_libpq "bare select 1 (libpq)" parametro_libpq "parameterised select (libpq)" \
  com_parametros "parameterised select (Consulta)" sem_parametros "select 1 (Consulta)"
# ---- the item entry's round trips, on the dispatch's histories (its own sale, removed afterwards) ----
echo
echo "== the item entry's round trips"
lista=$(IFS=,; echo "${bancos[*]}")
KESTRUNOVA_BENCH_PGHOST=127.0.0.1 KESTRUNOVA_BENCH_PGPORT=$port KESTRUNOVA_BENCH_PGUSER=postgres \
  KESTRUNOVA_BENCH_BANCOS=$lista conferir "the item entry's round trips" "$build/bench/bench_lancamento" 15

# ---- the touch screen's tiles, on the dispatch's histories: the four newest closed table and tab
# sales wait to be released, as the floor has them at any moment; the rest is history it must not read ----
for banco in "${bancos[@]}"; do
  pg_psql -d "$banco" -c "update venda set ven_015 = 1 where ven_001 in (select ven_001 from venda where sit_001 = 1
    and ven_024 in ('M', 'C') order by ven_001 desc limit 4); analyze venda;"
done
tiles=$("$build/bench/bench_venda_touch" --sql)
for banco in "${bancos[@]}"; do
  echo "== $banco: plan of the touch tiles"
  pg_psql -d "$banco" <<SQL
prepare tiles(boolean, integer) as $tiles;
explain (analyze, costs off, timing off, summary off) execute tiles(true, 1);
SQL
done
lista=$(IFS=,; echo "${bancos[*]}")
KESTRUNOVA_BENCH_PGHOST=127.0.0.1 KESTRUNOVA_BENCH_PGPORT=$port KESTRUNOVA_BENCH_PGUSER=postgres \
  KESTRUNOVA_BENCH_BANCOS=$lista \
  conferir "bench_venda_touch" "$build/bench/bench_venda_touch" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$saida/touch.json" --benchmark_out_format=json "$@"
conferir "the touch tiles on the large history" python3 "$root/bench/historias.py" "$saida/touch.json" "$limite" tiles "" lines "${bancos[@]}"
largar "${bancos[@]}"

# ---- the cash-register status list of a month, after histories of 1 000 and 1 000 000 sales ----
caixas=()
for n in "${tamanhos[@]}"; do
  banco="kestrunova_bench_caixa_$n"
  caixas+=("$banco")
  echo "== $banco: the history of $n sales and a month of 60 registers"
  historia "$banco" "$n"
  pg_psql -d "$banco" -f "$root/bench/preencher_caixa.sql"
done
lista_caixa=$("$build/bench/bench_caixa_status" --sql)
for banco in "${caixas[@]}"; do
  echo "== $banco: the selected register's figures, plan"
  pg_psql -d "$banco" <<SQL
prepare caixa(integer, timestamp, timestamp) as $lista_caixa;
explain (analyze, costs off, timing off, summary off) execute caixa(1, '2024-03-01', '2024-04-01');
SQL
done
lista=$(IFS=,; echo "${caixas[*]}")
KESTRUNOVA_BENCH_PGHOST=127.0.0.1 KESTRUNOVA_BENCH_PGPORT=$port KESTRUNOVA_BENCH_PGUSER=postgres \
  KESTRUNOVA_BENCH_BANCOS=$lista \
  conferir "bench_caixa_status" "$build/bench/bench_caixa_status" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$saida/caixa.json" --benchmark_out_format=json "$@"
conferir "the cash-register status on the large history" python3 "$root/bench/historias.py" "$saida/caixa.json" "$limite" caixas "" sales "${caixas[@]}"
largar "${caixas[@]}"

# ---- the receivables screen's customers of a period, among 1 000 and 1 000 000 other receivables ----
receber=()
for n in "${tamanhos[@]}"; do
  banco="kestrunova_bench_receber_$n"
  receber+=("$banco")
  echo "== $banco: schema, $n receivables of other periods and customers, and the period's 400"
  pg_psql -d postgres -c "create database $banco encoding 'UTF8' template template0"
  pg_apply_schema "$banco"
  pg_psql -d "$banco" -v contas="$n" -f "$root/bench/preencher_receber.sql"
done
lista_receber=$("$build/bench/bench_contas_receber" --sql)
for banco in "${receber[@]}"; do
  echo "== $banco: the customer list, plan"
  pg_psql -d "$banco" <<SQL
prepare clientes(integer, timestamp, timestamp) as $lista_receber;
explain (analyze, costs off, timing off, summary off) execute clientes(1, '2026-12-01', '2027-01-01');
SQL
done
lista=$(IFS=,; echo "${receber[*]}")
KESTRUNOVA_BENCH_PGHOST=127.0.0.1 KESTRUNOVA_BENCH_PGPORT=$port KESTRUNOVA_BENCH_PGUSER=postgres \
  KESTRUNOVA_BENCH_BANCOS=$lista \
  conferir "bench_contas_receber" "$build/bench/bench_contas_receber" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$saida/receber.json" --benchmark_out_format=json "$@"
conferir "the receivables on the large history" python3 "$root/bench/historias.py" "$saida/receber.json" "$limite" clientes 40 "receivables" "${receber[@]}"
largar "${receber[@]}"

# ---- the payables list's open instalments of a supplier and a month, among 10 000 and 1 000 000 others ----
pagar=()
for n in 10000 1000000; do
  banco="kestrunova_bench_pagar_$n"
  pagar+=("$banco")
  echo "== $banco: schema, $n instalments of other periods and suppliers, and the period's 200"
  pg_psql -d postgres -c "create database $banco encoding 'UTF8' template template0"
  pg_apply_schema "$banco"
  pg_psql -d "$banco" -v contas="$n" -f "$root/bench/preencher_pagar.sql"
done
lista_pagar=$("$build/bench/bench_contas_pagar" --sql)
for banco in "${pagar[@]}"; do
  echo "== $banco: the payables list, plan"
  pg_psql -d "$banco" <<SQL
prepare pagar(date, integer, timestamp, timestamp, integer) as $lista_pagar;
explain (analyze, costs off, timing off, summary off) execute pagar('2026-12-14', 1, '2026-12-01', '2027-01-01', 7);
SQL
done
lista=$(IFS=,; echo "${pagar[*]}")
KESTRUNOVA_BENCH_PGHOST=127.0.0.1 KESTRUNOVA_BENCH_PGPORT=$port KESTRUNOVA_BENCH_PGUSER=postgres \
  KESTRUNOVA_BENCH_BANCOS=$lista \
  conferir "bench_contas_pagar" "$build/bench/bench_contas_pagar" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$saida/pagar.json" --benchmark_out_format=json "$@"
conferir "the payables on the large history" python3 "$root/bench/historias.py" "$saida/pagar.json" "$limite" parcelas 100 "instalments" "${pagar[@]}"
largar "${pagar[@]}"

# ---- the product list's search, by prefix and by a term inside, among 500 and 50 000 products ----
lista_produtos=()
for n in 500 50000; do
  banco="kestrunova_bench_lista_produtos_$n"
  lista_produtos+=("$banco")
  echo "== $banco: schema, $n products and the 20 found"
  pg_psql -d postgres -c "create database $banco encoding 'UTF8' template template0"
  pg_apply_schema "$banco"
  pg_psql -d "$banco" -v produtos="$n" -f "$root/bench/preencher_lista_produtos.sql"
done
sql_produtos=$("$build/bench/bench_lista_produtos" --sql)
for banco in "${lista_produtos[@]}"; do
  echo "== $banco: the product list's search, plan"
  pg_psql -d "$banco" <<SQL
prepare produtos(integer, text) as $sql_produtos;
explain (analyze, costs off, timing off, summary off) execute produtos(1, 'chopp%');
explain (analyze, costs off, timing off, summary off) execute produtos(1, '%escuro%');
SQL
done
lista=$(IFS=,; echo "${lista_produtos[*]}")
KESTRUNOVA_BENCH_PGHOST=127.0.0.1 KESTRUNOVA_BENCH_PGPORT=$port KESTRUNOVA_BENCH_PGUSER=postgres \
  KESTRUNOVA_BENCH_BANCOS=$lista \
  conferir "bench_lista_produtos" "$build/bench/bench_lista_produtos" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$saida/lista_produtos.json" --benchmark_out_format=json "$@"
conferir "the product list's search on the large catalogue" python3 "$root/bench/historias.py" "$saida/lista_produtos.json" "$limite" produtos 20 "products" "${lista_produtos[@]}"

# ---- the fiscal sales list's month, among 1 000 and 1 000 000 sales of other months ----
fiscais=()
for n in "${tamanhos[@]}"; do
  banco="kestrunova_bench_fiscais_$n"
  fiscais+=("$banco")
  echo "== $banco: schema, $n sales of other months and the month's 300 NFC-e"
  pg_psql -d postgres -c "create database $banco encoding 'UTF8' template template0"
  pg_apply_schema "$banco"
  pg_psql -d "$banco" -v vendas="$n" -f "$root/bench/preencher_vendas_fiscais.sql"
done
lista_fiscais=$("$build/bench/bench_vendas_fiscais" --sql)
for banco in "${fiscais[@]}"; do
  echo "== $banco: the fiscal sales list, plan"
  pg_psql -d "$banco" <<SQL
prepare fiscais(timestamp, timestamp, integer) as $lista_fiscais;
explain (analyze, costs off, timing off, summary off) execute fiscais('2026-12-01', '2027-01-01', 1);
SQL
done
lista=$(IFS=,; echo "${fiscais[*]}")
KESTRUNOVA_BENCH_PGHOST=127.0.0.1 KESTRUNOVA_BENCH_PGPORT=$port KESTRUNOVA_BENCH_PGUSER=postgres \
  KESTRUNOVA_BENCH_BANCOS=$lista \
  conferir "bench_vendas_fiscais" "$build/bench/bench_vendas_fiscais" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$saida/fiscais.json" --benchmark_out_format=json "$@"
conferir "the fiscal sales list on the large history" python3 "$root/bench/historias.py" "$saida/fiscais.json" "$limite" vendas 300 "sales" "${fiscais[@]}"
largar "${fiscais[@]}"

# ---- the IBPT import ----
echo
tabela_ibpt="$root/../shared/data/ibpt/TabelaIBPTaxSP.csv"
if [ ! -f "$tabela_ibpt" ]; then
  echo "SKIP: the published IBPT table is not at $tabela_ibpt."
else
  banco="kestrunova_bench_ibpt"
  echo "== $banco: schema, the published IBPT table imported into an empty table and over a full one"
  pg_psql -d postgres -c "create database $banco encoding 'UTF8' template template0"
  pg_apply_schema "$banco"
  KESTRUNOVA_BENCH_PGHOST=127.0.0.1 KESTRUNOVA_BENCH_PGPORT=$port KESTRUNOVA_BENCH_PGUSER=postgres \
    KESTRUNOVA_BENCH_BANCOS=$banco KESTRUNOVA_BENCH_IBPT="$tabela_ibpt" \
    conferir "bench_importacao_ibpt" "$build/bench/bench_importacao_ibpt" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_out="$saida/ibpt.json" --benchmark_out_format=json "$@"
  conferir "the IBPT import, the updates against the inserts" python3 "$root/bench/razoes.py" "$saida/ibpt.json" "$limite_ibpt" import 36 vazia cheia \
    "the IBPT import" "over the full table" "into the empty table" \
    vazia "11 832 rows into an empty ibpt" cheia "11 832 rows over the full ibpt"
fi

# ---- the delivery desk's refresh ----
entregas=()
for n in "${tamanhos[@]}"; do
  banco="kestrunova_bench_delivery_$n"
  entregas+=("$banco")
  echo "== $banco: schema and $n delivery sales"
  pg_psql -d postgres -c "create database $banco encoding 'UTF8' template template0"
  pg_apply_schema "$banco"
  pg_psql -d "$banco" -v vendas="$n" -f "$root/bench/preencher_delivery.sql"
done
lista_delivery=$("$build/bench/bench_delivery" --sql)
for banco in "${entregas[@]}"; do
  echo "== $banco: plan"
  pg_psql -d "$banco" <<SQL
prepare lista(integer) as $lista_delivery;
explain (analyze, costs off, timing off, summary off) execute lista(1);
SQL
done
lista=$(IFS=,; echo "${entregas[*]}")
KESTRUNOVA_BENCH_PGHOST=127.0.0.1 KESTRUNOVA_BENCH_PGPORT=$port KESTRUNOVA_BENCH_PGUSER=postgres \
  KESTRUNOVA_BENCH_BANCOS=$lista \
  conferir "bench_delivery" "$build/bench/bench_delivery" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$saida/delivery.json" --benchmark_out_format=json "$@"
conferir "the delivery desk on the large history" python3 "$root/bench/historias.py" "$saida/delivery.json" "$limite" linhas "" sales "${entregas[@]}"
largar "${entregas[@]}"

# ---- the customer register's document look-up and the list's name search ----
cadastros=()
for n in 1000 100000; do
  banco="kestrunova_bench_clientes_$n"
  cadastros+=("$banco")
  echo "== $banco: schema and $n customers"
  pg_psql -d postgres -c "create database $banco encoding 'UTF8' template template0"
  pg_apply_schema "$banco"
  pg_psql -d "$banco" -v clientes="$n" -f "$root/bench/preencher_clientes.sql"
done
documento_cliente=$("$build/bench/bench_cadastros" --sql)
nome_cliente=$("$build/bench/bench_cadastros" --sql=nome)
for banco in "${cadastros[@]}"; do
  echo "== $banco: plans"
  pg_psql -d "$banco" <<SQL
prepare documento(integer, text) as $documento_cliente;
explain (analyze, costs off, timing off, summary off) execute documento(1, '52998224725');
prepare nome(integer, text) as $nome_cliente;
explain (analyze, costs off, timing off, summary off) execute nome(1, '%zulmira%');
SQL
done
lista=$(IFS=,; echo "${cadastros[*]}")
KESTRUNOVA_BENCH_PGHOST=127.0.0.1 KESTRUNOVA_BENCH_PGPORT=$port KESTRUNOVA_BENCH_PGUSER=postgres \
  KESTRUNOVA_BENCH_BANCOS=$lista \
  conferir "bench_cadastros" "$build/bench/bench_cadastros" --benchmark_filter=documento --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_out="$saida/clientes_documento.json" \
  --benchmark_out_format=json "$@"
conferir "the customer document look-up on the large register" python3 "$root/bench/historias.py" "$saida/clientes_documento.json" "$limite" linhas 1 customers \
  "${cadastros[@]}"
KESTRUNOVA_BENCH_PGHOST=127.0.0.1 KESTRUNOVA_BENCH_PGPORT=$port KESTRUNOVA_BENCH_PGUSER=postgres \
  KESTRUNOVA_BENCH_BANCOS=$lista \
  conferir "bench_cadastros" "$build/bench/bench_cadastros" --benchmark_filter=nome --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_out="$saida/clientes_nome.json" \
  --benchmark_out_format=json "$@"
conferir "the customer name search on the large register" python3 "$root/bench/historias.py" "$saida/clientes_nome.json" "$limite" linhas 3 customers "${cadastros[@]}"

# ---- the tab desk's look-up of a tab ----
comandas=()
for n in "${tamanhos[@]}"; do
  banco="kestrunova_bench_comandas_$n"
  comandas+=("$banco")
  echo "== $banco: schema and $n closed tab sales"
  pg_psql -d postgres -c "create database $banco encoding 'UTF8' template template0"
  pg_apply_schema "$banco"
  pg_psql -d "$banco" -v vendas="$n" -f "$root/bench/preencher_comandas.sql"
done
consulta_comanda=$("$build/bench/bench_comandas" --sql)
for banco in "${comandas[@]}"; do
  echo "== $banco: plan"
  pg_psql -d "$banco" <<SQL
prepare comanda(integer, integer) as $consulta_comanda;
explain (analyze, costs off, timing off, summary off) execute comanda(1, 10);
SQL
done
lista=$(IFS=,; echo "${comandas[*]}")
KESTRUNOVA_BENCH_PGHOST=127.0.0.1 KESTRUNOVA_BENCH_PGPORT=$port KESTRUNOVA_BENCH_PGUSER=postgres \
  KESTRUNOVA_BENCH_BANCOS=$lista \
  conferir "bench_comandas" "$build/bench/bench_comandas" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$saida/comandas.json" --benchmark_out_format=json "$@"
conferir "the tab look-up on the large history" python3 "$root/bench/historias.py" "$saida/comandas.json" "$limite" linhas 6 sales "${comandas[@]}"
largar "${comandas[@]}"

# ---- signing and validating an NFC-e ----
echo
echo "== writing, signing and validating an NFC-e against a bare RSA-2048 signature"
schemas="$root/../shared/testdata/nfe/schemas/PL_009_V4"
if [ ! -f "$schemas/nfe_v4.00.xsd" ]; then
  echo "SKIP: the official schemas are not in $schemas."
else
  certificados="$saida/certificados"
  mkdir -p "$certificados"
  bash "$root/tests/fiscal/base/ssl/dados/certificados.sh" "$certificados"
  KESTRUNOVA_BENCH_CERTIFICADOS="$certificados" KESTRUNOVA_BENCH_SCHEMAS="$schemas" \
    conferir "bench_assinatura_nfce" "$build/bench/bench_assinatura_nfce" --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true \
    --benchmark_out="$saida/assinatura.json" --benchmark_out_format=json "$@"
  conferir "the NFC-e written, signed and validated against a bare signature" python3 "$root/bench/razoes.py" "$saida/assinatura.json" "$limite_assinatura" step 44 \
    RSA2048 AssinarValidar "the NFC-e signature" "write + sign + validate" "a bare signature" \
    RSA2048 "one bare RSA-2048 signature" Escrever "write the NFC-e (TNFeW)" Assinar "sign it" \
    Validar "validate it, tree and schema kept" ValidarRelido "validate it, text parsed again" \
    AssinarValidar "write + sign + validate, schema kept" \
    AssinarValidarSemCache "write + sign + validate, schema compiled" \
    AssinarValidarEscrito "sign + validate the written text" \
    PisoAssinarValidar "floor (libxml2 + OpenSSL): sign + validate" \
    PisoParse "floor: parse and free" PisoC14N "floor: canonical form of infNFe" \
    PisoDigest "floor: its SHA-1 digest" PisoSignedInfo "floor: Signature built, SignedInfo C14N" \
    PisoValores "floor: values put in" PisoSerializar "floor: signed tree written as text" \
    PisoValidar "floor: schema validation of the tree"
fi

echo "== GerarNFCe.Autorizar of a 10-item sale against the fake authority, sale after sale"
if [ ! -f "$schemas/nfe_v4.00.xsd" ]; then
  echo "SKIP: the official schemas are not in $schemas."
else
  pg_psql -d postgres -c "create database kestrunova_nfce encoding 'UTF8' template template0"
  pg_apply_schema kestrunova_nfce
  echo "-- the temporary folder on the disk (reported)"
  KESTRUNOVA_BENCH_PGHOST=127.0.0.1 KESTRUNOVA_BENCH_PGPORT=$port KESTRUNOVA_BENCH_PGUSER=postgres \
    KESTRUNOVA_BENCH_BANCOS=kestrunova_nfce KESTRUNOVA_BENCH_SCHEMAS="$schemas" \
    conferir "GerarNFCe.Autorizar, the temporary folder on the disk" "$build/bench/bench_emissao_nfce" 60
  echo "-- the temporary folder in memory ($memoria)"
  pg_psql -d postgres -c "create database kestrunova_nfce_memoria encoding 'UTF8' template template0"
  pg_apply_schema kestrunova_nfce_memoria
  TMPDIR=$memoria KESTRUNOVA_BENCH_PGHOST=127.0.0.1 KESTRUNOVA_BENCH_PGPORT=$port KESTRUNOVA_BENCH_PGUSER=postgres \
    KESTRUNOVA_BENCH_BANCOS=kestrunova_nfce_memoria KESTRUNOVA_BENCH_SCHEMAS="$schemas" \
    conferir "GerarNFCe.Autorizar against a bare signature" "$build/bench/bench_emissao_nfce" 60 "$limite_emissao"
fi

echo "== GerarCFe.Autorizar of a 10-item sale on the fake SAT device, sale after sale"
pg_psql -d postgres -c "create database kestrunova_cfe encoding 'UTF8' template template0"
pg_apply_schema kestrunova_cfe
echo "-- the temporary folder on the disk (reported)"
KESTRUNOVA_BENCH_PGHOST=127.0.0.1 KESTRUNOVA_BENCH_PGPORT=$port KESTRUNOVA_BENCH_PGUSER=postgres \
  KESTRUNOVA_BENCH_BANCOS=kestrunova_cfe conferir "GerarCFe.Autorizar, the temporary folder on the disk" "$build/bench/bench_emissao_cfe" 60
echo "-- the temporary folder in memory ($memoria)"
pg_psql -d postgres -c "create database kestrunova_cfe_memoria encoding 'UTF8' template template0"
pg_apply_schema kestrunova_cfe_memoria
TMPDIR=$memoria KESTRUNOVA_BENCH_PGHOST=127.0.0.1 KESTRUNOVA_BENCH_PGPORT=$port KESTRUNOVA_BENCH_PGUSER=postgres \
  KESTRUNOVA_BENCH_BANCOS=kestrunova_cfe_memoria conferir "GerarCFe.Autorizar without the device's time against a bare signature" "$build/bench/bench_emissao_cfe" 60 "$limite_emissao"
echo "== GerarECF.Emitir of a 10-item sale on the emulated Bematech printer, at 1 000 and 1 000 000 sales"
bancos_ecf=()
for n in 1000 1000000; do
  pg_psql -d postgres -c "create database kestrunova_ecf_$n encoding 'UTF8' template template0"
  pg_apply_schema "kestrunova_ecf_$n"
  bancos_ecf+=("kestrunova_ecf_$n")
done
KESTRUNOVA_BENCH_PGHOST=127.0.0.1 KESTRUNOVA_BENCH_PGPORT=$port KESTRUNOVA_BENCH_PGUSER=postgres \
  KESTRUNOVA_BENCH_BANCOS=$(IFS=,; echo "${bancos_ecf[*]}") \
  conferir "GerarECF.Emitir's loading, 1 000 000 sales against 1 000" "$build/bench/bench_emissao_ecf" 30 "$limite"
echo "== TNotaFiscal.Transmitir(opAutorizar) on the fake SAT device"
pg_psql -d postgres -c "create database kestrunova_transmitir encoding 'UTF8' template template0"
pg_apply_schema kestrunova_transmitir
KESTRUNOVA_BENCH_PGHOST=127.0.0.1 KESTRUNOVA_BENCH_PGPORT=$port KESTRUNOVA_BENCH_PGUSER=postgres \
  KESTRUNOVA_BENCH_BANCOS=kestrunova_transmitir \
  conferir "bench_transmitir" "$build/bench/bench_transmitir" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$saida/transmitir.json" --benchmark_out_format=json "$@"
conferir "Transmitir, 100 items against 10" python3 "$root/bench/razoes.py" "$saida/transmitir.json" 6 sale 44 itens10 itens100 \
  "Transmitir" "a 100-item sale" "a 10-item one" \
  itens10 "Transmitir, 10 items" itens100 "Transmitir, 100 items" \
  direta10 "the sale alone, started, 10 items" direta100 "the sale alone, started, 100 items"
KESTRUNOVA_BENCH_PGHOST=127.0.0.1 KESTRUNOVA_BENCH_PGPORT=$port KESTRUNOVA_BENCH_PGUSER=postgres \
  KESTRUNOVA_BENCH_BANCOS=kestrunova_transmitir conferir "Transmitir, 1 000 in a row" "$build/bench/bench_transmitir" --serie=1000

echo "== the card-payment file exchange against the fake payment manager, EsperaSleep 250 and 10 ms"
conferir "the card-payment file exchange" "$build/bench/bench_tef"

echo "== the V&SPague client's receive and parse, 200 KiB against 20 KiB answers in 1 KiB writes"
conferir "the V&SPague receive and parse" "$build/bench/bench_tef_vespague"

echo "== the CliSiTef dialogue on the fake library, 200 and 2000 steps"
conferir "the CliSiTef dialogue" "$build/bench/bench_clisitef"

echo "== the formatting-tag engine on 1 000 and 100 000 tags"
conferir "bench_tag_processor" "$build/bench/bench_tag_processor" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$saida/tags.json" --benchmark_out_format=json
conferir "the tag engine, 100 000 tags against 1 000" python3 "$root/bench/razoes.py" "$saida/tags.json" 150 text 24 1k 100k \
  "the tag engine" "100 000 tags" "1 000" \
  1k "1 000 tags" 100k "100 000 tags"
echo "== the fiscal-printer driver base's exchange over a pseudo-terminal, and the EAD of a 50 MB file"
conferir "the fiscal-printer driver base's exchange" "$build/bench/bench_ecf"
echo "== the first family's drivers' receipts of 1, 10 and 50 items on their emulated printers"
conferir "the first family's drivers' receipts" "$build/bench/bench_ecf_drivers_1"
echo "== the NCR receipt of 30 and 200 items, with and without the pause after a command"
conferir "the NCR receipt" "$build/bench/bench_ecf_drivers_2" NCR
echo "== the second family's drivers: the FiscNET sale of 30 and 200 items, and the parse of an escaped reply"
conferir "the second family's drivers' receipts" "$build/bench/bench_ecf_drivers_2" FiscNET Quattro
echo "== the Yanco receipt of 30 and 200 items, with and without the pause after a command"
conferir "the Yanco receipt" "$build/bench/bench_ecf_drivers_2" Yanco
echo "== the non-fiscal emulator's receipt of 10 and 200 items on a file port, its state-file saves"
conferir "the non-fiscal emulator's receipt" "$build/bench/bench_ecf_drivers_2" NaoFiscal
echo "== the Sweda STX receipt, its run-length expansion and its register cache of 30 and 200 items, with and without the pause after a command"
conferir "the Sweda STX receipt, its run-length expansion and its register cache" "$build/bench/bench_ecf_drivers_2" SwedaSTX
echo "== the DataRegis receipt of 30 and 200 items, with and without the pause after a command"
conferir "the DataRegis receipt" "$build/bench/bench_ecf_drivers_2" DataRegis
echo "== the ICash receipt and table load of 30 and 200 items, with and without the pause after a command"
conferir "the ICash receipt and table load" "$build/bench/bench_ecf_drivers_2" ICash
echo "== the Schalter receipt and table load of 30 and 200 items, with and without the pause after a command"
conferir "the Schalter receipt and table load" "$build/bench/bench_ecf_drivers_2" Schalter
echo "== the Mecaf receipt of 30 and 200 items, with and without the pause after a command"
conferir "the Mecaf receipt" "$build/bench/bench_ecf_drivers_2" Mecaf
echo "== the Urano receipt of 30 and 200 items, with and without the pause after a command; the fiscal memory as text in pieces"
conferir "the Urano receipt" "$build/bench/bench_ecf_drivers_2" Urano
# ---- the product register's writes ----
cadastros=()
for n in 1000 100000; do
  banco="kestrunova_bench_produtos_$n"
  cadastros+=("$banco")
  echo "== $banco: schema and $n products, 50 of them made of one ingredient"
  pg_psql -d postgres -c "create database $banco encoding 'UTF8' template template0"
  pg_apply_schema "$banco"
  pg_psql -d "$banco" -v produtos="$n" -f "$root/bench/preencher_produtos.sql"
done
lista=$(IFS=,; echo "${cadastros[*]}")
KESTRUNOVA_BENCH_PGHOST=127.0.0.1 KESTRUNOVA_BENCH_PGPORT=$port KESTRUNOVA_BENCH_PGUSER=postgres \
  KESTRUNOVA_BENCH_BANCOS=$lista \
  conferir "bench_cadastro_produto" "$build/bench/bench_cadastro_produto" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$saida/produtos.json" --benchmark_out_format=json "$@"
conferir "the product register's writes on the large catalogue" python3 - "$saida/produtos.json" "$limite" "${cadastros[@]}" <<'PY'
import json, sys

arquivo, limite, pequeno, grande = sys.argv[1], float(sys.argv[2]), sys.argv[3], sys.argv[4]
with open(arquivo) as f:
    dados = json.load(f)
medianas = {}
for b in dados["benchmarks"]:
    if b.get("aggregate_name") == "median":
        _, passo, banco = b["run_name"].split("/")[:3]
        medianas[(passo, banco)] = b["real_time"]
print()
print(f"{'write':<12} {'1k products (us)':>17} {'100k products (us)':>19} {'ratio':>7}")
falhou = False
for passo in ("novo", "ingrediente"):
    p, g = medianas.get((passo, pequeno)), medianas.get((passo, grande))
    if p is None or g is None:
        print(f"{passo:<12} no figures")
        falhou = True
        continue
    razao = g / p
    print(f"{passo:<12} {p:>17.1f} {g:>19.1f} {razao:>7.2f}")
    falhou = falhou or razao > limite
print()
print("FAIL: a write costs more than %.1f times on the large catalogue." % limite if falhou else "OK")
sys.exit(1 if falhou else 0)
PY
# ---- a line added to an outgoing note of 10 lines and to one of 500 ----
banco=kestrunova_bench_notas_saida
echo "== $banco: schema and two notes of 10 and 500 lines"
pg_psql -d postgres -c "create database $banco encoding 'UTF8' template template0"
pg_apply_schema "$banco"
pg_psql -d "$banco" -f "$root/bench/preencher_notas_saida.sql"
KESTRUNOVA_BENCH_PGHOST=127.0.0.1 KESTRUNOVA_BENCH_PGPORT=$port KESTRUNOVA_BENCH_PGUSER=postgres \
  KESTRUNOVA_BENCH_BANCOS=$banco \
  conferir "bench_nota_saida" "$build/bench/bench_nota_saida" --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_out="$saida/notas_saida.json" --benchmark_out_format=json "$@"
conferir "the outgoing note's line, 500 lines against 10" python3 - "$saida/notas_saida.json" "$banco" 1.5 <<'PY'
import json, sys

with open(sys.argv[1]) as f:
    dados = json.load(f)
# Timed in real time: the benchmark's run names end with "/real_time".
medianas = {b["run_name"].removesuffix("/real_time"): b["real_time"] for b in dados["benchmarks"]
            if b.get("aggregate_name") == "median"}
dez = medianas.get(f"NotaSaida/linha/10/{sys.argv[2]}")
quinhentas = medianas.get(f"NotaSaida/linha/500/{sys.argv[2]}")
if not dez or not quinhentas:
    print("FAIL: no figures for the outgoing note's line.")
    sys.exit(1)
limite = float(sys.argv[3])
print()
print(f"a line on a note of 10 lines   {dez:10.1f} us")
print(f"a line on a note of 500 lines  {quinhentas:10.1f} us   {quinhentas / dez:.2f}x (goal at most {limite:g}x)")
if quinhentas / dez > limite:
    print(f"FAIL: a line on the 500-line note costs {quinhentas / dez:.2f}x one on the 10-line note, more than {limite:g}x.")
    sys.exit(1)
print("OK")
PY
# ---- the supplier XML import: register import, write and posting of a 50- and a 500-line note ----
banco="kestrunova_bench_notas_entrada"
echo "== $banco: schema and the catalogue of the notes' supplier"
pg_psql -d postgres -c "create database $banco encoding 'UTF8' template template0"
pg_apply_schema "$banco"
pg_psql -d "$banco" -f "$root/bench/preencher_notas_entrada.sql"
KESTRUNOVA_BENCH_PGHOST=127.0.0.1 KESTRUNOVA_BENCH_PGPORT=$port KESTRUNOVA_BENCH_PGUSER=postgres \
  KESTRUNOVA_BENCH_BANCOS=$banco \
  conferir "bench_importacao_nfe_entrada" "$build/bench/bench_importacao_nfe_entrada" --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_out="$saida/notas_entrada.json" --benchmark_out_format=json "$@"
conferir "the supplier XML import, 500 lines against 50" python3 - "$saida/notas_entrada.json" 5 2 <<'PY'
import json, sys

arquivo, limite, idas_a_mais = sys.argv[1], float(sys.argv[2]), int(sys.argv[3])
with open(arquivo) as f:
    dados = json.load(f)
medianas, idas = {}, {}
for b in dados["benchmarks"]:
    if b.get("aggregate_name") == "median":
        linhas = int(b["run_name"].split("/")[1])
        medianas[linhas] = b["real_time"]
        idas[linhas] = b.get("idas")
p, g = medianas.get(50), medianas.get(500)
if p is None or g is None or idas.get(50) is None or idas.get(500) is None:
    print("FAIL: no figures for the supplier XML import.")
    sys.exit(1)
print()
print(f"import of 50 lines   {p:10.1f} ms   {p / 50:8.3f} ms a line   {int(idas[50]):5} round trips")
print(f"import of 500 lines  {g:10.1f} ms   {g / 500:8.3f} ms a line   {int(idas[500]):5} round trips   "
      f"{g / p:.2f}x 50 lines (goal at most {limite:g}x)")
falhou = False
if g / p > limite:
    print(f"FAIL: 500 lines cost {g / p:.2f}x 50, more than {limite:g}x.")
    falhou = True
if idas[500] > idas[50] + idas_a_mais:
    print(f"FAIL: 500 lines take {int(idas[500] - idas[50])} round trips more than 50, more than {idas_a_mais}.")
    falhou = True
if not falhou:
    print("OK")
sys.exit(1 if falhou else 0)
PY

# ---- the outgoing notes' list filtered on 1 000 and on 100 000 notes ----
bancos_lista=""
for notas in 1000 100000; do
  banco=kestrunova_bench_lista_notas_$notas
  echo "== $banco: schema and $notas outgoing notes"
  pg_psql -d postgres -c "create database $banco encoding 'UTF8' template template0"
  pg_apply_schema "$banco"
  pg_psql -d "$banco" -v notas=$notas -f "$root/bench/preencher_lista_notas_saida.sql"
  bancos_lista="$bancos_lista${bancos_lista:+,}$banco"
done
KESTRUNOVA_BENCH_PGHOST=127.0.0.1 KESTRUNOVA_BENCH_PGPORT=$port KESTRUNOVA_BENCH_PGUSER=postgres \
  KESTRUNOVA_BENCH_BANCOS=$bancos_lista \
  conferir "bench_lista_notas_saida" "$build/bench/bench_lista_notas_saida" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$saida/lista_notas_saida.json" --benchmark_out_format=json "$@"
conferir "the outgoing notes' list on the large history" python3 - "$saida/lista_notas_saida.json" <<'PY'
import json, sys

with open(sys.argv[1]) as f:
    dados = json.load(f)
# Timed in real time: the benchmark's run names end with "/real_time".
medianas = {b["run_name"].removesuffix("/real_time"): b["real_time"] for b in dados["benchmarks"]
            if b.get("aggregate_name") == "median"}
mil = medianas.get("ListaNotasSaida/filtro/kestrunova_bench_lista_notas_1000")
cem_mil = medianas.get("ListaNotasSaida/filtro/kestrunova_bench_lista_notas_100000")
if not mil or not cem_mil:
    print("FAIL: no figures for the outgoing notes' list.")
    sys.exit(1)
print()
print(f"the list's filter on 1 000 notes    {mil:10.1f} us")
print(f"the list's filter on 100 000 notes  {cem_mil:10.1f} us   {cem_mil / mil:.2f}x")
if cem_mil / mil > 2:
    print(f"FAIL: the filter on 100 000 notes costs {cem_mil / mil:.2f}x the one on 1 000, more than 2x.")
    sys.exit(1)
PY

terminou=1
echo
if [ ${#nao_cumpridos[@]} -eq 0 ] && [ "$falhas" = 0 ]; then
  echo "bench/run.sh: every benchmark ran, no ceiling or goal missed."
  exit 0
fi
echo "bench/run.sh: every benchmark ran; missed or failed:"
for n in "${nao_cumpridos[@]}"; do
  echo "  - $n"
done
[ "$falhas" = 0 ] || echo "  - a check outside the list above (see its FAIL)"
exit 1
