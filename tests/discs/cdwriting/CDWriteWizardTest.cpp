/*
 * Drives the disc-writing wizard by clicks and checks what ends up on the disc, or why nothing was
 * written. Some tests point the writer at stdio: addresses, so that it fills an image file which
 * is then read back with libisofs; others plug in a fake writer whose outcome is set through a
 * state object shared with the test. The fixture records messages and answers questions. Modal
 * dialogs are operated by timers, which have to be armed before the click that opens the dialog.
 * The drive, scan and writer hooks are global and are reset in TearDown.
 */
#include "discs/DiscTestSupport.h"

#include "discs/gui/CDWriteWizardDialog.h"
#include "discs/gui/CDWriteWizardPages.h"
#include "foundation/core/MessageService.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <libisofs/libisofs.h>

using namespace disctest;

namespace {

// An MPEG-1 layer III frame header and silence: enough to be an MP3 file on a disc.
QByteArray mp3Bytes(int frames)
{
    // The frames follow each other without a gap, so the headers sit at offsets 0, 417, 834 and so
    // on; 20 frames make 8340 bytes.
    QByteArray frame(417, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    frame[3] = char(0x64);
    return frame.repeated(frames);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return zvtest::writeAll(path, bytes);
}

// The names below a folder of an image read back with libisofs ("A/", "A/x.mp3").
struct TReadImage {
    QString VolumeId;
    QStringList Paths;
    bool Ok = false;
};

// Walks the tree depth first and appends to one shared list, handing the path so far down as the
// prefix. A folder A that holds CD2 with a2.mp3 gives "A/", "A/CD2/" and "A/CD2/a2.mp3". The
// closing slash tells folders from files and makes an empty folder visible too.
void listIsoDir(IsoDir *dir, const QString &prefix, QStringList &paths)
{
    IsoDirIter *iter = nullptr;
    // Without an iterator there is nothing to free, and the content of this folder is left out of
    // the list.
    if (iso_dir_get_children(dir, &iter) < 0)
        return;
    IsoNode *node = nullptr;
    // libisofs returns 1 for a child, 0 at the end and a negative value on an error, so the last
    // two both end the loop.
    while (iso_dir_iter_next(iter, &node) == 1) {
        const QString name = prefix + QString::fromUtf8(iso_node_get_name(node));
        if (iso_node_get_type(node) == LIBISO_DIR) {
            paths << name + QLatin1Char('/');
            // The cast holds only because the node type was tested just above.
            listIsoDir(reinterpret_cast<IsoDir *>(node), name + QLatin1Char('/'), paths);
        } else {
            paths << name;
        }
    }
    iso_dir_iter_free(iter);
}

// Imports the tree of an image file and copies the volume id and the names into Qt strings, so the
// result stays usable after the libisofs objects are released. Ok remains false when a step fails,
// which is why the tests assert it before they compare names.
TReadImage readImage(const QString &file)
{
    TReadImage result;
    iso_init();
    IsoDataSource *source = nullptr;
    const QByteArray name = QFile::encodeName(file);
    if (iso_data_source_new_from_file(name.constData(), &source) < 0)
        return result;
    IsoReadOpts *opts = nullptr;
    IsoImage *image = nullptr;
    IsoReadImageFeatures *features = nullptr;
    // The chain stops at the first call that fails. Pointers not reached by then are still null,
    // so the cleanup below releases just what was created.
    if (iso_read_opts_new(&opts, 0) >= 0 && iso_image_new("", &image) >= 0 &&
        iso_image_import(image, source, opts, &features) >= 0) {
        result.Ok = true;
        result.VolumeId = QString::fromUtf8(iso_image_get_volume_id(image));
        listIsoDir(iso_image_get_root(image), QString(), result.Paths);
        // The order is by character code, with capitals before small letters: "A/CD2/" comes
        // before "A/a1.mp3". Expected lists have to be written in this order.
        result.Paths.sort();
    }
    if (features)
        iso_read_image_features_destroy(features);
    if (image)
        iso_image_unref(image);
    if (opts)
        iso_read_opts_free(opts);
    iso_data_source_unref(source);
    return result;
}

// Runs what a person does in the next modal dialog of the kind once it is shown.
template <typename Dialog> void whenShown(std::function<void(Dialog *)> act, int tries = 400)
{
    // A modal dialog runs its own event loop inside the click that opens it, so statements after
    // that click come too late to operate it. A timer armed beforehand fires within that loop. It
    // looks every 25 ms and, with 400 retries, gives up after about 10 seconds without calling
    // act.
    QTimer::singleShot(25, [act, tries] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        // A modal widget of another type counts as not shown yet, so the wait continues behind it.
        if (!dialog) {
            if (tries > 0)
                whenShown<Dialog>(act, tries - 1);
            return;
        }
        act(dialog);
    });
}

// A writer whose outcome the test decides.
struct TFakeState {
    // The defaults describe a write that succeeds: a ready disc, 1000 free blocks for an image of
    // 10, and no error at the end. A test changes only what its case needs.
    bool Ready = true;
    QString NotReadyReason;
    qint64 FreeBlocks = 1000;
    qint64 ImageBlocks = 10;
    QString ErrorAtEnd;
    // When this is false, the write goes on until Abort is called, which gives a test time to act
    // on the progress dialog.
    bool FinishOnItsOwn = true;
    bool Aborted = false;
    // Counts the calls of StartWrite, so that a test can prove that no write was begun.
    int Starts = 0;
    QStringList Added;
};

class TFakeWriter : public DiscBurner::IDiscWriter {
public:
    // The state is shared rather than owned, so the test can prepare it before a writer exists and
    // still read Starts or Aborted after the writer is gone.
    explicit TFakeWriter(std::shared_ptr<TFakeState> state) : m_state(std::move(state)) {}
    QList<DiscBurner::TDrive> ScanDrives(const std::function<void()> &, QString &) override
    {
        DiscBurner::TDrive drive;
        drive.Address = drive.Name = QStringLiteral("fake");
        // Without this flag the drive would not be offered on the write page.
        drive.WritesCDR = true;
        return {drive};
    }
    bool SelectDrive(const QString &, QString &) override { return true; }
    // 7059 divided by 176.4 rounds to 40, the "40x" that the abort test expects to read.
    int WriteSpeedKBs() override { return 7059; }
    void ClearCompilation() override {}
    void AddFolder(const QString &name, const QString &) override { m_state->Added << name; }
    void AddFile(const QString &file) override { m_state->Added << file; }
    bool PrepareImage(const QString &, QString &) override { return true; }
    qint64 ImageBlocks() const override { return m_state->ImageBlocks; }
    bool UnitReady(int, QString &reason) override
    {
        reason = m_state->NotReadyReason;
        return m_state->Ready;
    }
    qint64 FreeBlocks() override { return m_state->FreeBlocks; }
    bool StartWrite(const DiscBurner::TWriteSettings &, QString &) override
    {
        // Nothing is written here; the end of the write is decided by IsDone alone.
        ++m_state->Starts;
        return true;
    }
    void Abort() override { m_state->Aborted = true; }
    qint64 BytesWritten() override { return 4096; }
    int BufferFillPercent() override { return 50; }
    QString CurrentFile() override { return QStringLiteral("/x/y.mp3"); }
    bool Finalizing() override { return false; }
    bool IsDone(QString &error) override
    {
        // The abort is looked at first, so it ends a write that would not finish on its own, and
        // its text wins over ErrorAtEnd. True with an empty error stands for success.
        if (m_state->Aborted) {
            error = QStringLiteral("aborted by the user");
            return true;
        }
        if (!m_state->FinishOnItsOwn)
            return false;
        error = m_state->ErrorAtEnd;
        return true;
    }
    void ReleaseDisc(bool) override {}

private:
    std::shared_ptr<TFakeState> m_state;
};

class CDWriteWizardTest : public DiscHomeTest {
protected:
    void SetUp() override
    {
        DiscHomeTest::SetUp();
        MessageService::setHandler([this](TMessageKind kind, const QString &, const QString &text) {
            m_messages.append({kind, text});
        });
        // The answer is read when the question arrives, so a test can change m_answerYes between
        // two clicks on Finish.
        MessageService::setQuestionHandler([this](const QString &, const QString &text) {
            m_questions << text;
            return m_answerYes;
        });
    }
    void TearDown() override
    {
        // nullopt takes the override away, which is not the same as an empty list: that one means
        // that there are no drives. The hooks outlive the fixture and would otherwise reach the
        // next test.
        DiscBurner::SetPseudoDrivesForTests(std::nullopt);
        DiscBurner::SetScanPollForTests({});
        DiscBurner::SetWriterFactoryForTests({});
        MessageService::setHandler({});
        MessageService::setQuestionHandler({});
        DiscHomeTest::TearDown();
    }

    QString path(const QString &relative) const { return m_home->file(relative); }

    std::shared_ptr<TFakeState> useFakeWriter()
    {
        auto state = std::make_shared<TFakeState>();
        // The factory keeps its own reference to the state. Writers made by repeated calls share
        // it, so their counts add up in one place.
        DiscBurner::SetWriterFactoryForTests([state] { return std::make_unique<TFakeWriter>(state); });
        return state;
    }

    // Checks every row of page 2 on a 700 MB disc.
    static void checkAll(TCDWriteWizardDialog &wizard)
    {
        // The capacity is set before the rows are checked, so that they are measured against 700
        // MB and not against the value the page opened with.
        TCDWriteWizardWorkFrame *work = wizard.Work();
        work->SizeCombo->setCurrentIndex(2);
        for (int i = 0; i < work->List->topLevelItemCount(); ++i)
            work->List->topLevelItem(i)->setCheckState(0, Qt::Checked);
    }

    // The click goes to the real button, so a disabled one ignores it and the page stays. On the
    // write page the call returns only after the write and its modal dialogs are over, and the
    // tests can check the outcome right away.
    static void next(TCDWriteWizardDialog &wizard) { QTest::mouseClick(wizard.NextButton, Qt::LeftButton); }
    // Finish on the write page, Cancel in the disc check's box, then closing the
    // progress dialog (it stays until the user closes it); the box's text.
    static QString finishCancellingTheDiscCheck(TCDWriteWizardDialog &wizard)
    {
        QString boxText;
        // The waits are nested because the two dialogs need their clicks in this order: the box
        // lies over the progress dialog, which becomes the active modal widget again once Cancel
        // has closed the box. Capturing boxText by reference works since next() does not return
        // before both are closed.
        whenShown<QMessageBox>([&boxText](QMessageBox *box) {
            boxText = box->text();
            box->button(QMessageBox::Cancel)->click();
            whenShown<TCDWriteWizardProgressDialog>(
                [](TCDWriteWizardProgressDialog *d) { d->AbortButton->click(); });
        });
        next(wizard);
        return boxText;
    }
    // File mode with the files all checked on a 700 MB disc, then on to the write page.
    static void toWritePage(TCDWriteWizardDialog &wizard, const QStringList &files)
    {
        wizard.SetWorkMode(1);
        for (const QString &file : files)
            wizard.AddSourcePath(file);
        wizard.GotoPage(2);
        wizard.show();
        checkAll(wizard);
        next(wizard);
    }
    static void back(TCDWriteWizardDialog &wizard)
    {
        QTest::mouseClick(wizard.PreviousButton, Qt::LeftButton);
    }

    // The texts keep the order in which they arrived, so last() is the newest message of that
    // kind.
    QStringList messageTexts(TMessageKind kind) const
    {
        QStringList texts;
        for (const auto &m : m_messages)
            if (m.first == kind)
                texts << m.second;
        return texts;
    }

    QList<QPair<TMessageKind, QString>> m_messages;
    QStringList m_questions;
    bool m_answerYes = true;
};

} // namespace

TEST_F(CDWriteWizardTest, FileModeWritesTheFilesToTheRootWithTheLabel)
{
    const QString image = path(QStringLiteral("drive/disc.iso"));
    QDir().mkpath(path(QStringLiteral("drive")));
    // libburn treats a stdio: address as a drive backed by a regular file, so the complete write
    // path runs without hardware. The folder for the image is created beforehand.
    DiscBurner::SetPseudoDrivesForTests(QStringList{QStringLiteral("stdio:") + image});
    QStringList files;
    for (const char *name : {"one.mp3", "two.mp3", "three.mp3"}) {
        // The sources lie two folders deep, which lets the check of the image show that file mode
        // drops their path and puts them in the root.
        files << path(QStringLiteral("music/sub/") + QString::fromLatin1(name));
        ASSERT_TRUE(writeFile(files.last(), mp3Bytes(20)));
    }
    TCDWriteWizardDialog wizard(nullptr);
    wizard.SetWorkMode(1);
    for (const QString &file : files)
        wizard.AddSourcePath(file);
    wizard.GotoPage(2);
    wizard.show();
    ASSERT_EQ(wizard.GetPageIndex(), 2);
    ASSERT_EQ(wizard.Work()->List->topLevelItemCount(), 3);
    EXPECT_EQ(wizard.Work()->List->headerItem()->text(0), CDWriteTexts::Text(1));
    checkAll(wizard);
    next(wizard);
    ASSERT_EQ(wizard.GetPageIndex(), 4);
    EXPECT_EQ(wizard.Burn()->List->topLevelItemCount(), 3);
    EXPECT_EQ(wizard.Burn()->Advanced()->DeviceCombo->count(), 1);
    QTest::keyClicks(wizard.Burn()->LabelEdit, QStringLiteral("MYDISC"));
    next(wizard);

    // A real write asks with Text(4) and reports success with Text(16); a test write uses Text(3)
    // and Text(23) instead.
    EXPECT_EQ(m_questions, QStringList{CDWriteTexts::Text(4)});
    EXPECT_EQ(messageTexts(TMessageKind::Error), QStringList());
    EXPECT_EQ(messageTexts(TMessageKind::Information), QStringList{CDWriteTexts::Text(16)});
    EXPECT_TRUE(wizard.IsFinishing());
    EXPECT_FALSE(wizard.isVisible());
    const TReadImage read = readImage(image);
    ASSERT_TRUE(read.Ok);
    EXPECT_EQ(read.VolumeId, QStringLiteral("MYDISC"));
    // This is the sorted order of readImage, not the order in which the files were added.
    EXPECT_EQ(read.Paths, (QStringList{"one.mp3", "three.mp3", "two.mp3"}));
}

TEST_F(CDWriteWizardTest, FolderModeWritesEachFolderWithItsTreeOnTheChosenDrive)
{
    const QString first = path(QStringLiteral("drive/first.iso"));
    const QString second = path(QStringLiteral("drive/second.iso"));
    QDir().mkpath(path(QStringLiteral("drive")));
    DiscBurner::SetPseudoDrivesForTests(
        QStringList{QStringLiteral("stdio:") + first, QStringLiteral("stdio:") + second});
    ASSERT_TRUE(writeFile(path(QStringLiteral("music/A/a1.mp3")), mp3Bytes(3)));
    ASSERT_TRUE(writeFile(path(QStringLiteral("music/A/CD2/a2.mp3")), mp3Bytes(3)));
    // B holds no audio file at all, and its picture must reach the disc all the same: folder mode
    // copies the tree as it is.
    ASSERT_TRUE(writeFile(path(QStringLiteral("music/B/cover.jpg")), QByteArray(100, 'j')));

    TCDWriteWizardDialog wizard(nullptr);
    wizard.SetWorkMode(0);
    ASSERT_TRUE(wizard.AddSubFolders(path(QStringLiteral("music"))));
    wizard.show();
    EXPECT_EQ(wizard.GetPageIndex(), 2);
    ASSERT_EQ(wizard.Work()->List->topLevelItemCount(), 2);
    EXPECT_EQ(wizard.Work()->List->headerItem()->text(0), CDWriteTexts::Text(2));
    checkAll(wizard);
    next(wizard);
    ASSERT_EQ(wizard.GetPageIndex(), 4);
    ASSERT_EQ(wizard.Burn()->Advanced()->DeviceCombo->count(), 2);
    // The second drive is chosen because a wizard that ignored the choice and took the first one
    // would otherwise pass.
    wizard.Burn()->Advanced()->DeviceCombo->setCurrentIndex(1);
    next(wizard);

    EXPECT_TRUE(wizard.IsFinishing());
    // QFileInfo reports size 0 for a missing file as well, so the check accepts an image that was
    // never created or is empty.
    EXPECT_FALSE(QFileInfo(first).size() > 0) << "the drive not chosen is left alone";
    const TReadImage read = readImage(second);
    ASSERT_TRUE(read.Ok);
    EXPECT_EQ(read.Paths, (QStringList{"A/", "A/CD2/", "A/CD2/a2.mp3", "A/a1.mp3", "B/", "B/cover.jpg"}));
}

// libburn answers "still searching" several times before it lists the drives.
TEST_F(CDWriteWizardTest, AWriterFoundOnlyAfterSeveralPollsIsOfferedAndWritten)
{
    const QString image = path(QStringLiteral("drive/disc.iso"));
    QDir().mkpath(path(QStringLiteral("drive")));
    int polls = 0;
    QList<bool> hourglass;
    DiscBurner::SetScanPollForTests([&polls, &hourglass, image](QList<DiscBurner::TDrive> &drives) {
        // The cursor is sampled inside the poll, the one moment when the search is certain to be
        // running. After the search the override has to be gone again.
        const QCursor *cursor = QGuiApplication::overrideCursor();
        hourglass << (cursor && cursor->shape() == Qt::WaitCursor);
        // The counter is compared before it is raised, so calls one to five answer 0 and the sixth
        // delivers the drives with 1. That leaves polls at 6 and six entries in hourglass.
        if (polls++ < 5)
            return 0;
        DiscBurner::TDrive reader;
        reader.Address = reader.Name = QStringLiteral("/dev/sr7"); // reads only: not offered
        DiscBurner::TDrive burner;
        burner.Address = burner.Name = QStringLiteral("stdio:") + image;
        burner.WritesCDR = true;
        drives = {reader, burner};
        return 1;
    });
    ASSERT_TRUE(writeFile(path(QStringLiteral("music/one.mp3")), mp3Bytes(20)));
    TCDWriteWizardDialog wizard(nullptr);
    toWritePage(wizard, {path(QStringLiteral("music/one.mp3"))});
    ASSERT_EQ(wizard.GetPageIndex(), 4);
    EXPECT_EQ(polls, 6);
    EXPECT_EQ(hourglass, QList<bool>(6, true)) << "the hourglass shows while the search runs";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ASSERT_EQ(wizard.Burn()->Advanced()->DeviceCombo->count(), 1);
    // The one entry left must be the burner; the count alone would not show which of the two
    // drives was filtered out.
    EXPECT_EQ(wizard.Burn()->Advanced()->DriveAddress(), QStringLiteral("stdio:") + image);
    next(wizard);
    EXPECT_EQ(messageTexts(TMessageKind::Error), QStringList());
    EXPECT_TRUE(wizard.IsFinishing());
    const TReadImage read = readImage(image);
    ASSERT_TRUE(read.Ok);
    EXPECT_EQ(read.Paths, QStringList{QStringLiteral("one.mp3")});
}

TEST_F(CDWriteWizardTest, AFailedSearchIsShownAndFinishFindsNoWriter)
{
    // -1 is the answer for a failed search, next to 0 for still searching and 1 for done. The
    // write page opens nevertheless, with an empty drive list.
    DiscBurner::SetScanPollForTests([](QList<DiscBurner::TDrive> &) { return -1; });
    ASSERT_TRUE(writeFile(path(QStringLiteral("music/one.mp3")), mp3Bytes(2)));
    TCDWriteWizardDialog wizard(nullptr);
    toWritePage(wizard, {path(QStringLiteral("music/one.mp3"))});
    ASSERT_EQ(wizard.GetPageIndex(), 4);
    EXPECT_EQ(messageTexts(TMessageKind::Error),
              QStringList{QStringLiteral("The search for CD/DVD drives failed.")});
    EXPECT_EQ(wizard.Burn()->Advanced()->DeviceCombo->count(), 0);
    next(wizard);
    // The error of the search is still in the list at this point, so only the newest one is
    // compared.
    EXPECT_EQ(messageTexts(TMessageKind::Error).last(), CDWriteTexts::Text(24));
    EXPECT_FALSE(wizard.IsFinishing());
}

// Without a writer there is nothing to ask: Finish says so and asks nothing.
TEST_F(CDWriteWizardTest, WithoutAWriterFinishSaysSoBeforeAskingAnything)
{
    DiscBurner::SetPseudoDrivesForTests(QStringList{});
    ASSERT_TRUE(writeFile(path(QStringLiteral("music/one.mp3")), mp3Bytes(2)));
    TCDWriteWizardDialog wizard(nullptr);
    toWritePage(wizard, {path(QStringLiteral("music/one.mp3"))});
    ASSERT_EQ(wizard.GetPageIndex(), 4);
    ASSERT_EQ(wizard.Burn()->Advanced()->DeviceCombo->count(), 0);
    // Both answers are tried because neither may matter when no question is put. m_questions is
    // not cleared between the rounds, so the second check covers the first round too.
    for (bool answerYes : {true, false}) {
        m_answerYes = answerYes;
        m_messages.clear();
        next(wizard);
        EXPECT_TRUE(m_questions.isEmpty()) << m_questions.join('\n').toStdString();
        EXPECT_EQ(messageTexts(TMessageKind::Error), QStringList{CDWriteTexts::Text(24)});
        EXPECT_EQ(wizard.GetPageIndex(), 4);
        EXPECT_FALSE(wizard.IsFinishing());
    }
}

TEST_F(CDWriteWizardTest, ADiscThatHoldsDataIsRefusedWithTheReason)
{
    auto state = useFakeWriter();
    // The disc check asks UnitReady, and its reason has to appear in the box word for word instead
    // of the general Text(22).
    state->Ready = false;
    state->NotReadyReason = DiscBurner::NotWritableReason(DiscBurner::TDiscState::Appendable, true);
    ASSERT_TRUE(writeFile(path(QStringLiteral("music/one.mp3")), mp3Bytes(2)));
    TCDWriteWizardDialog wizard(nullptr);
    toWritePage(wizard, {path(QStringLiteral("music/one.mp3"))});
    const QString boxText = finishCancellingTheDiscCheck(wizard);
    EXPECT_EQ(boxText, state->NotReadyReason);
    EXPECT_NE(boxText, CDWriteTexts::Text(22));
    EXPECT_EQ(state->Starts, 0);
    EXPECT_FALSE(wizard.IsFinishing());
}

TEST_F(CDWriteWizardTest, ATestWriteWritesNoDataAndSaysSo)
{
    const QString image = path(QStringLiteral("drive/disc.iso"));
    QDir().mkpath(path(QStringLiteral("drive")));
    DiscBurner::SetPseudoDrivesForTests(QStringList{QStringLiteral("stdio:") + image});
    ASSERT_TRUE(writeFile(path(QStringLiteral("music/one.mp3")), mp3Bytes(20)));
    TCDWriteWizardDialog wizard(nullptr);
    toWritePage(wizard, {path(QStringLiteral("music/one.mp3"))});
    wizard.Burn()->Advanced()->TestWriteCheckBox->setChecked(true);
    next(wizard);
    EXPECT_EQ(m_questions, QStringList{CDWriteTexts::Text(3)});
    EXPECT_EQ(messageTexts(TMessageKind::Error), QStringList());
    EXPECT_EQ(messageTexts(TMessageKind::Information), QStringList{CDWriteTexts::Text(23)});
    // The image is either missing or empty, and both count as size 0.
    EXPECT_EQ(QFileInfo(image).size(), 0);
}

TEST_F(CDWriteWizardTest, AnErrorAtTheEndKeepsTheWizardOnTheWritePage)
{
    auto state = useFakeWriter();
    state->ErrorAtEnd = QStringLiteral("medium error");
    ASSERT_TRUE(writeFile(path(QStringLiteral("music/one.mp3")), mp3Bytes(2)));
    TCDWriteWizardDialog wizard(nullptr);
    toWritePage(wizard, {path(QStringLiteral("music/one.mp3"))});
    // No timer is armed here, so the click returns only if the progress dialog closes by itself
    // after the error.
    next(wizard);
    // The message is the fixed text followed directly by what the writer reported.
    EXPECT_EQ(messageTexts(TMessageKind::Error),
              QStringList{CDWriteTexts::Text(17) + QStringLiteral("medium error")});
    EXPECT_FALSE(wizard.IsFinishing());
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_EQ(wizard.GetPageIndex(), 4);
    // Moving was not chosen, so Previous skips page 3 and leads from 4 to 2.
    back(wizard);
    EXPECT_EQ(wizard.GetPageIndex(), 2) << "the wizard still works after a failed write";
}

TEST_F(CDWriteWizardTest, RefusingTheQuestionOrCancellingTheDiscCheckWritesNothing)
{
    auto state = useFakeWriter();
    // The unit itself stays ready, so it is the comparison of 5 free blocks with 10 needed that
    // refuses the disc.
    state->FreeBlocks = 5; // the image needs 10
    ASSERT_TRUE(writeFile(path(QStringLiteral("music/one.mp3")), mp3Bytes(2)));
    TCDWriteWizardDialog wizard(nullptr);
    toWritePage(wizard, {path(QStringLiteral("music/one.mp3"))});

    // The first round stops at the question. The second answers yes and gets as far as the disc
    // check, so the two ways out are tested on the same wizard.
    m_answerYes = false;
    next(wizard);
    EXPECT_EQ(state->Starts, 0);
    EXPECT_TRUE(wizard.isVisible());

    m_answerYes = true;
    EXPECT_EQ(
        finishCancellingTheDiscCheck(wizard),
        QStringLiteral("There is not enough space on the disc, please insert a disc with enough space."));
    EXPECT_EQ(state->Starts, 0);
    EXPECT_FALSE(wizard.IsFinishing());
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_EQ(wizard.GetPageIndex(), 4);
}

TEST_F(CDWriteWizardTest, AbortReachesTheWriter)
{
    auto state = useFakeWriter();
    // The write must not end before the button is pressed, or the dialog could be gone when the
    // timer fires.
    state->FinishOnItsOwn = false;
    ASSERT_TRUE(writeFile(path(QStringLiteral("music/one.mp3")), mp3Bytes(2)));
    TCDWriteWizardDialog wizard(nullptr);
    toWritePage(wizard, {path(QStringLiteral("music/one.mp3"))});
    QString speed;
    whenShown<TCDWriteWizardProgressDialog>([&speed](TCDWriteWizardProgressDialog *d) {
        // The delay gives the dialog time to fill in its speed. With the dialog as context object,
        // the timer is dropped if the dialog is destroyed first.
        QTimer::singleShot(200, d, [d, &speed] {
            // The label is read before the click, since the abort ends the write and with it the
            // dialog.
            speed = d->SpeedValue->text();
            d->AbortButton->click();
        });
    });
    next(wizard);
    EXPECT_TRUE(state->Aborted);
    EXPECT_EQ(speed, QStringLiteral("40x"));
    EXPECT_EQ(messageTexts(TMessageKind::Error),
              QStringList{CDWriteTexts::Text(17) + QStringLiteral("aborted by the user")});
    EXPECT_FALSE(wizard.IsFinishing());
}

TEST_F(CDWriteWizardTest, PagesLeadWhereTheOptionsSay)
{
    useFakeWriter();
    ASSERT_TRUE(writeFile(path(QStringLiteral("music/A/a.mp3")), mp3Bytes(2)));
    TCDWriteWizardDialog wizard(nullptr);
    wizard.SetWorkMode(1);
    wizard.AddSourcePath(path(QStringLiteral("music/A/a.mp3")));
    wizard.GotoPage(2);
    wizard.show();
    // Going back passes through the options on page 1, while Next from the welcome page jumps over
    // them once SetWorkMode has made the choice.
    back(wizard);
    EXPECT_EQ(wizard.GetPageIndex(), 1);
    back(wizard);
    EXPECT_EQ(wizard.GetPageIndex(), 0);
    next(wizard);
    EXPECT_EQ(wizard.GetPageIndex(), 2) << "after SetWorkMode the welcome page skips the options";

    // Leaving the options page with Next applies the radio button and the check box, and the row
    // added earlier is gone after it.
    wizard.GotoPage(1);
    wizard.Options()->FolderModeRadio->setChecked(true);
    wizard.Options()->MoveCheckBox->setChecked(true);
    next(wizard);
    ASSERT_EQ(wizard.GetPageIndex(), 2);
    EXPECT_EQ(wizard.Work()->List->topLevelItemCount(), 0) << "the options empty the compilation";
    EXPECT_TRUE(wizard.Work()->MoveCheckBox->isChecked());
    wizard.Work()->AddFolderRow(path(QStringLiteral("music/A")));
    checkAll(wizard);
    next(wizard);
    ASSERT_EQ(wizard.GetPageIndex(), 3);
    EXPECT_FALSE(wizard.NextButton->isEnabled()) << "no destination yet";
    QDir().mkpath(path(QStringLiteral("burnt")));
    wizard.Move()->DestinationEdit->setText(path(QStringLiteral("burnt")));
    EXPECT_TRUE(wizard.NextButton->isEnabled());
    // This click does the move itself. The write page must then list the folder under its new
    // path, or it would read from a place that no longer exists.
    next(wizard);
    ASSERT_EQ(wizard.GetPageIndex(), 4);
    EXPECT_EQ(wizard.Burn()->List->topLevelItem(0)->text(0), path(QStringLiteral("burnt/A")));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("burnt/A/a.mp3"))));
    // With moving switched on, Previous stops at page 3, and its row still carries the new path,
    // so the folder is not looked for at its old place.
    back(wizard);
    EXPECT_EQ(wizard.GetPageIndex(), 3);
    EXPECT_EQ(wizard.Move()->Rows()[0].Path, path(QStringLiteral("burnt/A")));
}
