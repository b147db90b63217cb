// The main window's tag panel: its boxes, the save button, and the panel as the tag glue sees it.

#include "mainwindow/frmMain.h"

#include "browser/modListview.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "library/modCRC.h"
#include "tags/clsID3.h"
#include "tags/modID3v2Tags.h"
#include "tags/modMp3Info.h"

#include "browser/ReportListView.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The panel's boxes for the tag glue; lives as long as the window.
class WindowTagPanel : public QObject, public modID3v2Tags::TagPanel {
public:
  explicit WindowTagPanel(frmMain* window) : QObject(window), w_(window) { modID3v2Tags::setTagPanel(this); }
  ~WindowTagPanel() override {
    if (modID3v2Tags::tagPanel() == this) modID3v2Tags::setTagPanel(nullptr);
  }

  // The track box holds the track as the tag does, "1/12": shown, the total read into SharedTag
  // joins the number; saved, the part after "/" goes back into SharedTag as the total (the save
  // asks for the boxes right after it has read the file again), so an unchanged box writes the
  // same track and an emptied total is removed.
  modID3v2Tags::TagPanelValues panelValues() const override {
    const QString track = w_->txtTrackNum->text();
    const qsizetype slash = track.indexOf(u'/');
    SharedTag().TracksTotal(slash < 0 ? QString() : track.mid(slash + 1).trimmed());
    return {w_->txtTitle->text(), w_->txtArtist->text(),   w_->txtAlbum->text(),  w_->cboGenre->currentText(),
            slash < 0 ? track : track.left(slash).trimmed(), w_->txtYear->text(), w_->txtComment->text()};
  }
  void showValues(const modID3v2Tags::TagPanelValues& v) override {
    w_->txtTitle->setText(v.Title);
    w_->txtArtist->setText(v.Artist);
    w_->txtAlbum->setText(v.Album);
    w_->cboGenre->setEditText(v.Genre);
    const QString total = SharedTag().TracksTotal();
    w_->txtTrackNum->setText(total.isEmpty() || v.TrackNum.isEmpty() ? v.TrackNum : v.TrackNum + u'/' + total);
    w_->txtYear->setText(v.Year);
    w_->txtComment->setText(v.Comment);
  }

private:
  frmMain* w_;
};

// Why a save cannot write the file, or the empty text. The tag is rewritten through a new file
// in the same folder, so the folder must take a new file as well.
QString saveRefusal(const QString& file) {
  const QFileInfo info(file);
  if (!modFileFunctions::FileExists(file)) return QStringLiteral("file not found");
  // A file its owner marked read-only is left alone, whoever runs the program.
  if (!info.isWritable() || !info.permissions().testFlag(QFileDevice::WriteOwner))
    return QStringLiteral("the file is read-only");
  if (!QFileInfo(info.absolutePath()).isWritable()) return QStringLiteral("no permission to write in its folder");
  return {};
}

}  // namespace

void frmMain::createTagPanel() {
  // The path of the file shown and the button that opens its folder, above the panel.
  auto* pathRow = new QHBoxLayout();
  txtFilePath = new QLineEdit(bodyLayout->parentWidget());
  txtFilePath->setObjectName(QStringLiteral("txtFilePath"));
  txtFilePath->setReadOnly(true);
  cmdBrowseFolder = new QPushButton(QStringLiteral("..."), bodyLayout->parentWidget());
  cmdBrowseFolder->setObjectName(QStringLiteral("cmdBrowseFolder"));
  cmdBrowseFolder->setToolTip(QStringLiteral("Open this folder"));
  cmdBrowseFolder->setFixedWidth(25);  // 375 twips
  pathRow->addWidget(txtFilePath, 1);
  pathRow->addWidget(cmdBrowseFolder);
  bodyLayout->addLayout(pathRow);
  connect(cmdBrowseFolder, &QPushButton::clicked, this, [this] { cmdBrowseFolder_Click(); });

  picId3 = new QWidget(bodyLayout->parentWidget());
  picId3->setObjectName(QStringLiteral("picId3"));
  auto* grid = new QGridLayout(picId3);
  grid->setContentsMargins(0, 0, 0, 0);
  auto box = [&](QLineEdit*& edit, const char* name, const QString& caption, int row, int column) {
    edit = new QLineEdit(picId3);
    edit->setObjectName(QString::fromLatin1(name));
    grid->addWidget(new QLabel(caption, picId3), row, column);
    grid->addWidget(edit, row, column + 1);
  };
  box(txtArtist, "txtArtist", QStringLiteral("Artist"), 0, 0);
  box(txtTitle, "txtTitle", QStringLiteral("Title"), 1, 0);
  box(txtAlbum, "txtAlbum", QStringLiteral("Album"), 2, 0);
  // Year and track take the values as the tag holds them ("2004-05-06", "1/12"): a box that cut
  // them would write the cut value back at the next save.
  box(txtYear, "txtYear", QStringLiteral("Year"), 0, 2);
  box(txtTrackNum, "txtTrackNum", QStringLiteral("Track #"), 1, 2);
  box(txtComment, "txtComment", QStringLiteral("Comment"), 3, 0);
  cboGenre = new QComboBox(picId3);
  cboGenre->setObjectName(QStringLiteral("cboGenre"));
  cboGenre->setEditable(true);
  cboGenre->setInsertPolicy(QComboBox::NoInsert);
  grid->addWidget(new QLabel(QStringLiteral("Genre"), picId3), 2, 2);
  grid->addWidget(cboGenre, 2, 3);
  cmdSaveId3 = new QPushButton(QStringLiteral("Save ID3 Tag"), picId3);
  cmdSaveId3->setObjectName(QStringLiteral("cmdSaveId3"));
  grid->addWidget(cmdSaveId3, 3, 3);
  bodyLayout->addWidget(picId3);
  connect(cmdSaveId3, &QPushButton::clicked, this, [this] { cmdSaveId3_Click(); });
  new WindowTagPanel(this);

  // A left click is the row click; any other change of the selection (keys, a right click, a
  // new view, a row removed) makes the panel follow it once the change is complete.
  connect(ListView1, &browser::ReportListView::mouseDown, this, [this](int button, int, const QPoint&) {
    if (button == 1) ListView1_ItemClick();
  });
  connect(ListView1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &frmMain::scheduleTagPanelSync);
  connect(ListView1->model(), &QAbstractItemModel::modelReset, this, &frmMain::scheduleTagPanelSync);
  connect(ListView1->model(), &QAbstractItemModel::rowsRemoved, this, &frmMain::scheduleTagPanelSync);
}

void frmMain::ListView1_ItemClick() {
  try {
    modGeneral::Set_StatusText(modGeneral::Get_RandomNumber(2, 1) == 1
                                   ? QStringLiteral("Hold the SHIFT Key to Select All files.")
                                   : QStringLiteral("Hold the CTRL Key to Select Multiple files."));
    // The keyboard as it is now, not as it was at the click.
    const Qt::KeyboardModifiers keys = QGuiApplication::queryKeyboardModifiers();
    const bool ctrl = keys.testFlag(Qt::ControlModifier);
    const bool shift = keys.testFlag(Qt::ShiftModifier);
    const int count = modListview::Get_SelectedFiles();
    if (count > 1 && !shift) {
      if (ctrl) {
        modListview::Get_SelectedFiles();
        return;
      }
      modListview::Deselect_ListviewItems();
    }
    if (ctrl || shift) {
      modListview::Get_SelectedFiles();
      return;
    }
    const QString file = modListview::Get_SelectedFile();
    // A file that has gone (or is empty) leaves the panel as it was.
    if (!modFileFunctions::FileExists(file)) return;
    showTagOf(file);
  } catch (...) {
    clearTagPanel();
    modGeneral::Report_Failure(QStringLiteral("ListView1_ItemClick"), QStringLiteral("frmMain"), true);
  }
}

void frmMain::showTagOf(const QString& file) {
  // Until the read has filled the boxes they hold no file's tag.
  tagPanelFile_.clear();
  txtFilePath->setText(file);
  modID3v2Tags::Show_ID3TagInfo(file);
  tagPanelFile_ = file;
  tagPanelShown_ = tagBoxTexts();
}

QStringList frmMain::tagBoxTexts() const {
  return {txtTitle->text(),    txtArtist->text(), txtAlbum->text(),  cboGenre->currentText(),
          txtTrackNum->text(), txtYear->text(),   txtComment->text()};
}

void frmMain::clearTagPanel() {
  tagPanelFile_.clear();
  tagPanelShown_.clear();
  txtFilePath->clear();
  for (QLineEdit* box : {txtTitle, txtArtist, txtAlbum, txtYear, txtTrackNum, txtComment}) box->clear();
  cboGenre->setEditText(QString());
}

void frmMain::scheduleTagPanelSync() {
  if (tagPanelSyncPending_) return;
  tagPanelSyncPending_ = true;
  QTimer::singleShot(0, this, [this] {
    tagPanelSyncPending_ = false;
    syncTagPanelWithSelection();
  });
}

void frmMain::syncTagPanelWithSelection() {
  try {
    const QVector<int> selected = ListView1->selectedItemIndexes();
    const QString file = selected.size() == 1 ? modListview::Get_ListViewFile(selected.first()) : QString();
    if (!file.isEmpty() && file == tagPanelFile_) return;
    if (!file.isEmpty() && modFileFunctions::FileExists(file)) {
      showTagOf(file);
    } else if (!tagPanelFile_.isEmpty()) {
      clearTagPanel();
    }
  } catch (...) {
    clearTagPanel();
    modGeneral::Report_Failure(QStringLiteral("ListView1_ItemClick"), QStringLiteral("frmMain"), true);
  }
}

void frmMain::cmdSaveId3_Click() {
  try {
    // With several rows selected there is no single file; and the boxes are written only into
    // the file whose tag they show, never into another row's file.
    const QString file = modListview::Get_SelectedFile();
    if (file.isEmpty() || file != tagPanelFile_) {
      modGeneral::Set_StatusText(QStringLiteral("Nothing Saved: click a single file to show its ID3 Tag first."));
      return;
    }
    const QString name = modFileFunctions::Get_FileName(file);
    const auto notSaved = [&name](const QString& why) {
      modGeneral::Set_StatusText(QStringLiteral("ID3 Tag NOT Saved: ") + name + QStringLiteral(" (") + why + u')');
    };
    const QString refusal = saveRefusal(file);
    if (!refusal.isEmpty()) {
      notSaved(refusal);
      return;
    }
    // Boxes as the click filled them leave the file as it is: the tag is not rewritten at all,
    // so nothing the boxes show in their own way (a genre number shown by its name) changes.
    if (tagBoxTexts() == tagPanelShown_) {
      modGeneral::Set_StatusText(QStringLiteral("ID3 Tag Unchanged: ") + name);
      return;
    }
    const int id = modListview::Get_SelectedID();
    if (!modID3v2Tags::Save_ID3TagInfo(file)) {
      notSaved(QStringLiteral("the file could not be written"));
      return;
    }
    modCRC::Update_FileCRC(id, file);
    tagPanelShown_ = tagBoxTexts();
    modGeneral::Set_StatusText(QStringLiteral("ID3 Tag Saved: ") + name);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("cmdSaveId3_Click"), QStringLiteral("frmMain"), true);
  }
}

void frmMain::cmdBrowseFolder_Click() {
  try {
    const QString folder = modFileFunctions::Get_FolderPath(txtFilePath->text());
    if (!folder.isEmpty()) modFileFunctions::ExecuteFile(folder);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("cmdBrowseFolder_Click"), QStringLiteral("frmMain"), true);
  }
}

void frmMain::mnuRemoveTag_Click() {
  try {
    const int n = modListview::Get_SelectedFiles();
    for (int i = 1; i <= n; ++i) {
      const QString& file = modListview::SelectedFiles[i];
      if (modFileFunctions::FileExists(file)) modMp3Info::Remove_ID3Tag(file);
    }
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuRemoveTag_Click"), QStringLiteral("frmMain"), true);
  }
}
