// The settings dialog driven as the user drives it: which page a caller's page
// number shows, what OK and Cancel leave in the settings file, how each control
// of the general pages maps to its stored value, and the immediate actions.
#include "SettingsDialogSupport.h"

#include "tools/core/ComServerManagerUnit.h"
#include "tools/gui/SettingsGeneralPages.h"

#include "controls/FolderDialog.h"
#include "controls/WindowsXPStaticListView.h"
#include "foundation/core/LanguageManager.h"
#include "mainwindow/gui/ToolInterfaces.h"
#include "platform/KeyStore.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>
#include <utility>

namespace {

using settingstest::Fixture;

QTreeWidgetItem *nodeOfPage(TSettingsForm &form, int page)
{
    for (QTreeWidgetItemIterator it(form.PageTree); *it; ++it) {
        if ((*it)->data(0, TSettingsForm::PageNumberRole).toInt() == page)
            return *it;
    }
    return nullptr;
}

// The page the user sees; null while none is shown.
QWidget *shownPage(TSettingsForm &form)
{
    // A stacked widget keeps its current widget while it is hidden, so currentWidget() alone would
    // name a page the user does not see.
    return form.PageControl->isVisible() ? form.PageControl->currentWidget() : nullptr;
}

void clickNode(TSettingsForm &form, QTreeWidgetItem *item)
{
    // visualItemRect() is in viewport coordinates, so the click has to go to the viewport and not
    // to the tree widget itself.
    const QRect rect = form.PageTree->visualItemRect(item);
    QTest::mouseClick(form.PageTree->viewport(), Qt::LeftButton, {}, rect.center());
}

// Answers the folder browser the paths page opens with a folder.
void answerFolderBrowser(const QString &folder, bool *asked)
{
    // Call this before the click that opens the browser, because that click returns only once the
    // browser has closed. The folder is captured by value since this function has ended by the
    // time the timer fires; the flag must live until then.
    QTimer::singleShot(0, [folder, asked] {
        auto *browser = qobject_cast<TCLVFolderBrowser *>(QApplication::activeModalWidget());
        ASSERT_NE(browser, nullptr) << "no folder browser";
        *asked = true;
        ASSERT_TRUE(browser->SelectFolder(folder));
        QTest::mouseClick(browser->OKButton, Qt::LeftButton);
    });
}

class SettingsDialog : public Fixture {};

TEST_F(SettingsDialog, ThePageNumberChoosesTheNodeAndItsPage)
{
    {
        TSettingsForm form;
        executeAtPage(form, 1, [](TSettingsForm &f) {
            ASSERT_NE(shownPage(f), nullptr);
            EXPECT_EQ(shownPage(f)->objectName(), "GeneralTS");
            EXPECT_EQ(f.PageTree->currentItem()->text(0), "General");
            EXPECT_EQ(f.focusWidget(), f.PageTree);
        });
    }
    {
        TSettingsForm form;
        executeAtPage(form, 33, [](TSettingsForm &f) {
            ASSERT_NE(shownPage(f), nullptr);
            EXPECT_EQ(shownPage(f)->objectName(), "PlaylistExportTS");
        });
    }
    // A page that is not registered stands in with a label.
    SettingsPages::Register(33, {});
    {
        TSettingsForm form;
        executeAtPage(form, 33, [](TSettingsForm &f) {
            // The last root, after the synchronize page.
            QTreeWidgetItem *last = f.PageTree->topLevelItem(f.PageTree->topLevelItemCount() - 1);
            // Without its registered page, number 33 still has a node, now the last root, and the
            // label's text is built from the node's name.
            EXPECT_EQ(f.PageTree->currentItem(), last);
            EXPECT_EQ(last->text(0), "Playlist Export Format");
            EXPECT_EQ(f.PageTree->topLevelItem(f.PageTree->topLevelItemCount() - 2)->text(0),
                      "Synchronize Volume");
            ASSERT_NE(shownPage(f), nullptr);
            const auto *label = shownPage(f)->findChild<QLabel *>("NotAvailableLabel");
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), "Playlist Export Format: not available yet.");
        });
    }
    {
        TSettingsForm form;
        executeAtPage(form, 26, [](TSettingsForm &f) {
            // Page 26 selects nothing: neither a page nor a current node. The tree still works, so
            // clicking the node of page 3 brings up the paths page.
            EXPECT_EQ(shownPage(f), nullptr);
            EXPECT_EQ(f.PageTree->currentItem(), nullptr);
            clickNode(f, nodeOfPage(f, 3));
            ASSERT_NE(shownPage(f), nullptr);
            EXPECT_EQ(shownPage(f)->objectName(), "PathsTS");
        });
    }
}

TEST_F(SettingsDialog, TheTreeStaysExpandedWithRootsOnGrey)
{
    TSettingsForm form;
    executeAtPage(form, 1, [](TSettingsForm &f) {
        QTreeWidgetItem *fn2t = nodeOfPage(f, 15);
        ASSERT_NE(fn2t, nullptr);
        EXPECT_EQ(fn2t->childCount(), 4);
        EXPECT_EQ(nodeOfPage(f, 22)->childCount(), 3);
        const QRect rect = f.PageTree->visualItemRect(fn2t);
        // The expand button sits left of the row's text.
        const QPoint button(rect.left() - f.PageTree->indentation() / 2, rect.center().y());
        // Three usual ways to collapse a branch follow: its expand button, a double click and the
        // Left key. With an indentation of 20, for example, the button is aimed at 10 pixels left
        // of the row's rectangle.
        QTest::mouseClick(f.PageTree->viewport(), Qt::LeftButton, {}, button);
        QTest::mouseDClick(f.PageTree->viewport(), Qt::LeftButton, {}, rect.center());
        // The Left key acts on the current item, so the root is made current whatever the clicks
        // before it did.
        f.PageTree->setCurrentItem(fn2t);
        QTest::keyClick(f.PageTree, Qt::Key_Left);
        for (int i = 0; i < f.PageTree->topLevelItemCount(); ++i) {
            QTreeWidgetItem *root = f.PageTree->topLevelItem(i);
            EXPECT_TRUE(root->isExpanded()) << root->text(0).toStdString();
            EXPECT_EQ(root->background(0).color(), QColor(0xEF, 0xEF, 0xEF));
        }
        // The grey belongs to the roots. This node lies below one and has no brush of its own.
        EXPECT_EQ(nodeOfPage(f, 11)->background(0).style(), Qt::NoBrush);
    });
}

TEST_F(SettingsDialog, CancelWritesNothingAndOKWritesOnce)
{
    // Every value present: a first OK stores what the pages show.
    {
        TSettingsForm form;
        executeAtPage(form, 1, [](TSettingsForm &f) { f.accept(); });
    }
    // The whole file is kept as bytes, so a rewrite that altered any part of it would show, not
    // just a changed setting.
    const QByteArray before = zvtest::readAll(userFile());
    ASSERT_FALSE(before.isEmpty());
    {
        TSettingsForm form;
        executeAtPage(form, 1, [](TSettingsForm &f) {
            auto *page = qobject_cast<TGeneralSettingsPage *>(f.Page(1));
            // Both edits stay in the controls: Cancel must drop them before they reach the file.
            page->PaddingSpinEdit->setValue(4096);
            page->ShowStartPageCheckBox->click();
            QTest::mouseClick(f.CancelButton, Qt::LeftButton);
        });
    }
    EXPECT_EQ(zvtest::readAll(userFile()), before);

    // A page saved last looks at the file: nothing was written before it.
    QByteArray seenByLastPage;
    // Its Save() stores no setting. It copies the file's bytes as they are at that moment into
    // Seen, which belongs to the test and has to outlive the form.
    struct TFileSpyPage : TSettingsPage {
        TFileSpyPage(TSettingsPageContext &c, QWidget *p, QString file, QByteArray *seen)
            : TSettingsPage(c, p), File(std::move(file)), Seen(seen)
        {
        }
        void Load() override {}
        void Save() override { *Seen = zvtest::readAll(File); }
        QString File;
        QByteArray *Seen;
    };
    SettingsPages::Register(34,
                            [this, &seenByLastPage](TSettingsPageContext &c, QWidget *p) -> TSettingsPage * {
                                return new TFileSpyPage(c, p, userFile(), &seenByLastPage);
                            });
    {
        TSettingsForm form;
        const int result = executeAtPage(form, 1, [](TSettingsForm &f) {
            auto *page = qobject_cast<TGeneralSettingsPage *>(f.Page(1));
            page->PaddingSpinEdit->setFocus();
            // With the old number selected, the typed digits replace it; otherwise they would be
            // inserted into it.
            page->PaddingSpinEdit->selectAll();
            QTest::keyClicks(page->PaddingSpinEdit, "4096");
            QTest::mouseClick(f.OKButton, Qt::LeftButton);
        });
        EXPECT_EQ(result, QDialog::Accepted);
    }
    // The registered function holds the address of a local of this test, so it is taken out before
    // that local goes away.
    SettingsPages::Register(34, {});
    // The general page already held 4096 when the spy looked, yet the file was unchanged. Together
    // with the 4096 read back below, this shows that the write comes after the pages have been
    // saved.
    EXPECT_EQ(seenByLastPage, before);
    forgetCache();
    EXPECT_EQ(settings().GetCachePadSize(), 4096);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(SettingsDialog, TheID3ModeMapsOntoTwoValues)
{
    struct Case {
        bool compatible, trueV23;
        const char *shown;
        bool savedCompatible, savedTrueV23;
    };
    // The v2.3 flag wins over the compatible flag. A stored (true, true) shows ID3v23RadioButton
    // and is saved as (false, true), so saving without a click tidies a contradictory pair. The
    // compatible button is shown just for (true, false).
    const Case cases[] = {
        {true, true, "ID3v23RadioButton", false, true},
        {false, true, "ID3v23RadioButton", false, true},
        {false, false, "ID3v24RadioButton", false, false},
        {true, false, "CompatibleRadioButton", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        // Stored before the form is built, because the page takes its button state from these two
        // values.
        settings().SetCompatibleMode(c.compatible);
        settings().SetTrueID3v23(c.trueV23);
        TSettingsForm form;
        auto *page = qobject_cast<TGeneralSettingsPage *>(form.Page(1));
        ASSERT_NE(page, nullptr);
        const QList<QRadioButton *> buttons = {page->ID3v23RadioButton, page->CompatibleRadioButton,
                                               page->ID3v24RadioButton};
        // Each button is compared, not just the expected one, so a second checked button would
        // fail too.
        for (QRadioButton *button : buttons)
            EXPECT_EQ(button->isChecked(), button->objectName() == QLatin1String(c.shown));
        // Saves the pages directly; the dialog is never shown in this test.
        ASSERT_TRUE(form.SaveAll());
        EXPECT_EQ(settings().GetCompatibleMode(), c.savedCompatible);
        EXPECT_EQ(settings().GetTrueID3v23(), c.savedTrueV23);
    }
}

TEST_F(SettingsDialog, XPSortingFollowsWhatTheStartStored)
{
    struct Case {
        int stored;
        bool checked, enabled;
        bool click;
        int saved;
    };
    // A stored 0 shows an unchecked, disabled box, and OK keeps the 0. Otherwise 2 means checked
    // and 1 unchecked, and a click swaps them: a stored 2 is saved as 1, a stored 1 as 2. Treating
    // the value as a plain yes or no would lose the 0.
    const Case cases[] = {
        {0, false, false, false, 0}, {2, true, true, false, 2}, {1, false, true, false, 1},
        {2, true, true, true, 1},    {1, false, true, true, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored << (c.click ? " clicked" : ""));
        settings().SetUseXPSorting(quint8(c.stored));
        TSettingsForm form;
        executeAtPage(form, 20, [&c](TSettingsForm &f) {
            auto *page = qobject_cast<TExplorersSettingsPage *>(f.Page(20));
            ASSERT_EQ(shownPage(f), page);
            EXPECT_EQ(page->XPSortingCheckBox->isChecked(), c.checked);
            EXPECT_EQ(page->XPSortingCheckBox->isEnabled(), c.enabled);
            // The click aims near the left edge, at the box itself, since the middle of a wide
            // check box can lie beyond its caption, where a click has no effect.
            if (c.click)
                QTest::mouseClick(page->XPSortingCheckBox, Qt::LeftButton, {},
                                  QPoint(8, page->XPSortingCheckBox->height() / 2));
            f.accept();
        });
        EXPECT_EQ(settings().GetUseXPSorting(), c.saved);
    }
}

TEST_F(SettingsDialog, TheOtherPagesStoreTheirControls)
{
    settings().SetPicType1(5);
    settings().SetPicType2(30); // outside the list: shown as none and kept
    settings().SetMiniplayerTimeMode(2);
    settings().SetSystrayModeMinimized(1);
    TSettingsForm form;
    auto *explorers = qobject_cast<TExplorersSettingsPage *>(form.Page(20));
    // The 21 entries have indexes 0 to 20. A stored 5 selects entry 5, while 30 has no entry and
    // gives -1. Index 20, chosen below, is the last valid one.
    ASSERT_EQ(explorers->Picture1ComboBox->count(), 21);
    EXPECT_EQ(explorers->Picture1ComboBox->currentIndex(), 5);
    EXPECT_EQ(explorers->Picture2ComboBox->currentIndex(), -1);
    explorers->Picture1ComboBox->setCurrentIndex(20);
    explorers->ScaleBilinearRadioButton->setChecked(true);
    auto *player = qobject_cast<TPlayerSettingsPage *>(form.Page(2));
    EXPECT_EQ(player->TimeModeGroup->checkedId(), 2);
    player->TransferGroup->button(1)->click();
    auto *taskbar = qobject_cast<TTaskbarSettingsPage *>(form.Page(19));
    // The two groups hold separate settings with similar choices. Minimized starts at 1 and
    // visible at 0, then just the visible one is changed to 2, so a mix-up between them would show
    // in the stored values.
    EXPECT_EQ(taskbar->MinimizedGroup->checkedId(), 1);
    EXPECT_EQ(taskbar->VisibleGroup->checkedId(), 0);
    taskbar->VisibleGroup->button(2)->click();
    auto *visual = qobject_cast<TVisualSettingsPage *>(form.Page(17));
    EXPECT_TRUE(visual->ItalicizeCheckBox->isChecked());
    visual->SmallIconsCheckBox->click();
    // Saves untouched pages as well. The controls left alone here must write back what they
    // loaded.
    ASSERT_TRUE(form.SaveAll());
    forgetCache();
    EXPECT_EQ(settings().GetPicType1(), 20);
    // The second picture box had no selection, and saving must not replace the stored 30 with that
    // -1.
    EXPECT_EQ(settings().GetPicType2(), 30);
    EXPECT_TRUE(settings().GetScaleBilinear());
    EXPECT_EQ(settings().GetPLTransferMode(), 1);
    EXPECT_EQ(settings().GetMiniplayerTimeMode(), 2);
    EXPECT_EQ(settings().GetSystrayMode(), 2);
    EXPECT_EQ(settings().GetSystrayModeMinimized(), 1);
    EXPECT_TRUE(settings().GetSmallIcons());
    EXPECT_TRUE(settings().GetItalicize());
}

TEST_F(SettingsDialog, PathsChangeThroughTheFolderBrowser)
{
    const QString chosen = home.file("data/x");
    const QString other = home.file("data/y");
    ASSERT_TRUE(QDir().mkpath(chosen));
    ASSERT_TRUE(QDir().mkpath(other));
    TSettingsForm form;
    executeAtPage(form, 3, [&](TSettingsForm &f) {
        auto *page = qobject_cast<TPathsSettingsPage *>(f.Page(3));
        ASSERT_EQ(shownPage(f), page);
        QTreeWidget *list = page->PathsListView;
        // Row 0 is the heading, so the folders are rows 1 to 9, and Folder() takes the same row
        // numbers.
        ASSERT_EQ(list->topLevelItemCount(), 10);
        // No row is current yet; the button waits for one.
        EXPECT_FALSE(page->ChangePathButton->isEnabled());
        EXPECT_EQ(list->topLevelItem(1)->text(0), "Temporary files");
        EXPECT_EQ(page->Folder(1), settings().GetTemporaryPath());

        // The heading row has no folder: "Change..." opens nothing.
        list->setCurrentItem(list->topLevelItem(0));
        EXPECT_TRUE(page->ChangePathButton->isEnabled());
        QTest::mouseClick(page->ChangePathButton, Qt::LeftButton);
        // The form is still the topmost modal window, so no browser was opened over it.
        EXPECT_EQ(QApplication::activeModalWidget(), &f);
        EXPECT_TRUE(page->Folder(0).isEmpty());

        bool asked = false;
        list->setCurrentItem(list->topLevelItem(1));
        answerFolderBrowser(chosen, &asked);
        QTest::mouseClick(page->ChangePathButton, Qt::LeftButton);
        EXPECT_TRUE(asked);
        // The page adds the closing slash: choosing data/x in the test's home gives data/x/ there,
        // and that form is stored.
        EXPECT_EQ(page->Folder(1), chosen + "/");

        // Cleared so that the second answer is proved by itself and not by the first one.
        asked = false;
        answerFolderBrowser(other, &asked);
        const QRect rect = list->visualItemRect(list->topLevelItem(9));
        // The last row has to be in view, or the clicks below would land outside the viewport and
        // open nothing.
        EXPECT_TRUE(list->viewport()->rect().contains(rect.center()))
            << rect.y() << " " << list->viewport()->height();
        // A plain click makes the row current first; the double click then opens the browser
        // without the button.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        EXPECT_TRUE(asked);
        EXPECT_EQ(page->Folder(9), other + "/");
        QTest::mouseClick(f.OKButton, Qt::LeftButton);
    });
    forgetCache();
    EXPECT_EQ(settings().GetTemporaryPath(), chosen + "/");
    EXPECT_EQ(settings().GetDownloadedPicturesPaths(), other + "/");
}

// The folders stand under a bold heading with a grey-to-white rule; the heading
// takes no focus from a click on its name, and the arrow keys step over it.
TEST_F(SettingsDialog, PathsHeadingIsACaptionRowTheFocusStepsOver)
{
    TSettingsForm form;
    executeAtPage(form, 3, [&](TSettingsForm &f) {
        auto *page = qobject_cast<TPathsSettingsPage *>(f.Page(3));
        ASSERT_EQ(shownPage(f), page);
        QTreeWidget *list = page->PathsListView;
        QTreeWidgetItem *heading = list->topLevelItem(0);
        ASSERT_NE(heading, nullptr);
        EXPECT_EQ(list->visualItemRect(heading).height(), 28);
        for (int row = 1; row < list->topLevelItemCount(); ++row) {
            EXPECT_EQ(list->visualItemRect(list->topLevelItem(row)).height(), 16) << row;
            // The name is not cut short: its column holds the folder picture and the text.
            const QString name = list->topLevelItem(row)->text(0);
            // The 16 is the width of the folder picture, to which the text's own width in the
            // list's font is added.
            EXPECT_GE(list->columnWidth(0), 16 + list->fontMetrics().horizontalAdvance(name)) << row;
        }

        // The viewport is grabbed, not the whole list, so image pixels and visualItemRect() share
        // one origin.
        const QImage shown = list->viewport()->grab().toImage();
        const QRect headingRect = list->visualItemRect(heading);
        // bottom() is the last pixel row inside the rectangle, so 1 is added to reach its lower
        // edge before going up 7. A heading of height 28 at the top of the viewport has bottom 27,
        // which puts the rule at y = 21.
        const int ruleY = headingRect.bottom() + 1 - 7;
        // The three samples fit a rule that runs from grey 170 to white 255 over 200 pixels,
        // rounded down: 170 + 85 * 101 / 200 gives 212, and at x = 199 it gives 254.
        EXPECT_EQ(shown.pixelColor(0, ruleY), QColor(170, 170, 170));
        EXPECT_EQ(shown.pixelColor(101, ruleY), QColor(212, 212, 212));
        EXPECT_EQ(shown.pixelColor(199, ruleY), QColor(254, 254, 254));
        int blackInHeading = 0;
        // Looks above the rule in the first column. Counting black pixels proves that text was
        // drawn without depending on the exact shape of the letters.
        for (int y = headingRect.top(); y < ruleY; ++y)
            for (int x = headingRect.left(); x < list->columnWidth(0); ++x)
                blackInHeading += shown.pixelColor(x, y) == QColor(Qt::black);
        EXPECT_GT(blackInHeading, 20) << "no caption drawn";

        // On the heading's name, in the first column.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(list->columnWidth(0) / 2, headingRect.center().y()));
        // The click must leave no current item, which in turn keeps the button disabled.
        EXPECT_EQ(list->currentItem(), nullptr);
        EXPECT_FALSE(page->ChangePathButton->isEnabled());

        // The keys step from a row's name: in the folder column the heading may
        // take the focus.
        const QRect last = list->visualItemRect(list->topLevelItem(9));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(list->columnWidth(0) / 2, last.center().y()));
        ASSERT_EQ(list->currentItem(), list->topLevelItem(9));
        EXPECT_TRUE(page->ChangePathButton->isEnabled());
        QTest::keyClick(list, Qt::Key_Down);
        // Down from row 9 wraps past the heading to row 1, and Up from row 1 wraps back to row 9.
        // Row 0 is skipped both ways.
        EXPECT_EQ(list->currentItem(), list->topLevelItem(1));
        QTest::keyClick(list, Qt::Key_Up);
        EXPECT_EQ(list->currentItem(), list->topLevelItem(9));
    });
}

// Stands in for the template dialog: chooses one file of the kind asked.
class FakeTemplateDialog : public ITemplateDialog {
public:
    // The list of kinds belongs to the test, because the fake itself is made afresh for each
    // request and handed over.
    FakeTemplateDialog(QString file, QList<int> *kinds) : m_file(std::move(file)), m_kinds(kinds) {}
    // Answers at once as if the user had picked m_file, and notes which kind was asked for. The
    // third argument is left as it came.
    int ExecuteOpen(int kind, QString &path, QString &) override
    {
        *m_kinds << kind;
        path = m_file;
        return QDialog::Accepted;
    }
    int ExecuteSave(int, QString &, QString &) override { return QDialog::Rejected; }
    void ListTemplates(int, QStringList &, QStringList &) override {}

private:
    QString m_file;
    QList<int> *m_kinds;
};

TEST_F(SettingsDialog, ChangingTheLanguageStoresAtOnceAndEndsTheProgram)
{
    const QString chosen = TLanguageManager::LanguageFolder() + "/xx_trindex.xml";
    QList<int> kinds;
    // Replaces the template chooser, so the language button gets its file without a second window.
    // The fixture's TearDown() resets the factory.
    ToolFactory().TemplateDialog.Set([&](QWidget *) -> std::unique_ptr<ITemplateDialog> {
        return std::make_unique<FakeTemplateDialog>(chosen, &kinds);
    });
    QWidget mainWindow;
    mainWindow.show();
    // The program is told of a window that lives on this test's stack, so the pointer is withdrawn
    // after the dialog closes and before the window goes away.
    ZvGlobal()->SetMainForm(&mainWindow);
    TSettingsForm form;
    const int result = executeAtPage(form, 1, [](TSettingsForm &f) {
        auto *page = qobject_cast<TGeneralSettingsPage *>(f.Page(1));
        EXPECT_EQ(page->LanguageLabel->text(), "English");
        QTest::mouseClick(page->ChangeLanguageButton, Qt::LeftButton);
        // Cancel follows the language change on purpose: the result is Rejected, yet the chosen
        // file must already be stored.
        QTest::mouseClick(f.CancelButton, Qt::LeftButton);
    });
    ZvGlobal()->SetMainForm(nullptr);
    EXPECT_EQ(result, QDialog::Rejected);
    // One entry, so the chooser was opened exactly once, and with kind 7.
    EXPECT_EQ(kinds, QList<int>({7}));
    forgetCache();
    EXPECT_EQ(settings().GetLanguageFile(), chosen);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first(), engine->GetText("Misc Strings", 46));
    // Lets queued events run, so that a close that was posted instead of made at once has happened
    // before the check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(mainWindow.isVisible());
}

TEST_F(SettingsDialog, ShellExtensionButtonsFollowApproval)
{
    const QString classId = TGeneralSettingsPage::ShellExtensionClassId();
    // Gives a pair: whether Register is enabled, then whether Unregister is. The two are opposites
    // in the states tested here.
    auto buttons = [](TSettingsForm &form) {
        auto *page = qobject_cast<TGeneralSettingsPage *>(form.Page(1));
        return std::pair{page->RegisterButton->isEnabled(), page->UnregisterButton->isEnabled()};
    };
    {
        TSettingsForm form;
        EXPECT_EQ(buttons(form), std::pair(true, false));
        // Not shipped yet: the load message.
        qobject_cast<TGeneralSettingsPage *>(form.Page(1))->RegisterButton->click();
        const QString library = libraries.filePath("libzvshellext.so");
        // The library folder is still empty, so the request fails, and the full path in the
        // message shows where the page looked.
        EXPECT_EQ(messages,
                  QStringList({QStringLiteral("Couldn't load COM server library. (%1)").arg(library)}));
        EXPECT_EQ(TGeneralSettingsPage::ShellExtensionLibrary(), library);
    }
    RegistryKey user;
    ASSERT_TRUE(user.openKey(ApprovedShellExtensionsKey(), true));
    // The value's name is what marks the class as approved. A form built after this finds it and
    // offers Unregister instead.
    user.writeString(classId, "handler");
    {
        TSettingsForm form;
        EXPECT_EQ(buttons(form), std::pair(false, true));
    }
    // A library whose registration succeeds, in the program's library folder.
    messages.clear();
    const QString library = libraries.filePath("libzvshellext.so");
    // Copied under the file name the page looks for, into the folder the fixture set as the
    // library folder.
    ASSERT_TRUE(QFile::copy(ZV_TEST_COMSERVER_OK, library));
    const QString log = libraries.filePath("calls.txt");
    qputenv("ZV_TEST_COMSERVER_LOG", log.toLocal8Bit());
    {
        TSettingsForm form;
        auto *page = qobject_cast<TGeneralSettingsPage *>(form.Page(1));
        // The call succeeds, but this test library just logs its name and leaves the approval
        // value alone, so the buttons stay as they were.
        page->UnregisterButton->click();
        // The library's own work decides what the buttons show afterwards.
        EXPECT_EQ(buttons(form), std::pair(false, true));
        ASSERT_TRUE(user.deleteValue(classId));
        page->RegisterButton->click(); // disabled: nothing happens
        // The value was deleted behind the page's back, so its buttons are out of date until this
        // call reads the approval again. That is why the click above found Register still
        // disabled.
        page->UpdateShellExtActions();
        EXPECT_EQ(buttons(form), std::pair(true, false));
        page->RegisterButton->click();
    }
    qunsetenv("ZV_TEST_COMSERVER_LOG");
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    // Two lines for three clicks: the click on the disabled button never reached the library.
    EXPECT_EQ(QString::fromUtf8(zvtest::readAll(log)), "DllUnregisterServer\nDllRegisterServer\n");
}

TEST_F(SettingsDialog, EveryCaptionComesFromTheEnglishTexts)
{
    TSettingsForm form;
    for (QTreeWidgetItemIterator it(form.PageTree); *it; ++it)
        EXPECT_FALSE((*it)->text(0).isEmpty());
    // GetText() throws for an id it has no text for, so a gap in the language file is reported
    // with its number. The ids are listed one by one because they are not consecutive.
    for (int id : {2,  3,  4,  5,  6,  7,  9,  10, 11, 12, 13, 14, 15, 18, 19, 20, 21, 22, 23, 24, 25,
                   26, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46})
        EXPECT_NO_THROW(engine->GetText("SettingsDialog", id)) << id;
    for (int id : {1, 3, 4, 5, 7, 8, 9, 35, 36, 37})
        EXPECT_NO_THROW(engine->GetText("PreferencesToolBaseForm", id)) << id;
    EXPECT_EQ(form.PageTree->topLevelItemCount(), 16);
    int nodes = 0;
    for (QTreeWidgetItemIterator it(form.PageTree); *it; ++it)
        ++nodes;
    // With 16 roots, the other 14 nodes are children. Adding or removing a page changes these
    // counts.
    EXPECT_EQ(nodes, 30);
}

// Opening the dialog and reading every page makes no folder: the user's pictures folder,
// where downloaded pictures would go, is made only when one is downloaded.
TEST_F(SettingsDialog, LookingAtThePagesMakesNoFolder)
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    ASSERT_FALSE(pictures.isEmpty());
    // The fresh home must start without the folder, or the final check would prove nothing.
    ASSERT_FALSE(QFileInfo::exists(pictures));
    QStringList shown;
    TSettingsForm form;
    executeAtPage(form, 3, [&shown](TSettingsForm &f) {
        // Visits the nodes by clicking, as a user would. shownPage() may give null, so just the
        // pages that really appear are noted.
        for (QTreeWidgetItemIterator it(f.PageTree); *it; ++it) {
            clickNode(f, *it);
            if (QWidget *page = shownPage(f))
                shown << page->objectName();
        }
    });
    // Guards against a loop that showed nothing: the paths page, which displays the downloaded
    // pictures folder, must have been among those visited.
    EXPECT_TRUE(shown.contains(QStringLiteral("PathsTS"))) << shown.join(' ').toStdString();
    EXPECT_FALSE(QFileInfo::exists(pictures));
}

TEST_F(SettingsDialog, TheToolFactoryOpensTheDialog)
{
    bool shown = false;
    // The factory creates the form itself, so there is no form yet to tie the timer to. The lambda
    // finds it as the active modal widget and has to close it, or the call below would not return.
    QTimer::singleShot(0, [&shown] {
        auto *form = qobject_cast<TSettingsForm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        shown = true;
        EXPECT_EQ(form->PageControl->currentWidget()->objectName(), "PathsTS");
        form->reject();
    });
    // A null parent is accepted, and the dialog's own result is handed back to the caller.
    EXPECT_EQ(ToolFactory().ExecuteSettingsAtPage(nullptr, 3), QDialog::Rejected);
    EXPECT_TRUE(shown);
}

} // namespace

namespace {

// Run by hand under a virtual display to look at the dialog; skipped otherwise.
TEST_F(SettingsDialog, ShownUntilClosed)
{
    if (qEnvironmentVariableIsEmpty("ZV_SHOW_SETTINGS_DIALOG"))
        GTEST_SKIP() << "set ZV_SHOW_SETTINGS_DIALOG=1 to look at the dialog";
    TSettingsForm form;
    // Calls the form directly because the fixture's executeAtPage() would cancel it as soon as it
    // appeared. This blocks until someone closes the window.
    form.ExecuteAtPage(1);
}

} // namespace
