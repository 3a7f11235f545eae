/*
 * Gives each test a fresh library with one volume and a browse tree model over it. A test stores
 * rows with file, builds the tree with roots, then walks down by caption and runs the statement of
 * the node it reaches. Nodes read their children on demand, so rows should be in place before a
 * node is first read. Messages the model reports are collected in Errors, where a test can count
 * them.
 */
#pragma once

// A library from the template with the English texts, and the custom view's
// tree over it.

#include "dbexplorer/DBETestSupport.h"

#include "dbexplorer/core/CustomViewModel.h"
#include "dbexplorer/core/DBEDataset.h"
#include "dbexplorer/core/DBEStatements.h"
#include "platform/MountTable.h"
#include "tagmodel/MP3Object.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

namespace cvtest {

class CustomViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        texts = dbetest::englishTexts();
        lib = std::make_unique<dbetest::Library>();
        volume = lib->volume(lib->library(QStringLiteral("Lib")), QStringLiteral("Vol"));
        // The model works on the library's own object, so it has to be created after the library
        // and go before it.
        model = std::make_unique<TCustomViewModel>(*lib->zelvar);
        model->SetHierarchy({QStringLiteral("Artist"), QStringLiteral("Album")});
        model->SetErrorHandler([this](const QString &message) { Errors << message; });
    }
    void TearDown() override
    {
        // The mount table is set through a static call and would otherwise carry over into the
        // next test.
        MountTable::SetTableForTests({});
        model.reset();
        lib.reset();
    }

    qint64 file(const QString &path, const QString &name, const QVariantMap &columns = {})
    {
        return lib->file(volume, path, name, columns);
    }

    // The two lists match by position: 17 ids in the order and 17 flags, all of them on.
    void roots(const QString &order = QStringLiteral("1;3;5;11;7;21;28;30;32;16;19;13;9;26;24;35;37"),
               const QString &visible = QStringLiteral("1;").repeated(17))
    {
        model->BuildRootNodes(order, visible);
    }
    QModelIndex root(quint8 kind) const { return model->FindRootNode(kind); }
    // The captions of the node's children, read first.
    QStringList children(const QModelIndex &node)
    {
        model->fetchMore(node);
        QStringList captions;
        for (int row = 0; row < model->rowCount(node); ++row)
            captions << model->Node(model->index(row, 0, node))->Caption;
        return captions;
    }
    QModelIndex child(const QModelIndex &node, const QString &caption)
    {
        model->fetchMore(node);
        for (int row = 0; row < model->rowCount(node); ++row) {
            const QModelIndex c = model->index(row, 0, node);
            if (model->Node(c)->Caption == caption)
                return c;
        }
        // The test runs on after this, and an invalid index stands for the top of the tree, so
        // later failures may only follow from this one.
        ADD_FAILURE() << "no child " << caption.toStdString();
        return {};
    }
    // The file names the node's statement lists, in its order.
    QStringList files(const QModelIndex &node) { return files(model->NodeStatement(node)); }
    QStringList files(const TSqlStatement &statement)
    {
        EXPECT_FALSE(statement.IsEmpty());
        QStringList names;
        if (statement.IsEmpty())
            return names;
        QSqlQuery query = TDBEDataset::Run(lib->db(), statement);
        while (query.next()) {
            // The name is read by position, so a statement has to return the full set of record
            // columns.
            EXPECT_EQ(query.record().count(), int(TRecordColumn::Count));
            names << query.value(int(TRecordColumn::FileName)).toString();
        }
        return names;
    }

    std::shared_ptr<TTranslationEngine> texts;
    std::unique_ptr<dbetest::Library> lib;
    int volume = 0;
    std::unique_ptr<TCustomViewModel> model;
    QStringList Errors;
};

// For lists where a test checks the content but not the order of the rows.
inline QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace cvtest
