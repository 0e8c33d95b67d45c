/*
 * Keeps the fixed facts about each assistant service in one table and answers all lookups from it.
 * Going from an identifier to a fact always finds a row, while going from raw text to an
 * identifier can fail.
 */
#include "QuelboAssistantProviderID.h"

#include <array>

namespace {

struct Row {
    QuelboAssistantProviderID id;
    const char *raw;
    const char *displayName;
    const char *setupPage;
    bool apiKey;
};

// The row order is the order in which all cases are listed. A new identifier needs a row here and
// a larger array size; the texts are read as Latin-1.
constexpr std::array<Row, 4> rows{{
    {QuelboAssistantProviderID::ollama, "ollama", "Ollama", "https://ollama.com/download", false},
    {QuelboAssistantProviderID::appleIntelligence, "appleIntelligence", "On-device model",
     "https://support.apple.com/guide/mac-help/use-apple-intelligence-mchl46361784/mac", false},
    {QuelboAssistantProviderID::gemini, "gemini", "Gemini", "https://aistudio.google.com/app/apikey", true},
    {QuelboAssistantProviderID::anthropic, "anthropic", "Anthropic", "https://console.anthropic.com/settings/keys", true},
}};

// An identifier without a row gets the first one, so the returned reference is valid for any
// value.
const Row &row(QuelboAssistantProviderID id)
{
    for (const Row &r : rows)
        if (r.id == id)
            return r;
    return rows.front();
}

} // namespace

QString quelboAssistantProviderIDRaw(QuelboAssistantProviderID id)
{
    return QString::fromLatin1(row(id).raw);
}

std::optional<QuelboAssistantProviderID> quelboAssistantProviderIDFromRaw(const QString &raw)
{
    // No fallback here: "gemini" is found, but "Gemini" gives none.
    for (const Row &r : rows)
        if (raw == QLatin1String(r.raw))
            return r.id;
    return std::nullopt;
}

QList<QuelboAssistantProviderID> quelboAssistantProviderIDAllCases()
{
    QList<QuelboAssistantProviderID> all;
    for (const Row &r : rows)
        all.append(r.id);
    return all;
}

QString quelboAssistantProviderDisplayName(QuelboAssistantProviderID id)
{
    return QString::fromLatin1(row(id).displayName);
}

QUrl quelboAssistantProviderSetupURL(QuelboAssistantProviderID id)
{
    return QUrl(QString::fromLatin1(row(id).setupPage));
}

bool quelboAssistantProviderRequiresAPIKey(QuelboAssistantProviderID id)
{
    return row(id).apiKey;
}
