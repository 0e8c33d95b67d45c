"""A two-layer network that learns XOR, the classic task a single layer cannot solve."""
import torch
from torch import nn

INPUTS = torch.tensor([[0.0, 0.0], [0.0, 1.0], [1.0, 0.0], [1.0, 1.0]])
TARGETS = torch.tensor([[0.0], [1.0], [1.0], [0.0]])


def build_model() -> nn.Module:
    return nn.Sequential(nn.Linear(2, 8), nn.Tanh(), nn.Linear(8, 1), nn.Sigmoid())


def train(epochs: int = 2000, seed: int = 7) -> nn.Module:
    torch.manual_seed(seed)
    model = build_model()
    optimiser = torch.optim.Adam(model.parameters(), lr=0.05)
    loss_fn = nn.BCELoss()
    for _ in range(epochs):
        optimiser.zero_grad()
        loss = loss_fn(model(INPUTS), TARGETS)
        loss.backward()
        optimiser.step()
    return model


if __name__ == "__main__":
    trained = train()
    with torch.no_grad():
        for row, prediction in zip(INPUTS.tolist(), trained(INPUTS).squeeze(1).tolist()):
            print(f"{row} -> {prediction:.3f}")
