#include "browser/AutoComplete.h"

#include "platform/base/Dialogs.h"
#include "platform/base/VbError.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

constexpr int kBackspace = 8;
constexpr int kDelete = 46;

// A failure of one member: a box with the exclamation icon titled "Error!".
void showUnexpected(const QString& prefix) {
  vb::captureCurrentException();
  ui::msgBox(prefix + QStringLiteral("Unexpected Error #") + QString::number(vb::Err().Number) + u' ' +
                 vb::Err().Description,
             QStringLiteral("Error!"), ui::Icon::Warning);
  vb::Err().Clear();
}

// The key code CheckKey is given: Backspace and Delete as the Windows virtual keys, which are
// the only codes it tells apart; other keys never give 8 or 46 (the full stop is 190).
int keyCodeOf(const QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Backspace: return kBackspace;
    case Qt::Key_Delete: return kDelete;
    case Qt::Key_Period: return 190;
    default: return event->key();
  }
}

}  // namespace

AutoComplete::AutoComplete(QObject* parent) : QObject(parent) {}

void AutoComplete::Init() {
  try {
    values_.open(databasePathName_, tableName_, fieldName_);
  } catch (...) {
    showUnexpected(QString());
  }
}

bool AutoComplete::CheckKey(int keyCode) {
  suppress_ = keyCode == kBackspace || keyCode == kDelete;
  return suppress_;
}

bool AutoComplete::autoComplete() {
  // Writing the completion changes the box again; that change is not completed once more.
  if (completing_ || suppress_ || !theTextbox_ || theTextbox_->text().isEmpty()) return false;
  completing_ = true;
  bool done = false;
  try {
    const QString typed = theTextbox_->text();
    QString value;
    if (values_.findFirst(typed, value)) {
      theTextbox_->setText(value);
      // From just after the typed characters to the end of the text.
      theTextbox_->setSelection(int(qMin(typed.size(), value.size())), int(value.size()));
      done = true;
    }
  } catch (...) {
    showUnexpected(QStringLiteral("AutoComplete(): "));
  }
  completing_ = false;
  return done;
}

void AutoComplete::connectTextbox() {
  QLineEdit* box = theTextbox_;
  if (!box || filteredBox_ == box) return;
  if (filteredBox_) {  // another box, still alive: it is no longer completed
    filteredBox_->removeEventFilter(this);
    for (const auto& connection : boxConnections_) disconnect(connection);
  }
  box->installEventFilter(this);
  filteredBox_ = box;
  // A widget still sends events (focus out, hide) while it is destroyed, when it is no longer a
  // QLineEdit: from then on the box is only an address, never read through its type.
  boxConnections_ = {connect(box, &QLineEdit::textChanged, this, [this] { autoComplete(); }),
                     connect(box, &QObject::destroyed, this, [this](QObject* gone) {
                       if (filteredBox_ == gone) filteredBox_ = nullptr;
                     })};
}

bool AutoComplete::eventFilter(QObject* watched, QEvent* event) {
  // Only a key press is looked at, and a box being destroyed gets none.
  if (event->type() == QEvent::KeyPress && watched == filteredBox_) CheckKey(keyCodeOf(static_cast<QKeyEvent*>(event)));
  return QObject::eventFilter(watched, event);
}
