/*
 * Copies one file in blocks through a QSaveFile, after testing the destination folder by really
 * making a file there. The new content takes the destination's name only at commit.
 */
#include "core/modFileCopy.h"

#include "core/AppGlobals.h"
#include "platform/base/FileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

namespace modFileCopy {

bool Check_FileExists(const QString& path) {
  const QFileInfo info(path);
  return !path.isEmpty() && info.exists() && info.isFile();
}

bool Check_DriveWritable(const QString& path) {
  const QFileInfo info(path);
  const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
  QTemporaryFile probe(folder + QStringLiteral("/Temp.XXXXXX.$$$"));
  return probe.open();  // removed when the object ends
}

bool Copy_FileChunked(const QString& source, const QString& destination) {
  if (!Check_DriveWritable(destination) || !Check_FileExists(source)) return false;
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return false;
  const qint64 length = in.size();
  // An empty source counts as a failure, although Check_FileExists accepts it.
  if (length == 0) return false;
  QSaveFile out(destination);
  if (!out.open(QIODevice::WriteOnly)) return false;
  qint64 done = 0;
  while (done < length) {
    if (length > ChunkSize) app::handlePendingEvents();
    // The last block is shorter: 1,000,000 bytes are read as 502,400 and 497,600.
    const QByteArray block = in.read(std::min(ChunkSize, length - done));
    // An empty block before the full length means a read error or a source that shrank; without
    // this test the loop would not end.
    if (block.isEmpty() || base::writeAll(out, block) != 0) {
      out.cancelWriting();
      return false;
    }
    done += block.size();
  }
  if (!out.commit()) return false;
  base::madeFile(destination);
  return true;
}

}  // namespace modFileCopy
