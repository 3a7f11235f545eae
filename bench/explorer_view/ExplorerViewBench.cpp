// The file explorer focusing a folder in its tree: 2,000 generated MP3 files
// (ID3v2 with the common fields and a 4 KB cover, ID3v1) listed, read and sorted
// by title, the header text written, and the view's handling of event 65
// (selection event, command states, status line). Two folders of the same files
// (hard links) take turns, since focusing the folder already shown does nothing.
// Reports files per second, with the page cache warm after the first round.
#include "bench/ListBenchSupport.h"
#include "bench/tagged_mp3.h"
#include "tests/mainwindow/FakeMainForm.h"

#include "mainwindow/gui/ActionDataModule.h"
#include "mainwindow/gui/AudioExplorerTreeFrame.h"
#include "mainwindow/gui/CLVMP3Container.h"
#include "mainwindow/gui/MP3ExplorerViewBaseFrame.h"

#include "foundation/core/EventManagerUnit.h"

#include <QBoxLayout>
#include <QDir>
#include <QUuid>

#include <unistd.h>

#include <cstdlib>

namespace {

constexpr int kFiles = 2000;

// Counts the folder-focused events, as the tree's caller would wait for them.
class FocusedCounter : public IEventListener {
public:
    FocusedCounter() { EventManager().AddListener(this); }
    ~FocusedCounter() override { EventManager().RemoveListener(m_name); }
    QString GetListenerName() const override { return m_name; }
    void HandleEvent(quint8 event, QObject *) override { Count += event == ZvEvent::ExplorerFolderFocused; }
    int Count = 0;

private:
    QString m_name = QUuid::createUuid().toString();
};

void BM_ExplorerViewFocusFolder(benchmark::State &state)
{
    QTemporaryDir music;
    const QString folders[] = {music.filePath(QStringLiteral("A/")), music.filePath(QStringLiteral("B/"))};
    for (const QString &folder : folders)
        QDir().mkpath(folder);
    for (int i = 0; i < kFiles; ++i) {
        const QString name = QStringLiteral("%1.mp3").arg(i, 5, 10, QLatin1Char('0'));
        QFile file(folders[0] + name);
        if (!file.open(QIODevice::WriteOnly) || file.write(benchlib::taggedMp3(i, kFiles, 4 * 1024, 30)) < 0)
            std::abort();
        file.close();
        if (::link(QFile::encodeName(folders[0] + name).constData(),
                   QFile::encodeName(folders[1] + name).constData()) != 0)
            std::abort();
    }

    mainformtest::FakeMainForm window;
    window.resize(1200, 800);
    auto *layout = new QVBoxLayout(&window);
    TActionDataModule module(&window);
    auto *view = new TMP3ExplorerViewBaseFrame(&window, nullptr, nullptr, nullptr);
    layout->addWidget(view);
    window.ExplorerList = view->Container();
    window.show();
    view->InitializeView();
    QApplication::processEvents();
    TCLVMP3Container *list = view->Container();
    list->HeaderClick(list->Model()->ColumnOfId(QStringLiteral("cn_title")));
    FocusedCounter focused;

    int turn = 0;
    for (auto _ : state) {
        if (!view->FolderTree()->BrowseTo(folders[turn++ % 2]))
            state.SkipWithError("the folder is not in the tree");
    }
    if (list->Model()->rowCount() != kFiles || focused.Count != int(state.iterations()))
        state.SkipWithError("the folder was not listed");
    state.SetItemsProcessed(state.iterations() * kFiles);
    delete view;
}

} // namespace

BENCHMARK(BM_ExplorerViewFocusFolder)->Unit(benchmark::kMillisecond)->MinTime(3.0);
