#pragma once
// The registry of the suite: keys and typed values under the current user's and the machine's
// hives, kept in a key store of our own ("vexo/registry.ini" in the user's config folder).
// Key paths and value names match without regard to case. Only what the suite itself wrote is
// there, so the keys of other programs (games, media players) read as missing. Nothing is
// cached: every call reads the store afresh and every change is written atomically under a
// lock, so two programs can use it at once.

#include "platform/base/VbError.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <cstdint>

// The root key handles callers pass in hkey.
constexpr int32_t HKEY_CURRENT_USER = static_cast<int32_t>(0x80000001u);
constexpr int32_t HKEY_LOCAL_MACHINE = static_cast<int32_t>(0x80000002u);

// Value types (the DType of the writes).
constexpr int32_t REG_SZ = 1;
constexpr int32_t REG_EXPAND_SZ = 2;
constexpr int32_t REG_BINARY = 3;
constexpr int32_t REG_DWORD = 4;
constexpr int32_t REG_MULTI_SZ = 7;

// Result codes of DeleteValue.
constexpr int32_t ERROR_SUCCESS = 0;
constexpr int32_t ERROR_FILE_NOT_FOUND = 2;
constexpr int32_t ERROR_ACCESS_DENIED = 5;

// One item of EnumRegistryValues: element 0 the value's name, element 1 its value.
struct RegistryValueItem {
  QString name;
  QVariant value;
};

// A collection keyed by name without regard to case, in enumeration order (1-based as the
// callers count).
template <typename T>
class RegistryCollection {
public:
  int Count() const { return static_cast<int>(items_.size()); }
  // An index outside 1 to Count raises 9.
  const T& Item(int index) const {
    if (index < 1 || index > Count()) vb::raise(9);
    return items_.at(index - 1).second;
  }
  bool Contains(const QString& key) const { return find(key) >= 0; }
  // An invalid key raises 5, as a keyed collection does.
  const T& Item(const QString& key) const;
  void Add(const T& item, const QString& key) {
    if (!Contains(key)) items_.push_back({key, item});
  }

private:
  int find(const QString& key) const {
    for (int i = 0; i < items_.size(); ++i)
      if (items_[i].first.compare(key, Qt::CaseInsensitive) == 0) return i;
    return -1;
  }
  QVector<std::pair<QString, T>> items_;
};

class clsREg {
public:
  int32_t hkey() const { return hkey_; }
  void setHkey(int32_t value) { hkey_ = value; }
  QString KeyRoot() const { return keyRoot_; }
  void setKeyRoot(const QString& value) { keyRoot_ = value; }
  QString Subkey() const { return subkey_; }
  void setSubkey(const QString& value) { subkey_ = value; }

  // The key path KeyRoot + "\" + Subkey can be opened under hkey.
  bool KeyExists() const;
  // Creates KeyRoot + "\" + KeyName (Subkey when not given) with the keys above it: "0" when it
  // was created or already existed, the empty text on failure.
  QString CreateKey() const { return CreateKey(subkey_); }
  QString CreateKey(const QString& KeyName) const;
  // Deletes KeyRoot + "\" + KeyName with its values when it has no sub-keys; always 0.
  int32_t DeleteKey(const QString& KeyName) const;
  // Deletes a value of the key path: ERROR_SUCCESS, or ERROR_FILE_NOT_FOUND when the key or
  // value is missing, ERROR_ACCESS_DENIED when the store could not be written.
  int32_t DeleteValue(const QString& ValueName) const;

  // The sub-key names of KeyName under hkey (of hkey itself when KeyName is empty), in the order
  // of their names; empty when the key cannot be opened.
  RegistryCollection<QString> EnumRegistryKeys(int32_t hkey, QString KeyName) const;
  // The values of that key in the order they were created: text, expanded text, bytes as
  // two-digit upper-case hex separated by blanks, the 32-bit integer, or the strings of a
  // multi-string joined by ",".
  RegistryCollection<RegistryValueItem> EnumRegistryValues(int32_t hkey, QString KeyName) const;

  // The value of the key path: a QString (types 1, 2, 7), a QByteArray (3) or an int32_t (4);
  // DefaultValue (an invalid QVariant, "Empty", when not given) when the key or value is missing
  // or the text is empty.
  QVariant GetRegistryValue(QString ValueName, const QVariant& DefaultValue = QVariant()) const;
  // Writes a value of the type DType into the existing key path (a missing key is never
  // created): true when it was written. Type 3 takes a QByteArray and type 4 anything CLng
  // converts; other values raise 13 (or 6 for an overflow). Any other DType writes nothing.
  bool SetRegistryValue(QString ValueName, const QVariant& value, int32_t DType) const;

  // No other computer's registry can be reached: the read answers "Error!", the write False,
  // as when the connection fails.
  QVariant ReadRemoteRegistryValue(const QString& sRemoteComputer, int32_t hkey, const QString& ValueName,
                                   const QString& KeyPath = QString()) const;
  bool WriteRemoteRegistryValue(const QString& sRemoteComputer, int32_t hkey, const QString& ValueName,
                                const QVariant& value, int32_t DType, const QString& KeyPath = QString()) const;

  // Item cut before its first NUL character; Item itself is cut too.
  static QString TrimNull(QString& Item);

  // The store's file; follows the user's config folder at every call.
  static QString storePath();
  // Why the last write of the store on this thread failed, in the system's words.
  static QString lastWriteError();

private:
  QString keyPath() const { return keyRoot_ + u'\\' + subkey_; }

  int32_t hkey_ = 0;
  QString keyRoot_;
  QString subkey_;
};

template <typename T>
const T& RegistryCollection<T>::Item(const QString& key) const {
  const int at = find(key);
  if (at < 0) vb::raise(5);
  return items_.at(at).second;
}
