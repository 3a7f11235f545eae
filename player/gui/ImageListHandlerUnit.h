#pragma once

// The playlist manager's lightened and grey glyphs, made from its full-colour ones.

class TImageList;

// Appends, for each image of source in order, its lightened version to lightened
// and its grey version to grey.
void BuildGlyphLists(const TImageList &source, TImageList &lightened, TImageList &grey);
// One converted image of source (its pixels of the bottom-left colour transparent,
// every other pixel 30 % lighter, or grey) appended to target.
void AddLightenedGlyph(const TImageList &source, TImageList &target, int index);
void AddGreyGlyph(const TImageList &source, TImageList &target, int index);
