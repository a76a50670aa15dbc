#!/usr/bin/env python3
"""Median figures of one px_bench run, as ratios to the hardware bounds of the same bytes.

    px_bench --benchmark_repetitions=9 --benchmark_out=run.json --benchmark_out_format=json
    python3 bench/ratios.py run.json

Routines are named <routine>/<called as>/<layout>/<block>, where "called as" is
process_entry (the plug-in's routine as the host calls it), direct_<path> (one
instruction-set path called directly), per_sample (a routine one sample at a time) or
reference (the scalar reference). The bounds are copy/<what>/<layout>/<block> (a plain copy
loop at the widest vector width), memcpy/<what>/<block> and divide/<what>/<layout>/<block>
(two independent double divisions a sample at the widest width, shaping's bound). A routine
is compared with the bounds that move as many bytes per sample (bytes read plus bytes
written) at the same block size: the copy loop between separate buffers (the bound), the
copy loop in the routine's own layout, memcpy, and the divisions in the routine's own layout
(shaping only); and with the reference and per-sample routines in the same layout.
Times are the medians of the repetitions (the fastest with --best, which on a busy machine
is the one other processes disturbed least), by CPU time (by wall-clock time with
--real-time), so that other processes on a busy machine weigh less.
"""
import argparse
import json
from collections import defaultdict

BASELINES = ("reference", "per_sample")
BOUNDS = ("copy", "memcpy", "divide")


def medians(benchmarks, time_key, best=False):
    """{run name: (ns per iteration, bytes per sample)}, medians (or the fastest) where there
    are repetitions."""
    runs = defaultdict(list)
    aggregated = {}
    for b in benchmarks:
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                aggregated[b["run_name"]] = b
        else:
            runs[b["run_name"]].append(b)
    rows = {}
    for name, repetitions in runs.items():
        chosen = None if best else aggregated.get(name)
        if best and repetitions:
            chosen = min(repetitions, key=lambda r: r[time_key])
        elif chosen is None:
            repetitions.sort(key=lambda r: r[time_key])
            chosen = repetitions[len(repetitions) // 2]
        assert chosen["time_unit"] == "ns", f"{name}: time unit {chosen['time_unit']}"
        bytes_per_sample = chosen["bytes_per_second"] / chosen["items_per_second"]
        rows[name] = (chosen[time_key], round(bytes_per_sample))
    return rows


def block_of(name):
    return int(name.rsplit("/", 1)[1])


def ratio(ns, other):
    return f"{ns / other[0]:.2f}" if other else "-"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("results", help="JSON output of px_bench")
    parser.add_argument("--real-time", action="store_true", help="use wall-clock time")
    parser.add_argument("--best", action="store_true",
                        help="the fastest repetition instead of the median")
    args = parser.parse_args()
    with open(args.results) as f:
        run = json.load(f)
    rows = medians(run["benchmarks"], "real_time" if args.real_time else "cpu_time", args.best)

    copies = {}
    memcpys = {}
    divides = {}
    for name, (ns, size) in rows.items():
        parts = name.split("/")
        if parts[0] == "copy":
            copies[(size, parts[2], block_of(name))] = (ns,)
        elif parts[0] == "memcpy":
            memcpys[(size, block_of(name))] = (ns,)
        elif parts[0] == "divide":
            divides[(size, parts[2], block_of(name))] = (ns,)

    def ordered(names):
        return sorted(names, key=lambda n: (n.rsplit("/", 1)[0], block_of(n)))

    context = run["context"]
    print(f"{context['num_cpus']} CPUs at {context['mhz_per_cpu']} MHz; "
          f"{'fastest repetitions' if args.best else 'medians'} by "
          f"{'wall-clock' if args.real_time else 'CPU'} time\n")
    print("| routine | called as | layout | block | ns/sample | GB/s | x copy "
          "| x copy, same layout | x memcpy | x divide | x faster than reference "
          "| x faster than per-sample |")
    print("|---|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    for name in ordered(rows):
        parts = name.split("/")
        if parts[0] in BOUNDS or parts[1] in BASELINES:
            continue
        routine, called_as, layout, _ = parts
        block = block_of(name)
        ns, size = rows[name]
        per_sample = ns / block
        faster = [rows.get(f"{routine}/{b}/{layout}/{block}") for b in BASELINES]
        print(f"| {routine} | {called_as} | {layout} | {block} | {per_sample:.3f} "
              f"| {size / per_sample:.1f} | {ratio(ns, copies.get((size, 'separate', block)))} "
              f"| {ratio(ns, copies.get((size, layout, block)))} "
              f"| {ratio(ns, memcpys.get((size, block)))} "
              f"| {ratio(ns, divides.get((size, layout, block)))} "
              + " ".join(f"| {f'{b[0] / ns:.1f}' if b else '-'}" for b in faster) + " |")

    print("\n| reference or bound | layout | block | ns/sample | GB/s |")
    print("|---|---|---:|---:|---:|")
    for name in ordered(rows):
        parts = name.split("/")
        if parts[0] in BOUNDS or parts[1] in BASELINES:
            ns, size = rows[name]
            per_sample = ns / block_of(name)
            layout = parts[2] if len(parts) == 4 else "separate"
            print(f"| {parts[0]}/{parts[1]} | {layout} | {block_of(name)} | {per_sample:.3f} "
                  f"| {size / per_sample:.1f} |")


if __name__ == "__main__":
    main()
