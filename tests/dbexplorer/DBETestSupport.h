#pragma once

// A library database made from the template in a fresh home, with helpers that
// write libraries, volumes, file rows and subtracks straight into it.

#include "database/DatabaseTestSupport.h"
#include "database/core/DataModuleZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "platform/AppFolders.h"

#include "support/TestEnv.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariantMap>

#include <memory>

namespace dbetest {

// The shared translation engine with the English texts of the build; they stay
// while the pointer is held.
inline std::shared_ptr<TTranslationEngine> englishTexts()
{
    auto engine = TTranslationEngine::Create();
    engine->LoadLanguageFile(AppFolders::resourcesFolder() + QStringLiteral("/languages/english.etf"));
    return engine;
}

class Library {
public:
    Library() : settings(home.file(QStringLiteral("data")))
    {
        zelvar = std::make_unique<TZelvarDataModule>(settings, QString(), dbtest::recordingHost(rec));
    }

    TSqlConnection &db() { return zelvar->DBEConnection(); }

    int library(const QString &name, int type = 0)
    {
        return insert(
            QStringLiteral("INSERT INTO tblCollections (DisplayName, CollectionType) VALUES (?, ?)"),
            {name, type});
    }
    int volume(int libraryId, const QString &name)
    {
        return insert(QStringLiteral("INSERT INTO tblAliases (collection_id, DisplayName) VALUES (?, ?)"),
                      {libraryId, name});
    }
    // A file row; columns names further tblDetail columns of the test's own.
    qint64 file(int volumeId, const QString &path, const QString &fileName, const QVariantMap &columns = {})
    {
        QString names = QStringLiteral("alias_id, path, filename");
        QString marks = QStringLiteral("?, ?, ?");
        QVariantList values{volumeId, stored(path), stored(fileName)};
        for (auto it = columns.begin(); it != columns.end(); ++it) {
            names += QStringLiteral(", ") + it.key();
            marks += QStringLiteral(", ?");
            values << stored(it.value());
        }
        return insert(QStringLiteral("INSERT INTO tblDetail (%1) VALUES (%2)").arg(names, marks), values);
    }
    // A subtrack of the file, which becomes a mix.
    qint64 subtrack(qint64 fileId, const QString &title, const QString &track = QString(),
                    const QVariant &rating = {})
    {
        const qint64 mix = insert(
            QStringLiteral(
                "INSERT INTO tblMix (artist, title, track, rating, songlength) VALUES (?, ?, ?, ?, ?)"),
            {QStringLiteral("Mix Artist"), title, track, rating, 125});
        insert(QStringLiteral("INSERT INTO tblDetail_mix (detail_id, mix_id) VALUES (?, ?)"), {fileId, mix});
        db().Exec(QStringLiteral("UPDATE tblDetail SET mixmaster = 1 WHERE id = ?"), {fileId});
        return mix;
    }

    qint64 count(const QString &table)
    {
        return db().Scalar(QStringLiteral("SELECT count(*) FROM ") + table).toLongLong();
    }

    zvtest::ScopedHome home;
    dbtest::Recorder rec;
    dbtest::FakeSettings settings;
    std::unique_ptr<TZelvarDataModule> zelvar;

private:
    // Texts are stored as '', never NULL.
    static QVariant stored(const QVariant &value)
    {
        const bool nullText = value.typeId() == QMetaType::QString && value.toString().isNull();
        return nullText ? QVariant(QStringLiteral("")) : value;
    }

    qint64 insert(const QString &sql, const QVariantList &values)
    {
        QSqlQuery q = db().NewQuery();
        if (!db().Run(q, sql, values))
            throw std::runtime_error(db().LastError().toStdString());
        return q.lastInsertId().toLongLong();
    }
};

} // namespace dbetest
