#pragma once
// What the options window changes beyond itself, announced for the window that shows those
// settings (vexo2's main window) to apply: the options window knows no main window.

#include <QObject>
#include <QString>

namespace dialogs {

class OptionsEvents : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;

Q_SIGNALS:
  // A check box was set, by a click or by the window's opening; key as stored in [options].
  void optionSet(const QString& key, bool on);
  // Exit, after the player mode is stored: the player picked (0 Internal, 1 Winamp, 2 Windows
  // Media Player, -1 none), "Use Gridlines" as its box shows it, and whether a lyric editor is set.
  void exited(int pickedPlayer, bool gridLines, bool lyricEditorSet);
};

}  // namespace dialogs
