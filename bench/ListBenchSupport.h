/*
 * Gives the list benchmarks their data, their window and their program frame. runBenchmarks()
 * redirects the environment, creates the application, account and globals, and then runs the
 * registered benchmarks. Within those, a ListBench builds a window with a tree and a list from a
 * column template, and fill() feeds it rows such as makeRows() generates. The order counts: the
 * environment must be set before the application starts, and the application must exist before a
 * ListBench creates its widgets.
 */
#pragma once

// A list container on a shown tree view with generated rows, for the benchmarks
// of the main window's lists, and their main(): settings and texts of a throw-away
// user under the offscreen platform.
#include "mainwindow/gui/CLVContainer.h"

#include "foundation/core/AccountSetup.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/AppFolders.h"
#include "platform/KeyStore.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTreeView>

#include <memory>
#include <vector>

namespace listbench {

class BenchList : public TCLVContainer {
public:
    using TCLVContainer::TCLVContainer;
    // Does nothing, because rows reach the list through the model's initialiser.
    void AddFile(const QString &) override {}
};

inline std::vector<TListItemData> makeRows(int count)
{
    // The fixed seed yields the same rows in every run, so timings can be compared.
    QRandomGenerator random(11);
    static const char *const words[] = {"Track", "Intro", "Love", "Night",
                                        "Remix", "Part",  "Blue", "Live at"};
    std::vector<TListItemData> rows(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        TListItemData &r = rows[std::size_t(i)];
        r.Title = QStringLiteral("%1 %2 %3")
                      .arg(QLatin1String(words[random.bounded(8)]))
                      .arg(random.bounded(1, 40))
                      .arg(QLatin1String(words[random.bounded(8)]));
        r.TitleSortOrder = r.Title;
        r.Artist = r.ArtistSortOrder = QStringLiteral("Artist %1").arg(random.bounded(500));
        // Twelve rows in a row share an album and a folder: row 25 gets album 2, folder 2 and
        // track number 2.
        r.Album = QStringLiteral("Album %1").arg(i / 12);
        r.Path = QStringLiteral("/music/folder %1/").arg(i / 12);
        r.FileName = QStringLiteral("%1.mp3").arg(r.Title);
        // The upper bound is excluded, so lengths run from 30 to 899 seconds. The seconds are
        // padded to two digits: 125 becomes "2:05".
        r.LengthSeconds = random.bounded(30, 900);
        r.LengthText = QStringLiteral("%1:%2")
                           .arg(r.LengthSeconds / 60)
                           .arg(r.LengthSeconds % 60, 2, 10, QLatin1Char('0'));
        r.FileSize = qint64(r.LengthSeconds) * 24000;
        r.Bitrate = 128 + 32 * random.bounded(4);
        r.TrackNumber = i % 12 + 1;
        r.TrackTotal = 12;
        r.Rating = quint8(random.bounded(6));
        r.TagKind = quint8(random.bounded(4));
        r.Id = i + 1;
        r.FileExists = true;
    }
    return rows;
}

struct ListBench {
    ListBench()
    {
        const QString columns = home.filePath(QStringLiteral("columns.xml"));
        QFile file(columns);
        file.open(QIODevice::WriteOnly);
        file.write("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<ColumnsTemplate version=\"1.4\" "
                   "id=\"#zv_columns_afe\" description=\"Bench\">\r\n"
                   "<column name=\"cn_title\" displayname=\"Title\" width=\"200\" visible=\"1\"/>\r\n"
                   "<column name=\"cn_artist\" displayname=\"Artist\" width=\"150\" visible=\"1\"/>\r\n"
                   "<column name=\"cn_length\" displayname=\"Length\" width=\"60\" visible=\"1\"/>\r\n"
                   "<column name=\"cn_size\" displayname=\"Size\" width=\"80\" visible=\"1\"/>\r\n"
                   "<column name=\"cn_rating\" displayname=\"Rating\" width=\"80\" visible=\"1\"/>\r\n"
                   "</ColumnsTemplate>\r\n");
        // Closed before the list is made, so the buffered template is on disk by the time its path
        // is passed on.
        file.close();
        view.resize(900, 600);
        tree = new QTreeView(&view);
        tree->setObjectName(QStringLiteral("MP3ExplorerListView"));
        tree->resize(900, 600);
        list = std::make_unique<BenchList>(&view, tree, columns, false, true, false);
        view.show();
        // Handles the events that showing the window has queued, so they are not left over for the
        // first measurement.
        QApplication::processEvents();
    }

    // Bare rows that the initialiser fills from rows in the given order.
    void fill(const std::vector<TListItemData> &rows, std::vector<int> order)
    {
        // The rows are captured by reference and must outlive the initialiser's use; the order is
        // copied. With the order 2, 0, 1 the top line shows rows[2]. The order needs an entry for
        // every row, each a valid index into rows.
        list->Model()->SetRowInitializer([&rows, order](const QModelIndex &row, TListItemData &data) {
            data = rows[std::size_t(order[std::size_t(row.row())])];
        });
        list->Model()->SetTopLevelCount(int(rows.size()));
        list->Model()->InitializeAll();
    }

    int column(const char *id) const { return list->Model()->ColumnOfId(QString::fromLatin1(id)); }

    QTemporaryDir home;
    QWidget view;
    QTreeView *tree = nullptr;
    // Declared last and so destroyed first, while the view and the tree it was given still exist.
    // The tree itself is deleted by its parent, the view.
    std::unique_ptr<BenchList> list;
};

inline int runBenchmarks(int argc, char **argv)
{
    // A platform set by the caller is kept, so a benchmark can also be watched on a real screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, QFile::encodeName(home.path()));
    QApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    // Comes after the folders have been redirected, so that no settings cached earlier are used.
    KeyStore::resetCache();
    TRegistryAccountManager::setErrorReporter([](const QString &) {});
    TRegistryAccountManager::ValidateAccount();
    TZvGlobal::Create();
    auto engine = TTranslationEngine::Create();
    engine->LoadLanguageFile(AppFolders::resourcesFolder() + QStringLiteral("/languages/english.etf"));
    ::benchmark::RunSpecifiedBenchmarks();
    // Destroyed by hand while the application and the temporary folder still exist; both end with
    // this function.
    TZvGlobal::Destroy();
    return 0;
}

} // namespace listbench
