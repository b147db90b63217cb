// Indexing a volume: the disc row, one row per visible regular file with its folder, size and
// extension, duplicate discs, volumes inside volumes, and stopping midway.

#include "DisctallyFixture.h"

#include "platform/ui/CategoryTree.h"
#include "platform/ui/ReportListView.h"
#include "core/cDirEx.h"
#include "platform/ui/StatusPanels.h"
#include "tests/support/ReachableCopy.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QProgressBar>

#include <unistd.h>


using namespace disctally_testing;
namespace modDB = disctally::modDB;

namespace {

// Indexes pretend volumes through the real window and compares the stored rows with the files that
// were laid out. A test mounts a volume and fills it, queues the answers for the folder picker and
// later questions, then presses the toolbar button. The click returns when indexing is over, so
// the tables, the status bar and the tree can be checked straight after it. Events are still
// handled during the run, which is how Esc can stop it. Prompts pile up in the dialogs object, so
// a test that counts them per step clears it first.
class IndexTest : public DisctallyTest {
protected:
  void SetUp() override {
    installLibrary();
    window = start();
    // A window that did not start would make the results below meaningless, so the test ends here.
    ASSERT_TRUE(started_);
  }
  // "Index CD" with the folder picked.
  void indexFolder(const QString& folder) {
    // The answer has to be waiting before the click, because the picker opens and the whole
    // indexing runs inside that call.
    dialogs.answerText(folder);
    window->Toolbar1_ButtonClick(QStringLiteral("indexcd"));
  }
  QStringList fileRows(const QString& cdid) {
    QStringList rows;
    // Sorting by folder and then name gives a fixed order whatever order the walk took. The id
    // goes into the statement as it stands, so it must not contain an apostrophe.
    db::Recordset rs = modDB::CatalogDB.openRecordset(
        QStringLiteral("select path, filename, size, ext from cd_files where cdid = '%1' order by path, filename").arg(cdid));
    // A row reads like "/Pics/one.JPG|1 KB |jpg". A missing extension is written as <null>, so
    // that it cannot pass for an empty text.
    for (; !rs.eof(); rs.moveNext())
      rows << rs.value(0).toString() + rs.value(1).toString() + u'|' + rs.value(2).toString() + u'|' +
                  (rs.isNull(3) ? QStringLiteral("<null>") : rs.value(3).toString());
    return rows;
  }
  std::unique_ptr<disctally::frmMain> window;
};

TEST_F(IndexTest, ADiscRowAndOneRowPerVisibleRegularFile) {
  const QString vol = mount(QStringLiteral("usb"), QStringLiteral("1A2B-3C4D"), QStringLiteral("HOLIDAY"));
  // 1023 is the largest size still given in bytes; the 1024 bytes of the next file already read as
  // 1 KB.
  file(vol + QStringLiteral("small.txt"), QByteArray(1023, 'a'));
  file(vol + QStringLiteral("Pics/one.JPG"), QByteArray(1024, 'b'));
  file(vol + QStringLiteral("Pics/empty"), QByteArray());
  // The dot belongs to the folder, so the file must end up without an extension.
  file(vol + QStringLiteral("version.two/readme"), "r");
  // Hidden files, here and in a subfolder, must leave no row, and neither must the empty folder
  // made below.
  file(vol + QStringLiteral(".hidden"), "h");
  file(vol + QStringLiteral("Pics/Summer/.thumbs.db"), "h");
  QDir().mkpath(vol + QStringLiteral("Empty Folder"));
  {
    QFile big(vol + QStringLiteral("Pics/Summer/big.iso"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // 3 x 1024 x 1024 x 1024 is 3,221,225,472 bytes, more than a signed 32-bit number can hold, so
    // a size cut to 32 bits would show here.
    ASSERT_TRUE(big.resize(3LL * 1024 * 1024 * 1024));  // sparse: no disk used
  }

  int highest = 0;
  // The bar is back at 0 when the click returns, so its peak has to be caught while it moves.
  QObject::connect(window->ProgressBar1, &QProgressBar::valueChanged, [&highest](int v) { highest = qMax(highest, v); });
  indexFolder(vol + QStringLiteral("Pics/Summer/"));  // a folder below the root: the whole volume
  // The bar went to 100 while the volume was indexed and is empty once it is over.
  EXPECT_EQ(highest, 100);
  EXPECT_EQ(window->ProgressBar1->value(), 0);

  ASSERT_EQ(count(QStringLiteral("select count(*) from cds")), 1);
  // The id is the volume's serial number without its dash.
  EXPECT_EQ(text(QStringLiteral("select cdid from cds")), QStringLiteral("1A2B3C4D"));
  EXPECT_EQ(text(QStringLiteral("select label from cds")), QStringLiteral("HOLIDAY"));
  EXPECT_EQ(text(QStringLiteral("select mylabel from cds")), disctally::frmMain::myLabelPlaceholder());
  EXPECT_EQ(text(QStringLiteral("select comment from cds")), disctally::frmMain::commentPlaceholder());
  // The name keeps its capitals, as in one.JPG, while the extension is stored in small letters.
  EXPECT_EQ(fileRows(QStringLiteral("1A2B3C4D")),
            (QStringList{QStringLiteral("/small.txt|1023  Bytes |txt"), QStringLiteral("/Pics/empty|0  Bytes |<null>"),
                         QStringLiteral("/Pics/one.JPG|1 KB |jpg"), QStringLiteral("/Pics/Summer/big.iso|3 GB|iso"),
                         QStringLiteral("/version.two/readme|1  Bytes |<null>")}));
  EXPECT_EQ(window->StatusBar1->panelText(1), QStringLiteral("Done "));
  EXPECT_TRUE(errorBoxes().empty());
}

TEST_F(IndexTest, TheSameDiscAgainAsksAndStoresASecondOnlyOnce) {
  const QString vol = mount(QStringLiteral("cd"), QStringLiteral("ABCD-0001"), QStringLiteral("CD"));
  file(vol + QStringLiteral("a.txt"));
  // This first run stores the disc that the steps below meet again.
  indexFolder(vol);
  // The steps build on one another: No leaves one disc, Yes adds the second as _002, and a further
  // Yes finds _002 taken and adds none. The question comes up even then.
  const struct {
    const char* name;
    ui::Answer answer;
    bool asked;
    int discs;
  } steps[] = {
      {"No stores nothing", ui::Answer::No, true, 1},
      {"Yes stores _002", ui::Answer::Yes, true, 2},
      {"a third Yes stores nothing", ui::Answer::Yes, true, 2},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    // Clearing makes the two prompts counted below belong to this step: the picker first, then the
    // question about the disc.
    dialogs.clear();
    dialogs.answerText(vol);
    dialogs.answer(s.answer);
    window->Toolbar1_ButtonClick(QStringLiteral("indexcd"));
    ASSERT_EQ(dialogs.prompts().size(), 2u);
    EXPECT_EQ(dialogs.prompts()[1].title, QStringLiteral("Drive already indexed"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from cds")), s.discs);
  }
  EXPECT_TRUE(modDB::CD_Exists(QStringLiteral("ABCD0001_002")));
  EXPECT_EQ(fileRows(QStringLiteral("ABCD0001_002")), QStringList{QStringLiteral("/a.txt|1  Bytes |txt")});
  // One file row for each of the two stored copies. A refused copy that still wrote its files
  // would raise this.
  EXPECT_EQ(count(QStringLiteral("select count(*) from cd_files")), 2);
}

TEST_F(IndexTest, TwoDiscsKeepTheirFilesApartAndAnInnerVolumeIsNotEntered) {
  const QString outer = mount(QStringLiteral("outer"), QStringLiteral("1111-1111"), QStringLiteral("OUTER"));
  // The inner volume is mounted inside the folder tree of the outer one, so a plain walk from the
  // outer root would run into inner.txt.
  const QString inner = mount(QString(), QStringLiteral("2222-2222"), QStringLiteral("INNER"), outer + QStringLiteral("mnt/inner/"));
  file(outer + QStringLiteral("outer.txt"));
  file(inner + QStringLiteral("inner.txt"));
  indexFolder(outer);
  indexFolder(inner + QStringLiteral("deeper/"));  // not there: the picker's folder on the inner volume
  EXPECT_EQ(fileRows(QStringLiteral("11111111")), QStringList{QStringLiteral("/outer.txt|1  Bytes |txt")});
  // Paths start at the disc's own root: "/inner.txt", not "/mnt/inner/inner.txt".
  EXPECT_EQ(fileRows(QStringLiteral("22222222")), QStringList{QStringLiteral("/inner.txt|1  Bytes |txt")});
}

TEST_F(IndexTest, TheSystemVolumeAndACancelledPickerAreRefused) {
  // The system root, a folder that is not on a mounted volume, and the empty text that a cancelled
  // picker returns all get the same warning.
  for (const QString& picked : {QStringLiteral("/"), root.path(), QString()}) {
    SCOPED_TRACE(picked.toStdString());
    dialogs.clear();
    indexFolder(picked);
    // The first prompt is the picker itself and the second is the warning.
    ASSERT_EQ(dialogs.prompts().size(), 2u);
    EXPECT_EQ(dialogs.prompts()[1].text, QStringLiteral("Error with drive letter\r\n\r\nThe folder must be on a "
                                                        "removable or mounted volume other than the system one."));
    EXPECT_EQ(dialogs.prompts()[1].icon, ui::Icon::Warning);
  }
  EXPECT_EQ(count(QStringLiteral("select count(*) from cds")), 0);
}

TEST_F(IndexTest, EscMidwayKeepsTheRowsSoFarAndTheDiscInTheTree) {
  const QString vol = mount(QStringLiteral("big"), QStringLiteral("BEEF-0001"), QStringLiteral("BIG"));
  constexpr int kFiles = 3000;
  // A hundred files to a folder gives f0 to f29. The number is large so that storing the rows
  // lasts long enough to be interrupted.
  for (int i = 0; i < kFiles; ++i) file(vol + QStringLiteral("f%1/%2.txt").arg(i / 100).arg(i));
  // Esc as soon as the walk has ended, so the stop lands among the file rows.
  QObject::connect(window->DirEx, &cDirEx::Finished, window.get(), [this] {
    // The key is posted, not sent: it waits in the queue until the indexing next handles events,
    // by which time rows are being written. The queue takes ownership of the event object.
    QCoreApplication::postEvent(window->ListView1, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  });

  indexFolder(vol);
  const int rows = count(QStringLiteral("select count(*) from cd_files"));
  // How many rows are in before the stop depends on timing, so the test asks just for fewer than
  // 3000.
  EXPECT_LT(rows, kFiles);
  EXPECT_EQ(count(QStringLiteral("select count(*) from cds")), 1);
  EXPECT_TRUE(window->StatusBar1->panelText(1).startsWith(QStringLiteral("Indexing stopped")));
  EXPECT_NE(window->TreeView1->node(QStringLiteral("key=BEEF0001")), nullptr);
  // Stopping must also end the busy state.
  EXPECT_FALSE(window->isBusy());
}

TEST_F(IndexTest, AFailedDiscRowStoresNoFiles) {
  const QString vol = mount(QStringLiteral("ro"), QStringLiteral("0BAD-0001"), QStringLiteral("RO"));
  file(vol + QStringLiteral("a.txt"));
  // The trigger refuses inserts into cds alone. File rows could still be written, so finding none
  // shows that indexing gave up after the disc row failed.
  modDB::CatalogDB.execute(QStringLiteral("create trigger nodiscs before insert on cds begin select raise(abort, 'refused'); end"));
  indexFolder(vol);
  // One box for the whole run, not one for every file.
  ASSERT_EQ(errorBoxes().size(), 1u);
  EXPECT_TRUE(errorBoxes()[0].text.startsWith(QStringLiteral("Add_File()\r\n")));
  EXPECT_EQ(count(QStringLiteral("select count(*) from cd_files")), 0);
}

// Folders the walk cannot read leave the disc's catalogue short: the end of the indexing says
// how many and names them with the system's reason, for folders inside the volume and for a
// volume that cannot be read at all. Root reads every folder whatever its mode, so as root the
// test runs itself again as a normal user.
TEST_F(IndexTest, FoldersThatCannotBeReadAreCountedAndNamed) {
  if (::geteuid() == 0) {
    QProcessEnvironment env;
    env.insert(QStringLiteral("VEXO_TEST_DB_TEMPLATE"), testing_support::reachableCopy(QStringLiteral(VEXO_DB_TEMPLATE)));
    if (!testing_support::runThisTestAsNormalUser(env)) GTEST_SKIP() << "setpriv is not installed: no normal user to run as";
    // The checks belong to the run as a normal user, so the pass as root ends here.
    return;
  }
  const QString vol = mount(QStringLiteral("usb"), QStringLiteral("5151-0001"), QStringLiteral("PARTLY"));
  file(vol + QStringLiteral("a.txt"));
  file(vol + QStringLiteral("Locked/b.txt"));
  file(vol + QStringLiteral("Open/Shut/c.txt"));
  const QString shut = vol + QStringLiteral("Open/Shut");
  const QString locked = vol + QStringLiteral("Locked");
  const QString whole = mount(QStringLiteral("cd"), QStringLiteral("5151-0002"), QStringLiteral("SHUT"));
  file(whole + QStringLiteral("d.txt"));
  // The rights go last, because no file could be put into these folders afterwards. Taking them
  // away must succeed, or the walk would read everything.
  for (const QString& folder : {locked, shut, whole}) ASSERT_TRUE(QFile::setPermissions(folder, {}));
  // The first volume loses Locked and Open/Shut but keeps a.txt, hence one file and two folders.
  // In the second the volume's own root is the unreadable folder, so it counts as one and no file
  // is added.
  const struct {
    const char* name;
    QString volume;
    QString cdid;
    QStringList said;
    QStringList rows;
  } cases[] = {
      {"two folders inside the volume", vol, QStringLiteral("51510001"),
       {QStringLiteral("1 File(s) added"), QStringLiteral("2 folder(s) could not be read"), locked + QStringLiteral(" (Permission denied)"),
        shut + QStringLiteral(" (Permission denied)")},
       {QStringLiteral("/a.txt|1  Bytes |txt")}},
      {"the whole volume", whole, QStringLiteral("51510002"),
       {QStringLiteral("0 File(s) added"), QStringLiteral("1 folder(s) could not be read"), QStringLiteral("Permission denied")},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    indexFolder(c.volume);
    const QString status = window->StatusBar1->panelText(1);
    // The parts are looked for separately, so their order in the status text does not matter.
    for (const QString& part : c.said) EXPECT_TRUE(status.contains(part)) << status.toStdString() << "\nlacks: " << part.toStdString();
    EXPECT_EQ(fileRows(c.cdid), c.rows);
  }
  // The rights are given back because a folder without them cannot be emptied when the test's
  // files are removed.
  for (const QString& folder : {locked, shut, whole})
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace
