"""Counts words, ignoring case and punctuation."""
import re
from collections import Counter

WORD = re.compile(r"[a-z']+")


def most_common(text: str, limit: int = 3) -> list[tuple[str, int]]:
    return Counter(WORD.findall(text.lower())).most_common(limit)


if __name__ == "__main__":
    sample = "The cat sat on the mat. The mat was warm, and the cat slept."
    for word, count in most_common(sample):
        print(f"{word:>6}: {count}")
