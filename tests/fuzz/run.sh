#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz (clang with libFuzzer and the address and undefined-behaviour
# sanitizers) in a folder of their own and runs each for a bounded time, from its seeds in
# tests/fuzz/corpus/<target>. Never run by ./test.sh.
#
#   tests/fuzz/run.sh [seconds per target] [target...]     e.g. tests/fuzz/run.sh 600 fuzz_OFXReader
#
# Seconds per target: the argument, else KESTRUNOVA_FUZZ_SEGUNDOS, else 15 (twenty targets, about
# five minutes). KESTRUNOVA_FUZZ_DIR is the build folder (./build-fuzz); the inputs each
# target found worth keeping grow in <folder>/corpus/<target> from run to run (the seeds in the
# repository are only read); what it found wrong (a crash, a sanitizer's report, a time-out, memory
# beyond the limit) is in <folder>/achados/<target>/, and the exit status is then 1.
# KESTRUNOVA_FUZZ_OPCOES adds libFuzzer options, e.g. "-fork=4 -ignore_crashes=1" to go on after a
# finding, or "-max_len=65536" for longer inputs.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${KESTRUNOVA_FUZZ_DIR:-$root/build-fuzz}
segundos=${KESTRUNOVA_FUZZ_SEGUNDOS:-15}
if [ $# -gt 0 ] && [[ $1 =~ ^[0-9]+$ ]]; then
  segundos=$1
  shift
fi

if ! command -v clang++ >/dev/null; then
  echo "tests/fuzz/run.sh: clang++ not found (Debian: apt-get install clang, which brings libFuzzer)" >&2
  exit 2
fi

export CCACHE_BASEDIR=$root
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DKESTRUNOVA_FUZZ=ON \
  -DKESTRUNOVA_TESTS=OFF -DKESTRUNOVA_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz

if [ $# -gt 0 ]; then
  alvos=("$@")
else
  alvos=()
  for pasta in "$root"/tests/fuzz/corpus/*/; do
    alvos+=("$(basename "$pasta")")
  done
fi

# Qt wants a private runtime folder; the sanitizers stop at their first report.
runtime=$(mktemp -d "${TMPDIR:-/tmp}/kestrunova-fuzz.XXXXXX")
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

status=0
resumo=()
for alvo in "${alvos[@]}"; do
  programa=$build/tests/fuzz/$alvo
  if [ ! -x "$programa" ] || [ ! -d "$root/tests/fuzz/corpus/$alvo" ]; then
    echo "tests/fuzz/run.sh: no target $alvo" >&2
    exit 2
  fi
  mkdir -p "$build/corpus/$alvo" "$build/achados/$alvo"
  log=$build/achados/$alvo.log
  echo "== $alvo, ${segundos}s"
  # shellcheck disable=SC2086
  if "$programa" -max_total_time="$segundos" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/achados/$alvo/" ${KESTRUNOVA_FUZZ_OPCOES:-} \
    "$build/corpus/$alvo" "$root/tests/fuzz/corpus/$alvo" >"$log" 2>&1; then
    resultado="nothing found"
  else
    resultado="FOUND something: $log, inputs in $build/achados/$alvo/"
    status=1
  fi
  execucoes=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  resumo+=("$alvo: $execucoes inputs, $resultado")
  echo "   ${resumo[-1]}"
done

echo
printf '%s\n' "${resumo[@]}"
exit "$status"
