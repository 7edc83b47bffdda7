#!/usr/bin/env python3
"""Engine throughput of two builds, measured alternately on one machine.

    bench/compare_builds.py OLD_BUILD_DIR NEW_BUILD_DIR [--rounds 15] [--filter 48000]

Each round runs zk417_engine_bench of the old build, then of the new one, each
benchmark for a short while; the order swaps every round. Load from other
programs then falls on both builds alike, and the medians over the rounds
give the speed-up. One core at a time.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys


def run(build_dir, pattern, min_time):
    program = os.path.join(build_dir, "bench", "zk417_engine_bench")
    output = subprocess.run(
        [program, "--benchmark_filter=" + pattern, "--benchmark_min_time=%g" % min_time, "--benchmark_format=json"],
        check=True, capture_output=True, text=True).stdout
    return {b["name"].split("/")[-1]: b["realtime"] for b in json.loads(output)["benchmarks"]}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--rounds", type=int, default=15)
    parser.add_argument("--filter", default="", help="benchmark name pattern, e.g. 48000")
    parser.add_argument("--min-time", type=float, default=0.3, help="seconds per benchmark and run")
    args = parser.parse_args()

    results = {"old": {}, "new": {}}

    for round_index in range(args.rounds):
        order = ["old", "new"] if round_index % 2 == 0 else ["new", "old"]

        for which in order:
            for name, value in run(getattr(args, which), args.filter, args.min_time).items():
                results[which].setdefault(name, []).append(value)

        print("round %d of %d" % (round_index + 1, args.rounds), file=sys.stderr)

    print("%-16s %12s %12s %8s %14s" % ("benchmark", "old (x rt)", "new (x rt)", "ratio", "ratio range"))

    for name in results["old"]:
        old, new = results["old"][name], results["new"][name]
        ratios = sorted(n / o for o, n in zip(old, new))
        print("%-16s %12.1f %12.1f %8.2f %6.2f..%-6.2f" % (
            name, statistics.median(old), statistics.median(new), statistics.median(ratios), ratios[0], ratios[-1]))


if __name__ == "__main__":
    main()
