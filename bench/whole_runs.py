#!/usr/bin/env python3
"""Whole runs of tavro with a command file on simulated populations, timed per stage.

Each size gets a population from simpop (fixed seed), a command file, and one
or more runs of build/bin/tavro. The stages are timed from the moments tavro's
progress lines appear on its output (it writes every line at once):
reading (data file), checks (pedigree recoding or quick check), problem file,
solver, results (solution file, rounding, statistics), and the whole run with
its peak memory (/usr/bin/time). Prints a Markdown table.

  python3 bench/whole_runs.py --kind unequal --records 1000,15000,100000,1000000
  python3 bench/whole_runs.py --kind equal --records 1000,5000,10000 --candidates 100,300,1000
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BIN = os.environ.get("TAVRO_BIN", os.path.join(ROOT, "build", "bin"))

# Progress lines that open each stage, in run order.
MARKS = [
    ("reading", "*** One moment while we check the data in:"),
    ("checks", "*** Recoding pedigree IDs and checking sort order"),
    ("problem file", ("*** Generating file for input into solver:", "*** The file for input into SOCP wrapper is:")),
    ("solver", "*** Command line for"),
    ("results", ("Quorv run successful!", "SOCP run successful!")),
    ("end", "All done!!"),
]


def command_file(data, kind, nx, c, solverdir, switches):
    return "\n".join([
        data,
        "%7d       : equal contributions = 0, unequal contributions = 1" % (1 if kind == "unequal" else 0),
        "Next line should specify drive and folder containing solver application:",
        solverdir,
        "      1       : complete pedigree check = 1, else = 0",
        "%12d  : census size of selected group" % nx,
        "%13.4E : maximum group coancestry constraint" % c,
        "      0 : no minimum = 0, minimum contribution specified = 1",
        "Next line should specify switches for Quorv solver or rounding method for SOCP",
        "2" if kind == "unequal" else switches,
        "      0 : output as txt = 0, output as csv = 1",
        "      1 : clean up work files = 1, else = 0",
    ]) + "\n"


def timed_run(folder, cmd):
    start = time.monotonic()
    stamps = {}
    proc = subprocess.Popen(["/usr/bin/time", "-f", "MAXRSS %M", os.path.join(BIN, "tavro"), cmd],
                            cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, bufsize=1)
    coancestry = float("nan")
    for line in proc.stdout:
        now = time.monotonic() - start
        if "Group coancestry of selected group" in line:
            coancestry = float(line.split("=")[-1])
        for name, mark in MARKS:
            marks = mark if isinstance(mark, tuple) else (mark,)
            if name not in stamps and any(m in line for m in marks):
                stamps[name] = now
    err = proc.stderr.read()
    proc.wait()
    total = time.monotonic() - start
    rss = 0
    for l in err.splitlines():
        if l.startswith("MAXRSS"):
            rss = int(l.split()[1])
    if proc.returncode != 0:
        sys.exit("tavro failed in %s (status %d):\n%s" % (folder, proc.returncode, err))
    stamps.setdefault("checks", stamps.get("problem file", total))
    order = [n for n, _ in MARKS]
    times = {}
    for a, b in zip(order, order[1:]):
        if a in stamps and b in stamps:
            times[a] = stamps[b] - stamps[a]
    times["whole"] = total
    times["rss_mb"] = rss / 1024.0
    times["coancestry"] = coancestry
    return times


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--kind", choices=["equal", "unequal"], required=True)
    ap.add_argument("--records", required=True, help="comma-separated record counts")
    ap.add_argument("--candidates", help="comma-separated candidate counts (default: a fifth of the records)")
    ap.add_argument("--nx", type=int, default=100)
    ap.add_argument("--status-number", type=float, default=20.0, help="the limit as a status number")
    ap.add_argument("--switches", default=" -t 600", help="Quorv switches (equal)")
    ap.add_argument("--repeat", type=int, default=3)
    ap.add_argument("--seed", type=int, default=7)
    ap.add_argument("--lines", type=int, default=1, help="breeding groups of the simulated population")
    a = ap.parse_args()
    records = [int(x) for x in a.records.split(",")]
    cands = [int(x) for x in a.candidates.split(",")] if a.candidates else [max(2, r // 5) for r in records]
    c = 1.0 / (2 * a.status_number)
    cols = ["reading", "checks", "problem file", "solver", "results", "whole"]
    # The selected group's coancestry (after rounding, for unequal contributions)
    # beside the limit shows whether the limit binds.
    print("| records | candidates | NX | " + " | ".join(cols) + " | peak memory | group coancestry (limit %.4f) |" % c)
    print("|---|---|---|" + "---|" * len(cols) + "---|---|")
    for n, k in zip(records, cands):
        with tempfile.TemporaryDirectory() as d:
            data = os.path.join(d, "sim.txt")
            subprocess.run([os.path.join(BIN, "simpop"), "--records", str(n), "--candidates", str(k),
                            "--seed", str(a.seed), "--lines", str(a.lines), "--out", data], check=True)
            with open(os.path.join(d, "run.cmd"), "w") as f:
                f.write(command_file("sim.txt", a.kind, a.nx, c, BIN + "/", a.switches))
            runs = [timed_run(d, "run.cmd") for _ in range(a.repeat)]
        med = {}
        for key in cols + ["rss_mb", "coancestry"]:
            vals = sorted(r.get(key, float("nan")) for r in runs)
            med[key] = vals[len(vals) // 2]
        print("| %d | %d | %d | " % (n, k, a.nx) + " | ".join("%.3f s" % med[c_] for c_ in cols) +
              " | %.0f MB | %.4f |" % (med["rss_mb"], med["coancestry"]))
        sys.stdout.flush()


if __name__ == "__main__":
    main()
