#pragma once

#include <QChar>
#include <QLocale>
#include <QString>
#include <QVector>

// Edit masks are stored in the classic "mask;saveLiterals;blank" form
// ("999,99;1;0"), whose letters differ from Qt's input masks: "0" is a required
// and "9" an optional digit there (the other way round in Qt), "L"/"A"/"C" are
// letter/alphanumeric/any, "_" stands for a space, ":" and "/" for the locale's
// time and date separators, and the blank defaults to "_".

struct TConvertedEditMask {
    QString inputMask;        // for QLineEdit::setInputMask, blank included ("000,00;0")
    bool saveLiterals = true; // the stored text keeps the literal characters
    QChar blank = QLatin1Char('_');
    QVector<bool> literalAt; // per shown position: a literal character
    bool isEmpty() const { return inputMask.isEmpty(); }
};

TConvertedEditMask ConvertEditMask(const QString &editMask, const QLocale &locale = QLocale());

// The text in its stored form from the text as shown: literals dropped unless
// saved; blank positions become spaces unless the blank is a letter or digit
// (which the user may type too, so it cannot be told apart).
QString EditMaskStoredText(const TConvertedEditMask &mask, const QString &shownText);

// The separators of the locale's short date and time formats ("/" and ":"
// when a format has none).
QChar LocaleDateSeparator(const QLocale &locale = QLocale());
QChar LocaleTimeSeparator(const QLocale &locale = QLocale());
