#pragma once

#include <QColor>
#include <QFrame>
#include <QWidget>

// A panel in the look of the desktop's side bars: a rounded interior between two
// side strips.
class TCLVXPPanel : public QFrame {
    Q_OBJECT
public:
    explicit TCLVXPPanel(QWidget *parent = nullptr);

    QColor BGColor() const { return m_bgColor; }
    void SetBGColor(const QColor &colour);
    QColor FrameColor() const { return m_frameColor; }
    void SetFrameColor(const QColor &colour);
    QColor InteriorColor() const { return m_interiorColor; }
    void SetInteriorColor(const QColor &colour);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool transparent);
    bool ThemedEdges() const { return m_themedEdges; }
    void SetThemedEdges(bool themed) { m_themedEdges = themed; }

    // The side bar's colours as the desktop draws them: second gradient colour
    // (side strips) and border.
    static QColor ExplorerBarBackColor();
    static QColor ExplorerBarBorderColor();

    // The painting, made off-screen.
    QImage Render() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_bgColor;
    QColor m_frameColor;
    QColor m_interiorColor;
    bool m_transparent = false;
    bool m_themedEdges = false;
};

// A background area in the side bar's look, or plain Color without themes.
// For the area behind side-bar panels; no window draws one yet, so none makes one.
class TXPBackShape : public QWidget {
    Q_OBJECT
public:
    explicit TXPBackShape(QWidget *parent = nullptr);

    QColor Color() const { return m_color; }
    void SetColor(const QColor &colour);
    bool UsesThemes() const { return m_themed; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color = Qt::white;
    bool m_themed;
};
