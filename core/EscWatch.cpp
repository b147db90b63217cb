#include "core/EscWatch.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace app {

EscWatch::EscWatch() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

EscWatch::~EscWatch() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

bool EscWatch::eventFilter(QObject* watched, QEvent* event) {
  // The press is taken here: it asks the job to stop and must not also close or trigger
  // whatever window has the focus meanwhile.
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    stop_ = true;
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace app
