#!/usr/bin/env python3
"""Check Halvorn sprite files against the rules the resource manager enforces.

Usage:
    tools/check_sprites.py [FILE ...]

Without arguments every sprites/*-spr.txt file of the repository is checked.

Two formats are understood, chosen by the file's first line the way the
loader chooses them:

  * robust  - the first line is exactly "<HEADER>": tagged HEADER, BODY and
              FOOTER sections, key lines, every frame closed by "end", and a
              "version" line in the footer.  A transparent blank is written
              as the value ' ' (apostrophe, blank, apostrophe);
  * simple  - the first line reads as a positive integer: five header lines
              (frames, width, height, slowdown, colour word) followed by the
              rows of all frames, and nothing after the last row's line end.

Every error is reported as "FILE:LINE: error: ..." and makes the run fail;
warnings (things the loader tolerates but notes) are reported as
"FILE:LINE: warning: ..." and do not.  A one-line summary is printed for
every file that passes.  The exit status is 0 when every file passed.
"""

import glob
import os
import re
import sys

COLOR_WORDS = ("black", "red", "green", "yellow", "blue", "magenta", "cyan", "white")
ROBUST_COLOR_WORDS = COLOR_WORDS + ("default",)
INT_MAX = 2**31 - 1


def c_atoi(text):
    """Read an integer the way the C library's atoi does.

    Leading white space is skipped, an optional sign and the digits that
    follow are taken, and reading stops at the first other character.
    No digits read as 0.  Returns (value, had_digits).
    """
    m = re.match(r"[ \t\n\v\f\r]*([+-]?)([0-9]*)", text)
    sign, digits = m.group(1), m.group(2)
    if not digits:
        return 0, False
    value = int(digits)
    return (-value if sign == "-" else value), True


class Report:
    """Collects the messages for one file."""

    def __init__(self, path):
        self.path = path
        self.errors = 0
        self.warnings = 0

    def error(self, line, message):
        self.errors += 1
        where = f"{self.path}:{line}" if line else self.path
        print(f"{where}: error: {message}")

    def warning(self, line, message):
        self.warnings += 1
        where = f"{self.path}:{line}" if line else self.path
        print(f"{where}: warning: {message}")


def split_lines(data):
    """Split raw file text into lines as the loader's line reader sees them.

    Returns (lines, ends_with_newline).  Each line has its line feed removed
    and one trailing carriage return dropped.
    """
    parts = data.split("\n")
    ends_with_newline = data.endswith("\n")
    if ends_with_newline:
        parts.pop()          # the empty text after the final line feed
    lines = [p[:-1] if p.endswith("\r") else p for p in parts]
    return lines, ends_with_newline


def check_characters(report, lines):
    """Flag characters that do not draw as one cell (not a format rule)."""
    for number, line in enumerate(lines, start=1):
        for ch in line:
            if not (" " <= ch <= "~"):
                report.warning(number, f"character {ch!r} is not printable ASCII "
                                       "(it will not take exactly one cell)")
                break


# ----------------------------------------------------------------------------
# Simple format
# ----------------------------------------------------------------------------

def check_simple(report, data):
    lines, ends_with_newline = split_lines(data)
    if "\r" in data:
        report.warning(0, "carriage returns found; sprite files here use Unix line ends")
    check_characters(report, lines)

    def line_at(number):
        """Line `number` (1-based) or None past the end of the file."""
        return lines[number - 1] if number <= len(lines) else None

    header_names = ("frames", "width", "height", "slowdown", "color")
    values = {}
    for number, name in enumerate(header_names, start=1):
        text = line_at(number)
        if not text:
            report.error(number, f"unexpected end of file: missing {name} "
                                 f"(line {number} must hold the {name})")
            return None
        if name == "color":
            if text not in COLOR_WORDS:
                report.error(number, f"unrecognized color {text!r}; the word must stand "
                                     f"alone and be one of: {', '.join(COLOR_WORDS)}")
                return None
            values[name] = text
            continue
        value, had_digits = c_atoi(text)
        if value > INT_MAX or value < -INT_MAX - 1:
            report.error(number, f"{name} {text!r} does not fit a 32-bit integer")
            return None
        minimum = 0 if name == "slowdown" else 1
        if value < minimum:
            report.error(number, f"{name} is {text!r}; it must be "
                                 f"{'0 or greater' if minimum == 0 else 'greater than 0'}")
            return None
        if not had_digits:
            report.warning(number, f"{name} line {text!r} has no digits and reads as 0")
        elif text.strip() != str(value):
            report.warning(number, f"{name} line {text!r} holds more than the number; "
                                   f"the rest is ignored")
        values[name] = value
    if line_at(1) == "<HEADER>":
        # Cannot happen once line 1 read as a positive number; kept for clarity.
        report.error(1, "a simple sprite must not start with '<HEADER>'")
        return None

    frames, width, height = values["frames"], values["width"], values["height"]
    number = 5
    for frame in range(1, frames + 1):
        for row in range(1, height + 1):
            number += 1
            text = line_at(number)
            if not text:
                report.error(number, f"unexpected end of file or blank line: reading "
                                     f"frame {frame} of {frames}, row {row} of {height}")
                return None
            if len(text) != width:
                report.error(number, f"row is {len(text)} characters, expected {width} "
                                     f"(frame {frame}, row {row}): {text!r}")
                return None

    # End of file: nothing may follow the last row's line end.
    last_row = 5 + frames * height
    if len(lines) > last_row:
        report.error(last_row + 1, f"extra file data after the last frame: "
                                   f"{lines[last_row]!r}")
        return None
    # A last row without a line end is accepted, as long as it is complete.
    if not ends_with_newline:
        report.warning(last_row, "the last row has no line end (accepted)")

    return {
        "format": "simple",
        "frames": frames, "width": width, "height": height,
        "slowdown": values["slowdown"], "color": values["color"],
        "transparency": None,
    }


# ----------------------------------------------------------------------------
# Robust format
# ----------------------------------------------------------------------------

class LineReader:
    """Hands out lines one at a time and remembers the number of the last one."""

    def __init__(self, lines):
        self.lines = lines
        self.number = 0

    def next(self):
        self.number += 1
        if self.number <= len(self.lines):
            return self.lines[self.number - 1]
        return ""       # end of file reads like an empty line


def read_section(report, reader, name):
    """Read one tagged section; returns [(line number, text)] or None."""
    opening, closing = f"<{name}>", f"</{name}>"
    text = reader.next()
    if text != opening:
        report.error(reader.number, f"expected {opening!r}, have {text!r}")
        return None
    start = reader.number
    content = []
    while True:
        text = reader.next()
        if text == closing:
            break
        if text == "":
            what = "end of file" if reader.number > len(reader.lines) else "blank line"
            report.error(reader.number, f"{what} inside the {name} section "
                                        f"(opened on line {start}, never met {closing!r})")
            return None
        content.append((reader.number, text))
    if not content:
        report.error(reader.number, f"the {name} section is empty")
        return None
    return content


def take_key(report, section, key):
    """Remove every line of `key` from the section; the last one wins.

    A line belongs to the key when it begins with the key's letters; the value
    is what follows the key and one separator character.  Returns
    (value, line number) or (None, None) when no line has the key.
    """
    found = None
    remaining = []
    for number, text in section:
        if text.startswith(key):
            if found is not None:
                report.warning(number, f"{key!r} is given on several lines; "
                                       f"this one (the last) wins")
            found = (text[len(key) + 1:], number)
            if len(text) > len(key) and text[len(key)] != " ":
                report.warning(number, f"line {text!r} counts as the key {key!r} "
                                       f"with separator {text[len(key)]!r}")
        else:
            remaining.append((number, text))
    section[:] = remaining
    return found if found is not None else (None, None)


def take_int(report, section, key):
    """Integer key: (value, line number); value None when absent (or -1)."""
    text, number = take_key(report, section, key)
    if text is None:
        return None, None
    value, had_digits = c_atoi(text)
    if not had_digits:
        report.warning(number, f"{key} value {text!r} has no digits and reads as 0")
    elif text.strip() != str(value):
        report.warning(number, f"{key} value {text!r} holds more than the number")
    if value == -1:
        report.warning(number, f"{key} of -1 reads as if the key were absent")
        return None, None
    return value, number


def check_robust(report, data):
    lines, _ = split_lines(data)
    if "\r" in data:
        report.warning(0, "carriage returns found; sprite files here use Unix line ends")
    reader = LineReader(lines)

    header = read_section(report, reader, "HEADER")
    if header is None:
        return None
    header_end = reader.number                      # line of "</HEADER>"

    numbers = {}
    for key in ("frames", "width", "height"):
        value, number = take_int(report, header, key)
        if value is None:
            report.error(header_end, f"missing {key!r} in header")
            return None
        if value < 1:
            report.error(number, f"{key} is {value}; no frame can be read with it")
            return None
        numbers[key] = value

    color, number = take_key(report, header, "color")
    if not color:
        report.warning(header_end, "no 'color' in header; the sprite will be white")
        color = "default"
    elif color not in ROBUST_COLOR_WORDS:
        report.error(number, f"unrecognized color {color!r}; must be one of: "
                             f"{', '.join(ROBUST_COLOR_WORDS)}")
        return None

    transparency, number = take_key(report, header, "transparency")
    if not transparency:
        transparency = None
        report.warning(header_end, "no 'transparency' in header; every character is drawn")
    elif transparency == "' '":
        transparency = " "          # apostrophe, blank, apostrophe: a blank
    else:
        if transparency == '" "':
            report.warning(number, "transparency '\" \"' makes '\"' transparent; "
                                   "a transparent blank is written ' '")
        elif len(transparency) > 1:
            report.warning(number, f"transparency {transparency!r}: only the first "
                                   f"character, {transparency[0]!r}, is used")
        transparency = transparency[0]

    slowdown, number = take_int(report, header, "slowdown")
    if slowdown is None:
        report.warning(header_end, "no 'slowdown' in header; it will be 0")
        slowdown = 0
    elif slowdown < 0:
        report.warning(number, f"negative slowdown {slowdown}")

    for number, text in header:
        report.warning(number, f"unused header line {text!r}")

    body = read_section(report, reader, "BODY")
    if body is None:
        return None
    body_end = reader.number

    frames, width, height = numbers["frames"], numbers["width"], numbers["height"]
    position = 0
    for frame in range(frames):
        first = header_end + 2 + frame * (height + 1)
        for row in range(height):
            expected_line = first + row
            if position >= len(body):
                report.error(expected_line, f"no more frame data before 'end' "
                                            f"(frame {frame + 1} of {frames}, row {row + 1})")
                return None
            number, text = body[position]
            if len(text) != width:
                report.error(number, f"row is {len(text)} characters, frame width is "
                                     f"{width} (frame {frame + 1}, row {row + 1}): {text!r}")
                return None
            if text == "end":
                # Legal when width is 3, but almost certainly a short frame.
                report.warning(number, "a row reads 'end'")
            position += 1
        if position >= len(body):
            report.error(first + height, f"no more frame data before 'end' "
                                         f"(frame {frame + 1} of {frames})")
            return None
        number, text = body[position]
        if text != "end":
            report.error(number, f"expected 'end' after frame {frame + 1}, have {text!r}")
            return None
        position += 1
    if position < len(body):
        left = body[position:]
        report.error(left[0][0], f"{len(left)} body line(s) left after {frames} "
                                 f"frame(s), up to line {body_end - 1}")
        return None

    footer = read_section(report, reader, "FOOTER")
    if footer is None:
        return None
    version, _ = take_key(report, footer, "version")
    if not version:
        report.error(reader.number, "missing 'version' in footer")
        return None
    for number, text in footer:
        report.warning(number, f"unused footer line {text!r}")

    check_characters(report, lines[:reader.number])
    return {
        "format": "robust",
        "frames": frames, "width": width, "height": height,
        "slowdown": slowdown, "color": "white" if color == "default" else color,
        "transparency": transparency,
    }


# ----------------------------------------------------------------------------

def check_file(path):
    """Check one file; returns (report, summary or None)."""
    report = Report(path)
    try:
        with open(path, "rb") as f:
            raw = f.read()
    except OSError as e:
        report.error(0, f"cannot open: {e.strerror}")
        return report, None
    # Bytes map one to one onto characters, as the C++ loader sees them.
    data = raw.decode("latin-1")
    first = split_lines(data)[0][:1]
    first = first[0] if first else ""
    if first == "<HEADER>":
        summary = check_robust(report, data)
    elif c_atoi(first)[0] > 0:
        summary = check_simple(report, data)
    else:
        report.error(1, f"unknown sprite file format: first line is {first!r} "
                        f"(neither '<HEADER>' nor a positive number)")
        summary = None
    return report, summary


def describe(summary):
    t = summary["transparency"]
    t = "none" if t is None else ("' ' (blank)" if t == " " else repr(t))
    return (f"{summary['format']:6} {summary['width']:2}x{summary['height']:<2} "
            f"frames {summary['frames']:2}  slowdown {summary['slowdown']:2}  "
            f"color {summary['color']:7}  transparency {t}")


def main(argv):
    paths = argv[1:]
    if not paths:
        root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
        paths = sorted(glob.glob(os.path.join(root, "sprites", "*-spr.txt")))
        if not paths:
            print("no sprite files found under sprites/")
            return 1
    failed = 0
    for path in paths:
        report, summary = check_file(path)
        if summary is not None and report.errors == 0:
            print(f"OK   {os.path.basename(path):30} {describe(summary)}")
        else:
            failed += 1
            print(f"FAIL {os.path.basename(path)}")
    print(f"{len(paths) - failed} of {len(paths)} sprite files passed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
