#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QWidget>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class TGeneralDataModule;

// The one progress window of long jobs (kinds 0..20: a picture and two texts of
// the language file's category "ProgressFormEx"). A tool window above the main
// window, modal to it but shown without a loop of its own, so the job goes on
// while the main window takes no input; closing it by its close box frees it.
// The general data module creates, drives and frees it (TGeneralDataModule.h).
class TProgressFormEx : public QWidget {
    Q_OBJECT
public:
    static constexpr int KindCount = 21;
    // Height with the Cancel button; without it the window is 30 pixels lower.
    static constexpr int FullHeight = 232;
    static constexpr int Width = 440;

    // Any kind outside 0..20 leaves picture and texts empty.
    TProgressFormEx(TGeneralDataModule *owner, int kind, QWidget *parentWindow);
    ~TProgressFormEx() override;

    int Kind() const { return m_kind; }
    // The program picture the kind shows ("IDI_PRG_DB_OPERATION"); empty for none.
    QString PictureName() const { return m_pictureName; }

    // Shows the bar with that maximum, position 0 and step; the file-name label
    // shows the caption format filled with position and maximum. Lets pending
    // events through. Never throws.
    void StartProgress(int maximum, int step, const QString &captionFormat);
    // Once started the bar moves to position; the file-name label shows text and
    // the counter "position of maximum" ("Misc Strings" 8).
    void StepTo(int position, const QString &text);
    // A status text in place of the counter; the file-name label is emptied.
    void SetCounterText(const QString &text);
    void SetLabels(const QString &counterText, const QString &fileName);
    // Lets pending events through (the Cancel button among them), then answers.
    bool Cancelled();
    bool Started() const { return m_started; }

    QLabel *FileCounterLabel = nullptr;
    QLabel *FilenameLabel = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QPushButton *CancelButton = nullptr;
    QFrame *MainPanel = nullptr;
    QLabel *LongLabel = nullptr;
    QLabel *HeaderLabel = nullptr;
    QLabel *ProgressImage = nullptr;
    QWidget *WavePanel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void cancelClicked();
    // Labels repaint at once, but not more often than the eye can follow: a job
    // of many thousand small steps must not spend its time painting.
    void repaintLabels();

    TGeneralDataModule *m_owner;
    int m_kind;
    QString m_pictureName;
    QString m_captionFormat;
    bool m_cancelled = false;
    bool m_started = false;
    QElapsedTimer m_lastPaint;
};
