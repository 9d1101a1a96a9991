/*
 * Builds the whole dialog in its constructor: an empty frame on top, a separating line, and a row
 * with two buttons. The widgets are children of the dialog, so they are destroyed with it. The
 * action stays the caller's; the dialog only forwards a click to it.
 */
#include "MorvGui/aboutdialogcontroller.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace Gix {

namespace {

constexpr int kDialogWidth = 271;
constexpr int kDialogHeight = 376;
constexpr int kLayoutMargin = 9;
constexpr int kSpacerWidth = 40;
constexpr int kSpacerHeight = 20;

} // namespace

AboutDialogController::AboutDialogController(QAction* webPageAction, QWidget* parent)
    : QDialog(parent, Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("AboutDialog"));
    setWindowTitle(tr("About Morv"));
    // The fixed-size hint applies on Windows only; elsewhere 271 by 376 is just the starting size.
    resize(kDialogWidth, kDialogHeight);
    setModal(true);
    // Replaces the application modality that setModal(true) has just set, so the order of the two
    // calls matters. exec() still makes the dialog modal while it runs.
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
    frameLayout->addStretch();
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
    // The expanding spacer takes the spare width and keeps the buttons at opposite ends.
    buttons->addItem(new QSpacerItem(kSpacerWidth, kSpacerHeight, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* closeButton = new QPushButton(tr("Close"), this);
    closeButton->setObjectName(QStringLiteral("close_button"));
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);

    // Goes through reject(), so Close and the Escape key end exec() with the same result.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    if (webPageAction != nullptr) {
        connect(webPageButton, &QPushButton::clicked, webPageAction, &QAction::trigger);
    }
}

} // namespace Gix
