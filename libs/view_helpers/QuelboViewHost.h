#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <optional>

class QuelboProjectStore;

// The older window layer's manager; nothing implements it today, but the
// reference is still handed down from controller to child. The stand-alone
// editor host asks it for the operations below; each does nothing unless a
// manager gives it a meaning.
class QuelboEditorHost : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The window's project store; none: the process-wide one.
    virtual QuelboProjectStore *projectStore() const { return nullptr; }
    // The file the editor shows; none: nothing is loaded.
    virtual std::optional<QUrl> fileURLToShow() const { return std::nullopt; }
    virtual void sendContentToPreview() {}
    virtual void contentDidChange() {}
    virtual void projectLanguageRequest(const QString &feature, const QString &filePath, qint64 line, qint64 column,
                                        const std::optional<QString> &content, const std::optional<QString> &newName,
                                        const std::optional<QString> &requestID)
    {
        Q_UNUSED(feature) Q_UNUSED(filePath) Q_UNUSED(line) Q_UNUSED(column) Q_UNUSED(content) Q_UNUSED(newName)
        Q_UNUSED(requestID)
    }
    virtual void fileLoadingDidEnd() {}
};

class QuelboHostedEditor {
public:
    virtual ~QuelboHostedEditor() = default;
    virtual QuelboEditorHost *editorHost() const = 0;
    virtual void setEditorHost(QuelboEditorHost *delegate) = 0;
};

// A view whose origin is at the top left (every Qt widget already is).
class QuelboViewHostWidget : public QWidget {
    Q_OBJECT
public:
    explicit QuelboViewHostWidget(QWidget *parent = nullptr);
    bool isFlipped() const { return true; }
};

// The base controller of the hosted panels: its root view is a QuelboViewHostWidget made
// on first use, and children inherit its manager reference.
class QuelboViewHost : public QObject, public QuelboHostedEditor {
    Q_OBJECT
public:
    explicit QuelboViewHost(QObject *parent = nullptr);
    ~QuelboViewHost() override;

    QuelboViewHostWidget *view();
    bool isViewLoaded() const { return view_ != nullptr; }
    // Hands the child this controller's manager reference, then adopts it.
    void addChildView(QObject *child);
    QList<QObject *> childViews() const { return children_; }
    // True when the root view is drawn in a dark appearance.
    bool isDarkAppearance();

    QuelboEditorHost *editorHost() const override { return guiDelegate_; }
    void setEditorHost(QuelboEditorHost *delegate) override { guiDelegate_ = delegate; }

protected:
    virtual void loadView();
    virtual void viewDidLoad() {}
    void setView(QuelboViewHostWidget *view);

private:
    QPointer<QuelboEditorHost> guiDelegate_;
    QPointer<QuelboViewHostWidget> view_;
    QList<QObject *> children_;
};
