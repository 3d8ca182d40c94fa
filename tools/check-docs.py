#!/usr/bin/env python3
"""Checks that every relative link and image of the README and the docs
resolves: the file (or folder) exists in the tree, and a #fragment names a
heading of the Markdown file it points into (GitHub's anchors).

    tools/check-docs.py        # prints each broken link; "docs: N links, all resolve"

Exits non-zero when a link does not resolve. Links to other sites are not
fetched.
"""
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent.parent
pages = [root / "README.md", root / "tests/e2e/README.md", *sorted((root / "docs").rglob("*.md"))]

link = re.compile(r"!?\[(?:[^\]\[]|\[[^\]]*\])*\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)")
fence = re.compile(r"^(```|~~~)")


def anchors(page):
    """GitHub's anchors of a Markdown file's headings."""
    seen = {}
    out = set()
    in_fence = False
    for line in page.read_text(encoding="utf-8").splitlines():
        if fence.match(line):
            in_fence = not in_fence
        if in_fence or not line.startswith("#"):
            continue
        text = line.lstrip("#").strip().lower()
        slug = re.sub(r"[^\w\- ]", "", text).replace(" ", "-")
        n = seen.get(slug, 0)
        seen[slug] = n + 1
        out.add(slug if n == 0 else f"{slug}-{n}")
    return out


def links(page):
    """(line number, target) of each link; a link's text may run over lines.
    Code (fenced, indented by four, or between backticks) is left out."""
    kept = []
    in_fence = False
    for line in page.read_text(encoding="utf-8").splitlines():
        if fence.match(line):
            in_fence = not in_fence
            line = ""
        if in_fence or line.startswith("    "):
            line = ""
        kept.append(re.sub(r"`[^`\n]*`", lambda m: " " * len(m.group(0)), line))
    text = "\n".join(kept)
    for m in link.finditer(text):
        yield text.count("\n", 0, m.start()) + 1, m.group(1)


broken = 0
checked = 0
for page in pages:
    for number, target in links(page):
        if re.match(r"^[a-z][a-z0-9+.-]*:", target):
            continue  # another site, or mail
        checked += 1
        path, _, fragment = target.partition("#")
        dest = (page.parent / path).resolve() if path else page
        where = f"{page.relative_to(root)}:{number}: {target}"
        if root not in dest.parents and dest != root:
            print(f"{where}: points outside the tree")
            broken += 1
        elif not dest.exists():
            print(f"{where}: no such file")
            broken += 1
        elif fragment and dest.suffix == ".md" and fragment not in anchors(dest):
            print(f"{where}: no heading #{fragment} in {dest.relative_to(root)}")
            broken += 1

if broken:
    print(f"docs: {broken} of {checked} links do not resolve")
    sys.exit(1)
print(f"docs: {checked} links, all resolve")
