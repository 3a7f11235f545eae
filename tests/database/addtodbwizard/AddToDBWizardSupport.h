#pragma once

// The add-to-database wizard over the library of the dialog tests (library 1
// "Lib" with the volumes 1 "Vol1" and 2 "Vol2") with everything the pictures page
// reaches: album folders of tagged MP3s with their covers written on demand, the
// wizard shown offscreen and driven by its buttons.

#include "database/picturespage/PicturesPageSupport.h"

#include "database/gui/AddToDBFilesWizardPageFrame.h"
#include "database/gui/AddToDBProgressWizardPageFrame.h"
#include "database/gui/AddToDBWelcomeWizardPageFrame.h"
#include "database/gui/AddToDBWizardDialog.h"
#include "database/gui/SelectLibraryVolumePageFrame.h"
#include "database/gui/SelectVolumeDialogForm.h"
#include "foundation/gui/TitlePanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>

namespace addtodbtest {

// An ID3v2.3 APIC frame holding a JPEG front cover (picture type 3).
inline QByteArray frontCoverFrame(const QByteArray &jpeg)
{
    const QByteArray body = QByteArray(1, '\0') + "image/jpeg" + QByteArray(1, '\0') + char(3) + "front" +
                            QByteArray(1, '\0') + jpeg;
    QByteArray out("APIC", 4);
    addfiles::putBE32(out, quint32(body.size()));
    out.append(2, '\0');
    return out + body;
}

class WizardTest : public picturestest::PicturesTest {
protected:
    void SetUp() override
    {
        PicturesTest::SetUp();
        setPictureOptions(true, true);
        // Most cases start on the files; the welcome page's own test turns it back on.
        settings().SetDoNotShowFirstPage(TRegZelvar::rootKey() + QStringLiteral("\\Wizards\\Add To DB Wizard"), true);
    }
    void TearDown() override
    {
        wizard.reset();
        PicturesTest::TearDown();
    }

    // "ADBW Lookup Pictures" and "ADBW Look For APIC".
    void setPictureOptions(bool lookup, bool apic)
    {
        settings().SetADBWLookupPictures(lookup);
        settings().SetADBWLookForAPIC(apic);
    }

    QString albumFolder(int album) const { return music(QStringLiteral("Albums/Album %1").arg(album)); }

    // Albums 1..albums, each a folder "Albums/Album n" of tracks tagged "Album n" by
    // "Artist n", a cover.jpg (a colour of its own) and a Back.jpg; with apic every
    // track carries a front cover of its own colour in its tag.
    void writeAlbums(int albums, int tracks, bool apic = false)
    {
        for (int a = 1; a <= albums; ++a) {
            const quint32 colour = 0x101010u * quint32(a);
            for (int t = 1; t <= tracks; ++t) {
                addfiles::Tags tags(QByteArray("Artist ") + QByteArray::number(a),
                                    QByteArray("Track ") + QByteArray::number(t),
                                    QByteArray("Album ") + QByteArray::number(a), "2001",
                                    QByteArray::number(t));
                if (apic)
                    tags.extraFrames = frontCoverFrame(albumview::solidJpeg(32, 32, colour ^ 0xFFFFFFu));
                lib.write(
                    QStringLiteral("Albums/Album %1/%2 Track.mp3").arg(a).arg(t, 2, 10, QLatin1Char('0')),
                    tags);
            }
            cover(QStringLiteral("Albums/Album %1/cover.jpg").arg(a), colour);
            cover(QStringLiteral("Albums/Album %1/Back.jpg").arg(a), colour);
        }
    }

    // The wizard (a plain one by default) shown offscreen; it opens on the files.
    TAddToDBWizardDialog &show(TAddToDBWizardDialog *created = nullptr)
    {
        wizard.reset(created ? created : new TAddToDBWizardDialog);
        wizard->show();
        return *wizard;
    }
    // The wizard with a library and volume preset, as a command hands them in.
    TAddToDBWizardDialog &showPreset(int libraryId, int volumeId, TAddToDBWizardDialog *created = nullptr)
    {
        if (!created)
            created = new TAddToDBWizardDialog;
        created->SetLibraryId(libraryId);
        created->SetVolumeId(volumeId);
        return show(created);
    }
    void next() { QTest::mouseClick(wizard->NextButton, Qt::LeftButton); }
    void back() { QTest::mouseClick(wizard->PreviousButton, Qt::LeftButton); }
    int page() const { return wizard->GetPageIndex(); }
    TAddToDBFilesWizardPageFrame &files() const { return *wizard->FilesPage(); }
    QStringList rows() const
    {
        QStringList names;
        files().GetFileNames(names);
        return names;
    }
    // "Add &Folders..." with the folder chosen in the folder browser.
    void addFolder(const QString &folder)
    {
        dialogtest::chooseFolder(folder);
        QTest::mouseClick(files().findChild<QToolButton *>(QStringLiteral("AddDirectoriesButton")),
                          Qt::LeftButton);
    }
    // Types the name into the next new-library or new-volume dialog and confirms it.
    static void nameNextDialog(const QString &name)
    {
        dialogtest::onNextModal([name](QWidget *modal) {
            ASSERT_TRUE(modal);
            auto *combo = modal->findChild<QComboBox *>(QStringLiteral("NameComboBox"));
            ASSERT_TRUE(combo);
            QTest::keyClicks(combo->lineEdit(), name);
            QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("OKButton")), Qt::LeftButton);
        });
    }

    int albumsWithThumbnail()
    {
        return lib
            .scalar(QStringLiteral("SELECT count(*) FROM tblPictures WHERE coalesce(length(Picture), 0) > 0"))
            .toInt();
    }
    QStringList volumePaths()
    {
        return lib.column(QStringLiteral("SELECT path FROM tblVolumePaths ORDER BY path"));
    }

    std::unique_ptr<TAddToDBWizardDialog> wizard;
};

} // namespace addtodbtest
