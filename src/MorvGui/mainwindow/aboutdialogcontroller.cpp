/*
 * Builds a dialog whose centre is one block of selectable text, with a line and two buttons below
 * it. The constructor takes the text from aboutText(), which gathers the version strings and falls
 * back to a phrase when homePage() is empty. Both functions are static, so a caller can ask for
 * the home page before any dialog exists, for instance to decide whether its action is enabled.
 * That decision has to come first, because the constructor reads the action's state once.
 */
#include "MorvGui/mainwindow/aboutdialogcontroller.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "GixCore/globals/version.h"
#include "dbi_sqlite/sqliteutils.h"

namespace Gix {

namespace {

constexpr int kDialogWidth = 271;
constexpr int kDialogHeight = 376;
constexpr int kLayoutMargin = 9;
constexpr int kSpacerWidth = 40;
constexpr int kSpacerHeight = 20;
constexpr int kTextMargin = 12;

} // namespace

AboutDialogController::AboutDialogController(QAction* webPageAction, QWidget* parent)
    : QDialog(parent, Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("AboutDialog"));
    setWindowTitle(tr("About Morv"));
    resize(kDialogWidth, kDialogHeight);
    setModal(true);
    // Overrides the modality set by the call before; exec() makes the dialog modal for as long as
    // it runs.
    setWindowModality(Qt::NonModal);
    setSizeGripEnabled(false);
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kLayoutMargin, kLayoutMargin, kLayoutMargin, kLayoutMargin);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    // This stretch and the one after the label share the spare height equally and so centre the
    // text vertically.
    frameLayout->addStretch();
    auto* text = new QLabel(aboutText(), frame);
    text->setObjectName(QStringLiteral("about_text"));
    // Without this the label would guess the format, and text that looks like markup would be
    // rendered instead of shown.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setContentsMargins(kTextMargin, kTextMargin, kTextMargin, kTextMargin);
    frameLayout->addWidget(text);
    frameLayout->addStretch();
    layout->addWidget(frame);

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    auto* buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    auto* webPageButton = new QPushButton(tr("Web Page"), this);
    webPageButton->setObjectName(QStringLiteral("web_page_button"));
    buttons->addWidget(webPageButton);
    buttons->addItem(new QSpacerItem(kSpacerWidth, kSpacerHeight, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* closeButton = new QPushButton(tr("Close"), this);
    closeButton->setObjectName(QStringLiteral("close_button"));
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);

    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    if (webPageAction != nullptr) {
        connect(webPageButton, &QPushButton::clicked, webPageAction, &QAction::trigger);
    }
    // Sampled once: enabling or disabling the action later does not change the button.
    webPageButton->setEnabled(webPageAction != nullptr && webPageAction->isEnabled());
}

QString AboutDialogController::homePage() {
    return QStringLiteral(MORV_HOMEPAGE);
}

// Plain text, so that it can be selected and copied into a bug report.
QString AboutDialogController::aboutText() {
    // Decided before the text is put together, so the last line always has something after its
    // colon.
    const QString home = homePage().isEmpty() ? tr("not published yet") : homePage();
    // qVersion() is the Qt loaded at run time and QT_VERSION_STR the one compiled against, so the
    // two can differ. Both go into one arg() call, which fills %1 and %2 in a single pass.
    return tr("Morv %1").arg(Version::appVersionText()) + QStringLiteral("\n\n")
           + tr("SNPs against an annotated reference genome") + QStringLiteral("\n\n")
           + tr("Qt %1 (built with %2)").arg(QString::fromLatin1(qVersion()), QStringLiteral(QT_VERSION_STR))
           + QLatin1Char('\n') + tr("SQLite %1").arg(sqliteLibraryVersion()) + QStringLiteral("\n\n")
           + tr("Licence: %1").arg(QStringLiteral(MORV_LICENSE)) + QLatin1Char('\n')
           + tr("Project home: %1").arg(home);
}

} // namespace Gix
