// etfc: compiles a folder of XML language fragments into one .etf language file.
//   etfc <fragment folder> -o <out.etf> [-o <another.etf> ...]

#include "foundation/core/TranslationManagerSource.h"

#include "platform/CheckedSaveFile.h"
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

// Exit code 2 marks a wrong command line; a failed load or write gives 1.
int usage()
{
    std::fprintf(stderr, "usage: etfc <fragment folder> -o <out.etf> [-o <out.etf> ...]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString source;
    QStringList outputs;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("-o")) {
            // Takes the next argument as the output name whatever it looks like, and steps over it
            // so that it is not read as the source folder.
            if (++i >= args.size())
                return usage();
            outputs.append(args[i]);
        } else if (source.isEmpty()) {
            source = args[i];
        } else {
            return usage();
        }
    }
    if (source.isEmpty() || outputs.isEmpty())
        return usage();

    try {
        // The bytes are built once, before any output is opened, so a faulty fragment leaves
        // existing files untouched and every output gets the same content.
        const QByteArray bytes = LanguageSource::LoadFolder(source).SaveToBytes();
        for (const QString &out : outputs) {
            CheckedSaveFile f(out);
            // A short write counts as a failure and skips the commit. The first failure ends the
            // run; outputs committed earlier stay.
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
                std::fprintf(stderr, "etfc: cannot write %s: %s\n", qPrintable(out),
                             qPrintable(f.errorString()));
                return 1;
            }
        }
    } catch (const ELanguageSource &e) {
        std::fprintf(stderr, "etfc: %s\n", qPrintable(e.message()));
        return 1;
    } catch (const ComponentStream::Error &e) {
        std::fprintf(stderr, "etfc: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
