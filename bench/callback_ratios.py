#!/usr/bin/env python3
"""The audio callback's cost per device second at each device rate, relative
to its cost at 48 kHz, from zk417_callback_bench (wall clock).

    bench/callback_ratios.py [--rounds N] BUILD [OTHER_BUILD ...]

Each round runs every build's benchmark once, one after the other, so that
the builds share whatever else the machine is doing; the table shows the
median of the rounds. A build is a build folder (holding
bench/zk417_callback_bench) or the program itself.
"""

import argparse
import json
import os
import statistics
import subprocess


def program_of(build):
    if os.path.isdir(build):
        return os.path.join(build, "bench", "zk417_callback_bench")
    return build


def run_once(program, min_time):
    output = subprocess.run(
        [program, "--benchmark_filter=callback", "--benchmark_format=json",
         "--benchmark_min_time=%g" % min_time],
        check=True, capture_output=True, text=True).stdout
    seconds_per_second = {}

    for benchmark in json.loads(output)["benchmarks"]:
        rate = int(benchmark["name"].rsplit("_", 1)[1])
        realtime = benchmark["realtime"]  # device seconds processed per second
        seconds_per_second[rate] = 1.0 / realtime

    return seconds_per_second


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("builds", nargs="+")
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--min-time", type=float, default=0.2, help="seconds per benchmark and run")
    arguments = parser.parse_args()

    ratios = {build: {} for build in arguments.builds}
    costs = {build: {} for build in arguments.builds}

    for _ in range(arguments.rounds):
        for build in arguments.builds:
            cost = run_once(program_of(build), arguments.min_time)

            for rate, seconds in cost.items():
                ratios[build].setdefault(rate, []).append(seconds / cost[48000])
                costs[build].setdefault(rate, []).append(seconds)

    for build in arguments.builds:
        print("%s (median of %d rounds)" % (build, arguments.rounds))
        print("  %8s  %14s  %10s" % ("rate", "real time", "vs 48 kHz"))

        for rate in sorted(ratios[build]):
            realtime = 1.0 / statistics.median(costs[build][rate])
            print("  %8d  %13.1fx  %9.2fx" % (rate, realtime, statistics.median(ratios[build][rate])))


if __name__ == "__main__":
    main()
