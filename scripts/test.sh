#!/usr/bin/env bash
# Installs what is missing, builds, starts throwaway PostgreSQL and MariaDB
# servers, runs the tests and stops the servers again (also on failure).
# Extra arguments go to ctest, e.g.  scripts/test.sh -R LoginTest
# "scripts/test.sh --sanitize ..." does the same in build-san/, every program
# built with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer:
# a finding ends its test with a failure (leaks inside system libraries listed
# in scripts/lsan.supp excepted).
# Runs may overlap in one checkout: each has servers and an env file of its
# own, <build folder>/dbs.<process id>.env, which the tests find through
# $EP_DBS_ENV.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

build=build
config=()
if [ "${1:-}" = "--sanitize" ]; then
  shift
  build=build-san
  config=(-DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
          -DEP_TEMPO_TESTES_FATOR=4)
  # Also read by the test discovery that runs while building.
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:${ASAN_OPTIONS:-}"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
  export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:${LSAN_OPTIONS:-}"
fi

# Runs in one checkout share a build folder: one of them installs and builds at a time.
mkdir -p "$build"
exec 9>"$build/.build.lock" && flock 9
bash scripts/deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${config[@]}" >/dev/null
cmake --build "$build"
flock -u 9 && exec 9>&-

export EP_DBS_ENV="$root/$build/dbs.$$.env"
trap 'bash scripts/dbs.sh stop >/dev/null' EXIT
trap 'exit 130' INT TERM
# A file of this name can only be left by an ended run that had our process id.
bash scripts/dbs.sh stop >/dev/null 2>&1 || true
bash scripts/dbs.sh start

set +e
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
status=$?
set -e
exit $status
