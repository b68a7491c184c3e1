# PostgreSQL 15 helpers shared by run.sh and test.sh. Source this file; it sets no shell options.
#
# A cluster here is one data folder that holds everything of its own: the unix socket, the log
# (postgresql.log) and the port it listens on (kestrunova.port). It listens on 127.0.0.1 only.
# The connection settings of psql come from the usual PGHOST, PGPORT, PGUSER and PGPASSWORD.

PG_BIN=${PG_BIN:-/usr/lib/postgresql/15/bin}
PG_SCHEMA_DIR=${PG_SCHEMA_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/db/schema}

# Fails with a clear message when the PostgreSQL 15 server programs are not installed.
pg_find_bin() {
  if [ ! -x "$PG_BIN/initdb" ] || [ ! -x "$PG_BIN/pg_ctl" ] || [ ! -x "$PG_BIN/psql" ]; then
    echo "PostgreSQL 15 not found in $PG_BIN (package postgresql-15)." >&2
    return 1
  fi
}

# Runs a command as the owner of the clusters. initdb and pg_ctl refuse to run as root, so root
# hands them to the postgres system user; from / so that a private working folder does not matter.
pg_as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    (cd / && runuser -u postgres -- "$@")
  else
    "$@"
  fi
}

# True when something accepts connections on 127.0.0.1:PORT (or does not answer at all).
pg_port_busy() {
  local rc=0
  timeout 2 bash -c 'exec 3<>"/dev/tcp/127.0.0.1/$1"' _ "$1" 2>/dev/null || rc=$?
  [ "$rc" -eq 0 ] || [ "$rc" -eq 124 ]
}

# Prints the first loopback port from START (default 5432) on that nobody listens on.
pg_free_port() {
  local port=${1:-5432}
  while [ "$port" -le 65535 ]; do
    if ! pg_port_busy "$port"; then
      echo "$port"
      return 0
    fi
    port=$((port + 1))
  done
  echo "No free TCP port on 127.0.0.1 from ${1:-5432} on." >&2
  return 1
}

# The locale of new clusters: C.UTF-8 where the system has it (so upper() and lower() know
# accented letters), plain C otherwise.
_pg_locale() {
  if locale -a 2>/dev/null | grep -qiE '^c\.utf-?8$'; then echo C.UTF-8; else echo C; fi
}

# Text quoted for postgresql.conf.
_pg_conf_quote() {
  local s=${1//\\/\\\\}
  printf "'%s'" "${s//\'/\'\'}"
}

# pg_init_cluster DIR PORT AUTH [initdb options...]
# Creates a cluster in DIR (absent or empty) for the superuser postgres with authentication AUTH
# (trust, scram-sha-256, ...). Unless AUTH is trust, the superuser's password is read from the first
# line of standard input; it reaches initdb through a private file that is removed at once.
pg_init_cluster() {
  local dir=$1 port=$2 auth=$3
  shift 3
  pg_find_bin || return 1
  case $dir in /*) ;; *) dir=$(pwd)/$dir ;; esac

  mkdir -p "$dir" || return 1
  chmod 700 "$dir" || return 1
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres:postgres "$dir" || return 1
    if ! runuser -u postgres -- test -w "$dir"; then
      echo "The postgres system user cannot reach $dir: every folder above it must be open to others (chmod o+x)." >&2
      return 1
    fi
  fi

  local args=(-D "$dir" -U postgres --encoding=UTF8 --locale="$(_pg_locale)" --auth="$auth")
  local pwdir="" password=""
  if [ "$auth" != trust ]; then
    IFS= read -r password || true
    if [ -z "$password" ]; then
      echo "pg_init_cluster: no password for the postgres role on standard input." >&2
      return 1
    fi
    pwdir=$(mktemp -d) || return 1
    (umask 077 && printf '%s\n' "$password" >"$pwdir/senha") || { rm -rf "$pwdir"; return 1; }
    if [ "$(id -u)" -eq 0 ]; then chown -R postgres:postgres "$pwdir"; fi
    args+=(--pwfile="$pwdir/senha")
  fi

  local rc=0
  pg_as_owner "$PG_BIN/initdb" "${args[@]}" "$@" >/dev/null || rc=$?
  [ -n "$pwdir" ] && rm -rf "$pwdir"
  [ "$rc" -eq 0 ] || return "$rc"

  # A unix socket path is limited to about 107 bytes; a deep folder goes without one (TCP still works).
  local sockdir=$dir
  if [ $((${#dir} + 20)) -gt 107 ]; then sockdir=""; fi
  pg_add_settings "$dir" \
    "listen_addresses = '127.0.0.1'" \
    "unix_socket_directories = $(_pg_conf_quote "$sockdir")" || return 1
  pg_set_port "$dir" "$port"
}

# pg_add_settings DIR "name = value"...: appends settings to the cluster's postgresql.conf (the last
# occurrence of a name wins). Takes effect at the next start.
pg_add_settings() {
  local dir=$1
  shift
  printf '%s\n' "$@" >>"$dir/postgresql.conf"
}

# pg_write_conf DIR FILE: replaces the cluster's configuration file FILE (pg_hba.conf, pg_ident.conf)
# with standard input; the file keeps its owner and mode. Takes effect at the next start.
pg_write_conf() {
  local dir=$1 name=$2 text
  text=$(cat) || return 1
  printf '%s\n' "$text" >"$dir/$name"
}

# pg_set_port DIR PORT: the port the cluster listens on from its next start.
pg_set_port() {
  local dir=$1 port=$2
  pg_add_settings "$dir" "port = $port" || return 1
  printf '%s\n' "$port" >"$dir/kestrunova.port" || return 1
  if [ "$(id -u)" -eq 0 ]; then chown postgres:postgres "$dir/kestrunova.port"; fi
}

# Prints the port of the cluster in DIR.
pg_port() {
  local dir=$1 port=""
  if [ -r "$dir/kestrunova.port" ]; then
    read -r port <"$dir/kestrunova.port" || true
  fi
  if [ -z "$port" ] && [ -r "$dir/postgresql.conf" ]; then
    port=$(sed -nE 's/^[[:space:]]*port[[:space:]]*=[[:space:]]*([0-9]+).*/\1/p' "$dir/postgresql.conf" | tail -n 1)
  fi
  [ -n "$port" ] || port=5432
  echo "$port"
}

pg_is_running() {
  pg_find_bin || return 1
  pg_as_owner "$PG_BIN/pg_ctl" status -D "$1" >/dev/null 2>&1
}

# Starts the cluster in DIR and waits until it accepts connections. It runs in a session of its own,
# so an interrupt typed at the terminal does not reach it. On failure the end of its log is shown.
pg_start() {
  local dir=$1
  pg_find_bin || return 1
  if ! pg_as_owner setsid -w "$PG_BIN/pg_ctl" start -D "$dir" -l "$dir/postgresql.log" -w -t 60 -s; then
    echo "PostgreSQL did not start; the end of $dir/postgresql.log:" >&2
    tail -n 15 "$dir/postgresql.log" >&2 2>/dev/null || true
    return 1
  fi
}

# Stops the cluster in DIR: a fast shutdown (sessions are ended), an immediate one when that fails.
pg_stop() {
  local dir=$1
  pg_find_bin || return 1
  pg_as_owner "$PG_BIN/pg_ctl" stop -D "$dir" -m fast -w -t 60 -s 2>/dev/null ||
    pg_as_owner "$PG_BIN/pg_ctl" stop -D "$dir" -m immediate -w -t 30 -s
}

# pg_psql [psql options...]: psql that stops at the first error and reads no ~/.psqlrc.
pg_psql() {
  PGCLIENTENCODING=UTF8 "$PG_BIN/psql" -v ON_ERROR_STOP=1 -X -q "$@"
}

# pg_apply_schema DB [FOLDER]: applies every FOLDER/*.sql (default db/schema) to DB in file-name order.
pg_apply_schema() {
  local db=$1 schema=${2:-$PG_SCHEMA_DIR} f
  local files=()
  pg_find_bin || return 1
  while IFS= read -r -d '' f; do
    files+=("$f")
  done < <(find "$schema" -maxdepth 1 -type f -name '*.sql' -print0 | LC_ALL=C sort -z)
  if [ ${#files[@]} -eq 0 ]; then
    echo "No schema files in $schema." >&2
    return 1
  fi
  for f in "${files[@]}"; do
    if ! pg_psql -d "$db" -f "$f"; then
      echo "Schema file failed: $f" >&2
      return 1
    fi
  done
}

# pg_grant_login DB OWNER LOGIN: gives the program's login role LOGIN the rights its statements need on
# everything in DB that OWNER holds, now and made later by OWNER (the schema updater): rows of every
# table, the sequences, the functions; no object of its own, no change to the schema. Run as OWNER
# or a superuser.
pg_grant_login() {
  local db=$1 owner=$2 login=$3
  pg_find_bin || return 1
  pg_psql -d "$db" -v owner="$owner" -v login="$login" -v db="$db" <<'SQL'
revoke create on schema public from public;
grant connect, temporary on database :"db" to :"login";
grant usage on schema public to :"login";
grant select, insert, update, delete on all tables in schema public to :"login";
grant usage, select, update on all sequences in schema public to :"login";
-- The owner's functions: an extension's belong to the superuser, and are everybody's to run already.
select format('grant execute on function %s to %I', p.oid::regprocedure, :'login')
  from pg_proc p where p.pronamespace = 'public'::regnamespace and p.proowner = (select oid from pg_roles where rolname = :'owner')
\gexec
alter default privileges for role :"owner" in schema public grant select, insert, update, delete on tables to :"login";
alter default privileges for role :"owner" in schema public grant usage, select, update on sequences to :"login";
alter default privileges for role :"owner" in schema public grant execute on functions to :"login";
SQL
}

# pg_start_any_port DIR: starts the cluster; when another run took its port between the probe and
# the start, moves it to the next free ones (five tries). Prints the port it listens on.
pg_start_any_port() {
  local dir=$1 port
  port=$(pg_port "$dir")
  for _ in 1 2 3 4 5; do
    if pg_start "$dir" >/dev/null 2>&1; then
      printf '%s\n' "$port"
      return 0
    fi
    port=$(pg_free_port $((port + 1)))
    pg_set_port "$dir" "$port"
  done
  pg_start "$dir" >&2 || return 1 # once more, now with its messages
  printf '%s\n' "$port"
}
