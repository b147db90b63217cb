#pragma once
// The embedded player's panel over the fake player, in a shown window with a stand-in tag panel.

#include "platform/media/FakePlayer.h"
#include "playback/PlayerPanel.h"

#include <QWidget>

namespace testing_support {

struct FakePanel {
  media::FakePlayer player;
  QWidget host;
  QWidget* picId3 = new QWidget(&host);
  playback::PlayerPanel panel{&player, picId3, &host};
  FakePanel() { host.show(); }
};

}  // namespace testing_support
