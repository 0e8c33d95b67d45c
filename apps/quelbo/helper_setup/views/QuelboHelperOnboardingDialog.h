#pragma once

#include <QDialog>

#include <memory>

class QLabel;
class QuelboSpinner;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QuelboHelperOnboardingModel;

// The Helper set-up dialog: says that Quelbo works without the Helper,
// lists what it adds, and walks through three steps (a compatible Helper
// running, the project's .venv, the declared dependencies), with the
// install, prepare and uninstall actions of its model.
class QuelboHelperOnboardingDialog final : public QDialog {
    Q_OBJECT

public:
    // The dialog owns the model.
    explicit QuelboHelperOnboardingDialog(QuelboHelperOnboardingModel *model, QWidget *parent = nullptr);
    ~QuelboHelperOnboardingDialog() override;

    QuelboHelperOnboardingModel &model() const { return *model_; }
    QPushButton *primaryButton() const { return primary_; }
    QPushButton *checkAgainButton() const { return checkAgain_; }
    QPushButton *uninstallButton() const { return uninstall_; }
    QLabel *titleLabel() const { return title_; }
    QLabel *subtitleLabel() const { return subtitle_; }
    // The header's progress indicator, shown while the dialog is busy.
    QuelboSpinner *busyIndicator() const { return busy_; }
    // The texts of the steps and banners shown now, for tests.
    QStringList shownTexts() const;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void askToUninstall();
    QWidget *makeStaticSections(QWidget *parent);
    struct Row;
    QWidget *makeRow(const Row &row);

    QuelboHelperOnboardingModel *model_;
    bool refreshedOnShow_ = false;
    QLabel *symbol_;
    QLabel *title_;
    QLabel *subtitle_;
    QuelboSpinner *busy_;
    QWidget *dynamic_ = nullptr;
    QVBoxLayout *dynamicLayout_;
    // The steps, banners and ready row, each kept while it shows the same.
    struct Rows;
    std::unique_ptr<Rows> rows_;
    QPushButton *checkAgain_;
    QPushButton *uninstall_;
    QPushButton *close_;
    QPushButton *primary_;
    QLabel *pending_;
};
