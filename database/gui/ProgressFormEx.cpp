/*
 * Shows how far a long job has come, in a window that does not run an event loop of its own. The
 * job calls StartProgress, then StepTo or one of the label setters, and asks Cancelled between its
 * steps; the form lets events through only in StartProgress and Cancelled, by way of its owner.
 * The Cancel button sets a flag and calls CancelTools, so the job itself has to stop. Since
 * closing the window frees it, a job must not rely on its pointer after a call that lets events
 * through.
 */
#include "ProgressFormEx.h"

#include "DatabaseGuiContext.h"
#include "GeneralDataModule.h"

#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/UserInterface.h"
#include "foundation/gui/WindowFit.h"
#include "platform/LoggerUnit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <exception>

namespace {

// What the window shows for one kind of job. The two numbers select texts in the category
// "ProgressFormEx" and are looked up once, in the form's constructor.
struct KindLook {
    const char *picture;
    // The program's pictures are drawn from the desktop's icon set.
    QStyle::StandardPixmap icon;
    int headerText;
    int longText;
};

// Indexed by kind, so rows must keep their places, and a new one goes at the end together with a
// higher KindCount; a count above the number of rows would leave a null picture name. Up to kind 9
// the texts are twice the kind plus 1 and 2, so kind 3 has 7 and 8. From kind 10 on they are two
// higher, as 21 and 22 do not occur here: kind 10 has 23 and 24.
constexpr KindLook kKinds[TProgressFormEx::KindCount] = {
    {"IDI_PRG_READFILES", QStyle::SP_FileDialogContentsView, 1, 2},
    {"IDI_PRG_INTERNET", QStyle::SP_DriveNetIcon, 3, 4},
    {"IDI_PRG_DISCACTIVITY", QStyle::SP_DriveHDIcon, 5, 6},
    {"IDI_PRG_DELETE", QStyle::SP_TrashIcon, 7, 8},
    {"IDI_PRG_DELETE", QStyle::SP_TrashIcon, 9, 10},
    {"IDI_PRG_DB_OPERATION", QStyle::SP_FileDialogDetailedView, 11, 12},
    {"IDI_PRG_DB_OPERATION", QStyle::SP_FileDialogDetailedView, 13, 14},
    {"IDI_PRG_PLM_OPERATION", QStyle::SP_MediaPlay, 15, 16},
    {"IDI_PRG_PLM_OPERATION", QStyle::SP_MediaPlay, 17, 18},
    {"IDI_PRG_DISCACTIVITY", QStyle::SP_DriveHDIcon, 19, 20},
    {"IDI_PRG_CACHE", QStyle::SP_DirIcon, 23, 24},
    {"IDI_PRG_REPORT", QStyle::SP_FileIcon, 25, 26},
    {"IDI_PRG_DB_OPERATION", QStyle::SP_FileDialogDetailedView, 27, 28},
    {"IDI_PRG_DB_OPERATION", QStyle::SP_FileDialogDetailedView, 29, 30},
    {"IDI_PRG_DB_OPERATION", QStyle::SP_FileDialogDetailedView, 31, 32},
    {"IDI_PRG_RATING", QStyle::SP_DialogApplyButton, 33, 34},
    {"IDI_PRG_SWITCH", QStyle::SP_BrowserReload, 35, 36},
    {"IDI_PRG_SYNC_TAGS", QStyle::SP_BrowserReload, 37, 38},
    {"IDI_PRG_GUESSPICS", QStyle::SP_FileDialogInfoView, 39, 40},
    {"IDI_PRG_RENAME", QStyle::SP_FileLinkIcon, 41, 42},
    {"IDI_PRG_ANALYSE", QStyle::SP_MediaVolume, 43, 44},
};

// The least time between two immediate repaints, which allows at most 25 a second.
constexpr qint64 kProgressRepaintIntervalMs = 40;

// The strip along the bottom of a message notice.
class TWavePanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Fades from the highlight colour at the left edge to the window colour at the right. The end
    // points come from the current rectangle, so the fade fits any width.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QLinearGradient gradient(rect().topLeft(), rect().topRight());
        gradient.setColorAt(0, palette().color(QPalette::Highlight));
        gradient.setColorAt(1, palette().color(QPalette::Window));
        painter.fillRect(rect(), gradient);
    }
};

QLabel *newLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

TProgressFormEx::TProgressFormEx(TGeneralDataModule *owner, int kind, QWidget *parentWindow)
    : QWidget(parentWindow,
              Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint),
      m_owner(owner), m_kind(kind)
{
    setObjectName(QStringLiteral("ProgressFormEx"));
    // Closing deletes the form, so it has to be created with new, never on the stack.
    setAttribute(Qt::WA_DeleteOnClose);
    // Modal to the main window without a loop of its own: the job runs on, the
    // main window takes no input and the window stays in front of it.
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Please wait"));
    QFont face = TUserInterface::Create()->MessageFont();
    face.setFamily(QStringLiteral("Tahoma"));
    setFont(face);
    setFixedSize(Width, FullHeight);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    MainPanel = new QFrame(this);
    MainPanel->setObjectName(QStringLiteral("MainPanel"));
    MainPanel->setAutoFillBackground(true);
    MainPanel->setBackgroundRole(QPalette::Base);
    MainPanel->setFrameShape(QFrame::StyledPanel);
    auto *panel = new QHBoxLayout(MainPanel);
    panel->setContentsMargins(10, 8, 10, 8);
    ProgressImage = newLabel(MainPanel, "ProgressImage");
    ProgressImage->setFixedSize(48, 48);
    ProgressImage->setAlignment(Qt::AlignCenter);
    panel->addWidget(ProgressImage, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    HeaderLabel = newLabel(MainPanel, "HeaderLabel");
    QFont bold = font();
    bold.setBold(true);
    HeaderLabel->setFont(bold);
    LongLabel = newLabel(MainPanel, "LongLabel");
    LongLabel->setWordWrap(true);
    texts->addWidget(HeaderLabel);
    texts->addWidget(LongLabel, 1);
    panel->addLayout(texts, 1);
    layout->addWidget(MainPanel);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(10, 0, 10, 0);
    FileCounterLabel = newLabel(this, "FileCounterLabel");
    FilenameLabel = newLabel(this, "FilenameLabel");
    // A long path must not widen the fixed window.
    FilenameLabel->setMinimumWidth(1);
    FilenameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setTextVisible(false);
    // A range of 0 to 0 makes the bar a busy indicator, which suits a job whose length is not
    // known until StartProgress.
    ProgressBar->setRange(0, 0);
    ProgressBar->setValue(0);
    body->addWidget(FileCounterLabel);
    body->addWidget(FilenameLabel);
    body->addWidget(ProgressBar);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    // Hidden at first, and this class does not show it: code that can be cancelled has to do so
    // through the public member.
    CancelButton->hide();
    connect(CancelButton, &QPushButton::clicked, this, &TProgressFormEx::cancelClicked);
    buttons->addWidget(CancelButton);
    body->addLayout(buttons);
    layout->addLayout(body);
    layout->addStretch(1);

    WavePanel = new TWavePanel(this);
    WavePanel->setObjectName(QStringLiteral("WavePanel"));
    WavePanel->setFixedHeight(24);
    WavePanel->hide();
    layout->addWidget(WavePanel);

    // Guards the table: kind -1 or 21 would read outside its 21 rows.
    if (kind >= 0 && kind < KindCount) {
        const KindLook &look = kKinds[kind];
        m_pictureName = QLatin1String(look.picture);
        ProgressImage->setPixmap(style()->standardIcon(look.icon).pixmap(32, 32));
        const auto engine = TTranslationEngine::Create();
        HeaderLabel->setText(
            engine->GetTextDef(QStringLiteral("ProgressFormEx"), look.headerText, QString()));
        LongLabel->setText(engine->GetTextDef(QStringLiteral("ProgressFormEx"), look.longText, QString()));
    }
}

TProgressFormEx::~TProgressFormEx()
{
    // Reached whether the window was closed or deleted, so the owner hears of both. The form's own
    // members and child widgets still exist during this call.
    if (m_owner)
        m_owner->progressFormGone(this);
}

void TProgressFormEx::showEvent(QShowEvent *event)
{
    FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
    // A tool window the toolkit does not centre on its owner by itself.
    WindowFit::CentreOn(this, parentWidget());
    QWidget::showEvent(event);
}

void TProgressFormEx::StartProgress(int maximum, int step, const QString &captionFormat)
{
    try {
        m_captionFormat = captionFormat;
        // A negative maximum counts as 0 and gives the busy indicator again; 250 gives a range of
        // 0 to 250.
        ProgressBar->setRange(0, qMax(0, maximum));
        ProgressBar->setValue(0);
        // QProgressBar has no step of its own, so the value is kept as a dynamic property. StepTo
        // takes absolute positions and does not use it.
        ProgressBar->setProperty("step", step);
        ProgressBar->show();
        FilenameLabel->setText(captionFormat.isEmpty() ? QString()
                                                       : FormatLogText(captionFormat, {0, maximum}));
        FilenameLabel->show();
        // Set before events are let through, so a StepTo that is reached from one of them already
        // moves the bar.
        m_started = true;
        // Stays the last step: the user may close the window during the call, so no member may be
        // touched after it.
        if (m_owner)
            m_owner->pumpEvents();
    } catch (const std::exception &e) {
        Log(QStringLiteral("StartProgress: ") + QString::fromUtf8(e.what()), LogLevel::Error);
    }
}

void TProgressFormEx::StepTo(int position, const QString &text)
{
    // QProgressBar ignores a value outside its range, so the position is clamped first: with a
    // maximum of 250, 260 moves the bar to 250 and -1 to 0. Before StartProgress only the labels
    // change.
    if (m_started)
        ProgressBar->setValue(qBound(ProgressBar->minimum(), position, ProgressBar->maximum()));
    FilenameLabel->setText(text);
    const QString counter = TTranslationEngine::Create()->GetTextDef(QStringLiteral("Misc Strings"), 8,
                                                                     QStringLiteral("%d of %d"));
    FileCounterLabel->setText(FormatLogText(counter, {position, ProgressBar->maximum()}));
    repaintLabels();
}

void TProgressFormEx::SetCounterText(const QString &text)
{
    // The bar keeps its position; only the labels change.
    FileCounterLabel->setText(text);
    FilenameLabel->clear();
    repaintLabels();
}

void TProgressFormEx::SetLabels(const QString &counterText, const QString &fileName)
{
    FileCounterLabel->setText(counterText);
    FilenameLabel->setText(fileName);
    repaintLabels();
}

bool TProgressFormEx::Cancelled()
{
    // The events let through below can delete this form. The guarded pointer becomes null then,
    // and it has to be tested before m_cancelled, which would otherwise be read from freed memory.
    const QPointer<TProgressFormEx> self(this);
    if (m_owner)
        m_owner->pumpEvents();
    // Closed by its close box meanwhile: no window, nothing cancelled.
    return self && m_cancelled;
}

void TProgressFormEx::cancelClicked()
{
    // Nothing in this class resets the flag, so a form once cancelled stays cancelled, even after
    // another StartProgress.
    m_cancelled = true;
    DatabaseGuiContext().CancelTools();
}

void TProgressFormEx::repaintLabels()
{
    // A hidden window has nothing to paint and does not start the clock, so the first call after
    // it is shown can paint at once.
    if (!isVisible())
        return;
    // Within the interval update() only queues a paint for when events are next handled, so a text
    // replaced before that is never seen. With a step every 10 ms, one in four is painted at once:
    // those at 0, 40 and 80 ms.
    if (m_lastPaint.isValid() && m_lastPaint.elapsed() < kProgressRepaintIntervalMs) {
        FileCounterLabel->update();
        FilenameLabel->update();
        return;
    }
    FileCounterLabel->repaint();
    FilenameLabel->repaint();
    // Started after painting, so the time the painting took does not use up the interval.
    m_lastPaint.start();
}
