/*
 * Checks how mount tables are parsed, searched and classified. Most tests feed literal text or a
 * small made-up table to the static functions, so the results do not depend on the machine. The
 * last one swaps the table behind Current(), which is shared by the whole process, and then reads
 * the real one.
 */
#include "platform/MountTable.h"

#include <gtest/gtest.h>

namespace {

// Just the mount points matter to the callers, so the type is fixed and the source left empty.
QList<TMountEntry> table(std::initializer_list<const char *> points)
{
    QList<TMountEntry> entries;
    for (const char *point : points)
        entries.append({QString::fromUtf8(point), QStringLiteral("ext4"), QString()});
    return entries;
}

} // namespace

TEST(MountTable, ParsesMountinfoLinesWithOptionalFieldsAndEscapes)
{
    // The lines carry one, two and no optional fields, so the type and source can't be found by
    // counting from the left; they follow the lone dash. Lines that don't fit the format are
    // skipped without ending the parse.
    const QByteArray info =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "40 22 11:0 / /media/u/MY\\040DISK ro,nosuid shared:5 master:2 - iso9660 /dev/sr0 ro\n"
        "41 22 0:50 / /mnt/share rw - nfs4 server:/export rw,vers=4.2\n"
        "garbage line\n"
        "\n";
    const QList<TMountEntry> entries = MountTable::Parse(info);
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].MountPoint, QStringLiteral("/"));
    EXPECT_EQ(entries[0].FileSystemType, QStringLiteral("ext4"));
    EXPECT_EQ(entries[1].MountPoint, QStringLiteral("/media/u/MY DISK"));
    EXPECT_EQ(entries[1].FileSystemType, QStringLiteral("iso9660"));
    EXPECT_EQ(entries[1].Source, QStringLiteral("/dev/sr0"));
    EXPECT_EQ(entries[2].Source, QStringLiteral("server:/export"));
}

TEST(MountTable, FieldEscapesOfMountinfoAndFstab)
{
    // An escape is a backslash and three octal digits: 040 is 32, a blank. Anything shorter or
    // with a digit above 7 stays as it is. 303 and 251 are the two UTF-8 bytes of one letter, so
    // bytes must be joined before the text is decoded.
    const struct {
        const char *field, *decoded;
    } cases[] = {
        {"/mnt/My\\040Music", "/mnt/My Music"},
        {"a\\011b", "a\tb"},
        {"back\\134slash", "back\\slash"},
        {"end\\040", "end "},
        {"short\\04", "short\\04"},
        {"\\999", "\\999"},
        {"caf\\303\\251", "caf\u00e9"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MountTable::UnescapeField(c.field), QString::fromUtf8(c.decoded)) << c.field;
}

TEST(MountTable, MountOfTakesTheLongestMountPointByWholeComponents)
{
    // The longest point stands in the middle on purpose: for /media/u/DISK/x/y all three match,
    // and taking the first or the last match would give / or /media.
    const QList<TMountEntry> mounts = table({"/", "/media/u/DISK", "/media"});
    const struct {
        const char *path;
        const char *mount;
    } cases[] = {
        {"/m/a", "/"},
        {"/media/u/DISK", "/media/u/DISK"},
        {"/media/u/DISK/x/y", "/media/u/DISK"},
        {"/media/u/DISKX/y", "/media"},
        {"/mediax", "/"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MountTable::MountOf(mounts, QString::fromUtf8(c.path)).MountPoint,
                  QString::fromUtf8(c.mount))
            << c.path;
    // Even an empty table yields the root, so callers get a usable mount point.
    EXPECT_EQ(MountTable::MountOf({}, QStringLiteral("/x")).MountPoint, QStringLiteral("/"));
}

TEST(MountTable, KindsOfFileSystems)
{
    EXPECT_EQ(MountTable::KindOf(QStringLiteral("iso9660")), MountTable::TMountKind::Optical);
    EXPECT_EQ(MountTable::KindOf(QStringLiteral("udf")), MountTable::TMountKind::Optical);
    EXPECT_EQ(MountTable::KindOf(QStringLiteral("cifs")), MountTable::TMountKind::Network);
    EXPECT_EQ(MountTable::KindOf(QStringLiteral("fuse.sshfs")), MountTable::TMountKind::Network);
    EXPECT_EQ(MountTable::KindOf(QStringLiteral("ext4")), MountTable::TMountKind::Local);
}

TEST(MountTable, AnInstalledTableStandsInForTheSystemOne)
{
    MountTable::SetTableForTests([] { return table({"/", "/srv"}); });
    EXPECT_EQ(MountTable::Current().size(), 2);
    // An empty function brings the system's table back. Without this, later tests in the same
    // process would still see the two entries.
    MountTable::SetTableForTests({});
    // The running system always mounts its root.
    const QList<TMountEntry> real = MountTable::Current();
    EXPECT_TRUE(std::any_of(real.begin(), real.end(),
                            [](const TMountEntry &e) { return e.MountPoint == QStringLiteral("/"); }));
}
