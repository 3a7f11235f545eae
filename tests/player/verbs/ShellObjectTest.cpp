/*
 * Checks how this program is made the default application for audio file types and how the former
 * default is given back. Each test gets a home of its own, usually writes a mimeapps.list there,
 * calls Associate or RestoreAssociation, and compares the list byte for byte. Former defaults are
 * kept as values in the registry-like key store, one key for each extension, and the presence of
 * such a value decides whether a restore changes anything. The desktop file and the MIME
 * declaration that Associate writes are checked as text.
 */
#include "player/core/OrsenShellObject.h"

#include "platform/KeyStore.h"

#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>

namespace {

// backup() appends the extension with its dot, so the values for MP3 files lie under a key that
// ends in FileTypes\.mp3.
const QString kFileTypes = QStringLiteral("\\Software\\Calverin Design\\Orsen\\FileTypes\\");

// The user's own mimeapps.list: comments, other sections, odd spacing and a CR LF
// line, none of which an association may touch.
const QByteArray kUserList = QByteArrayLiteral("# kept by hand\n"
                                               "[Added Associations]\n"
                                               "audio/mpeg=other-player.desktop;vlc.desktop;\n"
                                               "\n"
                                               "[Default Applications]\n"
                                               "text/plain = editor.desktop\r\n"
                                               "audio/mpeg=other-player.desktop\n"
                                               "image/png=viewer.desktop;\n"
                                               "\n"
                                               "[Removed Associations]\n"
                                               "audio/x-ms-wma=bad.desktop;\n");

class ShellObjectTest : public ::testing::Test {
protected:
    ShellObjectTest()
    {
        // Members are constructed before this body runs, so the temporary home already stands when
        // the variable is cleared and the cache dropped.
        qunsetenv("ZV_HKCU_FILE");
        KeyStore::resetCache();
    }
    // This runs before m_home is destroyed, so nothing cached from this home reaches the next
    // test.
    ~ShellObjectTest() override { KeyStore::resetCache(); }

    QString listFile() const { return m_home.file(QStringLiteral("config/mimeapps.list")); }
    QByteArray list() const { return zvtest::readAll(listFile()); }
    // ASSERT_TRUE needs a function that returns void, and a failure leaves just this helper, not
    // the calling test.
    void writeList(const QByteArray &bytes) const { ASSERT_TRUE(zvtest::writeAll(listFile(), bytes)); }

    // The first application of a [Default Applications] entry, as the desktop reads it
    // (the last of a repeated key counts); empty when there is none.
    QString defaultOf(const QString &mimeType) const
    {
        QString found;
        bool inSection = false;
        // Splitting at the line feed leaves the carriage return of a CR LF line at its end;
        // trimmed() removes it, along with the odd spacing. So "text/plain = editor.desktop" gives
        // the key text/plain and the value editor.desktop.
        for (const QByteArray &raw : list().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            // Each section header switches the flag on or off. In kUserList the audio/mpeg line
            // under [Added Associations] is therefore passed over, and the one under [Default
            // Applications] gives other-player.desktop.
            if (line.startsWith(QLatin1Char('[')))
                inSection = line == QLatin1String("[Default Applications]");
            else if (inSection && line.section(QLatin1Char('='), 0, 0).trimmed() == mimeType)
                found = line.section(QLatin1Char('='), 1).section(QLatin1Char(';'), 0, 0).trimmed();
        }
        return found;
    }

    // Tells two cases apart: nullopt when the key or the value is missing, and an empty string
    // when an empty default was backed up.
    static std::optional<QString> backup(const QString &extension,
                                         const QString &name = QStringLiteral("Orsen_old"))
    {
        // Dropping the cache first keeps the answer from coming out of a copy held in memory.
        KeyStore::resetCache();
        RegistryKey reg(RegistryHive::CurrentUser, true);
        if (!reg.openKeyReadOnly(kFileTypes + extension) || !reg.valueExists(name))
            return std::nullopt;
        return reg.readString(name);
    }

    // The lines of the user's list other than the entries of these types.
    static QByteArray withoutEntries(QByteArray bytes, const QStringList &types)
    {
        // Splitting and joining at the same character loses nothing, carriage returns included, so
        // the result can be compared byte for byte. Lines are dropped by their start, in whatever
        // section they stand, and an entry with a space before the equals sign would stay.
        QList<QByteArray> kept;
        for (const QByteArray &line : bytes.split('\n')) {
            bool entry = false;
            for (const QString &type : types)
                entry = entry || line.startsWith(type.toUtf8() + '=');
            if (!entry)
                kept << line;
        }
        return kept.join('\n');
    }

    // Declared before m_shell, so the home exists when the shell object is constructed and
    // outlives it.
    zvtest::ScopedHome m_home;
    TOrsenShellObject m_shell;
};

TEST_F(ShellObjectTest, AnOwnedTypeIsTakenOverAndGivenBack)
{
    writeList(kUserList);
    EXPECT_FALSE(m_shell.IsAssociated(QStringLiteral(".mp3")));

    m_shell.Associate(QStringLiteral(".mp3"));
    EXPECT_TRUE(m_shell.IsAssociated(QStringLiteral(".mp3")));
    EXPECT_EQ(defaultOf(QStringLiteral("audio/mpeg")), QStringLiteral("orsen.desktop"));
    EXPECT_EQ(backup(QStringLiteral(".mp3")), QStringLiteral("other-player.desktop"));
    // Only the one entry changed, in its place.
    QByteArray expected = kUserList;
    // QByteArray::replace changes every match, and the line feed in the pattern limits it to one.
    // The line under [Added Associations] goes on with ";vlc.desktop;" after the same name and
    // does not match.
    expected.replace("audio/mpeg=other-player.desktop\n", "audio/mpeg=orsen.desktop\n");
    EXPECT_EQ(list(), expected);

    // A second association sees its own class and keeps the first backup.
    m_shell.Associate(QStringLiteral(".mp3"));
    // If the second call took a new backup, it would store orsen.desktop and the user's own choice
    // would be lost.
    EXPECT_EQ(backup(QStringLiteral(".mp3")), QStringLiteral("other-player.desktop"));
    EXPECT_EQ(list(), expected);

    m_shell.RestoreAssociation(QStringLiteral(".mp3"));
    EXPECT_FALSE(m_shell.IsAssociated(QStringLiteral(".mp3")));
    // Comparing the bytes also covers the comment, the spacing and the CR LF line, which a parse
    // and rewrite of the list could change.
    EXPECT_EQ(list(), kUserList);
    EXPECT_EQ(backup(QStringLiteral(".mp3")), std::nullopt);
    // Nothing left to give back: a second restore changes nothing.
    m_shell.RestoreAssociation(QStringLiteral(".mp3"));
    EXPECT_EQ(list(), kUserList);
}

TEST_F(ShellObjectTest, ATypeWithoutADefaultIsAssociatedAndStaysSo)
{
    writeList(kUserList);
    // This extension stands for two MIME types, and each of them gets its own entry.
    m_shell.Associate(QStringLiteral(".ogg"));
    EXPECT_TRUE(m_shell.IsAssociated(QStringLiteral(".ogg")));
    EXPECT_EQ(defaultOf(QStringLiteral("audio/ogg")), QStringLiteral("orsen.desktop"));
    EXPECT_EQ(defaultOf(QStringLiteral("audio/x-vorbis+ogg")), QStringLiteral("orsen.desktop"));
    // With no earlier default there is nothing to back up. The restore further down finds no value
    // and so leaves the association in place.
    EXPECT_EQ(backup(QStringLiteral(".ogg")), std::nullopt);
    // The new entries close the section, before the blank line that parts it from the next.
    const QByteArray bytes = list();
    EXPECT_TRUE(bytes.contains("image/png=viewer.desktop;\naudio/ogg=orsen.desktop\n"
                               "audio/x-vorbis+ogg=orsen.desktop\n\n[Removed Associations]\n"));
    // With the two new lines taken out, the rest must equal the original list.
    EXPECT_EQ(withoutEntries(bytes, {QStringLiteral("audio/ogg"), QStringLiteral("audio/x-vorbis+ogg")}),
              kUserList);

    m_shell.RestoreAssociation(QStringLiteral(".ogg"));
    EXPECT_TRUE(m_shell.IsAssociated(QStringLiteral(".ogg")));
    EXPECT_EQ(list(), bytes);
}

TEST_F(ShellObjectTest, EachTypeOfAnExtensionKeepsItsOwnBackup)
{
    writeList("[Default Applications]\naudio/ogg=one.desktop\naudio/x-vorbis+ogg=\n");
    // The extension is given in upper case, and its backup is found under .ogg.
    m_shell.Associate(QStringLiteral(".OGG"));
    // The first type uses the plain value name Orsen_old; the second adds its MIME type to the
    // name, so the two backups cannot overwrite each other.
    EXPECT_EQ(backup(QStringLiteral(".ogg")), QStringLiteral("one.desktop"));
    // An empty default is a default too.
    EXPECT_EQ(backup(QStringLiteral(".ogg"), QStringLiteral("Orsen_old:audio/x-vorbis+ogg")), QString());
    m_shell.RestoreAssociation(QStringLiteral(".ogg"));
    // The empty default comes back as an entry with nothing after the equals sign; the line is not
    // dropped.
    EXPECT_EQ(list(), QByteArray("[Default Applications]\naudio/ogg=one.desktop\naudio/x-vorbis+ogg=\n"));
}

TEST_F(ShellObjectTest, WithoutAListTheSectionIsMade)
{
    // No mimeapps.list exists yet, so the file itself is created along with the section.
    m_shell.Associate(QStringLiteral(".wma"));
    EXPECT_EQ(list(), QByteArray("[Default Applications]\naudio/x-ms-wma=orsen.desktop\n"));
    // A list whose last line has no line end gets one before the new section.
    writeList("[Added Associations]\naudio/x-scpls=x.desktop;");
    m_shell.Associate(QStringLiteral(".pls"));
    EXPECT_EQ(list(), QByteArray("[Added Associations]\naudio/x-scpls=x.desktop;\n"
                                 "[Default Applications]\naudio/x-scpls=orsen.desktop\n"));
}

TEST_F(ShellObjectTest, TheDesktopFileStartsThisProgramWithItsVerbs)
{
    m_shell.Associate(QStringLiteral(".m3u"));
    const QString desktop = m_home.file(QStringLiteral("data/applications/orsen.desktop"));
    // The running program is the test itself, so its own path is what must appear in the Exec
    // lines.
    const QString program = QCoreApplication::applicationFilePath();
    const QString text = QString::fromUtf8(zvtest::readAll(desktop));
    // arg() fills in %1 and leaves %F, which the desktop replaces with the chosen files. The "--"
    // before it ends the switches, so a file name that begins with a dash is not read as one.
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"%1\" -- %F\n").arg(program))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"%1\" --play -- %F\n").arg(program)));
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"%1\" --enqueue -- %F\n").arg(program)));
    EXPECT_TRUE(text.contains(QStringLiteral("Actions=Play;Enqueue;\n")));
    // One association is enough for the desktop file to name the types of the other extensions
    // too. The semicolon makes sure that a whole list item is matched.
    for (const char *type : {"audio/mpeg", "audio/ogg", "audio/x-vorbis+ogg", "audio/x-ms-wma",
                             "audio/x-mpegurl", "audio/x-scpls", "audio/x-orsen-bpl"})
        EXPECT_TRUE(text.contains(QLatin1String(type) + QLatin1Char(';'))) << type;
    EXPECT_TRUE(m_shell.IsAssociated(QStringLiteral(".m3u")));
}

TEST_F(ShellObjectTest, OurPlaylistTypeIsDeclaredToTheDesktop)
{
    m_shell.Associate(QStringLiteral(".bpl"));
    // The type is the program's own, so the desktop learns from this package file that *.bpl
    // belongs to it.
    const QByteArray declaration =
        zvtest::readAll(m_home.file(QStringLiteral("data/mime/packages/orsen-bpl.xml")));
    EXPECT_TRUE(declaration.contains("type=\"audio/x-orsen-bpl\""));
    EXPECT_TRUE(declaration.contains("<glob pattern=\"*.bpl\"/>"));
    EXPECT_EQ(defaultOf(QStringLiteral("audio/x-orsen-bpl")), QStringLiteral("orsen.desktop"));
}

TEST_F(ShellObjectTest, AFileThatCannotBeWrittenIsNamedAndTheListKeepsItsBytes)
{
    writeList(kUserList);
    // A plain file where the applications folder belongs (root ignores permission bits).
    ASSERT_TRUE(zvtest::writeAll(m_home.file(QStringLiteral("data/applications")), "x"));
    try {
        m_shell.Associate(QStringLiteral(".mp3"));
        // Reached only when Associate returns without throwing.
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(
            m_home.file(QStringLiteral("data/applications/orsen.desktop"))))
            << e.what();
    }
    // The failure must leave no entry that points to a desktop file which was never written.
    EXPECT_EQ(list(), kUserList);
    EXPECT_FALSE(m_shell.IsAssociated(QStringLiteral(".mp3")));
}

TEST_F(ShellObjectTest, AnUnknownTypeIsRefused)
{
    EXPECT_THROW(m_shell.Associate(QStringLiteral(".txt")), std::runtime_error);
    EXPECT_FALSE(m_shell.IsAssociated(QStringLiteral(".txt")));
    // The refusal comes before anything is written: not even an empty list appears.
    EXPECT_FALSE(QFileInfo::exists(listFile()));
}

} // namespace
