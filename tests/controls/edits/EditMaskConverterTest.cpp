/*
 * Checks how edit masks of the form mask;literal flag;blank convert into Qt input masks, and how
 * the text to store is derived from what such a mask shows. A table of cases feeds one
 * parameterised test that compares the converted mask, the literal flag and the blank. Separate
 * tests cover the map of literal positions, the stored text and a real QLineEdit driven by
 * converted masks. The table cases carry their own locale, because date and time separators in the
 * result depend on it.
 */
#include "controls/EditMaskConverter.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// The expected inputMask is the whole Qt string, including the trailing semicolon and blank. The
// blank is compared through QLatin1Char, so it has to be a single Latin-1 character.
struct MaskCase {
    const char *editMask;
    QLocale::Language language;
    QLocale::Territory territory;
    const char *inputMask;
    bool saveLiterals;
    char blank;
};

// Short case names in test listings instead of the bytes of the case.
[[maybe_unused]] void PrintTo(const MaskCase &c, std::ostream *os)
{
    *os << '"' << c.editMask << '"';
}

class EditMaskTableTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(EditMaskTableTest, ConvertsToQtInputMask)
{
    const MaskCase &c = GetParam();
    const TConvertedEditMask mask =
        ConvertEditMask(QString::fromUtf8(c.editMask), QLocale(c.language, c.territory));
    EXPECT_EQ(mask.inputMask.toStdString(), std::string(c.inputMask)) << c.editMask;
    EXPECT_EQ(mask.saveLiterals, c.saveLiterals) << c.editMask;
    EXPECT_EQ(mask.blank, QLatin1Char(c.blank)) << c.editMask;
}

constexpr auto En = QLocale::English;
constexpr auto Us = QLocale::UnitedStates;
constexpr auto De = QLocale::German;
constexpr auto Germany = QLocale::Germany;

// In the first case each 9 becomes 0 and the comma passes through; the field 1 gives saveLiterals
// true, and the field 0 is both the blank and the appended ";0". The empty mask yields an empty
// input mask with no blank suffix, yet still reports the default flag and blank.
INSTANTIATE_TEST_SUITE_P(CLVMasks, EditMaskTableTest,
                         ::testing::Values(
                             // Optional and required digits swap letters; the blank field is kept.
                             MaskCase{"999,99;1;0", En, Us, "000,00;0", true, '0'},
                             MaskCase{"000;0;_", En, Us, "999;_", false, '_'},
                             // No fields after the mask: literals saved, blank "_".
                             MaskCase{"LLL-ll", En, Us, "AAA-aa;_", true, '_'},
                             MaskCase{"AAaaCCcc#", En, Us, "NNnnXXxx#;_", true, '_'},
                             // Case directives; "<>" ends conversion.
                             MaskCase{">LL<ll<>cc", En, Us, ">AA<aa!xx;_", true, '_'},
                             // Escaped mask letters stay literal; Qt's own letters are escaped.
                             MaskCase{"\\A9", En, Us, "\\A0;_", true, '_'},
                             MaskCase{"D_x", En, Us, "\\D \\x;_", true, '_'},
                             MaskCase{"99\\;99;0;*", En, Us, "00\\;00;*", false, '*'},
                             // Separators follow the locale; leading-blank trimming is dropped.
                             MaskCase{"!99/99/0000;1;_", En, Us, "00/00/9999;_", true, '_'},
                             MaskCase{"!99/99/0000;1;_", De, Germany, "00.00.9999;_", true, '_'},
                             MaskCase{"90:00", De, Germany, "09:99;_", true, '_'},
                             MaskCase{"", En, Us, "", true, '_'}),
                         [](const auto &info) { return "case" + std::to_string(info.index); });

TEST(CLVEditMaskConverter, MarksLiteralPositions)
{
    // Entries stand for shown positions, not mask characters: > and ! add none, the two 9s give
    // false, the hyphen and the escaped L give true, the final l gives false, and ;0 is a field.
    const TConvertedEditMask mask = ConvertEditMask(QStringLiteral(">99-\\L!l;0"));
    const QVector<bool> expected{false, false, true, true, false};
    EXPECT_EQ(mask.literalAt, expected);
}

TEST(CLVEditMaskConverter, StoredTextFollowsTheLiteralFlag)
{
    struct Case {
        const char *mask;
        const char *shown;
        const char *stored;
    } cases[] = {
        {"999,99;1;_", "12_,5_", "12 ,5 "},
        {"999,99;0;_", "12_,5_", "12 5 "},
        // A digit blank cannot be told from a typed zero and stays.
        {"999,99;1;0", "120,50", "120,50"},
        {"999,99;0;0", "120,50", "12050"},
    };
    // For 12_,5_ each blank turns into a space; flag 1 keeps the comma and flag 0 takes it out.
    for (const Case &c : cases) {
        const TConvertedEditMask mask = ConvertEditMask(QString::fromUtf8(c.mask));
        EXPECT_EQ(EditMaskStoredText(mask, QString::fromUtf8(c.shown)).toStdString(), std::string(c.stored))
            << c.mask << " / " << c.shown;
    }
}

TEST(CLVEditMaskConverter, ConvertedMaskDrivesALineEdit)
{
    QLineEdit edit;
    edit.setInputMask(ConvertEditMask(QStringLiteral("999,99;1;0")).inputMask);
    edit.setText(QStringLiteral("120,50"));
    EXPECT_EQ(edit.displayText(), QStringLiteral("120,50"));
    // Clearing the text does not empty the display: the free positions fall back to the blank 0
    // and the comma stays.
    edit.setText(QString());
    EXPECT_EQ(edit.displayText(), QStringLiteral("000,00"));

    // An optional digit position accepts no letter.
    edit.setInputMask(ConvertEditMask(QStringLiteral("999;1;_")).inputMask);
    edit.setText(QStringLiteral("7a8"));
    EXPECT_FALSE(edit.displayText().contains(QLatin1Char('a'))) << edit.displayText().toStdString();
    EXPECT_TRUE(edit.displayText().startsWith(QLatin1Char('7')));
}

TEST(CLVEditMaskConverter, LocaleSeparators)
{
    EXPECT_EQ(LocaleDateSeparator(QLocale(QLocale::English, QLocale::UnitedStates)), QLatin1Char('/'));
    EXPECT_EQ(LocaleDateSeparator(QLocale(QLocale::German, QLocale::Germany)), QLatin1Char('.'));
    EXPECT_EQ(LocaleTimeSeparator(QLocale(QLocale::German, QLocale::Germany)), QLatin1Char(':'));
}

} // namespace
