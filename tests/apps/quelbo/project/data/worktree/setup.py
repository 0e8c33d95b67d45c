from setuptools import setup, find_packages

# install_requires = ["old"]
setup(
    name="lib",
    package_dir={"": "src"},
    packages=find_packages("src"),
    python_requires=">=3.9",
    install_requires=["attrs>=23", "typer"],
    extras_require={
        "docs": ["sphinx"],
        "test": ["pytest", "nose2"],
    },
    entry_points={
        "console_scripts": ["lib-cli = lib.cli:app"],
    },
)
