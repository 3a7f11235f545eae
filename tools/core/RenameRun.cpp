/*
 * Turns a rename template and the files' tags into proposed names, then copies or moves the files
 * to them. BuildRenameProposals gives a list the user may edit; TRenameRun takes a copy of it and
 * works through it against the same TToolFileList, which it holds by reference and which has to
 * outlive it. Both stages pass names through LimitPathComponents, the second time because of
 * possible edits. The processed marks in the file list carry the outcome from Run to
 * MoveProcessedToVolume, so Run comes first, and failures end up in the TRenameLog.
 */
#include "RenameRun.h"

#include "FRWParserObject.h"
#include "FRWTemplateHandling.h"
#include "TagToolsHost.h"

#include "foundation/core/FileOps.h"
#include "foundation/core/PathHelpers.h"
#include "foundation/core/ToolFileList.h"
#include "foundation/core/TranslationEngine.h"
#include "tagmodel/MP3Object.h"
#include "tagmodel/TagModelServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace {

constexpr int kMaxNameBytes = 255;
constexpr int kRenameProgressKind = 19;

// The extension of the name part, dot included; empty when it has none.
QString extensionOf(const QString &path)
{
    // With no slash lastIndexOf gives -1, so the test below becomes dot > 0. A name that starts
    // with its single dot has no extension: in "a/.b" slash is 1 and dot 2, and 2 > 2 fails, while
    // "a/b.mp3" gives 3 > 2 and ".mp3".
    const int slash = int(path.lastIndexOf(QLatin1Char('/')));
    const int dot = int(path.lastIndexOf(QLatin1Char('.')));
    return dot > slash + 1 ? path.mid(dot) : QString();
}

// The longest start of text whose UTF-8 takes at most maxBytes, never splitting
// a surrogate pair.
QString utf8Prefix(const QString &text, int maxBytes)
{
    int bytes = 0;
    int i = 0;
    while (i < text.size()) {
        // Sizes follow UTF-8: one byte below 0x80, two below 0x800, three for the rest of the
        // basic plane and four for a surrogate pair. With "aé€" and a limit of 5 the sum goes 1,
        // 3, and the next 3 would make 6, so "aé" is returned.
        const char32_t c = text.at(i).unicode();
        int units = 1;
        int size = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            units = 2;
            size = 4;
        } else if (c >= 0x800) {
            size = 3;
        } else if (c >= 0x80) {
            size = 2;
        }
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        i += units;
    }
    return text.left(i);
}

QString limitName(const QString &name, bool keepExtension)
{
    if (name.toUtf8().size() <= kMaxNameBytes)
        return name;
    const int dot = keepExtension ? int(name.lastIndexOf(QLatin1Char('.'))) : -1;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    const int extensionBytes = int(extension.toUtf8().size());
    if (extension.isEmpty() || extensionBytes >= kMaxNameBytes)
        return utf8Prefix(name, kMaxNameBytes);
    // The extension's bytes are set aside first: 300 ASCII letters plus ".mp3" become 251 letters
    // and the 4 bytes of the extension, 255 together. This needs the extension to be shorter than
    // the limit, which the test above ensures.
    return utf8Prefix(name.left(dot), kMaxNameBytes - extensionBytes) + extension;
}

QString renameText(const std::shared_ptr<TTranslationEngine> &engine, int id, const char *english)
{
    return engine->GetTextDef(QStringLiteral("Misc Strings"), id, QLatin1String(english));
}

} // namespace

QString LimitPathComponents(const QString &path)
{
    // Splitting and joining keeps empty parts, so a leading slash survives. Names already within
    // the limit come back unchanged, which lets the function be applied twice to a path.
    QStringList parts = path.split(QLatin1Char('/'));
    for (int i = 0; i < parts.size(); ++i)
        parts[i] = limitName(parts.at(i), i == parts.size() - 1);
    return parts.join(QLatin1Char('/'));
}

QList<TRenameProposal> BuildRenameProposals(const TToolFileList &files, const TFRW_Template &t,
                                            const TRenamePreviewOptions &options)
{
    TParseObject parse;
    parse.UseEmptyText = true;
    parse.DeleteIllegalChars = options.DeleteIllegalChars;
    parse.ExcludeEmpty = options.ExcludeEmpty;
    parse.PadNumbers = options.PadNumbers;
    const QString destination =
        t.DestinationDir.isEmpty() ? QString() : PathHelpers::WithTrailingSlash(t.DestinationDir);

    QList<TRenameProposal> proposals;
    proposals.reserve(files.Count());
    for (int i = 0; i < files.Count(); ++i) {
        const QString fileName = files.GetFileName(i);
        TMP3Object audio(false, false, TagModelServices::overrideReadonly());
        // An unreadable file keeps the values of its name; its failure shows when
        // it is renamed.
        audio.LoadTags(fileName, true, true, true, true);
        parse.FillFromTag(audio, fileName);

        QString name = parse.BuildFileName(t);
        // Taken before folders and the extension are added, because after that the name could no
        // longer be empty.
        const bool emptyName = name.isEmpty();
        if (t.UseFolders) {
            const QString folders = parse.BuildFolderPath(t);
            // A lone "/" means no level had a value: not the root.
            if (!folders.isEmpty() && folders != QLatin1String("/"))
                name = PathHelpers::WithTrailingSlash(folders) + name;
        }
        // A name ending in the file's extension already (the field "Filename" holds the
        // name with it) gets no second one.
        const QString extension = name.endsWith(extensionOf(fileName)) ? QString() : extensionOf(fileName);
        // GetFilePath has to be the leading part of GetFileName with its slash, since it is joined
        // to names without a separator and its length cuts the path off OldName.
        const QString folder = files.GetFilePath(i);

        TRenameProposal proposal;
        proposal.FileIndex = i;
        if (options.InPlace) {
            proposal.NewName = (destination.isEmpty() ? folder : destination) + name + extension;
            proposal.OldName = fileName.mid(folder.size());
        } else {
            // Without a destination this stays a relative name; renameOne later resolves it
            // against the file's own folder.
            proposal.NewName = destination + name + extension;
            proposal.OldName = fileName;
        }
        proposal.NewName = LimitPathComponents(proposal.NewName);
        if (emptyName)
            proposal.Action = TRenameProposal::Leave;
        proposals.append(proposal);
    }
    return proposals;
}

// ---- TRenameLog

void TRenameLog::AddFailure(const QString &title, const QList<QPair<QString, QString>> &labelledNames,
                            bool destinationExists, const QString &reason)
{
    // Titles, labels, names and reasons are escaped here, because Html joins the entries in as
    // finished markup and a file name may hold & or <.
    QStringList lines{QStringLiteral("<p>"),
                      QStringLiteral("<b>") + title.toHtmlEscaped() + QStringLiteral("</b><br>")};
    for (int i = 0; i < labelledNames.size(); ++i) {
        const auto &[label, name] = labelledNames.at(i);
        QString line =
            QStringLiteral("<b>") + label.toHtmlEscaped() + QStringLiteral("</b>") + name.toHtmlEscaped();
        if (i == 0 || i + 1 < labelledNames.size())
            line += QStringLiteral("<br>");
        lines << line;
    }
    if (destinationExists)
        lines << QStringLiteral("<b>The destination file already exists.</b><br>");
    else if (!reason.isEmpty())
        lines << reason.toHtmlEscaped() + QStringLiteral("<br>");
    lines << QStringLiteral("</p>");
    m_entries << lines.join(QStringLiteral("\r\n"));
}

QString TRenameLog::Html() const
{
    QStringList lines{
        QStringLiteral("<html><head>"),
        QStringLiteral("<style type=\"text/css\">body { font-family: Verdana; font-size: 7.5pt; }</style>"),
        QStringLiteral("</head><body>")};
    lines << m_entries;
    lines << QStringLiteral("</body></html>");
    return lines.join(QStringLiteral("\r\n"));
}

QString TRenameLog::WriteTo(const QString &folder) const
{
    const QString path = PathHelpers::WithTrailingSlash(folder) + QStringLiteral("ffwlog.html");
    QDir().mkpath(folder);
    QFile file(path);
    // The byte count is compared and the buffer flushed so that a full disk shows up as an
    // exception here; a failure left to the closing of the file would go unreported. A folder that
    // could not be made shows up as a failed open.
    const QByteArray bytes = Html().toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() ||
        !file.flush())
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2")
                                     .arg(QDir::toNativeSeparators(path), file.errorString())
                                     .toStdString());
    return path;
}

// ---- TRenameRun

TRenameRun::TRenameRun(TToolFileList &files, const QList<TRenameProposal> &proposals, bool inPlace,
                       bool moveFiles)
    : m_files(files), m_proposals(proposals), m_inPlace(inPlace), m_moveFiles(moveFiles)
{
}

void TRenameRun::Run()
{
    const auto engine = TTranslationEngine::Create();
    // renameOne reads these by position: 0 and 1 are the copy and move titles, 2 the folder title,
    // 3 and 4 the labels. They have to be filled before the loop starts.
    m_texts = {renameText(engine, 14, "Could not copy the file"),
               renameText(engine, 15, "Could not move the file"),
               renameText(engine, 16, "Could not create the folder"), renameText(engine, 18, "Name: "),
               renameText(engine, 19, "New name: ")};
    TJobProgressScope progress(TagToolsHost().progress(), kRenameProgressKind, false);
    progress->SetProgressRange(m_files.Count());
    // The library's rows follow the whole run in one pass.
    const FileOps::TChangeBatch batch;
    int count = 0;
    for (const TRenameProposal &proposal : std::as_const(m_proposals)) {
        if (proposal.Action != TRenameProposal::Rename || proposal.FileIndex < 0 ||
            proposal.FileIndex >= m_files.Count())
            continue;
        progress->SetProgress(count++, m_files.GetFileName(proposal.FileIndex));
        renameOne(proposal);
    }
}

void TRenameRun::renameOne(const TRenameProposal &proposal)
{
    const int index = proposal.FileIndex;
    m_files.SetProcessed(index, true);
    // In place OldName lacks the folder that BuildRenameProposals cut off, so it is put back here.
    const QString oldName = m_inPlace ? m_files.GetFilePath(index) + proposal.OldName : proposal.OldName;
    // A name typed without a folder, or relative to one, lies beside the file, never
    // in the program's working folder.
    QString typed = proposal.NewName;
    if (QDir::isRelativePath(typed))
        typed = m_files.GetFilePath(index) + typed;
    // cleanPath resolves "..", so "../b/new.mp3" typed for a file in "/m/a/" becomes
    // "/m/b/new.mp3". It also makes the comparison with oldName below work on a tidy path.
    // Limiting comes last, as it works on the separate parts of the path.
    const QString newName = LimitPathComponents(QDir::cleanPath(typed));
    m_files.SetRenamed(index, oldName, newName);

    // The names stay recorded; without the mark nobody applies them.
    const auto fail = [&] { m_files.SetProcessed(index, false); };
    const QString &oldLabel = m_texts.at(3);
    const QString &newLabel = m_texts.at(4);

    // Already named so: nothing to copy or move.
    if (newName == oldName) {
        ++m_done;
        return;
    }
    const QString folder = QFileInfo(newName).path();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        fail();
        m_log.AddFailure(m_texts.at(2), {{oldLabel, folder}});
        return;
    }
    const FileOps::TItemResult result =
        FileOps::CopyOrMoveTo(oldName, newName, m_moveFiles, FileOps::TCollision::Fail);
    if (result.Succeeded()) {
        ++m_done;
        return;
    }
    fail();
    const bool exists = QFileInfo::exists(newName);
    m_log.AddFailure(m_moveFiles ? m_texts.at(1) : m_texts.at(0), {{oldLabel, oldName}, {newLabel, newName}},
                     exists, result.Error);
}

void TRenameRun::MoveProcessedToVolume(const std::function<void(qint32 id)> &moveRow)
{
    TJobProgressScope progress(TagToolsHost().progress(), kRenameProgressKind, false);
    progress->SetProgressRange(m_files.Count());
    for (int i = 0; i < m_files.Count(); ++i) {
        // The marks come from Run: a file that failed has lost its mark, and one that already had
        // the right name has kept it, so its row is moved too.
        if (!m_files.GetProcessed(i))
            continue;
        progress->SetProgress(i, m_files.GetFileName(i));
        moveRow(m_files.GetId(i));
    }
}
