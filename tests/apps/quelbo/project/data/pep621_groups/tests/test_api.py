import pytest


def test_app():
    pytest.importorskip("fastapi")
