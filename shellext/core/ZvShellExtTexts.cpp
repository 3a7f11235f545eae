/*
 * Hands out the extension's fixed dialog texts by number, one function for each text category. A
 * caller passes an id and a string, which is overwritten whatever the id is, and ShellText wraps
 * the call for callers that want a value. An id with no text of its own gives the name of a lookup
 * function followed by a colon, so a wrong number shows up on screen instead of as an empty label.
 */
#include "ZvShellExtTexts.h"

void ShellAddToDBString(int id, QString &text)
{
    switch (id) {
    case 1:
        text = QStringLiteral("Select the files you would like to add to the database.");
        break;
    case 2:
        text = QStringLiteral("If you add a folder, it's subfolders contents will also be added");
        break;
    case 8:
        text = QStringLiteral("Guessing pictures");
        break;
    case 9:
        text = QStringLiteral("Zelvar have located the following pictures below");
        break;
    case 10:
        text = QStringLiteral("You might need to manually change some of the located pictures");
        break;
    case 11:
        text = QStringLiteral("You must select which Library and Volume the files should be added to");
        break;
    case 12:
        text = QStringLiteral("You can create and delete Libraries and Volumes if you need");
        break;
    case 13:
        // The %d marks are handed out unfilled. The caller puts in the item number first and the
        // total second, so 3 and 10 read "Adding item 3 of 10".
        text = QStringLiteral("Adding item %d of %d to the database.");
        break;
    case 14:
        text = QStringLiteral("Locating picture %d of %d.");
        break;
    default:
        text = QStringLiteral("GetAddToDBString: ");
        break;
    }
}

void ShellAlbumViewString(int id, QString &text)
{
    // Only 15 has a text in this category.
    text = id == 15 ? QStringLiteral("Various Artists") : QStringLiteral("GetAlbumViewString: ");
}

void ShellMiscString(int id, QString &text)
{
    switch (id) {
    case 26:
        text = QStringLiteral("Filename");
        break;
    case 27:
        text = QStringLiteral("Libraries/Volumes");
        break;
    case 28:
        text = QStringLiteral("Hard Disc");
        break;
    case 29:
        text = QStringLiteral("CD-ROM/DVD");
        break;
    case 30:
        text = QStringLiteral("Removable Media");
        break;
    case 31:
        text = QStringLiteral("Album");
        break;
    case 32:
        text = QStringLiteral("Picture");
        break;
    case 47:
        text = QStringLiteral("Enter a string");
        break;
    case 48:
        text = QStringLiteral("String: ");
        break;
    case 76:
        // The total comes first, then the number without a picture.
        text = QStringLiteral("%d albums, %d without a picture");
        break;
    default:
        text = QStringLiteral("GetMiscString: ");
        break;
    }
}
