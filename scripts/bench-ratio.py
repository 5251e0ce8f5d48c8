#!/usr/bin/env python3
"""Pairs every `<X>/ours` benchmark with `<X>/pugixml` (and with any other reference
`<X>/<name>` beside it) in a Google Benchmark JSON file and prints one line per pair:
name, both times and the ratio ours/reference. A group without `/ours` but with
`<X>/blits` has each of its other members compared with the blits.

An `/ours` benchmark whose label reads "vs <name>" is also compared with the benchmark
of that name (`StartToTitleDisk/ours` labelled "vs StartToTitle/ours"); when both
sides measure another process, their cpu_ms counters are compared too.

Names are compared without the suffixes Google Benchmark adds for a benchmark's
settings ("/real_time", "/iterations:1", "/repeats:5" ...), so `StartToTitle/ours/real_time`
pairs with `StartToTitle/decode/real_time`.

With repetitions the median is used when the file has it, else the mean of the runs;
--stat min takes the fastest run instead (steadier on a busy machine). --counters also
prints the user counters of both sides of each pair (peak memory, counts). When the
/ours side measures another process, its counter cpu_ms (that process's processor time
per run) is also compared with the reference's cpu_time, on a line of its own.
Usage: bench-ratio.py FILE.json [--field real_time|cpu_time] [--stat auto|min] [--counters]
"""
import argparse
import json
import re
import statistics
import sys

# Name parts that tell a benchmark's settings, not which benchmark it is.
SETTING_PART = re.compile(r"^(real_time|manual_time|process_time|"
                          r"(iterations|repeats|threads|min_time|min_warmup_time):[^/]+)$")
# Fields of a run that are not user counters.
STANDARD_FIELDS = {"name", "run_name", "run_type", "family_index", "per_family_instance_index",
                   "repetitions", "repetition_index", "threads", "iterations", "real_time",
                   "cpu_time", "time_unit", "aggregate_name", "aggregate_unit", "error_occurred",
                   "error_message", "label"}


def base_name(name):
    """The benchmark's name without the setting parts Google Benchmark appends."""
    parts = name.split("/")
    while len(parts) > 1 and SETTING_PART.match(parts[-1]):
        parts.pop()
    return "/".join(parts)

UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def times_by_name(benchmarks, field, stat):
    """Maps run name -> time in nanoseconds."""
    medians, runs = {}, {}
    for b in benchmarks:
        if b.get("error_occurred"):
            continue
        name = base_name(b.get("run_name", b["name"]))
        t = float(b[field]) * UNIT_NS.get(b.get("time_unit", "ns"), 1.0)
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                medians[name] = t
        else:
            runs.setdefault(name, []).append(t)
    if stat == "min":
        return {name: min(ts) for name, ts in runs.items()}
    times = {name: statistics.mean(ts) for name, ts in runs.items()}
    times.update(medians)
    return times


def counters_by_name(benchmarks):
    """Maps run name -> its user counters (from the median, else the last run)."""
    out = {}
    for b in benchmarks:
        if b.get("error_occurred"):
            continue
        name = base_name(b.get("run_name", b["name"]))
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        counters = {k: v for k, v in b.items() if k not in STANDARD_FIELDS and isinstance(v, (int, float))}
        if counters and (name not in out or b.get("run_type") == "aggregate"):
            out[name] = counters
    return out


def labelled_references(benchmarks):
    """Maps run name -> the benchmark its label names ("vs <name>")."""
    out = {}
    for b in benchmarks:
        label = b.get("label", "")
        if label.startswith("vs ") and not b.get("error_occurred"):
            out[base_name(b.get("run_name", b["name"]))] = base_name(label[3:].strip())
    return out


def fmt_counters(counters):
    return "  ".join(f"{k}={v:.6g}" for k, v in sorted(counters.items()))


def fmt(ns):
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if ns >= scale:
            return f"{ns / scale:.3f} {unit}"
    return f"{ns:.1f} ns"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("file")
    parser.add_argument("--field", default="real_time", choices=["real_time", "cpu_time"])
    parser.add_argument("--stat", default="auto", choices=["auto", "min"])
    parser.add_argument("--counters", action="store_true", help="print the user counters of each pair")
    args = parser.parse_args()
    with open(args.file, encoding="utf-8") as f:
        data = json.load(f)
    times = times_by_name(data.get("benchmarks", []), args.field, args.stat)
    all_counters = counters_by_name(data.get("benchmarks", []))
    counters = all_counters if args.counters else {}
    cpu_times = times_by_name(data.get("benchmarks", []), "cpu_time", args.stat)
    labelled = labelled_references(data.get("benchmarks", []))
    pairs = 0
    for name in sorted(times):
        if not name.endswith("/ours"):
            continue
        base = name[: -len("/ours")]
        refs = sorted(n for n in times if n.startswith(base + "/") and n != name
                      and "/" not in n[len(base) + 1:])
        named = labelled.get(name)
        if named in times and named not in refs:
            refs.append(named)
        if not refs:
            print(f"{base}: no reference beside /ours", file=sys.stderr)
        ours = times[name]
        for ref in refs:
            theirs = times[ref]
            label = ref[len(base) + 1:] if ref.startswith(base + "/") else ref
            ratio = ours / theirs if theirs > 0 else float("inf")
            print(f"{base:<32} ours {fmt(ours):>12}  {label} {fmt(theirs):>12}  ratio {ratio:.3f}")
            child_cpu = all_counters.get(name, {}).get("cpu_ms")
            ref_cpu = all_counters.get(ref, {}).get("cpu_ms")
            if child_cpu is not None and ref_cpu is not None and ref_cpu > 0:
                print(f"{base + ' (cpu)':<32} ours {fmt(child_cpu * 1e6):>12}  {label} {fmt(ref_cpu * 1e6):>12}"
                      f"  ratio {child_cpu / ref_cpu:.3f}")
            elif child_cpu is not None and cpu_times.get(ref, 0) > 0:
                ours_cpu = child_cpu * 1e6
                print(f"{base + ' (cpu)':<32} ours {fmt(ours_cpu):>12}  {label} {fmt(cpu_times[ref]):>12}"
                      f"  ratio {ours_cpu / cpu_times[ref]:.3f}")
            for side, key in (("ours", name), (label, ref)):
                if counters.get(key):
                    print(f"{'':<32}   {side}: {fmt_counters(counters[key])}")
            pairs += 1
    # Groups measured against their plain blits (<X>/update, <X>/draw beside <X>/blits).
    for name in sorted(times):
        if not name.endswith("/blits"):
            continue
        base = name[: -len("/blits")]
        if base + "/ours" in times:
            continue
        for other in sorted(n for n in times if n.startswith(base + "/") and n != name):
            label = other[len(base) + 1:]
            ratio = times[other] / times[name] if times[name] > 0 else float("inf")
            print(f"{base + '/' + label:<32} {fmt(times[other]):>12}  blits {fmt(times[name]):>12}  ratio {ratio:.3f}")
            pairs += 1
    if pairs == 0:
        print("no ours/reference pairs found", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
