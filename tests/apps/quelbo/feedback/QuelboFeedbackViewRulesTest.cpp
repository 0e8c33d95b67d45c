/*
 * Checks the feedback screen's display rules as plain functions, without a widget: inputs go in,
 * and the symbol, text or flag the screen would show comes out, mostly at the edges where a rule
 * changes.
 */
#include "apps/quelbo/feedback/QuelboFeedbackViewRules.h"

#include <gtest/gtest.h>

namespace Rules = QuelboFeedbackViewRules;
using State = QuelboFeedbackComposerState;

TEST(QuelboFeedbackViewRulesTest, SymbolsAndSizes)
{
    // Two image types share one symbol, and an unknown type falls back to the plain text one.
    const QList<QPair<QString, QString>> symbols{
        {"image/png", "photo"}, {"image/heic", "photo"}, {"application/pdf", "doc.richtext"},
        {"text/html", "doc.text.magnifyingglass"}, {"text/plain", "doc.plaintext"}, {"application/x-other", "doc.plaintext"}};
    for (const auto &[type, symbol] : symbols)
        EXPECT_EQ(Rules::symbolForMIMEType(type), symbol) << type.toStdString();
    // Units step by 1000, not 1024: 18432 bytes are 18.432 KB, shown as 18 KB. KB has no decimals,
    // MB one and GB two, so 6291456 reads 6.3 MB.
    const QList<QPair<qint64, QString>> sizes{{0, "Zero KB"},         {1, "1 byte"},          {999, "999 bytes"},
                                              {1000, "1 KB"},         {18432, "18 KB"},       {999499, "999 KB"},
                                              {6291456, "6.3 MB"},    {15728640, "15.7 MB"},  {2500000000, "2.50 GB"}};
    for (const auto &[bytes, text] : sizes)
        EXPECT_EQ(Rules::byteCountText(bytes), text) << bytes;
    EXPECT_EQ(Rules::chipDetail("image/png", 18432), QStringLiteral("image/png \u00B7 18 KB"));
}

TEST(QuelboFeedbackViewRulesTest, TextsOfTheScreen)
{
    EXPECT_EQ(Rules::trimmedAccountName(std::nullopt), std::nullopt);
    EXPECT_EQ(Rules::trimmedAccountName(QStringLiteral(" \n ")), std::nullopt);
    EXPECT_EQ(Rules::trimmedAccountName(QStringLiteral("  Ada Lovelace \n")), QStringLiteral("Ada Lovelace"));

    // The counter appears above 7000 characters, while 8000 itself is still within the limit.
    EXPECT_EQ(Rules::lengthCounterText(QString(7000, 'x')), std::nullopt);
    EXPECT_EQ(Rules::lengthCounterText(QString(7001, 'x')), QStringLiteral("7001 / 8000"));
    EXPECT_FALSE(Rules::lengthCounterIsOverLimit(QString(8000, 'x')));
    EXPECT_TRUE(Rules::lengthCounterIsOverLimit(QString(8001, 'x')));

    // Retry needs both a failed state and held; a failure without it reads Send again. A sent
    // message has no title at all.
    struct Case { State state; bool held; std::optional<QString> title; };
    const QList<Case> titles{{State::editing(), false, QStringLiteral("Send")},
                             {State::sending(), true, QStringLiteral("Send")},
                             {State::failed("x"), true, QStringLiteral("Retry")},
                             {State::failed("x"), false, QStringLiteral("Send")},
                             {State::sent(), true, std::nullopt}};
    for (const auto &c : titles)
        EXPECT_EQ(Rules::sendTitle(c.state, c.held), c.title);

    EXPECT_TRUE(Rules::placeholderVisible({}, false));
    EXPECT_FALSE(Rules::placeholderVisible({}, true));
    EXPECT_FALSE(Rules::placeholderVisible(QStringLiteral("a"), false));
    // The logs take one of three places, so with three attachments they can't be switched on.
    EXPECT_TRUE(Rules::logsToggleEnabled(false, 2));
    EXPECT_FALSE(Rules::logsToggleEnabled(false, 3));
    EXPECT_TRUE(Rules::logsToggleEnabled(true, 3)); // can still be turned off
}
