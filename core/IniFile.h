#pragma once
// INI files with the Windows profile rules: section and key names match without regard to case
// or surrounding blanks; values come back trimmed, without one pair of enclosing quotes; a write
// replaces the key in place, appends it to its section or appends the section, creating the
// file when missing; only removeKey deletes a line. Every call looks at the file afresh, so another
// program's writes are seen: a file is decoded once and its lines reused while its inode, size and
// times stay the same (and, while those times are too recent to tell a change in place, its bytes
// too). A line longer than kLongestLine (a damaged file) is kept byte for byte but never read
// (nor held in memory: a write copies it from the file), and no write makes one. Writes are atomic
// and serialised across processes by a kernel lock on a lock file, which ends with its holder
// whatever way it ends. A write waits for another program's lock only a moment for any one holder
// that is stopped or asleep; on the thread that runs the program's windows, a moment in all,
// whatever the holder does (a window must not freeze behind a program that spins or hangs on a
// dead disk); elsewhere it waits on while the holder goes on with its turn or the lock passes
// from program to program, up to a minute. A write that does not happen answers false and says
// why in the error log.

#include <QString>
#include <QStringList>

#include <functional>

namespace ini {

// The longest line a settings file keeps readable, in bytes of UTF-8, line break not counted. No
// program of the suite writes a value anywhere near it.
constexpr qsizetype kLongestLine = qsizetype(1) << 20;

// The value, or the empty text when the file, section or key is missing.
QString read(const QString& file, const QString& section, const QString& key);
// True when the key is present (even with an empty value).
bool contains(const QString& file, const QString& section, const QString& key);
// False when the value was not written: the file could not be written, another program held its
// lock for longer than a write waits, or the line would be longer than kLongestLine. The
// file is then left as it was, and the error log says why.
bool write(const QString& file, const QString& section, const QString& key, const QString& value);
// Removes the key's line from the section (names compared as write() compares them); the other
// lines, blank ones included, stay as they were. True when the key is gone afterwards (also when
// it was never there); false when the file could not be written.
bool removeKey(const QString& file, const QString& section, const QString& key);
// The key names of the section in file order (empty when the section is missing).
QStringList keys(const QString& file, const QString& section);
// The section names in file order.
QStringList sections(const QString& file);

// Many values written in one pass: the file is read once, every value set with the same rules as
// write(), and the file written once. For rebuilding a whole settings file of many sections. False
// as write() says; a value too long refuses them all.
struct Entry {
  QString section, key, value;
};
bool writeAll(const QString& file, const QList<Entry>& entries);
// Every value of one key name, by section name (as the file spells it), first section wins.
QList<std::pair<QString, QString>> valuesOfKey(const QString& file, const QString& key);

// Why the last write of this thread that answered false did not happen.
QString lastWriteError();

// While one lives, the writes of this process to settings files are held in memory, where every
// read sees them, and each file is written once when the last one ends: a program start that
// sets a dozen values rewrites each file once instead of a dozen times. A write refused outright
// (a line too long) still answers false at once; one that fails when the file is written is
// told by release() and the error log. A key another program changes in the file while its value
// is held keeps that program's value: that change is the later one.
class HeldWrites {
public:
  HeldWrites();
  ~HeldWrites();
  HeldWrites(const HeldWrites&) = delete;
  HeldWrites& operator=(const HeldWrites&) = delete;
  // Stops holding for this scope and, when no other scope holds, writes what is held. False
  // when some file could not be written.
  bool release();

private:
  bool holding_ = true;
};
// Writes every value held so far at once, holding on (for a program about to end).
bool writeHeld();

// What a writer writes into the lock file it holds: its thread, with this machine's run and its
// process namespace, so that one who waits can tell whether it goes on with its turn.
QByteArray holderLine();

// For tests: how long a write waits for the lock one other program holds (default half a second),
// which is all a write on the window thread waits; elsewhere the most is 120 times as long.
void setLockWaitForTests(int milliseconds);

// For tests: seconds added to the clock that tells whether a file's times have settled, so a
// file just written counts as one left alone for a while.
void shiftClockForTests(int seconds);

// For tests: called each time a write finds the lock held, before it looks at the holder, with
// whether its wait for that holder has run out. Empty to stop.
void setHeldLockWatcherForTests(std::function<void(bool waitRanOut)> watcher);

}  // namespace ini
