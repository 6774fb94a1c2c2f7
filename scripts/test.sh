#!/usr/bin/env bash
# Installs what is missing, builds, starts throwaway PostgreSQL and MariaDB
# servers, runs the tests and stops the servers again (also on failure).
# Extra arguments go to ctest, e.g.  scripts/test.sh -R LoginTest
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build

export EP_DBS_ENV="$root/build/dbs.env"
bash scripts/dbs.sh stop >/dev/null 2>&1 || true
bash scripts/dbs.sh start
trap 'bash scripts/dbs.sh stop >/dev/null' EXIT

set +e
ctest --test-dir build --output-on-failure -j "$(nproc)" "$@"
status=$?
set -e
exit $status
