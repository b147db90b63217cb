#pragma once
// Finding a track's timed-lyrics file. (The rest of modGeneral is in core/modGeneral.h.)

#include <QString>

namespace modGeneral {

// The timed-lyrics file of the MP3: its name with ".lrc" in place of ".mp3", looked for in the
// MP3's own folder, then in folder (when given), then in RootFolder + "lyrics/", each without
// regard to letter case. Answers the real path of the first that exists and is not empty, or
// the empty text.
QString Get_LyricFile(const QString& mp3Path, const QString& folder = QString());

}  // namespace modGeneral
