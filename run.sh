#!/usr/bin/env bash
# Prepares and starts Kestrunova on this machine.
#
#   ./run.sh        installs the missing packages, builds, prepares the program folder and starts
#                   the program; the first time it also creates a local database and the first user
#   ./run.sh stop   stops the local database cluster
#
# The program folder is ./var, or KESTRUNOVA_HOME when set.
set -euo pipefail

caller_dir=$(pwd)
cd "$(dirname "${BASH_SOURCE[0]}")"
root=$(pwd)
. "$root/scripts/pg.sh"

home=${KESTRUNOVA_HOME:-$root/var}
case $home in /*) ;; *) home=$caller_dir/$home ;; esac
pgdata=$home/pgdata
setup=$root/build/bin/kestrunova-setup

die() {
  echo "run.sh: $*" >&2
  exit 1
}

case ${1:-} in
  stop)
    if [ -f "$pgdata/PG_VERSION" ] && pg_is_running "$pgdata"; then
      pg_stop "$pgdata"
      echo "The database cluster in $pgdata is stopped."
    else
      echo "No database cluster is running in $pgdata."
    fi
    exit 0
    ;;
  "") ;;
  *)
    echo "Usage: ./run.sh [stop]" >&2
    exit 2
    ;;
esac

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<'EOF'
run.sh: there is no display (DISPLAY and WAYLAND_DISPLAY are not set, nor QT_QPA_PLATFORM).
Start it in one of these ways:
  QT_QPA_PLATFORM=vnc ./run.sh         the window is served over VNC: connect a viewer to port 5900
  xvfb-run -a ./run.sh                 on a virtual X display (package xvfb)
  QT_QPA_PLATFORM=offscreen ./run.sh   without any window (only for scripted checks)
EOF
  exit 1
fi

./scripts/deps.sh
pg_find_bin

cmake -S "$root" -B "$root/build" -G Ninja -DKESTRUNOVA_WARNINGS=ON
cmake --build "$root/build" --target kestrunova kestrunova-setup

mkdir -p "$home"
home=$(cd "$home" && pwd)
pgdata=$home/pgdata
export KESTRUNOVA_HOME=$home

# The program's version as it records it in log_versao ("%d.%d.%d.%d"), from the build's configuration.
program_version() {
  local cache=$root/build/CMakeCache.txt part v=()
  for part in MAJOR MINOR PATCH TWEAK; do
    v+=("$(sed -n "s/^CMAKE_PROJECT_VERSION_$part:STATIC=//p" "$cache")")
  done
  printf '%d.%d.%d.%d' "${v[0]:-0}" "${v[1]:-0}" "${v[2]:-0}" "${v[3]:-0}"
}

# Prints a random text of N upper-case letters and digits.
random_password() {
  local n=$1 pw
  pw=$("$setup" senha-aleatoria "$n") || die "kestrunova-setup senha-aleatoria failed."
  [[ $pw =~ ^[A-Z0-9]{$n}$ ]] || die "kestrunova-setup senha-aleatoria gave no password of $n letters and digits."
  printf '%s' "$pw"
}

# First run: a local cluster in <home>/pgdata with database kestrunova, the first company and the
# first user, and CONF/SERVER.XML pointing at it. A failure removes the cluster made so far, so
# that the next run starts afresh.
first_setup() {
  local port db_password admin_password hash

  port=$(pg_free_port 5432)
  db_password=$(random_password 24)

  setting_up=1
  printf '%s\n' "$db_password" | pg_init_cluster "$pgdata" "$port" scram-sha-256
  pg_start "$pgdata"

  export PGHOST=127.0.0.1 PGPORT=$port PGUSER=postgres PGPASSWORD=$db_password
  pg_psql -d postgres -c "create database kestrunova encoding 'UTF8' template template0"
  pg_apply_schema kestrunova

  admin_password=$(random_password 10)
  hash=$(printf '%s\n' "$admin_password" | "$setup" hash-senha)
  [ -n "$hash" ] || die "kestrunova-setup hash-senha gave no hash."

  # Values reach the statements as psql variables only (:'hash' is quoted by psql).
  # The database holds the schema of this version, so the version is registered with it.
  pg_psql -d kestrunova -v hash="$hash" -v versao="$(program_version)" <<'SQL'
begin;
insert into log_versao (versao) values (:'versao');
insert into empresas (emp_001, emp_002, emp_003, ramo_atividade, sit_001, dat_001_1)
values (1, 'MINHA EMPRESA', 'MINHA EMPRESA', 0, 4, localtimestamp);
-- Stock moves without a sector of their own go to sector 1; sales without a customer use customer 0.
insert into setor_estoque (id_setor, id_empresa, descricao, id_situacao) values (1, 1, 'GERAL', 4);
insert into clientes (emp_001, cli_001, cli_002, cli_003, sit_001, b_limite_fiado)
values (1, 0, '(GERAL)', '(GERAL)', 4, false);
insert into usuarios (usu_001, usu_002, usu_003, usu_004, sit_001, dat_001_1)
values (1, 'ADMINISTRADOR', 'ADMIN', :'hash', 4, localtimestamp);
-- The first user holds every right, whatever rights the schema has.
select 'update usuarios set '
       || string_agg(format('%I = true', column_name), ', ' order by ordinal_position)
       || ' where usu_001 = 1'
  from information_schema.columns
 where table_schema = 'public' and table_name = 'usuarios' and data_type = 'boolean'
   and column_name like 'b\_%' and column_name not like 'b\_funcao\_%'
\gexec
commit;
SQL

  mkdir -p "$home/CONF"
  printf '%s\n' "$db_password" |
    "$setup" servidor --servidor 127.0.0.1 --porta "$port" --usuario postgres --banco kestrunova
  [ -f "$home/CONF/SERVER.XML" ] || die "kestrunova-setup servidor did not write $home/CONF/SERVER.XML."
  unset PGPASSWORD
  setting_up=0

  cat <<EOF

Kestrunova is set up in $home
  database: kestrunova on 127.0.0.1:$port (cluster in $pgdata)
  first login: user ADMIN, password $admin_password
This password is shown only this once: write it down.

EOF
}

setting_up=0
on_exit() {
  [ "$setting_up" = 1 ] || return 0
  setting_up=0
  echo "run.sh: the first set-up failed; removing the unfinished cluster in $pgdata." >&2
  if [ -f "$pgdata/PG_VERSION" ] && pg_is_running "$pgdata"; then pg_stop "$pgdata" || true; fi
  rm -rf "$pgdata"
  rm -f "$home/CONF/SERVER.XML"
}
trap on_exit EXIT

if [ ! -f "$home/CONF/SERVER.XML" ]; then
  if [ -d "$pgdata" ] && [ -n "$(ls -A "$pgdata" 2>/dev/null)" ]; then
    die "$pgdata holds a database cluster but $home/CONF/SERVER.XML is missing.
Restore SERVER.XML, or remove $pgdata to start afresh (its data is lost)."
  fi
  first_setup
fi

# A folder whose SERVER.XML points elsewhere has no local cluster to start.
if [ -f "$pgdata/PG_VERSION" ] && ! pg_is_running "$pgdata"; then
  pg_start "$pgdata"
  echo "Database cluster started on 127.0.0.1:$(pg_port "$pgdata")."
fi

exec "$root/build/bin/kestrunova"
