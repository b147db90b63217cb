#pragma once
// Joining the selected sounds into one file: the bytes of each sound one after another, nothing
// added. The joined file appears only when complete, so a failure never leaves half a file nor
// loses the one it would have replaced.

#include <QString>
#include <QStringList>

namespace padbank::modFileJoin {

enum class JoinResult {
  Written,   // out holds the joined sounds
  Declined,  // out existed and the user kept it
  Refused,   // one of the sounds is out itself; the user was told
  Failed,    // a sound could not be read or out not written; the user was told, out is unchanged
};

// Joins files[1] to files[last] (position 0 is not used) into out, asking before an existing
// out is replaced; window events run between blocks.
JoinResult Join_SoundFiles(const QStringList& files, const QString& out);

}  // namespace padbank::modFileJoin
