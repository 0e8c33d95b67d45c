/*
 * Drives one network reply from Qt signals to a single final report. In line mode the head decides
 * the path: an accepted body goes through the line reader to onLine, a refused one is gathered up
 * to a limit as an error body. Whole mode waits for the finished signal and reads everything then.
 * Two timers run beside the reply, and whichever event comes first calls end(), which sets done_
 * so that later events are ignored.
 */
#include "QuelboAssistantTransfer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace {

// Failures of the network itself, as opposed to the errors Qt derives from an
// HTTP status (content 201-299, server 401-499), which the status mapping
// handles.
bool isNetworkLayerError(QNetworkReply::NetworkError error)
{
    const int code = static_cast<int>(error);
    // A 404 arrives as error 203 and gives false, while a refused connection, error 1, gives true.
    return error != QNetworkReply::NoError && !(code >= 201 && code <= 299) && !(code >= 401 && code <= 499);
}

} // namespace

QuelboAssistantTransfer::QuelboAssistantTransfer(QuelboAssistantSessionPtr session, Mode mode, qsizetype errorBodyLimit,
                                                 Handlers handlers)
    : session_(std::move(session)), mode_(mode), errorBodyLimit_(errorBodyLimit), handlers_(std::move(handlers))
{
}

QuelboAssistantTransfer *QuelboAssistantTransfer::start(const QuelboAssistantSessionPtr &session,
                                                        const QNetworkRequest &request, const QByteArray &verb,
                                                        const QByteArray &body, Mode mode, qsizetype errorBodyLimit,
                                                        Handlers handlers)
{
    auto *transfer = new QuelboAssistantTransfer(session, mode, errorBodyLimit, std::move(handlers));
    QNetworkReply *reply = verb == "GET" ? session->manager()->get(request)
                                         : session->manager()->sendCustomRequest(request, verb, body);
    // Makes the reply a child of the transfer, so it can't outlive it.
    reply->setParent(transfer);
    transfer->reply_ = reply;

    const auto &configuration = session->configuration();
    transfer->idleTimer_ = new QTimer(transfer);
    transfer->idleTimer_->setSingleShot(true);
    transfer->idleTimer_->setInterval(configuration.requestTimeout);
    transfer->totalTimer_ = new QTimer(transfer);
    transfer->totalTimer_->setSingleShot(true);
    transfer->totalTimer_->setInterval(configuration.resourceTimeout);
    connect(transfer->idleTimer_, &QTimer::timeout, transfer, &QuelboAssistantTransfer::timedOut);
    connect(transfer->totalTimer_, &QTimer::timeout, transfer, &QuelboAssistantTransfer::timedOut);
    // Any sign of life from the server restarts the wait for the next data.
    connect(reply, &QNetworkReply::metaDataChanged, transfer, [transfer] { transfer->idleTimer_->start(); });
    connect(reply, &QNetworkReply::uploadProgress, transfer, [transfer] { transfer->idleTimer_->start(); });
    connect(reply, &QNetworkReply::readyRead, transfer, &QuelboAssistantTransfer::readyRead);
    connect(reply, &QNetworkReply::finished, transfer, &QuelboAssistantTransfer::finished);
    transfer->idleTimer_->start();
    // Unlike the idle timer, this one is not restarted by traffic, so a body that keeps trickling
    // in still ends.
    transfer->totalTimer_->start();
    return transfer;
}

std::optional<int> QuelboAssistantTransfer::status() const
{
    // The attribute is missing until a response head has arrived, and stays missing if none does.
    const QVariant value = reply_ ? reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute) : QVariant();
    if (!value.isValid())
        return std::nullopt;
    return value.toInt();
}

void QuelboAssistantTransfer::readyRead()
{
    if (done_ || !reply_)
        return;
    idleTimer_->start();
    if (mode_ == Mode::whole)
        return; // read whole when finished
    if (!headHandled_) {
        handleHead(status());
        // handleHead may have ended the transfer, either by itself or because onHead called
        // cancel(), so the bytes must not be touched.
        if (done_)
            return;
    }
    if (streaming_)
        feed(reply_->readAll());
    else
        collectErrorBody(reply_->readAll());
}

void QuelboAssistantTransfer::handleHead(std::optional<int> status)
{
    headHandled_ = true;
    streaming_ = handlers_.onHead(status);
    // With no room for an error body there is nothing to wait for, so the refusal is reported at
    // once with an empty body.
    if (!streaming_ && errorBodyLimit_ <= 0) {
        const Response response{status, {}};
        end([this, response] { handlers_.onResponse(response); });
    }
}

void QuelboAssistantTransfer::feed(const QByteArray &bytes)
{
    // One chunk may hold several lines. A handler may cancel the transfer while they are
    // delivered, so done_ is tested before each one.
    for (const QByteArray &line : reader_.push(bytes)) {
        if (done_)
            return;
        if (!handlers_.onLine(line)) {
            end({});
            return;
        }
    }
}

void QuelboAssistantTransfer::collectErrorBody(const QByteArray &bytes)
{
    // Takes only what still fits: with a limit of 100 and 90 bytes held, a chunk of 50 adds 10 and
    // the transfer ends.
    errorBody_ += bytes.left(errorBodyLimit_ - errorBody_.size());
    // Only the first part of an error body is read; the rest is abandoned.
    if (errorBody_.size() >= errorBodyLimit_) {
        const Response response{status(), errorBody_};
        end([this, response] { handlers_.onResponse(response); });
    }
}

void QuelboAssistantTransfer::finished()
{
    if (done_ || !reply_)
        return;
    const QNetworkReply::NetworkError error = reply_->error();
    const bool networkFailure = isNetworkLayerError(error);
    const QuelboAssistantTransportError transportError{static_cast<int>(error), reply_->errorString()};
    const auto failTransport = [this, transportError] {
        end([this, transportError] { handlers_.onTransportError(transportError); });
    };

    if (mode_ == Mode::whole) {
        const std::optional<int> code = status();
        if (networkFailure) {
            failTransport();
            return;
        }
        // An HTTP error status is a response here, body included. Only failures below HTTP go to
        // onTransportError.
        const Response response{code, reply_->readAll()};
        end([this, response] { handlers_.onResponse(response); });
        return;
    }

    // A response without a body never raises readyRead, so its head is handled here. A failure
    // that came after a status still goes through onHead.
    if (!headHandled_) {
        if (networkFailure && !status()) {
            failTransport();
            return;
        }
        handleHead(status());
        if (done_)
            return;
    }
    const QByteArray rest = reply_->readAll();
    if (!streaming_) {
        // Once some of the error body has arrived, it tells more than the broken connection does,
        // so it is reported with its status instead.
        if (networkFailure && errorBody_.isEmpty() && rest.isEmpty()) {
            failTransport();
            return;
        }
        collectErrorBody(rest);
        // collectErrorBody has already reported if the limit was reached; a second report would
        // break the rule of one ending.
        if (!done_) {
            const Response response{status(), errorBody_};
            end([this, response] { handlers_.onResponse(response); });
        }
        return;
    }
    // Lines that arrived before a failure are delivered first, and only then is the failure
    // reported.
    feed(rest);
    if (done_)
        return;
    if (networkFailure) {
        // The connection broke before the body was complete.
        failTransport();
        return;
    }
    // The last line may lack a line break, so the reader is asked for what it still holds.
    if (const auto last = reader_.finish()) {
        if (!handlers_.onLine(*last)) {
            end({});
            return;
        }
        if (done_)
            return;
    }
    end([this] { handlers_.onEnd(); });
}

void QuelboAssistantTransfer::timedOut()
{
    if (done_)
        return;
    const QuelboAssistantTransportError timeout{static_cast<int>(QNetworkReply::TimeoutError),
                                                QStringLiteral("The request timed out.")};
    end([this, timeout] { handlers_.onTransportError(timeout); });
}

void QuelboAssistantTransfer::cancel()
{
    if (!done_)
        end({});
}

// The order matters. done_ is set first so that re-entrant calls return early, and the reply is
// disconnected before abort(), which would otherwise emit finished into this object. deleteLater()
// keeps the object and handlers_ alive while the report runs, and the report comes last because it
// may call back into the transfer.
void QuelboAssistantTransfer::end(const std::function<void()> &report)
{
    done_ = true;
    idleTimer_->stop();
    totalTimer_->stop();
    if (reply_) {
        QNetworkReply *reply = reply_;
        disconnect(reply, nullptr, this, nullptr);
        if (reply->isRunning())
            reply->abort();
        reply->deleteLater();
    }
    deleteLater();
    if (report)
        report();
}
