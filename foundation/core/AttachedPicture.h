#pragma once

#include <QByteArray>
#include <QString>

// One picture attached to the edited tags: one APIC frame read from the file's
// tag, or a picture the user attached or kept from an earlier file.
class TAttachedPicture {
public:
    QString Description;
    QString TypeName; // one of the 21 ID3v2 picture-type names
    QString Format;   // the file's extension, lower case, without the dot
    QString FileName; // the picture as a file (extracted, chosen or fetched)
    // The APIC frame of the file's own tag it was read from; -1 for a picture
    // attached or carried over from another file.
    int SourceIndex = -1;
    // A fingerprint of that frame, so that a tag read again is matched safely.
    QByteArray SourceDigest{};
    // The user put another picture in.
    bool Replaced = false;

    void Assign(const TAttachedPicture &other) { *this = other; }
};
