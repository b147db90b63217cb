// The library search window: the statement its rows build, what it finds and lists, the search
// playlist it writes, and its find presets in "vexo.ini".

#include "dialogs/PresetNames.h"
#include "dialogs/frmFind.h"
#include "platform/base/TextFile.h"
#include "tests/mainwindow/BrowsingFixture.h"

#include <QComboBox>
#include <functional>
#include <QDirIterator>
#include <QPushButton>

namespace {

// Gives each test a library, the folder for search playlists and the mood names. The search window
// is a single shared instance, so tests that need a fresh one partway call frmFind::Unload() and
// then find() again.
class SearchDialogTest : public testing_support::BrowsingTest {
protected:
  void SetUp() override {
    BrowsingTest::SetUp();
    // The folder is made by hand because these tests do not run Setup_UserFolders, which creates
    // it in SettingsLoaderTest.
    QDir().mkpath(app::UserPlaylistFolder + "auto/find_results");
    // The rows turn a mood word into its number, such as Aggressive into 1, so the names must be
    // set before a statement is built.
    app::MoodNames = modDB::StandardMoodNames();
  }
  void TearDown() override {
    frmFind::Unload();
    // Deletions put off by Unload are carried out now, before the base fixture takes down what the
    // window may still refer to.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    BrowsingTest::TearDown();
  }
public:

  // The reference is good only until frmFind::Unload(). The helpers are public because the case
  // tables call them through a SearchDialogTest reference from inside a derived test class, where
  // protected members could not be reached.
  frmFind& find() {
    frmFind& w = frmFind::Get();
    EXPECT_TRUE(app::MainWindowLoaded);
    return w;
  }
  // Chooses the field in the row as a user does.
  void choose(frmFind& w, int row, const QString& field, const QString& value, const QString& op = "=") {
    w.cboField[row]->setCurrentText(field);
    // The click handler can replace the value list, so it runs before the value is set; the other
    // way round the value could be lost.
    w.cboField_Click(row);
    // Favourite takes one of its two listed words, while the other fields take free text, even
    // text that is in no list.
    if (field == "Favourite")
      w.cboSearch[row]->setCurrentText(value);
    else
      w.cboSearch[row]->setEditText(value);
    w.cboOp[row]->setCurrentText(op);
  }
  QStringList written() {
    QStringList out;
    const QString folder = app::UserPlaylistFolder + "auto/find_results/";
    QDirIterator it(folder, {"*.m3u"}, QDir::Files);
    while (it.hasNext()) out << it.next().mid(folder.size());
    // Directory order is not defined, so the names are sorted to make comparisons with several
    // files stable.
    out.sort();
    return out;
  }
  QStringList playlistPaths(const QString& name) {
    QStringList lines;
    // A missing file gives a marker and not an empty list, so it cannot pass for a playlist
    // without tracks.
    if (!textfile::readLines(app::UserPlaylistFolder + "auto/find_results/" + name, lines)) return {"<missing>"};
    // The header is dropped only when it matches exactly, including its second # and the trailing
    // space. Any other first line stays and shows up in the comparison.
    if (!lines.isEmpty() && lines.first() == "#EXTM3U# ") lines.removeFirst();
    return lines;
  }
  QString ini() { return QString::fromUtf8(root.read("vexo.ini")); }
};

TEST_F(SearchDialogTest, RowsBuildTheStatementTheirFieldsAndTogglesName) {
  struct Case {
    const char* name;
    std::function<void(SearchDialogTest&, frmFind&)> set;
    // Only the tail of the statement is compared, from WHERE on. Spaces inside it count, as in
    // "Year=  1990  ".
    QString ending;
  };
  // Text is wrapped in stars on both sides, an apostrophe is doubled, and "[" becomes "[[]" so
  // that it matches itself and does not open a set of characters. Numbers stand bare, and the
  // words Good, Aggressive and No become 4, 1 and 0.
  const std::vector<Case> cases = {
      {"text field", [](auto& t, frmFind& w) { t.choose(w, 0, "Artist", "abc"); }, "WHERE Artist Like '*abc*'"},
      {"year and rating",
       [](auto& t, frmFind& w) {
         t.choose(w, 0, "Year", "1990");
         // Toggle 0 joins the second row to the first and toggle 1 the third to the second. The
         // number is that of the row above the join.
         w.cmdAndCondition_Click(0);
         t.choose(w, 1, "Rating", "Good", ">=");
       },
       "WHERE Year=  1990   and Rating >=  4  "},
      {"bracket", [](auto& t, frmFind& w) { t.choose(w, 0, "Album", "a[b"); }, "WHERE Album Like '*a[[]b*'"},
      {"apostrophe", [](auto& t, frmFind& w) { t.choose(w, 0, "Artist", "O'Brien"); },
       "WHERE Artist Like '*O''Brien*'"},
      {"favourite no", [](auto& t, frmFind& w) { t.choose(w, 0, "Favourite", "No"); }, "WHERE fav=  0  "},
      {"or on the third row",
       [](auto& t, frmFind& w) {
         t.choose(w, 0, "Genre", "Rock");
         w.cmdAndCondition_Click(0);
         t.choose(w, 1, "Mood", "Aggressive", "=");
         // Each join has its own toggle, so one statement can mix "and" before the second row with
         // "or" before the third.
         w.cmdOr_Click(1);
         t.choose(w, 2, "Playcount", "3", ">");
       },
       "WHERE Genre Like '*Rock*' and Mood =  1   or Playcount>  3  "},
      {"hidden rows take no part",
       [](auto& t, frmFind& w) {
         t.choose(w, 0, "Artist", "x");
         w.cmdAndCondition_Click(0);
         // The second row keeps its Year 1990 after the toggle goes off, yet the statement ends
         // after the Artist condition: the toggles decide, not the text in the boxes.
         t.choose(w, 1, "Year", "1990");
         w.cmdAndCondition_Click(0);  // off again
       },
       "WHERE Artist Like '*x*'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frmFind& w = find();
    c.set(*this, w);
    const QString sql = w.SearchStatement();
    EXPECT_TRUE(sql.endsWith(c.ending)) << sql.toStdString();
    EXPECT_TRUE(sql.contains("mytable.addeddate,tester_StatsTable.playcount, ")) << sql.toStdString();
    // A fresh window for each case keeps toggles and values from leaking into the next one.
    frmFind::Unload();
  }
}

TEST_F(SearchDialogTest, SearchListsMatchingTracksWithPatternsAndApostrophes) {
  const int abba = addTrack("Abba", "Gold", "Pop", 1979);
  const int obrien = addTrack("O'Brien", "Songs", "Folk", 1984);
  const int bracket = addTrack("The [Band]", "Live", "Rock", 1990);
  addTrack("Other", "Other", "Rock", 2001);
  struct Case {
    QString field, value;
    QSet<int> found;
  };
  // A typed star stays a wildcard, so "Ab*a" finds Abba. A bracket is taken literally: read as a
  // set, "[Band]" would match any artist with one of those letters, Abba among them, and the
  // expected single track would be wrong.
  const std::vector<Case> cases = {{"Artist", "Ab*a", {abba}},
                                   {"Artist", "O'Brien", {obrien}},
                                   {"Artist", "[Band]", {bracket}},
                                   {"Year", "1984", {obrien}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.toStdString());
    frmFind& w = find();
    choose(w, 0, c.field, c.value);
    w.cmdFind_Click();
    EXPECT_EQ(listedSet(), c.found);
    frmFind::Unload();
  }
}

TEST_F(SearchDialogTest, NumberFieldWithOtherTextRunsNothingAndSaysSo) {
  app::settings.AutoSavePlaylistsEnabled = true;
  addTrack("Abba", "Gold", "Pop", 1979);
  frmFind& w = find();
  // A search that works comes first, so there is a view that the refused search could wrongly
  // replace.
  choose(w, 0, "Artist", "Abba");
  w.cmdFind_Click();
  ASSERT_EQ(listedIds().size(), 1);
  const QString before = modDB::CurrentViewSQL;
  // Removing the first search's playlist means that any file found at the end was written by the
  // refused search.
  QFile::remove(app::UserPlaylistFolder + "auto/find_results/Artist is Abba.m3u");

  choose(w, 0, "Year", "19x0");
  w.cmdFind_Click();
  EXPECT_EQ(modDB::CurrentViewSQL, before);
  EXPECT_TRUE(status().contains("Year")) << status().toStdString();
  EXPECT_TRUE(status().contains("19x0"));
  // Automatic saving is on, so the absence of a file shows that the refusal comes before the
  // playlist is written.
  EXPECT_TRUE(written().isEmpty());
}

TEST_F(SearchDialogTest, FieldChoiceFillsTheValueListAndHistoryIsRead) {
  root.write("dat/vexosearchhistory.dat", "a\r\n\r\nb\r\n");
  root.write("dat/artist.dat", "beta\r\nAlpha\r\nalpha\r\n");
  root.write("dat/Rating.dat", "NotRated\r\nAwfull\r\nPoor\r\n");
  frmFind& w = find();
  const auto items = [](QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
  };
  // Until a field is chosen the box offers the search history, with its blank line left out.
  EXPECT_EQ(items(w.cboSearch[0]), (QStringList{"a", "b"}));
  choose(w, 0, "Artist", "");
  // The artists come out sorted, and spellings that differ only in case both stay.
  EXPECT_EQ(items(w.cboSearch[0]), (QStringList{"Alpha", "alpha", "beta"}));
  choose(w, 0, "Rating", "");
  // Ratings keep the order of their file; sorting would have put Awfull first.
  EXPECT_EQ(items(w.cboSearch[0]), (QStringList{"NotRated", "Awfull", "Poor"}));
  w.cboSearch[0]->setEditText("kept");
  choose(w, 0, "Playcount", "kept");  // no list: unchanged
  EXPECT_EQ(items(w.cboSearch[0]), (QStringList{"NotRated", "Awfull", "Poor"}));
  // The field is set without choose(), which would also pick a value and so hide which one is
  // selected at first.
  w.cboField[1]->setCurrentText("Favourite");
  w.cboField_Click(1);
  EXPECT_EQ(items(w.cboSearch[1]), (QStringList{"Yes", "No"}));
  EXPECT_EQ(w.cboSearch[1]->currentText(), "Yes");
}

TEST_F(SearchDialogTest, TogglesFollowTheCaptionTableAndShowRows) {
  frmFind& w = find();
  // isVisible() is false for every child of a window that is not shown, so the window has to be
  // shown for these checks to mean anything.
  w.show();
  EXPECT_FALSE(w.cboField[1]->isVisible());
  EXPECT_FALSE(w.cmdAndCondition[1]->isVisible());
  w.cmdAndCondition_Click(0);
  EXPECT_EQ(w.cmdAndCondition[0]->text(), "And ON");
  EXPECT_EQ(w.cmdOr[0]->text(), "Or OFF");
  EXPECT_TRUE(w.cboField[1]->isVisible());
  EXPECT_TRUE(w.cmdAndCondition[1]->isVisible());
  // And and Or of one join exclude each other: switching Or on switches And off, and the second
  // row stays visible because a join is still on.
  w.cmdOr_Click(0);
  EXPECT_TRUE(w.OrCondition);
  EXPECT_FALSE(w.AndCondition);
  EXPECT_EQ(w.cmdAndCondition[0]->text(), "And OFF");
  EXPECT_EQ(w.cmdOr[0]->text(), "Or ON");
  EXPECT_TRUE(w.cboField[1]->isVisible());
  w.cmdOr_Click(0);
  // Captions are compared with their exact case. Switching Or off leaves "And Off" and "Or Off",
  // while switching And off below leaves "And OFF" and "Or Off".
  EXPECT_EQ(w.cmdAndCondition[0]->text(), "And Off");
  EXPECT_EQ(w.cmdOr[0]->text(), "Or Off");
  w.cmdAndCondition_Click(0);
  w.cmdAndCondition_Click(0);
  EXPECT_EQ(w.cmdAndCondition[0]->text(), "And OFF");
  EXPECT_EQ(w.cmdOr[0]->text(), "Or Off");
  EXPECT_FALSE(w.cboField[1]->isVisible());
  EXPECT_TRUE(w.cmdAndCondition[1]->isVisible());  // stays once shown
}

TEST_F(SearchDialogTest, SearchPlaylistIsNamedByTheRowsOrThePreset) {
  const int abc = addTrack("abc", "Gold", "Pop", 1979);
  // This artist does not contain "abc", so the playlist of the first search must hold one path.
  // Its slash is needed further down for the file name.
  addTrack("a/b", "Gold", "Pop", 1979);
  app::settings.AutoSavePlaylistsEnabled = true;
  {
    frmFind& w = find();
    choose(w, 0, "Artist", "abc");
    w.cmdFind_Click();
    EXPECT_EQ(written(), QStringList{"Artist is abc.m3u"});
    EXPECT_EQ(playlistPaths("Artist is abc.m3u"), QStringList{fileOf(abc)});
    // The file is removed after each check, so the next written() can only show what the next
    // search wrote.
    QFile::remove(app::UserPlaylistFolder + "auto/find_results/Artist is abc.m3u");
    w.cmdOr_Click(0);
    choose(w, 1, "Year", "1979");
    w.cmdFind_Click();
    // Rows joined by Or are still named after the first row alone; the year does not appear.
    EXPECT_EQ(written(), QStringList{"Artist is abc.m3u"});
    QFile::remove(app::UserPlaylistFolder + "auto/find_results/Artist is abc.m3u");
    w.cmdAndCondition_Click(0);  // with And and no preset: none
    w.cmdFind_Click();
    EXPECT_TRUE(written().isEmpty());
    frmFind::Unload();
  }
  modIni::WriteINI("find_presets", "mine", "mine");
  {
    frmFind& w = find();
    // A new window opens with the stored preset selected, and that selection is enough to name a
    // playlist. The preset has no rows and is not loaded here.
    EXPECT_EQ(w.cboPresets->currentText(), "mine");
    choose(w, 0, "Artist", "abc");
    w.cmdAndCondition_Click(0);
    choose(w, 1, "Year", "1979");
    w.cmdFind_Click();
    // The same And search that wrote nothing above now has a name, taken from the selected preset.
    EXPECT_EQ(written(), QStringList{"mine.m3u"});
    QFile::remove(app::UserPlaylistFolder + "auto/find_results/mine.m3u");
    // An empty first value runs nothing but writes the tracks shown.
    w.cmdClear_Click();
    w.cmdFind_Click();
    // The view still holds abc from the search before the clear, so that track is written again.
    EXPECT_EQ(playlistPaths("mine.m3u"), QStringList{fileOf(abc)});
    frmFind::Unload();
  }
  {
    frmFind& w = find();
    choose(w, 0, "Artist", "a/b");
    w.cmdFind_Click();
    // A single row names its file by its own text even with a preset selected. The slash becomes
    // an underscore, as it would otherwise split the name into a folder and a file.
    EXPECT_EQ(written(), (QStringList{"Artist is a_b.m3u", "mine.m3u"}));
    choose(w, 0, "Artist", "..");
    EXPECT_TRUE(w.SearchPlaylistPath().startsWith(app::UserPlaylistFolder + "auto/find_results/") ||
                w.SearchPlaylistPath().isEmpty());
  }
}

TEST_F(SearchDialogTest, PresetsAreSavedLoadedAndErased) {
  addTrack("abc", "Gold", "Rock", 1990);
  testing_support::ScriptedDialogs dialogs;
  {
    frmFind& w = find();
    choose(w, 0, "Artist", "abc");
    w.cmdAndCondition_Click(0);
    choose(w, 1, "Genre", "Rock");
    w.cmdAndCondition_Click(1);
    choose(w, 2, "Year", "1990", ">=");
    dialogs.answerText("x");
    w.cmdSavePreset_Click();
    ASSERT_EQ(dialogs.prompts().size(), 1u);
    EXPECT_EQ(dialogs.prompts()[0].text, "Enter Name of preset to save");
    // The proposal is the input box's default; the scripted box records the prompt only.
    EXPECT_EQ(w.cboPresets->count(), 1);
    // The new name joins the list but is not selected.
    EXPECT_EQ(w.cboPresets->currentIndex(), -1);
    EXPECT_TRUE(ini().contains("x=x"));
    // Fields are stored by their position in the field list, here Artist 1, Genre 5 and Year 4.
    // Changing the order of that list would change the meaning of saved presets.
    for (const char* key : {"AndCondition=True", "AndCondition2=True", "OrCondition=False", "OrCondition2=False",
                            "field0=1", "field1=5", "field2=4", "value0=abc", "value1=Rock", "value2=1990"})
      EXPECT_TRUE(ini().contains(key)) << key;
    frmFind::Unload();
  }
  {
    frmFind& w = find();
    // Opening the window selects the preset's name only; its toggles and rows wait for
    // cmdLoadPreset_Click.
    EXPECT_FALSE(w.AndCondition);
    ASSERT_EQ(w.cboPresets->currentText(), "x");
    w.cmdLoadPreset_Click();
    EXPECT_TRUE(w.AndCondition);
    EXPECT_TRUE(w.AndCondition2);
    EXPECT_EQ(w.cboField[1]->currentText(), "Genre");
    EXPECT_EQ(w.cboSearch[2]->currentText(), "1990");
    EXPECT_EQ(w.cmdAndCondition[1]->text(), "And ON");
    // Loading runs the search as well, so the one matching track is listed without a click on
    // Find.
    EXPECT_EQ(listedIds().size(), 1);
    w.cmdPresetErase_Click();
    EXPECT_EQ(w.cboPresets->count(), 0);
    // Erasing empties the value but keeps the key, and the preset's own section stays too. Code
    // reading the list must therefore treat an empty value as a removed preset. Either line ending
    // is accepted here.
    EXPECT_TRUE(ini().contains("\r\nx=\r\n") || ini().contains("\nx=\n")) << ini().toStdString();
    EXPECT_TRUE(ini().contains("[x]"));
  }
}

TEST_F(SearchDialogTest, ProposedNameJoinsTheRowsInUse) {
  testing_support::ScriptedDialogs dialogs;
  frmFind& w = find();
  choose(w, 0, "Artist", "abc");
  w.cmdAndCondition_Click(0);
  choose(w, 1, "Genre", "Rock");
  w.cmdAndCondition_Click(1);
  choose(w, 2, "Year", "1990");
  EXPECT_EQ(w.ProposedPresetName(), "Artist is abc AND Genre is Rock AND Year is 1990");
  w.cmdOr_Click(0);
  // Switching the first join to Or changes only its own word; the join before the third row stays
  // AND.
  EXPECT_EQ(w.ProposedPresetName(), "Artist is abc OR Genre is Rock AND Year is 1990");
  dialogs.answerText("");  // cancelled
  w.cmdSavePreset_Click();
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  // An empty answer ends the save: no second prompt, no list entry and no section in the file.
  EXPECT_EQ(w.cboPresets->count(), 0);
  EXPECT_FALSE(root.read("vexo.ini").contains("find_presets"));
}

TEST_F(SearchDialogTest, PresetNamesThatReachOtherSettingsAreRefused) {
  modIni::WriteINI("options", "AutoSavePlaylists", "0");
  modIni::WriteINI("randomize_presets", "rock", "rock");
  // A preset's rows live in a section bearing its name, so a find preset called "rock" would write
  // into the picker's preset of that name.
  modIni::WriteINI("rock", "Randomfield", "Genre");
  // Refused are characters with a meaning in the settings file, blank names, a tab, the program's
  // own sections and names held by the other preset list. That last check ignores case, as ROCK
  // shows.
  for (const QString& name : {QString("a[b"), QString("a]b"), QString("a=b"), QString(";x"), QString("   "),
                              QString("a\tb"), QString("options"), QString("Skin"), QString("find_presets"),
                              QString("rock"), QString("ROCK")}) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_FALSE(presets::refusal(name, presets::findListSection()).isEmpty());
  }
  EXPECT_TRUE(presets::refusal("my rock", presets::findListSection()).isEmpty());
  // Within its own list a name may be used again; only the other window's list blocks it.
  EXPECT_TRUE(presets::refusal("rock", presets::randomizeListSection()).isEmpty());

  testing_support::ScriptedDialogs dialogs;
  frmFind& w = find();
  choose(w, 0, "Artist", "abc");
  dialogs.answerText("options");
  w.cmdSavePreset_Click();
  // The first prompt asks for the name and the second reports the refusal.
  ASSERT_EQ(dialogs.prompts().size(), 2u);
  EXPECT_EQ(dialogs.prompts()[1].kind, testing_support::Prompt::Message);
  // No row keys were written, so the existing [options] section was not mixed with a preset.
  EXPECT_FALSE(ini().contains("field0"));
  EXPECT_FALSE(ini().contains("find_presets"));
}

TEST_F(SearchDialogTest, LoadedPresetsUseOnlyTheRowsTheirTogglesJoin) {
  const int abc = addTrack("abc", "Gold", "Rock", 1990);
  addTrack("xyz", "Gold", "Pop", 1990);
  // All three rows are always filled: Artist abc, Genre Pop and Artist xyz. Only the toggles
  // passed in differ, so a different result can come only from them.
  const auto preset = [](const QString& name, const QString& and1, const QString& or2) {
    modIni::WriteINI("find_presets", name, name);
    modIni::WriteINIKeys(name, {{"AndCondition", and1}, {"AndCondition2", "False"}, {"OrCondition", "False"},
                                {"OrCondition2", or2}, {"field0", "1"}, {"value0", "abc"}, {"field1", "5"},
                                {"value1", "Pop"}, {"field2", "1"}, {"value2", "xyz"}});
  };
  preset("first only", "False", "False");
  preset("third by or", "False", "True");
  {
    frmFind& w = find();
    w.cboPresets->setCurrentText("first only");
    w.cmdLoadPreset_Click();
    // The saved second row asks for Pop, but abc is Rock. Had that row been joined by And, nothing
    // would have been found.
    EXPECT_EQ(listedSet(), QSet<int>{abc});
    // The window is never shown in this test, so visibility is asked relative to the window and
    // not to the screen.
    EXPECT_FALSE(w.cboField[1]->isVisibleTo(&w));
    w.cboPresets->setCurrentText("third by or");
    w.cmdLoadPreset_Click();
    EXPECT_TRUE(w.OrCondition2);
    EXPECT_TRUE(w.cboField[2]->isVisibleTo(&w));
    EXPECT_EQ(w.cmdOr[1]->text(), "Or ON");
    // The third row takes part although the second is off, giving abc or xyz, hence both tracks.
    EXPECT_EQ(listedIds().size(), 2);
    frmFind::Unload();
  }
  // A damaged preset changes nothing and is reported with the settings file, the preset, the key
  // and the value that cannot be used.
  app::settings.ShowErrorsEnabled = true;
  const struct {
    const char* key;
    const char* value;
    // The text for field0 stops at "(0 to " so that the test does not depend on how many fields
    // the search has.
    const char* need;
  } damaged[] = {{"AndCondition", "maybe", "True, False or a number"}, {"field0", "99", "a field of the search (0 to "}};
  for (const auto& d : damaged) {
    SCOPED_TRACE(d.key);
    // The preset is written whole again for each case, so exactly one key is damaged at a time.
    preset("broken", "False", "False");
    modIni::WriteINI("broken", d.key, d.value);
    testing_support::ScriptedDialogs dialogs;
    frmFind& w = find();
    w.cboPresets->setCurrentText("broken");
    const QString before = modDB::CurrentViewSQL;
    w.cmdLoadPreset_Click();
    EXPECT_FALSE(w.AndCondition);
    EXPECT_EQ(modDB::CurrentViewSQL, before);
    ASSERT_EQ(dialogs.prompts().size(), 1u);
    const QString told = dialogs.prompts()[0].text;
    EXPECT_TRUE(told.contains(modIni::IniFile + QStringLiteral(": [broken] %1=%2 is not %3").arg(d.key, d.value, d.need)))
        << told.toStdString();
    EXPECT_TRUE(told.endsWith(") in procedure cmdLoadPreset_Click of Form frmFind")) << told.toStdString();
    frmFind::Unload();
  }
}

}  // namespace
