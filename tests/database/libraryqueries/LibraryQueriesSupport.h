#pragma once

// The library of the file-adding tests with the library module's services
// connected, a progress window that records the calls, and the journal read back.

#include "database/addfiles/AddFilesSupport.h"
#include "database/core/JobProgress.h"

#include "platform/LoggerUnit.h"

#include <QTemporaryDir>

namespace libraryqueries {

class RecordingProgress : public IJobProgress {
public:
    void ShowProgress(int kind, bool cancellable) override
    {
        Calls << QStringLiteral("show %1 %2").arg(kind).arg(cancellable);
    }
    void SetProgressRange(int total, int, const QString &) override
    {
        Calls << QStringLiteral("range %1").arg(total);
    }
    void SetProgress(int index, const QString &text) override
    {
        ++Steps;
        LastText = text;
        MaxIndex = std::max(MaxIndex, index);
    }
    void CloseProgress() override { Calls << QStringLiteral("close"); }

    QStringList Calls; // everything but the steps
    int Steps = 0;
    int MaxIndex = -1;
    QString LastText;
};

struct Library : addfiles::Library {
    Library()
    {
        TLibraryServices services;
        services.Management = module.get();
        services.Progress = &progress;
        services.Now = [this] { return clock; };
        zelvar->SetLibraryServices(services);
    }
    TZelvarDataModule &data() { return *zelvar; }

    RecordingProgress progress;
    QDateTime clock{QDate(2024, 3, 7), QTime(9, 30, 5)};
};

// Captures the journal while it lives.
class Journal {
public:
    Journal()
    {
        TJournal *journal = Logger::startJournal(m_dir.path(), QStringLiteral("queries"));
        m_file = journal ? journal->fileName() : QString();
    }
    ~Journal() { Logger::stopJournal(); }
    Journal(const Journal &) = delete;
    Journal &operator=(const Journal &) = delete;

    // Error entries (level 6) so far.
    QStringList errors() const
    {
        QStringList found;
        const QString level = TJournal::levelName(LogLevel::Error);
        for (const QString &line : QString::fromUtf8(zvtest::readAll(m_file)).split(QLatin1Char('\n')))
            if (line.contains(level))
                found << line;
        return found;
    }

private:
    QTemporaryDir m_dir;
    QString m_file;
};

} // namespace libraryqueries
