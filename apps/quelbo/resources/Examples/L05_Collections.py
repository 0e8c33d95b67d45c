# Lesson 5: Collections
#
# Python keeps many values together in collections: lists (ordered, can
# change), tuples (ordered, fixed), dictionaries (names to values) and sets
# (distinct values).

# A list
fruits = ["apple", "banana", "cherry"]
fruits.append("date")
print("fruits:", fruits)
print("first:", fruits[0], "last:", fruits[-1], "count:", len(fruits))
print("the middle two:", fruits[1:3])

for position, fruit in enumerate(fruits, start=1):
    print(position, fruit)

# A tuple holds values that belong together.
point = (3, 4)
x, y = point
print(f"x = {x}, y = {y}")

# A dictionary maps keys to values.
ages = {"Ada": 36, "Alan": 41}
ages["Grace"] = 85
for name, age in ages.items():
    print(f"{name} is {age}")
print("Is Alan listed?", "Alan" in ages)

# A set keeps each value once.
colours = {"red", "green", "red", "blue"}
print("distinct colours:", sorted(colours))

# A list comprehension builds a list from a loop in one line.
squares = [n * n for n in range(1, 6)]
long_names = [fruit for fruit in fruits if len(fruit) > 5]
print("squares:", squares)
print("long names:", long_names)

# Exercises:
# 1. Remove "banana" from the list with fruits.remove("banana").
# 2. Add your own name and age to the dictionary and print it again.
# 3. Build a list of the even numbers from 0 to 20 with a comprehension.
