"""Extracts a variable or a method from one Python file with rope.

Usage: python -m quelbo_rope_refactor (variable|method) NEW_NAME START END PATH

START and END are offsets into the file's text counted in UTF-16 code units,
as the editors count them. The file is rewritten in place; the exit status is
0 on success, and on failure 1 with an explanation on standard error.
"""

import os
import sys


def _code_point_offset(text, utf16_offset):
    """The index into text of a UTF-16 offset (a split pair rounds down)."""
    units = 0
    for index, char in enumerate(text):
        if units >= utf16_offset:
            return index
        units += 2 if ord(char) > 0xFFFF else 1
        if units > utf16_offset:
            return index
    return len(text)


def main(argv):
    if len(argv) != 5 or argv[0] not in ("variable", "method"):
        print("usage: quelbo_rope_refactor (variable|method) NEW_NAME START END PATH", file=sys.stderr)
        return 2
    kind, new_name, start_text, end_text, path = argv
    try:
        start_units, end_units = int(start_text), int(end_text)
    except ValueError:
        print("The selection offsets must be whole numbers.", file=sys.stderr)
        return 2
    if not new_name.isidentifier():
        print("'%s' is not a valid Python name." % new_name, file=sys.stderr)
        return 1

    try:
        from rope.base import libutils
        from rope.base.exceptions import RopeError
        from rope.base.project import Project
        from rope.refactor.extract import ExtractMethod, ExtractVariable
    except ImportError as error:
        print("Rope is not available: %s" % error, file=sys.stderr)
        return 1

    path = os.path.abspath(path)
    with open(path, encoding="utf-8") as handle:
        text = handle.read()
    start = _code_point_offset(text, start_units)
    end = _code_point_offset(text, end_units)
    if not 0 <= start < end <= len(text):
        print("Select the code to extract first.", file=sys.stderr)
        return 1

    # No .ropeproject folder: the project is a throwaway scratch folder.
    project = Project(os.path.dirname(path), ropefolder=None)
    try:
        resource = libutils.path_to_resource(project, path)
        refactoring = (ExtractMethod if kind == "method" else ExtractVariable)(project, resource, start, end)
        project.do(refactoring.get_changes(new_name))
    except RopeError as error:
        print(str(error) or type(error).__name__, file=sys.stderr)
        return 1
    finally:
        project.close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
