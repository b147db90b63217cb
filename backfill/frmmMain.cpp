/*
 * Lays out the window, starts its commands and shows backup records one at a time. A button press
 * goes through runCommand and the command table to a click handler, while the scroll bar calls
 * HScroll1_Change directly. The restore and the plain load both hand their records to showRecords,
 * which resets the scroll bar and draws the first one. Window events run between the records of a
 * restore, so busy_ keeps out a second restore or a load. Form_Load must come before the commands,
 * because it sets the folder, user name and backup path they use.
 */
#include "backfill/frmmMain.h"
#include "platform/ui/PlainLabel.h"

#include "backfill/BackfillCommands.h"
#include "backfill/modGeneral.h"
#include "backfill/modRestore.h"
#include "core/AppGlobals.h"
#include "core/CompanionShared.h"
#include "core/modGeneral.h"
#include "library/modDB.h"
#include "platform/base/Dialogs.h"
#include "platform/base/ScopedFlag.h"
#include "platform/ui/CommandControls.h"
#include "platform/ui/ProgressBarTarget.h"
#include "platform/ui/ScreenFit.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace backfill {

namespace {
const QString kCaption = QStringLiteral("Vexo Database Restore");

// Returns the widget in its own type, so that creating, naming and assigning it fit in one
// expression.
template <class W>
W* named(W* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}
}  // namespace

frmmMain::frmmMain(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("frmmMain"));
  setWindowTitle(kCaption);
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);

  Picture1 = named(new QLabel(kCaption, central), "Picture1");
  Picture1->setAlignment(Qt::AlignCenter);
  Picture1->setMinimumHeight(60);
  Picture1->setStyleSheet(QStringLiteral("background: #1d3557; color: white; font-size: 16pt; font-weight: bold;"));
  layout->addWidget(Picture1);

  Frame1 = named(new QGroupBox(QStringLiteral("XML Backup File"), central), "Frame1");
  auto* frameLayout = new QVBoxLayout(Frame1);
  Label1 = named(new QLabel(QStringLiteral("This will restore your database from an XML Backup copy if you have one "
                                           "available."),
                            Frame1),
                 "Label1");
  Label1->setWordWrap(true);
  frameLayout->addWidget(Label1);
  auto* restoreRow = new QHBoxLayout;
  cmdRestoreDB = named(new QPushButton(QStringLiteral("Restore DB"), Frame1), "cmdRestoreDB");
  ProgressBar1 = named(new QProgressBar(Frame1), "ProgressBar1");
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  restoreRow->addWidget(cmdRestoreDB);
  restoreRow->addWidget(ProgressBar1, 1);
  frameLayout->addLayout(restoreRow);
  layout->addWidget(Frame1);

  Label2 = named(new ui::PlainLabel(central), "Label2");
  Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label2->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Room for 15 lines, one for each field Display_XMLRecord writes, and 8 pixels more.
  Label2->setMinimumHeight(15 * fontMetrics().lineSpacing() + 8);
  Label2->setFrameShape(QFrame::StyledPanel);
  layout->addWidget(Label2, 1);
  HScroll1 = named(new QScrollBar(Qt::Horizontal, central), "HScroll1");
  HScroll1->setRange(0, 0);
  HScroll1->setPageStep(1);  // one record a click, on the arrows and beside the thumb alike
  HScroll1->setEnabled(false);
  layout->addWidget(HScroll1);

  auto* buttons = new QHBoxLayout;
  Command1 = named(new QPushButton(QStringLiteral("Load XML File"), central), "Command1");
  cmdExit = named(new QPushButton(QStringLiteral("Exit"), central), "cmdExit");
  buttons->addWidget(Command1);
  buttons->addStretch(1);
  buttons->addWidget(cmdExit);
  layout->addLayout(buttons);
  setCentralWidget(central);
  resize(560, 520);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  ui::keepOnScreen(this);

  // Comes after the buttons are built and named, because commands are matched to controls by
  // object name.
  ui::wireCommandControls(this, commandroad::controlNamer(commands()),
                          [this](const QString& name, int index) { runCommand(name, index); });
  connect(HScroll1, &QScrollBar::valueChanged, this, &frmmMain::HScroll1_Change);
}

void frmmMain::Form_Load() {
  XMLFieldCount = 15;
  // The root folder comes first: BackupPath() below is built from app::RootFolder and would
  // otherwise hold a path without it.
  modGeneral::Setup_Rootfolder();
  companion::openErrorLog();
  app::UserName = ::modGeneral::normaliseUserName(::modGeneral::Get_WindowsUserName());
  XMLFile = modRestore::BackupPath();
}

void frmmMain::runCommand(const QString& name, int index) {
  commandroad::runNamed(commands(), *this, name, index, &placesWritten, QStringLiteral("frmmMain"));
}

void frmmMain::cmdRestoreDB_Click() { Restore_DB(); }

void frmmMain::Restore_DB() {
  // A second restore would delete the output being written.
  if (busy_) return;
  const base::ScopedFlag busy(busy_);
  // Clears a request left from an earlier run, which would end this one after its first record.
  stopRequested_ = false;
  // A finished or stopped restore leaves an empty bar, so a full one never reads as work in hand.
  const auto emptyBar = qScopeGuard([this] { ProgressBar1->setValue(0); });
  ui::ProgressBarTarget bar(ProgressBar1);
  QVector<BackupRecord> records;
  const modRestore::Outcome outcome =
      modRestore::Restore_DB(records, bar, [this] { return stopRequested_; });
  if (closeWhenDone_) {
    // Queued, so that it runs after this method has returned and busy_ is down again. A direct
    // close() here would reach closeEvent with busy_ still set and be refused once more.
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
    return;
  }
  // When the backup is not well formed, the viewer keeps the records it already had.
  if (outcome.wellFormed) showRecords(std::move(records));
}

void frmmMain::cmdExit_Click() { close(); }

void frmmMain::closeEvent(QCloseEvent* event) {
  if (busy_) {
    // The restore stops after its current record, leaves the old output as it was, and the
    // window closes then.
    stopRequested_ = true;
    // Restore_DB looks at this flag once the restore has returned, and closes the window then.
    closeWhenDone_ = true;
    event->ignore();
    return;
  }
  ::modDB::Close_Database();
  event->accept();
}

void frmmMain::Command1_Click() {
  // A load would replace the records the restore is writing.
  if (busy_) return;
  // Read into a local document, so a parse error leaves the records on show untouched.
  BackupDocument document = readBackup(XMLFile);
  if (!document.wellFormed) {
    ui::msgBox(parseErrorText(document), modGeneral::ProgramTitle(), ui::Icon::Information);
    return;
  }
  showRecords(std::move(document.records));
}

void frmmMain::showRecords(QVector<BackupRecord> records) {
  XMLRecords = std::move(records);
  XMLRecordCount = static_cast<int>(XMLRecords.size());
  {
    // Without the blocker, a changed value would redraw the viewer while the bar is half set up.
    // Setting 0 on a bar already at 0 emits no signal either, so the first record is drawn by the
    // explicit call below.
    const QSignalBlocker blocker(HScroll1);
    // Positions count from 0: three records give 0 to 2, and none gives 0 to 0.
    HScroll1->setRange(0, qMax(0, XMLRecordCount - 1));
    HScroll1->setValue(0);
    HScroll1->setEnabled(XMLRecordCount > 0);
  }
  if (XMLRecordCount > 0) {
    HScroll1_Change();
  } else {
    Label2->clear();
    setWindowTitle(kCaption);
  }
}

void frmmMain::HScroll1_Change() {
  const int n = HScroll1->value();
  // The title counts from 1, so position 0 of three records reads "Record 1 / 3".
  setWindowTitle(QStringLiteral("Record ") + QString::number(n + 1) + QStringLiteral(" / ") +
                 QString::number(XMLRecordCount));
  Label2->setText(Display_XMLRecord(n));
}

QString frmmMain::Display_XMLRecord(int x) const {
  if (x < 0 || x >= XMLRecords.size()) return {};
  const BackupRecord& record = XMLRecords[x];
  // Checking names is enough for texts too, since readRecord appends to both lists together.
  if (record.names.size() < XMLFieldCount) return {};
  QString text;
  for (int k = 0; k < XMLFieldCount; ++k)
    text += record.names[k] + QStringLiteral(" : ") + record.texts[k] + QStringLiteral("\r\n");
  return text;
}

}  // namespace backfill
