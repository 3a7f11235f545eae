// The lyrics and biography memos' commands and the plug-in menus of the page.
#include "TagEditorEditWizardPageFrameUnit.h"

#include "TagEditorTools.h"

#include "tageditor/core/LyricsTimeStamps.h"

#include "controls/CLVMemo.h"
#include "foundation/core/EventManagerUnit.h"
#include "foundation/core/EventNumbers.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/OrsenPlayer3.h"
#include "foundation/gui/ZvGlobal.h"
#include "mainwindow/core/PluginsAddress.h"
#include "platform/LoggerUnit.h"

#include "platform/CheckedSaveFile.h"
#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QStringConverter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextStream>

namespace {

// Moves text between the lyrics and biography memos and their sources: text files, plug-ins and
// the player's clock. A field code such as TLYRI picks the memo, and a command whose memo is
// absent returns without a message. BuildPluginMenus binds each plug-in item to a position in the
// plug-in list; triggering it runs a fetch that reads the list again, checks the position, queries
// the plug-in and replaces the memo's text. The menus therefore have to be rebuilt when the
// plug-in list changes. The time stamp commands work on the line that holds the cursor.
constexpr const char *kTextFilter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*";
// The "Misc Strings" text a plug-in that found nothing shows.
constexpr int kNothingFoundText = 84;

// Callers treat any other code as the biography, so a third memo would need its own case in them.
bool isLyrics(const QString &code)
{
    return code == QLatin1String("TLYRI");
}

} // namespace

// Null when the container is missing or of another class: dynamic_cast passes a null on, so one
// test covers both.
TCLVMemo *TTagEditorEditWizardPageFrame::memo(const QString &code) const
{
    auto *container = dynamic_cast<TMemoContainer *>(FindContainer(code));
    return container ? container->Memo() : nullptr;
}

void TTagEditorEditWizardPageFrame::showNothingFound()
{
    MessageService::ShowInformation(TTranslationEngine::Create()->GetTextDef(
        QStringLiteral("Misc Strings"), kNothingFoundText, QStringLiteral("Nothing was found.")));
}

// --- plug-in menus -----------------------------------------------------------------

void TTagEditorEditWizardPageFrame::addPluginItem(QMenu *menu, const QString &name, int pluginIndex,
                                                  int imageIndex, const std::function<void(int)> &handler)
{
    QAction *item = menu->addAction(name);
    item->setData(pluginIndex);
    // A negative index leaves the property unset; the lyrics and biography items pass -1.
    if (imageIndex >= 0)
        item->setProperty("ImageIndex", imageIndex);
    // The handler is captured by copy, because the caller's temporary function object is gone by
    // the time the item is triggered. With the page as context, the connection ends when the page
    // is destroyed.
    connect(item, &QAction::triggered, this, [handler, pluginIndex] { handler(pluginIndex); });
}

// Can be called repeatedly, since the five plug-in menus are emptied first. The broadcast comes
// last, so receivers get the slot menus already filled.
void TTagEditorEditWizardPageFrame::BuildPluginMenus()
{
    QMenu *lyricsMenu = Menu(QStringLiteral("GetLyricsPopupMenu"));
    QMenu *biographyMenu = Menu(QStringLiteral("GetBIOPopupMenu"));
    for (QMenu *menu : {m_slotPluginMenus[0], m_slotPluginMenus[1], m_slotPluginMenus[2], lyricsMenu, biographyMenu})
        menu->clear();

    const QList<TTagEditorPlugin> plugins = TagEditorTools().Plugins();
    // The loop index counts the complete list, so a menu that skips some plug-ins holds indexes
    // with gaps, say 0 and 3. The handlers need this number, not the item's place in the menu.
    for (int i = 0; i < plugins.size(); ++i) {
        const TTagEditorPlugin &plugin = plugins[i];
        if (plugin.ArtistPicture || plugin.AlbumPicture) {
            // Image 13 marks a plug-in with both picture kinds, 6 one with artist pictures only
            // and 7 one with album pictures only.
            const int image = plugin.ArtistPicture && plugin.AlbumPicture ? 13 : (plugin.ArtistPicture ? 6 : 7);
            // Each slot's menu gets its own item; the slot is captured by value, so the picture
            // lands in the slot whose menu was used.
            for (int slot = 0; slot < 3; ++slot)
                addPluginItem(m_slotPluginMenus[slot], plugin.Name, i, image,
                              [this, slot](int index) { GetPictureFromPlugin(slot, index); });
        }
        // These tests are independent of the picture test, so one plug-in can appear in several
        // menus.
        if (plugin.Lyrics)
            addPluginItem(lyricsMenu, plugin.Name, i, -1, [this](int index) { GetLyricsFromPlugin(index); });
        if (plugin.Biography)
            addPluginItem(biographyMenu, plugin.Name, i, -1,
                          [this](int index) { GetBiographyFromPlugin(index); });
    }

    QAction *getPlugins = Action(QStringLiteral("actGetPlugins"));
    // All five menus share this one action, so setting its state once covers them.
    getPlugins->setEnabled(TPluginsAddress::IsUsable(TagEditorTools().PluginsAddress().trimmed()));
    for (QMenu *menu : {biographyMenu, lyricsMenu, m_slotPluginMenus[0], m_slotPluginMenus[1], m_slotPluginMenus[2]}) {
        menu->addSeparator();
        menu->addAction(getPlugins);
    }
    // The main window gives the menus its look.
    for (QMenu *menu : {m_slotMenus[0], m_slotMenus[1], m_slotMenus[2], m_slotPluginMenus[0],
                        m_slotPluginMenus[1], m_slotPluginMenus[2]})
        EventManager().Broadcast(ZvEvent::PopupMenuBuilt, menu);
}

// --- load, save, get -------------------------------------------------------------------

void TTagEditorEditWizardPageFrame::LoadMemoText(const QString &code)
{
    TCLVMemo *field = memo(code);
    if (!field)
        return;
    const QString fileName = TagEditorTools().ChooseOpenFile(this, QLatin1String(kTextFilter));
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        MessageService::ShowError(
            FormatLogText(TTranslationEngine::Create()->GetTextDef(QStringLiteral("Tag Editor Strings"), 27, QString()),
                          {fileName}) +
            QLatin1Char('\n') + file.errorString());
        return;
    }
    const QByteArray bytes = file.readAll();
    // Text files of other systems are often in an 8-bit code page.
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder returns a lazy result; converting it to a QString is what runs the decoding, so
    // hasError may only be asked afterwards. One invalid sequence makes the whole file be read
    // again as Latin-1, which accepts every byte: 4D FC 6C is not valid UTF-8 and becomes "Mül".
    QString text = decoder(bytes);
    if (decoder.hasError())
        text = QString::fromLatin1(bytes);
    field->SetEditText(text);
}

void TTagEditorEditWizardPageFrame::SaveMemoText(const QString &code)
{
    TCLVMemo *field = memo(code);
    if (!field)
        return;
    const QString fileName =
        TagEditorTools().ChooseSaveFile(this, QString(), QStringLiteral("txt"), QLatin1String(kTextFilter));
    if (fileName.isEmpty())
        return;
    CheckedSaveFile file(fileName);
    // Each step runs only if the one before succeeded, so a failed write is never committed.
    // Writing 0 bytes counts as success, which lets an empty memo be saved. The text goes out as
    // UTF-8, the encoding LoadMemoText tries first.
    const bool saved = file.open(QIODevice::WriteOnly) && file.write(field->EditText().toUtf8()) >= 0 && file.commit();
    if (!saved)
        MessageService::ShowInformation(isLyrics(code) ? QStringLiteral("Error saving Lyrics (wrong filename?)")
                                                       : QStringLiteral("Error saving Biography (wrong filename?)"));
}

void TTagEditorEditWizardPageFrame::ShowPluginMenu(const QString &code)
{
    auto *container = dynamic_cast<TMemoContainer *>(FindContainer(code));
    QMenu *menu = Menu(isLyrics(code) ? QStringLiteral("GetLyricsPopupMenu") : QStringLiteral("GetBIOPopupMenu"));
    QAbstractButton *button = container ? container->Buttons[2].data() : nullptr;
    if (!button)
        return;
    // Opens at the button's lower edge, 8 pixels in from its left; popup returns at once and does
    // not wait for a choice.
    menu->popup(button->mapToGlobal(QPoint(8, button->height())));
}

namespace {

void fetchMemoText(TTagEditorEditWizardPageFrame &page, TCLVMemo *field, int pluginIndex, bool lyrics,
                   const std::function<void()> &nothingFound)
{
    if (!field)
        return;
    TTagEditorTools &tools = TagEditorTools();
    const QList<TTagEditorPlugin> plugins = tools.Plugins();
    // The index dates from when the menu was built, so it is checked against the list as it is
    // now. The connection is tested last, and only for a valid index.
    if (pluginIndex < 0 || pluginIndex >= plugins.size() || !tools.CheckConnection())
        return;
    const TTagEditorPlugin &plugin = plugins[pluginIndex];
    // Lyrics flags sit from bit 16 and biography flags from bit 24, so a Lyrics value of 1 gives
    // 0x10000. GetPictureFromPlugin uses the bits below these.
    const quint32 mask = lyrics ? quint32(plugin.Lyrics) << 16 : quint32(plugin.Biography) << 24;
    QString artist, album, title;
    page.GetFieldText(QStringLiteral("TART"), artist);
    page.GetFieldText(QStringLiteral("TALB"), album);
    page.GetFieldText(QStringLiteral("TITL"), title);
    const TPluginQueryResult result = tools.PluginQuery(mask, artist, album, title, pluginIndex);
    // Kind 2 ends the fetch silently. It has to be tested before the empty text, or the user would
    // also see the "nothing found" message.
    if (result.Kind == 2)
        return;
    if (result.Text.isEmpty())
        nothingFound();
    else
        field->SetEditText(result.Text);
}

} // namespace

void TTagEditorEditWizardPageFrame::GetLyricsFromPlugin(int pluginIndex)
{
    fetchMemoText(*this, memo(QStringLiteral("TLYRI")), pluginIndex, true, [this] { showNothingFound(); });
}

void TTagEditorEditWizardPageFrame::GetBiographyFromPlugin(int pluginIndex)
{
    fetchMemoText(*this, memo(QStringLiteral("TBIO")), pluginIndex, false, [this] { showNothingFound(); });
}

// --- time stamps ------------------------------------------------------------------------

void TTagEditorEditWizardPageFrame::AddTimeStamp()
{
    TCLVMemo *field = memo(QStringLiteral("TLYRI"));
    if (!field)
        return;
    IOrsenPlayer3 *player = ZvGlobal() ? ZvGlobal()->GetPlayer() : nullptr;
    uint seconds = 0;
    if (player) {
        try {
            seconds = player->GetTimeAsCardinal();
        } catch (...) {
            // A player that throws is treated like no player: Format gets false, and seconds is
            // still 0 because the assignment never took place.
            player = nullptr;
        }
    }
    const QString stamp = LyricsTimeStamps::Format(player != nullptr, seconds);
    QPlainTextEdit *edit = field->Memo();
    QTextCursor cursor = edit->textCursor();
    const QString line = cursor.block().text();
    // On an empty line the stamp goes to the end of the whole text, not to the cursor's line. With
    // "a", an empty line and "b", it becomes a fourth line; if the last line is empty, it is
    // filled instead.
    if (line.isEmpty()) {
        cursor.movePosition(QTextCursor::End);
        const bool lastEmpty = cursor.block().text().isEmpty();
        cursor.insertText(lastEmpty ? stamp : QStringLiteral("\n") + stamp);
    } else {
        // Selects the line without its line break, so that insertText replaces just this line and
        // the following one stays separate.
        cursor.movePosition(QTextCursor::StartOfBlock);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        const QString changed = LyricsTimeStamps::InsertIntoLine(line, stamp);
        cursor.insertText(changed);
    }
    // textCursor returned a copy, so the visible cursor moves only when it is set back.
    edit->setTextCursor(cursor);
}

void TTagEditorEditWizardPageFrame::DeleteTimeStamp()
{
    TCLVMemo *field = memo(QStringLiteral("TLYRI"));
    if (!field)
        return;
    QPlainTextEdit *edit = field->Memo();
    QTextCursor cursor = edit->textCursor();
    const QString line = cursor.block().text();
    int from = 0;
    int to = 0;
    if (line.isEmpty() || !LyricsTimeStamps::FindNear(line, cursor.positionInBlock(), from, to))
        return;
    const int start = cursor.block().position();
    cursor.setPosition(start + from);
    // FindNear counts within the line and its end is inclusive, hence the line's start and the +
    // 1. With start 20, from 0 and to 6, positions 20 to 27 are selected, which is seven
    // characters.
    cursor.setPosition(start + to + 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    edit->setTextCursor(cursor);
}
