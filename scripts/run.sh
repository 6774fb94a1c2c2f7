#!/usr/bin/env bash
# Sets everything up and runs the program on its demo databases:
# installs what is missing, builds, starts throwaway PostgreSQL and MariaDB
# servers with the demo shop and the demo platform account, starts the
# platform's login stand-in, writes "arquivo.ini" and "ambientes.ini" beside
# a copy of the program in a folder of this run's own (build/demo/<pid>/) and
# starts it. "scripts/run.sh retaguarda" runs the demo shop in
# back-office mode (its settings row configuracao2.delivery_usar_restaurante
# set to false) instead of restaurant mode. The program ends with menu "Sair"
# or its window's close button, or with Ctrl+C here: the program runs in a
# session of its own, so the terminal's Ctrl+C reaches only this script, which
# hands it on as one SIGTERM (the program ends once the order in progress is
# written; a second Ctrl+C ends it at once). Once the program has ended, this
# script stops everything it started and says so: the database servers'
# stop names any server that did not end, whose data then stays.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

# Runs in one checkout share build/: one of them installs and builds at a time.
mkdir -p build
exec 9>build/.build.lock && flock 9
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target entregaponte plataforma-standin
flock -u 9 && exec 9>&-

demo="$root/build/demo"
mkdir -p "$demo"
# Servers and an env file of this run's own: another run (or scripts/test.sh)
# in this checkout keeps its servers. Beside the env file, a folder of this
# run's own holds the program's copy and the files it reads beside itself:
# another run never rewrites them under this one's program.
export EP_DBS_ENV="$demo/dbs.$$.env"
run="$demo/$$"
standin_pid=""
program_pid=""
# Waits for the program to end, however often a Ctrl+C interrupts the wait.
wait_program() {
  local status
  while :; do
    status=0
    wait "$program_pid" || status=$?
    # Above 128 with the program still there: the wait was cut by a signal.
    if [ "$status" -gt 128 ] && kill -0 "$program_pid" 2>/dev/null; then continue; fi
    break
  done
  program_pid=""
}
cleanup() {
  if [ -n "$program_pid" ]; then kill -TERM "$program_pid" 2>/dev/null || true; wait_program; fi
  [ -n "$standin_pid" ] && { kill "$standin_pid" 2>/dev/null || true; wait "$standin_pid" 2>/dev/null || true; }
  # Said either way: the servers stopped, or which did not and where its
  # data stays.
  bash "$root/scripts/dbs.sh" stop || true
  # The program's log stays to be read; its copy goes.
  rm -f "$run/entregaponte"
}
# Each Ctrl+C (or stop of this script) is one request to the program, which
# decides when it ends; before it runs, the script ends here.
request_end() {
  if [ -n "$program_pid" ]; then kill -TERM "$program_pid" 2>/dev/null || true; else exit 130; fi
}
trap cleanup EXIT
trap request_end INT TERM HUP
# A file or folder of these names can only be left by an ended run that had
# our process id; its servers are ended, or named when one does not end.
bash scripts/dbs.sh stop >/dev/null || true
rm -rf "$run"
mkdir -m 700 "$run"
bash scripts/dbs.sh start
# shellcheck disable=SC1090
. "$EP_DBS_ENV"

pg() { PGPASSWORD="$EP_PG_PASSWORD" psql -q -X -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$EP_PG_PORT" -U postgres "$@"; }
my() { mariadb --no-defaults -h 127.0.0.1 -P "$EP_MY_PORT" -u "$EP_MY_USER" -p"$EP_MY_PASSWORD" "$@"; }

# The demo shop (local) and the platform database, named like the preset the
# shop's settings choose.
pg -d postgres -c "CREATE DATABASE orvalis TEMPLATE orvalis_tpl" >/dev/null
pg -d orvalis -f db/demo/orvalis-demo.sql >/dev/null
if [ "${1:-}" = "retaguarda" ]; then
  pg -d orvalis -c "update configuracao2 set delivery_usar_restaurante = false" >/dev/null
fi
my -e "CREATE DATABASE ruderovaroraze CHARACTER SET utf8mb4"
my ruderovaroraze < db/plataforma.sql
my ruderovaroraze < db/demo/plataforma-demo.sql

# Port 0: the stand-in takes a free port and says which. A session of its
# own: the terminal's Ctrl+C must not end it before the program has ended.
# The log exists before the stand-in starts: the background job opens it
# only when it runs, and a read before that would end this script.
: > "$run/plataforma-standin.log"
setsid build/tools/plataforma-standin 0 loja demo 1 > "$run/plataforma-standin.log" 2>&1 < /dev/null &
standin_pid=$!
port=""
for _ in $(seq 1 300); do
  port=$(sed -n 's|.*http://127.0.0.1:\([0-9]*\)/api.*|\1|p' "$run/plataforma-standin.log")
  [ -n "$port" ] && break
  kill -0 "$standin_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$port" ] || { echo "o serviço de login de demonstração não iniciou" >&2; exit 1; }

install -m 755 build/app/entregaponte "$run/entregaponte"
cat > "$run/arquivo.ini" <<INI
[bd]
host=127.0.0.1
nome=orvalis
INI
cat > "$run/ambientes.ini" <<INI
[local]
senha=$EP_PG_PASSWORD
porta=$EP_PG_PORT

[nuvem]
servidor=127.0.0.1
porta=$EP_MY_PORT
usuario=$EP_MY_USER
senha=$EP_MY_PASSWORD
banco=ruderovaroraze

[ruderovaroraze]
url=http://127.0.0.1:$port/api
servidor=127.0.0.1
porta=$EP_MY_PORT
usuario=$EP_MY_USER
senha=$EP_MY_PASSWORD
INI
chmod 600 "$run/ambientes.ini"

export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$demo/runtime}"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
  echo "Sem tela: o programa roda sem janela; a linha de status e o memo aparecem abaixo."
fi
echo "Programa e arquivos desta execução em $run"
echo "Para ver o resultado no banco de demonstração, em outro terminal:"
echo "  . $EP_DBS_ENV && PGPASSWORD=\$EP_PG_PASSWORD psql -h 127.0.0.1 -p \$EP_PG_PORT -U postgres orvalis"
# A session of its own: the terminal's signals reach this script only (see
# request_end).
setsid "$run/entregaponte" < /dev/null &
program_pid=$!
wait_program
