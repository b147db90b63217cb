#pragma once
// A fresh program folder for one test: RootFolder points at it, the settings module is reset,
// and everything is removed afterwards.

#include "core/AppGlobals.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace testing_support {

class TempRoot {
public:
  TempRoot();
  ~TempRoot();

  // The folder with a trailing "/".
  const QString& path() const { return root_; }
  QString file(const QString& relative) const { return root_ + relative; }
  // Writes a file under the root (folders are created); returns its full path.
  QString write(const QString& relative, const QByteArray& bytes) const;
  QByteArray read(const QString& relative) const;

private:
  QTemporaryDir dir_;
  QString root_;
  QString savedRoot_;
  QString savedUser_;
  app::Settings savedSettings_;
};

// A test fixture with a TempRoot.
class RootTest : public ::testing::Test {
protected:
  TempRoot root;
};

// The shared MP3 samples folder, or the empty text when it is not there.
QString testDataFolder(const QString& sub);

}  // namespace testing_support
