# Lesson 2: Conditions
#
# An if statement runs a block of code only when its condition is true.
# The block is the indented lines below it.

temperature = 18

if temperature > 25:
    print("It is hot: take some water.")
elif temperature > 15:
    print("It is mild: a light jacket will do.")
else:
    print("It is cold: wear a coat.")

# Comparisons give True or False.
print("18 > 25 is", temperature > 25)
print("18 == 18 is", temperature == 18)

# and, or and not combine conditions.
is_weekend = True
is_raining = False
if is_weekend and not is_raining:
    print("A good day for a walk.")

# A condition can choose between two values on one line.
parity = "even" if temperature % 2 == 0 else "odd"
print(f"{temperature} is {parity}.")

# Exercises:
# 1. Change `temperature` to 30, then to 5, and run the script each time.
# 2. Set `is_raining` to True: which line disappears, and why?
# 3. Add a branch that prints "Freezing!" below 0 degrees.
