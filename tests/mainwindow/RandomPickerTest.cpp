// The random picker: the statement its rows build, the picks it lists and plays, its warnings,
// its presets and the choices it keeps in "vexo.ini".

#include "core/WindowOpeners.h"
#include "dialogs/frmFind.h"
#include "dialogs/frmRandomize.h"
#include "platform/base/TextFile.h"
#include "tests/mainwindow/BrowsingFixture.h"
#include "tests/support/StubProgram.h"

#include <QCheckBox>
#include <QComboBox>
#include <functional>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// Every test drives the one window that picker() hands out, so TearDown has to drop it, or the
// rows, number and toggles of one test would greet the next.
class RandomPickerTest : public testing_support::BrowsingTest {
protected:
  void SetUp() override {
    BrowsingTest::SetUp();
    app::MoodNames = modDB::StandardMoodNames();
  }
  void TearDown() override {
    frmRandomize::Unload();
    // A test body returns to no event loop, so objects waiting on deleteLater would live on into
    // the next test. Sending the deletion events here, after Unload, ends them while the rest of
    // the fixture still stands.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // These settings are global and outlive a test. AutoPlayHandsThePlaylistToThePlayer points
    // them at a stub program under its own root, so they go back to their resting values here.
    app::settings.PlayerMode = 0;
    app::settings.WinampPath.clear();
    BrowsingTest::TearDown();
  }
public:

  frmRandomize& picker() { return frmRandomize::Get(); }
  void showRows(frmRandomize& w) {
    // The check on Advanced lets a test call this whatever state the window is in: rows that are
    // already shown are not clicked again.
    if (!w.Advanced) w.cmdAdvanced_Click();
  }
  // Fills one row. The field comes first because cboField_Click loads the value list that the next
  // step searches. ASSERT_EQ inside a helper ends only the helper, so the calling test still runs
  // on after a failure here.
  void set(frmRandomize& w, int row, const QString& field, const QString& value) {
    w.cboField[row]->setCurrentText(field);
    w.cboField_Click(row);
    // findText gives -1 for a value the list lacks, which deselects the box. The check below then
    // fails at the real cause, a missing list entry, and not later at a wrong statement.
    w.cboValue[row]->setCurrentIndex(w.cboValue[row]->findText(value));
    ASSERT_EQ(w.cboValue[row]->currentText(), value) << field.toStdString();
  }
  int playcount(int id) {
    auto rs = modDB::MusicDB.openRecordset(QStringLiteral("select playcount from tester_statstable where id = %1").arg(id));
    return rs.value(0).toInt();
  }
  QStringList tempPlaylists() {
    QStringList out;
    QDirIterator it(root.file("temp"), {"*.m3u"}, QDir::Files);
    while (it.hasNext()) out << it.next();
    return out;
  }
  QString ini() { return QString::fromUtf8(root.read("vexo.ini")); }
};

TEST_F(RandomPickerTest, RowsHiddenPicksFromTheWholeLibrary) {
  // The loop further down reads the play counts of ids 1 to 20, so it relies on a new library
  // numbering its tracks from 1.
  for (int i = 0; i < 20; ++i) addTrack(QStringLiteral("Artist %1").arg(i), "Album", "Rock", 1990);
  frmRandomize& w = picker();
  EXPECT_FALSE(w.Advanced);
  w.txtNumber->setText("5");
  w.cmdFind_Click();
  const QVector<int> ids = listedIds();
  ASSERT_EQ(ids.size(), 5);
  // Listed, not played: nothing counts.
  for (int id = 1; id <= 20; ++id) EXPECT_EQ(playcount(id), 0) << id;
  const QStringList lists = tempPlaylists();
  ASSERT_EQ(lists.size(), 1);
  // Only the shape of the file name is checked, twelve capital letters between the last slash and
  // the extension, for example /ABCDEFGHIJKL.m3u.
  EXPECT_TRUE(QRegularExpression("/[A-Z]{12}\\.m3u$").match(lists[0]).hasMatch()) << lists[0].toStdString();
  QStringList lines;
  ASSERT_TRUE(textfile::readLines(lists[0], lines));
  // Five picks give five lines, so the list has no header line of its own, unlike the search
  // playlists.
  EXPECT_EQ(lines.size(), 5);
}

TEST_F(RandomPickerTest, RowsBuildTheStatementAndTheStatusLine) {
  // The value lists come from these files. They must exist before a field is chosen, or set()
  // finds nothing to select.
  root.write("dat/genre.dat", "Rock\r\nPop\r\n");
  root.write("dat/year.dat", "1984\r\n1990\r\n");
  // Statements are compared whole, so the two spaces before WHERE count.
  const QString base = "select * from mytable INNER JOIN tester_StatsTable ON mytable.ID = tester_StatsTable.ID  WHERE ";
  frmRandomize& w = picker();
  showRows(w);
  set(w, 0, "Genre", "Rock");
  QString status;
  EXPECT_EQ(w.PickStatement(&status), base + "mytable.Genre = 'Rock'");
  // The number box was not touched, so the 10 in the status line is what a window starts with when
  // no number has been stored.
  EXPECT_EQ(status, "Find 10 Random Tracks Where the Genre Is 'Rock'");

  set(w, 0, "Year", "1984");
  w.cmdAndCondition_Click();
  w.cboAndOr[0]->setCurrentText("or");
  set(w, 1, "Rating", "Good");
  // A year goes in as a bare number and the rating word Good as 4, while the genre above was
  // quoted text. The joining word is taken as the box spells it, here "or" and below "And".
  EXPECT_EQ(w.PickStatement(&status), base + "mytable.Year = 1984 or tester_StatsTable.Rating = 4");
  EXPECT_EQ(status, "Find 10 Random Tracks Where the Year Is 1984 And  the Field Rating Is 4");

  set(w, 0, "Favorite", "Yes");
  w.cboAndOr[0]->setCurrentText("And");
  set(w, 1, "Favorite", "Yes");
  EXPECT_EQ(w.PickStatement(), base + "tester_StatsTable.fav = 1 And tester_StatsTable.fav = 1");
}

TEST_F(RandomPickerTest, NamesThatLookLikeNumbersOrHoldApostrophesArePicked) {
  // Each artist gets two tracks because a find with fewer than two matches only warns. The name
  // 1984 must be compared as text although it reads as a number, and the apostrophe in O'Brien
  // must not end the quoted text.
  const int a = addTrack("1984", "x", "Rock", 1990);
  const int b = addTrack("1984", "y", "Rock", 1990);
  const int c = addTrack("O'Brien", "x", "Folk", 1990);
  const int d = addTrack("O'Brien", "y", "Folk", 1990);
  addTrack("Other", "z", "Pop", 1990);
  root.write("dat/artist.dat", "1984\r\nO'Brien\r\nOther\r\n");
  frmRandomize& w = picker();
  showRows(w);
  // Ten is more than any artist here has, so the result is the full set of matches and does not
  // depend on chance.
  w.txtNumber->setText("10");
  set(w, 0, "Artist", "1984");
  w.cmdFind_Click();
  EXPECT_EQ(listedSet(), (QSet<int>{a, b}));
  set(w, 0, "Artist", "O'Brien");
  w.cmdFind_Click();
  EXPECT_EQ(listedSet(), (QSet<int>{c, d}));
  // More asked than matching: all of them, in their order.
  EXPECT_EQ(listedIds(), (QVector<int>{c, d}));
}

TEST_F(RandomPickerTest, FewerThanTwoMatchesWarnsAndPicksNothing) {
  addTrack("Alone", "x", "Rock", 1990);
  addTrack("Other", "x", "Pop", 1990);
  root.write("dat/genre.dat", "Pop\r\nRock\r\n");
  // The scripted dialogs must be in place before the find, since the warning is raised inside
  // cmdFind_Click.
  testing_support::ScriptedDialogs dialogs;
  frmRandomize& w = picker();
  showRows(w);
  set(w, 0, "Genre", "Rock");
  w.cmdFind_Click();
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  // One Rock track matches, one short of the two a pick needs, and the message carries that count.
  EXPECT_EQ(dialogs.prompts()[0].text, "No Tracks Where Randomized only 1 Tracks where found.");
  EXPECT_EQ(dialogs.prompts()[0].title, "Randomize Tracks");
  EXPECT_TRUE(tempPlaylists().isEmpty());
  EXPECT_EQ(status(4), "10 Files.");
}

TEST_F(RandomPickerTest, NumberBoxTakesWholeNumbersFromOne) {
  addTrack("A", "x", "Rock", 1990);
  testing_support::ScriptedDialogs dialogs;
  frmRandomize& w = picker();
  // Zero, a negative, a word, a fraction and an empty box are each refused with a prompt of their
  // own.
  for (const char* text : {"0", "-3", "abc", "2.5", ""}) {
    SCOPED_TRACE(text);
    // Without clearing, prompts from earlier texts would add up and the count of one would hold
    // for the first text only.
    dialogs.clear();
    w.txtNumber->setText(text);
    w.cmdFind_Click();
    ASSERT_EQ(dialogs.prompts().size(), 1u);
    EXPECT_EQ(dialogs.prompts()[0].title, "Randomize Tracks");
  }
  EXPECT_TRUE(tempPlaylists().isEmpty());
  // A number field holding no number runs no statement and says which field.
  root.write("dat/year.dat", "19x0\r\n");
  showRows(w);
  w.txtNumber->setText("3");
  set(w, 0, "Year", "19x0");
  // The year 19x0 can be chosen because the list shows whatever the file holds, so the check has
  // to come at the find. An unchanged CurrentViewSQL shows that no new statement took over the
  // view.
  const QString before = modDB::CurrentViewSQL;
  w.cmdFind_Click();
  EXPECT_EQ(modDB::CurrentViewSQL, before);
  EXPECT_TRUE(status().contains("Year")) << status().toStdString();
}

TEST_F(RandomPickerTest, ValueListsFallBackWithoutTheirFiles) {
  frmRandomize& w = picker();
  const auto items = [](QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
  };
  w.cboField[0]->setCurrentText("Favorite");
  w.cboField_Click(0);
  EXPECT_EQ(items(w.cboValue[0]), (QStringList{"No", "Yes"}));
  EXPECT_EQ(w.cboValue[0]->currentText(), "No");
  w.cboField[0]->setCurrentText("Rating");
  w.cboField_Click(0);
  // Six ratings remain once NotRated is left out; the search window, by contrast, offers NotRated
  // as its file lists it.
  EXPECT_EQ(w.cboValue[0]->count(), 6);
  EXPECT_FALSE(items(w.cboValue[0]).contains("NotRated"));
  w.cboField[0]->setCurrentText("Mood");
  w.cboField_Click(0);
  EXPECT_FALSE(items(w.cboValue[0]).contains("None"));
}

TEST_F(RandomPickerTest, PresetsKeepTheRowsOnlyWhenShown) {
  for (int i = 0; i < 3; ++i) addTrack("A", "x", "Rock", 1990);
  addTrack("B", "x", "Pop", 1990);
  root.write("dat/genre.dat", "Pop\r\nRock\r\n");
  testing_support::ScriptedDialogs dialogs;
  {
    frmRandomize& w = picker();
    // The answer is queued before the click because the name is asked for and used within that one
    // call.
    dialogs.answerText("hidden");
    w.cmdSavePreset_Click();
    EXPECT_TRUE(ini().contains("hidden=hidden"));
    // Saved with the rows hidden, a preset is only a name in the list, with no section to hold
    // rows.
    EXPECT_FALSE(ini().contains("[hidden]"));
    showRows(w);
    set(w, 0, "Genre", "Rock");
    dialogs.answerText("rock");
    w.cmdSavePreset_Click();
    EXPECT_EQ(w.cboPresets->count(), 2);
    for (const char* key : {"Advanced=True", "AndCondition=False", "AndCondition2=False", "field0=Genre",
                            "value0=Rock", "field1=Artist", "value1=", "field2=Artist", "value2="})
      EXPECT_TRUE(ini().contains(key)) << key;
    // A find preset's name is refused here.
    modIni::WriteINI("find_presets", "mine", "mine");
    dialogs.answerText("mine");
    w.cmdSavePreset_Click();
    // The last prompt is a message and not the input box, so the name was asked for and then
    // refused.
    EXPECT_EQ(dialogs.prompts().back().kind, testing_support::Prompt::Message);
    EXPECT_EQ(w.cboPresets->count(), 2);
    EXPECT_TRUE(modIni::GetINI("randomize_presets", "mine").isEmpty());
    w.cmdExit_Click();
  }
  {
    frmRandomize& w = picker();
    EXPECT_FALSE(w.Advanced);
    w.cboPresets->setCurrentText("rock");
    // Ten exceeds the four tracks in the library, so the number listed below equals the number of
    // matches.
    w.txtNumber->setText("10");
    w.cmdLoadPreset_Click();
    EXPECT_TRUE(w.Advanced);
    EXPECT_EQ(w.cboValue[0]->currentText(), "Rock");
    // Loading a preset also runs the find: three of the four tracks are Rock, and cmdFind is not
    // clicked here.
    EXPECT_EQ(listedIds().size(), 3);
    w.cboPresets->setCurrentText("hidden");
    w.cmdLoadPreset_Click();
    // A preset without rows hides them again, so the Genre condition left by "rock" no longer
    // counts and all four tracks are listed.
    EXPECT_FALSE(w.Advanced);
    EXPECT_EQ(listedIds().size(), 4);
  }
}

TEST_F(RandomPickerTest, ChoicesComeBackAtTheNextOpening) {
  root.write("dat/genre.dat", "Pop\r\nRock\r\n");
  {
    frmRandomize& w = picker();
    EXPECT_FALSE(w.chkAutoPlay->isChecked());
    w.chkAutoPlay->click();
    // Auto play is stored at the click itself. The number and the rows are looked at only after
    // cmdExit_Click and a new opening.
    EXPECT_TRUE(ini().contains("randomizer_autoplay=1"));
    w.txtNumber->setText("5");
    set(w, 0, "Genre", "Rock");
    w.cmdExit_Click();
  }
  EXPECT_FALSE(frmRandomize::IsLoaded());
  frmRandomize& w = picker();
  EXPECT_TRUE(w.chkAutoPlay->isChecked());
  EXPECT_TRUE(w.AutoPlay);
  EXPECT_EQ(w.txtNumber->text(), "5");
  // Row 0 was filled while the rows were hidden, and it comes back all the same.
  EXPECT_EQ(w.cboField[0]->currentText(), "Genre");
  EXPECT_EQ(w.cboValue[0]->currentText(), "Rock");
  EXPECT_EQ(modIni::GetINI("options", "Randommax"), "5");
}

TEST_F(RandomPickerTest, AutoPlayHandsThePlaylistToThePlayer) {
  for (int i = 0; i < 4; ++i) addTrack("A", "x", "Rock", 1990);
  testing_support::StubProgram winamp(root.path(), "winamp");
  // Mode 1 together with WinampPath makes the stub the player that receives the picks.
  app::settings.PlayerMode = 1;
  app::settings.WinampPath = winamp.path();
  frmRandomize& w = picker();
  w.chkAutoPlay->setChecked(true);
  w.txtNumber->setText("2");
  w.cmdFind_Click();
  const QStringList lists = tempPlaylists();
  ASSERT_EQ(lists.size(), 1);
  // The player is started once with the playlist path as its sole argument, not once for each
  // track.
  EXPECT_EQ(winamp.calls(1), (QList<QStringList>{{lists[0]}}));
}

}  // namespace

namespace {

TEST_F(RandomPickerTest, ToolbarAndSkinLoaderReachTheWindowsThroughTheRegistry) {
  EXPECT_TRUE(app::hasWindowOpener("search"));
  EXPECT_TRUE(app::hasWindowOpener("playrandom"));
  EXPECT_FALSE(app::hasWindowOpener("no such window"));
  // "randomizer" shows the picker without blocking the main window.
  ASSERT_TRUE(app::openWindow("randomizer", nullptr));
  ASSERT_TRUE(frmRandomize::IsLoaded());
  EXPECT_TRUE(frmRandomize::Get().isVisible());
  EXPECT_FALSE(frmRandomize::Get().isModal());
  // The skin loader reaches the search window only while it is loaded: asking never loads it.
  EXPECT_FALSE(frmFind::IsLoaded());
  EXPECT_EQ(app::skinTarget("frmFind"), nullptr);
  EXPECT_FALSE(frmFind::IsLoaded());
  EXPECT_EQ(app::skinTarget("frmFind"), frmFind::Get().picSearch);
  // Reaching the window through Get() loads it but does not show it.
  EXPECT_FALSE(frmFind::Get().isVisible());
  EXPECT_TRUE(app::MainWindowLoaded);
  // TearDown of this fixture unloads only the picker, so the search window loaded here has to be
  // dropped by the test itself.
  frmFind::Unload();
}

}  // namespace
