/*
 * Drives the startup wizard page by page, setting child widgets by object name and pressing its
 * buttons, then checks what it shows, writes to disk and loads. The usual path is to plant
 * settings and files, show a wizard, fill the new-session page, press Next and wait for the last
 * page to become complete. Complete means that the creation has ended, not that it worked, so the
 * outcome is read from the status text. Loading is a separate step that begins on Finish and has
 * ended once the scheduler is idle. The settings and the open session live in the global
 * AppContext, so wizards within a test see what earlier ones left there.
 */
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/dbi/gixdbifactoryids.h"
#include "GixCore/dbi/gixdbiref.h"
#include "GixCore/dbi/gixvariantdbi.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/settings.h"
#include "GixPrivate/taskschedulerimpl.h"
#include "GixPrivate/appcontextimpl.h"
#include "MorvCore/session.h"
#include "MorvCore/database.h"
#include "MorvGui/mainwindow/mainwindowimpl.h"
#include "MorvCore/tasks/closesessiontask.h"
#include "MorvGui/wizards/startupwizard.h"
#include "MorvGui/wizards/startupwizardfirstpage.h"
#include "MorvGui/wizards/startupwizardnewsessionpage.h"
#include "MorvGui/wizards/startupwizardtaskprogresspage.h"
#include "support/qtprinters.h"
#include "wizardtest.h"

namespace Gix {
namespace {

// Planted with a string list before a wizard is made, and read back to see what a creation has
// added.
const QString kRecentSessionsKey = QStringLiteral("session/recent/");

class StartupWizardTest : public WizardTest {
protected:
    // A wizard made after the recent lists are in place, as the pages read them on creation.
    std::unique_ptr<StartupWizard> makeWizard() {
        auto wizard = std::make_unique<StartupWizard>();
        // QWizard enters its start page when it is first shown. Until then currentId() is -1, and
        // next() would have no page to leave.
        wizard->show();
        return wizard;
    }
    // The cast is unchecked, here and in the two getters below, so each id must stay paired with
    // the page class that the wizard registers under it.
    static StartupWizardFirstPage* first(StartupWizard& wizard) {
        return static_cast<StartupWizardFirstPage*>(wizard.page(StartupWizard::FirstPageId));
    }
    static StartupWizardNewSessionPage* newSession(StartupWizard& wizard) {
        return static_cast<StartupWizardNewSessionPage*>(wizard.page(StartupWizard::NewSessionPageId));
    }
    static StartupWizardTaskProgressPage* progress(StartupWizard& wizard) {
        return static_cast<StartupWizardTaskProgressPage*>(wizard.page(StartupWizard::TaskProgressPageId));
    }
    // Searches the page's whole widget tree by type and object name. Callers use the result at
    // once and findChild gives null when nothing matches, so a widget renamed in a page has to be
    // renamed here too.
    template <typename Widget>
    static Widget* child(QWidget* page, const char* name) {
        return page->findChild<Widget*>(QLatin1String(name));
    }

    // Fills the new-session page of a fresh wizard and presses Next on it;
    // returns once the creation ended.
    void createSession(StartupWizard& wizard, const QString& sessionPath, const QString& genomePath,
                       const QString& snpPath) {
        // Expects a wizard still on its first page with the new-session choice set, which is the
        // default. A failing ASSERT leaves just this helper, so a caller that must not go on after
        // it wraps the call in ASSERT_NO_FATAL_FAILURE.
        wizard.next();
        ASSERT_EQ(StartupWizard::NewSessionPageId, wizard.currentId());
        StartupWizardNewSessionPage* page = newSession(wizard);
        // Handed over the way a pick in the save dialog is, so a session file that already exists
        // is replaced without a question. A path typed into the edit is asked about instead.
        page->setChosenSessionFile(sessionPath);
        page->setChosenDatabaseFile(genomePath);
        page->addSnpFiles({snpPath});
        // Set by hand so that the format does not depend on reading the file: some callers pass
        // the path of a VCF that does not exist.
        child<QComboBox>(page, "snpFormatsBox")->setCurrentText(QLatin1String(VariationReaderRegistry::kVcf4Format));
        ASSERT_TRUE(page->isComplete());
        wizard.next();
        ASSERT_EQ(StartupWizard::TaskProgressPageId, wizard.currentId());
        StartupWizardTaskProgressPage* last = progress(wizard);
        // The page becomes complete after a failure as well, so this wait ends either way and the
        // caller still has to look at the status text.
        ASSERT_TRUE(waitFor([last] { return last->isComplete(); }));
    }

    // Creates a session with a wizard of its own and loads it on Finish.
    void createAndLoadSession(const QString& sessionPath, const QString& genomePath) {
        std::unique_ptr<StartupWizard> creator = makeWizard();
        ASSERT_NO_FATAL_FAILURE(createSession(*creator, sessionPath, genomePath, vcf()));
        creator->button(QWizard::FinishButton)->click();
        // Finish merely starts the load. The session is open, and currentSessionFile() meaningful,
        // once the scheduler has run out of tasks.
        ASSERT_TRUE(waitFor([this] { return schedulerIdle(); }));
    }

    // The id of a session's dbi is its file path. Without an open session the result is a null
    // string, which compares equal to an empty one, so tests check for "nothing loaded" against
    // QString().
    static QString currentSessionFile() {
        const Session* session = AppContext::instance->getSession();
        return session == nullptr ? QString() : session->dbi()->getDbiId();
    }

    QString vcf() const { return testDataPath(QStringLiteral("snp/two_chromosomes.vcf")); }
    static QString snpFormat(StartupWizardNewSessionPage* page) {
        return child<QComboBox>(page, "snpFormatsBox")->currentText();
    }
    // Reads the full paths from the user data, in row order, because the visible text of a row is
    // just the file name.
    static QStringList listedSnps(StartupWizardNewSessionPage* page) {
        QStringList paths;
        auto* list = child<QListWidget>(page, "snpList");
        for (int row = 0; row < list->count(); ++row) {
            paths.append(list->item(row)->data(Qt::UserRole).toString());
        }
        return paths;
    }
    static QStringList directoryEntries(const QString& path) {
        // Hidden files are asked for because a part file may have a name with a leading dot, which
        // QDir leaves out by default on Unix. Sorting by name gives a fixed order to compare with.
        return QDir(path).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

const QString kVcf4 = QLatin1String(VariationReaderRegistry::kVcf4Format);
const QString kSimpleSnp = QLatin1String(VariationReaderRegistry::kSimpleSnpFormat);
const QByteArray kVcfHeader = "##fileformat=VCFv4.0\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n";

TEST_F(StartupWizardTest, RecentSessionControlsFollowTheList) {
    const QString existing = writeFile(QStringLiteral("old.morvs"), "x");
    // Two rules differ here. The controls are enabled as soon as the setting holds a non-empty
    // path, even of a file that is gone, while the list shows just the files that exist. So the
    // third case has enabled controls over an empty list, and the fourth lists one of its three
    // entries.
    const struct {
        QStringList recent;
        bool enabled;
        QStringList listed;
    } cases[] = {
        {{}, false, {}},
        {{QString()}, false, {}},
        {{filePath(QStringLiteral("gone.morvs"))}, true, {}},
        {{QString(), existing, filePath(QStringLiteral("gone.morvs"))}, true, {existing}},
    };
    for (const auto& each : cases) {
        AppContext::instance->getSettings()->setValue(kRecentSessionsKey, each.recent);
        std::unique_ptr<StartupWizard> wizard = makeWizard();
        StartupWizardFirstPage* page = first(*wizard);
        auto* list = child<QListWidget>(page, "prevSessionList");
        EXPECT_EQ(each.enabled, list->isEnabled()) << each.recent.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(each.enabled, child<QRadioButton>(page, "prevSessionRB")->isEnabled());
        QStringList listed;
        for (int row = 0; row < list->count(); ++row) {
            listed.append(list->item(row)->text());
        }
        EXPECT_EQ(each.listed, listed);
    }
}

TEST_F(StartupWizardTest, FirstPageCompletenessFollowsTheChosenWay) {
    std::unique_ptr<StartupWizard> wizard = makeWizard();
    StartupWizardFirstPage* page = first(*wizard);
    EXPECT_EQ(QStringLiteral("Welcome to Morv"), page->title());
    EXPECT_TRUE(child<QRadioButton>(page, "newSessionRB")->isChecked());
    EXPECT_TRUE(page->isComplete());
    EXPECT_EQ(StartupWizard::NewSessionPageId, page->nextId());

    // The file edit is still empty, so this choice is not complete yet. A nextId() of -1 makes
    // this the last page, where the wizard offers Finish instead of Next.
    child<QRadioButton>(page, "sessionFileRB")->setChecked(true);
    EXPECT_FALSE(page->isComplete());
    EXPECT_EQ(-1, page->nextId());

    // Switched back first, so that the next checks prove that setting the path selects the
    // session-file choice by itself.
    child<QRadioButton>(page, "newSessionRB")->setChecked(true);
    child<QLineEdit>(page, "sessionFileEdit")->setText(QStringLiteral("/tmp/a.morvs"));
    EXPECT_TRUE(child<QRadioButton>(page, "sessionFileRB")->isChecked());
    EXPECT_TRUE(page->isComplete());
    EXPECT_EQ(GUrl(QStringLiteral("/tmp/a.morvs")), wizard->settings().sessionUrl);
}

TEST_F(StartupWizardTest, NewSessionPageListsEachFileOnceAndSelectsKnownDatabases) {
    // Just a path: no file is written there. The combo therefore lists the recent database but
    // preselects nothing, which gives a count of 1 with an empty current text below.
    const QString known = filePath(QStringLiteral("known.morvdb"));
    AppContext::instance->getSettings()->setValue(QStringLiteral("database/recent/"), QStringList{known});
    std::unique_ptr<StartupWizard> wizard = makeWizard();
    wizard->next();
    StartupWizardNewSessionPage* page = newSession(*wizard);
    auto* combo = child<QComboBox>(page, "dbCombo");
    EXPECT_EQ(1, combo->count());
    EXPECT_EQ(QString(), combo->currentText());
    EXPECT_EQ(QStringLiteral("My Session"), child<QLineEdit>(page, "sessionNameEdit")->text());
    EXPECT_FALSE(page->isComplete());

    // The path is in the combo already, so its entry gets selected and no second one is added.
    page->setChosenDatabaseFile(known);
    EXPECT_EQ(1, combo->count());
    EXPECT_EQ(known, combo->currentText());

    // The same path twice in one call must give a single row. The row shows the short name and
    // keeps the full path in its tool tip.
    page->addSnpFiles({vcf(), vcf()});
    auto* list = child<QListWidget>(page, "snpList");
    ASSERT_EQ(1, list->count());
    EXPECT_EQ(QStringLiteral("two_chromosomes.vcf"), list->item(0)->text());
    EXPECT_EQ(vcf(), list->item(0)->toolTip());

    // The session file was the last field missing. Completeness looks at whether the fields are
    // filled, not at the disk: neither this file nor the database exists. Clearing the name
    // afterwards shows that it is required too.
    child<QLineEdit>(page, "sessionFileEdit")->setText(filePath(QStringLiteral("s.morvs")));
    EXPECT_TRUE(page->isComplete());
    child<QLineEdit>(page, "sessionNameEdit")->clear();
    EXPECT_FALSE(page->isComplete());
}

TEST_F(StartupWizardTest, SnpFormatFollowsTheListedFilesUntilTheUserChoosesOne) {
    // The bytes of a VCF under a name that does not say so, to tell detection by content from
    // detection by suffix.
    const QString vcfAsText = writeFile(QStringLiteral("calls.txt"), fileBytes(vcf()));
    const QString simple = testDataPath(QStringLiteral("snp/simple.snp"));
    std::unique_ptr<StartupWizard> wizard = makeWizard();
    wizard->next();
    StartupWizardNewSessionPage* page = newSession(*wizard);
    // The steps build on each other in one list: after the second, row 0 is simple.snp and row 1
    // is the VCF. VCF is chosen just when all the listed files are VCFs, so the mixed list stays
    // with the simple format.
    const struct {
        QStringList added;
        QString format;
    } steps[] = {
        {{simple}, kSimpleSnp},
        {{vcf()}, kSimpleSnp},  // one file is no VCF
    };
    for (const auto& step : steps) {
        page->addSnpFiles(step.added);
        EXPECT_EQ(step.format, snpFormat(page)) << step.added.join(QLatin1Char(' ')).toStdString();
    }
    auto* list = child<QListWidget>(page, "snpList");
    // Row 0 is simple.snp, as rows keep the order of adding. With it gone the VCF stands alone and
    // the format switches without the user's doing.
    list->item(0)->setSelected(true);
    page->removeSelectedSnpFiles();
    EXPECT_EQ(kVcf4, snpFormat(page));
    // By content: a VCF named .txt.
    page->addSnpFiles({vcfAsText});
    EXPECT_EQ(kVcf4, snpFormat(page));
    EXPECT_EQ(kVcf4, wizard->settings().snpFormat);

    child<QComboBox>(page, "snpFormatsBox")->setCurrentText(kSimpleSnp);
    // This file is listed already, so nothing is added and detection does not run again. That is
    // why the choice made by hand survives.
    page->addSnpFiles({vcf()});
    EXPECT_EQ(kSimpleSnp, snpFormat(page)) << "the list did not change";
    EXPECT_EQ(kSimpleSnp, wizard->settings().snpFormat);
    // Row 1 is calls.txt. Removing it does change the list, so the format is detected anew from
    // the VCF that is left and replaces the choice made by hand. Such a choice lasts until the
    // next real change of the list.
    list->item(1)->setSelected(true);
    page->removeSelectedSnpFiles();
    EXPECT_EQ(kVcf4, snpFormat(page));
}

TEST_F(StartupWizardTest, TheLatestExistingGenomeDatabaseIsPreselected) {
    const QString first = writeFile(QStringLiteral("first.morvdb"), "x");
    const QString second = writeFile(QStringLiteral("second.morvdb"), "x");
    const QString gone = filePath(QStringLiteral("gone.morvdb"));
    // The latest entry is the last in the list, and the search goes back from there past files
    // that are gone. With second, first, gone the last is missing, so first is selected although
    // second exists too.
    const struct {
        QStringList recent;
        QString selected;
    } cases[] = {
        {{first}, first},
        {{gone, first, gone}, first},
        {{first, second}, second},
        {{second, first, gone}, first},
        {{gone}, QString()},
    };
    for (const auto& each : cases) {
        AppContext::instance->getSettings()->setValue(QStringLiteral("database/recent/"), each.recent);
        std::unique_ptr<StartupWizard> wizard = makeWizard();
        wizard->next();
        auto* combo = child<QComboBox>(newSession(*wizard), "dbCombo");
        EXPECT_EQ(each.selected, combo->currentText()) << each.recent.join(QLatin1Char(',')).toStdString();
        // Missing files are passed over for the selection but stay in the combo, and repeated ones
        // are not merged: gone, first, gone gives three entries.
        EXPECT_EQ(each.recent.size(), combo->count());
        // The preselection must reach the wizard's settings as well as the combo, since nobody
        // touches the combo in this test. With no existing file both sides are an empty URL.
        EXPECT_EQ(GUrl(each.selected), wizard->settings().databaseUrl);
    }
}

TEST_F(StartupWizardTest, TypedSessionFileGetsItsSuffix) {
    const QString genome = createGenome(QStringLiteral("genome.morvdb"));
    // The suffix is added unless the name already ends with it in upper or lower case. Another
    // suffix is kept and not replaced, so demo.db becomes demo.db.morvs.
    const struct {
        const char* typed;
        const char* used;
    } cases[] = {
        {"demo", "demo.morvs"},
        {"demo.morvs", "demo.morvs"},
        {"demo.MORVS", "demo.MORVS"},
        {"demo.db", "demo.db.morvs"},
    };
    for (const auto& each : cases) {
        std::unique_ptr<StartupWizard> wizard = makeWizard();
        wizard->next();
        StartupWizardNewSessionPage* page = newSession(*wizard);
        page->setChosenDatabaseFile(genome);
        child<QLineEdit>(page, "sessionFileEdit")->setText(filePath(QLatin1String(each.typed)));
        // Called directly and not through next(), so the wizard stays on this page and the result
        // can be read from it. The page passes without SNP files here.
        EXPECT_TRUE(page->validatePage());
        EXPECT_EQ(GUrl(filePath(QLatin1String(each.used))), wizard->settings().sessionUrl) << each.typed;
        // The completed name is written back to the edit, so the user sees the path that will be
        // used.
        EXPECT_EQ(filePath(QLatin1String(each.used)), child<QLineEdit>(page, "sessionFileEdit")->text());
    }
    // The save dialog's pick stays as picked.
    std::unique_ptr<StartupWizard> wizard = makeWizard();
    wizard->next();
    newSession(*wizard)->setChosenDatabaseFile(genome);
    newSession(*wizard)->setChosenSessionFile(filePath(QStringLiteral("picked")));
    EXPECT_TRUE(newSession(*wizard)->validatePage());
    EXPECT_EQ(GUrl(filePath(QStringLiteral("picked"))), wizard->settings().sessionUrl);
}

// The import's cause (file, line, reason) comes first, the task chain
// behind Details; Back leads to the page as it was, and Next tries again.
TEST_F(StartupWizardTest, FailedImportShowsItsCauseAndBackRetriesWithTheFieldsKept) {
    const QString genome = createGenome(QStringLiteral("genome.morvdb"));
    const QString snps = writeFile(QStringLiteral("calls.vcf"),
                                   kVcfHeader + "chr1\t2\t.\tC\tT\t50\tPASS\t.\n"
                                                "chr1\tx5\t.\tA\tT\t50\tPASS\t.\n");
    const QString sessionPath = filePath(QStringLiteral("demo.morvs"));
    std::unique_ptr<StartupWizard> wizard = makeWizard();
    wizard->next();
    StartupWizardNewSessionPage* page = newSession(*wizard);
    page->setChosenDatabaseFile(genome);
    page->addSnpFiles({snps});
    EXPECT_EQ(kVcf4, snpFormat(page));
    child<QLineEdit>(page, "sessionNameEdit")->setText(QStringLiteral("Trial"));
    child<QLineEdit>(page, "sessionFileEdit")->setText(sessionPath);
    wizard->next();
    ASSERT_EQ(StartupWizard::TaskProgressPageId, wizard->currentId());
    // Read before the first wait, while the creation is still under way: Back stays shut until it
    // has ended.
    EXPECT_FALSE(wizard->button(QWizard::BackButton)->isEnabled());
    StartupWizardTaskProgressPage* last = progress(*wizard);
    ASSERT_TRUE(waitFor([last] { return last->isComplete(); }));

    EXPECT_TRUE(last->statusText().startsWith(
        QStringLiteral("Session creation failed: %1, line 4: Invalid position: x5").arg(snps)))
        << last->statusText().toStdString();
    // "Subtask" is wording of the task chain, which belongs behind Details and not in the message
    // the user sees first.
    EXPECT_FALSE(last->statusText().contains(QStringLiteral("Subtask"))) << last->statusText().toStdString();
    EXPECT_TRUE(child<QPushButton>(last, "importAnywayButton")->isHidden()) << "for disagreeing REFs only";
    auto* details = child<QToolButton>(last, "detailsButton");
    EXPECT_FALSE(details->isHidden());
    EXPECT_TRUE(child<QPlainTextEdit>(last, "detailsEdit")->isHidden());
    details->click();
    EXPECT_FALSE(child<QPlainTextEdit>(last, "detailsEdit")->isHidden());
    const QStringList chain = last->detailsText().split(QLatin1Char('\n'));
    // One line for each task, the outermost first: the session creation that failed because of its
    // subtask, then the import with the cause itself.
    ASSERT_EQ(2, chain.size()) << last->detailsText().toStdString();
    EXPECT_TRUE(chain.at(0).startsWith(QStringLiteral("Create session: Subtask {Import SNPs from calls.vcf} is failed: ")));
    EXPECT_TRUE(chain.at(1).startsWith(QStringLiteral("Import SNPs from calls.vcf: %1, line 4").arg(snps)));
    EXPECT_LT(last->progressValue(), 100);
    // Just the two input files may be left. The listing includes hidden files, so a part file with
    // a leading dot would show up here.
    EXPECT_EQ((QStringList{QStringLiteral("calls.vcf"), QStringLiteral("genome.morvdb")}), directoryEntries(dir.path()))
        << "neither the session nor its part file";
    ASSERT_TRUE(wizard->button(QWizard::BackButton)->isEnabled());
    EXPECT_TRUE(wizard->button(QWizard::CancelButton)->isEnabled());

    wizard->button(QWizard::BackButton)->click();
    ASSERT_EQ(StartupWizard::NewSessionPageId, wizard->currentId());
    EXPECT_EQ(QStringLiteral("Trial"), child<QLineEdit>(page, "sessionNameEdit")->text());
    EXPECT_EQ(sessionPath, child<QLineEdit>(page, "sessionFileEdit")->text());
    EXPECT_EQ(genome, child<QComboBox>(page, "dbCombo")->currentText());
    EXPECT_EQ(QStringList{snps}, listedSnps(page));
    EXPECT_EQ(kVcf4, snpFormat(page));

    // Writes the same path again without the bad record, so the retry needs no change on the page
    // to succeed.
    writeFile(QStringLiteral("calls.vcf"), kVcfHeader + "chr1\t2\t.\tC\tT\t50\tPASS\t.\n");
    ASSERT_TRUE(wizard->button(QWizard::NextButton)->isEnabled());
    wizard->button(QWizard::NextButton)->click();
    ASSERT_EQ(StartupWizard::TaskProgressPageId, wizard->currentId());
    // Checked before waiting: entering the page again must have cleared the old failure text and
    // hidden Details before the new result arrives.
    EXPECT_EQ(QStringLiteral("Starting session creation task"), last->statusText());
    EXPECT_TRUE(child<QToolButton>(last, "detailsButton")->isHidden());
    ASSERT_TRUE(waitFor([last] { return last->isComplete(); }));
    EXPECT_EQ(QStringLiteral("Success. New session is created!"), last->statusText());
    EXPECT_EQ(100, last->progressValue());
    // After a success there is no way back, unlike after the failure above, where Back led to a
    // second try.
    EXPECT_FALSE(wizard->button(QWizard::BackButton)->isEnabled());
    wizard->button(QWizard::FinishButton)->click();
    EXPECT_EQ(QDialog::Accepted, wizard->result());
    ASSERT_TRUE(waitFor([this] { return schedulerIdle(); }));
    EXPECT_EQ(sessionPath, currentSessionFile());
}

// A file most of whose REFs disagree with the genome is refused; the user
// who knows better imports it from the failure page, and hears of it.
TEST_F(StartupWizardTest, ImportAnywayStoresAFileRefusedForItsRefs) {
    const QString genome = createGenome(QStringLiteral("genome.morvdb"));
    // chr1 is ACGTACGTACGGCCAAT: T is wrong at ten of these twelve.
    QByteArray records;
    // Positions 1 to 12 of chr1 read ACGTACGTACGG. T stands at 4 and 8, so those two records agree
    // and the other ten do not.
    for (int position = 1; position <= 12; position++) {
        records += "chr1\t" + QByteArray::number(position) + "\t.\tT\tG\t50\tPASS\t.\n";
    }
    const QString snps = writeFile(QStringLiteral("hand_made.vcf"), kVcfHeader + records);
    const QString sessionPath = filePath(QStringLiteral("hand_made.morvs"));
    std::unique_ptr<StartupWizard> wizard = makeWizard();
    ASSERT_NO_FATAL_FAILURE(createSession(*wizard, sessionPath, genome, snps));
    StartupWizardTaskProgressPage* last = progress(*wizard);
    EXPECT_EQ(QStringLiteral("Session creation failed: %1: the REF of 10 of 12 SNPs disagrees with the genome; the "
                             "file may be from another genome assembly!")
                  .arg(snps),
              last->statusText());
    auto* importAnyway = child<QPushButton>(last, "importAnywayButton");
    ASSERT_FALSE(importAnyway->isHidden());
    EXPECT_EQ(QStringLiteral("Import anyway"), importAnyway->text());
    // The refusal must leave no session file behind. The button below starts the creation again
    // and does not carry on with a half-made file.
    EXPECT_FALSE(QFile::exists(sessionPath));

    // The second run stays on the same page. It therefore has to hide the button, become
    // incomplete again and shut Back, or the wait below would end at once on the state of the
    // first run.
    importAnyway->click();
    EXPECT_TRUE(importAnyway->isHidden());
    EXPECT_FALSE(last->isComplete());
    EXPECT_FALSE(wizard->button(QWizard::BackButton)->isEnabled());
    ASSERT_TRUE(waitFor([last] { return last->isComplete(); }));
    // The same count that caused the refusal is now a warning under the success line, with the
    // first mismatch as an example: position 1, where the file has T and the genome A.
    EXPECT_EQ(QStringLiteral("Success. New session is created!\n\nWarnings:\n%1: the REF of 10 of 12 SNPs disagrees "
                             "with the genome (first: chr1:1 REF T, genome A); the file may be from another genome "
                             "assembly, and was imported as asked")
                  .arg(snps),
              last->statusText());
    EXPECT_TRUE(importAnyway->isHidden());
    wizard->button(QWizard::FinishButton)->click();
    EXPECT_EQ(QDialog::Accepted, wizard->result());
    ASSERT_TRUE(waitFor([this] { return schedulerIdle(); }));
    ASSERT_EQ(sessionPath, currentSessionFile());
    GixOpStatusImpl os;
    // All twelve records are stored, the ten that disagree as well as the two that agree.
    EXPECT_EQ(12, AppContext::instance->getSession()->dbi()->getVariantDbi()->countVariants(
                      AppContext::instance->getSession()->dbi()->getVariantDbi()->getVariantTracks(os)->next().id, os));
}

TEST_F(StartupWizardTest, CancelClosesAfterAFailedCreation) {
    const QString genome = createGenome(QStringLiteral("genome.morvdb"));
    std::unique_ptr<StartupWizard> wizard = makeWizard();
    // The VCF is never written. The page accepts the path all the same, and it is the import that
    // fails for want of a file.
    createSession(*wizard, filePath(QStringLiteral("bad.morvs")), genome, filePath(QStringLiteral("missing.vcf")));
    EXPECT_EQ(QStringLiteral("Session creation failed: No such file: %1!").arg(filePath(QStringLiteral("missing.vcf"))),
              progress(*wizard)->statusText());
    wizard->button(QWizard::CancelButton)->click();
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(QDialog::Rejected, wizard->result());
    EXPECT_EQ(QString(), currentSessionFile());
}

TEST_F(StartupWizardTest, NewSessionWithHandedOverFilesStartsOnTheFilledPage) {
    const QString genome = createGenome(QStringLiteral("genome.morvdb"));
    AppContext::instance->getSettings()->setValue(QStringLiteral("database/recent/"), QStringList{genome});
    const QString snps = writeFile(QStringLiteral("calls.vcf.gz"), QByteArray());
    writeThroughAdapter(snps, fileBytes(vcf()));
    // Taken already: proposed is the next free name.
    writeFile(QStringLiteral("calls.morvs"), "keep me");
    // Not made with makeWizard(), which shows the wizard at once: the files have to be handed over
    // before show() picks the page to start on.
    StartupWizard wizard;
    wizard.startNewSessionWith({snps});
    wizard.show();
    ASSERT_EQ(StartupWizard::NewSessionPageId, wizard.currentId());
    StartupWizardNewSessionPage* page = newSession(wizard);
    EXPECT_EQ(QStringList{snps}, listedSnps(page));
    EXPECT_EQ(kVcf4, snpFormat(page));
    // The proposal lies beside the SNP file and drops both of its suffixes: calls.vcf.gz gives
    // calls.morvs, which is taken, and so calls-2.morvs.
    EXPECT_EQ(filePath(QStringLiteral("calls-2.morvs")), child<QLineEdit>(page, "sessionFileEdit")->text());
    EXPECT_EQ(genome, child<QComboBox>(page, "dbCombo")->currentText());
    EXPECT_TRUE(page->isComplete());
    // Typing goes to the session file, the one field left to check.
    QLineEdit* sessionFile = child<QLineEdit>(page, "sessionFileEdit");
    // Focus may arrive later through the event loop, hence the wait of up to two seconds.
    // focusWidget() asks the wizard itself, so the check does not need its window to be the active
    // one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return wizard.focusWidget() == sessionFile; }, 2000));

    ASSERT_TRUE(wizard.button(QWizard::BackButton)->isEnabled());
    wizard.back();
    EXPECT_EQ(StartupWizard::FirstPageId, wizard.currentId());
    // The first next() returns from the first page to the filled one, the second leaves that page
    // and starts the creation. It needs no further input, so the trip back has kept the fields.
    wizard.next();
    wizard.next();
    StartupWizardTaskProgressPage* last = progress(wizard);
    ASSERT_TRUE(waitFor([last] { return last->isComplete(); }));
    EXPECT_EQ(QStringLiteral("Success. New session is created!"), last->statusText());
    EXPECT_EQ(QByteArray("keep me"), fileBytes(filePath(QStringLiteral("calls.morvs"))));
}

TEST_F(StartupWizardTest, CreatedSessionIsRememberedOnceAndLoadedOnFinish) {
    const QString genome = createGenome(QStringLiteral("genome.morvdb"));
    const QString sessionPath = filePath(QStringLiteral("demo.morvs"));
    // The second run creates the same path again. It must replace the file of the first run and
    // still leave one entry in the recent list.
    for (int run = 0; run < 2; ++run) {
        std::unique_ptr<StartupWizard> wizard = makeWizard();
        createSession(*wizard, sessionPath, genome, vcf());
        EXPECT_EQ(QStringLiteral("Success. New session is created!"), progress(*wizard)->statusText());
        EXPECT_FALSE(wizard->button(QWizard::BackButton)->isEnabled());
        // Checked before Finish: the creation itself records the session, not the loading.
        EXPECT_EQ(QStringList{sessionPath},
                  AppContext::instance->getSettings()->getValue(kRecentSessionsKey).toStringList());
        wizard->button(QWizard::FinishButton)->click();
        EXPECT_EQ(QDialog::Accepted, wizard->result());
        ASSERT_TRUE(waitFor([this] { return schedulerIdle(); }));
        EXPECT_EQ(sessionPath, currentSessionFile());
        // The open session's file is never replaced.
        CloseSessionTask::closeCurrentSession();
    }
}

TEST_F(StartupWizardTest, FinishAfterAFailedCreationLoadsNothing) {
    const QString genome = createGenome(QStringLiteral("genome.morvdb"));
    std::unique_ptr<StartupWizard> wizard = makeWizard();
    createSession(*wizard, filePath(QStringLiteral("bad.morvs")), genome, filePath(QStringLiteral("missing.vcf")));
    EXPECT_TRUE(progress(*wizard)->statusText().startsWith(QStringLiteral("Session creation failed: ")))
        << progress(*wizard)->statusText().toStdString();
    // Finish can be pressed because the page is complete after a failure too, but the wizard must
    // then report a rejection.
    wizard->button(QWizard::FinishButton)->click();
    EXPECT_EQ(QDialog::Rejected, wizard->result());
    // Asked without waiting, to show that Finish has not put a load task in the scheduler.
    EXPECT_TRUE(schedulerIdle());
    EXPECT_EQ(QString(), currentSessionFile());
}

TEST_F(StartupWizardTest, SkippedSnpsAreReportedAfterTheSuccessLine) {
    const QString genome = createGenome(QStringLiteral("genome.morvdb"));
    const QString vcf = writeFile(QStringLiteral("partly.vcf"),
                                  "##fileformat=VCFv4.0\n"
                                  "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
                                  "chr1\t2\t.\tC\tT\t50\tPASS\t.\n"
                                  "chr9\t50\t.\tA\tG\t50\tPASS\t.\n"
                                  "MT\t10\t.\tA\tG\t50\tPASS\t.\n"
                                  // Past the end of chr1's 17 bases.
                                  "chr1\t40\t.\tA\tG\t50\tPASS\t.\n"
                                  // chr1 has A there.
                                  "chr1\t5\t.\tG\tT\t50\tPASS\t.\n");
    std::unique_ptr<StartupWizard> wizard = makeWizard();
    createSession(*wizard, filePath(QStringLiteral("partly.morvs")), genome, vcf);
    const QString status = progress(*wizard)->statusText();
    EXPECT_TRUE(status.startsWith(QStringLiteral("Success. New session is created!\n\nWarnings:\n")))
        << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("chr9")) && status.contains(QStringLiteral("MT")))
        << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("1 SNP of %1 lies outside its chromosome and was skipped (chr1:40 at line 6)")
                                    .arg(vcf)))
        << status.toStdString();
    // The "2" counts the SNPs that could be compared with the genome, chr1:2 and chr1:5. The
    // skipped ones are left out. One mismatch in two still imports with a warning, whereas ten in
    // twelve are refused in the test above.
    EXPECT_TRUE(status.contains(QStringLiteral("1 of 2 SNPs of %1 has a REF that disagrees with the genome "
                                               "(chr1:5 REF G, genome A)")
                                    .arg(vcf)))
        << status.toStdString();
    // Word-wrapped: a long file name and chromosome list show whole.
    EXPECT_TRUE(progress(*wizard)->findChild<QLabel*>(QStringLiteral("statusLabel"))->wordWrap());
}

TEST_F(StartupWizardTest, DoubleClickOnARecentSessionLoadsIt) {
    const QString genome = createGenome(QStringLiteral("genome.morvdb"));
    const QString sessionPath = filePath(QStringLiteral("demo.morvs"));
    {
        // This wizard is dropped without Finish, so its session is created and remembered but not
        // loaded. The load checked below can then come just from the double click.
        std::unique_ptr<StartupWizard> creator = makeWizard();
        createSession(*creator, sessionPath, genome, vcf());
    }
    std::unique_ptr<StartupWizard> wizard = makeWizard();
    auto* list = child<QListWidget>(first(*wizard), "prevSessionList");
    ASSERT_EQ(1, list->count());
    // Selecting a row must also switch the choice to the recent session, without a click on the
    // radio button.
    list->item(0)->setSelected(true);
    EXPECT_TRUE(child<QRadioButton>(first(*wizard), "prevSessionRB")->isChecked());
    // The signal is emitted by hand, which spares the test a mouse event at the row's position. It
    // must accept the wizard without a press of Finish.
    Q_EMIT list->itemDoubleClicked(list->item(0));
    EXPECT_EQ(QDialog::Accepted, wizard->result());
    ASSERT_TRUE(waitFor([this] { return schedulerIdle(); }));
    EXPECT_EQ(sessionPath, currentSessionFile());
}

TEST_F(StartupWizardTest, LoadErrorReachesTheUser) {
    const QString notASession = writeFile(QStringLiteral("notes.morvs"), "plain text");
    std::unique_ptr<StartupWizard> wizard = makeWizard();
    first(*wizard)->setChosenSessionFile(notASession);
    // Set up before the click, so that the box finds its answer when it opens. A modal box left
    // unanswered would hold up the test.
    const std::shared_ptr<AnsweredBox> box = answerNextMessageBox(QStringLiteral("OK"));
    wizard->button(QWizard::FinishButton)->click();
    // The load runs as a task after Finish, so the error box comes later and has to be waited for.
    ASSERT_TRUE(waitFor([box] { return box->answered; }));
    EXPECT_EQ(QStringLiteral("Error!"), box->title);
    EXPECT_FALSE(box->text.isEmpty());
    EXPECT_EQ(QString(), currentSessionFile());
}

TEST_F(StartupWizardTest, MainWindowLoadsAChosenSessionFileAndShowsWhyOneFails) {
    // Declared before the window, so it is in force while the window is built and prepared, and is
    // destroyed after it.
    const ScopedEnvironmentVariable noWizard("MORV_NO_STARTUP_WIZARD", QStringLiteral("1"));
    MainWindowImpl mainWindow;
    mainWindow.prepare();
    const QString genome = createGenome(QStringLiteral("genome.morvdb"));
    const QString sessionPath = filePath(QStringLiteral("demo.morvs"));
    {
        std::unique_ptr<StartupWizard> creator = makeWizard();
        createSession(*creator, sessionPath, genome, vcf());
    }
    mainWindow.loadSessionFile(sessionPath);
    ASSERT_TRUE(waitFor([this] { return schedulerIdle(); }));
    EXPECT_EQ(sessionPath, currentSessionFile());

    const std::shared_ptr<AnsweredBox> box = answerNextMessageBox(QStringLiteral("OK"));
    mainWindow.loadSessionFile(writeFile(QStringLiteral("notes.morvs"), "plain text"));
    ASSERT_TRUE(waitFor([box] { return box->answered; }));
    EXPECT_EQ(QStringLiteral("Error!"), box->title);
    // The session loaded above is gone as well: a failed load does not leave the earlier session
    // open.
    EXPECT_EQ(QString(), currentSessionFile());
    mainWindow.shutdown();
}

TEST_F(StartupWizardTest, ExistingFilesAreKeptUnlessTheUserAgrees) {
    const QString genome = createGenome(QStringLiteral("genome.morvdb"));
    const QString typed = writeFile(QStringLiteral("typed.morvs"), "keep me");
    std::unique_ptr<StartupWizard> wizard = makeWizard();
    wizard->next();
    StartupWizardNewSessionPage* page = newSession(*wizard);
    page->setChosenDatabaseFile(genome);
    page->addSnpFiles({vcf()});

    // The genome database is never the session file, even when picked in the save dialog.
    page->setChosenSessionFile(genome);
    // The box opens inside next(), which returns once it is answered. So the answer is set up
    // first, and the result is checked without a wait.
    const std::shared_ptr<AnsweredBox> refused = answerNextMessageBox(QStringLiteral("OK"));
    wizard->next();
    ASSERT_TRUE(refused->answered);
    EXPECT_EQ(StartupWizard::NewSessionPageId, wizard->currentId());
    EXPECT_TRUE(QFile::exists(genome));

    // Typed, not picked, so no save dialog has asked about replacing the file and the wizard has
    // to. "No" must keep the user on the page and the file untouched.
    child<QLineEdit>(page, "sessionFileEdit")->setText(typed);
    const std::shared_ptr<AnsweredBox> no = answerNextMessageBox(QStringLiteral("No"));
    wizard->next();
    ASSERT_TRUE(no->answered);
    EXPECT_EQ(StartupWizard::NewSessionPageId, wizard->currentId());
    EXPECT_EQ(QByteArray("keep me"), fileBytes(typed));
    // Neither refusal may have started a creation task.
    EXPECT_TRUE(schedulerIdle());
}

// The new session is built beside the old one, which goes only once the new
// one is whole.
TEST_F(StartupWizardTest, FailedReplacementKeepsTheOldSessionAndLeavesNoPartFile) {
    const QString genome = createGenome(QStringLiteral("genome.morvdb"));
    const QString sessionPath = filePath(QStringLiteral("demo.morvs"));
    {
        std::unique_ptr<StartupWizard> creator = makeWizard();
        ASSERT_NO_FATAL_FAILURE(createSession(*creator, sessionPath, genome, vcf()));
    }
    const QByteArray before = fileBytes(sessionPath);
    std::unique_ptr<StartupWizard> wizard = makeWizard();
    // The existing file goes in as a pick, so no question comes up and the creation really starts
    // before it fails on the missing VCF.
    createSession(*wizard, sessionPath, genome, filePath(QStringLiteral("missing.vcf")));
    EXPECT_TRUE(progress(*wizard)->statusText().startsWith(QStringLiteral("Session creation failed: ")))
        << progress(*wizard)->statusText().toStdString();
    EXPECT_EQ(before, fileBytes(sessionPath));
    // filter() matches parts of names, so a hidden part file whose name contains demo.morvs would
    // appear beside the session and break the comparison.
    EXPECT_EQ(QStringList{QStringLiteral("demo.morvs")},
              QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("demo.morvs")));
}

TEST_F(StartupWizardTest, SessionFileOpenInAnotherWindowIsRefusedBeforeAnyQuestion) {
    const QString genome = createGenome(QStringLiteral("genome.morvdb"));
    const QString sessionPath = filePath(QStringLiteral("demo.morvs"));
    {
        std::unique_ptr<StartupWizard> creator = makeWizard();
        ASSERT_NO_FATAL_FAILURE(createSession(*creator, sessionPath, genome, vcf()));
    }
    const QByteArray before = fileBytes(sessionPath);
    GixOpStatusImpl os;
    // A second connection to the same SQLite file plays the other window. It is a local object and
    // so stays open until the test ends, which the refusal below depends on.
    GixDbiConnection elsewhere(GixDbiRef(QLatin1String(GixDbiFactoryIds::SQLite), sessionPath), false, os);
    ASSERT_FALSE(os.hasError()) << os.getError().toStdString();
    std::unique_ptr<StartupWizard> wizard = makeWizard();
    wizard->next();
    StartupWizardNewSessionPage* page = newSession(*wizard);
    page->setChosenDatabaseFile(genome);
    page->addSnpFiles({vcf()});
    // The typed file exists, which would normally bring the question about replacing it. The text
    // of the first box proves that the check for another user of the file comes earlier.
    child<QLineEdit>(page, "sessionFileEdit")->setText(sessionPath);
    const std::shared_ptr<AnsweredBox> refused = answerNextMessageBox(QStringLiteral("OK"));
    wizard->next();
    ASSERT_TRUE(refused->answered);
    EXPECT_EQ(QStringLiteral("%1 is open in another Morv window").arg(sessionPath), refused->text);
    EXPECT_EQ(StartupWizard::NewSessionPageId, wizard->currentId());
    EXPECT_EQ(before, fileBytes(sessionPath));
    EXPECT_TRUE(schedulerIdle());
}

TEST_F(StartupWizardTest, FilesOfTheOpenSessionAreNeverReplaced) {
    const QString genome = createGenome(QStringLiteral("genome.morvdb"));
    const QString sessionPath = filePath(QStringLiteral("open.morvs"));
    ASSERT_NO_FATAL_FAILURE(createAndLoadSession(sessionPath, genome));
    ASSERT_EQ(sessionPath, currentSessionFile());
    std::unique_ptr<StartupWizard> wizard = makeWizard();
    wizard->next();
    StartupWizardNewSessionPage* page = newSession(*wizard);
    page->setChosenDatabaseFile(genome);
    page->addSnpFiles({vcf()});
    // Set as a pick, which counts as consent to replace an ordinary file. It does not for a file
    // of the open session.
    page->setChosenSessionFile(sessionPath);
    const std::shared_ptr<AnsweredBox> refused = answerNextMessageBox(QStringLiteral("OK"));
    wizard->next();
    ASSERT_TRUE(refused->answered);
    EXPECT_EQ(QStringLiteral("The file %1 is in use by the open session.").arg(sessionPath), refused->text);
    EXPECT_EQ(StartupWizard::NewSessionPageId, wizard->currentId());
    EXPECT_EQ(sessionPath, currentSessionFile());
}

TEST_F(StartupWizardTest, SaveSessionWritesALoadableCopyAndNeverOverTheOpenFiles) {
    const ScopedEnvironmentVariable noWizard("MORV_NO_STARTUP_WIZARD", QStringLiteral("1"));
    MainWindowImpl mainWindow;
    mainWindow.prepare();
    QAction* saveAction = nullptr;
    // The action is found by its visible text, so a change of that label has to be made here too.
    // The ASSERT below guards the uses of the pointer that follow.
    for (QAction* action : mainWindow.getToolbar(QLatin1String(MainWindow::kMainToolbar))->actions()) {
        if (action->text() == QStringLiteral("Save session")) {
            saveAction = action;
        }
    }
    ASSERT_NE(nullptr, saveAction);
    EXPECT_FALSE(saveAction->isEnabled());

    const QString genome = createGenome(QStringLiteral("genome.morvdb"));
    const QString sessionPath = filePath(QStringLiteral("open.morvs"));
    ASSERT_NO_FATAL_FAILURE(createAndLoadSession(sessionPath, genome));
    ASSERT_EQ(sessionPath, currentSessionFile());
    EXPECT_TRUE(saveAction->isEnabled());

    // A copy replaces an older file of that name once it is whole.
    const QString copyPath = writeFile(QStringLiteral("copy.morvs"), "older file");
    mainWindow.saveSessionFile(copyPath);
    ASSERT_TRUE(waitFor([this] { return schedulerIdle(); }));
    mainWindow.loadSessionFile(copyPath);
    ASSERT_TRUE(waitFor([this] { return schedulerIdle(); }));
    ASSERT_EQ(copyPath, currentSessionFile());
    // The copy refers to the same genome database as the original, which is not copied along with
    // it.
    EXPECT_EQ(genome, AppContext::instance->getSession()->database()->dbi()->getDbiId());
    // Looks for leftovers whose name contains .copy.morvs. The finished copy has no leading dot
    // and so does not match.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".copy.morvs")),
              QStringList());

    // The copy is the open session by now, so its own path and the genome database are the two
    // files in use. Saving over either must be refused and leave its bytes as they were.
    for (const QString& openFile : {copyPath, genome}) {
        const QByteArray before = fileBytes(openFile);
        const std::shared_ptr<AnsweredBox> refused = answerNextMessageBox(QStringLiteral("OK"));
        mainWindow.saveSessionFile(openFile);
        ASSERT_TRUE(waitFor([refused] { return refused->answered; }));
        EXPECT_EQ(QStringLiteral("The file %1 is in use by the open session.").arg(openFile), refused->text);
        EXPECT_EQ(before, fileBytes(openFile));
    }

    CloseSessionTask::closeCurrentSession();
    // The action follows the session: off before one is loaded, on while it is open, and off again
    // as soon as it is closed.
    EXPECT_FALSE(saveAction->isEnabled());
    mainWindow.shutdown();
}

} // namespace
} // namespace Gix
