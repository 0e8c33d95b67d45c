# Lesson 1: Output and variables
#
# Run this script with the Run button (or Ctrl+Shift+R) and read the output in the
# console below the editor. Then change the values and run it again.

# print() writes a line of text to the console.
print("Hello from Python!")

# A variable is a name for a value. The = sign gives the name its value.
name = "Ada"
age = 36
height = 1.65

# print() accepts several values and puts a space between them.
print("Name:", name)
print("Age:", age)

# An f-string fills in values between curly braces.
print(f"{name} is {age} years old and {height} m tall.")

# A variable can be given a new value; the old one is forgotten.
age = age + 1
print(f"Next year {name} will be {age}.")

# type() tells you what kind of value a variable holds.
print(type(name).__name__, type(age).__name__, type(height).__name__)

# Exercises:
# 1. Put your own name and age into the variables and run the script again.
# 2. Add a variable `city` and print a sentence that uses it.
# 3. Print how many months old you are (age * 12).
