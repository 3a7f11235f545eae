/*
 * Asks the user how to go on when a library is missing or damaged, and returns the answer together
 * with a file where one is needed. Ask collects the buttons that fit the problem, puts the
 * question through the message service and maps the button's index back to an answer. Answers that
 * need a file go on to a file chooser, which can be replaced for the whole program.
 */
#include "LibraryProblemDialog.h"

#include "foundation/core/MessageService.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

LibraryProblemDialog::FileChooser &fileChooser()
{
    // One chooser shared by the whole program. While it is empty, chooseFile falls back to the
    // ordinary file dialog, so setting an empty one brings that dialog back.
    static LibraryProblemDialog::FileChooser chooser;
    return chooser;
}

QString chooseFile(const QString &caption, const QString &folder, const QString &filter)
{
    if (fileChooser())
        return fileChooser()(caption, folder, filter);
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, folder, filter);
}

// The deepest folder of the path that is there: where a drive that is gone was mounted.
QString nearestFolder(const QString &file)
{
    QString folder = QFileInfo(file).absolutePath();
    // With /media/disk/music gone, the search tries /media/disk and then /media. A root is its own
    // parent: if even that is absent, the loop ends in the home folder.
    while (!QFileInfo(folder).isDir()) {
        const QString up = QFileInfo(folder).path();
        if (up == folder)
            return QDir::homePath();
        folder = up;
    }
    return folder;
}

} // namespace

QString LibraryProblemDialog::OpenSafetyCopyButton()
{
    return QStringLiteral("Open Safety Copy");
}

QString LibraryProblemDialog::LookForItButton()
{
    return QStringLiteral("Look for It...");
}

QString LibraryProblemDialog::OpenAnotherButton()
{
    return QStringLiteral("Open Another...");
}

QString LibraryProblemDialog::NewLibraryButton()
{
    return QStringLiteral("New Library");
}

QString LibraryProblemDialog::QuitButton()
{
    return QStringLiteral("Quit");
}

void LibraryProblemDialog::setFileChooser(FileChooser chooser)
{
    fileChooser() = std::move(chooser);
}

TLibraryChoice LibraryProblemDialog::Ask(const TLibraryProblem &problem)
{
    QStringList buttons;
    QList<TLibraryChoice::TAnswer> answers;
    // Keeps captions and answers in step, as the index of the chosen button is used to look up
    // both.
    auto offer = [&](const QString &caption, TLibraryChoice::TAnswer answer) {
        buttons << caption;
        answers << answer;
    };
    const bool missing = problem.Kind == TLibraryProblem::Missing;
    if (!problem.SafetyCopy.isEmpty())
        offer(OpenSafetyCopyButton(), TLibraryChoice::OpenSafetyCopy);
    // Look for it and open another both end in a file the user picks; they differ in
    // where the search starts.
    if (missing)
        offer(LookForItButton(), TLibraryChoice::OpenFile);
    offer(OpenAnotherButton(), TLibraryChoice::OpenFile);
    offer(NewLibraryButton(), TLibraryChoice::NewLibrary);
    offer(QuitButton(), TLibraryChoice::Quit);
    // Relies on Quit being the last offer: a missing library with a safety copy has five buttons
    // and Quit at 4, a damaged one without a copy has three and Quit at 2.
    const int quit = int(buttons.size()) - 1;

    const QString name = QFileInfo(problem.File).fileName();
    const QString folder = nearestFolder(problem.File);
    for (;;) {
        const int answer = MessageService::AskChoice(missing ? TMessageKind::Warning : TMessageKind::Error,
                                                     problem.Text, buttons, quit);
        TLibraryChoice choice;
        // An index outside the list counts as Quit.
        choice.Answer = answers.value(answer, TLibraryChoice::Quit);
        if (choice.Answer != TLibraryChoice::OpenFile)
            return choice;
        // Two buttons share the answer OpenFile, so only the caption tells them apart; the
        // captions must stay different.
        const bool lookForIt = buttons.value(answer) == LookForItButton();
        choice.File = lookForIt
                          ? chooseFile(QStringLiteral("Look for %1").arg(name), folder,
                                       QStringLiteral("The library (%1);;Libraries (*.zdf);;All files (*)").arg(name))
                          : chooseFile(QStringLiteral("Open a library"), folder,
                                       QStringLiteral("Libraries (*.zdf);;All files (*)"));
        // A cancelled file dialog goes back to the question.
        if (!choice.File.isEmpty())
            return choice;
    }
}
