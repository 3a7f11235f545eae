// Properties that must hold for any text: escaping round-trips, decoding never
// grows the text, and the natural comparison is antisymmetric.
#include "foundation/core/HelperRoutines.h"
#include "foundation/core/NaturalSort.h"
#include "platform/LoggerUnit.h"

#include <QString>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(data), qsizetype(size / 2));

    if (UnescapeXML(EscapeXML(text, false)) != text)
        std::abort();
    if (UnescapeXML(text).size() > text.size())
        std::abort();
    (void)EscapeXMLText(text);

    const qsizetype half = text.size() / 2;
    const QString a = text.left(half), b = text.mid(half);
    const int ab = NaturalCompare(a, b), ba = NaturalCompare(b, a);
    if ((ab > 0) != (ba < 0) || (ab == 0) != (ba == 0))
        std::abort();
    if (NaturalCompare(a, a) != 0)
        std::abort();

    (void)FormatLogText(text, {QStringLiteral("x"), 1, 2.5});
    (void)MakeID32CacheName(QStringLiteral("/c"), text, 1);
    return 0;
}
