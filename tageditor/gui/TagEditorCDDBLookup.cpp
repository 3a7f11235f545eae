// The CDDB look-up of the edit page: the options, the look-up through the
// handler of the CD tools, and its results written into the files' side files.
#include "TagEditorEditWizardPageFrameUnit.h"

#include "foundation/gui/BusyCursor.h"
#include "TagEditorTools.h"

#include "tageditor/core/CDDBResultWriter.h"
#include "tageditor/core/ITagEditorUnit.h"
#include "tageditor/core/TagEditorBaseTag.h"

#include "foundation/core/CLVHelpersUnit.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/ToolFileList.h"
#include "foundation/core/TranslationEngine.h"
#include "mainwindow/core/ICDDBHandler.h"
#include "mainwindow/gui/ToolFactory.h"
#include "tagmodel/MP3Object.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <exception>

namespace {

using THandlerMaker = std::function<std::unique_ptr<ICDDBHandler>(QWidget *, TToolFileList *)>;

// The tests' handler, else the tool factory's once the CD tools gave it one.
THandlerMaker handlerMaker()
{
    if (TagEditorTools().MakeCDDBHandler)
        return TagEditorTools().MakeCDDBHandler;
    if (ToolFactory().CDDBHandler.IsAvailable())
        return [](QWidget *owner, TToolFileList *files) {
            return ToolFactory().CDDBHandler.Create(owner, files);
        };
    // An empty function makes LookupCDDB show the not-available message and stop before it asks
    // for a mode.
    return {};
}

void showNotAvailable()
{
    MessageService::ShowInformation(TTranslationEngine::Create()->GetTextDef(
        QStringLiteral("Tag Editor Strings"), 24, QStringLiteral("CDDB look-up is not available yet.")));
}

} // namespace

// Runs one look-up from start to end: pick a handler maker, ask for the mode, build the handler on
// the whole list or on the current file alone, then act on the result code. Only the code Found
// changes tags; the other codes end in a message, a TOC submission or nothing.
void TTagEditorEditWizardPageFrame::LookupCDDB()
{
    const THandlerMaker make = handlerMaker();
    if (!make) {
        showNotAvailable();
        return;
    }
    // A negative mode ends the command here, before a handler exists or a tag is touched.
    const int mode = TagEditorTools().ChooseCDDBMode(this);
    if (mode < 0)
        return;
    QCoreApplication::processEvents();

    TToolFileList *files = tagEditor()->GetFileList();
    // Declared ahead of the handler and at function level, so it is destroyed after the handler,
    // which may have been given its address. Moving it into the if block below would leave files
    // pointing at a dead object.
    TToolFileList currentOnly;
    if (mode == ICDDBHandler::FileTags) {
        currentOnly.AddFile(m_currentFile, -1);
        files = &currentOnly;
    }
    std::unique_ptr<ICDDBHandler> handler;
    try {
        handler = make(this, files);
    } catch (const std::exception &e) {
        // Setting the client up failed (its stored options, its profile).
        MessageService::ShowError(QString::fromUtf8(e.what()));
        return;
    }
    // A maker may also return null without throwing; that is treated like having no maker at all.
    if (!handler) {
        showNotAvailable();
        return;
    }
    handler->SetSourceMode(mode);
    int result = 0;
    {
        // The inner block ends the busy state before the switch below opens its messages.
        const TBusyCursor busy;
        // Only the remainder by 128 is compared with the result codes, so a return of 129 is
        // handled as code 1.
        result = handler->Lookup(true) % 128;
    }
    const auto engine = TTranslationEngine::Create();
    switch (result) {
    case ICDDBHandler::Found: {
        // The current file is reloaded from its side files afterwards: what the
        // user typed on this step goes into them first, under the results.
        const auto storeStep = [this] {
            ITagEditor *editor = tagEditor();
            StoreCurrentFile(editor->GetSaveID31(), editor->GetSaveLyrics3());
        };
        if (mode == ICDDBHandler::FileTags) {
            // A file placed on no track has only the placeholder result, which
            // would empty the file's fields.
            if (handler->GetResultCount() > 0 && handler->GetResult(0).TrackNumber == 0) {
                MessageService::ShowInformation(engine->GetText(QStringLiteral("CDDBW_BaseForm"), 15));
                break;
            }
            if (handler->GetResultCount() > 0) {
                storeStep();
                // The handler was given a list of one file, so result 0 belongs to that file,
                // while m_fileIndex is its place in the full list that applyCDDBResult works on.
                applyCDDBResult(handler->GetResult(0), m_fileIndex);
            }
            break;
        }
        // Results and files are paired by position: result k goes to file k. With 12 results and
        // 10 files the count is 10, and with 8 results the last two files stay as they are.
        const int count = qMin(handler->GetResultCount(), tagEditor()->GetFileList()->Count());
        // Storing the page is needed only when the current file is among those about to be
        // written. Otherwise applyCDDBResult does not reload it and the typed values stay on the
        // page.
        if (m_fileIndex < count)
            storeStep();
        for (int k = 0; k < count; ++k)
            applyCDDBResult(handler->GetResult(k), k);
        break;
    }
    case ICDDBHandler::NotRegistered:
        MessageService::ShowInformation(engine->GetText(QStringLiteral("CDDBW_BaseForm"), 13));
        break;
    case ICDDBHandler::InsertCancelled:
        MessageService::ShowInformation(engine->GetText(QStringLiteral("CDDBW_BaseForm"), 14));
        break;
    case ICDDBHandler::NoDiscMatch:
        // Submitting can throw, so the exception is shown here rather than leaving the command.
        try {
            handler->SubmitTOC();
        } catch (const std::exception &e) {
            MessageService::ShowError(QString::fromUtf8(e.what()));
        }
        break;
    case ICDDBHandler::NoFileMatch:
        MessageService::ShowInformation(engine->GetText(QStringLiteral("CDDBW_BaseForm"), 15));
        break;
    case ICDDBHandler::Error:
        break; // the handler has shown why
    case ICDDBHandler::NoneChosen:
        MessageService::ShowInformation(engine->GetText(QStringLiteral("CDDB"), 1));
        break;
    default:
        break;
    }
}

// Merges one result into the side files of one file. The starting tag comes from the ID3v2 side
// file if there is one, else from the library row when the file is missing on disk, else from the
// file itself. Any failure up to saving that side file returns early, so the file is not marked as
// processed.
void TTagEditorEditWizardPageFrame::applyCDDBResult(const TCDDBTrackItem &result, int fileIndex)
{
    TToolFileList *list = tagEditor()->GetFileList();
    // Set before the side-file names are requested, so that they are requested with this page's
    // folder in place.
    list->CacheFolder = m_sideFileFolder;
    const QString id32Side = list->GetID32CacheName(fileIndex);
    const QString id31Side = list->GetID31CacheName(fileIndex);
    const QString fileName = list->GetFileName(fileIndex);
    const bool hadID31Side = QFileInfo::exists(id31Side);
    // Index and name must both match before the file counts as the one on the page; this decides
    // which row ID is used and whether the page is reloaded.
    const bool current = fileIndex == m_fileIndex && fileName == m_currentFile;

    TCDDBResultWriter writer;
    // The writer gets the page's own rules through these two callbacks, for which fields may be
    // changed and how text is capitalized.
    writer.IsFieldEditable = [this](const QString &code) { return IsFieldEditable(code); };
    writer.Capitalize = [this](const QString &text) { return Capitalize(text); };
    {
        const TBusyCursor busy;
        TMP3Object tag;
        if (QFileInfo::exists(id32Side)) {
            if (!tag.LoadTags(id32Side, false, true, false, true)) {
                MessageService::ShowInformation(tag.LastError.isEmpty() ? id32Side : tag.LastError);
                return;
            }
        } else if (!QFileInfo::exists(fileName)) {
            // A file missing on disk is built on its library row, as the page shows it.
            const int shownId = m_databaseId;
            // BuildTagFromDatabase takes its row from m_databaseId, so the member is pointed at
            // this file for the call and put back before the result is tested. The early return
            // therefore leaves the page with its own ID.
            m_databaseId = current ? m_databaseId : list->GetId(fileIndex);
            const bool built = BuildTagFromDatabase(tag);
            m_databaseId = shownId;
            if (!built)
                return;
        } else if (!TagEditorBaseTag::Load(tag, fileName)) {
            MessageService::ShowInformation(tag.LastError.isEmpty() ? fileName : tag.LastError);
            return;
        }
        try {
            writer.ApplyToID32(result, tag);
            if (!tag.SaveID32ToFile(id32Side)) {
                MessageService::ShowInformation(tag.LastError.isEmpty() ? id32Side : tag.LastError);
                return;
            }
        } catch (const std::exception &e) {
            MessageService::ShowInformation(QString::fromLocal8Bit(e.what()));
            return;
        }
        // Written side files are committed at Finish even when the user never
        // visits this file's step.
        list->SetProcessed(fileIndex, true);

        const bool fileThere = QFileInfo::exists(fileName);
        // ID3v1 data needs something to start from: an earlier side file or the file on disk. A
        // file that has neither gets only the ID3v2 side file, and so does an Ogg file.
        if (tagEditor()->GetSaveID31() && (hadID31Side || fileThere) && !IsOggFileName(fileName)) {
            TMP3Object id31;
            // An earlier side file is preferred to the file, so ID3v1 changes already stored there
            // are kept under the new result.
            id31.LoadTags(hadID31Side ? id31Side : fileName, true, true, false, false);
            writer.ApplyToID31(result, id31);
            if (!id31.SaveID31ToFile(id31Side))
                MessageService::ShowInformation(id31.LastError.isEmpty() ? id31Side : id31.LastError);
        }
    }
    if (current)
        LoadFields(fileName, list->GetCacheGuid(fileIndex), 0, false, false, m_autoSortOrder, false, -1,
                   false, false, list->Count(), m_fileIndex);
}
