/*
 * Loads good and broken skin archives and checks what reaches the images, the window mask and the
 * temp folder. The tests zip lists of members, except for one that takes the installed base skin,
 * and pass the file to the engine or straight to the archive class. LoadSkin has to succeed before
 * the calls that apply controls and fonts, since these work from what it read. Errors take two
 * routes: a load throws ESkinError, while listing a folder reports through the message service and
 * carries on, so the fixture records those messages.
 */
#include "SkinTestSupport.h"

#include "player/core/OrsenSettings.h"
#include "player/core/SkinArchive.h"
#include "player/core/SkinList.h"
#include "player/gui/OrsenSkinEngineUnit.h"

#include "foundation/core/MessageService.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QWidget>

using namespace skintest;

namespace {

class SkinHome : public ::testing::Test {
protected:
    SkinHome()
    {
        // The handler captures this, so it must not outlive the fixture. The destructor body
        // clears it before the string lists are destroyed; otherwise a later message would write
        // into dead objects.
        MessageService::setHandler([this](TMessageKind, const QString &caption, const QString &text) {
            Captions << caption;
            Messages << text;
        });
    }
    ~SkinHome() override { MessageService::setHandler({}); }

    QString skin(const QString &name, const QList<Member> &members)
    {
        const QString path = home.file(name);
        // EXPECT and not ASSERT, because gtest's fatal assertions can only be used in functions
        // that return void.
        EXPECT_TRUE(writeZip(path, members));
        return path;
    }
    QString temp() const { return OrsenFolders::GetOrsenTempFolder(); }

    zvtest::ScopedHome home;
    QStringList Captions;
    QStringList Messages;
};

// Every file below root, relative to it.
QStringList filesBelow(const QString &root)
{
    QStringList files;
    // Hidden and System widen the search to dot files and broken symbolic links, so a link.bmp
    // unpacked as a real link would show up as well.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    // The iterator promises no order, and the callers compare with a fixed list.
    files.sort();
    return files;
}

} // namespace

TEST_F(SkinHome, HostileMembersStayInTheFreshFolder)
{
    // Three names try to leave the folder: by a parent step, by an absolute path, and by climbing
    // out of a subfolder. The others are a bare folder entry, a link pointing outside, and a
    // bitmap in a subfolder that is meant to be used.
    QList<Member> members = minimalSkin();
    members << Member{QStringLiteral("../evil.bmp"), "x"} << Member{QStringLiteral("/abs/x.bmp"), "x"}
            << Member{QStringLiteral("a/../../up.bmp"), "x"} << Member{QStringLiteral("folder/"), {}}
            << Member{QStringLiteral("link.bmp"), "../../outside", true}
            << Member{QStringLiteral("sub/main_main.bmp"), bmp(picture(QSize(4, 4), Qt::blue))};
    const QString file = skin(QStringLiteral("hostile.osp"), members);
    // Left by an earlier skin: the new application must not see it.
    ASSERT_TRUE(QDir().mkpath(SkinApplyFolder(temp())));
    ASSERT_TRUE(zvtest::writeAll(SkinApplyFolder(temp()) + QStringLiteral("main_btn_play.bmp"),
                                 bmp(picture(QSize(2, 2), Qt::red))));

    TOrsenSkinEngine engine(file);
    QList<QImage> images;
    QWidget window;
    engine.LoadSkin(temp(), images, &window);

    // The escaping members are dropped outright and not saved under their bare names, so no
    // evil.bmp, x.bmp or up.bmp appears. sub/main_main.bmp is kept but loses its folder.
    EXPECT_EQ(filesBelow(temp()),
              QStringList({QStringLiteral("skin/index.xml"), QStringLiteral("skin/main_main.bmp"),
                           QStringLiteral("skin/main_mask.bmp"), QStringLiteral("skin/mask.msk")}));
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("evil.bmp"))));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/abs/x.bmp")));
    // The list went in empty, so the load has to size it. The assertion is fatal because the next
    // lines index into it.
    ASSERT_EQ(images.size(), kSkinImageCount);
    EXPECT_EQ(images[0].size(), QSize(4, 4)); // "sub/main_main.bmp" serves as "main_main.bmp"
    EXPECT_TRUE(images[5].isNull());          // the old folder's play button is gone
}

TEST_F(SkinHome, OversizedMemberFailsTheLoad)
{
    QList<Member> members = minimalSkin();
    // 100 * 1024 * 1024 is 104,857,600 bytes in a single member.
    members << Member{QStringLiteral("main_btn_play.bmp"), QByteArray(100 * 1024 * 1024, '\0')};
    TOrsenSkinEngine engine(skin(QStringLiteral("big.osp"), members));
    QList<QImage> images(kSkinImageCount);
    // A 3x3 marker: if it is still there after the throw, the caller's images were not touched.
    images[0] = picture(QSize(3, 3), Qt::white);
    QWidget window;
    try {
        engine.LoadSkin(temp(), images, &window);
        FAIL() << "the load went through";
    } catch (const ESkinError &error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("too large"))) << error.Message().toStdString();
    }
    EXPECT_EQ(images[0].size(), QSize(3, 3));
    EXPECT_TRUE(window.mask().isEmpty());
    // The refused member must not leave a partly written file behind.
    EXPECT_FALSE(QFileInfo::exists(SkinApplyFolder(temp()) + QStringLiteral("main_btn_play.bmp")));
}

TEST_F(SkinHome, ManyMembersPassTheTotalLimit)
{
    QList<Member> members = minimalSkin();
    // Each member is far smaller than the 100 MiB one above, but five of them make 5 * 15 = 75
    // MiB, so it is the sum that has to be refused.
    const QByteArray fifteen(15 * 1024 * 1024, 'z');
    for (int i = 0; i < 5; ++i)
        members << Member{QStringLiteral("extra%1.bin").arg(i), fifteen};
    TSkinArchive archive(skin(QStringLiteral("many.osp"), members));
    // Calling Extract directly shows that the limit belongs to the archive and not to the engine
    // around it.
    EXPECT_THROW(archive.Extract(home.path() + QStringLiteral("/")), ESkinError);
}

TEST_F(SkinHome, FailedLoadsChangeNothing)
{
    const QByteArray button = bmp(picture(QSize(6, 5), Qt::yellow));
    // In order: a width that is not a number, no mask, no index, and a button that is no bitmap
    // beside a sound index and mask. The first three carry a readable play button, so a loader
    // that handed over images as it went would leave one in slot 5.
    const QList<QList<Member>> broken = {
        {{QStringLiteral("main_btn_play.bmp"), button},
         {QStringLiteral("index.xml"), indexXml({}, {}).replace("width=\"40\"", "width=\"abc\"")},
         {QStringLiteral("main_mask.bmp"), bmp(picture(QSize(4, 4), Qt::black))}},
        {{QStringLiteral("main_btn_play.bmp"), button}, {QStringLiteral("index.xml"), indexXml()}},
        {{QStringLiteral("main_btn_play.bmp"), button},
         {QStringLiteral("main_mask.bmp"), bmp(picture(QSize(4, 4), Qt::black))}},
        {{QStringLiteral("main_btn_play.bmp"), "not a bitmap"}, minimalSkin().at(0), minimalSkin().at(1)},
    };
    int n = 0;
    for (const QList<Member> &members : broken) {
        // n is raised here, so the failure messages count from one: the case stored in broken0.osp
        // prints 1.
        TOrsenSkinEngine engine(skin(QStringLiteral("broken%1.osp").arg(n++), members));
        QList<QImage> images(kSkinImageCount);
        QWidget window;
        // A small mask set beforehand tells "left alone" apart from "cleared".
        window.setMask(QRegion(0, 0, 2, 2));
        EXPECT_THROW(engine.LoadSkin(temp(), images, &window), ESkinError) << n;
        EXPECT_TRUE(images[5].isNull()) << n;
        EXPECT_EQ(window.mask(), QRegion(0, 0, 2, 2)) << n;
        // In the second and fourth cases the index itself can be read; its width must still not
        // stay in the engine when a later step fails.
        EXPECT_EQ(engine.Properties().Width, 0) << n;
    }
    TOrsenSkinEngine notAZip(home.file(QStringLiteral("missing.osp")));
    QList<QImage> images;
    EXPECT_THROW(notAZip.LoadSkin(temp(), images, nullptr), ESkinError);
}

TEST_F(SkinHome, BitmapsKeyColourAndRegion)
{
    const QColor green(0, 255, 0); // the index's transparent colour
    QList<Member> members = minimalSkin(QStringLiteral(
        "<controls><control name=\"mute\" x=\"1\" y=\"2\" w=\"3\" h=\"4\" visible=\"yes\"/></controls>"
        "<fonts><font name=\"artist\" face=\"Serif\" size=\"13\" color=\"#0000FF\" bold=\"yes\" "
        "italic=\"no\"/></fonts>"));
    // The upper-case name must still fill the play button's slot, number 5.
    members << Member{QStringLiteral("MAIN_BTN_PLAY.BMP"),
                      bmp(picture(QSize(3, 1), green, {{QRect(1, 0, 1, 1), Qt::red}}))}
            << Member{QStringLiteral("main_picture_nopicture.bmp"), bmp(picture(QSize(7, 7), Qt::gray))};
    TOrsenSkinEngine engine(skin(QStringLiteral("good.osp"), members));
    QList<QImage> images(kSkinImageCount);
    // The archive brings no bitmap for slot 9. The picture already there stays, but its green
    // pixel must turn transparent under the new skin's key colour.
    images[9] = picture(QSize(2, 1), green, {{QRect(1, 0, 1, 1), Qt::blue}}); // kept, keyed anew
    QWidget window;
    engine.LoadSkin(temp(), images, &window);

    // Zero means alpha and colour are both cleared; a green pixel with alpha 0 would not pass.
    EXPECT_EQ(images[5].pixel(0, 0), 0u);
    EXPECT_EQ(images[5].pixel(1, 0), QColor(Qt::red).rgba());
    EXPECT_EQ(images[9].pixel(0, 0), 0u);
    EXPECT_EQ(images[9].pixel(1, 0), QColor(Qt::blue).rgba());
    EXPECT_EQ(window.mask(), QRegion(0, 0, 10, 20));

    QImage noPicture;
    engine.LoadNoPicture(temp(), noPicture);
    EXPECT_EQ(noPicture.size(), QSize(7, 7));

    QWidget parent;
    QLabel label(&parent);
    QFont before = label.font();
    // The index sets face, size, colour, bold and italic but says nothing of underline. Finding it
    // still set later shows that ApplyFont alters the label's own font instead of replacing it.
    before.setUnderline(true);
    label.setFont(before);
    // Number 30 is the mute control, the only one this index names.
    engine.ApplyControl(&label, 30);
    EXPECT_EQ(label.geometry(), QRect(1, 2, 3, 4));
    // isHidden() reflects the label's own state. isVisible() would be false in any case, as the
    // parent is never shown.
    EXPECT_FALSE(label.isHidden());
    engine.ApplyControl(&label, 1); // not named: hidden, 0 x 0
    EXPECT_EQ(label.geometry(), QRect(0, 0, 0, 0));
    EXPECT_TRUE(label.isHidden());
    engine.ApplyFont(&label, 0);
    EXPECT_EQ(label.font().family(), QStringLiteral("Serif"));
    EXPECT_EQ(label.font().pointSize(), 13);
    EXPECT_TRUE(label.font().bold());
    EXPECT_TRUE(label.font().underline());
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0, 0, 255));

    const QRect geometry = label.geometry();
    const QFont font = label.font();
    const bool hidden = label.isHidden();
    // Numbers without a control or font must be ignored. -1 and 1000 lie outside on either side,
    // and 31 is one past mute's 30.
    for (int number : {-1, 7, 31, 1000}) {
        engine.ApplyControl(&label, number);
        engine.ApplyFont(&label, number);
    }
    EXPECT_EQ(label.geometry(), geometry);
    EXPECT_EQ(label.font(), font);
    EXPECT_EQ(label.isHidden(), hidden);
}

TEST_F(SkinHome, BaseSkinLoadsWhole)
{
    const QString base = OrsenRegistry::BaseSkinFile();
    ASSERT_TRUE(QFileInfo(base).isFile()) << base.toStdString();
    TSkinArchive archive(base);
    // Unpacked apart from temp(), where LoadSkin works, so that the mask can still be read from
    // here near the end.
    const QString listed = home.file(QStringLiteral("listed/"));
    ASSERT_TRUE(QDir().mkpath(listed));
    // The result maps lower-case member names to the paths of the unpacked files, hence toLower()
    // in the lookup below.
    const QHash<QString, QString> members = archive.Extract(listed);
    for (const QString &name : SkinBitmapNames())
        EXPECT_TRUE(members.contains(name.toLower())) << name.toStdString();
    for (const char *name : {"index.xml", "main_mask.bmp", "main_picture_nopicture.bmp", "preview.bmp"})
        EXPECT_TRUE(members.contains(QLatin1String(name))) << name;
    const QString index = QString::fromUtf8(zvtest::readAll(members.value(QStringLiteral("index.xml"))));
    // The closing quote in the pattern keeps a name from matching a longer one that starts the
    // same way. The name has to be the element's first attribute.
    for (const QString &name : SkinControlNames())
        EXPECT_TRUE(index.contains(QStringLiteral("<control name=\"%1\"").arg(name))) << name.toStdString();
    for (const QString &name : SkinFontNames())
        EXPECT_TRUE(index.contains(QStringLiteral("<font name=\"%1\"").arg(name))) << name.toStdString();

    TOrsenSkinEngine engine(base);
    QList<QImage> images;
    QWidget window;
    engine.LoadSkin(temp(), images, &window);
    for (int i = 0; i < kSkinImageCount; ++i)
        EXPECT_FALSE(images[i].isNull()) << i;
    window.resize(engine.Properties().Width, engine.Properties().Height);
    EXPECT_EQ(window.size(), QSize(300, 120));
    // The region is exactly the mask's non-magenta pixels.
    const QImage mask =
        QImage(members.value(QStringLiteral("main_mask.bmp"))).convertToFormat(QImage::Format_RGB32);
    const QRegion region = window.mask();
    // Differences are counted and checked once, so a wrong region gives one failure instead of one
    // for each pixel. The & 0xFFFFFF drops the alpha byte before the comparison with magenta.
    int mismatches = 0;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            mismatches += region.contains(QPoint(x, y)) != ((mask.pixel(x, y) & 0xFFFFFF) != 0xFF00FF);
    EXPECT_EQ(mismatches, 0);
    // A mask that could not be read would have height 0 and leave the count at 0. These fixed
    // points, a corner and the middle of 300 x 120, rule that out.
    EXPECT_FALSE(region.contains(QPoint(0, 0)));
    EXPECT_TRUE(region.contains(QPoint(150, 60)));
    QImage noPicture;
    engine.LoadNoPicture(temp(), noPicture);
    EXPECT_FALSE(noPicture.isNull());
    TOrsenRuntimeSkin runtime;
    engine.FillRuntimeSkin(runtime);
    EXPECT_EQ(runtime.RatingPositions[0], QPoint(180, 61));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SkinHome, ListSkinsNamesTheBrokenOne)
{
    const QString folder = home.file(QStringLiteral("skins/"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray preview = bmp(picture(QSize(5, 4), Qt::cyan));
    QList<Member> first = minimalSkin();
    first << Member{QStringLiteral("preview.bmp"), preview};
    // The index breaks off inside its first tag, so b.osp opens as a zip but fails as a skin.
    QList<Member> broken = {{QStringLiteral("index.xml"), "<skin name=\"x\""},
                            {QStringLiteral("preview.bmp"), preview}};
    QList<Member> third = minimalSkin();
    // Relies on minimalSkin() putting index.xml first, with the name "Test" in it.
    third[0].bytes.replace("name=\"Test\"", "name=\"Third\"");
    third << Member{QStringLiteral("Preview.BMP"), preview};
    QList<Member> fourth = minimalSkin(); // no preview
    fourth[0].bytes.replace("name=\"Test\"", "name=\"Fourth\"");
    ASSERT_TRUE(writeZip(folder + QStringLiteral("a.osp"), first));
    ASSERT_TRUE(writeZip(folder + QStringLiteral("b.osp"), broken));
    ASSERT_TRUE(writeZip(folder + QStringLiteral("c.osp"), third));
    ASSERT_TRUE(writeZip(folder + QStringLiteral("d.osp"), fourth));
    // Not an .osp file, so it must be passed over without a second message.
    ASSERT_TRUE(zvtest::writeAll(folder + QStringLiteral("e.txt"), "not a skin"));

    // The second round meets the preview files of the first and must give the same names and
    // numbers again.
    for (int round = 0; round < 2; ++round) {
        Messages.clear();
        Captions.clear();
        // Starts with one empty entry; a size of 3 afterwards shows that the list is replaced, not
        // extended.
        QList<TOrsenSkin> list{TOrsenSkin{}};
        TOrsenSkinEngine::ListSkins(folder, list);
        ASSERT_EQ(Messages.size(), 1);
        EXPECT_TRUE(Messages[0].startsWith(QStringLiteral("Error reading skin \"b.osp\"\r\rMessage: \r")))
            << Messages[0].toStdString();
        EXPECT_EQ(Captions[0], QStringLiteral("Orsen"));
        ASSERT_EQ(list.size(), 3);
        EXPECT_EQ(list[0].Name, QStringLiteral("Test"));
        EXPECT_EQ(list[0].Author, QStringLiteral("Me"));
        EXPECT_EQ(list[0].Url, QStringLiteral("u"));
        EXPECT_EQ(list[0].Comment, QStringLiteral("c"));
        EXPECT_EQ(list[0].FileName, folder + QStringLiteral("a.osp"));
        EXPECT_EQ(QFileInfo(list[0].PreviewFile).fileName(), QStringLiteral("preview0.bmp"));
        EXPECT_EQ(list[1].Name, QStringLiteral("Third"));
        // The number counts previews delivered, not archives read: a.osp takes 0, the broken b.osp
        // uses none although it holds a preview, and c.osp gets 1.
        EXPECT_EQ(QFileInfo(list[1].PreviewFile).fileName(), QStringLiteral("preview1.bmp"));
        EXPECT_EQ(QImage(list[1].PreviewFile).size(), QSize(5, 4));
        EXPECT_EQ(list[2].Name, QStringLiteral("Fourth"));
        EXPECT_TRUE(list[2].PreviewFile.isEmpty());
    }
}
