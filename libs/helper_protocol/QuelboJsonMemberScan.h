#pragma once

#include <QByteArrayView>
#include <QList>
#include <QtGlobal>

#include <optional>

// Looks at one top-level string member of a JSON object's text in place,
// without parsing the object, so a request many megabytes long can be judged
// by one of its members before anything is copied.
namespace QuelboJsonMemberScan {

// Where a member's text lies in the object's text, between its quotes,
// escapes still in it.
struct Span {
    qsizetype begin = 0;
    qsizetype end = 0;
};

// The top-level member named key, found by a scan of the object's structure
// (a member of that name inside another value is not it). Absent when the
// text is not an object the scan understands, the member is missing,
// repeated or not a string: the caller then parses the text whole.
std::optional<Span> stringMember(QByteArrayView text, QByteArrayView key);
// The same for several keys in one pass, one answer per key, in order.
QList<std::optional<Span>> stringMembers(QByteArrayView text, const QList<QByteArrayView> &keys);

// The number of UTF-8 bytes a string's text between its quotes stands for
// once its escapes are read (a \u escape of a surrogate pair counts 4 for the
// pair); absent for a malformed escape.
std::optional<qint64> utf8SizeOf(QByteArrayView escaped);

} // namespace QuelboJsonMemberScan
