// vexo2's start-up and shutdown: the steps from the splash window to the restored last view.

#include "mainwindow/frmMain.h"
#include "platform/ui/Twips.h"
#include "playback/MediaPlayerControl.h"
#include "playback/PlayerPanel.h"
#include "playback/modGeneralPlayback.h"

#include "dialogs/frmFind.h"
#include "dialogs/frmRandomize.h"

#include "browser/AutoComplete.h"
#include "platform/ui/CategoryTree.h"
#include "platform/ui/ReportListView.h"
#include "browser/TrackPopupMenu.h"
#include "browser/modTreeview.h"
#include "core/APIFile.h"
#include "core/AppGlobals.h"
#include "core/DataFolder.h"
#include "core/IniFile.h"
#include "core/modBrowseFolder2Xp.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "core/modGeneralDevices.h"
#include "core/modIni.h"
#include "core/modLog.h"
#include "core/modMRU.h"
#include "library/ModFavs.h"
#include "library/ScanProgress.h"
#include "library/modDB.h"
#include "library/modDB_Categories.h"
#include "library/modDB_Stats.h"
#include "library/modFileSearch.h"
#include "mainwindow/SettingsLoader.h"
#include "mainwindow/frmSetupMusicDb.h"
#include "mainwindow/frmSplash.h"
#include "mainwindow/modSkins.h"
#include "platform/base/Dialogs.h"
#include "platform/base/FileWrite.h"
#include "platform/base/VbError.h"
#include "platform/db/Database.h"
#include "platform/db/JetError.h"
#include "platform/ui/ProgramEnd.h"
#include "platform/ui/ProgressBarTarget.h"
#include "platform/ui/QtDialogs.h"
#include "platform/ui/StatusPanels.h"
#include "tags/GenreTable.h"

#include <QCloseEvent>
#include <QCollator>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <vector>

namespace {

void splashText(const QString& text) { modGeneral::Set_SplashStatus(text); }

// The running user and group as chown takes them: by name where the system has one.
QString currentOwner() {
  const passwd* pw = ::getpwuid(::geteuid());
  const group* gr = ::getgrgid(::getegid());
  return (pw && pw->pw_name ? QString::fromLocal8Bit(pw->pw_name) : QString::number(::geteuid())) + u':' +
         (gr && gr->gr_name ? QString::fromLocal8Bit(gr->gr_name) : QString::number(::getegid()));
}

// The folder that holds path, or the nearest folder above it that exists.
QString nearestFolder(const QString& path) {
  QFileInfo folder(QFileInfo(path).absolutePath());
  while (!folder.exists() && !folder.isRoot()) folder = QFileInfo(folder.absolutePath());
  return folder.absoluteFilePath();
}

// True when the folder of path, or the nearest folder above it that exists, lies on a disk that
// takes no writes (mounted read-only, or turned read-only by the system after an error).
bool onReadOnlyDisk(const QString& path) { return base::onReadOnlyDisk(nearestFolder(path)); }

// True when the disk that holds path answers with input/output errors, as a failing disk does
// (also one the system shut down after such an error, whose mount may still read "rw"): the
// path, or the nearest folder above it that is there, cannot be looked at or read.
bool onFailingDisk(const QString& path) {
  QString at = QFileInfo(path).absoluteFilePath();
  for (;;) {
    const QByteArray name = QFile::encodeName(at);
    struct stat st {};
    if (::stat(name.constData(), &st) == 0) {
      const bool folder = S_ISDIR(st.st_mode);
      const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
      if (fd < 0) return errno == EIO;
      bool fails = false;
      if (folder) {
        if (DIR* dir = ::fdopendir(fd)) {
          errno = 0;
          while (::readdir(dir)) errno = 0;
          fails = errno == EIO;
          ::closedir(dir);
        } else {
          ::close(fd);
        }
      } else {
        char byte;
        fails = ::read(fd, &byte, 1) < 0 && errno == EIO;
        ::close(fd);
      }
      return fails;
    }
    if (errno == EIO) return true;
    const QString up = QFileInfo(at).absolutePath();
    if (up == at) return false;
    at = up;
  }
}

// The group a folder is shared with: its own group when that group may write in it and this
// user belongs to it; empty otherwise.
QString sharedGroup(const QString& folder) {
  struct stat st {};
  if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !(st.st_mode & S_IWGRP)) return {};
  bool member = st.st_gid == ::getegid();
  if (!member) {
    const int n = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(std::max(n, 0));
    if (n > 0 && ::getgroups(n, groups.data()) == n) member = std::find(groups.begin(), groups.end(), st.st_gid) != groups.end();
  }
  if (!member) return {};
  const group* gr = ::getgrgid(st.st_gid);
  return gr && gr->gr_name ? QString::fromLocal8Bit(gr->gr_name) : QString::number(st.st_gid);
}

// The group the library's folder, or the folder above it (the data folder that holds db/), is
// shared with; empty when neither is.
QString libraryGroup(const QString& library) {
  const QString folder = QFileInfo(library).absolutePath();
  const QString shared = sharedGroup(folder);
  return shared.isEmpty() ? sharedGroup(QFileInfo(folder).absolutePath()) : shared;
}

// The owner of path by name, else "uid <n>"; empty when it is the user who runs vexo2.
QString otherOwner(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0 || st.st_uid == ::geteuid()) return {};
  const passwd* pw = ::getpwuid(st.st_uid);
  return pw && pw->pw_name ? QString::fromLocal8Bit(pw->pw_name) : QStringLiteral("uid %1").arg(st.st_uid);
}

// How to make paths writable for the user who runs vexo2, as a command for whoever can run it:
// the user for what the user owns, the owner or root for the rest. In a folder shared with a
// group it is the group's write, never a chown to one user, which would lock the others out.
QString makeWritableAdvice(const QStringList& paths, const QString& group) {
  QStringList own, others, owners;
  for (const QString& path : paths) {
    const QString owner = otherOwner(path);
    (owner.isEmpty() ? own : others) << u'"' + QDir::toNativeSeparators(path) + u'"';
    if (!owner.isEmpty() && !owners.contains(owner)) owners << owner;
  }
  QStringList steps;
  if (!own.isEmpty())
    steps << QStringLiteral("run: chmod ") + (group.isEmpty() ? QStringLiteral("u+w ") : QStringLiteral("ug+w ")) +
                 own.join(u' ');
  if (!others.isEmpty()) {
    owners.removeAll(QStringLiteral("root"));
    const QString who = owners.isEmpty() ? QStringLiteral("root")
                                         : (owners.size() == 1 ? QStringLiteral("the owner, ") : QStringLiteral("their owners, ")) +
                                               owners.join(QStringLiteral(" and ")) + QStringLiteral(", or root");
    steps << (group.isEmpty() ? QStringLiteral("only ") + who + QStringLiteral(" can change ") + others.join(u' ') +
                                    QStringLiteral(": ask them to give it to you (as root, for example: sudo chown ") +
                                    currentOwner() + u' ' + others.join(u' ') + u')'
                              : QStringLiteral("only ") + who + QStringLiteral(" can change ") + others.join(u' ') +
                                    QStringLiteral(": ask them to run: chmod g+w ") + others.join(u' '));
  }
  return steps.join(QStringLiteral("; "));
}

// What the user can do about a start-up that stopped; openingLibrary: it stopped while the
// library was being made or opened; logged: the error reached the error log; description: the
// failure's own words.
QString startupAdvice(int number, const QString& description, bool openingLibrary, bool logged) {
  const QString root = QDir::toNativeSeparators(app::RootFolder);
  const QString log = QDir::toNativeSeparators(app::RootFolder + QStringLiteral("logs/errorlog.txt"));
  const QString library = QDir::toNativeSeparators(app::libraryPath());
  QString advice;
  // The disk tells an input/output error in the failure's own words, or when it is looked at now
  // (a disk may still list what it holds while every file on it fails to read).
  const bool ioError = description.contains(base::errnoText(EIO));
  if (const QString failing = !app::libraryPath().isEmpty() && (ioError || onFailingDisk(app::libraryPath()))
                                  ? app::libraryPath()
                              : onFailingDisk(app::RootFolder) ? app::RootFolder
                                                               : QString();
      !failing.isEmpty()) {
    // Whatever the failure's number, a disk that cannot be read is the cause: no other program
    // and no permission has a part in it.
    advice = QStringLiteral("The disk that holds ") + QDir::toNativeSeparators(failing) +
             QStringLiteral(" fails: reading it gives input/output errors, as a failing disk does (or one the system "
                            "stopped after such an error). vexo2 keeps play counts, ratings and new files in the "
                            "library on it, so it cannot start. Check the disk (unmount it and run the system's check "
                            "of its file system, or replace it), mount it again, then start vexo2 again.");
  } else if (openingLibrary && !app::libraryNotAFileText(app::libraryPath(), QStringLiteral("vexo2")).isEmpty()) {
    // The error's own text says what stands in the library's place and what to do.
  } else if (number == db::ErrDiskFull || number == vb::ErrDiskFull) {
    advice = QStringLiteral("The disk that holds ") + (openingLibrary ? library : root) +
             QStringLiteral(" is full. Free some space on it, then start vexo2 again.");
    // Only a library that is there can be called undamaged; a first start had none to make it in.
    advice += QFileInfo::exists(app::libraryPath())
                  ? QStringLiteral(" The library is not damaged: leave it where it is.")
                  : QStringLiteral(" There is no library yet: vexo2 makes it at the next start, once the disk has room.");
  } else if (number == db::ErrReadOnly && onReadOnlyDisk(app::libraryPath())) {
    // No permission can help on a disk that takes no writes at all.
    advice = QStringLiteral("The disk that holds ") + library +
             QStringLiteral(" is read-only: it is mounted read-only, or the system turned it read-only after an error. "
                            "vexo2 keeps play counts, ratings and new files in the library, so it must be able to "
                            "write there. Nothing was changed. Mount the disk read-write (check it for errors first if "
                            "it turned read-only by itself), then start vexo2 again.");
  } else if (const QVector<db::ForeignCompanion> foreign = db::foreignLibraryFiles(app::libraryPath());
             number == db::ErrReadOnly && !foreign.isEmpty()) {
    // chmod cannot help with files of another user, and deleting them could lose changes.
    QStringList names;
    bool companions = false;
    for (const db::ForeignCompanion& c : foreign) {
      names << u'"' + QDir::toNativeSeparators(c.path) + u'"';
      companions = companions || c.path.endsWith(QLatin1String("-wal")) || c.path.endsWith(QLatin1String("-shm"));
    }
    const QString them = foreign.size() == 1 ? QStringLiteral("it") : QStringLiteral("them");
    if (const QString group = libraryGroup(app::libraryPath()); !group.isEmpty()) {
      // Handing the files to this user would lock out the user who made them: a library shared
      // by a group is one the group may write, its folder included.
      QStringList lacking;
      const QString folder = QFileInfo(app::libraryPath()).absolutePath();
      for (const QString& path : QStringList{folder, app::libraryPath(), app::libraryPath() + QStringLiteral("-wal"),
                                             app::libraryPath() + QStringLiteral("-shm")}) {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) == 0 && !(st.st_mode & S_IWGRP)) lacking << path;
      }
      if (lacking.isEmpty())
        for (const db::ForeignCompanion& c : foreign) lacking << c.path;
      advice = QStringLiteral("The data folder is shared with the group ") + group +
               QStringLiteral(", and a shared library needs the group's write on the library and its folder. To give "
                              "it, ") +
               makeWritableAdvice(lacking, group) +
               QStringLiteral("; then start vexo2 again. A library the programs make in a shared folder is made "
                              "writable for the group.");
    } else {
      advice = (companions ? QStringLiteral("A program run as that user left them, and they may hold changes not yet "
                                            "written into the library: do not delete them. ")
                           : QStringLiteral("Only that user or root can change ") + them + QStringLiteral(". ")) +
               QStringLiteral("Give ") + them +
               QStringLiteral(" back to the user who runs vexo2, as root (for example: sudo chown ") + currentOwner() +
               u' ' + names.join(u' ') + QStringLiteral("), then start vexo2 again.");
    }
  } else if (number == db::ErrReadOnly) {
    const QFileInfo file(app::libraryPath());
    QStringList readOnly;
    for (const QString& path : {file.absolutePath(), file.absoluteFilePath()})
      if (::access(QFile::encodeName(path).constData(), W_OK) != 0) readOnly << path;
    if (readOnly.isEmpty()) readOnly << file.absoluteFilePath();
    advice = QStringLiteral("The library ") + library +
             QStringLiteral(" cannot be written, and vexo2 keeps play counts, ratings and new files in it. Nothing "
                            "was changed. To make it writable for the user who runs vexo2, ") +
             makeWritableAdvice(readOnly, libraryGroup(app::libraryPath())) + QStringLiteral("; then start vexo2 again.");
  } else if (number == db::ErrNewerLibrary) {
    // The description says what happened and that nothing was changed; this says how to go on.
    advice = QStringLiteral("Use the newer vexo2 with this library. To go on with this version instead, move ") +
             library +
             QStringLiteral(" aside (vexo2 then starts a new, empty library) or name another library by \"database\" "
                            "under [options] in ") +
             QDir::toNativeSeparators(app::RootFolder + QStringLiteral("vexo.ini")) +
             QStringLiteral(", then start vexo2 again.");
  } else if (openingLibrary && number == vb::ErrFileNotFound) {
    advice = QStringLiteral("A first start makes the library from the template db/backup/vexonewdb.mdb, found neither in ") +
             root + QStringLiteral(" nor in the program's folder ") +
             QDir::toNativeSeparators(app::programFolder()) +
             QStringLiteral(". Build the program with scripts/run (it puts the template into build/bin), or copy the "
                            "template into one of these folders, then start vexo2 again.");
  } else if (const QString folder = nearestFolder(app::libraryPath());
             openingLibrary && number == vb::ErrPathFileAccess && !QFileInfo::exists(app::libraryPath()) &&
             !QFileInfo(folder).isWritable()) {
    // No library was there to open: the one to be made could not be, and nothing else holds it.
    advice = QStringLiteral("The library ") + library + QStringLiteral(" could not be made: the folder ") +
             QDir::toNativeSeparators(folder) +
             QStringLiteral(" cannot be written by the user who runs vexo2. To make it writable for that user, ") +
             makeWritableAdvice({folder}, sharedGroup(QFileInfo(folder).absolutePath())) +
             QStringLiteral("; then start vexo2 again.");
  } else if (openingLibrary) {
    // Another program is named only where one is known to hold the library: its lock.
    advice = QStringLiteral("The library ") + library +
             (number == db::ErrLocked
                  ? QStringLiteral(" could not be opened: another program holds it locked. Close that program and start "
                                   "vexo2 again.")
                  : QStringLiteral(" could not be opened or read. Check that its disk works and that the file can be "
                                   "read, then start vexo2 again."));
    // Only a file that is damaged or no library (no track table) is worth moving aside: any
    // other failure would leave the user starting over with an empty library for nothing.
    if (number == db::ErrUnrecognizedFormat || number == db::ErrNoSuchTable)
      advice += QStringLiteral(" The file is damaged or is not a library: move it aside (or put back a copy) and "
                               "start vexo2 again; without a library file it starts a new, empty one.");
    advice += QStringLiteral(" The library used is the one named by \"database\" under [options] in ") +
              QDir::toNativeSeparators(app::RootFolder + QStringLiteral("vexo.ini")) + u'.';
  } else {
    advice = QStringLiteral("vexo2 could not finish starting. Check that ") + root +
             QStringLiteral(" can be written and start vexo2 again.");
  }
  if (!advice.isEmpty()) advice += QStringLiteral("\r\n\r\n");
  return advice + (logged ? QStringLiteral("The error is recorded in ") + log + u'.'
                          : QStringLiteral("The error could not be written to the error log ") + log +
                                QStringLiteral("; this box is its only record."));
}

// The progress bars the library's long loops drive, for as long as the window lives.
struct ScanBarTargets {
  ui::ProgressBarTarget main;
  ui::ProgressBarTarget splash;
};

}  // namespace

bool frmMain::makeNamedLibrary(const QString& library) {
  const QString said = app::libraryNotThereText(library) + QStringLiteral("\r\n\r\n");
  const QString title = modGeneral::ProgramTitle();
  if (!app::libraryFolderExists(library)) {
    // No library can be made there: the disk that holds it is most likely not plugged in.
    ui::dialogs().message(said + QStringLiteral("If it is on a disk that is not plugged in or not mounted, plug the "
                                                "disk in and start vexo2 again. Nothing was changed."),
                          title, ui::Buttons::OK, ui::Icon::Warning);
    return false;
  }
  // Stop first: Enter presses it; Esc and the title bar's close answer no button, which stops too.
  const QStringList buttons{QStringLiteral("Stop"), QStringLiteral("Make a New Library")};
  const int answer = ui::dialogs().choose(
      said + QStringLiteral("If it is on a disk that is not plugged in or not mounted, choose Stop, plug the disk in and "
                            "start vexo2 again: nothing is changed. Choose \"Make a New Library\" only to start a new, "
                            "empty library at that place."),
      title, buttons, ui::Icon::Question);
  if (answer != 1) return false;
  // A folder the user cannot write holds no new library: said now, before anything is written.
  const QString folder = QFileInfo(library).absolutePath();
  if (!QFileInfo(folder).isWritable()) {
    ui::dialogs().message(QStringLiteral("No library can be made at ") + QDir::toNativeSeparators(library) +
                              QStringLiteral(": its folder ") + QDir::toNativeSeparators(folder) +
                              QStringLiteral(" cannot be written by the user who runs vexo2. Nothing was changed. To "
                                             "make the folder writable for that user, ") +
                              makeWritableAdvice({folder}, sharedGroup(QFileInfo(folder).absolutePath())) +
                              QStringLiteral("; or name a library in a folder that user can write. Then start vexo2 "
                                             "again."),
                          title, ui::Buttons::OK, ui::Icon::Warning);
    return false;
  }
  return true;
}

void frmMain::Setup_Rootfolder() { app::RootFolder = app::resolveRootFolder(); }

QString frmMain::Get_CommandLineUser() { return settingsloader::Get_CommandLineUser(CommandLineArguments); }

void frmMain::Load_Settings() {
  const settingsloader::WindowSettings w = settingsloader::Load_Settings();
  // The first layout starts from the stored tree width, so the widths a drag stored survive.
  if (w.treeviewWidth) imgSplitterLeft_ = *w.treeviewWidth;
  if (w.treeviewWidth || w.listviewWidth) {
    QList<int> sizes = splitter->sizes();
    if (sizes.size() >= 2) {
      if (w.treeviewWidth) sizes[0] = static_cast<int>(ui::twipsToPixels(*w.treeviewWidth));
      if (w.listviewWidth) sizes[1] = static_cast<int>(ui::twipsToPixels(*w.listviewWidth));
      splitter->setSizes(sizes);
    }
  }
  if (mnuPopup) mnuPopup->mnuEditLyrics->setVisible(w.editLyricsVisible);
  if (MediaPlayer1) MediaPlayer1->setVisible(w.playerVisible);
}

void frmMain::Setup_MusicFolders() { app::MusicFolders = settingsloader::Setup_MusicFolders(); }

void frmMain::Setup_UserFolders() { settingsloader::Setup_UserFolders(); }

void frmMain::Init_Dat() { settingsloader::Init_Dat(); }

void frmMain::Fill_GenreCombo() {
  const QStringList& tagNames = genres::ID3GenreNames();
  // The alphabetical block: every tag spelling and "Unknown", ordered without regard to case
  // and hyphens. Each entry carries its own number, so a genre picked here is saved as itself.
  struct Entry {
    QString name;
    int id;
    QString key;  // the name without hyphens, case folded: made once, not at every comparison
  };
  const auto entry = [](const QString& name, int id) {
    return Entry{name, id, QString(name).remove(u'-').toCaseFolded()};
  };
  QVector<Entry> sorted;
  sorted.reserve(tagNames.size() + 1);
  for (int i = 0; i < tagNames.size(); ++i) sorted.append(entry(tagNames[i], i));
  sorted.append(entry(QStringLiteral("Unknown"), genres::GenreUnknown));
  std::stable_sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  cboGenre->clear();
  for (const Entry& e : sorted) cboGenre->addItem(e.name, e.id);
  const QStringList list = genres::GenreList().split(u'|');
  for (int i = 0; i < list.size(); ++i) cboGenre->addItem(list[i], i);
  cboGenre->setCurrentIndex(-1);  // the panel shows no genre until a file is chosen
}

::APIFile& frmMain::FileOperations() {
  if (!apiFile_) apiFile_ = std::make_unique<::APIFile>();
  return *apiFile_;
}

void frmMain::closeEvent(QCloseEvent* event) {
  if (starting_) {
    closeDuringStartup();
    event->ignore();  // the start-up ends first; the program then ends without the window
    return;
  }
  QMainWindow::closeEvent(event);
  // Every window opened beside this one goes with it, and the program ends: the library closes.
  if (event->isAccepted()) ui::endWithMainWindow(this);
}

void frmMain::closeDuringStartup() {
  if (closedDuringStartup_) return;
  closedDuringStartup_ = true;
  splashText(QStringLiteral("Closing..."));
  modFileSearch::Stop_Scan();
}

void frmMain::Form_Load() {
  bool openingLibrary = false;
  bool libraryLeftAway = false;  // the user chose to stop over a named library that is not there
  starting_ = true;
  closedDuringStartup_ = false;
  libraryUnavailable_ = false;
  library::clearScanStop();
  struct StartingFlag {
    bool& flag;
    ~StartingFlag() { flag = false; }
  } startingFlag{starting_};
  // The start writes its defaults, the library's path and count and more: held, so that each
  // settings file is rewritten once at the end rather than once for each value (a big settings
  // file would be read, written and flushed to the disk a dozen times).
  ini::HeldWrites heldSettings;
  try {
    splash_ = new frmSplash(this);
    connect(splash_, &frmSplash::closeRequested, this, &frmMain::closeDuringStartup);
    connect(splash_, &frmSplash::exitRequested, this, [] {
      // Cancel ends the program at once; only the settings are written and the library closed first.
      ini::writeHeld();
      app::runShutdownSteps();
      modLog::CloseErrorLogFile();
      ::_exit(0);
    });
    splash_->show();
    splash_->lblVer->setText(modTreeview::Get_VersionString(false).remove(QStringLiteral("BUILD")));
    splash_->ProgressBar1->setVisible(false);

    Setup_Rootfolder();
    // The library the settings name is looked for before the start writes anything (the
    // settings' defaults and their backup, the log, the user's folders): a user who stops over
    // one that is not there finds the data folder as it was.
    bool namedLibraryToMake = false;
    if (const QString library = app::libraryPath();
        app::libraryNamed(library) && !modFileFunctions::FileExists(library) &&
        app::libraryNotAFileText(library, QStringLiteral("vexo2")).isEmpty()) {
      if (!makeNamedLibrary(library)) {
        libraryUnavailable_ = true;
        splash_->finish();
        return;
      }
      namedLibraryToMake = true;
    }
    modGeneral::Get_EnvironmentInfo();
    modIni::InitINI();

    InternalPlayerHeight = 11700;
    ExternalPlayerHeight = 11700;
    ProgressBar1->setVisible(false);
    DirEx = &modFileSearch::DirEx();
    auto* bars = new ScanBarTargets{ui::ProgressBarTarget(ProgressBar1), ui::ProgressBarTarget(splash_->ProgressBar1)};
    connect(this, &QObject::destroyed, [bars] {
      library::setScanBars({});
      delete bars;
    });
    library::setScanBars({&bars->main, &bars->splash});

    modBrowseFolder2Xp::BrowseStartFolder = app::RootFolder;

    splashText(QStringLiteral("Loading Settings"));
    Load_Settings();
    // The log opens once its folder exists, so that a first run keeps its log too.
    base::makeFolder(app::RootFolder + QStringLiteral("logs"));
    modLog::OpenErrorLogFile();

    QString user = Get_CommandLineUser();
    if (user.isEmpty()) user = modGeneral::Get_WindowsUserName();
    app::UserName = modGeneral::normaliseUserName(user);

    Setup_UserFolders();
    FileOperations().NoConfirm = false;

    splashText(QStringLiteral("Setting Up User ") + app::UserName);
    splashText(QStringLiteral("Setting Up Ratings"));
    Setup_Ratings();
    splashText(QStringLiteral("Setting Up Moods"));
    Setup_moods();
    const QString dat = app::RootFolder + QStringLiteral("dat/");
    if (!modFileFunctions::FileExists(dat + QStringLiteral("Rating.dat")))
      modFileFunctions::Write_FileLines(dat + QStringLiteral("Rating.dat"), app::RatingNames);
    if (!modFileFunctions::FileExists(dat + QStringLiteral("Mood.dat")))
      modFileFunctions::Write_FileLines(dat + QStringLiteral("Mood.dat"), app::MoodNames);

    bool musicFoldersAsked = false;
    const auto askMusicFolders = [this, &musicFoldersAsked] {
      musicFoldersAsked = true;
      // What the start has settled so far (the new library's path), and the folders the user
      // picks, reach the disk at once: the scan that follows may run long, and disctally may
      // start meanwhile.
      ini::writeHeld();
      ui::OnTopWindowsAside aside;
      frmSetupMusicDb setup(this);
      setup.exec();
      ini::writeHeld();
    };
    openingLibrary = true;
    modDB::openLibraryAtStartup({[this] { Init_Dat(); },
                                 [&] {
                                   // Settings that already name a music folder need no asking.
                                   if (settingsloader::Setup_MusicFolders().isEmpty()) askMusicFolders();
                                 },
                                 [&](const QString& library) {
                                   if (namedLibraryToMake) return true;  // the user has answered
                                   libraryLeftAway = !makeNamedLibrary(library);
                                   return !libraryLeftAway;
                                 }});
    openingLibrary = false;
    // A start that ended before its music-folder window was answered left a library and no
    // music folder: this start asks for one.
    if (!musicFoldersAsked && !settingsloader::MusicFoldersNamed()) askMusicFolders();

    splashText(QStringLiteral("Setting Up Treeview"));
    modTreeview::Setup_TreeCategories();
    modTreeview::Setup_Treeview();
    Setup_Winamp();

    // The scan may run long and lets window events run: what the start settled is on the disk
    // before it, for the companions and for a program that ends during the scan.
    ini::writeHeld();
    if (!closedDuringStartup_)
      modFileSearch::Run_StartupScan({[this] { Setup_MusicFolders(); }, [this] { Init_Dat(); }});
    if (closedDuringStartup_) {
      splash_->finish();
      return;
    }

    splashText(QStringLiteral("Loading MRU"));
    FileMRU.clear();
    modMRU::Load_FileMRU();
    FileMRU2.clear();
    modMRU::Load_FileMRU2();
    FileMRU3.clear();
    modMRU::Load_FileMRU3();

    splashText(QStringLiteral("Loading Skin"));
    Setup_SkinMenu();
    const QString savedSkin = modIni::GetINI(QStringLiteral("Skin"), QStringLiteral("path"));
    // A skin folder deleted since the last run gives the default skin.
    modSkins::Load_Skin(!savedSkin.isEmpty() && modFileFunctions::FolderExists(savedSkin) ? savedSkin
                                                                                         : modSkins::DefaultSkin());
    // Filled after the skin's font: a font change lays out the list of a box's drop-down at
    // once, while items added later wait until the list is first shown.
    Fill_GenreCombo();

    Setup_Bookmarks();
    // The tree's set-up has just looked for the portable player (and named it on its button).
    splashText(QStringLiteral("Setting up Mp3 Devices"));
    Setup_Playlists();
    Setup_Filter();

    picFilter->setVisible(app::settings.UseFilterEnabled);
    setPlayerHeight(app::settings.PlayerMode == 0 ? InternalPlayerHeight : ExternalPlayerHeight);
    setWindowTitle(QStringLiteral("Vexo 2 ") + modTreeview::Get_VersionString(false));
    splash_->finish();

    cmdBookmark->setVisible(app::settings.ShowBookmarkButtonEnabled);
    ListView1->setGridLines(app::settings.UseGridLinesEnabled);
    ListView1->setCheckboxes(app::settings.UseCheckBoxesEnabled);
    Clear_Labels();

    app::MainWindowLoaded = true;

    if (!QuickSearchCompletion) QuickSearchCompletion = new AutoComplete(this);
    QuickSearchCompletion->setDatabasePathName(modDB::DatabasePath);
    QuickSearchCompletion->setTableName(QStringLiteral("mytable"));
    QuickSearchCompletion->setFieldName(QStringLiteral("artist"));
    QuickSearchCompletion->setTheTextbox(txtQuickSearch);
    QuickSearchCompletion->Init();
    QuickSearchCompletion->connectTextbox();

    modGeneral::Set_StatusText(app::UserName, 2);
    PlaybackPanel->tmrLyrics->start();
    ModFavs::Setup_FavoriteArtistAlbum(QStringLiteral("Artist"));
    ModFavs::Setup_FavoriteArtistAlbum(QStringLiteral("Album"));
    Get_LastView();
    Load_FilterOpCombo();
    // What the start held reaches the disk now. A write another program kept from it (its lock
    // held too long) or the disk refused does not hold the start up: the start goes on, and says so.
    QStringList notSaved;
    if (!heldSettings.release())
      notSaved << QStringLiteral("The settings of this start were not saved: ") + ini::lastWriteError();
    // A log this user cannot write is told once: in its box when errors are shown, else here.
    if (!app::settings.ShowErrorsEnabled && !modLog::OpenFailure().isEmpty()) notSaved << modLog::OpenFailure();
    modFileSearch::Show_StartupNotices(notSaved);
  } catch (...) {
    if (libraryLeftAway) {
      // The box has said it all, and the program ends as it found everything.
      libraryUnavailable_ = true;
      if (splash_) splash_->finish();
      return;
    }
    vb::captureCurrentException();
    const vb::ErrObject& err = vb::Err();
    const QString text = QStringLiteral("Critical Error \r\n\r\n") + QString::number(err.Number) +
                         QStringLiteral(" (") + err.Description +
                         QStringLiteral(") in procedure Form_Load of Form frmMain");
    // A failed start-up is always recorded and shown, whatever "showerrors" says, with what to
    // do about it; the splash does not stay.
    std::fprintf(stderr, "%s\n", qPrintable(text));
    const bool logged = modLog::Write_ErrorLog(text);
    const QString advice = startupAdvice(err.Number, err.Description, openingLibrary, logged);
    libraryUnavailable_ = openingLibrary;
    vb::Err().Clear();
    heldSettings.release();
    if (splash_) splash_->finish();
    ui::dialogs().message(text + QStringLiteral("\r\n\r\n") + advice, QStringLiteral("ERROR:"), ui::Buttons::OK,
                          ui::Icon::Critical);
  }
}

void frmMain::Form_Unload() {
  if (splash_) splash_->finish();
  frmFind::Unload();
  frmRandomize::Unload();
  app::runShutdownSteps();
  modDB::ResultRecords.clear();
  modFileSearch::FoundFiles.clear();
  app::MusicFolders.clear();
  modLog::CloseErrorLogFile();
  app::MainWindowLoaded = false;
  library::clearScanStop();
}

void frmMain::mnuExit_Click() { close(); }
