/*
 * Draws two kinds of button that take their picture from an image list and can be bound to a
 * QAction: one on a bare QWidget with its own mouse handling, one on top of QPushButton. Setters
 * and mouse events change state fields and ask for a repaint; painting then picks the themed or
 * the flat branch and recolours a copy of the glyph to fit the state. Grouped speed buttons find
 * each other through their shared parent. A bound action feeds its changes back through
 * SyncFromAction.
 */
#include "CLVSpeedButton.h"

#include "ImageList.h"

#include "foundation/gui/GuiHelpers.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionToolButton>
#include <qdrawutil.h>

namespace {

constexpr int kGlyphTextGap = 4;

// Fully transparent parts of the glyph take on the background colour, which KeyedCopy can then
// match as its key.
QImage OnBackground(const QImage &glyph, const QColor &background)
{
    QImage copy(glyph.size(), QImage::Format_ARGB32);
    copy.fill(background);
    QPainter p(&copy);
    p.drawImage(0, 0, glyph);
    return copy;
}

// Every pixel but the key colour (the bottom-left pixel) mapped by the rule.
template <typename Map> QImage KeyedCopy(const QImage &onBackground, Map map)
{
    QImage out(onBackground.size(), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    // A null image has height 0, so the key would be read from row -1.
    if (onBackground.isNull())
        return out;
    // With a transparent bottom-left corner the key is the background just laid under the glyph.
    // With an opaque corner it is that corner's colour, and pixels of the same colour elsewhere in
    // the glyph drop out too.
    const QRgb key = onBackground.pixel(0, onBackground.height() - 1);
    for (int y = 0; y < onBackground.height(); ++y) {
        for (int x = 0; x < onBackground.width(); ++x) {
            const QRgb px = onBackground.pixel(x, y);
            // The match is exact, so soft edges that were blended with the background usually
            // differ from the key and are kept; rgb() makes them fully opaque.
            if (px != key)
                out.setPixel(x, y, map(QColor(px)).rgb());
        }
    }
    return out;
}

// The "ImageIndex" property of the action wins over the button's own index. toInt clears ok when
// the property is absent or not a number, and then the own index is used.
int GlyphIndex(int own, const QAction *action)
{
    if (action) {
        bool ok = false;
        const int fromAction = action->property("ImageIndex").toInt(&ok);
        if (ok)
            return fromAction;
    }
    return own;
}

// Each pixel moved towards white; transparency kept.
QImage LightenedGlyph(const QImage &glyph, int percent)
{
    QImage out = glyph.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            const QRgb px = out.pixel(x, y);
            QColor c = LightenColorNearest(QColor(px), percent);
            // A QColor built from a QRgb ignores its alpha, so the pixel's own alpha is put back
            // by hand.
            c.setAlpha(qAlpha(px));
            out.setPixel(x, y, c.rgba());
        }
    }
    return out;
}

} // namespace

QColor SpeedButtonLightenColor(const QColor &colour, int percent)
{
    return LightenColorNearest(colour, percent);
}

QColor SpeedButtonGreyOfColor(const QColor &colour, int amount)
{
    return GreyOfColor(colour, amount);
}

QImage DimmedGlyph(const QImage &glyph, const QColor &buttonColor, int dimLevel)
{
    // Only the upper end is capped: 130 becomes 100, 30 stays 30.
    const int level = qMin(dimLevel, 100);
    // Laid on the button's own colour, so soft edges blend towards the face they will stand on.
    return KeyedCopy(OnBackground(glyph, buttonColor),
                     [level](const QColor &c) { return SpeedButtonLightenColor(c, level); });
}

QImage GreyGlyph(const QImage &glyph, int dimLevel)
{
    // This dark red serves as the key when the glyph's corner is transparent. Glyph pixels of
    // exactly this colour then vanish as well, and soft edges carry a tint of it into the grey
    // conversion.
    return KeyedCopy(OnBackground(glyph, QColor(128, 0, 0)),
                     [dimLevel](const QColor &c) { return SpeedButtonGreyOfColor(c, dimLevel); });
}

QImage ShadowGlyph(const QImage &glyph, const QColor &shadowColor)
{
    // The mapping ignores the source colour, so what remains is a one-coloured silhouette of the
    // glyph.
    return KeyedCopy(OnBackground(glyph, QColor(128, 0, 0)),
                     [shadowColor](const QColor &) { return shadowColor; });
}

// ---------------------------------------------------------------------------------------------

TCLVSpeedButton::TCLVSpeedButton(QWidget *parent) : QWidget(parent), m_themed(ThemesActive())
{
    setObjectName(QStringLiteral("CLVSpeedButton"));
    resize(23, 22);
    // Moves arrive with no mouse button held as well, which is why mouseMoveEvent tests m_dragging
    // first.
    setMouseTracking(true);
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    // Taken from the palette once. PaintFlat compares it with the current palette to tell whether
    // the button has a colour of its own.
    m_buttonColor = palette().color(QPalette::Button);
}

void TCLVSpeedButton::SetImageList(TImageList *list)
{
    m_images = list;
    update();
}

void TCLVSpeedButton::SetImageIndex(int index)
{
    if (m_imageIndex == index)
        return;
    m_imageIndex = index;
    update();
}

void TCLVSpeedButton::SetDimLevel(int level)
{
    m_dimLevel = level;
    update();
}

void TCLVSpeedButton::SetFlatLook(bool flat)
{
    m_flatLook = flat;
    update();
}

void TCLVSpeedButton::SetButtonColor(const QColor &colour)
{
    m_buttonColor = colour;
    update();
}

void TCLVSpeedButton::SetBorderDark(int amount)
{
    m_borderDark = amount;
    update();
}

void TCLVSpeedButton::SetUsesThemes(bool themed)
{
    m_themed = themed;
    update();
}

void TCLVSpeedButton::SetAllowAllUp(bool allow)
{
    if (m_allowAllUp == allow)
        return;
    m_allowAllUp = allow;
    // Hands the new setting to the siblings: ButtonPressed copies it, so that the group shares one
    // value.
    UpdateExclusive();
}

void TCLVSpeedButton::SetGroupIndex(int index)
{
    if (m_groupIndex == index)
        return;
    m_groupIndex = index;
    // A button that is down when it joins a group releases the member that was down there, and its
    // AllowAllUp is copied to the others.
    UpdateExclusive();
}

// The order of the tests matters. Group 0 can't stay down, so a request for down turns into up
// first. A down button then refuses to go up unless AllowAllUp is set: with m_down true and
// m_allowAllUp false, SetDown(false) changes nothing. Such a button is released by a sibling
// through ButtonPressed, which writes m_down directly.
void TCLVSpeedButton::SetDown(bool down)
{
    if (m_groupIndex == 0)
        down = false;
    if (down == m_down)
        return;
    if (m_down && !m_allowAllUp)
        return;
    // Set before the action is touched: setChecked makes the action emit changed, which runs
    // SyncFromAction, and that must find both sides equal or it would call SetDown again.
    m_down = down;
    m_state = down ? bsExclusive : bsUp;
    if (m_action && m_action->isCheckable())
        m_action->setChecked(down);
    update();
    // Going up needs no word to the siblings, as there is nothing for them to release.
    if (down)
        UpdateExclusive();
}

void TCLVSpeedButton::SetCaption(const QString &caption)
{
    if (m_caption == caption)
        return;
    m_caption = caption;
    UpdateShortcut();
    update();
}

QObject *TCLVSpeedButton::ActionObject() const
{
    return m_action.data();
}

void TCLVSpeedButton::SetAction(QAction *action)
{
    // Removes only the connections to this button; other listeners of the old action stay. With a
    // null action the button keeps its last caption and enabled state.
    if (m_action)
        disconnect(m_action, nullptr, this, nullptr);
    m_action = action;
    if (action) {
        connect(action, &QAction::changed, this, &TCLVSpeedButton::SyncFromAction);
        SyncFromAction();
    }
}

void TCLVSpeedButton::SyncFromAction()
{
    if (!m_action)
        return;
    SetCaption(m_action->text());
    setEnabled(m_action->isEnabled());
    // Group 0 is left out because SetDown would turn a checked action into up. The comparison with
    // m_down also ends the loop when the change came from this button.
    if (m_action->isCheckable() && m_groupIndex != 0 && m_action->isChecked() != m_down) {
        const bool allowAllUp = m_allowAllUp;
        // Lifted for the call, as SetDown would otherwise refuse to follow an action that has just
        // been unchecked.
        m_allowAllUp = true;
        SetDown(m_action->isChecked());
        m_allowAllUp = allowAllUp;
    }
    update();
}

void TCLVSpeedButton::UpdateExclusive()
{
    if (m_groupIndex == 0 || !parentWidget())
        return;
    // Only direct children of the same parent are told, so equal group numbers under different
    // parents don't interfere. The receiver checks the group itself.
    for (auto *sibling : parentWidget()->findChildren<TCLVSpeedButton *>(Qt::FindDirectChildrenOnly))
        if (sibling != this)
            sibling->ButtonPressed(this);
}

void TCLVSpeedButton::ButtonPressed(TCLVSpeedButton *sender)
{
    if (sender->m_groupIndex != m_groupIndex)
        return;
    // The sender may be up, when only its group or AllowAllUp changed; then nothing is released
    // and just the flag below is taken over.
    if (sender->m_down && m_down) {
        // Cleared before setChecked for the same reason as in SetDown: the action's changed signal
        // comes back into SyncFromAction.
        m_down = false;
        m_state = bsUp;
        if (m_action && m_action->isCheckable())
            m_action->setChecked(false);
        update();
    }
    m_allowAllUp = sender->m_allowAllUp;
}

void TCLVSpeedButton::UpdateShortcut()
{
    // The old shortcut has to go first, since its id is the only handle to it. A caption "&Save"
    // normally yields Alt+S; one without a mnemonic yields an empty sequence and leaves the id at
    // 0.
    if (m_shortcutId != 0) {
        releaseShortcut(m_shortcutId);
        m_shortcutId = 0;
    }
    const QKeySequence mnemonic = QKeySequence::mnemonic(m_caption);
    if (!mnemonic.isEmpty())
        m_shortcutId = grabShortcut(mnemonic);
}

// Triggers the action before sending clicked. It leaves m_down alone; the toggling of a grouped
// button is done by mouseReleaseEvent before it calls this.
void TCLVSpeedButton::Click()
{
    if (m_action)
        m_action->trigger();
    emit clicked();
}

bool TCLVSpeedButton::event(QEvent *event)
{
    if (event->type() == QEvent::Shortcut) {
        auto *shortcut = static_cast<QShortcutEvent *>(event);
        // The own shortcut counts as handled even while the button is disabled or hidden; it is
        // then swallowed without a click.
        if (shortcut->shortcutId() == m_shortcutId) {
            if (isEnabled() && isVisible() && parentWidget() && parentWidget()->isVisible())
                Click();
            return true;
        }
    }
    return QWidget::event(event);
}

void TCLVSpeedButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A button that is already down keeps bsExclusive while held, so m_dragging and not m_state
    // marks a running press.
    if (!m_down) {
        m_state = bsDown;
        update();
    }
    m_dragging = true;
}

void TCLVSpeedButton::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    // Dragging off the button shows it up again and coming back shows it pressed. A down button
    // looks the same in both places.
    TButtonState next = m_down ? bsExclusive : bsUp;
    if (rect().contains(event->position().toPoint()))
        next = m_down ? bsExclusive : bsDown;
    if (next != m_state) {
        m_state = next;
        update();
    }
}

void TCLVSpeedButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    const bool inside = rect().contains(event->position().toPoint());
    // An ungrouped button springs back. Enter and leave events were ignored during the press, so
    // m_hot is brought up to date here.
    if (m_groupIndex == 0) {
        m_state = bsUp;
        m_hot = inside;
    } else if (inside) {
        SetDown(!m_down);
        // A down button that may not go up stays down.
        m_state = m_down ? bsExclusive : bsUp;
    } else {
        m_state = m_down ? bsExclusive : bsUp;
    }
    update();
    // Comes last, so that slots see the settled state. A release outside the button gives no
    // click.
    if (inside)
        Click();
}

void TCLVSpeedButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends press, release, double click, release. A down button reports the double click, and
    // since m_dragging stays false the closing release does nothing. Otherwise the event counts as
    // a second press, so two fast clicks give two clicks.
    if (m_down) {
        emit doubleClicked();
        return;
    }
    mousePressEvent(event);
}

void TCLVSpeedButton::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    // The hot look is frozen during a press and while a widget has grabbed the mouse.
    if (m_dragging || QWidget::mouseGrabber())
        return;
    m_hot = true;
    update();
}

void TCLVSpeedButton::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (m_dragging || QWidget::mouseGrabber())
        return;
    m_hot = false;
    update();
}

void TCLVSpeedButton::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::EnabledChange:
        // Disabling doesn't touch m_down, so the look can be rebuilt from it when the button is
        // enabled again.
        m_state = isEnabled() ? (m_down ? bsExclusive : bsUp) : bsDisabled;
        // Otherwise a flat themed button would still draw its panel while disabled, as PaintThemed
        // tests m_hot for that.
        if (!isEnabled())
            m_hot = false;
        update();
        break;
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        update();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

// Null when no list is set or the list has been destroyed, since m_images is a QPointer. Asked for
// at each paint, so a new index on the action shows with the next repaint.
QImage TCLVSpeedButton::Glyph() const
{
    if (!m_images)
        return QImage();
    return m_images->Image(GlyphIndex(m_imageIndex, m_action));
}

void TCLVSpeedButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_themed)
        PaintThemed(painter);
    else
        PaintFlat(painter);
}

void TCLVSpeedButton::DrawCaption(QPainter &painter, const QColor &colour, bool useStyle)
{
    if (m_caption.isEmpty())
        return;
    QRect area = rect();
    const QImage glyph = Glyph();
    // The text is centred in the space right of the glyph: one 16 pixels wide makes the area start
    // at 20. setLeft keeps the right edge, so the area gets narrower.
    if (!glyph.isNull())
        area.setLeft(glyph.width() + kGlyphTextGap);
    const int flags = Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
    if (useStyle) {
        // drawItemText takes its colour from a palette role, so the wanted colour is put into a
        // copy of the palette.
        QPalette pal = palette();
        pal.setColor(QPalette::ButtonText, colour);
        style()->drawItemText(&painter, area, flags, pal, isEnabled(), m_caption, QPalette::ButtonText);
    } else {
        painter.setPen(colour);
        painter.drawText(area, flags, m_caption);
    }
}

void TCLVSpeedButton::PaintThemed(QPainter &painter)
{
    const bool enabled = isEnabled();
    const bool pressed = enabled && (m_state == bsDown || m_state == bsExclusive);
    // A flat button at rest draws no panel at all, just caption and glyph.
    const bool flatUpCold = m_flatLook && !m_down && !m_hot && m_state != bsDown;

    if (!flatUpCold) {
        if (m_flatLook) {
            QStyleOptionToolButton opt;
            opt.initFrom(this);
            // Replaces what initFrom found, so that the panel follows the button's own fields and
            // not the widget's hover state.
            opt.state = QStyle::State_AutoRaise;
            if (enabled)
                opt.state |= QStyle::State_Enabled;
            if (m_hot)
                opt.state |= QStyle::State_MouseOver | QStyle::State_Raised;
            if (m_down)
                opt.state |= QStyle::State_On;
            if (m_state == bsDown)
                opt.state |= QStyle::State_Sunken;
            style()->drawPrimitive(QStyle::PE_PanelButtonTool, &opt, &painter, this);
        } else {
            QStyleOptionButton opt;
            opt.initFrom(this);
            // Hover is added again below from m_hot, which can differ from the real mouse position
            // during a press.
            opt.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
            if (pressed)
                opt.state |= QStyle::State_Sunken;
            else
                opt.state |= QStyle::State_Raised;
            if (enabled && m_hot)
                opt.state |= QStyle::State_MouseOver;
            style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &painter, this);
        }
    }
    DrawCaption(painter, palette().color(QPalette::ButtonText), true);

    const QImage glyph = Glyph();
    if (glyph.isNull())
        return;
    // The vertical centring offset also serves as the left margin: a 16 pixel glyph in a 22 pixel
    // high button gives 3, so it is drawn at 3, 3.
    const int a = (height() - glyph.height()) / 2;
    const bool up = !m_down && m_state != bsDown && m_state != bsExclusive;
    if (!enabled) {
        painter.drawImage(a, a, GreyGlyph(glyph, m_dimLevel));
    } else if (up && !m_hot) {
        painter.drawImage(a, a, DimmedGlyph(glyph, m_buttonColor, m_dimLevel));
    } else if (up) {
        // The shadow goes first so that the glyph covers it. With a glyph at 3, 3 it shows two
        // pixels to the right and one below.
        painter.drawImage(5, 4, ShadowGlyph(glyph, QColor(192, 192, 192)));
        painter.drawImage(a, a, glyph);
    } else if (m_state == bsDown && m_hot) {
        // Moved by one pixel to look pushed in; a button that stays down isn't moved.
        painter.drawImage(a + 1, a + 1, glyph);
    } else {
        painter.drawImage(a, a, glyph);
    }
}

void TCLVSpeedButton::PaintFlat(QPainter &painter)
{
    const QPalette pal = palette();
    const QColor buttonFace = pal.color(QPalette::Button);
    const QColor highlight = pal.color(QPalette::Highlight);
    const bool isFace = m_buttonColor == buttonFace;
    // A button in the plain palette colour is tinted with the highlight colour when hot; one with
    // its own colour keeps that as the base.
    const QColor base = isFace ? highlight : m_buttonColor;
    const bool enabled = isEnabled();
    const bool held = m_state == bsDown;
    const bool pressed = held || m_state == bsExclusive || m_down;
    const QRect r = rect();
    const QImage glyph = Glyph();

    bool facePainted = true;
    QColor face;
    QColor frame;
    QColor text = pal.color(QPalette::ButtonText);
    auto paintFace = [&] {
        painter.fillRect(r, face);
        painter.setPen(frame);
        // With a one pixel pen drawRect reaches one pixel beyond the rectangle's width and height,
        // so it is shrunk to stay inside the widget.
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    };

    if (!enabled) {
        face = SpeedButtonLightenColor(m_buttonColor, 24);
        frame = DarkenColor(m_buttonColor, m_borderDark);
        text = SpeedButtonLightenColor(text, m_dimLevel);
        paintFace();
        DrawCaption(painter, text, false);
        if (!glyph.isNull())
            painter.drawImage(4, 3, GreyGlyph(glyph, m_dimLevel));
    } else if (m_hot) {
        face = SpeedButtonLightenColor(base, pressed ? 48 : 68);
        frame = isFace ? highlight : DarkenColor(m_buttonColor, 40);
        painter.fillRect(r, face);
        // Shades the lower edge with growing amounts. At a height of 22, bottom() is 21: the lines
        // lie on rows 18 and 19, the two points on row 20, and the frame, drawn afterwards, covers
        // row 21 and the line ends.
        painter.setPen(DarkenColor(face, 10));
        painter.drawLine(r.left(), r.bottom() - 3, r.right(), r.bottom() - 3);
        painter.setPen(DarkenColor(face, 15));
        painter.drawLine(r.left(), r.bottom() - 2, r.right(), r.bottom() - 2);
        painter.setPen(DarkenColor(face, 20));
        painter.drawPoint(r.left() + 1, r.bottom() - 1);
        painter.drawPoint(r.right() - 1, r.bottom() - 1);
        painter.setPen(frame);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        text = m_down ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::ButtonText);
        DrawCaption(painter, text, false);
        if (!glyph.isNull()) {
            if (!pressed)
                painter.drawImage(
                    5, 4,
                    ShadowGlyph(glyph, DarkenColor(SpeedButtonLightenColor(highlight, 68), 50)));
            // Pressed, the glyph sits at 4, 3 as in the resting look; merely hot, it is lifted to
            // 3, 2 above its shadow at 5, 4.
            if (pressed)
                painter.drawImage(4, 3, glyph);
            else
                painter.drawImage(3, 2, glyph);
        }
    } else if (pressed) {
        face = SpeedButtonLightenColor(highlight, 78);
        frame = isFace ? highlight : DarkenColor(m_buttonColor, 80);
        paintFace();
        DrawCaption(painter, m_down ? pal.color(QPalette::HighlightedText) : text, false);
        if (!glyph.isNull())
            painter.drawImage(4, 3, glyph);
    } else {
        if (!m_caption.isEmpty()) {
            face = SpeedButtonLightenColor(m_buttonColor, 24);
            frame = DarkenColor(m_buttonColor, m_borderDark);
            paintFace();
        } else {
            // Without a caption a resting button paints no face, so its background shows through,
            // and the corner points below must be left out too.
            facePainted = false;
        }
        DrawCaption(painter, SpeedButtonLightenColor(text, m_dimLevel), false);
        if (!glyph.isNull())
            painter.drawImage(4, 3, DimmedGlyph(glyph, m_buttonColor, m_dimLevel));
    }

    if (facePainted) {
        // Overpaints the four corner pixels of the frame with the button colour, which makes the
        // corners look rounded.
        painter.setPen(m_buttonColor);
        painter.drawPoint(r.topLeft());
        painter.drawPoint(r.topRight());
        painter.drawPoint(r.bottomLeft());
        painter.drawPoint(r.bottomRight());
    }
}

// ---------------------------------------------------------------------------------------------

TCLVBitBtn::TCLVBitBtn(QWidget *parent) : QPushButton(parent), m_themed(ThemesActive())
{
    setObjectName(QStringLiteral("CLVBitBtn"));
    setAttribute(Qt::WA_Hover);
}

void TCLVBitBtn::SetImageList(TImageList *list)
{
    m_images = list;
    update();
}

void TCLVBitBtn::SetImageIndex(int index)
{
    m_imageIndex = index;
    update();
}

void TCLVBitBtn::SetTextAlignment(TTextAlignment alignment)
{
    m_alignment = alignment;
    update();
}

void TCLVBitBtn::SetLayout(TButtonLayout layout)
{
    m_layout = layout;
    update();
}

void TCLVBitBtn::SetMargin(int margin)
{
    m_margin = margin;
    update();
}

void TCLVBitBtn::SetSpacing(int spacing)
{
    m_spacing = spacing;
    update();
}

void TCLVBitBtn::SetStyle(int style)
{
    m_style = style;
    update();
}

void TCLVBitBtn::SetUsesThemes(bool themed)
{
    m_themed = themed;
    update();
}

QObject *TCLVBitBtn::ActionObject() const
{
    return m_action.data();
}

void TCLVBitBtn::SetAction(QAction *action)
{
    // Both directions have to be cut, or a click would go on triggering the old action. If that
    // action has been destroyed, m_action is null and Qt has already dropped the connections.
    if (m_action) {
        disconnect(m_action, nullptr, this, nullptr);
        disconnect(this, &QPushButton::clicked, m_action, nullptr);
    }
    m_action = action;
    if (action) {
        connect(action, &QAction::changed, this, &TCLVBitBtn::SyncFromAction);
        // The action is passed as the context object, so the connection ends with it and the
        // captured pointer isn't used after its destruction.
        connect(this, &QPushButton::clicked, action, [action] { action->trigger(); });
        SyncFromAction();
    }
}

void TCLVBitBtn::SyncFromAction()
{
    if (!m_action)
        return;
    setText(m_action->text());
    setEnabled(m_action->isEnabled());
    update();
}

bool TCLVBitBtn::ActionChecked() const
{
    return m_action && m_action->isCheckable() && m_action->isChecked();
}

bool TCLVBitBtn::DefaultedLook() const
{
    return isDefault() || hasFocus() || ActionChecked();
}

QImage TCLVBitBtn::Glyph() const
{
    if (!m_images)
        return QImage();
    return m_images->Image(GlyphIndex(m_imageIndex, m_action));
}

void TCLVBitBtn::enterEvent(QEnterEvent *event)
{
    QPushButton::enterEvent(event);
    m_hot = true;
    update();
}

void TCLVBitBtn::leaveEvent(QEvent *event)
{
    QPushButton::leaveEvent(event);
    m_hot = false;
    update();
}

void TCLVBitBtn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette pal = palette();
    const bool enabled = isEnabled();
    const bool pressed = isDown();
    const bool checkedAction = ActionChecked();
    QRect r = rect();

    if (m_themed) {
        QStyleOptionButton opt;
        opt.initFrom(this);
        // The style gets hover from m_hot and no focus state; focus shows through the default look
        // and the focus rectangle at the end.
        opt.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
        opt.state |= pressed ? QStyle::State_Sunken : QStyle::State_Raised;
        if (enabled && m_hot)
            opt.state |= QStyle::State_MouseOver;
        if (enabled && DefaultedLook())
            opt.features |= QStyleOptionButton::DefaultButton;
        style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &painter, this);
    } else {
        painter.fillRect(r, pal.color(QPalette::Button));
        if (pressed) {
            painter.setPen(pal.color(QPalette::Shadow));
            painter.drawRect(r.adjusted(0, 0, -1, -1));
        } else {
            qDrawWinButton(&painter, r, pal, false);
        }
        // Drawn over the outermost pixels of the button edge, as a dark frame for the default or
        // focused button.
        if (isDefault() || hasFocus()) {
            painter.setPen(pal.color(QPalette::WindowText));
            painter.drawRect(r.adjusted(0, 0, -1, -1));
        }
        // Moves glyph and caption together, since both are placed relative to r.
        if (pressed)
            r.translate(1, 1);
    }

    const QImage glyph = Glyph();
    int textLeft = r.left() + 2;
    if (!glyph.isNull()) {
        const int offset = (height() - glyph.height()) / 2;
        // The themed branch leaves r in place, so the pressed shift is added here, to the right
        // only. The caption follows through textLeft. At a height of 24 a glyph of 16 by 16 gets
        // offset 4, and the text starts at 4 + 16 + 2 = 22, or at 23 when pressed.
        const int x = r.left() + offset + (pressed && m_themed ? 1 : 0);
        const int y = r.top() + offset;
        if (!enabled)
            painter.drawImage(x, y, GreyGlyph(glyph, 40));
        else if (checkedAction || m_hot)
            painter.drawImage(x, y, glyph);
        else
            painter.drawImage(x, y, LightenedGlyph(glyph, 40));
        textLeft = x + glyph.width() + 2;
    }

    // On a button too narrow for its glyph the width would turn negative, so it stops at 0.
    const QRect textRect(textLeft, r.top(), qMax(0, r.right() - textLeft), r.height());
    const int align = (m_alignment == taCenter ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter |
                      Qt::TextShowMnemonic | Qt::TextSingleLine;
    // TextShowMnemonic keeps the & marker from being measured as a visible character.
    const QString shown =
        fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width(), Qt::TextShowMnemonic);
    if (!enabled && !m_themed) {
        // Gives an engraved look: the light copy, one pixel right and down, must come first so
        // that the dark text lies on top.
        painter.setPen(pal.color(QPalette::Light));
        painter.drawText(textRect.translated(1, 1), align, shown);
        painter.setPen(pal.color(QPalette::Dark));
        painter.drawText(textRect, align, shown);
    } else {
        painter.setPen(pal.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        painter.drawText(textRect, align, shown);
    }

    if (isDefault() && hasFocus() && !checkedAction) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = m_themed ? rect().adjusted(3, 3, -3, -3) : rect().adjusted(4, 4, -4, -4);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}
