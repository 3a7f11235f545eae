/*
 * Checks the shared TUserInterface object and the fonts it gives to labels. Create hands out
 * shared pointers to one instance that lives as long as somebody holds it. ApplyFonts walks a
 * form, including nested widgets, and picks the font of a label from its "Tag" property.
 */
#include "QtPrinters.h"

#include "foundation/gui/UserInterface.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

TEST(UserInterfaceTest, OneSharedInstanceUntilTheLastHolderLetsGo)
{
    auto first = TUserInterface::Create();
    auto second = TUserInterface::Create();
    EXPECT_EQ(first.get(), second.get());
    // Two holders and a count of 2 show that the factory keeps no counted reference itself, so the
    // instance can end with its last holder.
    EXPECT_EQ(first.use_count(), 2);
    first.reset();
    second.reset();
    auto third = TUserInterface::Create();
    EXPECT_EQ(third.use_count(), 1);
}

TEST(UserInterfaceTest, HeaderFontIsTheFirstInstalledCandidate)
{
    const QFont header = TUserInterface::Create()->HeaderFont();
    const QStringList installed = QFontDatabase::families();
    QString expectedFamily = "Arial";
    int expectedSize = 18;
    // The order of this list is the order of preference, so the search stops at the first hit.
    // With none installed, the values set above remain: Arial at 18.
    for (const auto &[family, size] : {std::pair<QString, int>{"Trebuchet MS", 16},
                                       {"Arial Narrow", 18},
                                       {"Tahoma", 16},
                                       {"Verdana", 16}}) {
        if (installed.contains(family, Qt::CaseInsensitive)) {
            expectedFamily = family;
            expectedSize = size;
            break;
        }
    }
    EXPECT_EQ(header.family(), expectedFamily);
    EXPECT_EQ(header.pointSize(), expectedSize);
}

TEST(UserInterfaceTest, LabelsGetTheFontTheirTagAsksFor)
{
    QWidget form;
    auto *header = new QLabel("Title", &form);
    header->setProperty("Tag", 1);
    auto *white = new QLabel("Banner", &form);
    white->setProperty("Tag", 2);
    auto *inner = new QWidget(&form); // labels of an embedded frame count too
    auto *message = new QLabel("Text", inner);
    message->setProperty("Tag", 3);
    auto *bold = new QLabel("Bold", inner);
    bold->setProperty("Tag", 4);
    auto *untagged = new QLabel("Plain", &form);
    auto *other = new QLabel("Other", &form);
    other->setProperty("Tag", 7);
    // A tagged widget that is not a label, to show that the tag alone changes nothing.
    auto *box = new QCheckBox("Box", &form);
    box->setProperty("Tag", 1);
    // Both fonts are noted before ApplyFonts runs, as the reference for widgets that must stay
    // unchanged.
    const QFont plainFont = untagged->font();
    const QFont boxFont = box->font();

    auto ui = TUserInterface::Create();
    ui->ApplyFonts(&form);
    // A null form is accepted and ignored.
    ui->ApplyFonts(nullptr);

    EXPECT_EQ(header->font(), ui->HeaderFont());
    EXPECT_EQ(white->font().family(), "Verdana");
    EXPECT_EQ(white->font().pointSize(), 9);
    EXPECT_TRUE(white->font().bold());
    EXPECT_EQ(white->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(message->font(), ui->MessageFont());
    EXPECT_TRUE(bold->font().bold());
    EXPECT_EQ(bold->font().family(), ui->MessageFont().family());
    EXPECT_EQ(untagged->font(), plainFont);
    EXPECT_EQ(other->font(), plainFont);
    EXPECT_EQ(box->font(), boxFont);
}
