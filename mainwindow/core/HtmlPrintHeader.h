#pragma once

#include <QString>

// The header and footer lines of a printed page, in the codes the program's
// print options are written in: &w the page's title, &u its address, &d the
// date, &p the page number, &P the number of pages, && an ampersand; &b splits
// the line into a left part, a right part, and with two of them a centred part
// between left and right.
struct TPrintLineValues {
    QString Title;
    QString Address;
    QString Date;
    int Page = 0;
    int Pages = 0;
};

struct TPrintLine {
    QString Left;
    QString Centre;
    QString Right;

    bool operator==(const TPrintLine &) const = default;
};

TPrintLine ExpandPrintLine(const QString &format, const TPrintLineValues &values);
