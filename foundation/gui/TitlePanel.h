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

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    QString m_caption;
    QPixmap m_icon;
    QFont m_titleFont;
    QFont m_captionFont;
};
