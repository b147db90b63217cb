#pragma once
// Finding a track's timed-lyrics file. (The rest of modGeneral is in core/modGeneral.h.)

#include <QString>

namespace modGeneral {

// The name of the MP3's timed-lyrics file: its file name with the final ".mp3" (any case)
// replaced by ".lrc" ("01. Intro.MP3" gives "01. Intro.lrc"); other names get ".lrc" appended.
// Both the writer and the look-up use it, so a saved file is always found again.
QString LyricFileName(const QString& mp3Path);

// The timed-lyrics file of the MP3: its name with ".lrc" in place of ".mp3", looked for in the
// MP3's own folder, then in folder (when given), then in the lyrics folder versepad saves into
// (VersepadLyricFolder), then in RootFolder + "lyrics/", each without regard to letter case.
// Answers the real path of the first that exists and is not empty, or the empty text.
QString Get_LyricFile(const QString& mp3Path, const QString& folder = QString());

// The lyrics folder set in versepad's options ([options] "lyricfolder" of RootFolder's
// "vexolyriceditor.ini"), or the empty text when none is set.
QString VersepadLyricFolder();

}  // namespace modGeneral
