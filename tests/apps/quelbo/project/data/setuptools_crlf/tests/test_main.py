from cli_tool.main import run


def test_run():
    assert run
