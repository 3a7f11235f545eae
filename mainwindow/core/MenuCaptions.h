#pragma once

#include <QString>

// Menu captions that show a text as it is: every "&" doubled.
QString EscapeMenuAccelerators(const QString &text);
// The text of such a caption: "&&" gives "&", any other "&" only marks the access
// key and goes.
QString StripMenuAccelerators(const QString &caption);
