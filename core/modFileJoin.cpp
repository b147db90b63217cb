#include "core/modFileJoin.h"

#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "core/modIni.h"
#include "platform/base/Dialogs.h"
#include "platform/base/FileWrite.h"
#include "platform/base/VbConv.h"
#include "platform/base/VbError.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QVector>

#include <cerrno>
#include <limits>

namespace modFileJoin {

namespace {

const QString kSection = QStringLiteral("vexojoinedfile");
const QString kCrLf = QStringLiteral("\r\n");

// Copies length bytes from in to out in blocks of at most blockSize.
void copyBytes(QFile& in, QFileDevice& out, qint64 length, qint64 blockSize) {
  while (length > 0) {
    const QByteArray block = in.read(qMin(length, blockSize));
    if (block.isEmpty()) vb::raise(vb::ErrInputPastEnd, QString(), in.fileName());  // the file shrank under us
    // The failure names the file it is about: the one written, not the part being read.
    if (const int err = base::writeAll(out, block); err != 0)
      vb::raise(err == ENOSPC ? vb::ErrDiskFull : vb::ErrPathFileAccess, base::errnoText(err), out.fileName());
    length -= block.size();
  }
}

void commit(QSaveFile& out) {
  if (!out.commit())
    vb::raise(out.error() == QFileDevice::ResourceError ? vb::ErrDiskFull : vb::ErrPathFileAccess, out.errorString(),
              out.fileName());
  base::madeFile(out.fileName());
}

void openFor(QFileDevice& file, QIODevice::OpenMode mode) {
  if (file.open(mode)) return;
  if (!QFileInfo::exists(file.fileName()) && (mode & QIODevice::ReadOnly))
    vb::raise(vb::ErrFileNotFound, QString(), file.fileName());
  vb::raise(file.error() == QFileDevice::PermissionsError ? vb::ErrPermissionDenied : vb::ErrPathFileAccess,
            file.errorString(), file.fileName());
}

// A part's name from the side file, as a plain name in the destination folder: any folder
// part is dropped, and a name that is then empty, "." or ".." gives way to "<n>.mp3".
QString partName(const QString& stored, int number) {
  const int cut = qMax(stored.lastIndexOf(u'/'), stored.lastIndexOf(u'\\'));
  const QString name = stored.mid(cut + 1);
  if (name.isEmpty() || name == u"." || name == u"..") return QString::number(number) + QStringLiteral(".mp3");
  return name;
}

// A failure of the joined file's list of parts: side is the list, entry what in it cannot be used
// ("total=-3").
[[noreturn]] void damagedList(const QString& side, const QString& entry) {
  vb::raise(vb::ErrTypeMismatch, QStringLiteral("its list of parts %1 is damaged (%2)").arg(side, entry), side);
}

// A count or a length of the list of parts: a whole number of 0 or more, as the join wrote it.
qint64 listedNumber(const QString& side, const QString& key) {
  const QString value = modIni::GetINI(kSection, key, side);
  bool ok = false;
  const qint64 number = value.trimmed().toLongLong(&ok);
  if (!ok || number < 0) damagedList(side, key + u'=' + value);
  return number;
}

void showProgress(app::ProgressTarget* bar, qint64 done, qint64 total) {
  if (bar && total > 0) {
    // Whole percents of the bytes copied in whole blocks.
    modGeneral::Progress_Bar(qMin<qint64>(done * 100 / total, 100), 100, *bar);
  } else {
    QCoreApplication::processEvents();
  }
}

}  // namespace

bool SameFile(const QString& a, const QString& b) {
  const QFileInfo fa(a), fb(b);
  if (fa.exists() && fb.exists()) return fa.canonicalFilePath() == fb.canonicalFilePath();
  return fa.absoluteFilePath() == fb.absoluteFilePath();
}

JoinOutcome Join_Parts(const QStringList& files, const QString& target, const JoinSteps& steps) {
  const qint64 blockSize = steps.blockSize > 0 ? steps.blockSize : DefaultBlockSize;
  // Replacing a part with the joined file would destroy it before it is read.
  QStringList taken = steps.guarded;
  taken << target;
  for (const QString& guarded : steps.guarded)
    if (SameFile(guarded, target)) return JoinOutcome::PartIsTarget;
  for (int i = 1; i < files.size(); ++i)
    for (const QString& path : taken)
      if (SameFile(files[i], path)) return JoinOutcome::PartIsTarget;
  if (steps.replaceExisting && QFileInfo::exists(target) && !steps.replaceExisting()) return JoinOutcome::Declined;

  const qint64 total = Get_TotalSize(files);
  if (steps.beforeCopy) steps.beforeCopy(total);
  QSaveFile out(target);
  openFor(out, QIODevice::WriteOnly);
  qint64 copied = 0;
  for (int i = 1; i < files.size(); ++i) {
    QFile part(files[i]);
    const qint64 length = QFileInfo(part).size();
    if (steps.startPart) steps.startPart(i, length);
    openFor(part, QIODevice::ReadOnly);
    const qint64 block = qMin(length, blockSize);
    const qint64 wholeBlocks = qMax<qint64>(length / blockSize, 1);
    for (qint64 n = 0; n < wholeBlocks; ++n) {
      copyBytes(part, out, block, block);
      copied += block;
      if (steps.afterBlock) steps.afterBlock(copied, total);
      else QCoreApplication::processEvents();
    }
    copyBytes(part, out, length - wholeBlocks * block, blockSize);
  }
  commit(out);
  return JoinOutcome::Written;
}

QString SideFile(const QString& joinedFile) {
  QString name = joinedFile;
  return modFileFunctions::Set_File_Ext(name, QStringLiteral("ini"));
}

bool OverWrite_File(const QString& path) {
  try {
    if (!QFileInfo(path).isFile()) return false;
    if (ui::dialogs().message(QStringLiteral("File Exists") + kCrLf + kCrLf + path + kCrLf +
                                  QStringLiteral("Do You want to Replace the existing File?"),
                              modGeneral::ProgramTitle(), ui::Buttons::YesNo, ui::Icon::Warning) != ui::Answer::Yes)
      return false;
    QFile old(path);
    if (!old.remove()) vb::raise(vb::ErrPermissionDenied, path + QStringLiteral(": ") + old.errorString(), path);
    return true;
  } catch (...) {
    // Told by the reporter, so that the command that asked says the file and the reason.
    modGeneral::Report_Failure(QStringLiteral("OverWrite_File"), QStringLiteral("modFileJoin"));
    return false;
  }
}

qint64 Get_TotalSize(const QStringList& files) {
  qint64 total = 0;
  for (int i = 1; i < files.size(); ++i) {
    const QFileInfo info(files[i]);
    if (!info.isFile()) vb::raise(vb::ErrFileNotFound);
    total += info.size();
  }
  return total;
}

void Join_File(const QStringList& files, const QString& target, qint64 blockSize, app::ProgressTarget* bar,
               bool confirm) {
  try {
    const QString side = SideFile(target);
    JoinSteps steps;
    steps.blockSize = blockSize;
    steps.guarded = {side};
    if (confirm) steps.replaceExisting = [&] { return OverWrite_File(target) || !QFileInfo::exists(target); };
    // A joined file whose list of parts is not written could never be split again: the join
    // fails before the joined file appears.
    const auto list = [&side](const QString& key, const QString& value) {
      if (!modIni::WriteINI(kSection, key, value, side))
        vb::raise(vb::ErrPathFileAccess, side + QStringLiteral(": ") + modIni::LastWriteError(), side);
    };
    steps.beforeCopy = [&](qint64) {
      list(QStringLiteral("total"), QString::number(qMax<qsizetype>(files.size() - 1, 0)));
    };
    steps.startPart = [&](int i, qint64 length) {
      list(QString::number(i), QString::number(length));
      list(QString::number(i) + QStringLiteral("_filename"), modFileFunctions::Get_FileName(files[i]));
    };
    steps.afterBlock = [&](qint64 copied, qint64 total) { showProgress(bar, copied, total); };
    if (Join_Parts(files, target, steps) == JoinOutcome::PartIsTarget) {
      ui::msgBox(QStringLiteral("The joined file cannot replace one of the files being joined, nor its list of parts;") +
                     kCrLf + target,
                 modGeneral::ProgramTitle(), ui::Icon::Warning);
      return;
    }
    if (bar) modGeneral::Progress_Bar(100, 100, *bar);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Join_File"), QStringLiteral("modFileJoin"));
  }
}

int Split_JoinedFiles(const QString& joinedFile, const QString& folder, app::ProgressTarget* bar) {
  try {
    const QString side = SideFile(joinedFile);
    if (!modFileFunctions::FileExists(side)) {
      ui::msgBox(QStringLiteral("Error: This file cannot be Un-Joined without the following file;") + kCrLf + side,
                 QStringLiteral("Error"), ui::Icon::Warning);
      return 0;
    }
    // A list without its count is one that was never finished: as good as none.
    const QString count = modIni::GetINI(kSection, QStringLiteral("total"), side);
    const qint64 total = count.isEmpty() ? 0 : listedNumber(side, QStringLiteral("total"));
    if (!modFileFunctions::FileExists(joinedFile) || total == 0) {
      ui::msgBox(QStringLiteral("Error Join File ") + side + QStringLiteral("Not Found."), QStringLiteral("Error"),
                 ui::Icon::Critical);
      return 0;
    }
    if (total > std::numeric_limits<int>::max()) damagedList(side, QStringLiteral("total=") + count);

    // All lengths first: a joined file shorter than its parts is refused before anything is
    // written, so no part is ever padded out.
    // Grown key by key: a "total" far above the keys there ends at the first missing one.
    QVector<qint64> lengths{0};
    QStringList names{QString()};
    qint64 sum = 0;
    QFile in(joinedFile);
    openFor(in, QIODevice::ReadOnly);
    for (int i = 1; i <= total; ++i) {
      lengths << listedNumber(side, QString::number(i));
      sum += lengths[i];
      if (sum > in.size())
        damagedList(side, QStringLiteral("its parts are longer than the %1 bytes of the joined file").arg(in.size()));
      names << partName(modIni::GetINI(kSection, QString::number(i) + QStringLiteral("_filename"), side), i);
    }

    qint64 position = 0;
    for (int i = 1; i <= total; ++i) {
      const QString target = folder + names[i];
      if (bar) modGeneral::Progress_Bar(i, total, *bar);
      modGeneral::Set_StatusText(QStringLiteral("Extracting File ") + QString::number(i) + QStringLiteral(" of ") +
                                 QString::number(total) + QStringLiteral(" From joined File"));
      const bool write = !modFileFunctions::FileExists(target) ||
                         ui::askYesNo(QStringLiteral("File already Exists.  Over Write Existing File?") + kCrLf + target,
                                      QStringLiteral("Overwrite Files"), ui::Icon::Warning);
      if (write) {
        if (!in.seek(position)) vb::raise(vb::ErrPathFileAccess);
        QSaveFile out(target);
        openFor(out, QIODevice::WriteOnly);
        copyBytes(in, out, lengths[i], DefaultBlockSize);
        commit(out);
      }
      position += lengths[i];
      QCoreApplication::processEvents();
    }
    return total;
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Split_JoinedFiles"), QStringLiteral("modFileJoin"));
    return 0;
  }
}

}  // namespace modFileJoin
