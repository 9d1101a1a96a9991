/*
 * Drives the wizard that creates a genome database from page to page: location, sequences,
 * annotations, then the progress page where the creation runs. The fixture owns one shown wizard
 * and gives typed access to its pages; tests fill the widgets, move on with next() and compare the
 * texts shown with the wizard's settings. A page that is not satisfied keeps the wizard where it
 * is, so helpers check the current page after moving. Message boxes are modal, so their answers
 * are prepared before the call that brings them up.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QTimer>
#include <QToolButton>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>

#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/settings.h"
#include "MorvGui/newdatabasewizard.h"
#include "MorvGui/newdatabasewizardannotationspage.h"
#include "MorvGui/newdatabasewizardgeneralpage.h"
#include "MorvGui/newdatabasewizardsequencespage.h"
#include "MorvGui/newdatabasewizardtaskprogresspage.h"
#include "support/qtprinters.h"
#include "wizardtest.h"

namespace Gix {
namespace {

// The trailing slash is part of the key.
const QString kRecentKey = QStringLiteral("database/recent/");

class NewDatabaseWizardTest : public WizardTest {
protected:
    // Showing a QWizard for the first time makes it enter its start page, from which next() can go
    // on.
    NewDatabaseWizardTest() { wizard.show(); }

    // The cast here and in the next three accessors is unchecked: it relies on each id belonging
    // to the page class named beside it, so a change of ids or classes has to be made here too.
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
    // Null if the widget is renamed, and the tests use the result without checking it.
    QLineEdit* locationEdit() { return general()->findChild<QLineEdit*>(QStringLiteral("locationEdit")); }

    // Types the location and lists chr1 and chr2 of tests/data/genome, then
    // stands on the annotations page.
    void fillUpToAnnotations(const QString& location) {
        locationEdit()->setText(location);
        // Asserted before next(), which would otherwise stay on this page and let the failure show
        // up somewhere less clear.
        ASSERT_TRUE(general()->isComplete());
        wizard.next();
        sequences()->addFiles({testDataPath(QStringLiteral("genome/chr1.fa")),
                               testDataPath(QStringLiteral("genome/chr2.fa"))});
        ASSERT_TRUE(sequences()->isComplete());
        wizard.next();
        ASSERT_EQ(NewDatabaseWizard::AnnotationsPageId, wizard.currentId());
    }

    // Presses Create and waits for the creation to end.
    void create() {
        wizard.next();
        ASSERT_EQ(NewDatabaseWizard::TaskProgressPageId, wizard.currentId());
        ASSERT_TRUE(waitFor([this] { return progress()->isComplete(); }));
    }

    QStringList recent() { return AppContext::instance->getSettings()->getValue(kRecentKey).toStringList(); }

    NewDatabaseWizard wizard;
};

// The pages can be checked without visiting them, since their titles and widgets exist from the
// start.
TEST_F(NewDatabaseWizardTest, PagesHaveTitlesAndTheFormsTheirNames) {
    EXPECT_EQ(QStringLiteral("Creating new database"), general()->title());
    EXPECT_EQ(QStringLiteral("Select new database location"), general()->subTitle());
    EXPECT_EQ(QStringLiteral("Select FASTA files with sequences and setup aliases"), sequences()->subTitle());
    EXPECT_EQ(QStringLiteral("Select files with annotations"), annotations()->subTitle());
    EXPECT_EQ(QStringLiteral("Task progress"), progress()->subTitle());
    EXPECT_EQ(QStringLiteral("Starting database creation task"), progress()->statusText());
    // Object names by which tests look widgets up; the pointer is null if one is renamed.
    for (const char* name : {"addButton", "removeButton", "editButton", "listWidget"}) {
        EXPECT_NE(nullptr, sequences()->findChild<QWidget*>(QLatin1String(name))) << name;
    }
    EXPECT_NE(nullptr, general()->findChild<QWidget*>(QStringLiteral("locationButton")));
    EXPECT_NE(nullptr, annotations()->findChild<QWidget*>(QStringLiteral("treeWidget")));
}

TEST_F(NewDatabaseWizardTest, NextNeedsALocalLocation) {
    // An empty text and remote addresses are refused, a local path is accepted. Nothing is written
    // to that path, as the wizard never moves on.
    const struct {
        QString location;
        bool complete;
    } cases[] = {
        {QString(), false},
        {QStringLiteral("ftp://example.org/genome.morvdb"), false},
        {QStringLiteral("http://example.org/genome.morvdb"), false},
        {QStringLiteral("/tmp/genome.morvdb"), true},
    };
    for (const auto& each : cases) {
        locationEdit()->setText(each.location);
        EXPECT_EQ(each.complete, general()->isComplete()) << each.location.toStdString();
        // The button follows the page's signal that its completeness has changed, so this also
        // fails if the page changes state without announcing it.
        EXPECT_EQ(each.complete, wizard.button(QWizard::NextButton)->isEnabled()) << each.location.toStdString();
    }
}

TEST_F(NewDatabaseWizardTest, AliasIsTheFileNameUpToTheFirstDot) {
    locationEdit()->setText(filePath(QStringLiteral("db.morvdb")));
    wizard.next();
    // Two dots in the name: chr1.fa.gz has to give chr1, not chr1.fa.
    const QString gzipped = filePath(QStringLiteral("chr1.fa.gz"));
    const QString plain = testDataPath(QStringLiteral("genome/chr2.fa"));
    sequences()->addFiles({gzipped, plain});
    QListWidget* list = sequences()->list();
    ASSERT_EQ(2, list->count());
    EXPECT_EQ(QStringLiteral("chr1 : ") + gzipped, list->item(0)->text());
    // The list shows the text of the URL, so the expected value goes through GUrl as well instead
    // of using the raw path.
    EXPECT_EQ(QStringLiteral("chr2 : ") + GUrl(plain).getURLString(), list->item(1)->text());

    wizard.next();
    // A reference into the wizard's settings, read after the sequences page has been left. The
    // order is that of the list, so index 0 is the gzipped file.
    const QList<ChromosomeInput>& inputs = wizard.settings().inputs;
    ASSERT_EQ(2, inputs.size());
    EXPECT_EQ(QStringLiteral("chr1"), inputs[0].alias);
    EXPECT_EQ(GUrl(gzipped), inputs[0].fastaUrl);
    // Moving on from the annotations page starts the work, so it has the commit button where other
    // pages have Next.
    EXPECT_EQ(QStringLiteral("Create"), wizard.button(QWizard::CommitButton)->text());
}

TEST_F(NewDatabaseWizardTest, EditedAliasReplacesTheOldOneEvenWhenEmpty) {
    locationEdit()->setText(filePath(QStringLiteral("db.morvdb")));
    wizard.next();
    const QString fasta = testDataPath(QStringLiteral("genome/chr1.fa"));
    sequences()->addFiles({fasta});
    QListWidget* list = sequences()->list();
    list->setCurrentRow(0);
    const struct {
        QString prefilled;
        QString alias;
    } edits[] = {{QStringLiteral("chr1"), QStringLiteral("chrX")}, {QStringLiteral("chrX"), QString()}};
    for (const auto& edit : edits) {
        const QString alias = edit.alias;
        QString prefilled;
        // Queued before the click, because the click does not return until the dialog is closed;
        // the timer fires inside the dialog's own event loop. For the same reason prefilled can be
        // captured by reference.
        QTimer::singleShot(0, [&prefilled, alias] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(nullptr, dialog);
            prefilled = dialog->textValue();
            dialog->setTextValue(alias);
            dialog->accept();
        });
        sequences()->findChild<QToolButton*>(QStringLiteral("editButton"))->click();
        EXPECT_EQ(alias + QStringLiteral(" : ") + GUrl(fasta).getURLString(), list->item(0)->text());
        EXPECT_EQ(edit.prefilled, prefilled);
    }
}

TEST_F(NewDatabaseWizardTest, AnnotationFilesPairByTheirHeader) {
    fillUpToAnnotations(filePath(QStringLiteral("db.morvdb")));
    // The wizard knows chr1 and chr2, so these genes have no sequence to go with.
    const QString unmapped = testDataPath(QStringLiteral("genes/chr17_two_genes.gene"));
    const std::shared_ptr<AnsweredBox> box = answerNextMessageBox(QStringLiteral("OK"));
    annotations()->addFiles({unmapped});
    ASSERT_TRUE(box->answered);
    EXPECT_EQ(QStringLiteral("Error!"), box->title);
    EXPECT_EQ(QStringLiteral("Failed to map file with annotations to sequence %1").arg(unmapped), box->text);

    const std::shared_ptr<AnsweredBox> missing = answerNextMessageBox(QStringLiteral("OK"));
    annotations()->addFiles({filePath(QStringLiteral("missing.gene"))});
    ASSERT_TRUE(missing->answered);
    EXPECT_EQ(QStringLiteral("Error!"), missing->title);
    // The wording of this error is left open; it just has to say something.
    EXPECT_FALSE(missing->text.isEmpty());

    const QString chr1Genes = testDataPath(QStringLiteral("genome/chr1.gene"));
    // The same file given twice must end up as one entry, in the tree and in the settings.
    annotations()->addFiles({chr1Genes, chr1Genes});
    QTreeWidget* tree = annotations()->tree();
    ASSERT_EQ(1, tree->topLevelItemCount());
    EXPECT_EQ(QStringLiteral("chr1"), tree->topLevelItem(0)->text(0));
    ASSERT_EQ(1, tree->topLevelItem(0)->childCount());
    EXPECT_EQ(GUrl(chr1Genes).getURLString(), tree->topLevelItem(0)->child(0)->text(0));
    // Index 0 is chr1, the first file that fillUpToAnnotations() adds.
    EXPECT_EQ(QList<GUrl>{GUrl(chr1Genes)}, wizard.settings().inputs[0].annotationUrls);

    // Back and forth rebuilds the tree from the settings, which keep the file.
    wizard.back();
    wizard.next();
    ASSERT_EQ(1, annotations()->tree()->topLevelItemCount());

    // A removed file is not imported either.
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    annotations()->removeCurrentItem();
    // With its last file gone, the entry for chr1 leaves the tree too, while the sequence itself
    // stays in the settings with no annotations.
    EXPECT_EQ(0, tree->topLevelItemCount());
    EXPECT_TRUE(wizard.settings().inputs[0].annotationUrls.isEmpty());
}

TEST_F(NewDatabaseWizardTest, CreatesTheDatabaseAndRemembersItOnce) {
    const QString location = filePath(QStringLiteral("genome.morvdb"));
    // The second run meets the file made by the first and must replace it, and the list of recent
    // databases must still hold the location once.
    for (int run = 0; run < 2; ++run) {
        NewDatabaseWizard repeat;
        repeat.show();
        auto* page = static_cast<NewDatabaseWizardGeneralPage*>(repeat.page(NewDatabaseWizard::GeneralPageId));
        // Picked in the save dialog, which asked about the existing file.
        page->setChosenLocation(location);
        repeat.next();
        static_cast<NewDatabaseWizardSequencesPage*>(repeat.page(NewDatabaseWizard::SequencesPageId))
            ->addFiles({testDataPath(QStringLiteral("genome/chr1.fa"))});
        repeat.next();
        static_cast<NewDatabaseWizardAnnotationsPage*>(repeat.page(NewDatabaseWizard::AnnotationsPageId))
            ->addFiles({testDataPath(QStringLiteral("genome/chr1.gene"))});
        repeat.next();
        auto* last = static_cast<NewDatabaseWizardTaskProgressPage*>(repeat.page(NewDatabaseWizard::TaskProgressPageId));
        ASSERT_FALSE(repeat.button(QWizard::FinishButton)->isEnabled());
        ASSERT_TRUE(waitFor([last] { return last->isComplete(); }));
        EXPECT_EQ(QStringLiteral("Success. New database is created: %1").arg(location), last->statusText());
        EXPECT_TRUE(repeat.button(QWizard::FinishButton)->isEnabled());
        // Compared after each run: the first has to add the entry, the second must not repeat it.
        EXPECT_EQ(QStringList{location}, recent()) << "run " << run;
    }
}

TEST_F(NewDatabaseWizardTest, FailedCreationShowsTheErrorAndIsNotRemembered) {
    fillUpToAnnotations(filePath(QStringLiteral("genome.morvdb")));
    // Changed behind the pages' backs, after they have accepted their input, so that the creation
    // itself is what fails.
    wizard.settings().inputs[0].fastaUrl = GUrl(filePath(QStringLiteral("missing.fa")));
    create();
    EXPECT_TRUE(progress()->statusText().startsWith(QStringLiteral("Database creation failed: ")))
        << progress()->statusText().toStdString();
    EXPECT_TRUE(progress()->statusText().endsWith(QLatin1Char('!')));
    EXPECT_TRUE(recent().isEmpty());
}

TEST_F(NewDatabaseWizardTest, TypedPathOfAnExistingFileIsReplacedOnlyAfterYes) {
    const QString existing = writeFile(QStringLiteral("precious.morvdb"), "keep me");
    // Types the path into the edit, so nobody has been asked yet about the existing file.
    fillUpToAnnotations(existing);

    const std::shared_ptr<AnsweredBox> no = answerNextMessageBox(QStringLiteral("No"));
    wizard.next();
    ASSERT_TRUE(no->answered);
    // Refusing keeps the wizard on the annotations page, from where the creation can be tried
    // again, and the contents of the file are untouched.
    EXPECT_EQ(NewDatabaseWizard::AnnotationsPageId, wizard.currentId());
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray("keep me"), file.readAll());
    // Closed before the second attempt, as some platforms do not let an open file be replaced.
    file.close();

    const std::shared_ptr<AnsweredBox> yes = answerNextMessageBox(QStringLiteral("Yes"));
    create();
    ASSERT_TRUE(yes->answered);
    EXPECT_EQ(QStringLiteral("Success. New database is created: %1").arg(existing), progress()->statusText());
}

} // namespace
} // namespace Gix
