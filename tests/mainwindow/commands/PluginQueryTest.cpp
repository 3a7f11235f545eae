// The "Plugin Action" dialog asking a test plug-in that notes every question.
#include "mainwindow/gui/ListTestSupport.h"
#include "mainwindow/gui/PluginQueryForm.h"

#include "foundation/core/PluginManager.h"
#include "foundation/helpers/QtPrinters.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <functional>

namespace {

// Opens the modal plug-in dialog for a mask of offered choices and compares its result with what a
// test plug-in was asked. The plug-in is told through an environment variable where its marker
// file is and notes its questions there; questions() reads them back. execute() queues the test's
// action before the dialog opens, and the action has to close the dialog, since Execute returns
// only then. SetUp sets the variable before it loads the plug-in and removes the file afterwards,
// so each test begins without notes.
class PluginQueryTest : public listtest::ListTest {
protected:
    void SetUp() override
    {
        ListTest::SetUp();
        m_marker = m_home->file(QStringLiteral("plugin-marks.txt"));
        // The environment takes bytes, so the path is put into the encoding used for file names.
        qputenv("ZV_TEST_PLUGIN_MARKER", QFile::encodeName(m_marker));
        m_plugin = std::make_unique<TAbstractZvPlugin>(QStringLiteral(ZV_TEST_PLUGIN_FULL));
        ASSERT_TRUE(m_plugin->Valid()) << m_plugin->Error().toStdString();
        QFile::remove(m_marker);
    }
    void TearDown() override
    {
        qunsetenv("ZV_TEST_PLUGIN_MARKER");
        ListTest::TearDown();
    }

    // The questions the plug-in was asked.
    QStringList questions() const
    {
        // Skipping empty parts drops the piece after the last line break; with no notes the list
        // is empty.
        QStringList asked = QString::fromUtf8(zvtest::readAll(m_marker)).split('\n', Qt::SkipEmptyParts);
        // The note about loading is no question and must not disturb the comparisons.
        asked.removeAll(QStringLiteral("full load"));
        return asked;
    }

    // Runs Execute; the action sees the dialog and ends it.
    TPluginQueryResult execute(quint32 mask, const std::function<void(TPluginQueryForm &)> &action)
    {
        // The action is copied into the timer's function, which runs once the dialog's event loop
        // has started.
        QTimer::singleShot(0, [action] {
            auto *form = qobject_cast<TPluginQueryForm *>(QApplication::activeModalWidget());
            if (!form) {
                ADD_FAILURE() << "no plug-in dialog";
                return;
            }
            action(*form);
        });
        return TPluginQueryForm::Execute(mask, QStringLiteral("Nina"), QStringLiteral("Pastel"),
                                         QStringLiteral("Sinnerman"), *m_plugin);
    }

    // Takes isEnabled or isChecked and gives one digit per button, in the order album, artist
    // picture, lyrics, biography. "1000" means the album alone.
    static QString choices(const TPluginQueryForm &form, bool (QAbstractButton::*state)() const)
    {
        QString out;
        for (const QRadioButton *r : {form.PTAlbumRadioButton, form.PTArtistRadioButton,
                                      form.PTLyricsRadioButton, form.PTBiographyRadioButton})
            out += (r->*state)() ? QLatin1Char('1') : QLatin1Char('0');
        return out;
    }
    // Enabled edits (artist, album, title); each label follows its edit.
    static QString edits(const TPluginQueryForm &form)
    {
        QString out;
        for (auto [edit, label] :
             {std::pair{form.ArtistEdit, form.ArtistLabel}, std::pair{form.AlbumEdit, form.AlbumLabel},
              std::pair{form.TitleEdit, form.TitleLabel}}) {
            // Checked at each call, so a test that reads the edits also tests their labels.
            EXPECT_EQ(edit->isEnabled(), label->isEnabled()) << label->objectName().toStdString();
            out += edit->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        }
        return out;
    }

    QString downloads() const { return ZvGlobal()->Settings().GetDownloadedPicturesPaths(); }

    QString m_marker;
    std::unique_ptr<TAbstractZvPlugin> m_plugin;
};

} // namespace

TEST_F(PluginQueryTest, WithNothingOfferedOKAsksNothing)
{
    QString enabled;
    QString checked;
    const TPluginQueryResult result = execute(0, [&](TPluginQueryForm &form) {
        enabled = choices(form, &QAbstractButton::isEnabled);
        checked = choices(form, &QAbstractButton::isChecked);
        EXPECT_EQ(form.ArtistEdit->text(), QStringLiteral("Nina"));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Plugin Action"));
        QTest::mouseClick(form.OKButton, Qt::LeftButton);
    });
    EXPECT_EQ(enabled, QStringLiteral("0000"));
    EXPECT_EQ(checked, QStringLiteral("0000"));
    // Kind 1 means OK was pressed, even when there was nothing to ask; the empty question list
    // tells the difference.
    EXPECT_EQ(result.Kind, 1);
    EXPECT_EQ(result.Text, QString());
    EXPECT_EQ(questions(), QStringList());
}

TEST_F(PluginQueryTest, CancelReturnsKindTwoWithoutAsking)
{
    // All four choices are offered here, so it is Cancel that keeps the plug-in from being asked.
    const TPluginQueryResult result = execute(
        0x01010101, [](TPluginQueryForm &form) { QTest::mouseClick(form.CancelButton, Qt::LeftButton); });
    EXPECT_EQ(result.Kind, 2);
    EXPECT_EQ(result.Text, QString());
    EXPECT_EQ(questions(), QStringList());
}

TEST_F(PluginQueryTest, EachOfferedChoiceAsksItsQuestion)
{
    const struct {
        // Each choice has a byte of its own in the mask: 256 sets the second lowest, for the
        // album. The 5 and the FF show that values other than 1 offer a choice too.
        quint32 mask;
        const char *enabled; // album, artist picture, lyrics, biography
        const char *edits;   // artist, album, title
        const char *question;
        QString answer;
    } cases[] = {
        {256, "1000", "110", "full albumpicture", downloads() + "/Nina - Pastel.jpg"},
        {1, "0100", "100", "full artistpicture", downloads() + "/Nina.jpg"},
        {0x00050000, "0010", "001", "full lyrics", QStringLiteral("Lyrics of Sinnerman by Nina")},
        // The test plug-in's biography is no artist XML: nothing is kept of it.
        {0xFF000000, "0001", "100", "full artist", QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        // Forgets the question of the case before, as the plug-in stays loaded through the loop.
        QFile::remove(m_marker);
        QString enabled;
        QString checked;
        QString editState;
        const TPluginQueryResult result = execute(c.mask, [&](TPluginQueryForm &form) {
            enabled = choices(form, &QAbstractButton::isEnabled);
            checked = choices(form, &QAbstractButton::isChecked);
            editState = edits(form);
            // Return has to work as OK, without a click on the button.
            QTest::keyClick(&form, Qt::Key_Return);
        });
        EXPECT_EQ(enabled, QString::fromLatin1(c.enabled));
        EXPECT_EQ(checked, QString::fromLatin1(c.enabled)); // the only one offered is checked
        EXPECT_EQ(editState, QString::fromLatin1(c.edits));
        EXPECT_EQ(result.Kind, 1);
        EXPECT_EQ(result.Text, c.answer);
        // One question and no other, though the biography's answer comes back empty.
        EXPECT_EQ(questions(), QStringList{QString::fromLatin1(c.question)});
    }
    // Made for the pictures the plug-in saves there.
    EXPECT_TRUE(QFileInfo(downloads()).isDir());
}

TEST_F(PluginQueryTest, TheFirstOfferedChoiceIsCheckedAndTheUserMayPickAnother)
{
    QString checked;
    QString lyricsEdits;
    const TPluginQueryResult result = execute(0x01010101, [&](TPluginQueryForm &form) {
        checked = choices(form, &QAbstractButton::isChecked);
        // On the indicator: a radio button takes clicks on its indicator and text only.
        QTest::mouseClick(form.PTLyricsRadioButton, Qt::LeftButton, Qt::NoModifier,
                          QPoint(6, form.PTLyricsRadioButton->height() / 2));
        // Read after the click and before OK, while the dialog is still open.
        lyricsEdits = edits(form);
        form.TitleEdit->setText(QStringLiteral("Feeling Good"));
        QTest::mouseClick(form.OKButton, Qt::LeftButton);
    });
    EXPECT_EQ(checked, QStringLiteral("1000"));
    EXPECT_EQ(lyricsEdits, QStringLiteral("001"));
    // The title comes from the changed edit. The artist is still used although its edit is
    // disabled for lyrics.
    EXPECT_EQ(result.Text, QStringLiteral("Lyrics of Feeling Good by Nina"));
}

TEST_F(PluginQueryTest, AFailingPluginGivesAnEmptyAnswer)
{
    // The test plug-in throws for this album.
    const TPluginQueryResult result = execute(256, [](TPluginQueryForm &form) {
        // The album typed in the dialog is what reaches the plug-in, not the one given to Execute.
        form.AlbumEdit->setText(QStringLiteral("throw"));
        QTest::mouseClick(form.OKButton, Qt::LeftButton);
    });
    // A failure still counts as OK with an empty text; the exception does not leave Execute.
    EXPECT_EQ(result.Kind, 1);
    EXPECT_EQ(result.Text, QString());
    // The question was noted, so the empty answer comes from the failure and not from a question
    // left out.
    EXPECT_EQ(questions(), QStringList{QStringLiteral("full albumpicture")});
}
