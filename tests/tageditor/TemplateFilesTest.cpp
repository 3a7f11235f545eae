// Where the tag editor writes templates: never into the program folder, and never
// over a read-only file.
#include "TemplateTestSupport.h"

#include "tageditor/core/DTETemplateFiles.h"

#include <QFile>
#include <QFileInfo>

namespace {

// A program folder of the test's own, so that nothing of the build is touched.
class TemplateFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_program.isValid());
        m_savedResources = qgetenv("ZV_RESOURCES_DIR");
        qputenv("ZV_RESOURCES_DIR", m_program.path().toLocal8Bit());
        m_shipped = m_program.filePath(QStringLiteral("dte.xml"));
        ASSERT_TRUE(zvtest::writeAll(m_shipped, BuiltInDTETemplate()));
    }
    void TearDown() override
    {
        qputenv("ZV_RESOURCES_DIR", m_savedResources);
        for (const QString &file : m_readOnly)
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    }
    QString dataFile(const QString &name) const
    {
        return DTETemplateFiles::DataFolder() + QLatin1Char('/') + name;
    }

    zvtest::ScopedHome m_home;
    QTemporaryDir m_program;
    QByteArray m_savedResources;
    QString m_shipped;
    QStringList m_readOnly;
};

TEST_F(TemplateFilesTest, TheGeneratedDefaultGoesToTheDataFolder)
{
    EXPECT_EQ(DTETemplateFiles::ShippedTemplate(), m_shipped);
    const QString generated = DTETemplateFiles::WriteGeneratedTemplate();
    EXPECT_EQ(generated, dataFile(QStringLiteral("dtegenerated.xml")));
    EXPECT_TRUE(generated.startsWith(m_home.path()));
    EXPECT_EQ(zvtest::readAll(generated), BuiltInDTETemplate());
    EXPECT_FALSE(QFileInfo::exists(m_program.filePath(QStringLiteral("dtegenerated.xml"))));
}

TEST_F(TemplateFilesTest, ProgramFolderAndReadOnlyTemplatesAreCopiedOnceAndLeftAsTheyAre)
{
    EXPECT_FALSE(DTETemplateFiles::IsWritable(m_shipped));
    const QString copy = DTETemplateFiles::WritableCopy(m_shipped);
    EXPECT_EQ(copy, dataFile(QStringLiteral("dte.xml")));
    EXPECT_EQ(zvtest::readAll(copy), BuiltInDTETemplate());
    EXPECT_TRUE(DTETemplateFiles::IsWritable(copy));
    // The same file again finds its copy rather than making another.
    EXPECT_EQ(DTETemplateFiles::WritableCopy(m_shipped), copy);

    // A copy edited since is kept: the next copy takes another name.
    ASSERT_TRUE(zvtest::writeAll(copy, tetest::templateWithCodes("1.3", {QStringLiteral("TART")})));
    EXPECT_EQ(DTETemplateFiles::WritableCopy(m_shipped), dataFile(QStringLiteral("dte (2).xml")));

    const QString locked = m_home.file(QStringLiteral("mine.xml"));
    ASSERT_TRUE(zvtest::writeAll(locked, BuiltInDTETemplate()));
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ReadGroup));
    m_readOnly << locked;
    EXPECT_FALSE(DTETemplateFiles::IsWritable(locked));
    EXPECT_EQ(DTETemplateFiles::WritableCopy(locked), dataFile(QStringLiteral("mine.xml")));
    // A name holding "%2" keeps it in the next copy's name.
    const QString percent = m_home.file(QStringLiteral("100%2 tags.xml"));
    ASSERT_TRUE(zvtest::writeAll(percent, BuiltInDTETemplate()));
    ASSERT_TRUE(QFile::setPermissions(percent, QFile::ReadOwner | QFile::ReadGroup));
    m_readOnly << percent;
    ASSERT_TRUE(zvtest::writeAll(dataFile(QStringLiteral("100%2 tags.xml")), "edited since"));
    EXPECT_EQ(DTETemplateFiles::WritableCopy(percent), dataFile(QStringLiteral("100%2 tags (2).xml")));

    const QString own = m_home.file(QStringLiteral("own.xml"));
    EXPECT_TRUE(DTETemplateFiles::IsWritable(own));
    EXPECT_EQ(DTETemplateFiles::WritableCopy(own), own);
    EXPECT_EQ(zvtest::readAll(m_shipped), BuiltInDTETemplate());
}

} // namespace
