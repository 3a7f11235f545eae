#pragma once

#include <QColor>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

class QColorDialog;

// An edit that holds a colour as six hexadecimal digits RRGGBB. Whatever the
// user does (typing, Delete, Backspace, cut, paste, drop) overwrites or zeroes
// digits in place, so the text keeps its six digits and no channel shifts into
// its neighbour; an attached control shows the colour.
class TCLVHTMLColorEditBase : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int DigitCount = 6;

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

// A swatch of the selection colour; a click offers the colour dialog, and a
// colour chosen there becomes the selection.
class TColorPickerButton : public QToolButton {
    Q_OBJECT
    Q_PROPERTY(QColor SelectionColor READ SelectionColor WRITE SetSelectionColor)
public:
    explicit TColorPickerButton(QWidget *parent = nullptr);

    QColor SelectionColor() const { return m_colour; }
    void SetSelectionColor(const QColor &colour);

    // The dialog while it is open (tests answer it); null otherwise.
    QColorDialog *Dialog() const { return m_dialog; }

signals:
    // A colour chosen in the dialog; not raised on Cancel.
    void ColorChosen(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void Pick();

    QColor m_colour = Qt::black;
    QColorDialog *m_dialog = nullptr;
};

// Keeps a colour-picker button's selection colour. Its own swatch sits at the
// right end of the edit; a colour picked there is shown as the edit's digits
// (which raises textChanged). Attaching another button puts the own one away.
class TCLVHTMLColorEditEx : public TCLVHTMLColorEditBase {
    Q_OBJECT
public:
    explicit TCLVHTMLColorEditEx(QWidget *parent = nullptr);

    QObject *ColorButton() const { return m_button; }
    void SetColorButton(QObject *button);
    TColorPickerButton *Swatch() const { return m_swatch; }

protected:
    void UpdateAttached() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void PlaceSwatch();
    void Chosen(const QColor &colour);

    TColorPickerButton *m_swatch;
    QPointer<QObject> m_button;
};
