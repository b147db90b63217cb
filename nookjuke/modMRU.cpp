/*
 * Keeps two recent lists in step between the settings file, the main window's lists and its menus.
 * An add rewrites one list in the file and then reloads both from it, so the menus show what the
 * file holds rather than what was passed in. Everything works on the window given to setWindow,
 * and without one the calls do nothing.
 */
#include "nookjuke/modMRU.h"

#include "core/CompanionShared.h"
#include "core/modFileFunctions.h"
#include "core/modIni.h"
#include "core/modMRU.h"
#include "nookjuke/frmMain.h"
#include "nookjuke/modGeneral.h"
#include "platform/base/ShownText.h"
#include "platform/base/VbError.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace nookjuke::modMRU {

namespace {
// A QPointer turns null when the window is destroyed, so a late call ends at the null checks.
QPointer<frmMain> window;
const QString kFiles = QStringLiteral("MRU Files");
const QString kPlaylists = QStringLiteral("MRU Files2");

QString key(int n) { return QStringLiteral("FileMRU") + QString::number(n); }

// The list of the section as it loads: slot 0 empty, then the usable entries in key order.
QStringList load(const QString& section) {
  // Slot 0 is a filler that lets entry n match menu item n. Unusable entries leave no gap: if only
  // keys 1 and 3 pass, they become slots 1 and 2.
  QStringList list{QString()};
  for (int n = 1; n <= MaxEntries; ++n) {
    const QString v = ::modIni::GetINI(section, key(n));
    if (v.size() > 2 && companion::passesExistenceTest(v)) list.append(v);
  }
  return list;
}

void show(const QStringList& list, const QVector<QAction*>& items) {
  const int count = std::min(static_cast<int>(list.size()) - 1, MaxEntries);
  for (int n = 1; n <= MaxEntries; ++n) {
    QAction* item = items.at(n);
    if (n <= count) {
      item->setText(QString::number(n) + QStringLiteral(".)  ") +
                    ui::literalCaption(modFileFunctions::Get_FileName(list.at(n))));
      item->setData(list.at(n));
      item->setVisible(true);
    } else {
      item->setVisible(false);
    }
  }
}

void add(QStringList& list, const QString& section, const QString& file) {
  QStringList entries = list.mid(1);
  entries = ::modMRU::Added(entries, file, MaxEntries, Qt::CaseInsensitive);
  QVector<::modIni::IniKeyValue> values;
  // All eight keys are written, the unused ones empty, so no older entry survives. With three
  // entries, keys 4 to 8 become empty.
  for (int n = 1; n <= MaxEntries; ++n) values.append({key(n), n <= entries.size() ? entries.at(n - 1) : QString()});
  ::modIni::WriteINIKeys(section, values);
  // This reassigns the window's list that the parameter list refers to; entries is a separate
  // copy.
  GetFileMRU();
}
}  // namespace

void setWindow(frmMain* w) { window = w; }

void GetFileMRU() {
  if (!window) return;
  try {
    // A menu whose list is empty is disabled: it would open as a blank strip.
    window->FileMRU = load(kFiles);
    if (window->FileMRU.size() > 1) Show_FileMRU();
    window->mnuRecentFiles->menuAction()->setEnabled(window->FileMRU.size() > 1);
    window->FileMRU2 = load(kPlaylists);
    if (window->FileMRU2.size() > 1) Show_FileMRU2();
    window->mnuRecentPlaylists->menuAction()->setEnabled(window->FileMRU2.size() > 1);
  } catch (...) {
    vb::captureCurrentException();
  }
  modGeneral::Show_Error(QStringLiteral("GetFileMRU()"));
}

void Show_FileMRU() {
  if (window) show(window->FileMRU, window->mnuFileMRU);
}

void Show_FileMRU2() {
  if (window) show(window->FileMRU2, window->mnuFileMRU2);
}

void Add_FileMRU(const QString& file) {
  if (window) add(window->FileMRU, kFiles, file);
}

void Add_FileMRU2(const QString& file) {
  if (window) add(window->FileMRU2, kPlaylists, file);
}

}  // namespace nookjuke::modMRU
