// Sets style sheets through several forms of call: on the panel itself, through a pointer, at the
// end of a chain and through a cast, with just the first text passing through
// QuelboStyle::sheet().
void Panel::build(QLabel *bubble, QPushButton *button, QList<QScrollArea *> areas)
{
    bubble->setStyleSheet(QuelboStyle::sheet(QStringLiteral("QLabel { border-radius: radius(popup); }")));
    setStyleSheet(QStringLiteral("QFrame { border: none; }"));
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; }"));
    areas.first()->verticalScrollBar()->setStyleSheet(QString());
    static_cast<QLabel *>(bubble->buddy())->setStyleSheet(QString());
    QWidget::setStyleSheet(QString());
    // A comment naming button->setStyleSheet(sheet) is no call,
    const QString text = QStringLiteral("nor is setStyleSheet(sheet) in a string");
}

class Styled : public QWidget {
    void setStyleSheet(const QString &sheet); // a declaration, no call
};
