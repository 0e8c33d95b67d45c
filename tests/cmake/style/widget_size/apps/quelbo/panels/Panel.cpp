// Sizes widgets in three ways: by literal numbers, by named QuelboControlSize constants and by
// measuring text or rows.
void build(QWidget *header, QLabel *label, QToolButton *close, QListView *list)
{
    header->setFixedHeight(26);
    close->setFixedSize(18, 18);
    label->setMaximumWidth(300 - 24);
    list->setMinimumSize(QSize(320, 0));
    list->setMaximumHeight(480);
    label->setMinimumWidth(0);
    // QWIDGETSIZE_MAX is Qt's "no limit", so it lifts the 276 set above.
    label->setMaximumWidth(QWIDGETSIZE_MAX);
    header->setFixedHeight(QuelboControlSize::header);
    close->setFixedSize(QuelboControlSize::smallButton, QuelboControlSize::smallButton);
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(label->text()));
    list->setMinimumHeight(2 * list->sizeHintForRow(0));
}
