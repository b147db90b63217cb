/*
 * Builds the popup menu once, in the constructor, and afterwards only rewrites captions and data
 * on the same actions. Two helpers append each entry to the menu they are given, so the order of
 * the calls is the order on screen. No action is connected to a handler here; the public pointers
 * and the object names are the ways to reach them. setFindBy and setMusicEditor may be called
 * again and again, as they replace texts and add nothing.
 */
#include "browser/TrackPopupMenu.h"

#include "core/modFileFunctions.h"
#include "platform/base/ShownText.h"

namespace browser {

namespace {
// The menu passed in owns the new action, so nobody deletes it separately. The object name equals
// the member's name, which lets findChild reach the action as well.
QAction* item(QMenu* menu, const char* name, const QString& caption, bool visible = true) {
  QAction* a = menu->addAction(caption);
  a->setObjectName(QLatin1String(name));
  a->setVisible(visible);
  return a;
}

// The returned menu belongs to the menu it is added to, and has to exist before item() can fill
// it.
QMenu* submenu(QMenu* menu, const char* name, const QString& caption) {
  QMenu* m = menu->addMenu(caption);
  m->setObjectName(QLatin1String(name));
  return m;
}
}  // namespace

TrackPopupMenu::TrackPopupMenu(QWidget* parent) : QMenu(parent) {
  setObjectName(QStringLiteral("mnuPopup"));
  mnuNewPlayListFromSelection = item(this, "mnuNewPlayListFromSelection", QStringLiteral("New PlayList From Selection"));
  mnuSelectAll = item(this, "mnuSelectAll", QStringLiteral("Select All"));
  mnuSelectNone = item(this, "mnuSelectNone", QStringLiteral("Select None"));
  addSeparator();
  mnuRemoveFromMyPlayList = item(this, "mnuRemoveFromMyPlayList", QStringLiteral("Remove From PlayList"));
  // Hidden entries are still created, so their pointers are valid and setVisible(true) would show
  // them at this place.
  mnuRemoveTag = item(this, "mnuRemoveTag", QStringLiteral("Remove Id3 Tag"), false);
  mnuRemoveFromDb = item(this, "mnuRemoveFromDb", QStringLiteral("Remove From Library"), false);
  mnuFindBy = submenu(this, "mnuFindBy", QStringLiteral("Find By"));
  mnuFindMoreTracks = item(mnuFindBy, "mnuFindMoreTracks", QStringLiteral("Find Duplicate Tracks"));
  mnuTracksBy = item(mnuFindBy, "mnuTracksBy", QStringLiteral("Tracks By"));
  mnuAlbumsBy = item(mnuFindBy, "mnuAlbumsBy", QStringLiteral("Albums By "));
  mnuSimlarTracks = item(mnuFindBy, "mnuSimlarTracks", QStringLiteral("Tracks:"));
  mnuIntheYear = item(mnuFindBy, "mnuIntheYear", QStringLiteral("In The Year"));
  mnuGenreBy = item(mnuFindBy, "mnuGenreBy", QStringLiteral("By Genre"));
  addSeparator();
  mnuRateTracks = submenu(this, "mnuRateTracks", QStringLiteral("Rate Track(s)"));
  // Captions count from 1 and names from 0: i = 0 gives "1" with mnRateTrack_0, i = 5 gives "6"
  // with mnRateTrack_5. The position in mnRateTrack is therefore the rating less one.
  for (int i = 0; i < 6; ++i) {
    QAction* a = mnuRateTracks->addAction(QString::number(i + 1));
    a->setObjectName(QStringLiteral("mnRateTrack_%1").arg(i));
    mnRateTrack.append(a);
  }
  addSeparator();
  mnuMusicEditor = item(this, "mnuMusicEditor", QStringLiteral("Edit With"));
  mnuDecodeToWav = item(this, "mnuDecodeToWav", QStringLiteral("Decode To Wav"), false);
  mnuEditLyrics = item(this, "mnuEditLyrics", QStringLiteral("Edit Lyrics"), false);
  mnuWinamp = submenu(this, "mnuWinamp", QStringLiteral("Winamp"));
  mnuPlayinWinamp = item(mnuWinamp, "mnuPlayinWinamp", QStringLiteral("Play"));
  mnuEnqueuetoWinamp = item(mnuWinamp, "mnuEnqueuetoWinamp", QStringLiteral("Enqueue"));
  mnuWinampBookmark = item(mnuWinamp, "mnuWinampBookmark", QStringLiteral("BookMark"));
  addSeparator();
  mnuProperties = item(this, "mnuProperties", QStringLiteral("Properties"));
  mnuCopyTo = submenu(this, "mnuCopyTo", QStringLiteral("Copy To"));
  mnuCopySelectedFiles = item(mnuCopyTo, "mnuCopySelectedFiles", QStringLiteral("Copy Selected Files"));
  mnuCopyFolder = item(mnuCopyTo, "mnuCopyFolder", QStringLiteral("Copy Folder"));
  mnuMoveTo = submenu(this, "mnuMoveTo", QStringLiteral("Move To"));
  mnuMoveSelectedFiles = item(mnuMoveTo, "mnuMoveSelectedFiles", QStringLiteral("Move Selected Files"));
  mnuMoveFolder = item(mnuMoveTo, "mnuMoveFolder", QStringLiteral("Move Folder"));
  mnuDeleteFile = item(this, "mnuDeleteFile", QStringLiteral("Delete File(s)"));
  mnuRename = item(this, "mnuRename", QStringLiteral("Rename"));
  mnuTransferToDevice = item(this, "mnuTransferToDevice", QStringLiteral("Transfer To Device"));
}

void TrackPopupMenu::setFindBy(const QString& artist, const QString& album, const QString& year, const QString& title,
                               const QString& genreName) {
  // Qt reads a single "&" in a menu caption as a shortcut mark, so tag text passes through
  // literalCaption for display. The data keeps the raw value: for "Rock & Roll" a search must use
  // data(), not the caption with its prefix.
  mnuFindMoreTracks->setText(QStringLiteral("Find Similar: ") + ui::literalCaption(title));
  mnuFindMoreTracks->setData(title);
  mnuTracksBy->setText(QStringLiteral("Find By Artist:") + ui::literalCaption(artist));
  mnuTracksBy->setData(artist);
  mnuAlbumsBy->setText(QStringLiteral("Find By Album:") + ui::literalCaption(album));
  mnuAlbumsBy->setData(album);
  mnuSimlarTracks->setText(QStringLiteral("Tracks: ") + ui::literalCaption(title));
  mnuSimlarTracks->setData(title);
  mnuIntheYear->setText(QStringLiteral("Find By Year:") + ui::literalCaption(year));
  mnuIntheYear->setData(year);
  // The other items are overwritten even by an empty field, while an empty genre leaves both
  // caption and data of the genre item alone, so the two still agree with each other but may stem
  // from an earlier call.
  if (!genreName.isEmpty()) {
    mnuGenreBy->setText(QStringLiteral("Find By Genre:") + ui::literalCaption(genreName));
    mnuGenreBy->setData(genreName);
  }
}

void TrackPopupMenu::setMusicEditor(const QString& editorPath) {
  // An empty path keeps the present caption, which is the plain "Edit With" until a first editor
  // is set; "/usr/bin/editor" turns it into "Edit With: editor".
  if (!editorPath.isEmpty())
    mnuMusicEditor->setText(QStringLiteral("Edit With: ") +
                            ui::literalCaption(modFileFunctions::Get_FileName(editorPath)));
}

}  // namespace browser
