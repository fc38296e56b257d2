#!/usr/bin/env python3
"""Writes a long NC program for the sample stock (its top at Z0 of G54), as bench/bench_long_run.cpp
writes them, for runs by hand (under perf, valgrind or time) in a copy of samples/:
    python3 scripts/gen_long_program.py raster 1000000 > big.nc
    env -u DISPLAY build/zorvek zorvek.ini atc.ttl hanuc.ctl oguma.mtl big.nc -X50 -VA
raster: 3-D raster finishing with the ball end mill T2 (R3): rows along X of 0.2 mm segments over a
        wavy surface, 0.4 mm apart, each reached by a retract to Z3, a rapid to its start and a
        plunge at feed; the raster is run again 0.1 mm deeper until the program has its length.
pcb:    PCB isolation: short traces at feed 0.1 mm deep, each reached by a retract, a rapid across
        and a plunge (7 lines a trace; the benchmark's own random numbers differ from these)."""
import math
import random
import sys


def raster(lines, out):
    out.write("%\nO2000\nG90 G54 G17 G21\nT2 M6\nS12000 M3\nG43 H2 G0 X-40. Y-22. Z10.\n")
    written, row = 6, 0

    def surface(x, y, p):
        return -1.5 - math.sin(x / 9.0) * math.cos(y / 7.0) - 0.1 * p

    while written < lines - 3:
        p, r = divmod(row, 111)
        y = -22.0 + 0.4 * r
        out.write("G0 Z3.\nG0 X-40. Y%.3f\nG1 Z%.4f F300\n" % (y, surface(-40.0, y, p)))
        written += 3
        k = 1
        while k <= 400 and written < lines - 3:
            x = -40.0 + 0.2 * k
            out.write("G1 X%.3f Z%.4f F1500\n" % (x, surface(x, y, p)))
            written += 1
            k += 1
        row += 1
    out.write("G0 Z10.\nM30\n%\n")


def pcb(lines, out):
    random.seed(1)
    out.write("%\nO1000\nG90 G54 G17 G21\nT1 M6\nS10000 M3\nG0 X0. Y0. Z5.\n")
    for _ in range(max(1, (lines - 9) // 7)):
        x, y = random.uniform(-45, 45), random.uniform(-25, 25)
        out.write("G0 Z1.\nG0 X%.3f Y%.3f\nG1 Z-0.1 F200\n" % (x, y))
        for _ in range(4):
            x = max(-45.0, min(45.0, x + random.uniform(-2, 2)))
            y = max(-25.0, min(25.0, y + random.uniform(-2, 2)))
            out.write("G1 X%.3f Y%.3f F600\n" % (x, y))
    out.write("G0 Z5.\nM30\n%\n")


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("raster", "pcb"):
        sys.exit("usage: gen_long_program.py raster|pcb LINES > program.nc")
    (raster if sys.argv[1] == "raster" else pcb)(int(sys.argv[2]), sys.stdout)
