#pragma once
// Decoding an MP3 file into a WAV file with the external encoder.

#include <QString>

namespace modMp3Decode {

// Decodes source into folder (beside the source when folder is empty) as its name with the
// last three characters replaced by "wav"; answers that path. An existing, non-empty WAV file
// is not decoded again. The encoder writes a temporary file renamed into place when it ends
// well; a missing or failing encoder leaves nothing behind, says so in the status bar and
// answers "".
QString Decode_Mp3File(const QString& source, const QString& folder = QString());

}  // namespace modMp3Decode
