/*
 * Counts taps made along with a song and shows the resulting BPM, the elapsed time and the number
 * of taps. The buttons trigger actions, whose slots drive the tap counter; the timer only keeps
 * the labels moving between taps. Stop and Clear take turns: Stop is enabled while a count runs,
 * Clear while none does. The result is derived from the text in bpmEdit, so whatever changes that
 * field also changes what Execute() hands back.
 */
#include "BPMCounterToolBaseForm.h"

#include "ActionButton.h"

#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

namespace {

// In milliseconds, so the labels are refreshed about 20 times a second while a count runs.
constexpr int kTimerInterval = 50;

QLabel *newLabel(QWidget *parent, const char *name, const QString &caption)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

TBPMCounterToolBaseForm::TBPMCounterToolBaseForm(QWidget *owner, TBPMTapCounter::Clock clock)
    : TDialogBaseForm(owner), m_counter(std::move(clock))
{
    setObjectName(QStringLiteral("BPMCounterToolBaseForm"));
    setWindowTitle(QStringLiteral("Beats Per Minute Counter"));
    ATTitlePanel->SetTitle(QStringLiteral("Calculate the BPM for the song"));
    ATTitlePanel->SetCaption(QStringLiteral("Push the beat button for every beat in the song"));
    resize(360, 260);

    const auto newAction = [this](const char *name, const QString &caption) {
        auto *action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    actBeat = newAction("actBeat", QStringLiteral("&Beat"));
    actStop = newAction("actStop", QStringLiteral("&Stop"));
    actClear = newAction("actClear", QStringLiteral("&Clear"));

    auto *grid = new QGridLayout(ClientArea);
    grid->setContentsMargins(12, 12, 12, 4);
    auto *bpmLabel = newLabel(ClientArea, "BPMLabel", QStringLiteral("B&eats Per Minute:"));
    bpmEdit = new QLineEdit(ClientArea);
    bpmEdit->setObjectName(QStringLiteral("bpmEdit"));
    bpmEdit->setReadOnly(true);
    bpmLabel->setBuddy(bpmEdit);
    timeLabel = newLabel(ClientArea, "timeLabel", QStringLiteral("00:00"));
    beatsLabel = newLabel(ClientArea, "beatsLabel", QStringLiteral("0"));
    BeatButton = NewActionButton(ClientArea, "BeatButton", actBeat);
    StopButton = NewActionButton(ClientArea, "StopButton", actStop);
    ClearButton = NewActionButton(ClientArea, "ClearButton", actClear);
    grid->addWidget(bpmLabel, 0, 0);
    grid->addWidget(bpmEdit, 0, 1, 1, 2);
    grid->addWidget(newLabel(ClientArea, "ElapsedLabel", QStringLiteral("Elapsed Time:")), 1, 0);
    grid->addWidget(timeLabel, 1, 1, 1, 2);
    grid->addWidget(newLabel(ClientArea, "NumberLabel", QStringLiteral("Number Of Beats:")), 2, 0);
    grid->addWidget(beatsLabel, 2, 1, 1, 2);
    grid->addWidget(BeatButton, 3, 0);
    grid->addWidget(StopButton, 3, 1);
    grid->addWidget(ClearButton, 3, 2);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(1, 1);
    // Fills in the two button pointers, so it has to come before OKButton is used.
    AddOKCancelButtons(OKButton, CancelButton);
    // Enter taps the beat, as the beat button has the focus.
    OKButton->setDefault(false);
    OKButton->setAutoDefault(false);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(kTimerInterval);
    connect(Timer, &QTimer::timeout, this, &TBPMCounterToolBaseForm::refreshLabels);
    connect(actBeat, &QAction::triggered, this, &TBPMCounterToolBaseForm::beat);
    connect(actStop, &QAction::triggered, this, &TBPMCounterToolBaseForm::stop);
    connect(actClear, &QAction::triggered, this, &TBPMCounterToolBaseForm::clear);
}

int TBPMCounterToolBaseForm::Execute(QString &text, QWidget *owner)
{
    TBPMCounterToolBaseForm form(owner);
    const int result = form.exec();
    // Read after exec() returns and while the form still exists; the text is overwritten even when
    // the dialog was cancelled.
    text = form.ResultText();
    return result;
}

void TBPMCounterToolBaseForm::showEvent(QShowEvent *event)
{
    TDialogBaseForm::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Leaving here keeps such an event from wiping a count in progress.
    if (event->spontaneous())
        return;
    FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
    actStop->setEnabled(false);
    Timer->stop();
    actClear->setEnabled(true);
    m_counter.Stop();
    // Comes after the translation, so the readings start at 00:00 and 0 whatever the translation
    // did to those labels.
    clear();
    BeatButton->setFocus();
}

QString TBPMCounterToolBaseForm::ResultText() const
{
    return TBPMTapCounter::ResultText(bpmEdit->text());
}

void TBPMCounterToolBaseForm::beat()
{
    // Only a tap that finds the counter at rest switches the two actions; further taps of the same
    // run leave them alone.
    if (!m_counter.Running()) {
        actStop->setEnabled(true);
        actClear->setEnabled(false);
    }
    // Starting a running QTimer restarts its interval, so each tap puts off the next timeout by 50
    // ms. The labels do not lag for it, because refreshLabels() is also called directly below.
    Timer->start();
    m_counter.Beat();
    bpmEdit->setText(m_counter.BPMText());
    refreshLabels();
}

// The readings stay on screen, and since bpmEdit is left alone ResultText() still works from the
// last BPM after stopping.
void TBPMCounterToolBaseForm::stop()
{
    m_counter.Stop();
    actStop->setEnabled(false);
    Timer->stop();
    actClear->setEnabled(true);
}

// Also called by showEvent(). It empties bpmEdit along with the counter, so a BPM from an earlier
// count cannot be returned as the result.
void TBPMCounterToolBaseForm::clear()
{
    m_counter.Clear();
    bpmEdit->clear();
    timeLabel->setText(QStringLiteral("00:00"));
    beatsLabel->setText(QStringLiteral("0"));
}

// Runs on each timeout and after each tap. The BPM is not refreshed here, as beat() writes it with
// every tap.
void TBPMCounterToolBaseForm::refreshLabels()
{
    timeLabel->setText(m_counter.ElapsedText());
    beatsLabel->setText(QString::number(m_counter.Taps()));
}
