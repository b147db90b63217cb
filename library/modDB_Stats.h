#pragma once
// The current user's statistics of one track: play count, rating and favourite flag.

#include "library/modDB_Tracks.h"

#include <QString>

namespace modDB {

// The value of "playcount", "rating" or "fav" for the track; 0 for id 0 (nothing read); -1 when
// there is no statistics row (not reported: no row is an answer), -1 (reported) when the value
// is Null or the statistic is unknown.
int Get_Stat(const QString& statistic, int id);
// Writes the value; an unknown statistic fails and is reported. A track the library no longer
// holds stores nothing and is reported as such (TrackGone); a track without this user's
// statistics row gets one, and the value.
Stored Set_Stat(const QString& statistic, int value, int id);
// The track's three statistics and its mood in one read, for the tag panel's row click.
// hasStats is false (and nothing is reported) when the track has no statistics row yet; mood
// is -1 when none is stored (Null, or no library row). Other Nulls read as 0.
struct TrackStats {
  bool inLibrary = false;  // the library holds the track
  bool hasStats = false;
  int playcount = 0;
  int rating = 0;
  int fav = 0;
  int mood = -1;
};
TrackStats Get_TrackStats(int id);
// Play count + 1. False when the count stands at its limit (the largest 32-bit number) and
// stays there.
bool Increment_PlayCount(int id);

}  // namespace modDB

namespace library {

// The store of one play of a library track (the one place that counts plays calls it): play
// count + 1, "Updating Playcount  For " and the file name in the status bar (a count at its
// limit stays, and the status bar says so with the file name), the modified date set to today.
// Nothing for id 0 (a file that is not in the library). No failure block of its own: the
// routines it calls report their own.
void Update_Playcount(int id, const QString& file);

}  // namespace library
