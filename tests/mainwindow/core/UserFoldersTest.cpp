// The folders that hold what users make (column layouts, tag-editor, query,
// rename and remove templates, file-name-to-tag templates) lie under the data
// folder by default, never in the cache or the home folder itself.

#include "foundation/settings/SettingsFixture.h"

#include <QFileInfo>

TEST_F(SettingsTest, TemplateFoldersOfFreshSettingsLieUnderTheDataFolder)
{
    createEmptyBranch();
    TRegZelvar reg;
    const QString data = QFileInfo(QDir::cleanPath(TRegZelvar::defaultDataSubfolder(QStringLiteral("x")))).path();
    const QString cache = QFileInfo(QDir::cleanPath(TRegZelvar::defaultTemporaryPath())).path();
    ASSERT_FALSE(data.startsWith(cache)) << data.toStdString();
    const std::pair<const char *, QString> folders[] = {
        {"Column Paths", reg.GetColumnPaths()}, {"DTE", reg.GetDTEPath()},
        {"DBQ", reg.GetDBQPath()},              {"RENW", reg.GetRENWPath()},
        {"RTW", reg.GetRTWPath()},              {"FN2T Template Path", reg.GetFN2TTemplatePath()},
    };
    for (const auto &[name, folder] : folders) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(folder.startsWith(data + QLatin1Char('/'))) << folder.toStdString();
        EXPECT_NE(QDir::cleanPath(folder), data);
    }

    // A stored value is kept.
    const QString own = m_home->file(QStringLiteral("My Templates/"));
    reg.SetColumnPaths(own);
    reg.SetDTEPath(own);
    reg.SetFN2TTemplatePath(own);
    EXPECT_EQ(reg.GetColumnPaths(), own);
    EXPECT_EQ(reg.GetDTEPath(), own);
    EXPECT_EQ(reg.GetFN2TTemplatePath(), own);
}
