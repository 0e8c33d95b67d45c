#pragma once

#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

// The four states a comparison pane of the editor area goes through: its
// content being prepared for a file, ready, failed with a message, or no
// pane at all (where every window starts). `Loaded` is the pane's own content.
template <class Self, class Loaded>
struct QuelboPaneState {
    struct Loading {
        QUrl fileURL;
        QString path;
        bool operator==(const Loading &) const = default;
    };
    struct Failed {
        QUrl fileURL;
        QString path;
        QString message;
        bool operator==(const Failed &) const = default;
    };
    struct Hidden {
        bool operator==(const Hidden &) const = default;
    };

    std::variant<Hidden, Loading, Loaded, Failed> value;

    static Self loading(const QUrl &fileURL, const QString &path) { return make(Loading{fileURL, path}); }
    static Self loaded(Loaded loaded) { return make(std::move(loaded)); }
    static Self failed(const QUrl &fileURL, const QString &path, const QString &message)
    {
        return make(Failed{fileURL, path, message});
    }
    static Self hidden() { return Self{}; }

    template <class Case>
    const Case *as() const { return std::get_if<Case>(&value); }
    bool isHidden() const { return std::holds_alternative<Hidden>(value); }

    // The file of every case but `hidden`.
    std::optional<QUrl> fileURL() const
    {
        return std::visit(
            [](const auto &state) -> std::optional<QUrl> {
                if constexpr (requires { state.fileURL; })
                    return state.fileURL;
                else
                    return std::nullopt;
            },
            value);
    }

    bool operator==(const QuelboPaneState &) const = default;

private:
    template <class Case>
    static Self make(Case state)
    {
        Self self;
        self.value = std::move(state);
        return self;
    }
};
