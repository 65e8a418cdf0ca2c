#!/usr/bin/env python3
"""check_links.py -- every link and picture in README.md and docs/*.md leads somewhere: the file
exists, and a #fragment names a heading of the page it points at. Pages move between the README and
docs/, and a link that still points at the old place fails here rather than in a reader's browser.

Usage: check_links.py ROOT
"""
import glob
import os
import re
import sys

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")


def prose(text):
    """The page without its code: fenced blocks and inline code spans hold no links."""
    text = re.sub(r"^```.*?^```", "", text, flags=re.S | re.M)
    return re.sub(r"`[^`\n]*`", "", text)


def anchors(path):
    """The fragments a page's headings answer to, made as GitHub makes them."""
    with open(path, encoding="utf-8") as f:
        headings = re.findall(r"^#{1,6}\s+(.*?)\s*#*$", prose(f.read()), flags=re.M)
    return {re.sub(r"[^\w\- ]", "", h.lower()).replace(" ", "-") for h in headings}


def broken_links(page):
    with open(page, encoding="utf-8") as f:
        text = prose(f.read())
    for target in LINK.findall(text):
        if re.match(r"[a-z]+:", target):  # another site: not checked offline
            continue
        path, _, fragment = target.partition("#")
        resolved = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
        if not os.path.exists(resolved):
            yield f"{target}: no such file"
        elif fragment and resolved.endswith(".md") and fragment not in anchors(resolved):
            yield f"{target}: no heading '{fragment}' in {os.path.basename(resolved)}"


def main():
    root = sys.argv[1]
    pages = [os.path.join(root, "README.md")] + sorted(glob.glob(os.path.join(root, "docs", "*.md")))
    failures = [f"{os.path.relpath(page, root)}: {problem}" for page in pages for problem in broken_links(page)]
    for failure in failures:
        print(failure)
    print(f"check_links: {len(pages)} pages, {len(failures)} broken links")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
