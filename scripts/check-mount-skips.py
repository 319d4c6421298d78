#!/usr/bin/env python3
"""Lists every test that skips for want of a mount without OB_SKIP_WITHOUT_MOUNT.

A case that needs a small volume or a bind mount skips through
OB_SKIP_WITHOUT_MOUNT (tests/support/smallvolume.h), which fails instead when
OB_REQUIRE_MOUNTS=1 is set, as CI does: a run then never passes without its
disk-full, read-only and other-drive cases. A bare QSKIP would let such a case
pass quietly where mounting is not allowed. Under tests/ it finds:

  - a QSKIP whose reason is not a string literal: computed reasons come from
    fixtures that could not be made, the mounts among them;
  - a QSKIP whose reason or condition speaks of a mount, a volume or tmpfs;
  - a bare return or continue when something is not mounted.

It prints each one and a count, and exits with 1 when there is one.
"""

import argparse
import os
import re
import sys

SOURCES = (".h", ".cpp")
# The macro itself skips through QSKIP.
EXEMPT = {os.path.join("tests", "support", "smallvolume.h")}

MOUNT_WORDS = re.compile(r"mount|volume|tmpfs|reason\s*\(", re.IGNORECASE)
QSKIP = re.compile(r"\bQSKIP\s*\(")
# if (!x.isMounted()) return;  or  continue;
QUIET_RETURN = re.compile(r"if\s*\(\s*!\s*[\w.\->()]*isMounted\s*\(\s*\)\s*\)\s*\{?\s*(return|continue)\b")
# One literal or several that the compiler joins.
STRING_LITERAL = re.compile(r'^\s*(?:(?:u8|u|U|L)?"(?:[^"\\]|\\.)*"\s*)+$')


def strip_comments(text):
    """The text with comments blanked (newlines kept), string literals intact."""
    out = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if c == '"' or c == "'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        elif text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("".join(ch if ch == "\n" else " " for ch in text[i:j]))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def argument(text, start):
    """The text between the parenthesis before `start` and its match."""
    depth = 1
    i = start
    while i < len(text) and depth:
        if text[i] == '"':
            i += 1
            while i < len(text) and text[i] != '"':
                i += 2 if text[i] == "\\" else 1
        elif text[i] == "(":
            depth += 1
        elif text[i] == ")":
            depth -= 1
        i += 1
    return text[start:i - 1]


def guard(text, start):
    """The statement's text before `start`: back to the last ';' or '}',
    through the opening brace of the block it starts, if any."""
    i = start - 1
    while i >= 0 and text[i] not in ";}{":
        i -= 1
    if i >= 0 and text[i] == "{":
        j = i - 1
        while j >= 0 and text[j] not in ";}{":
            j -= 1
        head = text[j + 1:i]
        if re.search(r"\b(if|else)\b", head):
            return text[j + 1:start]
    return text[i + 1:start]


def line_of(text, index):
    return text.count("\n", 0, index) + 1


def quiet_skips(top):
    """(file, line, why) of each skip for a mount that bypasses the macro."""
    found = []
    for folder, dirs, files in os.walk(os.path.join(top, "tests")):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(SOURCES):
                continue
            source = os.path.relpath(os.path.join(folder, name), top)
            if source in EXEMPT:
                continue
            with open(os.path.join(top, source), encoding="utf-8") as f:
                # Lines joined as the preprocessor joins them; the count stays right.
                text = strip_comments(f.read().replace("\\\n", " \n"))
            for match in QSKIP.finditer(text):
                reason = argument(text, match.end())
                if not STRING_LITERAL.match(reason):
                    why = f"QSKIP({reason.strip()}) skips for a reason it was handed"
                elif MOUNT_WORDS.search(reason) or MOUNT_WORDS.search(guard(text, match.start())):
                    why = "QSKIP for want of a mount"
                else:
                    continue
                found.append((source, line_of(text, match.start()), why))
            for match in QUIET_RETURN.finditer(text):
                found.append((source, line_of(text, match.start()), f"{match.group(1)} when nothing is mounted"))
    return sorted(found)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--top", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."),
                        help="top of the source tree (default: the script's parent folder)")
    arguments = parser.parse_args()
    found = quiet_skips(os.path.abspath(arguments.top))
    for source, line, why in found:
        print(f"{source}:{line}: {why}: use OB_SKIP_WITHOUT_MOUNT")
    print(f"{len(found)} quiet mount skip(s)")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
