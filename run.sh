#!/usr/bin/env bash
# Prepares and starts Kestrunova on this machine.
#
#   ./run.sh        installs the missing packages, builds, prepares the program folder and starts
#                   the program; the first time it also creates a local database and the first user
#   ./run.sh setup  the same without starting the program: the folder is ready and its cluster runs
#   ./run.sh stop   stops the local database cluster
#
# The program folder is ./var, or KESTRUNOVA_HOME when set. The program is built optimised (Release)
# in ./build-release, or KESTRUNOVA_RELEASE_DIR; the tests' build (./build) has no optimisation. With
# KESTRUNOVA_NO_BUILD=1 the programs already built in KESTRUNOVA_BUILD_DIR (or else the optimised
# folder) are used as they are (no package check, no build). A new cluster listens on the first free
# port from KESTRUNOVA_PGPORT (default 5432); so does a stopped one whose port another program took.
set -euo pipefail

caller_dir=$(pwd)
cd "$(dirname "${BASH_SOURCE[0]}")"
root=$(pwd)
. "$root/scripts/pg.sh"

build=${KESTRUNOVA_RELEASE_DIR:-$root/build-release}
if [ "${KESTRUNOVA_NO_BUILD:-}" = 1 ] && [ -n "${KESTRUNOVA_BUILD_DIR:-}" ]; then
  build=$KESTRUNOVA_BUILD_DIR
fi
case $build in /*) ;; *) build=$caller_dir/$build ;; esac
home=${KESTRUNOVA_HOME:-$root/var}
case $home in /*) ;; *) home=$caller_dir/$home ;; esac
setup=$build/bin/kestrunova-setup

# The two database roles. The owner holds the database and every object in it; the schema updater
# runs as it, asking for its password. The program logs in as the login role, which may read and
# write rows, use the sequences and call the functions, and nothing else: no object of its own, no
# change to the schema. Neither may create roles or databases or act as a superuser.
db_owner=kestrunova
db_login=kestrunova_login
# Clusters of program folders that the postgres system user cannot enter (root's own folders).
shared_clusters=/var/lib/kestrunova

die() {
  echo "run.sh: $*" >&2
  exit 1
}

# The cluster folder of a program folder that the postgres system user cannot enter: a name of its
# own under /var/lib/kestrunova, the same every time for the same folder.
private_cluster_dir() {
  local id
  id=$(printf '%s' "$1" | sha256sum | cut -c1-16)
  printf '%s/%s\n' "$shared_clusters" "$id"
}

# Prints where the cluster of the program folder HOME is or will be: <home>/pgdata, or what that
# link points at. A new cluster of a folder that the postgres system user cannot enter goes to
# /var/lib/kestrunova (when run as root: otherwise the cluster belongs to whoever runs this).
cluster_dir() {
  local h=$1 other
  if [ -L "$h/pgdata" ]; then
    readlink "$h/pgdata"
    return 0
  fi
  if [ "$(id -u)" -ne 0 ] || [ -n "$(ls -A "$h/pgdata" 2>/dev/null)" ]; then
    printf '%s\n' "$h/pgdata"
    return 0
  fi
  other=$(private_cluster_dir "$h")
  if [ -f "$other/PG_VERSION" ] || ! (cd / && runuser -u postgres -- test -x "$h"); then
    printf '%s\n' "$other"
  else
    printf '%s\n' "$h/pgdata"
  fi
}

mode=run
case ${1:-} in
  stop)
    if [ -d "$home" ]; then home=$(cd "$home" && pwd -P); fi
    pgdata=$(cluster_dir "$home")
    if [ -f "$pgdata/PG_VERSION" ] && pg_is_running "$pgdata"; then
      pg_stop "$pgdata"
      echo "The database cluster in $pgdata is stopped."
    else
      echo "No database cluster is running in $pgdata."
    fi
    exit 0
    ;;
  setup) mode=setup ;;
  "") ;;
  *)
    echo "Usage: ./run.sh [setup|stop]" >&2
    exit 2
    ;;
esac

if [ "$mode" = run ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<'EOF'
run.sh: there is no display (DISPLAY and WAYLAND_DISPLAY are not set, nor QT_QPA_PLATFORM).
Start it in one of these ways:
  QT_QPA_PLATFORM=vnc ./run.sh         the window is served over VNC: connect a viewer to port 5900
  xvfb-run -a ./run.sh                 on a virtual X display (package xvfb)
  QT_QPA_PLATFORM=offscreen ./run.sh   without any window (only for scripted checks)
  ./run.sh setup                       only prepare the folder and the database
EOF
  exit 1
fi

if [ "${KESTRUNOVA_NO_BUILD:-}" = 1 ]; then
  if [ ! -x "$setup" ] || [ ! -x "$build/bin/kestrunova" ]; then
    die "KESTRUNOVA_NO_BUILD=1 but $build/bin holds no built program."
  fi
else
  ./scripts/deps.sh
  # A clone of the same commit reuses the compiles of another one on this machine.
  export CCACHE_BASEDIR=$root
  # The same configuration as bench/run.sh's, which builds its benchmarks in this folder too. Warnings
  # are the tests' concern: the program's build never stops on one.
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRUNOVA_WARNINGS=OFF
  cmake --build "$build" --target kestrunova kestrunova-setup
fi
pg_find_bin

mkdir -p "$home"
home=$(cd "$home" && pwd -P)
pgdata=$(cluster_dir "$home")
export KESTRUNOVA_HOME=$home

# The program's version as it records it in log_versao ("%d.%d.%d.%d"), from the build's configuration.
program_version() {
  local cache=$build/CMakeCache.txt part v=()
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

# Who may log in to a cluster made here: the program's role with its password over TCP, and the
# superuser only through the cluster's unix socket as the system user that owns the cluster (peer).
# The superuser has no password: nobody reaches it over the network.
write_access_rules() {
  local owner
  if [ "$(id -u)" -eq 0 ]; then owner=postgres; else owner=$(id -un); fi
  pg_write_conf "$pgdata" pg_hba.conf <<EOF
# TYPE  DATABASE  USER      ADDRESS       METHOD
local   all       postgres                peer map=dono
host    all       all       127.0.0.1/32  scram-sha-256
EOF
  pg_write_conf "$pgdata" pg_ident.conf <<EOF
# MAPNAME  SYSTEM-USERNAME  PG-USERNAME
dono       $owner  postgres
EOF
}

# Creates the login role with the password given, or gives it that password when it exists. Runs as
# the cluster's superuser (the connection of the caller's PG* variables, or the caller's pg_psql).
create_login_role() {
  KESTRUNOVA_LOGIN_PASSWORD=$1 pg_psql -d postgres -v role="$db_login" <<'SQL'
\getenv role_password KESTRUNOVA_LOGIN_PASSWORD
set log_statement = 'none';
set log_min_error_statement = 'panic';
select case when exists (select from pg_roles where rolname = :'role') then 'alter' else 'create' end as verbo \gset
:verbo role :"role" login nosuperuser nocreaterole nocreatedb noreplication nobypassrls password :'role_password';
\unset role_password
SQL
}

# First run: a local cluster with database kestrunova owned by the owner role, the first company and
# the first user, and CONF/SERVER.XML pointing at it with the login role. A failure removes the
# cluster made so far, so that the next run starts afresh.
first_setup() {
  local port admin_password owner_password login_password user_password hash kitchen

  if [ "$pgdata" != "$home/pgdata" ]; then
    echo "The postgres system user cannot enter $home: the database cluster goes to $pgdata."
  fi
  port=$(pg_free_port "${KESTRUNOVA_PGPORT:-5432}")
  # The superuser's password serves the steps below only: it is dropped before the set-up ends.
  admin_password=$(random_password 24)
  owner_password=$(random_password 24)
  login_password=$(random_password 24)

  setting_up=1
  if [ "$pgdata" != "$home/pgdata" ]; then
    mkdir -p "$shared_clusters"
    chmod 755 "$shared_clusters"
    if [ -d "$home/pgdata" ]; then rmdir "$home/pgdata"; fi # empty, left by an earlier try
    ln -s "$pgdata" "$home/pgdata"
  fi
  printf '%s\n' "$admin_password" | pg_init_cluster "$pgdata" "$port" scram-sha-256
  write_access_rules
  port=$(pg_start_any_port "$pgdata")

  # A set-up cut short is made again from nothing, so its statements need not wait for the disk.
  export PGHOST=127.0.0.1 PGPORT=$port PGUSER=postgres PGPASSWORD=$admin_password PGOPTIONS="-c synchronous_commit=off"
  # The roles' passwords reach psql through its environment, never its command line, and the
  # statements that hold them are kept out of the server's log even if they fail.
  KESTRUNOVA_ROLE_PASSWORD=$owner_password pg_psql -d postgres -v role="$db_owner" <<'SQL'
\getenv role_password KESTRUNOVA_ROLE_PASSWORD
set log_statement = 'none';
set log_min_error_statement = 'panic';
create role :"role" login nosuperuser nocreaterole nocreatedb noreplication nobypassrls password :'role_password';
\unset role_password
create database kestrunova owner :"role" encoding 'UTF8' template template0;
revoke all on database kestrunova from public;
SQL
  create_login_role "$login_password"
  pg_psql -d postgres -c "alter role postgres password null"

  # Everything in the database is made by the owner role, so that it owns it.
  export PGUSER=$db_owner PGPASSWORD=$owner_password
  pg_apply_schema kestrunova
  # The published lists of the base tables, written by the schema updater's own checks from the
  # program's copy of db/dados.
  printf '%s\n' "$owner_password" |
    "$setup" sementes --servidor 127.0.0.1 --porta "$port" --usuario "$db_owner" --banco kestrunova ||
    die "kestrunova-setup sementes could not write the base lists."
  pg_grant_login kestrunova "$db_owner" "$db_login"

  user_password=$(random_password 10)
  hash=$(printf '%s\n' "$user_password" | "$setup" hash-senha)
  [ -n "$hash" ] || die "kestrunova-setup hash-senha gave no hash."

  # Values reach the statements as psql variables only (:'hash' is quoted by psql).
  # The database holds the schema of this version, so the version is registered with it.
  pg_psql -d kestrunova -v hash="$hash" -v versao="$(program_version)" <<'SQL'
begin;
insert into log_versao (versao) values (:'versao');
-- The tabs are numbered 1 to 999 until the shop sets its own range: the settings form saves only
-- with a range, and a shop without tabs never sees it.
insert into empresas (emp_001, emp_002, emp_003, ramo_atividade, sit_001, dat_001_1, numero_comanda_inicio,
                      numero_comanda_fim)
values (1, 'MINHA EMPRESA', 'MINHA EMPRESA', 0, 4, localtimestamp, 1, 999);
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

  printf '%s\n' "$login_password" |
    "$setup" servidor --servidor 127.0.0.1 --porta "$port" --usuario "$db_login" --banco kestrunova
  [ -f "$home/CONF/SERVER.XML" ] || die "kestrunova-setup servidor did not write $home/CONF/SERVER.XML."
  # The database is made once, here: this folder's terminal is its first, and prints the kitchen
  # orders until the settings move that job to another computer.
  kitchen=$("$setup" primeiro-terminal) || die "kestrunova-setup primeiro-terminal failed."
  unset PGHOST PGPORT PGUSER PGPASSWORD PGOPTIONS admin_password login_password
  setting_up=0

  cat <<EOF

Kestrunova is set up in $home
  database: kestrunova on 127.0.0.1:$port, the program logs in as $db_login (cluster in $pgdata)
  schema owner, for the schema updater: role $db_owner, password $owner_password
  first login: user ADMIN, password $user_password
These passwords are shown only this once: write them down.

EOF
  if [ "$kitchen" = cozinha ]; then
    cat <<'EOF'
Kitchen orders print from this computer: its setting "Imprimir pedidos à cozinha a partir deste
computador" (CONFIGURAÇÃO PRINCIPAL, tab Geral) is on. To print them on another computer, turn it
on there and off here.

EOF
  fi
}

# A folder of an earlier version logs in as the role that owns its database (the program's own role
# or the superuser postgres). That role stays the owner, for the schema updater; a login role is
# made with the rights the program needs, and CONF/SERVER.XML names it from now on.
convert_roles() {
  local servidor porta usuario banco senha login_password owner super
  {
    IFS= read -r servidor
    IFS= read -r porta
    IFS= read -r usuario
    IFS= read -r banco
    IFS= read -r senha
  } < <("$setup" servidor-ler) || die "kestrunova-setup servidor-ler could not read $home/CONF/SERVER.XML."
  [ "$usuario" != "$db_login" ] || return 0
  super=$(PGHOST=127.0.0.1 PGPORT=$porta PGUSER=$usuario PGPASSWORD=$senha pg_psql -d "$banco" -At \
    -c "select rolsuper from pg_roles where rolname = current_user") ||
    die "could not log in to $banco as $usuario to make the program's login role."
  owner=$(PGHOST=127.0.0.1 PGPORT=$porta PGUSER=$usuario PGPASSWORD=$senha pg_psql -d "$banco" -At \
    -c "select pg_get_userbyid(datdba) from pg_database where datname = current_database()")
  login_password=$(random_password 24)
  (
    if [ "$super" = t ]; then
      export PGHOST=127.0.0.1 PGPORT=$porta PGUSER=$usuario PGPASSWORD=$senha
    else
      # The superuser through the cluster's socket, as the system user that owns the cluster.
      pg_psql() {
        pg_as_owner env PGCLIENTENCODING=UTF8 PGHOST="$pgdata" PGPORT="$porta" PGUSER=postgres \
          KESTRUNOVA_LOGIN_PASSWORD="${KESTRUNOVA_LOGIN_PASSWORD:-}" "$PG_BIN/psql" -v ON_ERROR_STOP=1 -X -q "$@"
      }
    fi
    create_login_role "$login_password"
    pg_grant_login "$banco" "$owner" "$db_login"
  ) || die "could not make the program's login role $db_login."
  printf '%s\n' "$login_password" |
    "$setup" servidor --servidor "$servidor" --porta "$porta" --usuario "$db_login" --banco "$banco"
  echo
  echo "The database of $home now has two roles: the program logs in as $db_login, which may change"
  echo "rows but not the schema; $owner keeps the schema, and the schema updater asks for its password."
  if [ "$usuario" = "$owner" ]; then
    echo "  the password of $owner (it was in CONF/SERVER.XML): $senha"
    echo "This password is shown only this once: write it down."
  fi
  echo
}

setting_up=0
on_exit() {
  [ "$setting_up" = 1 ] || return 0
  setting_up=0
  echo "run.sh: the first set-up failed; removing the unfinished cluster in $pgdata." >&2
  if [ -f "$pgdata/PG_VERSION" ] && pg_is_running "$pgdata"; then pg_stop "$pgdata" || true; fi
  rm -rf "$pgdata"
  if [ -L "$home/pgdata" ]; then rm -f "$home/pgdata"; fi
  rm -f "$home/CONF/SERVER.XML"
}
trap on_exit EXIT

# CONF holds the database password (protected) and the terminal's settings: its owner only.
mkdir -p "$home/CONF"
chmod -R go-rwx "$home/CONF" || echo "run.sh: $home/CONF could not be made private to its owner." >&2

if [ ! -f "$home/CONF/SERVER.XML" ]; then
  if [ -d "$pgdata" ] && [ -n "$(ls -A "$pgdata" 2>/dev/null)" ]; then
    die "$pgdata holds a database cluster but $home/CONF/SERVER.XML is missing.
Restore SERVER.XML, or remove $pgdata to start afresh (its data is lost)."
  fi
  first_setup
fi

# Starts the folder's stopped cluster. It listens on 127.0.0.1 for this folder's program alone, so
# when another program took its port since it last ran, it moves to the first free port from
# KESTRUNOVA_PGPORT, as the first set-up chose it, and CONF/SERVER.XML follows when it names it.
start_cluster() {
  local old port servidor porta usuario banco senha
  old=$(pg_port "$pgdata")
  if ! pg_port_busy "$old" && pg_start "$pgdata"; then
    return 0
  fi
  # Failed for another reason: its log has been shown.
  pg_port_busy "$old" || return 1
  pg_set_port "$pgdata" "$(pg_free_port "${KESTRUNOVA_PGPORT:-5432}")"
  if ! port=$(pg_start_any_port "$pgdata"); then
    pg_set_port "$pgdata" "$old"
    return 1
  fi
  echo "Port $old is taken by another program: the database cluster now listens on port $port."
  {
    IFS= read -r servidor
    IFS= read -r porta
    IFS= read -r usuario
    IFS= read -r banco
    IFS= read -r senha
  } < <("$setup" servidor-ler) || die "kestrunova-setup servidor-ler could not read $home/CONF/SERVER.XML."
  if [ "$porta" = "$old" ] && { [ "$servidor" = 127.0.0.1 ] || [ "$servidor" = localhost ]; }; then
    printf '%s\n' "$senha" |
      "$setup" servidor --servidor "$servidor" --porta "$port" --usuario "$usuario" --banco "$banco" ||
      die "could not write the new port $port into $home/CONF/SERVER.XML."
  fi
}

# A folder whose SERVER.XML points elsewhere has no local cluster to start.
if [ -f "$pgdata/PG_VERSION" ] && ! pg_is_running "$pgdata"; then
  start_cluster
  echo "Database cluster started on 127.0.0.1:$(pg_port "$pgdata") (in $pgdata)."
fi
if [ -f "$pgdata/PG_VERSION" ]; then convert_roles; fi

if [ "$mode" = setup ]; then
  echo "The program folder $home is ready; start the program with ./run.sh."
  exit 0
fi
exec "$build/bin/kestrunova"
