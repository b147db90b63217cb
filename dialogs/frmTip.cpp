/*
 * Shows one random line of a text file in a small modeless window, with a tick box that stores
 * whether the window appears at startup. Form_Load checks the stored setting, shows the window and
 * has LoadTips fill TipList; Show_RandomTip then picks a position and DisplayCurrentTip puts that
 * line in the label. A changed tick runs as a command, with a callback that sets the box from the
 * stored value. Closing the window also deletes it, so it must be created with new.
 */
#include "dialogs/frmTip.h"

#include "core/modGeneral.h"
#include "dialogs/DialogCommands.h"
#include "platform/base/VbError.h"
#include "platform/system/clsREg.h"

#include "dialogs/TwipsLayout.h"
#include "core/AppGlobals.h"
#include "core/DataFolder.h"
#include "core/modSettings.h"
#include "platform/base/TextFile.h"
#include "platform/ui/CaptionFit.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>

namespace {
using dialogs::kTwipsPerPixel;
using dialogs::placed;
const QString kTipsName = QStringLiteral("TIPOFDAY.TXT");
// These three together address one stored value; SettingValue and SaveShowAtStartup must use the
// same three, or the window would read back something other than what it saved.
const QString kApp = QStringLiteral("vexo2");
const QString kSection = QStringLiteral("Options");
const QString kKey = QStringLiteral("Show Tips at Startup");

}  // namespace

frmTip::frmTip(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmTip"));
  setWindowTitle(QStringLiteral("Tip of the Day"));
  // The design's widths were drawn for a narrower font than the desktop's.
  ui::fitCaptionsOnShow(this);
  setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                   Qt::WindowContextHelpButtonHint));
  setFixedSize(5415 / kTwipsPerPixel, 3285 / kTwipsPerPixel);

  Picture1 = placed(new QWidget(this), "Picture1", 120, 120, 3735, 2715);
  Picture1->setAutoFillBackground(true);
  // The selector ties the white background to the object name, so the style is not applied to the
  // labels inside the panel.
  Picture1->setStyleSheet(QStringLiteral("#Picture1 { background: white; }"));
  Label1 = placed(new QLabel(QStringLiteral("Did you know..."), Picture1), "Label1", 540, 180, 3000, 400);
  QFont heading = Label1->font();
  heading.setBold(true);
  heading.setPointSize(heading.pointSize() + 3);
  Label1->setFont(heading);
  lblTipText = placed(new QLabel(Picture1), "lblTipText", 180, 840, 3255, 1635);
  lblTipText->setWordWrap(true);
  lblTipText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  cmdOK = placed(new QPushButton(QStringLiteral("OK"), this), "cmdOK", 4080, 120, 1215, 375);
  cmdOK->setDefault(true);
  cmdNextTip = placed(new QPushButton(QStringLiteral("&Next Tip"), this), "cmdNextTip", 4080, 600, 1215, 375);
  chkLoadTipsAtStartup = placed(new QCheckBox(QStringLiteral("&Show Tips at Startup"), this), "chkLoadTipsAtStartup",
                                120, 2940, 2055, 315);
  // Ticked before toggled is connected below, so building the window does not start the store
  // command.
  chkLoadTipsAtStartup->setChecked(true);

  connect(cmdOK, &QPushButton::clicked, this, &frmTip::cmdOK_Click);
  connect(cmdNextTip, &QPushButton::clicked, this, &frmTip::cmdNextTip_Click);
  chkLoadTipsAtStartup->setProperty("vexoCommand", QStringLiteral("chkLoadTipsAtStartup"));
  connect(chkLoadTipsAtStartup, &QCheckBox::toggled, this, [this] {
    dialogcommands::run(dialogcommands::tipCommands(), *this, QStringLiteral("chkLoadTipsAtStartup"), 0,
                        QStringLiteral("frmTip"), [this] {
                          // The box shows what is stored.
                          const QSignalBlocker quiet(chkLoadTipsAtStartup);
                          // With signals live, this would emit toggled and start the command again
                          // from within its own callback.
                          chkLoadTipsAtStartup->setChecked(SettingValue().trimmed().toInt() != 0);
                        });
  });
  // Esc closes it as OK does (QDialog's reject).
  connect(this, &QDialog::rejected, this, &frmTip::cmdOK_Click);
}

QString frmTip::TipsFile() { return app::runtimeFile(kTipsName); }

// The text reads on from the heading "Did you know...", which is why it begins in mid-sentence.
QString frmTip::MissingFileText() {
  return QStringLiteral("That the ") + kTipsName + QStringLiteral(" file was not found? \r\n\r\nCreate a text file named ") +
         kTipsName +
         QStringLiteral(" using NotePad with 1 tip per line. Then place it in the same directory as the application. ");
}

// A setting that was never stored counts as "1", so the window appears until it is switched off.
// Callers convert the text with toInt, so anything that is not a number counts as 0, which is off.
QString frmTip::SettingValue() { return modSettings::GetSetting(kApp, kSection, kKey, QStringLiteral("1")); }

bool frmTip::SaveShowAtStartup(bool on) {
  return modSettings::SaveSetting(kApp, kSection, kKey, on ? QStringLiteral("1") : QStringLiteral("0"));
}

bool frmTip::Form_Load() {
  // On this path nothing is shown and no deletion is queued, so the window object stays with its
  // creator or parent.
  if (SettingValue().trimmed().toInt() == 0) return false;
  show();
  chkLoadTipsAtStartup->setChecked(true);
  if (!LoadTips(TipsFile())) lblTipText->setText(MissingFileText());
  return true;
}

bool frmTip::LoadTips(const QString& file) {
  if (file.isEmpty() || !QFileInfo(file).isFile()) return false;
  QString text;
  if (!textfile::readText(file, text)) return false;
  // The empty string in front makes positions 1-based: a file with lines A and B gives a list of
  // three, with A at 1 and B at 2.
  TipList = QStringList{QString()} + textfile::splitLines(text);
  Show_RandomTip();
  return true;
}

void frmTip::Show_RandomTip() {
  // Slot 0 is not a tip. With three tips the list has size 4 and count is 3; bounded(3) gives 0 to
  // 2, and adding 1 gives 1 to 3. The same tip may come up twice running.
  const int count = TipList.size() - 1;
  ShownTip = count > 0 ? static_cast<int>(QRandomGenerator::global()->bounded(count)) + 1 : 1;
  DisplayCurrentTip();
}

void frmTip::DisplayCurrentTip() {
  // With no tips loaded the label keeps its text, so Next Tip leaves the missing-file instructions
  // standing.
  if (TipList.size() > 1 && ShownTip >= 1 && ShownTip < TipList.size()) lblTipText->setText(TipList.at(ShownTip));
}

void frmTip::cmdNextTip_Click() { Show_RandomTip(); }

void frmTip::chkLoadTipsAtStartup_Click() {
  const bool on = chkLoadTipsAtStartup->isChecked();
  // The box set to what is stored (the window opening) has nothing to store.
  if ((SettingValue().trimmed().toInt() != 0) == on) return;
  if (SaveShowAtStartup(on)) return;
  const QString store = clsREg::storePath();
  // The refusal found for the store's path is preferred as the reason; the last write error stands
  // in when there is none.
  QString why = modGeneral::writeRefusal(store);
  if (why.isEmpty()) why = clsREg::lastWriteError();
  vb::raise(vb::ErrPathFileAccess, store + QStringLiteral(": ") + why, store);
}

void frmTip::cmdOK_Click() {
  // Also reached through rejected, when the dialog is already hidden; hiding again does nothing.
  // deleteLater waits for the event loop, so the button's signal can finish before the window
  // goes.
  hide();
  deleteLater();
}
