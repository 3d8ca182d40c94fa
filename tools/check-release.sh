#!/bin/sh
# Inspect a release exe (stripped, static) before it is published.
#
#   tools/check-release.sh [--arch i686|x86_64] PATH-TO-EXE
#
# --arch says which of the two release exes it is: i686 (the default; the
# 32-bit exe) or x86_64 (the 64-bit exe, the main download).
# Prints one line per check, "ok: ..." or "FAIL: ...", and exits non-zero if
# any check failed.  Checks:
#   - PE32 for i386 (i686), or PE32+ for x86-64 (x86_64); stripped of its
#     symbol table
#   - Windows GUI subsystem
#   - imports only Known DLLs (no libstdc++/libgcc/libwinpthread DLL: the
#     exe must run from a bare folder on a clean Windows; and no other
#     system DLL: see the imports' section below)
#   - resources: the program's icon as the first icon group, a version
#     resource, and an application manifest (type 24, ID 1) declaring the
#     process system-DPI aware
#   - one version everywhere: the version resource's strings and numbers,
#     the manifest's assembly version and the About box's text
#     ("Version: 0.1 ") all say the project version of CMakeLists.txt
#     (QV_VERSION=x.y overrides it)
# It also prints the size against its goal (a figure, not a check): 150 KiB
# for the i686 exe, 175,000 bytes for the x86_64 one.
# The headers and imports come from mingw-w64's objdump; the resource
# directory is decoded by the small Python program below (standard library
# only), since objdump only dumps the section's raw bytes.

set -u

arch=i686
if [ "${1:-}" = --arch ]; then
    arch=${2:-}
    shift 2 || true
fi
case $arch in
    i686) want_format=pei-i386 want_magic="010b (PE32)" goal=$((150 * 1024)) goal_text="150 KiB" ;;
    x86_64) want_format=pei-x86-64 want_magic="020b (PE32+)" goal=175000 goal_text="175,000 bytes" ;;
    *) echo "usage: $0 [--arch i686|x86_64] PATH-TO-EXE" >&2; exit 2 ;;
esac
if [ $# -ne 1 ]; then
    echo "usage: $0 [--arch i686|x86_64] PATH-TO-EXE" >&2
    exit 2
fi
exe=$1
if [ ! -f "$exe" ]; then
    echo "FAIL: $exe: no such file"
    exit 1
fi

# The project version: CMakeLists.txt's project(... VERSION x.y ...).
root=$(cd "$(dirname "$0")/.." && pwd)
version=${QV_VERSION:-$(sed -n 's/^project([A-Za-z]* VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt" | head -n 1)}
if [ -z "$version" ]; then
    echo "FAIL: no project version found in $root/CMakeLists.txt"
    exit 1
fi

failures=0
ok() { echo "ok: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if [ "$arch" = x86_64 ]; then
    OBJDUMP=${OBJDUMP:-x86_64-w64-mingw32-objdump}
else
    OBJDUMP=${OBJDUMP:-i686-w64-mingw32-objdump}
fi
if ! command -v "$OBJDUMP" >/dev/null 2>&1; then
    echo "FAIL: $OBJDUMP not found (install binutils-mingw-w64-$(echo "$arch" | tr _ -))"
    exit 1
fi

size=$(wc -c < "$exe" | tr -d ' ')
if [ "$size" -le "$goal" ]; then
    echo "size: $arch exe $size bytes ($((size / 1024)) KiB; goal $goal_text = $goal bytes: met)"
else
    echo "size: $arch exe $size bytes ($((size / 1024)) KiB; goal $goal_text = $goal bytes: over by $((size - goal)))"
fi

# objdump prints the file format and the optional header's fields.  The i686
# objdump does not read 64-bit files; the x86_64 one reads both, so a 64-bit
# exe passed as i686 by mistake is still inspected (and fails the format
# check).
OBJDUMP64=${OBJDUMP64:-x86_64-w64-mingw32-objdump}
if ! headers=$("$OBJDUMP" -p "$exe" 2>&1); then
    if command -v "$OBJDUMP64" >/dev/null 2>&1 && headers64=$("$OBJDUMP64" -p "$exe" 2>&1); then
        OBJDUMP=$OBJDUMP64
        headers=$headers64
    else
        echo "FAIL: $OBJDUMP cannot read $exe: $headers"
        exit 1
    fi
fi

# -- format ---------------------------------------------------------------
format=$(printf '%s\n' "$headers" | sed -n 's/.*file format \([^ ]*\).*/\1/p' | head -n 1)
magic=$(printf '%s\n' "$headers" | awk '$1 == "Magic" { print $2, $3; exit }')
if [ "$format" = "$want_format" ] && [ "$magic" = "$want_magic" ]; then
    ok "$arch exe (file format $format, magic $magic)"
else
    fail "not an $arch exe: want file format $want_format, magic $want_magic (found '${format:-?}', '${magic:-?}')"
fi

# -- stripped -------------------------------------------------------------
# objdump -t lists the COFF symbol table; a stripped exe has none.
symbols=$("$OBJDUMP" -t "$exe" 2>/dev/null | grep -c '^\[ *[0-9]*\]')
if [ "$symbols" -eq 0 ]; then
    ok "stripped (no symbol table)"
else
    fail "not stripped: $symbols symbols (link with -s)"
fi

# -- subsystem ------------------------------------------------------------
subsystem=$(printf '%s\n' "$headers" | awk '$1 == "Subsystem" { $1 = ""; sub(/^ /, ""); print; exit }')
case "$subsystem" in
    "00000002 (Windows GUI)") ok "subsystem Windows GUI (2)" ;;
    *) fail "subsystem is '${subsystem:-?}', not Windows GUI (2) (link with -mwindows)" ;;
esac

# -- imported DLLs --------------------------------------------------------
# Both the ordinary and the delay-load import tables are listed by
# "DLL Name:" lines.
#
# An import is resolved by the loader before any code of ours runs, so
# SetDefaultDllDirectories cannot narrow its search. Microsoft,
# "Dynamic-link library search order" (standard search order for unpackaged
# apps): the loader takes a DLL on the list of Known DLLs of the running
# Windows from the system ("the system uses its copy of the known DLL (and
# the known DLL's dependent DLLs, if any)"), and looks for any other DLL in
# "the folder from which the application loaded" before the system folder.
# A download folder (Downloads, say) holds whatever else was saved there:
# a comctl32.dll or uxtheme.dll beside the exe would be loaded in place of
# the system's. So the exe may import Known DLLs only.
#
# The list is the registry key
# HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\KnownDLLs; on
# Windows 10 and 11 it holds advapi32, clbcatq, combase, comdlg32, coml2,
# difxapi, gdi32, gdiplus, imagehlp, imm32, kernel32, msctf, msvcrt,
# normaliz, nsi, ole32, oleaut32, psapi, rpcrt4, sechost, setupapi,
# shcore, shell32, shlwapi, user32, wldap32, ws2_32 and the WOW64 DLLs.
# Allowed are those of them a program like ours may import, and ntdll, which
# every process has loaded before its imports (it is kernel32's own
# dependency). Not Known DLLs, and so refused: comctl32, uxtheme, version,
# winmm, dwmapi, oleacc, uiautomationcore and the like; the program loads
# what it needs of those at run time from the system folder by full path.
allowed=" kernel32 user32 gdi32 advapi32 imm32 msvcrt shell32 shlwapi ole32 oleaut32 comdlg32 ntdll "
dlls=$(printf '%s\n' "$headers" | sed -n 's/^[[:space:]]*DLL Name: *//p' | tr -d '\r' | sort -uf)
if [ -z "$dlls" ]; then
    fail "no imported DLLs found (objdump output not understood?)"
else
    bad=""
    for dll in $dlls; do
        base=$(printf '%s' "$dll" | tr 'A-Z' 'a-z' | sed 's/\.dll$//')
        case "$base" in
            libstdc++*|libgcc*|libwinpthread*)
                bad="$bad $dll(runtime DLL: link with -static -static-libgcc -static-libstdc++)"
                continue ;;
        esac
        case "$allowed" in
            *" $base "*) ;;
            *) bad="$bad $dll" ;;
        esac
    done
    # shellcheck disable=SC2086  # one DLL name per word, on purpose
    list=$(printf '%s ' $dlls)
    if [ -z "$bad" ]; then
        ok "imports Known DLLs only: ${list% }"
    else
        fail "imports DLLs that are not Known DLLs (loaded from the exe's folder first):$bad (all imports: ${list% })"
    fi
fi

# -- resources ------------------------------------------------------------
if ! command -v python3 >/dev/null 2>&1; then
    fail "python3 not found: resources not checked"
else
    # The program's exit status is the number of its failed checks.
    python3 - "$exe" "$version" <<'PY'
import re
import struct
import sys
import xml.etree.ElementTree as ET

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
WANTED_VERSION = sys.argv[2]
_parts = [int(p) for p in WANTED_VERSION.split(".")] + [0, 0, 0, 0]
WANTED_FIXED = tuple(_parts[:4])

failures = 0


def ok(msg):
    print("ok: " + msg)


def fail(msg):
    global failures
    failures += 1
    print("FAIL: " + msg)


class PeError(Exception):
    pass


def u16(d, o):
    return struct.unpack_from("<H", d, o)[0]


def u32(d, o):
    return struct.unpack_from("<I", d, o)[0]


def load_resources(data):
    """Returns {type: {name: (language, bytes)}} for the resource directory.
    Names are ints (IDs) or strings; only the first language is kept."""
    if data[:2] != b"MZ":
        raise PeError("no MZ header")
    pe = u32(data, 0x3C)
    if data[pe:pe + 4] != b"PE\0\0":
        raise PeError("no PE signature")
    nsections = u16(data, pe + 6)
    opt_size = u16(data, pe + 20)
    opt = pe + 24
    magic = u16(data, opt)
    if magic == 0x10B:
        dirs = opt + 96
    elif magic == 0x20B:
        dirs = opt + 112
    else:
        raise PeError("unknown optional header magic %#x" % magic)
    ndirs = u32(data, dirs - 4)
    if ndirs <= 2:
        return {}
    rsrc_rva, rsrc_size = struct.unpack_from("<II", data, dirs + 2 * 8)
    if rsrc_rva == 0 or rsrc_size == 0:
        return {}

    sections = []
    sec = opt + opt_size
    for i in range(nsections):
        vsize, vaddr, rawsize, rawptr = struct.unpack_from("<IIII", data, sec + 40 * i + 8)
        sections.append((vaddr, max(vsize, rawsize), rawptr, rawsize))

    def file_offset(rva, length):
        for vaddr, span, rawptr, rawsize in sections:
            if vaddr <= rva and rva + length <= vaddr + span:
                off = rawptr + (rva - vaddr)
                if rva + length > vaddr + rawsize or off + length > len(data):
                    raise PeError("resource data at RVA %#x lies outside the file" % rva)
                return off
        raise PeError("RVA %#x is in no section" % rva)

    base = file_offset(rsrc_rva, rsrc_size)

    def entries(off):
        named, ids = struct.unpack_from("<HH", data, base + off + 12)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", data, base + off + 16 + 8 * i)
            if name & 0x80000000:
                p = base + (name & 0x7FFFFFFF)
                n = u16(data, p)
                name = data[p + 2:p + 2 + 2 * n].decode("utf-16-le")
            yield name, target

    out = {}
    for rtype, t in entries(0):
        if not t & 0x80000000:
            raise PeError("malformed resource directory (type %r)" % (rtype,))
        names = {}
        for name, n in entries(t & 0x7FFFFFFF):
            if not n & 0x80000000:
                raise PeError("malformed resource directory (name %r)" % (name,))
            for lang, leaf in entries(n & 0x7FFFFFFF):
                if leaf & 0x80000000:
                    raise PeError("malformed resource directory (language %r)" % (lang,))
                rva, size = struct.unpack_from("<II", data, base + leaf)
                names[name] = (lang, data[file_offset(rva, size):file_offset(rva, size) + size])
                break
        out[rtype] = names
    return out


def version_strings(block):
    """Parses a VS_VERSIONINFO block: returns (fixed file version tuple or
    None, {string name: value} from every StringFileInfo table)."""
    strings = {}
    fixed = [None]

    def walk(off, end, depth):
        while off + 6 <= end:
            length, value_len, vtype = struct.unpack_from("<HHH", block, off)
            if length == 0:
                break
            node_end = min(off + length, end)
            p = off + 6
            key_end = p
            while key_end + 1 < node_end and block[key_end:key_end + 2] != b"\0\0":
                key_end += 2
            key = block[p:key_end].decode("utf-16-le", "replace")
            p = (key_end + 2 + 3) & ~3
            if depth == 0:
                if value_len >= 52 and u32(block, p) == 0xFEEF04BD:
                    ms, ls = struct.unpack_from("<II", block, p + 8)
                    fixed[0] = (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
                vbytes = value_len
            elif vtype == 1:
                vbytes = value_len * 2  # text: length in characters
            else:
                vbytes = value_len
            if depth == 3 and vtype == 1:
                # A string is the last thing in its node: read to the node's
                # end rather than trusting wValueLength, which resource
                # compilers give in characters or in bytes.
                text = block[p:node_end].decode("utf-16-le", "replace")
                strings[key] = text.split("\0", 1)[0]
            child = (p + vbytes + 3) & ~3
            if depth < 3 and child < node_end:
                if depth == 0 or (depth == 1 and key == "StringFileInfo") or depth == 2:
                    walk(child, node_end, depth + 1)
            off = (off + length + 3) & ~3

    walk(0, len(block), 0)
    return fixed[0], strings


def check(path):
    with open(path, "rb") as f:
        data = f.read()
    try:
        res = load_resources(data)
    except (PeError, struct.error, UnicodeDecodeError) as e:
        fail("resource directory unreadable: %s" % e)
        return
    if not res:
        fail("no resources (was the .rc linked in?)")
        return

    # Icon group: the first one (IDs sort after names, ascending) is the
    # one Explorer shows; each image it lists must be present.
    groups = res.get(RT_GROUP_ICON, {})
    if not groups:
        fail("no icon group")
    else:
        first = next(iter(groups))
        g = groups[first][1]
        count = u16(g, 4) if len(g) >= 6 else 0
        images = []
        missing = []
        for i in range(count):
            e = 6 + 14 * i
            if e + 14 > len(g):
                break
            w, h, _, _, _, bpp, _, icon_id = struct.unpack_from("<BBBBHHIH", g, e)
            images.append("%dx%d/%d" % (w or 256, h or 256, bpp))
            if icon_id not in res.get(RT_ICON, {}):
                missing.append(icon_id)
        if count == 0 or missing:
            fail("icon group %r is broken (%d images, missing icons %s)" % (first, count, missing))
        elif "48x48/8" not in images:
            fail("icon group %r has no 48x48 256-colour image (has %s)" % (first, ", ".join(images)))
        else:
            ok("icon group %r first of %d: %s" % (first, len(groups), ", ".join(images)))

    # Version resource.
    versions = res.get(RT_VERSION, {})
    if not versions:
        fail("no version resource")
    else:
        fixed, strings = version_strings(next(iter(versions.values()))[1])
        pv = strings.get("ProductVersion")
        fv = strings.get("FileVersion")
        if pv == WANTED_VERSION and fv == WANTED_VERSION and fixed == WANTED_FIXED:
            ok("version resource: ProductVersion %s, FileVersion %s, fixed %s, %s"
               % (pv, fv, ".".join(map(str, fixed)),
                  strings.get("FileDescription", "no FileDescription")))
        else:
            fail("version resource: ProductVersion %r, FileVersion %r, fixed %s (want %r, %s)"
                 % (pv, fv, ".".join(map(str, fixed)) if fixed else "?", WANTED_VERSION,
                    ".".join(map(str, WANTED_FIXED))))

    # The About box's text: its table is UTF-16 data in the exe.
    about = ("Version: %s " % WANTED_VERSION).encode("utf-16-le")
    others = sorted(set(m.group(0).decode("utf-16-le") for m in
                        re.finditer(rb"V\0e\0r\0s\0i\0o\0n\0:\0 \0(?:[0-9.]\0)+ \0", data)))
    if about in data and others == [about.decode("utf-16-le")]:
        ok("About box text %r" % about.decode("utf-16-le"))
    else:
        fail("About box text: want %r, found %s" % (about.decode("utf-16-le"), others or "none"))

    # Manifest: ID 1 is the one the loader applies to an exe.
    manifests = res.get(RT_MANIFEST, {})
    if 1 not in manifests:
        fail("no application manifest (type 24, ID 1)%s"
             % (": found IDs %s" % list(manifests) if manifests else ""))
        return
    raw = manifests[1][1]
    try:
        text = raw.decode("utf-8-sig")
        root = ET.fromstring(text)
    except (UnicodeDecodeError, ET.ParseError) as e:
        fail("manifest is not well-formed XML: %s" % e)
        return

    def local(tag):
        return tag.rsplit("}", 1)[-1]

    identity = [el.get("version") for el in root.iter() if local(el.tag) == "assemblyIdentity"]
    want_quad = ".".join(map(str, WANTED_FIXED))
    if identity == [want_quad]:
        ok("manifest assembly version %s" % want_quad)
    else:
        fail("manifest assembly version %s (want %s)" % (identity, want_quad))

    aware = [el.text.strip() if el.text else "" for el in root.iter()
             if local(el.tag) == "dpiAware"]
    per_monitor = [el.text.strip() if el.text else "" for el in root.iter()
                   if local(el.tag) == "dpiAwareness"]
    if aware != ["true"]:
        fail("manifest does not declare dpiAware true (dpiAware: %s)" % (aware or "absent"))
    elif per_monitor:
        fail("manifest declares dpiAwareness %s: the program is system DPI aware only"
             % per_monitor)
    else:
        ok("manifest (type 24, ID 1, %d bytes) declares dpiAware true" % len(raw))


try:
    check(sys.argv[1])
except (struct.error, IndexError, OSError) as e:
    fail("resources could not be read: %s" % e)
sys.exit(min(failures, 100))
PY
    failures=$((failures + $?))
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
