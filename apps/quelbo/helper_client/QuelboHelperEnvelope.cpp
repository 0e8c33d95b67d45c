/*
 * Maps the Helper's HTTP replies to the client's errors. The policy chosen by the caller decides
 * what a status means, and the texts supply the error case and wording where the policy calls for
 * them. Only the command policy looks into the body, to find the message the Helper sent.
 */
#include "apps/quelbo/helper_client/QuelboHelperEnvelope.h"

#include "libs/utilities/QuelboJson.h"
#include "libs/helper_protocol/QuelboHelperTextRules.h"

// One field list serves both reading and writing, so the two directions cannot drift apart. ok
// must be present; stderr may be missing.
const auto helperErrorResponseFields = [](auto &m, auto &v) {
    m.required("ok", v.ok);
    m.optional("stderr", v.stderrText);
};

std::expected<HelperErrorResponse, QString> HelperErrorResponse::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<HelperErrorResponse>(object, helperErrorResponseFields);
}

QJsonObject HelperErrorResponse::toJson() const
{
    return QuelboJson::write(*this, helperErrorResponseFields);
}

QuelboExternalHelperError quelboHelperCommandError(const QByteArray &body, const QuelboHelperFamilyTexts &texts)
{
    // The default text covers both a body that does not decode and one without stderr.
    auto error = QuelboJson::decode<HelperErrorResponse>(body);
    if (error && error->stderrText)
        return {texts.errorCase, *error->stderrText};
    return {texts.errorCase, texts.defaultText};
}

// An empty result means the status is accepted. The same 404 becomes invalidResponse under strict,
// updateRequired under versioned, and the caller's update text under command.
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
        // A probe gets no separate unauthorized error: its 401 falls through to invalidResponse.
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
        // Here the caller sets the success status. With acceptedStatus 202, a plain 200 is handled
        // as a failed command.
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

