#include "core/IniFile.h"

#include "platform/base/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QMutex>
#include <QSet>

#include <sys/stat.h>
#include <time.h>

namespace ini {

namespace {

struct Line {
  enum Kind { Other, Section, Key } kind = Other;
  QString name;   // section or key name, trimmed
  QString value;  // for keys: the raw text after "="
};

Line classify(const QString& raw) {
  Line l;
  const QString t = raw.trimmed();
  if (t.startsWith(u'[')) {
    const qsizetype close = t.indexOf(u']');
    l.kind = Line::Section;
    l.name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
    return l;
  }
  const qsizetype eq = raw.indexOf(u'=');
  if (eq > 0 && !t.startsWith(u';')) {
    l.kind = Line::Key;
    l.name = raw.left(eq).trimmed();
    l.value = raw.mid(eq + 1);
  }
  return l;
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString cleanValue(const QString& raw) {
  QString v = raw.trimmed();
  if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front()) v = v.mid(1, v.size() - 2);
  return v;
}

// What a file looked like when its lines were read: a file that still looks the same holds the
// same lines. Every write replaces the file by a new one (a new inode and change time), so a
// write by this or another program is always seen.
struct Look {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{}, changed{};
  bool operator==(const Look& o) const {
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec;
  }
};

bool lookOf(const QString& file, Look& look) {
  struct stat st {};
  if (::stat(QFile::encodeName(file).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  look = {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
  return true;
}

// Two seconds: the coarsest file times in use (FAT) step by that much.
bool settled(const Look& look) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return look.modified.tv_sec + 2 < now.tv_sec && look.changed.tv_sec + 2 < now.tv_sec;
}

// The lines of the files read lately, so that a start asking for a hundred settings reads and
// decodes its settings file once rather than a hundred times.
struct ReadLines {
  Look look;
  QStringList lines;
};
QMutex readLinesMutex;
QHash<QString, ReadLines>& readLinesCache() {
  static QHash<QString, ReadLines> cache;
  return cache;
}

QStringList readLinesOrEmpty(const QString& file) {
  Look before;
  const bool looked = lookOf(file, before);
  if (looked) {
    QMutexLocker lock(&readLinesMutex);
    const auto it = readLinesCache().constFind(file);
    if (it != readLinesCache().constEnd() && it->look == before) return it->lines;
  }
  QStringList lines;
  if (!textfile::readLines(file, lines)) lines.clear();
  // Kept only when the file did not change while it was read, and only once its times are
  // older than the file system's clock steps: a file changed in place within the same step
  // would look the same. Large files (the artists' genre lists) are read when asked for.
  constexpr off_t kLargestKept = 64 * 1024;
  Look after;
  QMutexLocker lock(&readLinesMutex);
  if (looked && before.size <= kLargestKept && settled(before) && lookOf(file, after) && after == before)
    readLinesCache().insert(file, {before, lines});
  else
    readLinesCache().remove(file);
  return lines;
}

void forgetReadLines(const QString& file) {
  QMutexLocker lock(&readLinesMutex);
  readLinesCache().remove(file);
}

// Index range [begin, end) of the first section with that name; begin = -1 when missing.
std::pair<int, int> findSection(const QStringList& lines, const QString& section) {
  const QString want = section.trimmed();
  int begin = -1;
  for (int i = 0; i < lines.size(); ++i) {
    const Line l = classify(lines[i]);
    if (l.kind != Line::Section) continue;
    if (begin >= 0) return {begin, i};
    if (sameName(l.name, want)) begin = i + 1;
  }
  return {begin, static_cast<int>(lines.size())};
}

int findKey(const QStringList& lines, std::pair<int, int> range, const QString& key) {
  const QString want = key.trimmed();
  for (int i = range.first; i < range.second; ++i) {
    const Line l = classify(lines[i]);
    if (l.kind == Line::Key && sameName(l.name, want)) return i;
  }
  return -1;
}

}  // namespace

QString read(const QString& file, const QString& section, const QString& key) {
  const QStringList lines = readLinesOrEmpty(file);
  const auto range = findSection(lines, section);
  if (range.first < 0) return {};
  const int at = findKey(lines, range, key);
  return at < 0 ? QString() : cleanValue(classify(lines[at]).value);
}

bool contains(const QString& file, const QString& section, const QString& key) {
  const QStringList lines = readLinesOrEmpty(file);
  const auto range = findSection(lines, section);
  return range.first >= 0 && findKey(lines, range, key) >= 0;
}

namespace {

// Sets one value in the section whose lines are [begin, end): the key's line replaced, or a new
// line after the section's last non-blank one, so the blank line before the next section stays.
// Answers the section's new end.
int putKey(QStringList& lines, int begin, int end, const QString& key, const QString& value) {
  const QString entry = key.trimmed() + u'=' + value;
  if (const int at = findKey(lines, {begin, end}, key); at >= 0) {
    lines[at] = entry;
    return end;
  }
  int insertAt = end;
  while (insertAt > begin && lines[insertAt - 1].trimmed().isEmpty()) --insertAt;
  lines.insert(insertAt, entry);
  return end + 1;
}

// Appends a section header; answers where its lines begin.
int appendSection(QStringList& lines, const QString& section) {
  lines << u'[' + section.trimmed() + u']';
  return static_cast<int>(lines.size());
}

// Sets one value in the file's lines with the profile rules.
void setValue(QStringList& lines, const QString& section, const QString& key, const QString& value) {
  auto range = findSection(lines, section);
  if (range.first < 0) range.first = range.second = appendSection(lines, section);
  putKey(lines, range.first, range.second, key, value);
}

// Read, change and write the file under its lock; an unreadable file is never truncated, and
// the lines the change leaves alone keep their bytes (an old file's Windows-1252 text).
template <typename Change>
bool update(const QString& file, Change change) {
  QLockFile lock(file + QStringLiteral(".lock"));
  lock.setStaleLockTime(10000);
  // A folder we cannot create a lock in is one we cannot write the file in either.
  if (!lock.tryLock(5000)) return false;
  textfile::LineFile text;
  if (QFileInfo::exists(file) && !text.read(file)) return false;
  change(text.lines);
  forgetReadLines(file);
  return text.write(file);
}

}  // namespace

bool write(const QString& file, const QString& section, const QString& key, const QString& value) {
  if (section.trimmed().isEmpty() || key.trimmed().isEmpty()) return false;
  return update(file, [&](QStringList& lines) { setValue(lines, section, key, value); });
}

bool removeKey(const QString& file, const QString& section, const QString& key) {
  if (section.trimmed().isEmpty() || key.trimmed().isEmpty()) return false;
  if (!QFileInfo::exists(file)) return true;
  return update(file, [&](QStringList& lines) {
    const auto range = findSection(lines, section);
    if (range.first < 0) return;
    if (const int at = findKey(lines, range, key); at >= 0) lines.removeAt(at);
  });
}

bool writeAll(const QString& file, const QList<Entry>& entries) {
  if (entries.isEmpty()) return true;
  return update(file, [&](QStringList& lines) {
    // Where each section starts, found once; entries grouped by section in their order.
    QHash<QString, int> headerAt;
    for (int i = 0; i < lines.size(); ++i) {
      const Line l = classify(lines[i]);
      if (l.kind == Line::Section && !headerAt.contains(l.name.toCaseFolded())) headerAt.insert(l.name.toCaseFolded(), i);
    }
    QList<QString> order;
    QHash<QString, QList<const Entry*>> bySection;
    for (const Entry& e : entries) {
      if (e.section.trimmed().isEmpty() || e.key.trimmed().isEmpty()) continue;
      const QString folded = e.section.trimmed().toCaseFolded();
      if (!bySection.contains(folded)) order.append(folded);
      bySection[folded].append(&e);
    }
    // Existing sections from the last to the first, so that lines added to one never move the
    // start of a section still to be changed.
    QList<QString> existing;
    for (const QString& s : order)
      if (headerAt.contains(s)) existing.append(s);
    std::sort(existing.begin(), existing.end(), [&](const QString& a, const QString& b) { return headerAt[a] > headerAt[b]; });
    for (const QString& s : existing) {
      const int begin = headerAt[s] + 1;
      int end = begin;
      while (end < lines.size() && classify(lines[end]).kind != Line::Section) ++end;
      for (const Entry* e : bySection[s]) end = putKey(lines, begin, end, e->key, e->value);
    }
    for (const QString& s : order) {
      if (headerAt.contains(s)) continue;
      const QList<const Entry*>& group = bySection[s];
      const int begin = appendSection(lines, group.first()->section);
      int end = begin;
      for (const Entry* e : group) end = putKey(lines, begin, end, e->key, e->value);
    }
  });
}

QList<std::pair<QString, QString>> valuesOfKey(const QString& file, const QString& key) {
  QList<std::pair<QString, QString>> out;
  QSet<QString> seen;
  QString section;
  bool inFirst = false;
  const QString want = key.trimmed();
  for (const QString& raw : readLinesOrEmpty(file)) {
    const Line l = classify(raw);
    if (l.kind == Line::Section) {
      section = l.name;
      const QString folded = section.toCaseFolded();
      inFirst = !seen.contains(folded);
      seen.insert(folded);
    } else if (l.kind == Line::Key && inFirst && sameName(l.name, want)) {
      out.append({section, cleanValue(l.value)});
      inFirst = false;  // the first key of that name in the section wins
    }
  }
  return out;
}

QStringList keys(const QString& file, const QString& section) {
  const QStringList lines = readLinesOrEmpty(file);
  const auto range = findSection(lines, section);
  QStringList out;
  if (range.first < 0) return out;
  for (int i = range.first; i < range.second; ++i) {
    const Line l = classify(lines[i]);
    if (l.kind == Line::Key) out << l.name;
  }
  return out;
}

QStringList sections(const QString& file) {
  QStringList out;
  for (const QString& raw : readLinesOrEmpty(file)) {
    const Line l = classify(raw);
    if (l.kind == Line::Section) out << l.name;
  }
  return out;
}

}  // namespace ini
