#pragma once

#include "QuelboLearnContent.h"

#include <QString>
#include <QUrl>

#include <optional>

// One row of the Learn panel's list. Sections open and close; a guide is a
// card of several rows (its title, then when open its summary, steps and
// action), each row drawing its slice of the card.
struct QuelboLearnItem {
    enum class Kind {
        section,       // a section's header: chevron, symbol, title, count
        note,          // a line of help text
        lesson,        // a lesson of a course, with its progress
        example,       // an example script
        lessonActions, // "Continue" and "Mark complete" for the current lesson
        guide,         // a guide's title, the top of its card
        guideNote,     // the guide's summary, inside its card
        guideStep,     // a numbered step, inside its card
        guideAction,   // the button that takes the user where it happens
    };
    // Where a card row lies in its card.
    enum class CardEdge { none, top, middle, bottom, whole };

    Kind kind = Kind::note;
    // Unique in the list; a row keeps its key across updates.
    QString key;
    QString title;
    // A section's count ("1/6", "7 guides").
    QString trailing;
    QString symbolName;
    bool expanded = false;
    bool isCurrent = false;
    bool isComplete = false;
    // The lesson, example or current lesson a row opens.
    QUrl url;
    // The lesson a lesson-actions row's "Continue" opens.
    QUrl continueURL;
    QString fileName;
    // A step's number, from 1.
    int number = 0;
    std::optional<QuelboProductGuideAction> action;
    CardEdge cardEdge = CardEdge::none;

    // Rows a user can move to and act on; notes are read, not chosen.
    bool isActionable() const { return kind != Kind::note && kind != Kind::guideNote && kind != Kind::guideStep; }

    bool operator==(const QuelboLearnItem &) const = default;
};
