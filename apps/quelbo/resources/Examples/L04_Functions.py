# Lesson 4: Functions
#
# A function is a named block of code that you can call again and again.
# It takes values (parameters) and can give one back with return.


def greet(name):
    """Return a greeting for one person."""
    return f"Hello, {name}!"


def area_of_rectangle(width, height=1):
    """Return the area; the height is 1 unless given."""
    return width * height


def describe(numbers):
    """Return the smallest, the largest and the average of some numbers."""
    smallest = min(numbers)
    largest = max(numbers)
    average = sum(numbers) / len(numbers)
    return smallest, largest, average


print(greet("Grace"))
print(greet("Linus"))

print("3 x 4 =", area_of_rectangle(3, 4))
print("5 x 1 =", area_of_rectangle(5))
print("named arguments:", area_of_rectangle(height=2, width=6))

low, high, mean = describe([4, 8, 15, 16, 23, 42])
print(f"smallest {low}, largest {high}, average {mean:.1f}")

# A variable made inside a function exists only there.
def count_vowels(text):
    count = 0
    for letter in text.lower():
        if letter in "aeiou":
            count += 1
    return count


print("Vowels in 'Functions are useful':", count_vowels("Functions are useful"))

# Exercises:
# 1. Write a function `celsius_to_fahrenheit(c)` and print a few results.
# 2. Give `greet` a second parameter `greeting` with the default "Hello".
# 3. Use `describe` on a list of your own numbers.
