#pragma once

#include <QImage>

class TImageList;

// The command pictures, drawn at any size from simple shapes. An image list holds
// them in this order, so a glyph is also its image index.
enum class TActionGlyph : int {
    Blank,
    Wand,
    Database,
    Document,
    Columns,
    Folder,
    Disc,
    Tag,
    Playlist,
    Cross,
    Copy,
    Arrow,
    Gear,
    Info,
    Up,
    Down,
    Picture,
    Bars,
    Check,
    Save,
    Play,
    Star,
    Count
};

QImage DrawActionGlyph(TActionGlyph glyph, int size);
// Appends every glyph at the list's size.
void AddActionGlyphs(TImageList &list);
