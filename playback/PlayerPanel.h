#pragma once
// The embedded player's part of the main window: the player in the footer with the
// now-playing combo, and the timed-lyrics panel that takes the tag panel's place while a track
// with lyrics plays, with its two timers.

#include "playback/clsLyrics.h"

#include <QObject>
#include <QString>

class QComboBox;
class QLabel;
class QListView;
class QPushButton;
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

  // True while a lyrics file is still being parsed, a piece at a time between window events.
  bool lyricsLoading() const;

private:
  // Starts reading the track's lyrics into the display: the first piece at once (the whole of
  // any usual file), the rest in later pieces. False when the track has none.
  bool startLyrics(const QString& file);
  void parseLyricsPiece();

  LyricRows* lyricRows_;
  QTimer* lyricsParser_;  // the next piece of the file being loaded
};

// The main window's panel; nullptr while there is none (the play commands then play nothing
// in the embedded player).
PlayerPanel* panel();
void setPanel(PlayerPanel* p);

}  // namespace playback
