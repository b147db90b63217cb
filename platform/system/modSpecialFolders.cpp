/*
 * Maps a few folder numbers to Qt's standard locations and returns the path without trailing
 * slashes.
 */
#include "platform/system/modSpecialFolders.h"

#include <QStandardPaths>

namespace modSpecialFolders {

QString Get_SpecialFolder(int folderId) {
  QStandardPaths::StandardLocation location;
  switch (folderId) {
    case Desktop: location = QStandardPaths::DesktopLocation; break;
    case MyDocuments: location = QStandardPaths::DocumentsLocation; break;
    case MyMusic: location = QStandardPaths::MusicLocation; break;
    case MyVideo: location = QStandardPaths::MoviesLocation; break;
    case MyPictures: location = QStandardPaths::PicturesLocation; break;
    // An unlisted number gives empty text without asking Qt.
    default: return {};
  }
  // The size test below keeps a bare "/" whole, while "/home/a//" becomes "/home/a".
  QString path = QStandardPaths::writableLocation(location);
  while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
  return path;
}

QString Get_MyDocumentsFolder() { return Get_SpecialFolder(MyDocuments); }

}  // namespace modSpecialFolders
