#!/usr/bin/env python3
"""Mutation fuzzing of the readers of tavro and its solver programs.

Commands (see README.md beside this file):
  fuzz.py seeds    --bin DIR --out SEEDS          make seed inputs by running the real programs
  fuzz.py run      --bin DIR --seeds SEEDS --target T --out OUT [--seconds S | --runs N] [--seed K] [--jobs J]
  fuzz.py replay   --bin DIR [--minimized] CASE   run one kept case again and show what it printed
  fuzz.py minimize --bin DIR CASE                 cut a kept case down while it fails the same way

Targets: data (tavro's data file), cmd (tavro's command file), quorv (Quorv.exe's problem file and
switches), cone (filesocp.exe's cone file and arguments), wrapper (ecos-wrapper.exe's input file).

Input number I of a run is a function of (--seed, target, I) only, so a run can be repeated exactly;
parallel jobs change only the order in which results arrive.
"""
import argparse
import concurrent.futures as futures
import json
import math
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

TARGETS = ("data", "cmd", "quorv", "cone", "wrapper")

# ---------------------------------------------------------------------------------------------
# Mutations. Each takes (rng, bytes, context) and returns bytes.

INTERESTING_NUMBERS = [
    b"NaN", b"nan", b"-nan", b"inf", b"-inf", b"+Inf", b"Infinity", b"-0", b"-0.0", b"0", b"-1", b"1", b"2",
    b"1e308", b"-1e308", b"1.8e308", b"1e-320", b"4.9e-324", b"1e-300", b"1e-30", b"2147483647", b"2147483648",
    b"-2147483648", b"4294967296", b"32767", b"32768", b"-32769", b"65536", b"2000000000", b"2e9",
    b"9223372036854775808", b"1.0000+100", b"1.0000-100", b"1.0000E+100", b"1e100", b"1e300", b"0x1p3", b"1e",
    b"1.2.3", b"--1", b"+", b"-", b".", b"1d5", b"1" + b"0" * 400, b"0." + b"0" * 400 + b"1", b"1e99999", b"20000",
]
INTERESTING_BYTES = b"\x00\xff\n\r\t ,\"'-.e0519/\\#*"
NUMBER_RE = re.compile(rb"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eEdD]?[-+]\d+|[eE]\d+)?")
BOM = b"\xef\xbb\xbf"


def _lines(data):
    return data.splitlines(keepends=True) or [b""]


def m_flip_bit(rng, d, ctx):
    if not d:
        return d
    i = rng.randrange(len(d))
    return d[:i] + bytes([d[i] ^ (1 << rng.randrange(8))]) + d[i + 1:]


def m_set_byte(rng, d, ctx):
    if not d:
        return bytes([rng.choice(INTERESTING_BYTES)])
    i = rng.randrange(len(d))
    return d[:i] + bytes([rng.choice(INTERESTING_BYTES)]) + d[i + 1:]


def m_delete_bytes(rng, d, ctx):
    if not d:
        return d
    i = rng.randrange(len(d))
    n = rng.choice((1, 1, 2, 4, 16, 64))
    return d[:i] + d[i + n:]


def m_insert_bytes(rng, d, ctx):
    i = rng.randrange(len(d) + 1)
    ins = bytes(rng.choice(INTERESTING_BYTES) if rng.random() < 0.7 else rng.randrange(256)
                for _ in range(rng.choice((1, 1, 2, 8))))
    return d[:i] + ins + d[i:]


def m_delete_line(rng, d, ctx):
    ls = _lines(d)
    del ls[rng.randrange(len(ls))]
    return b"".join(ls)


def m_duplicate_line(rng, d, ctx):
    ls = _lines(d)
    i = rng.randrange(len(ls))
    line = ls[i] if ls[i].endswith(b"\n") else ls[i] + b"\n"
    times = rng.choice((1, 1, 2, 10, 200))
    return b"".join(ls[:i] + [line] * times + ls[i:])


def m_swap_lines(rng, d, ctx):
    ls = _lines(d)
    if len(ls) < 2:
        return d
    i, j = rng.randrange(len(ls)), rng.randrange(len(ls))
    ls[i], ls[j] = ls[j], ls[i]
    return b"".join(ls)


def m_blank_line(rng, d, ctx):
    ls = _lines(d)
    ls.insert(rng.randrange(len(ls) + 1), rng.choice((b"\n", b"   \n", b"\t\n", b"\r\n")))
    return b"".join(ls)


def m_splice_seed(rng, d, ctx):
    """Lines of another seed of the same target put in place of some of ours."""
    other = _lines(rng.choice(ctx["pool"]))
    ls = _lines(d)
    i = rng.randrange(len(ls) + 1)
    j = rng.randrange(len(other))
    k = min(len(other), j + rng.choice((1, 2, 5)))
    return b"".join(ls[:i] + other[j:k] + ls[i + rng.choice((0, 1, 2)):])


def _numbers(d):
    return list(NUMBER_RE.finditer(d))


def m_number_special(rng, d, ctx):
    ms = _numbers(d)
    if not ms:
        return m_insert_bytes(rng, d, ctx)
    m = rng.choice(ms)
    return d[:m.start()] + rng.choice(INTERESTING_NUMBERS) + d[m.end():]


def m_number_arith(rng, d, ctx):
    ms = _numbers(d)
    if not ms:
        return d
    m = rng.choice(ms)
    try:
        v = float(m.group().replace(b"d", b"e").replace(b"D", b"e"))
    except ValueError:
        return d
    op = rng.randrange(6)
    if op == 0:
        v = -v
    elif op == 1:
        v = v + rng.choice((-1, 1))
    elif op == 2:
        v = v * rng.choice((10, 1000, 1e6, 1e12))
    elif op == 3:
        v = v / rng.choice((10, 1e6, 1e200))
    elif op == 4:
        v = float(int(v) * 2 + 1) if abs(v) < 1e15 else v
    else:
        v = float(rng.randrange(-3, 40))
    if not math.isfinite(v):
        return d[:m.start()] + repr(v).encode() + d[m.end():]
    text = repr(int(v)) if v == int(v) and abs(v) < 1e18 and rng.random() < 0.6 else repr(v)
    return d[:m.start()] + text.encode() + d[m.end():]


def m_every_number(rng, d, ctx):
    """Every number on one line set to one special value (a whole record gone bad)."""
    ls = _lines(d)
    i = rng.randrange(len(ls))
    v = rng.choice(INTERESTING_NUMBERS)
    ls[i] = NUMBER_RE.sub(lambda _m: v, ls[i])
    return b"".join(ls)


def m_long_token(rng, d, ctx):
    i = rng.randrange(len(d) + 1)
    unit = rng.choice((b"A", b"9", b"x1", b"-", b" ", b",", b"\t", b"0"))
    n = rng.choice((40, 90, 130, 257, 300, 1000, 5000, 70000))
    # Start after a separator so that the long run is a token of its own.
    while i < len(d) and d[i:i + 1] not in b" ,\t\n":
        i += 1
    return d[:i] + (b" " if unit.strip() else b"") + unit * n + d[i:]


def m_bom(rng, d, ctx):
    return BOM + d


def m_line_ends(rng, d, ctx):
    k = rng.randrange(4)
    if k == 0:
        return d.replace(b"\n", b"\r\n")
    if k == 1:
        return d.replace(b"\n", b"\r")
    if k == 2:
        return d.rstrip(b"\n")
    return d + b"\n\n"


def m_truncate(rng, d, ctx):
    return d[:rng.randrange(len(d) + 1)] if d else d


def m_empty(rng, d, ctx):
    return rng.choice((b"", b"\n", b" ", BOM))


def m_separators(rng, d, ctx):
    a, b = rng.sample([b" ", b",", b"\t", b";", b"  ", b", "], 2)
    return d.replace(a, b)


def m_huge_count(rng, d, ctx):
    """The first number of the first numeric line (the counts of most headers) made very large."""
    ls = _lines(d)
    for i, line in enumerate(ls):
        m = NUMBER_RE.search(line)
        if m and (i > 0 or not line.startswith((b"#", b"c", b"I", b"H"))):
            v = rng.choice((b"2000000000", b"20000", b"1000000", b"2147483647", b"-5", b"0", b"100000000"))
            ls[i] = line[:m.start()] + v + line[m.end():]
            break
    return b"".join(ls)


MUTATIONS = [
    (m_flip_bit, 3), (m_set_byte, 3), (m_delete_bytes, 2), (m_insert_bytes, 2), (m_delete_line, 3),
    (m_duplicate_line, 3), (m_swap_lines, 2), (m_blank_line, 1), (m_splice_seed, 1), (m_number_special, 8),
    (m_number_arith, 5), (m_every_number, 2), (m_long_token, 1), (m_bom, 1), (m_line_ends, 1), (m_truncate, 2),
    (m_empty, 0.3), (m_separators, 1), (m_huge_count, 2),
]
_MUT_FUNCS = [m for m, _ in MUTATIONS]
_MUT_WEIGHTS = [w for _, w in MUTATIONS]


def mutate(rng, data, ctx):
    names = []
    for _ in range(rng.choice((1, 1, 1, 2, 2, 3, 4))):
        f = rng.choices(_MUT_FUNCS, _MUT_WEIGHTS)[0]
        try:
            data = f(rng, data, ctx)
        except (ValueError, OverflowError, IndexError):
            continue  # a mutation that does not apply to this input
        names.append(f.__name__[2:])
        if len(data) > 4_000_000:
            data = data[:4_000_000]
    return data, names


# Command-line arguments: the solver switches of Quorv.exe and the numbers filesocp.exe gets.
QUORV_SWITCHES = [["-t", "abc"], ["-x", "5"], ["-g", "-1"], ["-t", "1"], ["-n", "1"], ["-g", "0"], ["-g", "nan"],
                  ["-n", "0"], ["-t", "-5"], ["-n", "99999999999999999999"], ["-t"], ["-g", "1e308"], ["-t", "inf"],
                  ["--"], [""], ["-"], ["-n", "2147483648"], ["-g", "100"]]


def mutate_args(rng, args, target):
    args = list(args)
    if target == "quorv":
        if rng.random() < 0.15:
            args += rng.choice(QUORV_SWITCHES)
            if rng.random() < 0.3:
                args += rng.choice(QUORV_SWITCHES)
    elif target == "cone":
        if rng.random() < 0.2:
            i = rng.randrange(3)
            args[i] = rng.choice(INTERESTING_NUMBERS + [b"1", b"0", b"3", b"6", b"100", b"0.5"]).decode("latin-1")
        if rng.random() < 0.03:
            args = args[:rng.randrange(len(args) + 1)]
    return args


# ---------------------------------------------------------------------------------------------
# Seeds: made by running the real programs, so that they are exactly what the readers meet.

CMD_TEMPLATE = """{data}
      {kind}       : equal contributions = 0, unequal contributions = 1
Next line should specify drive and folder containing solver application:
@BIN@/
      {check}       : complete pedigree check = 1, else = 0
           {nx}  : census size of selected group
   {c} : maximum group coancestry constraint
      {minflag} : no minimum = 0, minimum contribution specified = 1
Next line should specify switches for Quorv solver or rounding method for SOCP
{switches}
      {csv} : output as txt = 0, output as csv = 1
      0 : clean up work files = 1, else = 0
"""

# A linear program and one with no equality rows: the wrapper's general path, not the selection's shape.
WRAPPER_EXTRA = {
    "lp.txt": "cone-program\nn 2 p 1 m 2 l 2 soc 0\nc\n-1\n-2\nb\n1\nh\n0\n0\nA 2\n0 0 1\n0 1 1\nG 2\n"
              "0 0 -1\n1 1 -1\n",
    "no_equalities.txt": "cone-program\nn 2 p 0 m 5 l 2 soc 1 3\nc\n-1\n-1\nb\nh\n1\n1\n1\n0\n0\nA 0\nG 6\n"
                         "0 0 1\n1 1 1\n2 0 0\n2 1 0\n3 0 -1\n4 1 -1\n",
}


def make_seeds(bin_dir, out):
    bin_dir = Path(bin_dir).resolve()
    out = Path(out).resolve()
    for t in TARGETS:
        (out / t).mkdir(parents=True, exist_ok=True)
    repo = Path(__file__).resolve().parents[2]
    manifest = {t: [] for t in TARGETS}

    datas = {"small.txt": (repo / "examples/small/ped.txt").read_bytes()}
    for name, extra in (("sim.txt", ["--records", "60", "--candidates", "12", "--lines", "4", "--seed", "7"]),
                        ("sim_min.csv", ["--records", "60", "--candidates", "12", "--lines", "4", "--seed", "8", "--min", "--csv"])):
        datas[name] = subprocess.run([str(bin_dir / "simpop"), "--max", "3"] + extra, check=True,
                                     capture_output=True).stdout
    for name, text in datas.items():
        (out / "data" / name).write_bytes(text)

    # (data file, command file settings); NX and C chosen so that each solves. Quorv.exe gets a
    # short time limit: a mutation that makes hundreds of equal candidates is a long search, not a hang.
    runs = [
        ("small.txt", dict(kind=0, check=1, nx=4, c="1.9000E-01", minflag=0, switches=" -t 4", csv=0)),
        ("small.txt", dict(kind=1, check=1, nx=6, c="1.7000E-01", minflag=0, switches="0", csv=0)),
        ("small.txt", dict(kind=1, check=1, nx=6, c="1.7000E-01", minflag=0, switches="2", csv=1)),
        ("sim.txt", dict(kind=0, check=0, nx=4, c="3.0000E-01", minflag=0, switches=" -t 4 -n 2000", csv=0)),
        ("sim.txt", dict(kind=1, check=0, nx=8, c="2.0000E-01", minflag=0, switches="1", csv=0)),
        ("sim_min.csv", dict(kind=1, check=1, nx=8, c="2.0000E-01", minflag=1, switches="0", csv=1)),
        ("sim_min.csv", dict(kind=0, check=1, nx=5, c="1.5000E-01", minflag=0, switches=" -g 1 -t 4", csv=0)),
    ]
    for k, (data_name, s) in enumerate(runs):
        cmd_name = f"run{k}.cmd"
        cmd_text = CMD_TEMPLATE.format(data="ped.txt", **s)
        (out / "cmd" / cmd_name).write_text(cmd_text)
        manifest["cmd"].append({"file": f"cmd/{cmd_name}", "data": f"data/{data_name}"})
        with tempfile.TemporaryDirectory(prefix="fuzz-seed-") as tmp:
            tmp = Path(tmp)
            (tmp / "ped.txt").write_bytes(datas[data_name])
            (tmp / "run.cmd").write_text(cmd_text.replace("@BIN@", str(bin_dir)))
            r = subprocess.run([str(bin_dir / "tavro"), "run.cmd"], cwd=tmp, stdin=subprocess.DEVNULL,
                               capture_output=True, timeout=120)
            if r.returncode != 0:
                sys.exit(f"seed run {cmd_name} on {data_name} failed:\n{r.stdout.decode()[-2000:]}")
            if s["kind"] == 0:
                name = f"q{k}.txt"
                shutil.copy(tmp / "ped_in.txt", out / "quorv" / name)
                sw = s["switches"].split()
                manifest["quorv"].append({"file": f"quorv/{name}", "args": sw})
            else:
                m = re.search(rb"filesocp\.exe (\S+) (\S+) (\S+) ", r.stdout)
                name = f"c{k}.txt"
                shutil.copy(tmp / "ped_socp_in.txt", out / "cone" / name)
                manifest["cone"].append({"file": f"cone/{name}", "args": [x.decode() for x in m.groups()]})
                shutil.copy(tmp / "ecos-input.txt", out / "wrapper" / f"w{k}.txt")
                manifest["wrapper"].append({"file": f"wrapper/w{k}.txt"})
    for name, text in WRAPPER_EXTRA.items():
        (out / "wrapper" / name).write_text(text)
        manifest["wrapper"].append({"file": f"wrapper/{name}"})
    # Data-file seeds run under each command file written for that data file.
    for data_name in datas:
        cmds = [c["file"] for c in manifest["cmd"] if c["data"] == f"data/{data_name}"]
        manifest["data"].append({"file": f"data/{data_name}", "cmds": cmds})
    (out / "manifest.json").write_text(json.dumps(manifest, indent=1) + "\n")
    print(f"seeds in {out}: " + ", ".join(f"{t} {len(manifest[t])}" for t in TARGETS))


# ---------------------------------------------------------------------------------------------
# One run of a program on one input.

SAN_EXIT = {86: "asan", 87: "ubsan"}
CRASH_MARKERS = (b"AddressSanitizer", b"UndefinedBehaviorSanitizer", b"LeakSanitizer", b"runtime error:",
                 b"terminate called", b"Segmentation fault", b"Aborted")
OOM_MARKERS = (b"allocation-size-too-big", b"hard rss limit", b"out-of-memory", b"rss-limit-exceeded", b"requested allocation size",
               b"allocator is out of memory", b"calloc-overflow", b"malloc limit")


def sanitizer_env(san_prefix):
    env = dict(os.environ)
    common = f"log_path={san_prefix}:print_stacktrace=1"
    env["ASAN_OPTIONS"] = (f"{common}:exitcode=86:detect_leaks=1:abort_on_error=0:max_allocation_size_mb=4096:"
                           "hard_rss_limit_mb=3000:allocator_may_return_null=0")
    env["UBSAN_OPTIONS"] = f"{common}:exitcode=87:halt_on_error=1"
    env["LSAN_OPTIONS"] = f"exitcode=86"
    return env


def build_case(target, bin_dir, seeds_dir, entry, data, args, rng):
    """Files to write into the run folder, and the command line (relative names)."""
    files = {}
    if target == "data":
        cmd = (seeds_dir / rng.choice(entry["cmds"])).read_bytes()
        files["ped.txt"] = data
        files["run.cmd"] = cmd
        argv = ["@BIN@/tavro", "run.cmd"]
    elif target == "cmd":
        files["ped.txt"] = (seeds_dir / entry["data"]).read_bytes()
        files["run.cmd"] = data
        argv = ["@BIN@/tavro", "run.cmd"]
    elif target == "quorv":
        files["prob.txt"] = data
        argv = ["@BIN@/Quorv.exe", "prob.txt"] + args
    elif target == "cone":
        files["cone.txt"] = data
        argv = (["@BIN@/filesocp.exe"] + args[:3] + ["cone.txt", "shares.txt", "@BIN@/ecos-wrapper.exe", "input.txt",
                                                    "info.txt", "x.txt", "y.txt", "z.txt"] + args[3:])
        if len(args) < 3:
            argv = ["@BIN@/filesocp.exe"] + args
    else:
        files["input.txt"] = data
        argv = ["@BIN@/ecos-wrapper.exe", "input.txt", "info.txt", "x.txt", "y.txt", "z.txt"]
    return files, argv


def read_info_status(path):
    try:
        first = path.read_text(errors="replace").splitlines()[0]
        return int(first.split("=")[1])
    except (OSError, IndexError, ValueError):
        return None


def execute(target, bin_dir, files, argv, timeout, work_root):
    """Runs one case in a fresh folder; returns (outcome, detail, output)."""
    run_dir = Path(tempfile.mkdtemp(prefix="r", dir=work_root))
    try:
        work = run_dir / "w"
        work.mkdir()
        for name, content in files.items():
            content = content.replace(b"@BIN@", str(bin_dir).encode()) if name == "run.cmd" else content
            (work / name).write_bytes(content)
        real_argv = [a.replace("@BIN@", str(bin_dir)) for a in argv]
        san_prefix = run_dir / "san"
        try:
            p = subprocess.Popen(real_argv, cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, env=sanitizer_env(san_prefix), start_new_session=True)
        except OSError as e:
            return "anomaly", f"cannot start: {e}", b""
        hung = False
        try:
            out, _ = p.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            hung = True
            # The whole process group: the program and any solver it started.
            try:
                os.killpg(p.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            out, _ = p.communicate()
        reports = b""
        for f in sorted(run_dir.glob("san.*")):
            reports += f.read_bytes()
        out = out[-20000:] + (b"\n--- sanitizer reports ---\n" + reports if reports else b"")
        rc = p.returncode
        if hung:
            return "hang", f"timeout {timeout}s", out
        if reports or rc < 0 or rc in (134, 139) or rc in SAN_EXIT or any(m in out for m in CRASH_MARKERS):
            return "crash", f"exit {rc}", out
        if target in ("data", "cmd"):
            if rc == 0:
                return "success", "exit 0", out
            if rc in (1, 2):
                return "refusal", f"exit {rc}", out
            return "anomaly", f"exit {rc}", out
        if target == "quorv":
            if rc == 0:
                return "success", "exit 0", out
            if rc in (1, 2, 3):
                return "refusal", f"exit {rc}", out
            return "anomaly", f"exit {rc}", out
        status = read_info_status(work / "info.txt")
        if rc == 0 and status == 0:
            return "success", "exit 0", out
        if rc == 1 and status is not None and status != 0:
            return "refusal", f"status {status}", out
        if target == "cone" and rc == 2 and len(argv) != 12:
            return "refusal", "usage", out
        return "anomaly", f"exit {rc}, status {status}", out
    finally:
        shutil.rmtree(run_dir, ignore_errors=True)


FRAME_RE = re.compile(rb"#\d+ 0x[0-9a-f]+ in (.+?) (/\S+)")
UB_RE = re.compile(rb"(\S+:\d+:\d+): runtime error: ([^\n]*)")
ASAN_RE = re.compile(rb"SUMMARY: (?:AddressSanitizer|LeakSanitizer): ([\w-]+)")


def signature(outcome, output):
    """A short name for a fault: the kind of report and the first frames in our own code."""
    if outcome == "hang":
        return "hang"
    kind = "crash"
    m = UB_RE.search(output)
    a = ASAN_RE.search(output)
    if m:
        kind = "ubsan " + m.group(2).decode(errors="replace")[:50] + " (" + m.group(1).decode().split("/")[-1] + ")"
    elif a:
        kind = "asan " + a.group(1).decode()
    elif b"hard rss limit" in output:
        kind = "asan hard rss limit"
    elif b"terminate called" in output:
        kind = "uncaught exception"
    frames = []
    for fm in FRAME_RE.finditer(output):
        path = fm.group(2).decode(errors="replace")
        if "/solvers/" in path or "/src/" in path or "/tools/" in path:
            frames.append(path.split("/")[-1])
        if len(frames) == 2:
            break
    return program_of(output) + ": " + kind + (" @ " + " < ".join(frames) if frames else "")


MAIN_RE = re.compile(rb" in main /\S+/(src|solvers/quorv|solvers/filesocp|solvers/ecos-wrapper)/main\.cpp")
MAP_RE = re.compile(rb"/bin/(tavro|Quorv\.exe|filesocp\.exe|ecos-wrapper\.exe)\s")
PROGRAMS = {b"src": "tavro", b"solvers/quorv": "Quorv.exe", b"solvers/filesocp": "filesocp.exe",
            b"solvers/ecos-wrapper": "ecos-wrapper.exe"}


def program_of(output):
    """The program that reported: its main() in the stack, or its binary in the memory map."""
    report = output[output.find(b"--- sanitizer reports ---"):]
    m = MAIN_RE.search(report) or MAIN_RE.search(output)
    if m:
        return PROGRAMS[m.group(1)]
    m = MAP_RE.search(report)
    return m.group(1).decode() if m else "?"


def is_oom(output):
    return any(m in output for m in OOM_MARKERS)


# ---------------------------------------------------------------------------------------------
# A fuzz run.

def one_case(i, target, seed, bin_dir, seeds_dir, entries, pool):
    rng = random.Random(f"{seed}/{target}/{i}")
    entry = rng.choice(entries)
    base = (seeds_dir / entry["file"]).read_bytes()
    data, names = mutate(rng, base, {"pool": pool})
    args = mutate_args(rng, entry.get("args", []), target)
    files, argv = build_case(target, bin_dir, seeds_dir, entry, data, args, rng)
    return entry, names, files, argv


def fuzz(opts):
    bin_dir = Path(opts.bin).resolve()
    seeds_dir = Path(opts.seeds).resolve()
    out_dir = Path(opts.out).resolve() / opts.target
    out_dir.mkdir(parents=True, exist_ok=True)
    manifest = json.loads((seeds_dir / "manifest.json").read_text())
    entries = manifest[opts.target]
    pool = [(seeds_dir / e["file"]).read_bytes() for e in entries]
    work_root = Path(tempfile.mkdtemp(prefix=f"fuzz-{opts.target}-"))
    counts = {k: 0 for k in ("runs", "refusal", "success", "crash", "hang", "anomaly")}
    sigs = {}  # signature -> [count, first case folder]
    lock = threading.Lock()
    deadline = time.monotonic() + opts.seconds if opts.seconds else None
    started = time.monotonic()

    def task(i):
        entry, names, files, argv = one_case(i, opts.target, opts.seed, bin_dir, seeds_dir, entries, pool)
        outcome, detail, output = execute(opts.target, bin_dir, files, argv, opts.timeout, work_root)
        with lock:
            counts["runs"] += 1
            counts[outcome] += 1
            if outcome in ("crash", "hang") or (outcome == "anomaly" and opts.keep_anomalies):
                sig = signature(outcome, output) if outcome != "anomaly" else "anomaly " + detail
                if outcome == "crash" and is_oom(output):
                    sig = "oom: " + sig
                rec = sigs.setdefault(sig, [0, None])
                rec[0] += 1
                if rec[0] <= opts.keep:
                    case = out_dir / f"{outcome}-{i:07d}"
                    case.mkdir(exist_ok=True)
                    for name, content in files.items():
                        (case / name).write_bytes(content)
                    (case / "case.json").write_text(json.dumps(
                        {"target": opts.target, "seed": opts.seed, "index": i, "argv": argv, "seed_file": entry["file"],
                         "mutations": names, "outcome": outcome, "detail": detail, "signature": sig}, indent=1))
                    (case / "output.txt").write_bytes(output)
                    if rec[1] is None:
                        rec[1] = case.name
        return outcome

    i = opts.start
    with futures.ThreadPoolExecutor(max_workers=opts.jobs) as pool_ex:
        pending = set()
        while True:
            if opts.runs and i >= opts.start + opts.runs:
                break
            if deadline and time.monotonic() >= deadline:
                break
            while len(pending) >= opts.jobs * 2:
                done, pending = futures.wait(pending, return_when=futures.FIRST_COMPLETED)
                for f in done:
                    f.result()
            pending.add(pool_ex.submit(task, i))
            i += 1
        for f in futures.as_completed(pending):
            f.result()
    shutil.rmtree(work_root, ignore_errors=True)
    elapsed = time.monotonic() - started
    lines = [f"target {opts.target}: seed {opts.seed}, inputs {opts.start}..{i - 1}, {elapsed:.0f} s, "
             f"{opts.jobs} jobs, timeout {opts.timeout} s, binaries {bin_dir}",
             "runs {runs}  refusals {refusal}  successes {success}  crashes {crash}  hangs {hang}  "
             "anomalies {anomaly}".format(**counts)]
    for sig, (n, first) in sorted(sigs.items(), key=lambda kv: -kv[1][0]):
        lines.append(f"  {n:6d}  {sig}   (first kept: {first})")
    text = "\n".join(lines) + "\n"
    (out_dir / "summary.txt").write_text(text)
    print(text, end="")
    return 1 if counts["crash"] or counts["hang"] else 0


def replay(opts):
    case = Path(opts.case).resolve()
    meta = json.loads((case / "case.json").read_text())
    files = {p.name: p.read_bytes() for p in case.iterdir()
             if p.name not in ("case.json", "output.txt") and not p.name.startswith("min-")}
    if opts.minimized:
        for p in case.glob("min-*"):
            files[p.name[4:]] = p.read_bytes()
    work_root = Path(tempfile.mkdtemp(prefix="fuzz-replay-"))
    outcome, detail, output = execute(meta["target"], Path(opts.bin).resolve(), files, meta["argv"], opts.timeout,
                                      work_root)
    shutil.rmtree(work_root, ignore_errors=True)
    sys.stdout.write(output.decode(errors="replace"))
    print(f"\n{outcome} ({detail}): {signature(outcome, output) if outcome in ('crash', 'hang') else ''}")
    return 1 if outcome in ("crash", "hang") else 0


def minimize(opts):
    """Greedy reduction of a kept case's mutated file: drops lines, then byte runs, then shortens
    tokens, keeping each cut that leaves the same fault signature."""
    case = Path(opts.case).resolve()
    meta = json.loads((case / "case.json").read_text())
    bin_dir = Path(opts.bin).resolve()
    target = meta["target"]
    name = {"data": "ped.txt", "cmd": "run.cmd", "quorv": "prob.txt", "cone": "cone.txt", "wrapper": "input.txt"}[target]
    files = {p.name: p.read_bytes() for p in case.iterdir()
             if p.name not in ("case.json", "output.txt") and not p.name.startswith("min-")}
    work_root = Path(tempfile.mkdtemp(prefix="fuzz-min-"))

    def sig_of(data):
        trial = dict(files)
        trial[name] = data
        outcome, _, output = execute(target, bin_dir, trial, meta["argv"], opts.timeout, work_root)
        return signature(outcome, output) if outcome in ("crash", "hang") else None

    data = files[name]
    want = sig_of(data)
    if want is None:
        sys.exit("the case no longer fails")
    print(f"reducing {len(data)} bytes: {want}")
    changed = True
    while changed:
        changed = False
        for unit in ("line", 64, 8, 1):
            if unit == "line":
                parts = _lines(data)
            else:
                parts = [data[k:k + unit] for k in range(0, len(data), unit)]
            k = 0
            while k < len(parts):
                trial = b"".join(parts[:k] + parts[k + 1:])
                if sig_of(trial) == want:
                    parts = parts[:k] + parts[k + 1:]
                    data = trial
                    changed = True
                else:
                    k += 1
    shutil.rmtree(work_root, ignore_errors=True)
    out = case / ("min-" + name)
    out.write_bytes(data)
    print(f"{len(data)} bytes left, written to {out}:")
    print(repr(data))
    return 0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = ap.add_subparsers(dest="command", required=True)
    s = sub.add_parser("seeds")
    s.add_argument("--bin", required=True)
    s.add_argument("--out", required=True)
    r = sub.add_parser("run")
    r.add_argument("--bin", required=True)
    r.add_argument("--seeds", required=True)
    r.add_argument("--target", required=True, choices=TARGETS)
    r.add_argument("--out", required=True)
    r.add_argument("--seed", type=int, default=1)
    r.add_argument("--start", type=int, default=0, help="first input number")
    r.add_argument("--runs", type=int, default=0, help="number of inputs (0: until --seconds)")
    r.add_argument("--seconds", type=float, default=0)
    r.add_argument("--jobs", type=int, default=3)
    r.add_argument("--timeout", type=float, default=20)
    r.add_argument("--keep", type=int, default=3, help="cases kept per fault signature")
    r.add_argument("--keep-anomalies", action="store_true")
    p = sub.add_parser("replay")
    p.add_argument("--bin", required=True)
    p.add_argument("--timeout", type=float, default=20)
    p.add_argument("--minimized", action="store_true", help="use the min-* file that minimize wrote")
    p.add_argument("case")
    mn = sub.add_parser("minimize")
    mn.add_argument("--bin", required=True)
    mn.add_argument("--timeout", type=float, default=20)
    mn.add_argument("case")
    opts = ap.parse_args()
    if opts.command == "seeds":
        make_seeds(opts.bin, opts.out)
        return 0
    if opts.command == "run":
        if not opts.runs and not opts.seconds:
            ap.error("give --runs or --seconds")
        return fuzz(opts)
    if opts.command == "minimize":
        return minimize(opts)
    return replay(opts)


if __name__ == "__main__":
    sys.exit(main())
