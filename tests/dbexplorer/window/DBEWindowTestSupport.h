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

#include <QMenuBar>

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

    TDBEViewBaseFrame *View = nullptr;
};

} // namespace dbewindowtest
