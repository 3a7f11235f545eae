// The edit page as the tag editor builds it from the default template: the
// fields of a tab stand in one column, whatever their captions.
#include "WizardTestSupport.h"

#include "controls/CLVGenre.h"
#include "controls/CLVSpeedButtonSpin.h"
#include "controls/CLVSpinEditXP.h"
#include "controls/CLVTrack.h"
#include "foundation/gui/AbstractWizardTypes.h"

#include <QScrollArea>

using namespace wizardtest;

namespace {

struct TPlaced {
    QString Code;
    QRect Editor; // in the tab's content
};

QRect placeIn(const QWidget *part, const QWidget *content)
{
    return {part->mapTo(content, QPoint(0, 0)), part->size()};
}

} // namespace

// On the General tab every field's editor starts at the same left, and the text
// fields, which span the page, end at the same right inside the page: "Featured
// Artist" and "Album Subtitle", whose captions are the widest, as well.
TEST_F(WizardTest, TheFieldsOfTheGeneralTabStandInOneColumn)
{
    open({mp3(QStringLiteral("one.mp3"), "One")});
    toFirstFile();
    TTagEditorEditWizardPageFrame *page = m_dialog->EditPage();
    TTabParentControl *tab = page->Tab(0);
    ASSERT_NE(tab, nullptr);
    QWidget *content = tab->Content();
    const int shownWidth = tab->Frame->viewport()->width();

    QList<TPlaced> starts;
    QList<TPlaced> spanning;
    for (const auto &container : page->Containers()) {
        if (!container->Control || container->Control->parentWidget() != content)
            continue;
        QWidget *editor = nullptr;
        if (auto *combo = qobject_cast<TCLVCombo *>(container->Control))
            editor = combo->Combo();
        else if (auto *year = qobject_cast<TCLVSpeedButtonSpin *>(container->Control))
            editor = year->Spin();
        else if (auto *track = qobject_cast<TCLVTrack *>(container->Control))
            editor = track->CurrentSpin();
        if (!editor)
            continue;
        const TPlaced placed{container->Code, placeIn(editor, content)};
        starts << placed;
        if (qobject_cast<TCLVCombo *>(container->Control))
            spanning << placed;
    }
    ASSERT_GE(starts.size(), 10);
    ASSERT_TRUE(
        std::any_of(spanning.begin(), spanning.end(), [](const TPlaced &p) { return p.Code == "TFEA"; }));
    ASSERT_TRUE(
        std::any_of(spanning.begin(), spanning.end(), [](const TPlaced &p) { return p.Code == "TALBS"; }));
    for (const TPlaced &p : starts)
        EXPECT_EQ(p.Editor.left(), starts.first().Editor.left())
            << p.Code.toStdString() << " starts elsewhere";
    for (const TPlaced &p : spanning) {
        EXPECT_EQ(p.Editor.right(), spanning.first().Editor.right())
            << p.Code.toStdString() << " ends elsewhere";
        EXPECT_LT(p.Editor.right(), shownWidth) << p.Code.toStdString() << " runs under the right edge";
    }
}
