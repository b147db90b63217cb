// Cutting the ID3v1 tag off the end of a file, in place.

#include "tags/modMp3Info.h"

#include "core/modGeneral.h"
#include "platform/base/VbError.h"

#include <QFile>

namespace modMp3Info {

bool Remove_ID3Tag(const QString& path) {
  try {
    QFile file(path);
    // ExistingOnly keeps ReadWrite from creating a missing file.
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
      vb::raise(!file.exists() ? vb::ErrFileNotFound
                : file.error() == QFileDevice::PermissionsError ? vb::ErrPermissionDenied
                                                                 : vb::ErrPathFileAccess);
    const qint64 size = file.size();
    // The tests run left to right, so the file is cut only after "TAG" was found 128 bytes before
    // its end. A file that is shorter or lacks the marker keeps its bytes and counts as success.
    if (size >= 128 && file.seek(size - 128) && file.read(3) == "TAG" && !file.resize(size - 128))
      vb::raise(vb::ErrPathFileAccess);
    return true;
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Remove_ID3Tag"), QStringLiteral("modMp3Info"));
    return false;
  }
}

}  // namespace modMp3Info
