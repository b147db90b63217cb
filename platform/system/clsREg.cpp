#include "platform/system/clsREg.h"

#include "platform/base/TextFile.h"
#include "platform/base/VbConv.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QUrl>
#include <QtEndian>

// The store is a text file of sections and values:
//   [HKEY_CURRENT_USER\Software\vexo2\Options]
//   Show Tips at Startup=1:1
//   Data=3:01 AB FF
// A section is a key's full path; a value line is its name, "=", its type, ":" and its data.
// Names and texts are percent-encoded where they hold "%", "=", "[", "]", ";" or control
// characters (NULs of multi-strings included), so any value survives the file unchanged;
// binary and other types are hexadecimal bytes, a 32-bit value is its decimal number.
// The profile files of the settings cannot hold this (they trim values, cannot delete, and
// have no empty keys), hence a format of its own.

namespace {

struct StoredValue {
  QString name;
  int32_t type = 0;
  QByteArray data;  // text types: UTF-8; REG_DWORD: 4 bytes little-endian; others: raw bytes
};

struct StoredKey {
  QString path;  // hive name and key names joined by "\"
  QVector<StoredValue> values;
};

struct Store {
  QVector<StoredKey> keys;
  bool readable = true;
};

bool isTextType(int32_t type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

QByteArray encode(const QString& text) {
  return QUrl::toPercentEncoding(text, QByteArrayLiteral(" !\"#$&'()*+,/:<>?@\\^`{|}"));
}
QString decodeText(const QByteArray& encoded) { return QUrl::fromPercentEncoding(encoded); }

QString hiveName(int32_t hkey) {
  if (hkey == HKEY_CURRENT_USER) return QStringLiteral("HKEY_CURRENT_USER");
  if (hkey == HKEY_LOCAL_MACHINE) return QStringLiteral("HKEY_LOCAL_MACHINE");
  return {};
}

// The full path of a key under a hive, empty key names dropped ("a\\b\" is "a\b"); the empty
// text for a root handle the store does not have.
QString fullPath(int32_t hkey, const QString& path) {
  const QString hive = hiveName(hkey);
  if (hive.isEmpty()) return {};
  QStringList parts{hive};
  for (const QString& part : path.split(u'\\', Qt::SkipEmptyParts)) parts << part;
  return parts.join(u'\\');
}

bool isHiveRoot(const QString& path) { return !path.contains(u'\\'); }

bool samePath(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool isBelow(const QString& path, const QString& ancestor) {
  return path.size() > ancestor.size() + 1 && path.at(ancestor.size()) == u'\\' &&
         samePath(path.left(ancestor.size()), ancestor);
}

QByteArray hexBytes(const QByteArray& data) { return data.toHex(' ').toUpper(); }

StoredKey* findKey(Store& store, const QString& path) {
  for (StoredKey& key : store.keys)
    if (samePath(key.path, path)) return &key;
  return nullptr;
}

// A key can be opened when it was created; a hive root always can.
bool keyExists(Store& store, const QString& path) {
  return !path.isEmpty() && (isHiveRoot(path) || findKey(store, path) != nullptr);
}

StoredKey& ensureKey(Store& store, const QString& path) {
  if (StoredKey* key = findKey(store, path)) return *key;
  store.keys.push_back({path, {}});
  return store.keys.back();
}

Store load() {
  Store store;
  QFile file(clsREg::storePath());
  if (!file.exists()) return store;
  if (!file.open(QIODevice::ReadOnly)) {
    store.readable = false;
    return store;
  }
  const QList<QByteArray> lines = file.readAll().split('\n');
  StoredKey* current = nullptr;
  for (QByteArray line : lines) {
    if (line.endsWith('\r')) line.chop(1);
    if (line.isEmpty() || line.startsWith(';')) continue;
    if (line.startsWith('[') && line.endsWith(']')) {
      current = &ensureKey(store, decodeText(line.mid(1, line.size() - 2)));
      continue;
    }
    const int eq = line.indexOf('=');
    const int colon = line.indexOf(':', eq + 1);
    if (!current || eq < 0 || colon < 0) continue;  // a line we did not write: leave it out
    StoredValue value;
    value.name = decodeText(line.left(eq));
    value.type = line.mid(eq + 1, colon - eq - 1).toInt();
    const QByteArray data = line.mid(colon + 1);
    if (isTextType(value.type)) {
      value.data = QByteArray::fromPercentEncoding(data);
    } else if (value.type == REG_DWORD) {
      value.data.resize(4);
      qToLittleEndian<int32_t>(static_cast<int32_t>(data.toLongLong()), value.data.data());
    } else {
      value.data = QByteArray::fromHex(data);
    }
    current->values.push_back(value);
  }
  return store;
}

thread_local QString lastWriteReason;

bool save(const Store& store) {
  QByteArray out = QByteArrayLiteral("; vexo registry store\r\n");
  for (const StoredKey& key : store.keys) {
    out += "\r\n[" + encode(key.path) + "]\r\n";
    for (const StoredValue& value : key.values) {
      QByteArray data;
      if (isTextType(value.type)) {
        data = encode(QString::fromUtf8(value.data));
      } else if (value.type == REG_DWORD) {
        data = QByteArray::number(value.data.size() >= 4 ? qFromLittleEndian<int32_t>(value.data.constData()) : 0);
      } else {
        data = value.data.toHex();
      }
      out += encode(value.name) + '=' + QByteArray::number(value.type) + ':' + data + "\r\n";
    }
  }
  return textfile::writeAtomic(clsREg::storePath(), out, &lastWriteReason);
}

int findValue(const StoredKey& key, const QString& name) {
  for (int i = 0; i < key.values.size(); ++i)
    if (samePath(key.values[i].name, name)) return i;
  return -1;
}

// Changes to the store run one at a time across programs: read, change, write back whole.
template <typename Change>
bool update(Change change) {
  const QString path = clsREg::storePath();
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
  QLockFile lock(path + QStringLiteral(".lock"));
  lock.setStaleLockTime(10000);
  if (!lock.tryLock(5000)) return false;
  Store store = load();
  if (!store.readable) return false;  // never replace a store we could not read
  if (!change(store)) return false;
  return save(store);
}

// Environment references "%NAME%" replaced by their values; unknown names stay as written.
QString expandEnvironment(const QString& text) {
  QString out;
  int pos = 0;
  while (pos < text.size()) {
    const int open = text.indexOf(u'%', pos);
    const int close = open < 0 ? -1 : text.indexOf(u'%', open + 1);
    if (close < 0) {
      out += text.mid(pos);
      break;
    }
    out += text.mid(pos, open - pos);
    const QString name = text.mid(open + 1, close - open - 1);
    if (!name.isEmpty() && qEnvironmentVariableIsSet(name.toLocal8Bit().constData())) {
      out += qEnvironmentVariable(name.toLocal8Bit().constData());
      pos = close + 1;
    } else {
      out += u'%' + name;
      pos = close;  // the closing "%" may open the next reference
    }
  }
  return out;
}

// The text of a text value without its closing NULs, as the platform hands it back.
QString storedText(const StoredValue& value) {
  QString text = QString::fromUtf8(value.data);
  while (text.endsWith(QChar(0))) text.chop(1);
  return text;
}

QByteArray dataOf(const QVariant& value, int32_t type) {
  if (isTextType(type)) return value.toString().toUtf8();
  if (type == REG_BINARY) {
    if (value.typeId() != QMetaType::QByteArray) vb::raise(13);
    return value.toByteArray();
  }
  int32_t number = 0;
  switch (value.typeId()) {
    case QMetaType::QString: number = vb::CLng(value.toString()); break;
    case QMetaType::Bool: number = value.toBool() ? -1 : 0; break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::UChar: number = vb::CLng(value.toDouble()); break;
    case QMetaType::UnknownType: number = 0; break;  // Empty converts to 0
    default: vb::raise(13);
  }
  QByteArray data(4, '\0');
  qToLittleEndian<int32_t>(number, data.data());
  return data;
}

}  // namespace

QString clsREg::lastWriteError() { return lastWriteReason; }

QString clsREg::storePath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/vexo/registry.ini");
}

bool clsREg::KeyExists() const {
  Store store = load();
  return keyExists(store, fullPath(hkey_, keyPath()));
}

QString clsREg::CreateKey(const QString& KeyName) const {
  const QString path = fullPath(hkey_, keyRoot_ + u'\\' + KeyName);
  if (path.isEmpty()) return {};
  const bool done = update([&](Store& store) {
    QStringList parts = path.split(u'\\');
    for (int n = 2; n <= parts.size(); ++n) ensureKey(store, QStringList(parts.mid(0, n)).join(u'\\'));
    return true;
  });
  return done ? QStringLiteral("0") : QString();
}

int32_t clsREg::DeleteKey(const QString& KeyName) const {
  const QString path = fullPath(hkey_, keyRoot_ + u'\\' + KeyName);
  if (path.isEmpty() || isHiveRoot(path)) return 0;
  update([&](Store& store) {
    for (const StoredKey& key : store.keys)
      if (isBelow(key.path, path)) return false;  // a key with sub-keys stays
    for (int i = 0; i < store.keys.size(); ++i)
      if (samePath(store.keys[i].path, path)) {
        store.keys.remove(i);
        return true;
      }
    return false;
  });
  return 0;
}

int32_t clsREg::DeleteValue(const QString& ValueName) const {
  const QString path = fullPath(hkey_, keyPath());
  int32_t result = ERROR_FILE_NOT_FOUND;
  const bool written = update([&](Store& store) {
    StoredKey* key = findKey(store, path);
    const int at = key ? findValue(*key, ValueName) : -1;
    if (at < 0) return false;
    key->values.remove(at);
    result = ERROR_SUCCESS;
    return true;
  });
  if (result == ERROR_SUCCESS && !written) result = ERROR_ACCESS_DENIED;
  return result;
}

RegistryCollection<QString> clsREg::EnumRegistryKeys(int32_t hkey, QString KeyName) const {
  RegistryCollection<QString> names;
  Store store = load();
  const QString path = fullPath(hkey, KeyName);
  if (!keyExists(store, path)) return names;
  QStringList found;
  for (const StoredKey& key : store.keys) {
    if (!isBelow(key.path, path)) continue;
    const QString child = key.path.mid(path.size() + 1).section(u'\\', 0, 0);
    if (!found.contains(child, Qt::CaseInsensitive)) found << child;
  }
  std::sort(found.begin(), found.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  for (const QString& name : found) names.Add(name, name);
  return names;
}

RegistryCollection<RegistryValueItem> clsREg::EnumRegistryValues(int32_t hkey, QString KeyName) const {
  RegistryCollection<RegistryValueItem> items;
  Store store = load();
  const StoredKey* key = findKey(store, fullPath(hkey, KeyName));
  if (!key) return items;  // a missing key, or a hive root that never held a value
  for (const StoredValue& value : key->values) {
    QVariant converted;
    switch (value.type) {
      case REG_SZ: converted = storedText(value); break;
      case REG_EXPAND_SZ: converted = expandEnvironment(storedText(value)); break;
      case REG_BINARY: converted = QString::fromLatin1(hexBytes(value.data)); break;
      case REG_DWORD:
        if (value.data.size() >= 4) converted = qFromLittleEndian<int32_t>(value.data.constData());
        break;
      case REG_MULTI_SZ: converted = storedText(value).replace(QChar(0), u','); break;
      default: break;
    }
    items.Add({value.name, converted}, value.name);
  }
  return items;
}

QVariant clsREg::GetRegistryValue(QString ValueName, const QVariant& DefaultValue) const {
  Store store = load();
  const StoredKey* key = findKey(store, fullPath(hkey_, keyPath()));
  const int at = key ? findValue(*key, ValueName) : -1;
  if (at < 0) return DefaultValue;
  const StoredValue& value = key->values[at];
  switch (value.type) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
      const QString text = storedText(value);
      if (text.isEmpty()) return DefaultValue;
      return value.type == REG_SZ ? text : expandEnvironment(text);
    }
    case REG_BINARY: return value.data;
    case REG_DWORD:
      if (value.data.size() < 4) return DefaultValue;
      return qFromLittleEndian<int32_t>(value.data.constData());
    case REG_MULTI_SZ: {
      const QString text = storedText(value);
      if (text.section(QChar(0), 0, 0).isEmpty()) return DefaultValue;
      return text;
    }
    default: return DefaultValue;
  }
}

bool clsREg::SetRegistryValue(QString ValueName, const QVariant& value, int32_t DType) const {
  const QString path = fullPath(hkey_, keyPath());
  if (path.isEmpty()) return false;
  if (!isTextType(DType) && DType != REG_BINARY && DType != REG_DWORD) return false;
  return update([&](Store& store) {
    if (!keyExists(store, path)) return false;
    const QByteArray data = dataOf(value, DType);
    StoredKey& key = ensureKey(store, path);
    if (const int at = findValue(key, ValueName); at >= 0) {
      key.values[at].type = DType;
      key.values[at].data = data;
    } else {
      key.values.push_back({ValueName, DType, data});
    }
    return true;
  });
}

QVariant clsREg::ReadRemoteRegistryValue(const QString&, int32_t, const QString&, const QString&) const {
  return QStringLiteral("Error!");
}

bool clsREg::WriteRemoteRegistryValue(const QString&, int32_t, const QString&, const QVariant&, int32_t,
                                      const QString&) const {
  return false;
}

QString clsREg::TrimNull(QString& Item) {
  const int at = Item.indexOf(QChar(0));
  if (at >= 0) Item.truncate(at);
  return Item;
}
