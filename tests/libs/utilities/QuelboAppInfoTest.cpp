/*
 * Checks how a map of bundle values becomes the app's details and then the link to a feedback
 * form. QuelboAppDetails answers with placeholder texts for what is missing, while QuelboAppInfo
 * returns empty optionals, which the link turns into empty places. The form and the product name
 * path are set through static functions and outlast a single test, so the link tests share a
 * fixture that sets the form and puts both back.
 */
#include "libs/utilities/QuelboAppInfo.h"
#include "libs/utilities/QuelboFeedbackFormLink.h"
#include "libs/utilities/QuelboAppDetails.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

TEST(QuelboAppDetails, ReadsTextValuesAndFallsBackForMissingOrOtherKinds)
{
    const QuelboAppDetails full(QVariantMap{
        {"CFBundleDisplayName", "Quelbo Display"},
        {"CFBundleName", "Quelbo"},
        {"CFBundleShortVersionString", "2.1"},
        {"CFBundleVersion", "57"},
        {"MinimumOSVersion", "13.0"},
        {"NSHumanReadableCopyright", "(c) Maker"},
        {"CFBundleIdentifier", "com.quelbo.macOS"},
    });
    // Both names are in the map, and the display name wins over the bundle name.
    EXPECT_EQ(full.appName(), "Quelbo Display");
    EXPECT_EQ(full.version(), "2.1");
    EXPECT_EQ(full.build(), "57");
    EXPECT_EQ(full.minimumOSVersion(), "13.0");
    EXPECT_EQ(full.copyrightNotice(), "(c) Maker");
    EXPECT_EQ(full.bundleIdentifier(), "com.quelbo.macOS");
    EXPECT_EQ(full.developer(), "Developer Name");
    EXPECT_TRUE(full.osVersion().startsWith("OS: "));

    // Only the bundle name, and a build that is a number rather than text.
    const QuelboAppDetails sparse(QVariantMap{{"CFBundleName", "Quelbo"}, {"CFBundleVersion", 57}, {"Developer", "Someone"}});
    EXPECT_EQ(sparse.appName(), "Quelbo");
    // The number 57 is not converted to text; a value of another kind counts as missing.
    EXPECT_EQ(sparse.build(), "(unknown build number)");
    // The map's own Developer entry is ignored.
    EXPECT_EQ(sparse.developer(), "Developer Name");

    // No map at all gives the same kind of placeholders as a map without the keys.
    const QuelboAppDetails none(std::nullopt);
    EXPECT_EQ(none.appName(), "(unknown app name)");
    EXPECT_EQ(none.version(), "(unknown app version)");
    EXPECT_EQ(none.minimumOSVersion(), "(unknown minimum OSVersion)");
    EXPECT_EQ(none.copyrightNotice(), "(unknown copyright notice)");
    EXPECT_EQ(none.bundleIdentifier(), "(unknown bundle identifier)");
}

TEST(QuelboAppInfo, VersionsAreTextOnlyAndAppNameIsAlwaysTheMainBundles)
{
    const QuelboAppInfo other(QVariantMap{{"CFBundleName", "Other"}, {"CFBundleVersion", 57}, {"CFBundleShortVersionString", "3.0"}});
    EXPECT_FALSE(other.buildVersionNumber().has_value());
    EXPECT_EQ(other.releaseVersionNumber(), "3.0");
    // The name Other in the map is passed over; only the version and the build come from the
    // instance's own values.
    EXPECT_EQ(other.appName(), QuelboAppInfo::main().appName());
    EXPECT_EQ(QuelboAppInfo::main().appName(), "Quelbo"); // the test program's application name
}

class QuelboFeedbackFormLinkTest : public ::testing::Test {
protected:
    void SetUp() override { QuelboFeedbackFormLink::setForm("form.example.test", "123456789012345"); }
    // Runs after a failed assertion too, so a test may change the form or the path without
    // restoring them.
    void TearDown() override
    {
        QuelboFeedbackFormLink::setForm(QString(), QString());
        QuelboFeedbackFormLink::setProductNamePath("/sys/class/dmi/id/product_name");
    }
};

TEST_F(QuelboFeedbackFormLinkTest, FeedbackLinkCarriesOneEncodedAppNameValue)
{
    struct Case {
        QVariantMap info;
        std::optional<QString> model;
        QString value;
        QString encoded;
    };
    // The value is built as name - V:version (B:build) - model. With an empty map and no model,
    // the name still comes from the main bundle and the rest stays blank, giving "Quelbo - V: (B:)
    // - ". In the last case &, = and # must be escaped, or the value would break into further
    // query items or a fragment.
    const Case cases[] = {
        {{{"CFBundleName", "Quelbo"}, {"CFBundleShortVersionString", "2.1"}, {"CFBundleVersion", "57"}},
         QString("MacBookPro99,1"),
         "Quelbo - V:2.1 (B:57) - MacBookPro99,1",
         "appName=Quelbo%20-%20V:2.1%20(B:57)%20-%20MacBookPro99,1"},
        {{}, std::nullopt, "Quelbo - V: (B:) - ", "appName=Quelbo%20-%20V:%20(B:)%20-%20"},
        {{{"CFBundleShortVersionString", "1.0 & more"}}, QString("a=b#c"), "Quelbo - V:1.0 & more (B:) - a=b#c", {}},
    };
    for (const Case &c : cases) {
        const std::optional<QUrl> url = QuelboFeedbackFormLink::feedbackUrl(QuelboAppInfo(c.info), c.model);
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(url->scheme(), "https");
        EXPECT_EQ(url->host(), "form.example.test");
        EXPECT_EQ(url->path(), "/123456789012345");
        const QUrlQuery query(*url);
        ASSERT_EQ(query.queryItems().size(), 1) << url->toString().toStdString();
        EXPECT_EQ(query.queryItemValue("appName", QUrl::FullyDecoded), c.value);
        // A case without an encoded text is checked only by its decoded value.
        if (!c.encoded.isEmpty()) {
            EXPECT_EQ(url->query(QUrl::FullyEncoded), c.encoded);
        }
    }
}

TEST_F(QuelboFeedbackFormLinkTest, NoLinkWithoutAConfiguredForm)
{
    // A host alone is not enough; the form's identifier is needed as well.
    QuelboFeedbackFormLink::setForm("form.example.test", QString());
    EXPECT_FALSE(QuelboFeedbackFormLink::feedbackUrl().has_value());
}

TEST_F(QuelboFeedbackFormLinkTest, ModelIsTheProductNameElseTheMachine)
{
    QuelboFeedbackFormLink::setProductNamePath(QStringLiteral(QUELBO_TEST_DATA_DIR "/product_name"));
    EXPECT_EQ(QuelboFeedbackFormLink::getMacModel(), "ThinkPad X1 Carbon Gen 11");
    const std::optional<QUrl> url = QuelboFeedbackFormLink::feedbackUrl();
    ASSERT_TRUE(url.has_value());
    // Called without arguments, feedbackUrl() takes the model from the product name file. The
    // closing parenthesis ends the build part, so the model must follow it directly and be last.
    EXPECT_TRUE(QUrlQuery(*url).queryItemValue("appName").endsWith(") - ThinkPad X1 Carbon Gen 11"));

    // With no file to read, the model falls back to the value getiOSDeviceModel() gives. That
    // value depends on the machine running the test, so it is only required to be non-empty and
    // equal.
    QuelboFeedbackFormLink::setProductNamePath(QStringLiteral(QUELBO_TEST_DATA_DIR "/no_such_file"));
    EXPECT_FALSE(QuelboFeedbackFormLink::getiOSDeviceModel().isEmpty());
    EXPECT_EQ(QuelboFeedbackFormLink::getMacModel(), QuelboFeedbackFormLink::getiOSDeviceModel());
}

} // namespace
