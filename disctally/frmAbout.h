#pragma once
// disctally's about box: the version, the maker's web address, and a hidden picture that
// Ctrl and a key show.

#include "platform/ui/AboutBox.h"

namespace disctally {

class frmAbout : public ui::AboutBox {
  Q_OBJECT
public:
  explicit frmAbout(QWidget* parent = nullptr);
};

}  // namespace disctally
