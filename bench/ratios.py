#!/usr/bin/env python3
"""Median figures of one px_bench run, as ratios to the memcpy bound of the same bytes.

    px_bench --benchmark_repetitions=9 --benchmark_out=run.json --benchmark_out_format=json
    python3 bench/ratios.py run.json

Benchmark names are <routine>/<kind>/<layout>/<block>, kind being process_entry (the
plug-in's routine as the host calls it) or reference (the scalar reference); the bounds are
memcpy/<what>/<block>. A routine is compared with the memcpy bound that moves as many bytes
per sample (bytes read plus bytes written) at the same block size. Times are the medians of
the repetitions, by CPU time (by wall-clock time with --real-time), so that other processes
on a busy machine weigh less.
"""
import argparse
import json
from collections import defaultdict


def medians(benchmarks, time_key):
    """{run name: (ns per iteration, bytes per sample)}, medians where there are repetitions."""
    by_name = defaultdict(list)
    aggregated = {}
    for b in benchmarks:
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                aggregated[b["run_name"]] = b
        else:
            by_name[b["run_name"]].append(b)
    rows = {}
    for name, runs in by_name.items():
        chosen = aggregated.get(name) or sorted(runs, key=lambda r: r[time_key])[len(runs) // 2]
        assert chosen["time_unit"] == "ns", f"{name}: time unit {chosen['time_unit']}"
        bytes_per_sample = chosen["bytes_per_second"] / chosen["items_per_second"]
        rows[name] = (chosen[time_key], round(bytes_per_sample))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("results", help="JSON output of px_bench")
    parser.add_argument("--real-time", action="store_true", help="use wall-clock time")
    args = parser.parse_args()
    with open(args.results) as f:
        run = json.load(f)
    rows = medians(run["benchmarks"], "real_time" if args.real_time else "cpu_time")

    bounds = {}
    for name, (ns, size) in rows.items():
        if name.startswith("memcpy/"):
            what, block = name.rsplit("/", 1)
            bounds[(size, int(block))] = (ns, what)

    print(f"{run['context'].get('host_name', '')}: {run['context']['num_cpus']} CPUs at "
          f"{run['context']['mhz_per_cpu']} MHz; medians by "
          f"{'wall-clock' if args.real_time else 'CPU'} time\n")
    print("| routine | layout | block | ns/sample | GB/s | x memcpy | reference ns/sample "
          "| speed-up |")
    print("|---|---|---:|---:|---:|---:|---:|---:|")
    for name in sorted(rows, key=lambda n: (n.rsplit("/", 1)[0], int(n.rsplit("/", 1)[1]))):
        parts = name.split("/")
        if len(parts) != 4 or parts[1] != "process_entry":
            continue
        routine, _, layout, block_text = parts
        block = int(block_text)
        ns, size = rows[name]
        per_sample = ns / block
        bound = bounds.get((size, block))
        ratio = f"{ns / bound[0]:.2f}" if bound else "-"
        reference = rows.get(f"{routine}/reference/{layout}/{block}")
        ref_text = f"{reference[0] / block:.3f}" if reference else "-"
        speedup = f"{reference[0] / ns:.1f}" if reference else "-"
        print(f"| {routine} | {layout} | {block} | {per_sample:.3f} | {size / per_sample:.1f} "
              f"| {ratio} | {ref_text} | {speedup} |")
    print()
    for (size, block), (ns, name) in sorted(bounds.items()):
        print(f"{name}/{block}: {ns / block:.3f} ns/sample, {size / (ns / block):.1f} GB/s")


if __name__ == "__main__":
    main()
