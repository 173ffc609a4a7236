#!/usr/bin/env python3
"""The call door of the searches.

The floors below the searches reach search/ through TChessboard members as well as through
includes: board/chessboard.h declares every member, wherever it is defined. Below the searches
only the members of the section "Searches started from below" of board/chessboard.h may be
called; any other member that search/ defines is the searches' own. This check fails, naming
file and line, on a call from below of a member of search/ outside that section.

The members that search/ defines are kept in .ci/search_members.txt, one name a line. The check
reads the definitions in src/search/ afresh and fails when the list has fallen behind them.

    door_check.py AREA...    checks the areas of src/ below the searches (.ci/run names them)
    door_check.py --write-list    writes the list from the definitions
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
LIST = ROOT / ".ci" / "search_members.txt"
HEADER = ROOT / "src" / "board" / "chessboard.h"
SECTION = "// ---- Searches started from below (search/) ----"
SOURCES = ("*.h", "*.cpp")

# The head of a member definition at the start of a line: the return type, TChessboard::Name,
# maybe template arguments. An explicit instantiation matches too: it names a member defined here.
DEFINITION = re.compile(r"^[ \t]*(?:template[ \t]*<[^>\n]*>[ \t]*)?(?:(?:inline|static|constexpr)[ \t]+)*"
                        r"[A-Za-z_][\w:<>,*& \t]*[ \t*&]TChessboard::(\w+)[ \t]*(?:<[^()\n]*>)?[ \t]*\(", re.M)
# What may stand before a name on its line when the line declares it: a type alone.
TYPE_ONLY = re.compile(r"^(?:\[\[[^\]]*\]\]\s*)?[A-Za-z_][\w:<>,*&\s]*[\s*&]$")
CALL_KEYWORDS = {"return", "else", "do", "throw", "case", "co_return", "co_await", "co_yield", "not", "and", "or"}


def strip_code(text):
    """Comments and literals blanked out, line breaks kept, so that line numbers stay."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("".join(ch if ch == "\n" else " " for ch in text[i:j]))
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            k = text.find("(", i + 2)
            delimiter = text[i + 2:k]
            j = text.find(")" + delimiter + '"', k)
            j = n if j < 0 else j + len(delimiter) + 2
            out.append("".join(ch if ch == "\n" else " " for ch in text[i:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(" " * (min(j + 1, n) - i))
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def sources(folder):
    for pattern in SOURCES:
        yield from sorted(folder.rglob(pattern))


def defined_members():
    names = set()
    for path in sources(ROOT / "src" / "search"):
        names.update(DEFINITION.findall(strip_code(path.read_text(encoding="utf-8"))))
    return names


def section_members():
    """The names the door section declares, and its line range in the header."""
    lines = HEADER.read_text(encoding="utf-8").split("\n")
    starts = [k for k, line in enumerate(lines) if line.strip() == SECTION]
    if len(starts) != 1:
        sys.exit(f"door check: {HEADER.relative_to(ROOT)} must hold the section '{SECTION}' once")
    first = starts[0] + 1
    last = first
    while last < len(lines) and not lines[last].lstrip().startswith("// ---- ") and lines[last].strip() != "};":
        last += 1
    code = strip_code("\n".join(lines[first:last]))
    return set(re.findall(r"(\w+)\s*\(", code)) - CALL_KEYWORDS, (first + 1, last)


def is_declaration(before):
    before = before.strip()
    if not before or not TYPE_ONLY.match(before + " "):
        return False
    last = re.findall(r"\w+", before)
    return not (last and last[-1] in CALL_KEYWORDS)


def main():
    defined = defined_members()
    if sys.argv[1:] == ["--write-list"]:
        LIST.write_text("".join(name + "\n" for name in sorted(defined)), encoding="utf-8")
        print(f"door check: {len(defined)} names written to {LIST.relative_to(ROOT)}")
        return 0
    below = sys.argv[1:]
    if not below or any(area.startswith("-") or not (ROOT / "src" / area).is_dir() for area in below):
        sys.exit("usage: door_check.py AREA... (the folders of src/ below the searches) | --write-list")
    failures = []
    kept = {line.strip() for line in LIST.read_text(encoding="utf-8").split("\n") if line.strip()}
    for name in sorted(defined - kept):
        failures.append(f"{LIST.relative_to(ROOT)}: {name} is defined in src/search/ but not listed")
    for name in sorted(kept - defined):
        failures.append(f"{LIST.relative_to(ROOT)}: {name} is listed but src/search/ defines no such member")
    door, (first, last) = section_members()
    for name in sorted(door - defined):
        failures.append(f"{HEADER.relative_to(ROOT)}:{first}: the section of the searches started from below declares "
                        f"{name}, which src/search/ does not define")
    inside = defined - door
    call = re.compile(r"(?<![\w])(" + "|".join(sorted(inside)) + r")\s*(?:<[^;(){}]*>)?\s*\(") if inside else None
    address = re.compile(r"TChessboard\s*::\s*(" + "|".join(sorted(inside)) + r")\b") if inside else None
    for area in below:
        for path in sources(ROOT / "src" / area):
            relative = path.relative_to(ROOT)
            for number, line in enumerate(strip_code(path.read_text(encoding="utf-8")).split("\n"), 1):
                found = [m.group(1) for m in call.finditer(line) if not is_declaration(line[:m.start()])]
                found += address.findall(line)
                for name in dict.fromkeys(found):
                    failures.append(f"{relative}:{number}: calls {name}, a member of search/ that is not among the "
                                    f"searches started from below ({HEADER.relative_to(ROOT)}, '{SECTION}')")
    if failures:
        print("door check: below the searches only the members of the section of the searches started from below "
              "may be called of those that search/ defines:", file=sys.stderr)
        for failure in failures:
            print(failure, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
