#pragma once
// An ordered list of the values of one ID3v2 frame that a tag may carry more than once
// (commercial URLs, artist URLs, attached pictures). Positions count from 1. Every added item is
// kept under the key "I_" + item, so the same value is never listed twice; an item replaced in
// place through Item(index, value) is kept without a key.
//
// URL items are text; picture items are byte strings held one character per byte (Latin-1), so
// ItemBytes gives the exact bytes back.

#include <QByteArray>
#include <QString>
#include <QVector>
#include <optional>

class MultiFrameData {
public:
  int Count() const { return int(items_.size()); }

  // The item at a position; a position outside 1..Count raises error 5.
  QString Item(int index) const;
  QByteArray ItemBytes(int index) const { return Item(index).toLatin1(); }
  // Replaces the item at a position (the new item has no key); outside 1..Count raises error 5.
  void Item(int index, const QString& value);

  // Adds an item unless one with the same key is there. A text item is trimmed of blanks and cut
  // before its first NUL first. before/after place it (below 1: at/after position 1; past Count:
  // appended); neither given appends.
  void Add(const QString& item, std::optional<int> before = std::nullopt,
           std::optional<int> after = std::nullopt, bool byteItem = false);
  void AddBytes(const QByteArray& bytes) { Add(QString::fromLatin1(bytes), std::nullopt, std::nullopt, true); }

  // Removes the item at a position; outside 1..Count raises error 5.
  void Remove(int index);
  void Clear() { items_.clear(); }

private:
  struct Entry {
    QString key;  // empty: kept without a key
    QString value;
  };
  void check(int index) const;
  QVector<Entry> items_;
};
