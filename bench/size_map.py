#!/usr/bin/env python3
"""Where the bytes of an exe go: sums the sizes of the input sections in a
GNU ld map file (-Wl,-Map=FILE) per input object or archive member, largest
first. Debug sections are left out, as stripping removes them. With the
release's link-time optimization the program's own code is one entry.

    bench/size_map.py build/win32/Quorvane.map [top]
"""
import collections
import re
import sys

SKIP = re.compile(r"^\.(debug|stab|comment|note|gnu_debuglink)")
# " .text          0x00401000      0x1234 path/to/lib.a(member.o)"
LTRANS = re.compile(r"\.ltrans\d*\.ltrans\.o$")
ENTRY = re.compile(r"^ (\S+)?\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$")


def main():
    path = sys.argv[1]
    top = int(sys.argv[2]) if len(sys.argv) > 2 else 25
    sizes = collections.Counter()
    by_lib = collections.Counter()
    pending = None
    in_map = False
    with open(path, errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("Linker script and memory map"):
                in_map = True
                continue
            if not in_map:
                continue
            # A long section name stands alone; its address, size and file
            # follow on the next line.
            if re.match(r"^ \S+$", line):
                pending = line.strip()
                continue
            m = ENTRY.match(line)
            if not m:
                pending = None
                continue
            name = m.group(1) or pending
            pending = None
            if not name or SKIP.match(name) or name.startswith("*"):
                continue
            size = int(m.group(3), 16)
            what = m.group(4).strip()
            if size == 0 or what.startswith("0x") or "=" in what:
                continue
            what = re.sub(r"^.*/", "", what)
            # Optimized at link time, the program's own files (and
            # qv_core's) come back as temporary objects with made-up names.
            if LTRANS.search(what):
                what = "program code, optimized at link time"
            sizes[what] += size
            lib = re.sub(r"\(.*\)$", "", what)
            by_lib[lib if lib != what else "(objects)"] += size
    total = sum(sizes.values())
    print("total in sections: %d bytes" % total)
    print("by library:")
    for name, size in by_lib.most_common():
        print("  %8d  %s" % (size, name))
    print("largest members:")
    for name, size in sizes.most_common(top):
        print("  %8d  %s" % (size, name))


if __name__ == "__main__":
    main()
