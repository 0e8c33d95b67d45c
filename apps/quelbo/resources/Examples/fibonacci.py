"""The first Fibonacci numbers, computed with a generator."""


def fibonacci():
    a, b = 0, 1
    while True:
        yield a
        a, b = b, a + b


if __name__ == "__main__":
    numbers = []
    for value in fibonacci():
        if len(numbers) == 15:
            break
        numbers.append(value)
    print(", ".join(str(n) for n in numbers))
