/*
 * Drives the wizard that creates a genome database through its four pages: location, FASTA files,
 * annotation files and task progress. The fixture holds a shown wizard and helpers that fill one
 * page after the other; pages pass their input on through the wizard's settings when they are
 * left, and create() starts the creation and waits for its end. File scans and the creation run as
 * tasks, so tests wait for them by condition. Modal dialogs block the call that opens them and
 * need their answer arranged beforehand. Results are checked in the page texts, in the settings,
 * on disk and by reading the finished database back.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/dbi/gixdbifactoryids.h"
#include "GixCore/dbi/gixdbiref.h"
#include "GixCore/dbi/gixfeaturedbi.h"
#include "GixCore/dbi/gixfeaturequery.h"
#include "GixCore/dbi/gixobjectdbi.h"
#include "GixCore/dbi/gixsequencedbi.h"
#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/settings.h"
#include "GixCore/globals/task.h"
#include "MorvCore/database.h"
#include "MorvGui/wizards/newdatabasewizard.h"
#include "MorvGui/wizards/newdatabasewizardannotationspage.h"
#include "MorvGui/wizards/newdatabasewizardgeneralpage.h"
#include "MorvGui/wizards/newdatabasewizardsequencespage.h"
#include "MorvGui/wizards/newdatabasewizardsequencespagelistitem.h"
#include "MorvGui/wizards/newdatabasewizardtaskprogresspage.h"
#include "support/qtprinters.h"
#include "wizardtest.h"

namespace Gix {
namespace {

// recent() reads the list of remembered databases under this key, so it has to match the one the
// wizard writes.
const QString kRecentKey = QStringLiteral("database/recent/");

// The path goes through GUrl so that it is spelled as a GUrl spells it, which lets tests compare
// it with texts in which the wizard shows file paths.
QString wizardData(const char* name) {
    return GUrl(testDataPath(QStringLiteral("wizard/") + QLatin1String(name))).getURLString();
}

QString genomeData(const char* name) {
    return GUrl(testDataPath(QStringLiteral("genome/") + QLatin1String(name))).getURLString();
}

class NewDatabaseWizardTest : public WizardTest {
protected:
    // Showing the wizard makes it enter its first page. Without that there is no current page for
    // next() to move on from.
    NewDatabaseWizardTest() { wizard.show(); }

    // The accessors for the pages cast without a check, so each page id must stay registered with
    // the page class named here.
    NewDatabaseWizardGeneralPage* general() {
        return static_cast<NewDatabaseWizardGeneralPage*>(wizard.page(NewDatabaseWizard::GeneralPageId));
    }
    NewDatabaseWizardSequencesPage* sequences() {
        return static_cast<NewDatabaseWizardSequencesPage*>(wizard.page(NewDatabaseWizard::SequencesPageId));
    }
    NewDatabaseWizardAnnotationsPage* annotations() {
        return static_cast<NewDatabaseWizardAnnotationsPage*>(wizard.page(NewDatabaseWizard::AnnotationsPageId));
    }
    NewDatabaseWizardTaskProgressPage* progress() {
        return static_cast<NewDatabaseWizardTaskProgressPage*>(wizard.page(NewDatabaseWizard::TaskProgressPageId));
    }
    QLineEdit* locationEdit() { return general()->findChild<QLineEdit*>(QStringLiteral("locationEdit")); }
    QAbstractButton* editButton() { return sequences()->findChild<QToolButton*>(QStringLiteral("editButton")); }
    // The row must exist, as item() gives null for others, and the list must hold no items of
    // another class, since the cast is unchecked.
    NewDatabaseWizardSequencesPageListItem* listItem(int row) {
        return static_cast<NewDatabaseWizardSequencesPageListItem*>(sequences()->list()->item(row));
    }
    QStringList itemTexts() {
        QStringList texts;
        for (int row = 0; row < sequences()->list()->count(); ++row) {
            texts.append(listItem(row)->text());
        }
        return texts;
    }

    // Types a location and stands on the sequences page.
    void toSequences() {
        locationEdit()->setText(filePath(QStringLiteral("db.morvdb")));
        wizard.next();
    }

    // Lists the files and waits for their scans to end.
    void addSequences(const QStringList& paths) {
        sequences()->addFiles(paths);
        // A scan that failed counts as ended too, so tests with unreadable files do not wait for a
        // success that never comes. The condition looks at the whole list, not just the new paths:
        // an empty `paths` waits for files listed earlier.
        ASSERT_TRUE(waitFor([this] {
            for (int row = 0; row < sequences()->list()->count(); ++row) {
                if (!listItem(row)->isScanned() && !listItem(row)->scanFailed()) {
                    return false;
                }
            }
            return true;
        }));
    }

    // Types the location and lists `fastaPaths` (chr1 and chr2 of
    // tests/data/genome unless given), then stands on the annotations page.
    void fillUpToAnnotations(const QString& location, QStringList fastaPaths = {}) {
        if (fastaPaths.isEmpty()) {
            fastaPaths = QStringList{genomeData("chr1.fa"), genomeData("chr2.fa")};
        }
        locationEdit()->setText(location);
        ASSERT_TRUE(general()->isComplete());
        wizard.next();
        // A fatal assertion in a helper leaves only that helper. The wrapper makes this function
        // stop as well, instead of going on with files whose scans have not ended.
        ASSERT_NO_FATAL_FAILURE(addSequences(fastaPaths));
        ASSERT_TRUE(sequences()->isComplete()) << sequences()->problemText().toStdString();
        wizard.next();
        // next() stays on the page when validation refuses, so the id tells whether the step was
        // really taken.
        ASSERT_EQ(NewDatabaseWizard::AnnotationsPageId, wizard.currentId());
    }

    // Presses Create and waits for the creation to end.
    void create() {
        wizard.next();
        ASSERT_EQ(NewDatabaseWizard::TaskProgressPageId, wizard.currentId());
        // The progress page becomes complete when the creation ends, whether it succeeded or
        // failed; callers tell the two apart by the status text. A question asked on the way must
        // have its answer arranged before create() is called.
        ASSERT_TRUE(waitFor([this] { return progress()->isComplete(); }));
    }

    // One line for each group and, indented by two spaces, one for each file below it. A single
    // list comparison thus checks the grouping, the order and the texts.
    QStringList treeTexts() {
        QStringList texts;
        QTreeWidget* tree = annotations()->tree();
        for (int row = 0; row < tree->topLevelItemCount(); ++row) {
            QTreeWidgetItem* group = tree->topLevelItem(row);
            texts.append(group->text(0));
            for (int child = 0; child < group->childCount(); ++child) {
                texts.append(QStringLiteral("  ") + group->child(child)->text(0));
            }
        }
        return texts;
    }

    QStringList recent() { return AppContext::instance->getSettings()->getValue(kRecentKey).toStringList(); }

    NewDatabaseWizard wizard;
};

// "name length" per chromosome, then "chromosome name" per gene (its
// top-level feature), as the database holds them.
QStringList storedGenome(const QString& path) {
    GixOpStatusImpl os;
    std::unique_ptr<Database> database = Database::load(GUrl(path), os);
    // After a failed load the empty list makes the caller's comparison fail too, but the cause is
    // in the message added here.
    if (database == nullptr) {
        ADD_FAILURE() << os.getError().toStdString();
        return {};
    }
    GixDbi* dbi = database->dbi();
    QStringList chromosomes;
    QStringList genes;
    for (const GixDataId& id : dbi->getObjectDbi()->getObjectsOfType(GixDataTypes::Sequence, 0, -1, os)) {
        const GixSequence sequence = dbi->getSequenceDbi()->getSequenceObject(id, os);
        chromosomes.append(QStringLiteral("%1 %2").arg(sequence.name).arg(sequence.length));
        GixFeatureQuery query;
        query.sequenceId = id;
        // Without this the parts below a gene would be returned as well and could add names of
        // their own to the list.
        query.topLevelOnly = true;
        std::unique_ptr<GixDbiIterator<GixFeature>> rows = dbi->getFeatureDbi()->getFeatures(query, os);
        while (rows != nullptr && rows->hasNext()) {
            for (const GixFeatureKey& key : dbi->getFeatureDbi()->getFeatureKeys(rows->next().id, os)) {
                if (key.name == QStringLiteral("name")) {
                    genes.append(sequence.name + QLatin1Char(' ') + key.value);
                }
            }
        }
    }
    // The error status is shared by the calls in the loops and looked at once at the end. A query
    // that fails gives too few entries, and this line then says why.
    EXPECT_FALSE(os.hasError()) << os.getError().toStdString();
    // The two lists are sorted apart and then joined, so chromosomes come first whatever the
    // storage order: "chr1 120" and "chr2 90" before "chr1 T1.1". The order is textual, which the
    // expected lists must follow.
    chromosomes.sort();
    genes.sort();
    return chromosomes + genes;
}

TEST_F(NewDatabaseWizardTest, PagesHaveTitlesAndTheFormsTheirNames) {
    EXPECT_EQ(QStringLiteral("Creating new database"), general()->title());
    EXPECT_EQ(QStringLiteral("Select new database location"), general()->subTitle());
    EXPECT_EQ(QStringLiteral("Select FASTA files with sequences and setup aliases"), sequences()->subTitle());
    EXPECT_EQ(QStringLiteral("Select files with annotations"), annotations()->subTitle());
    EXPECT_EQ(QStringLiteral("Task progress"), progress()->subTitle());
    EXPECT_EQ(QStringLiteral("Starting database creation task"), progress()->statusText());
    // Other tests find these widgets by object name, so a renamed widget shows up here as a plain
    // message rather than as a null pointer elsewhere.
    for (const char* name : {"addButton", "removeButton", "editButton", "listWidget"}) {
        EXPECT_NE(nullptr, sequences()->findChild<QWidget*>(QLatin1String(name))) << name;
    }
    EXPECT_NE(nullptr, general()->findChild<QWidget*>(QStringLiteral("locationButton")));
    EXPECT_NE(nullptr, annotations()->findChild<QWidget*>(QStringLiteral("treeWidget")));
}

TEST_F(NewDatabaseWizardTest, NextNeedsALocalLocation) {
    const struct {
        QString location;
        bool complete;
    } cases[] = {
        {QString(), false},
        {QStringLiteral("ftp://example.org/genome.morvdb"), false},
        {QStringLiteral("http://example.org/genome.morvdb"), false},
        {QStringLiteral("/tmp/genome.morvdb"), true},
    };
    // The button is checked along with the page because it changes only when the page announces
    // that its completeness changed. The page is not left, so nothing is created at the /tmp path.
    for (const auto& each : cases) {
        locationEdit()->setText(each.location);
        EXPECT_EQ(each.complete, general()->isComplete()) << each.location.toStdString();
        EXPECT_EQ(each.complete, wizard.button(QWizard::NextButton)->isEnabled()) << each.location.toStdString();
    }
}

TEST_F(NewDatabaseWizardTest, TypedLocationGetsItsSuffix) {
    const struct {
        const char* typed;
        const char* used;
    } cases[] = {
        {"genome", "genome.morvdb"},
        {"genome.morvdb", "genome.morvdb"},
        {"genome.MorvDB", "genome.MorvDB"},
        {"genome.db", "genome.db.morvdb"},
    };
    // The suffix is matched without regard to case, so genome.MorvDB stays as typed. Another
    // extension is not replaced: genome.db becomes genome.db.morvdb. The change happens in
    // validatePage() and is written to both the settings and the edit field.
    for (const auto& each : cases) {
        locationEdit()->setText(filePath(QLatin1String(each.typed)));
        EXPECT_TRUE(general()->validatePage());
        EXPECT_EQ(GUrl(filePath(QLatin1String(each.used))), wizard.settings().databaseUrl) << each.typed;
        EXPECT_EQ(filePath(QLatin1String(each.used)), locationEdit()->text());
    }
    // The save dialog's pick stays as picked.
    general()->setChosenLocation(filePath(QStringLiteral("picked")));
    EXPECT_TRUE(general()->validatePage());
    // A picked name without the suffix is taken unchanged, unlike the same name typed by hand.
    EXPECT_EQ(GUrl(filePath(QStringLiteral("picked"))), wizard.settings().databaseUrl);
}

TEST_F(NewDatabaseWizardTest, HandedOverFilesFillThePagesBesideAProposedLocation) {
    // Copied into the test's own directory because the location is proposed next to the FASTA
    // file, and the database must not land among the test data.
    const QString fasta = writeFile(QStringLiteral("genome.fa.gz"), fileBytes(wizardData("genome.fa.gz")));
    // Takes the name that would be proposed first. genome.fa.gz leads to genome.morvdb, and as
    // that exists the proposal becomes genome-2.morvdb.
    writeFile(QStringLiteral("genome.morvdb"), "keep me");
    NewDatabaseWizard handed;
    // The files are handed over before the wizard is shown, and it must still start on the first
    // page, so that the proposed location can be seen and changed.
    handed.addInputFiles({fasta}, {wizardData("genes.gtf"), wizardData("chr2.gene")});
    handed.show();
    ASSERT_EQ(NewDatabaseWizard::GeneralPageId, handed.currentId());
    auto* page = static_cast<NewDatabaseWizardGeneralPage*>(handed.page(NewDatabaseWizard::GeneralPageId));
    const QString location = filePath(QStringLiteral("genome-2.morvdb"));
    EXPECT_EQ(location, page->findChild<QLineEdit*>(QStringLiteral("locationEdit"))->text());
    // isHidden() asks about the label's own state and does not depend on whether its parents are
    // on screen.
    EXPECT_FALSE(page->findChild<QLabel*>(QStringLiteral("proposalLabel"))->isHidden());
    handed.next();
    auto* fastaPage = static_cast<NewDatabaseWizardSequencesPage*>(handed.page(NewDatabaseWizard::SequencesPageId));
    ASSERT_EQ(1, fastaPage->list()->count());
    // The handed-over FASTA file is scanned like one added by hand, and next() would be refused
    // until its chromosomes are known.
    ASSERT_TRUE(waitFor([fastaPage] { return fastaPage->isComplete(); }));
    handed.next();
    ASSERT_EQ(NewDatabaseWizard::AnnotationsPageId, handed.currentId());
    auto* annotationsPage =
        static_cast<NewDatabaseWizardAnnotationsPage*>(handed.page(NewDatabaseWizard::AnnotationsPageId));
    // Two groups, not two files in one: the gene file belongs to chr2, while the GTF file names
    // its chromosomes itself.
    EXPECT_EQ(2, annotationsPage->tree()->topLevelItemCount());
    handed.next();
    auto* last = static_cast<NewDatabaseWizardTaskProgressPage*>(handed.page(NewDatabaseWizard::TaskProgressPageId));
    ASSERT_TRUE(waitFor([last] { return last->isComplete(); }));
    EXPECT_EQ(QStringLiteral("Success. New database is created: %1").arg(location), last->statusText());
    EXPECT_EQ((QStringList{QStringLiteral("chr1 120"), QStringLiteral("chr2 90"), QStringLiteral("chr3 70"),
                           QStringLiteral("chr1 T1.1"), QStringLiteral("chr1 T1.2"), QStringLiteral("chr1 T2.1"),
                           QStringLiteral("chr2 GENEX"), QStringLiteral("chr2 T3.1"), QStringLiteral("chr3 T4.1")}),
              storedGenome(location));
    // The occupied name was only avoided; the file that holds it must come out with its bytes
    // unchanged.
    EXPECT_EQ(QByteArray("keep me"), fileBytes(filePath(QStringLiteral("genome.morvdb"))));
}

TEST_F(NewDatabaseWizardTest, FailedImportShowsItsCauseAndCreateRetriesWithTheFilesKept) {
    const QString location = filePath(QStringLiteral("genome.morvdb"));
    const QByteArray goodLine = "chr1\ttest\texon\t5\t30\t.\t+\t.\tgene_id \"G1\"; transcript_id \"T1\";\n";
    const QByteArray badLine = "chr1\ttest\texon\tx40\t50\t.\t+\t.\tgene_id \"G1\"; transcript_id \"T1\";\n";
    const QString gtf = writeFile(QStringLiteral("genes.gtf"), goodLine + badLine);
    fillUpToAnnotations(location, {wizardData("genome.fa")});
    annotations()->addFiles({gtf});
    // Remembered so that the page can be compared after the failed run: going back must not lose
    // the listed files.
    const QStringList tree = treeTexts();
    create();
    const QString status = progress()->statusText();
    EXPECT_TRUE(status.startsWith(QStringLiteral("Database creation failed: %1, line 2: ").arg(gtf)))
        << status.toStdString();
    // The status line carries just the cause with its file and line. The nested report of the
    // subtasks belongs in the details, which the user opens by a button.
    EXPECT_FALSE(status.contains(QStringLiteral("Subtask"))) << status.toStdString();
    EXPECT_TRUE(progress()->detailsText().contains(QStringLiteral("Subtask {")))
        << progress()->detailsText().toStdString();
    EXPECT_FALSE(progress()->findChild<QToolButton*>(QStringLiteral("detailsButton"))->isHidden());
    EXPECT_LT(progress()->progressValue(), 100);
    // Hidden files are listed too, so a leftover of the half-built database would be noticed
    // whichever way it is named. The GTF file is the one this test wrote itself.
    EXPECT_EQ(QStringList{QStringLiteral("genes.gtf")}, QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
        << "neither the database nor its part file";
    ASSERT_TRUE(wizard.button(QWizard::BackButton)->isEnabled());

    wizard.button(QWizard::BackButton)->click();
    ASSERT_EQ(NewDatabaseWizard::AnnotationsPageId, wizard.currentId());
    EXPECT_EQ(tree, treeTexts());
    // After a failed run the Create text is on the next button, while on a first pass the tests
    // find it on the commit button.
    EXPECT_EQ(QStringLiteral("Create"), wizard.button(QWizard::NextButton)->text());
    // The wizard holds the path, not the content, so the second run reads the repaired file
    // without it being added again.
    writeFile(QStringLiteral("genes.gtf"), goodLine);
    create();
    EXPECT_EQ(QStringLiteral("Success. New database is created: %1").arg(location), progress()->statusText());
    EXPECT_EQ(100, progress()->progressValue());
    // After a success there is no way back, in contrast to the failed run above.
    EXPECT_FALSE(wizard.button(QWizard::BackButton)->isEnabled());
    // One entry after two runs: the failed one was not remembered.
    EXPECT_EQ(QStringList{location}, recent());
}

TEST_F(NewDatabaseWizardTest, FileOfOneRecordIsAliasedByItsNameUpToTheFirstDot) {
    toSequences();
    const QString gzipped = writeThroughAdapter(filePath(QStringLiteral("chr1.fa.gz")), ">NC_1 first\nACGT\n");
    const QString plain = genomeData("chr2.fa");
    // addFiles() is called directly, not through addSequences(), because the texts shown during
    // the scans are to be seen. No events are handled before the next check, so the scans cannot
    // have reported yet.
    sequences()->addFiles({gzipped, plain});
    // Until the scans have told what the files hold.
    EXPECT_EQ((QStringList{QStringLiteral("chr1.fa.gz : reading chromosome names…"),
                           QStringLiteral("chr2.fa : reading chromosome names…")}),
              itemTexts());
    EXPECT_FALSE(wizard.button(QWizard::NextButton)->isEnabled());

    // Adds nothing and only waits for the two scans started above.
    ASSERT_NO_FATAL_FAILURE(addSequences({}));
    EXPECT_EQ((QStringList{QStringLiteral("chr1 : ") + gzipped, QStringLiteral("chr2 : ") + plain}), itemTexts());
    EXPECT_TRUE(wizard.button(QWizard::NextButton)->isEnabled());
    wizard.next();
    const QList<ChromosomeInput>& inputs = wizard.settings().inputs;
    ASSERT_EQ(2, inputs.size());
    // chr1.fa.gz is cut at the first dot, not the last, so the alias is chr1 and not chr1.fa. The
    // record's own name NC_1 is not used for a file with one record.
    EXPECT_EQ(QStringLiteral("chr1"), inputs[0].alias);
    EXPECT_EQ(GUrl(gzipped), inputs[0].fastaUrl);
    EXPECT_EQ(QStringLiteral("Create"), wizard.button(QWizard::CommitButton)->text());
}

TEST_F(NewDatabaseWizardTest, EditedAliasReplacesTheOldOne) {
    toSequences();
    const QString fasta = genomeData("chr1.fa");
    ASSERT_NO_FATAL_FAILURE(addSequences({fasta}));
    QListWidget* list = sequences()->list();
    // The edit button works on the current row, so it stays disabled until one is chosen.
    list->setCurrentRow(0);
    ASSERT_TRUE(editButton()->isEnabled());
    const struct {
        QString prefilled;
        QString alias;
        bool complete;
    } edits[] = {
        {QStringLiteral("chr1"), QStringLiteral("chrX"), true},
        // Kept, but a chromosome without a name cannot be stored.
        {QStringLiteral("chrX"), QString(), false},
    };
    // The rounds build on each other: the first turns chr1 into chrX, and the second must find
    // chrX prefilled, which shows that the new alias was stored. An empty alias is accepted by the
    // dialog but leaves the page incomplete.
    for (const auto& edit : edits) {
        const QString alias = edit.alias;
        QString prefilled;
        // The timer is set before the click because click() does not return while the modal dialog
        // is open. It fires in the dialog's own event loop, fills in the alias and closes it.
        // `prefilled` is captured by reference and outlives the dialog.
        QTimer::singleShot(0, [&prefilled, alias] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(nullptr, dialog);
            prefilled = dialog->textValue();
            dialog->setTextValue(alias);
            dialog->accept();
        });
        editButton()->click();
        EXPECT_EQ(alias + QStringLiteral(" : ") + fasta, list->item(0)->text());
        EXPECT_EQ(edit.prefilled, prefilled);
        EXPECT_EQ(edit.complete, sequences()->isComplete()) << sequences()->problemText().toStdString();
    }
    EXPECT_EQ(QStringLiteral("chr1.fa needs an alias to name its chromosome."), sequences()->problemText());
}

TEST_F(NewDatabaseWizardTest, FileOfSeveralRecordsShowsItsChromosomesAndHasNoAlias) {
    toSequences();
    const QString four = writeFile(QStringLiteral("four.fa"), ">chrA\nAC\n>chrB\nGT\n>chrC\nAA\n>chrD x\nCC\n");
    ASSERT_NO_FATAL_FAILURE(addSequences({wizardData("genome.fa"), four}));
    // Up to three names are written out. With a fourth the text ends in an ellipsis after the
    // third, and the tooltip has the full list. The name is the header up to the first blank, so
    // "chrD x" gives chrD.
    EXPECT_EQ((QStringList{QStringLiteral("genome.fa : 3 chromosomes (chr1, chr2, chr3)"),
                           QStringLiteral("four.fa : 4 chromosomes (chrA, chrB, chrC, …)")}),
              itemTexts());
    EXPECT_TRUE(listItem(1)->toolTip().contains(QStringLiteral("chrA, chrB, chrC, chrD")))
        << listItem(1)->toolTip().toStdString();

    // The pencil is off for it, and activating it explains why instead of
    // asking for an alias.
    sequences()->list()->setCurrentRow(1);
    EXPECT_FALSE(editButton()->isEnabled());
    // The answer is arranged before the signal is emitted, since the message box blocks the
    // emitting line until it is closed.
    const std::shared_ptr<AnsweredBox> box = answerNextMessageBox(QStringLiteral("OK"));
    Q_EMIT sequences()->list()->itemActivated(listItem(1));
    ASSERT_TRUE(box->answered);
    EXPECT_TRUE(box->text.contains(QStringLiteral("four.fa"))) << box->text.toStdString();
    EXPECT_EQ(QStringLiteral("four.fa : 4 chromosomes (chrA, chrB, chrC, …)"), listItem(1)->text());

    // No alias is needed here: the records name their chromosomes.
    ASSERT_TRUE(sequences()->isComplete());
    wizard.next();
    // The map is filled when the page is left and is keyed by the path of the file. The later
    // pages can match annotations against these names.
    EXPECT_EQ((QStringList{QStringLiteral("chr1"), QStringLiteral("chr2"), QStringLiteral("chr3")}),
              wizard.headerNamedChromosomes().value(wizardData("genome.fa")));
}

TEST_F(NewDatabaseWizardTest, ChromosomeNamesGivenTwiceKeepNextDisabled) {
    const QString chr2 = genomeData("chr2.fa");
    // A name may clash between a record and an alias, as with chr2 in genome.fa and the alias of
    // chr2.fa. The same file listed twice clashes too, but is reported as a repeated file, because
    // a new alias would be the wrong advice.
    const struct {
        const char* name;
        QStringList files;
        QString problem;
    } cases[] = {
        {"a record and an alias", {wizardData("genome.fa"), chr2},
         QStringLiteral("More than one chromosome is named chr2 (in genome.fa, chr2.fa).")},
        {"one file twice", {chr2, chr2}, QStringLiteral("chr2.fa is listed more than once.")},
    };
    toSequences();
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // Emptied in each round, or the files of the previous case would add clashes of their own.
        sequences()->list()->clear();
        ASSERT_NO_FATAL_FAILURE(addSequences(each.files));
        EXPECT_EQ(each.problem, sequences()->problemText());
        EXPECT_FALSE(wizard.button(QWizard::NextButton)->isEnabled());
        EXPECT_TRUE(sequences()->findChild<QLabel*>(QStringLiteral("problemLabel"))->isVisibleTo(sequences()));
    }

    // Another alias for the one-record file settles it.
    sequences()->list()->clear();
    ASSERT_NO_FATAL_FAILURE(addSequences({wizardData("genome.fa"), chr2}));
    sequences()->list()->setCurrentRow(1);
    // Renaming chr2.fa to chr2b ends the clash with the chr2 record of genome.fa. The list is then
    // accepted without removing a file.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(nullptr, dialog);
        dialog->setTextValue(QStringLiteral("chr2b"));
        dialog->accept();
    });
    editButton()->click();
    EXPECT_EQ(QString(), sequences()->problemText());
    EXPECT_TRUE(wizard.button(QWizard::NextButton)->isEnabled());
}

TEST_F(NewDatabaseWizardTest, UnreadableFileShowsItsErrorUntilRemoved) {
    toSequences();
    // A GTF line under a FASTA name: the content decides, not the suffix. The scan ends as failed,
    // which addSequences() accepts as an end.
    const QString notFasta =
        writeFile(QStringLiteral("genes.fa"), "chr1\ttest\texon\t1\t10\t.\t+\t.\tgene_id \"g\";\n");
    ASSERT_NO_FATAL_FAILURE(addSequences({genomeData("chr1.fa"), notFasta}));
    EXPECT_EQ(
        QStringLiteral("genes.fa : %1 is not a FASTA file: it does not begin with a '>' header line").arg(notFasta),
        listItem(1)->text());
    EXPECT_FALSE(wizard.button(QWizard::NextButton)->isEnabled());
    EXPECT_EQ(QStringLiteral("Remove the files that could not be read to go on."), sequences()->problemText());

    // The remove button takes the selected items, whereas editing goes by the current row. With
    // the unreadable file gone, the one good file is enough to go on.
    sequences()->list()->item(1)->setSelected(true);
    sequences()->findChild<QToolButton*>(QStringLiteral("removeButton"))->click();
    EXPECT_TRUE(wizard.button(QWizard::NextButton)->isEnabled());
}

TEST_F(NewDatabaseWizardTest, RemovingAFileCancelsItsScan) {
    toSequences();
    // Added without waiting, since the scan has to be still running when its file is removed.
    sequences()->addFiles({wizardData("genome.fa.gz")});
    // The task can be deleted once it has ended, and a QPointer turns null then instead of
    // dangling.
    QPointer<Task> scan = listItem(0)->scanTask();
    ASSERT_NE(nullptr, scan.data());
    bool canceled = false;
    // The outcome is noted when the task reports that it finished, because afterwards the task may
    // no longer exist to be asked.
    QObject::connect(scan, &Task::si_stateChanged, [&canceled, scan] {
        if (scan->isFinished()) {
            canceled = scan->isCanceled();
        }
    });
    listItem(0)->setSelected(true);
    sequences()->findChild<QToolButton*>(QStringLiteral("removeButton"))->click();
    EXPECT_EQ(0, sequences()->list()->count());
    // Removing the row does not end the task at once. Waiting makes sure the last state change has
    // arrived before `canceled` is read, and that the callback does not outlive the local it
    // writes to.
    ASSERT_TRUE(waitFor([this] { return schedulerIdle(); }));
    EXPECT_TRUE(canceled);
    // An empty list is not complete either, so removing the last file disables Next.
    EXPECT_FALSE(wizard.button(QWizard::NextButton)->isEnabled());
}

TEST_F(NewDatabaseWizardTest, GeneFilesPairWithAnAliasOrARecordAndGenomeWideFilesNameTheirOwn) {
    const QString chrM = writeFile(QStringLiteral("chrM.fa"), ">NC_012920.1 mitochondrion\nGATCACAGGT\n");
    // Named as the import would match it: MT is chrM.
    const QString chrMGenes =
        writeFile(QStringLiteral("chrM.gene"), "#MT 10 bp\nGN MT1 ~ LO x + 2..5 1..8 ~ EB 1 ~ EE 8 ~\n> x\n");
    const QString chr2Genes = wizardData("chr2.gene");
    const QString gtf = wizardData("genes.gtf");
    // The order fixes the indexes used below: inputs[0] is chrM.fa, whose single record takes its
    // alias from the file name, and inputs[1] is genome.fa with its three records.
    fillUpToAnnotations(filePath(QStringLiteral("db.morvdb")), {chrM, wizardData("genome.fa")});
    annotations()->addFiles({chrMGenes, chr2Genes, gtf});
    const QString allChromosomes = QStringLiteral("All chromosomes (records name their chromosome)");
    EXPECT_EQ((QStringList{QStringLiteral("chrM"), QStringLiteral("  ") + chrMGenes, QStringLiteral("chr2"),
                           QStringLiteral("  ") + chr2Genes, allChromosomes, QStringLiteral("  %1 (GTF)").arg(gtf)}),
              treeTexts());
    // A reference, so the checks after going back and forth see the settings as they are by then.
    const CreateDatabaseSettings& settings = wizard.settings();
    // A gene file goes to the input whose alias it matches. chr2 is one record among several in
    // genome.fa, so its gene file cannot be tied to that whole input and joins the GTF file in the
    // list for the genome.
    EXPECT_EQ(QList<GUrl>{GUrl(chrMGenes)}, settings.inputs[0].annotationUrls);
    EXPECT_TRUE(settings.inputs[1].annotationUrls.isEmpty());
    EXPECT_EQ((QList<GUrl>{GUrl(chr2Genes), GUrl(gtf)}), settings.annotationUrls);
    EXPECT_TRUE(wizard.button(QWizard::CommitButton)->isEnabled());

    // Without the file of several records chr2 is gone: its gene file
    // waits, flagged, to be removed.
    wizard.back();
    // Removing genome.fa takes chr2 away while its gene file stays listed on the next page.
    sequences()->list()->item(1)->setSelected(true);
    sequences()->findChild<QToolButton*>(QStringLiteral("removeButton"))->click();
    wizard.next();
    const QString unmatched = QStringLiteral("Matching no chromosome: remove to go on");
    EXPECT_EQ((QStringList{QStringLiteral("chrM"), QStringLiteral("  ") + chrMGenes, unmatched,
                           QStringLiteral("  %1 (annotates chr2)").arg(chr2Genes), allChromosomes,
                           QStringLiteral("  %1 (GTF)").arg(gtf)}),
              treeTexts());
    // The unmatched file is left out of the settings as well as being flagged, and Create stays
    // disabled until the user removes it.
    EXPECT_EQ(QList<GUrl>{GUrl(gtf)}, settings.annotationUrls);
    EXPECT_FALSE(wizard.button(QWizard::CommitButton)->isEnabled());

    QTreeWidget* tree = annotations()->tree();
    // The groups are chrM at 0, the unmatched one at 1 and the genome-wide one at 2. Removing a
    // group removes its files, and the genome-wide group moves up to 1. Its only file is removed
    // next, and the emptied group goes with it.
    tree->setCurrentItem(tree->topLevelItem(1));
    annotations()->removeCurrentItem();
    tree->setCurrentItem(tree->topLevelItem(1)->child(0));
    annotations()->removeCurrentItem();
    EXPECT_EQ((QStringList{QStringLiteral("chrM"), QStringLiteral("  ") + chrMGenes}), treeTexts());
    EXPECT_TRUE(settings.annotationUrls.isEmpty());
    EXPECT_TRUE(wizard.button(QWizard::CommitButton)->isEnabled());
}

TEST_F(NewDatabaseWizardTest, AnnotationFilesPairByTheirHeader) {
    fillUpToAnnotations(filePath(QStringLiteral("db.morvdb")));
    const QString unmapped = testDataPath(QStringLiteral("genes/chr17_two_genes.gene"));
    // Each rejected file opens its own message box, so an answer is arranged before each of the
    // three calls. None of the rejected files may enter the tree, which the comparison after them
    // confirms.
    const std::shared_ptr<AnsweredBox> box = answerNextMessageBox(QStringLiteral("OK"));
    annotations()->addFiles({unmapped});
    ASSERT_TRUE(box->answered);
    EXPECT_EQ(QStringLiteral("Error!"), box->title);
    EXPECT_EQ(QStringLiteral("Failed to map file with annotations to sequence %1\n"
                             "It annotates chr17, which none of the FASTA files holds.")
                  .arg(unmapped),
              box->text);

    const std::shared_ptr<AnsweredBox> missing = answerNextMessageBox(QStringLiteral("OK"));
    annotations()->addFiles({filePath(QStringLiteral("missing.gene"))});
    ASSERT_TRUE(missing->answered);
    EXPECT_EQ(QStringLiteral("Error!"), missing->title);
    EXPECT_EQ(QStringLiteral("No such file: %1").arg(filePath(QStringLiteral("missing.gene"))), missing->text);

    const std::shared_ptr<AnsweredBox> fasta = answerNextMessageBox(QStringLiteral("OK"));
    // An existing file of the wrong kind gets another message than a missing one: its content is
    // looked at, and a FASTA file is none of the accepted formats.
    annotations()->addFiles({genomeData("chr2.fa")});
    ASSERT_TRUE(fasta->answered);
    EXPECT_EQ(QStringLiteral("%1 is no annotation file: expected the gene format, GTF, GFF3 or BED")
                  .arg(genomeData("chr2.fa")),
              fasta->text);

    const QString chr1Genes = genomeData("chr1.gene");
    // The same file given twice is listed once and imported once. chr1.fa has a single record, so
    // the gene file goes to that input and not to the genome-wide list.
    annotations()->addFiles({chr1Genes, chr1Genes});
    EXPECT_EQ((QStringList{QStringLiteral("chr1"), QStringLiteral("  ") + chr1Genes}), treeTexts());
    EXPECT_EQ(QList<GUrl>{GUrl(chr1Genes)}, wizard.settings().inputs[0].annotationUrls);
    EXPECT_TRUE(wizard.settings().annotationUrls.isEmpty());

    // Back and forth keeps the file.
    wizard.back();
    wizard.next();
    EXPECT_EQ((QStringList{QStringLiteral("chr1"), QStringLiteral("  ") + chr1Genes}), treeTexts());
    EXPECT_EQ(QList<GUrl>{GUrl(chr1Genes)}, wizard.settings().inputs[0].annotationUrls);

    // A removed file is not imported either.
    QTreeWidget* tree = annotations()->tree();
    // The file itself is removed this time, not its group; the group disappears with its last
    // file.
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    annotations()->removeCurrentItem();
    EXPECT_EQ(0, tree->topLevelItemCount());
    EXPECT_TRUE(wizard.settings().inputs[0].annotationUrls.isEmpty());
}

TEST_F(NewDatabaseWizardTest, CreatesTheDatabaseAndRemembersItOnce) {
    const QString location = filePath(QStringLiteral("genome.morvdb"));
    // The second run replaces the database made by the first. No message box is answered here,
    // because a picked location brings no further question, and the list of recent databases must
    // still have one entry.
    for (int run = 0; run < 2; ++run) {
        NewDatabaseWizard repeat;
        repeat.show();
        auto* page = static_cast<NewDatabaseWizardGeneralPage*>(repeat.page(NewDatabaseWizard::GeneralPageId));
        // Picked in the save dialog, which asked about the existing file.
        page->setChosenLocation(location);
        repeat.next();
        auto* fastaPage = static_cast<NewDatabaseWizardSequencesPage*>(repeat.page(NewDatabaseWizard::SequencesPageId));
        fastaPage->addFiles({genomeData("chr1.fa")});
        ASSERT_TRUE(waitFor([fastaPage] { return fastaPage->isComplete(); }));
        repeat.next();
        static_cast<NewDatabaseWizardAnnotationsPage*>(repeat.page(NewDatabaseWizard::AnnotationsPageId))
            ->addFiles({genomeData("chr1.gene")});
        repeat.next();
        auto* last = static_cast<NewDatabaseWizardTaskProgressPage*>(repeat.page(NewDatabaseWizard::TaskProgressPageId));
        // Checked right after next(), before any events are handled, so the creation cannot have
        // reported its end. Finish must be off while it runs.
        ASSERT_FALSE(repeat.button(QWizard::FinishButton)->isEnabled());
        ASSERT_TRUE(waitFor([last] { return last->isComplete(); }));
        EXPECT_EQ(QStringLiteral("Success. New database is created: %1").arg(location), last->statusText());
        EXPECT_TRUE(repeat.button(QWizard::FinishButton)->isEnabled());
        EXPECT_EQ(QStringList{location}, recent()) << "run " << run;
    }
}

TEST_F(NewDatabaseWizardTest, BuildsAGenomeFromOneFastaFileOfEveryChromosomeAndAGtfFile) {
    // The plain and the gzipped file must give the same genome. Each has a location of its own,
    // genome.fa.morvdb and genome.fa.gz.morvdb, so the second run does not replace the first
    // database.
    for (const char* fasta : {"genome.fa", "genome.fa.gz"}) {
        SCOPED_TRACE(fasta);
        const QString location = filePath(QLatin1String(fasta) + QStringLiteral(".morvdb"));
        NewDatabaseWizard each;
        each.show();
        static_cast<NewDatabaseWizardGeneralPage*>(each.page(NewDatabaseWizard::GeneralPageId))
            ->setChosenLocation(location);
        each.next();
        auto* fastaPage = static_cast<NewDatabaseWizardSequencesPage*>(each.page(NewDatabaseWizard::SequencesPageId));
        fastaPage->addFiles({wizardData(fasta)});
        ASSERT_TRUE(waitFor([fastaPage] { return fastaPage->isComplete(); }));
        each.next();
        // The GTF names the third chromosome "3".
        static_cast<NewDatabaseWizardAnnotationsPage*>(each.page(NewDatabaseWizard::AnnotationsPageId))
            ->addFiles({wizardData("genes.gtf"), wizardData("chr2.gene")});
        each.next();
        auto* last = static_cast<NewDatabaseWizardTaskProgressPage*>(each.page(NewDatabaseWizard::TaskProgressPageId));
        ASSERT_TRUE(waitFor([last] { return last->isComplete(); }));
        EXPECT_EQ(QStringLiteral("Success. New database is created: %1").arg(location), last->statusText());
        EXPECT_EQ((QStringList{QStringLiteral("chr1 120"), QStringLiteral("chr2 90"), QStringLiteral("chr3 70"),
                               QStringLiteral("chr1 T1.1"), QStringLiteral("chr1 T1.2"), QStringLiteral("chr1 T2.1"),
                               QStringLiteral("chr2 GENEX"), QStringLiteral("chr2 T3.1"), QStringLiteral("chr3 T4.1")}),
                  storedGenome(location));
    }
}

TEST_F(NewDatabaseWizardTest, WarningsOfTheImportsFollowTheSuccessLine) {
    const QString location = filePath(QStringLiteral("genome.morvdb"));
    // The second record lies on a chromosome that genome.fa does not hold. It is skipped with a
    // warning and does not fail the import, so the database is created and remembered as usual.
    const QString gtf = writeFile(
        QStringLiteral("partly.gtf"),
        "chr1\ttest\texon\t5\t30\t.\t+\t.\tgene_id \"G1\"; transcript_id \"T1\";\n"
        "chrUn_KI270302v1\ttest\texon\t5\t30\t.\t+\t.\tgene_id \"G9\"; transcript_id \"T9\";\n");
    fillUpToAnnotations(location, {wizardData("genome.fa")});
    annotations()->addFiles({gtf});
    create();
    const QString status = progress()->statusText();
    EXPECT_TRUE(status.startsWith(QStringLiteral("Success. New database is created: %1\n\nWarnings:\n").arg(location)))
        << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("chrUn_KI270302v1"))) << status.toStdString();
    EXPECT_EQ(QStringList{location}, recent());
}

// A gene file that does not quite fit its chromosome is stored, and what
// looked wrong is listed under the success line.
TEST_F(NewDatabaseWizardTest, WarningsOfAGeneFileFollowTheSuccessLine) {
    const QString location = filePath(QStringLiteral("genome.morvdb"));
    const QString genes =
        writeFile(QStringLiteral("chr1.gene"), "#chr1 99 bp\nGN A ~ LO x + 3..8 2..10 ~ EB 2,9 ~ EE 4,11 ~ > x\n");
    fillUpToAnnotations(location);
    annotations()->addFiles({genes});
    create();
    EXPECT_EQ(QStringLiteral("Success. New database is created: %1\n\nWarnings:\n"
                             "%2, line 1: the header gives a length of 99 bases, but chromosome chr1 has 17\n"
                             "1 exon of %2 lies outside its gene (line 2, gene A: 9..11 not within 2..10)")
                  .arg(location, genes),
              progress()->statusText());
    EXPECT_EQ(QStringList{location}, recent());
}

TEST_F(NewDatabaseWizardTest, FailedCreationShowsTheErrorAndLeavesNoFile) {
    const QString location = filePath(QStringLiteral("genome.morvdb"));
    fillUpToAnnotations(location);
    // Changed in the settings after the pages have accepted their files, so that the error comes
    // up in the creation task. A missing file given to the sequences page would already fail its
    // scan there.
    wizard.settings().inputs[1].fastaUrl = GUrl(filePath(QStringLiteral("missing.fa")));
    create();
    EXPECT_TRUE(progress()->statusText().startsWith(QStringLiteral("Database creation failed: ")))
        << progress()->statusText().toStdString();
    EXPECT_TRUE(progress()->statusText().endsWith(QLatin1Char('!')));
    // Neither the file nor an entry among the recent databases may be left of a failed creation.
    EXPECT_FALSE(QFile::exists(location));
    EXPECT_TRUE(recent().isEmpty());
}

// The new database is built beside the old one, which goes only once the
// new one is whole.
TEST_F(NewDatabaseWizardTest, FailedReplacementKeepsTheOldDatabaseAndLeavesNoPartFile) {
    const QString location = createGenome(QStringLiteral("genome.morvdb"));
    const QByteArray before = fileBytes(location);
    // Set as a picked location, so the existing database raises no question and create() is not
    // held up by a message box.
    general()->setChosenLocation(location);
    wizard.next();
    ASSERT_NO_FATAL_FAILURE(addSequences({genomeData("chr1.fa"), genomeData("chr2.fa")}));
    wizard.next();
    wizard.settings().inputs[1].fastaUrl = GUrl(filePath(QStringLiteral("missing.fa")));
    create();
    EXPECT_TRUE(progress()->statusText().startsWith(QStringLiteral("Database creation failed: ")))
        << progress()->statusText().toStdString();
    EXPECT_EQ(before, fileBytes(location));
    // Keeps the names that contain genome.morvdb, hidden ones included. A part file whose name is
    // built on that of the database would show up as a second entry.
    EXPECT_EQ(QStringList{QStringLiteral("genome.morvdb")},
              QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("genome.morvdb")));
}

// The creation runs on under the scheduler and still ends the replacement.
TEST_F(NewDatabaseWizardTest, DatabaseReplacesTheOldOneEvenWhenTheWizardClosesFirst) {
    const QString location = createGenome(QStringLiteral("genome.morvdb"));
    {
        auto closing = std::make_unique<NewDatabaseWizard>();
        closing->show();
        static_cast<NewDatabaseWizardGeneralPage*>(closing->page(NewDatabaseWizard::GeneralPageId))
            ->setChosenLocation(location);
        closing->next();
        auto* fastaPage =
            static_cast<NewDatabaseWizardSequencesPage*>(closing->page(NewDatabaseWizard::SequencesPageId));
        fastaPage->addFiles({genomeData("chr2.fa")});
        ASSERT_TRUE(waitFor([fastaPage] { return fastaPage->isComplete(); }));
        closing->next();
        // The first step leads to the annotations page, where nothing is added, and the second
        // starts the creation.
        closing->next();
        ASSERT_EQ(NewDatabaseWizard::TaskProgressPageId, closing->currentId());
        // Without a task still running the block would end with a finished creation, and the test
        // would prove nothing about closing early. The wizard is destroyed at the closing brace.
        ASSERT_FALSE(schedulerIdle());
    }
    ASSERT_TRUE(waitFor([this] { return schedulerIdle(); }));
    // Reading back just chr2 shows that the new content is in place: the wizard was given that one
    // file, and its 10 bases are what the database holds now.
    EXPECT_EQ(QStringList{QStringLiteral("chr2 10")}, storedGenome(location));
    EXPECT_EQ(QStringList{QStringLiteral("genome.morvdb")},
              QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("genome.morvdb")));
}

TEST_F(NewDatabaseWizardTest, DatabaseOpenInAnotherWindowIsRefusedBeforeAnyQuestion) {
    const QString location = createGenome(QStringLiteral("genome.morvdb"));
    const QByteArray before = fileBytes(location);
    fillUpToAnnotations(location);
    GixOpStatusImpl os;
    // Holds the database open until the end of the test, which is what the wizard has to notice. A
    // connection closed before next() would lead to the question about replacing the file instead.
    GixDbiConnection elsewhere(GixDbiRef(QLatin1String(GixDbiFactoryIds::SQLite), location), false, os);
    ASSERT_FALSE(os.hasError()) << os.getError().toStdString();
    const std::shared_ptr<AnsweredBox> refused = answerNextMessageBox(QStringLiteral("OK"));
    wizard.next();
    ASSERT_TRUE(refused->answered);
    // The first box to appear must be the refusal. Asking whether to replace the file first would
    // have the user agree to something that cannot be done.
    EXPECT_EQ(QStringLiteral("%1 is open in another Morv window").arg(location), refused->text);
    EXPECT_EQ(NewDatabaseWizard::AnnotationsPageId, wizard.currentId());
    EXPECT_EQ(before, fileBytes(location));
    // The refusal comes before any task is started, so there is nothing to wait for and the file
    // is unchanged.
    EXPECT_TRUE(schedulerIdle());
}

TEST_F(NewDatabaseWizardTest, TypedPathOfAnExistingFileIsReplacedOnlyAfterYes) {
    const QString existing = writeFile(QStringLiteral("precious.morvdb"), "keep me");
    fillUpToAnnotations(existing);

    const std::shared_ptr<AnsweredBox> no = answerNextMessageBox(QStringLiteral("No"));
    // create() cannot be used for this step, as it asserts that the progress page is reached.
    // After No the wizard stays where it was and the file keeps its content.
    wizard.next();
    ASSERT_TRUE(no->answered);
    EXPECT_EQ(NewDatabaseWizard::AnnotationsPageId, wizard.currentId());
    EXPECT_EQ(QByteArray("keep me"), fileBytes(existing));

    // Arranged before create(), whose call to next() brings up the same question a second time;
    // the earlier No is not remembered.
    const std::shared_ptr<AnsweredBox> yes = answerNextMessageBox(QStringLiteral("Yes"));
    create();
    ASSERT_TRUE(yes->answered);
    EXPECT_EQ(QStringLiteral("Success. New database is created: %1").arg(existing), progress()->statusText());
}

} // namespace
} // namespace Gix
