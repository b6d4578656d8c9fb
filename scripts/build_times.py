#!/usr/bin/env python3
"""Where a build's time went, from its .ninja_log: the summed step times by kind of step.

usage: build_times.py [build/.ninja_log]

Steps of a cold build run on busy cores too, so a step's time is close to its CPU time only when
the build ran with no more jobs than free cores; the shares hold either way. Only the newest run of
each step counts (a log keeps the steps of earlier builds).
"""

import re
import sys
from collections import defaultdict

# First match wins; each rule sees every output of the step.
KINDS = [
    ("precompiled headers", re.compile(r"cmake_pch\.hxx\.(gch|pch)$")),
    ("QML cache: qmlcachegen", re.compile(r"/\.rcc/qmlcache/[^/]+\.cpp$")),
    ("QML cache: compile", re.compile(r"(/\.rcc/qmlcache/[^/]+\.cpp\.o|_qmlcache\.dir/Unity/[^/]+\.o)$")),
    ("moc, rcc, QML types: generate",
     re.compile(r"(_autogen/timestamp|/\.rcc/qrc_[^/]+\.cpp|_qmltyperegistrations\.cpp|\.qmltypes"
                r"|_json_file_list\.txt(\.timestamp)?)$")),
    ("moc, rcc, QML types: compile",
     re.compile(r"(mocs_compilation\.cpp\.o|/\.rcc/qrc_[^/]+\.cpp\.o|_qmltyperegistrations\.cpp\.o"
                r"|_autogen/[^ ]+\.cpp\.o)$")),
    ("compile tests", re.compile(r"(/tests/[^ ]*\.o|_tests\.dir/[^ ]*\.o|/sorvantik_test_(main|view)\.dir/[^ ]*\.o)$")),
    ("compile product", re.compile(r"\.o$")),
    ("link", re.compile(r"(\.so(\.[0-9.]+)?|\.a|/[^/.]+)$")),
]


def kind_of(outputs):
    for name, pattern in KINDS:
        if any(pattern.search("/" + output) for output in outputs):
            return name
    return "other (QML copies, CMake)"


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "build/.ninja_log"
    newest = {}  # output -> (start, end, hash)
    with open(path, encoding="utf-8") as log:
        for line in log:
            if line.startswith("#"):
                continue
            start, end, _mtime, output, command = line.rstrip("\n").split("\t")
            newest[output] = (int(start), int(end), command)
    steps = defaultdict(list)  # one step may write several outputs
    for output, step in newest.items():
        steps[step].append(output)
    totals = defaultdict(lambda: [0, 0])
    for (start, end, _command), outputs in steps.items():
        entry = totals[kind_of(outputs)]
        entry[0] += 1
        entry[1] += end - start
    whole = sum(ms for _, ms in totals.values())
    print(f"{'kind':34} {'steps':>6} {'minutes':>8} {'share':>6}")
    for name, (count, ms) in sorted(totals.items(), key=lambda item: -item[1][1]):
        print(f"{name:34} {count:6d} {ms / 60000:8.1f} {100 * ms / whole:5.1f}%")
    print(f"{'all':34} {sum(c for c, _ in totals.values()):6d} {whole / 60000:8.1f}")


if __name__ == "__main__":
    main()
