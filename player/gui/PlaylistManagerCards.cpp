/*
 * Paints each playlist as a card, made of a picture cell and a description cell, and takes entries
 * dragged from the contents list onto a card. The delegate finds the playlist by its node's ID at
 * each paint, so it keeps no playlist pointer between paints. During a drag entryDragMove shows by
 * the cursor whether the card below would accept, and entryDragRelease ends the drag and calls
 * DropEntriesOn, which copies the entries and may then remove them from their source. Both share
 * m_entryDragOver, which is true while an override cursor of theirs is set.
 */
#include "PlaylistManagerCards.h"

#include "CLVDragVirtualStringTree.h"
#include "ContentsEmbedPanel.h"
#include "PlaylistContentsModel.h"
#include "PlaylistManagerGlyphs.h"

#include "player/core/OrsenDataModule.h"
#include "player/core/PlaylistHandler.h"

#include "foundation/gui/GuiHelpers.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QTreeView>

namespace {

constexpr int kCardLineStep = 18;
constexpr int kCardTextMargin = 4;

} // namespace

// --- drawing a card --------------------------------------------------------------------------

TPlaylistCardDelegate::TPlaylistCardDelegate(TPlaylistManagerForm &form, TOrsenDataModule &module,
                                             TPlaylistTreeModel &model)
    : QStyledItemDelegate(&form), m_form(form), m_module(module), m_model(model)
{
}

QSize TPlaylistCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(70, TPlaylistManagerForm::kNodeHeight);
}

void TPlaylistCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    // The view's row is used directly as the node's position, so Nodes must be in the order of the
    // model's rows.
    const TPlaylistNode &node = m_model.Nodes.at(size_t(index.row()));
    const TPlaylistCollection &playlists = m_module.PlaylistHandler().PlaylistCollection;
    const int at = playlists.IndexOfID(node.ID);
    // The playlist may be gone while its node still stands; the cell is then left unpainted.
    if (at < 0)
        return;
    const TPlaylistItem *playlist = playlists.GetItem(at);
    painter->save();
    const QRect cell = option.rect;
    const bool odd = index.row() % 2 == 1;
    if (index.column() == ManagerCards::PictureColumn)
        paintPicture(painter, cell, node, *playlist, odd);
    else
        paintDescription(painter, option, *playlist, odd);
    painter->restore();
}

void TPlaylistCardDelegate::paintPicture(QPainter *painter, const QRect &cell, const TPlaylistNode &node,
                                         const TPlaylistItem &playlist, bool odd) const
{
    painter->fillRect(cell, odd ? m_form.StripeColor : QColor(Qt::white));
    const int side = TPlaylistManagerForm::kThumbnailSide;
    // Centred in the cell less one text margin: a cell 72 wide and a side of 60 would put the box
    // 4 pixels in.
    const QRect box(cell.left() + (cell.width() - kCardTextMargin - side) / 2, cell.top() + 4, side, side);
    if (!node.Thumbnail.isNull()) {
        painter->drawImage(cell.left() + (cell.width() - node.Thumbnail.width()) / 2, cell.top() + 2,
                           node.Thumbnail);
    } else {
        painter->fillRect(box, m_form.StripeColor);
        painter->setPen(m_form.BoxBorderColor);
        // A one pixel pen draws the right and bottom lines just outside the given rectangle, so it
        // is made one pixel smaller to keep the border inside the box.
        painter->drawRect(box.adjusted(0, 0, -1, -1));
    }
    if (playlist.LockedState != TLockedState::lsNormal) {
        const TManagerLockGlyph lock = playlist.LockedState == TLockedState::lsLocked
                                           ? TManagerLockGlyph::Locked
                                           : TManagerLockGlyph::PasswordLocked;
        // QRect's right and bottom lie one pixel inside the true edge, hence the + 1; the glyph's
        // corner is then 18 pixels in from both edges. It is placed by the box even when a
        // thumbnail of another size is drawn.
        m_form.PlaylistImageList.Draw(*painter, box.right() + 1 - 18, box.bottom() + 1 - 18, int(lock));
    }
}

void TPlaylistCardDelegate::paintDescription(QPainter *painter, const QStyleOptionViewItem &option,
                                             const TPlaylistItem &playlist, bool odd) const
{
    const QRect cell = option.rect;
    const bool focused = option.state & QStyle::State_Selected;
    QColor text = option.palette.color(QPalette::ButtonText);
    if (focused) {
        painter->fillRect(cell, option.palette.color(QPalette::Highlight));
        // With themes active the text keeps the button text colour on the highlight too.
        if (!ThemesActive())
            text = option.palette.color(QPalette::HighlightedText);
    } else {
        painter->fillRect(cell, odd ? m_form.StripeColor : QColor(Qt::white));
    }
    painter->setPen(text);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    const int width = cell.width() - 2 * kCardTextMargin;
    // Compares addresses, not IDs, which is why the playlist is passed by reference all the way
    // from paint.
    const bool active = &playlist == m_module.ActivePlaylist();
    const QString name = active ? QStringLiteral("\u00BB") + playlist.DisplayName + QStringLiteral("\u00AB")
                                : playlist.DisplayName;
    QFont bold = font;
    bold.setBold(true);
    const QStringList lines = {
        playlist.Comment, QLocale().toString(TimestampToDateTime(playlist.Timestamp), QLocale::ShortFormat),
        QString(m_form.EntryCountFormat())
            .replace(QStringLiteral("%d"), QString::number(playlist.EntryCount()))};
    // Four lines in the 70 pixels of the card: tops 2, 20, 38, 56.
    int y = cell.top() + 2;
    // Each call draws at y and moves it down one step, so the order of the calls is the order of
    // the lines. An indent also narrows the room, and a text exactly as wide as the room is still
    // drawn whole.
    auto drawLine = [&](const QFont &f, const QString &line, int indent) {
        painter->setFont(f);
        const QFontMetrics metrics(f);
        const int room = width - indent;
        const QString shown =
            metrics.horizontalAdvance(line) > room ? EllipsizeWideText(metrics, line, room) : line;
        const QRect area(cell.left() + kCardTextMargin + indent, y, room, kCardLineStep);
        painter->drawText(area, Qt::AlignLeft | Qt::AlignTop, shown);
        y += kCardLineStep;
    };
    drawLine(bold, name, 0);
    for (const QString &line : lines)
        drawLine(font, line, 4);
}

// --- dragging entries onto cards ------------------------------------------------------------------------

bool TPlaylistManagerForm::CanDropEntriesOn(int row) const
{
    const TPlaylistItem *target = playlistOf(row);
    // The playlist on show cannot receive its own entries. A password-locked target refuses them,
    // but a merely locked one accepts.
    return target && target != m_module.SelectedPlaylist() &&
           target->LockedState != TLockedState::lsPasswordLocked &&
           !ContentsEmbedPanel->ContentsTree->SelectedPositions().isEmpty();
}

void TPlaylistManagerForm::DropEntriesOn(int row, bool move)
{
    // Asked again here, so a direct call with an unsuitable row changes nothing.
    if (!CanDropEntriesOn(row))
        return;
    TPlaylistItem *target = playlistOf(row);
    TPlaylistItem *source = m_module.SelectedPlaylist();
    const TPlaylistContentsModel *model = ContentsEmbedPanel->Model;
    for (int position : ContentsEmbedPanel->ContentsTree->SelectedPositions()) {
        // A selected row whose entry has left the playlist is passed over.
        const TPlaylistEntryItem *entry = model->Entry(*model->TopLevelRow(position));
        if (!entry)
            continue;
        // Only these values go over: neither the entry's ID nor its subtracks are passed on.
        target->AddEntry(entry->Filename, entry->Artist, entry->Title, entry->Album, entry->Genre,
                         entry->Remix, entry->Subtitle, entry->Comment, entry->Rating, entry->Year,
                         entry->Length, entry->Bitrate, entry->Track, 0);
    }
    // A locked playlist keeps its entries: the drag copies from it.
    if (move && source && source->LockedState == TLockedState::lsNormal)
        ContentsEmbedPanel->RemoveSelectedEntries();
    if (target == m_module.ActivePlaylist())
        m_module.RebuildActiveOrder(false);
    RepaintPlaylists();
    UpdatePlaylistActions();
}

int TPlaylistManagerForm::cardAtGlobal(const QPoint &globalPos) const
{
    QWidget *viewport = PlaylistTree->viewport();
    const QPoint local = viewport->mapFromGlobal(globalPos);
    // A point outside the viewport or on no card gives -1, and so does any point while the list is
    // hidden.
    if (!viewport->isVisible() || !viewport->rect().contains(local))
        return -1;
    const QModelIndex index = PlaylistTree->indexAt(local);
    return index.isValid() ? index.row() : -1;
}

void TPlaylistManagerForm::entryDragMove(const QPoint &globalPos)
{
    const bool over =
        PlaylistTree->viewport()->rect().contains(PlaylistTree->viewport()->mapFromGlobal(globalPos));
    if (!over) {
        // Restored only if this drag set a cursor; otherwise another part's override cursor would
        // be taken off.
        if (m_entryDragOver) {
            QApplication::restoreOverrideCursor();
            m_entryDragOver = false;
        }
        return;
    }
    const Qt::CursorShape shape =
        CanDropEntriesOn(cardAtGlobal(globalPos)) ? Qt::DragCopyCursor : Qt::ForbiddenCursor;
    // Override cursors form a stack, and each one set needs its own restore. One is pushed when
    // the drag enters the list, and later moves only change it, so a single restore is enough.
    if (m_entryDragOver)
        QApplication::changeOverrideCursor(shape);
    else
        QApplication::setOverrideCursor(shape);
    m_entryDragOver = true;
}

bool TPlaylistManagerForm::entryDragRelease(const QPoint &globalPos, Qt::KeyboardModifiers modifiers)
{
    // The cursor is put back before the drop is judged, so a refused drop does not leave it
    // behind.
    if (m_entryDragOver) {
        QApplication::restoreOverrideCursor();
        m_entryDragOver = false;
    }
    const int row = cardAtGlobal(globalPos);
    if (row < 0 || !CanDropEntriesOn(row))
        return false;
    // Shift moves the entries; without it they are copied.
    DropEntriesOn(row, modifiers.testFlag(Qt::ShiftModifier));
    return true;
}
