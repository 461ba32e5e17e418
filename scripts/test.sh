#!/usr/bin/env bash
# Sets up the machine, builds everything with warnings as errors and runs every test; then builds everything
# once more with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/) and runs every test again,
# failing at the first fault any program reports, the solver programs the tests start included.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs="$(nproc)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRO_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 900

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRO_WERROR=ON -DTAVRO_SANITIZE=ON \
  -DTAVRO_BENCH=OFF
cmake --build build-asan -j "$jobs"
# A fault ends the program by SIGABRT, not by an exit status a test could take for an expected failure; the
# address and leak reports also go to files, so that a child program's report, whose output its test keeps to
# itself, is shown and fails the run.
reports="$(mktemp -d "${TMPDIR:-/tmp}/tavro-sanitizer-XXXXXX")"
trap 'rm -rf "$reports"' EXIT
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:log_path=$reports/report"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1"
status=0
ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900 || status=$?
if compgen -G "$reports/report*" >/dev/null; then
  echo "The sanitizers reported faults:" >&2
  cat "$reports"/report* >&2
  status=1
fi
exit "$status"
