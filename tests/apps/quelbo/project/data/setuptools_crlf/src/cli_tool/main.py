import click


@click.command()
def run():
    click.echo("hello")
