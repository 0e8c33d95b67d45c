/*
 * Builds the waiting text from the time since the request began, measured on the monotonic clock,
 * and a fresh isAnalysing answer.
 */
#include "QuelboLanguageWaitingNote.h"

#include "apps/quelbo/foundation/QuelboCheckerStatusText.h"
#include "QuelboLanguageServerClient.h"

QString QuelboLanguageWaitingNote::text() const
{
    using namespace std::chrono;
    return QuelboCheckerStatusText::waiting(feature, duration_cast<milliseconds>(steady_clock::now() - since),
                                            QuelboLanguageServerClient::isAnalysing(projectPath));
}
