/*
 * Runs copies, moves, renames and deletes on a temporary folder, through APIFile or straight
 * through fileops::run, and checks the files, the questions asked and the list of files reported
 * as handled. The fixture installs a factory whose progress views write into one shared log, which
 * a test reads and can also use to cancel or to step in half-way. Answers are queued on a scripted
 * dialog object before the operation starts and are used up in order. Replaced rename and write
 * functions imitate a second file system and a full disk; two tests mount a real tmpfs instead and
 * skip when they cannot. Those replacements are global, so they have to be put back.
 */
#include "core/APIFile.h"
#include "platform/system/ShellFileOperation.h"
#include "core/modLog.h"
#include "platform/base/FileWrite.h"
#include "platform/base/VbError.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempRoot.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <functional>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using testing_support::Prompt;
using testing_support::RootTest;
using testing_support::ScriptedDialogs;

namespace {

// A fixed time long past and in whole seconds: a copy that got the current time instead of its
// source's cannot match it by chance.
const QDateTime kOldTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);

// ReadWrite opens the file without emptying it, so only the time changes. A failed ASSERT leaves
// just this helper, and the calling test goes on.
void setModified(const QString& path, const QDateTime& when) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

QDateTime modified(const QString& path) { return QFileInfo(path).lastModified().toUTC(); }

// What the progress views were told. It belongs to the test and not to a view, so it can still be
// read after the operation has destroyed its view.
struct ProgressLog {
  // Counted by the fixture's factory, so 0 means that the operation never asked for a view.
  int created = 0;
  QString title;
  // total stays -1 until a view is started, which sets it apart from a job of size 0. done holds
  // the last value reported, not a sum.
  qint64 total = -1, done = 0;
  QStringList files;
  bool finished = false;
  qint64 cancelAfter = -1;  // bytes or items done before the view's Cancel is pressed
  bool inSight = false;     // shown by a step, not yet put aside for a question or finished
  std::function<void()> onStep;  // called after each step, as the job goes on
};

// Writes each call into the log it was given. It keeps only a reference, so the log has to outlive
// the view.
class RecordingProgress : public fileops::Progress {
public:
  explicit RecordingProgress(ProgressLog& log) : log_(log) {}
  void start(const QString& title, qint64 total) override {
    log_.title = title;
    log_.total = total;
  }
  // Only the bare name of the source is kept; the target is ignored. The last entry is therefore
  // the file being worked on.
  void setFile(const QString& from, const QString&) override { log_.files.append(QFileInfo(from).fileName()); }
  void setDone(qint64 done) override {
    log_.done = done;
    log_.inSight = true;
    // The hook runs last, when the log already shows this step, so it can read done and the
    // current file.
    if (log_.onStep) log_.onStep();
  }
  // A negative cancelAfter never cancels. With 1 << 20, the answer turns to true from the first
  // step that reports a mebibyte or more.
  bool cancelled() override { return log_.cancelAfter >= 0 && log_.done >= log_.cancelAfter; }
  void pause() override { log_.inSight = false; }
  void finish() override {
    log_.finished = true;
    log_.inSight = false;
  }

private:
  ProgressLog& log_;
};

// Notes, for every box the operation shows, whether a progress view existed or was in sight.
class WatchingDialogs : public ScriptedDialogs {
public:
  explicit WatchingDialogs(const ProgressLog& log) : log_(log) {}
  struct Seen {
    QString title;
    int viewsMade;
    bool viewInSight;
  };
  std::vector<Seen> seen;
  // The state is noted before the scripted answer is given, so it is the state at the moment the
  // box opens. choose() does the same for boxes with their own buttons.
  ui::Answer message(const QString& text, const QString& title, ui::Buttons buttons, ui::Icon icon) override {
    seen.push_back({title, log_.created, log_.inSight});
    return ScriptedDialogs::message(text, title, buttons, icon);
  }
  int choose(const QString& text, const QString& title, const QStringList& buttons, ui::Icon icon) override {
    seen.push_back({title, log_.created, log_.inSight});
    return ScriptedDialogs::choose(text, title, buttons, icon);
  }

private:
  const ProgressLog& log_;
};

// Sends the progress of every operation into log, and puts the earlier factory back afterwards so
// that later tests are not left with a callback into a destroyed fixture.
class FileOpTest : public RootTest {
protected:
  void SetUp() override {
    previous_ = fileops::setProgressFactory([this] {
      ++log.created;
      return std::make_unique<RecordingProgress>(log);
    });
  }
  void TearDown() override {
    fileops::setProgressFactory(previous_);
    // An empty function brings the system's rename back. Doing it here covers tests that an ASSERT
    // ends before their own reset.
    fileops::setRenameFunctionForTests({});
  }
  ProgressLog log;
  APIFile api;

private:
  fileops::ProgressFactory previous_;
};

}  // namespace

// An answer is the position of a button in the list checked below: 0 is Yes, 1 Yes to All, 2 No
// and 3 Cancel.
TEST_F(FileOpTest, CopyAsksBeforeReplacing) {
  const QString a = root.write("src/a.mp3", "new a");
  const QString b = root.write("src/b.mp3", "new b");
  const QString c = root.write("src/c.mp3", "new c");
  setModified(a, kOldTime);
  root.write("dst/a.mp3", "old a");
  root.write("dst/b.mp3", "old b");
  root.write("dst/c.mp3", "old c");
  // Several paths travel in one string, each ended by a null character.
  const QString list = a + QChar(0) + b + QChar(0) + c + QChar(0);

  ScriptedDialogs dialogs;
  dialogs.answerChoice(2);  // No for a
  dialogs.answerChoice(1);  // Yes to All from b on
  api.CopyFile(list, root.file("dst"));
  // Three files clash but only two questions come: No holds for a alone, while Yes to All given at
  // b also covers c.
  ASSERT_EQ(dialogs.prompts().size(), 2u);
  const Prompt& asked = dialogs.prompts()[0];
  EXPECT_EQ(asked.kind, Prompt::Choice);
  EXPECT_EQ(asked.title, QStringLiteral("Confirm File Replace"));
  EXPECT_EQ(asked.choices, (QStringList{"Yes", "Yes to All", "No", "Cancel"}));
  EXPECT_TRUE(asked.text.contains(QStringLiteral("'a.mp3'")));
  EXPECT_EQ(root.read("dst/a.mp3"), QByteArray("old a"));
  EXPECT_EQ(root.read("dst/b.mp3"), QByteArray("new b"));
  EXPECT_EQ(root.read("dst/c.mp3"), QByteArray("new c"));
  EXPECT_EQ(log.title, QStringLiteral("Copying..."));
  EXPECT_TRUE(log.finished);

  // Yes replaces and keeps the source's modification time; Cancel stops the whole list.
  dialogs.clear();
  dialogs.answerChoice(0);
  // The target has a slash at its end here and none above; both mean the folder.
  api.CopyFile(a, root.file("dst/"));
  EXPECT_EQ(root.read("dst/a.mp3"), QByteArray("new a"));
  EXPECT_EQ(modified(root.file("dst/a.mp3")), kOldTime);
  root.write("src/b.mp3", "newer b");
  root.write("src/c.mp3", "newer c");
  // Cancel is given at a, the first clash. b and c have newer sources by now, so their unchanged
  // targets show that the copy did not go on to them.
  dialogs.answerChoice(3);
  api.CopyFile(list, root.file("dst"));
  EXPECT_EQ(root.read("dst/b.mp3"), QByteArray("new b"));
  EXPECT_EQ(root.read("dst/c.mp3"), QByteArray("new c"));

  // NoConfirm replaces without a question; a new folder is made.
  dialogs.clear();
  api.NoConfirm = true;
  api.CopyFile(list, root.file("dst"));
  // Neither "new" nor "deeper" exists, so both levels have to be made.
  api.CopyFile(a, root.file("new/deeper"));
  EXPECT_TRUE(dialogs.prompts().empty());
  EXPECT_EQ(root.read("dst/c.mp3"), QByteArray("newer c"));
  EXPECT_EQ(root.read("new/deeper/a.mp3"), QByteArray("new a"));
  EXPECT_TRUE(QFileInfo::exists(a));  // a copy leaves the source
}

// Renaming on collision is on unless a test turns it off. The number is the first free one:
// "a.mp3" and "a (2).mp3" are taken, so the file arrives as "a (3).mp3".
TEST_F(FileOpTest, MoveRenamesOnCollision) {
  const QString a = root.write("src/a.mp3", "moving");
  root.write("dst/a.mp3", "staying");
  root.write("dst/a (2).mp3", "staying too");
  ScriptedDialogs dialogs;
  api.MoveFile(a, root.file("dst/"));
  EXPECT_FALSE(QFileInfo::exists(a));
  EXPECT_EQ(root.read("dst/a.mp3"), QByteArray("staying"));
  EXPECT_EQ(root.read("dst/a (3).mp3"), QByteArray("moving"));
  EXPECT_TRUE(dialogs.prompts().empty());
  EXPECT_EQ(log.title, QStringLiteral("Moving..."));

  // A full target path; without RenameOnCollision the question comes instead.
  const QString b = root.write("src/b.mp3", "b");
  api.MoveFile(b, root.file("dst/renamed.mp3"));
  EXPECT_EQ(root.read("dst/renamed.mp3"), QByteArray("b"));
  const QString c = root.write("src/c.mp3", "c");
  api.RenameOnCollision = false;
  dialogs.answerChoice(0);
  api.MoveFile(c, root.file("dst/renamed.mp3"));
  EXPECT_EQ(root.read("dst/renamed.mp3"), QByteArray("c"));
  // The dialogs were not cleared in between, so this one prompt also shows that the moves before
  // it asked nothing.
  EXPECT_EQ(dialogs.prompts().size(), 1u);
}

TEST_F(FileOpTest, MoveAcrossFileSystemsKeepsTimes) {
  // The system says "another file system": the move copies, keeps the times, removes the source.
  fileops::setRenameFunctionForTests([](const QString&, const QString&) { return EXDEV; });
  // 3 << 20 is 3,145,728 bytes, and the same figure is expected in log.done below: progress of a
  // copying move is counted in bytes.
  const QString a = root.write("src/a.mp3", QByteArray(3 << 20, 'a'));
  const QString tree = root.write("src/album/inner/t.mp3", "track");
  setModified(a, kOldTime);
  setModified(tree, kOldTime);
  api.MoveFile(a, root.file("dst/"));
  EXPECT_FALSE(QFileInfo::exists(a));
  EXPECT_EQ(root.read("dst/a.mp3").size(), 3 << 20);
  EXPECT_EQ(modified(root.file("dst/a.mp3")), kOldTime);
  EXPECT_EQ(log.done, 3 << 20);
  // A whole folder goes the same way: its tree is rebuilt at the target with the times of the
  // files inside, then the source folder is removed. The result 0 means success.
  EXPECT_EQ(fileops::run(fileops::Func::Move, {root.file("src/album")}, root.file("dst/"), fileops::Silent), 0);
  EXPECT_FALSE(QFileInfo::exists(root.file("src/album")));
  EXPECT_EQ(root.read("dst/album/inner/t.mp3"), QByteArray("track"));
  EXPECT_EQ(modified(root.file("dst/album/inner/t.mp3")), kOldTime);
  // The real rename has to be back before the next part, where the system itself is to report the
  // other file system.
  fileops::setRenameFunctionForTests({});

  // A real second file system when the machine has one at hand.
  struct stat here {}, shm {};
  // Equal device numbers mean that /dev/shm is on the same file system as the test folder. There
  // is then nothing more to try, and the test ends as passed.
  if (::stat(QFile::encodeName(root.path()).constData(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 ||
      here.st_dev == shm.st_dev)
    return;
  QTemporaryDir other(QStringLiteral("/dev/shm/vexo-move-XXXXXX"));
  if (!other.isValid()) return;
  const QString b = root.write("src/b.mp3", "bee");
  setModified(b, kOldTime);
  api.MoveFile(b, other.path() + u'/');
  EXPECT_FALSE(QFileInfo::exists(b));
  EXPECT_EQ(modified(other.path() + QStringLiteral("/b.mp3")), kOldTime);
}

// What an operation tells its caller it did: exactly the files that were copied, moved,
// renamed or deleted, also when a question was answered No or Cancel part-way.
TEST_F(FileOpTest, DoneListsExactlyTheFilesHandled) {
  // A move asks about each folder name already there (Yes merges), then each file; a copy
  // about the top folder only.
  enum { Yes = 0, No = 2, Cancel = 3 };
  using Pairs = QList<std::pair<QString, QString>>;
  struct Case {
    const char* name;
    fileops::Func func;
    QStringList taken;      // names already in dst/album
    // Used in the order asked. In "merge, No for one" they are Yes for album, Yes for sub and No
    // for sub/b.mp3; a.mp3 and sub/c.mp3 have no clash and need none. The copy needs one Yes less,
    // as it does not ask about sub.
    std::vector<int> answers;
    bool acrossFileSystems;
    QStringList handled;    // names under src/album that the operation reports
  };
  const std::vector<Case> cases{
      {"move whole", fileops::Func::Move, {}, {}, false, {"a.mp3", "sub/b.mp3", "sub/c.mp3"}},
      {"move whole to another file system", fileops::Func::Move, {}, {}, true, {"a.mp3", "sub/b.mp3", "sub/c.mp3"}},
      {"merge, No for one", fileops::Func::Move, {"sub/b.mp3"}, {Yes, Yes, No}, false, {"a.mp3", "sub/c.mp3"}},
      {"merge, Cancel after the first", fileops::Func::Move, {"sub/b.mp3", "sub/c.mp3"}, {Yes, Yes, Cancel}, false, {"a.mp3"}},
      {"copy, No for one", fileops::Func::Copy, {"sub/b.mp3"}, {Yes, No}, false, {"a.mp3", "sub/c.mp3"}},
      {"copy, Cancel after the first", fileops::Func::Copy, {"sub/b.mp3", "sub/c.mp3"}, {Yes, Cancel}, false, {"a.mp3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both trees are built afresh, since a move empties the source and every case leaves files at
    // the target.
    QDir(root.file("src")).removeRecursively();
    QDir(root.file("dst")).removeRecursively();
    // Each source file holds its own relative name as its content, and a file already at the
    // target holds "taken". The content alone then tells which of the two is there afterwards.
    for (const char* name : {"a.mp3", "sub/b.mp3", "sub/c.mp3"}) root.write(QStringLiteral("src/album/") + name, name);
    for (const QString& name : c.taken) root.write("dst/album/" + name, "taken");
    if (c.acrossFileSystems) fileops::setRenameFunctionForTests([](const QString&, const QString&) { return EXDEV; });
    ScriptedDialogs dialogs;
    for (int answer : c.answers) dialogs.answerChoice(answer);
    QList<fileops::Done> done;
    // With flags of 0 neither the questions nor the progress are suppressed, so the queued answers
    // are really used.
    fileops::run(c.func, {root.file("src/album")}, root.file("dst/"), 0, &done);
    fileops::setRenameFunctionForTests({});
    Pairs got, expected;
    for (const fileops::Done& d : done) got.append({d.from, d.to});
    for (const QString& name : c.handled)
      expected.append({root.file("src/album/" + name), root.file("dst/album/" + name)});
    // Only the reported list needs sorting: the names in handled are already written in order. The
    // sequence in which files are handled is thus left open.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
    // Each reported target has to hold its source's content. For sub/b.mp3 the text cut from the
    // source path is "sub/b.mp3", which is what was written into it.
    for (const auto& [from, to] : std::as_const(expected))
      EXPECT_EQ(root.read(to.mid(root.path().size())), from.mid(root.file("src/album/").size()).toUtf8());
  }

  // A rename and a delete tell their one file.
  const QString d = root.write("r/d.mp3", "d");
  QList<fileops::Done> done;
  // The new name is given without a folder, yet the report names the full path in the folder of
  // the source.
  fileops::run(fileops::Func::Rename, {d}, QStringLiteral("e.mp3"), fileops::Silent, &done);
  ASSERT_EQ(done.size(), 1);
  EXPECT_EQ(done[0].from, d);
  EXPECT_EQ(done[0].to, root.file("r/e.mp3"));
  done.clear();
  ScriptedDialogs dialogs;
  fileops::run(fileops::Func::Delete, {root.file("r/e.mp3")}, QString(), fileops::NoConfirmation, &done);
  ASSERT_EQ(done.size(), 1);
  EXPECT_EQ(done[0].from, root.file("r/e.mp3"));
  // A deleted file has no target to report, so code that reads the list has to expect an empty
  // "to".
  EXPECT_TRUE(done[0].to.isEmpty());
}

// The file is 3 MiB and Cancel comes at 1 MiB, so the copy stops inside the file. Hidden entries
// are listed too, because a partial file left under a dot name would count as a leftover.
TEST_F(FileOpTest, StoppedCopyLeavesNoHalfFile) {
  const QString a = root.write("src/a.mp3", QByteArray(3 << 20, 'a'));
  QDir().mkpath(root.file("dst"));
  log.cancelAfter = 1 << 20;
  EXPECT_EQ(fileops::run(fileops::Func::Copy, {a}, root.file("dst/"), 0), fileops::Cancelled);
  EXPECT_TRUE(QDir(root.file("dst")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

// Silent makes no view at all. SimpleProgress makes one but never tells it a file name, so the
// single name in the log at the end comes from the third copy.
TEST_F(FileOpTest, SilentAndSimpleProgress) {
  const QString a = root.write("src/a.mp3", "a");
  api.Silent = true;
  api.CopyFile(a, root.file("one"));
  EXPECT_EQ(log.created, 0);
  api.Silent = false;
  api.SimpleProgress = true;
  api.CopyFile(a, root.file("two"));
  EXPECT_EQ(log.created, 1);
  EXPECT_TRUE(log.files.isEmpty());
  api.SimpleProgress = false;
  api.CopyFile(a, root.file("three"));
  EXPECT_EQ(log.files, QStringList{"a.mp3"});
}

TEST_F(FileOpTest, DeleteGoesToTheTrash) {
  QTemporaryDir home;
  const QByteArray savedHome = qgetenv("HOME"), savedData = qgetenv("XDG_DATA_HOME");
  // The data folder does not exist yet: the delete makes it instead of trashing elsewhere.
  const QString data = home.path() + QStringLiteral("/data");
  // Both variables point into a temporary home, which keeps the test out of the user's own trash.
  qputenv("HOME", QFile::encodeName(home.path()));
  qputenv("XDG_DATA_HOME", QFile::encodeName(data));
  const QString a = home.path() + QStringLiteral("/a.mp3");
  const QString b = home.path() + QStringLiteral("/b.mp3");
  for (const QString& p : {a, b}) {
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
  }

  ScriptedDialogs dialogs;
  dialogs.answer(ui::Answer::No);
  api.DeleteFile(a);
  EXPECT_TRUE(QFileInfo::exists(a));
  dialogs.answer(ui::Answer::Yes);
  // Two files get one question between them, under a title of its own. With the No before it that
  // makes two prompts in all.
  api.DeleteFile(a + QChar(0) + b + QChar(0));
  ASSERT_EQ(dialogs.prompts().size(), 2u);
  EXPECT_EQ(dialogs.prompts()[0].text, QStringLiteral("Are you sure you want to move 'a.mp3' to the Trash?"));
  EXPECT_EQ(dialogs.prompts()[1].title, QStringLiteral("Confirm Multiple File Delete"));
  EXPECT_FALSE(QFileInfo::exists(a));
  EXPECT_FALSE(QFileInfo::exists(b));
  EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("/Trash/files/a.mp3")));
  // The desktop trash standard pairs each file under files with a .trashinfo under info, whose
  // Path line says where it came from. Without it a file manager could not restore the file.
  QFile info(data + QStringLiteral("/Trash/info/b.mp3.trashinfo"));
  ASSERT_TRUE(info.open(QIODevice::ReadOnly));
  EXPECT_TRUE(info.readAll().contains("Path="));
  EXPECT_EQ(log.title, QStringLiteral("Deleting..."));

  qputenv("HOME", savedHome);
  // A variable that was not set before is removed again; setting it to an empty text would not be
  // the same.
  if (savedData.isNull()) qunsetenv("XDG_DATA_HOME");
  else qputenv("XDG_DATA_HOME", savedData);
}

TEST_F(FileOpTest, QuestionsAreAskedWithNoProgressInTheirWay) {
  QTemporaryDir home;
  const QByteArray savedData = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));
  const QString a = root.write("src/a.mp3", "a");
  const QString b = root.write("src/b.mp3", "new b");
  const QString c = root.write("src/c.mp3", "c");
  root.write("dst/b.mp3", "old b");
  // A folder named b.mp3 with something in it stands where the file should go, so the copy of b
  // has to fail there.
  root.write("clash/b.mp3/inside", "a folder where the file would go");
  // When no box was shown, this gives values that fail the checks below, instead of reading the
  // back of an empty vector.
  const auto lastAsked = [](const WatchingDialogs& d) {
    return d.seen.empty() ? WatchingDialogs::Seen{QStringLiteral("nothing asked"), -1, true} : d.seen.back();
  };

  // A delete asks before anything starts: no view exists yet, and No makes none at all.
  for (const ui::Answer answer : {ui::Answer::No, ui::Answer::Yes}) {
    // The log is reset by assignment, so it stays the same object that the factory and the dialogs
    // refer to.
    log = ProgressLog();
    WatchingDialogs dialogs(log);
    dialogs.answer(answer);
    api.DeleteFile(a);
    const auto asked = lastAsked(dialogs);
    EXPECT_EQ(asked.title, QStringLiteral("Confirm File Delete"));
    EXPECT_EQ(asked.viewsMade, 0);
    EXPECT_EQ(log.created, answer == ui::Answer::Yes ? 1 : 0);
    EXPECT_EQ(QFileInfo::exists(a), answer == ui::Answer::No);
  }

  // Asked in the middle of a job whose view is up (c is copied first): the view steps aside.
  struct Row {
    const char* name;
    QString folder;
    const char* title;
  } rows[] = {{"replace question", root.file("dst"), "Confirm File Replace"},
              {"failure box", root.file("clash"), "Error Copying File or Folder"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    log = ProgressLog();
    WatchingDialogs dialogs(log);
    // Only the replace question takes a button number, 0 for Yes. Nothing is queued for the
    // failure box.
    if (QString::fromLatin1(row.title) == QStringLiteral("Confirm File Replace")) dialogs.answerChoice(0);
    api.CopyFile(c + QChar(0) + b + QChar(0), row.folder);
    const auto asked = lastAsked(dialogs);
    EXPECT_EQ(asked.title, QString::fromLatin1(row.title));
    // The view was made for c and is the only one: the question puts it aside and does not replace
    // it.
    EXPECT_EQ(asked.viewsMade, 1);
    EXPECT_FALSE(asked.viewInSight);
    // The view is finished after a failed file as well as after a successful replace.
    EXPECT_TRUE(log.finished);
  }
  EXPECT_EQ(root.read("dst/b.mp3"), QByteArray("new b"));

  if (savedData.isNull()) qunsetenv("XDG_DATA_HOME");
  else qputenv("XDG_DATA_HOME", savedData);
}

// A taken name is not replaced and nothing is lost: the renamed file gets the first free number,
// and b.mp3 keeps its content.
TEST_F(FileOpTest, RenameInTheSameFolder) {
  const QString a = root.write("m/a.mp3", "a");
  root.write("m/b.mp3", "b");
  api.RenameFile(a, QStringLiteral("b.mp3"));
  EXPECT_FALSE(QFileInfo::exists(a));
  EXPECT_EQ(root.read("m/b (2).mp3"), QByteArray("a"));
  EXPECT_EQ(root.read("m/b.mp3"), QByteArray("b"));
}

TEST_F(FileOpTest, MissingSourcesRaiseTheirErrors) {
  const struct {
    // The operation is held as a pointer to a member function, so one loop can run both against
    // the same sources.
    void (APIFile::*op)(const QString&, const QString&);
    int number;
    const char* start;
  } cases[] = {
      {&APIFile::MoveFile, APIFile::ErrMoveSourceMissing,
       "APIFileOperations.MoveFile cannot execute because the file to move ("},
      {&APIFile::RenameFile, APIFile::ErrRenameSourceMissing,
       "APIFileOperations.CopyFile cannot execute because the file to be renamed ("},
  };
  const QString missing = root.file("gone.mp3");
  const QString folder = root.path();
  for (const auto& c : cases) {
    // Four kinds of source count as missing: a path that is not there, an empty text, a folder,
    // and a list whose first entry is empty although a path follows. The error text quotes the
    // source whole, null character included.
    for (const QString& source : {missing, QString(), folder, QString(QChar(0)) + missing}) {
      try {
        (api.*c.op)(source, root.file("x.mp3"));
        // Reached only when the call returns without throwing.
        ADD_FAILURE() << "no failure for " << source.toStdString();
      } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number(), c.number);
        EXPECT_EQ(e.description(), QString::fromUtf8(c.start) + source + QStringLiteral(") cannot be found."));
        EXPECT_EQ(e.source(), QStringLiteral("FileOperations::CopyFile"));
      }
    }
  }
  try {
    api.DeleteFile(missing);
    ADD_FAILURE() << "no failure for delete";
  } catch (const vb::VbError& e) {
    EXPECT_EQ(e.number(), APIFile::ErrDeleteSourceMissing);
    EXPECT_EQ(e.description(), QStringLiteral("APIFileOperations.DeleteFile cannot execute because the file to be "
                                              "deleted (") + missing + QStringLiteral(") cannot be found."));
  }
  // As a signed number this is -2147220504, the figure that the error box for a failed copy shows.
  // It is the Visual Basic base for user errors, 0x80040000, plus 1000.
  EXPECT_EQ(APIFile::ErrCopySourceMissing, static_cast<int>(0x800403E8u));
}

// A copy, and a move to another file system, onto a full disk: the box names the reason, no
// part of the file is left at the target and the source stays.
TEST_F(FileOpTest, AFullDiskIsNamedAndLeavesNoHalfFile) {
  for (const fileops::Func func : {fileops::Func::Copy, fileops::Func::Move}) {
    SCOPED_TRACE(func == fileops::Func::Copy ? "copy" : "move to another file system");
    QDir(root.file("full")).removeRecursively();
    const QString a = root.write("src/a.mp3", QByteArray(3 << 20, 'a'));
    // The first write, at position 0, takes at most 4096 bytes, and each later one fails with
    // ENOSPC. Part of the file is therefore already on disk when the error comes, which is the
    // case the clean-up has to handle.
    base::setWriteFunctionForTests([](int fd, const char* data, qint64 size) -> qint64 {
      if (::lseek(fd, 0, SEEK_CUR) == 0) return ::write(fd, data, size_t(std::min<qint64>(size, 4096)));
      errno = ENOSPC;
      return -1;
    });
    // This turns the move into a copy followed by a delete, so that it reaches the failing write.
    // It makes no difference to the plain copy.
    fileops::setRenameFunctionForTests([](const QString&, const QString&) { return EXDEV; });
    ScriptedDialogs dialogs;
    QList<fileops::Done> done;
    EXPECT_EQ(fileops::run(func, {a}, root.file("full/"), 0, &done), ENOSPC);
    // Put back before the first ASSERT, which could end the test: TearDown resets the rename
    // function but not this one.
    base::setWriteFunctionForTests({});
    fileops::setRenameFunctionForTests({});
    ASSERT_EQ(dialogs.prompts().size(), 1u);
    EXPECT_EQ(dialogs.prompts()[0].text,
              QStringLiteral("1 file did not fit into '") + root.file("full") +
                  QStringLiteral("': No space left on device (the first: '") + a + QStringLiteral("'). ") +
                  (func == fileops::Func::Copy ? "It was not copied." : "It stays where it was."));
    EXPECT_TRUE(done.isEmpty());
    // Hidden files are included, so that a leftover under a temporary dot name would be found as
    // well.
    EXPECT_EQ(QDir(root.file("full")).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_EQ(root.read("src/a.mp3").size(), 3 << 20);
  }
}

// CopyFile does not throw to its caller as the move, rename and delete do. A missing source ends
// in an error box, and the call returns normally.
TEST_F(FileOpTest, CopyReportsItsOwnFailures) {
  // The folder is made first so that the error log can be opened in it. ShowErrorsEnabled is
  // turned on because the test expects the error as a box.
  QDir().mkpath(root.file("logs"));
  modLog::OpenErrorLogFile();
  app::settings.ShowErrorsEnabled = true;
  ScriptedDialogs dialogs;
  const QString missing = root.file("gone.mp3");
  api.CopyFile(missing, root.file("dst"));
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_EQ(dialogs.prompts()[0].text,
            QStringLiteral("Error: -2147220504 (APIFileOperations.CopyFile cannot execute because the file to copy "
                           "from (") + missing + QStringLiteral(") cannot be found.) in procedure CopyFile() of Class "
                                                                "Module APIFile"));
  // The error has been dealt with inside the call, so no number is left behind for the caller to
  // trip over.
  EXPECT_EQ(vb::Err().Number, 0);

  // Only the first path of a list is tested first; a later missing one is shown and skipped.
  dialogs.clear();
  const QString a = root.write("src/a.mp3", "a");
  api.CopyFile(a + QChar(0) + missing + QChar(0), root.file("dst"));
  EXPECT_EQ(root.read("dst/a.mp3"), QByteArray("a"));
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  // This text differs from the one above: the missing path is noticed while the list is worked
  // through, after a has been copied.
  EXPECT_TRUE(dialogs.prompts()[0].text.startsWith(QStringLiteral("Cannot find '") + missing));
}

namespace {

// A small file system of its own mounted on a folder of the test, when the system lets it mount
// one: a real second file system for a move, and a disk that fills up.
class SmallDisk {
public:
  // The mount is tried only when the temporary folder was made, and it counts only when the
  // command ends with 0. Any other outcome leaves mounted() false, and the tests then skip.
  explicit SmallDisk(const char* size) {
    mounted_ = dir_.isValid() && QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                                              QStringLiteral("-o"), QStringLiteral("size=") + QLatin1String(size),
                                                                              QStringLiteral("tmpfs"), dir_.path()}) == 0;
  }
  // The body runs before the members are destroyed, so the disk is unmounted before dir_ removes
  // its folder.
  ~SmallDisk() {
    if (mounted_) QProcess::execute(QStringLiteral("umount"), {dir_.path()});
  }
  bool mounted() const { return mounted_; }
  // Ends with a slash, so the path can be a move's target folder and can have a file name put
  // straight after it.
  QString path() const { return dir_.path() + u'/'; }

private:
  QTemporaryDir dir_;
  bool mounted_ = false;
};

}  // namespace

// A move to another file system removes a source only when it is as it was when its copy began:
// a file written while it was copied stays, with the copy beside it, and the move says so; the
// other files of the move go as usual.
TEST_F(FileOpTest, AMoveAcrossFileSystemsKeepsASourceThatChangedDuringItsCopy) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a second file system needs the superuser";
  SmallDisk disk("64m");
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs could be mounted";
  // The access and modification times of the big file, in the order utimensat takes them.
  struct timespec kept[2] = {};
  // The file's change time. utimensat cannot put this one back, so it still gives away an edit
  // whose size and modification time look untouched.
  timespec changedAt{};
  // Each change is made once, after the first block of the big file is copied.
  struct Case {
    const char* name;
    std::function<void(const QString&)> change;
  } cases[] = {
      {"written in place",
       [](const QString& path) {
         QFile f(path);
         ASSERT_TRUE(f.open(QIODevice::ReadWrite));
         f.write("TAG");
         f.close();
         // The three bytes overwrite the start and leave the size as it was. The time is set five
         // seconds ahead so that it differs however coarse the file system's clock is.
         setModified(path, QDateTime::currentDateTimeUtc().addSecs(5));
       }},
      {"grown, its time put back",
       [&kept](const QString& path) {
         QFile f(path);
         ASSERT_TRUE(f.open(QIODevice::Append));
         // Four bytes are added and the old times restored, so the modification time alone would
         // not show this change.
         f.write("more");
         f.close();
         ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), kept, 0);
       }},
      // A tag editor that keeps file times: same size, same inode, the old modification time.
      // The kernel stamps change times from a coarse clock: the write waits until that clock
      // has left the tick of the file's last change, as any later edit by a user would.
      {"rewritten in place, its size and times put back",
       [&kept, &changedAt](const QString& path) {
         timespec now{};
         // Loops until the coarse clock is strictly later than the recorded change time: first by
         // seconds, then by nanoseconds when the seconds are equal.
         do ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
         while (now.tv_sec < changedAt.tv_sec || (now.tv_sec == changedAt.tv_sec && now.tv_nsec <= changedAt.tv_nsec));
         QFile f(path);
         ASSERT_TRUE(f.open(QIODevice::ReadWrite));
         // Writes at 1 MiB, well inside the 3 MiB file, so the length stays the same.
         ASSERT_TRUE(f.seek(1 << 20));
         f.write("TAG");
         f.close();
         ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), kept, 0);
       }},
      {"replaced by a new file of the same size and time",
       [&kept](const QString& path) {
         // The new file is built beside the old one and renamed over it. Path, size and
         // modification time then match, but the path leads to another inode.
         const QString next = path + QStringLiteral(".new");
         QFile f(next);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         f.write(QByteArray(3 << 20, 'n'));
         f.close();
         ::utimensat(AT_FDCWD, QFile::encodeName(next).constData(), kept, 0);
         ASSERT_EQ(std::rename(QFile::encodeName(next).constData(), QFile::encodeName(path).constData()), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the disk for the next case; mkpath makes sure that the folder itself is there
    // afterwards.
    QDir(disk.path()).removeRecursively();
    QDir(disk.path()).mkpath(QStringLiteral("."));
    const QString big = root.write("src/big.mp3", QByteArray(3 << 20, 'a'));
    const QString small = root.write("src/small.mp3", "small");
    struct stat st {};
    // Taken after the file is written and before the move begins, so the changes can restore or
    // compare with exactly these times.
    ASSERT_EQ(::stat(QFile::encodeName(big).constData(), &st), 0);
    kept[0] = st.st_atim;
    kept[1] = st.st_mtim;
    changedAt = st.st_ctim;
    bool changed = false;
    // Called from inside the running copy at each progress step. It acts only while big.mp3 is the
    // last file named, and only once. value() gives an empty text for an empty list, so a step
    // before the first file does no harm.
    log.onStep = [&] {
      if (changed || log.files.value(log.files.size() - 1) != QStringLiteral("big.mp3")) return;
      changed = true;
      c.change(big);
    };
    ScriptedDialogs dialogs;
    QList<fileops::Done> done;
    // One source that has to stay makes the whole move return EBUSY, although small.mp3 is moved.
    EXPECT_EQ(fileops::run(fileops::Func::Move, {big, small}, disk.path(), 0, &done), EBUSY);
    // The hook refers to variables of this round of the loop, so it must not outlive it.
    log.onStep = nullptr;
    // Without this check a hook that never ran could make the case look like a plain failure of
    // the move.
    ASSERT_TRUE(changed);
    EXPECT_TRUE(QFileInfo::exists(big));
    EXPECT_TRUE(QFileInfo::exists(disk.path() + QStringLiteral("big.mp3")));
    EXPECT_FALSE(QFileInfo::exists(small));
    EXPECT_EQ(QFile(disk.path() + QStringLiteral("small.mp3")).size(), 5);
    // big.mp3 is not reported although its copy is on the disk: a file counts as moved only when
    // its source is gone.
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0].from, small);
    ASSERT_EQ(dialogs.prompts().size(), 1u);
    EXPECT_TRUE(dialogs.prompts()[0].text.startsWith(QStringLiteral("Cannot move '") + big +
                                                     QStringLiteral("': it was changed while it was being copied")))
        << dialogs.prompts()[0].text.toStdString();
  }
}

// A folder moved onto a disk that fills up part-way: the files that fit move, the others stay
// where they were, and one box tells how many did not fit.
TEST_F(FileOpTest, AMoveOntoADiskThatFillsUpTellsItOnceWithTheCount) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs the superuser";
  SmallDisk disk("1m");
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs could be mounted";
  // Each file is 300 KiB. Three take 900 of the disk's 1024 KiB and a fourth would need 1200, so
  // three fit and three do not. Each is filled with a letter of its own.
  for (int i = 1; i <= 6; ++i) root.write(QStringLiteral("src/album/%1.mp3").arg(i), QByteArray(300 << 10, 'a' + i));
  ScriptedDialogs dialogs;
  QList<fileops::Done> done;
  EXPECT_EQ(fileops::run(fileops::Func::Move, {root.file("src/album")}, disk.path(), 0, &done), ENOSPC);
  ASSERT_EQ(done.size(), 3);
  for (const fileops::Done& d : done) {
    EXPECT_FALSE(QFileInfo::exists(d.from));
    // The full length shows that no file reported as moved was cut short when space ran out.
    EXPECT_EQ(QFile(d.to).size(), 300 << 10);
  }
  EXPECT_EQ(QDir(root.file("src/album")).entryList(QDir::Files).size(), 3);
  // Hidden entries count here too, so the number would be above three if a part of a file that did
  // not fit had been left.
  EXPECT_EQ(QDir(disk.path() + QStringLiteral("album")).entryList(QDir::Files | QDir::Hidden).size(), 3);
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  // The count and the target folder stand in a single box, so three failures do not bring three
  // questions. The folder named is the one inside the target, not the disk's top folder.
  EXPECT_TRUE(dialogs.prompts()[0].text.startsWith(QStringLiteral("3 files did not fit into '") + disk.path() +
                                                   QStringLiteral("album': No space left on device")))
      << dialogs.prompts()[0].text.toStdString();
  EXPECT_TRUE(dialogs.prompts()[0].text.endsWith(QStringLiteral("They stay where they were.")));
}
