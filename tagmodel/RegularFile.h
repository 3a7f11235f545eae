#pragma once

// Audio files are opened by name only when they are regular files. A FIFO or a
// device under an audio file's name would make an ordinary open or read wait
// for a writer, holding up whoever asked (the GUI thread, a bus call); such a
// name is refused at once with an error that says why.

#include <QFile>
#include <QString>

namespace RegularFile {

// A descriptor of the file for open(2)'s flags, blocking as usual once it is
// known to be a regular file; -1 with *error set otherwise.
int Open(const QString &fileName, int flags, QString *error);

// Opens file (not yet open) on fileName for mode; false with *error set when
// the name is not a regular file or the open fails. The file is opened on the
// descriptor that was checked, so its fileName() is empty.
bool Open(QFile &file, const QString &fileName, QIODevice::OpenMode mode, QString *error = nullptr);

// The text a refused name gives.
QString NotRegularText(const QString &fileName);

} // namespace RegularFile
