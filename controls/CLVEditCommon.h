#pragma once

#include <QCheckBox>
#include <QColor>
#include <QFrame>
#include <QLineEdit>
#include <QObject>
#include <QPixmap>
#include <QToolButton>
#include <QValidator>

#include <functional>
#include <vector>

class QComboBox;
class QIcon;
class QKeyEvent;

// Shared look and behaviour of the tag editors' field controls: the colour rule
// of an editor's background, the Alt+L lock key and the borderless composite
// panel that holds an editor, a lock box and sometimes a save-field button.

// The four background colours a field editor can take.
QColor ClvLockedColor();   // locked field: the tool-tip background
QColor ClvModifiedColor(); // changed against the file: light green
QColor ClvOffColor();      // read-only, switched off or disabled: button face
QColor ClvWindowColor();   // plain field: the text-field base
// A field editor's colour: off, else locked, else modified, else plain.
QColor ClvStateColor(bool off, bool locked, bool modified);

// Paints the editor's text-field background (every colour group, so a disabled
// editor shows it too).
void ClvPaintEditor(QWidget *editor, const QColor &colour);
// The background colour last painted on the editor.
QColor ClvEditorColor(const QWidget *editor);

// The texts of a combo's items, in order.
QStringList ClvComboItems(const QComboBox *combo);

// A part that shows a caption (check box, radio button, label) made as wide as
// the caption needs in its font, and never narrower than minWidth.
void ClvFitCaption(QWidget *part, int minWidth);

// Caption colour of a lock box or radio button.
QColor ClvCheckColor(const QWidget *box);
void ClvSetCheckColor(QWidget *box, const QColor &colour);

// Button glyph of a strip of `count` images side by side (normal, disabled,
// pressed, down), as the program's button bitmaps hold them.
QIcon ClvGlyphIcon(const QPixmap &strip, int count);
// The built-in strips: the save-field button's four images and the edit
// button's three (normal, disabled, pressed).
QPixmap ClvSaveFieldGlyph();
QPixmap ClvEditButtonGlyph();
constexpr int ClvSaveFieldGlyphCount = 4;
constexpr int ClvEditButtonGlyphCount = 3;

// Alt+L on an editor: raises the toggle callback and keeps the key from
// reaching mnemonics or shortcuts while the editor has the focus.
class TCLVLockKeyFilter : public QObject {
    Q_OBJECT
public:
    TCLVLockKeyFilter(QWidget *editor, std::function<void()> toggle);
    static bool IsLockKey(const QKeyEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_toggle;
};

// The one rule every change by the user passes, typed, pasted, dropped or
// composed by an input method alike: the inserted text keeps only the
// characters the field takes and is cut to the room the length limit leaves.
// Text the program sets is taken whole, so a longer text loaded from a file is
// never cut (QLineEdit's own limit would cut it, and the cut text would then be
// written back). Fields with an input mask take their length from the mask.
class TCLVInputRule : public QValidator {
    Q_OBJECT
public:
    // One change by the user seen as a single replacement of `removed` at
    // `start` by `inserted`; the caret after the change tells where.
    struct Change {
        int start = 0;
        QString removed;
        QString inserted;
    };
    static Change Diff(const QString &before, const QString &after, int caretAfter);

    // Attached to the edit as its validator; owned by it.
    explicit TCLVInputRule(QLineEdit *edit);
    // The edit's rule, made on first use.
    static TCLVInputRule *Of(QLineEdit *edit);
    // The limit of the edit's rule; 0 when it has none.
    static int LimitOf(const QLineEdit *edit);

    // 0: no limit.
    int Limit() const { return m_limit; }
    void SetLimit(int value) { m_limit = qMax(0, value); }
    // Which characters the field takes; all when not set.
    void SetAccepts(std::function<bool(QChar)> accepts) { m_accepts = std::move(accepts); }

    State validate(QString &input, int &pos) const override;

signals:
    // After the text changed by the user's hand, not by the program.
    void Edited();

protected:
    // The text after the user's change of `before`, and its caret; false when
    // nothing of the change is kept.
    virtual bool Apply(const QString &before, const Change &change, QString &text, int &caret) const;

private:
    QString Accepted(const QString &inserted) const;

    QLineEdit *m_edit;
    mutable QString m_before;
    int m_limit = 0;
    std::function<bool(QChar)> m_accepts;
    mutable bool m_userChange = false;
};

// The save-field button: a flat button that, as a toggle (PushButton), says
// whether the field is to be written. Its glyph is a strip of NumIcons images;
// until one is given it shows the built-in disk, so it is never a blank face.
class TCLVSaveFieldButton : public QToolButton {
    Q_OBJECT
public:
    explicit TCLVSaveFieldButton(QWidget *parent = nullptr);

    // A toggle (group index 1, all-up allowed) or a plain button.
    bool PushButton() const { return isCheckable(); }
    void SetPushButton(bool value);
    // Down is only held by a toggle; set from code it raises no click.
    bool Down() const { return isCheckable() && isChecked(); }
    void SetDown(bool value);
    // The glyph given; null while the built-in one shows.
    QPixmap Glyph() const { return m_glyph; }
    void SetGlyph(const QPixmap &glyph);
    int NumIcons() const { return m_numIcons; }
    void SetNumIcons(int value);

private:
    void ApplyGlyph();

    QPixmap m_glyph;
    int m_numIcons = 1;
};

// Base of the composites: a borderless panel whose parts sit at fixed pixel
// positions and may follow its right edge when it is resized.
class TCLVPanel : public QFrame {
    Q_OBJECT
public:
    explicit TCLVPanel(QWidget *parent = nullptr);

    int TabIndex() const { return m_tabIndex; }
    void SetTabIndex(int value) { m_tabIndex = value; }
    QString PanelCaption() const { return m_panelCaption; }
    void SetPanelCaption(const QString &value) { m_panelCaption = value; }
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool value) { m_autoSize = value; }

protected:
    // Widens the parts that show captions to what their captions need in the
    // font here (the designed widths are minimums) and moves what follows out
    // of their way. Runs after every caption change, also one made from
    // outside, such as a translation. The base fits the lock boxes named by
    // FitLockBox.
    virtual void FitCaptions();
    bool event(QEvent *event) override;
    // From now on the box is as wide as its caption needs, and `editor` (may
    // be null) makes room for it by the width rule.
    void FitLockBox(QCheckBox *box, QWidget *editor);

    // With `stretch` the part keeps both edges' distances (anchored left and
    // right), otherwise it moves with the right edge. The distance to the right
    // edge is taken now and again by UpdateAnchor after a part is placed, so a
    // resize that Qt delivers late (hidden panel) still lands where it should.
    void AnchorRight(QWidget *part, bool stretch);
    void UpdateAnchor(QWidget *part);
    // Lock-box caption: with AutoSize the box first becomes as wide as the
    // caption in the panel's font plus 19 pixels; then the width rule below.
    void ApplyCheckCaption(QCheckBox *box, const QString &caption, QWidget *editor = nullptr);
    // Lock-box width, at least what its caption needs: an editor left of the
    // box's new right edge moves to width + 19. A stretched editor keeps its
    // right edge; a fixed-width one takes the parts after it along, so nothing
    // runs over its buttons.
    void ApplyCheckWidth(QCheckBox *box, QWidget *editor, int width);
    bool IsStretched(const QWidget *part) const;
    // The lock box at the left edge: 18 wide, unchecked, no caption, no tab stop.
    QCheckBox *CreateLockBox();
    // The save-field button "SaveFieldButton" at 130..151, 21 high.
    TCLVSaveFieldButton *CreateSaveFieldButton();

    void resizeEvent(QResizeEvent *event) override;

private:
    struct Anchor {
        QWidget *part;
        bool stretch;
        int gap;
    };
    std::vector<Anchor> m_anchors;
    std::vector<std::pair<QCheckBox *, QWidget *>> m_lockBoxes;
    int m_tabIndex = -1;
    QString m_panelCaption;
    bool m_autoSize = false;
};

// Base of the fields whose editor is one line edit "Editor" at 50..130, 21
// high, with the lock box "LockCheckBox" left of it; Alt+L in the editor
// toggles the lock box.
class TCLVLineField : public TCLVPanel {
    Q_OBJECT
public:
    int EditWidth() const { return m_edit->width(); }
    void SetEditWidth(int value);
    int MaxLength() const;
    void SetMaxLength(int value);
    bool Locked() const;
    void SetLocked(bool value);
    QColor LockedColor() const { return m_lockedColor; }
    // Repaints a disabled editor (locked or switched off) in the new colour.
    virtual void SetLockedColor(const QColor &colour);
    int ChkWidth() const;
    void SetChkWidth(int value) { ApplyCheckWidth(m_lockBox, m_edit, value); }
    QString ChkCaption() const;
    void SetChkCaption(const QString &caption) { ApplyCheckCaption(m_lockBox, caption, m_edit); }
    bool State() const { return m_state; }

    QLineEdit *Editor() const { return m_edit; }
    QCheckBox *LockBox() const { return m_lockBox; }

signals:
    void OnCheckBoxClick();

protected:
    explicit TCLVLineField(QWidget *parent);

    virtual void LockCheckBoxClick() = 0;
    // Switched on, the lock box is usable and the lock decides whether the
    // editor is; switched off, both are disabled and the editor greyed.
    void EnableEditor(bool on);
    // The editor's text, without its textChanged.
    void SetTextSilently(const QString &text);

    bool m_state = false;
    QColor m_lockedColor;
    QLineEdit *m_edit;
    QCheckBox *m_lockBox;
};

// A line field with a save-field button; the derived field creates the button
// (CreateSaveFieldButton) once its own parts stand.
class TCLVButtonLineField : public TCLVLineField {
    Q_OBJECT
public:
    int ButtonLeft() const { return m_button->x(); }
    virtual void SetButtonLeft(int value);
    QPixmap ButtonGlyph() const { return m_button->Glyph(); }
    void SetButtonGlyph(const QPixmap &glyph) { m_button->SetGlyph(glyph); }
    int ButtonWidth() const { return m_button->width(); }
    void SetButtonWidth(int value);
    bool SaveField() const { return m_button->Down(); }
    // Handled as a click on the button.
    void SetSaveField(bool value);
    bool PushButton() const { return m_button->PushButton(); }
    void SetPushButton(bool value) { m_button->SetPushButton(value); }
    int NumIcons() const { return m_button->NumIcons(); }
    void SetNumIcons(int value) { m_button->SetNumIcons(value); }
    int EditLeft() const { return m_edit->x(); }
    void SetEditLeft(int value);

    TCLVSaveFieldButton *SaveFieldButton() const { return m_button; }

signals:
    void OnButtonClick();

protected:
    using TCLVLineField::TCLVLineField;

    virtual void SaveFieldButtonClick() = 0;

    bool m_loadedSaveField = false;
    TCLVSaveFieldButton *m_button = nullptr;
};
