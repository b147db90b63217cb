#pragma once
// A library made the way the program makes it (first start on an empty program folder), for
// the tests of the library store.

#include "library/modDB.h"
#include "tests/support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace testing_support {

// The template the build made beside the programs, or the copy VEXO_TEST_DB_TEMPLATE names (a
// test that runs itself again as another user hands that user a copy it can reach).
inline QString libraryTemplate() {
  const QString copy = qEnvironmentVariable("VEXO_TEST_DB_TEMPLATE");
  return copy.isEmpty() ? QStringLiteral(VEXO_DB_TEMPLATE) : copy;
}

// Puts the template where the programs have it, under the test's program folder.
inline void installTemplate(const TempRoot& root) {
  const QString target = root.file(QStringLiteral("db/backup/vexonewdb.mdb"));
  QDir().mkpath(QFileInfo(target).absolutePath());
  ASSERT_TRUE(QFile::copy(libraryTemplate(), target)) << libraryTemplate().toStdString();
}

class LibraryTest : public RootTest {
protected:
  void SetUp() override {
    installTemplate(root);
    modDB::ViewHistory.clear();
    modDB::ViewHistoryIndex = 0;
    modDB::ViewHistoryReplay = false;
  }
  void TearDown() override { modDB::Close_Database(); }

  QVector<int> resultIds() const {
    QVector<int> ids;
    for (int i = 1; i < modDB::ResultRecords.size(); ++i) ids << modDB::ResultRecords[i].id;
    return ids;
  }
};

}  // namespace testing_support
