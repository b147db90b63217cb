#pragma once
// Another program's reading of the same tags: mutagen (python3-mutagen), run as its own process,
// so a test can check that what we read and what we write agree with a reader that is not ours.

#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace second_reader {

// A Python that can import mutagen; empty when there is none (the distribution's python3 first:
// a python3 earlier on the PATH may lack the distribution's modules).
inline QString python() {
  static const QString found = [] {
    QStringList candidates{QStringLiteral("/usr/bin/python3")};
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (!onPath.isEmpty()) candidates << onPath;
    for (const QString& candidate : candidates) {
      QProcess p;
      p.start(candidate, {QStringLiteral("-c"), QStringLiteral("import mutagen.id3")});
      if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return candidate;
    }
    return QString();
  }();
  return found;
}

// For each file, the ID3v2 frames mutagen reads, frame ID to its text values joined with "/"
// (the text of a COMM, USLT or text frame; "N bytes" for a picture; "" for others). Frames of one ID are joined with
// " | ", so a second copy shows. IDs as stored (no translation to 2.4, no ID3v1).
inline QMap<QString, QMap<QString, QString>> frames(const QStringList& files) {
  static const char* const script = R"PY(
import sys
from mutagen.id3 import ID3
for path in sys.argv[1:]:
    try:
        tags = ID3(path, translate=False, load_v1=False)
    except Exception:
        print(path + "\t")
        continue
    seen = {}
    for frame in tags.values():
        text = frame.text if hasattr(frame, "text") else []
        value = "/".join(str(t) for t in text) if isinstance(text, list) else str(text)
        if frame.FrameID == "APIC":
            value = "%d bytes" % len(frame.data)
        seen.setdefault(frame.FrameID, []).append(value.replace("\t", " ").replace("\n", " "))
    print(path + "\t" + "\t".join(k + "=" + " | ".join(v) for k, v in sorted(seen.items())))
)PY";
  QMap<QString, QMap<QString, QString>> out;
  QProcess p;
  p.start(python(), QStringList{QStringLiteral("-c"), QString::fromLatin1(script)} + files);
  p.waitForFinished(120000);
  for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
    QStringList parts = line.split(u'\t');
    QMap<QString, QString>& frames = out[parts.takeFirst()];
    for (const QString& part : parts) {
      const qsizetype eq = part.indexOf(u'=');
      if (eq > 0) frames.insert(part.left(eq), part.mid(eq + 1));
    }
  }
  return out;
}

}  // namespace second_reader
