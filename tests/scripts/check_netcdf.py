"""Checks a file that `corvex_export netcdf` wrote against the CSV files that
`corvex_export csv` wrote from the same snapshot file, through the format's own
Python clients: netCDF4 reads every value, which must be the binary32 value
that the CSV text rounds to, bit for bit (any NaN matching any NaN); xarray
opens the file, and with a reference date decodes the time axis to dates.

usage: check_netcdf.py NC CSV_DIR [--reference-date YYYY-MM-DD]
Prints "ok" or the first fault, and exits 0 or 1.
"""
import argparse
import csv
import glob
import os
import sys
from fractions import Fraction

import netCDF4
import numpy as np
import xarray as xr


class Fault(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Fault(message)


def bits(value):
    return int(np.float32(value).view(np.uint32))


def binary32_of(text):
    """The binary32 value that a decimal text rounds to, ties to even, found
    from the exact value of the text, not from a conversion routine."""
    if text in ("nan", "-nan", "inf", "-inf"):
        return np.float32(text.replace("-nan", "nan"))
    exact = Fraction(text)
    if exact == 0:
        return np.float32(-0.0 if text.startswith("-") else 0.0)
    guess = np.float32(float(text))
    candidates = [guess, np.nextafter(guess, np.float32(np.inf)),
                  np.nextafter(guess, np.float32(-np.inf))]

    def distance(c):
        return (abs(Fraction(float(c)) - exact), bits(c) & 1)

    return min((c for c in candidates if np.isfinite(c)), key=distance)


def same(stored, text):
    expected = binary32_of(text)
    if np.isnan(expected):
        return bool(np.isnan(stored))
    return bits(stored) == bits(expected)


def read_csv(path):
    with open(path, newline="") as f:
        rows = list(csv.reader(f))
    return rows[0], rows[1:]


def check_variable(ds, var, csv_dir, days):
    kind, slot = var.getncattr("kind"), int(var.getncattr("slot"))
    header, rows = read_csv(os.path.join(csv_dir, f"{kind}_{slot:02d}.csv"))
    boxes = 30 if kind == "water" else 10
    expect(var.dimensions == ("time", f"{kind}_box"), f"{var.name}: dimensions {var.dimensions}")
    expect(var.dtype == np.float32, f"{var.name}: type {var.dtype}")
    expect(len(header) == boxes + 1, f"{kind}_{slot:02d}.csv: {len(header)} columns")
    values = var[:]
    expect(values.shape == (len(rows), boxes), f"{var.name}: shape {values.shape}")
    for t, row in enumerate(rows):
        expect(same(days[t], row[0]), f"time {t}: {days[t]!r} is not the CSV day {row[0]}")
        for b in range(boxes):
            expect(same(values[t, b], row[b + 1]),
                   f"{var.name}[{t}, {b}] = {values[t, b]!r}, CSV {row[b + 1]}")
    return f"{kind}_{slot:02d}.csv"


def check_values(path, csv_dir):
    with netCDF4.Dataset(path) as ds:
        ds.set_auto_maskandscale(False)
        expect(ds.data_model == "NETCDF4", f"data model {ds.data_model}")
        expect(ds.dimensions["time"].isunlimited(), "time is not unlimited")
        expect(ds.getncattr("Conventions") == "CF-1.8", "Conventions")
        for name in ("title", "source", "history"):
            expect(name in ds.ncattrs(), f"no global attribute {name}")
        days = ds.variables["time"][:]
        expect(ds.variables["time"].getncattr("axis") == "T", "time axis")
        covered = set()
        for var in ds.variables.values():
            if "slot" in var.ncattrs():
                covered.add(check_variable(ds, var, csv_dir, days))
    written = {os.path.basename(p) for p in glob.glob(os.path.join(csv_dir, "*.csv"))}
    expect(covered == written, f"variables for {sorted(covered)}, CSV files {sorted(written)}")


def check_dates(path, reference_date):
    with netCDF4.Dataset(path) as ds:
        days = np.asarray(ds.variables["time"][:], dtype=np.float64)
    with xr.open_dataset(path) as ds:
        times = ds["time"].values
        expect(np.issubdtype(times.dtype, np.datetime64), f"time decoded as {times.dtype}")
        start = np.datetime64(reference_date, "ns")
        for day, time in zip(days, times):
            offset = np.timedelta64(int(round(day * 86400e9)), "ns")
            expect(time == start + offset, f"day {day} decoded as {time}")


def check_opens(path):
    with xr.open_dataset(path, decode_times=False) as ds:
        expect("time" in ds.coords, "xarray sees no time coordinate")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("nc")
    parser.add_argument("csv_dir")
    parser.add_argument("--reference-date")
    args = parser.parse_args()
    try:
        check_values(args.nc, args.csv_dir)
        check_opens(args.nc)
        if args.reference_date:
            check_dates(args.nc, args.reference_date)
    except Fault as fault:
        print(f"FAULT: {fault}")
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
