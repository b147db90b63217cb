// The main window's tag and detail panel: the clicked track's tag in boxes, its details and
// cover, the buttons that fill and save the tag, and the panel as the tag glue sees it.

#include "mainwindow/frmMain.h"

#include "browser/modListview.h"
#include "core/AppGlobals.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "core/modGeneralLyrics.h"
#include "core/modIni.h"
#include "library/ValueListCaches.h"
#include "library/modCRC.h"
#include "library/modDB.h"
#include "library/modDB_Moods.h"
#include "library/modDB_Stats.h"
#include "library/modDB_Tracks.h"
#include "library/modFileSearch.h"
#include "mainwindow/PanelEvents.h"
#include "mainwindow/modGeneralPanel.h"
#include "platform/base/Dialogs.h"
#include "platform/base/FileWrite.h"
#include "platform/base/VbError.h"
#include "tags/ByteSource.h"
#include "tags/GenreTable.h"
#include "tags/clsID3.h"
#include "tags/modGeneralTags.h"
#include "tags/modID3v2Tags.h"
#include "tags/modMp3Info.h"

#include "platform/ui/PlainToolTip.h"
#include "platform/ui/ReportListView.h"

#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <cerrno>
#include <ctime>
#include <optional>
#include <utility>

namespace {

// The local calendar day of a time in seconds since 1970, by the time zone the process has
// loaded: QDateTime's local time looks at the zone file again at every conversion, a row click
// need not. An invalid date when the time cannot be converted.
QDate localDate(qint64 secs) {
  const std::time_t time = static_cast<std::time_t>(secs);
  std::tm parts{};
  if (!::localtime_r(&time, &parts)) return {};
  return QDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
}

// A day as the panel shows it. The files of one album mostly share their day, so the text of the
// last day asked for is kept for the locale it was made in.
QString dayText(const QDate& date) {
  thread_local QDate lastDate;
  thread_local QLocale lastLocale;
  thread_local QString lastText;
  const QLocale locale;
  if (date != lastDate || locale != lastLocale) {
    lastText = locale.toString(date, QStringLiteral("dd MMM yy"));
    lastDate = date;
    lastLocale = locale;
  }
  return lastText;
}

// The length label's text of the scan's Length: whole seconds without a Xing header, "mm:ss"
// already with one; empty for anything else.
QString durationText(const QString& length) {
  bool numeric = false;
  const qint64 seconds = length.trimmed().toLongLong(&numeric);
  if (numeric) return modGeneral::Get_TimeString(seconds);
  static const QRegularExpression minutesAndSeconds(QStringLiteral("^\\d{2,}:\\d{2}$"));
  return minutesAndSeconds.match(length).hasMatch() ? length : QString();
}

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
// Why the tag cannot be written into the file now, as an errno; 0 when it can.
int saveRefusal(const QString& file) {
  if (!modFileFunctions::FileExists(file)) return ENOENT;
  const QFileInfo info(file);
  // A file its owner marked read-only is left alone, whoever runs the program.
  if (!info.permissions().testFlag(QFileDevice::WriteOwner)) return EACCES;
  if (const int error = modFileFunctions::writeError(file)) return error;
  // The tag goes into a new file made in the folder, which then takes the file's place.
  return modFileFunctions::folderWriteError(info.absolutePath());
}

// Keeps a detail label wide enough for its longest value at its present font (and at least at
// `points`, the size the favourite flag grows to), so that a value set at a click never shows cut
// and the panel's least width counts it before any value is there.
class WidestValue : public QObject {
public:
  WidestValue(QLabel* label, QString widest, int points) : QObject(label), widest_(std::move(widest)), points_(points) {
    label->installEventFilter(this);
    reserve(label);
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FontChange) reserve(static_cast<QLabel*>(watched));
    return false;
  }

private:
  void reserve(QLabel* label) const {
    QFont font = label->font();
    if (font.pointSize() < points_) font.setPointSize(points_);
    label->setMinimumWidth(QFontMetrics(font).horizontalAdvance(widest_) + 2 * label->margin() + 2 * label->frameWidth() +
                           label->indent() + 2);
  }
  QString widest_;
  int points_;
};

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

  picId3 = new QWidget(bodyLayout->parentWidget());
  picId3->setObjectName(QStringLiteral("picId3"));
  auto* grid = new QGridLayout(picId3);
  grid->setContentsMargins(0, 0, 0, 0);
  auto box = [&](QLineEdit*& edit, const char* name, const QString& caption, int row, int column) {
    edit = new QLineEdit(picId3);
    edit->setObjectName(QString::fromLatin1(name));
    auto* label = new QLabel(caption, picId3);
    grid->addWidget(label, row, column);
    grid->addWidget(edit, row, column + 1);
    return label;
  };
  box(txtArtist, "txtArtist", QStringLiteral("Artist"), 0, 0);
  box(txtTitle, "txtTitle", QStringLiteral("Title"), 1, 0);
  box(txtAlbum, "txtAlbum", QStringLiteral("Album"), 2, 0);
  // Year and track take the values as the tag holds them ("2004-05-06", "1/12"): a box that cut
  // them would write the cut value back at the next save.
  box(txtYear, "txtYear", QStringLiteral("Year"), 0, 3);
  box(txtTrackNum, "txtTrackNum", QStringLiteral("Track #"), 1, 3)->setObjectName(QStringLiteral("lblTrackNum"));
  box(txtComment, "txtComment", QStringLiteral("Comment"), 3, 0);
  // The text boxes keep room for a name; year and track need only a few characters.
  for (QLineEdit* edit : {txtArtist, txtTitle, txtAlbum, txtComment}) edit->setMinimumWidth(140);
  for (QLineEdit* edit : {txtYear, txtTrackNum}) edit->setMaximumWidth(80);
  cboGenre = new QComboBox(picId3);
  cboGenre->setObjectName(QStringLiteral("cboGenre"));
  cboGenre->setEditable(true);
  cboGenre->setInsertPolicy(QComboBox::NoInsert);
  grid->addWidget(new QLabel(QStringLiteral("Genre"), picId3), 2, 3);
  grid->addWidget(cboGenre, 2, 4);
  cmdSaveId3 = new QPushButton(QStringLiteral("Save ID3 Tag"), picId3);
  cmdSaveId3->setObjectName(QStringLiteral("cmdSaveId3"));
  grid->addWidget(cmdSaveId3, 3, 4);
  grid->setColumnStretch(1, 3);
  grid->setColumnStretch(4, 2);
  bodyLayout->addWidget(picId3);
  new WindowTagPanel(this);
  createDetailControls(grid);
  createRatingControls(grid);

  // A left click on a row is the row click once the list has settled the selection (a press on
  // a row of a selection changes it only at the release), and so is a move of the current row
  // by the keys once the list has moved it.
  connect(ListView1, &QAbstractItemView::clicked, this, [this] { ListView1_ItemClick(); });
  connect(ListView1, &browser::ReportListView::keyDown, this, [this](int keyCode, int) {
    if (keyCode >= 33 && keyCode <= 40) QTimer::singleShot(0, this, [this] { ListView1_ItemClick(); });
  });
}

void frmMain::createDetailControls(QGridLayout* grid) {
  auto button = [&](QPushButton*& b, const char* name, const QString& caption, const QString& tip, int row,
                    int column) {
    b = new QPushButton(caption, picId3);
    b->setObjectName(QString::fromLatin1(name));
    if (!tip.isEmpty()) b->setToolTip(tip);
    b->setMaximumWidth(caption.size() > 4 ? 90 : 40);
    grid->addWidget(b, row, column);
  };
  button(cmdSetArtist, "cmdSetArtist", QStringLiteral("All"), {}, 0, 2);
  button(cmdParseFilename, "cmdParseFilename", QStringLiteral("..."),
         QStringLiteral("Fill ID3 Panel Using Filename Details"), 1, 2);
  button(cmdSetAlbum, "cmdSetAlbum", QStringLiteral("All"), {}, 2, 2);
  button(cmdUseFileDate, "cmdUseFileDate", QStringLiteral("<<"), {}, 0, 5);
  button(cmdSetYear, "cmdSetYear", QStringLiteral("All"), {}, 0, 6);
  button(cmdGetTrackNum, "cmdGetTrackNum", QStringLiteral("<<"), {}, 1, 5);
  button(cmdAutoGenre, "cmdAutoGenre", QStringLiteral("Auto"), QStringLiteral("Press to Auto Find the Correct Genre."),
         2, 5);
  button(cmdSetGenre, "cmdSetGenre", QStringLiteral("All"), QStringLiteral("Set Genre For All Selected Files"), 2, 6);
  button(cmdYouTube, "cmdYouTube", QStringLiteral("YouTube"), QStringLiteral("Search YouTube for This Song."), 3, 2);
  button(cmdWiki, "cmdWiki", QStringLiteral("Wiki"), QStringLiteral("Search WikiPedia for This Song."), 3, 5);

  // The file's details in two columns, and the cover at the right end.
  auto* details = new QGridLayout();
  int at = 0;
  for (auto [label, name] : {std::pair{&lblPlaycount, "lblPlaycount"}, {&lblFavState, "lblFavState"},
                             {&lblLyricState, "lblLyricState"}, {&lblFileSize, "lblFileSize"},
                             {&lblFileDate, "lblFileDate"}, {&lblBitrate, "lblBitrate"}, {&lblFreq, "lblFreq"},
                             {&lblMode, "lblMode"}, {&lblDuration, "lblDuration"}}) {
    *label = new QLabel(picId3);
    (*label)->setObjectName(QString::fromLatin1(name));
    details->addWidget(*label, at % 5, at / 5);
    ++at;
  }
  const QString month = QLocale().monthName(9, QLocale::ShortFormat);  // a long short name
  const std::pair<QLabel*, QString> widest[] = {
      {lblPlaycount, QStringLiteral("Playcount: 00000")}, {lblFavState, QStringLiteral("Favourite: YES")},
      {lblLyricState, QStringLiteral("Lyrics Ready")},    {lblFileSize, QStringLiteral("000.00 MB")},
      {lblFileDate, QStringLiteral("00 ") + month + QStringLiteral(" 00")},
      {lblBitrate, QStringLiteral("000 Kbit (VBR)")},      {lblFreq, QStringLiteral("00000 Hz")},
      {lblMode, QStringLiteral("Joint Stereo")},          {lblDuration, QStringLiteral("00:00:00")}};
  for (const auto& [label, text] : widest) new WidestValue(label, text, label == lblFavState ? 10 : 0);
  grid->addLayout(details, 0, 7, 4, 1);
  imgAlbumCover = new QLabel(picId3);
  imgAlbumCover->setObjectName(QStringLiteral("imgAlbumCover"));
  imgAlbumCover->setFixedSize(96, 96);
  imgAlbumCover->setScaledContents(true);
  imgAlbumCover->setVisible(false);
  grid->addWidget(imgAlbumCover, 0, 8, 5, 1, Qt::AlignTop);

  mainwindow::PanelEvents::attach(imgAlbumCover, {{}, [this] { imgAlbumCover_DblClick(); }, {}});
  mainwindow::PanelEvents::attach(txtArtist, {{}, {}, [this] { txtArtist_MouseMove(); }});
  mainwindow::PanelEvents::attach(txtTitle, {{}, {}, [this] { txtTitle_MouseMove(); }});
  mainwindow::PanelEvents::attach(txtAlbum, {{}, {}, [this] { txtAlbum_MouseMove(); }});
  mainwindow::PanelEvents::attach(cmdWiki, {{}, {}, [this] { cmdWiki_MouseMove(); }});
  mainwindow::PanelEvents::attach(picId3, {{}, {}, [this] { picId3_MouseMove(); }});
  mainwindow::PanelEvents::attach(txtQuickSearch, {{}, {}, [this] { txtQuickSearch_MouseMove(); }});

  // The update news, beside the quick search; shown only once there is news.
  lblUpdateInfo = new QLabel(QStringLiteral("Update News Goes here"), bodyLayout->parentWidget());
  lblUpdateInfo->setObjectName(QStringLiteral("lblUpdateInfo"));
  lblUpdateInfo->setVisible(false);
  if (QLayoutItem* top = bodyLayout->itemAt(0); top && top->layout())
    if (auto* row = qobject_cast<QHBoxLayout*>(top->layout())) row->insertWidget(1, lblUpdateInfo);
  mainwindow::PanelEvents::attach(lblUpdateInfo, {{}, [this] { lblUpdateInfo_DblClick(); }, [this] { lblUpdateInfo_MouseMove(); }});
}

void frmMain::createTagPanelMenus() {
  if (!mnuFileProcessing) return;
  mnuParseFielnamestoId3 = mnuFileProcessing->addAction(QStringLiteral("Fix ID3 Tags"));
  mnuParseFielnamestoId3->setObjectName(QStringLiteral("mnuParseFielnamestoId3"));
  mnuParseID3toFilenames = mnuFileProcessing->addAction(QStringLiteral("ID3Tag to Filename"));
  mnuParseID3toFilenames->setObjectName(QStringLiteral("mnuParseID3toFilenames"));
}

void frmMain::Clear_Labels() {
  for (QLabel* label : {lblBitrate, lblFreq, lblDuration, lblFileDate, lblFileSize, lblMode, lblRateTrack, lblMood,
                        lblLyricState, lblPlaycount, lblFavState})
    label->clear();
  for (QLabel* image : imgRating) image->setVisible(false);
  for (QLabel* image : imgMood) image->setVisible(false);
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
    bool deselected = false;
    if (count > 1 && !shift) {
      if (ctrl) {
        modListview::Get_SelectedFiles();
        return;
      }
      modListview::Deselect_ListviewItems();
      deselected = true;
    }
    if (ctrl || shift) {
      modListview::Get_SelectedFiles();
      return;
    }
    const int id = modListview::Get_SelectedID();
    // The selection counted above still holds unless it was just cleared.
    const QString file = deselected ? modListview::Get_SelectedFile() : modListview::Get_SelectedFile(count);
    // A file that has gone (or is empty) leaves the panel as it was. The one look at the file
    // also gives the panel its size and date.
    const QFileInfo info(file);
    if (file.isEmpty() || !modFileFunctions::FileExists(info)) return;
    showTagOf(file, id, info);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("ListView1_ItemClick"), QStringLiteral("frmMain"), true);
  }
}

void frmMain::showTagOf(const QString& file, int id, const QFileInfo& info) {
  // Until the read has filled the boxes they hold no file's tag.
  tagPanelFile_.clear();
  tagPanelShown_.clear();
  modDB::TrackStats stats;
  if (id != 0) {
    // One read of the track's statistics and mood; a track without statistics gets its row of
    // zeros now.
    stats = modDB::Get_TrackStats(id);
    if (!stats.hasStats) modDB::Init_UserStat(app::UserName, id);
  }
  // The cover belongs to the file's folder, in the library or not: a file without one shows
  // none, never the cover of the file shown before.
  const QString cover = modGeneral::Show_AlbumCover(file);
  if (!cover.isEmpty() && modFileFunctions::FileExists(cover)) {
    const QPixmap picture(cover);
    // A picture that does not load is no cover.
    imgAlbumCover->setPixmap(picture);
    imgAlbumCover->setVisible(!picture.isNull());
    imgAlbumCover->setToolTip(ui::plainToolTip(cover));
  } else {
    imgAlbumCover->setVisible(false);
    imgAlbumCover->setToolTip(QString());
  }
  // One open and one read of the file's head serve the tag and the MPEG details: the tag is read
  // first, the boxes are filled after the details as before.
  FileSource opened;
  opened.open(file);
  SharedTag().FileName(file, opened);
  Show_FileDetails(file, id, stats, info, opened, SharedTag().ID3v2Tag());
  modID3v2Tags::showSharedTag();
  tagPanelFile_ = file;
  tagPanelShown_ = tagBoxTexts();
}

void frmMain::Show_FileDetails(const QString& file, int id, const modDB::TrackStats& stats, const QFileInfo& info,
                               FileSource& opened, const id3v2::Tag& tag) {
  txtFilePath->setText(file);
  lblPlaycount->setText(QStringLiteral("Playcount: ") + QString::number(stats.playcount));
  showFavouriteState(stats.fav == 1);
  static const QColor red(Qt::red);
  if (!modGeneral::Get_LyricFile(file).isEmpty()) {
    lblLyricState->setText(QStringLiteral("Lyrics Ready"));
    mainwindow::setLabelLook(lblLyricState, &red, lblLyricState->font().pointSize());
  } else {
    lblLyricState->setText(QStringLiteral("NO Lyrics"));
  }
  // A rating that cannot be read shows as not rated.
  const int rating = stats.rating >= 0 && stats.rating <= 6 ? stats.rating : 0;
  {
    const QSignalBlocker quiet(cboRatings);  // the stars are drawn once, just below
    cboRatings->setCurrentIndex(rating);
  }
  modGeneral::Show_RatingStars(rating);
  int mood = stats.mood;
  if (mood < 0 || mood > 6) {
    // No mood stored: the track gets "None", and the panel shows what is stored.
    if (id != 0 && stats.inLibrary) modDB::Update_Record(id, QStringLiteral("mood"), QStringLiteral("0"));
    mood = 0;
  }
  cboMood->setCurrentIndex(mood);
  modGeneral::Show_MoodIcons(mood);
  lblFileSize->setText(modFileFunctions::Get_FileSize2(static_cast<double>(info.size())));
  const QDate date = opened.isOpen() ? localDate(opened.modifiedSecs()) : QDate();
  lblFileDate->setText(date.isValid() ? dayText(date) : dayText(info.lastModified().date()));
  Mp3HeaderInfo mp3;
  try {
    if (!opened.isOpen()) vb::raise(vb::ErrFileNotFound, QString(), file);
    modMp3Info::Get_Mp3Info(opened, tag, mp3);
  } catch (...) {
    // No frame header: what was found is shown, the tag still is.
    modGeneral::Report_Failure(QStringLiteral("Show_FileDetails"), QStringLiteral("frmMain"), true);
  }
  // Every detail label shows this file's value or nothing: what the scan did not reach is empty,
  // never the value of the file shown before.
  lblBitrate->setText(mp3.BitRate);
  lblFreq->setText(mp3.Frequency);
  lblMode->setText(mp3.Mode);
  lblDuration->setText(durationText(mp3.Length));
}


QStringList frmMain::tagBoxTexts() const {
  return {txtTitle->text(),    txtArtist->text(), txtAlbum->text(),  cboGenre->currentText(),
          txtTrackNum->text(), txtYear->text(),   txtComment->text()};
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
    // A tag that could not be written is told with the file and the system's reason, logged,
    // and the boxes show the tag the file holds.
    std::optional<modGeneral::UserCommand> saving;
    saving.emplace(QStringLiteral("Could not save the ID3 Tag of ") + file);
    if (const int refusal = saveRefusal(file)) {
      modGeneral::Report_Refusal(QStringLiteral("cmdSaveId3_Click"), base::errnoText(refusal), refusal, file);
      return;
    }
    // Boxes as the click filled them leave the file as it is: the tag is not rewritten at all,
    // so nothing the boxes show in their own way (a genre number shown by its name) changes.
    if (tagBoxTexts() == tagPanelShown_) {
      modGeneral::Set_StatusText(QStringLiteral("ID3 Tag Unchanged: ") + name);
      return;
    }
    const int id = modListview::Get_SelectedID();
    if (!modID3v2Tags::Save_ID3TagInfo(file)) return;
    saving.reset();
    tagPanelShown_ = tagBoxTexts();
    // The file holds the tag now. An open library that refuses to store it is told with its file
    // and the reason, and the list keeps showing what the row holds; with no library open there
    // is no row to keep up to date, so nothing is told.
    if (!modDB::MusicDB.isOpen()) {
      modGeneral::Set_StatusText(QStringLiteral("ID3 Tag Saved: ") + name);
      return;
    }
    std::optional<modGeneral::UserCommand> command;
    command.emplace(QStringLiteral("Could not store the saved ID3 Tag of ") + name + QStringLiteral(" in the library"),
                    modDB::DatabasePath);
    const auto libraryFailed = [&command] { return command && command->failed(); };
    modCRC::Update_FileCRC(id, file);
    if (libraryFailed()) return;
    // The library row takes the fields as the file now holds them, as a newly added file's row
    // would, and the list, the value lists and all that is made from the row show them at once.
    if (id != 0 && modID3v2Tags::Read_ID3TagInfo(file)) {
      RecordInfo fields;
      modFileSearch::Fill_RecordFromTag(fields, file);
      modDB::Update_TagColumns(id, fields);
      if (libraryFailed()) return;
      modDB::Add_ToValueLists(fields);
      modListview::Show_TagFields(id, file, fields);
    }
    if (!libraryFailed()) modGeneral::Set_StatusText(QStringLiteral("ID3 Tag Saved: ") + name);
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
  const modGeneral::UserCommand command(QStringLiteral("Could not remove the ID3 tags of the selected files"));
  try {
    const int n = modListview::Get_SelectedFiles();
    for (int i = 1; i <= n; ++i) {
      const QString& file = modListview::SelectedFiles[i];
      if (!modFileFunctions::FileExists(file)) continue;
      // The first file that keeps its tag ends the command: the status bar says which and why.
      const modGeneral::UserCommand removal(QStringLiteral("Could not remove the ID3 tag"), file);
      if (!modMp3Info::Remove_ID3Tag(file)) break;
    }
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnuRemoveTag_Click"), QStringLiteral("frmMain"), true);
  }
}

void frmMain::imgAlbumCover_DblClick() {
  const QString path = imgAlbumCover->toolTip();
  if (!path.isEmpty()) modFileFunctions::ExecuteFile(path);
}

void frmMain::setAllTo(const QString& value, FileOp op) {
  SetAllValue = value;
  File_Operations(op);
}

void frmMain::cmdSetArtist_Click() {
  try {
    const QString answer = ui::dialogs().input(QStringLiteral("Enter Artist to Set for all selected files."),
                                               QStringLiteral("Enter Artist"), txtArtist->text().trimmed());
    if (!answer.isEmpty()) setAllTo(answer, FileOp::SetArtist);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("cmdSetArtist_Click"), QStringLiteral("frmMain"), true);
  }
}

void frmMain::cmdSetAlbum_Click() {
  try {
    const QString answer = ui::dialogs().input(QStringLiteral("Enter Album to Set for all selected files."),
                                               QStringLiteral("Enter Album"), txtAlbum->text());
    if (!answer.isEmpty()) setAllTo(answer, FileOp::SetAlbum);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("cmdSetAlbum_Click"), QStringLiteral("frmMain"), true);
  }
}

bool frmMain::isYearText(const QString& text) {
  // Four digits and nothing else: a looser number test would let "1e10" or " 199" through.
  if (text.size() != 4) return false;
  for (QChar c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

void frmMain::cmdSetYear_Click() {
  try {
    const QString answer = ui::dialogs().input(QStringLiteral("Enter year to Set for all selected files."),
                                               QStringLiteral("Enter Year"), txtYear->text());
    if (isYearText(answer)) setAllTo(answer, FileOp::SetYear);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("cmdSetYear_Click"), QStringLiteral("frmMain"), true);
  }
}

void frmMain::cmdSetGenre_Click() {
  try {
    // The entry chosen in the list: a name typed into the box is no entry and sets nothing.
    const int index = cboGenre->currentIndex();
    if (index < 0 || cboGenre->itemText(index).isEmpty()) return;
    setAllTo(QString::number(cboGenre->itemData(index).toInt()), FileOp::SetGenre);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("cmdSetGenre_Click"), QStringLiteral("frmMain"), true);
  }
}

void frmMain::cmdAutoGenre_Click() {
  try {
    const QString artist = txtArtist->text().trimmed();
    const QString list = modIni::GetINI(artist, QStringLiteral("Genre"), modDB::artistGenreFile());
    if (list.isEmpty()) return;
    const QStringList parts = list.split(u',');
    const int last = static_cast<int>(parts.size()) - 1;
    QString candidate;
    if (artist != AutoGenreArtist) {
      AutoGenreArtist = artist;
      AutoGenreStep = 1;
      candidate = parts[0];
    } else if (AutoGenreStep - 1 >= last) {
      // One click past the last genre: forgotten, and the next click starts again.
      AutoGenreStep = 0;
      AutoGenreArtist.clear();
      return;
    } else {
      ++AutoGenreStep;
      candidate = parts[AutoGenreStep - 1];
    }
    if (mdlArray::Find_StringIndex(genres::GenreList().split(u'|'), candidate) < 0) return;
    const int index = modGeneral::Get_ComboIndex(cboGenre, candidate);
    if (index != -1) cboGenre->setCurrentIndex(index);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("cmdAutoGenre_Click"), QStringLiteral("frmMain"), true);
  }
}

void frmMain::cmdGetTrackNum_Click() {
  try {
    txtTrackNum->setText(QString::number(modGeneral::Parse_FilenameToTrackNumber(modListview::Get_SelectedFile())));
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("cmdGetTrackNum_Click"), QStringLiteral("frmMain"), true);
  }
}

void frmMain::cmdUseFileDate_Click() {
  const QString file = modListview::Get_SelectedFile();
  if (modFileFunctions::FileExists(file))
    txtYear->setText(QFileInfo(file).lastModified().toString(QStringLiteral("yyyy")));
}

void frmMain::cmdParseFilename_Click() {
  try {
    const QString file = modListview::Get_SelectedFile();
    if (!modFileFunctions::FileExists(file)) return;
    modGeneral::Parse_FileNameToTag(file);
    const clsID3& tag = SharedTag();
    const QString a = tag.Artist(), t = tag.Title(), l = tag.Album();
    txtArtist->setText(a);
    txtTitle->setText(t);
    txtAlbum->setText(l);
    if (txtYear->text().trimmed().isEmpty()) cmdUseFileDate_Click();
    bool number = false;
    const int track = tag.TrackNumber().trimmed().toInt(&number);
    // Written as the row click shows it, with the total, so a save keeps the total.
    if (number && track != 0)
      txtTrackNum->setText(tag.TracksTotal().isEmpty() ? tag.TrackNumber()
                                                       : tag.TrackNumber() + u'/' + tag.TracksTotal());
    // Each click on the same file shows the next arrangement of the three parts, as names are
    // written in more than one order: B, C, B, D, E, A, then B again.
    struct Arrangement {
      const QString *artist, *title, *album;
    };
    const Arrangement A{&a, &t, &l}, B{&t, &a, &l}, C{&l, &t, &a}, D{&t, &l, &a}, E{&a, &l, &t};
    Arrangement shown = B;
    if (file != ParseFile || ParseStep == 0) {
      ParseStep = 1;
      ParseFile = file;
    } else {
      ++ParseStep;
      switch (ParseStep) {
        case 2: shown = C; break;
        case 3: shown = B; break;
        case 4: shown = D; break;
        case 5: shown = E; break;
        default:
          shown = A;
          ParseStep = 0;
          break;
      }
    }
    txtArtist->setText(shown.artist->trimmed());
    txtTitle->setText(shown.title->trimmed());
    txtAlbum->setText(shown.album->trimmed());
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("cmdParseFilename_Click"), QStringLiteral("frmMain"), true);
  }
}

void frmMain::cmdYouTube_Click() {
  modGeneral::Search_VideoSite(txtArtist->text() + QStringLiteral(" - ") + txtTitle->text());
}

void frmMain::cmdWiki_Click() { modGeneral::Search_Encyclopedia(txtArtist->text()); }

void frmMain::txtArtist_MouseMove() { HoverTagText = txtArtist->text(); }
void frmMain::txtTitle_MouseMove() { HoverTagText = txtTitle->text(); }
void frmMain::txtAlbum_MouseMove() { HoverTagText = txtAlbum->text(); }

void frmMain::cmdWiki_MouseMove() { cmdWiki->setToolTip(ui::plainToolTip(QStringLiteral("Search For ") + HoverTagText)); }

void frmMain::picId3_MouseMove() {
  static const QColor black(Qt::black);
  mainwindow::setLabelLook(lblUpdateInfo, &black, lblUpdateInfo->font().pointSize());
  lblUpdateInfo->setText(QStringLiteral("Double Click to check for an Update."));
}

void frmMain::txtQuickSearch_MouseMove() {
  if (txtQuickSearch->text() != QStringLiteral("search..")) return;
  txtQuickSearch->clear();
  txtQuickSearch->setFocus();
}
