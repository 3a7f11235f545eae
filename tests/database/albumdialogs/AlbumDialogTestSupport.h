#pragma once

// The album dialogs offscreen over a library of rows: the English texts loaded,
// the library modules in the program's context, and answering modal dialogs.

#include "database/albumdetails/AlbumTestSupport.h"
#include "database/gui/DatabaseGuiContext.h"

#include "foundation/core/TranslationEngine.h"
#include "platform/AppFolders.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QImage>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace albumdialogs {

// Runs the action on the next modal dialog of that class once its own loop runs.
// A different window fails the test; the dialog is then closed so nothing hangs.
template <class Dialog> void onNextModal(const std::function<void(Dialog *)> &action)
{
    QTimer::singleShot(0, [action] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *dialog = qobject_cast<Dialog *>(modal);
        if (!dialog) {
            ADD_FAILURE() << "expected modal " << Dialog::staticMetaObject.className() << ", got "
                          << (modal ? modal->metaObject()->className() : "none");
            if (auto *other = qobject_cast<QDialog *>(modal))
                other->done(QDialog::Rejected);
            return;
        }
        action(dialog);
        if (dialog->isVisible() && ::testing::Test::HasFailure())
            dialog->done(QDialog::Rejected);
    });
}

// A picture of one colour, as stored in the library.
inline QByteArray pictureBytes(QColor colour, int size = 40)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline QStringList rowTexts(const QTreeWidget *list, int row)
{
    QStringList texts;
    const QTreeWidgetItem *item = list->topLevelItem(row);
    for (int c = 0; item && c < list->columnCount(); ++c)
        texts << item->text(c);
    return texts;
}

inline QStringList columnTexts(const QTreeWidget *list, int column = 0)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

inline QStringList headerTexts(const QTreeWidget *list)
{
    QStringList texts;
    for (int c = 0; c < list->columnCount(); ++c)
        texts << list->headerItem()->text(c);
    return texts;
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_engine = TTranslationEngine::Create();
        m_engine->LoadLanguageFile(AppFolders::resourcesFolder() + QStringLiteral("/languages/english.etf"));
        ASSERT_TRUE(m_engine->IsLoaded());
        DatabaseGuiContext().Main = lib.zelvar.get();
        DatabaseGuiContext().Management = lib.module.get();
    }
    void TearDown() override { DatabaseGuiContext() = TDatabaseGuiContext(); }

    std::shared_ptr<TTranslationEngine> m_engine;
    albumtest::AlbumLibrary lib;
};

} // namespace albumdialogs
