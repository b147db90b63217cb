#pragma once
// What the walks over the main window's table of commands share: a command started from its own
// control as a user starts it, a user who works the windows a command opens, and the files the
// program ships, put into a test's program folder.

#include "mainwindow/MainCommands.h"
#include "mainwindow/frmMain.h"
#include "platform/ui/ReportListView.h"
#include "tests/support/TempRoot.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

namespace testing_support {

// Starts a command from its own control, as the user does: the menu item or toolbar item
// triggered, the button clicked, the key pressed in the list, the star or icon clicked, the list's
// row (from 1) double-clicked. False when the window has no control of it.
inline bool startFromItsControl(frmMain& window, const mainwindow::Command& command, int row) {
  const QString name = QString::fromLatin1(command.name);
  for (QAction* action : window.findChildren<QAction*>()) {
    if (mainwindow::commandOfControl(action->objectName()) != &command) continue;
    action->setEnabled(true);
    action->trigger();
    return true;
  }
  for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
    if (mainwindow::commandOfControl(button->objectName()) != &command) continue;
    button->setEnabled(true);
    button->click();
    return true;
  }
  if (command.listKey == 107 || command.listKey == 109) {
    QTest::keyClick(window.ListView1, command.listKey == 107 ? Qt::Key_Plus : Qt::Key_Minus, Qt::KeypadModifier);
    return true;
  }
  if (command.listKey == 46) {
    QTest::keyClick(window.ListView1, Qt::Key_Delete);
    return true;
  }
  if (name == QLatin1String("imgRating") || name == QLatin1String("imgMood")) {
    QLabel* image = (name == QLatin1String("imgRating") ? window.imgRating : window.imgMood).value(0);
    image->setVisible(true);
    QTest::mouseClick(image, Qt::LeftButton);
    return true;
  }
  if (name == QLatin1String("ListView1_DblClick")) {
    const QRect cell = window.ListView1->visualRect(window.ListView1->model()->index(row - 1, 0));
    QTest::mouseDClick(window.ListView1->viewport(), Qt::LeftButton, {}, cell.center());
    return true;
  }
  return false;
}

// While it lives, a window a command opens is used as a user would: its lists set to the entry
// Rock where they hold one (else their first), its first button pressed, then closed.
class WindowsUser {
public:
  WindowsUser() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      for (QWidget* top : QApplication::topLevelWidgets())
        if (!modal && top->isVisible() && top->isModal()) modal = top;
      if (!modal) return;
      if (used_.contains(modal)) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        return;
      }
      used_.insert(modal);
      for (QComboBox* box : modal->findChildren<QComboBox*>()) {
        const int rock = box->findText(QStringLiteral("Rock"));
        box->setCurrentIndex(rock >= 0 ? rock : 0);
      }
      const QList<QPushButton*> buttons = modal->findChildren<QPushButton*>();
      if (!buttons.isEmpty()) buttons.first()->click();
    });
    timer_.start(50);
  }

private:
  QSet<QWidget*> used_;
  QTimer timer_;
};

// The export templates and the skins as the program ships them (from VEXO_TEST_SHIPPED when a
// test that runs itself as another user names a copy that user can reach), and the list of moods
// by genre, into the program folder; the folder they were taken from.
inline QString installShippedFiles(const TempRoot& root) {
  const QString resources = qEnvironmentVariable("VEXO_TEST_SHIPPED", QStringLiteral(VEXO_SKINS_SOURCE "/.."));
  for (const char* shipped : {"templates", "skins"}) {
    const QString from = resources + u'/' + QLatin1String(shipped);
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString file = it.next();
      const QString to = root.file(QLatin1String(shipped) + file.mid(from.size()));
      QDir().mkpath(QFileInfo(to).absolutePath());
      QFile::copy(file, to);
    }
  }
  QFile::copy(resources + QStringLiteral("/vexo_moodgenresettings.ini"), root.file(QStringLiteral("vexo_moodgenresettings.ini")));
  return resources;
}

// A normal user's places that refuse writes: every file below folder read-only, every folder
// (folder itself too) without write permission; and the permissions given back.
inline void takeWriting(const QString& folder) {
  QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
  QStringList folders{folder};
  while (it.hasNext()) {
    const QString path = it.next();
    if (QFileInfo(path).isDir()) folders << path;
    else ::chmod(QFile::encodeName(path).constData(), 0444);
  }
  for (const QString& f : folders) ::chmod(QFile::encodeName(f).constData(), 0555);
}
inline void makeWritable(const QString& folder) {
  ::chmod(QFile::encodeName(folder).constData(), 0755);
  QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    ::chmod(QFile::encodeName(path).constData(), QFileInfo(path).isDir() ? 0755 : 0644);
  }
}

}  // namespace testing_support
