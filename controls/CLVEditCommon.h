#pragma once

#include <QColor>
#include <QFrame>
#include <QObject>
#include <QPixmap>
#include <QToolButton>

#include <functional>
#include <vector>

class QCheckBox;
class QIcon;
class QKeyEvent;
class QLineEdit;

// Shared look and behaviour of the tag editors' field controls: the colour rule
// of an editor's background, the Alt+L lock key and the borderless composite
// panel that holds an editor, a lock box and sometimes a save-field button.

// The four background colours a field editor can take.
QColor ClvLockedColor();   // locked field: the tool-tip background
QColor ClvModifiedColor(); // changed against the file: light green
QColor ClvOffColor();      // read-only, switched off or disabled: button face
QColor ClvWindowColor();   // plain field: the text-field base

// Paints the editor's text-field background (every colour group, so a disabled
// editor shows it too).
void ClvPaintEditor(QWidget *editor, const QColor &colour);
// The background colour last painted on the editor.
QColor ClvEditorColor(const QWidget *editor);

// Button glyph of a strip of `count` images side by side (normal, disabled,
// pressed, down), as the program's button bitmaps hold them.
QIcon ClvGlyphIcon(const QPixmap &strip, int count);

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

// Maximum text length of a field that limits typing and pasting only: a text
// loaded from a file is shown whole (QLineEdit's own limit would cut it, and
// the cut text would then be written back).
class TCLVTypingLimit : public QObject {
    Q_OBJECT
public:
    explicit TCLVTypingLimit(QLineEdit *edit);
    // 0: no limit.
    int Limit() const { return m_limit; }
    void SetLimit(int value) { m_limit = qMax(0, value); }
    // The limit of the edit's filter; 0 when it has none.
    static int LimitOf(const QLineEdit *edit);
    static void SetLimitOf(QLineEdit *edit, int value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_edit;
    int m_limit = 0;
};

// The save-field button: a flat button that, as a toggle (PushButton), says
// whether the field is to be written. Its glyph is a strip of NumIcons images.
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
    QPixmap Glyph() const { return m_glyph; }
    void SetGlyph(const QPixmap &glyph);
    int NumIcons() const { return m_numIcons; }
    void SetNumIcons(int value);

private:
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
    // With `stretch` the part keeps both edges' distances (anchored left and
    // right), otherwise it moves with the right edge. The distance to the right
    // edge is taken now and again by UpdateAnchor after a part is placed, so a
    // resize that Qt delivers late (hidden panel) still lands where it should.
    void AnchorRight(QWidget *part, bool stretch);
    void UpdateAnchor(QWidget *part);
    // Lock-box caption: with AutoSize the box first becomes as wide as the
    // caption in the panel's font plus 19 pixels.
    void ApplyCheckCaption(QCheckBox *box, const QString &caption);
    // Lock-box width: an editor left of the box's new right edge moves to width + 19.
    void ApplyCheckWidth(QCheckBox *box, QWidget *editor, int width);
    // The lock box at the left edge: 18 wide, unchecked, no caption, no tab stop.
    QCheckBox *CreateLockBox();

    void resizeEvent(QResizeEvent *event) override;

private:
    struct Anchor {
        QWidget *part;
        bool stretch;
        int gap;
    };
    std::vector<Anchor> m_anchors;
    int m_tabIndex = -1;
    QString m_panelCaption;
    bool m_autoSize = false;
};
