#pragma once

#include <QWizardPage>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QRadioButton;
class QToolButton;

namespace Gix {

class StartupWizard;

// Chooses between a new session, a session file and a recent session.
class StartupWizardFirstPage : public QWizardPage {
    Q_OBJECT
public:
    // The suffix session files carry, without its dot.
    static constexpr const char* kSessionExtension = "morvs";

    explicit StartupWizardFirstPage(StartupWizard* wizard);

    void initializePage() override;
    // Incomplete while the chosen way lacks its file: no recent session
    // selected, or an empty file edit.
    bool isComplete() const override;
    // The new-session page for a new session, else none: Finish loads.
    int nextId() const override;

    // The file dialog filter that offers session files first, then all files.
    static QString sessionFileFilter();

    // Takes a path the open dialog returned.
    void setChosenSessionFile(const QString& path);

private Q_SLOTS:
    void updateComponents();
    void sl_sessionFileButtonClicked();
    void sl_sessionFileTextChanged();
    void sl_sessionFileCursorChanged();
    void sl_prevItemsSelectionChanged();
    void sl_recentItemDoubleClicked(QListWidgetItem* item);

private:
    void checkSessionFileButton();

    StartupWizard* startupWizard;
    QRadioButton* newSessionRB;
    QRadioButton* sessionFileRB;
    QLineEdit* sessionFileEdit;
    QToolButton* sessionFileButton;
    QRadioButton* prevSessionRB;
    QListWidget* prevSessionList;
};

} // namespace Gix
