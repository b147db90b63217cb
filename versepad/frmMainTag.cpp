// The tag panel of versepad's window: the ID3v1 tag of the loaded MP3, shown and saved.

#include "versepad/frmMain.h"

#include "core/modGeneral.h"
#include "tags/GenreTable.h"
#include "versepad/modGeneral.h"
#include "versepad/modMp3.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace versepad {

namespace {
// A tag's text as the boxes show it: up to its first NUL, filling blanks kept.
QString shownText(const QString& field) {
  const qsizetype nul = field.indexOf(QChar(0));
  return nul < 0 ? field : field.left(nul);
}

constexpr int SearchBoxWidth = 30;
}  // namespace

QLineEdit* frmMain::addLabelledBox(QGroupBox* frame, const QString& label, const char* name) {
  frame->layout()->addWidget(new QLabel(label, frame));
  auto* edit = new QLineEdit(frame);
  edit->setObjectName(QString::fromLatin1(name));
  frame->layout()->addWidget(edit);
  return edit;
}

QGroupBox* frmMain::buildTagPanel(QWidget* parent) {
  auto* frame = new QGroupBox(QStringLiteral("Id3 Tag"), parent);
  frame->setObjectName(QStringLiteral("fraID3Tag"));
  frame->setMinimumWidth(180);
  auto* layout = new QVBoxLayout(frame);
  const auto box = [&](const QString& label, const char* name) { return addLabelledBox(frame, label, name); };
  txtID3Artist = box(QStringLiteral("Artist"), "txtID3Artist");
  txtID3Track = box(QStringLiteral("Track"), "txtID3Track");
  txtId3Album = box(QStringLiteral("Album"), "txtId3Album");
  txtID3Comment = box(QStringLiteral("Comment"), "txtID3Comment");
  txtID3Comment->setMinimumHeight(txtID3Comment->sizeHint().height() * 2);
  layout->addWidget(new QLabel(QStringLiteral("Genre"), frame));
  cboGenre = new QComboBox(frame);
  cboGenre->setObjectName(QStringLiteral("cboGenre"));
  layout->addWidget(cboGenre);
  txtID3Year = box(QStringLiteral("Year"), "txtID3Year");
  // Each box takes no more than its field holds, so a save cuts nothing.
  txtID3Artist->setMaxLength(modMp3::ArtistWidth);
  txtID3Track->setMaxLength(modMp3::TitleWidth);
  txtId3Album->setMaxLength(modMp3::AlbumWidth);
  txtID3Comment->setMaxLength(modMp3::CommentWidth);
  txtID3Year->setMaxLength(modMp3::YearWidth);
  cmdSaveId3 = new QPushButton(QStringLiteral("Save"), frame);
  cmdSaveId3->setObjectName(QStringLiteral("cmdSaveId3"));
  cmdSaveId3->setToolTip(QStringLiteral("Save Id3 Tag Info"));
  layout->addWidget(cmdSaveId3);
  layout->addStretch(1);
  return frame;
}

void frmMain::fillGenres() {
  const QStringList names = genres::GenreList().split(u'|');
  QList<int> order(names.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return names.at(a).compare(names.at(b), Qt::CaseInsensitive) < 0;
  });
  const QSignalBlocker blocker(cboGenre);
  cboGenre->clear();
  for (int number : order) cboGenre->addItem(names.at(number), number);
  cboGenre->setCurrentIndex(-1);
}

void frmMain::Show_ID3Tag() {
  const modMp3::ID3v1Record& tag = modMp3::Tag;
  txtID3Comment->setMaxLength(modMp3::CommentBoxWidth(tag));
  txtID3Artist->setText(shownText(tag.Artist));
  txtID3Track->setText(shownText(tag.Title));
  txtId3Album->setText(shownText(tag.Album));
  txtID3Comment->setText(shownText(tag.Comment));
  txtID3Year->setText(shownText(tag.Year));
  txtArtist->setText(shownText(tag.Artist));
  txtTrack->setText(shownText(tag.Title));
  txtAlbum->setText(shownText(tag.Album));
  // A byte that names no genre (255, or 148 and above) shows none; Save then keeps the byte.
  const QString name = genres::GenreList().split(u'|').value(tag.Genre);
  cboGenre->setCurrentIndex(name.isEmpty() ? -1 : cboGenre->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void frmMain::clearTagPanel() {
  modMp3::Tag = modMp3::emptyRecord();
  for (QLineEdit* box : {txtID3Artist, txtID3Track, txtId3Album, txtID3Comment, txtID3Year}) box->clear();
  txtID3Comment->setMaxLength(modMp3::CommentBoxWidth(modMp3::Tag));
  cboGenre->setCurrentIndex(-1);
}

void frmMain::showTagOf(const QString& path) {
  if (modMp3::Read_ID3v1(path)) {
    Show_ID3Tag();
    return;
  }
  clearTagPanel();
  if (!modGeneral::Parse_FileNameToTag(path)) return;
  const auto searchText = [](const QString& field) { return field.left(SearchBoxWidth).trimmed(); };
  txtArtist->setText(searchText(modMp3::Tag.Artist));
  txtTrack->setText(searchText(modMp3::Tag.Title));
  txtAlbum->setText(searchText(modMp3::Tag.Album));
}

void frmMain::cmdSaveId3_Click() {
  try {
    modMp3::ID3v1Record record;
    record.Album = txtId3Album->text();
    record.Artist = txtID3Artist->text();
    record.Comment = txtID3Comment->text();
    // Without a pick the genre byte read from the file stays, one that names no genre included.
    record.Genre = cboGenre->currentIndex() >= 0 ? cboGenre->currentData().toInt() : modMp3::Tag.Genre;
    record.Year = txtID3Year->text();
    record.Title = txtID3Track->text();
    if (!CurrentFile.isEmpty()) modMp3::Write_ID3v1(CurrentFile, record);
    modMp3::Tag = record;
  } catch (...) {
    ::modGeneral::Report_FileFailure(CurrentFile, QStringLiteral("cmdSaveId3_Click"), QStringLiteral("frmMain"), true);
    // The panel shows the tag the file holds, not the one that was not written.
    if (!CurrentFile.isEmpty()) showTagOf(CurrentFile);
  }
}

}  // namespace versepad
