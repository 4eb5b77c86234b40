#!/usr/bin/env python3
"""Folder -> folder include counts of the sources below src/.

Every `#include "x/y.h"` line of a file below src/ that names another file below src/
counts once for the edge (folder of the including file) -> (folder of the included file);
includes within one folder are left out. A folder is the first path part below src/
(sim, power, ...), except that src/app/<feature>/ is its own node "app/<feature>".

    tools/include_graph.py                   # the working tree
    tools/include_graph.py --rev cf3f9f6     # a commit, read through git
    tools/include_graph.py --rev cf3f9f6 --split-handlers
        # a tree whose window handlers still sat in the feature folders, listed in
        # WQSIM_HANDLER_FILES of CMakeLists.txt: count each as "app/<feature>"
    tools/include_graph.py --cycles          # also print the folder cycles (strongly
                                             # connected groups of folders)

Output: one "A -> B  count" line per edge, sorted by folder, then the total.
Run it from anywhere inside the repository.
"""
import argparse
import re
import subprocess
import sys
from collections import Counter, defaultdict
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def git(*args, cwd):
    return subprocess.run(["git", *args], cwd=cwd, check=True, capture_output=True,
                          text=True).stdout


def read_tree(root, rev):
    """{path below src: text} of every .h/.cpp below src/."""
    files = {}
    if rev is None:
        for p in sorted((root / "src").rglob("*")):
            if p.suffix in (".h", ".cpp") and p.is_file():
                files[p.relative_to(root / "src").as_posix()] = p.read_text(errors="replace")
    else:
        for path in git("ls-tree", "-r", "--name-only", rev, "src", cwd=root).split():
            if path.endswith((".h", ".cpp")):
                files[path[len("src/"):]] = git("show", f"{rev}:{path}", cwd=root)
    return files


def handler_files(root, rev):
    """The WQSIM_HANDLER_FILES list of CMakeLists.txt (empty where there is none)."""
    text = (root / "CMakeLists.txt").read_text() if rev is None else \
        git("show", f"{rev}:CMakeLists.txt", cwd=root)
    m = re.search(r"set\(WQSIM_HANDLER_FILES\s+([^)]*)\)", text)
    return set(m.group(1).split()) if m else set()


def node_of(rel, handlers):
    parts = rel.split("/")
    if len(parts) == 1:
        return "."                              # a file straight in src/
    if parts[0] == "app" and len(parts) > 2:
        return "app/" + parts[1]
    if rel in handlers:
        return "app/" + parts[0]
    return parts[0]


def edges(files, handlers):
    count = Counter()
    for rel, text in files.items():
        a = node_of(rel, handlers)
        for target in INCLUDE.findall(text):
            if target not in files:
                continue                        # a system or third-party header
            b = node_of(target, handlers)
            if a != b:
                count[(a, b)] += 1
    return count


def cycles(count):
    """Strongly connected groups of two or more folders (Tarjan)."""
    succ = defaultdict(set)
    for a, b in count:
        succ[a].add(b)
    index, low, stack, on, groups = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        for w in sorted(succ[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for v in sorted({n for e in count for n in e}):
        if v not in index:
            visit(v)
    return sorted(groups)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--rev", help="a commit to read instead of the working tree")
    ap.add_argument("--split-handlers", action="store_true",
                    help="count the files of WQSIM_HANDLER_FILES as app/<feature>")
    ap.add_argument("--cycles", action="store_true", help="also print the folder cycles")
    args = ap.parse_args()

    root = Path(git("rev-parse", "--show-toplevel", cwd=Path.cwd()).strip())
    files = read_tree(root, args.rev)
    handlers = handler_files(root, args.rev) if args.split_handlers else set()
    count = edges(files, handlers)
    for (a, b), n in sorted(count.items()):
        print(f"{a:16} -> {b:16} {n:4}")
    print(f"total {sum(count.values())} include lines over {len(count)} folder edges")
    if args.cycles:
        groups = cycles(count)
        for g in groups:
            print("cycle among: " + ", ".join(g))
        if not groups:
            print("no folder cycles")
    return 0


if __name__ == "__main__":
    sys.exit(main())
