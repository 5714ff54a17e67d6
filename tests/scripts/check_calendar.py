"""Checks dates that corvex_export's calendars computed against the CF time
library (cftime) and, for the proleptic Gregorian calendar, Python's own
datetime.

usage: check_calendar.py CASES
CASES holds one case a line:
  at,CALENDAR,REFERENCE,DAYS,RESULT    RESULT "YYYY-MM-DD HH:MM:SS", or "none"
                                       when the date leaves years 1 to 9999
  tick,CALENDAR,REFERENCE,DAY,LABEL    LABEL "YYYY", "YYYY-MM", "YYYY-MM-DD" or
                                       "YYYY-MM-DD HH:00", a date DAY days after
                                       the reference
DAYS is a decimal number read exactly; the time is to the nearest second,
ties to even. Prints "ok" and the count of cases, or every fault, and exits
0 or 1.
"""
import datetime
import sys
import warnings
from fractions import Fraction

import cftime

# Dates that leave year 1 are "none" here; the library's remark on them is not wanted.
warnings.simplefilter("ignore")


def nearest_second(days):
    # Python rounds a Fraction to the nearest integer, ties to even.
    return round(Fraction(days) * 86400)


def reference(calendar, text):
    year, month, day = (int(p) for p in text.split("-"))
    return cftime.datetime(year, month, day, calendar=calendar)


def date_at(calendar, ref_text, days):
    seconds = nearest_second(days)
    if abs(seconds) > 10**13:
        return "none"
    try:
        when = reference(calendar, ref_text) + datetime.timedelta(seconds=seconds)
    except (ValueError, OverflowError):
        return "none"
    if not 1 <= when.year <= 9999:
        return "none"
    return f"{when.year:04d}-{when.month:02d}-{when.day:02d} {when.hour:02d}:{when.minute:02d}:{when.second:02d}"


def python_date_at(ref_text, days):
    """The proleptic Gregorian date by Python's datetime, which knows no other calendar."""
    try:
        start = datetime.datetime.strptime(ref_text, "%Y-%m-%d")
        when = start + datetime.timedelta(seconds=nearest_second(days))
    except (ValueError, OverflowError):
        return "none"
    return f"{when.year:04d}-{when.month:02d}-{when.day:02d} {when.time()}"


def label_date(calendar, label):
    parts = label.replace(" ", "-").replace(":", "-").split("-")
    numbers = [int(p) for p in parts] + [1, 1, 0][len(parts) - 1 :]
    return cftime.datetime(*numbers[:4], calendar=calendar)


def check_at(fields, faults):
    calendar, ref_text, days_text, result = fields
    expected = date_at(calendar, ref_text, days_text)
    if result != expected:
        faults.append(f"{calendar} {ref_text} + {days_text}: {result}, cftime {expected}")
    if calendar == "proleptic_gregorian" and result != python_date_at(ref_text, days_text):
        faults.append(f"{calendar} {ref_text} + {days_text}: {result}, datetime "
                      f"{python_date_at(ref_text, days_text)}")


def check_tick(fields, faults):
    calendar, ref_text, day_text, label = fields
    units = f"days since {ref_text} 00:00:00"
    day = cftime.date2num(label_date(calendar, label), units, calendar=calendar)
    if abs(day - float(day_text)) > 1e-6:
        faults.append(f"tick {label} ({calendar}, {units}) stands at day {day_text}, cftime {day}")


def main():
    faults = []
    count = 0
    with open(sys.argv[1], encoding="ascii") as cases:
        for line in cases:
            kind, *fields = line.rstrip("\n").split(",")
            (check_at if kind == "at" else check_tick)(fields, faults)
            count += 1
    for fault in faults[:50]:
        print("FAULT:", fault)
    if faults:
        print(f"{len(faults)} of {count} cases wrong")
        return 1
    print("ok", count)
    return 0


if __name__ == "__main__":
    sys.exit(main())
