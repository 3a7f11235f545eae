#pragma once

#include <QFont>
#include <QPixmap>
#include <QWidget>

// The white band across the top of dialogs and wizards: a bold title, a caption
// line below it and an icon at the right. "title" and "caption" are properties so
// the translation engine sets them from a form's section.
class TTitlePanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString title READ Title WRITE SetTitle)
    Q_PROPERTY(QString caption READ Caption WRITE SetCaption)
public:
    explicit TTitlePanel(QWidget *parent = nullptr);

    QString Title() const { return m_title; }
    void SetTitle(const QString &title);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    QPixmap Icon() const { return m_icon; }
    void SetIcon(const QPixmap &icon);

    QFont TitleFont() const { return m_titleFont; }
    QFont CaptionFont() const { return m_captionFont; }
    // The width at which neither the title nor the caption is cut.
    int TextWidth() const;
    // A caption wider than the panel wraps onto further lines, and the panel grows to show them,
    // instead of widening its window past a small screen. For panels in a layout.
    void SetWrapsCaption(bool wraps);
    bool WrapsCaption() const { return m_wrapsCaption; }
    // The panel's height at that width: the designed one, or more for a wrapped caption.
    int HeightForWidth(int width) const;
    // Where the caption is drawn at the panel's present size.
    QRect CaptionRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_title;
    QString m_caption;
    QPixmap m_icon;
    QFont m_titleFont;
    QFont m_captionFont;
    bool m_wrapsCaption = false;

    int iconWidth() const;
    QRect captionRect(const QSize &size) const;
    int captionFlags() const;
    void fitHeight();
};
