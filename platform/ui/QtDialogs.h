#pragma once
// The real dialogs: Qt message boxes, input boxes and file and folder pickers.

#include "platform/base/Dialogs.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace ui {

// Windows that stay on top (the start-up's splash) would cover a dialog: while one of these
// guards lives they are hidden, and they come back when it ends.
class OnTopWindowsAside {
public:
  OnTopWindowsAside();
  ~OnTopWindowsAside();
  OnTopWindowsAside(const OnTopWindowsAside&) = delete;
  OnTopWindowsAside& operator=(const OnTopWindowsAside&) = delete;

private:
  QList<QPointer<QWidget>> hidden_;
};

class QtDialogs : public Dialogs {
public:
  // Dialogs are owned by the given window when it is set (the program's main window).
  void setOwner(QWidget* owner) { owner_ = owner; }

  Answer message(const QString& text, const QString& title, Buttons buttons, Icon icon) override;
  int choose(const QString& text, const QString& title, const QStringList& buttons, Icon icon) override;
  QString input(const QString& prompt, const QString& title, const QString& defaultText) override;
  QString password(const QString& prompt, const QString& title) override;
  QString openFile(const QString& title, const QString& filter, const QString& startFolder) override;
  QString saveFile(const QString& title, const QString& filter, const QString& startFolder,
                   const QString& fileName) override;
  QString pickFolder(const QString& title, const QString& startFolder) override;

private:
  QWidget* owner_ = nullptr;
};

}  // namespace ui
