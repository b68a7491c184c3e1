#!/usr/bin/env bash
# ./run.sh as a person runs it, with the programs already built and no display:
#   tst_run.sh CASE SOURCE_DIR BUILD_DIR
# CASE is one of
#   PastaNova               a program folder made from nothing: the schema belongs to an owner role,
#                           the program logs in as a login role that changes rows only; neither is a
#                           superuser or may create roles; the base tables hold the published lists;
#                           CONF is its owner's only; a start that finds the cluster's port taken
#                           moves it to a free one
#   PastaAntigaComPostgres  a folder of an earlier version, whose SERVER.XML names postgres, starts:
#                           postgres keeps the schema and the program logs in as a new login role
#   PastaAntigaComKestrunova a folder made when the program's one role kestrunova owned everything:
#                           kestrunova stays the owner, a new login role goes into SERVER.XML
#   PastaPrivadaDoRoot      (root only) a clone inside a folder only root enters: its cluster lives
#                           under /var/lib/kestrunova, and ./run.sh stop finds it there
# Everything lives in a temporary folder and on ports from 56432 on; every cluster made here is
# stopped and removed however the test ends. Exit 77 means skipped.
set -euo pipefail

caso=$1
src=$2
build=$3
. "$src/scripts/pg.sh"
pg_find_bin

unset PGHOST PGPORT PGUSER PGPASSWORD PGDATABASE PGSERVICE KESTRUNOVA_HOME
export QT_QPA_PLATFORM=offscreen KESTRUNOVA_BUILD_DIR=$build KESTRUNOVA_NO_BUILD=1 KESTRUNOVA_PGPORT=56432

if [ "$caso" = PastaPrivadaDoRoot ] && [ "$(id -u)" -ne 0 ]; then
  echo "skipped: only root can leave a folder the postgres system user cannot enter"
  exit 77
fi

tmp=$(mktemp -d "${TMPDIR:-/tmp}/kestrunova-runsh.XXXXXX")
# The postgres system user must reach the folders of the first two cases.
chmod 755 "$tmp"
export KESTRUNOVA_KEY_FILE=$tmp/chave/machine.key

prog_pid=""
ocupante="" # a listener holding a port
clusters=() # every folder a cluster of this test may be in
cleanup() {
  if [ -n "$prog_pid" ]; then
    kill -TERM "$prog_pid" 2>/dev/null || true
    wait "$prog_pid" 2>/dev/null || true
    prog_pid=""
  fi
  if [ -n "$ocupante" ]; then
    kill "$ocupante" 2>/dev/null || true
    wait "$ocupante" 2>/dev/null || true
    ocupante=""
  fi
  local c
  for c in "${clusters[@]}"; do
    if [ -f "$c/PG_VERSION" ] && pg_is_running "$c"; then pg_stop "$c" >/dev/null 2>&1 || true; fi
    rm -rf "$c"
  done
  clusters=()
  rmdir /var/lib/kestrunova 2>/dev/null || true # only when no other cluster lives there
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

falhas=0
falha() {
  echo "FAIL: $*" >&2
  falhas=$((falhas + 1))
}
igual() { # what expected actual
  if [ "$2" != "$3" ]; then falha "$1: expected [$2], got [$3]"; fi
}

# The cluster's superuser, as the system user that owns the cluster (peer login through its socket),
# or, with senha_admin set, with that password over TCP (a cluster of an earlier version).
senha_admin=""
sql() { # cluster port sql
  if [ -n "$senha_admin" ]; then
    PGPASSWORD=$senha_admin PGCLIENTENCODING=UTF8 "$PG_BIN/psql" -X -q -At -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$2" \
      -U postgres -d kestrunova -c "$3"
  else
    pg_as_owner env PGCLIENTENCODING=UTF8 "$PG_BIN/psql" -X -q -At -v ON_ERROR_STOP=1 -h "$1" -p "$2" -U postgres \
      -d kestrunova -c "$3"
  fi
}

modo() { stat -c %a "$1"; }

# The modes of CONF and of every file in it, e.g. "CONF 700, SERVER.XML 600, ...".
modos_conf() {
  local h=$1 f out
  out="CONF $(modo "$h/CONF")"
  for f in "$h"/CONF/*; do out="$out, ${f##*/} $(modo "$f")"; done
  printf '%s\n' "$out"
}

programa_versao() {
  local part v=()
  for part in MAJOR MINOR PATCH TWEAK; do
    v+=("$(sed -n "s/^CMAKE_PROJECT_VERSION_$part:STATIC=//p" "$build/CMakeCache.txt")")
  done
  printf '%d.%d.%d.%d' "${v[0]:-0}" "${v[1]:-0}" "${v[2]:-0}" "${v[3]:-0}"
}

# Starts RUN_SH (./run.sh of some clone) for the program folder HOME in the background and waits
# until the program is connected: its version row is in, its settings file made, and its session
# open. Sets usuario to the user name of the program's session.
usuario=""
# Sets port to the port the cluster listens on once the program is up: ./run.sh moves a cluster
# whose port another program took meanwhile (the other tests' clusters among them).
iniciar_programa() { # run_sh home cluster versoes_antes
  local run_sh=$1 h=$2 c=$3 antes=$4
  usuario=""
  KESTRUNOVA_HOME=$h "$run_sh" >"$tmp/programa.log" 2>&1 &
  prog_pid=$!
  for _ in $(seq 1 120); do
    if ! kill -0 "$prog_pid" 2>/dev/null; then break; fi
    if [ -f "$c/kestrunova.port" ] && [ -f "$h/CONF/CONFIGURACAO.XML" ]; then
      port=$(pg_port "$c")
      if [ "$(sql "$c" "$port" "select count(*) from log_versao" 2>/dev/null || echo 0)" -gt "$antes" ]; then
        usuario=$(sql "$c" "$port" "select string_agg(distinct usename, ',') from pg_stat_activity
                                     where datname = 'kestrunova' and backend_type = 'client backend'
                                       and pid <> pg_backend_pid()")
        [ -n "$usuario" ] && break
      fi
    fi
    sleep 0.5
  done
  if [ -z "$usuario" ]; then
    echo "The program did not connect. Its output:" >&2
    cat "$tmp/programa.log" >&2 || true
    echo "Log/erros.log:" >&2
    cat "$h/Log/erros.log" >&2 2>/dev/null || true
    return 1
  fi
}

parar_programa() {
  kill -TERM "$prog_pid" 2>/dev/null || true
  wait "$prog_pid" 2>/dev/null || true
  prog_pid=""
}

# The login role the program uses may change rows and nothing of the schema, nor make roles.
verificar_papel_login() { # cluster port owner
  local c=$1 port=$2 dono=$3 saida comando
  igual "login role: superuser, may create roles, may create databases" "f|f|f" \
    "$(sql "$c" "$port" "select rolsuper, rolcreaterole, rolcreatedb from pg_roles where rolname = 'kestrunova_login'")"
  for comando in "create table intrusa (x integer)" "drop table log_versao" "alter table usuarios add column x integer" \
    "create role kestrunova_intruso"; do
    if saida=$(sql "$c" "$port" "set role kestrunova_login; $comando" 2>&1); then
      falha "the login role could: $comando"
    elif [[ $saida != *"permission denied"* && $saida != *"must be owner"* ]]; then
      falha "$comando as the login role: $saida"
    fi
  done
  igual "the login role writes and deletes rows" 1 \
    "$(sql "$c" "$port" "set role kestrunova_login; insert into log_versao (versao) values ('t');
                         with d as (delete from log_versao where versao = 't' returning 1) select count(*) from d")"
  igual "objects not owned by the owner role" 0 \
    "$(sql "$c" "$port" "select count(*) from pg_class k join pg_namespace n on n.oid = k.relnamespace
                          where n.nspname = 'public' and pg_get_userbyid(k.relowner) <> '$dono'")"
  igual "the database's owner" "$dono" \
    "$(sql "$c" "$port" "select pg_get_userbyid(datdba) from pg_database where datname = 'kestrunova'")"
}

# What a program folder made by ./run.sh holds: the owner role owning the database and all of it, the
# program logged in as the login role, no superuser password, the first company and user, CONF for
# its owner only.
verificar_pasta_nova() { # home cluster
  local h=$1 c=$2 port saida
  iniciar_programa "$run_sh" "$h" "$c" 1
  igual "the program's database user" kestrunova_login "$usuario"
  port=$(pg_port "$c")
  verificar_papel_login "$c" "$port" kestrunova
  igual "superuser, may create roles, may create databases" "f|f|f" \
    "$(sql "$c" "$port" "select rolsuper, rolcreaterole, rolcreatedb from pg_roles where rolname = 'kestrunova'")"
  if saida=$(sql "$c" "$port" "set role kestrunova; create role kestrunova_intruso" 2>&1); then
    falha "the program's role created a role"
  elif [[ $saida != *"permission denied"* ]]; then
    falha "create role as the program's role: $saida"
  fi
  igual "owner of the database" kestrunova \
    "$(sql "$c" "$port" "select pg_get_userbyid(datdba) from pg_database where datname = 'kestrunova'")"
  igual "tables, sequences and indexes not owned by the program's role" 0 \
    "$(sql "$c" "$port" "select count(*) from pg_class k join pg_namespace n on n.oid = k.relnamespace
                          where n.nspname = 'public' and pg_get_userbyid(k.relowner) <> 'kestrunova'")"
  # A trusted extension's functions belong to the superuser whoever creates it; the extension itself
  # is the owner's.
  igual "functions not owned by the program's role" 0 \
    "$(sql "$c" "$port" "select count(*) from pg_proc p join pg_namespace n on n.oid = p.pronamespace
                          where n.nspname = 'public' and pg_get_userbyid(p.proowner) <> 'kestrunova'
                            and not exists (select from pg_depend d where d.classid = 'pg_proc'::regclass
                                              and d.objid = p.oid and d.deptype = 'e')")"
  igual "owner of the extension pg_trgm" kestrunova \
    "$(sql "$c" "$port" "select pg_get_userbyid(extowner) from pg_extension where extname = 'pg_trgm'")"
  igual "the superuser's password" "t" \
    "$(sql "$c" "$port" "select rolpassword is null from pg_authid where rolname = 'postgres'")"
  # The published lists of the base tables: CFOP, the CSTs of ICMS, CSOSN, PIS, COFINS and IPI, the
  # origins, the tax regimes, countries, states, cities, banks, NCM.
  igual "rows of the base tables" "461 11 10 33 33 14 9 3 254 27 5571 511 1005" \
    "$(sql "$c" "$port" "select concat_ws(' ', (select count(*) from cfop), (select count(*) from cst_icms),
                           (select count(*) from csosn_icms), (select count(*) from cst_pis), (select count(*) from cst_cofins),
                           (select count(*) from cst_ipi), (select count(*) from origem_mercadoria),
                           (select count(*) from regime_tributario), (select count(*) from paises),
                           (select count(*) from estados), (select count(*) from cidades), (select count(*) from banco),
                           (select count(*) from ncm))")"
  igual "São Paulo, its state and country" "São Paulo|3550308|SP|BRASIL" \
    "$(sql "$c" "$port" "select c.cid_002 || '|' || c.cid_003 || '|' || e.est_003 || '|' || p.pai_002 from cidades c
                          join estados e on e.est_001 = c.est_001 join paises p on p.pai_001 = e.pai_001
                          where c.cid_003 = '3550308'")"
  igual "first company, its tab range and user" "MINHA EMPRESA|1|999|ADMIN|t" \
    "$(sql "$c" "$port" "select e.emp_002, e.numero_comanda_inicio, e.numero_comanda_fim, u.usu_003, u.usu_004 <> ''
                          from empresas e, usuarios u
                          where e.emp_001 = 1 and u.usu_001 = 1")"
  igual "modes of the program folder's CONF" "CONF 700, CONFIGURACAO.XML 600, SERVER.XML 600" "$(modos_conf "$h")"
  cozinha_ligada "$h" || falha "the terminal of the first set-up does not print the kitchen orders"
  if [ -s "$h/Log/erros.log" ]; then falha "errors were logged: $(cat "$h/Log/erros.log")"; fi
  parar_programa
}

# Whether the folder's settings turn the kitchen-order printing on.
cozinha_ligada() { # home
  grep -q '<ROW NOME="CKIMPRIMEPEDIDOSCOZINHA"[^>]* LOGICO="TRUE"' "$1/CONF/CONFIGURACAO.XML"
}

case $caso in
  PastaNova)
    run_sh=$src/run.sh
    home=$tmp/nova
    clusters+=("$home/pgdata")
    # The set-up first (its time depends on the machine's load, not on the program), then a start
    # that finds the cluster stopped.
    KESTRUNOVA_HOME=$home "$run_sh" setup >"$tmp/setup.log" 2>&1 || { cat "$tmp/setup.log" >&2; exit 1; }
    grep -q "Kitchen orders print from this computer" "$tmp/setup.log" || falha "./run.sh setup did not tell of the kitchen"
    KESTRUNOVA_HOME=$home "$run_sh" stop >/dev/null
    verificar_pasta_nova "$home" "$home/pgdata"
    if [ ! -d "$home/pgdata" ] || [ -L "$home/pgdata" ]; then falha "the cluster is not in $home/pgdata"; fi
    antes=$(sql "$home/pgdata" "$(pg_port "$home/pgdata")" "select count(*) from log_versao")
    KESTRUNOVA_HOME=$home "$run_sh" stop >/dev/null
    if pg_is_running "$home/pgdata"; then falha "./run.sh stop left the cluster running"; fi

    # Another program took the stopped cluster's port: the start moves the cluster to a free port and
    # SERVER.XML follows, so the program connects.
    porta_antiga=$(pg_port "$home/pgdata")
    socat TCP-LISTEN:"$porta_antiga",bind=127.0.0.1,reuseaddr,fork /dev/null &
    ocupante=$!
    for _ in $(seq 1 100); do
      if pg_port_busy "$porta_antiga"; then break; fi
      sleep 0.1
    done
    iniciar_programa "$run_sh" "$home" "$home/pgdata" "$antes"
    porta_nova=$(pg_port "$home/pgdata")
    if [ "$porta_nova" = "$porta_antiga" ]; then falha "the cluster stayed on the taken port $porta_antiga"; fi
    igual "the port in SERVER.XML" "$porta_nova" \
      "$(KESTRUNOVA_HOME=$home "$build/bin/kestrunova-setup" servidor-ler | sed -n 2p)"
    grep -q "Port $porta_antiga is taken by another program" "$tmp/programa.log" ||
      falha "./run.sh did not tell of the new port"
    parar_programa
    kill "$ocupante" 2>/dev/null || true
    wait "$ocupante" 2>/dev/null || true
    ocupante=""
    KESTRUNOVA_HOME=$home "$run_sh" stop >/dev/null
    ;;

  PastaAntigaComPostgres)
    # A folder as earlier versions made it: the cluster's superuser postgres with a password, which
    # SERVER.XML holds; CONF as anybody could read it.
    run_sh=$src/run.sh
    home=$tmp/antiga
    cluster=$home/pgdata
    clusters+=("$cluster")
    mkdir -p "$home/CONF"
    senha=$("$build/bin/kestrunova-setup" senha-aleatoria 24)
    printf '%s\n' "$senha" | pg_init_cluster "$cluster" "$(pg_free_port 56432)" scram-sha-256 --no-sync
    port=$(pg_start_any_port "$cluster")
    senha_admin=$senha
    PGHOST=127.0.0.1 PGPORT=$port PGUSER=postgres PGPASSWORD=$senha pg_psql -d postgres \
      -c "create database kestrunova encoding 'UTF8' template template0"
    PGHOST=127.0.0.1 PGPORT=$port PGUSER=postgres PGPASSWORD=$senha pg_apply_schema kestrunova
    sql "$cluster" "$port" "insert into log_versao (versao) values ('$(programa_versao)')"
    printf '%s\n' "$senha" | KESTRUNOVA_HOME=$home "$build/bin/kestrunova-setup" servidor \
      --servidor 127.0.0.1 --porta "$port" --usuario postgres --banco kestrunova
    chmod 755 "$home/CONF"
    chmod 644 "$home/CONF/SERVER.XML"
    pg_stop "$cluster"

    iniciar_programa "$run_sh" "$home" "$cluster" 1
    igual "the program's database user" kestrunova_login "$usuario"
    igual "modes of the program folder's CONF" "CONF 700, CONFIGURACAO.XML 600, SERVER.XML 600" "$(modos_conf "$home")"
    igual "hba of the earlier version kept" 0 "$(grep -c '^local.*peer' "$cluster/pg_hba.conf" || true)"
    # Not the terminal that made its database: the kitchen printing stays as its settings say.
    if cozinha_ligada "$home"; then falha "an earlier folder's terminal was made to print the kitchen orders"; fi
    verificar_papel_login "$cluster" "$port" postgres
    grep -q "the program logs in as kestrunova_login" "$tmp/programa.log" || falha "./run.sh did not tell of the login role"
    parar_programa
    # Converted once: the next start finds the login role in SERVER.XML and changes nothing.
    antes=$(sql "$cluster" "$port" "select count(*) from log_versao")
    iniciar_programa "$run_sh" "$home" "$cluster" "$antes"
    igual "the program's database user, second start" kestrunova_login "$usuario"
    if grep -q "now has two roles" "$tmp/programa.log"; then falha "the folder was converted twice"; fi
    parar_programa
    KESTRUNOVA_HOME=$home "$run_sh" stop >/dev/null
    if pg_is_running "$cluster"; then falha "./run.sh stop left the cluster running"; fi
    ;;

  PastaAntigaComKestrunova)
    # A folder as the version before made it: the superuser reached only through the cluster's socket
    # by the system user that owns the cluster, the one role kestrunova owning the database and
    # logging in with the password SERVER.XML holds.
    run_sh=$src/run.sh
    home=$tmp/antiga_kestrunova
    cluster=$home/pgdata
    clusters+=("$cluster")
    mkdir -p "$home/CONF"
    chmod 700 "$home/CONF"
    senha_su=$("$build/bin/kestrunova-setup" senha-aleatoria 24)
    senha=$("$build/bin/kestrunova-setup" senha-aleatoria 24)
    printf '%s\n' "$senha_su" | pg_init_cluster "$cluster" "$(pg_free_port 56432)" scram-sha-256 --no-sync
    if [ "$(id -u)" -eq 0 ]; then dono_sistema=postgres; else dono_sistema=$(id -un); fi
    printf 'local all postgres peer map=dono\nhost all all 127.0.0.1/32 scram-sha-256\n' | pg_write_conf "$cluster" pg_hba.conf
    printf 'dono %s postgres\n' "$dono_sistema" | pg_write_conf "$cluster" pg_ident.conf
    port=$(pg_start_any_port "$cluster")
    PGHOST=127.0.0.1 PGPORT=$port PGUSER=postgres PGPASSWORD=$senha_su pg_psql -d postgres \
      -c "create role kestrunova login nosuperuser nocreaterole nocreatedb password '$senha'" \
      -c "create database kestrunova owner kestrunova encoding 'UTF8' template template0" \
      -c "alter role postgres password null"
    PGHOST=127.0.0.1 PGPORT=$port PGUSER=kestrunova PGPASSWORD=$senha pg_apply_schema kestrunova
    PGHOST=127.0.0.1 PGPORT=$port PGUSER=kestrunova PGPASSWORD=$senha pg_psql -d kestrunova \
      -c "insert into log_versao (versao) values ('$(programa_versao)')"
    printf '%s\n' "$senha" | KESTRUNOVA_HOME=$home "$build/bin/kestrunova-setup" servidor \
      --servidor 127.0.0.1 --porta "$port" --usuario kestrunova --banco kestrunova
    pg_stop "$cluster"

    iniciar_programa "$run_sh" "$home" "$cluster" 1
    igual "the program's database user" kestrunova_login "$usuario"
    verificar_papel_login "$cluster" "$port" kestrunova
    grep -q "the password of kestrunova (it was in CONF/SERVER.XML): $senha" "$tmp/programa.log" ||
      falha "./run.sh did not give the owner's password once: $(cat "$tmp/programa.log")"
    igual "SERVER.XML's user" kestrunova_login "$(KESTRUNOVA_HOME=$home "$build/bin/kestrunova-setup" servidor-ler | sed -n 3p)"
    # The owner still logs in with its password, as the schema updater does.
    igual "the owner logs in" kestrunova \
      "$(PGHOST=127.0.0.1 PGPORT=$port PGUSER=kestrunova PGPASSWORD=$senha pg_psql -d kestrunova -At -c 'select current_user')"
    parar_programa
    KESTRUNOVA_HOME=$home "$run_sh" stop >/dev/null
    ;;

  PastaPrivadaDoRoot)
    privada=$tmp/privada
    mkdir -m 700 "$privada"
    clone=$privada/clone
    mkdir -p "$clone"
    cp -r "$src/run.sh" "$src/scripts" "$src/db" "$clone/"
    run_sh=$clone/run.sh
    home=$(cd "$clone" && pwd -P)/var
    cluster=/var/lib/kestrunova/$(printf '%s' "$home" | sha256sum | cut -c1-16)
    clusters+=("$cluster")
    [ ! -e "$cluster" ] || { falha "$cluster is there before the test"; clusters=(); exit 1; }

    saida=$("$run_sh" setup 2>&1) || { echo "$saida" >&2; exit 1; }
    [[ $saida == *"cannot enter $home"*"$cluster"* ]] || falha "./run.sh setup does not say where the cluster is: $saida"
    igual "the program folder's link to its cluster" "$cluster" "$(readlink "$home/pgdata" || true)"
    igual "owner and mode of the cluster folder" "postgres 700" "$(stat -c '%U %a' "$cluster")"
    "$run_sh" stop >/dev/null

    verificar_pasta_nova "$home" "$cluster"
    saida=$("$run_sh" stop)
    igual "./run.sh stop" "The database cluster in $cluster is stopped." "$saida"
    if pg_is_running "$cluster"; then falha "./run.sh stop left the cluster running"; fi
    igual "./run.sh stop again" "No database cluster is running in $cluster." "$("$run_sh" stop)"
    ;;

  *)
    echo "unknown case: $caso" >&2
    exit 2
    ;;
esac

if [ "$falhas" -ne 0 ]; then
  echo "$falhas failed check(s)" >&2
  exit 1
fi
echo "ok: $caso"
