from counter import most_common


def test_counts_ignore_case_and_punctuation():
    assert most_common("A b. a, B! a", limit=2) == [("a", 3), ("b", 2)]


def test_empty_text_has_no_words():
    assert most_common("") == []
