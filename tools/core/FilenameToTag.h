#pragma once

// The file-name-to-tag engine: fills tag fields from the name of an audio file (or
// its full path) by matching it against templates such as "%ctr - %art - %tit",
// each placeholder a capture group. It also owns the settings file
// "fn2tsettings.xml": the word lists that clean a name before matching and the
// user's own templates.

#include "database/core/ManagementDataModule.h"

#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

class QObject;

// The settings file cannot be read, or its default cannot be written: the engine
// is not created.
class EFilenameToTagError : public std::runtime_error {
public:
    explicit EFilenameToTagError(const QString &message)
        : std::runtime_error(message.toStdString()), Message(message)
    {
    }
    QString Message;
};

// Template choices the user asked to remember, as pairs of the compiled pattern
// and the template; they last as long as the engine.
class TDuplicates {
public:
    int Count = 0;
    QStringList Patterns;
    QStringList Templates;
    void Add(const QString &pattern, const QString &templateText);
};

class TFilenameToTagSubClass {
public:
    // settingsFolder: where "fn2tsettings.xml" lives (written with the default lists
    // when missing). Throws EFilenameToTagError when the file is not well-formed XML
    // or the default cannot be written.
    TFilenameToTagSubClass(const QString &settingsFolder, bool combineFolderPrefixes);
    virtual ~TFilenameToTagSubClass();
    TFilenameToTagSubClass(const TFilenameToTagSubClass &) = delete;
    TFilenameToTagSubClass &operator=(const TFilenameToTagSubClass &) = delete;

    TDuplicates Choices;
    QString FileName;
    QString CleanedName;

    QString Artist;
    QString Album;
    QString Title;
    QString SubTitle;
    QString Remix;
    QString Comment;
    QString FeatArtist;
    QString Track;
    QString TotalTracks;
    QString CD;
    QString TotalCDs;
    QString ReleaseYear;
    QString RecordingYear;
    QString BPM;
    QString Discarded;

    QStringList AllTemplates;
    QStringList BuiltInTemplates;
    QStringList UserTemplates;
    QStringList RemoveWords;
    QStringList RemoveLastWords;
    QStringList OriginalWords;
    QStringList ReplacementWords;

    int MatchMode = 0;
    bool CombineFolderPrefixes = false;
    bool SaveOnDestroy = false;
    // Ends with '/'; an empty folder given stands for the default of "Template Path".
    QString SettingsFolder;

    // 0: caseless, shortest values, found anywhere; 1: the same, fitting from the
    // name's start. Until a mode is set: caseless, longest values, found anywhere.
    void SetMatchMode(int mode);
    bool IsMatchModeSet() const { return m_modeSet; }
    // Sets FileName (a three-character extension removed) and CleanedName (the word
    // lists applied). A full path's '/' become '\', the folder separator templates use.
    void SetFileName(const QString &name);
    // Takes an already cleaned name as it stands (the selection dialog's previews).
    void SetCleanedName(const QString &cleanedName);
    // Fills the result fields from CleanedName; false when the template is empty,
    // does not compile or does not match.
    bool ParseWithTemplate(const QString &templateText);
    // Rebuilds the built-in list with or without the folder prefixes.
    void SetCombineFolderPrefixes(bool combine);

    void LoadLists();
    // Writes the lists; false with the reason in error when the file cannot be
    // written. A file that did not load is first kept under a ".bad" name.
    bool SaveLists(QString *error = nullptr);
    QString SettingsFile() const;

    static void ListPlaceholders(const QString &templateText, QStringList &list);
    static QString TemplateToPattern(const QString &templateText);
    static const QStringList &FileNameTemplates();
    static const QStringList &FolderPrefixes();
    static const QString &Sentinel();

    TFilenameTagFields Fields() const;

protected:
    // The number of captured groups plus one, 0 when the template does not match
    // CleanedName.
    int matchTemplate(const QString &templateText, QRegularExpressionMatch *match = nullptr);
    void clearFields();
    void buildTemplateLists();

private:
    QRegularExpression::PatternOptions m_options =
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;
    QRegularExpression::MatchOptions m_matchOptions = QRegularExpression::NoMatchOption;
    bool m_modeSet = false;
    // The templates compiled with the current options, by template: every name is
    // matched against the same few hundred templates.
    QHash<QString, QRegularExpression> m_compiled;
    // CleanedName with the sentinel, made once per name.
    QString m_subjectName;
    QString m_subject;
    bool m_loadFailed = false;
};

// What the template chooser is given and what it answers.
struct TTemplateChoiceRequest {
    QObject *Owner = nullptr;
    QString SettingsFolder;
    int MatchMode = 1;
    bool MatchModeSet = true;
    QStringList Candidates;
    QString CleanedName;
};

struct TTemplateChoice {
    bool Accepted = false;
    QString Template;
    bool SaveTemplate = false;
    bool AlwaysUse = false;
};

class TFilenameToTag : public TFilenameToTagSubClass, public IFilenameTagParser {
public:
    using TTemplateChooser = std::function<TTemplateChoice(const TTemplateChoiceRequest &)>;

    // owner: the window the selection dialog belongs to (may be null). Match mode 1.
    TFilenameToTag(QObject *owner, const QString &settingsFolder, bool combineFolderPrefixes);
    ~TFilenameToTag() override;

    QObject *Owner = nullptr;
    bool SaveTemplateChosen = false;

    // The best template for CleanedName; "ABORT" when the user cancelled the
    // choice, empty when no template matches.
    QString FindTemplate(bool ask);
    using TFilenameToTagSubClass::ParseWithTemplate;

    // The program's selection dialog; without one, several fitting templates give
    // the first without asking.
    static void SetTemplateChooser(TTemplateChooser chooser);

    // IFilenameTagParser
    bool ParseFileName(const QString &fileName, TFilenameTagFields &fields) override;
    void SetTemplateMode(TFilenameTemplateMode mode) override;
    TFilenameTemplateSearch FindTemplate(const QString &fileName, bool askUser) override;
    bool ParseWithTemplate(const QString &fileName, const QString &templateText, TFilenameMatchMode mode,
                           TFilenameTagFields &fields) override;
    QString StrippedName(const QString &fileName) override;
    QStringList UserTemplateList() override { return UserTemplates; }
    bool SaveUserTemplates(const QStringList &templates, QString *error) override;
};

// The engine over a template folder without folder prefixes, in match mode 1;
// null after a message when its settings file cannot be read or written.
std::unique_ptr<IFilenameTagParser> MakeFilenameToTag(const QString &templateFolder);
