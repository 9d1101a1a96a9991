/*
 * Sets up the reader registry for tests that run wizards and tasks, makes their input files in a
 * temporary directory, and answers message boxes from a timer while the code under test is blocked
 * in them.
 */
#include "wizardtest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTimer>

#include "GixCore/globals/gurl.h"
#include "GixPrivate/appcontextimpl.h"
#include "GixPrivate/taskschedulerimpl.h"
#include "MorvCore/createdatabasesettings.h"
#include "MorvCore/tasks/closesessiontask.h"
#include "MorvCore/tasks/createdatabasetask.h"

namespace Gix {

WizardTest::WizardTest() {
    AppContextImpl* context = AppContextImpl::getApplicationContext();
    // The registry has to be in the context before the built-in readers are registered.
    context->setVariationReaderRegistry(&readerRegistry);
    VariationReaderRegistry::registerBuiltInReaders();
}

WizardTest::~WizardTest() {
    // The session is closed while the readers are still reachable through the context.
    CloseSessionTask::closeCurrentSession();
    AppContextImpl::getApplicationContext()->setVariationReaderRegistry(nullptr);
}

QString WizardTest::filePath(const QString& name) const {
    // Passed through GUrl so that tests can compare the result with strings taken from other GUrl
    // objects.
    return GUrl(dir.filePath(name)).getURLString();
}

QString WizardTest::writeFile(const QString& name, const QByteArray& content) {
    const QString path = filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    // An existing file is overwritten. The data is flushed when `file` is destroyed on return,
    // before the caller can use the path.
    file.write(content);
    return path;
}

QString WizardTest::createGenome(const QString& name) {
    const QString path = filePath(name);
    // Only chr1 comes with a gene annotation; chr2 has sequence alone.
    const QList<ChromosomeInput> inputs{
        ChromosomeInput{QStringLiteral("chr1"), GUrl(testDataPath(QStringLiteral("genome/chr1.fa"))),
                        {GUrl(testDataPath(QStringLiteral("genome/chr1.gene")))}},
        ChromosomeInput{QStringLiteral("chr2"), GUrl(testDataPath(QStringLiteral("genome/chr2.fa"))), {}},
    };
    EXPECT_EQ(QString(), tasks.run(new CreateDatabaseTask(CreateDatabaseSettings{GUrl(path), inputs, {}})));
    return path;
}

bool WizardTest::schedulerIdle() {
    return tasks.scheduler().getTopLevelTasks().isEmpty();
}

std::shared_ptr<AnsweredBox> WizardTest::answerNextMessageBox(const QString& text) {
    auto result = std::make_shared<AnsweredBox>();
    auto* timer = new QTimer(&boxAnswerers);
    QObject::connect(timer, &QTimer::timeout, [timer, text, result] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        for (QAbstractButton* button : box->buttons()) {
            // The mnemonic mark is removed first, so "&OK" matches "OK". If no button matches, the
            // box stays open and the timer keeps trying.
            if (button->text().remove(QLatin1Char('&')) == text) {
                timer->stop();
                timer->deleteLater();
                // The result is filled before the click, since the box may be gone after it.
                result->answered = true;
                result->title = box->windowTitle();
                result->text = box->text();
                button->click();
                return;
            }
        }
    });
    timer->start(10);
    return result;
}

} // namespace Gix
