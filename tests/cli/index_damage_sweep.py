#!/usr/bin/env python3
"""Changes 8 bytes at every offset of one index file of a demo store (the
stamp kept, so that the file still looks current) and runs lumo's commands
over each copy. A list must come back whole or with a non-zero exit; `free`
must offer no slot that a booked appointment covers; `add` of an appointment
on top of a booked one must be refused; none may hang. Prints the count of
each outcome and the offsets of the bad ones.

  index_damage_sweep.py LUMO DEMO_DIR INDEX [--step N] [--jobs N] [--only NAME]

INDEX is LUMODAT.IDX (the whole list and each month), LUMOBER.IDX (each
area's whole list, `free` and `add`) or LUMOABT.IDX (each department's).

Not run by ctest: a full sweep starts some ten thousand processes. The table
tests in damaged_list_test.cc and the scheduling tests keep the cases it
found.
"""
import argparse
import collections
import json
import multiprocessing
import os
import shutil
import subprocess
import sys
import tempfile

DAMAGE = b"ABCDEFGH"


def run(lumo, folder, args):
    try:
        p = subprocess.run([lumo, "--dir", folder] + args, capture_output=True, timeout=30)
    except subprocess.TimeoutExpired:
        return None, "", ""
    return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")


def numbers(out):
    return sorted(line.split("\t", 1)[0] for line in out.splitlines() if line)


def commands_for(lumo, demo, index):
    """(name, arguments, kind, expected) for every command of the sweep."""
    code, out, _ = run(lumo, demo, ["list", "--all", "--json"])
    assert code == 0
    appointments = json.loads(out)
    areas = sorted({a["area"]["id"] for a in appointments})
    departments = sorted({a["department"]["id"] for a in appointments})
    cases = []
    if index == "LUMODAT.IDX":
        cases.append(("list-all", ["list", "--all"], "list"))
        for month in sorted({a["date"][:7] for a in appointments}):
            cases.append((f"list-month-{month}", ["list", "--month", "--date", month + "-01"],
                          "list"))
    if index == "LUMOBER.IDX":
        for area in areas:
            cases.append((f"list-area-{area}", ["list", "--all", "--area", str(area)], "list"))
    if index == "LUMOABT.IDX":
        for dep in departments:
            cases.append((f"list-dep-{dep}", ["list", "--all", "--department", str(dep)], "list"))
    if index == "LUMOBER.IDX":
        # Per area: the first, a middle and the last timed appointment, so
        # that every leaf has booked ones to hide.
        for area in areas:
            timed = [a for a in appointments if a["area"]["id"] == area and a["start"]]
            for a in {id(x): x for x in (timed[0], timed[len(timed) // 2], timed[-1])}.values():
                tag = f"{area}-{a['record']}"
                cases.append((f"free-{tag}", ["free", "--date", a["date"], "--duration", "5",
                                               "--area", str(area)], "free"))
                cases.append((f"add-{tag}", ["add", "--date", a["date"], "--time", a["start"],
                                              "--duration", "5", "--area", str(area),
                                              "--department", str(a["department"]["id"]),
                                              "--text", "Doppelt"], "clash"))
    expected = {}
    for name, args, kind in cases:
        expected[name] = run(lumo, demo, args)
    return cases, expected


def judge(kind, expected, got):
    code, out, err = got
    if code is None:
        return "HANG"
    if kind == "list":
        if code != 0:
            return "refused" if "Nicht lesbare" in err or code in (2, 3) else "failed"
        return "whole" if numbers(out) == numbers(expected[1]) else "SHORT-EXIT-0"
    if kind == "free":
        if code != 0:
            return "refused"
        return "whole" if out == expected[1] else "WRONG-SLOTS-EXIT-0"
    if kind == "clash":
        if code == 2:
            return "whole"
        return "DOUBLE-BOOKED" if code == 0 else "refused"
    return "?"


def sweep_offset(job):
    lumo, demo, index, offset, cases, expected = job
    results = []
    for name, args, kind in cases:
        folder = tempfile.mkdtemp(prefix="sweep")
        try:
            for entry in os.listdir(demo):
                shutil.copy2(os.path.join(demo, entry), os.path.join(folder, entry))
            path = os.path.join(folder, index)
            st = os.stat(path)
            with open(path, "r+b") as f:
                f.seek(offset)
                f.write(DAMAGE)
            os.utime(path, ns=(st.st_atime_ns, st.st_mtime_ns))
            results.append((name, judge(kind, expected[name], run(lumo, folder, args))))
        finally:
            shutil.rmtree(folder)
    return offset, results


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("lumo")
    parser.add_argument("demo")
    parser.add_argument("index")
    parser.add_argument("--step", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--only", default="", help="command names starting with this")
    args = parser.parse_args()
    size = os.path.getsize(os.path.join(args.demo, args.index))
    cases, expected = commands_for(args.lumo, args.demo, args.index)
    cases = [c for c in cases if c[0].startswith(args.only)]
    jobs = [(args.lumo, args.demo, args.index, o, cases, expected)
            for o in range(0, size - len(DAMAGE) + 1, args.step)]
    totals = collections.Counter()
    bad = collections.defaultdict(list)
    with multiprocessing.Pool(args.jobs) as pool:
        for offset, results in pool.imap_unordered(sweep_offset, jobs, chunksize=8):
            for name, outcome in results:
                kind = name.split("-")[0]
                totals[(kind, outcome)] += 1
                if outcome.isupper():
                    bad[(kind, outcome)].append(offset)
    for (kind, outcome), n in sorted(totals.items()):
        print(f"{kind:6} {outcome:20} {n}")
    for key, offsets in sorted(bad.items()):
        print(key, sorted(set(offsets))[:40])
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
