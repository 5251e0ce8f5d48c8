#!/usr/bin/env python3
"""Pairs every `<X>/ours` benchmark with `<X>/pugixml` (and with any other reference
`<X>/<name>` beside it) in a Google Benchmark JSON file and prints one line per pair:
name, both times and the ratio ours/reference. A group without `/ours` but with
`<X>/blits` has each of its other members compared with the blits.

With repetitions the median is used when the file has it, else the mean of the runs;
--stat min takes the fastest run instead (steadier on a busy machine).
Usage: bench-ratio.py FILE.json [--field real_time|cpu_time] [--stat auto|min]
"""
import argparse
import json
import statistics
import sys

UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def times_by_name(benchmarks, field, stat):
    """Maps run name -> time in nanoseconds."""
    medians, runs = {}, {}
    for b in benchmarks:
        name = b.get("run_name", b["name"])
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
    args = parser.parse_args()
    with open(args.file, encoding="utf-8") as f:
        data = json.load(f)
    times = times_by_name(data.get("benchmarks", []), args.field, args.stat)
    pairs = 0
    for name in sorted(times):
        if not name.endswith("/ours"):
            continue
        base = name[: -len("/ours")]
        refs = sorted(n for n in times if n.startswith(base + "/") and n != name
                      and "/" not in n[len(base) + 1:])
        if not refs:
            print(f"{base}: no reference beside /ours", file=sys.stderr)
        ours = times[name]
        for ref in refs:
            theirs = times[ref]
            label = ref[len(base) + 1:]
            ratio = ours / theirs if theirs > 0 else float("inf")
            print(f"{base:<32} ours {fmt(ours):>12}  {label} {fmt(theirs):>12}  ratio {ratio:.3f}")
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
