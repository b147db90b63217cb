/*
 * Runs the catalogue's main window: it indexes a disc into the database, shows the discs as a tree
 * and lists the files of the chosen node. Form_Load must succeed in opening the library before the
 * other handlers have data to work on. Indexing goes in two passes, a folder walk whose signals
 * fill FoundFiles and FoundSizes, then a loop that writes those entries as rows. The record of the
 * disc in hand is shared through modDB::CurrentCD, which the detail panel shows and edits. Long
 * jobs set busy_, which turns away handlers that would start another one while events are still
 * being processed.
 */
#include "disctally/frmMain.h"
#include "platform/base/FileWrite.h"

#include "platform/ui/CategoryTree.h"
#include "platform/ui/ClosingWindow.h"
#include "platform/ui/CommandControls.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ReportListView.h"
#include "platform/ui/modListViewEnh.h"
#include "core/AppGlobals.h"
#include "core/CompanionShared.h"
#include "core/DataFolder.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "core/modIni.h"
#include "disctally/DisctallyCommands.h"
#include "disctally/frmAbout.h"
#include "disctally/frmFind.h"
#include "disctally/modBrowseFolder.h"
#include "disctally/modDB.h"
#include "disctally/modGeneral.h"
#include "disctally/modTreeview.h"
#include "platform/db/BatchWrites.h"
#include "core/cDirEx.h"
#include "platform/base/Dialogs.h"
#include "platform/base/ScopedFlag.h"
#include "platform/base/VbError.h"
#include "platform/ui/StatusPanels.h"
#include "platform/ui/ScreenFit.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

namespace disctally {

namespace {
const QString kForm = QStringLiteral("frmMain");
const QString kTitle = QStringLiteral("disctally");
// Status and bar are refreshed at most this often during a long job.
constexpr qint64 kRefreshMs = 100;

// The leading :: picks the global modGeneral. Inside this namespace the bare name means
// disctally's own modGeneral, which supplies the drive and status functions used below.
void reportForm(const QString& procedure) { ::modGeneral::Report_Failure(procedure, kForm, true); }

}  // namespace

// This and the comment text below are set as the fields' real contents, not as Qt's
// placeholderText, so text() and toPlainText() return them until the user or a loaded disc
// replaces them.
QString frmMain::myLabelPlaceholder() { return QStringLiteral("Enter CD Label"); }

QString frmMain::commentPlaceholder() {
  return QStringLiteral("Enter something here to help you remember whats on this CD.\n");
}

frmMain::frmMain(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("frmMain"));
  // The name registered here has to match the one the "about" branch of Toolbar1_ButtonClick
  // passes to openClosingWindow.
  ui::registerClosingWindow(QStringLiteral("frmAbout"), [](QWidget* owner) { frmAbout(owner).exec(); });
  // Created before the tree and the list because both are handed this pointer further down; as a
  // child of the window it is freed with it.
  images_ = new browser::ImageList(this);

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);

  auto* top = new QHBoxLayout;
  Frame1 = new QGroupBox(central);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  auto* grid = new QGridLayout(Frame1);
  const auto readOnlyBox = [&](const char* name, const QString& tip) {
    auto* box = new QLineEdit(Frame1);
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    box->setToolTip(tip);
    return box;
  };
  txtDsicId = readOnlyBox("txtDsicId", QStringLiteral("Disc Serial Number."));
  txtLabel = readOnlyBox("txtLabel", QStringLiteral("The CD Label of the Disc.  The one that appears in Windows Explorer."));
  txtmyLabel = new QLineEdit(myLabelPlaceholder(), Frame1);
  txtmyLabel->setObjectName(QStringLiteral("txtmyLabel"));
  txtmyLabel->setToolTip(QStringLiteral("A Label you should enter to help remember whats on the Dsic."));
  txtComment = new QPlainTextEdit(commentPlaceholder(), Frame1);
  txtComment->setObjectName(QStringLiteral("txtComment"));
  txtComment->setMaximumHeight(60);
  cboCategory = new QComboBox(Frame1);
  cboCategory->setObjectName(QStringLiteral("cboCategory"));
  CmdSave = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), QString(), Frame1);
  CmdSave->setObjectName(QStringLiteral("CmdSave"));
  CmdSave->setToolTip(QStringLiteral("Save CD Info"));
  grid->addWidget(new QLabel(QStringLiteral("Disc ID"), Frame1), 0, 0);
  grid->addWidget(txtDsicId, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Label"), Frame1), 0, 2);
  grid->addWidget(txtLabel, 0, 3);
  grid->addWidget(new QLabel(QStringLiteral("My Label"), Frame1), 1, 0);
  grid->addWidget(txtmyLabel, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Category:"), Frame1), 1, 2);
  grid->addWidget(cboCategory, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("Comment"), Frame1), 2, 0);
  grid->addWidget(txtComment, 2, 1, 1, 3);
  grid->addWidget(CmdSave, 2, 4);
  top->addWidget(Frame1, 1);
  Picture2 = new QLabel(central);
  Picture2->setObjectName(QStringLiteral("Picture2"));
  Picture2->setFixedSize(105, 113);
  top->addWidget(Picture2);
  layout->addLayout(top);

  Frame2 = new QGroupBox(central);
  Frame2->setObjectName(QStringLiteral("Frame2"));
  auto* show = new QHBoxLayout(Frame2);
  show->addWidget(new QLabel(QStringLiteral("Show:"), Frame2));
  cboCategoryShow = new QComboBox(Frame2);
  cboCategoryShow->setObjectName(QStringLiteral("cboCategoryShow"));
  show->addWidget(cboCategoryShow, 1);
  layout->addWidget(Frame2);

  // The stretch factors below go by position in the splitter, so the tree has to stay at 0 and the
  // list at 1. With 2 and 5, extra width is shared out at about two parts to the tree and five to
  // the list.
  auto* splitter = new QSplitter(central);
  TreeView1 = new browser::CategoryTree(splitter);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->setImageList(images_);
  ListView1 = new browser::ReportListView(splitter);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setImageList(images_);
  ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  for (const char* column : {"File", "Path", "Size", "CD_Title", "Disc ID"}) ListView1->addColumn(QString::fromLatin1(column));
  splitter->addWidget(TreeView1);
  splitter->addWidget(ListView1);
  splitter->setStretchFactor(0, 2);
  splitter->setStretchFactor(1, 5);
  layout->addWidget(splitter, 1);

  ProgressBar1 = new QProgressBar(central);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  layout->addWidget(ProgressBar1);
  setCentralWidget(central);

  StatusBar1 = new ui::StatusPanels(1, this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  setStatusBar(StatusBar1);
  // modGeneral keeps working with this bar from outside the window, so the destructor has to take
  // it back before the widget is gone.
  modGeneral::setStatusBar(StatusBar1);

  DirEx = new cDirEx(this);
  DirEx->setObjectName(QStringLiteral("DirEx"));
  // SearchForFiles reads FoundCount as soon as SearchFile returns. That works because sender and
  // receiver live in the same thread, where these connections call the slots directly; queued
  // delivery would leave the lists empty at that point.
  connect(DirEx, &cDirEx::CurrentFolder, this, &frmMain::DirEx_CurrentFolder);
  connect(DirEx, &cDirEx::CurrentFile, this, &frmMain::DirEx_CurrentFile);
  connect(DirEx, &cDirEx::Finished, this, &frmMain::DirEx_Finished);
  connect(DirEx, &cDirEx::UnreadableFolder, this, &frmMain::DirEx_UnreadableFolder);

  // The toolbar actions and menu entries get their object names here, before the wiring step, so
  // that the controls already exist when it is given the window.
  buildToolbar();
  buildPopup();
  ui::wireCommandControls(this, commandroad::controlNamer(commands()),
                          [this](const QString& name, int index) { runCommand(name, index); });

  // currentIndexChanged also fires when code moves the box, not just when the user does. Code that
  // fills or repositions this box therefore holds a QSignalBlocker, or it would run the filter
  // command and write the ini file.
  connect(cboCategoryShow, &QComboBox::currentIndexChanged, this, [this] { runCommand(QStringLiteral("cboCategoryShow")); });
  connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { TreeView1_NodeClick(node); });
  // List items count from 1, so an index of 0 or less means that no item is selected. A left press
  // goes first to the item handler; the general mouse handler then gets each press, whichever
  // button it was.
  connect(ListView1, &browser::ReportListView::mouseDown, this, [this](int button, int shift, const QPoint& pos) {
    if (button == 1) {
      const int index = ListView1->selectedItem();
      if (index > 0) ListView1_ItemClick(index, shift);
    }
    ListView1_MouseDown(button, shift, pos);
  });
  connect(ListView1, &QAbstractItemView::doubleClicked, this, [this] { ListView1_DblClick(); });
  connect(ListView1, &browser::ReportListView::columnClicked, this, [this](int column) { ListView1_ColumnClick(column); });
  // Installed on the whole application because key presses go to whichever child has the focus,
  // and Escape must stop a job from any of them. It also brings in the double-click on Picture2,
  // which is a plain QLabel with no signal for it.
  qApp->installEventFilter(this);

  resize(673, 552);
  // Needs the size set just above: rect().center() is half the window's size, and taking it from
  // the middle of the usable screen area gives the top left corner of a centred window.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  ui::keepOnScreen(this);
}

// Both registrations point at things that end with this window. A filter left on qApp or a status
// bar left in modGeneral would be used after its destruction.
frmMain::~frmMain() {
  qApp->removeEventFilter(this);
  modGeneral::setStatusBar(nullptr);
}

void frmMain::buildToolbar() {
  Toolbar1 = addToolBar(QStringLiteral("Toolbar1"));
  Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
  Toolbar1->setMovable(false);
  Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  const struct {
    const char* caption;
    const char* key;
    QStyle::StandardPixmap icon;
  } buttons[] = {
      {"Index CD", "indexcd", QStyle::SP_DriveCDIcon},        {"Search", "search", QStyle::SP_FileDialogContentsView},
      {"Duplicates", "duplicates", QStyle::SP_FileDialogDetailedView}, {"Delete CD", "deletecd", QStyle::SP_TrashIcon},
      {"Favorites", "fav", QStyle::SP_DialogYesButton},       {"Set Password", "setpassword", QStyle::SP_DialogApplyButton},
      {"About", "about", QStyle::SP_MessageBoxInformation},
  };
  // The key serves both as object name and as action data, and Toolbar1_ButtonClick tells the
  // buttons apart by these same strings. A key changed in the table must be changed there too.
  for (const auto& b : buttons) {
    const QString key = QString::fromLatin1(b.key);
    QAction* action = Toolbar1->addAction(style()->standardIcon(b.icon), QString::fromLatin1(b.caption));
    action->setObjectName(key);
    action->setData(key);
  }
}

// Entries that do something get an object name for the command wiring; the disabled ones are left
// without a name. The menu is built once and shown by ListView1_MouseDown.
void frmMain::buildPopup() {
  mnuPopUp = new QMenu(QStringLiteral("Popup"), this);
  mnuPopUp->setObjectName(QStringLiteral("mnuPopUp"));
  mnuPopUp->addAction(QStringLiteral("Select All"))->setObjectName(QStringLiteral("mnuSelectAll"));
  mnuPopUp->addAction(QStringLiteral("Select None"))->setObjectName(QStringLiteral("mnuSelectNone"));
  mnuPopUp->addAction(QStringLiteral("Open Folder"))->setObjectName(QStringLiteral("mnuOpenFolder"));
  // Properties and Rename have no action.
  mnuPopUp->addAction(QStringLiteral("Properties"))->setEnabled(false);
  mnuPopUp->addSeparator();
  mnuPopUp->addAction(QStringLiteral("Copy To"))->setObjectName(QStringLiteral("mnuCopy"));
  mnuPopUp->addAction(QStringLiteral("Rename"))->setEnabled(false);
}

// Returns false when the library path is not a usable file, is empty or is missing, each after a
// message to the user. An exception is reported instead and the result is still true, so true does
// not prove that each step below was completed.
bool frmMain::Form_Load() {
  try {
    // Must come first: the ini file, the thumbnail folder and the version file are all placed
    // below RootFolder. The categories also have to be loaded before the saved position is checked
    // against their number.
    app::RootFolder = app::resolveRootFolder();
    companion::openErrorLog();
    modIni::UseINIFile(app::RootFolder + QStringLiteral("vexo.ini"));
    modGeneral::Scan_Drives();
    Load_categories();
    // The library vexo2 opens, found by the same rule.
    const QString database = app::libraryPath();
    // The order of the three checks matters: first a path that is not a file, then an empty file,
    // then a missing one. Opening the database comes after them, so a refused start has not
    // touched it.
    if (const QString there = app::libraryNotAFileText(database, QStringLiteral("disctally")); !there.isEmpty()) {
      ui::msgBox(there, kTitle, ui::Icon::Warning);
      return false;
    }
    // An empty file in the data folder's own place is no library: vexo2 keeps it aside and makes one.
    if (const QFileInfo file(database); !app::libraryNamed(database) && file.isFile() && file.size() == 0) {
      ui::msgBox(QStringLiteral("The library file ") + QDir::toNativeSeparators(database) +
                     QStringLiteral(" is empty (0 bytes). Start vexo2: it keeps the empty file aside, makes a new "
                                    "library and tells you more. Nothing was changed."),
                 kTitle, ui::Icon::Warning);
      return false;
    }
    if (!modBrowseFolder::FileExists(database)) {
      // vexo2 makes the data folder's own library; one named elsewhere may be on a disk that is
      // away, and a new one made for it would hide the real one.
      ui::msgBox(app::libraryNamed(database)
                     ? app::libraryNotThereText(database) +
                           QStringLiteral("\r\n\r\nIf it is on a disk that is not plugged in or not mounted, plug the "
                                          "disk in and start disctally again. Nothing was changed.")
                     : QStringLiteral("Please Run Vexo 2 before running this program"),
                 kTitle, ui::Icon::Warning);
      return false;
    }
    modDB::Open_Database(database);
    setWindowTitle(QStringLiteral("Vexo CD/Disc Indexer ") + modGeneral::Get_VersionString(false));
    ThumbsFolder = app::RootFolder + QStringLiteral("temp/disctallyThumbs/");
    if (!modFileFunctions::FolderExists(ThumbsFolder)) base::makeFolder(ThumbsFolder);

    const QString saved = modIni::GetINI(QStringLiteral("options"), QStringLiteral("category"));
    int position = 0;
    // The saved value is a position in the "Show" box: 0 is "All" and 1 to 8 are the eight
    // categories, so "3" selects Music. Fractions are rounded, with halves going to the even
    // number by default: "2.5" gives 2 and "3.5" gives 4. Text that is no number, or a value such
    // as 9, raises error 380. With nothing saved the position stays 0.
    if (!saved.isEmpty()) {
      bool ok = false;
      const double value = saved.trimmed().toDouble(&ok);
      const double rounded = std::nearbyint(value);
      if (!ok || rounded < 0 || rounded > CategoryNames.size())
        vb::raise(380, QStringLiteral("Invalid property value"));
      position = static_cast<int>(rounded);
    }
    {
      const QSignalBlocker blocker(cboCategoryShow);
      cboCategoryShow->setCurrentIndex(position);
    }
    // Set before the handler runs so that it sees an unchanged position. If the ini file cannot be
    // written at start, the handler then goes on to load the discs instead of raising an error.
    shownCategory_ = position;
    // The filter's handler runs also when the box already stood at that position.
    cboCategoryShow_Click();

    modDB::Load_Extensions();
    Save_VersionInfo();
  } catch (...) {
    reportForm(QStringLiteral("Form_Load"));
  }
  return true;
}

// The two boxes are offset by one. In cboCategory the index is the category number itself, while
// cboCategoryShow has "All" in front: Music is 2 in the first and 3 in the second. The order of
// the names is therefore part of the stored data, and a name put in the middle would change the
// meaning of existing records.
void frmMain::Load_categories() {
  CategoryNames = QStringLiteral("Misc|Games|Music|Images|Multimedia|Movie|Software|Private").split(u'|');
  // Adding the first entry to an empty box moves its current index to 0. Without the blockers that
  // would start the filter command while the window is still loading.
  const QSignalBlocker blockShow(cboCategoryShow);
  const QSignalBlocker blockCategory(cboCategory);
  cboCategoryShow->clear();
  cboCategoryShow->addItem(QStringLiteral("All"));
  cboCategoryShow->addItems(CategoryNames);
  cboCategory->clear();
  cboCategory->addItems(CategoryNames);
}

// Writes to vexover.ini by an explicit path, apart from the vexo.ini that UseINIFile made the
// default for the other settings.
void frmMain::Save_VersionInfo() {
  modIni::WriteINI(QStringLiteral("disctally"), QStringLiteral("version"),
                   QStringLiteral("%1.%2.%3")
                       .arg(modGeneral::kVersionMajor)
                       .arg(modGeneral::kVersionMinor)
                       .arg(modGeneral::kVersionRevision),
                   app::RootFolder + QStringLiteral("vexover.ini"));
}

// The nodes are removed before the count is known, so a catalogue without discs ends with an empty
// tree rather than with stale nodes.
void frmMain::rebuildTree() {
  TreeView1->clearNodes();
  if (modDB::Load_CDs() > 0) {
    modGeneral::Scan_Drives();
    modTreeview::Load_Treeview(*this);
  }
}

// Null until the search button is first pressed, so callers have to test the result.
frmFind* frmMain::findWindow() const { return find_; }

// Branches that return early skip the column resizing at the end. The long jobs check busy_ first
// because events processed during a running job can bring another click in here.
void frmMain::Toolbar1_ButtonClick(const QString& key) {
  try {
    if (key == QLatin1String("indexcd")) {
      // This branch only tests the flag and does not set it. Index_CD takes busy_ itself and would
      // return at once if it were already set here.
      if (busy_) return;
      const QString picked = modBrowseFolder::Browse_Folder(QStringLiteral("Select Drive To Index"));
      // The volume that holds the picked folder; never the system volume, whose walk would
      // cover the whole machine.
      const QString drive = picked.isEmpty() ? QString() : modGeneral::Get_DriveRoot(picked);
      if (drive.isEmpty() || drive == QLatin1String("/")) {
        ui::msgBox(QStringLiteral("Error with drive letter\r\n\r\nThe folder must be on a removable or mounted volume "
                                  "other than the system one."),
                   kTitle, ui::Icon::Warning);
      } else {
        Index_CD(drive);
        QCoreApplication::processEvents();
        rebuildTree();
      }
    } else if (key == QLatin1String("search")) {
      // One search window, which leaves the main window usable.
      if (!find_) {
        // Created on first use and then kept, so Form_Load runs once and later presses just bring
        // the same window back with its contents.
        find_ = new frmFind(*this);
        find_->Form_Load();
      }
      find_->show();
      find_->raise();
    } else if (key == QLatin1String("duplicates")) {
      if (busy_) return;
      const base::ScopedFlag busy(busy_);
      modListView::Clear_Listview(*ListView1);
      const int n = modDB::Find_DuplicateFiles();
      if (n > 0) modListView::Add_toListview(*ListView1);
      else modGeneral::Set_StatusText(QStringLiteral("No duplicate files found."));
      modDB::CDFiles = QVector<CDFileRecord>(1);
    } else if (key == QLatin1String("deletecd")) {
      QTreeWidgetItem* node = TreeView1->selectedNode();
      if (busy_ || !node) return;
      const base::ScopedFlag busy(busy_);
      // Any node below a disc leads to the disc itself: "key=AB12/Music/Live" is cut at the first
      // slash to "key=AB12", and without the prefix the id is "AB12". Get_CDinfo then loads the
      // record, so the label in the question belongs to the disc that would be deleted.
      const QString id = Get_CDID(browser::CategoryTree::keyOf(node)).remove(QStringLiteral("key="));
      if (!Get_CDinfo(id)) return;
      if (ui::dialogs().message(QStringLiteral("Are you sure you want to delete the CD Titled ") + modDB::CurrentCD.label,
                                kTitle, ui::Buttons::YesNo, ui::Icon::Question) == ui::Answer::Yes) {
        modDB::Delete_CD(id);
        modListView::Clear_Listview(*ListView1);
        TreeView1->clearNodes();
        if (modDB::Load_CDs() > 0) modTreeview::Load_Treeview(*this);
      }
    } else if (key == QLatin1String("fav")) {
      const int index = ListView1->selectedItem();
      if (index > 0) {
        // The item key has a four-character prefix and then parts separated by "|". From
        // "AB12|x|57" the third part, 57, is passed on as the number of the favourite. A key with
        // fewer than three parts is ignored.
        const QStringList parts = ListView1->item(index).key.mid(4).split(u'|');
        if (parts.size() >= 3) modDB::Add_Fav(parts[2].toLongLong());
      }
    } else if (key == QLatin1String("setpassword")) {
      QTreeWidgetItem* node = TreeView1->selectedNode();
      if (!node) return;
      const QString id = Get_CDID(browser::CategoryTree::keyOf(node)).remove(QStringLiteral("key="));
      const QString password = ui::dialogs().password(QStringLiteral("Enter Password"), QStringLiteral("Password"));
      // An empty answer leaves the stored password as it is, so this button cannot be used to
      // remove one.
      if (!password.isEmpty()) modDB::Update_Password(id, password);
    } else if (key == QLatin1String("about")) {
      ui::openClosingWindow(QStringLiteral("frmAbout"), this);
    }
    modListViewEnh::EnhListView_ResizeColumns(*ListView1, false);
  } catch (...) {
    reportForm(QStringLiteral("Toolbar1_ButtonClick"));
  }
}

// The wired controls and the category box both come through here by name, so that success, failure
// and the places written are handled in one way for all of them.
void frmMain::runCommand(const QString& name, int index) {
  // A failed command ends with its sentence in the status bar, whatever it said meanwhile (a
  // copy's box of its own told the file; "Done" is not said of work that failed).
  commandroad::runNamed(
      commands(), *this, name, index, [this](unsigned writes) { return placesWritten(*this, writes); }, kForm,
      [] { modGeneral::Set_StatusText(::modGeneral::failedCommandSentence()); });
}

void frmMain::CmdSave_Click() {
  try {
    // A reference, so the edits go into the shared record and the fields not set here, such as the
    // label, keep the values last loaded. The id comes from a read-only box and thus names the
    // disc on display.
    CDRecord& cd = modDB::CurrentCD;
    cd.cdid = txtDsicId->text();
    cd.category = cboCategory->currentIndex();
    cd.comment = txtComment->toPlainText();
    cd.mylabel = txtmyLabel->text();
    // Information that was not stored is not said to be.
    if (!modDB::Update_Record(cd.cdid, cd)) return;
    QApplication::beep();
    modGeneral::Set_StatusText(QStringLiteral("Updated CD Info"));
  } catch (...) {
    reportForm(QStringLiteral("CmdSave_Click"));
  }
}

void frmMain::cboCategoryShow_Click() {
  try {
    const int p = cboCategoryShow->currentIndex();
    // A failed write counts as an error only when the position really changes. When it is the one
    // already shown, nothing new had to be kept and the discs are simply loaded again.
    if (!modIni::WriteINI(QStringLiteral("options"), QStringLiteral("category"), QString::number(p)) &&
        p != shownCategory_) {
      // Not stored: the box goes back to what is kept and shown, and the command road says why.
      {
        // Without the blocker, putting the box back would fire currentIndexChanged and run this
        // handler a second time from within itself.
        const QSignalBlocker blocker(cboCategoryShow);
        cboCategoryShow->setCurrentIndex(shownCategory_);
      }
      vb::raise(vb::ErrPathFileAccess, modIni::IniFile + QStringLiteral(": ") + modIni::LastWriteError(),
                modIni::IniFile);
    }
    shownCategory_ = p;
    // Takes off the "All" entry to get the category number: position 3 loads category 2, Music,
    // while position 0 loads the discs of all categories.
    const int n = p > 0 ? modDB::Load_CDs(p - 1) : modDB::Load_CDs();
    TreeView1->clearNodes();
    if (n > 0) {
      modGeneral::Scan_Drives();
      modTreeview::Load_Treeview(*this);
    }
  } catch (...) {
    reportForm(QStringLiteral("cboCategoryShow_Click"));
  }
}

// Loads the record into modDB::CurrentCD and shows it. When the disc is not found the result is
// false and the panel keeps its former contents.
bool frmMain::Get_CDinfo(const QString& cdid) {
  if (!modDB::Get_CDinfo(cdid)) return false;
  showCurrentCD();
  return true;
}

void frmMain::showCurrentCD() {
  const CDRecord& cd = modDB::CurrentCD;
  txtComment->setPlainText(cd.comment);
  txtDsicId->setText(cd.cdid);
  txtLabel->setText(cd.label);
  txtmyLabel->setText(cd.mylabel);
  // A category outside the box's range clears the selection instead of showing a wrong name. With
  // eight entries 7 is the last valid index, and 8 or -1 leaves the box blank.
  cboCategory->setCurrentIndex(cd.category >= 0 && cd.category < cboCategory->count() ? cd.category : -1);
}

// --- indexing ------------------------------------------------------------------------------

void frmMain::Index_CD(const QString& drive) {
  if (busy_) return;
  // The flag is needed although all this runs in one thread: the loop below processes pending
  // events, so a toolbar or tree click can arrive in the middle of the job. It is released on each
  // way out, including the early returns.
  const base::ScopedFlag busy(busy_);
  // A finished or stopped job leaves an empty bar, so a full one never reads as work in hand.
  const auto emptyBar = qScopeGuard([this] { ProgressBar1->setValue(0); });
  try {
    QString id = modGeneral::Get_DriveSerial(drive);
    if (modDB::CD_Exists(id)) {
      if (ui::dialogs().message(QStringLiteral("This cd is already in the database or is a duplicate disk.  Do you "
                                               "still want to add this disk?"),
                                QStringLiteral("Drive already indexed"), ui::Buttons::YesNo,
                                ui::Icon::Question) != ui::Answer::Yes)
        return;
      // A second copy gets a numbered id: with a count of 1, "AB12" becomes "AB12_002". The number
      // is padded to three digits. The check that follows ends the job if that id is taken as
      // well, so no existing disc is given a second set of rows.
      const int n = modDB::Get_CDIDCount(id);
      id += QStringLiteral("_%1").arg(n + 1, 3, 10, QLatin1Char('0'));
    }
    if (modDB::CD_Exists(id)) return;

    CDRecord cd;
    cd.cdid = id;
    cd.label = modGeneral::Get_DriveLabel(drive);
    cd.mylabel = txtmyLabel->text();
    cd.comment = txtComment->toPlainText();
    cd.category = cboCategory->currentIndex();
    modDB::CurrentCD = cd;
    // No file rows without their disc row.
    if (!modDB::Add_CD(cd)) return;

    // Cleared before the walk, not after it, because Escape may already set it while the folders
    // are being read. Clearing it later would lose that request.
    stopRequested_ = false;
    // The whole disc is walked before the first row is written, since the progress bar needs the
    // total. A stop during the walk skips the writing altogether.
    const int count = SearchForFiles(drive, QStringLiteral("*.*"));
    int added = 0;
    if (!stopRequested_) {
      library::BatchWrites batches(modDB::CatalogDB, QStringLiteral("Index_CD"), kForm, 1000, 100);
      QElapsedTimer refresh;
      refresh.start();
      for (int i = 1; i <= count && !stopRequested_; ++i) {
        // A size of -1 marks a folder or a hidden entry, which gets no row. An empty file has size
        // 0 and is stored.
        const qint64 size = FoundSizes[i];
        if (size >= 0) {
          const QString& path = FoundFiles[i];
          // Splits after the last slash: "/media/disc/a/b.txt" gives the name "b.txt" and the
          // folder "/media/disc/a/", from which the drive part is then taken off.
          const qsizetype slash = path.lastIndexOf(u'/');
          const QString name = path.mid(slash + 1);
          batches.beforeRow();
          try {
            modDB::addFileRow(id, name, modGeneral::StripDriveLetter(path.left(slash + 1), drive),
                              modFileFunctions::Get_FileSize2(static_cast<double>(size)), modGeneral::Get_Extension(name));
            ++added;
          } catch (...) {
            vb::Err().Clear();  // one row that cannot be stored; the next follows
          }
          // Painting the status for each file would slow the job, so it waits for the interval.
          // The second condition lets a last entry that is stored bring the bar to its end value
          // whatever the time.
          if (refresh.elapsed() >= kRefreshMs || i == count) {
            modGeneral::Set_StatusText(QStringLiteral("Adding File ") + path);
            modGeneral::Progress_Bar(i, count, ProgressBar1);
            refresh.restart();
          }
        }
        // Runs for skipped entries too, so a long stretch of folders or hidden files does not
        // freeze the window. This is where an Escape reaches eventFilter and sets stopRequested_,
        // which the loop condition then sees.
        app::handlePendingEvents();
      }
    }
    // The search window offers the extensions of the discs indexed in this run too.
    modDB::Load_Extensions();
    // Folders that could not be read leave the catalogue short: the end says how many and which.
    QString unread;
    // Names the first three folders and counts them all: with five the text says 5, lists three
    // separated by semicolons and ends in "; ...". With three or fewer the dots are left out.
    if (!unreadableFolders_.isEmpty()) {
      const int shown = 3;
      unread = QStringLiteral(" %1 folder(s) could not be read, their files are not in the catalogue: ")
                   .arg(unreadableFolders_.size()) +
               unreadableFolders_.mid(0, shown).join(QStringLiteral("; ")) +
               (unreadableFolders_.size() > shown ? QStringLiteral("; ...") : QString()) + u'.';
    }
    if (stopRequested_)
      modGeneral::Set_StatusText(QStringLiteral("Indexing stopped: %1 File(s) added.").arg(added) + unread);
    else if (!unread.isEmpty())
      modGeneral::Set_StatusText(QStringLiteral("Done: %1 File(s) added.").arg(added) + unread);
    else
      modGeneral::Set_StatusText(QStringLiteral("Done "));
  } catch (...) {
    reportForm(QStringLiteral("Index_CD"));
  }
}

// The folder must end in a slash, because the pattern is joined straight onto it. Earlier results
// are dropped at the start, so a caller has to use the lists before the next search.
int frmMain::SearchForFiles(const QString& folder, const QString& pattern) {
  // Position 0 of both lists is a filler, so the entries run from 1 to FoundCount. The two lists
  // have to grow together, as Index_CD reads a path and its size by the same index.
  FoundFiles = QStringList{QString()};
  FoundSizes = QVector<qint64>{-1};
  FoundCount = 0;
  // A negative value makes the first folder of the walk show at once instead of waiting for the
  // interval.
  lastStatusMs_ = -1;
  unreadableFolders_.clear();
  DirEx->RecursiveSearch(true);
  DirEx->SameFileSystem(true);
  modGeneral::Scan_Drives();
  // Volumes mounted below this one are walked as discs of their own, never as part of it.
  QStringList inner;
  // The comparison relies on the closing slash: for "/media/a/" a volume at "/media/a/sub/" is
  // left out of the walk, while "/media/ab/" does not match. The folder itself has to be excepted,
  // since it starts with its own name.
  for (int i = 1; i < modGeneral::DriveList.size(); ++i)
    if (modGeneral::DriveList[i] != folder && modGeneral::DriveList[i].startsWith(folder)) inner.append(modGeneral::DriveList[i]);
  DirEx->SkipFolders(inner);
  DirEx->SearchFile(folder + pattern);
  return FoundCount;
}

// Both passes need their own signal. StopSearch ends the folder walk, while the flag ends the row
// loop and keeps it from starting after a walk that was cut short.
void frmMain::stopIndexing() {
  stopRequested_ = true;
  DirEx->StopSearch();
}

void frmMain::DirEx_CurrentFolder(const QString& folder) {
  // Static, so one clock runs on through all searches and lastStatusMs_ is a time on it. After an
  // update at 500 ms, folders are not shown again until 600 ms.
  static QElapsedTimer clock;
  if (!clock.isValid()) clock.start();
  if (lastStatusMs_ < 0 || clock.elapsed() - lastStatusMs_ >= kRefreshMs) {
    lastStatusMs_ = clock.elapsed();
    modGeneral::Set_StatusText(QStringLiteral("Searching... ") + folder);
  }
}

void frmMain::DirEx_CurrentFile(const QString& folder, const QString& name, qint32 attributes) {
  // Folders and hidden entries are counted and listed as well, which keeps count, paths and sizes
  // in step; the size of -1 is what later excludes them.
  ++FoundCount;
  FoundFiles.append(folder + name);
  // Only visible regular files become rows: no folders, no dot-files.
  const bool visible = !(attributes & cDirEx::AttrHidden) && !(attributes & cDirEx::AttrDirectory);
  // The size belongs to the file being reported at this moment, so it has to be read within the
  // signal and cannot be fetched in the second pass.
  FoundSizes.append(visible ? DirEx->CurrentFileSize() : -1);
}

void frmMain::DirEx_UnreadableFolder(const QString& folder, const QString& reason) {
  unreadableFolders_.append(folder + QStringLiteral(" (") + reason + u')');
}

void frmMain::DirEx_Finished(qint32, qint32 status) {
  // The other status values leave the text in the status bar as it is.
  if (status == cDirEx::StatusPathMissing) modGeneral::Set_StatusText(QStringLiteral("Path name does not exist."));
  else if (status == cDirEx::StatusError) modGeneral::Set_StatusText(QStringLiteral("Search did not finish due to error."));
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Picture2 && event->type() == QEvent::MouseButtonDblClick) {
    Picture2_DblClick();
    return true;
  }
  // Escape is taken only during a job; otherwise it goes on to the focused widget. The filter sees
  // the whole application, so the window test leaves Escape in a dialog or the search window to
  // that window. Returning true keeps the key from being handled again.
  if (busy_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    const QWidget* widget = qobject_cast<const QWidget*>(watched);
    if (watched == this || (widget && widget->window() == this)) {
      stopIndexing();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// --- tree and list ---------------------------------------------------------------------------

QString frmMain::Get_CDID(const QString& text) {
  // Keeps the part before the first slash, or the whole text if there is none. The "key=" prefix
  // stays on, and callers take it off when they need the bare id.
  if (text.isEmpty()) return {};
  const qsizetype slash = text.indexOf(u'/');
  return slash < 0 ? text : text.left(slash);
}

void frmMain::TreeView1_NodeClick(QTreeWidgetItem* node) {
  if (busy_ || !node) return;
  // Held while the password box is open too, since its event loop could otherwise let another node
  // click in.
  const base::ScopedFlag busy(busy_);
  try {
    modListView::Clear_Listview(*ListView1);
    const QString key = browser::CategoryTree::keyOf(node);
    const QString id = Get_CDID(key).mid(4);
    if (!Get_CDinfo(id)) return;
    // A disc without a password goes straight to its files. Otherwise isOpen() decides whether to
    // ask, and a matching answer is kept in LastPassword. A wrong one ends the method with the
    // list empty, as it was cleared at the start.
    const QString stored = modDB::CurrentCD.password;
    if (!stored.isEmpty()) {
      if (!modDB::isOpen(stored)) {
        const QString typed = ui::dialogs().password(QStringLiteral("Enter Password."), QStringLiteral("Password"));
        if (!modDB::passwordMatches(stored, typed)) return;
        modDB::LastPassword = typed;
      }
      // A password kept in plain text from before is stored hashed once it has been typed.
      if (!modDB::isHashedPassword(stored)) modDB::Update_Password(id, modDB::LastPassword);
    }
    int n = 0;
    // Get_CDFiles is given the key with its prefix, unlike Get_CDinfo. For "key=AB12/Music/Live"
    // there are three parts: the first names the disc, and Join_PathParts gets 2 and 1, the last
    // and first positions of the folder names. A disc node has no slash and passes an empty path.
    if (key.contains(u'/')) {
      const QStringList parts = key.split(u'/');
      n = modDB::Get_CDFiles(parts[0], modDB::Join_PathParts(parts, static_cast<int>(parts.size()) - 1, 1));
    } else {
      n = modDB::Get_CDFiles(key, QString());
    }
    if (n > 0) {
      modListView::Add_toListview(*ListView1);
      modListViewEnh::EnhListView_ResizeColumns(*ListView1, false);
    } else {
      modListView::Clear_Listview(*ListView1);
    }
    modGeneral::Set_StatusText(QStringLiteral("Displaying %1 File(s).").arg(n));
  } catch (...) {
    reportForm(QStringLiteral("TreeView1_NodeClick"));
  }
}

void frmMain::ListView1_ItemClick(int index, int shift) {
  try {
    // Extending a selection leaves the panel as it is.
    const Qt::KeyboardModifiers keys = QGuiApplication::queryKeyboardModifiers();
    // Tests both the state that came with the mouse event and the keys held right now. Either is
    // enough to leave the panel alone.
    if ((shift & 3) || keys.testFlag(Qt::ControlModifier) || keys.testFlag(Qt::ShiftModifier)) return;
    if (index < 1 || index > ListView1->itemCount()) return;
    // The first part of the item key is the disc id, in the same layout that the favourites button
    // reads its third part from.
    const QString id = ListView1->item(index).key.mid(4).section(u'|', 0, 0);
    if (Get_CDinfo(id)) cboCategory->setCurrentIndex(modDB::CurrentCD.category);
    showThumbnail(ListView1->item(index).key);
  } catch (...) {
    reportForm(QStringLiteral("ListView1_Itemclick"));
  }
}

void frmMain::ListView1_ColumnClick(int column) { modListViewEnh::EnhListView_SortColumns(*ListView1, column, false); }

void frmMain::ListView1_MouseDown(int button, int, const QPoint& globalPos) {
  if (button == 2) mnuPopUp->popup(globalPos);
}

void frmMain::mnuSelectAll_Click() {
  // Items are numbered from 1, so the loop includes itemCount() itself.
  for (int i = 1; i <= ListView1->itemCount(); ++i) ListView1->setSelected(i, true);
}

void frmMain::mnuSelectNone_Click() {
  for (int i = 1; i <= ListView1->itemCount(); ++i) ListView1->setSelected(i, false);
}

}  // namespace disctally
