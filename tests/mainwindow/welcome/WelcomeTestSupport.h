#pragma once

// The welcome page, its object and the about box under test: the environment of
// the view tests (settings, global object, English texts in a fresh home), the
// shared fake main window with the operations only the main window offers, a
// library of the file-adding tests, the journal, the shown messages, and page
// folders of a test's own in place of the program's resources.

#include "database/libraryqueries/LibraryQueriesSupport.h"
#include "mainwindow/FakeMainForm.h"
#include "mainwindow/gui/ViewTestSupport.h"

#include "mainwindow/gui/HtmlView.h"
#include "mainwindow/gui/StartPageAutoObject.h"

#include "foundation/core/MessageService.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <functional>
#include <optional>

namespace welcometest {

// The fake main window with the main window's own welcome-page operations, which
// note themselves in Calls; Fail makes the next one throw.
class WelcomeMainForm : public mainformtest::FakeMainForm {
public:
    void RunAddToDatabaseAssistant()
    {
        if (OnAddToDatabase)
            OnAddToDatabase();
        note(QStringLiteral("RunAddToDatabaseAssistant"));
    }
    void BrowseArtistInDatabase(const QString &v)
    {
        note(QStringLiteral("BrowseArtistInDatabase(%1)").arg(v));
    }
    void BrowseAlbumInDatabase(const QString &v) { note(QStringLiteral("BrowseAlbumInDatabase(%1)").arg(v)); }
    void BrowseGenreInDatabase(const QString &v) { note(QStringLiteral("BrowseGenreInDatabase(%1)").arg(v)); }
    void BrowseYearInDatabase(const QString &v) { note(QStringLiteral("BrowseYearInDatabase(%1)").arg(v)); }
    void OpenDatabaseSubView(int kind) { note(QStringLiteral("OpenDatabaseSubView(%1)").arg(kind)); }

    TStartPageMainWindowCalls StartPageCalls() { return StartPageCallsOf(this); }

    std::optional<QString> Fail;
    // What the assistant does to the library.
    std::function<void()> OnAddToDatabase;

private:
    void note(const QString &call)
    {
        Calls << call;
        if (Fail) {
            const QString message = *Fail;
            Fail.reset();
            throw std::runtime_error(message.toStdString());
        }
    }
};

// The environment of a welcome test, a fake main window over a library of its
// own, and the messages shown meanwhile.
class WelcomeTest : public listtest::ListTest {
protected:
    void SetUp() override
    {
        listtest::ListTest::SetUp();
        MessageService::setHandler(
            [this](TMessageKind, const QString &, const QString &text) { Messages << text; });
        Main.MainDataModule = Library.zelvar.get();
    }

    void TearDown() override
    {
        MessageService::setHandler({});
        qunsetenv("ZV_RESOURCES_DIR");
        listtest::ListTest::TearDown();
    }

    // count rows of tblDetail with the given artist, album, genre and year.
    void addFiles(int count, const QString &artist = QStringLiteral("A"), const QString &album = QString(),
                  const QString &genre = QString(), int year = 0)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(Library.db().Exec(
                QStringLiteral(
                    "INSERT INTO tblDetail (alias_id, path, filename, artist, album, genre, recyear) "
                    "VALUES (1, '/m', ?, ?, ?, ?, ?)"),
                {QStringLiteral("f%1.mp3").arg(Serial++), artist, album, genre,
                 year ? QVariant(year) : QVariant(QMetaType::fromType<int>())}))
                << Library.db().LastError().toStdString();
    }

    // A resources folder whose welcome pages are the given ones (name, HTML); the
    // program's pages are looked for there until the test ends.
    QString usePages(std::initializer_list<std::pair<const char *, QString>> pages)
    {
        const QString folder = m_home->file(QStringLiteral("resources/welcome/english"));
        QDir().mkpath(folder);
        for (const auto &[name, html] : pages)
            EXPECT_TRUE(zvtest::writeAll(folder + QLatin1Char('/') + QLatin1String(name), html.toUtf8()));
        qputenv("ZV_RESOURCES_DIR", QFile::encodeName(m_home->file(QStringLiteral("resources"))));
        return folder;
    }

    TStartPageAutoObject Object() { return TStartPageAutoObject(&Main, Main.StartPageCalls()); }

    libraryqueries::Library Library;
    WelcomeMainForm Main;
    QStringList Messages;
    int Serial = 0;
};

inline QString page(const QString &body)
{
    return QStringLiteral(
               "<html><head><meta charset=\"utf-8\"><title>Test page</title></head><body>%1</body></html>")
        .arg(body);
}

// Clicks the first link of the view whose address contains hrefPart, as the user
// would; false when the page has none.
inline bool clickLink(QTextBrowser &view, const QString &hrefPart, Qt::MouseButton button = Qt::LeftButton)
{
    const QTextDocument *doc = view.document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isAnchor() || !fragment.charFormat().anchorHref().contains(hrefPart))
                continue;
            QTextCursor cursor(view.document());
            cursor.setPosition(fragment.position() + fragment.length() / 2);
            view.setTextCursor(cursor);
            view.ensureCursorVisible();
            const QRect at = view.cursorRect(cursor);
            QTest::mouseClick(view.viewport(), button, Qt::NoModifier, at.center());
            return true;
        }
    }
    return false;
}

} // namespace welcometest
