"""Greets whoever runs it."""


def greeting(name: str) -> str:
    name = name.strip() or "world"
    return f"Hello, {name}!"


if __name__ == "__main__":
    print(greeting("Quelbo"))
