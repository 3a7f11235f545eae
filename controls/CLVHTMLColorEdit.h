#pragma once

#include <QLineEdit>
#include <QPointer>

// An edit that holds a colour as six hexadecimal digits RRGGBB. Typing
// overwrites the digit after the caret and Backspace zeroes the one before it,
// so the text keeps its six digits; an attached control shows the colour.
class TCLVHTMLColorEditBase : public QLineEdit {
    Q_OBJECT
public:
    explicit TCLVHTMLColorEditBase(QWidget *parent = nullptr);

    QString HTMLColor() const { return text(); }
    // Every "#" is dropped and at most six characters are kept.
    void SetHTMLColor(const QString &value);
    // A colour value $00BBGGRR read from the digits (a short text counts as
    // padded with leading zeros).
    int RGBColor() const;
    // Shows the colour as RRGGBB; the attached control keeps its colour.
    void SetRGBColor(int value);
    void SetRGBColor(const QColor &colour);
    // The colour of the digits.
    QColor Color() const;

    // 0-9, A-F and a-f; any other character counts 0.
    static int HexPairToByte(const QString &pair);
    static QString ColorToHTMLColor(const QColor &colour);
    static QColor ColorOfRGB(int value);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    virtual void UpdateAttached() = 0;
};

// Paints an attached panel.
class TCLVHTMLColorEdit : public TCLVHTMLColorEditBase {
    Q_OBJECT
public:
    explicit TCLVHTMLColorEdit(QWidget *parent = nullptr);

    QWidget *ColorPanel() const { return m_panel; }
    void SetColorPanel(QWidget *panel) { m_panel = panel; }

protected:
    void UpdateAttached() override;

private:
    QPointer<QWidget> m_panel;
};

// Sets the "SelectionColor" property of an attached colour-picker button.
class TCLVHTMLColorEditEx : public TCLVHTMLColorEditBase {
    Q_OBJECT
public:
    explicit TCLVHTMLColorEditEx(QWidget *parent = nullptr);

    QObject *ColorButton() const { return m_button; }
    void SetColorButton(QObject *button) { m_button = button; }

protected:
    void UpdateAttached() override;

private:
    QPointer<QObject> m_button;
};
