/*
 * Runs the external encoder on an MP3 file and lets the WAV file's name appear only after a
 * successful decode. The path is worked out first and answered at once when the file is there;
 * otherwise the encoder fills a temporary file, which is then renamed. Failures end in an empty
 * answer, the one thing a caller has to test.
 */
#include "core/modMp3Decode.h"
#include "platform/base/FileWrite.h"

#include "core/clsMp3.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace modMp3Decode {

QString Decode_Mp3File(const QString& source, const QString& folder) {
  try {
    clsMp3 mp3;
    mp3.EncodeDecode(clsMp3::Decode);
    mp3.MP3Switches(QStringLiteral("--decode -S ") + QStringLiteral("-b 128"));
    mp3.SrcFilename(source);
    QString destination = source.left(source.size() - 3) + QStringLiteral("wav");
    if (!folder.isEmpty()) {
      base::makeFolder(folder);
      // The two are joined as they stand, so folder must end with its separator.
      destination = folder + modFileFunctions::Get_FileName(destination);
    }
    if (modFileFunctions::FileExists(destination)) return destination;
    const QString name = modFileFunctions::Get_FileName(source);
    // Kept in the destination's folder, so that the rename stays within one file system.
    const QString partial = modFileFunctions::Get_FolderPath(destination) + QStringLiteral(".decoding-") +
                            modFileFunctions::Get_FileName(destination);
    QFile::remove(partial);
    mp3.DestFilename(partial);
    const int result = mp3.MP3Encode(nullptr);
    const bool ok = result == 0 && mp3.ExitCode() == 0 && QFileInfo(partial).size() > 0;
    if (!ok) {
      QFile::remove(partial);
      modGeneral::Set_StatusText(result == 4 ? QStringLiteral("Could Not Start The Encoder (lame) To Decode: ") + name
                                             : QStringLiteral("The Encoder Failed To Decode: ") + name);
      return QString();
    }
    // QFile::rename does not overwrite, so the old file has to go first.
    QFile::remove(destination);  // an empty leftover
    if (!QFile::rename(partial, destination)) {
      QFile::remove(partial);
      modGeneral::Set_StatusText(QStringLiteral("Could Not Write: ") + destination);
      return QString();
    }
    base::madeFile(destination);
    modGeneral::Set_StatusText(QStringLiteral("Finished Decoding File: ") + name);
    return destination;
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Decode_Mp3File"), QStringLiteral("modMp3Decode"));
    return QString();
  }
}

}  // namespace modMp3Decode
