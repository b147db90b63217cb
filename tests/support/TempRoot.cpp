#include "tests/support/TempRoot.h"

#include "core/modGeneral.h"
#include "core/modIni.h"
#include "core/modLog.h"
#include "platform/base/VbError.h"
#include "tests/support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testing_support {

TempRoot::TempRoot()
    : savedRoot_(app::RootFolder), savedUser_(app::UserName), savedSettings_(app::settings) {
  root_ = QDir(dir_.path()).absolutePath() + u'/';
  app::RootFolder = root_;
  app::UserName = QStringLiteral("tester");
  app::settings = app::Settings{};
  app::MainWindowLoaded = false;
  modIni::resetForTests();
  modIni::InitINI();
  modGeneral::ResetErrorCount();
  vb::Err().Clear();
}

TempRoot::~TempRoot() {
  modLog::CloseErrorLogFile();
  modIni::resetForTests();
  app::RootFolder = savedRoot_;
  app::UserName = savedUser_;
  app::settings = savedSettings_;
  app::MainWindowLoaded = false;
  // By the bytes of the names: a test may leave names that are not UTF-8, which the temporary
  // folder's own removal cannot name.
  removeTree(QFile::encodeName(dir_.path()));
}

QString TempRoot::write(const QString& relative, const QByteArray& bytes) const {
  const QString full = root_ + relative;
  QDir().mkpath(QFileInfo(full).absolutePath());
  QFile f(full);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) ADD_FAILURE() << "cannot write " << full.toStdString();
  f.write(bytes);
  return full;
}

QByteArray TempRoot::read(const QString& relative) const {
  QFile f(root_ + relative);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

QString testDataFolder(const QString& sub) {
  QString base = qEnvironmentVariable("VEXO_TESTDATA");
  // ctest gives the discovered tests only the first of their environment variables.
  if (base.isEmpty()) base = QStringLiteral(VEXO_TESTDATA_DEFAULT);
  if (base.isEmpty()) return {};
  const QString path = QDir(base).filePath(sub);
  return QFileInfo(path).isDir() ? path : QString();
}

}  // namespace testing_support
