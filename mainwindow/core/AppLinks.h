#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TSqlConnection;

// The user's application links: external programs that get the selected files.
// The parameter text is split into arguments first and the placeholders are
// replaced inside each argument afterwards, so a file name is always exactly one
// argument and never passes through a shell.
namespace AppLinks {

struct TAppLink {
    QString Name;
    QString Program;
    QString Parameters;
    int Id = 0;
    bool IsDefault = false;
};

// Every link of the standard database, in the order the database gives them.
QList<TAppLink> ReadLinks(TSqlConnection &connection);
// The same; false with the reason when the table cannot be read.
bool ReadLinks(TSqlConnection &connection, QList<TAppLink> &links, QString *error);
// Replaces every link by these, in order, under new keys (the ids given are not
// used); all of them or, on a failure, the old ones untouched.
bool WriteLinks(TSqlConnection &connection, const QList<TAppLink> &links, QString *error);
// The default link; false when none is marked.
bool ReadDefaultLink(TSqlConnection &connection, TAppLink &link);

// A menu item's hint: "program|parameters", and back (the program is the text
// before the first "|").
QString MakeHint(const TAppLink &link);
void SplitHint(const QString &hint, QString &program, QString &parameters);

// The argument lists of the program's launches for the selected files (folder and
// name each):
// - "%wafiles%" (exact case): one launch per file, the file in place of it;
// - else "%files%" (exact case): one launch, an argument holding it repeated once
//   per file;
// - else one launch with "%filename%" and "%directory%" (any case) replaced by the
//   first file's name and its folder without a trailing "/".
QList<QStringList> Launches(const QString &parameters, const QStringList &files);
// The arguments with "%filename%" and "%directory%" replaced from the file alone.
QStringList FirstFileLaunch(const QString &parameters, const QString &firstFile);

} // namespace AppLinks
