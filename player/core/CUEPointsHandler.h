#pragma once

// Indexed access to the subtrack list of the playing file (its "#Zelvar2 MixTag"
// text) for the main window's cue-point menu and subtrack ratings. The text is
// kept as a DOM, so a rating changed here goes back with every other element of
// the list, known or not, as it was.

#include "platform/XmlDocument.h"

#include <QString>

class TCUEPointsHandler {
public:
    // Keeps the text and loads it; an empty text leaves the loaded list active.
    // False, with the list inactive and Error() saying why, when it is no XML.
    bool SetXML(const QString &xml);
    QString Error() const { return m_error; }

    // While no list is active the readers answer 0 or empty and the writers do
    // nothing; an index outside the list throws std::out_of_range.
    int Count() const;
    // "2. Artist - Title (Remix)", "Unknown artist" and "Unknown title" for empty texts.
    QString Caption(int index) const;
    // The lengths of subtracks 0 up to index, summed (seconds).
    qint64 EndSeconds(int index) const;
    // The subtrack's length as "mm:ss" (minutes may exceed 59).
    QString LengthText(int index) const;
    QString Artist(int index) const;
    QString Title(int index) const;
    QString Remix(int index) const;
    int Rating(int index) const;
    void SetRating(int index, int rating);
    // The list as it stands now, with the declaration it came with.
    QString GetXML() const;

private:
    bool active() const { return !m_document.isNull(); }
    Xml::Node track(int index) const;
    QString field(int index, const char *name) const;

    Xml::Document m_document;
    QString m_text;
    QString m_declaration;
    QString m_error;
};
