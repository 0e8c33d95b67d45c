# Lesson 3: Loops
#
# A loop repeats a block of code. A for loop runs once for each item of a
# sequence; a while loop runs as long as its condition stays true.

# range(1, 6) gives the numbers 1, 2, 3, 4 and 5.
for number in range(1, 6):
    print(number, "squared is", number * number)

# A for loop also walks through the letters of a text.
for letter in "loop":
    print(letter.upper(), end=" ")
print()

# A while loop: halve a number until it is small.
value = 100
steps = 0
while value > 1:
    value = value / 2
    steps += 1
print(f"Halving 100 reaches {value:.2f} after {steps} steps.")

# break leaves a loop early; continue skips to the next round.
for number in range(1, 20):
    if number % 2 == 0:
        continue
    if number > 9:
        break
    print("odd:", number)

# Adding up with a loop.
total = 0
for number in range(1, 101):
    total += number
print("1 + 2 + ... + 100 =", total)

# Exercises:
# 1. Print the multiplication table of 7 with a for loop.
# 2. Change the while loop to count how many times 1000 can be halved.
# 3. Add up only the numbers from 1 to 100 that are divisible by 3.
