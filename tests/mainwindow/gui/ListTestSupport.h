#pragma once

// A list container on a tree view in a window of its own, with the settings store,
// the global object and the English texts of the built program, in a fresh home.

#include "mainwindow/gui/CLVContainer.h"

#include "foundation/core/AccountSetup.h"
#include "foundation/core/FileOps.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/AppFolders.h"
#include "platform/KeyStore.h"

#include "support/TestEnv.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTest>
#include <QTreeView>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace listtest {

// The desktop's trash as the file commands call it: each file goes to the trash of the
// test's home through the file operations, so the record of file changes holds it as the
// program's own trash would.
inline FileOps::TResults RemovingTrash(const QStringList &files)
{
    return FileOps::Trash(files);
}

// The list of the tests: AddFile appends a present row of the file.
class TTestContainer : public TCLVContainer {
public:
    using TCLVContainer::ReapplySort;
    using TCLVContainer::SetTemplateKind;
    using TCLVContainer::TCLVContainer;

    void AddFile(const QString &fileName) override
    {
        const QFileInfo info(fileName);
        TListItemData row;
        row.Path = info.path() + QLatin1Char('/');
        row.FileName = info.fileName();
        row.FileExists = true;
        Model()->AppendRow(row);
    }
    void AfterSort() override { ++AfterSortCalls; }

    int AfterSortCalls = 0;
};

inline TListItemData row(const QString &title, int tagKind = 2)
{
    TListItemData r;
    r.Title = r.TitleSortOrder = title;
    r.FileName = title + QStringLiteral(".mp3");
    r.Path = QStringLiteral("/music/");
    r.TagKind = quint8(tagKind);
    r.FileExists = true;
    return r;
}

class ListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_home = std::make_unique<zvtest::ScopedHome>();
        KeyStore::resetCache();
        TRegistryAccountManager::setErrorReporter([](const QString &) {});
        TRegistryAccountManager::ValidateAccount();
        TZvGlobal::Create();
        m_engine = TTranslationEngine::Create();
        m_engine->LoadLanguageFile(AppFolders::resourcesFolder() + QStringLiteral("/languages/english.etf"));
        ASSERT_TRUE(m_engine->IsLoaded()) << "build zv_resources first";
        m_columns = copyBuiltIn(QStringLiteral("afetemplate.xml"), QStringLiteral("columns.xml"));
        m_view = std::make_unique<QWidget>();
        m_view->resize(1400, 420);
        m_tree = new QTreeView(m_view.get());
        m_tree->setObjectName(QStringLiteral("MP3ExplorerListView"));
        m_tree->setGeometry(0, 0, 1400, 420);
    }

    void TearDown() override
    {
        m_view.reset();
        m_engine.reset();
        TZvGlobal::Destroy();
        TRegistryAccountManager::setErrorReporter({});
        KeyStore::resetCache();
        m_home.reset();
    }

    QString copyBuiltIn(const QString &name, const QString &target)
    {
        const QString path = m_home->file(target);
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(AppFolders::resourcesFolder() + QStringLiteral("/columns/") + name, path));
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    // A template of only these columns, all shown, at their widths.
    QString writeTemplate(const QString &name, std::initializer_list<std::pair<const char *, int>> columns)
    {
        QByteArray text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<ColumnsTemplate "
                          "version=\"1.4\" id=\"#zv_columns_afe\" description=\"Test Fields\">\r\n";
        for (const auto &[id, width] : columns)
            text += QStringLiteral("<column name=\"%1\" displayname=\"%1\" width=\"%2\" visible=\"1\"/>\r\n")
                        .arg(QLatin1String(id))
                        .arg(width)
                        .toLatin1();
        text += "</ColumnsTemplate>\r\n";
        const QString path = m_home->file(name);
        EXPECT_TRUE(zvtest::writeAll(path, text));
        return path;
    }

    TTestContainer *create(const QString &columnsFile = QString(), bool italicize = true)
    {
        m_list = new TTestContainer(m_view.get(), m_tree, columnsFile.isEmpty() ? m_columns : columnsFile,
                                    false, italicize, false);
        return m_list;
    }

    void show()
    {
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    }

    // The list the helpers below look at; fixtures of other lists give theirs.
    virtual TCLVContainer *container() const { return m_list; }
    TListItemModel *model() const { return container()->Model(); }

    int column(const char *id) const
    {
        const int c = model()->ColumnOfId(QString::fromLatin1(id));
        EXPECT_GE(c, 0) << id;
        return c;
    }

    QModelIndex cell(int row, const char *id, const QModelIndex &parent = QModelIndex()) const
    {
        return model()->index(row, column(id), parent);
    }

    // The column's texts of the top-level rows, top to bottom.
    QStringList texts(const char *id) const
    {
        QStringList out;
        for (int r = 0; r < model()->rowCount(); ++r)
            out << cell(r, id).data().toString();
        return out;
    }

    void clickHeader(const char *id)
    {
        QHeaderView *header = m_tree->header();
        const int c = column(id);
        const QPoint centre(header->sectionViewportPosition(c) + header->sectionSize(c) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    }

    // The stored column ids of the header, in model order.
    QStringList columnIds() const
    {
        QStringList ids;
        for (int c = 0; c < model()->columnCount(); ++c)
            ids << model()->ColumnId(c);
        return ids;
    }

    std::unique_ptr<zvtest::ScopedHome> m_home;
    std::shared_ptr<TTranslationEngine> m_engine;
    std::unique_ptr<QWidget> m_view;
    QTreeView *m_tree = nullptr;
    TTestContainer *m_list = nullptr;
    QString m_columns;
};

} // namespace listtest
