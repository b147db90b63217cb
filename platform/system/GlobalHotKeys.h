#pragma once
// Keys that reach the program whatever window has the focus: passive key grabs on the X11 root
// window of the default screen. A grab is exact about modifiers, so every key is grabbed also
// with Caps Lock, Num Lock and both, and a press is matched with those two ignored. On a
// platform that is not X11 (Wayland, offscreen) nothing is grabbed and nothing is reported.

#include <QAbstractNativeEventFilter>
#include <QVector>

#include <cstdint>
#include <functional>

namespace sys {

class GlobalHotKeys : public QAbstractNativeEventFilter {
public:
  // X11 modifier masks.
  static constexpr uint16_t Shift = 1, Control = 4, Alt = 8, Super = 64;
  // The keysyms of the keys the programs use.
  static constexpr uint32_t KeyPrior = 0xff55, KeyNext = 0xff56, KeyEnd = 0xff57, KeyHome = 0xff50, KeyDelete = 0xffff;

  GlobalHotKeys() = default;
  ~GlobalHotKeys() override;
  GlobalHotKeys(const GlobalHotKeys&) = delete;
  GlobalHotKeys& operator=(const GlobalHotKeys&) = delete;

  // Grabs the key for id. False when nothing was grabbed: not on X11, a key the keyboard does
  // not have, or one that another program holds already.
  bool grab(int id, uint32_t keysym, uint16_t modifiers);
  // Lets every grabbed key go.
  void ungrabAll();
  bool isGrabbed(int id) const;

  // Receives the id of each grabbed key pressed; set before the filter is installed.
  void setHandler(std::function<void(int id)> handler) { handler_ = std::move(handler); }
  // Installs or removes this as the application's native event filter.
  void install();
  void uninstall();

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
  struct Grab {
    int id;
    uint8_t keycode;
    uint16_t modifiers;
  };
  QVector<Grab> grabs_;
  std::function<void(int)> handler_;
  bool installed_ = false;
};

}  // namespace sys
