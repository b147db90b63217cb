#pragma once
// nookjuke's about box.

#include "platform/ui/AboutBox.h"

namespace nookjuke {

class frmAbout : public ui::AboutBox {
  Q_OBJECT
public:
  explicit frmAbout(QWidget* parent = nullptr);
};

}  // namespace nookjuke
