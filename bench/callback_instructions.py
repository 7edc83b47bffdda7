#!/usr/bin/env python3
"""The audio callback's instructions per device second at each device rate,
and relative to 48 kHz, counted by callgrind in zk417_callback_profile. The
counts do not depend on what else the machine is doing.

    bench/callback_instructions.py BUILD [OTHER_BUILD ...]

A build is a build folder holding bench/zk417_callback_profile.
"""

import os
import re
import subprocess
import sys
import tempfile

RATES = [44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000]


def instructions_per_second(program, rate):
    with tempfile.TemporaryDirectory() as folder:
        result = subprocess.run(
            ["valgrind", "--tool=callgrind", "--toggle-collect=runBlocks*",
             "--callgrind-out-file=" + os.path.join(folder, "callgrind.out"), program, str(rate)],
            check=True, capture_output=True, text=True)

    collected = int(re.search(r"Collected : (\d+)", result.stderr).group(1))
    frames = int(re.search(r"(\d+) frames at", result.stdout).group(1))
    return collected * rate / frames


def main():
    builds = sys.argv[1:]

    if not builds:
        sys.exit(__doc__)

    for build in builds:
        program = os.path.join(build, "bench", "zk417_callback_profile")
        counts = {rate: instructions_per_second(program, rate) for rate in RATES}

        print(build)
        print("  %8s  %22s  %10s" % ("rate", "instructions/second", "vs 48 kHz"))

        for rate in RATES:
            print("  %8d  %22.0f  %9.2fx" % (rate, counts[rate], counts[rate] / counts[48000]))


if __name__ == "__main__":
    main()
