#pragma once
// Moods derived from genres ("vexo_moodgenresettings.ini" lists the genres of each mood) and
// the artist-to-genre file "vexoartistgenre.ini" the tag panel's automatic genre reads.

#include <QString>
#include <QStringList>

namespace modDB {

// The genre list the suite ships ("vexo_moodgenresettings.ini", the data folder's own, else the
// one beside the program) and RootFolder + "vexoartistgenre.ini".
QString moodGenreSettingsFile();
QString artistGenreFile();

// True when the genre list is there; otherwise tells the user where it was looked for and
// answers false, so a run that could set nothing does not report success.
bool MoodGenreListFound();

// The row's mood; -1 when the row does not exist, its mood is Null or the query fails.
int Get_Mood(int id);

// For moods 1 to 6, gives every track of a listed genre that mood: without overwrite only
// tracks without a mood (0 or Null), so the first listed mood wins; with overwrite every listed
// track, so the last wins. Works on its own queries: the view on display, its result records
// and the view history stay as they were. Failures are reported.
void Set_MoodByGenre(bool overwrite = false);

// The "genre" value of each mood 1 to 6 in the mood-genre settings file, at positions 1 to 6
// (position 0 empty): read once for a run over many tracks.
QStringList MoodGenreValues();

// Gives the track the first mood whose list names (contains) its genre, when overwrite is true
// or the track has no mood (Null). Answers the mood stored, 0 when none was. The lists are
// those of MoodGenreValues, read from the settings file unless given.
int Set_MoodByGenreSelected(int id, bool overwrite = false);
int Set_MoodByGenreSelected(int id, bool overwrite, const QStringList& moodGenreValues);

// Adds to the artist-to-genre file, for every artist, each genre (not a bare number) of its
// tracks that the artist's list does not contain yet. Silent on failure.
void Generate_ArtistGenreInfo();

}  // namespace modDB
