# Lesson 6: Files and errors
#
# Programs read and write files, and things can go wrong: a file is
# missing, a text is not a number. try and except let a program handle an
# error instead of stopping.

import tempfile
from pathlib import Path

# Work in a fresh temporary folder, so the lesson leaves nothing behind.
with tempfile.TemporaryDirectory() as folder:
    notes = Path(folder) / "notes.txt"

    # Writing: "w" creates the file (or empties it), "a" adds to the end.
    with open(notes, "w", encoding="utf-8") as file:
        file.write("first line\n")
        file.write("second line\n")
    with open(notes, "a", encoding="utf-8") as file:
        file.write("third line\n")

    # Reading, line by line.
    with open(notes, encoding="utf-8") as file:
        for number, line in enumerate(file, start=1):
            print(number, line.strip())

    # A missing file raises FileNotFoundError.
    try:
        with open(Path(folder) / "missing.txt", encoding="utf-8") as file:
            print(file.read())
    except FileNotFoundError:
        print("There is no file called missing.txt.")

# Turning text into numbers can fail with ValueError.
for text in ["42", "3.5", "forty-two"]:
    try:
        number = float(text)
        print(f"{text!r} is the number {number}")
    except ValueError as error:
        print(f"{text!r} is not a number ({error})")

# finally runs whether or not an error happened.
def divide(a, b):
    try:
        return a / b
    except ZeroDivisionError:
        print("Cannot divide by zero.")
        return None
    finally:
        print(f"divide({a}, {b}) finished")


print("10 / 4 =", divide(10, 4))
print("10 / 0 =", divide(10, 0))

# Exercises:
# 1. Write your own three lines to the file and read them back.
# 2. Count the words in the file with len(line.split()).
# 3. Ask for a number with input() and print a friendly message when the
#    text is not a number.
