#pragma once
// The time stamps of timed-lyrics lines, as vexo2's display and versepad read them: "[mm:ss]",
// the form versepad writes, and "[mm:ss.xx]" (hundredths, or any number of fraction digits),
// the common form of lyrics files from other programs. The fraction is read but not kept: lines
// are due at whole seconds. Anything else ("[1:05]", "[-1:00]", "[00:75]", "[ar:Name]", a stamp
// of eleven digits) is not a stamp.

#include <QString>
#include <QStringView>

#include <optional>

namespace lyricstamps {

struct Stamp {
  int minutes = 0;   // 00 to 99
  int seconds = 0;   // 00 to 59
  qsizetype length = 0;  // characters from "[" to "]", both included
  int totalSeconds() const { return minutes * 60 + seconds; }
};

// The stamp that starts at text[pos] ("["), or nothing.
std::optional<Stamp> stampAt(QStringView text, qsizetype pos = 0);

// The last second a stamp can hold: 99:59.
constexpr qint64 kLastStampSecond = 99 * 60 + 59;
// The stamp "[mm:ss]" of a second of a song, always 7 characters: minutes run on past the hour
// (3,605 s is "[60:05]"), so the stamp is read back as the same second; nothing from 100 minutes
// on, which two digits cannot hold.
std::optional<QString> stampOf(qint64 seconds);

}  // namespace lyricstamps
