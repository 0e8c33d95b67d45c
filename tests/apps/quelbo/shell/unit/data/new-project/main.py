"""Your first Quelbo project."""

def main() -> None:
    print("Hello from Quelbo!")


if __name__ == "__main__":
    main()