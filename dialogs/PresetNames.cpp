/*
 * Checks, stores and lists the names of presets, each of which is a section of its own in the
 * settings file, while two list sections record which window a name belongs to. A new name passes
 * through askName and refusal before store writes it. Look-ups go through modIni::INISection,
 * which the next GetINISection may refill, so keys are copied out first.
 */
#include "dialogs/PresetNames.h"

#include "core/ToldFailures.h"
#include "core/modIni.h"
#include "platform/base/Dialogs.h"
#include "platform/base/VbError.h"

#include <QCoreApplication>

#include <QStringList>

namespace presets {

QString findListSection() { return QStringLiteral("find_presets"); }
QString randomizeListSection() { return QStringLiteral("randomize_presets"); }

namespace {

// Every key of the section, also those with an empty value.
QStringList sectionKeys(const QString& section) {
  QStringList keys;
  const int n = modIni::GetINISection(section);
  // Bounded by n because a missing section answers 0 and leaves the previous section's keys in
  // place.
  for (int i = 1; i <= n && i < modIni::INISection.size(); ++i) keys << modIni::INISection[i].key;
  return keys;
}

bool sectionExists(const QString& section) { return modIni::GetINISection(section) > 0; }

}  // namespace

QString refusal(const QString& name, const QString& ownList) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return QStringLiteral("A preset name cannot be blank.");
  if (trimmed.startsWith(u';')) return QStringLiteral("A preset name cannot start with \";\".");
  for (const QChar c : name) {
    // The name serves as section header and as key, and these characters delimit both in an INI
    // file.
    if (c == u'[' || c == u']' || c == u'=')
      return QStringLiteral("A preset name cannot hold \"[\", \"]\" or \"=\".");
    if (c.category() == QChar::Other_Control) return QStringLiteral("A preset name cannot hold control characters.");
  }
  const QString otherList = ownList.compare(findListSection(), Qt::CaseInsensitive) == 0 ? randomizeListSection()
                                                                                          : findListSection();
  const auto inList = [&](const QString& list) {
    return sectionKeys(list).contains(trimmed, Qt::CaseInsensitive);
  };
  const QString taken = QStringLiteral("\"%1\" already names other settings; choose another name.").arg(trimmed);
  // The fixed sections, whether they exist yet or not.
  static const QStringList reserved = {QStringLiteral("options"), QStringLiteral("Skin"), findListSection(),
                                       randomizeListSection()};
  if (reserved.contains(trimmed, Qt::CaseInsensitive)) return taken;
  if (inList(otherList)) return taken;
  // A section in the window's own list is a preset that may be saved again; one that is not listed
  // there belongs to something else.
  if (sectionExists(trimmed) && !inList(ownList)) return taken;
  return QString();
}

QString truthText(bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); }

// Takes "True" and "False" in any case, or a whole number: " -1 " is true, "0" false, while "yes"
// or empty text raises a type mismatch.
bool truthValue(const QString& text) {
  if (text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) return true;
  if (text.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0) return false;
  bool ok = false;
  const int n = text.trimmed().toInt(&ok);
  if (!ok) vb::raise(vb::ErrTypeMismatch);
  return n != 0;
}

bool storedTruth(const QString& preset, const QString& key) {
  const QString text = modIni::GetINI(preset, key);
  try {
    return truthValue(text);
  } catch (const vb::VbError&) {
    // Has to leave by raising, as no truth value follows it.
    modGeneral::unusableValue(modIni::IniFile, preset, key, text, QStringLiteral("True, False or a number"));
  }
}

QStringList listedNames(const QString& listSection) {
  QStringList names;
  const int n = modIni::GetINISection(listSection);
  // A key with an empty value is not offered, yet sectionKeys still counts it, so its name stays
  // usable for this list.
  for (int i = 1; i <= n && i < modIni::INISection.size(); ++i)
    if (!modIni::INISection[i].value.isEmpty()) names << modIni::INISection[i].key;
  return names;
}

QString askName(const QString& proposed, const QString& ownList) {
  const QString title = QCoreApplication::applicationName();
  const QString name = ui::dialogs().input(QStringLiteral("Enter Name of preset to save"), title, proposed);
  if (name.isEmpty()) return {};
  const QString refused = refusal(name, ownList);
  if (!refused.isEmpty()) {
    ui::msgBox(refused, title, ui::Icon::Warning);
    return {};
  }
  return name.trimmed();
}

void store(const QString& key, const QVector<modIni::IniKeyValue>& keys, const QString& ownList) {
  // The settings go first: if storing them raises, the name is not listed. The list entry's value
  // repeats the name, so it is not empty and listedNames finds it.
  if (!keys.isEmpty()) modIni::StoreINIKeys(key, keys);
  modIni::StoreINI(ownList, key, key);
}

}  // namespace presets
