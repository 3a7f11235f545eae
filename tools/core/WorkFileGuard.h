#pragma once

#include <QFile>
#include <QString>

// Removes a work or side file on every way out of the scope that names it.
struct TWorkFileGuard {
    QString Name;
    ~TWorkFileGuard()
    {
        if (!Name.isEmpty())
            QFile::remove(Name);
    }
};
