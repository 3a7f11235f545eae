/*
 * Guesses tag fields from a file name by matching it against templates such as "%ctr - %art -
 * %tit". SetFileName cleans the name with the word lists of an XML settings file, FindTemplate
 * picks the template with the most captures, and ParseWithTemplate puts the captures into the
 * fields. Each template is turned into a regular expression once and cached by its text. The name
 * has to be set before a template is searched or parsed, because matching works on the stored
 * CleanedName. The settings are loaded in the constructor, and the destructor writes them back
 * when SaveOnDestroy is set.
 */
#include "FilenameToTag.h"

#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "platform/XmlDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

const QString kFN2TSettingsFileName = QStringLiteral("fn2tsettings.xml");
const QString kFN2TTemplateId = QStringLiteral("#zvfn2ttemplate");
const QString kFN2TOriginalWordsOption = QStringLiteral("FN2T Replace Original Words");
const QString kFN2TReplacementWordsOption = QStringLiteral("FN2T Replace Replacement Words");
const QString kFN2TUserTemplateOption = QStringLiteral("FN2T User Defined Template");
const QString kFN2TRemoveWordsOption = QStringLiteral("FN2T Remove Words");
const QString kFN2TRemoveLastWordsOption = QStringLiteral("FN2T Remove Last Words");
const QString kFN2TSpaceWord = QStringLiteral("%space");

// One character that cannot be part of a path's component, then any run of the
// letters, digits and punctuation a title holds; never a folder separator.
QString fn2tTextGroup()
{
    static const QString group = [] {
        const char16_t lowerExtra[] = {0xE5, 0xE4, 0xF6, 0xFC, 0xDF, 0xE1, 0xE9, 0xE8, 0xED, 0xF3, 0xF1,
                                       0xFA, 0xF3, 0xE7, 0xC7, 0xBF, 0xF9, 0xD9, 0xE3, 0xC3, 0xF5, 0xD5,
                                       0xF4, 0xD4, 0xEA, 0xCA, 0xC8, 0xE6, 0xC6, 0xF8, 0xD8};
        const char16_t upperExtra[] = {0xC5, 0xC4, 0xD6, 0xDC, 0xD1, 0xDA};
        // The group holds exactly one capture and needs at least one character. ParseWithTemplate
        // pairs capture n with placeholder n, so another capturing bracket in here would shift
        // every field behind it.
        QString g = QStringLiteral("([^\\\\/:?*<>|][@,_a-z");
        for (char16_t c : lowerExtra)
            g += QChar(c);
        g += QStringLiteral("A-Z");
        for (char16_t c : upperExtra)
            g += QChar(c);
        g += QLatin1Char('O');
        g += QChar(0xD3);
        g += QLatin1Char('`');
        g += QChar(0xB4);
        g += QStringLiteral("'\\d\\s\\-\\.\\+\\&\\!()]*)");
        return g;
    }();
    return group;
}

// Leading and trailing blanks and control characters.
QString fn2tTrimmed(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start).unicode() <= 0x20)
        ++start;
    while (end > start && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(start, end - start);
}

QString fn2tSettingsPath(const QString &folder)
{
    return folder + kFN2TSettingsFileName;
}

// The word lists the settings file starts with.
struct TFN2TDefaultLists {
    QStringList Original{QStringLiteral("_")};
    QStringList Replacement{QStringLiteral(" ")};
    QStringList RemoveLast{
        QStringLiteral("-4hm"), QStringLiteral("-aft"), QStringLiteral("-atm"), QStringLiteral("-arm"),
        QStringLiteral("-bnb"), QStringLiteral("-bpm"), QStringLiteral("-bgp"), QStringLiteral("-dps"),
        QStringLiteral("-cal"), QStringLiteral("-cip"), QStringLiteral("-crn"), QStringLiteral("-csr"),
        QStringLiteral("-clw"), QStringLiteral("-cmc"), QStringLiteral("-cmg"), QStringLiteral("-cms"),
        QStringLiteral("-ego"), QStringLiteral("-fuf"), QStringLiteral("-fun"), QStringLiteral("-gem"),
        QStringLiteral("-ica"), QStringLiteral("-idc"), QStringLiteral("-ksi"), QStringLiteral("-lsp"),
        QStringLiteral("-syn"), QStringLiteral("-fsn"), QStringLiteral("-fsp"), QStringLiteral("-ftd"),
        QStringLiteral("-hse"), QStringLiteral("-mtc"), QStringLiteral("-mod"), QStringLiteral("-nme"),
        QStringLiteral("-nbd"), QStringLiteral("-bmi"), QStringLiteral("-tmn"), QStringLiteral("-tgx"),
        QStringLiteral("-tlt"), QStringLiteral("-pow"), QStringLiteral("-psi"), QStringLiteral("-pms"),
        QStringLiteral("-rev"), QStringLiteral("-rns"), QStringLiteral("-sbs"), QStringLiteral("-ser"),
        QStringLiteral("-sha"), QStringLiteral("-ssr"), QStringLiteral("-srm"), QStringLiteral("-scl"),
        QStringLiteral("-wcr"), QStringLiteral("-wlm"), QStringLiteral("-wax"), QStringLiteral("-xds"),
        QStringLiteral("-ugn"), QStringLiteral("- iwm"),
    };
};

// Builds the whole settings file from the five lists. Each entry is an option element whose name
// attribute says which list it belongs to, so the order of entries within a list is the order in
// the file.
Xml::Document fn2tListsDocument(const QStringList &original, const QStringList &replacement,
                            const QStringList &userTemplates, const QStringList &removeWords,
                            const QStringList &removeLastWords)
{
    Xml::Document doc = Xml::Document::create(QStringLiteral("template"), QStringLiteral("ISO-8859-1"));
    Xml::Node root = doc.documentElement();
    root.setAttribute(QStringLiteral("id"), kFN2TTemplateId);
    Xml::Node options = root.appendChild(QStringLiteral("options"));
    const auto add = [&options](const QString &name, const QStringList &entries, bool blankAsWord) {
        for (const QString &entry : entries) {
            Xml::Node option = options.appendChild(QStringLiteral("option"));
            option.setAttribute(QStringLiteral("name"), name);
            // A word of exactly one blank is stored as "%space", and LoadLists turns it back. This
            // is done just for the two replace lists; the other three are written as they are.
            option.setText(blankAsWord && entry == QLatin1String(" ") ? kFN2TSpaceWord : entry);
        }
    };
    add(kFN2TOriginalWordsOption, original, true);
    add(kFN2TReplacementWordsOption, replacement, true);
    add(kFN2TUserTemplateOption, userTemplates, false);
    add(kFN2TRemoveWordsOption, removeWords, false);
    add(kFN2TRemoveLastWordsOption, removeLastWords, false);
    return doc;
}

// "name.bad", then "name.bad2", "name.bad3", ...: an earlier kept copy stays.
QString fn2tFreeBadName(const QString &path)
{
    QString candidate = path + QStringLiteral(".bad");
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = path + QStringLiteral(".bad") + QString::number(n);
    return candidate;
}

// One chooser for the whole process, shared by all engines. It is empty until SetTemplateChooser
// is called, and FindTemplate then decides without asking.
TFilenameToTag::TTemplateChooser &fn2tInstalledChooser()
{
    static TFilenameToTag::TTemplateChooser chooser;
    return chooser;
}

} // namespace

// Patterns and Templates belong together by index, and Count is the bound FindTemplate uses, so
// all three must change together. Duplicates are not filtered: the lookup returns the earliest
// pair that fits.
void TDuplicates::Add(const QString &pattern, const QString &templateText)
{
    Patterns << pattern;
    Templates << templateText;
    ++Count;
}

// --- the tables ------------------------------------------------------------------

const QStringList &TFilenameToTagSubClass::FileNameTemplates()
{
    // The order matters. Among templates with the same number of captures FindTemplate keeps the
    // list order, and without a user choice the first one wins, so moving an entry can change how
    // names are read.
    static const QStringList templates = {
        QStringLiteral("%ctr - %alb - %art - %tit[%sti](%rmx)"),
        QStringLiteral("%ctr-%art feat %far-%tit (%rmx %bpmbpm)"),
        QStringLiteral("%ctr - %art - %tit [%sti] (%rmx)"),
        QStringLiteral("%ctr %art presents - %far - %tit (%rmx)"),
        QStringLiteral("%ctr - %art feat. %far - %tit [%sti]"),
        QStringLiteral("%art - %ctr - %tit (%sti)[%rmx]"),
        QStringLiteral("%alb - %ctr - %art - %tit - (%rmx)"),
        QStringLiteral("%ctr-%art-%tit (%rmx %bpmbpm)"),
        QStringLiteral("(%art)-%alb-cd%ccd-%ctr-%tit"),
        QStringLiteral("%ctr - %art vs[1].%far - %tit"),
        QStringLiteral("%ctr - %art feat. %far - %tit"),
        QStringLiteral("%ctr - %art feat %far - %tit"),
        QStringLiteral("%ctr - %art featuring %far - %tit"),
        QStringLiteral("%ctr %art pres. %far - %tit"),
        QStringLiteral("%ctr - %art - %tit [%sti]"),
        QStringLiteral("%ctr - %art - %tit [%rmx]"),
        QStringLiteral("%ctr - %art - %tit (%rmx)"),
        QStringLiteral("%ctr - %art - %tit (%sti)"),
        QStringLiteral("%ctr - %art - %tit[%rmx]"),
        QStringLiteral("%ctr - (%sti) %tit - %art"),
        QStringLiteral("%ctr - %art - %alb - %tit"),
        QStringLiteral("%ctr - %art-%tit (%rmx)"),
        QStringLiteral("%ctr %art - %tit (%rmx)"),
        QStringLiteral("%ctr. %art - %tit (%rmx)"),
        QStringLiteral("%ctr. %art - %tit (%sti)"),
        QStringLiteral("%ctr-%art ft. %far - %tit"),
        QStringLiteral("%ctr-%art-%tit (feat %far)"),
        QStringLiteral("%ctr-%art - %tit (%rmx)"),
        QStringLiteral("%ctr-%art-%tit  %rmx"),
        QStringLiteral("%ctr-%art-%tit (%rmx)"),
        QStringLiteral("%ctr-%art-%tit-(%rmx"),
        QStringLiteral("%ctr-%art-%tit(%rmx)"),
        QStringLiteral("%ctr - %alb - %art - %tit"),
        QStringLiteral("%art-%ctr-%tit (ft. %far)"),
        QStringLiteral("%art-%ctr-%tit (%rmx)"),
        QStringLiteral("%art-%ctr-%tit(%rmx)"),
        QStringLiteral("%alb (%ctr) %art - %tit"),
        QStringLiteral("%alb - %ctr - %art - %tit"),
        QStringLiteral("%art - %ctr - %tit [%rmx]"),
        QStringLiteral("%art - %ctr - %tit[%rmx]"),
        QStringLiteral("%art - %ctr - %tit (%sti)"),
        QStringLiteral("%art - %alb - %ctr - %tit"),
        QStringLiteral("%art - %tit [%sti] CD %ccd"),
        QStringLiteral("%ctr - %tit (%rmx) %rcy"),
        QStringLiteral("%ctr - %tit (%sti) %rcy"),
        QStringLiteral("%art - %tit (%sti) (%rmx)"),
        QStringLiteral("%art - %tit [%sti] (%rmx)"),
        QStringLiteral("%art feat. %far (%rmx)"),
        QStringLiteral("%art feat %far (%rmx)"),
        QStringLiteral("(%art feat. %far)-%tit  %rmx"),
        QStringLiteral("%ctr - %art - %tit"),
        QStringLiteral("%ctr. %art - %tit"),
        QStringLiteral("%ctr %art - %tit"),
        QStringLiteral("%ctr - %art-%tit"),
        QStringLiteral("%ctr-%art-%tit"),
        QStringLiteral("%ctr - %tit [%sti]"),
        QStringLiteral("%ctr - %alb - %art - %tit [%rmx]"),
        QStringLiteral("%ctr.%tit (%sti)"),
        QStringLiteral("%ctr. %tit (%rmx)"),
        QStringLiteral("%ctr - %tit (%rmx)"),
        QStringLiteral("%ctr - %tit (%sti)"),
        QStringLiteral("%ctr (%art) - - %tit"),
        QStringLiteral("[%ctr] %art - %tit"),
        QStringLiteral("(%ctr) %art -- %tit"),
        QStringLiteral("%art - %ctr - %tit"),
        QStringLiteral("%art - %ctr-%tit"),
        QStringLiteral("%art - %ctr %tit"),
        QStringLiteral("%art-%ctr-%tit"),
        QStringLiteral("[%art] [%ctr] - %tit"),
        QStringLiteral("%art %ctr %tit"),
        QStringLiteral("%ctr - %tit %rcy"),
        QStringLiteral("%art - %alb - %tit"),
        QStringLiteral("%art - %tit (%rmx)"),
        QStringLiteral("%art - %tit(%rmx)"),
        QStringLiteral("%art-%tit  %rmx"),
        QStringLiteral("%art-%tit (%rmx)"),
        QStringLiteral("%art-%tit-(%rmx)"),
        QStringLiteral("%art %tit (%rmx)"),
        QStringLiteral("%art  %tit (%rmx)"),
        QStringLiteral("%art - %tit [%rmx]"),
        QStringLiteral("%art - %tit (%sti)"),
        QStringLiteral("%art - %tit [%sti]"),
        QStringLiteral("(%art) - %tit (%rmx)"),
        QStringLiteral("(%art) %tit (%rmx)"),
        QStringLiteral("(%art) %tit (%rmx"),
        QStringLiteral("(%art)-%tit  %rmx"),
        QStringLiteral("(%art)-%tit %rmx"),
        QStringLiteral("%tit [%sti] (%rmx)"),
        QStringLiteral("%ctr - %tit"),
        QStringLiteral("%ctr-%tit"),
        QStringLiteral("%ctr. %tit"),
        QStringLiteral("%ctr.%tit"),
        QStringLiteral("%ctr %tit"),
        QStringLiteral("[%art] - %ctr"),
        QStringLiteral("%art - %tit"),
        QStringLiteral("%art-%tit"),
        QStringLiteral("(%art)-%tit"),
        QStringLiteral("(%art) - %tit"),
        QStringLiteral("(%art) %tit"),
        QStringLiteral("%art %tit"),
        QStringLiteral("%tit (%rmx)"),
        QStringLiteral("%tit (%sti)"),
        QStringLiteral("%tit [%rmx]"),
        QStringLiteral("%tit [%sti]"),
        QStringLiteral("[%art] %tit"),
        QStringLiteral("%tit"),
        QStringLiteral("%ctr"),
    };
    return templates;
}

const QStringList &TFilenameToTagSubClass::FolderPrefixes()
{
    // Each prefix ends in a backslash because SetFileName turns "/" into "\" before matching. A
    // text placeholder cannot match a backslash, so each captured part stays within one folder
    // name.
    static const QStringList prefixes = {
        QStringLiteral("%art - %alb - %rcy\\"), QStringLiteral("%art - %rcy - %alb\\"),
        QStringLiteral("%art-%alb-%rcy\\"),     QStringLiteral("%alb\\CD %ccd\\"),
        QStringLiteral("%alb (%rcy)\\"),        QStringLiteral("%art - %alb\\"),
        QStringLiteral("%alb\\"),               QStringLiteral("%art\\"),
    };
    return prefixes;
}

// Stands at the end of every pattern and of every name matched. The text groups take as little as
// they can, so without an end mark the last one would stop after its first character; with it,
// "%tit" has to reach the end of the name.
const QString &TFilenameToTagSubClass::Sentinel()
{
    static const QString sentinel(3, QChar(0xA4));
    return sentinel;
}

// --- life --------------------------------------------------------------------------

TFilenameToTagSubClass::TFilenameToTagSubClass(const QString &settingsFolder, bool combineFolderPrefixes)
    : CombineFolderPrefixes(combineFolderPrefixes)
{
    // Without a folder the file would land wherever the process was started: it
    // goes to the folder the "Template Path" setting names by default.
    SettingsFolder = settingsFolder.isEmpty() ? TRegZelvar::defaultDataSubfolder(QStringLiteral("fn2t"))
                                              : settingsFolder;
    // fn2tSettingsPath just joins folder and file name, so the folder must end in a slash.
    if (!SettingsFolder.endsWith(QLatin1Char('/')))
        SettingsFolder += QLatin1Char('/');
    // This can throw EFilenameToTagError. The object then never comes to exist and its destructor
    // does not run, so nothing is saved over the file.
    LoadLists();
}

TFilenameToTagSubClass::~TFilenameToTagSubClass()
{
    if (!SaveOnDestroy)
        return;
    // A destructor must not throw, so a failed save is shown to the user instead of being raised.
    QString error;
    if (!SaveLists(&error))
        MessageService::ShowError(error);
}

QString TFilenameToTagSubClass::SettingsFile() const
{
    return fn2tSettingsPath(SettingsFolder);
}

// Mode 1 lets a match begin only at the start of the name, mode 0 anywhere in it, so that leading
// folders can be skipped. Any other number is stored in MatchMode but leaves the matching as it
// was.
void TFilenameToTagSubClass::SetMatchMode(int mode)
{
    MatchMode = mode;
    if (mode != 0 && mode != 1)
        return;
    m_modeSet = true;
    m_matchOptions = mode == 1 ? QRegularExpression::AnchorAtOffsetMatchOption : QRegularExpression::NoMatchOption;
    // Inverted greediness makes the plain "*" and "+" of the patterns take as little as possible,
    // so the first separator that fits ends a field. For "%art - %tit" the name "A - B - C" gives
    // the artist "A" and the title "B - C".
    const QRegularExpression::PatternOptions options =
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::InvertedGreedinessOption;
    // The pattern options are built into the cached expressions, so a change makes the cache
    // useless. The anchoring is passed with each match, so switching between the modes keeps the
    // cache.
    if (options != m_options) {
        m_options = options;
        m_compiled.clear();
    }
}

// --- the lists --------------------------------------------------------------------

void TFilenameToTagSubClass::LoadLists()
{
    UserTemplates.clear();
    RemoveWords.clear();
    RemoveLastWords.clear();
    OriginalWords.clear();
    ReplacementWords.clear();
    m_loadFailed = false;

    const QString path = SettingsFile();
    // The defaults are written first and then read back like any other file, so there is one way
    // for the lists to get into memory.
    if (!QFileInfo::exists(path)) {
        const TFN2TDefaultLists defaults;
        Xml::Error error;
        // The folder lies under the data folder, which a fresh installation lacks.
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!fn2tListsDocument(defaults.Original, defaults.Replacement, {}, {}, defaults.RemoveLast).save(path, &error))
            throw EFilenameToTagError(QStringLiteral("Cannot write the file-name-to-tag settings \"%1\": %2")
                                          .arg(QDir::toNativeSeparators(path), error.toString()));
    }

    Xml::Error error;
    const Xml::Document doc = Xml::Document::fromFile(path, &error);
    if (!doc)
        throw EFilenameToTagError(QStringLiteral("Cannot read the file-name-to-tag settings \"%1\": %2")
                                      .arg(QDir::toNativeSeparators(path), error.toString()));
    const Xml::Node root = doc.documentElement();
    if (root.attribute(QStringLiteral("id")) != kFN2TTemplateId) {
        // SaveLists looks at this flag and moves the file aside before it writes, so the empty
        // lists do not replace what the file held.
        m_loadFailed = true;
        MessageService::ShowInformation(QStringLiteral("Error in Filename To Tag Load Lists!"));
    } else {
        for (const Xml::Node &options : root.children(QStringLiteral("options"))) {
            for (const Xml::Node &option : options.children(QStringLiteral("option"))) {
                const QString name = option.attribute(QStringLiteral("name"));
                const QString text = option.text();
                // Just the two replace lists use the converted word. User templates and words to
                // remove take the raw text, so "%space" has no special meaning there.
                const QString word = text == kFN2TSpaceWord ? QStringLiteral(" ") : text;
                if (name == kFN2TOriginalWordsOption)
                    OriginalWords << word;
                else if (name == kFN2TReplacementWordsOption)
                    ReplacementWords << word;
                else if (name == kFN2TUserTemplateOption)
                    UserTemplates << text;
                else if (name == kFN2TRemoveWordsOption)
                    RemoveWords << text;
                else if (name == kFN2TRemoveLastWordsOption)
                    RemoveLastWords << text;
            }
        }
        // The two replace lists pair by index: an unpaired word replaces nothing.
        const qsizetype pairs = qMin(OriginalWords.size(), ReplacementWords.size());
        // With three original words and two replacements, the third original word is dropped here
        // and is also missing from the next save.
        OriginalWords = OriginalWords.mid(0, pairs);
        ReplacementWords = ReplacementWords.mid(0, pairs);
    }
    buildTemplateLists();
}

// Has to run after each change of the user templates or of CombineFolderPrefixes made here. With
// prefixes, the built-in list holds combinations only, not the bare file name templates.
void TFilenameToTagSubClass::buildTemplateLists()
{
    BuiltInTemplates.clear();
    if (CombineFolderPrefixes) {
        QStringList prefixTokens;
        for (const QString &prefix : FolderPrefixes()) {
            ListPlaceholders(prefix, prefixTokens);
            for (const QString &templateText : FileNameTemplates()) {
                // A combination that would hold the same placeholder twice is left out. The prefix
                // "%alb\" is not joined to "%ctr - %alb - %art - %tit", as the album would then be
                // captured from two places and the texts run together.
                const bool shared = std::any_of(prefixTokens.cbegin(), prefixTokens.cend(),
                                                [&templateText](const QString &token) {
                                                    return templateText.contains(token);
                                                });
                if (!shared)
                    BuiltInTemplates << prefix + templateText;
            }
        }
    } else {
        BuiltInTemplates = FileNameTemplates();
    }
    // User templates come first, so they win over built-in ones with the same number of captures.
    AllTemplates = UserTemplates + BuiltInTemplates;
}

// The compiled expressions stay valid, because they are cached by the template's text and not by
// its place in a list.
void TFilenameToTagSubClass::SetCombineFolderPrefixes(bool combine)
{
    if (combine == CombineFolderPrefixes)
        return;
    CombineFolderPrefixes = combine;
    buildTemplateLists();
}

// Writes the lists in memory to the settings file. It returns false with a reason in error, which
// may be null, and does not throw EFilenameToTagError as LoadLists does.
bool TFilenameToTagSubClass::SaveLists(QString *error)
{
    const QString path = SettingsFile();
    if (m_loadFailed && QFileInfo::exists(path)) {
        // The lists in memory are empty because the file did not load: keep it.
        const QString kept = fn2tFreeBadName(path);
        // If the old file cannot be moved aside, the save stops here, since going on would
        // overwrite it.
        if (!QFile::rename(path, kept)) {
            if (error)
                *error = QStringLiteral("Cannot keep the unreadable file-name-to-tag settings \"%1\" as \"%2\"; "
                                        "nothing was written.")
                             .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(kept));
            return false;
        }
    }
    Xml::Error xmlError;
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!fn2tListsDocument(OriginalWords, ReplacementWords, UserTemplates, RemoveWords, RemoveLastWords)
             .save(path, &xmlError)) {
        if (error)
            *error = QStringLiteral("Cannot write the file-name-to-tag settings \"%1\": %2")
                         .arg(QDir::toNativeSeparators(path), xmlError.toString());
        return false;
    }
    // The file now holds what is in memory, so the next save may replace it without keeping a
    // copy.
    m_loadFailed = false;
    return true;
}

// --- templates and names --------------------------------------------------------------

void TFilenameToTagSubClass::ListPlaceholders(const QString &templateText, QStringList &list)
{
    // The list is emptied first, so callers can use one list for many templates.
    list.clear();
    // A placeholder is the "%" and the three characters after it, so the search goes on four
    // characters later. "%ctr - %art" gives "%ctr" and "%art", in order and with repeats kept.
    for (qsizetype at = templateText.indexOf(QLatin1Char('%')); at >= 0;
         at = templateText.indexOf(QLatin1Char('%'), at + 4))
        list << templateText.mid(at, 4);
}

// Turns a template into an expression with one capture for each known placeholder. "%ctr. %tit"
// becomes a digit group, an escaped dot, a blank, the text group and the sentinel. FindTemplate
// also compares these patterns to recognise a remembered choice, so equal templates must always
// give equal text.
QString TFilenameToTagSubClass::TemplateToPattern(const QString &templateText)
{
    const QString &text = fn2tTextGroup();
    const QString number = QStringLiteral("([\\d]+)");
    const QString year = QStringLiteral("([\\d]{4})");
    // The numbers choose the kind of capture: 0 is free text, 1 is a run of digits, and 2 is
    // exactly four digits. A new placeholder needs an entry here and a branch in
    // ParseWithTemplate.
    static const QHash<QString, int> groups = {
        {QStringLiteral("%art"), 0}, {QStringLiteral("%far"), 0}, {QStringLiteral("%tit"), 0},
        {QStringLiteral("%sti"), 0}, {QStringLiteral("%rmx"), 0}, {QStringLiteral("%com"), 0},
        {QStringLiteral("%alb"), 0}, {QStringLiteral("%del"), 0}, {QStringLiteral("%ctr"), 1},
        {QStringLiteral("%ttr"), 1}, {QStringLiteral("%ccd"), 1}, {QStringLiteral("%tcd"), 1},
        {QStringLiteral("%bpm"), 1}, {QStringLiteral("%rcy"), 2}, {QStringLiteral("%rly"), 2},
    };
    // Everything but the placeholders is literal text: a "+" or "?" that the user
    // typed matches itself, never repeats what stands before it.
    static const QString special = QStringLiteral("\\.[](){}+*?|^$");
    QString pattern;
    pattern.reserve(templateText.size() * 2);
    for (qsizetype i = 0; i < templateText.size();) {
        // Near the end of the text fewer than four characters are left. They match no key and are
        // copied as literal text.
        const auto group = groups.constFind(templateText.mid(i, 4));
        if (group != groups.constEnd()) {
            pattern += *group == 0 ? text : *group == 1 ? number : year;
            i += 4;
            continue;
        }
        const QChar c = templateText.at(i++);
        if (special.contains(c))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    return pattern + Sentinel();
}

// Stores the name without its extension in FileName and the cleaned form in CleanedName, which is
// the one that gets matched. The steps run in a fixed order: remove words, cut endings, then
// replace words. The word lists therefore see the name as it stands before any replacement.
void TFilenameToTagSubClass::SetFileName(const QString &name)
{
    QString full = name;
    full.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // The extension is recognised by a dot in the fourth place from the end: "Band\Song.mp3"
    // becomes "Band\Song". Shorter names are left whole, which also keeps the index from going
    // below zero.
    FileName = full.size() >= 4 && full.at(full.size() - 4) == QLatin1Char('.') ? full.left(full.size() - 4) : full;

    QString cleaned = FileName;
    for (const QString &word : std::as_const(RemoveWords))
        if (!word.isEmpty())
            cleaned.remove(word, Qt::CaseSensitive);
    // The words are tried one after the other on what is left, so several endings can go. With the
    // default list "song-rns-4hm" first loses "-4hm" and then, further down the list, "-rns".
    for (const QString &word : std::as_const(RemoveLastWords)) {
        if (word.isEmpty())
            continue;
        const qsizetype at = cleaned.indexOf(word, 0, Qt::CaseInsensitive);
        if (at >= 0 && at + word.size() == cleaned.size())
            cleaned.chop(word.size());
    }
    // Each replacement works on the result of the one before, so the order of the pairs counts.
    // The default pair turns "01_-_Song" into "01 - Song". An empty original word is skipped, as
    // it would match everywhere.
    for (qsizetype i = 0; i < OriginalWords.size() && i < ReplacementWords.size(); ++i)
        if (!OriginalWords.at(i).isEmpty())
            cleaned.replace(OriginalWords.at(i), ReplacementWords.at(i), Qt::CaseSensitive);
    CleanedName = cleaned;
}

// Takes a name that needs no more cleaning. The word lists, the slash conversion and the cutting
// of the extension are all passed over.
void TFilenameToTagSubClass::SetCleanedName(const QString &cleanedName)
{
    FileName = cleanedName;
    CleanedName = cleanedName;
}

// Returns 0 when the template does not fit, otherwise the number of the last capture plus one. A
// match of "%ctr - %art - %tit" gives 4, and one without placeholders gives 1. FindTemplate uses
// this number as the score.
int TFilenameToTagSubClass::matchTemplate(const QString &templateText, QRegularExpressionMatch *match)
{
    auto compiled = m_compiled.find(templateText);
    if (compiled == m_compiled.end()) {
        // Typed templates arrive one keystroke at a time: keep the cache to what
        // the built-in and user templates need.
        if (m_compiled.size() > 2000)
            m_compiled.clear();
        QRegularExpression regex(TemplateToPattern(templateText), m_options);
        regex.optimize();
        compiled = m_compiled.insert(templateText, regex);
    }
    // A template that makes no valid expression counts as one that does not fit, so a single bad
    // user template does not disturb the search.
    if (!compiled->isValid())
        return 0;
    // The same name is matched against the whole template list, so the text with the sentinel is
    // built once per name. The test for an empty subject covers the first call with an empty name,
    // where the two names are already equal.
    if (m_subjectName != CleanedName || m_subject.isEmpty()) {
        m_subjectName = CleanedName;
        m_subject = CleanedName + Sentinel();
    }
    QRegularExpressionMatch found = compiled->match(m_subject, 0, QRegularExpression::NormalMatch, m_matchOptions);
    if (!found.hasMatch())
        return 0;
    const int count = found.lastCapturedIndex() + 1;
    // The match is moved out, so the count has to be taken from it before this point.
    if (match)
        *match = std::move(found);
    return count;
}

void TFilenameToTagSubClass::clearFields()
{
    for (QString *field : {&Artist, &Album, &Title, &SubTitle, &Remix, &Comment, &FeatArtist, &Track, &TotalTracks,
                           &CD, &TotalCDs, &ReleaseYear, &RecordingYear, &BPM, &Discarded})
        field->clear();
}

// An empty template returns at once and keeps the fields of the last parse. Any other call clears
// them before matching, so after a failed match they are all empty.
bool TFilenameToTagSubClass::ParseWithTemplate(const QString &templateText)
{
    if (templateText.isEmpty())
        return false;
    clearFields();
    QRegularExpressionMatch match;
    const int count = matchTemplate(templateText, &match);
    if (count == 0)
        return false;

    QStringList tokens;
    ListPlaceholders(templateText, tokens);
    // Capture 0 is the whole match, so the placeholders start at 1 and their list is read one
    // lower. The second bound keeps that index inside the list.
    for (int group = 1; group < count && group <= tokens.size(); ++group) {
        const QString &token = tokens.at(group - 1);
        const QString capture = match.captured(group);
        // Text fields take the trimmed capture, since templates and names can differ in their
        // blanks. The numeric groups match digits only and are used as captured. Text is appended,
        // so a placeholder that appears twice, such as "%art", joins both parts.
        const QString trimmed = fn2tTrimmed(capture);
        if (token == QLatin1String("%art"))
            Artist += trimmed;
        else if (token == QLatin1String("%far"))
            FeatArtist += trimmed;
        else if (token == QLatin1String("%tit"))
            Title += trimmed;
        else if (token == QLatin1String("%sti"))
            SubTitle += trimmed;
        else if (token == QLatin1String("%rmx"))
            Remix += trimmed;
        else if (token == QLatin1String("%com"))
            Comment += trimmed;
        else if (token == QLatin1String("%alb"))
            Album += trimmed;
        else if (token == QLatin1String("%del"))
            Discarded += trimmed;
        else if (token == QLatin1String("%ttr"))
            TotalTracks = capture;
        else if (token == QLatin1String("%ccd"))
            CD += capture;
        else if (token == QLatin1String("%tcd"))
            TotalCDs += capture;
        else if (token == QLatin1String("%rcy"))
            RecordingYear = capture;
        else if (token == QLatin1String("%rly"))
            ReleaseYear = capture;
        else if (token == QLatin1String("%bpm"))
            BPM = capture;
        else if (token == QLatin1String("%ctr")) {
            if (capture.size() >= 3) {
                // "105" is CD 1, track 05.
                const QChar first = capture.at(0);
                // The first digit replaces any disc number found so far. For "012" the first digit
                // is 0, so the disc is left empty and the track is "12".
                CD = first >= QLatin1Char('1') && first <= QLatin1Char('9') ? QStringLiteral("0") + first : QString();
                Track += capture.mid(1);
            } else {
                Track += capture;
            }
        }
    }
    return true;
}

// Hands the result of the last ParseWithTemplate over under the names the callers use.
// RecordingYear becomes Year, and the Discarded text is not passed on.
TFilenameTagFields TFilenameToTagSubClass::Fields() const
{
    TFilenameTagFields fields;
    fields.Artist = Artist;
    fields.Album = Album;
    fields.Title = Title;
    fields.Subtitle = SubTitle;
    fields.Remix = Remix;
    fields.Comment = Comment;
    fields.FeaturedArtist = FeatArtist;
    fields.Track = Track;
    fields.TrackTotal = TotalTracks;
    fields.Disc = CD;
    fields.DiscTotal = TotalCDs;
    fields.Year = RecordingYear;
    fields.ReleaseYear = ReleaseYear;
    fields.BPM = BPM;
    return fields;
}

// --- the engine the callers use -----------------------------------------------------

TFilenameToTag::TFilenameToTag(QObject *owner, const QString &settingsFolder, bool combineFolderPrefixes)
    : TFilenameToTagSubClass(settingsFolder, combineFolderPrefixes), Owner(owner)
{
    // The base constructor has already loaded the lists. This sets the expression options and the
    // anchoring before the first match.
    SetMatchMode(1);
}

TFilenameToTag::~TFilenameToTag() = default;

// Replaces the chooser for all engines in the process, those already created included. An empty
// chooser switches the question off.
void TFilenameToTag::SetTemplateChooser(TTemplateChooser chooser)
{
    fn2tInstalledChooser() = std::move(chooser);
}

// Picks a template for the current CleanedName. All templates are scored and the best ones kept,
// then a remembered choice is looked up, and just then is the user asked. An empty result means
// that none fits, and "ABORT" means that the user gave no answer.
QString TFilenameToTag::FindTemplate(bool ask)
{
    SaveTemplateChosen = false;
    QStringList candidates;
    int best = 0;
    for (const QString &templateText : std::as_const(AllTemplates)) {
        const int count = matchTemplate(templateText);
        // A score of 0 is no match. Ties are kept in list order, and a higher score throws away
        // all that was collected before it.
        if (count == 0 || count < best)
            continue;
        if (count > best) {
            best = count;
            candidates.clear();
        }
        candidates << templateText;
    }
    if (candidates.isEmpty())
        return QString();

    // Cuts down the list before the user sees it. Templates with the same placeholders in the same
    // order would fill the same fields, so one is enough: of "%ctr - %art - %tit" and
    // "%ctr-%art-%tit" the first one stays.
    if (candidates.size() > 1 && ask) {
        QStringList signatures;
        QStringList kept;
        QStringList tokens;
        for (const QString &candidate : std::as_const(candidates)) {
            ListPlaceholders(candidate, tokens);
            const QString signature = tokens.join(QString());
            if (signatures.contains(signature))
                continue;
            signatures << signature;
            kept << candidate;
        }
        const bool anyCounter = std::any_of(signatures.cbegin(), signatures.cend(), [](const QString &signature) {
            return signature.contains(QLatin1String("%ctr"));
        });
        // As soon as one candidate has a track number, those without one are dropped. At least one
        // candidate is left, so the list cannot become empty here.
        if (anyCounter)
            kept.removeIf([](const QString &candidate) { return !candidate.contains(QLatin1String("%ctr")); });
        candidates = kept;
    }

    // Remembered choices count even when ask is false. The outer loop runs over the choices, so
    // the oldest remembered one wins and not the first candidate.
    for (int pair = 0; pair < Choices.Count; ++pair)
        for (const QString &candidate : std::as_const(candidates))
            if (TemplateToPattern(candidate) == Choices.Patterns.at(pair))
                return Choices.Templates.at(pair);

    const TTemplateChooser &chooser = fn2tInstalledChooser();
    if (candidates.size() > 1 && ask && chooser) {
        TTemplateChoiceRequest request;
        request.Owner = Owner;
        request.SettingsFolder = SettingsFolder;
        request.MatchMode = MatchMode;
        request.MatchModeSet = IsMatchModeSet();
        request.Candidates = candidates;
        request.CleanedName = CleanedName;
        const TTemplateChoice choice = chooser(request);
        // An accepted answer without a template is treated like a cancelled one. The overload that
        // takes a file name turns this word into the Cancelled outcome.
        if (!choice.Accepted || choice.Template.isEmpty())
            return QStringLiteral("ABORT");
        SaveTemplateChosen = choice.SaveTemplate;
        // The choice is stored with its pattern, which is what the lookup above compares, so the
        // next name with this candidate gets it without a question.
        if (choice.AlwaysUse)
            Choices.Add(TemplateToPattern(choice.Template), choice.Template);
        return choice.Template;
    }
    // With asking, the filters may have left one candidate other than the first
    // match: the filtered one is what the user would have been offered.
    return candidates.first();
}

// Parses without asking, so "ABORT" cannot come back from the search. The caller's fields are
// written on success only and keep their content otherwise.
bool TFilenameToTag::ParseFileName(const QString &fileName, TFilenameTagFields &fields)
{
    SetFileName(fileName);
    const QString found = FindTemplate(false);
    if (found.isEmpty() || !ParseWithTemplate(found))
        return false;
    fields = Fields();
    return true;
}

// Folder prefixes and free matching go together: the extended mode uses both, and any other mode
// uses plain file name templates anchored at the start. The setting stays in force for later
// calls.
void TFilenameToTag::SetTemplateMode(TFilenameTemplateMode mode)
{
    const bool extended = mode == TFilenameTemplateMode::UnanchoredExtended;
    SetCombineFolderPrefixes(extended);
    SetMatchMode(extended ? 0 : 1);
}

// Wraps the search by text result into one with an outcome, so callers of this overload need not
// know the word "ABORT". On Cancelled the template is cleared.
TFilenameTemplateSearch TFilenameToTag::FindTemplate(const QString &fileName, bool askUser)
{
    SetFileName(fileName);
    TFilenameTemplateSearch search;
    search.Template = FindTemplate(askUser);
    if (search.Template == QLatin1String("ABORT")) {
        search.Outcome = TFilenameTemplateSearch::Cancelled;
        search.Template.clear();
    } else {
        search.Outcome = search.Template.isEmpty() ? TFilenameTemplateSearch::NoneFits : TFilenameTemplateSearch::Found;
        // FindTemplate resets this flag at its start and sets it just after a question, so it is
        // false when no user was asked.
        search.SaveRequested = SaveTemplateChosen;
    }
    return search;
}

// Tries one given template, without a search. The match mode passed here remains set afterwards
// and also applies to later searches.
bool TFilenameToTag::ParseWithTemplate(const QString &fileName, const QString &templateText, TFilenameMatchMode mode,
                                       TFilenameTagFields &fields)
{
    SetFileName(fileName);
    SetMatchMode(int(mode));
    if (!ParseWithTemplate(templateText))
        return false;
    fields = Fields();
    return true;
}

// Not a mere query: it replaces the stored FileName and CleanedName, so a search after it works on
// this name.
QString TFilenameToTag::StrippedName(const QString &fileName)
{
    SetFileName(fileName);
    return CleanedName;
}

// The new templates take effect in memory before the save, and stay in use even when it fails. The
// built-in list does not depend on them, so joining the two lists is enough.
bool TFilenameToTag::SaveUserTemplates(const QStringList &templates, QString *error)
{
    UserTemplates = templates;
    AllTemplates = UserTemplates + BuiltInTemplates;
    return SaveLists(error);
}

// Turns the exception of the constructor into a message for the user and a null pointer, which the
// caller has to check. Exceptions of other types pass through.
std::unique_ptr<IFilenameTagParser> MakeFilenameToTag(const QString &templateFolder)
{
    try {
        return std::make_unique<TFilenameToTag>(nullptr, templateFolder, false);
    } catch (const EFilenameToTagError &e) {
        MessageService::ShowError(e.Message);
        return nullptr;
    }
}
