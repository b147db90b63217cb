/*
 * Builds the window that picks random tracks from the library, by up to three field/value
 * conditions or, with the rows folded away, from all tracks. Choosing a field refills its value
 * box. Find turns the rows into one SQL statement, runs it, and has a playlist drawn from the
 * results, which Auto Play can start. Presets and the last choices go through the ini settings;
 * loading a preset replays the button handlers and then runs Find. The window exists once at most:
 * Get creates and then loads it, and the handlers share the Advanced, AndCondition and
 * AndCondition2 flags, which must match what is visible.
 */
#include "dialogs/frmRandomize.h"

#include "dialogs/DialogCommands.h"
#include "platform/ui/CommandControls.h"
#include "platform/ui/PlainLabel.h"

#include "browser/modListview.h"
#include "core/AppGlobals.h"
#include "core/modFileFunctions.h"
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
#include "playback/modDB_Playlists.h"
#include "playback/modGeneralPlayback.h"
#include "playback/modPlayCounts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>

using dialoglayout::place;
using dialoglayout::px;

namespace {

const QString kForm = QStringLiteral("frmRandomize");
constexpr int kWidth = 7965;
// Window heights with the condition rows folded and unfolded, in design units that px converts;
// cmdAdvanced_Click switches between them.
constexpr int kHeightHidden = 2400;
constexpr int kHeightShown = 3840;

// These labels are also data: PickStatement compares them and uses most of them as column names,
// cboField_Click builds the .dat file name from them, and presets store them as text. The last
// choice is stored as a position, so reordering the list changes what a stored "2" means.
const QStringList& fieldNames() {
  static const QStringList names = {"Artist", "Album", "Year", "Genre", "Mood", "Rating", "Favorite"};
  return names;
}

QString options() { return QStringLiteral("options"); }

// The number a text starts with, as a loose numeric read gives it (0 when none).
int leadingNumber(const QString& text) {
  // Only leading digits count: "12abc" gives 12, while "abc" and "-5" give 0. A number too large
  // for an int also gives 0, as toInt fails.
  const QString t = text.trimmed();
  qsizetype end = 0;
  while (end < t.size() && t[end].isDigit()) ++end;
  return t.left(end).toInt();
}

// The value boxes keep their lists in alphabetical order, letter case aside.
void fillSorted(QComboBox* box, QStringList values) {
  // The list is a copy, so the caller's order is untouched. The stable sort leaves entries that
  // differ only in letter case in the order they came.
  std::stable_sort(values.begin(), values.end(),
                   [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  box->clear();
  box->addItems(values);
}

}  // namespace

// Null while no window is loaded; Get sets it, Unload and the destructor clear it.
frmRandomize* frmRandomize::instance_ = nullptr;

frmRandomize& frmRandomize::Get() {
  if (!instance_) {
    instance_ = new frmRandomize();
    // Loading must wait until instance_ is set: Form_Load calls Load_RandomizePresets, which does
    // nothing while IsLoaded is false and reaches the window through Get. Run from the
    // constructor, it would leave the preset box empty.
    instance_->Form_Load();
    app::skinTargetLoaded(QStringLiteral("frmRandomize"), instance_->Picture1);
  }
  return *instance_;
}

// Lets a caller ask for the window without creating it, which Get would do.
bool frmRandomize::IsLoaded() { return instance_ != nullptr; }

void frmRandomize::Unload() {
  if (!instance_) return;
  frmRandomize* window = instance_;
  // Cleared before the deferred deletion, so a Get in between builds a new window instead of
  // returning the one about to go. deleteLater lets a handler of this window call Unload and still
  // return.
  instance_ = nullptr;
  window->hide();
  window->deleteLater();
}

frmRandomize::~frmRandomize() {
  // After Unload a newer window may already be registered, and the late destruction of the old one
  // must not clear its pointer.
  if (instance_ == this) instance_ = nullptr;
}

// Creates and wires the controls but leaves the boxes empty; Form_Load fills them and brings the
// flags and the layout into step.
frmRandomize::frmRandomize() : ui::ClosingWindow(nullptr) {
  setObjectName(QStringLiteral("frmRandomize"));
  setWindowTitle(QStringLiteral("Randomize"));
  // The design's widths were drawn for a narrower font than the desktop's.
  ui::fitCaptionsOnShow(this);
  // With the customize hint only the listed decorations are requested, so the title bar is asked
  // for without a close button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(px(kWidth), px(kHeightShown));

  Picture1 = new QWidget(this);
  Picture1->setObjectName(QStringLiteral("Picture1"));
  Picture1->setGeometry(px(120), px(120), px(kWidth - 240), px(2800));
  Picture1->setAutoFillBackground(true);

  cmdAdvanced = dialoglayout::button(Picture1, QStringLiteral("cmdAdvanced"), QStringLiteral("<< Advanced"), 120, 120, 1695);
  QFont bold = cmdAdvanced->font();
  bold.setBold(true);
  cmdAdvanced->setFont(bold);
  auto* number = new QLabel(QStringLiteral("Number Of Tracks To Find."), Picture1);
  place(number, 1920, 160);
  txtNumber = new QLineEdit(QStringLiteral("10"), Picture1);
  txtNumber->setObjectName(QStringLiteral("txtNumber"));
  place(txtNumber, 4320, 120, 975);
  cmdFind = new QPushButton(QStringLiteral("&Find"), Picture1);
  cmdFind->setObjectName(QStringLiteral("cmdFind"));
  cmdFind->setDefault(true);
  place(cmdFind, 6480, 120, 1095);

  chkAutoPlay = new QCheckBox(QStringLiteral("Auto Play"), Picture1);
  chkAutoPlay->setObjectName(QStringLiteral("chkAutoPlay"));
  place(chkAutoPlay, 120, 600);
  auto* presetsLabel = new QLabel(QStringLiteral("Presets;"), Picture1);
  place(presetsLabel, 1920, 640);
  cboPresets = dialoglayout::comboBox(Picture1, QStringLiteral("cboPresets"), 2760, 600, 3495);
  cmdLoadPreset = dialoglayout::pictureButton(Picture1, QStringLiteral("cmdLoadPreset"), QStyle::SP_DialogOpenButton,
                                              QStringLiteral("Load Preset"), 6360, 600);
  cmdSavePreset = dialoglayout::pictureButton(Picture1, QStringLiteral("cmdSavePreset"), QStyle::SP_DialogSaveButton,
                                              QStringLiteral("Save Preset"), 6840, 600);

  auto* where = new QLabel(QStringLiteral("Find Tracks where;"), Picture1);
  place(where, 120, 1240);
  // One height for each condition row. The And/or box i stands on row i + 1, since it joins that
  // row to the one above; row 0 has none.
  const int rowY[3] = {1200, 1680, 2160};
  for (int row = 0; row < 3; ++row) {
    cboField[row] = dialoglayout::comboBox(Picture1, QStringLiteral("cboField_%1").arg(row), 2520, rowY[row], 1455);
    Label2[row] = new QLabel(QStringLiteral("Is"), Picture1);
    Label2[row]->setObjectName(QStringLiteral("Label2_%1").arg(row));
    place(Label2[row], 4080, rowY[row] + 40);
    cboValue[row] = dialoglayout::comboBox(Picture1, QStringLiteral("cboValue_%1").arg(row), 4440, rowY[row], 3135);
    // activated fires for a choice by the user, not for setCurrentIndex, so code that selects a
    // field must call cboField_Click itself to refill the values.
    connect(cboField[row], &QComboBox::activated, this, [this, row] { cboField_Click(row); });
    connect(cboValue[row], &QComboBox::activated, this, [this, row] { cboValue_Click(row); });
  }
  for (int i = 0; i < 2; ++i) {
    cboAndOr[i] = dialoglayout::comboBox(Picture1, QStringLiteral("cboAndOr_%1").arg(i), 1680, rowY[i + 1], 735);
  }
  cmdAndCondition =
      dialoglayout::button(Picture1, QStringLiteral("cmdAndCondition"), QStringLiteral("And Condition"), 120, 1680, 1455);
  // A child of the window, not of Picture1, so shrinking Picture1 does not cut it off. At 2280 it
  // would still show in the folded height of 2400, which is why the handlers hide it explicitly.
  cmdAndCondition2 =
      dialoglayout::button(this, QStringLiteral("cmdAndCondition2"), QStringLiteral("And Condition"), 240, 2280, 1455);
  cmdAndCondition2->hide();
  for (int row = 1; row < 3; ++row) setRowShown(row, false);
  cboAndOr[0]->hide();
  cboAndOr[1]->hide();

  cmdExit = dialoglayout::button(this, QStringLiteral("cmdExit"), QStringLiteral("E&xit"), 6720, 1440, 1095);
  lblStatus = new ui::PlainLabel(QStringLiteral("Ready"), this);
  lblStatus->setObjectName(QStringLiteral("lblStatus"));
  lblStatus->setFrameShape(QFrame::Box);
  place(lblStatus, 120, 1440, 6255);

  connect(cmdAdvanced, &QPushButton::clicked, this, [this] { cmdAdvanced_Click(); });
  connect(cmdFind, &QPushButton::clicked, this, [this] { cmdFind_Click(); });
  // Code that changes the box runs the same handling as a click; the same state runs nothing.
  chkAutoPlay->setProperty("vexoCommand", QStringLiteral("chkAutoPlay"));
  connect(chkAutoPlay, &QCheckBox::toggled, this, [this] { runCommand(QStringLiteral("chkAutoPlay")); });
  connect(cmdAndCondition, &QPushButton::clicked, this, [this] { cmdAndCondition_Click(); });
  connect(cmdAndCondition2, &QPushButton::clicked, this, [this] { cmdAndCondition2_Click(); });
  connect(cmdLoadPreset, &QPushButton::clicked, this, [this] { cmdLoadPreset_Click(); });
  setExitButton(cmdExit);
  ui::wireCommandControls(this, commandroad::controlNamer(dialogcommands::randomizeCommands()),
                          [this](const QString& name, int index) { runCommand(name, index); });
}

// Looks the command up by name in the shared table and passes showWhatIsStored along, so the
// runner has a way to set the display back to the stored settings.
void frmRandomize::runCommand(const QString& name, int index) {
  dialogcommands::run(dialogcommands::randomizeCommands(), *this, name, index, kForm, [this] { showWhatIsStored(); });
}

void frmRandomize::showWhatIsStored() {
  {
    // Without the blocker, setChecked would emit toggled and run the chkAutoPlay command again
    // from within a mere refresh.
    const QSignalBlocker quiet(chkAutoPlay);
    chkAutoPlay->setChecked(modIni::GetINI(options(), QStringLiteral("randomizer_autoplay")) == QLatin1String("1"));
  }
  // The blocked signal also keeps chkAutoPlay_Click from running, so the flag is copied by hand.
  AutoPlay = chkAutoPlay->isChecked();
  // Load_RandomizePresets only appends; without the clear each refresh would list the presets
  // twice.
  cboPresets->clear();
  modGeneral::Load_RandomizePresets();
}

// Leaves the And/or box to the callers, as row 0 has none and the box of row n has index n - 1.
void frmRandomize::setRowShown(int row, bool shown) {
  cboField[row]->setVisible(shown);
  cboValue[row]->setVisible(shown);
  Label2[row]->setVisible(shown);
}

void frmRandomize::Form_Load() {
  // Each opening step stands alone: one that throws is dropped with its error cleared, and the
  // next still runs.
  const auto step = [](const auto& f) {
    try {
      f();
    } catch (...) {
      vb::Err().Clear();
    }
  };
  step([this] {
    // The handlers flip their flag first, so both start as true to end as false: the window opens
    // folded, with one condition.
    Advanced = true;
    AndCondition = true;
    cmdAndCondition_Click();
    cmdAdvanced_Click();
  });
  step([this] {
    for (int row = 0; row < 3; ++row) {
      cboField[row]->addItems(fieldNames());
      cboField[row]->setCurrentIndex(0);
      cboField_Click(row);
    }
    for (QComboBox* box : cboAndOr) {
      box->addItems({QStringLiteral("And"), QStringLiteral("or")});
      // No joining word is selected until a condition is switched on; its handler then selects
      // position 0, "And".
      box->setCurrentIndex(-1);
    }
  });
  const auto stored = [](const char* key) { return modIni::GetINI(options(), QString::fromLatin1(key)); };
  // Selects a stored position and tells whether it did. With seven fields 0 to 6 are taken; "7",
  // text, an empty value and the "-1" stored for a box without a selection leave the box alone.
  const auto selectPosition = [](QComboBox* box, const QString& text) {
    bool ok = false;
    const int position = text.trimmed().toInt(&ok);
    if (!ok || position < 0 || position >= box->count()) return false;  // passed over
    box->setCurrentIndex(position);
    return true;
  };
  step([&] {
    const QString max = stored("Randommax");
    if (!max.isEmpty()) txtNumber->setText(max);
  });
  // The field comes before its value: cboField_Click refills the value box and selects its first
  // entry, which would undo a value restored earlier. Only the first two rows are remembered
  // between openings.
  step([&] {
    if (selectPosition(cboField[0], stored("Randomlastfield"))) cboField_Click(0);
  });
  step([&] { selectPosition(cboValue[0], stored("Randomlastval")); });
  step([&] {
    if (selectPosition(cboField[1], stored("Randomlastfield2"))) cboField_Click(1);
  });
  step([&] { selectPosition(cboValue[1], stored("Randomlastval2")); });
  step([&] {
    const QString autoPlay = stored("randomizer_autoplay");
    if (!autoPlay.isEmpty()) chkAutoPlay->setChecked(autoPlay == QLatin1String("1"));
  });
  step([this] {
    cboPresets->clear();
    modGeneral::Load_RandomizePresets();
  });
  // Taken after all restoring steps, so storeOnClose compares against what the user first saw.
  openedChoices_ = lastChoices();
}

// The keys must be those Form_Load reads, and the order must stay fixed, because storeOnClose
// compares two such lists entry by entry.
QVector<modIni::IniKeyValue> frmRandomize::lastChoices() const {
  return {{"Randommax", txtNumber->text()},
          {"Randomlastfield", QString::number(cboField[0]->currentIndex())},
          {"Randomlastval", QString::number(cboValue[0]->currentIndex())},
          {"Randomlastfield2", QString::number(cboField[1]->currentIndex())},
          {"Randomlastval2", QString::number(cboValue[1]->currentIndex())}};
}

// Fills the row's value box from the field's .dat file, if one can be read; otherwise Mood, Rating
// and Favorite use built-in names. Any other field without a readable file leaves the box as it
// was.
void frmRandomize::cboField_Click(int index) {
  try {
    const QString field = cboField[index]->currentText();
    QComboBox* values = cboValue[index];
    const QString file = modFileFunctions::findIgnoringCase(app::RootFolder + QStringLiteral("dat/") + field +
                                                            QStringLiteral(".dat"));
    if (!file.isEmpty() && modFileFunctions::Read_FileLines(file)) {
      fillSorted(values, modFileFunctions::FileLines);
      values->setCurrentIndex(values->count() > 0 ? 0 : -1);
    } else if (field == QLatin1String("Mood") || field == QLatin1String("Rating")) {
      const QStringList& names = field == QLatin1String("Mood") ? app::MoodNames : app::RatingNames;
      // Skips entry 0 and takes up to six names. Sorting them for display does no harm, because
      // PickStatement looks the chosen name up in the full list again.
      fillSorted(values, names.mid(1, 6));
      values->setCurrentIndex(values->count() > 0 ? 0 : -1);
    } else if (field == QLatin1String("Favorite")) {
      fillSorted(values, {QStringLiteral("Yes"), QStringLiteral("No")});
      // After sorting, "No" stands before "Yes", so Favorite starts at "No".
      values->setCurrentIndex(0);
    }
    lblStatus->setText(QStringLiteral("Find ") + QString::number(leadingNumber(txtNumber->text())) +
                       QStringLiteral(" Tracks Where the ") + field + QStringLiteral(" Is ") +
                       cboValue[0]->currentText());
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("cboField_Click"), kForm, true);
  }
}

void frmRandomize::cboValue_Click(int index) {
  lblStatus->setText(QStringLiteral("Find ") + txtNumber->text() + QStringLiteral(" Tracks Where the ") +
                     cboField[index]->currentText() + QStringLiteral(" Is ") + cboValue[0]->currentText());
}

void frmRandomize::chkAutoPlay_Click() {
  // cmdFind_Click reads this flag, not the box, to decide whether to play the list.
  AutoPlay = chkAutoPlay->isChecked();
  // The box set to what is stored (the window opening) has nothing to store.
  const QString value = AutoPlay ? QStringLiteral("1") : QStringLiteral("0");
  if (modIni::GetINI(options(), QStringLiteral("randomizer_autoplay")) != value)
    modIni::StoreINI(options(), QStringLiteral("randomizer_autoplay"), value);
}

// Folding only shrinks Picture1 from 2800 to 1212, which cuts off the condition rows without
// hiding or clearing them, so the choices are still there when unfolded.
void frmRandomize::cmdAdvanced_Click() {
  Advanced = !Advanced;
  setFixedSize(px(kWidth), px(Advanced ? kHeightShown : kHeightHidden));
  Picture1->resize(Picture1->width(), px(Advanced ? 2800 : 1212));
  lblStatus->move(lblStatus->x(), px(Advanced ? 3000 : 1440));
  cmdExit->move(cmdExit->x(), px(Advanced ? 2880 : 1440));
  // The second condition is offered only while the rows are unfolded and the first extra one is
  // on.
  cmdAndCondition2->setVisible(Advanced && AndCondition);
}

// Flips the flag and then makes the row, captions and buttons follow. Callers wanting a certain
// state set the flag to its opposite first.
void frmRandomize::cmdAndCondition_Click() {
  AndCondition = !AndCondition;
  setRowShown(1, AndCondition);
  const auto part = [this](int row) {
    return cboField[row]->currentText() + QStringLiteral(" is ") + cboValue[row]->currentText();
  };
  if (AndCondition) {
    lblStatus->setText(QStringLiteral("Find Tracks where ") + part(0) + QStringLiteral(" and ") + part(1));
    cmdAndCondition->setText(QStringLiteral("And Condition ON"));
    cmdAndCondition2->setVisible(Advanced);
    cboAndOr[0]->show();
    // Switching the condition on starts from "And" each time, whatever was selected before.
    cboAndOr[0]->setCurrentIndex(0);
  } else {
    lblStatus->setText(QStringLiteral("Find Tracks where ") + part(0));
    cmdAndCondition->setText(QStringLiteral("And Condition Off"));
    cmdAndCondition2->hide();
    cboAndOr[0]->hide();
  }
}

void frmRandomize::cmdAndCondition2_Click() {
  AndCondition2 = !AndCondition2;
  setRowShown(2, AndCondition2);
  cboAndOr[1]->setVisible(AndCondition2);
  if (AndCondition2) cboAndOr[1]->setCurrentIndex(0);
  cmdAndCondition2->setText(AndCondition2 ? QStringLiteral("And Condition ON") : QStringLiteral("And Condition Off"));
}

// Builds the query from the rows in use and, if status is given, the sentence for the status
// label. Artist "1984" and a Rating whose name stands at index 4 give "WHERE mytable.Artist =
// '1984' And ..._StatsTable.Rating = 4". Raises a type mismatch when a numeric field holds no
// whole number; status is then left untouched.
QString frmRandomize::PickStatement(QString* status) const {
  const QString user = modDB::userTableStem(app::UserName);
  const int last = AndCondition2 ? 2 : AndCondition ? 1 : 0;
  // An inner join: a track without a row in the user's stats table is not found, even when no
  // condition asks about the stats.
  const QString base = QStringLiteral("select * from mytable INNER JOIN ") + user +
                       QStringLiteral("_StatsTable ON mytable.ID = ") + user + QStringLiteral("_StatsTable.ID ");
  QString sql;
  QString line;
  for (int row = 0; row <= last; ++row) {
    const QString field = cboField[row]->currentText();
    QString value = cboValue[row]->currentText();
    QString shown;
    if (field == QLatin1String("Mood"))
      value = QString::number(mdlArray::Find_StringIndex(app::MoodNames, value));
    else if (field == QLatin1String("Rating"))
      value = QString::number(mdlArray::Find_StringIndex(app::RatingNames, value));
    else if (field == QLatin1String("Favorite"))
      value = value == QLatin1String("Yes") ? QStringLiteral("1") : QStringLiteral("0");
    if (field == QLatin1String("Artist") || field == QLatin1String("Album") || field == QLatin1String("Genre")) {
      // Always quoted: an artist "1984" is a name, not a number.
      shown = QStringLiteral("'") + value + QStringLiteral("'");
      // The status text was made from the plain value above; only the statement gets the quoted
      // form.
      value = db::sqlQuote(value);
    } else {
      try {
        value = db::sqlInteger(value);
      } catch (const vb::VbError&) {
        // Replaces the general error by one naming field and value, which cmdFind_Click shows
        // after "Nothing picked: ".
        vb::raise(vb::ErrTypeMismatch, QStringLiteral("%1 needs a whole number, not \"%2\"").arg(field, value));
      }
      shown = value;
    }
    QString column;
    if (field == QLatin1String("Favorite"))
      column = user + QStringLiteral("_StatsTable.fav");
    else if (field == QLatin1String("Rating"))
      column = user + QStringLiteral("_StatsTable.") + field;
    else
      column = QStringLiteral("mytable.") + field;
    if (row == 0) {
      // The first row's rating column is spelt in lower case.
      if (field == QLatin1String("Rating")) column = user + QStringLiteral("_StatsTable.rating");
      sql = base + QStringLiteral(" WHERE ") + column + QStringLiteral(" = ") + value;
      line = QStringLiteral("Find ") + txtNumber->text() + QStringLiteral(" Random Tracks Where the ") + field +
             QStringLiteral(" Is ") + shown;
    } else {
      // No brackets are added, so SQL binds And before or: "a or b And c" is read as "a or (b And
      // c)".
      sql += u' ' + cboAndOr[row - 1]->currentText() + u' ' + column + QStringLiteral(" = ") + value;
      line += QStringLiteral(" And  the Field ") + field + QStringLiteral(" Is ") + shown;
    }
  }
  if (status) *status = line;
  return sql;
}

void frmRandomize::cmdFind_Click() {
  bool ok = false;
  // Stricter than the status text: " 10 " is accepted, but "10 tracks", "0" and an empty box are
  // refused.
  const int n = txtNumber->text().trimmed().toInt(&ok);
  if (!ok || n < 1) {
    ui::msgBox(QStringLiteral("Enter the number of tracks to find: a whole number from 1 up."),
               QStringLiteral("Randomize Tracks"), ui::Icon::Warning);
    return;
  }
  // Folded, the conditions are ignored, even if rows are still filled in, and the whole table is
  // queried.
  if (!Advanced) {
    modDB::Get_SQLResults(QStringLiteral("select * from mytable"));
  } else {
    QString sql, status;
    try {
      sql = PickStatement(&status);
    } catch (const vb::VbError& e) {
      modGeneral::Set_StatusText(QStringLiteral("Nothing picked: ") + e.description() + u'.');
      return;
    }
    lblStatus->setText(status);
    const int rows = modDB::Get_SQLResults(sql);
    modListview::Show_FileCount(n);
    // One match or none ends the search here, before any playlist is made.
    if (rows < 2) {
      ui::msgBox(QStringLiteral("No Tracks Where Randomized only ") + QString::number(rows) +
                     QStringLiteral(" Tracks where found."),
                 QStringLiteral("Randomize Tracks"), ui::Icon::Warning);
      return;
    }
  }
  // Gets no statement, only the count, so the query above has to run first. An empty result means
  // there is nothing to play.
  const QString playlist = modDB::Get_RandomTracks(n, true);
  // Listing the picks is no play of them; those played count as they are heard.
  if (AutoPlay && !playlist.isEmpty() && modGeneral::Play_File(playlist))
    modPlayCounts::countWhenHeard(modPlayCounts::Road::RandomAutoPlay, playlist);
}

// Raises instead of keeping the old selection, so a preset naming a vanished value cannot go on to
// search for something else.
void frmRandomize::selectText(QComboBox* box, const QString& text) {
  const int at = box->findText(text, Qt::MatchExactly);
  if (at < 0) vb::raise(vb::ErrIllegalCall, QStringLiteral("\"%1\" is no longer in the list").arg(text));
  box->setCurrentIndex(at);
}

void frmRandomize::cmdSavePreset_Click() {
  // An empty name means nothing is to be saved.
  const QString key = presets::askName(cboPresets->currentText(), presets::randomizeListSection());
  if (key.isEmpty()) return;
  // A preset saved with the rows hidden is its list entry alone.
  QVector<modIni::IniKeyValue> keys;
  if (Advanced) {
    // The mere presence of "Advanced" tells cmdLoadPreset_Click that the preset has conditions.
    // All three rows are stored, used or not, and as text, so they survive a changed list order.
    keys = {{"Advanced", "True"},
            {"AndCondition", presets::truthText(AndCondition)},
            {"AndCondition2", presets::truthText(AndCondition2)}};
    for (int row = 0; row < 3; ++row) {
      keys.append({QStringLiteral("field%1").arg(row), cboField[row]->currentText()});
      keys.append({QStringLiteral("value%1").arg(row), cboValue[row]->currentText()});
    }
  }
  presets::store(key, keys, presets::randomizeListSection());
  cboPresets->clear();
  modGeneral::Load_RandomizePresets();
}

// Restores the rows and switches from the preset and runs Find at once. The number of tracks is
// not part of a preset; the one in the box is used.
void frmRandomize::cmdLoadPreset_Click() {
  try {
    const QString name = cboPresets->currentText();
    if (name.isEmpty()) return;
    const QString advancedText = modIni::GetINI(name, QStringLiteral("Advanced"));
    // A preset saved with the rows hidden has only its list entry: it picks from the whole library.
    if (advancedText.isEmpty()) {
      if (Advanced) cmdAdvanced_Click();
      cmdFind_Click();
      return;
    }
    const bool advanced = presets::storedTruth(name, QStringLiteral("Advanced"));
    const bool andOn = presets::storedTruth(name, QStringLiteral("AndCondition"));
    const bool and2On = presets::storedTruth(name, QStringLiteral("AndCondition2"));
    const auto selectRow = [&](int row) {
      // Field, refill, value, in this order: the value can only be found once the list belongs to
      // the preset's field.
      selectText(cboField[row], modIni::GetINI(name, QStringLiteral("field%1").arg(row)));
      cboField_Click(row);
      selectText(cboValue[row], modIni::GetINI(name, QStringLiteral("value%1").arg(row)));
    };
    if (advanced) {
      selectRow(0);
      // Set to the opposite of the wanted state, because the handler flips it before laying out
      // the window; the two And conditions below work the same way.
      Advanced = false;
      cmdAdvanced_Click();
    } else if (Advanced) {
      cmdAdvanced_Click();
    }
    if (andOn) {
      selectRow(1);
      AndCondition = false;
      cmdAndCondition->show();
      cmdAndCondition_Click();
    } else {
      AndCondition = true;
      cmdAndCondition_Click();
      // Hidden after the handler has run; loading a preset that uses the condition shows the
      // button again.
      cmdAndCondition->hide();
    }
    if (and2On) {
      selectRow(2);
      AndCondition2 = false;
      cmdAndCondition2->show();
      cmdAndCondition2_Click();
    } else {
      AndCondition2 = true;
      cmdAndCondition2_Click();
      cmdAndCondition2->hide();
    }
    cmdFind_Click();
  } catch (...) {
    // A missing field or value lands here, so Find is not run; rows already set keep their new
    // choices.
    modGeneral::Report_Failure(QStringLiteral("cmdLoadPreset_Click"), kForm, true);
  }
}

void frmRandomize::cmdExit_Click() { closeWindow(); }

// Returns an empty text when there was nothing to store or it was stored, else the message to
// show.
QString frmRandomize::storeOnClose() {
  // Only a choice the user changed since the opening, and only when it is not stored as it is.
  const QVector<modIni::IniKeyValue> last = lastChoices();
  QVector<modIni::IniKeyValue> changed;
  // Opened with "10", now "25" and stored as "10", the number is written; set back to "10", it is
  // not. value(i) yields an empty entry should the opening snapshot be missing.
  for (int i = 0; i < last.size(); ++i)
    if (last[i].value != openedChoices_.value(i).value && modIni::GetINI(options(), last[i].key) != last[i].value)
      changed << last[i];
  if (changed.isEmpty() || modIni::WriteINIKeys(options(), changed)) return {};
  return QStringLiteral("The last choices of \"Randomize\" were not kept: the settings could not be saved (%1).")
      .arg(modIni::LastWriteError());
}

namespace modGeneral {

void Load_RandomizePresets() {
  // Keeps Get from creating a window just to fill its list.
  if (!frmRandomize::IsLoaded()) return;
  QComboBox* box = frmRandomize::Get().cboPresets;
  try {
    const int n = modIni::GetINISection(presets::randomizeListSection());
    // Entries count from 1, so with n = 3 positions 1 to 3 are added; the size check guards
    // against a list shorter than the count. Callers clear the box first.
    for (int i = 1; i <= n && i < modIni::INISection.size(); ++i) box->addItem(modIni::INISection[i].key);
  } catch (...) {
  }
}

}  // namespace modGeneral
