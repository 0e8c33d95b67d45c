from main import greeting


def test_greets_by_name():
    assert greeting("Ada") == "Hello, Ada!"


def test_blank_name_greets_the_world():
    assert greeting("   ") == "Hello, world!"
