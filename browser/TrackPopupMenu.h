#pragma once
// The result list's popup menu, with its items in the order the main window shows them.
// The find-by items take their captions and values (the actions' data) from the tag of the
// file right-clicked last; they keep them from one right click to the next.

#include <QMenu>
#include <QVector>

namespace browser {

class TrackPopupMenu : public QMenu {
  Q_OBJECT
public:
  explicit TrackPopupMenu(QWidget* parent = nullptr);

  QAction* mnuNewPlayListFromSelection;
  QAction* mnuSelectAll;
  QAction* mnuSelectNone;
  QAction* mnuRemoveFromMyPlayList;
  QAction* mnuRemoveTag;     // hidden
  QAction* mnuRemoveFromDb;  // hidden
  QMenu* mnuFindBy;
  QAction* mnuFindMoreTracks;
  QAction* mnuTracksBy;
  QAction* mnuAlbumsBy;
  QAction* mnuSimlarTracks;
  QAction* mnuIntheYear;
  QAction* mnuGenreBy;
  QMenu* mnuRateTracks;
  QVector<QAction*> mnRateTrack;  // ratings 1 to 6 at 0 to 5
  QAction* mnuMusicEditor;
  QAction* mnuDecodeToWav;  // hidden
  QAction* mnuEditLyrics;   // hidden
  QMenu* mnuWinamp;
  QAction* mnuPlayinWinamp;
  QAction* mnuEnqueuetoWinamp;
  QAction* mnuWinampBookmark;
  QAction* mnuProperties;
  QMenu* mnuCopyTo;
  QAction* mnuCopySelectedFiles;
  QAction* mnuCopyFolder;
  QMenu* mnuMoveTo;
  QAction* mnuMoveSelectedFiles;
  QAction* mnuMoveFolder;
  QAction* mnuDeleteFile;
  QAction* mnuRename;
  QAction* mnuTransferToDevice;

  // Captions and values of the find-by items from a tag's fields; the genre item changes only
  // when the genre name is not empty.
  void setFindBy(const QString& artist, const QString& album, const QString& year, const QString& title,
                 const QString& genreName);
  // "Edit With: " and the file name of the music editor; nothing when the path is empty.
  void setMusicEditor(const QString& editorPath);
};

}  // namespace browser
