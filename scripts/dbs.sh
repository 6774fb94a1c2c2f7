#!/usr/bin/env bash
# Throwaway database servers for tests and the demo:
#   scripts/dbs.sh start   a PostgreSQL 15 cluster and a MariaDB server, each in
#                          a temporary folder, on loopback ports of their own;
#                          loads db/ into template databases and writes the
#                          connection settings to the env file.
#   scripts/dbs.sh stop    ends the two servers that start made (found by
#                          their pid files, and signalled only while the
#                          process there is the server of their folder;
#                          each asked to shut down, then
#                          ended at once if it has not within EP_DBS_ESPERA
#                          seconds, 60 by default) and then removes their
#                          folder and the env file; a server that still has
#                          not ended is named, keeps its folder and the env
#                          file, and stop fails.
# The env file is $EP_DBS_ENV (default: build/dbs.env); each env file names
# its own servers, so runs with env files of their own do not meet.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
envfile="${EP_DBS_ENV:-$root/build/dbs.env}"
pgbin="${EP_PGBIN:-/usr/lib/postgresql/15/bin}"

as_postgres() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

free_port() {
  local p
  for _ in $(seq 1 200); do
    # Below the kernel's ephemeral range (32768 and up), where outgoing
    # connections take their ports and a bind could fail.
    p=$(( (RANDOM * 32768 + RANDOM) % 17000 + 15000 ))
    if ! port_in_use "$p"; then echo "$p"; return 0; fi
  done
  echo "nenhuma porta livre encontrada" >&2; return 1
}

random_secret() { head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20; }

# Whether process $1 is still there (a zombie counts: it has not ended yet
# for whoever waits on it).
alive() { [ -n "$1" ] && kill -0 "$1" 2>/dev/null; }

# Whether process $1 is the server of data folder $2: one of its arguments
# is that folder (PostgreSQL's -D) or names it (MariaDB's --datadir=). A pid
# file left from before (a reboot, a power loss) may name any process by
# now; one that is not that server is never signalled, and is taken as the
# server already ended.
server_of() {
  alive "$1" && [ -r "/proc/$1/cmdline" ] \
    && tr '\0' '\n' 2>/dev/null <"/proc/$1/cmdline" | grep -qxF -e "$2" -e "--datadir=$2"
}

# Whether process $1 has ended but nobody has waited on it yet.
zombie() { [ "$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1)" = Z ]; }

# Waits up to $3 seconds for the server of folder $2, process $1, to end;
# true once it has. Once signalled, the pid is still that server's while it
# is a zombie (no other process takes it before it has been waited on).
still_there() { server_of "$1" "$2" || { alive "$1" && zombie "$1"; }; }
wait_gone() {
  local i
  for i in $(seq 1 $(( $3 * 10 ))); do still_there "$1" "$2" || return 0; sleep 0.1; done
  ! still_there "$1" "$2"
}

# How long each server is given to end after each request, in seconds.
wait_s="${EP_DBS_ESPERA:-60}"

# PostgreSQL: a fast shutdown (sessions ended, rolled back), then an
# immediate one, then SIGKILL to the postmaster, whose children end once it
# has gone. Whether it ended is asked of the process itself, whatever
# pg_ctl answered. True once it has ended.
stop_pg() {
  local dir="$1" pid mode
  [ -f "$dir/pg/postmaster.pid" ] || return 0
  pid=$(head -n 1 "$dir/pg/postmaster.pid")
  for mode in fast immediate; do
    # pg_ctl signals whatever the pid file names: asked only of our server.
    server_of "$pid" "$dir/pg" || return 0
    as_postgres "$pgbin/pg_ctl" -D "$dir/pg" -m "$mode" -w -t "$wait_s" stop >/dev/null 2>&1 || true
    wait_gone "$pid" "$dir/pg" 1 && return 0
  done
  server_of "$pid" "$dir/pg" || return 0
  kill -KILL "$pid" 2>/dev/null || true
  wait_gone "$pid" "$dir/pg" "$wait_s"
}

# MariaDB: SIGTERM (its own shutdown), then SIGKILL. True once it has ended.
stop_my() {
  local dir="$1" pid
  [ -f "$dir/my.pid" ] || return 0
  pid=$(cat "$dir/my.pid")
  server_of "$pid" "$dir/my" || return 0
  kill -TERM "$pid" 2>/dev/null || true
  wait_gone "$pid" "$dir/my" "$wait_s" && return 0
  server_of "$pid" "$dir/my" || return 0
  kill -KILL "$pid" 2>/dev/null || true
  wait_gone "$pid" "$dir/my" "$wait_s"
}

# Ends both servers the env file names. Their folder and the env file go
# only once both have ended: a server still running keeps its data, and the
# env file that finds it, for another stop; it is named, and this fails.
stop() {
  [ -f "$envfile" ] || { echo "dbs: nada a parar ($envfile não existe)"; return 0; }
  # Only the folder this env file names, never one inherited from the caller.
  local EP_DBS_DIR=""
  # shellcheck disable=SC1090
  . "$envfile"
  local left=()
  if [ -n "${EP_DBS_DIR:-}" ]; then
    local pg_pid="" my_pid=""
    [ -f "$EP_DBS_DIR/pg/postmaster.pid" ] && pg_pid=$(head -n 1 "$EP_DBS_DIR/pg/postmaster.pid")
    [ -f "$EP_DBS_DIR/my.pid" ] && my_pid=$(cat "$EP_DBS_DIR/my.pid")
    stop_pg "$EP_DBS_DIR" || left+=("o PostgreSQL (pid $pg_pid, porta ${EP_PG_PORT:-?})")
    stop_my "$EP_DBS_DIR" || left+=("o MariaDB (pid $my_pid, porta ${EP_MY_PORT:-?})")
  fi
  if [ ${#left[@]} -gt 0 ]; then
    local s
    for s in "${left[@]}"; do echo "dbs: $s não parou" >&2; done
    echo "dbs: os dados ficam em $EP_DBS_DIR e $envfile continua; rode 'stop' de novo depois de encerrá-lo" >&2
    return 1
  fi
  [ -n "${EP_DBS_DIR:-}" ] && case "$EP_DBS_DIR" in /tmp/entregaponte-dbs.*) rm -rf "$EP_DBS_DIR" ;; esac
  rm -f "$envfile"
  echo "dbs: servidores parados"
}

start_pg() {
  local dir="$1" port="$2" pass="$3"
  mkdir -p "$dir/pg" "$dir/pgsock" "$dir/pglog"
  printf '%s\n' "$pass" > "$dir/pgpass"
  if [ "$(id -u)" -eq 0 ]; then chown postgres "$dir/pg" "$dir/pgsock" "$dir/pglog" "$dir/pgpass"; fi
  as_postgres "$pgbin/initdb" -D "$dir/pg" -U postgres --auth=scram-sha-256 --pwfile="$dir/pgpass" \
    --encoding=UTF8 --locale=C.UTF-8 >"$dir/pg-initdb.log" 2>&1 \
    || { cat "$dir/pg-initdb.log" >&2; return 1; }
  rm -f "$dir/pgpass"
  as_postgres "$pgbin/pg_ctl" -D "$dir/pg" -l "$dir/pglog/pg.log" -w -t 60 \
    -o "-p $port -k $dir/pgsock -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
    start >/dev/null || { cat "$dir/pglog/pg.log" >&2; return 1; }
}

start_my() {
  local dir="$1" port="$2" pass="$3"
  # Its temporary tables in a folder of its own: another program cleaning
  # /tmp must not take them from under a statement.
  mkdir -p "$dir/my" "$dir/my-tmp"
  local user_opt=()
  if [ "$(id -u)" -eq 0 ]; then user_opt=(--user=root); fi
  mariadb-install-db --no-defaults --datadir="$dir/my" "${user_opt[@]}" \
    --auth-root-authentication-method=normal --skip-test-db >"$dir/my-install.log" 2>&1 \
    || { cat "$dir/my-install.log" >&2; return 1; }
  # A session of its own, as pg_ctl gives PostgreSQL: a Ctrl+C in the
  # terminal of the script that started it must not end it under its users.
  setsid mariadbd --no-defaults --datadir="$dir/my" "${user_opt[@]}" --port="$port" --bind-address=127.0.0.1 \
    --socket="$dir/my.sock" --pid-file="$dir/my.pid" --log-error="$dir/my.log" --tmpdir="$dir/my-tmp" \
    --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci --skip-log-bin \
    --innodb-buffer-pool-size=128M --innodb-flush-log-at-trx-commit=0 --innodb-doublewrite=0 \
    --max-connections=300 --skip-name-resolve >/dev/null 2>&1 &
  local pid=$!
  for _ in $(seq 1 300); do
    mariadb-admin --no-defaults --socket="$dir/my.sock" -uroot ping >/dev/null 2>&1 && break
    kill -0 "$pid" 2>/dev/null || break  # it gave up (port taken)
    sleep 0.1
  done
  mariadb-admin --no-defaults --socket="$dir/my.sock" -uroot ping >/dev/null 2>&1 \
    || { cat "$dir/my.log" >&2; return 1; }
  mariadb --no-defaults --socket="$dir/my.sock" -uroot <<SQL
CREATE USER 'entregaponte'@'%' IDENTIFIED BY '$pass';
GRANT ALL PRIVILEGES ON *.* TO 'entregaponte'@'%' WITH GRANT OPTION;
FLUSH PRIVILEGES;
SQL
}

load_templates() {
  # Template databases: tests copy them for a fresh database per test suite.
  PGPASSWORD="$EP_PG_PASSWORD" psql -q -X -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$EP_PG_PORT" -U postgres -d postgres \
    -c "CREATE DATABASE orvalis_tpl" >/dev/null
  PGPASSWORD="$EP_PG_PASSWORD" psql -q -X -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$EP_PG_PORT" -U postgres -d orvalis_tpl \
    -f "$root/db/orvalis.sql" >/dev/null
  mariadb --no-defaults -h 127.0.0.1 -P "$EP_MY_PORT" -u entregaponte -p"$EP_MY_PASSWORD" \
    -e "CREATE DATABASE plataforma_tpl CHARACTER SET utf8mb4"
  mariadb --no-defaults -h 127.0.0.1 -P "$EP_MY_PORT" -u entregaponte -p"$EP_MY_PASSWORD" plataforma_tpl \
    < "$root/db/plataforma.sql"
  # MariaDB copies a database table by table (tests/support/TestDatabases.cpp):
  # a view, trigger or routine in the schema would be left out of the copies.
  local others
  others=$(mariadb --no-defaults -N -h 127.0.0.1 -P "$EP_MY_PORT" -u entregaponte -p"$EP_MY_PASSWORD" -e "
    SELECT (SELECT COUNT(*) FROM information_schema.views WHERE table_schema = 'plataforma_tpl')
         + (SELECT COUNT(*) FROM information_schema.triggers WHERE trigger_schema = 'plataforma_tpl')
         + (SELECT COUNT(*) FROM information_schema.routines WHERE routine_schema = 'plataforma_tpl')")
  if [ "$others" != 0 ]; then
    echo "dbs: db/plataforma.sql tem visões, gatilhos ou rotinas, que a cópia por tabelas não leva" >&2
    return 1
  fi
}

# A port found free can be taken before the server binds it: try again on
# another one.
start_with_retries() {
  local attempt
  for attempt in 1 2 3; do
    if start_pg "$dir" "$EP_PG_PORT" "$EP_PG_PASSWORD"; then break; fi
    [ "$attempt" = 3 ] && return 1
    rm -rf "$dir/pg" "$dir/pgsock" "$dir/pglog"
    EP_PG_PORT=$(free_port)
  done
  for attempt in 1 2 3; do
    if start_my "$dir" "$EP_MY_PORT" "$EP_MY_PASSWORD"; then break; fi
    [ "$attempt" = 3 ] && return 1
    [ -f "$dir/my.pid" ] && kill "$(cat "$dir/my.pid")" 2>/dev/null
    rm -rf "$dir/my" "$dir/my.pid"
    EP_MY_PORT=$(free_port)
  done
  sed -i "s/^EP_PG_PORT=.*/EP_PG_PORT=$EP_PG_PORT/; s/^EP_MY_PORT=.*/EP_MY_PORT=$EP_MY_PORT/" "$envfile"
}

start() {
  if [ -f "$envfile" ]; then
    echo "dbs: já iniciados ($envfile); use 'stop' antes" >&2
    return 1
  fi
  mkdir -p "$(dirname "$envfile")"
  local dir; dir=$(mktemp -d /tmp/entregaponte-dbs.XXXXXX)
  chmod 755 "$dir"
  EP_PG_PORT=$(free_port)
  EP_MY_PORT=$(free_port)
  while [ "$EP_MY_PORT" = "$EP_PG_PORT" ]; do EP_MY_PORT=$(free_port); done
  EP_PG_PASSWORD=$(random_secret)
  EP_MY_PASSWORD=$(random_secret)
  cat > "$envfile" <<ENV
EP_DBS_DIR=$dir
EP_PG_HOST=127.0.0.1
EP_PG_PORT=$EP_PG_PORT
EP_PG_USER=postgres
EP_PG_PASSWORD=$EP_PG_PASSWORD
EP_PG_TEMPLATE=orvalis_tpl
EP_MY_HOST=127.0.0.1
EP_MY_PORT=$EP_MY_PORT
EP_MY_USER=entregaponte
EP_MY_PASSWORD=$EP_MY_PASSWORD
EP_MY_TEMPLATE=plataforma_tpl
ENV
  chmod 600 "$envfile"
  if ! start_with_retries || ! load_templates; then
    echo "dbs: falha ao iniciar os servidores" >&2
    stop >/dev/null
    return 1
  fi
  echo "dbs: PostgreSQL em 127.0.0.1:$EP_PG_PORT, MariaDB em 127.0.0.1:$EP_MY_PORT ($envfile)"
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  *) echo "uso: $0 start|stop" >&2; exit 2 ;;
esac
