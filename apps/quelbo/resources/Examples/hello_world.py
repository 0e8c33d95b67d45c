"""Print a greeting and the interpreter that ran it."""
import sys

name = "Quelbo"
print(f"Hello from {name}!")
print(f"Python {sys.version.split()[0]}")
