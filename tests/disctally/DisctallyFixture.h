#pragma once
// disctally on a temporary program folder with the library template, scripted dialogs and a
// machine of its own: a mount table and /dev/disk links in a fake system tree, and volumes
// that are real temporary folders mounted there.

#include "platform/system/clsDiskInfo.h"
#include "core/modGeneral.h"
#include "disctally/frmMain.h"
#include "disctally/modDB.h"
#include "disctally/modGeneral.h"
#include "tests/disctally/FakeMachine.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>

namespace disctally_testing {

class DisctallyTest : public ::testing::Test {
protected:
  DisctallyTest() {
    qputenv("VEXO_ROOT", root.path().toUtf8());
    disctally::modGeneral::installReporter();
    disctally::modGeneral::setSystemTree(std::make_shared<FakeMachine>(root.file(QStringLiteral("system"))));
    disctally::modDB::LastPassword.clear();
    writeMounts();
  }
  ~DisctallyTest() override {
    disctally::modDB::CatalogDB.close();
    disctally::modGeneral::setSystemTree(nullptr);
    ::modGeneral::setErrorReporter(nullptr);
    qunsetenv("VEXO_ROOT");
  }

  // The library file made from the template, as vexo2 makes it.
  void installLibrary() {
    QDir().mkpath(root.file(QStringLiteral("db")));
    // A test run again as a normal user is told where a copy it can read lies: the build may be
    // where only its owner may enter.
    const QString shipped = qEnvironmentVariable("VEXO_TEST_DB_TEMPLATE", QStringLiteral(VEXO_DB_TEMPLATE));
    ASSERT_TRUE(QFile::copy(shipped, root.file(QStringLiteral("db/vexodb.mdb"))));
    QFile::setPermissions(root.file(QStringLiteral("db/vexodb.mdb")), QFile::ReadOwner | QFile::WriteOwner);
  }
  void openLibrary() {
    installLibrary();
    disctally::modDB::Open_Database(root.file(QStringLiteral("db/vexodb.mdb")));
  }

  // A volume mounted at root + "volumes/<name>/" (or at the folder given) with a FAT serial
  // ("1A2B-3C4D") and a label (none when empty); answers its root with a trailing "/".
  QString mount(const QString& name, const QString& uuid, const QString& label, QString at = QString()) {
    if (at.isEmpty()) at = root.file(QStringLiteral("volumes/") + name + u'/');
    QDir().mkpath(at);
    const QString device = QStringLiteral("sd") + QChar(u'b' + devices_++) + u'1';
    mounts_ += QStringLiteral("/dev/%1 %2 vfat rw 0 0\n").arg(device, QDir::cleanPath(at));
    link(QStringLiteral("/dev/disk/by-uuid/") + uuid, QStringLiteral("../../") + device);
    if (!label.isEmpty()) link(QStringLiteral("/dev/disk/by-label/") + label, QStringLiteral("../../") + device);
    writeMounts();
    return at.endsWith(u'/') ? at : at + u'/';
  }
  void unmountAll() {
    mounts_.clear();
    writeMounts();
  }
  QString file(const QString& path, const QByteArray& bytes = "x") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  int count(const QString& sql) {
    db::Recordset rs = disctally::modDB::CatalogDB.openRecordset(sql);
    return rs.value(0).toInt();
  }
  QString text(const QString& sql) {
    db::Recordset rs = disctally::modDB::CatalogDB.openRecordset(sql);
    return rs.eof() || rs.isNull(0) ? QString() : rs.value(0).toString();
  }
  std::unique_ptr<disctally::frmMain> start() {
    auto window = std::make_unique<disctally::frmMain>();
    started_ = window->Form_Load();
    return window;
  }
  std::vector<testing_support::Prompt> errorBoxes() const {
    std::vector<testing_support::Prompt> boxes;
    for (const auto& p : dialogs.prompts())
      if (p.kind == testing_support::Prompt::Message && p.icon == ui::Icon::Critical) boxes.push_back(p);
    return boxes;
  }

  testing_support::TempRoot root;
  testing_support::ScriptedDialogs dialogs;
  bool started_ = false;

private:
  void writeMounts() {
    file(root.file(QStringLiteral("system/proc/self/mounts")),
         (QStringLiteral("proc /proc proc rw 0 0\n/dev/sda1 / ext4 rw 0 0\n") + mounts_).toUtf8());
  }
  void link(const QString& path, const QString& target) {
    const QString full = root.file(QStringLiteral("system") + path);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile::remove(full);
    ASSERT_TRUE(QFile::link(target, full));
  }
  QString mounts_;
  int devices_ = 0;
};

}  // namespace disctally_testing
