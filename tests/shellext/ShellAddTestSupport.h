#pragma once

// The extension's add-to-database wizard over a scratch home: the library the main
// program left as the one in use (made from its template), a library and volume to
// remember, tagged songs and pictures built as bytes, the wizard shown offscreen.

#include "ShellExtTestSupport.h"

#include "database/addfiles/AddFilesSupport.h"
#include "database/albumview/AlbumViewSupport.h"

#include "NewLibraryForm.h"
#include "ZvShellExtAddToDBWizardDialog.h"
#include "ZvShellExtDataModuleUnit.h"

#include "database/core/DataModuleZelvar.h"
#include "database/core/SqlConnection.h"
#include "foundation/core/RegZelvar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <functional>
#include <initializer_list>
#include <memory>

namespace shellexttest {

// Clicks button once the running timer callback has returned, so that a timer can
// look again while the click's work goes on (a timer does not fire inside itself).
inline void clickSoon(QAbstractButton *button)
{
    QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
}

// Runs check every 50 ms until it says done, in every event loop meanwhile (the
// wizard's, a box's, an add's wait).
inline void watch(QTimer &timer, const std::function<bool()> &check)
{
    QObject::connect(&timer, &QTimer::timeout, [&timer, check] {
        if (check())
            timer.stop();
    });
    timer.start(50);
}

inline void onNextShellModal(const std::function<void(QWidget *)> &action)
{
    QTimer::singleShot(0, [action] { action(QApplication::activeModalWidget()); });
}

class ShellAddTest : public shellexttest::ShellExtTest {
protected:
    void SetUp() override
    {
        ShellExtTest::SetUp();
        // The library the main program left as the one in use.
        const QString library = Home->file(QStringLiteral("data/dbe.zdf"));
        ASSERT_TRUE(QFile::copy(dbtest::builtTemplates() + QStringLiteral("/db.dat"), library));
        QFile::setPermissions(library, QFile::ReadOwner | QFile::WriteOwner);
        setRecentDatabase(library);
        RegistryKey dbe;
        ASSERT_TRUE(dbe.openKey(QStringLiteral("\\Software\\Calverin Design\\Zelvar2\\DBE"), true));
        for (const char *path : {"\\Software\\Calverin Design\\Zelvar2\\Wizards\\FN2T",
                                 "\\Software\\Calverin Design\\Zelvar2\\Preferences\\Paths"}) {
            RegistryKey key;
            ASSERT_TRUE(key.openKey(QLatin1String(path), true));
        }
        KeyStore::resetCache();
        Store = std::make_unique<TRegZelvar>();
    }
    void TearDown() override
    {
        Wizard.reset();
        Data.reset();
        Store.reset();
        ShellExtTest::TearDown();
    }

    TZvShellExtDataModule &data()
    {
        if (!Data) {
            Data = std::make_unique<TZvShellExtDataModule>(*Store);
            Data->Connect();
        }
        return *Data;
    }
    QVariant scalar(const QString &sql, const QVariantList &values = {})
    {
        TSqlConnection &db = data().Main().DBEConnection();
        QSqlQuery q = db.NewQuery();
        EXPECT_TRUE(db.Run(q, sql, values)) << qPrintable(db.LastError());
        return q.next() ? q.value(0) : QVariant();
    }
    // Library "Lib" with volume "Vol", remembered as the last choice.
    void rememberLibraryAndVolume()
    {
        data().AddLibrary(QStringLiteral("Lib"));
        LibraryId = data().GetLibraryIdByName(QStringLiteral("Lib"));
        data().AddVolume(LibraryId, QStringLiteral("Vol"), 0);
        VolumeId = data().GetVolumeIdByName(LibraryId, QStringLiteral("Vol"));
        Store->SetADBWLastLibrary(QStringLiteral("Lib"));
        Store->SetADBWLastVolume(QStringLiteral("Vol"));
    }
    QString song(const QString &relative, const QByteArray &album, int track)
    {
        const QString path = Files + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(zvtest::writeAll(
            path, addfiles::mp3(addfiles::Tags("Artist", "Track " + QByteArray::number(track), album, "2001",
                                               QByteArray::number(track)))));
        return path;
    }
    QString picture(const QString &relative, quint32 colour)
    {
        const QString path = Files + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(zvtest::writeAll(path, albumview::solidJpeg(80, 80, colour)));
        return path;
    }
    // The wizard over the folder's pictures, shown; the data module closes first
    // (one library connection at a time).
    TZvShellExtAddToDBWizardDialog &show(const QString &folder, const QStringList &files)
    {
        Data.reset();
        Wizard = std::make_unique<TZvShellExtAddToDBWizardDialog>(nullptr, *Store, folder, files);
        Wizard->show();
        return *Wizard;
    }
    void next() { QTest::mouseClick(Wizard->NextButton, Qt::LeftButton); }
    // "New Library" as the user meets it: each refused name typed leaves OK off, the
    // accepted one is confirmed; what the dialog stored.
    QString typeNewLibrary(std::initializer_list<const char *> refused, const char *accepted)
    {
        onNextShellModal([refused, accepted](QWidget *modal) {
            auto *form = qobject_cast<TNewLibraryForm *>(modal);
            ASSERT_TRUE(form);
            QLineEdit *edit = form->LibraryNameComboBox->lineEdit();
            for (const char *typed : refused) {
                edit->clear();
                QTest::keyClicks(edit, QString::fromLatin1(typed));
                EXPECT_FALSE(form->OKButton->isEnabled()) << '"' << typed << '"';
            }
            edit->clear();
            QTest::keyClicks(edit, QString::fromLatin1(accepted));
            EXPECT_TRUE(form->OKButton->isEnabled());
            QTest::mouseClick(form->OKButton, Qt::LeftButton);
        });
        return ExecuteShellNewLibraryDialog(data());
    }
    QVariant wizardScalar(const QString &sql, const QVariantList &values = {})
    {
        TSqlConnection &db = Wizard->Data().Main().DBEConnection();
        QSqlQuery q = db.NewQuery();
        EXPECT_TRUE(db.Run(q, sql, values)) << qPrintable(db.LastError());
        return q.next() ? q.value(0) : QVariant();
    }

    std::unique_ptr<TRegZelvar> Store;
    std::unique_ptr<TZvShellExtDataModule> Data;
    std::unique_ptr<TZvShellExtAddToDBWizardDialog> Wizard;
    int LibraryId = -1;
    int VolumeId = -1;
};

} // namespace shellexttest
