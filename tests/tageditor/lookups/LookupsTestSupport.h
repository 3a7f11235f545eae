/*
 * Gives the tests of the edit page a fixture in which dialogs, plug-ins, the connection check, the
 * browser and the message box are replaced by lambdas. A call from the page is noted in a list of
 * the fixture or answered from one of its fields, and the test sets the answers first and reads
 * the lists afterwards. The lambdas sit in global objects and hold the fixture's pointer, so SetUp
 * installs them after the base has been set up and TearDown takes them out again.
 */
#pragma once

// The edit page with its dialogs and the desktop replaced: files chosen by the
// test, plug-ins and their answers given, opened addresses and messages noted,
// a player that answers with a fixed position.

#include "support/SecondsPlayer.h"
#include "tageditor/editpage/EditPageTestSupport.h"

#include "tageditor/gui/TagEditorTools.h"

#include "foundation/core/MessageService.h"
#include "foundation/gui/OrsenPlayer3.h"

#include <QBuffer>
#include <QImage>

namespace lookuptest {

// The default size is not square, so a mix-up of width and height would show.
inline QByteArray pngBytes(QRgb colour, int width = 4, int height = 3)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer has to be open for writing before save() can put the PNG into bytes.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Answers GetTimeAsCardinal with Seconds; nothing else is asked of it here.
using TFakePlayer = zvtest::TSecondsPlayer;

// Tells the program that a player is connected. The player is not owned and has to outlive the
// link.
class TFakePlayerLink : public IZvPlayerLink {
public:
    explicit TFakePlayerLink(TFakePlayer *player) : m_player(player) {}
    bool HasPlayer() const override { return true; }
    void SetBusy(bool busy) override { m_busy = busy; }
    bool IsBusy() const override { return m_busy; }
    void Finalize() override {}
    IOrsenPlayer3 *ConnectedPlayer() override { return m_player; }

private:
    TFakePlayer *m_player;
    bool m_busy = false;
};

// One call of the plug-in query. The fixture fills it by position, so the order of the fields has
// to stay that of the arguments.
struct TQuery {
    quint32 Mask = 0;
    QString Artist;
    QString Album;
    QString Title;
    int PluginIndex = -1;
};

class LookupsTest : public edittest::EditPageTest {
protected:
    void SetUp() override
    {
        edittest::EditPageTest::SetUp();
        // A fatal failure in the base ends just the base's SetUp, so it has to be asked for here
        // before going on.
        if (HasFatalFailure())
            return;
        MessageService::setHandler(
            [this](TMessageKind, const QString &, const QString &text) { Messages << text; });
        TTagEditorTools &tools = TagEditorTools();
        // Clears what was set before, so a derived fixture has to install its own replacements
        // after this SetUp.
        tools.Reset();
        tools.ChooseOpenFile = [this](QWidget *, const QString &filter) {
            Filters << filter;
            return OpenFile;
        };
        tools.ChooseSaveFile = [this](QWidget *, const QString &name, const QString &extension,
                                      const QString &filter) {
            Filters << filter;
            SaveRequests << name + QLatin1Char('|') + extension;
            return SaveFile;
        };
        tools.CheckConnection = [this] { return Connected; };
        tools.PluginQuery = [this](quint32 mask, const QString &artist, const QString &album,
                                   const QString &title, int index) {
            Queries.append({mask, artist, album, title, index});
            return Answer;
        };
        tools.OpenUrl = [this](const QUrl &url) {
            Opened << url.toString();
            return true;
        };
        tools.Plugins = [this] { return Plugins; };
        tools.PluginsAddress = [this] { return PluginsAddress; };
    }

    void TearDown() override
    {
        // The base goes first, so that its clean-up still meets the replacements and not real
        // dialogs. After that they are removed, as they point into this fixture.
        edittest::EditPageTest::TearDown();
        TagEditorTools().Reset();
        MessageService::setHandler({});
    }

    // A file in the test's folder that is not listed.
    QString writeLoose(const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir(m_files->path()).filePath(name);
        EXPECT_TRUE(zvtest::writeAll(path, bytes));
        return path;
    }

    QStringList Messages;
    QStringList Filters;
    QStringList SaveRequests;
    QStringList Opened;
    QList<TQuery> Queries;
    // Set before the page is built, as its menus are filled from this list.
    QList<TTagEditorPlugin> Plugins;
    QString PluginsAddress;
    QString OpenFile;
    QString SaveFile;
    bool Connected = true;
    TPluginQueryResult Answer;
};

} // namespace lookuptest
