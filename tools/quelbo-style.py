#!/usr/bin/env python3
"""Keeps the views on the style's tokens (apps/quelbo/foundation/widgets/QuelboStyle.h).

  quelbo-style.py check ROOT [--palettes FILE]
      Prints every colour literal, literal point or pixel size, literal
      margin, spacing or spacer, literal widget size, literal corner radius
      and literal border width of a style sheet in ROOT/apps (its C++ and
      its resource style sheets) outside the token files and the declared
      palette files, and every named colour: one read off a palette by its hue
      (`ink.palette.gold`) or by the name of a tone (`ink.secondaryText()`)
      instead of asked for by its QuelboColourRole; and every setStyleSheet
      call the sheets file does not declare; and fails when there is one.
  quelbo-style.py rewrite ROOT
      Replaces the literals it can replace mechanically with the nearest
      token: font sizes, layout margins and spacings, the padding and
      margins of style sheets, and the chrome colours' hues and named tones
      with their roles (`ink.colour(QuelboColourRole::highlight)`). Running it
      again changes nothing. Colour literals and what it cannot place are
      left for a person; `check` lists them.

The palette file (by default ROOT/tools/quelbo-style-palettes) names the files
that really are palettes, one "path: why" a line; their literals are the data.
A path ending in "/" names a folder.

The sheets file (ROOT/tools/quelbo-style-sheets) names the style sheets that
stay, one "path: receiver: why" a line, the receiver as the call writes it
(`this` for a call on the object itself): a sheet hands a widget and all it
holds to Qt's style-sheet style, so a look is drawn by the palette, a
property QuelboAppStyle reads or a painted widget instead. A line whose call
is gone fails too.
"""

import argparse
import re
import signal
import sys
from pathlib import Path

TOKEN_FILES = {"apps/quelbo/foundation/widgets/QuelboStyle.h", "apps/quelbo/foundation/widgets/QuelboStyle.cpp"}
STYLE_INCLUDE = '#include "apps/quelbo/foundation/widgets/QuelboStyle.h"'

# The type scale and the spacing scale as QuelboStyle.h has them.
TEXT_SIZES = [("caption", 9.5), ("footnote", 10.5), ("body", 11), ("callout", 12), ("title", 13), ("headline", 16)]
SPACINGS = [("hairline", 1), ("tight", 2), ("narrow", 4), ("small", 6), ("regular", 8), ("medium", 10), ("wide", 12),
            ("wider", 14), ("broad", 16), ("section", 20), ("page", 24)]
# Beyond this a number is not a step of the scale but a layout of its own.
LARGEST_SPACING = 30


def text_size_token(points):
    # Half-points round down (11.5 reads as body text); the large sizes are one headline.
    if points <= 9.5:
        name = "caption"
    elif points <= 10.5:
        name = "footnote"
    elif points < 12:
        name = "body"
    elif points < 13:
        name = "callout"
    elif points < 15:
        name = "title"
    else:
        name = "headline"
    return "QuelboTextSize::" + name


def spacing_name(pixels):
    if pixels <= 0 or pixels > LARGEST_SPACING:
        return None
    best = SPACINGS[0]
    for name, value in SPACINGS:
        # The step at or below: an odd pixel goes to the even step under it.
        if value <= pixels:
            best = (name, value)
    if pixels >= 18 and pixels < 20:
        best = ("broad", 16)
    return best[0]


# ---------------------------------------------------------------------------
# Reading C++ without being fooled by comments and strings.

NUMBER = r"(?<![\w.])(\d+(?:\.\d+)?)(?:f|F)?(?![\w.])"
SPACING_CALL = re.compile(r"\b(setContentsMargins|setSpacing|setHorizontalSpacing|setVerticalSpacing|addSpacing)\s*\(")
FONT_CALL = re.compile(r"(?<![\w>.])((?:\w+::)*\w*[Ff]ont\w*)\s*\(")
POINT_SIZE_CALL = re.compile(r"\bsetPointSizeF?\s*\(")
COLOUR_LITERALS = [
    re.compile(r"\bQColor\s*[({]\s*(?:0x[0-9A-Fa-f]+|\d+(?:\.\d+)?f?)\s*,"),
    re.compile(r"\bQColor::from(?:Rgb|Hsv|Hsl)F?\s*\(\s*(?:0x[0-9A-Fa-f]+|\d+(?:\.\d+)?f?|\d+\s*/)"),
    re.compile(r"\bQColor\s+\w+\s*[({]\s*(?:0x[0-9A-Fa-f]+|\d)"),
    re.compile(r"\bqRgba?\s*\("),
    re.compile(r"\bQColor\s*\(\s*(?:QStringLiteral\s*\(\s*)?\"#"),
    re.compile(r"\bQt::(?:white|black|gray|darkGray|lightGray|red|green|blue|cyan|magenta|yellow|darkRed|darkGreen|darkBlue|darkCyan|darkMagenta|darkYellow)\b"),
]
STRING_COLOUR = re.compile(r"#[0-9A-Fa-f]{3}(?:[0-9A-Fa-f]{3})?(?:[0-9A-Fa-f]{2})?\b|\brgba?\(\s*\d")
STRING_FONT_SIZE = re.compile(r"font-size\s*:\s*\d")
# Border widths in a style sheet: "border: 1px solid", "border-top-width: 2px", or a
# width handed in as an argument ("1px solid ").
STRING_BORDER = re.compile(r"\bborder(?:-(?:left|right|top|bottom))?(?:-width)?\s*:\s*([^;{}\"]*)")
# "%2px" is a width handed in, not a literal.
BORDER_PIXELS = re.compile(r"(?<![\w.(%])(\d+)px\b")
BORDER_WIDTH = re.compile(r"(?<![\w.(%])(\d+)px\s+(?:solid|dashed|dotted|double)\b")
PIXEL_SIZE_CALL = re.compile(r"\bsetPixelSize\s*\(")
SPACER = re.compile(r"\bQSpacerItem\s*(?:\w+\s*)?[({]")
# A widget's fixed, least or greatest size given in numbers.
SIZE_CALL = re.compile(r"\bset(?:Fixed|Minimum|Maximum)(?:Width|Height|Size)\s*\(")
# An argument of nothing but numbers and arithmetic ("300 - 24").
NUMBERS_ONLY = re.compile(r"[\d.\s+\-*/()]*\d[\d.\s+\-*/()]*")
# Corner radii: a style sheet's, Qt's rounded rectangles' (the radii follow the
# rectangle, or its four numbers), and a radius held in a name or a default.
STRING_RADIUS = re.compile(r"\bborder(?:-(?:top|bottom)-(?:left|right))?-radius\s*:\s*([^;{}\"]*)")
ROUNDED_RECT = re.compile(r"\b(?:draw|add)RoundedRect\s*\(")
RADIUS_NAME = re.compile(r"\b\w*[Rr]adius\w*\s*(?:=|\{)\s*" + NUMBER + r"\s*[;,)}]")
RADIUS_PARAMETER = re.compile(r"\b(?:qreal|double|float|int)\s+\w*[Rr]adius\w*\s*(?:=[^,]*)?$")
DECLARATION = re.compile(r"(?:^|[\s*&:~])(\w+)\s*\(([^()]*)\)\s*(?:const\s*)?(?:override\s*)?[;{:]", re.M)
# Views ask for colours by role. A hue read off a palette (ink.palette.gold,
# palette().blue, p.gold) or one of the chrome colours' old named tones is the
# other way of asking, refused; a QColor's blue() is a channel, not a hue.
HUE_ROLES = {"blue": "accent", "gold": "highlight", "panel": "panel", "canvas": "canvas"}
TONE_ROLES = {"primaryText": "text", "secondaryText": "muted", "tertiaryText": "faint", "hairline": "hairline",
              "dividerLine": "divider", "hoverFill": "hover"}
PALETTE_HUE = re.compile(r"(?:\bpalette\s*(?:\(\s*\))?\s*\.\s*(?:blue|gold|panel|canvas)|\.\s*(?:blue|gold))\b(?!\s*\()")
NAMED_TONE = re.compile(r"(?:\.|->)\s*(?:%s)\s*\(" % "|".join(TONE_ROLES))
# What the rewrite replaces: a hue of the chrome colours' palette, and a named tone.
INK_HUE = re.compile(r"(\.|->)palette\.(blue|gold|panel|canvas)\b(?!\s*\()")
INK_TONE = re.compile(r"(\.|->)(%s)\(\s*\)" % "|".join(TONE_ROLES))
STRING_SPACING = re.compile(r"\b((?:padding|margin)(?:-(?:left|right|top|bottom))?|spacing)\s*:\s*([^;{}\"]*)")
PIXELS = re.compile(r"(?<![\w.(])(\d+)px\b")


def mask(text):
    """The text with comments blanked and the insides of string and character
    literals replaced by a placeholder, keeping every offset and line."""
    out = list(text)
    strings = []  # (start, end) of each string literal's inside
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            for k in range(i, j):
                out[k] = " "
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            for k in range(i, j):
                if out[k] != "\n":
                    out[k] = " "
            i = j
        elif c == '"' and i > 0 and text[i - 1] == "R" and not (i > 1 and (text[i - 2].isalnum() or text[i - 2] == "_")):
            # A raw string: R"delimiter( ... )delimiter"
            open_at = text.find("(", i)
            close = ")" + text[i + 1:open_at] + '"'
            j = text.find(close, open_at)
            j = n if j < 0 else j
            strings.append((open_at + 1, j))
            for k in range(open_at + 1, j):
                if out[k] != "\n":
                    out[k] = "_"
            i = j + len(close)
        elif c == '"' or (c == "'" and not (i > 0 and (text[i - 1].isalnum()))):
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            if c == '"':
                strings.append((i + 1, j))
            for k in range(i + 1, min(j, n)):
                out[k] = "_"
            i = j + 1
        else:
            i += 1
    return "".join(out), strings


def closing(masked, open_at, opener="(", closer=")"):
    """Where the bracket at open_at closes, or -1."""
    depth = 0
    for i in range(open_at, len(masked)):
        if masked[i] == opener:
            depth += 1
        elif masked[i] == closer:
            depth -= 1
            if depth == 0:
                return i
    return -1


def closing_paren(masked, open_at):
    return closing(masked, open_at)


def first_argument_end(masked, open_at, close_at):
    depth = 0
    for i in range(open_at + 1, close_at):
        ch = masked[i]
        if ch in "([{":
            depth += 1
        elif ch in ")]}":
            depth -= 1
        elif ch == "," and depth == 0:
            return i
    return close_at


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


# ---------------------------------------------------------------------------
# What is a literal.

def literal_numbers(masked, start, end):
    return [(m.start(1), m.end(1), m.group(1)) for m in re.finditer(NUMBER, masked[start:end])]


def font_call_literals(masked):
    """(call, number span) of each number in the size argument of a font call."""
    found = []
    for m in FONT_CALL.finditer(masked):
        name = m.group(1)
        if name.split("::")[-1].startswith("QFont"):
            continue  # metrics, infos and the database of a font already made
        if name.split("::")[-1] in ("setFont", "font"):
            # A QFont, a setter taking a QFont, and a widget's own font() take no size
            # (QuelboStyle::font does, below).
            if name not in ("QuelboStyle::font", "QuelboChromePainting::font"):
                continue
        open_at = m.end() - 1
        close_at = closing_paren(masked, open_at)
        if close_at < 0:
            continue
        end = first_argument_end(masked, open_at, close_at)
        if "pointSize" in masked[open_at + 1:end]:
            continue  # a step up or down from another font follows that font
        for s, e, number in literal_numbers(masked, open_at + 1, end):
            found.append((name, open_at + 1 + s, open_at + 1 + e, number))
    for m in POINT_SIZE_CALL.finditer(masked):
        open_at = m.end() - 1
        close_at = closing_paren(masked, open_at)
        args = masked[open_at + 1:close_at]
        # A size made from another font's (a step up or down) follows that font.
        if "pointSize" in args or "qtPointSize" in args:
            continue
        for s, e, number in literal_numbers(masked, open_at + 1, close_at):
            found.append(("setPointSize", open_at + 1 + s, open_at + 1 + e, number))
    return found


def spacing_call_literals(masked):
    found = []
    for m in SPACING_CALL.finditer(masked):
        open_at = m.end() - 1
        close_at = closing_paren(masked, open_at)
        if close_at < 0:
            continue
        for start, end in arguments(masked, open_at, close_at):
            # -1 asks for the style's own spacing.
            if masked[start:end].strip() == "-1":
                continue
            for s, e, number in literal_numbers(masked, start, end):
                if float(number) != 0:
                    found.append((m.group(1), start + s, start + e, number))
    return found


def sheet_spacing_literals(text, strings):
    found = []
    for start, end in strings:
        inside = text[start:end]
        for m in STRING_SPACING.finditer(inside):
            for p in PIXELS.finditer(m.group(2)):
                if int(p.group(1)) != 0:
                    at = start + m.start(2) + p.start()
                    found.append((at, at + len(p.group(0)), int(p.group(1))))
    return found


def sheet_border_literals(text, strings):
    found = set()
    for start, end in strings:
        inside = text[start:end]
        for m in STRING_BORDER.finditer(inside):
            for p in BORDER_PIXELS.finditer(m.group(1)):
                if int(p.group(1)) != 0:
                    found.add(start + m.start(1) + p.start())
        for p in BORDER_WIDTH.finditer(inside):
            if int(p.group(1)) != 0:
                found.add(start + p.start())
    return sorted(found)


def pixel_size_literals(masked):
    """setPixelSize with a number, and a QSpacerItem's literal width or height."""
    found = []
    for m in PIXEL_SIZE_CALL.finditer(masked):
        close_at = closing_paren(masked, m.end() - 1)
        if close_at < 0:
            continue
        # A size worked out from another (a factor of a point size) is not a literal one.
        if re.fullmatch(r"\s*" + NUMBER + r"\s*", masked[m.end():close_at]):
            found.append(("setPixelSize", m.end(), masked[m.end():close_at].strip()))
    for m in SPACER.finditer(masked):
        closer = ")" if masked[m.end() - 1] == "(" else "}"
        close_at = closing(masked, m.end() - 1, masked[m.end() - 1], closer)
        if close_at < 0:
            continue
        # The width and the height; the policies after them are no size.
        for start, end in arguments(masked, m.end() - 1, close_at)[:2]:
            for s, e, number in literal_numbers(masked, start, end):
                if float(number) != 0:
                    found.append(("QSpacerItem", start + s, number))
    return found


def literal_argument(masked, start, end):
    """Whether an argument is a number, or sum of numbers, other than none."""
    argument = masked[start:end].strip()
    return bool(NUMBERS_ONLY.fullmatch(argument)) and re.search(r"[1-9]", argument) is not None


def size_call_literals(masked):
    """A literal width or height handed to setFixed*/setMinimum*/setMaximum*
    (0 and QWIDGETSIZE_MAX lift a bound and are no size), also inside a QSize."""
    found = []
    for m in SIZE_CALL.finditer(masked):
        open_at = m.end() - 1
        close_at = closing_paren(masked, open_at)
        if close_at < 0:
            continue
        spans = arguments(masked, open_at, close_at)
        size = re.match(r"\s*QSizeF?\s*([({])", masked[open_at + 1:close_at])
        if size:
            at = open_at + 1 + size.start(1)
            inner_close = closing(masked, at, size.group(1), ")" if size.group(1) == "(" else "}")
            if inner_close > 0:
                spans = arguments(masked, at, inner_close)
        for start, end in spans:
            if literal_argument(masked, start, end):
                found.append((m.group(0).rstrip("( "), start + len(masked[start:end]) - len(masked[start:end].lstrip()),
                              masked[start:end].strip()))
    return found


def radius_helpers(files):
    """{(name, argument index)} of the functions whose parameter is a radius."""
    found = set()
    for relative, masked in files:
        for m in DECLARATION.finditer(masked):
            for index, param in enumerate(m.group(2).split(",")):
                if RADIUS_PARAMETER.search(param.strip()):
                    found.add((m.group(1), index))
    return found


def radius_literals(text, masked, strings, helpers):
    """(offset, what) of each literal corner radius."""
    found = []
    for start, end in strings:
        inside = text[start:end]
        for m in STRING_RADIUS.finditer(inside):
            for p in BORDER_PIXELS.finditer(m.group(1)):
                if int(p.group(1)) != 0:
                    found.append((start + m.start(1) + p.start(), "style sheet " + p.group(0)))
    for m in ROUNDED_RECT.finditer(masked):
        close_at = closing_paren(masked, m.end() - 1)
        if close_at < 0:
            continue
        spans = arguments(masked, m.end() - 1, close_at)
        for start, end in spans[4:6] if len(spans) >= 6 else spans[1:3]:
            if literal_argument(masked, start, end):
                found.append((start, "%s(... %s ...)" % (m.group(0).rstrip("( "), masked[start:end].strip())))
    for m in RADIUS_NAME.finditer(masked):
        found.append((m.start(1), m.group(0).rstrip(";,)} ")))
    for name, index in helpers:
        for m in re.finditer(r"(?<![\w])%s\s*\(" % name, masked):
            close_at = closing_paren(masked, m.end() - 1)
            if close_at < 0:
                continue
            spans = arguments(masked, m.end() - 1, close_at)
            if index < len(spans) and literal_argument(masked, *spans[index]):
                found.append((spans[index][0], "%s(... %s ...)" % (name, masked[slice(*spans[index])].strip())))
    return found


def arguments(masked, open_at, close_at):
    """The (start, end) of each top-level argument between two parentheses."""
    spans, depth, start = [], 0, open_at + 1
    for i in range(open_at + 1, close_at):
        ch = masked[i]
        if ch in "([{":
            depth += 1
        elif ch in ")]}":
            depth -= 1
        elif ch == "," and depth == 0:
            spans.append((start, i))
            start = i + 1
    spans.append((start, close_at))
    return spans


# A file's own helpers that take a text size: a function with a parameter
# `qreal points` (or double, float; icons take int) that hands it to a font.
SIZE_PARAMETER = re.compile(r"\b(?:qreal|double|float)\s+(points|fontPoints|pointSize)\b")
DEFINITION = re.compile(r"(?:^|[\s*&:])(\w+)\s*\(([^()]*)\)\s*(?:const\s*)?\{", re.M)


def size_helpers(files):
    """{(name, argument index): {files that declare it}} over (relative, masked) pairs."""
    found = {}
    bodies = []
    for relative, masked in files:
        for m in DEFINITION.finditer(masked):
            params = m.group(2).split(",")
            for index, param in enumerate(params):
                p = SIZE_PARAMETER.search(param)
                if not p:
                    continue
                close_at = closing_brace(masked, m.end() - 1)
                bodies.append((m.group(1), index, p.group(1), masked[m.end():close_at], relative))
    # A helper hands the size to a font, or to another such helper.
    changed = True
    while changed:
        changed = False
        names = {name for name, _ in found}
        for name, index, param, body, relative in bodies:
            if relative in found.get((name, index), ()):
                continue
            calls = re.finditer(r"((?:\w+::)*\w+)\s*\(([^;{}]*?\b%s\b)" % param, body)
            if any(re.search(r"[Ff]ont|setPointSize|setPixelSize", c.group(1)) or c.group(1).split("::")[-1] in names
                   for c in calls):
                found.setdefault((name, index), set()).update({relative, str(Path(relative).with_suffix(".h"))})
                changed = True
    return found


def closing_brace(masked, open_at):
    at = closing(masked, open_at, "{", "}")
    return len(masked) if at < 0 else at


DEFAULT_SIZE = re.compile(r"\b(?:qreal|double|float)\s+(?:points|fontPoints|pointSize)\s*=\s*(\d+(?:\.\d+)?)(?![\w.])")


def helper_call_literals(relative, text, masked, helpers):
    # A size helper's default size is a literal size too.
    found = [("default", m.start(1), m.end(1), m.group(1)) for m in DEFAULT_SIZE.finditer(masked)]
    included = set(re.findall(r'#include "([^"]+)"', text)) | {relative, Path(relative).name}
    for (name, index), homes in helpers.items():
        if not any(h in included or Path(h).name in included for h in homes):
            continue
        for m in re.finditer(r"(?<![\w.>:])%s\s*\(" % name, masked):
            open_at = m.end() - 1
            close_at = closing_paren(masked, open_at)
            if close_at < 0:
                continue
            spans = arguments(masked, open_at, close_at)
            if index >= len(spans):
                continue
            start, end = spans[index]
            # The definition names its parameter there, not a number; a step
            # up or down from another font follows that font.
            if SIZE_PARAMETER.search(masked[start:end]) or "pointSize" in masked[start:end]:
                continue
            for s, e, number in literal_numbers(masked, start, end):
                found.append((name, start + s, start + e, number))
    return found


def breaches(path, text, helpers, radii=frozenset()):
    masked, strings = mask(text)
    found = []
    for name, s, number in size_call_literals(masked):
        found.append((s, "literal widget size", "%s(%s" % (name, number)))
    for s, what in radius_literals(text, masked, strings, radii):
        found.append((s, "literal corner radius", what))
    for name, s, e, number in helper_call_literals(path, text, masked, helpers):
        found.append((s, "literal point size", "%s(... %s ...)" % (name, number)))
    for pattern in COLOUR_LITERALS:
        for m in pattern.finditer(masked):
            found.append((m.start(), "colour literal", text[m.start():m.end()]))
    for start, end in strings:
        inside = text[start:end]
        for m in STRING_COLOUR.finditer(inside):
            found.append((start + m.start(), "colour literal", m.group(0)))
        for m in STRING_FONT_SIZE.finditer(inside):
            found.append((start + m.start(), "literal point size", m.group(0)))
    for name, s, e, number in font_call_literals(masked):
        found.append((s, "literal point size", "%s(%s" % (name, number)))
    for name, s, e, number in spacing_call_literals(masked):
        found.append((s, "literal spacing", "%s(... %s ...)" % (name, number)))
    for s, e, pixels in sheet_spacing_literals(text, strings):
        found.append((s, "literal spacing", "style sheet %dpx" % pixels))
    for s in sheet_border_literals(text, strings):
        found.append((s, "literal border width", "style sheet border"))
    for m in PALETTE_HUE.finditer(masked):
        found.append((m.start(), "named colour", re.sub(r"\s+", "", m.group(0))))
    for m in NAMED_TONE.finditer(masked):
        found.append((m.start(), "named colour", re.sub(r"\s+", "", m.group(0))))
    for name, s, number in pixel_size_literals(masked):
        found.append((s, "literal point size" if name == "setPixelSize" else "literal spacing", "%s(%s" % (name, number)))
    # A helper named like a font is found both ways; one report for each place.
    unique = {}
    for at, rule, what in found:
        unique.setdefault((at, rule), what)
    return [(line_of(text, at), rule, what) for (at, rule), what in sorted(unique.items())]


# ---------------------------------------------------------------------------
# The files.

def read_palettes(path):
    palettes = {}
    if not path.exists():
        return palettes
    for number, line in enumerate(path.read_text().splitlines(), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        name, _, why = line.partition(":")
        if not why.strip():
            raise SystemExit("%s:%d: \"%s\" is not \"path: why\"" % (path, number, line))
        palettes[name.strip()] = why.strip()
    return palettes


def declared(relative, palettes):
    """The palette line that covers a file: its own, or its folder's ("apps/x/")."""
    if relative in palettes:
        return relative
    return next((name for name in palettes if name.endswith("/") and relative.startswith(name)), None)


def sources(root, suffixes=(".h", ".cpp")):
    apps = root / "apps"
    for path in sorted(apps.rglob("*")):
        if path.suffix in suffixes and path.is_file():
            yield path.relative_to(root).as_posix(), path


def sheet_breaches(text):
    """A resource style sheet read as one sheet: what a sheet in the C++ may not hold."""
    text = re.sub(r"/\*.*?\*/", lambda m: re.sub(r"[^\n]", " ", m.group(0)), text, flags=re.S)
    # Quoted as the C++ would hold it, so one reading serves both.
    quoted = '"' + text.replace('"', "'") + '"'
    strings = [(1, len(quoted) - 1)]
    found = []
    for m in STRING_COLOUR.finditer(text):
        found.append((m.start(), "colour literal"))
    for m in STRING_FONT_SIZE.finditer(text):
        found.append((m.start(), "literal point size"))
    found += [(s - 1, "literal spacing") for s, e, pixels in sheet_spacing_literals(quoted, strings)]
    found += [(s - 1, "literal border width") for s in sheet_border_literals(quoted, strings)]
    found += [(s - 1, "literal corner radius") for s, what in radius_literals(quoted, quoted, strings, ())]
    return sorted({(line_of(text, at), rule) for at, rule in found})


SHEET_CALL = re.compile(r"\bsetStyleSheet\s*\(")


def receiver_before(masked, end):
    """The object expression that ends at `end` (before `->` or `.`): names,
    member accesses, calls and subscripts, and a cast's template arguments."""
    i = end
    while i > 0:
        ch = masked[i - 1]
        if ch.isalnum() or ch == "_":
            i -= 1
        elif ch in ")]":
            opener = "(" if ch == ")" else "["
            depth = 0
            while i > 0:
                i -= 1
                if masked[i] == ch:
                    depth += 1
                elif masked[i] == opener:
                    depth -= 1
                    if depth == 0:
                        break
            # static_cast<T *>(x): the template arguments belong to it.
            if i > 0 and masked[i - 1] == ">" and not masked[:i].endswith("->"):
                depth = 0
                while i > 0:
                    i -= 1
                    if masked[i] == ">":
                        depth += 1
                    elif masked[i] == "<":
                        depth -= 1
                        if depth == 0:
                            break
        elif masked[:i].endswith("->") or masked[:i].endswith("::"):
            i -= 2
        elif ch == ".":
            i -= 1
        else:
            break
    return re.sub(r"\s+", "", masked[i:end])


def sheet_calls(masked):
    """Each setStyleSheet call: its offset and its receiver as written, "this"
    for a call on the object itself. A declaration of one is no call."""
    calls = []
    for m in SHEET_CALL.finditer(masked):
        before = masked[:m.start()].rstrip()
        if before.endswith("->"):
            calls.append((m.start(), receiver_before(masked, len(before) - 2)))
        elif before.endswith(".") and not before.endswith(".."):
            calls.append((m.start(), receiver_before(masked, len(before) - 1)))
        elif before.endswith("::") or not before or before[-1] in ";{}(),=!&|?:":
            calls.append((m.start(), "this"))
    return calls


def read_sheets(path):
    sheets = {}
    if not path.exists():
        return sheets
    for number, line in enumerate(path.read_text().splitlines(), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        parts = [part.strip() for part in line.split(":", 2)]
        if len(parts) < 3 or not all(parts):
            raise SystemExit("%s:%d: \"%s\" is not \"path: receiver: why\"" % (path, number, line))
        sheets[(parts[0], re.sub(r"\s+", "", parts[1]))] = parts[2]
    return sheets


def check_sheets(root, sheets_file):
    """The setStyleSheet calls outside the sheets file, and its lines whose call is gone."""
    sheets = read_sheets(sheets_file)
    problems = []
    seen = set()
    for relative, path in sources(root):
        text = path.read_text(errors="replace")
        lines = text.split("\n")
        for at, receiver in sheet_calls(mask(text)[0]):
            if (relative, receiver) in sheets:
                seen.add((relative, receiver))
                continue
            line = line_of(text, at)
            problems.append("%s:%d: style sheet: %s" % (relative, line, lines[line - 1].strip()[:140]))
    if problems:
        print("Style sheets not declared in %s (%d); draw the look with the palette, a property of QuelboAppStyle"
              " or a painted widget, or declare the sheet with its reason:" % (sheets_file.name, len(problems)))
        for problem in problems:
            print("  " + problem)
    gone = sorted(set(sheets) - seen)
    for relative, receiver in gone:
        print("%s: %s declares a style sheet on %s, but the file sets none there" % (relative, sheets_file.name, receiver))
    return 1 if problems or gone else 0


def check(root, palettes_file):
    palettes = read_palettes(palettes_file)
    problems = []
    counts = {}
    seen = set()
    masked = [(relative, mask(path.read_text(errors="replace"))[0]) for relative, path in sources(root)]
    helpers = size_helpers(masked)
    radii = radius_helpers(masked)
    for relative, path in sources(root, (".h", ".cpp", ".css")):
        if relative in TOKEN_FILES:
            continue
        if declared(relative, palettes):
            seen.add(declared(relative, palettes))
            continue
        text = path.read_text(errors="replace")
        lines = text.split("\n")
        shown = set()
        if path.suffix == ".css":
            found = [(line, rule, "") for line, rule in sheet_breaches(text)]
        else:
            found = breaches(relative, text, helpers, radii)
        for line, rule, what in found:
            counts[rule] = counts.get(rule, 0) + 1
            if (line, rule) not in shown:
                shown.add((line, rule))
                problems.append("%s:%d: %s: %s" % (relative, line, rule, lines[line - 1].strip()[:140]))
    if problems:
        summary = ", ".join("%d %s" % (counts[rule], rule[:-len("radius")] + "radii" if rule.endswith("radius") else rule + "s")
                            for rule in sorted(counts))
        print("Style literals outside apps/quelbo/foundation/widgets/QuelboStyle.h (%s); take them from the style's tokens"
              " (QuelboTextSize, QuelboSpacing, QuelboLine, QuelboRadius, QuelboControlSize, QuelboExtent) and ask for colours"
              " by QuelboColourRole:" % summary)
        for problem in problems:
            print("  " + problem)
    missing = sorted(set(palettes) - seen)
    for relative in missing:
        print("%s: %s names it as a palette, but there is no such file" % (relative, palettes_file.name))
    return 1 if problems or missing else 0


# ---------------------------------------------------------------------------
# The rewrite.

def replace_spans(text, spans):
    for start, end, new in sorted(set(spans), reverse=True):
        text = text[:start] + new + text[end:]
    return text


FORWARDING_HELPER = re.compile(
    r"(?:static )?QFont pointFont\(qreal points(?:, QFont::Weight weight = QFont::Normal(?:, bool monospaced = false)?)?\)\s*"
    r"\{\s*return QuelboStyle::font\(points(?:, weight(?:, monospaced)?)?\);\s*\}\n\n?")


def rewrite_text(relative, text, helpers):
    text = text.replace("QuelboChromePainting::font(", "QuelboStyle::font(")
    text = text.replace("QuelboChromePainting::qtPointSize(", "QuelboStyle::qtPointSize(")
    # A file's own pointFont that only passes its arguments on is the style's font.
    # Calls merged in after the helper went are the style's font too.
    if FORWARDING_HELPER.search(text) or (re.search(r"(?<![\w:])pointFont\(", text)
                                          and not re.search(r"\bQFont\s+pointFont\s*\(", text)):
        text = FORWARDING_HELPER.sub("", text)
        text = re.sub(r"(?<![\w:])pointFont\(", "QuelboStyle::font(", text)

    masked, strings = mask(text)
    spans = []
    for name, s, e, number in font_call_literals(masked):
        if name == "setPointSize":
            continue  # Qt points, not the scale's: a person places these
        spans.append((s, e, text_size_token(float(number))))
    for name, s, e, number in helper_call_literals(relative, text, masked, helpers):
        spans.append((s, e, text_size_token(float(number))))
    for name, s, e, number in spacing_call_literals(masked):
        step = spacing_name(round(float(number)))
        if step:
            spans.append((s, e, "QuelboSpacing::" + step))
    # The chrome colours' hues and named tones: the role each one is.
    for m in INK_HUE.finditer(masked):
        spans.append((m.start(), m.end(), "%scolour(QuelboColourRole::%s)" % (m.group(1), HUE_ROLES[m.group(2)])))
    for m in INK_TONE.finditer(masked):
        spans.append((m.start(), m.end(), "%scolour(QuelboColourRole::%s)" % (m.group(1), TONE_ROLES[m.group(2)])))
    text = replace_spans(text, spans)

    # Style sheets: pixels of padding and margins become space(NAME), and the
    # QStringLiteral holding them goes through QuelboStyle::sheet.
    masked, strings = mask(text)
    spans = []
    touched = []
    for s, e, pixels in sheet_spacing_literals(text, strings):
        step = spacing_name(pixels)
        if step:
            spans.append((s, e, "space(%s)" % step))
            touched.append(s)
    if spans:
        wraps = []
        for m in re.finditer(r"\bQStringLiteral\s*\(", masked):
            close_at = closing_paren(masked, m.end() - 1)
            if close_at < 0 or not any(m.start() < at < close_at for at in touched):
                continue
            before = masked[:m.start()].rstrip()
            if before.endswith("QuelboStyle::sheet("):
                continue
            wraps.append((m.start(), m.start(), "QuelboStyle::sheet("))
            wraps.append((close_at + 1, close_at + 1, ")"))
        text = replace_spans(text, spans + wraps)

    uses = re.search(r"\bQuelbo(?:Style|TextSize|Spacing)::|\bQuelboColourRole::", mask(text)[0])
    if uses and STYLE_INCLUDE not in text and relative not in TOKEN_FILES:
        text = add_include(relative, text)
    return text


def add_include(relative, text):
    lines = text.split("\n")
    own = Path(relative).stem + ".h"
    quoted = [i for i, line in enumerate(lines) if line.startswith('#include "')]
    app = [i for i in quoted if lines[i].startswith('#include "apps/')]
    if app:
        # Among the application's includes, in order.
        at = next((i for i in app if lines[i] > STYLE_INCLUDE), app[-1] + 1)
    elif quoted:
        at = quoted[-1] + 1
        if lines[quoted[-1]] == '#include "%s"' % own and at < len(lines):
            lines.insert(at, "")
            at += 1
    else:
        pragma = next((i for i, line in enumerate(lines) if line.startswith("#pragma once")), -1)
        at = pragma + 1
        lines.insert(at, "")
        at += 1
    lines.insert(at, STYLE_INCLUDE)
    return "\n".join(lines)


def rewrite(root, palettes_file):
    palettes = read_palettes(palettes_file)
    changed = 0
    helpers = size_helpers((relative, mask(path.read_text(errors="replace"))[0]) for relative, path in sources(root))
    for relative, path in sources(root):
        if relative in TOKEN_FILES or declared(relative, palettes):
            continue
        text = path.read_text()
        new = rewrite_text(relative, text, helpers)
        if new != text:
            path.write_text(new)
            changed += 1
    print("quelbo-style: rewrote %d files" % changed)
    return 0


def main():
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)  # quiet under `| head`
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("command", choices=["check", "rewrite"])
    parser.add_argument("root", type=Path)
    parser.add_argument("--palettes", type=Path)
    args = parser.parse_args()
    root = args.root.resolve()
    if not (root / "apps").is_dir():
        print("quelbo-style: %s has no apps folder" % root, file=sys.stderr)
        return 2
    palettes = args.palettes or root / "tools" / "quelbo-style-palettes"
    if args.command == "check":
        literals = check(root, palettes)
        return check_sheets(root, root / "tools" / "quelbo-style-sheets") or literals
    return rewrite(root, palettes)


if __name__ == "__main__":
    sys.exit(main())
