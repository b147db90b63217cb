/*
 * Lets the user search the library by up to three conditions and keep them as named presets.
 * Search turns the rows into one SQL statement, runs it, shows the result and may save the
 * displayed tracks as a playlist. The condition flags decide which further rows take part, and the
 * statement, the proposed name and the stored preset all read them. The window is registered
 * before it is loaded, because loading fills the presets box through the same accessor.
 */
#include "dialogs/frmFind.h"

#include "dialogs/DialogCommands.h"
#include "platform/ui/CommandControls.h"

#include "browser/modListview.h"
#include "core/AppGlobals.h"
#include "core/modFileFunctions.h"
#include "core/ToldFailures.h"
#include "core/modGeneral.h"
#include "core/modIni.h"
#include "core/WindowOpeners.h"
#include "dialogs/DialogLayout.h"
#include "dialogs/PresetNames.h"
#include "library/modDB.h"
#include "platform/base/Dialogs.h"
#include "platform/base/VbError.h"
#include "platform/db/SqlQuote.h"
#include "platform/ui/CaptionFit.h"
#include "playback/modPlaylist.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>

using dialoglayout::place;
using dialoglayout::px;

namespace {

const QString kForm = QStringLiteral("frmFind");

// The order is part of the stored presets, which keep a field by its position: Genre is 5. The
// names also serve as column names in the statement, except Favourite, and as the names of the
// value files under dat/, so renaming one affects both.
const QStringList& fieldNames() {
  static const QStringList names = {"File", "Artist", "Track", "Album", "Year", "Genre", "Rating", "Favourite",
                                    "Playcount", "Mood"};
  return names;
}
const QStringList& operators() {
  static const QStringList ops = {"=", "<", ">", "<=", ">="};
  return ops;
}

// The QPointer turns null when the owner is destroyed, so a later Get() builds a window without an
// owner instead of one with a dangling parent.
QPointer<QWidget>& ownerWindow() {
  static QPointer<QWidget> owner;
  return owner;
}


}  // namespace

frmFind* frmFind::instance_ = nullptr;

// The pointer is set before Form_Load because that calls Load_FindPresets, which does nothing
// while IsLoaded() is false and comes back through Get(). Loaded inside the constructor, the
// window would open with an empty presets box.
frmFind& frmFind::Get() {
  if (!instance_) {
    instance_ = new frmFind(ownerWindow());
    instance_->Form_Load();
    app::skinTargetLoaded(QStringLiteral("frmFind"), instance_->picSearch);
  }
  return *instance_;
}

bool frmFind::IsLoaded() { return instance_ != nullptr; }

// The pointer is cleared first, so a Get() before the deletion builds a new window and does not
// return the dying one. deleteLater keeps the object alive until control is back in the event
// loop, as the call can come from one of its own handlers.
void frmFind::Unload() {
  if (!instance_) return;
  frmFind* window = instance_;
  instance_ = nullptr;
  window->hide();
  window->deleteLater();
}

void frmFind::setOwner(QWidget* owner) { ownerWindow() = owner; }

// Covers deletion by the owner, which does not pass through Unload. After Unload a newer window
// may be registered already, and the comparison keeps the old one from clearing its pointer.
frmFind::~frmFind() {
  if (instance_ == this) instance_ = nullptr;
}

frmFind::frmFind(QWidget* owner) : ui::ClosingWindow(owner) {
  setObjectName(QStringLiteral("frmFind"));
  setWindowTitle(QStringLiteral("Search Library"));
  // The design's widths were drawn for a narrower font than the desktop's.
  ui::fitCaptionsOnShow(this);
  setModal(true);
  // Exit closes the window; its title bar has no close box (Esc and the window manager's close
  // request close it as Exit does).
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(px(8145), px(4425));

  picSearch = new QWidget(this);
  picSearch->setObjectName(QStringLiteral("picSearch"));
  picSearch->setGeometry(0, 0, px(8145), px(4425));
  picSearch->setAutoFillBackground(true);

  const auto label = [this](const QString& text, int x, int y) {
    auto* l = new QLabel(text, picSearch);
    l->move(px(x), px(y));
    return l;
  };
  label(QStringLiteral("Search Field"), 120, 240);
  label(QStringLiteral("Search For"), 1680, 240);
  label(QStringLiteral("Presets:"), 120, 3120);
  auto* line = new QFrame(picSearch);
  line->setFrameShape(QFrame::HLine);
  line->setGeometry(px(120), px(3000), px(7320 - 120), 2);

  const int rowY[3] = {480, 1440, 2400};
  for (int row = 0; row < 3; ++row) {
    cboField[row] = dialoglayout::comboBox(picSearch, QStringLiteral("cboField_%1").arg(row), 120, rowY[row], 1335);
    cboOp[row] = dialoglayout::comboBox(picSearch, QStringLiteral("cboOp_%1").arg(row), 1440, rowY[row], 615);
    cboSearch[row] = new QComboBox(picSearch);
    cboSearch[row]->setObjectName(QStringLiteral("cboSearch_%1").arg(row));
    cboSearch[row]->setEditable(true);
    cboSearch[row]->setInsertPolicy(QComboBox::NoInsert);
    if (row == 0)
      place(cboSearch[row], 1680, rowY[row], 4215);
    else
      place(cboSearch[row], 2040, rowY[row], 3975);
    // activated comes only from a choice by the user. Code that sets the index, as Form_Load and
    // cmdLoadPreset_Click do, must call cboField_Click itself to refresh the values.
    connect(cboField[row], &QComboBox::activated, this, [this, row] { cboField_Click(row); });
  }
  cboOp[0]->hide();

  QFont toggleFont(QStringLiteral("Tahoma"));
  toggleFont.setPointSizeF(6.75);
  toggleFont.setBold(true);
  for (int pair = 0; pair < 2; ++pair) {
    const int y = pair == 0 ? 960 : 1920;
    cmdAndCondition[pair] = dialoglayout::button(picSearch, QStringLiteral("cmdAndCondition_%1").arg(pair),
                                                 QStringLiteral("And"), 120, y, 975, 375);
    cmdOr[pair] = dialoglayout::button(picSearch, QStringLiteral("cmdOr_%1").arg(pair), QStringLiteral("Or"), 1200, y,
                                       975, 375);
    cmdAndCondition[pair]->setFont(toggleFont);
    cmdOr[pair]->setFont(toggleFont);
    connect(cmdAndCondition[pair], &QPushButton::clicked, this, [this, pair] { cmdAndCondition_Click(pair); });
    connect(cmdOr[pair], &QPushButton::clicked, this, [this, pair] { cmdOr_Click(pair); });
  }

  cboPresets = dialoglayout::comboBox(picSearch, QStringLiteral("cboPresets"), 120, 3360, 5775);
  cmdLoadPreset = dialoglayout::pictureButton(picSearch, QStringLiteral("cmdLoadPreset"), QStyle::SP_DialogOpenButton,
                                              QStringLiteral("Load Preset"), 6000, 3240);
  cmdSavePreset = dialoglayout::pictureButton(picSearch, QStringLiteral("cmdSavePreset"), QStyle::SP_DialogSaveButton,
                                              QStringLiteral("Save Preset"), 6480, 3240);
  cmdPresetErase = dialoglayout::pictureButton(picSearch, QStringLiteral("cmdPresetErase"), QStyle::SP_TrashIcon,
                                               QStringLiteral("Erase Preset"), 6960, 3240);

  cmdFind = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogContentsView), QStringLiteral("Search"),
                            picSearch);
  cmdFind->setObjectName(QStringLiteral("cmdFind"));
  cmdFind->setDefault(true);
  place(cmdFind, 6840, 240, 1095, 615);
  cmdClear = dialoglayout::button(picSearch, QStringLiteral("cmdClear"), QStringLiteral("Clear"), 6840, 1800, 1095);
  cmdExit = dialoglayout::button(picSearch, QStringLiteral("cmdExit"), QStringLiteral("Exit"), 6960, 3720, 975);

  connect(cmdFind, &QPushButton::clicked, this, [this] { cmdFind_Click(); });
  connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
  setExitButton(cmdExit);
  connect(cmdLoadPreset, &QPushButton::clicked, this, [this] { cmdLoadPreset_Click(); });
  ui::wireCommandControls(this, commandroad::controlNamer(dialogcommands::findCommands()),
                          [this](const QString& name, int index) { runCommand(name, index); });
}

void frmFind::Form_Load() {
  // The flag is down while the boxes are filled and must be raised again at the end, or
  // cboField_Click would go on ignoring the user's choices.
  app::MainWindowLoaded = false;
  for (int row = 0; row < 3; ++row) {
    cboField[row]->addItems(fieldNames());
    cboField[row]->setCurrentIndex(0);
    cboField_Click(row);  // does nothing while the flag is clear
    cboOp[row]->addItems(operators());
    cboOp[row]->setCurrentIndex(0);
  }
  QStringList history;
  if (modFileFunctions::Read_FileToArray(app::RootFolder + QStringLiteral("dat/vexosearchhistory.dat"), history))
    cboSearch[0]->addItems(history.mid(1));
  cboSearch[0]->setCurrentText(QString());
  Reset_Conditions();
  modGeneral::Load_FindPresets();
  app::MainWindowLoaded = true;
  if (cboPresets->count() > 0) cboPresets->setCurrentIndex(0);
}

// The first And/Or pair stays visible, as it is the way to a second row. The flags are cleared
// with the rows, so a fresh window searches by the first row alone.
void frmFind::Reset_Conditions() {
  setRowShown(1, false);
  setRowShown(2, false);
  cmdAndCondition[1]->hide();
  cmdOr[1]->hide();
  AndCondition = OrCondition = AndCondition2 = OrCondition2 = false;
}

void frmFind::setRowShown(int row, bool shown) {
  cboField[row]->setVisible(shown);
  cboSearch[row]->setVisible(shown);
}

// Refills the value box of a row for its chosen field. Favourite gets two fixed values; the others
// take theirs from the file under dat/ that bears the field's name. Without such a file, or when
// it cannot be read, the box keeps its list and text.
void frmFind::cboField_Click(int index) {
  if (!app::MainWindowLoaded) return;
  const QString field = cboField[index]->currentText();
  QComboBox* values = cboSearch[index];
  if (field == QLatin1String("Favourite")) {
    values->clear();
    values->addItems({QStringLiteral("Yes"), QStringLiteral("No")});
    values->setCurrentIndex(0);
    return;
  }
  // The value lists may be written in lower case; the name is found whatever its case.
  const QString file = modFileFunctions::findIgnoringCase(app::RootFolder + QStringLiteral("dat/") + field +
                                                          QStringLiteral(".dat"));
  if (file.isEmpty() || !modFileFunctions::Read_FileLines(file)) return;
  QStringList lines = modFileFunctions::FileLines;
  // Mood and rating names stay in value order.
  if (field != QLatin1String("Mood") && field != QLatin1String("Rating")) mdlArray::Sort_StringArray(lines, false);
  values->clear();
  values->addItems(lines);
  values->setCurrentIndex(-1);
  values->setEditText(QString());
}

// Toggles "and" for the second row (index 0) or the third (index 1). The references pick the
// pair's flags, and "or" is cleared whichever way "and" turns, so a click never leaves both on.
// With Or on, one click gives And on and Or off.
void frmFind::cmdAndCondition_Click(int index) {
  bool& on = index == 0 ? AndCondition : AndCondition2;
  bool& other = index == 0 ? OrCondition : OrCondition2;
  on = !on;
  other = false;
  cmdAndCondition[index]->setText(on ? QStringLiteral("And ON") : QStringLiteral("And OFF"));
  cmdOr[index]->setText(on ? QStringLiteral("Or OFF") : QStringLiteral("Or Off"));
  setRowShown(1, AndCondition);
  setRowShown(2, AndCondition2);
  if (AndCondition) {
    cmdAndCondition[1]->show();
    cmdOr[1]->show();
  }
}

void frmFind::cmdOr_Click(int index) {
  bool& on = index == 0 ? OrCondition : OrCondition2;
  bool& other = index == 0 ? AndCondition : AndCondition2;
  on = !on;
  other = false;
  cmdAndCondition[index]->setText(on ? QStringLiteral("And OFF") : QStringLiteral("And Off"));
  cmdOr[index]->setText(on ? QStringLiteral("Or ON") : QStringLiteral("Or Off"));
  if (OrCondition || AndCondition) setRowShown(1, true);
  if (OrCondition2 || AndCondition2) setRowShown(2, true);
}

// Returns the operator and value of a row's condition and writes its column name to field, which
// the caller puts in front. Text fields become a Like pattern, so "blue" finds texts that contain
// it; other fields become a number. An empty text gives two stars, which match any text.
QString frmFind::rowCondition(int row, QString& field) const {
  field = cboField[row]->currentText();
  QString value = cboSearch[row]->currentText();
  if (field == QLatin1String("Rating")) {
    // Ratings and moods are compared as numbers, so the shown name is turned into its position in
    // the program's list of names.
    value = QString::number(mdlArray::Find_StringIndex(app::RatingNames, value));
  } else if (field == QLatin1String("Mood")) {
    value = QString::number(mdlArray::Find_StringIndex(app::MoodNames, value));
  } else if (field == QLatin1String("Favourite")) {
    value = cboSearch[row]->currentText() == QLatin1String("Yes") ? QStringLiteral("1") : QStringLiteral("0");
    field = QStringLiteral("fav");
  }
  static const QStringList textFields = {"File", "Artist", "Track", "Album", "Genre"};
  if (textFields.contains(field)) {
    // "[" is taken literally; "*", "?" and "#" keep their pattern meaning.
    value.replace(u'[', QStringLiteral("[[]"));
    return QStringLiteral(" Like ") + db::sqlQuote(QStringLiteral("*") + value + QStringLiteral("*"));
  }
  QString number;
  // sqlInteger turns a value down by raising. The error is raised again with the field's name as
  // the user sees it, so that cmdFind_Click can show it: "199x" as a Year stops here.
  try {
    number = db::sqlInteger(value);
  } catch (const vb::VbError&) {
    const QString shown = field == QLatin1String("fav") ? QStringLiteral("Favourite") : field;
    vb::raise(vb::ErrTypeMismatch, QStringLiteral("%1 needs a whole number, not \"%2\"").arg(shown, value));
  }
  const QString op = row == 0 ? QStringLiteral("=") : cboOp[row]->currentText();
  return op + QStringLiteral("  ") + number + QStringLiteral("  ");
}

// Joins each track to the current user's statistics by ID, then adds the rows' conditions. The
// inner join leaves out tracks that have no statistics row for this user.
QString frmFind::SearchStatement() const {
  const QString user = modDB::userTableStem(app::UserName);
  QString field0, field1, field2;
  // Called in its own statement because it fills field0, which must be set before the text below
  // is put together.
  const QString c0 = rowCondition(0, field0);
  QString sql = QStringLiteral(
                    "SELECT mytable.ID, mytable.File, mytable.artist, mytable.track, mytable.album, mytable.genre,  "
                    "mytable.year, mytable.comment, mytable.addeddate,") +
                user + QStringLiteral("_StatsTable.playcount, ") + user + QStringLiteral("_StatsTable.rating, ") +
                user + QStringLiteral("_StatsTable.fav FROM mytable INNER JOIN ") + user +
                QStringLiteral("_StatsTable ON mytable.ID = ") + user + QStringLiteral("_StatsTable.ID  WHERE ") +
                field0 + c0;
  // Rows joined this way take no parentheses: "and" binds before "or".
  if (AndCondition || OrCondition) {
    const QString c1 = rowCondition(1, field1);
    sql += (AndCondition ? QStringLiteral(" and ") : QStringLiteral(" or ")) + field1 + u' ' + c1;
  }
  // With Or on the second row and And on the third, the text reads a or b and c, taken as a or (b
  // and c).
  if (AndCondition2 || OrCondition2) {
    const QString c2 = rowCondition(2, field2);
    sql += (AndCondition2 ? QStringLiteral(" and ") : QStringLiteral(" or ")) + field2 + c2;
  }
  return sql;
}

// Chooses the playlist's name. With auto save on and neither And flag set it is the first row, for
// example "Genre is Rock"; otherwise it is the preset shown in the presets box, even with auto
// save off. Without a name, or when safeName leaves nothing of it, no playlist is written.
QString frmFind::SearchPlaylistPath() const {
  QString name;
  if (app::settings.AutoSavePlaylistsEnabled && !AndCondition && !AndCondition2)
    name = cboField[0]->currentText() + QStringLiteral(" is ") + cboSearch[0]->currentText();
  else if (!cboPresets->currentText().isEmpty())
    name = cboPresets->currentText();
  if (name.isEmpty()) return QString();
  const QString folder = app::UserPlaylistFolder + QStringLiteral("auto/find_results/");
  // Typed text names the file: it must stay a name inside the folder.
  name = modFileFunctions::safeName(name, modFileFunctions::needsStrictNames(folder));
  if (name.isEmpty()) return QString();
  return folder + name + QStringLiteral(".m3u");
}

// An empty first value skips the query, whatever the other rows hold, yet the playlist step still
// runs. The results must be displayed before that step, because the playlist is taken from the
// display.
void frmFind::cmdFind_Click() {
  if (!cboSearch[0]->currentText().isEmpty()) {
    QString sql;
    try {
      sql = SearchStatement();
    } catch (const vb::VbError& e) {
      // A value that cannot be a number runs nothing and writes no playlist.
      modGeneral::Set_StatusText(QStringLiteral("Search not run: ") + e.description() + QStringLiteral("."));
      return;
    }
    modDB::Get_SQLResults(sql);
    modListview::Display_SQLResults(false, false, true);
  }
  // Without a query the playlist holds the tracks on display.
  const QString playlist = SearchPlaylistPath();
  if (playlist.isEmpty()) return;
  modListview::Get_DisplayedFiles();
  modPlaylist::Save_PlayList(modListview::DisplayedFiles, playlist, false);
}

QString frmFind::ProposedPresetName() const {
  const auto part = [this](int row) {
    return cboField[row]->currentText() + QStringLiteral(" is ") + cboSearch[row]->currentText();
  };
  QString name = part(0);
  if (AndCondition)
    name += QStringLiteral(" AND ") + part(1);
  else if (OrCondition)
    name += QStringLiteral(" OR ") + part(1);
  if (AndCondition2)
    name += QStringLiteral(" AND ") + part(2);
  else if (OrCondition2)
    name += QStringLiteral(" OR ") + part(2);
  return name;
}

void frmFind::cmdSavePreset_Click() {
  const QString key = presets::askName(ProposedPresetName(), presets::findListSection());
  if (key.isEmpty()) return;
  QVector<modIni::IniKeyValue> keys = {{"AndCondition", presets::truthText(AndCondition)},
                                       {"AndCondition2", presets::truthText(AndCondition2)},
                                       {"OrCondition", presets::truthText(OrCondition)},
                                       {"OrCondition2", presets::truthText(OrCondition2)}};
  // Fields are kept by position and values by their text, so Genre with Rock is stored as field0=5
  // and value0=Rock. All three rows are written, also those not in use.
  for (int row = 0; row < 3; ++row) {
    keys.append({QStringLiteral("field%1").arg(row), QString::number(cboField[row]->currentIndex())});
    keys.append({QStringLiteral("value%1").arg(row), cboSearch[row]->currentText()});
  }
  presets::store(key, keys, presets::findListSection());
  modGeneral::Load_FindPresets();
  // The reload selects the first preset; with none selected, the next search does not name its
  // playlist after one.
  cboPresets->setCurrentIndex(-1);
}

void frmFind::cmdLoadPreset_Click() {
  try {
    const QString name = cboPresets->currentText();
    if (name.isEmpty()) return;
    // The section must be read whole before anything changes.
    const bool andOn = presets::storedTruth(name, QStringLiteral("AndCondition"));
    const bool and2On = presets::storedTruth(name, QStringLiteral("AndCondition2"));
    AndCondition = andOn;
    AndCondition2 = and2On;
    if (!modIni::GetINI(name, QStringLiteral("OrCondition")).isEmpty())
      OrCondition = presets::storedTruth(name, QStringLiteral("OrCondition"));
    if (!modIni::GetINI(name, QStringLiteral("OrCondition2")).isEmpty())
      OrCondition2 = presets::storedTruth(name, QStringLiteral("OrCondition2"));
    for (int row = 0; row < 3; ++row) {
      bool ok = false;
      const QString key = QStringLiteral("field%1").arg(row);
      const QString field = modIni::GetINI(name, key);
      // The position is checked against the field list, 0 to 9, before it selects a field; text
      // that is no number is refused the same way.
      const int position = field.trimmed().toInt(&ok);
      if (!ok || position < 0 || position >= fieldNames().size())
        modGeneral::unusableValue(modIni::IniFile, name, key, field,
                                  QStringLiteral("a field of the search (0 to %1)").arg(fieldNames().size() - 1));
      cboField[row]->setCurrentIndex(position);
      // This has to run between setting the field and setting the value: it can refill the value
      // box and blank its text, so a value set earlier would be lost.
      cboField_Click(row);
      cboSearch[row]->setCurrentText(modIni::GetINI(name, QStringLiteral("value%1").arg(row)));
    }
    setRowShown(1, AndCondition);
    setRowShown(2, AndCondition2);
    if (AndCondition || OrCondition) cmdAndCondition[1]->show();
    // Each toggle that is on is pressed again, so captions and rows follow as after a click.
    if (AndCondition) {
      // The click handler flips the flag, so it is cleared first: true, false here, true again
      // after the call.
      AndCondition = false;
      cmdAndCondition_Click(0);
    }
    if (AndCondition2) {
      AndCondition2 = false;
      cmdAndCondition_Click(1);
    }
    if (OrCondition) {
      OrCondition = false;
      cmdOr_Click(0);
    }
    if (OrCondition2) {
      OrCondition2 = false;
      cmdOr_Click(1);
    }
    cmdFind_Click();
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("cmdLoadPreset_Click"), kForm, true);
  }
}

void frmFind::cmdPresetErase_Click() {
  const QString name = cboPresets->currentText();
  if (name.isEmpty()) return;
  // The entry stays with an empty value and is no longer listed; the preset's own section stays.
  modIni::StoreINI(presets::findListSection(), name, QString());
  modGeneral::Load_FindPresets();
}

void frmFind::runCommand(const QString& name, int index) {
  dialogcommands::run(dialogcommands::findCommands(), *this, name, index, kForm, [this] { showWhatIsStored(); });
}

// Load_FindPresets empties the box, so the shown name is kept and looked up again. A name no
// longer listed gives -1, which leaves nothing selected.
void frmFind::showWhatIsStored() {
  const QString shown = cboPresets->currentText();
  modGeneral::Load_FindPresets();
  cboPresets->setCurrentIndex(cboPresets->findText(shown, Qt::MatchExactly));
}

void frmFind::cmdClear_Click() {
  for (QComboBox* box : cboSearch) box->setCurrentText(QString());
}

void frmFind::cmdExit_Click() { closeWindow(); }

namespace modGeneral {

// The check comes first because Get() would create the window just to fill its list. The box is
// cleared before the names are read, so a list that cannot be read leaves it empty.
void Load_FindPresets() {
  if (!frmFind::IsLoaded()) return;
  QComboBox* box = frmFind::Get().cboPresets;
  box->clear();
  try {
    box->addItems(presets::listedNames(presets::findListSection()));
  } catch (...) {
  }
}

}  // namespace modGeneral
