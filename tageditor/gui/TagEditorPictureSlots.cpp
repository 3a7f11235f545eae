// The picture field: the attached pictures of the current file, the three slots
// that show them, and writing them back.
#include "TagEditorEditWizardPageFrameUnit.h"

#include "tageditor/core/TagEditorPictureList.h"

#include "controls/CLVEdit.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/LoggerUnit.h"
#include "tagmodel/MP3Object.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPixmap>

namespace {

// Slot positions: front, back, other.
constexpr int kFront = 0;
constexpr int kBack = 1;
constexpr int kOther = 2;
// The order in which pictures are put into slots of their type.
constexpr int kSlotOrder[] = {kOther, kFront, kBack};

bool keptSlot(const TPictureContainer &container, int slot)
{
    const QCheckBox *keep = container.KeepBoxes[size_t(slot)];
    return keep && keep->isChecked();
}

} // namespace

TAttachedPicture *TTagEditorEditWizardPageFrame::findAttachedPicture(const QString &typeName)
{
    const int index = m_pictures.FirstOfType(typeName);
    return index < 0 ? nullptr : &m_pictures.At(index);
}

void TTagEditorEditWizardPageFrame::keepLockedPictures()
{
    // The picture each kept slot shows goes on into the next file, from its file.
    TTagEditorPictureList kept;
    if (TPictureContainer *container = pictureContainer()) {
        for (const int slot : kSlotOrder) {
            const int shown = m_pictures.InSlot(slot);
            if (!keptSlot(*container, slot) || shown < 0)
                continue;
            TAttachedPicture carried = m_pictures.At(shown);
            carried.SourceIndex = -1;
            carried.SourceDigest.clear();
            kept.Add(carried, slot);
        }
    }
    m_pictures = kept;
}

void TTagEditorEditWizardPageFrame::clearPicturePreview(QLabel *image)
{
    QPixmap blank(100, 100);
    blank.fill(image->palette().color(QPalette::Base));
    image->setPixmap(blank);
}

void TTagEditorEditWizardPageFrame::showPicturePreview(QLabel *image, const QString &fileName)
{
    const QImage picture(fileName);
    if (picture.isNull())
        return;
    image->setToolTip(QStringLiteral("width: %1 - height: %2").arg(picture.width()).arg(picture.height()));
    image->setPixmap(QPixmap::fromImage(TZvGlobal::ResizePicture(picture, false, 100, 100, false)));
}

void TTagEditorEditWizardPageFrame::loadPictures(TPictureContainer &container, TMP3Object &tag)
{
    container.SetModified(false);
    std::array<bool, 3> kept{};
    for (int s = 0; s < 3; ++s) {
        kept[size_t(s)] = keptSlot(container, s);
        if (QLabel *image = container.Images[size_t(s)]) {
            image->hide();
            if (!kept[size_t(s)])
                clearPicturePreview(image);
        }
    }
    auto loadDescription = [this](TCLVEdit *edit, const QString &text) {
        if (!edit || edit->Locked())
            return;
        edit->LoadText(text);
        const QString capitalised = Capitalize(text);
        if (capitalised != text)
            edit->SetEditText(capitalised);
    };

    // Each picture is an entry of its own and goes into the first free slot of
    // its type; a picture of a kept slot's type is not taken (the kept one
    // stays), though that slot shows its description.
    std::array<bool, 3> described{};
    const QString folder = QDir(m_tempFolder).filePath(QStringLiteral("x"));
    for (int i = 0; tag.HasPictures() && i < tag.GetPictureCount(); ++i) {
        const QString typeName = tag.GetPictureTypeName(i);
        int keptOfType = TTagEditorPictureList::NoSlot;
        for (const int s : kSlotOrder)
            if (keptOfType == TTagEditorPictureList::NoSlot && kept[size_t(s)] && m_slotTypeNames[size_t(s)] == typeName)
                keptOfType = s;
        if (keptOfType != TTagEditorPictureList::NoSlot) {
            if (!described[size_t(keptOfType)])
                loadDescription(container.DescriptionEdits[size_t(keptOfType)], tag.ID32->Pictures[size_t(i)]->Description);
            described[size_t(keptOfType)] = true;
            continue;
        }
        const QString file = tag.ExtractPictureToFolder(folder, QString(), i);
        if (file.isEmpty()) {
            // Not shown, but still written back as it was read.
            m_pictures.Add(TTagEditorPictureList::FromFrame(tag, i, QString()));
            continue;
        }
        m_extractedFiles << file;
        int slot = TTagEditorPictureList::NoSlot;
        for (const int s : kSlotOrder)
            if (slot == TTagEditorPictureList::NoSlot && m_slotTypeNames[size_t(s)] == typeName && m_pictures.InSlot(s) < 0)
                slot = s;
        const int index = m_pictures.Add(TTagEditorPictureList::FromFrame(tag, i, file), slot);
        if (slot == TTagEditorPictureList::NoSlot)
            continue;
        if (QLabel *image = container.Images[size_t(slot)])
            showPicturePreview(image, file);
        loadDescription(container.DescriptionEdits[size_t(slot)], m_pictures.At(index).Description);
    }
    for (int s = 0; s < 3; ++s) {
        if (!kept[size_t(s)] && m_pictures.InSlot(s) < 0)
            loadDescription(container.DescriptionEdits[size_t(s)], QString());
        if (QLabel *image = container.Images[size_t(s)])
            image->show();
    }
}

void TTagEditorEditWizardPageFrame::savePictures(const TPictureContainer &container, TMP3Object &tag)
{
    // Pictures the user neither changed nor kept stay as the base tag holds them.
    bool anyKept = false;
    for (int s = 0; s < 3; ++s)
        anyKept = anyKept || keptSlot(container, s);
    if (!container.IsModified() && !anyKept)
        return;
    // A slot's description goes to the picture it shows: when typed (or locked),
    // and always for a picture that is not a frame of this file's tag.
    QStringList descriptions;
    for (int i = 0; i < m_pictures.Count(); ++i) {
        const TAttachedPicture &entry = m_pictures.At(i);
        QString description = entry.Description;
        const int slot = m_pictures.SlotOf(i);
        if (slot != TTagEditorPictureList::NoSlot) {
            if (const TCLVEdit *edit = container.DescriptionEdits[size_t(slot)];
                edit && (edit->State() || edit->Locked() || entry.SourceIndex < 0))
                description = edit->EditText();
        }
        descriptions << description;
    }
    // A picture file that cannot be read is left out after the tag model's message
    // named it; the other pictures are saved, as the user expects.
    if (!m_pictures.WriteTo(tag, descriptions, m_pictureTypeNames))
        Log(QStringLiteral("Tag editor: a picture of %1 was not embedded").arg(m_currentFile), LogLevel::Error);
}
