// Opens the SFV checker over a generated release folder after a check, for a
// look at the dialog (screenshots); not part of the programs.
#include "tools/core/SFVChecker.h"
#include "tools/gui/SFVManagerForm.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    QByteArray list = "; release checked by its SFV list\r\n";
    // The rows lead to different results: intact and listed, listed with a wrong checksum, present
    // but not listed, and listed without a file.
    const struct {
        const char *Name;
        QByteArray Bytes;
        bool Listed;
        bool Damaged;
    } files[] = {
        {"01 - Opening.mp3", QByteArray(90000, 'a'), true, false},
        {"02 - Second Movement.mp3", QByteArray(120000, 'b'), true, false},
        {"03 - Broken Download.mp3", QByteArray(80000, 'c'), true, true},
        {"04 - Finale.mp3", QByteArray(70000, 'd'), true, false},
        {"05 - Bonus Track.mp3", QByteArray(50000, 'e'), false, false},
        {"06 - Lost Track.mp3", QByteArray(), true, false},
    };
    TSFVManagerForm form;
    for (const auto &f : files) {
        const QString path = dir.filePath(QLatin1String(f.Name));
        // Empty content marks the lost track. No file is written for it, but it is still listed
        // and added to the form.
        if (!f.Bytes.isEmpty()) {
            QFile out(path);
            if (!out.open(QIODevice::WriteOnly) || out.write(f.Bytes) != f.Bytes.size())
                return 1;
        }
        if (f.Listed) {
            // Flipping some bits of the correct checksum makes the entry disagree with a file that
            // is itself intact.
            const quint32 crc = TSFVChecker::CRC32(f.Bytes) ^ (f.Damaged ? 0x1234u : 0u);
            list += QByteArray(f.Name) + ' ' + QByteArray::number(crc, 16).rightJustified(8, '0').toUpper() +
                    "\r\n";
        }
        form.AddFile(path, 0);
    }
    const QString sfv = dir.filePath(QStringLiteral("release.sfv"));
    QFile out(sfv);
    if (!out.open(QIODevice::WriteOnly) || out.write(list) != list.size())
        return 1;
    // Closing writes out the buffered bytes. CheckSFV below reads the list by its path and needs
    // all of it.
    out.close();
    form.SFVFileEdit->setText(sfv);
    // The check runs before the window is shown, so the results are there from the start.
    form.CheckSFV();
    form.show();
    return app.exec();
}
