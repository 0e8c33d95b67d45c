#pragma once

#include <QMap>
#include <QString>

#include <optional>
#include <variant>

// The state every container and cloud provider of a window keeps: the
// tool's last status record, the provider's resource lists, the error of a
// failed whole step, the errors of single lists keyed by a short name, and
// the busy flags that keep its operations from overlapping. `Lists` is the
// provider's own record of lists; `Extra` holds what only that provider has
// (Docker's status line and container action, the AWS profile choice).
template <class Status, class Lists, class Extra = std::monostate>
struct QuelboServiceProviderState {
    std::optional<Status> status;
    Lists lists;
    std::optional<QString> error;
    QMap<QString, QString> resourceErrors;
    bool refreshing = false;
    bool authInProgress = false;
    bool selectionInProgress = false;
    Extra extra;

    // A refresh refuses while anything of the provider is under way.
    bool busy() const { return refreshing || authInProgress || selectionInProgress; }
};

namespace QuelboServiceProviderRules {

// One list request's outcome: the list on success; on failure an empty
// list and the failure's description under the list's key.
template <class List, class Result, class Describe>
void takeList(List &list, const Result &result, const QString &key, QMap<QString, QString> &errors, Describe describe)
{
    if (result) {
        list = *result;
    } else {
        list = {};
        errors.insert(key, describe(result.error()));
    }
}

} // namespace QuelboServiceProviderRules
