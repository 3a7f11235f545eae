#pragma once

// The main window as the program builds it, with the real database view and the
// real quick tag editor, on a fresh home at the size of a first start.

#include "mainwindow/mainform/MainFormTestSupport.h"

#include "database/core/DataModuleZelvar.h"
#include "database/gui/DatabaseGuiContext.h"
#include "dbexplorer/gui/DBENewAlbumFrameFrame.h"
#include "dbexplorer/gui/DBEViewBaseFrame.h"
#include "mainwindow/gui/QuickTagEditorStandIn.h"
#include "tageditor/gui/QuickTagEditorFrameUnit.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QMenuBar>
#include <QRegularExpression>

namespace dbewindowtest {

class DBEWindowTest : public mainformtest::MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        MainFormFactories().Database = [this](QWidget *owner, TZelvarDataModule *library,
                                              TStandardDatabaseDataModule *standard,
                                              QWidget *host) -> TMainViewBaseFrame * {
            View = new TDBEViewBaseFrame(owner, library, standard, host);
            return View;
        };
        SetQuickTagEditorFactory([](QWidget *parent, QAction *wordPrefs) {
            return std::make_unique<TQuickTagEditorFrame>(parent, wordPrefs);
        });
        // A first start: no stored window place, the database view shown.
        settings().SetLastView(2);
    }
    void TearDown() override
    {
        MainFormTest::TearDown();
        SetQuickTagEditorFactory({});
    }

    // The window shown at the size a first start gives it.
    TZelvarMainForm &firstStart()
    {
        TZelvarMainForm &window = create(true);
        EXPECT_EQ(window.size(), QSize(790, 590));
        EXPECT_TRUE(View && View->isVisible()) << "the database view is shown";
        return window;
    }

    // count albums of one file each, in the window's library.
    void addAlbums(int count)
    {
        TSqlConnection &db = DatabaseGuiContext().Main->DBEConnection();
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO tblCollections (DisplayName, CollectionType) "
                                           "VALUES ('Rock', 0)")));
        ASSERT_TRUE(db.Exec(
            QStringLiteral("INSERT INTO tblAliases (collection_id, DisplayName) VALUES (1, 'Disc')")));
        for (int i = 0; i < count; ++i) {
            QSqlQuery q = db.NewQuery();
            ASSERT_TRUE(db.Run(q,
                               QStringLiteral("INSERT INTO tblPictures (Album, artist, NumFiles, TotalSize, "
                                              "TotalLength) VALUES (?, 'Artist', 1, 3, 200)"),
                               {QStringLiteral("Album %1").arg(i)}));
            ASSERT_TRUE(db.Exec(
                QStringLiteral("INSERT INTO tblDetail (alias_id, path, filename, album, artist, "
                               "PictureID) VALUES (1, '/music', ?, ?, 'Artist', ?)"),
                {QStringLiteral("%1.mp3").arg(i), QStringLiteral("Album %1").arg(i), q.lastInsertId()}));
        }
    }

    // The letters of the window's Alt keys the user can see, each with what it
    // belongs to: menu titles, labels of fields, buttons and boxes.
    static QMap<QChar, QStringList> visibleMnemonics(QWidget *window)
    {
        QMap<QChar, QStringList> letters;
        const auto add = [&letters](const QString &text, const QString &owner) {
            static const QRegularExpression mnemonic(QStringLiteral("&([^&\\s])"));
            const QRegularExpressionMatch match =
                mnemonic.match(QString(text).replace(QStringLiteral("&&"), QString()));
            if (match.hasMatch())
                letters[match.captured(1).at(0).toUpper()]
                    << owner + QStringLiteral(" \"") + text + QLatin1Char('"');
        };
        if (auto *mainWindow = qobject_cast<QMainWindow *>(window))
            for (QAction *menu : mainWindow->menuBar()->actions())
                if (menu->isVisible())
                    add(menu->text(), QStringLiteral("menu"));
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (!w->isVisibleTo(window))
                continue;
            if (auto *label = qobject_cast<QLabel *>(w); label && label->buddy())
                add(label->text(), label->objectName());
            else if (auto *button = qobject_cast<QAbstractButton *>(w))
                add(button->text(), button->objectName());
            else if (auto *box = qobject_cast<QGroupBox *>(w))
                add(box->title(), box->objectName());
        }
        return letters;
    }

    TDBEViewBaseFrame *View = nullptr;
};

} // namespace dbewindowtest
