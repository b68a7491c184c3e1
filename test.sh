#!/usr/bin/env bash
# Builds Kestrunova with warnings on and runs every test against a throwaway PostgreSQL cluster.
# Arguments are handed to ctest, e.g. ./test.sh -R Login
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")"
root=$(pwd)

./scripts/deps.sh
. "$root/scripts/pg.sh"
pg_find_bin

# The test programs list their cases at build time, and they create a QApplication to do so.
export QT_QPA_PLATFORM=offscreen

# The tests' configuration: no optimisation, which builds fastest; ./run.sh builds the program
# optimised in a folder of its own.
# KESTRUNOVA_BUILD_DIR lets several developers of one machine build apart.
build=${KESTRUNOVA_BUILD_DIR:-$root/build}
# A clean clone of the same commit reuses the compiles of the developer's own build on this machine:
# ccache sees the paths under the repository as relative ones.
export CCACHE_BASEDIR=$root
cmake -S "$root" -B "$build" -G Ninja -DKESTRUNOVA_WARNINGS=ON -DKESTRUNOVA_BENCH=OFF
cmake --build "$build"

cluster=""
run_files=""
ctest_pid=""
cleanup() {
  if [ -n "$ctest_pid" ]; then
    kill -TERM -- "-$ctest_pid" 2>/dev/null || kill -TERM "$ctest_pid" 2>/dev/null || true
    wait "$ctest_pid" 2>/dev/null || true
    ctest_pid=""
  fi
  if [ -n "$cluster" ]; then
    if pg_is_running "$cluster"; then
      pg_stop "$cluster" || echo "test.sh: could not stop the test cluster in $cluster" >&2
    fi
    rm -rf "$cluster"
    cluster=""
  fi
  if [ -n "$run_files" ]; then
    rm -rf "$run_files"
    run_files=""
  fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The test cluster lives in memory when there is room (each test copies the template and drops its
# copy: some 550 files made and removed per test), else under TMPDIR.
# KESTRUNOVA_TEST_CLUSTER_PARENT names the folder to hold it.
cluster_parent=${KESTRUNOVA_TEST_CLUSTER_PARENT:-}
if [ -z "$cluster_parent" ]; then
  cluster_parent=${TMPDIR:-/tmp}
  if [ -d /dev/shm ] && [ -w /dev/shm ] && [ -x /dev/shm ] \
    && [ "$(df -Pk /dev/shm 2>/dev/null | awk 'NR == 2 { print $4 }')" -ge 2097152 ] 2>/dev/null; then
    cluster_parent=/dev/shm
  fi
fi
cluster=$(mktemp -d "$cluster_parent/kestrunova-test.XXXXXX")
port=$(pg_free_port 55432)
pg_init_cluster "$cluster" "$port" trust --no-sync
# Everyone is trusted but the members of kestrunova_com_senha, who must give their password: the
# tests of a wrong password log in as one of them.
hba=$(cat "$cluster/pg_hba.conf")
printf 'host all +kestrunova_com_senha 127.0.0.1/32 scram-sha-256\n%s\n' "$hba" | pg_write_conf "$cluster" pg_hba.conf
# Nothing here has to survive a crash; the tests run many connections at once. Little WAL: the
# tests' databases are copied from the template file by file (BancoTeste), not through the WAL.
pg_add_settings "$cluster" \
  "fsync = off" \
  "full_page_writes = off" \
  "synchronous_commit = off" \
  "wal_level = minimal" \
  "max_wal_senders = 0" \
  "max_wal_size = 256MB" \
  "max_connections = 300"

port=$(pg_start_any_port "$cluster")

export PGHOST=127.0.0.1 PGPORT=$port PGUSER=postgres
unset PGPASSWORD PGDATABASE PGSERVICE
# The two roles of a shop's database: the owner of the schema, which makes every object of the
# template, and the program's login role with the rights the program's statements need.
pg_psql -d postgres -c "create role kestrunova_dono login nosuperuser nocreatedb nocreaterole" \
  -c "create role kestrunova_login login nosuperuser nocreatedb nocreaterole"
pg_psql -d postgres -c "create database kestrunova_modelo owner kestrunova_dono encoding 'UTF8' template template0"
PGUSER=kestrunova_dono pg_apply_schema kestrunova_modelo
PGUSER=kestrunova_dono pg_grant_login kestrunova_modelo kestrunova_dono kestrunova_login
pg_psql -d postgres -c "alter database kestrunova_modelo is_template true"
pg_psql -d postgres -c "create role kestrunova_com_senha nologin"

# The tests get their own variables; libpq's would silently redirect connections that the
# tests mean to fail.
unset PGHOST PGPORT PGUSER

export KESTRUNOVA_TEST_PGHOST=127.0.0.1
export KESTRUNOVA_TEST_PGPORT=$port
export KESTRUNOVA_TEST_PGUSER=postgres
export KESTRUNOVA_TEST_PGUSER_DONO=kestrunova_dono
export KESTRUNOVA_TEST_PGUSER_LOGIN=kestrunova_login
export KESTRUNOVA_TEST_TEMPLATE=kestrunova_modelo
export KESTRUNOVA_TEST_GRUPO_SENHA=kestrunova_com_senha
# What the tests make once for the whole run and copy from there (the test certificates, the fixtures'
# password hashes): tests/support/uma_vez_por_execucao.sh and ArquivosDaExecucao.h.
run_files=$(mktemp -d "${TMPDIR:-/tmp}/kestrunova-test-files.XXXXXX")
export KESTRUNOVA_TEST_ARQUIVOS_EXECUCAO=$run_files
# The official NF-e schemas lie beside the repository, never inside it; a test without them skips.
export KESTRUNOVA_TEST_SCHEMAS_NFE=${KESTRUNOVA_TEST_SCHEMAS_NFE:-$root/../shared/testdata/nfe/schemas/PL_009_V4}

# More tests than cores at once: a test spends part of its time waiting for the server and for the
# programs it starts. KESTRUNOVA_TEST_JOBS overrides the number.
cores=$(nproc)
jobs=${KESTRUNOVA_TEST_JOBS:-$((cores * 2 > cores + 4 ? cores * 2 : cores + 4))}

# ctest and its tests run in a process group of their own, so that an interrupt or a stop stops
# them at once (bash runs its traps only after the foreground command ends) before the cluster goes.
status=0
setsid -w ctest --test-dir "$build" --output-on-failure -j"$jobs" "$@" &
ctest_pid=$!
wait "$ctest_pid" || status=$?
ctest_pid=""
exit "$status"
