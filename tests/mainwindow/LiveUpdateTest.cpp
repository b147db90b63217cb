// Live update against an https server on the loopback: the version compare, the offer, the
// download, the installer's checksum, and the transfers refused or given up.

#include "core/modGeneral.h"
#include "core/modIni.h"
#include "mainwindow/InternetTransfer.h"
#include "mainwindow/modLiveUpdate.h"
#include "platform/base/VbError.h"
#include "tests/support/LoopbackHttpsServer.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempRoot.h"
#include "tests/support/UrlRecorder.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <QUrl>

using testing_support::LoopbackHttpsServer;
using testing_support::ScriptedDialogs;

namespace {

// Drives the live update from the version check to the start of the installer, against a local
// server whose replies each test sets. The fixture records 2.0.9 as the installed version and
// points the updateserver option at that server; file URLs go to a recorder, so no installer
// really starts. Replies and dialog answers must be in place before check(), which returns only
// when the whole exchange is over. Tests then look at its result, the label, the message boxes,
// the requested paths and the temp folder. The version compare is tested without a server.
const QString kNoUpdate = QStringLiteral("There is no update available you already have the latest version.");
const QString kTransferFailed =
    QStringLiteral("An error has occured in the file transfer or write.  Please try again later.");
const QString kCheckFailed = QStringLiteral("Unable to Check for an Update, Please ensure you are connected to the internet.");

QByteArray sha256(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(); }

// Without a hash the sha256 line is left out altogether, which is how a version file that vouches
// for nothing is made.
QByteArray versionFile(const QByteArray& version, const QByteArray& sha = QByteArray()) {
  QByteArray text = "[vexo]\r\nversion=" + version + "\r\n";
  if (!sha.isEmpty()) text += "sha256=" + sha + "\r\n";
  return text;
}

// Keeps the order in which the boxes were shown, so a test can compare the whole sequence.
QStringList promptTexts(const ScriptedDialogs& dialogs) {
  QStringList texts;
  for (const auto& p : dialogs.prompts()) texts << p.text;
  return texts;
}

struct VersionCase {
  const char* installed;
  const char* offered;
  bool newer;
};

TEST(LiveUpdateVersions, ComparedPartByPartAsWholeNumbers) {
  // Parts are compared as numbers from the left: 2.9 to 2.10 is newer because 10 > 9, though as
  // text "10" sorts before "9". In 1.3 against 1.2.10 the second part decides and the third no
  // longer counts. A missing part equals 0, leading zeros do not matter, and outer spaces are
  // ignored.
  const VersionCase cases[] = {
      {"2.0.9", "2.1.0", true},   {"2.9", "2.10", true},        {"1.3", "1.2.10", false},
      {"2.0.0", "2.0.0", false},  {"2.10", "2.9", false},       {"2.0", "2.0.0", false},
      {"2.0", "2.0.1", true},     {"2.05", "2.5", false},       {" 2.1 ", "2.1", false},
      {"99999999999.1", "99999999999.2", true},  // beyond 32 and 64 bits alike
  };
  for (const VersionCase& c : cases)
    EXPECT_EQ(modLiveUpdate::IsNewerVersion(QString::fromLatin1(c.installed), QString::fromLatin1(c.offered)), c.newer)
        << c.installed << " -> " << c.offered;
  // A malformed version throws instead of returning false, so a garbled reply cannot pass for "no
  // update".
  for (const char* bad : {"", "2..1", "2.x", "2.1-beta", "-1"})
    EXPECT_THROW(modLiveUpdate::IsNewerVersion(QStringLiteral("2.0"), QString::fromLatin1(bad)), vb::VbError) << bad;
}

class LiveUpdateTest : public testing_support::RootTest {
protected:
  void SetUp() override {
    // Where the server cannot start, the tests are skipped rather than failed; the macro returns,
    // so the rest of SetUp does not run.
    if (!server.ok()) GTEST_SKIP() << "no loopback https server: " << server.error().toStdString();
    inet.setSslConfiguration(server.clientConfiguration());
    modIni::WriteINI(QStringLiteral("options"), QStringLiteral("updateserver"), server.address());
    // This is the installed version; the downloaded version file goes to temp/vexover.ini and does
    // not replace it.
    root.write(QStringLiteral("vexover.ini"), versionFile("2.0.9"));
    // The handler is process-wide and points at a member of this fixture, so TearDown must remove
    // it before the fixture is destroyed.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
    // The lambda holds this, so it too must be taken out in TearDown.
    modGeneral::setErrorReporter([this](const QString& text, bool) { reported << text; });
  }
  void TearDown() override {
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    modGeneral::setErrorReporter(nullptr);
  }
  // The server offers this version and installer; the version file vouches for `sha`.
  void offer(const QByteArray& version, const QByteArray& installer, const QByteArray& sha) {
    // Calling offer again replaces the earlier replies, which the loop over bad installers depends
    // on.
    server.answer(QStringLiteral("/exe/vexover.ini"), versionFile(version, sha));
    server.answer(QStringLiteral("/exe/vexo2update.exe"), installer);
  }
  // True means a newer version was found, even if the user declines or the installer fails its
  // checksum. False covers both "no update" and a failed check.
  bool check() { return modLiveUpdate::Check_ForUpdate(true, inet, &label); }
  QString installerPath() const { return root.file(QStringLiteral("temp/vexo2update.exe")); }

  LoopbackHttpsServer server;
  InternetTransfer inet;
  QLabel label;
  testing_support::UrlRecorder opened;
  QStringList reported;
  ScriptedDialogs dialogs;
};

TEST_F(LiveUpdateTest, NoUpdateWhenTheOfferedVersionIsNotNewer) {
  offer("2.0.9", "installer", sha256("installer"));
  EXPECT_FALSE(check());
  EXPECT_EQ(label.text(), kNoUpdate);
  EXPECT_TRUE(dialogs.prompts().empty());
  // Only the version file was asked for; the installer is not fetched before the user agrees.
  EXPECT_EQ(server.requested(), QList<QString>{QStringLiteral("/exe/vexover.ini")});
}

TEST_F(LiveUpdateTest, AVersionThatIsNotANumberFailsTheCheck) {
  offer("2.1-beta", "installer", sha256("installer"));
  EXPECT_FALSE(check());
  // The error thrown by the version compare ends up as one text at the error reporter, not as a
  // message box.
  EXPECT_EQ(reported, QStringList{kCheckFailed});
  EXPECT_TRUE(dialogs.prompts().empty());
}

TEST_F(LiveUpdateTest, DeclinedUpdateFetchesNoInstallerAndKeepsTheVersionFile) {
  offer("2.1.0", "installer", sha256("installer"));
  dialogs.answer(ui::Answer::No);
  EXPECT_TRUE(check());
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_EQ(dialogs.prompts()[0].title, QStringLiteral("Vexo - Update Available"));
  EXPECT_EQ(dialogs.prompts()[0].text,
            QStringLiteral("There is an update available to version 2.1.0\r\nDo you want to download and install the "
                           "Update?\r\n\r\nNew Updates Give new features and improve performance."));
  EXPECT_EQ(label.text(), QStringLiteral("There is an update available to version 2.1.0"));
  EXPECT_EQ(server.requested(), QList<QString>{QStringLiteral("/exe/vexover.ini")});
  EXPECT_EQ(root.read(QStringLiteral("temp/vexover.ini")), versionFile("2.1.0", sha256("installer")));
  EXPECT_FALSE(QFile::exists(installerPath()));
  EXPECT_TRUE(opened.opened.isEmpty());
}

TEST_F(LiveUpdateTest, AcceptedUpdateStartsTheInstallerTheVersionFileVouchesFor) {
  // A TLS record carries at most 16384 bytes, so 200000 bytes need at least 13 of them and the
  // download has to be put together from pieces.
  const QByteArray installer(200000, 'x');  // several TLS records
  // The hash is offered in capitals while toHex writes small letters, so the checksum compare must
  // ignore case.
  offer("2.1.0", installer, sha256(installer).toUpper());
  dialogs.answer(ui::Answer::Yes);
  EXPECT_TRUE(check());
  EXPECT_EQ(root.read(QStringLiteral("temp/vexo2update.exe")), installer);
  ASSERT_EQ(opened.opened.size(), 1);
  EXPECT_EQ(opened.opened[0], QUrl::fromLocalFile(installerPath()));
  // The question about the update is among the prompts as well, so this looks for one text instead
  // of comparing the whole list.
  EXPECT_TRUE(promptTexts(dialogs).contains(QStringLiteral("Installing Update, Please Close Vexo 2 if its running.")));
  EXPECT_EQ(label.text(), QStringLiteral("Live Update Complete!"));
}

TEST_F(LiveUpdateTest, AnInstallerThatDoesNotMatchStartsNothing) {
  struct Case {
    const char* name;
    QByteArray installer;
    QByteArray sha;
  };
  // In the second case the hash does match the empty content, so an empty download has to be
  // refused on its own account. In the third there is nothing to compare with, and that counts as
  // a failure too.
  const Case cases[] = {
      {"wrong hash", "installer", sha256("another installer")},
      {"empty download", QByteArray(), sha256(QByteArray())},
      {"no hash in the version file", "installer", QByteArray()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture lives through all three cases, so prompts of the previous one must go. The
    // opened URLs are not cleared, since they have to stay empty throughout.
    dialogs.clear();
    offer("2.1.0", c.installer, c.sha);
    dialogs.answer(ui::Answer::Yes);
    EXPECT_TRUE(check());
    EXPECT_TRUE(opened.opened.isEmpty());
    EXPECT_NE(label.text(), QStringLiteral("Live Update Complete!"));
    EXPECT_TRUE(promptTexts(dialogs).contains(
        QStringLiteral("The downloaded update could not be verified and was not installed.  Please try again later.")));
  }
}

TEST_F(LiveUpdateTest, OnlyHttpsIsFetched) {
  // A plain server that would answer: whatever reaches it was not refused.
  LoopbackHttpsServer plain(LoopbackHttpsServer::Plain);
  ASSERT_TRUE(plain.ok()) << plain.error().toStdString();
  plain.answer(QStringLiteral("/exe/vexover.ini"), versionFile("2.0.9"));
  // The offered version equals the installed one, so "no update" on the label proves that the
  // reply behind the redirect was read.
  server.answer(QStringLiteral("/moved/vexover.ini"), versionFile("2.0.9"));

  // A redirect to another https address is followed.
  server.answer(QStringLiteral("/exe/vexover.ini"),
                {302, QByteArray(), server.address() + QStringLiteral("/moved/vexover.ini"), false});
  EXPECT_FALSE(check());
  EXPECT_EQ(label.text(), kNoUpdate);

  // A redirect to http is refused, and so is an http update server.
  const auto refused = [&](const char* what, const QString& host) {
    SCOPED_TRACE(what);
    // The redirect followed above left a version file in temp; without removing it, the check
    // below that none exists would fail for the wrong reason.
    QFile::remove(root.file(QStringLiteral("temp/vexover.ini")));
    dialogs.clear();
    EXPECT_FALSE(check());
    EXPECT_EQ(promptTexts(dialogs),
              (QStringList{kTransferFailed, QStringLiteral("Error Checking For Latest Version, Unable to Access the ") +
                                                host + QStringLiteral(" Website.")}));
    EXPECT_FALSE(QFile::exists(root.file(QStringLiteral("temp/vexover.ini"))));
    // The plain server saw no request at all, so the refusal comes before anything is sent to it.
    EXPECT_TRUE(plain.requested().isEmpty());
  };
  server.answer(QStringLiteral("/exe/vexover.ini"),
                {302, QByteArray(), plain.address() + QStringLiteral("/exe/vexover.ini"), false});
  refused("redirect to http", QStringLiteral("127.0.0.1"));
  // Must come after the redirect case, which needs the https server as its starting point.
  modIni::WriteINI(QStringLiteral("options"), QStringLiteral("updateserver"), plain.address());
  refused("http server", QStringLiteral("127.0.0.1"));
}

TEST_F(LiveUpdateTest, AStalledTransferFailsAndASecondOneMeanwhileIsRefused) {
  // The last field, true here, makes the server stall instead of completing its answer.
  server.answer(QStringLiteral("/exe/vexover.ini"), {200, QByteArray(), QString(), true});
  // Milliseconds: short enough for a quick test, yet well beyond the 50 after which the second
  // transfer is tried.
  inet.setStallTimeout(300);
  // Both flags start at the opposite of what is expected, so the test also fails if the timer
  // callback does not run.
  bool secondResult = true;
  bool wasBusy = false;
  // Fires while check() is still waiting, because that wait keeps processing events; the second
  // transfer uses the same inet object.
  QTimer::singleShot(50, [&] {
    wasBusy = inet.StillExecuting();
    secondResult = modLiveUpdate::Download_File(inet, server.address() + QStringLiteral("/exe/vexover.ini"),
                                                root.file(QStringLiteral("temp/")));
  });
  EXPECT_FALSE(check());
  EXPECT_TRUE(wasBusy);
  EXPECT_FALSE(secondResult);
  EXPECT_FALSE(inet.StillExecuting());
  // The refused second transfer says nothing; the stalled one shows both boxes.
  EXPECT_EQ(promptTexts(dialogs),
            (QStringList{kTransferFailed,
                         QStringLiteral("Error Checking For Latest Version, Unable to Access the 127.0.0.1 Website.")}));
}

TEST_F(LiveUpdateTest, AServerThatNeverCompletesTheHandshakeFails) {
  // It takes the connection and reads, but never speaks TLS back.
  LoopbackHttpsServer silent(LoopbackHttpsServer::Plain);
  ASSERT_TRUE(silent.ok()) << silent.error().toStdString();
  QString address = silent.address();
  // Same host and port with only the scheme changed, so the address passes the https rule and the
  // failure comes from the handshake.
  address.replace(QStringLiteral("http://"), QStringLiteral("https://"));
  modIni::WriteINI(QStringLiteral("options"), QStringLiteral("updateserver"), address);
  // The stall limit has to cover the handshake as well, or check() would go on waiting for a
  // server that stays silent.
  inet.setStallTimeout(300);
  EXPECT_FALSE(check());
  EXPECT_EQ(promptTexts(dialogs).size(), 2);
  // The object must be free again after giving up, since a transfer still running would have later
  // ones refused.
  EXPECT_FALSE(inet.StillExecuting());
}

}  // namespace
