/*
 * Converts a window placement to and from five numbers joined by "|": state, left, top, width and
 * height. A field that is no number takes its default from a freshly constructed placement.
 */
#include "WindowPlacement.h"

namespace {

constexpr quint16 kLargestBound = 2048;

// A field as a whole number, its default when it is none.
int toNumber(const QString &text, int defaultValue)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

// A negative number wraps in the cast and lands above the limit: -5 becomes 65531 and gives the
// default. 2048 itself is kept.
quint16 bound(int value, quint16 defaultValue)
{
    const auto kept = quint16(value);
    return kept > kLargestBound ? defaultValue : kept;
}

} // namespace

TWindowPlacement ParseWindowOptions(const QString &text)
{
    const TWindowPlacement defaults;
    const int fieldDefaults[4] = {defaults.State, defaults.Left, defaults.Top, defaults.Width};
    int fields[4] = {};
    QString rest = text;
    for (int i = 0; i < 4; ++i) {
        const qsizetype bar = rest.indexOf(QLatin1Char('|'));
        const QString field = bar < 0 ? QString() : rest.left(bar);
        fields[i] = toNumber(field, fieldDefaults[i]);
        // Drops the field with its bar, so the next search starts at the following field.
        rest.remove(0, field.size() + 1);
    }
    TWindowPlacement placement;
    placement.State = quint8(fields[0]);
    placement.Left = bound(fields[1], 0);
    placement.Top = bound(fields[2], 0);
    placement.Width = bound(fields[3], defaults.Width);
    // The height is what remains after the fourth bar.
    placement.Height = bound(toNumber(rest, defaults.Height), defaults.Height);
    return placement;
}

QString FormatWindowOptions(int state, int left, int top, int width, int height)
{
    return QStringLiteral("%1|%2|%3|%4|%5").arg(state).arg(left).arg(top).arg(width).arg(height);
}
