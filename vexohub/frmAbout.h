#pragma once
// The start center's about box, with the maker's web address.

#include "platform/ui/AboutBox.h"

namespace vexohub {

class frmAbout : public ui::AboutBox {
  Q_OBJECT
public:
  explicit frmAbout(QWidget* parent = nullptr);
};

}  // namespace vexohub
