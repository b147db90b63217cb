#pragma once
// The one place where a play of a library track is counted. Every command that plays tracks and
// counts its plays names its road here and hands over the tracks it gave the player; each of
// them counts once its audio is heard: play count + 1, a play-history row of today (with the day
// under the play history in the tree), today as the track's modified date, the status text. A
// track that never plays (noise, a file no player can read, a play stopped before any of it was
// heard) counts nothing.
//
// The embedded player tells when an item is heard. An external program (Winamp, the desktop's
// player) tells nothing back: a track handed to one is taken as heard when the program took it
// and the file holds an audio stream it can play. Of a playlist handed to one, only the track it
// starts with is known to be heard: the first entry that holds audio. The entries after it are
// only listed in that program's own list, and a listing is no play.

#include <QString>
#include <QStringList>

#include <vector>

namespace modPlayCounts {

// The roads that count their plays.
enum class Road {
  DoubleClick,          // the list's double click
  PlayAll,              // the list's Play All (and the toolbar's Play button)
  PlaySelected,         // the list's Play Selected
  ToolbarPlayAll,       // the toolbar's Play > Play All
  ToolbarPlaySelected,  // the toolbar's Play > Play Selected
  Enqueue,              // the Enqueue button (in Winamp's mode)
  RecentFile,           // a track of the recent-files menu
  RandomAutoPlay,       // the random picker's Find with Auto Play on
  WinampButton,         // the toolbar's Winamp button
  DesktopPlayerFile,    // the toolbar's Windows Media Player > Play File
};

struct RoadRule {
  Road road;
  const char* name;
  // Counts only while the "playcount" option is on.
  bool underOption;
  // Hands its tracks to an external program whatever the player mode.
  bool external;
  // A heard play also puts the track at the top of the recent files.
  bool addsRecentFile;
};

// Every road, in the order of Road.
const std::vector<RoadRule>& roads();
const RoadRule& rule(Road road);

// The road handed the track or playlist (".m3u", ".pls") to the player: each track of it counts
// once it is heard in the play under way (of a playlist handed to an external program, the track
// it starts with). Tracks of a play replaced before they were heard count nothing. A road under
// the option counts nothing while the option is off.
void countWhenHeard(Road road, const QString& handedOver);
// Tracks one command handed over one by one to be listed (queued in Winamp), the one the command
// is about first: a queue is a listing, so at most one play counts however many were handed,
// that of the first, once it is heard; the others are only listed.
void countListingWhenHeard(Road road, const QStringList& handedOver);

// Whether an external player can play something of the file: it holds an MPEG audio stream.
bool holdsAudio(const QString& file);

}  // namespace modPlayCounts
