/*
 * Puts a freshly copied database behind the global object before a test makes its TSettingsForm,
 * then helps the test drive the pages. A test gets a page with pageOf, works on it, and checks the
 * rows with rowTexts and the tables with column. Modal dialogs block the call that opens them, so
 * whenShown or answerInputBox must be called before that call. On the way out the database goes
 * last, since the data modules hold only a bare pointer to it.
 */
#pragma once

// The list pages' tests: the settings dialog's fixture with a standard database
// made from its template behind the global object, and the program's capitalizer
// reading its words from it.

#include "tools/settingsdialog/SettingsDialogSupport.h"

#include "database/DatabaseTestSupport.h"

#include "tools/gui/ProgramCapitalizer.h"
#include "tools/gui/SettingsListPages.h"

#include "database/core/StandardDatabaseDataModuleUnit.h"
#include "foundation/core/ICapitalizer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace listpagestest {

// Does not own the standard module; the fixture does and must outlive this object. The other two
// modules are null here.
class StandardModules : public IZvDataModules {
public:
    explicit StandardModules(TStandardDatabaseDataModule *standard) : m_standard(standard) {}
    TStandardDatabaseDataModule *Standard() override { return m_standard; }
    TManagementDataModule *Management() override { return nullptr; }
    TAlbumDetailUpdateDataModule *AlbumDetail() override { return nullptr; }

private:
    TStandardDatabaseDataModule *m_standard;
};

class Fixture : public settingstest::Fixture {
protected:
    void SetUp() override
    {
        settingstest::Fixture::SetUp();
        QDir().mkpath(dataFolder());
        const QString db = dataFolder() + QStringLiteral("/zelvar2.mdb");
        ASSERT_TRUE(QFile::copy(dbtest::builtTemplates() + QStringLiteral("/zelvar2.dat"), db))
            << "build zv_db_templates first";
        QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
        standard =
            std::make_unique<TStandardDatabaseDataModule>(dataFolder(), dbtest::recordingHost(recorder));
        ASSERT_TRUE(standard->IsConnected());
        // Rows that come with the template would upset the counts in the tests.
        ASSERT_TRUE(db_().Exec(QStringLiteral("DELETE FROM tblAppLinks")));
        ASSERT_TRUE(db_().Exec(QStringLiteral("DELETE FROM tblReplaceWords")));
        InstallCapitalizer();
        TStandardDatabaseDataModule *module = standard.get();
        // The pointer is captured by value, as the factory outlives this function's local
        // variable.
        ZvGlobal()->SetDataModuleFactory([module] { return std::make_unique<StandardModules>(module); });
        ZvGlobal()->CreateDataModules();
        ASSERT_NE(ZvGlobal()->GetCapitalizer(), nullptr);
        ZvGlobal()->GetCapitalizer()->LoadWords();
    }
    void TearDown() override
    {
        // The base is torn down while the database still exists; only then is it released.
        settingstest::Fixture::TearDown();
        TZvGlobal::SetCapitalizerFactory({});
        standard.reset();
    }

    QString dataFolder() const { return home.file(QStringLiteral("data")); }
    TSqlConnection &db_() { return standard->ADOConnection(); }
    // A failed query gives an empty list, which shows up as a mismatch against the expected rows.
    QStringList column(const QString &sql)
    {
        QStringList out;
        QSqlQuery q = db_().NewQuery();
        if (db_().Run(q, sql))
            while (q.next())
                out << q.value(0).toString();
        return out;
    }

    dbtest::Recorder recorder;
    std::unique_ptr<TStandardDatabaseDataModule> standard;
};

// Returns null for a page of another type. ASSERT needs a void function, so the caller has to
// check before using the result.
template <typename Page> Page *pageOf(TSettingsForm &form, int number)
{
    auto *page = qobject_cast<Page *>(form.Page(number));
    EXPECT_NE(page, nullptr) << "page " << number;
    return page;
}

// Runs act on the modal dialog of that kind once it is shown; a different dialog
// is closed, so the caller never waits for ever.
template <typename Dialog> void whenShown(std::function<void(Dialog &)> act)
{
    // The timer fires once an event loop runs, normally that of the dialog opened next. Locals
    // that act refers to must live until then.
    QTimer::singleShot(0, [act] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *dialog = qobject_cast<Dialog *>(modal);
        if (!dialog) {
            ADD_FAILURE() << "the expected dialog is not shown: "
                          << (modal ? modal->metaObject()->className() : "none");
            if (modal)
                modal->close();
            return;
        }
        act(*dialog);
    });
}

// Answers the next input box with the text (typed) and Return, or Escape.
inline void answerInputBox(const QString &text, bool ok = true, QString *shownCaption = nullptr,
                           QString *shownValue = nullptr)
{
    // The pointers are written to while the box is open, so they must stay valid until it closes.
    whenShown<QInputDialog>([text, ok, shownCaption, shownValue](QInputDialog &box) {
        if (shownCaption)
            *shownCaption = box.windowTitle();
        if (shownValue)
            *shownValue = box.textValue();
        auto *edit = box.findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        // Typing an empty text would leave the preset value in place, so it is deleted explicitly.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, ok ? Qt::Key_Return : Qt::Key_Escape);
    });
}

inline QStringList rowTexts(const QTreeWidget *list, int column)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

// The form must be shown, or the row has no usable rectangle to click.
inline void clickRow(QTreeWidget *list, int row)
{
    QTreeWidgetItem *item = list->topLevelItem(row);
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

} // namespace listpagestest
