/*
 * Shows the attributes of one file as captioned rows in a small window that stays open beside its
 * owner. The entry function checks that the path exists, then creates a dialog whose constructor
 * reads the file's information and turns each value into text through the helpers here. The labels
 * are filled once, so a window left open keeps the values from the moment it was built. The dialog
 * frees itself when it closes.
 */
#include "platform/ui/modFileProperties.h"

#include "platform/base/Dialogs.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace {

QLabel* addRow(QFormLayout* form, const QString& caption, const QString& name, const QString& text) {
  auto* label = new QLabel(text);
  label->setObjectName(name);
  // The values name the file, its folders and its owner: shown as the characters they are.
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setWordWrap(true);
  form->addRow(caption, label);
  return label;
}

// File systems that keep no creation time give an invalid date, which becomes "Unknown" instead of
// an empty row.
QString dateText(const QDateTime& when) {
  return when.isValid() ? QLocale::system().toString(when, QLocale::LongFormat) : QStringLiteral("Unknown");
}

// "-rw-r--r--" as a listing shows it.
QString permissionText(const QFileInfo& info) {
  const QFileDevice::Permissions p = info.permissions();
  // The link test must come first: isDir() follows links, so a link to a folder would otherwise be
  // marked "d".
  QString text = info.isSymLink() ? QStringLiteral("l") : info.isDir() ? QStringLiteral("d") : QStringLiteral("-");
  const QFileDevice::Permission bits[] = {QFileDevice::ReadOwner, QFileDevice::WriteOwner, QFileDevice::ExeOwner,
                                          QFileDevice::ReadGroup, QFileDevice::WriteGroup, QFileDevice::ExeGroup,
                                          QFileDevice::ReadOther, QFileDevice::WriteOther, QFileDevice::ExeOther};
  // Letters and bits run in parallel, owner, group, then others. With read and write for the owner
  // and read for the rest, i = 0, 1, 3 and 6 match, giving "rw-r--r--" after the type character.
  const char letters[] = "rwxrwxrwx";
  for (int i = 0; i < 9; ++i) text += (p & bits[i]) ? QChar::fromLatin1(letters[i]) : QChar(u'-');
  return text;
}

}  // namespace

FilePropertiesDialog::FilePropertiesDialog(const QString& file, QWidget* parent) : QDialog(parent) {
  const QFileInfo info(file);
  const QLocale locale = QLocale::system();
  setObjectName(QStringLiteral("FilePropertiesDialog"));
  setWindowTitle(info.fileName() + QStringLiteral(" Properties"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  layout->addLayout(form);
  lblPath = addRow(form, QStringLiteral("Location:"), QStringLiteral("lblPath"), info.absoluteFilePath());
  lblSize = addRow(form, QStringLiteral("Size:"), QStringLiteral("lblSize"),
                   locale.formattedDataSize(info.size()) + QStringLiteral(" (") + locale.toString(info.size()) +
                       QStringLiteral(" bytes)"));
  lblCreated = addRow(form, QStringLiteral("Created:"), QStringLiteral("lblCreated"), dateText(info.birthTime()));
  lblModified = addRow(form, QStringLiteral("Modified:"), QStringLiteral("lblModified"), dateText(info.lastModified()));
  lblAccessed = addRow(form, QStringLiteral("Accessed:"), QStringLiteral("lblAccessed"), dateText(info.lastRead()));
  lblPermissions =
      addRow(form, QStringLiteral("Permissions:"), QStringLiteral("lblPermissions"), permissionText(info));
  lblOwner = addRow(form, QStringLiteral("Owner:"), QStringLiteral("lblOwner"), info.owner() + u':' + info.group());
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  buttons->setObjectName(QStringLiteral("cmdClose"));
  // A Close button has the reject role, so pressing it arrives as rejected().
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  layout->addWidget(buttons);
}

namespace modFileProperties {

void Show_FileProperties(QWidget* owner, const QString& file) {
  if (file.isEmpty() || !QFileInfo::exists(file)) {
    ui::dialogs().message(file + QStringLiteral("not found, There is an error"), QStringLiteral("Error"),
                          ui::Buttons::OK, ui::Icon::Critical);
    return;
  }
  // Allocated on the heap because show() returns at once and the window must outlive this call.
  // Closing deletes it, so the pointer must not be kept.
  auto* dialog = new FilePropertiesDialog(file, owner);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->show();
}

}  // namespace modFileProperties
