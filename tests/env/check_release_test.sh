#!/usr/bin/env bash
# tools/check-release.sh's import check, against small exes built here with
# mingw-w64: each imports one DLL besides the system's basics. A DLL that is
# not a Known DLL (the loader would take it from the exe's folder first)
# must fail the check by name; an exe importing what the release exe
# imports must pass it. Only the imports' line is looked at: these exes have
# no resources, so the other checks fail for them anyway.
# Prints "check-release test: ok" or what went wrong, and exits non-zero then.
set -u
cd "$(dirname "$0")/../.." || exit 2
tmp=$(mktemp -d /tmp/qv-check-release-test.XXXXXX) || exit 2
trap 'rm -rf "$tmp"' EXIT
bad=0
fail() { echo "check-release test: $*"; bad=1; }

# name arch library "call" verdict(ok|FAIL) DLL-the-line-names
cases=(
    "comctl32|x86_64|-lcomctl32|InitCommonControls();|FAIL|COMCTL32.dll"
    "comctl32, 32-bit|i686|-lcomctl32|InitCommonControls();|FAIL|COMCTL32.dll"
    "uxtheme|x86_64|-luxtheme|IsThemeActive();|FAIL|UxTheme.dll"
    "version|i686|-lversion|GetFileVersionInfoSizeW(L\"x\", 0);|FAIL|VERSION.dll"
    "what the release imports|x86_64|-limm32 -lgdi32 -ladvapi32|ImmGetContext(0); GetStockObject(0); RegCloseKey(0);|ok|IMM32.dll"
    "what the release imports, 32-bit|i686|-limm32 -lgdi32 -ladvapi32|ImmGetContext(0); GetStockObject(0); RegCloseKey(0);|ok|IMM32.dll"
)

for row in "${cases[@]}"; do
    IFS='|' read -r name arch lib call verdict dll <<<"$row"
    exe=$tmp/$(printf '%s' "$name-$arch" | tr -c 'A-Za-z0-9' _).exe
    cat >"$tmp/t.c" <<EOF_C
#include <windows.h>
#include <commctrl.h>
#include <uxtheme.h>
#include <imm.h>
int WINAPI WinMain(HINSTANCE a, HINSTANCE b, LPSTR c, int d) {
    (void)a; (void)b; (void)c; (void)d;
    $call
    return MessageBoxW(0, L"", L"", 0);
}
EOF_C
    # shellcheck disable=SC2086  # one library a word, on purpose
    if ! "$arch-w64-mingw32-gcc" -s -mwindows -o "$exe" "$tmp/t.c" $lib 2>"$tmp/cc.log"; then
        fail "$name: the exe could not be built: $(cat "$tmp/cc.log")"
        continue
    fi
    out=$(tools/check-release.sh --arch "$arch" "$exe" 2>&1)
    line=$(printf '%s\n' "$out" | grep -iE '^(ok|FAIL): imports ')
    imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: *//p' | tr '\n' ' ')
    # The DLLs the line refuses: between "):" and " (all imports".
    refused=$(printf '%s' "$line" | sed -n 's/^FAIL: .*first): *\(.*\) (all imports: .*/\1/p' | tr '[:upper:]' '[:lower:]')
    case $verdict in
        FAIL) [ "$refused" = "$(printf '%s' "$dll" | tr '[:upper:]' '[:lower:]')" ] ||
                  fail "$name: want the imports check to refuse $dll alone (imports: $imports); got: ${line:-no imports line}" ;;
        ok) { [[ $line == "ok: "* ]] && grep -qi "$dll" <<<"$line"; } ||
                fail "$name: want the imports check to pass (imports: $imports); got: ${line:-no imports line}" ;;
    esac
done

if [ $bad -eq 0 ]; then echo "check-release test: ok (${#cases[@]} exes)"; fi
exit $bad
