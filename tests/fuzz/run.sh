#!/bin/sh
# Builds the libFuzzer targets with clang and runs each for a bounded time.
#
#   tests/fuzz/run.sh [SECONDS]     (SECONDS per target, default 10)
#
# Each target starts from a fresh copy of its seed corpus in
# tests/fuzz/corpus/<target>; what the fuzzer adds stays in build/fuzz and
# never reaches the repository. Prints one line per target,
# "fuzz <target>: ok (<runs> runs)" or "fuzz <target>: FAILED" followed by
# what failed and where the input was kept, and exits non-zero if a target
# failed. Installs clang (with its libFuzzer runtime), cmake and ninja with
# apt-get when they are missing (as root, or through sudo).

set -u

TARGETS="fuzz_key_text fuzz_characters"
seconds=${1:-10}
case $seconds in
    '' | *[!0-9]* | 0)
        echo "usage: $0 [SECONDS]  (a whole number of seconds per target, at least 1)" >&2
        exit 2
        ;;
esac

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=$root/build/fuzz

# shellcheck source=tools/apt.sh
. "$root/tools/apt.sh"

# True when clang++ links a libFuzzer program with the sanitizers we use.
can_build_fuzzers() {
    command -v clang++ >/dev/null 2>&1 || return 1
    probe=$(mktemp -d) || return 1
    printf '%s\n' 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
        >"$probe/probe.cpp"
    clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1
    status=$?
    rm -rf "$probe"
    return $status
}

if ! can_build_fuzzers; then
    echo "fuzz: installing clang and its libFuzzer runtime"
    command -v clang++ >/dev/null 2>&1 || qv_apt_install clang
    version=$(clang++ --version 2>/dev/null | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n 1)
    # Debian 12 ships the runtime (libFuzzer, sanitizers) apart from clang.
    [ -n "$version" ] && qv_apt_install "libclang-rt-$version-dev" 2>/dev/null
    if ! can_build_fuzzers; then
        echo "fuzz: clang++ cannot build libFuzzer targets (install clang and libclang-rt-<version>-dev)"
        exit 1
    fi
fi
missing=
command -v cmake >/dev/null 2>&1 || missing="$missing cmake"
command -v ninja >/dev/null 2>&1 || missing="$missing ninja-build"
if [ -n "$missing" ]; then
    echo "fuzz: installing$missing"
    # shellcheck disable=SC2086
    qv_apt_install $missing || { echo "fuzz: could not install$missing"; exit 1; }
fi

mkdir -p "$out"
if [ ! -f "$out/build.ninja" ]; then
    if ! cmake -S "$here" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >"$out/configure.log" 2>&1; then
        cat "$out/configure.log"
        echo "fuzz: configure FAILED"
        exit 1
    fi
fi
if ! cmake --build "$out" >"$out/build.log" 2>&1; then
    cat "$out/build.log"
    echo "fuzz: build FAILED"
    exit 1
fi

# Faster allocation under ASan for these allocation-heavy targets (no 0xbe
# fill of new blocks, a smaller quarantine); any caller's settings win.
ASAN_OPTIONS=${ASAN_OPTIONS:-max_malloc_fill_size=0:quarantine_size_mb=32}
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
export ASAN_OPTIONS UBSAN_OPTIONS

failures=0
for target in $TARGETS; do
    work=$out/corpus/$target
    artifacts=$out/artifacts
    log=$out/$target.log
    rm -rf "$work"
    mkdir -p "$work" "$artifacts"
    cp "$here/corpus/$target/"* "$work/"
    (cd "$out" && "./$target" -max_total_time="$seconds" -max_len=512 -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts/$target-" "$work") >"$log" 2>&1
    status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *\([0-9][0-9]*\).*/\1/p' "$log" | tail -n 1)
    if [ "$status" -eq 0 ] && [ -n "$runs" ]; then
        echo "fuzz $target: ok ($runs runs)"
    else
        echo "fuzz $target: FAILED"
        grep -E 'fuzz check failed|left down|shift [01]$|ERROR:|runtime error|SUMMARY|Test unit written|^Base64' "$log" |
            sed 's/^/    /'
        echo "    full log: $log"
        failures=$((failures + 1))
    fi
done

[ "$failures" -eq 0 ]
