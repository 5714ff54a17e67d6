"""Checks a chart that `corvex_export plot` wrote, read with an XML parser:
self-contained, one line per box in the order asked, a legend whose entries
are told apart, ticks inside the data's range whose labels do not overlap,
and every line inside the plot frame.

usage: check_plot_svg.py SVG BOXES [--days=LO,HI] [--values=LO,HI] [--note TEXT]
                         [--title TEXT]
BOXES is a comma-separated list of box numbers; LO,HI the data's range. Prints "ok" or the first
fault, and exits 0 or 1.
"""
import argparse
import re
import sys
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"
CHAR_WIDTH = 7  # pixels of an average character of the 12-pixel labels


class Fault(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Fault(message)


def by_class(root, tag, name):
    return [e for e in root.iter(SVG + tag) if e.get("class") == name]


def group(root, name):
    found = by_class(root, "g", name)
    expect(len(found) == 1, f"expected one <g class={name!r}>, found {len(found)}")
    return found[0]


def check_self_contained(root, text):
    for e in root.iter():
        expect(e.tag != SVG + "script", "the chart holds a script")
        expect(e.tag != SVG + "image", "the chart holds an image")
        for key, value in e.attrib.items():
            expect(not key.endswith("href"), f"an element refers to {value!r}")
            expect("url(" not in value or "url(#" in value, f"an attribute refers to {value!r}")
    expect("@import" not in text and "<?xml-stylesheet" not in text, "a style sheet is referred to")


def path_points(d):
    """The absolute points of path data of the forms the chart uses: M, L, m, h."""
    points = []
    x = y = 0.0
    for command, args in re.findall(r"([MLmh])([^MLmh]*)", d):
        numbers = [float(v) for v in args.replace(",", " ").split()]
        if command in "ML":
            expect(len(numbers) == 2, f"bad path segment {command}{args}")
            x, y = numbers
        elif command == "m":
            x, y = x + numbers[0], y + numbers[1]
        else:
            x += numbers[0]
        points.append((x, y))
    return points


def check_lines(root, boxes, frame):
    paths = by_class(root, "path", "line")
    expect(len(paths) == len(boxes), f"{len(paths)} lines for {len(boxes)} boxes")
    left, top, width, height = frame
    slack = 3  # a lone point is a dash 2 pixels either side of it
    for path, box in zip(paths, boxes):
        expect(path.get("data-name") == f"box {box}", f"line {path.get('data-name')!r}, not box {box}")
        for x, y in path_points(path.get("d", "")):
            expect(left - slack <= x <= left + width + slack, f"box {box}: x {x} outside the frame")
            expect(top - slack <= y <= top + height + slack, f"box {box}: y {y} outside the frame")


def check_legend(root, boxes):
    entries = by_class(root, "g", "legend-entry")
    expect(len(entries) == len(boxes), f"{len(entries)} legend entries for {len(boxes)} boxes")
    styles = set()
    for entry, box in zip(entries, boxes):
        label = entry.find(SVG + "text").text
        expect(label == f"box {box}", f"legend entry {label!r}, not box {box}")
        line = entry.find(SVG + "line")
        styles.add((line.get("stroke"), line.get("stroke-dasharray")))
    expect(len(styles) == len(boxes), "two legend entries look the same")


def tick_labels(root, name):
    ticks = []
    for text in group(root, name).iter(SVG + "text"):
        ticks.append((float(text.text), float(text.get("x")), float(text.get("y")), text.text))
    return ticks


def check_ticks(ticks, low, high, axis):
    expect(len(ticks) >= 1, f"no {axis} tick")
    values = [t[0] for t in ticks]
    expect(values == sorted(values) and len(set(values)) == len(values), f"{axis} ticks out of order")
    for value in values:
        expect(low <= value <= high, f"{axis} tick {value} outside the data range {low}..{high}")


def check_x_labels_apart(ticks):
    for (_, x1, _, a), (_, x2, _, b) in zip(ticks, ticks[1:]):
        expect(x2 - x1 >= (len(a) + len(b)) * CHAR_WIDTH / 2, f"x labels {a} and {b} overlap")


def check_y_labels_apart(ticks):
    for (_, _, y1, a), (_, _, y2, b) in zip(ticks, ticks[1:]):
        expect(y1 - y2 >= 12, f"y labels {a} and {b} overlap")


def check(args):
    text = open(args.svg, encoding="utf-8").read()
    root = ET.fromstring(text)
    expect(root.tag == SVG + "svg", f"the root is {root.tag}")
    check_self_contained(root, text)
    boxes = [int(b) for b in args.boxes.split(",")]
    frame_rect = by_class(root, "rect", "frame")
    expect(len(frame_rect) == 1, "no plot frame")
    frame = [float(frame_rect[0].get(k)) for k in ("x", "y", "width", "height")]
    check_lines(root, boxes, frame)
    check_legend(root, boxes)
    if args.days:
        x_ticks = tick_labels(root, "x-ticks")
        check_ticks(x_ticks, *args.days, "x")
        check_x_labels_apart(x_ticks)
    if args.values:
        y_ticks = tick_labels(root, "y-ticks")
        check_ticks(y_ticks, *args.values, "y")
        check_y_labels_apart(y_ticks)
    titles = by_class(root, "text", "title")
    expect(len(titles) == 1, "no title")
    if args.title:
        expect(titles[0].text == args.title, f"title {titles[0].text!r}")
    if args.note:
        notes = by_class(root, "text", "note")
        expect(notes and args.note in notes[0].text, f"no note with {args.note!r}")


def number_pair(text):
    return [float(v) for v in text.split(",")]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("svg")
    parser.add_argument("boxes")
    parser.add_argument("--days", type=number_pair)
    parser.add_argument("--values", type=number_pair)
    parser.add_argument("--note")
    parser.add_argument("--title")
    try:
        check(parser.parse_args())
    except (Fault, ET.ParseError) as fault:
        print(f"FAULT: {fault}")
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
