/*
 * Builds the shared question boxes, gives the shared texts and sends information and error texts
 * to the message service. A question goes from Text, which looks up the wording, through FormatS,
 * which fills in names, to Question, which creates the box, and Run, which shows it, deletes it
 * and returns the answer. The Create functions stop before Run and hand the unshown box to the
 * caller. The functions keep no state between calls.
 */
#include "SharedMessageBoxes.h"

#include "foundation/core/MessageService.h"
#include "foundation/core/SharedMessages.h"
#include "foundation/core/TranslationEngine.h"

#include <QApplication>
#include <QMessageBox>

namespace SharedMessageBoxes {

namespace {

// The id is the text's number in the "Shared Messages" section, and the English passed in is the
// default for that lookup. Each caller must pair an id with its own constant, because nothing here
// checks that they match. An id outside 1 to 16 returns the English without a lookup, so a new
// text needs its own case.
QString Text(int id, const char *english)
{
    // Literal look-ups keep the texts checkable against the English file.
    auto engine = TTranslationEngine::Create();
    const QString fallback = QString::fromUtf8(english);
    switch (id) {
    case 1:
        return engine->GetTextDef("Shared Messages", 1, fallback);
    case 2:
        return engine->GetTextDef("Shared Messages", 2, fallback);
    case 3:
        return engine->GetTextDef("Shared Messages", 3, fallback);
    case 4:
        return engine->GetTextDef("Shared Messages", 4, fallback);
    case 5:
        return engine->GetTextDef("Shared Messages", 5, fallback);
    case 6:
        return engine->GetTextDef("Shared Messages", 6, fallback);
    case 7:
        return engine->GetTextDef("Shared Messages", 7, fallback);
    case 8:
        return engine->GetTextDef("Shared Messages", 8, fallback);
    case 9:
        return engine->GetTextDef("Shared Messages", 9, fallback);
    case 10:
        return engine->GetTextDef("Shared Messages", 10, fallback);
    case 11:
        return engine->GetTextDef("Shared Messages", 11, fallback);
    case 12:
        return engine->GetTextDef("Shared Messages", 12, fallback);
    case 13:
        return engine->GetTextDef("Shared Messages", 13, fallback);
    case 14:
        return engine->GetTextDef("Shared Messages", 14, fallback);
    case 15:
        return engine->GetTextDef("Shared Messages", 15, fallback);
    case 16:
        return engine->GetTextDef("Shared Messages", 16, fallback);
    default:
        return fallback;
    }
}

// Each "%s" in turn replaced by the next argument; inserted text is never scanned
// again, so a file name holding "%s" stays as it is.
QString FormatS(const QString &pattern, const QStringList &args)
{
    // Works in one pass over the pattern: "%s to %s" with "a%s" and "b" gives "a%s to b", because
    // the arguments go straight to the output and the pattern alone is scanned. Surplus arguments
    // are ignored.
    QString out;
    int next = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        // The length test must come before the look at the next character, or a pattern ending in
        // "%" would read past its end. Once the arguments run out, a remaining "%s" is copied as
        // it stands.
        if (pattern.at(i) == QLatin1Char('%') && i + 1 < pattern.size() &&
            pattern.at(i + 1) == QLatin1Char('s') && next < args.size()) {
            out += args.at(next++);
            // Steps over the "s"; the loop's own increment then moves on from there.
            ++i;
        } else {
            out += pattern.at(i);
        }
    }
    return out;
}

// Only the exact value "1" turns the boxes off; "0" or an unset variable does not. The cast then
// demands a QApplication, since widgets cannot be shown under a plain QCoreApplication; with no
// application object it yields null and the result is false.
bool BoxesAllowed()
{
    if (qEnvironmentVariable("ZV_NO_MESSAGE_BOXES") == QLatin1String("1"))
        return false;
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

// The box is returned unshown. The text passes through the message service's DisplayText, the
// caption does not.
QMessageBox *Question(QWidget *parent, QMessageBox::Icon icon, const QString &caption, const QString &text,
                      QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    auto *box = new QMessageBox(icon, caption, MessageService::DisplayText(text), buttons, parent);
    box->setObjectName(QStringLiteral("MessageBox"));
    box->setDefaultButton(defaultButton);
    return box;
}

// Takes over the box and deletes it on both paths, so the caller must not touch it afterwards. The
// harmless answer should be one of the box's own buttons, as callers compare the result with a
// button.
QMessageBox::StandardButton Run(QMessageBox *box, QMessageBox::StandardButton harmless)
{
    if (!BoxesAllowed()) {
        delete box;
        return harmless;
    }
    const auto answer = static_cast<QMessageBox::StandardButton>(box->exec());
    delete box;
    return answer;
}

} // namespace

QMessageBox *CreateFileIsPlayingBox(QWidget *parent, const QString &file)
{
    return Question(parent, QMessageBox::Warning, Text(9, SharedMessages::UnableToRenameSelected),
                    FormatS(Text(10, SharedMessages::FileIsPlaying), {file}),
                    QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry);
}

bool AskRetryRenamingPlayedFile(QWidget *parent, const QString &file)
{
    // Any answer but Retry counts as giving up, including the Cancel that Run supplies when no box
    // may be shown.
    return Run(CreateFileIsPlayingBox(parent, file), QMessageBox::Cancel) == QMessageBox::Retry;
}

QMessageBox *CreateApplyChangesBox(QWidget *parent)
{
    // The caption is fixed, while the question itself is looked up in the language file.
    return Question(parent, QMessageBox::Question, QStringLiteral("Zelvar 2"),
                    Text(15, SharedMessages::ApplyChanges), QMessageBox::Yes | QMessageBox::No,
                    QMessageBox::Yes);
}

bool AskApplyChanges(QWidget *parent)
{
    // True needs an explicit Yes, so changes are not applied when the question could not be asked.
    return Run(CreateApplyChangesBox(parent), QMessageBox::No) == QMessageBox::Yes;
}

QString OnlyWMAFilesText()
{
    return Text(11, SharedMessages::OnlyWMAFiles);
}
// Goes through the message service and not through Run, so BoxesAllowed is not consulted here.
void ShowOnlyWMAFiles()
{
    MessageService::ShowInformation(OnlyWMAFilesText());
}

QString UnableToRenameFileText(const QString &oldName, const QString &newName)
{
    // Placeholders are filled by position, so a translation has to mention the old name first and
    // the new name second.
    return FormatS(Text(13, SharedMessages::UnableToRenameFile), {oldName, newName});
}
void ShowUnableToRenameFile(const QString &oldName, const QString &newName)
{
    MessageService::ShowError(UnableToRenameFileText(oldName, newName));
}

QString LibraryExistsText()
{
    return Text(14, SharedMessages::LibraryExists);
}
void ShowLibraryExists()
{
    MessageService::ShowInformation(LibraryExistsText());
}

QString DatabaseConnectFailedText(const QString &message)
{
    // The message may itself contain "%s"; FormatS leaves it unchanged.
    return FormatS(Text(16, SharedMessages::DatabaseConnectFailed), {message});
}
void ShowDatabaseConnectFailed(const QString &message)
{
    MessageService::ShowError(DatabaseConnectFailedText(message));
}

// This and the following functions look the text up anew at each call and keep no copy.
QString ScanningText()
{
    return Text(1, SharedMessages::Scanning);
}
QString UpdatingText()
{
    return Text(2, SharedMessages::Updating);
}
QString CachingText()
{
    return Text(3, SharedMessages::Caching);
}
QString ReadingDatabaseText()
{
    return Text(4, SharedMessages::ReadingDatabase);
}
QString RatingFilesText()
{
    return Text(5, SharedMessages::RatingFiles);
}
QString DeletingTagsText()
{
    return Text(6, SharedMessages::DeletingTags);
}
QString UpdatingDatabaseText()
{
    return Text(7, SharedMessages::UpdatingDatabase);
}
QString ReindexingText()
{
    return Text(8, SharedMessages::Reindexing);
}
QString CDDBFieldListText()
{
    return Text(12, SharedMessages::CDDBFieldList);
}

} // namespace SharedMessageBoxes
