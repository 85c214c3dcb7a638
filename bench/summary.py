#!/usr/bin/env python3
"""Prints the table benchmark's medians as fractions of the printer link's
19 ms per exchange, and the goals the figures are held to."""
import json
import sys

WIRE_US = 19000.0
# Exchanges of one call: the report's opening, its 1000 chunks and the end.
EXCHANGES = {"report1000": 1002}
SCALE = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}


def medians(path):
    with open(path) as f:
        data = json.load(f)
    times = {}
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        name = b["run_name"].removesuffix("/real_time")
        times[name] = b["real_time"] * SCALE[b["time_unit"]]
    return times


def shown(us):
    return f"{us:>10.1f}us" if us < 10000 else f"{us / 1000:>10.1f}ms"


def main(path):
    t = medians(path)
    print(f"\n{'operation':<12}{'INI':<8}{'trace':<7}{'median':>12}{'of 19 ms per exchange':>24}")
    for name, us in t.items():
        if not name.startswith("Table/"):
            continue
        _, op, ini, trace = name.split("/")
        print(f"{op:<12}{ini[4:]:<8}{trace[6:]:<7}{shown(us)}{us / EXCHANGES.get(op, 1) / WIRE_US * 1000:>22.2f}‰")
    width = {int(n.rsplit(":", 1)[1]): us for n, us in t.items() if n.startswith("Width/")}
    print(f"\n{'fields':<8}{'median':>12}{'of 19 ms':>12}")
    for n in sorted(width):
        print(f"{n:<8}{width[n]:>10.1f}us{width[n] / WIRE_US * 1000:>10.2f}‰")

    def get(op, ini="memory", trace="off"):
        return t.get(f"Table/{op}/ini:{ini}/trace:{trace}")

    print("\nGoals")
    for op in ("item", "payment", "customer", "opening", "fixed"):
        us = get(op, "file")
        if us is not None:
            print(f"  {op}, INI file, trace off: {us:.1f} us (goal under 19 us)")
    if {7, 57, 307, 407} <= width.keys():
        low = (width[57] - width[7]) / 50
        high = (width[407] - width[307]) / 100
        print(f"  per extra field: {low:.3f} us near 32 fields, {high:.3f} us near 407: {high / low:.2f}x (goal within 1.3x)")
    on, off = get("item", trace="file"), get("item")
    if on and off:
        print(f"  item, trace to a file: {on:.1f} us, {on / off:.2f}x trace off (goal under 190 us, at most 2x)")
    on, off = get("item", "file", "file"), get("item", "file")
    if on and off:
        print(f"  item, INI file, trace to a file: {on:.1f} us, {on / off:.2f}x trace off")
    mem, file = get("report1000"), get("report1000", "file")
    if mem and file:
        print(f"  report of 1000 chunks: {file / 1000:.1f} ms with the INI file, {file / mem:.2f}x in memory (goal within 1.5x)")


if __name__ == "__main__":
    main(sys.argv[1])
