import pytest

torch = pytest.importorskip("torch")

from xor_network import INPUTS, TARGETS, train


def test_learns_xor():
    model = train(epochs=1500)
    with torch.no_grad():
        predictions = (model(INPUTS) > 0.5).float()
    assert torch.equal(predictions, TARGETS)
