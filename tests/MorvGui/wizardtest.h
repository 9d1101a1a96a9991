#pragma once

#include <gtest/gtest.h>

#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <memory>

#include "MorvFormat/variationreaderregistry.h"
#include "support/scopeddbiregistry.h"
#include "support/scopedioadapterregistry.h"
#include "support/scopedtaskscheduler.h"
#include "support/scopedusersettings.h"

namespace Gix {

// What a modal message box showed, and whether one was answered at all.
struct AnsweredBox {
    bool answered = false;
    QString title;
    QString text;
};

// The services the wizards' tasks reach through the application context, on
// a temporary directory, and a way to answer the message boxes they show.
class WizardTest : public ::testing::Test {
protected:
    WizardTest();
    ~WizardTest() override;

    QString filePath(const QString& name) const;
    QString writeFile(const QString& name, const QByteArray& content);
    // A genome database of tests/data/genome chr1 and chr2; fails the test
    // when it cannot be made.
    QString createGenome(const QString& name);

    // Clicks the button with `text` of the next modal message box; what the
    // box showed lands in the result once it was answered.
    std::shared_ptr<AnsweredBox> answerNextMessageBox(const QString& text);
    bool schedulerIdle();
    // Waits until `condition` holds, running the event loop; false on timeout.
    template <typename Condition>
    static bool waitFor(Condition condition);

    QTemporaryDir dir;
    ScopedUserSettings settings;
    ScopedIOAdapterRegistry ioRegistry;
    ScopedDbiRegistry dbiRegistry;
    ScopedTaskScheduler tasks;
    VariationReaderRegistry readerRegistry;
    // Owns the answering timers, so none outlives its test.
    QObject boxAnswerers;
};

} // namespace Gix

#include <QTest>

template <typename Condition>
bool Gix::WizardTest::waitFor(Condition condition) {
    return QTest::qWaitFor(condition, 60000);
}
