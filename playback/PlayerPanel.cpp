#include "playback/PlayerPanel.h"
#include "platform/ui/PlainLabel.h"

#include "core/AppGlobals.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "platform/base/TextFile.h"
#include "platform/base/VbConv.h"
#include "platform/media/Player.h"
#include "playback/MediaPlayerControl.h"
#include "playback/modMediaPlayerPlaylist.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QAbstractListModel>
#include <QListView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <utility>

namespace playback {

namespace {

PlayerPanel* currentPanel = nullptr;

QLabel* makeLabel(QWidget* parent, const char* name, const QFont& font) {
  auto* label = new ui::PlainLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setFont(font);
  return label;
}

// How long one piece of a lyrics load may hold the window.
constexpr int kParsePieceMs = 40;
// A lyrics file this big is read away from the window's thread, a block at a time.
constexpr qint64 kReadAwayBytes = 1 << 20;
// The most of a line the display shows: more than its area holds. A longer line is cut, so
// laying out a line costs the same whatever the file holds (a word-wrapped label lays its whole
// text out again each time the panel's layout changes, every second while a count-down runs).
constexpr qsizetype kShownLineChars = 300;

QString shownLine(const QString& line) {
  if (line.size() <= kShownLineChars) return line;
  qsizetype keep = kShownLineChars;
  if (line.at(keep - 1).isHighSurrogate()) --keep;  // never half a character
  return line.left(keep) + QChar(0x2026);
}

// Puts the text on the label only when it differs from what the label shows.
void showText(QLabel* label, const QString& text) {
  if (label->text() != text) label->setText(text);
}

}  // namespace

// A huge lyrics file being read on its own thread: the request to stop, and what was read.
struct PlayerPanel::LyricsRead {
  std::atomic<bool> stop{false};
  bool ok = false;
  textfile::ByteLines lines;
};

// The rows of the lyrics list, read straight from the entries. It grows as the entries are parsed.
class LyricRows : public QAbstractListModel {
public:
  LyricRows(const clsLyrics& lyrics, QObject* parent) : QAbstractListModel(parent), lyrics_(lyrics) {}
  int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : shown_; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= shown_) return {};
    // Only as much of a long tag or text as the row can show is copied.
    const QStringView tag = QStringView(lyrics_.tags().at(index.row() + 1)).left(kShownLineChars + 1);
    const QStringView text = QStringView(lyrics_.texts().at(index.row() + 1)).left(kShownLineChars + 1);
    QString row;
    row.reserve(tag.size() + 1 + text.size());
    row.append(tag).append(u' ').append(text);
    return shownLine(row);
  }
  void clear() {
    beginResetModel();
    shown_ = 0;
    endResetModel();
  }
  // Shows the entries parsed since the last call.
  void grow() {
    const int count = lyrics_.entryCount();
    if (count <= shown_) return;
    beginInsertRows(QModelIndex(), shown_, count - 1);
    shown_ = count;
    endInsertRows();
  }

private:
  const clsLyrics& lyrics_;
  int shown_ = 0;
};

PlayerPanel* panel() { return currentPanel; }
void setPanel(PlayerPanel* p) { currentPanel = p; }

PlayerPanel::PlayerPanel(media::Player* player, QWidget* tagPanel, QWidget* parent)
    : QObject(parent), picId3(tagPanel) {
  setObjectName(QStringLiteral("PlayerPanel"));
  MediaPlayer1 = new MediaPlayerControl(player, parent);
  cboPlayList = new QComboBox(parent);
  cboPlayList->setObjectName(QStringLiteral("cboPlayList"));
  cboPlayList->setFont(QFont(QStringLiteral("Tahoma"), 8));
  cboPlayList->setMinimumContentsLength(30);
  cboPlayList->setVisible(false);

  picLyrics = new QWidget(parent);
  picLyrics->setObjectName(QStringLiteral("picLyrics"));
  picLyrics->setVisible(false);
  auto* column = new QVBoxLayout(picLyrics);
  column->setContentsMargins(0, 0, 0, 0);
  auto* top = new QHBoxLayout();
  cmdLyricsMode = new QPushButton(QStringLiteral("Mode"), picLyrics);
  cmdLyricsMode->setObjectName(QStringLiteral("cmdLyricsMode"));
  QFont bold(QStringLiteral("Arial"), 10, QFont::Bold);
  lblLyricCountDown = makeLabel(picLyrics, "lblLyricCountDown", bold);
  lblLyricFilename = makeLabel(picLyrics, "lblLyricFilename", QFont(QStringLiteral("Tahoma"), 8, QFont::Bold));
  top->addWidget(cmdLyricsMode);
  top->addWidget(lblLyricCountDown);
  top->addWidget(lblLyricFilename, 1);
  column->addLayout(top);
  lblLyrics = makeLabel(picLyrics, "lblLyrics", QFont(QStringLiteral("Arial"), 16, QFont::Bold));
  lblLyrics->setAlignment(Qt::AlignCenter);
  lblLyrics->setWordWrap(true);
  lblLyrics->setMinimumHeight(40);
  lblNextLine = makeLabel(picLyrics, "lblNextLine", bold);
  lblNextLine->setAlignment(Qt::AlignCenter);
  lstLyrics = new QListView(picLyrics);
  lstLyrics->setObjectName(QStringLiteral("lstLyrics"));
  lstLyrics->setFont(QFont(QStringLiteral("Arial"), 8, QFont::Bold));
  lstLyrics->setVisible(false);
  lstLyrics->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Rows of one height: a list of many thousand rows is laid out without measuring each.
  lstLyrics->setUniformItemSizes(true);
  lstLyrics->setLayoutMode(QListView::Batched);
  lyricRows_ = new LyricRows(Lyrics, this);
  lstLyrics->setModel(lyricRows_);
  lyricsParser_ = new QTimer(this);
  lyricsParser_->setSingleShot(true);
  lyricsParser_->setInterval(0);
  connect(lyricsParser_, &QTimer::timeout, this, &PlayerPanel::parseLyricsPiece);
  column->addWidget(lblLyrics, 1);
  column->addWidget(lblNextLine);
  column->addWidget(lstLyrics, 1);

  cmdLyrics = new QPushButton(QStringLiteral("Lyrics Off"), parent);
  cmdLyrics->setObjectName(QStringLiteral("cmdLyrics"));
  cmdLyrics->setToolTip(QStringLiteral("Enable Lyric Mode"));

  tmrLyrics = new QTimer(this);
  tmrLyrics->setObjectName(QStringLiteral("tmrLyrics"));
  tmrLyrics->setInterval(250);
  tmrCountDown = new QTimer(this);
  tmrCountDown->setObjectName(QStringLiteral("tmrCountDown"));
  tmrCountDown->setInterval(25);

  connect(tmrLyrics, &QTimer::timeout, this, &PlayerPanel::tmrLyrics_Timer);
  connect(tmrCountDown, &QTimer::timeout, this, &PlayerPanel::tmrCountDown_Timer);
  connect(cmdLyrics, &QPushButton::clicked, this, &PlayerPanel::cmdLyrics_Click);
  connect(cmdLyricsMode, &QPushButton::clicked, this, &PlayerPanel::cmdLyricsMode_Click);
  connect(lstLyrics, &QAbstractItemView::doubleClicked, this, [this] { lstLyrics_DblClick(); });
  connect(cboPlayList, &QComboBox::activated, this, &PlayerPanel::cboPlayList_Click);
  connect(MediaPlayer1, &MediaPlayerControl::MediaChange, this, &PlayerPanel::MediaPlayer1_MediaChange);
  connect(MediaPlayer1, &MediaPlayerControl::OpenStateChange, this, &PlayerPanel::MediaPlayer1_OpenStateChange);
  connect(MediaPlayer1, &MediaPlayerControl::EndOfStream, this, &PlayerPanel::MediaPlayer1_EndOfStream);
  // Several files passed over in a row pass the status bar quicker than it is read: the error
  // log keeps each of them.
  connect(MediaPlayer1, &MediaPlayerControl::errorOccurred, this, [](const QString& description) {
    modGeneral::Set_StatusText(description);
    modGeneral::logError(description);
  });
  connect(player, &media::Player::itemStarted, this, [this] { unclaimedHearing_.clear(); });
  connect(player, &media::Player::itemHeard, this, [this](int, const QString& path) { itemHeard(path); });
}

PlayerPanel::~PlayerPanel() { stopReading(); }

bool PlayerPanel::Play(const QString& file) {
  const bool playlist = media::isPlaylist(file);
  if (playlist) {
    modMediaPlayerPlaylist::Load_PlayList(file);
    tmrLyrics->start();
  } else {
    modMediaPlayerPlaylist::NowPlayingFiles = QStringList{QString(), file};
  }
  waitingRecords_.clear();
  unclaimedHearing_.clear();
  if (!MediaPlayer1->setURL(file)) {
    modGeneral::Set_StatusText(playlist ? QStringLiteral("Nothing to play in ") + file : MediaPlayer1->errorText());
    return false;
  }
  Fill_PlayListCombo();
  cboPlayList->setVisible(true);
  Load_Lyrics(modMediaPlayerPlaylist::NowPlayingFiles.value(1));
  return true;
}

void PlayerPanel::Fill_PlayListCombo() {
  {
    const QSignalBlocker quiet(cboPlayList);
    cboPlayList->clear();
    for (int i = 0; i < MediaPlayer1->currentPlaylistCount(); ++i)
      cboPlayList->addItem(MediaPlayer1->currentPlaylistItemName(i));
    // The first row the player could start: rows before it were passed over as unplayable.
    const int first = qMax(0, MediaPlayer1->player()->currentIndex());
    cboPlayList->setCurrentIndex(cboPlayList->count() > first ? first : -1);
  }
  if (cboPlayList->currentIndex() >= 0) cboPlayList_Click(cboPlayList->currentIndex());
}

void PlayerPanel::recordWhenHeard(const QString& track, std::function<void()> record) {
  // The player's items are clean paths.
  const QString file = QDir::cleanPath(track);
  // A player that is heard at once was heard before the record came.
  if (!unclaimedHearing_.isEmpty() && unclaimedHearing_ == file) {
    unclaimedHearing_.clear();
    record();
    return;
  }
  waitingRecords_.append({file, std::move(record)});
}

void PlayerPanel::itemHeard(const QString& path) {
  for (qsizetype i = 0; i < waitingRecords_.size(); ++i) {
    if (waitingRecords_.at(i).first != path) continue;
    const std::function<void()> record = waitingRecords_.takeAt(i).second;
    record();
    return;
  }
  unclaimedHearing_ = path;
}

void PlayerPanel::cboPlayList_Click(int row) {
  // A row the player's list no longer holds plays nothing.
  if (row < 0 || row >= MediaPlayer1->currentPlaylistCount()) return;
  // The row's text first: the new media's own name follows when the player changes media.
  const QString text = cboPlayList->itemText(row);
  if (lblLyricFilename->text() != text) lblLyricFilename->setText(text);
  media::Player* player = MediaPlayer1->player();
  // The first row selected right after a play is the item that has just started.
  if (!(row == player->currentIndex() && player->state() == media::Player::State::Playing))
    MediaPlayer1->playItem(row);
}

void PlayerPanel::MediaPlayer1_MediaChange(const QString& source) {
  if (startLyrics(source, [this] { noLyrics(false); })) {
    tmrLyrics->start();
    lblLyrics->clear();
    lblNextLine->clear();
  } else {
    noLyrics(false);
  }
  lblLyricFilename->setText(modFileFunctions::Get_FileName(source));
}

void PlayerPanel::MediaPlayer1_OpenStateChange(int) {}

void PlayerPanel::MediaPlayer1_EndOfStream(int) {}

bool PlayerPanel::startLyrics(const QString& file, std::function<void()> whenUnread) {
  stopReading();
  const QString path = clsLyrics::lyricsFile(file);
  if (path.isEmpty()) return false;
  if (QFileInfo(path).size() < kReadAwayBytes) {
    textfile::ByteLines lines;
    if (!lines.read(path)) return false;
    beginLyrics(std::move(lines));
    return true;
  }
  // Not the previous track's lines at this track's times while the file is read.
  beginLyrics({});
  auto read = std::make_shared<LyricsRead>();
  lyricsRead_ = read;
  lyricsReader_ = QThread::create([path, read] {
    QByteArray bytes;
    read->ok = textfile::readUnlessStopped(path, bytes, read->stop);
    if (read->ok) read->lines.assign(std::move(bytes));
  });
  connect(lyricsReader_, &QThread::finished, this, [this, read, whenUnread = std::move(whenUnread)] {
    // A read stopped for another track (or none) is no longer wanted.
    if (read != lyricsRead_) return;
    stopReading();
    if (read->ok) beginLyrics(std::move(read->lines));
    else whenUnread();
  });
  lyricsReader_->start();
  return true;
}

void PlayerPanel::stopReading() {
  if (lyricsRead_) lyricsRead_->stop = true;
  lyricsRead_.reset();
  if (!lyricsReader_) return;
  // The read ends at its next block (or once it has split what it read into lines).
  QThread* reader = std::exchange(lyricsReader_, nullptr);
  reader->wait();
  delete reader;
}

void PlayerPanel::beginLyrics(textfile::ByteLines lines) {
  lyricsParser_->stop();
  Lyrics.takeLines(std::move(lines));
  lyricRows_->clear();
  parseLyricsPiece();
}

void PlayerPanel::parseLyricsPiece() {
  const bool done = Lyrics.parseSome(QDeadlineTimer(kParsePieceMs));
  lyricRows_->grow();
  if (!done) lyricsParser_->start();
}

bool PlayerPanel::lyricsLoading() const { return lyricsReader_ || !Lyrics.parsed(); }

void PlayerPanel::noLyrics(bool showTagPanel) {
  tmrLyrics->stop();
  lblLyrics->clear();
  if (!showTagPanel) return;
  picLyrics->setVisible(false);
  picId3->setVisible(true);
  lblLyrics->setVisible(false);
}

void PlayerPanel::Load_Lyrics(const QString& file) {
  if (startLyrics(file, [this] { noLyrics(true); })) {
    tmrLyrics->start();
    picLyrics->setVisible(true);
    picId3->setVisible(false);
    lblLyrics->setVisible(!ListMode);
    lblLyrics->clear();
    const QString name = modFileFunctions::Get_FileName(file);
    lblLyricFilename->setText(name.left(name.indexOf(u'.') < 0 ? name.size() : name.indexOf(u'.')));
  } else {
    noLyrics(true);
  }
}

void PlayerPanel::tmrLyrics_Timer() {
  if (app::settings.PlayerMode != 0) return;
  const int s = int(vb::roundHalfEven(MediaPlayer1->currentPosition()));
  const QString line = Lyrics.SearchForTime(s);
  if (line.isEmpty()) return;
  showText(lblLyrics, shownLine(line));
  const QString next = Lyrics.Get_NextLine(s + 1);
  showText(lblNextLine, shownLine(next));
  if (next.isEmpty()) {
    // No line within the next ten seconds: nothing to count down to.
    lblLyricCountDown->clear();
    tmrCountDown->stop();
    return;
  }
  lblLyricCountDown->setText(QString::number(modGeneral::Get_TagSeconds(Lyrics.NextTime) - s));
  tmrCountDown->start();
  lstLyrics->setCurrentIndex(lyricRows_->index(Lyrics.nPos - 1));
}

void PlayerPanel::tmrCountDown_Timer() {
  const QString text = lblLyricCountDown->text();
  const int n = text.toInt();
  if (text.isEmpty() || n <= 0) {
    tmrCountDown->stop();
    return;
  }
  lblLyricCountDown->setText(QString::number(n - 1));
}

void PlayerPanel::cmdLyrics_Click() {
  if (picLyrics->isVisibleTo(picLyrics->parentWidget())) {
    picId3->setVisible(true);
    picLyrics->setVisible(false);
    tmrLyrics->stop();
    cmdLyrics->setText(QStringLiteral("Lyrics Off"));
  } else {
    picLyrics->setVisible(true);
    picId3->setVisible(false);
    tmrLyrics->start();
    cmdLyrics->setText(QStringLiteral("Lyrics On"));
  }
}

void PlayerPanel::cmdLyricsMode_Click() {
  ListMode = !ListMode;
  lstLyrics->setVisible(ListMode);
  lblLyrics->setVisible(!ListMode);
  lblNextLine->setVisible(!ListMode);
}

void PlayerPanel::lstLyrics_DblClick() {
  const QModelIndex row = lstLyrics->currentIndex();
  if (!row.isValid()) return;
  // The row's tag is the text up to its first "]". Read as the display reads it: a row the
  // display never shows at a time (a header tag, "[1:05]") seeks nowhere.
  bool ok = false;
  const int seconds = modGeneral::Get_TagSeconds(Lyrics.tags().value(row.row() + 1), &ok);
  if (!ok) return;
  MediaPlayer1->setCurrentPosition(seconds);
}

}  // namespace playback
