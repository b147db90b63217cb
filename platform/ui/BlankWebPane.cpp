/*
 * Fills the pane with one centred label, held by a layout that resizes it.
 */
#include "platform/ui/BlankWebPane.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ui {

BlankWebPane::BlankWebPane(const QString& message, QWidget* parent) : WebPane(parent), message_(new QLabel(message, this)) {
  message_->setObjectName(QStringLiteral("webPaneMessage"));
  message_->setAlignment(Qt::AlignCenter);
  // Unwrapped, a long message would force a wide pane.
  message_->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(message_);
}

}  // namespace ui
