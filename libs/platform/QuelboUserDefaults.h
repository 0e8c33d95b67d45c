#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QMutex>
#include <QString>

// The user defaults: one JSON file in the XDG config folder
// ($XDG_CONFIG_HOME/Quelbo/defaults.json), keys kept verbatim (they contain
// dots and, for some, Base64 with "/"), every change written atomically.
// Nothing else reads or writes that file. Safe to call from any thread.
class QuelboUserDefaults {
public:
    // The process-wide instance. Its file is located when first used, so tests
    // that move XDG_CONFIG_HOME call reload() afterwards.
    static QuelboUserDefaults &standard();

    explicit QuelboUserDefaults(QString filePath);

    QString filePath() const;
    QJsonValue value(const QString &key) const; // Undefined when absent
    bool contains(const QString &key) const;
    QString string(const QString &key, const QString &fallback = {}) const;
    bool boolean(const QString &key, bool fallback = false) const;
    double number(const QString &key, double fallback = 0) const;
    void setValue(const QString &key, const QJsonValue &value); // Undefined/Null removes
    void remove(const QString &key);
    QJsonObject all() const;

    // Re-reads the file from the current XDG config folder (tests move it).
    void reload();

private:
    void load();
    bool save() const;

    mutable QMutex lock_;
    QString filePath_;
    bool followsEnvironment_ = false;
    QJsonObject values_;
};
