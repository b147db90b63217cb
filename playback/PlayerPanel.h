#pragma once
// The embedded player's part of the main window: the player in the footer with the
// now-playing combo, and the timed-lyrics panel that takes the tag panel's place while a track
// with lyrics plays, with its two timers.

#include "playback/clsLyrics.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QListView;
class QPushButton;
class QThread;
class QTimer;
class QWidget;

namespace media {
class Player;
}

namespace playback {

class MediaPlayerControl;
class LyricRows;

class PlayerPanel : public QObject {
  Q_OBJECT
public:
  // The widgets are made as children of parent; picId3 is the tag panel the lyrics panel
  // stands in for. The player is the caller's and outlives the panel.
  PlayerPanel(media::Player* player, QWidget* picId3, QWidget* parent);
  // Stops a lyrics file still being read, without waiting for the rest of it.
  ~PlayerPanel() override;

  MediaPlayerControl* MediaPlayer1;
  QComboBox* cboPlayList;  // hidden until the embedded player is first given something
  QWidget* picId3;
  QWidget* picLyrics;
  QPushButton* cmdLyricsMode;
  QLabel* lblLyricCountDown;
  QLabel* lblLyricFilename;
  QLabel* lblLyrics;
  QLabel* lblNextLine;
  // The entries as rows ("tag text"), a view over the lyrics: no item is made per row, so a
  // file of a million stamps shows as fast as a short one.
  QListView* lstLyrics;
  QPushButton* cmdLyrics;
  QTimer* tmrLyrics;     // 250 ms
  QTimer* tmrCountDown;  // 25 ms
  // The program's one timed-lyrics object.
  clsLyrics Lyrics;
  // The whole song as a list in place of the two line labels.
  bool ListMode = false;

  // The embedded player's road of a play: the file or playlist starts, the combo lists the
  // player's items and the lyrics of the first are loaded. False (the reason in the status
  // bar) when there is nothing to play.
  bool Play(const QString& file);
  // Runs record once the file is heard in the play under way (at once when it is playing and
  // already heard): a play counts only when its audio plays. Each record runs once, at the next
  // hearing of its file; those still waiting when the next play starts are dropped.
  void recordWhenHeard(const QString& file, std::function<void()> record);

  void Fill_PlayListCombo();
  void cboPlayList_Click(int row);
  void MediaPlayer1_MediaChange(const QString& source);
  void MediaPlayer1_OpenStateChange(int state);
  void MediaPlayer1_EndOfStream(int result);
  void Load_Lyrics(const QString& file);
  void tmrLyrics_Timer();
  void tmrCountDown_Timer();
  void cmdLyrics_Click();
  void cmdLyricsMode_Click();
  void lstLyrics_DblClick();

  // True while a lyrics file is still being read or parsed: a huge file is read on a thread of
  // its own, then parsed a piece at a time between window events.
  bool lyricsLoading() const;

private:
  struct LyricsRead;
  // Starts reading the track's lyrics into the display: a usual file at once and its first
  // piece (the whole of it) parsed, a huge one read away from the window's thread with no
  // entries meanwhile; the rest is parsed in later pieces. False when the track has none;
  // whenUnread runs when a file read away turns out unreadable.
  bool startLyrics(const QString& file, std::function<void()> whenUnread);
  void beginLyrics(textfile::ByteLines lines);
  void parseLyricsPiece();
  // Ends a read under way: it stops at its next block, and its lines are dropped.
  void stopReading();
  // The tick off and the line label empty; with showTagPanel, the tag panel back in place.
  void noLyrics(bool showTagPanel);

  // The records of the play under way still waiting for their file to be heard.
  QList<QPair<QString, std::function<void()>>> waitingRecords_;
  // The item heard with no record waiting for it, until the next item starts.
  QString unclaimedHearing_;
  void itemHeard(const QString& path);

  LyricRows* lyricRows_;
  QTimer* lyricsParser_;  // the next piece of the file being loaded
  QThread* lyricsReader_ = nullptr;
  std::shared_ptr<LyricsRead> lyricsRead_;
};

// The main window's panel; nullptr while there is none (the play commands then play nothing
// in the embedded player).
PlayerPanel* panel();
void setPanel(PlayerPanel* p);

}  // namespace playback
