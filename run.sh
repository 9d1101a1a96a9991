#!/usr/bin/env bash
# Builds Morv in build/ and starts it.
set -euo pipefail
cd "$(dirname "$0")"
source tools/ensure-packages.sh

morv_ensure_packages
morv_build build

# A demo genome database and session from samples/, made once.
demo=build/demo
morv=build/src/cli/morv
mkdir -p "$demo"
if [ ! -f "$demo/demo.morvdb" ]; then
    if ! "$morv" create-db "$demo/demo.morvdb" --fasta samples/genome.fa --genes samples/genes.gtf; then
        rm -f "$demo/demo.morvdb"
        exit 1
    fi
fi
if [ ! -f "$demo/demo.morvs" ]; then
    if ! "$morv" create-session "$demo/demo.morvs" --db "$demo/demo.morvdb" samples/demo.vcf; then
        rm -f "$demo/demo.morvs"
        exit 1
    fi
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Built build/src/main/morvui and the demo in $demo; no display (DISPLAY and WAYLAND_DISPLAY are unset), so not starting it."
    exit 0
fi
# Without arguments the demo session opens, so the first start shows SNPs.
if [ "$#" -eq 0 ]; then
    set -- "$demo/demo.morvs"
fi
exec build/src/main/morvui "$@"
