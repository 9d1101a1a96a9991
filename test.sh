#!/usr/bin/env bash
# Builds Morv in build/ and runs its tests; exits with ctest's status.
set -euo pipefail
cd "$(dirname "$0")"
source tools/ensure-packages.sh

morv_ensure_packages
morv_build build

set +e
ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"
exit $?
