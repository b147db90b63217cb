#pragma once
// The program's icon in the desktop's notification area. The right button opens the icon's
// menu; the left button and double clicks do nothing.

#include <QIcon>
#include <QObject>
#include <QRect>
#include <QString>

class QMenu;
class QSystemTrayIcon;

namespace sys {

class TrayIcon : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;
  // False when the desktop has no notification area to show the icon in.
  virtual bool isAvailable() const = 0;
  virtual void setMenu(QMenu* menu) = 0;
  virtual void add(const QIcon& icon, const QString& tip) = 0;
  virtual void remove() = 0;
  virtual bool isShown() const = 0;
  virtual QString tip() const = 0;
  // Where the icon is on the screen; empty while it is not embedded.
  virtual QRect geometry() const = 0;
};

class QtTrayIcon : public TrayIcon {
  Q_OBJECT
public:
  explicit QtTrayIcon(QObject* parent = nullptr);
  bool isAvailable() const override;
  void setMenu(QMenu* menu) override;
  void add(const QIcon& icon, const QString& tip) override;
  void remove() override;
  bool isShown() const override;
  QString tip() const override;
  QRect geometry() const override;

private:
  QSystemTrayIcon* icon_;
};

// For tests: a notification area that is there unless told otherwise.
class FakeTrayIcon : public TrayIcon {
  Q_OBJECT
public:
  using TrayIcon::TrayIcon;
  void setAvailable(bool on) { available_ = on; }
  bool isAvailable() const override { return available_; }
  void setMenu(QMenu* menu) override { menu_ = menu; }
  QMenu* menu() const { return menu_; }
  void add(const QIcon&, const QString& tip) override {
    shown_ = true;
    tip_ = tip;
    ++adds_;
  }
  void remove() override { shown_ = false; }
  bool isShown() const override { return shown_; }
  QString tip() const override { return tip_; }
  QRect geometry() const override { return shown_ ? QRect(0, 0, 22, 22) : QRect(); }
  int adds() const { return adds_; }

private:
  bool available_ = true;
  bool shown_ = false;
  int adds_ = 0;
  QString tip_;
  QMenu* menu_ = nullptr;
};

}  // namespace sys
