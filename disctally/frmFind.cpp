/*
 * Searches the indexed files by text, disc and extension and puts the hits in the main window's
 * list rather than its own. Form_Load fills the boxes from the lists in modDB and the stored
 * history; cmdFind_Click runs the search under the main window's busy flag, and Command1_Click
 * remembers the box positions and writes the history. Keys typed in the search box are caught by
 * eventFilter and completed from the history by AutoComplete_KeyPress. SearchHistory is 1-based
 * with an empty slot 0, and its entries are also the box's items.
 */
#include "disctally/frmFind.h"
#include "platform/base/FileWrite.h"
#include "platform/ui/PlainLabel.h"

#include "platform/ui/ReportListView.h"
#include "platform/ui/modListViewEnh.h"
#include "core/AppGlobals.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "disctally/DisctallyCommands.h"
#include "disctally/frmMain.h"
#include "disctally/modGeneral.h"
#include "disctally/modDB.h"
#include "disctally/modTreeview.h"
#include "platform/base/ScopedFlag.h"
#include "platform/base/VbError.h"
#include "platform/ui/CommandControls.h"
#include "platform/ui/Twips.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace disctally {

namespace {
// The box positions at the last "Exit" of this run.
int rememberedDisc = 0;
// Kept outside the class because closing destroys the window. Command1_Click sets both positions
// and the next window's Form_Load reads them; 0 is the "All" entry.
int rememberedExt = 0;
// Heights in pixels (15 twips a pixel): the dialog, the frame and the status label's top.
struct Heights {
  int dialog, frame, status;
};
constexpr Heights kCompact{ui::px(2750), ui::px(2000), ui::px(1710)};
constexpr Heights kAdvanced{ui::px(3660), ui::px(2975), ui::px(2640)};
// At 15 twips a pixel this is 495 pixels; the advanced dialog's 3660 twips are 244.
constexpr int kWidth = ui::px(7425);
}  // namespace

frmFind::frmFind(frmMain& main) : QDialog(&main), main_(main) {
  setObjectName(QStringLiteral("frmFind"));
  setWindowTitle(QStringLiteral("Search"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
  // The window deletes itself when closed, so it must be created with new and not used after
  // control returns to the event loop.
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);

  Frame1 = new QGroupBox(QStringLiteral("Search"), this);
  cboSearch = new QComboBox(Frame1);
  cboSearch->setObjectName(QStringLiteral("cboSearch"));
  cboSearch->setEditable(true);
  // Entries are added by Add_To_SearchHistory alone; letting the box insert typed text itself
  // would put it out of step with SearchHistory.
  cboSearch->setInsertPolicy(QComboBox::NoInsert);
  // Qt's own completion is switched off so that it does not compete with AutoComplete_KeyPress.
  cboSearch->setCompleter(nullptr);
  // Typed keys reach the box (the focus widget), which hands them to its line edit directly.
  cboSearch->installEventFilter(this);
  cboSearch->lineEdit()->installEventFilter(this);
  cmdFind = new QPushButton(QStringLiteral("Find"), Frame1);
  cmdFind->setObjectName(QStringLiteral("cmdFind"));
  cmdFind->setDefault(true);
  cmdAdvanced = new QPushButton(QStringLiteral("<<  Advanced"), Frame1);
  cmdAdvanced->setObjectName(QStringLiteral("cmdAdvanced"));
  Command1 = new QPushButton(QStringLiteral("Exit"), Frame1);
  Command1->setObjectName(QStringLiteral("Command1"));
  cboCDList = new QComboBox(Frame1);
  cboCDList->setObjectName(QStringLiteral("cboCDList"));
  cboExt = new QComboBox(Frame1);
  cboExt->setObjectName(QStringLiteral("cboExt"));
  lblStatus = new ui::PlainLabel(QStringLiteral("Status"), Frame1);
  lblStatus->setObjectName(QStringLiteral("lblStatus"));

  auto* grid = new QGridLayout;
  grid->addWidget(cboSearch, 0, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmdFind);
  buttons->addWidget(cmdAdvanced);
  buttons->addWidget(Command1);
  grid->addLayout(buttons, 1, 0, 1, 2);
  grid->addWidget(lblStatus, 2, 0, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("CD's to Search"), Frame1), 3, 0);
  grid->addWidget(cboCDList, 3, 1);
  grid->addWidget(new QLabel(QStringLiteral("File Extension"), Frame1), 4, 0);
  grid->addWidget(cboExt, 4, 1);
  Frame1->setLayout(grid);
  auto* outer = new QVBoxLayout(this);
  outer->addWidget(Frame1);

  // Find and Advanced are called directly; only Exit, which stores something, goes through the
  // command table below, where an error it raises becomes a failure sentence.
  connect(cmdFind, &QPushButton::clicked, this, [this] { cmdFind_Click(); });
  connect(cmdAdvanced, &QPushButton::clicked, this, [this] { cmdAdvanced_Click(); });
  ui::wireCommandControls(this, commandroad::controlNamer(findCommands()), [this](const QString& name, int index) {
    // Told in the main window's status bar, as its own commands are: this window is closed by then.
    commandroad::runNamed(findCommands(), *this, name, index, &findPlacesWritten, QStringLiteral("frmFind"),
                          [] { disctally::modGeneral::Set_StatusText(::modGeneral::failedCommandSentence()); });
  });
}

QString frmFind::historyFile() { return app::RootFolder + QStringLiteral("dat/disctally.dat"); }

void frmFind::Form_Load() {
  try {
    advanced_ = false;
    cboCDList->clear();
    cboCDList->addItem(QStringLiteral("All"));
    // Each entry keeps its disc's id: the main window's list may change while this one is open.
    for (int i = 1; i < modDB::CDList.size() && i < modDB::CDLabelList.size(); ++i)
      cboCDList->addItem(modDB::CDLabelList[i], modDB::CDList[i]);
    cboCDList->setCurrentIndex(0);
    cboExt->clear();
    cboExt->addItem(QStringLiteral("All"));
    for (int i = 1; i < modDB::ExtensionList.size(); ++i) cboExt->addItem(modDB::ExtensionList[i]);
    cboExt->setCurrentIndex(0);
    // Matches advanced_ = false above, so the first click on Advanced opens the larger layout.
    Show_Advanced(false);
    // A position its list no longer reaches is ignored.
    if (rememberedExt > 0 && rememberedExt < cboExt->count()) cboExt->setCurrentIndex(rememberedExt);
    if (rememberedDisc > 0 && rememberedDisc < cboCDList->count()) cboCDList->setCurrentIndex(rememberedDisc);
    SearchHistory = QStringList{QString()};
    // A failed read falls back to the single empty slot, so whatever the read may have left in the
    // list is not used.
    if (modFileFunctions::Read_FileToArray(historyFile(), SearchHistory))
      for (int i = 1; i < SearchHistory.size(); ++i) cboSearch->addItem(SearchHistory[i]);
    else
      SearchHistory = QStringList{QString()};
    // Filling the box can make its first entry current, so the selection and the text are cleared
    // for an empty start.
    cboSearch->setCurrentIndex(-1);
    cboSearch->setEditText(QString());
  } catch (...) {
    ::modGeneral::Report_Failure(QStringLiteral("Form_Load"), QStringLiteral("frmFind"), true);
  }
}

// Hiding the two boxes does not reset them: cmdFind_Click reads their positions in either layout.
void frmFind::Show_Advanced(bool show) {
  const Heights& h = show ? kAdvanced : kCompact;
  cboCDList->setVisible(show);
  cboExt->setVisible(show);
  // The captions beside the boxes have no members of their own, so they are found as children of
  // the frame; the status label is left out because it shows in both layouts.
  for (QLabel* label : Frame1->findChildren<QLabel*>())
    if (label != lblStatus) label->setVisible(show);
  Frame1->setFixedHeight(h.frame);
  setFixedSize(kWidth, h.dialog);
}

void frmFind::cmdAdvanced_Click() {
  advanced_ = !advanced_;
  Show_Advanced(advanced_);
}

void frmFind::Add_To_SearchHistory(const QString& text, QComboBox& combo) {
  try {
    if (SearchHistory.isEmpty()) SearchHistory = QStringList{QString()};
    // An empty search lists everything; it is not worth remembering.
    if (text.isEmpty() || mdlArray::Find_StringIndex(SearchHistory, text) >= 0) return;
    // The list and the box grow together, so history slot i stays box item i - 1.
    SearchHistory.append(text);
    combo.addItem(text);
  } catch (...) {
    ::modGeneral::Report_Failure(QStringLiteral("Add_To_SearchHistory"), QStringLiteral("frmFind"), true);
  }
}

void frmFind::cmdFind_Click() {
  // The flag belongs to the main window, so a search does not start while other work holds it, and
  // it is held here until this method returns.
  if (main_.busy_) return;
  const base::ScopedFlag busy(main_.busy_);
  // Read before the history is touched, because adding an entry can change the box's text; the
  // text is put back afterwards.
  const QString text = cboSearch->currentText();
  // Position 0 is "All" and is passed on as an empty string; the disc is passed by the id stored
  // with its entry, not by its label.
  const QString cdid = cboCDList->currentIndex() > 0 ? cboCDList->currentData().toString() : QString();
  const QString ext = cboExt->currentIndex() > 0 ? cboExt->currentText() : QString();
  Add_To_SearchHistory(text, *cboSearch);
  cboSearch->setEditText(text);
  const int n = modDB::Search_CDFiles(text, cdid, ext);
  if (n == 0) {
    lblStatus->setText(QStringLiteral("No Files Found"));
  } else {
    modListView::Add_toListview(*main_.ListView1);
    modListViewEnh::EnhListView_ResizeColumns(*main_.ListView1, false);
    lblStatus->setText(QString::number(n) + QStringLiteral(" Files Found"));
  }
  QApplication::beep();
}

void frmFind::Command1_Click() {
  // The positions are taken before the window closes, for the next window to restore.
  rememberedExt = cboExt->currentIndex();
  rememberedDisc = cboCDList->currentIndex();
  // The window closes whether or not the history can be kept.
  close();
  // close() only queues the deletion, so SearchHistory is still valid here. The folder has to
  // exist before the file in it can be written.
  base::makeFolder(app::RootFolder + QStringLiteral("dat"));
  QString why;
  if (!modFileFunctions::Write_FileLines(historyFile(), SearchHistory, &why))
    vb::raise(vb::ErrPathFileAccess, historyFile() + QStringLiteral(": ") + why, historyFile());
}

bool frmFind::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == cboSearch || watched == cboSearch->lineEdit()) && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // The key is consumed, otherwise the dialog would also press its default button, Find, and
      // search a second time.
      cmdFind_Click();
      return true;
    }
    if (key->key() == Qt::Key_Backspace) {
      // 8 is the code AutoComplete_KeyPress takes for Backspace. Returning true keeps the key from
      // the line edit, which would delete another character.
      modAutoComplete::AutoComplete_KeyPress(*cboSearch, 8, false);
      return true;
    }
    const QString typed = key->text();
    // Only single printable characters are completed; arrows, control keys and the like take the
    // normal route.
    if (typed.size() == 1 && typed[0].isPrint()) {
      modAutoComplete::AutoComplete_KeyPress(*cboSearch, typed[0].unicode(), false);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Applies one key to the box's text and adds the rest of a matching entry as selected text, so
// that the next key typed replaces it. With "report" in the list and "re" typed, P gives "rep"
// plus a selected "ort"; a following x replaces the selection and gives "repx", which no longer
// matches.
int modAutoComplete::AutoComplete_KeyPress(QComboBox& combo, int keyAscii, bool upperCase) {
  QLineEdit* edit = combo.lineEdit();
  if (!edit) return 0;
  QString text = edit->text();
  // A selection is normally the completion from the previous key, so its start is where the typed
  // part ends.
  int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
  const int length = static_cast<int>(edit->selectedText().size());
  if (keyAscii == 8) {
    if (start == 0) return 0;
    --start;
    // Drops the last typed character and everything after it: "rep" with "ort" selected has start
    // 3, which becomes 2 and leaves "re".
    text = text.left(start);
  } else {
    const QChar typed(keyAscii);
    // The typed character replaces the selection. Without upperCase it goes in as lower case,
    // which still matches because entries are compared without regard to case.
    text = text.left(start) + (upperCase ? typed.toUpper() : typed.toLower()) + text.mid(start + length);
    ++start;
  }
  // The first entry that begins with the text, looked for after entry 0 and at entry 0 last.
  const int count = combo.count();
  QString rest;
  // With three entries the order is 1, 2, 0. An empty box skips the loop, so there is no remainder
  // by zero.
  for (int k = 1; k <= count; ++k) {
    const QString entry = combo.itemText(k % count);
    if (entry.startsWith(text, Qt::CaseInsensitive)) {
      rest = entry.mid(text.size());
      break;
    }
  }
  edit->setText(text.left(start) + rest + text.mid(start));
  // The selection is made backwards from the end of the completion, which leaves the cursor right
  // after the typed part: for "report" from 6 by -3, so at 3.
  if (rest.isEmpty()) edit->setCursorPosition(start);
  else edit->setSelection(start + static_cast<int>(rest.size()), -static_cast<int>(rest.size()));
  return 0;
}

}  // namespace disctally
