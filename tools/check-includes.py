#!/usr/bin/env python3
"""Fails when an #include crosses the module graph the wrong way.

Reads the allowed edges from tools/include-graph.txt, then every include line of the
sources under Classes/, engine/, server/, host/ and assets/, and prints each include that its
module's row does not allow. Exit status 0 when all are allowed, 1 otherwise.

    tools/check-includes.py [ROOT]     (ROOT: the repository, by default this script's parent)
"""

import os
import re
import sys

SOURCE_FOLDERS = ("Classes", "engine", "server", "host", "assets")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c", ".inl")
# Includes are written from the repository root ("engine/Node.h") or from Classes/
# ("core/GBEvent.h"); a bare name is looked for beside the including file first.
INCLUDE_ROOTS = ("", "Classes")
INCLUDE_LINE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
TABLE = os.path.join("tools", "include-graph.txt")


def module_of(path):
    """The module a repository-relative path belongs to, or None outside every module."""
    parts = path.split("/")
    if parts[0] == "Classes" and len(parts) > 2:
        return parts[1]
    if parts[0] == "host" and len(parts) > 2:
        return "host/" + parts[1]
    if parts[0] in ("engine", "server", "assets") and len(parts) > 1:
        return parts[0]
    return None


def read_table(root):
    """{module: set of allowed modules and allowed header paths}, in the table's order."""
    rows = {}
    current = None
    with open(os.path.join(root, TABLE), encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            text = line.split("#", 1)[0].rstrip()
            if not text:
                continue
            words = text.split()
            if text[0].isspace():
                if current is None:
                    raise ValueError(f"{TABLE}:{number}: a continued line with no row above it")
                rows[current].update(words)
                continue
            current = words[0]
            if current in rows:
                raise ValueError(f"{TABLE}:{number}: a second row for {current}")
            rows[current] = set(words[1:])
    return rows


def header_path(root, entry):
    """The repository-relative path of a table entry that names a header, else None."""
    if not entry.endswith(SOURCE_SUFFIXES):
        return None
    for base in INCLUDE_ROOTS:
        candidate = os.path.join(base, entry).replace(os.sep, "/")
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return ""


def table_errors(root, rows):
    """Entries naming no module or no header, and cycles between modules."""
    errors = []
    edges = {}
    for module, allowed in rows.items():
        edges[module] = set()
        for entry in sorted(allowed):
            header = header_path(root, entry)
            if header == "":
                errors.append(f"{TABLE}: {module} names {entry}, which is no header of ours")
                continue
            target = module_of(header) if header else entry
            if target not in rows:
                errors.append(f"{TABLE}: {module} names {entry}, which is no module of the table")
            elif target != module:
                edges[module].add(target)
    # Depth-first search; a module met again while still on the path closes a cycle.
    state = {}

    def visit(module, path):
        state[module] = "open"
        for target in sorted(edges[module]):
            if state.get(target) == "open":
                cycle = path[path.index(target):] + [target]
                errors.append(f"{TABLE}: the edges go round: {' -> '.join(cycle)}")
            elif target not in state:
                visit(target, path + [target])
        state[module] = "done"

    for module in rows:
        if module not in state:
            visit(module, [module])
    return errors


def sources(root):
    for folder in SOURCE_FOLDERS:
        for directory, folders, names in os.walk(os.path.join(root, folder)):
            folders.sort()
            for name in sorted(names):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(directory, name), root).replace(os.sep, "/")


def resolve(root, source, included, quoted):
    """The repository-relative path an include names, or None for a header not of ours."""
    bases = [os.path.dirname(source)] if quoted else []
    for base in bases + list(INCLUDE_ROOTS):
        candidate = os.path.normpath(os.path.join(base, included)).replace(os.sep, "/")
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def include_errors(root, rows):
    errors = []
    for source in sources(root):
        module = module_of(source)
        if module is None:
            continue
        if module not in rows:
            errors.append(f"{source}: its module {module} has no row in {TABLE}")
            continue
        allowed = rows[module]
        with open(os.path.join(root, source), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE_LINE.match(line)
                if not match:
                    continue
                included = resolve(root, source, match.group(2), match.group(1) == '"')
                if included is None:
                    continue
                target = module_of(included)
                header = included[len("Classes/"):] if included.startswith("Classes/") else included
                if target == module or target in allowed or header in allowed:
                    continue
                errors.append(f"{source}:{number}: {module} may not include {header} ({target or 'no module'})")
    return errors


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    try:
        rows = read_table(root)
    except (OSError, ValueError) as error:
        print(error)
        return 1
    errors = table_errors(root, rows)
    if errors:
        print("\n".join(errors))
        print(f"{TABLE} must name modules and headers of ours, with every edge one way")
        return 1
    errors = include_errors(root, rows)
    if errors:
        print("\n".join(errors))
        print(f"{len(errors)} include(s) against the module graph; the allowed edges are in {TABLE}")
        return 1
    print(f"every include follows the module graph of {TABLE}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
