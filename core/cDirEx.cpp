#include "core/cDirEx.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// ---- pattern matching ----

struct Token {
  enum Kind { Star, AnyChar, Digit, Literal, Set } kind;
  explicit Token(Kind k, char32_t c = 0) : kind(k), ch(c) {}
  char32_t ch = 0;
  bool negated = false;
  std::vector<std::pair<char32_t, char32_t>> ranges;
};

// Every token but Star stands for exactly one character.
std::vector<Token> tokenize(const std::u32string& pattern, bool likeSyntax) {
  std::vector<Token> tokens;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char32_t c = pattern[i];
    if (c == U'*') {
      if (tokens.empty() || tokens.back().kind != Token::Star) tokens.emplace_back(Token::Star);
    } else if (c == U'?') {
      tokens.emplace_back(Token::AnyChar);
    } else if (likeSyntax && c == U'#') {
      tokens.emplace_back(Token::Digit);
    } else if (likeSyntax && c == U'[' && pattern.find(U']', i + 1) != std::u32string::npos) {
      const std::size_t close = pattern.find(U']', i + 1);
      Token set(Token::Set);
      std::size_t j = i + 1;
      if (j < close && pattern[j] == U'!') {
        set.negated = true;
        ++j;
      }
      // "[]" stands for no character at all: it adds no token.
      const bool empty = j == close && !set.negated;
      for (; j < close; ++j) {
        if (j + 2 < close && pattern[j + 1] == U'-') {
          set.ranges.emplace_back(pattern[j], pattern[j + 2]);
          j += 2;
        } else {
          set.ranges.emplace_back(pattern[j], pattern[j]);
        }
      }
      if (!empty) tokens.push_back(std::move(set));
      i = close;
    } else {
      tokens.emplace_back(Token::Literal, c);
    }
  }
  return tokens;
}

bool tokenTakes(const Token& t, char32_t c) {
  switch (t.kind) {
    case Token::AnyChar: return true;
    case Token::Digit: return c >= U'0' && c <= U'9';
    case Token::Literal: return t.ch == c;
    case Token::Set: {
      const bool inList = std::any_of(t.ranges.begin(), t.ranges.end(),
                                      [c](const auto& r) { return c >= r.first && c <= r.second; });
      return inList != t.negated;
    }
    case Token::Star: break;
  }
  return false;
}

// Greedy match with a return to the last star: enough because every other token takes one character.
bool matchTokens(const std::vector<Token>& tokens, const std::u32string& name) {
  std::size_t t = 0, n = 0;
  std::size_t starToken = std::u32string::npos, starName = 0;
  while (n < name.size()) {
    if (t < tokens.size() && tokens[t].kind == Token::Star) {
      starToken = t++;
      starName = n;
    } else if (t < tokens.size() && tokenTakes(tokens[t], name[n])) {
      ++t;
      ++n;
    } else if (starToken != std::u32string::npos) {
      t = starToken + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (t < tokens.size() && tokens[t].kind == Token::Star) ++t;
  return t == tokens.size();
}

std::u32string codePoints(const QString& text) {
  const QList<uint> ucs4 = text.toUcs4();
  return std::u32string(ucs4.begin(), ucs4.end());
}

// A search pattern prepared once per search: the system's case-blind match (with the rule that
// "name.*" also takes "name") and the case-sensitive one.
struct CompiledPattern {
  bool takesEveryName = false;
  // "*" and a run of plain ASCII characters ("*.mp3"): an ASCII name matches when it ends with
  // them without regard to case, which is what the token match answers for it, at a fraction of
  // the cost. Empty when the pattern is of any other form.
  QByteArray asciiSuffix;
  std::vector<Token> folded;
  std::vector<Token> foldedWithoutExtension;  // empty unless the pattern ends with ".*"
  bool hasExtensionRule = false;
  std::vector<Token> like;

  explicit CompiledPattern(const QString& pattern) {
    takesEveryName = pattern == u"*.*" || pattern == u"*";
    folded = tokenize(codePoints(pattern.toCaseFolded()), false);
    hasExtensionRule = pattern.endsWith(u".*");
    if (hasExtensionRule) foldedWithoutExtension = tokenize(codePoints(pattern.chopped(2).toCaseFolded()), false);
    like = tokenize(codePoints(pattern), true);
    const QStringView tail = QStringView(pattern).mid(1);
    const bool plainTail = pattern.startsWith(u'*') && !tail.isEmpty() && !hasExtensionRule &&
                           std::all_of(tail.begin(), tail.end(), [](QChar c) {
                             return c.unicode() > 0 && c.unicode() < 0x80 && c != u'*' && c != u'?';
                           });
    if (plainTail) asciiSuffix = tail.toLatin1().toLower();
  }
  // The system's match of a name whose bytes are all ASCII (then the name is those bytes), for a
  // pattern with an ASCII suffix.
  bool asciiSuffixMatch(const QByteArray& raw) const {
    const qsizetype n = asciiSuffix.size();
    if (raw.size() < n) return false;
    const char* end = raw.constData() + raw.size() - n;
    for (qsizetype i = 0; i < n; ++i)
      if (asciiLower(end[i]) != asciiSuffix[i]) return false;
    return true;
  }
  static char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; }
  bool systemMatch(const QString& name) const {
    if (takesEveryName) return true;
    const std::u32string foldedName = codePoints(name.toCaseFolded());
    return matchTokens(folded, foldedName) || (hasExtensionRule && matchTokens(foldedWithoutExtension, foldedName));
  }
  bool likeMatch(const QString& name) const { return matchTokens(like, codePoints(name)); }
};

// ---- file system ----

QString normaliseFolder(const QString& path) {
  if (path.size() > 1 && path.endsWith(u'/')) return path.chopped(1);
  return path;
}

bool isFolder(const QString& path) {
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool pathExists(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

struct Entry {
  QByteArray raw;
  // The name as text. An ASCII name is its own bytes, and is made into text only when the entry
  // is reported or entered: most entries of a music folder are sorted and matched by their bytes.
  QString name;
  bool isFolder = false;  // a real folder, not a link to one: the only kind the walk enters
  bool isText = true;     // the name is valid UTF-8, so the text name opens the entry
  bool isAscii = false;

  const QString& text() {
    if (isAscii && name.isEmpty()) name = QString::fromLatin1(raw);
    return name;
  }
};

bool isAsciiName(const char* name, std::size_t& length) {
  unsigned char any = 0;
  const char* p = name;
  for (; *p; ++p) any |= static_cast<unsigned char>(*p);
  length = static_cast<std::size_t>(p - name);
  return any < 0x80;
}

// Two ASCII names compared as QString::compare compares them without regard to case: code unit
// by code unit with A-Z taken as a-z, then the shorter first.
int compareAsciiFolded(const QByteArray& a, const QByteArray& b) {
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(CompiledPattern::asciiLower(a[i]));
    const unsigned char y = static_cast<unsigned char>(CompiledPattern::asciiLower(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool listedBefore(const Entry& a, const Entry& b) {
  const int folded = a.isAscii && b.isAscii
                         ? compareAsciiFolded(a.raw, b.raw)
                         : QString::compare(a.name, b.name, Qt::CaseInsensitive);
  if (folded != 0) return folded < 0;
  return a.raw < b.raw;
}

// Opens a folder for listing. A path longer than the system's limit cannot be opened whole: it
// is then opened one folder at a time, so the entries of such a folder can still be told.
DIR* openFolder(const QByteArray& raw) {
  if (DIR* dir = ::opendir(raw.constData())) return dir;
  if (errno != ENAMETOOLONG || !raw.startsWith('/')) return nullptr;
  int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (const QByteArray& part : raw.split('/')) {
    if (fd < 0) return nullptr;
    if (part.isEmpty()) continue;
    const int next = ::openat(fd, part.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    fd = next;
  }
  if (fd < 0) return nullptr;
  DIR* dir = ::fdopendir(fd);
  if (!dir) ::close(fd);
  return dir;
}

// Closes the folder listing on every path out of a level.
struct DirHandle {
  DIR* dir = nullptr;
  ~DirHandle() { close(); }
  void close() {
    if (dir) ::closedir(dir);
    dir = nullptr;
  }
};

// The entry's attributes, or -1 when it vanished since the listing. size: its length when it
// is a regular file or a link to one, else -1.
qint32 attributesOf(int folderFd, const Entry& entry, const QString& name, qint64& size) {
  size = -1;
  struct stat info {};
  if (::fstatat(folderFd, entry.raw.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) return -1;
  qint32 attributes = 0;
  if (S_ISLNK(info.st_mode)) {
    attributes |= cDirEx::AttrReparsePoint;
    struct stat target {};
    // A dangling link keeps only the link bit.
    if (::fstatat(folderFd, entry.raw.constData(), &target, 0) == 0) info = target;
    else info.st_mode = S_IFLNK | S_IWUSR;
  }
  if (S_ISREG(info.st_mode)) size = info.st_size;
  if (S_ISDIR(info.st_mode)) attributes |= cDirEx::AttrDirectory;
  if (!(info.st_mode & S_IWUSR)) attributes |= cDirEx::AttrReadOnly;
  if (name.startsWith(u'.')) attributes |= cDirEx::AttrHidden;
  return attributes;
}

}  // namespace

// The folders on the way from the start folder down to the current one, by device and inode:
// a bind mount that shows a folder inside itself is not entered a second time.
struct cDirEx::Walk {
  explicit Walk(const QString& pattern) : pattern(pattern) {}
  CompiledPattern pattern;
  std::set<std::pair<dev_t, ino_t>> ancestors;
  // The file system of the start folder, once listed.
  std::optional<dev_t> device;
  // Pending window events last ran this long ago (invalid: not yet in this search).
  QElapsedTimer sinceEvents;
  unsigned polls = 0;
};

cDirEx::cDirEx(QObject* parent) : QObject(parent) {}

cDirEx::~cDirEx() = default;

void cDirEx::StopSearch() { status_ = StatusStopped; }

bool cDirEx::matchesSystemPattern(const QString& name, const QString& pattern) {
  return CompiledPattern(pattern).systemMatch(name);
}

bool cDirEx::matchesLikePattern(const QString& name, const QString& pattern) {
  return CompiledPattern(pattern).likeMatch(name);
}

namespace {
// Often enough for a Cancel button and a repainted splash, rarely enough to cost nothing.
constexpr qint64 kEventIntervalMs = 25;
}  // namespace

bool cDirEx::poll(Walk& walk) {
  // The clock is read at every 32nd entry: an entry takes far less than the interval.
  if (!walk.sinceEvents.isValid() || ((++walk.polls & 31) == 0 && walk.sinceEvents.elapsed() >= kEventIntervalMs)) {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
    walk.sinceEvents.start();
  }
  return status_ == StatusOk;
}

void cDirEx::SearchFile(const QString& Pathname, qint32 Attributes, qint32 NotAttributes) {
  if (Pathname.isEmpty()) {
    status_ = StatusPathMissing;
  } else {
    try {
      fileCount_ = 0;
      status_ = StatusOk;
      attributes_ = Attributes;
      notAttributes_ = NotAttributes;
      QString folder;
      if (splitPath(Pathname, folder)) {
        Walk walk(pattern_);
        walkFolder(walk, folder, QFile::encodeName(folder), true);
        if (fileCount_ == 0 && status_ == StatusOk) status_ = StatusNothingFound;
      }
    } catch (...) {
      status_ = StatusError;
    }
  }
  Q_EMIT Finished(fileCount_, status_);
}

bool cDirEx::splitPath(const QString& pathname, QString& folder) {
  const bool trailingSlash = pathname.endsWith(u'/');
  QString full = QDir::cleanPath(QDir::isAbsolutePath(pathname) ? pathname : QDir::currentPath() + u'/' + pathname);
  if (trailingSlash && !full.endsWith(u'/')) full += u'/';

  const qsizetype slash = full.lastIndexOf(u'/');
  const QString name = full.mid(slash + 1);
  const QString head = slash <= 0 ? QStringLiteral("/") : full.left(slash);

  if (trailingSlash && isFolder(full)) {
    folder = normaliseFolder(full);
    pattern_ = QStringLiteral("*.*");
    return true;
  }
  if (!trailingSlash && pathExists(full)) {
    folder = normaliseFolder(head);
    pattern_ = name;
    return true;
  }
  pattern_ = name.isEmpty() ? QStringLiteral("*.*") : name;
  folder = normaliseFolder(head);
  if (!isFolder(folder)) {
    status_ = StatusPathMissing;
    return false;
  }
  return true;
}

// The folder's path travels as text for the events and as the file system's own bytes for the
// listing, so a name that is not valid in the locale's encoding is still entered; its entries
// are told as unreadable names.
void cDirEx::walkFolder(Walk& walk, const QString& folder, const QByteArray& rawFolder, bool folderIsText) {
  if (!poll(walk)) return;
  const QString folderPath = folder.endsWith(u'/') ? folder : folder + u'/';
  const QByteArray rawFolderPath = rawFolder.endsWith('/') ? rawFolder : rawFolder + '/';
  if (walk.device && skipFolders_.contains(folderPath)) return;

  // The full listing: every entry, then sorted, so reports and descent share one order.
  // A folder that cannot be read is still visited; it simply has no entries.
  DirHandle listing;
  listing.dir = openFolder(rawFolder);
  if (!listing.dir) {
    const int err = errno;
    Q_EMIT UnreadableFolder(folder, QString::fromLocal8Bit(std::strerror(err)));
  }
  std::vector<Entry> entries;
  std::pair<dev_t, ino_t> identity{};
  if (listing.dir) {
    struct stat self {};
    if (::fstat(::dirfd(listing.dir), &self) == 0) {
      if (!walk.device) walk.device = self.st_dev;
      else if (sameFileSystem_ && self.st_dev != *walk.device) return;
      identity = {self.st_dev, self.st_ino};
      if (!walk.ancestors.insert(identity).second) return;
    }
    errno = 0;
    while (const dirent* item = ::readdir(listing.dir)) {
      if (!poll(walk)) return;
      std::size_t length = 0;
      const bool ascii = isAsciiName(item->d_name, length);
      if (item->d_name[0] == '.' && (length == 1 || (length == 2 && item->d_name[1] == '.'))) continue;
      Entry entry;
      entry.raw = QByteArray(item->d_name, static_cast<qsizetype>(length));
      entry.isAscii = ascii;
      if (!ascii) {
        entry.name = QFile::decodeName(entry.raw);
        // Invalid bytes decode to U+FFFD; a name may also hold that character itself.
        entry.isText = !entry.name.contains(QChar::ReplacementCharacter) || QFile::encodeName(entry.name) == entry.raw;
      }
      if (item->d_type == DT_DIR) {
        entry.isFolder = true;
      } else if (item->d_type == DT_UNKNOWN) {
        struct stat info {};
        entry.isFolder = ::fstatat(::dirfd(listing.dir), item->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                         S_ISDIR(info.st_mode);
      }
      entries.push_back(std::move(entry));
    }
    // Beside a name that is not ASCII, names are compared as text.
    if (!std::all_of(entries.begin(), entries.end(), [](const Entry& e) { return e.isAscii; }))
      for (Entry& entry : entries) entry.text();
    std::sort(entries.begin(), entries.end(), listedBefore);
  }

  Q_EMIT CurrentFolder(folder);

  for (Entry& entry : entries) {
    if (!poll(walk)) return;
    const bool matches = entry.isAscii && !walk.pattern.asciiSuffix.isEmpty() ? walk.pattern.asciiSuffixMatch(entry.raw)
                                                                              : walk.pattern.systemMatch(entry.text());
    if (!matches) continue;
    const QString& name = entry.text();
    if (caseSensitive_ && !walk.pattern.likeMatch(name)) continue;
    qint64 size = -1;
    const qint32 attributes = attributesOf(::dirfd(listing.dir), entry, name, size);
    if (attributes < 0) continue;
    if (attributes_ != 0 && (attributes & attributes_) != attributes_) continue;
    if (notAttributes_ != 0 && (attributes & notAttributes_) != 0) continue;
    if (!folderIsText || !entry.isText) {
      Q_EMIT UnreadableName(folderPath, rawFolderPath + entry.raw);
      continue;
    }
    if (rawFolderPath.size() + entry.raw.size() >= PATH_MAX) {  // PATH_MAX counts the final NUL
      Q_EMIT PathTooLong(folderPath, rawFolderPath + entry.raw);
      continue;
    }
    ++fileCount_;
    currentFileSize_ = size;
    Q_EMIT CurrentFile(folderPath, name, attributes & ~AttrNormal);
    currentFileSize_ = -1;
  }
  listing.close();

  if (recursive_) {
    for (Entry& entry : entries) {
      if (entry.isFolder) walkFolder(walk, folderPath + entry.text(), rawFolderPath + entry.raw, folderIsText && entry.isText);
      if (status_ != StatusOk) break;
    }
  }
  if (identity != std::pair<dev_t, ino_t>{}) walk.ancestors.erase(identity);
}
