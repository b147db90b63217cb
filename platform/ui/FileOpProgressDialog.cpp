#include "platform/ui/FileOpProgressDialog.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QProgressDialog>

#include <algorithm>

namespace ui {

namespace {
constexpr int kSteps = 1000;  // the bar counts per mille: byte counts do not fit its int range
}

FileOpProgressDialog::FileOpProgressDialog(QWidget* owner, int showAfterMs)
    : owner_(owner ? owner : QApplication::activeWindow()), showAfterMs_(showAfterMs) {}

FileOpProgressDialog::~FileOpProgressDialog() = default;

std::unique_ptr<FileOpProgress> FileOpProgressDialog::create() { return std::make_unique<FileOpProgressDialog>(); }

void FileOpProgressDialog::start(const QString& title, qint64 total) {
  title_ = label_ = title;
  total_ = total;
  done_ = 0;
  finished_ = false;
  running_.start();
  if (dialog_) {
    dialog_->setWindowTitle(title_);
    dialog_->setLabelText(label_);
  }
}

void FileOpProgressDialog::setFile(const QString& from, const QString& to) {
  label_ = QFileInfo(from).fileName();
  if (!to.isEmpty()) label_ += QStringLiteral("\nto ") + QFileInfo(to).absolutePath();
  if (dialog_) dialog_->setLabelText(label_);
}

int FileOpProgressDialog::step() const {
  return total_ > 0 ? static_cast<int>(std::min<qint64>(kSteps, done_ * kSteps / total_)) : 0;
}

void FileOpProgressDialog::show() {
  if (!dialog_) {
    // Made only now: a QProgressDialog starts a timer of its own that would show it at any
    // later moment, over a question the job asks in between.
    dialog_ = std::make_unique<QProgressDialog>(owner_.data());
    dialog_->setObjectName(QStringLiteral("FileOpProgressDialog"));
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setRange(0, kSteps);
    // The label names the file at work: it shows as the characters it is, never as markup.
    if (auto* label = dialog_->findChild<QLabel*>()) label->setTextFormat(Qt::PlainText);
    dialog_->setWindowTitle(title_);
    dialog_->setLabelText(label_);
    // Its own showing ends that timer; later showings are ours alone.
    QMetaObject::invokeMethod(dialog_.get(), "forceShow", Qt::DirectConnection);
  }
  dialog_->setValue(step());
  dialog_->show();
}

void FileOpProgressDialog::setDone(qint64 done) {
  done_ = done;
  if (finished_) return;
  if (dialog_ && dialog_->isVisible()) {
    dialog_->setValue(step());
  } else if (running_.isValid() && running_.elapsed() >= showAfterMs_ && !cancelled()) {
    show();
  }
  // Paints and timers run always; the user's clicks and keys only once the window is there to
  // take them (it blocks the window behind it), so nothing else starts in the meantime.
  QCoreApplication::processEvents(dialog_ && dialog_->isVisible() ? QEventLoop::AllEvents
                                                                  : QEventLoop::ExcludeUserInputEvents);
}

bool FileOpProgressDialog::cancelled() { return dialog_ && dialog_->wasCanceled(); }

void FileOpProgressDialog::pause() {
  if (dialog_) dialog_->hide();
}

void FileOpProgressDialog::finish() {
  finished_ = true;
  if (dialog_) dialog_->hide();
}

}  // namespace ui
