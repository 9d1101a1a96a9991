#!/usr/bin/env bash
# tools/fuzz.sh TARGET SECONDS [LIBFUZZER OPTIONS...]
#
# Builds the fuzz targets in build-fuzz with clang (-DMORV_FUZZ=ON) and runs
# fuzz_TARGET on its seed corpus fuzz/corpus/TARGET for SECONDS seconds;
# SECONDS 0 only replays the seeds. Inputs that reach new code go to a scratch
# corpus outside the repository, so that the committed seeds change only by
# hand; crashes, leaks and hangs are written beside it, and the exit status
# is the fuzzer's. The dictionary fuzz/dict/TARGET.dict, or that of the
# target's family (variants.dict for variants_vcf), is passed on. Further
# options go to libFuzzer (-jobs=N -workers=N to fuzz on several processes).
#
# Environment: MORV_FUZZ_SCRATCH, the scratch directory (default
# /tmp/morv-fuzz/TARGET).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 2 ]; then
    echo "usage: $0 TARGET SECONDS [LIBFUZZER OPTIONS...]; targets: $(ls fuzz/corpus | tr '\n' ' ')" >&2
    exit 2
fi
target=$1
seconds=$2
shift 2
if [ ! -d "fuzz/corpus/$target" ]; then
    echo "$0: no target $target; targets: $(ls fuzz/corpus | tr '\n' ' ')" >&2
    exit 2
fi

source tools/ensure-packages.sh
# libFuzzer comes with clang's runtime; llvm-14 brings the symbolizer that
# gives the reports their source lines.
morv_ensure_packages clang libclang-rt-14-dev llvm-14

CC=clang CXX=clang++ morv_configure build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORV_FUZZ=ON
cmake --build build-fuzz --target morv_fuzzers -j"$(nproc)"

scratch=${MORV_FUZZ_SCRATCH:-/tmp/morv-fuzz/$target}
mkdir -p "$scratch/corpus"
seeds=$PWD/fuzz/corpus/$target
binary=$PWD/build-fuzz/fuzz/fuzz_$target
if [ "$seconds" -eq 0 ]; then
    duration=(-runs=0)
else
    duration=(-max_total_time="$seconds")
fi

# A dictionary of the format's tokens, when the target has one.
dictionary=()
for name in "$target" "${target%_*}"; do
    if [ -f "fuzz/dict/$name.dict" ]; then
        dictionary=(-dict="$PWD/fuzz/dict/$name.dict")
        break
    fi
done

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
cd "$scratch"
exec "$binary" "${duration[@]}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$scratch/" "${dictionary[@]}" "$@" "$scratch/corpus" "$seeds"
