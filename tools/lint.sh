#!/bin/sh
# Static analysis of our code.
#
#   tools/lint.sh
#
#  - clang-tidy (checks in .clang-tidy) over the portable sources of driver/,
#    app/ and ui/, with the flags of the host build
#    (build/host/compile_commands.json; the host preset is configured when
#    it is missing);
#  - clang-tidy over the Windows sources (*_win.cpp), compiled for
#    x86_64-w64-mingw32 against mingw-w64's headers and C++ library, with the
#    test hooks on so their code is seen too; skipped, and said so, when
#    mingw-w64's g++ is not installed;
#  - cppcheck over driver/, ui/ and app/, Windows files included
#    (as _WIN32, with and without the test hooks; no system headers needed).
# Prints every finding and then "lint: ok" or "lint: N findings"; exits
# non-zero on findings. Installs with apt-get (as root, or through sudo)
# what it needs and is missing: clang-tidy, cppcheck, and what configuring
# the host preset takes (cmake, ninja-build, g++, libgtest-dev).

set -u

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 2
out=build/lint
jobs=$(nproc 2>/dev/null || echo 2)

# shellcheck source=tools/apt.sh
. "$root/tools/apt.sh"

configure=
if [ ! -f build/host/compile_commands.json ] || [ ! -f build/host/generated/quorvane_version.h ]; then
    configure=1
fi
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
missing=
command -v clang-tidy >/dev/null 2>&1 || missing="$missing clang-tidy"
command -v cppcheck >/dev/null 2>&1 || missing="$missing cppcheck"
# What configuring the host preset takes (its unit tests need GoogleTest).
if [ -n "$configure" ]; then
    command -v cmake >/dev/null 2>&1 || missing="$missing cmake"
    command -v ninja >/dev/null 2>&1 || missing="$missing ninja-build"
    command -v c++ >/dev/null 2>&1 || missing="$missing g++"
    if command -v dpkg-query >/dev/null 2>&1 && ! installed libgtest-dev; then
        missing="$missing libgtest-dev"
    fi
fi
if [ -n "$missing" ]; then
    echo "lint: installing$missing"
    # shellcheck disable=SC2086
    if ! qv_apt_install $missing; then
        echo "lint: could not install$missing"
        exit 2
    fi
fi

rm -rf "$out"
mkdir -p "$out"

if [ -n "$configure" ]; then
    if ! cmake --preset host >"$out/configure.log" 2>&1; then
        cat "$out/configure.log"
        echo "lint: configuring the host preset FAILED"
        exit 2
    fi
fi

# Runs clang-tidy on each file of a list ($1) in parallel, one log per file,
# with the arguments listed one a line in $2.
tidy_each() {
    # shellcheck disable=SC2016
    xargs -P "$jobs" -n 1 sh -c '
        args=$0 dir=$1 source=$2
        set --
        while IFS= read -r arg; do set -- "$@" "$arg"; done <"$args"
        log="$dir/tidy-$(printf "%s" "$source" | tr / _).log"
        clang-tidy --quiet "$source" "$@" >"$log" 2>&1
        status=$?
        if [ "$status" -ne 0 ] && ! grep -q ": error: " "$log"; then
            echo "$source: clang-tidy exited with status $status" >>"$log"
        fi
    ' "$2" "$out" <"$1"
}

# Portable sources: the host build's files under driver/, ui/ and app/.
sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' build/host/compile_commands.json |
    sed "s#^$root/##" | grep -E '^(driver|ui|app)/' | grep -v '_win\.cpp$' |
    sort -u >"$out/portable.txt"
echo "-p=build/host" >"$out/portable-args.txt"
tidy_each "$out/portable.txt" "$out/portable-args.txt"

# Windows sources, for the 64-bit mingw-w64 target.
find driver ui app -name '*_win.cpp' | sort >"$out/windows.txt"
mingw_cxx=$(command -v x86_64-w64-mingw32-g++-posix || command -v x86_64-w64-mingw32-g++ || true)
if [ -n "$mingw_cxx" ]; then
    # g++'s C++ library headers and mingw-w64's Windows headers; clang keeps
    # its own compiler headers (gcc's intrinsics headers do not suit it).
    set --
    for dir in $(echo | "$mingw_cxx" -std=c++20 -x c++ -E -v - 2>&1 |
        sed -n '/#include <...> search starts here:/,/End of search list./p' | grep '^ '); do
        case $dir in
            */include/c++*) set -- "$@" -isystem "$dir" ;;
            */x86_64-w64-mingw32/include) set -- "$@" -isystem "$(cd "$dir" && pwd)" ;;
        esac
    done
    printf '%s\n' -- --target=x86_64-w64-mingw32 -std=c++20 -nostdinc++ "$@" \
        -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion \
        -DUNICODE -D_UNICODE -DWIN32_LEAN_AND_MEAN -DNOMINMAX -DQV_TEST_HOOKS=1 -I"$root" \
        -I"$root/build/host/generated" >"$out/windows-args.txt"
    tidy_each "$out/windows.txt" "$out/windows-args.txt"
else
    echo "lint: clang-tidy on the Windows sources skipped (no x86_64-w64-mingw32-g++); cppcheck covers them"
fi

# A header's finding comes once per file that includes it: keep one.
cat "$out"/tidy-*.log 2>/dev/null |
    grep -E '^[^ ].*:[0-9]+:[0-9]+: (warning|error): |: clang-tidy exited with status' |
    sed -e "s#^$root/##" -e 's#/\./#/#g' -e 's#^\./##' | sort -u >"$out/findings.txt"

# cppcheck. Its groups grow with its versions: the checks are those of
# cppcheck 2.10 (Debian 12) and the ones later versions added to the
# groups, less those suppressed here by id. Left out:
#  - useStlAlgorithm (a raw loop is often the clearer one), shadowFunction
#    (a local named like an accessor, e.g. hwnd), and zerodivcond in
#    ui/scaling.cpp (mulDiv returns before dividing when its divisor is 0;
#    cppcheck does not follow that);
#  - constParameterPointer and constVariablePointer (2.11 and later): a
#    pointer that could point to const. Style, and a Win32 handle or a form
#    handed on to be changed elsewhere is no slip; 2.10 does not have them,
#    so they would fail new code on a newer release only.
# Since 2.11 cppcheck follows only some of the branches of a long function
# unless told to follow all (--check-level=exhaustive), and says so in a
# finding of its own; we tell it to.
depth=
cppcheck --help 2>&1 | grep -q -e '--check-level' && depth=--check-level=exhaustive
# shellcheck disable=SC2086
cppcheck --enable=warning,style,performance,portability --error-exitcode=1 --inline-suppr --std=c++20 \
    --suppress=missingIncludeSystem --suppress=useStlAlgorithm --suppress=shadowFunction \
    --suppress=zerodivcond:ui/scaling.cpp \
    --suppress=constParameterPointer --suppress=constVariablePointer $depth \
    --library=windows -D_WIN32 --force -I . -I build/host/generated --quiet \
    --template='{file}:{line}:{column}: {severity}: {message} [cppcheck-{id}]' \
    driver ui app >"$out/cppcheck.log" 2>&1
status=$?
grep -E '^[^ ].*:[0-9]+:[0-9]+: ' "$out/cppcheck.log" | sort -u >>"$out/findings.txt"
if [ "$status" -ne 0 ] && ! grep -q 'cppcheck-' "$out/findings.txt"; then
    cat "$out/cppcheck.log"
    echo "cppcheck: exited with status $status" >>"$out/findings.txt"
fi

count=$(wc -l <"$out/findings.txt")
if [ "$count" -eq 0 ]; then
    echo "lint: ok"
    exit 0
fi
cat "$out/findings.txt"
echo "lint: $count findings"
exit 1
