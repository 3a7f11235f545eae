#pragma once

#include <QLabel>

// A one-line or wrapped label that shortens its caption with an ellipsis at the
// end or in the middle of a path, and draws disabled text embossed.
class TEllipsLabel : public QLabel {
    Q_OBJECT
public:
    enum TEllipsType { etNone, etEndEllips, etPathEllips };

    explicit TEllipsLabel(QWidget *parent = nullptr);

    TEllipsType EllipsType() const { return m_type; }
    void SetEllipsType(TEllipsType type);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool transparent);

    // The caption as it is drawn in the given width.
    QString ShownText(int width) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TEllipsType m_type = etNone;
    bool m_transparent = false;
};
