#pragma once
// "About": the product line, the credits and the maker's web address as a link.

#include "platform/ui/AboutBox.h"

class frmAbout : public ui::AboutBox {
  Q_OBJECT
public:
  explicit frmAbout(QWidget* parent = nullptr);

  // The address shown and opened.
  static QString WebAddress();
};
