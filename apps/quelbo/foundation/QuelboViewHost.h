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
class KelFSGuiManagerProtocol : public QObject {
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

class KelFSGuiManagerViewControllerProtocol {
public:
    virtual ~KelFSGuiManagerViewControllerProtocol() = default;
    virtual KelFSGuiManagerProtocol *gui_delegatex() const = 0;
    virtual void set_gui_delegatex(KelFSGuiManagerProtocol *delegate) = 0;
};

// A view whose origin is at the top left (every Qt widget already is).
class DOVView : public QWidget {
    Q_OBJECT
public:
    explicit DOVView(QWidget *parent = nullptr);
    bool isFlipped() const { return true; }
};

// The base controller of the hosted panels: its root view is a DOVView made
// on first use, and children inherit its manager reference.
class KelNSViewController : public QObject, public KelFSGuiManagerViewControllerProtocol {
    Q_OBJECT
public:
    explicit KelNSViewController(QObject *parent = nullptr);
    ~KelNSViewController() override;

    DOVView *view();
    bool isViewLoaded() const { return view_ != nullptr; }
    // Hands the child this controller's manager reference, then adopts it.
    void addChildViewController(QObject *child);
    QList<QObject *> childViewControllers() const { return children_; }
    // True when the root view is drawn in a dark appearance.
    bool isDarkAppearance();

    KelFSGuiManagerProtocol *gui_delegatex() const override { return guiDelegate_; }
    void set_gui_delegatex(KelFSGuiManagerProtocol *delegate) override { guiDelegate_ = delegate; }

protected:
    virtual void loadView();
    virtual void viewDidLoad() {}
    void setView(DOVView *view);

private:
    QPointer<KelFSGuiManagerProtocol> guiDelegate_;
    QPointer<DOVView> view_;
    QList<QObject *> children_;
};
