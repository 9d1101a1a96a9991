#!/usr/bin/env bash
# Builds Morv in build/ and starts it.
set -euo pipefail
cd "$(dirname "$0")"
source tools/ensure-packages.sh

morv_ensure_packages
morv_build build

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Built build/src/main/morvui; no display (DISPLAY and WAYLAND_DISPLAY are unset), so not starting it."
    exit 0
fi
exec build/src/main/morvui "$@"
