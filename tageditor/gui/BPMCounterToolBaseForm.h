#pragma once

#include "tageditor/core/BPMTapCounter.h"

#include "foundation/gui/DialogBase.h"

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// "Beats Per Minute Counter": the user taps Beat on every beat of the song and
// reads the BPM off the taps and the time since the first one.
class TBPMCounterToolBaseForm : public TDialogBaseForm {
    Q_OBJECT
public:
    explicit TBPMCounterToolBaseForm(QWidget *owner = nullptr, TBPMTapCounter::Clock clock = {});

    // Shows the counter modally; text is the BPM as the tag fields store it
    // (empty when no BPM was counted), whatever the result. The modal result.
    static int Execute(QString &text, QWidget *owner = nullptr);

    QString ResultText() const;
    const TBPMTapCounter &Counter() const { return m_counter; }

    QLineEdit *bpmEdit = nullptr;
    QLabel *timeLabel = nullptr;
    QLabel *beatsLabel = nullptr;
    QAction *actBeat = nullptr;
    QAction *actStop = nullptr;
    QAction *actClear = nullptr;
    QPushButton *BeatButton = nullptr;
    QPushButton *StopButton = nullptr;
    QPushButton *ClearButton = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QTimer *Timer = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void beat();
    void stop();
    void clear();
    void refreshLabels();

    TBPMTapCounter m_counter;
};
