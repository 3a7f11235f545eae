// The picture slots' commands: adding, replacing, extracting, removing, editing
// and fetching pictures.
#include "TagEditorEditWizardPageFrameUnit.h"

#include "TagEditorTools.h"

#include "controls/CLVEdit.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/GuiHelpers.h"
#include "platform/LoggerUnit.h"

#include "platform/CheckedSaveFile.h"
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace {

// Keeps the pictures of the three slots, with m_pictures as the shared record: an entry names a
// file on disk, and the labels only show a preview of it. A file chosen by the user and one
// brought by a plug-in both pass through attachPictureFile, which checks the size, updates or adds
// the slot's entry, marks the container as modified and shows the preview. Extracting, reloading
// and editing start from the entry's file name, so that file has to exist as long as its entry is
// in use.
constexpr const char *kPictureSlotWords[] = {"Front", "Back", "Other"};

// Both texts once named smaller limits than the one applied.
QString tooLargeText()
{
    // The limit in this text is written out, not derived from MaxPictureBytes, so the two have to
    // be changed together.
    return QStringLiteral("The selected picture is to large.\n\nIt is not recommended that you are attaching "
                          "\npictures larger than 6000 kb.");
}

} // namespace

TPictureContainer *TTagEditorEditWizardPageFrame::pictureContainer() const
{
    return dynamic_cast<TPictureContainer *>(FindContainer(QStringLiteral("TPIC")));
}

// Only records the entry: no size check, no preview and no modified mark, unlike
// attachPictureFile. No slot is passed to Add either.
void TTagEditorEditWizardPageFrame::AddAttachedPicture(const QString &description, const QString &typeName,
                                                       const QString &fileName, const QString &format)
{
    TAttachedPicture entry;
    entry.Description = description;
    entry.TypeName = typeName;
    entry.Format = format;
    entry.FileName = fileName;
    m_pictures.Add(entry);
}

void TTagEditorEditWizardPageFrame::DeleteAttachedPicture(const QString &typeName)
{
    m_pictures.Remove(m_pictures.FirstOfType(typeName));
}

// Null for an empty slot. Otherwise the pointer leads into m_pictures itself, so writing through
// it changes the record; do not keep it across an Add or Remove.
TAttachedPicture *TTagEditorEditWizardPageFrame::slotPicture(int slot)
{
    const int index = m_pictures.InSlot(slot);
    return index < 0 ? nullptr : &m_pictures.At(index);
}

void TTagEditorEditWizardPageFrame::UpdatePictureActions()
{
    // Lower case makes the test ignore case: "Song.MP3" gives "mp3". Any other suffix, or no
    // current file, disables all picture commands but reload.
    const QString suffix = QFileInfo(m_currentFile).suffix().toLower();
    const bool mpeg = suffix == QLatin1String("mp3") || suffix == QLatin1String("mp2");
    for (int slot = 0; slot < 3; ++slot) {
        // The word completes the action names, so slot 0 addresses actAddEditFront,
        // actExtractFront and so on. Renaming an action means changing these strings too.
        const QString word = QLatin1String(kPictureSlotWords[slot]);
        for (const char *command : {"actAddEdit", "actExtract", "actClear", "actGet", "actEdit"})
            Action(QLatin1String(command) + word)->setEnabled(mpeg);
        Action(QStringLiteral("actReload") + word)->setEnabled(true);
        // The button may be absent, but the menu below is used without a test and must exist for
        // all three slots.
        if (m_slotPluginButtons[slot])
            m_slotPluginButtons[slot]->setEnabled(mpeg);
        m_slotPluginMenus[slot]->setEnabled(mpeg);
    }
}

// False means only that the file could not be read as an image; a page without the label reports
// true, so no error is shown for it.
bool TTagEditorEditWizardPageFrame::showSlotPicture(int slot, const QString &fileName)
{
    TPictureContainer *container = pictureContainer();
    QLabel *image = container ? container->Images[size_t(slot)].data() : nullptr;
    if (!image)
        return true;
    // Tested before the label is touched, so the earlier preview stays when the new file is
    // unreadable.
    if (QImage(fileName).isNull())
        return false;
    showPicturePreview(image, fileName);
    return true;
}

void TTagEditorEditWizardPageFrame::attachPictureFile(int slot, const QString &fileName,
                                                      const QString &tooLarge)
{
    const QFileInfo info(fileName);
    // Checked before anything is changed, so a refused picture leaves the slot as it was. A file
    // of exactly MaxPictureBytes is accepted.
    if (info.size() > MaxPictureBytes) {
        MessageService::ShowInformation(tooLarge);
        return;
    }
    // Taken from the file name, not from the content: "Cover.JPG" gives "jpg".
    const QString format = info.suffix().toLower();
    // The slot's own picture is replaced (its description stays); an empty slot
    // gets a new one of its type.
    if (TAttachedPicture *entry = slotPicture(slot)) {
        entry->FileName = fileName;
        entry->Format = format;
        // Set only when an existing entry gets another file; a newly added one keeps the default.
        entry->Replaced = true;
    } else {
        TAttachedPicture added;
        added.TypeName = m_slotTypeNames[size_t(slot)];
        added.FileName = fileName;
        added.Format = format;
        m_pictures.Add(added, slot);
    }
    if (TPictureContainer *container = pictureContainer())
        container->SetModified(true);
    if (!showSlotPicture(slot, fileName))
        MessageService::ShowError(FormatLogText(
            TTranslationEngine::Create()->GetTextDef(QStringLiteral("Tag Editor Strings"), 26, QString()),
            {fileName}));
}

void TTagEditorEditWizardPageFrame::AddPictureFromFile(int slot)
{
    const QString file = TagEditorTools().ChooseOpenFile(this, PictureOpenFilter());
    if (!file.isEmpty())
        attachPictureFile(slot, file, tooLargeText());
}

void TTagEditorEditWizardPageFrame::RemovePicture(int slot)
{
    // Without the container nothing is removed, not even the entry in m_pictures.
    TPictureContainer *container = pictureContainer();
    if (!container)
        return;
    if (QLabel *image = container->Images[size_t(slot)]) {
        clearPicturePreview(image);
        image->setToolTip(QString());
    }
    // An empty slot yields a negative index here, so Remove has to accept one.
    m_pictures.Remove(m_pictures.InSlot(slot));
    // A locked description keeps its text although the picture goes.
    if (TCLVEdit *description = container->DescriptionEdits[size_t(slot)]; description && !description->Locked())
        description->SetEditText(QString());
    container->SetModified(true);
    update();
}

void TTagEditorEditWizardPageFrame::ExtractPicture(int slot)
{
    const TAttachedPicture *entry = slotPicture(slot);
    if (!entry)
        return;
    const QString format = entry->Format;
    // Every %1 is filled with the format, so "jpg" gives the filter "jpg files (*.jpg)|*.jpg".
    const QString target = TagEditorTools().ChooseSaveFile(
        this, QStringLiteral("Untitled"), QFileInfo(entry->FileName).suffix(),
        QStringLiteral("%1 files (*.%1)|*.%1").arg(format));
    if (target.isEmpty())
        return;
    QFile source(entry->FileName);
    CheckedSaveFile copy(target);
    // The source is opened first, so an unreadable picture never opens the target. A short write
    // differs from the source's size and stops the chain before commit.
    const bool copied = source.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly) &&
                        copy.write(source.readAll()) == source.size() && copy.commit();
    if (!copied)
        MessageService::ShowError(
            QStringLiteral("Error extracting attached picture.\nError: %1")
                .arg(copy.errorString().isEmpty() ? source.errorString() : copy.errorString()));
}

// Reads the entry's file again, which brings changes made through EditPicture into the preview.
// The result is ignored, so an unreadable file gives no message.
void TTagEditorEditWizardPageFrame::ReloadPicture(int slot)
{
    if (const TAttachedPicture *entry = slotPicture(slot))
        showSlotPicture(slot, entry->FileName);
}

// Opens the file the entry names, not a copy, so changes saved there affect the attached picture.
void TTagEditorEditWizardPageFrame::EditPicture(int slot)
{
    if (const TAttachedPicture *entry = slotPicture(slot))
        ShellOpenFile(entry->FileName);
}

void TTagEditorEditWizardPageFrame::GetPictureFromPlugin(int slot, int pluginIndex)
{
    try {
        TTagEditorTools &tools = TagEditorTools();
        const QList<TTagEditorPlugin> plugins = tools.Plugins();
        if (pluginIndex < 0 || pluginIndex >= plugins.size() || !tools.CheckConnection())
            return;
        const TTagEditorPlugin &plugin = plugins[pluginIndex];
        // Artist flags start at bit 0 and album flags at bit 8; with both values at 1 the mask is
        // 0x101 and asks for either kind.
        const quint32 mask = (quint32(plugin.AlbumPicture) << 8) | quint32(plugin.ArtistPicture);
        QString artist, album, title;
        GetFieldText(QStringLiteral("TART"), artist);
        GetFieldText(QStringLiteral("TALB"), album);
        GetFieldText(QStringLiteral("TITL"), title);
        const TPluginQueryResult result = tools.PluginQuery(mask, artist, album, title, pluginIndex);
        if (result.Kind == 2)
            return;
        if (result.Text.isEmpty()) {
            showNothingFound();
            return;
        }
        // For pictures the result's text is a file name, which then meets the same size limit as a
        // file the user chose.
        attachPictureFile(slot, result.Text, tooLargeText());
    } catch (...) {
        // A plug-in that fails has brought nothing.
    }
}

void TTagEditorEditWizardPageFrame::deleteExtractedPictures()
{
    // Only what this page wrote itself; pictures the user added stay where they lie.
    for (const QString &file : std::as_const(m_extractedFiles))
        QFile::remove(file);
    // Emptied so that a second call does not delete files created under the same names since.
    m_extractedFiles.clear();
}
