/*
 * Turns the arguments into a settings struct and supplies the help text. parse() just records what
 * it finds and leaves printing and exiting to its caller.
 */
#include "QuelboWidgetsCommandLine.h"

QuelboWidgetsCommandLine QuelboWidgetsCommandLine::parse(const QStringList &arguments)
{
    // Starts from the struct's own defaults, so an empty list means medium widgets kept below
    // other windows.
    QuelboWidgetsCommandLine line;
    // Reading goes on after an unknown argument, so "--bogus --help" sets both error and help. A
    // later size overrides an earlier one: "--small --medium" ends as medium. The last branch
    // needs an empty error, so the first unknown argument is the one reported and later ones are
    // passed over.
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            line.help = true;
        else if (argument == QLatin1String("--small"))
            line.family = QuelboWidgetFamily::small;
        else if (argument == QLatin1String("--medium"))
            line.family = QuelboWidgetFamily::medium;
        else if (argument == QLatin1String("--normal"))
            line.below = false;
        else if (line.error.isEmpty())
            line.error = QStringLiteral("unknown option: ") + argument;
    }
    return line;
}

QString QuelboWidgetsCommandLine::helpText()
{
    // The sizes and the default are typed out here, so they have to be kept in step with sizeFor()
    // and the struct's initial values.
    return QStringLiteral(
        "Usage: quelbo-widgets [--small | --medium] [--normal]\n"
        "\n"
        "Shows Quelbo's two desktop widgets, each in a small window of its own:\n"
        "  Quelbo Quick Start  the project Quelbo opened last\n"
        "  Python Tip          a concise Python practice for the day\n"
        "Clicking a widget opens Quelbo. Drag a widget to move it. The widgets\n"
        "follow what Quelbo writes to\n"
        "  ~/.local/share/Quelbo/widget-state.json\n"
        "and show placeholders until Quelbo has opened a project.\n"
        "\n"
        "Options:\n"
        "  --small     the small size (170 x 170)\n"
        "  --medium    the medium size (364 x 170), the default\n"
        "  --normal    normal windows instead of windows kept below the others\n"
        "  -h, --help  this text\n"
        "\n"
        "To start it, run quelbo-widgets from a terminal or your desktop's run\n"
        "dialog; it keeps running until you end it (Ctrl+C, or log out).\n"
        "\n"
        "To start it with every login, add it to the desktop's autostart: save\n"
        "this as ~/.config/autostart/quelbo-widgets.desktop (with the full path\n"
        "of quelbo-widgets after Exec= if it is not on your PATH):\n"
        "\n"
        "  [Desktop Entry]\n"
        "  Type=Application\n"
        "  Name=Quelbo Widgets\n"
        "  Exec=quelbo-widgets\n"
        "  X-GNOME-Autostart-enabled=true\n"
        "\n"
        "Clicks reach Quelbo through its quelbo:// link handler, which Quelbo\n"
        "registers with the desktop when it starts.\n");
}
