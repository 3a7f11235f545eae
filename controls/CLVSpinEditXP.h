#pragma once

#include <QLineEdit>
#include <QPixmap>
#include <QToolButton>
#include <QWidget>

class QTimer;

// An arrow that repeats while held: one step on press, the next after
// InitRepeatPause, then every RepeatPause, until released.
class TTimerSpeedButton : public QToolButton {
    Q_OBJECT
public:
    static constexpr int InitRepeatPause = 400;
    static constexpr int RepeatPause = 100;

    explicit TTimerSpeedButton(QWidget *parent = nullptr);

    bool AllowTimer() const { return m_allowTimer; }
    void SetAllowTimer(bool value) { m_allowTimer = value; }
    // The repeat timer, created on the first press; null before.
    QTimer *RepeatTimer() const { return m_repeatTimer; }

public slots:
    // One tick of the repeat timer (public so tests can drive the sequence
    // without waiting on the clock).
    void TimerExpired();

signals:
    // A step: on press and on every repeat tick while still held.
    void Click();
    void MousePressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QTimer *m_repeatTimer = nullptr;
    bool m_allowTimer = true;
};

// The pair of arrows beside a spin edit's text part.
class TSpinButton : public QWidget {
    Q_OBJECT
public:
    explicit TSpinButton(QWidget *parent = nullptr);

    TTimerSpeedButton *UpButton() const { return m_up; }
    TTimerSpeedButton *DownButton() const { return m_down; }
    // The arrow with the focus mark (Space clicks it).
    TTimerSpeedButton *FocusedButton() const { return m_focused; }

    QWidget *FocusControl() const { return m_focusControl; }
    void SetFocusControl(QWidget *control) { m_focusControl = control; }

    QPixmap UpGlyph() const { return m_upGlyph; }
    void SetUpGlyph(const QPixmap &glyph);
    QPixmap DownGlyph() const { return m_downGlyph; }
    void SetDownGlyph(const QPixmap &glyph);
    int UpNumGlyphs() const { return m_upNumGlyphs; }
    void SetUpNumGlyphs(int value);
    int DownNumGlyphs() const { return m_downNumGlyphs; }
    void SetDownNumGlyphs(int value);

    bool ControlEnabled() const { return m_up->isEnabled(); }
    void SetControlEnabled(bool value);

signals:
    void OnUpClick();
    void OnDownClick();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void PlaceArrows();
    void ArrowClick(TTimerSpeedButton *button);
    void ArrowPressed(TTimerSpeedButton *button);
    void SetFocusBtn(TTimerSpeedButton *button);
    void ApplyGlyph(TTimerSpeedButton *button, const QPixmap &glyph, int count, Qt::ArrowType arrow);

    TTimerSpeedButton *m_up;
    TTimerSpeedButton *m_down;
    TTimerSpeedButton *m_focused;
    QWidget *m_focusControl = nullptr;
    QPixmap m_upGlyph, m_downGlyph;
    int m_upNumGlyphs = 1, m_downNumGlyphs = 1;
};

// The text part of the spin edit: takes digits only and knows the range.
class TCLVSpinEditEditControl : public QLineEdit {
    Q_OBJECT
public:
    explicit TCLVSpinEditEditControl(QWidget *parent = nullptr);

    int MinValue() const { return m_minValue; }
    void SetMinValue(int value) { m_minValue = value; }
    int MaxValue() const { return m_maxValue; }
    void SetMaxValue(int value) { m_maxValue = value; }
    int Increment() const { return m_increment; }
    void SetIncrement(int value) { m_increment = value; }
    bool EditorEnabled() const { return m_editorEnabled; }
    void SetEditorEnabled(bool value) { m_editorEnabled = value; }
    bool AutoSelect() const { return m_autoSelect; }
    void SetAutoSelect(bool value) { m_autoSelect = value; }
    // Limits what the user enters (0: none); a value set from code is shown whole.
    int TypingLimit() const;
    void SetTypingLimit(int value);

    // The text as an integer; MinValue when it is not one. A number beyond the
    // integer range reads as the nearest end of it.
    int Value() const;
    // Clamped to MinValue..MaxValue unless the two are equal, then shown.
    void SetValue(qint64 value);
    int CheckValue(qint64 value) const;

    void UpClick();
    void DownClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    bool IsValidChar(QChar c) const;
    bool CanPasteOrCut() const { return m_editorEnabled && !isReadOnly(); }

    int m_minValue = 0;
    int m_maxValue = 0;
    int m_increment = 1;
    bool m_editorEnabled = true;
    bool m_autoSelect = true;
};

// Integer input with arrows that remembers the value it was loaded with and
// reports whether the user changed it.
class TCLVSpinEditXP : public QWidget {
    Q_OBJECT
public:
    explicit TCLVSpinEditXP(QWidget *parent = nullptr);

    int Value() const { return m_edit->Value(); }
    void SetValue(qint64 value) { m_edit->SetValue(value); }
    // Shows the value and takes it as the loaded one: State becomes false.
    void LoadValue(int value);
    // Sets the value; the change handling runs as for an edit by the user.
    void SetValueNotify(int value);

    int MinValue() const { return m_edit->MinValue(); }
    void SetMinValue(int value) { m_edit->SetMinValue(value); }
    // 0 means no upper limit for the arrows.
    int MaxValue() const { return m_edit->MaxValue(); }
    void SetMaxValue(int value) { m_edit->SetMaxValue(value); }
    int Increment() const { return m_edit->Increment(); }
    void SetIncrement(int value) { m_edit->SetIncrement(value); }
    // 0 means no limit.
    int MaxLength() const;
    void SetMaxLength(int value);
    QString SpinEditText() const { return m_edit->text(); }
    void SetSpinEditText(const QString &text) { m_edit->setText(text); }
    bool State() const { return m_state; }
    void SetState(bool value) { m_state = value; }

    bool ControlEnabled() const { return m_edit->isEnabled(); }
    void SetControlEnabled(bool value);
    QColor SpinColor() const;
    void SetSpinColor(const QColor &colour);
    QColor ControlColor() const { return m_controlColor; }
    void SetControlColor(const QColor &colour);

    TSpinButton *SpinButton() const { return m_button; }
    TCLVSpinEditEditControl *EditControl() const { return m_edit; }

    void UpClick();
    void DownClick();

signals:
    void OnChange();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void TextChanged();
    void PlaceParts();

    TCLVSpinEditEditControl *m_edit;
    TSpinButton *m_button;
    QString m_loadedText;
    bool m_state = false;
    QColor m_controlColor;
};
