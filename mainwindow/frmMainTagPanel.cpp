// The main window's tag panel: its boxes, the save button, and the panel as the tag glue sees it.

#include "mainwindow/frmMain.h"

#include "browser/modListview.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "library/modCRC.h"
#include "tags/modID3v2Tags.h"
#include "tags/modMp3Info.h"

#include <QComboBox>
#include <QGridLayout>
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

  modID3v2Tags::TagPanelValues panelValues() const override {
    return {w_->txtTitle->text(), w_->txtArtist->text(),   w_->txtAlbum->text(),  w_->cboGenre->currentText(),
            w_->txtTrackNum->text(), w_->txtYear->text(), w_->txtComment->text()};
  }
  void showValues(const modID3v2Tags::TagPanelValues& v) override {
    w_->txtTitle->setText(v.Title);
    w_->txtArtist->setText(v.Artist);
    w_->txtAlbum->setText(v.Album);
    w_->cboGenre->setEditText(v.Genre);
    w_->txtTrackNum->setText(v.TrackNum);
    w_->txtYear->setText(v.Year);
    w_->txtComment->setText(v.Comment);
  }

private:
  frmMain* w_;
};

}  // namespace

void frmMain::createTagPanel() {
  picId3 = new QWidget(bodyLayout->parentWidget());
  picId3->setObjectName(QStringLiteral("picId3"));
  auto* grid = new QGridLayout(picId3);
  grid->setContentsMargins(0, 0, 0, 0);
  auto box = [&](QLineEdit*& edit, const char* name, const QString& caption, int row, int column, int maxLength = 0) {
    edit = new QLineEdit(picId3);
    edit->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0) edit->setMaxLength(maxLength);
    grid->addWidget(new QLabel(caption, picId3), row, column);
    grid->addWidget(edit, row, column + 1);
  };
  box(txtArtist, "txtArtist", QStringLiteral("Artist"), 0, 0);
  box(txtTitle, "txtTitle", QStringLiteral("Title"), 1, 0);
  box(txtAlbum, "txtAlbum", QStringLiteral("Album"), 2, 0);
  box(txtYear, "txtYear", QStringLiteral("Year"), 0, 2, 4);
  box(txtTrackNum, "txtTrackNum", QStringLiteral("Track #"), 1, 2, 2);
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
}

void frmMain::cmdSaveId3_Click() {
  try {
    // With several rows selected there is no single file, and nothing is written.
    const QString file = modListview::Get_SelectedFile();
    if (file.isEmpty()) return;
    const int id = modListview::Get_SelectedID();
    if (modID3v2Tags::Save_ID3TagInfo(file)) modCRC::Update_FileCRC(id, file);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("cmdSaveId3_Click"), QStringLiteral("frmMain"), true);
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
