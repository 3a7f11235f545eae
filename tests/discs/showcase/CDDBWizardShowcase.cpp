// The CDDB wizard on its results step over a looked-up disc of five tracks, for
// looking at it on a real display (not a test). The disc comes from a client
// that answers without a server.
#include "discs/gui/CDDBWizardForm.h"
#include "discs/gui/CDDBWizardHandler.h"

#include <QApplication>

namespace {

// Answers the wizard's CDDB calls with fixed values, so that a look-up finds one exact match whose
// five tracks pair with the five files main adds. LookupDisc reports the match, GetMatchedDisc
// builds the disc afresh on each call, and the remaining methods return empty or neutral values.
// main sets the handler factory before it constructs the wizard, so the wizard can ask for a
// handler at any point and still get this control. Only then does it add files, choose a source
// and step forward.
class TShowcaseControl final : public ICddbControl {
public:
    void SetClientInfo(const QString &, const QString &, const QString &, int) override {}
    void SetParentWindow(QObject *, int) override {}
    int IsRegistered(int) override { return 1; }
    TCddbProfile GetUserInfo() const override { return {}; }
    void ShowRegistration(TCddbProfile &, int) override {}
    TCddbOptions GetOptions() const override { return {}; }
    void SetOptions(const TCddbOptions &) override {}
    // Six values for five tracks: the five starts and then the end of the last track, so the count
    // has to stay one above the number of titles below.
    QString ReadDiscTOC(int) override { return QStringLiteral("150 16000 32000 47000 61000 80000"); }
    int LookupDisc(const QString &, int) override { return TCddbControl::ExactMatch; }
    std::optional<TCddbDisc> GetMatchedDisc() const override
    {
        TCddbDisc disc;
        disc.Category = QStringLiteral("rock");
        disc.DiscId = QStringLiteral("4a0b2c05");
        disc.Artist = QStringLiteral("The Harbour Lights");
        disc.Title = QStringLiteral("Northern Coast");
        disc.Year = QStringLiteral("1998");
        disc.GenreId = QStringLiteral("rock");
        disc.Notes = QStringLiteral("Recorded live at the pier");
        disc.Full = true;
        for (const char *title :
             {"Low Tide", "Lantern Song (Live Mix)", "Gulls Over Water", "Salt Road", "The Long Pier"}) {
            TCddbTrack track;
            track.Title = QLatin1String(title);
            disc.Tracks << track;
        }
        return disc;
    }
    TCddbDiscs GetCandidateDiscs() const override { return {}; }
    std::optional<TCddbDisc> ChooseDisc(const TCddbDiscs &) override { return std::nullopt; }
    TCddbDisc GetFullDisc(const TCddbDisc &disc, int) override { return disc; }
    int EditDisc(TCddbDisc &, int) override { return 0; }
    void SubmitDisc(const TCddbDisc &, int) override {}
    int GetStatusFlags() const override { return 0; }
    void SubmitTOC(const QString &, int) override {}
    void ShowInMusicBrowser(const TCddbDisc &, int, int) override {}
    QList<TCddbGenre> GetGenreList(int) const override { return CddbGenres(); }
    QList<TCddbGenre> GetLanguageList(int) const override { return {}; }
    std::optional<TCddbDisc> LookupFile(const QString &, int, int &trackHint) override
    {
        // The hint is an output argument, so it gets a value even though no disc is returned.
        trackHint = 0;
        return std::nullopt;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Each call makes a control of its own and moves it into the new handler, so no state is
    // shared between handlers.
    CDDBWizardHandler::SetFactory([](QObject *owner, TToolFileList *files) {
        return std::make_unique<TCDDBHandler>(owner, nullptr, files, std::make_unique<TShowcaseControl>(),
                                              nullptr);
    });
    TCDDBW_BaseForm wizard;
    // The number is padded to two digits, so i = 1 gives "01 Track.mp3". Only the paths are passed
    // on; main creates no such files.
    for (int i = 1; i <= 5; ++i)
        wizard.AddFile(QStringLiteral("/music/Northern Coast/%1 Track.mp3").arg(i, 2, 10, QLatin1Char('0')),
                       -1);
    wizard.ShowResults();
    wizard.SelectTOCFrame->SetSource(0);
    // The wizard can stand on its welcome step or already be past it. The extra step is taken only
    // in the first case, so that the GoNext after it leaves the same step either way.
    if (wizard.Step() == TCDDBW_BaseForm::WelcomeStep)
        wizard.GoNext();
    wizard.GoNext();
    wizard.show();
    return app.exec();
}
