/*
 * Exercises TRegZelvar, the typed settings store, against a throwaway home set up by the fixture.
 * Most tests plant raw values through a RegistryKey, call a getter or setter, and then look at the
 * key or the hive file to see what was really stored. Which keys exist beforehand decides the
 * outcome: with its key present a catalogue getter writes its default, without it the default is
 * only returned. The last tests cover the proxy password, which is kept out of the hive, and a
 * hive that no longer parses.
 */
#include "SettingsFixture.h"

#include <QFileInfo>

#include <functional>

namespace {

using KeyStoreFormat::Node;
using KeyStoreFormat::Value;

// Expands the settings catalogue into one getter call per entry, by handing the same macro to each
// of its five parameters. A new catalogue entry is therefore covered without a change here, but
// its default then has to be in the golden file as well.
void callEveryGetter(TRegZelvar &reg)
{
// Only the second argument is used, pasted onto Get to form the method name. The variadic tail
// lets entries with differing numbers of further arguments share one macro.
#define ZV_CALL(T, P, ...) (void)reg.Get##P();
    ZV_REGZELVAR_CATALOGUE(ZV_CALL, ZV_CALL, ZV_CALL, ZV_CALL, ZV_CALL)
#undef ZV_CALL
}

// Puts type and data into one text, so that a single EXPECT_EQ compares both and a failure prints
// something readable. A number 5 and a text "5" give different results, dword 5 and sz "5".
QString describe(const Value &v)
{
    switch (v.type) {
    case RegValueType::DWord:
        // Shown as signed, so a stored 0xFFFFFFFF reads as dword -1 in a failure message.
        return QStringLiteral("dword %1").arg(qint32(v.dword));
    case RegValueType::String:
        return QStringLiteral("sz \"%1\"").arg(v.text);
    case RegValueType::ExpandString:
        return QStringLiteral("expand \"%1\"").arg(v.text);
    default:
        return QStringLiteral("binary %1").arg(QString::fromLatin1(v.binary.toHex()));
    }
}

// Every value of the expected tree exists with the same type and data, and nothing else does.
void expectSameValues(const Node &expected, const Node &actual, const QString &path)
{
    // The first pass walks the expected values. A missing one is recorded and skipped, because the
    // lines below dereference the pointer, and the remaining values are still compared.
    for (const Value &e : expected.values) {
        const Value *a = actual.value(e.name);
        if (!a) {
            ADD_FAILURE() << "missing " << path.toStdString() << " \"" << e.name.toStdString() << "\"";
            continue;
        }
        // The name is compared again after the lookup, so the stored spelling has to match exactly
        // even if the lookup is more tolerant.
        EXPECT_EQ(a->name, e.name) << path.toStdString();
        EXPECT_EQ(describe(*a), describe(e)) << path.toStdString() << " \"" << e.name.toStdString() << "\"";
    }
    // The opposite direction finds values that the golden tree does not have. Their data needs no
    // second comparison.
    for (const Value &a : actual.values)
        EXPECT_NE(expected.value(a.name), nullptr)
            << "unexpected " << path.toStdString() << " \"" << a.name.toStdString() << "\"";
    for (const auto &child : expected.children) {
        const Node *other = actual.child(child->name);
        if (!other) {
            ADD_FAILURE() << "missing key " << path.toStdString() << "\\" << child->name.toStdString();
            continue;
        }
        // The path starts out empty, so messages name keys from the root with a leading backslash,
        // such as \Software\Calverin Design.
        expectSameValues(*child, *other, path + QLatin1Char('\\') + child->name);
    }
    // Presence is enough here, since the contents of the children both trees share were compared
    // by the recursion above.
    for (const auto &child : actual.children)
        EXPECT_NE(expected.child(child->name), nullptr)
            << "unexpected key " << path.toStdString() << "\\" << child->name.toStdString();
}

// Starts from keys without values, so whatever the hive holds afterwards was written by the
// getters. Comparing the whole tree in both directions finds a wrong default as well as a value
// nobody expected.
TEST_F(SettingsTest, EveryGetterOnAnEmptyBranchStoresExactlyTheCatalogueDefaults)
{
    createEmptyBranch();
    // The column templates must be in place before the getters run, because a column file that
    // does not exist is generated from its template.
    QDir().mkpath(m_resources + QStringLiteral("/columns"));
    for (const char *name : {"/columns/afetemplate.xml", "/columns/dbetemplate.xml"})
        ASSERT_TRUE(zvtest::writeAll(m_resources + QLatin1String(name), "<columns/>\n"));
    TRegZelvar reg;
    callEveryGetter(reg);

    KeyStoreFormat::ParseError error;
    auto golden = KeyStoreFormat::parse(
        zvtest::readAll(zvtest::dataPath(QStringLiteral("settings/catalogue-defaults.zks"))), &error);
    ASSERT_NE(golden, nullptr) << error.reason.toStdString();
    // Folder placeholders as the machine-wide file has them; the tag editor centred on 1024 x 768.
    std::function<void(Node &)> expand = [&](Node &n) {
        // Expansion runs over the text of each value whatever its type. That does no harm to
        // numbers and binary data, which describe() compares through other fields.
        for (Value &v : n.values)
            v.text = KeyStore::expandMachinePlaceholders(v.text);
        for (auto &c : n.children)
            expand(*c);
    };
    expand(*golden);
    // No step of this chain is checked for null, so the golden file has to contain this key along
    // with its Left and Top values.
    Node *dynamic = golden->child(u"Software")
                        ->child(u"Calverin Design")
                        ->child(u"Zelvar2")
                        ->child(u"Wizards")
                        ->child(u"Dynamic");
    // These depend on the screen and are computed instead of read from the golden file: (1024 -
    // 656) / 2 is 184, and (768 - 557) / 2 is 105 because 211 / 2 is truncated. The screen size is
    // the one the fixture's provider returns.
    dynamic->value(u"Left")->dword = (1024 - 656) / 2;
    dynamic->value(u"Top")->dword = (768 - 557) / 2;

    // Parsed from the file on disk and not asked of the store, so this shows what was really
    // saved.
    auto stored = userTree();
    ASSERT_NE(stored, nullptr);
    expectSameValues(*golden, *stored, QString());

    // A second round reads what is stored and writes nothing.
    const QByteArray first = zvtest::readAll(m_user);
    // The same object is used again with the hive now filled. Comparing the raw bytes catches even
    // a rewrite that changes nothing but order or formatting.
    callEveryGetter(reg);
    EXPECT_EQ(zvtest::readAll(m_user), first);
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join(QLatin1Char('|')).toStdString();
}

// Shows how a boolean getter reads values of foreign types: converted where it can be, false for
// types it does not accept, and an exception for text that is no number.
TEST_F(SettingsTest, BooleansReadFromTextNumbersAndOtherTypes)
{
    createEmptyBranch();
    // Text and numbers count as true only above zero, so "7" and 5 give true while "-1" and -3
    // give false. Binary data and expandable text give false even when their content is 1. Each
    // case overwrites the same value, Grid.
    const struct {
        std::function<void(RegistryKey &)> store;
        bool expected;
    } cases[] = {
        {[](RegistryKey &r) { r.writeString(QStringLiteral("Grid"), QStringLiteral("1")); }, true},
        {[](RegistryKey &r) { r.writeString(QStringLiteral("Grid"), QStringLiteral("0")); }, false},
        {[](RegistryKey &r) { r.writeString(QStringLiteral("Grid"), QStringLiteral("-1")); }, false},
        {[](RegistryKey &r) { r.writeString(QStringLiteral("Grid"), QStringLiteral("7")); }, true},
        {[](RegistryKey &r) { r.writeInteger(QStringLiteral("Grid"), 5); }, true},
        {[](RegistryKey &r) { r.writeInteger(QStringLiteral("Grid"), -3); }, false},
        {[](RegistryKey &r) { r.writeBinary(QStringLiteral("Grid"), QByteArray("\x01", 1)); }, false},
        {[](RegistryKey &r) { r.writeExpandString(QStringLiteral("Grid"), QStringLiteral("1")); }, false},
    };
    TRegZelvar reg;
    for (const auto &c : cases) {
        RegistryKey raw;
        ASSERT_TRUE(raw.openKey(QLatin1Char('\\') + key("MP3E"), false));
        c.store(raw);
        // Taken after the case has stored its value and before the getter runs, so the check below
        // can tell whether reading converted the value in place.
        const RegValueType typeBefore = raw.valueType(QStringLiteral("Grid"));
        EXPECT_EQ(reg.GetMP3EGrid(), c.expected) << int(typeBefore);
        EXPECT_EQ(raw.valueType(QStringLiteral("Grid")), typeBefore); // never rewritten
    }

    RegistryKey raw;
    ASSERT_TRUE(raw.openKey(QLatin1Char('\\') + key("MP3E"), false));
    // Text that is not a number must raise an error naming it, and not fall back silently to the
    // default.
    raw.writeString(QStringLiteral("Grid"), QStringLiteral("yes"));
    try {
        reg.GetMP3EGrid();
        // FAIL returns from the test and throws nothing, so the handler below cannot hide it.
        FAIL() << "no exception";
    } catch (const ESettingsConvertError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'yes' is not a valid integer value"));
    }
}

// A home the start-up copy never filled: every getter reads its default, none
// throws, and nothing is written into keys that are not there.
TEST_F(SettingsTest, OnAFreshHomeEveryGetterReadsItsDefaultWithoutWriting)
{
    // The templates are the only preparation. createEmptyBranch is left out on purpose, so that
    // the getters meet missing keys.
    QDir().mkpath(m_resources + QStringLiteral("/columns"));
    for (const char *name : {"/columns/afetemplate.xml", "/columns/dbetemplate.xml"})
        ASSERT_TRUE(zvtest::writeAll(m_resources + QLatin1String(name), "<columns/>\n"));
    TRegZelvar reg;
    EXPECT_NO_THROW(callEveryGetter(reg));
    EXPECT_FALSE(reg.GetRecurseSubDirs());
    EXPECT_EQ(reg.GetMinBPM(), 120);
    // The centred position, 184, is worked out from the screen size even though there is no key to
    // store it in.
    EXPECT_EQ(reg.GetDynamicLeft(), (1024 - 656) / 2);
    // The general readers hand back the fallback given by the caller when the key itself is
    // missing, for text, characters and booleans alike.
    EXPECT_EQ(reg.ReadStringValue(key("Nowhere"), QStringLiteral("Name"), QStringLiteral("default")),
              QStringLiteral("default"));
    EXPECT_EQ(reg.ReadCharValue(key("Nowhere"), QStringLiteral("Name"), QChar(u';')), QChar(u';'));
    EXPECT_TRUE(reg.ReadBoolValue(key("Nowhere"), QStringLiteral("Name"), true));

    // Only the tag-remove wizard's key is made, as its getter always did.
    RegistryKey raw;
    EXPECT_FALSE(raw.keyExists(QLatin1Char('\\') + key("Preferences")));
    EXPECT_FALSE(raw.keyExists(QLatin1Char('\\') + key("MP3E")));
    EXPECT_FALSE(raw.keyExists(QLatin1Char('\\') + key("Nowhere")));
    EXPECT_TRUE(raw.keyExists(QLatin1Char('\\') + key("Wizards\\Tag Remove Wizard")));
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join(QLatin1Char('|')).toStdString();
}

// Only Preferences is created, so one test covers both kinds of failure: a value of the wrong type
// and a key that is not there.
TEST_F(SettingsTest, WrongTypesAndMissingKeysRaiseTheRegistryMessages)
{
    createUserKeys({key("Preferences")});
    TRegZelvar reg;
    RegistryKey raw;
    ASSERT_TRUE(raw.openKey(QLatin1Char('\\') + key("Preferences"), false));
    // The types are swapped on purpose: the port, read as a number, is stored as text, and the
    // user name, read as text, is stored as a number. Unlike the boolean getters, these two do not
    // convert.
    raw.writeString(QStringLiteral("Proxy Port"), QStringLiteral("8080"));
    raw.writeInteger(QStringLiteral("Proxy USR"), 1);
    // The lambdas capture reg by reference and run only in the loop below, after the wrong values
    // have been stored.
    const struct {
        std::function<void()> call;
        QString message;
    } cases[] = {
        {[&] { reg.GetProxyPort(); }, QStringLiteral("Invalid data type for 'Proxy Port'")},
        {[&] { reg.GetProxyUser(); }, QStringLiteral("Invalid data type for 'Proxy USR'")},
        // The subkey is missing: the store never creates it.
        {[&] { reg.SetMP3EGrid(true); }, QStringLiteral("Failed to set data for 'Grid'")},
    };
    for (const auto &c : cases) {
        try {
            c.call();
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "no exception: " << c.message.toStdString();
        } catch (const ERegistryException &e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    // The failed setter must not leave an empty key behind.
    EXPECT_FALSE(raw.keyExists(QLatin1Char('\\') + key("MP3E")));
}

// Sends values through setter and getter first, then checks the raw names. Were the two to use
// different names, a second value would show up in the lists below.
TEST_F(SettingsTest, SettersWriteWhatTheGettersRead)
{
    createEmptyBranch();
    TRegZelvar reg;
    reg.SetAlbumSplitMode(3);
    EXPECT_EQ(reg.GetAlbumSplitMode(), 3);
    reg.SetDynamicSkipSecondStep(true);
    EXPECT_TRUE(reg.GetDynamicSkipSecondStep());
    reg.SetDBEToolsAction(4);
    EXPECT_EQ(reg.GetDBEToolsAction(), 4);
    reg.SetBasicReportUseFilenames(false);
    EXPECT_FALSE(reg.GetBasicReportUseFilenames());
    reg.SetBasicReportColumnSeparator(QStringLiteral(";"));
    EXPECT_EQ(reg.GetBasicReportColumnSeparator(), QStringLiteral(";"));

    RegistryKey raw;
    ASSERT_TRUE(raw.openKey(QLatin1Char('\\') + key("DBE"), false));
    // The filter ignores case, so it would also find a second value spelled differently. One
    // result means that setter and getter share a single value, which keeps the spelling it was
    // first written with.
    EXPECT_EQ(raw.valueNames().filter(QStringLiteral("split"), Qt::CaseInsensitive),
              QStringList{QStringLiteral("Album SPlit Mode")}); // the setter came first here
    EXPECT_EQ(raw.valueNames().filter(QStringLiteral("Tools"), Qt::CaseInsensitive),
              QStringList{QStringLiteral("Tools Editors Action")});
    // Opening another key moves the same RegistryKey object there, so the names listed next are
    // those of Wizards\Dynamic.
    ASSERT_TRUE(raw.openKey(QLatin1Char('\\') + key("Wizards\\Dynamic"), false));
    EXPECT_EQ(raw.valueNames(), QStringList{QStringLiteral("SkipsecondStep")});
}

// Covers number getters that do more than return what is stored: one narrows it, one replaces a
// negative value, and the window position is computed when it is not set.
TEST_F(SettingsTest, SpecialGettersOfNumbers)
{
    createEmptyBranch();
    TRegZelvar reg;
    RegistryKey raw;
    ASSERT_TRUE(raw.openKey(QLatin1Char('\\') + key("DBE"), false));
    // 300 is 0x12C, whose low byte 0x2C is 44; put differently, 300 - 256.
    raw.writeInteger(QStringLiteral("Thumbnail Quality"), 300);
    EXPECT_EQ(reg.GetThumbnailQuality(), 44); // the low 8 bits

    ASSERT_TRUE(raw.openKey(QLatin1Char('\\') + key("Tools\\Playlist Export"), false));
    // A negative format is read as 0, but the stored -1 stays, so the correction applies to the
    // result alone.
    raw.writeInteger(QStringLiteral("Format"), -1);
    EXPECT_EQ(reg.GetPlaylistExportFormat(), 0);
    EXPECT_EQ(raw.readInteger(QStringLiteral("Format")), -1);

    ASSERT_TRUE(raw.openKey(QLatin1Char('\\') + key("Wizards\\Dynamic"), false));
    // A Left of -1 asks for centring: with a width of 656 on the 1024 wide screen the result is
    // 184, and it is written back. Top holds a real position, 12, and is returned untouched.
    raw.writeInteger(QStringLiteral("Left"), -1);
    raw.writeInteger(QStringLiteral("Width"), 656);
    raw.writeInteger(QStringLiteral("Top"), 12);
    EXPECT_EQ(reg.GetDynamicLeft(), 184);
    EXPECT_EQ(raw.readInteger(QStringLiteral("Left")), 184);
    EXPECT_EQ(reg.GetDynamicTop(), 12);
    // A window wider than the screen: the division truncates toward zero.
    raw.writeInteger(QStringLiteral("Left"), -1);
    // (1024 - 1027) / 2 is -3 / 2, which gives -1 in C++; rounding down would give -2.
    raw.writeInteger(QStringLiteral("Width"), 1027);
    EXPECT_EQ(reg.GetDynamicLeft(), -1);
}

TEST_F(SettingsTest, TheTagRemoveModeGetterCreatesItsKey)
{
    // Only the parent key exists, so the wizard's own key can come from nowhere but the getter.
    createUserKeys({key("Wizards")});
    TRegZelvar reg;
    EXPECT_EQ(reg.GetTagRemoveLastMode(), 0);
    RegistryKey raw;
    // Opening without permission to create succeeds only if the getter has made the key. It has
    // also stored the default 0, and a later value takes precedence over that.
    ASSERT_TRUE(raw.openKey(QLatin1Char('\\') + key("Wizards\\Tag Remove Wizard"), false));
    EXPECT_EQ(raw.readInteger(QStringLiteral("Last Mode")), 0);
    raw.writeInteger(QStringLiteral("Last Mode"), 2);
    EXPECT_EQ(reg.GetTagRemoveLastMode(), 2);
}

// Separates the getters that create their folder from those that only complete the path, and from
// those that fall back when the folder is gone. Mixing them up would scatter empty folders over
// the user's disk.
TEST_F(SettingsTest, FolderGetters)
{
    createEmptyBranch();
    TRegZelvar reg;
    // None of these three levels exists yet, so the getter has to create the whole chain. The
    // slash is added to the result.
    const QString cache = m_home->file(QStringLiteral("made/on/demand"));
    RegistryKey raw;
    ASSERT_TRUE(raw.openKey(QLatin1Char('\\') + key("Preferences\\Cache"), false));
    raw.writeString(QStringLiteral("Path"), cache);
    EXPECT_EQ(reg.GetCachePath(), cache + QLatin1Char('/'));
    EXPECT_TRUE(QFileInfo(cache).isDir());

    // Created with its default under the user's cache folder.
    EXPECT_EQ(reg.GetTemporaryPath(), TRegZelvar::defaultTemporaryPath());
    EXPECT_TRUE(QFileInfo(TRegZelvar::defaultTemporaryPath()).isDir());
    EXPECT_TRUE(reg.GetDBQPath().endsWith(QStringLiteral("/DBQ/")));

    // Completed, not created.
    EXPECT_EQ(reg.GetLastImportPath(), QStringLiteral("/"));
    ASSERT_TRUE(raw.openKey(QLatin1Char('\\') + key("DBE"), false));
    // A remembered folder that no longer exists is replaced by the default root folder and is not
    // created again, as the last check of this group confirms. An existing one is returned with
    // its slash.
    raw.writeString(QStringLiteral("Last Add Pic Path"), m_home->file(QStringLiteral("gone")));
    EXPECT_EQ(reg.GetLastAddPicPath(), TRegZelvar::defaultRootFolder());
    raw.writeString(QStringLiteral("Last Add Pic Path"), m_home->path());
    EXPECT_EQ(reg.GetLastAddPicPath(), m_home->path() + QLatin1Char('/'));
    EXPECT_FALSE(QFileInfo::exists(m_home->file(QStringLiteral("gone"))));

    // Made by what saves a picture there, not by reading where.
    EXPECT_EQ(reg.GetDownloadedPicturesPaths(), m_home->file(QStringLiteral("Pictures")));
    EXPECT_FALSE(QFileInfo::exists(m_home->file(QStringLiteral("Pictures"))));
}

// Despite the name, a forward slash is what gets appended, and either kind at the end counts as
// already present. An empty path therefore becomes the root folder.
TEST_F(SettingsTest, AddTrailingBackslash)
{
    const struct {
        QString in, out;
    } cases[] = {
        {QString(), QStringLiteral("/")},
        {QStringLiteral("/a"), QStringLiteral("/a/")},
        {QStringLiteral("/a/"), QStringLiteral("/a/")},
        {QStringLiteral("c:\\x\\"), QStringLiteral("c:\\x\\")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TRegZelvar::AddTrailingBackslash(c.in), c.out) << c.in.toStdString();
}

TEST_F(SettingsTest, ColumnFileNamingNoFileIsRegeneratedFromTheBuiltInTemplate)
{
    createEmptyBranch();
    QDir().mkpath(m_resources + QStringLiteral("/columns"));
    // The template uses plain line feeds on purpose, so the check below can show that the
    // generated file gets carriage returns as well.
    ASSERT_TRUE(zvtest::writeAll(m_resources + QStringLiteral("/columns/afetemplate.xml"),
                                 "<columns>\n<c/>\n</columns>\n"));
    const QString columns = m_home->file(QStringLiteral("columns"));
    QDir().mkpath(columns);
    TRegZelvar reg;
    // The column folder has to be set first, as that is where the generated file goes. The stored
    // file name then points at nothing, which makes the getter generate afegenerated.xml there and
    // store its path in place of the missing one.
    reg.SetColumnPaths(columns);
    reg.SetMP3EColumnFile(m_home->file(QStringLiteral("missing.xml")));

    const QString generated = columns + QStringLiteral("/afegenerated.xml");
    EXPECT_EQ(reg.GetMP3EColumnFile(), generated);
    EXPECT_EQ(zvtest::readAll(generated), QByteArray("<columns>\r\n<c/>\r\n</columns>\r\n"));
    RegistryKey raw;
    ASSERT_TRUE(raw.openKey(QLatin1Char('\\') + key("MP3E"), false));
    EXPECT_EQ(raw.readString(QStringLiteral("Column File")), generated);
    // An existing file is kept as it is.
    ASSERT_TRUE(zvtest::writeAll(generated, "mine"));
    EXPECT_EQ(reg.GetMP3EColumnFile(), generated);
    EXPECT_EQ(zvtest::readAll(generated), QByteArray("mine"));
}

TEST_F(SettingsTest, WelcomePageFlag)
{
    createEmptyBranch();
    TRegZelvar reg;
    // This key is not among those createEmptyBranch makes, so the first call meets a missing key.
    // A missing key and a missing value give opposite answers.
    const QString wizard = key("Wizards\\Subtrack Wizard");
    EXPECT_FALSE(reg.GetDoNotShowFirstPage(wizard)); // no key
    createUserKeys({wizard});
    EXPECT_TRUE(reg.GetDoNotShowFirstPage(wizard)); // key without value
    reg.SetDoNotShowFirstPage(wizard, false);
    // The key path is accepted with or without its leading backslash.
    EXPECT_FALSE(reg.GetDoNotShowFirstPage(QLatin1Char('\\') + wizard));
    reg.SetDoNotShowFirstPage(key("Wizards\\Add Audio CD"), true); // creates the key
    EXPECT_TRUE(reg.GetDoNotShowFirstPage(key("Wizards\\Add Audio CD")));
}

TEST_F(SettingsTest, DataPath)
{
    // With no key at all the result is empty and the user is told once. After the key is created,
    // even without a value, no further message may come, which is why the count is still 1 at the
    // end.
    EXPECT_EQ(TRegZelvar::GetDataPath(), QString());
    ASSERT_EQ(m_errors.size(), 1);
    EXPECT_EQ(
        m_errors.first(),
        QStringLiteral("Error reading main registry key.\r\r You should quit and re-install Zelvar 2."));
    createUserKeys({key("Preferences\\Paths")});
    EXPECT_EQ(TRegZelvar::GetDataPath(), QStringLiteral("/"));
    RegistryKey raw;
    ASSERT_TRUE(raw.openKey(QLatin1Char('\\') + key("Preferences\\Paths"), false));
    raw.writeString(QStringLiteral("Data"), QStringLiteral("/srv/zelvar"));
    EXPECT_EQ(TRegZelvar::GetDataPath(), QStringLiteral("/srv/zelvar/"));
    EXPECT_EQ(m_errors.size(), 1);
}

// Stores the password, looks for it in the files around the hive, and then clears it.
TEST_F(SettingsTest, TheProxyPasswordNeverReachesTheKeyStore)
{
    createEmptyBranch();
    const QString password = QStringLiteral("s3cr3t-Pa55\u00e9");
    {
        TRegZelvar reg;
        reg.SetProxyPassword(password);
    }
    // The first object is gone and the cached hives are dropped, so the password read next has to
    // come from storage and not from memory.
    KeyStore::resetCache();
    TRegZelvar reg;
    EXPECT_EQ(reg.GetProxyPassword(), password);

    // Neither the hive, nor its lock, nor anything else beside it holds it.
    const QDir folder = QFileInfo(m_user).dir();
    for (const QFileInfo &f : folder.entryInfoList(QDir::Files | QDir::Hidden)) {
        // The secret file is where the password belongs without a keyring, so it is left out of
        // the search. Both paths are made absolute first, so that they compare equal.
        if (f.absoluteFilePath() == QFileInfo(SecretStore::fallbackFile()).absoluteFilePath())
            continue;
        const QByteArray bytes = zvtest::readAll(f.absoluteFilePath());
        EXPECT_FALSE(bytes.contains(password.toUtf8())) << f.fileName().toStdString();
        // Searching for the plain ASCII start as well finds a copy whose last letter was escaped
        // or encoded differently.
        EXPECT_FALSE(bytes.contains("s3cr3t")) << f.fileName().toStdString();
    }
    // Qt reports the owner's rights a second time as those of the current user, so both pairs are
    // expected. Any right for group or others would make the comparison fail.
    EXPECT_EQ(QFileInfo(SecretStore::fallbackFile()).permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser);

    // Clearing it removes it from the secret file too.
    reg.SetProxyPassword(QString());
    EXPECT_EQ(reg.GetProxyPassword(), QString());
    EXPECT_FALSE(zvtest::readAll(SecretStore::fallbackFile()).contains(password.toUtf8().toBase64()));

    // A plain value stored by someone else is handed back as it stands.
    RegistryKey raw;
    ASSERT_TRUE(raw.openKey(QLatin1Char('\\') + key("Preferences"), false));
    raw.writeString(QStringLiteral("Proxy PWD"), QStringLiteral("plain"));
    EXPECT_EQ(reg.GetProxyPassword(), QStringLiteral("plain"));
}

TEST_F(SettingsTest, ADamagedSettingsFileIsReportedAndLeftAsItIs)
{
    createEmptyBranch();
    QByteArray damaged = zvtest::readAll(m_user);
    // A number without digits cannot be parsed. The line is written straight to the file after the
    // store has used it and without resetCache, so the setter has to notice the change by itself.
    damaged.append("\"Grid\"=dword:\n");
    ASSERT_TRUE(zvtest::writeAll(m_user, damaged));
    TRegZelvar reg;
    try {
        reg.SetMP3EGrid(true);
        FAIL() << "no exception";
    } catch (const ERegistryException &e) {
        EXPECT_TRUE(e.message().contains(m_user)) << e.what();
        // The damaged line is the last one and ends in a line feed, so the number of line feeds
        // equals its line number.
        EXPECT_TRUE(e.message().contains(QStringLiteral("line %1").arg(damaged.count('\n')))) << e.what();
    }
    // The start-up check has to refuse the file too. Replacing it with an empty hive would lose
    // the user's settings, hence the byte comparison below.
    EXPECT_THROW(TRegistryAccountManager::ValidateAccount(), ERegistryException);
    EXPECT_EQ(zvtest::readAll(m_user), damaged);
}

} // namespace
