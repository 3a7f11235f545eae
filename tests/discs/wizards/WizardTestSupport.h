#pragma once

// The CD wizards over the library of the dialog tests (library 1 "Lib", volumes 1
// and 2) with the album view behind it: a loopback CDDB server named in the
// client's profile, or handlers over a scripted client; the tag tools' host
// refreshing library rows; an upper-casing capitalizer; secrets in a file.

#include "database/picturespage/PicturesPageSupport.h"
#include "discs/DiscTestSupport.h"
#include "discs/handler/HandlerTestSupport.h"
#include "support/FakeCapitalizer.h"

#include "discs/gui/CDDBWizardHandler.h"
#include "tools/core/TagToolsHost.h"

#include <QTimer>

namespace wizardtest {

// An exact match for any query and a disc of `tracks` tracks titled in lower
// case, of an unknown genre.
inline QByteArray cddbAnswer(const disctest::TSeenRequest &request, int tracks = 3)
{
    const QString command = request.Command();
    if (command.startsWith(QLatin1String("cddb query")))
        return disctest::httpResponse("200 rock 0a0b0c03 test artist / test album\r\n");
    if (!command.startsWith(QLatin1String("cddb read")))
        return disctest::httpResponse("500 Unrecognized command.\r\n");
    QByteArray entry =
        "210 rock 0a0b0c03 CD database entry follows (until terminating `.')\r\n# xmcd\r\n#\r\n"
        "# Track frame offsets:\r\n";
    for (int i = 0; i < tracks; ++i)
        entry += "#\t" + QByteArray::number(150 + i * 1500) + "\r\n";
    entry += "#\r\n# Disc length: " + QByteArray::number(tracks * 20 + 2) +
             " seconds\r\n#\r\nDISCID=0a0b0c03\r\nDTITLE=test artist / test album\r\nDYEAR=2001\r\n"
             "DGENRE=Zelvarcore\r\n";
    for (int i = 0; i < tracks; ++i)
        entry += "TTITLE" + QByteArray::number(i) + "=song " + QByteArray::number(i + 1) + "\r\n";
    entry += "EXTD=\r\n";
    for (int i = 0; i < tracks; ++i)
        entry += "EXTT" + QByteArray::number(i) + "=\r\n";
    entry += "PLAYORDER=\r\n.\r\n";
    return disctest::httpResponse(entry);
}

class WizardTest : public picturestest::PicturesTest {
protected:
    void SetUp() override
    {
        qputenv("ZV_SECRET_STORE", "file");
        PicturesTest::SetUp();
        ZvGlobal()->SetCapitalizer(
            zvtest::fakeCapitalizer([](const QString &text) { return text.toUpper(); }));
        MessageService::setQuestionHandler([this](const QString &, const QString &text) {
            Questions << text;
            return QuestionAnswer;
        });
        TTagToolsHost &host = TagToolsHost();
        host.RefreshFileRecord = [this](const QString &file) {
            EXPECT_TRUE(lib.module->RefreshFileRecord(file, true).Done()) << qPrintable(file);
        };
    }
    void TearDown() override
    {
        CDDBWizardHandler::SetFactory({});
        TagToolsHost() = TTagToolsHost();
        MessageService::setQuestionHandler({});
        PicturesTest::TearDown();
        qunsetenv("ZV_SECRET_STORE");
    }

    // Handlers over the scripted client and prompts from now on.
    void scriptHandlers()
    {
        CDDBWizardHandler::SetFactory([this](QObject *owner, TToolFileList *files) {
            return std::make_unique<TCDDBHandler>(owner, nullptr, files,
                                                  std::make_unique<handlertest::TFakeControl>(Control),
                                                  std::make_unique<handlertest::TFakePrompts>(Prompts));
        });
    }

    // An MP3 of about `seconds` with a title, below the music folder and in the library (volume 1).
    QString track(const QString &name, int seconds, const QByteArray &title)
    {
        const QString path = music(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(zvtest::writeAll(
            path,
            handlertest::mp3OfSeconds(seconds, mp3fixture::id3v23(mp3fixture::textFrame23("TIT2", title) +
                                                                      mp3fixture::textFrame23("TALB", "Old"),
                                                                  512))));
        lib.module->AddFiles(1, {path}, false, false);
        return path;
    }

    QStringList texts() const { return messageTexts(); }
    static QString text(const char *category, int id)
    {
        return TTranslationEngine::Create()->GetText(QString::fromLatin1(category), id);
    }

    handlertest::TFakeControlState Control;
    handlertest::TFakePromptsState Prompts;
    QStringList Questions;
    bool QuestionAnswer = false;
};

// Runs the action on the next modal window once it shows.
inline void whenModalShows(std::function<void(QWidget *)> action, int tries = 200)
{
    QTimer::singleShot(10, [action, tries] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal && tries > 0) {
            whenModalShows(action, tries - 1);
            return;
        }
        action(modal);
    });
}

} // namespace wizardtest
