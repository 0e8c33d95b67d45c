#include "apps/quelbo/helper_client/QuelboHelperEnvelope.h"

#include "apps/quelbo/helper_client/QuelboHelperJson.h"

std::expected<HelperErrorResponse, QString> HelperErrorResponse::fromJson(const QJsonObject &object)
{
    HelperErrorResponse response;
    return QuelboHelperJson::Reader(object)
        .required("ok", response.ok)
        .optional("stderr", response.stderrText)
        .result(response);
}

QJsonObject HelperErrorResponse::toJson() const
{
    return QuelboHelperJson::Writer().set("ok", ok).set("stderr", stderrText).object();
}

QuelboExternalHelperError quelboHelperCommandError(const QByteArray &body, const QuelboHelperFamilyTexts &texts)
{
    auto error = QuelboHelperJson::decode<HelperErrorResponse>(body);
    if (error && error->stderrText)
        return {texts.errorCase, *error->stderrText};
    return {texts.errorCase, texts.defaultText};
}

std::optional<QuelboExternalHelperError> quelboHelperStatusError(QuelboHelperReplyPolicy policy, qint64 status,
                                                                 const QByteArray &body,
                                                                 const QuelboHelperFamilyTexts &texts)
{
    using P = QuelboHelperReplyPolicy;
    switch (policy) {
    case P::probe:
    case P::strict:
        if (status == 200)
            return std::nullopt;
        if (status == 401 && policy == P::strict)
            return QuelboExternalHelperError::unauthorized();
        return QuelboExternalHelperError::invalidResponse();
    case P::versioned:
    case P::versionedWithUpdateText:
        if (status == 200)
            return std::nullopt;
        if (status == 401)
            return QuelboExternalHelperError::unauthorized();
        if (status == 404)
            return policy == P::versioned ? QuelboExternalHelperError::updateRequired()
                                          : QuelboExternalHelperError{texts.errorCase, texts.updateText};
        return QuelboExternalHelperError::invalidResponse();
    case P::diagnostic:
        if (status == 200)
            return std::nullopt;
        if (status == 404)
            return QuelboExternalHelperError::updateRequired();
        return QuelboExternalHelperError::unavailable();
    case P::command:
        if (status == texts.acceptedStatus)
            return std::nullopt;
        if (status == 401)
            return QuelboExternalHelperError::unauthorized();
        if (status == 404)
            return QuelboExternalHelperError{texts.errorCase, texts.updateText};
        return quelboHelperCommandError(body, texts);
    }
    return QuelboExternalHelperError::invalidResponse();
}

int quelboCompareNumericStrings(const QString &lhs, const QString &rhs)
{
    qsizetype i = 0;
    qsizetype j = 0;
    const qsizetype n = lhs.size();
    const qsizetype m = rhs.size();
    auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    while (i < n && j < m) {
        if (isDigit(lhs[i]) && isDigit(rhs[j])) {
            qsizetype a = i;
            qsizetype b = j;
            while (i < n && isDigit(lhs[i]))
                ++i;
            while (j < m && isDigit(rhs[j]))
                ++j;
            // Compare by value: skip leading zeros, then by length, then digit by digit.
            while (a < i - 1 && lhs[a] == QLatin1Char('0'))
                ++a;
            while (b < j - 1 && rhs[b] == QLatin1Char('0'))
                ++b;
            if (i - a != j - b)
                return i - a < j - b ? -1 : 1;
            for (; a < i; ++a, ++b) {
                if (lhs[a] != rhs[b])
                    return lhs[a] < rhs[b] ? -1 : 1;
            }
            continue;
        }
        if (lhs[i] != rhs[j])
            return lhs[i] < rhs[j] ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < n)
        return 1;
    if (j < m)
        return -1;
    return 0;
}
