#include "platform/ui/FileOpProgressDialog.h"

#include <QApplication>
#include <QFileInfo>
#include <QProgressDialog>

namespace ui {

namespace {
constexpr int kSteps = 1000;  // the bar counts per mille: byte counts do not fit its int range
}

FileOpProgressDialog::FileOpProgressDialog(QWidget* owner)
    : dialog_(std::make_unique<QProgressDialog>(owner ? owner : QApplication::activeWindow())) {
  dialog_->setObjectName(QStringLiteral("FileOpProgressDialog"));
  dialog_->setWindowModality(Qt::WindowModal);
  dialog_->setMinimumDuration(500);
  dialog_->setAutoClose(false);
  dialog_->setAutoReset(false);
  dialog_->setRange(0, kSteps);
  dialog_->setValue(0);
}

FileOpProgressDialog::~FileOpProgressDialog() = default;

std::unique_ptr<FileOpProgress> FileOpProgressDialog::create() { return std::make_unique<FileOpProgressDialog>(); }

void FileOpProgressDialog::start(const QString& title, qint64 total) {
  total_ = total;
  dialog_->setWindowTitle(title);
  dialog_->setLabelText(title);
}

void FileOpProgressDialog::setFile(const QString& from, const QString& to) {
  QString text = QFileInfo(from).fileName();
  if (!to.isEmpty()) text += QStringLiteral("\nto ") + QFileInfo(to).absolutePath();
  dialog_->setLabelText(text);
}

void FileOpProgressDialog::setDone(qint64 done) {
  const int step = total_ > 0 ? static_cast<int>(std::min<qint64>(kSteps, done * kSteps / total_)) : 0;
  dialog_->setValue(step);  // also lets the window's events run while it is shown
  QCoreApplication::processEvents();
}

bool FileOpProgressDialog::cancelled() { return dialog_->wasCanceled(); }

void FileOpProgressDialog::finish() { dialog_->hide(); }

}  // namespace ui
