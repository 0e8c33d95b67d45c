import pytest

def test_ok():
    assert True
