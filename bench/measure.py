#!/usr/bin/env python3
"""Runs a command several times and prints its best wall time in seconds,
its largest peak memory (resident set) in MiB and its best CPU time (user
and system) in seconds: "SECONDS MIB CPU".

measure.py [--repeat N] -- COMMAND ARGS...

The command's output is discarded; a failing run stops the measurement
with its exit status.
"""
import os
import subprocess
import sys
import time


def main():
    args = sys.argv[1:]
    repeat = 3
    if args[:1] == ["--repeat"]:
        repeat = int(args[1])
        args = args[2:]
    if args[:1] == ["--"]:
        args = args[1:]
    best, peak, cpu = None, 0, None
    for _ in range(repeat):
        t0 = time.perf_counter()
        proc = subprocess.Popen(args, stdout=subprocess.DEVNULL)
        _, status, usage = os.wait4(proc.pid, 0)
        seconds = time.perf_counter() - t0
        code = os.waitstatus_to_exitcode(status)
        if code != 0:
            print(f"measure: {' '.join(args)} failed with status {code}", file=sys.stderr)
            sys.exit(code if code > 0 else 1)
        best = seconds if best is None else min(best, seconds)
        used = usage.ru_utime + usage.ru_stime
        cpu = used if cpu is None else min(cpu, used)
        peak = max(peak, usage.ru_maxrss)  # KiB on Linux
    print(f"{best:.3f} {peak / 1024:.1f} {cpu:.3f}")


if __name__ == "__main__":
    main()
