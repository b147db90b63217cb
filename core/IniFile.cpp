#include "core/IniFile.h"

#include "core/modGeneral.h"
#include "platform/base/FileWrite.h"
#include "platform/base/TextFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include <cstring>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>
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

// The same for a line of ASCII bytes, without decoding it: blanks are the ASCII ones QString
// trims. The value is left out (read from the line when asked for).
bool asciiBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
QByteArrayView asciiTrimmed(QByteArrayView b) {
  while (!b.isEmpty() && asciiBlank(b.front())) b = b.sliced(1);
  while (!b.isEmpty() && asciiBlank(b.back())) b.chop(1);
  return b;
}
Line classifyAscii(QByteArrayView raw) {
  Line l;
  const QByteArrayView t = asciiTrimmed(raw);
  if (t.startsWith('[')) {
    const qsizetype close = t.indexOf(']');
    l.kind = Line::Section;
    l.name = QString::fromLatin1(asciiTrimmed(close < 0 ? t.sliced(1) : t.sliced(1, close - 1)));
    return l;
  }
  const qsizetype eq = raw.indexOf('=');
  if (eq > 0 && !t.startsWith(';')) {
    l.kind = Line::Key;
    l.name = QString::fromLatin1(asciiTrimmed(raw.first(eq)));
  }
  return l;
}
bool isAscii(QByteArrayView b) {
  for (const char c : b)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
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

std::atomic<int> clockShift{0};

// Whether the file's times are older than a step of the file system's clock, so that a change
// made from now on gives it other times. File systems that keep whole seconds (FAT's times
// step by two) show no fraction: two seconds. Those that keep fractions step by a tick of the
// kernel's clock (a few milliseconds): a tenth of a second is well past it.
bool settled(const Look& look) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const auto ms = [](const timespec& t) { return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000; };
  const bool wholeSeconds = look.modified.tv_nsec == 0 && look.changed.tv_nsec == 0;
  const qint64 step = wholeSeconds ? 2000 : 100;
  const qint64 at = ms(now) + qint64(clockShift) * 1000;
  return ms(look.modified) + step < at && ms(look.changed) + step < at;
}

QString folded(const QString& name) { return name.trimmed().toCaseFolded(); }

// A file's bytes as kept in memory: every line but those longer than kLongestLine, each of which
// keeps one placeholder byte (and its line break) and is noted with where its bytes stand in the
// file. A damaged file of one huge line so costs a read of the file in pieces, not its size in
// memory; its bytes are copied from the file only when the file is written.
struct Compacted {
  struct Hole {
    qsizetype keptAt;  // the placeholder's place in kept
    qint64 fileAt, size;
  };
  QByteArray kept;
  QList<Hole> holes;

  // The next bytes of the file, in order.
  void feed(const char* p, qsizetype n) {
    qsizetype nextLf = -1, nextCr = -1;  // the next line breaks of this piece (n: none)
    const auto next = [&](char c, qsizetype from) {
      const void* at = std::memchr(p + from, c, size_t(n - from));
      return at ? static_cast<const char*>(at) - p : n;
    };
    for (qsizetype i = 0; i < n;) {
      if (nextLf < i) nextLf = next('\n', i);
      if (nextCr < i) nextCr = next('\r', i);
      const qsizetype end = std::min(nextLf, nextCr);
      const qsizetype take = end - i;
      if (!huge_ && lineSize_ + take > kLongestLine) {
        huge_ = true;
        kept.truncate(lineKeptAt_);
        kept.append('\0');
      } else if (!huge_) {
        kept.append(p + i, take);
      }
      lineSize_ += take;
      i = end;
      if (i == n) break;
      endLine();
      kept.append(p[i]);
      ++i;
      lineFileAt_ = fileAt_ + i;
      lineKeptAt_ = kept.size();
    }
    fileAt_ += n;
  }
  // After the last bytes.
  void finish() { endLine(); }

private:
  void endLine() {
    if (huge_) holes.append({lineKeptAt_, lineFileAt_, lineSize_});
    huge_ = false;
    lineSize_ = 0;
  }
  qint64 fileAt_ = 0, lineFileAt_ = 0;
  qsizetype lineKeptAt_ = 0, lineSize_ = 0;
  bool huge_ = false;
};

Compacted compacted(const QByteArray& bytes) {
  Compacted c;
  c.feed(bytes.constData(), bytes.size());
  c.finish();
  return c;
}

// A file's lines as read once: its bytes, each line classified, and where each section and key
// stands, so that a hundred values asked for cost one decoding of the file.
struct Parsed {
  textfile::ByteLines bytes;
  QList<Line> lines;
  QList<bool> blank;  // the line holds only blanks
  struct Section {
    int header;  // line index of "[name]"
    int end;     // one past its last line
    // Folded key name -> line of its first key; made when the section is first asked for, so
    // the sections nobody asks for (other programs' leftovers) cost no index.
    mutable QHash<QString, int> keyAt;
    mutable bool indexed = false;
  };
  QList<Section> sections;
  QHash<QString, int> sectionAt;  // folded name -> first section of that name
  // The lines too long to read, and the file that holds their bytes as it looked when read.
  QList<Compacted::Hole> holeList;
  QHash<qsizetype, Compacted::Hole> holes;  // by line index
  QString file;
  Look look;

  Parsed(Compacted data, QString file_, const Look& look_)
      : holeList(std::move(data.holes)), file(std::move(file_)), look(look_) {
    bytes.assign(std::move(data.kept));
    QHash<qsizetype, Compacted::Hole> holeAt;
    for (const Compacted::Hole& h : holeList) holeAt.insert(h.keptAt, h);
    const qsizetype n = bytes.size();
    lines.reserve(n);
    blank.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
      const QByteArrayView raw = bytes.bytes(i);
      if (!holeAt.isEmpty()) {
        const auto hole = holeAt.constFind(raw.data() - bytes.data().constData());
        if (hole != holeAt.constEnd() && raw.size() == 1) {
          holes.insert(i, *hole);
          lines.append(Line{});
          blank.append(false);
          continue;
        }
      }
      if (isAscii(raw)) {
        lines.append(classifyAscii(raw));
        blank.append(asciiTrimmed(raw).isEmpty());
      } else {
        const QString text = bytes.text(i);
        Line l = classify(text);
        l.value.clear();  // read from the line when asked for
        lines.append(std::move(l));
        blank.append(text.trimmed().isEmpty());
      }
      const Line& l = lines.back();
      if (l.kind == Line::Section) {
        if (!sections.isEmpty()) sections.back().end = int(i);
        const QString name = folded(l.name);
        if (!sectionAt.contains(name)) sectionAt.insert(name, int(sections.size()));
        sections.append({int(i), int(n), {}, false});
      }
    }
  }

  // Whether these are the lines of those bytes.
  bool holds(const Compacted& c) const {
    if (bytes.data() != c.kept || holeList.size() != c.holes.size()) return false;
    for (qsizetype i = 0; i < holeList.size(); ++i)
      if (holeList[i].fileAt != c.holes[i].fileAt || holeList[i].size != c.holes[i].size) return false;
    return true;
  }
  bool isHole(qsizetype i) const { return !holes.isEmpty() && holes.contains(i); }
  // The bytes of line i in the file, for a line too long to read: false when the file no longer
  // looks as it did when it was read.
  bool holeBytes(qsizetype i, QByteArray& out) const {
    const Compacted::Hole& hole = holes[i];
    QFile f(file);
    Look now;
    if (!f.open(QIODevice::ReadOnly) || !lookOf(file, now) || !(now == look) || !f.seek(hole.fileAt)) return false;
    const qsizetype at = out.size();
    out.resize(at + hole.size);
    if (f.read(out.data() + at, hole.size) != hole.size) return false;
    return lookOf(file, now) && now == look;
  }

  // The first section of that name, or null.
  const Section* section(const QString& name) const {
    const auto it = sectionAt.constFind(folded(name));
    return it == sectionAt.constEnd() ? nullptr : &sections[*it];
  }
  // The value of the key on line `at`, as read() gives it.
  QString value(int at) const { return cleanValue(classify(bytes.text(at)).value); }
  // The line of the key (folded) in the section, or -1.
  int keyIn(const Section& s, const QString& foldedKey) const {
    QMutexLocker locked(&indexMutex);
    if (!s.indexed) {
      for (int i = s.header + 1; i < s.end; ++i) {
        if (lines[i].kind != Line::Key) continue;
        const QString name = folded(lines[i].name);
        if (!s.keyAt.contains(name)) s.keyAt.insert(name, i);
      }
      s.indexed = true;
    }
    return s.keyAt.value(foldedKey, -1);
  }
  // The line of the key in the section, or -1.
  int key(const QString& section, const QString& key) const {
    const Section* s = this->section(section);
    return s ? keyIn(*s, folded(key)) : -1;
  }

private:
  mutable QMutex indexMutex;
};

using ParsedFile = std::shared_ptr<const Parsed>;

// The files read lately, so that a start asking for a hundred settings reads and decodes each
// settings file once rather than a hundred times.
struct ReadFile {
  Look look;
  ParsedFile parsed;
  // The bytes were read once the file's times had settled: a file that still looks the same
  // cannot have changed since. Until then a change in place within the same step of the file
  // times would look the same, so the bytes are compared again at each read.
  bool settledWhenRead = false;
};
QMutex readFilesMutex;
QHash<QString, ReadFile>& readFiles() {
  static QHash<QString, ReadFile> cache;
  return cache;
}

// Reads the file in pieces, into one reused buffer.
bool readCompacted(const QString& file, Compacted& out) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return false;
  QByteArray piece(qsizetype(1) << 20, Qt::Uninitialized);
  for (;;) {
    const qint64 n = f.read(piece.data(), piece.size());
    if (n < 0) return false;
    if (n == 0) break;
    out.feed(piece.constData(), qsizetype(n));
  }
  out.finish();
  return f.error() == QFileDevice::NoError;
}

const ParsedFile& emptyFile() {
  static const ParsedFile empty = std::make_shared<const Parsed>(Compacted{}, QString(), Look{});
  return empty;
}

// The file's lines; readable is false (and the lines empty) when the file cannot be read.
ParsedFile parsedFile(const QString& file, bool* readable = nullptr) {
  if (readable) *readable = false;
  Look before;
  if (!lookOf(file, before)) return emptyFile();
  const bool settledBefore = settled(before);
  ParsedFile known;
  {
    QMutexLocker lock(&readFilesMutex);
    const auto it = readFiles().constFind(file);
    if (it != readFiles().constEnd() && it->look == before) {
      if (it->settledWhenRead) {
        if (readable) *readable = true;
        return it->parsed;
      }
      known = it->parsed;
    }
  }
  Compacted bytes;
  if (!readCompacted(file, bytes)) {
    QMutexLocker lock(&readFilesMutex);
    readFiles().remove(file);
    return emptyFile();
  }
  if (readable) *readable = true;
  ParsedFile parsed = known && known->holds(bytes) ? known : std::make_shared<const Parsed>(std::move(bytes), file, before);
  // Kept only when the file did not change while it was read.
  Look after;
  QMutexLocker lock(&readFilesMutex);
  if (lookOf(file, after) && after == before)
    readFiles().insert(file, {before, parsed, settledBefore});
  else
    readFiles().remove(file);
  return parsed;
}

void forgetReadFile(const QString& file) {
  QMutexLocker lock(&readFilesMutex);
  readFiles().remove(file);
}

}  // namespace

// ---- writes held in memory ----------------------------------------------------------------

namespace {

QMutex heldMutex;
int holdingScopes = 0;
// A value held, with what the file held for its key when it was written (nothing: no such key).
// Another program that changes the key meanwhile made the later change, and keeps it.
struct Held {
  Entry entry;
  std::optional<QString> before;
};
// The values held for each file, in the order they were written.
QHash<QString, QList<Held>>& heldEntries() {
  static QHash<QString, QList<Held>> held;
  return held;
}
QStringList heldFiles;  // the files in heldEntries, in the order first written

// One name for each file, however a caller spells its path.
QString heldName(const QString& file) { return QDir::cleanPath(QFileInfo(file).absoluteFilePath()); }

// The value held for the key, raw as written (the last one written wins).
std::optional<QString> heldValue(const QString& file, const QString& section, const QString& key) {
  QMutexLocker locked(&heldMutex);
  if (heldEntries().isEmpty()) return std::nullopt;
  const auto it = heldEntries().constFind(heldName(file));
  if (it == heldEntries().constEnd()) return std::nullopt;
  for (auto h = it->crbegin(); h != it->crend(); ++h)
    if (sameName(h->entry.section.trimmed(), section.trimmed()) && sameName(h->entry.key.trimmed(), key.trimmed()))
      return h->entry.value;
  return std::nullopt;
}

QList<Entry> heldFor(const QString& file) {
  QMutexLocker locked(&heldMutex);
  if (heldEntries().isEmpty()) return {};
  QList<Entry> out;
  for (const Held& h : heldEntries().value(heldName(file))) out.append(h.entry);
  return out;
}

// Takes the values held for the file, to be written with the file.
QList<Held> takeHeld(const QString& file) {
  QMutexLocker locked(&heldMutex);
  if (heldEntries().isEmpty()) return {};
  const QString name = heldName(file);
  heldFiles.removeOne(name);
  return heldEntries().take(name);
}

// Puts values back that could not be written, before any held since, while writes are held (the
// end of the hold tries them again); once nothing holds, a failed write is told and forgotten.
void restoreHeld(const QString& file, const QList<Held>& entries) {
  QMutexLocker locked(&heldMutex);
  if (entries.isEmpty() || holdingScopes == 0) return;
  const QString name = heldName(file);
  QList<Held>& held = heldEntries()[name];
  held = entries + held;
  if (!heldFiles.contains(name)) heldFiles.append(name);
}

bool holding() {
  QMutexLocker locked(&heldMutex);
  return holdingScopes > 0;
}

// Holds the values when writes are held; false when they are to be written now.
bool hold(const QString& file, const QList<Entry>& entries) {
  if (!holding()) return false;
  QList<Held> held;
  held.reserve(entries.size());
  const ParsedFile current = parsedFile(file);
  for (const Entry& e : entries) {
    const int at = current->key(e.section, e.key);
    held.append({e, at < 0 ? std::nullopt : std::optional<QString>(current->value(at))});
  }
  QMutexLocker locked(&heldMutex);
  if (holdingScopes == 0) return false;
  const QString name = heldName(file);
  if (!heldEntries().contains(name)) heldFiles.append(name);
  heldEntries()[name] += held;
  return true;
}

// The held values whose keys the file still holds as they were when each was written.
QList<Entry> stillOurs(const Parsed& current, const QList<Held>& held) {
  QList<Entry> out;
  out.reserve(held.size());
  for (const Held& h : held) {
    const int at = current.key(h.entry.section, h.entry.key);
    const std::optional<QString> now = at < 0 ? std::nullopt : std::optional<QString>(current.value(at));
    if (now == h.before) out.append(h.entry);
  }
  return out;
}

}  // namespace

// ---- reads --------------------------------------------------------------------------------

QString read(const QString& file, const QString& section, const QString& key) {
  if (const auto held = heldValue(file, section, key)) return cleanValue(*held);
  const ParsedFile parsed = parsedFile(file);
  const int at = parsed->key(section, key);
  return at < 0 ? QString() : parsed->value(at);
}

bool contains(const QString& file, const QString& section, const QString& key) {
  return heldValue(file, section, key) || parsedFile(file)->key(section, key) >= 0;
}

namespace {

// A file's lines being changed: the lines read keep their bytes unless a change replaces them;
// new lines are encoded as the file's own.
class Changes {
public:
  explicit Changes(ParsedFile source) : source_(std::move(source)) {
    rows_.reserve(source_->lines.size());
    for (int i = 0; i < source_->lines.size(); ++i) rows_.append({i, source_->lines[i], source_->blank[i], {}});
  }

  int size() const { return int(rows_.size()); }
  const Line& line(int i) const { return rows_[i].line; }
  bool blank(int i) const { return rows_[i].blank; }

  // Index range [begin, end) of the first section with that name; begin = -1 when missing.
  std::pair<int, int> findSection(const QString& section) const {
    const QString want = section.trimmed();
    int begin = -1;
    for (int i = 0; i < size(); ++i) {
      if (rows_[i].line.kind != Line::Section) continue;
      if (begin >= 0) return {begin, i};
      if (sameName(rows_[i].line.name, want)) begin = i + 1;
    }
    return {begin, size()};
  }

  int findKey(std::pair<int, int> range, const QString& key) const {
    const QString want = key.trimmed();
    for (int i = range.first; i < range.second; ++i)
      if (rows_[i].line.kind == Line::Key && sameName(rows_[i].line.name, want)) return i;
    return -1;
  }

  // A line that reads as text; one that already reads so keeps its bytes.
  void replace(int i, const QString& text) {
    if (textOf(i) != text) rows_[i] = made(text);
  }
  void insert(int i, const QString& text) { rows_.insert(i, made(text)); }
  void append(const QString& text) { rows_.append(made(text)); }
  void remove(int i) { rows_.removeAt(i); }

  // The file's new bytes; false when a line too long to read could not be copied from the file
  // (it changed since it was read).
  bool bytes(QByteArray& out) const {
    const textfile::ByteLines& read = source_->bytes;
    const bool windows1252 = !read.utf8();
    out.clear();
    out.reserve(read.data().size() + 256);
    for (int j = 0; j < size(); ++j) {
      const Row& row = rows_[j];
      if (row.from >= 0) {
        QByteArrayView raw = read.raw(row.from);
        if (source_->isHole(row.from)) {
          if (!source_->holeBytes(row.from, out)) return false;
          raw = raw.sliced(1);  // past the placeholder
        }
        out += raw;
        if (!raw.endsWith('\n') && !raw.endsWith('\r') && j + 1 < size()) out += read.lineBreak();
        continue;
      }
      out += textfile::encodeLine(row.text, windows1252);
      out += read.lineBreak();
    }
    return true;
  }

private:
  struct Row {
    int from;  // the line read, or -1 for a line made here
    Line line;
    bool blank;
    QString text;  // a made line's text
  };
  static Row made(const QString& text) { return {-1, classify(text), text.trimmed().isEmpty(), text}; }
  QString textOf(int i) const {
    const Row& row = rows_[i];
    if (row.from < 0) return row.text;
    // A line too long to read is never the text of a setting.
    return source_->isHole(row.from) ? QString() : source_->bytes.text(row.from);
  }

  ParsedFile source_;
  QList<Row> rows_;
};

// Sets one value in the section whose lines are [begin, end): the key's line replaced, or a new
// line after the section's last non-blank one, so the blank line before the next section stays.
// Answers the section's new end.
int putKey(Changes& lines, int begin, int end, const QString& key, const QString& value) {
  const QString entry = key.trimmed() + u'=' + value;
  if (const int at = lines.findKey({begin, end}, key); at >= 0) {
    lines.replace(at, entry);
    return end;
  }
  int insertAt = end;
  while (insertAt > begin && lines.blank(insertAt - 1)) --insertAt;
  lines.insert(insertAt, entry);
  return end + 1;
}

// Appends a section header; answers where its lines begin.
int appendSection(Changes& lines, const QString& section) {
  lines.append(u'[' + section.trimmed() + u']');
  return lines.size();
}

// Sets the values in the file's lines with the profile rules, as one write() after another would:
// each section found once, the values grouped by section in their order.
void putEntries(Changes& lines, const QList<Entry>& entries) {
  if (entries.isEmpty()) return;
  QHash<QString, int> headerAt;
  for (int i = 0; i < lines.size(); ++i) {
    const Line& l = lines.line(i);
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
    while (end < lines.size() && lines.line(end).kind != Line::Section) ++end;
    for (const Entry* e : bySection[s]) end = putKey(lines, begin, end, e->key, e->value);
  }
  for (const QString& s : order) {
    if (headerAt.contains(s)) continue;
    const QList<const Entry*>& group = bySection[s];
    const int begin = appendSection(lines, group.first()->section);
    int end = begin;
    for (const Entry* e : group) end = putKey(lines, begin, end, e->key, e->value);
  }
}

thread_local QString lastError;

// A write that does not happen: the caller is told by false, the user by the error log.
bool refuse(const QString& file, const QString& why) {
  lastError = why;
  modGeneral::logError(QStringLiteral("Settings not written to ") + QDir::toNativeSeparators(file) +
                       QStringLiteral(": ") + why);
  return false;
}

// Whether a line stays within kLongestLine bytes of UTF-8 (never fewer bytes than UTF-16 units,
// at most three per unit).
bool fits(const QString& line) {
  if (line.size() > kLongestLine) return false;
  return line.size() * 3 <= kLongestLine || line.toUtf8().size() <= kLongestLine;
}

// A value whose line the readers would pass over is refused whole: written, it would read back
// empty, and the next write of the key would add a second line.
bool refuseTooLong(const QString& file, const QList<Entry>& entries) {
  for (const Entry& e : entries) {
    if (fits(e.key.trimmed() + u'=' + e.value) && fits(u'[' + e.section.trimmed() + u']')) continue;
    refuse(file, QStringLiteral("the value of \"%1\" in [%2] is too long to keep (a line holds at most %3 bytes); "
                                "nothing was written")
                     .arg(e.key.trimmed().left(80), e.section.trimmed().left(80))
                     .arg(kLongestLine));
    return true;
  }
  return false;
}

std::atomic<int> lockWaitMs{500};

std::function<void(bool)>& heldLockWatcher() {
  static std::function<void(bool)> watcher;
  return watcher;
}

// This machine's run and this process's PID namespace: a process number written by a holder
// names the same process to a waiter only when both agree.
const QByteArray& whereWeRun() {
  static const QByteArray where = [] {
    QFile boot(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    const QByteArray bootId = boot.open(QIODevice::ReadOnly) ? boot.readAll().trimmed() : QByteArray();
    struct stat ns {};
    if (bootId.isEmpty() || ::stat("/proc/self/ns/pid", &ns) != 0) return QByteArray();
    return bootId + ' ' + QByteArray::number(quint64(ns.st_dev)) + ':' + QByteArray::number(quint64(ns.st_ino));
  }();
  return where;
}

const QByteArray kHolderTag = "vexo-settings-lock ";

}  // namespace

QByteArray holderLine() {
  return kHolderTag + QByteArray::number(qint64(::syscall(SYS_gettid))) + ' ' + whereWeRun() + '\n';
}

namespace {

// Whether the holder named in a lock file goes on with its turn: a thread of this machine and
// namespace that runs or waits for its disk. One that is stopped, hung asleep, of another machine
// or namespace, or not named (an older program) is not known to go on.
bool holderGoesOn(int fd) {
  char text[256];
  const ssize_t n = ::pread(fd, text, sizeof text, 0);
  if (n <= 0) return false;
  const QByteArray line = QByteArray(text, n).split('\n').value(0);
  if (!line.startsWith(kHolderTag) || whereWeRun().isEmpty()) return false;
  // "<tag><thread> <boot id> <namespace>"
  const QByteArray rest = line.mid(kHolderTag.size());
  const qsizetype space = rest.indexOf(' ');
  if (space <= 0 || rest.mid(space + 1) != whereWeRun()) return false;
  bool number = false;
  const qint64 thread = rest.left(space).toLongLong(&number);
  if (!number || thread <= 0) return false;
  QFile stat(QStringLiteral("/proc/%1/stat").arg(thread));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray fields = stat.read(512);
  // The state follows the command name, which is in parentheses and may hold any character.
  const qsizetype close = fields.lastIndexOf(')');
  if (close < 0 || close + 2 >= fields.size()) return false;
  const char state = fields[close + 2];
  return state == 'R' || state == 'D';
}

// A lock file, held by a kernel lock on it (flock) that the kernel drops with its holder: a
// program killed, stopped for good in a container, or of another machine leaves at most the file,
// which holds nothing. The holder removes the file while it still holds it, so a waiter that
// locked a file already removed tries again on the new one.
class SettingsLock {
public:
  enum Outcome { Taken, Busy, Unwritable };
  explicit SettingsLock(QString path) : path_(std::move(path)), name_(QFile::encodeName(path_)) {}
  ~SettingsLock() {
    if (fd_ < 0) return;
    if (held_) ::unlink(name_.constData());
    ::close(fd_);
  }
  SettingsLock(const SettingsLock&) = delete;
  SettingsLock& operator=(const SettingsLock&) = delete;

  // Waits while other programs take their turns, but at most waitMs for any one holder unless
  // it is seen going on with its turn (a busy machine, a slow disk), and mostMs in all: a holder
  // that keeps it past that (stopped, hung, or going on for ever) is not waited for again while
  // it still holds the same lock, so a string of writes costs one wait, not one each.
  Outcome take(int waitMs, qint64 mostMs) {
    QDeadlineTimer holderDeadline(waitMs);
    const QDeadlineTimer overall(mostMs);
    std::optional<Stuck> holder;
    bool lastTry = false;  // the wait ran out: the lock is tried once more before giving up
    int pause = 1;
    for (;;) {
      if (!open()) return Unwritable;
      struct stat mine {};
      if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        struct stat now {};
        if (::fstat(fd_, &mine) == 0 && ::stat(name_.constData(), &now) == 0 && mine.st_dev == now.st_dev &&
            mine.st_ino == now.st_ino) {
          held_ = true;
          // Who holds it, for those who wait meanwhile. A lock file that takes no text still
          // locks: the wait for this holder is bounded then.
          const QByteArray line = holderLine();
          [[maybe_unused]] const bool named =
              ::ftruncate(fd_, 0) == 0 && ::pwrite(fd_, line.constData(), size_t(line.size()), 0) == line.size();
          return Taken;
        }
        // Locked after its holder removed it: the lock is the file now in its place.
        ::close(fd_);
        fd_ = -1;
        continue;
      }
      if (errno != EWOULDBLOCK && errno != EINTR) return Unwritable;
      if (::fstat(fd_, &mine) != 0) return Unwritable;
      const Stuck seen{mine.st_dev, mine.st_ino, mine.st_ctim};
      if (!holder) {
        if (isStuck(seen)) return Busy;
      } else if (!holder->same(seen)) {
        holderDeadline.setRemainingTime(waitMs);  // another holder: the last one ended its turn
      }
      holder = seen;
      if (heldLockWatcher()) heldLockWatcher()(holderDeadline.hasExpired() || overall.hasExpired());
      if (holderDeadline.hasExpired() && holderGoesOn(fd_)) holderDeadline.setRemainingTime(waitMs);
      if (holderDeadline.hasExpired() || overall.hasExpired()) {
        // A holder that ended its turn since the lock was found held is not seen going on, yet
        // its lock is free: tried again at once before the write gives up.
        if (lastTry) {
          noteStuck(seen);
          return Busy;
        }
        lastTry = true;
        ::close(fd_);
        fd_ = -1;
        continue;
      }
      lastTry = false;
      ::close(fd_);
      fd_ = -1;
      QThread::msleep(1 + QRandomGenerator::global()->bounded(pause));
      pause = std::min(pause * 2, 16);
    }
  }
  const QString& fileName() const { return path_; }

private:
  bool open() {
    if (fd_ >= 0) return true;
    // Made here, it is shared as the folder says; one already there is opened as it is (its
    // holder may remove it meanwhile: it is made again then).
    for (int tries = 0; fd_ < 0 && tries < 100; ++tries) {
      fd_ = ::open(name_.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ >= 0) base::madeFile(path_);
      else if (errno == EEXIST) fd_ = ::open(name_.constData(), O_RDWR | O_CLOEXEC);
      if (fd_ >= 0 || errno != ENOENT) break;
    }
    // A lock file another user left (a data folder shared by a group) locks as well read-only.
    if (fd_ < 0 && errno == EACCES) fd_ = ::open(name_.constData(), O_RDONLY | O_CLOEXEC);
    return fd_ >= 0;
  }
  struct Stuck {
    dev_t device;
    ino_t inode;
    timespec changed;  // a number the file system gives again to a later file comes with other times
    bool same(const Stuck& o) const {
      return device == o.device && inode == o.inode && changed.tv_sec == o.changed.tv_sec &&
             changed.tv_nsec == o.changed.tv_nsec;
    }
  };
  static QMutex& stuckMutex() {
    static QMutex m;
    return m;
  }
  static QHash<QString, Stuck>& stuck() {
    static QHash<QString, Stuck> s;
    return s;
  }
  bool isStuck(const Stuck& seen) const {
    QMutexLocker locked(&stuckMutex());
    const auto it = stuck().constFind(path_);
    return it != stuck().constEnd() && it->same(seen);
  }
  void noteStuck(const Stuck& seen) const {
    QMutexLocker locked(&stuckMutex());
    stuck().insert(path_, seen);
  }

  QString path_;
  QByteArray name_;
  int fd_ = -1;
  bool held_ = false;
};

// Whether this thread runs the program's windows. It never waits on another program for more
// than a moment, whatever that program does: a holder that spins, or hangs on a dead disk, would
// otherwise freeze every window until the wait ends.
bool onWindowThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && qobject_cast<const QGuiApplication*>(app) && QThread::currentThread() == app->thread();
}

// How long a write may wait for the lock in all. Off the window thread, turns that keep passing
// from program to program, and a holder seen going on with its turn, are progress: waited for
// far longer than one holder, so that many programs writing at once on a busy machine all get
// theirs, yet not for ever.
qint64 mostLockWaitMs(int waitMs) { return onWindowThread() ? waitMs : qint64(waitMs) * 120; }

// Read, change and write the file under its lock, with the values held for it first; an
// unreadable file is never truncated, and the lines the change leaves alone keep their bytes
// (an old file's Windows-1252 text, a line too long to read).
template <typename Change>
bool update(const QString& file, Change change) {
  SettingsLock lock(file + QStringLiteral(".lock"));
  const int waitMs = lockWaitMs.load();
  switch (lock.take(waitMs, mostLockWaitMs(waitMs))) {
    case SettingsLock::Taken: break;
    case SettingsLock::Busy:
      return refuse(file, QStringLiteral("another program that is running keeps it locked (%1)")
                              .arg(QDir::toNativeSeparators(lock.fileName())));
    case SettingsLock::Unwritable:
      // A folder we cannot create a lock in is one we cannot write the file in either.
      return refuse(file, QStringLiteral("its folder cannot be written"));
  }
  bool readable = false;
  ParsedFile current = parsedFile(file, &readable);
  if (!readable && QFileInfo::exists(file)) return refuse(file, QStringLiteral("the file cannot be read"));
  const QList<Held> held = takeHeld(file);
  const QList<Entry> ours = stillOurs(*current, held);
  Changes lines(std::move(current));
  putEntries(lines, ours);
  change(lines);
  forgetReadFile(file);
  QByteArray bytes;
  if (!lines.bytes(bytes)) {
    restoreHeld(file, held);
    return refuse(file, QStringLiteral("another program changed it while it was being written"));
  }
  if (QString why; !textfile::writeAtomic(file, bytes, &why)) {
    restoreHeld(file, held);
    return refuse(file, QStringLiteral("the file could not be replaced (%1)")
                            .arg(why.isEmpty() ? QStringLiteral("a full disk, or no permission") : why));
  }
  // The lines just written are known: kept for the next read, which still compares them with
  // the file (another program may have written it since) until its times have settled.
  Look written;
  if (lookOf(file, written)) {
    auto parsed = std::make_shared<const Parsed>(compacted(bytes), file, written);
    QMutexLocker locked(&readFilesMutex);
    readFiles().insert(file, {written, std::move(parsed), false});
  }
  return true;
}

bool writeEntries(const QString& file, const QList<Entry>& entries) {
  if (refuseTooLong(file, entries)) return false;
  if (hold(file, entries)) return true;
  return update(file, [&](Changes& lines) { putEntries(lines, entries); });
}

}  // namespace

bool write(const QString& file, const QString& section, const QString& key, const QString& value) {
  if (section.trimmed().isEmpty() || key.trimmed().isEmpty()) return false;
  return writeEntries(file, {{section, key, value}});
}

bool removeKey(const QString& file, const QString& section, const QString& key) {
  if (section.trimmed().isEmpty() || key.trimmed().isEmpty()) return false;
  if (!QFileInfo::exists(file) && heldFor(file).isEmpty()) return true;
  return update(file, [&](Changes& lines) {
    const auto range = lines.findSection(section);
    if (range.first < 0) return;
    if (const int at = lines.findKey(range, key); at >= 0) lines.remove(at);
  });
}

bool writeAll(const QString& file, const QList<Entry>& entries) {
  if (entries.isEmpty()) return true;
  return writeEntries(file, entries);
}

QString lastWriteError() { return lastError; }

HeldWrites::HeldWrites() {
  QMutexLocker locked(&heldMutex);
  ++holdingScopes;
}

HeldWrites::~HeldWrites() { release(); }

bool HeldWrites::release() {
  if (!holding_) return true;
  holding_ = false;
  {
    QMutexLocker locked(&heldMutex);
    if (--holdingScopes > 0) return true;
  }
  return writeHeld();
}

bool writeHeld() {
  QStringList files;
  {
    QMutexLocker locked(&heldMutex);
    files = heldFiles;
  }
  bool written = true;
  for (const QString& file : files) {
    if (update(file, [](Changes&) {})) continue;
    written = false;
    // Told (false, the log) and not kept for later once nothing holds.
    QMutexLocker locked(&heldMutex);
    if (holdingScopes == 0 && heldEntries().remove(file)) heldFiles.removeOne(file);
  }
  return written;
}

void setLockWaitForTests(int milliseconds) { lockWaitMs = milliseconds; }

void shiftClockForTests(int seconds) { clockShift = seconds; }

void setHeldLockWatcherForTests(std::function<void(bool waitRanOut)> watcher) {
  heldLockWatcher() = std::move(watcher);
}

QList<std::pair<QString, QString>> valuesOfKey(const QString& file, const QString& key) {
  QList<std::pair<QString, QString>> out;
  const ParsedFile parsed = parsedFile(file);
  const QString want = folded(key);
  for (int s = 0; s < parsed->sections.size(); ++s) {
    const Parsed::Section& section = parsed->sections[s];
    const QString& name = parsed->lines[section.header].name;
    if (parsed->sectionAt.value(folded(name)) != s) continue;  // the first section of a name counts
    if (const int at = parsed->keyIn(section, want); at >= 0) out.append({name, parsed->value(at)});
  }
  for (const Entry& e : heldFor(file)) {
    if (!sameName(e.key.trimmed(), key.trimmed())) continue;
    const auto it = std::find_if(out.begin(), out.end(), [&](const auto& v) { return sameName(v.first, e.section.trimmed()); });
    if (it != out.end()) it->second = cleanValue(e.value);
    else out.append({e.section.trimmed(), cleanValue(e.value)});
  }
  return out;
}

namespace {
// The names with those held for the file added, each once, in the order first written.
void addHeldNames(QStringList& names, const QString& file, const std::function<std::optional<QString>(const Entry&)>& nameOf) {
  for (const Entry& e : heldFor(file)) {
    const std::optional<QString> name = nameOf(e);
    if (!name) continue;
    if (std::none_of(names.cbegin(), names.cend(), [&](const QString& n) { return sameName(n, *name); })) names << *name;
  }
}
}  // namespace

QStringList keys(const QString& file, const QString& section) {
  const ParsedFile parsed = parsedFile(file);
  QStringList out;
  if (const Parsed::Section* s = parsed->section(section)) {
    for (int i = s->header + 1; i < s->end; ++i)
      if (parsed->lines[i].kind == Line::Key) out << parsed->lines[i].name;
  }
  addHeldNames(out, file, [&](const Entry& e) -> std::optional<QString> {
    if (!sameName(e.section.trimmed(), section.trimmed())) return std::nullopt;
    return e.key.trimmed();
  });
  return out;
}

QStringList sections(const QString& file) {
  const ParsedFile parsed = parsedFile(file);
  QStringList out;
  for (const Parsed::Section& s : parsed->sections) out << parsed->lines[s.header].name;
  addHeldNames(out, file, [](const Entry& e) -> std::optional<QString> { return e.section.trimmed(); });
  return out;
}

}  // namespace ini
