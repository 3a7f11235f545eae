// The picture field: the attached pictures of the current file, the three slots
// that show them, and writing them back.
#include "TagEditorEditWizardPageFrameUnit.h"

#include "controls/CLVEdit.h"
#include "foundation/gui/ZvGlobal.h"
#include "tagmodel/MP3Object.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPixmap>

namespace {

// Slot positions: front, back, other.
constexpr size_t kFront = 0;
constexpr size_t kBack = 1;
constexpr size_t kOther = 2;

// The description as stored ("No description" is only the getter's word for none).
QString storedDescription(const TMP3Object &tag, int index)
{
    const auto &pictures = tag.ID32->Pictures;
    return index >= 0 && size_t(index) < pictures.size() ? pictures[size_t(index)]->Description : QString();
}

} // namespace

TAttachedPicture *TTagEditorEditWizardPageFrame::findAttachedPicture(const QString &typeName) const
{
    for (const auto &picture : m_pictures)
        if (picture->TypeName == typeName)
            return picture.get();
    return nullptr;
}

void TTagEditorEditWizardPageFrame::keepLockedPictures()
{
    auto *container = dynamic_cast<TPictureContainer *>(FindContainer(QStringLiteral("TPIC")));
    std::array<std::unique_ptr<TAttachedPicture>, 3> kept;
    if (container) {
        for (const auto &picture : m_pictures) {
            for (size_t s = 0; s < 3; ++s) {
                QCheckBox *keep = container->KeepBoxes[s];
                if (keep && keep->isChecked() && picture->TypeName == m_slotTypeNames[s])
                    kept[s] = std::make_unique<TAttachedPicture>(*picture);
            }
        }
    }
    m_pictures.clear();
    for (size_t s : {kOther, kFront, kBack})
        if (kept[s] && !findAttachedPicture(kept[s]->TypeName))
            m_pictures.push_back(std::move(kept[s]));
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
    for (size_t s = 0; s < 3; ++s) {
        kept[s] = container.KeepBoxes[s] && container.KeepBoxes[s]->isChecked();
        if (QLabel *image = container.Images[s]) {
            image->hide();
            if (!kept[s])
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

    const QString folder = QDir(m_tempFolder).filePath(QStringLiteral("x"));
    for (int i = 0; tag.HasPictures() && i < tag.GetPictureCount(); ++i) {
        const QString file = tag.ExtractPictureToFolder(folder, QString(), i);
        if (file.isEmpty())
            continue;
        m_extractedFiles << file;
        const QString typeName = tag.GetPictureTypeName(i);
        const QString description = storedDescription(tag, i);
        bool ofKeptSlot = false;
        for (size_t s = 0; s < 3; ++s)
            ofKeptSlot = ofKeptSlot || (kept[s] && m_slotTypeNames[s] == typeName);
        if (!ofKeptSlot) {
            TAttachedPicture *entry = findAttachedPicture(typeName);
            if (!entry) {
                m_pictures.push_back(std::make_unique<TAttachedPicture>());
                entry = m_pictures.back().get();
            }
            entry->Description = description;
            entry->TypeName = typeName;
            entry->Format = tag.GetPictureFileExt(i);
            entry->FileName = file;
        }
        for (size_t s : {kOther, kFront, kBack}) {
            if (m_slotTypeNames[s] != typeName)
                continue;
            if (!kept[s] && container.Images[s])
                showPicturePreview(container.Images[s], file);
            loadDescription(container.DescriptionEdits[s], description);
            break;
        }
    }
    for (size_t s = 0; s < 3; ++s) {
        const bool empty = tag.HasPictures() ? !findAttachedPicture(m_slotTypeNames[s]) : !kept[s];
        if (empty)
            loadDescription(container.DescriptionEdits[s], QString());
        if (QLabel *image = container.Images[s])
            image->show();
    }
}

void TTagEditorEditWizardPageFrame::savePictures(const TPictureContainer &container, TMP3Object &tag)
{
    // Pictures the user neither changed nor kept stay as the base tag holds them.
    bool anyKept = false;
    for (const QPointer<QCheckBox> &keep : container.KeepBoxes)
        anyKept = anyKept || (keep && keep->isChecked());
    if (!container.IsModified() && !anyKept)
        return;
    tag.ClearPictures();
    tag.SetPictureCount(int(m_pictures.size()));
    for (size_t index = 0; index < m_pictures.size(); ++index) {
        const TAttachedPicture &entry = *m_pictures[index];
        QString description = entry.Description;
        for (size_t s : {kFront, kOther, kBack})
            if (entry.TypeName == m_slotTypeNames[s] && container.DescriptionEdits[s])
                description = container.DescriptionEdits[s]->EditText();
        const int type = qMax(0, m_pictureTypeNames.indexOf(entry.TypeName));
        tag.SetPictureFromFile(int(index), description, type, entry.Format, entry.FileName);
    }
}
