/*
 * Checks the genre table in both directions: number to name, and typed or displayed text back to
 * number. Two lists of 148 names run in parallel, the tag spellings and a display list joined by
 * '|', and a name's position in either is its number. The lookup therefore has to accept both
 * spellings and give the same number for each.
 */
#include "tags/GenreTable.h"
#include "tags/clsID3.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

TEST(GenreTable, NamesOfNumbers) {
  EXPECT_EQ(clsID3::GenreName(17), "Rock");
  EXPECT_EQ(clsID3::GenreName(0), "Blues");
  EXPECT_EQ(clsID3::GenreName(147), "Synthpop");
  EXPECT_EQ(clsID3::GenreName(255), "Unknown");
  // The two negative numbers are what the tag reader yields for "(RX)" and "(CR)" in a genre
  // frame.
  EXPECT_EQ(clsID3::GenreName(-1), "Remix");
  EXPECT_EQ(clsID3::GenreName(-2), "Cover");
  // 148 and 254 are the two ends of the unnamed range between the last genre and 255.
  EXPECT_EQ(clsID3::GenreName(148), "");
  EXPECT_EQ(clsID3::GenreName(-3), "");
  EXPECT_EQ(clsID3::GenreName(254), "");
}

TEST(GenreTable, DisplayListHas148UniqueNamesWithTheSeventeenRespellings) {
  const QStringList display = genres::GenreList().split('|');
  // Stops the test on a wrong count, since the loop below indexes up to 147.
  ASSERT_EQ(display.size(), 148);
  EXPECT_EQ(QSet<QString>(display.begin(), display.end()).size(), 148);
  EXPECT_EQ(display.mid(0, 4), QStringList({"Blues", "Classic Rock", "Country", "Dance"}));
  EXPECT_EQ(display[17], "Rock");
  int differences = 0;
  // Compares position by position, so a reordered entry counts as a difference too.
  for (int i = 0; i < 148; ++i) differences += display[i] != genres::ID3GenreNames()[i];
  EXPECT_EQ(differences, 17);
  EXPECT_EQ(display[62], "Pop/Punk");
  EXPECT_EQ(display[140], "Comteporary Christian");
}

// Case, spaces and "&" against "and" do not matter: three spellings of 78 show it. Blank text
// gives 255, while text that matches no name gives 12.
TEST(GenreTable, ToGenreIdByNormalForm) {
  const struct {
    const char* name;
    int id;
  } rows[] = {
    {"rock and roll", 78}, {"Rock&Roll", 78}, {"ROCK & ROLL", 78}, {"R & B", 14}, {"Jazz Funk", 29},
    {"hip hop", 7}, {"unknown", 255}, {"  ", 255}, {"", 255}, {"cover", -2}, {"Remix", -1},
    {"Polka Punk", 12}, {"/", 12}, {"Rock", 17}, {"blues", 0},
    // display spellings that normalise like the tag spelling
    {"Trip Hop", 27}, {"Folk/Rock", 81}, {"Fast-Fusion", 84}, {"Blue Grass", 89}, {"power Ballad", 117},
    {"indie", 131}, {"Brit Pop", 132}, {"Synth Pop", 147},
    // display spellings of their own: known through the display list, not "Other"
    {"Alt. Rock", 40}, {"Gangsta Rap", 59}, {"Pop/Punk", 62}, {"Phychedelic", 67}, {"Avantegarde", 90},
    {"Humour", 100}, {"A Capella", 123}, {"Comteporary Christian", 140}, {"Trash Metal", 144},
  };
  for (const auto& row : rows) EXPECT_EQ(clsID3::ToGenreID(QString::fromLatin1(row.name)), row.id) << row.name;
}

TEST(GenreTable, EveryNameOfBothListsComesBackAsItsNumber) {
  const QStringList display = genres::GenreList().split('|');
  for (int id = 0; id < 148; ++id) {
    // "Pop/Funk" and "Pop/Punk" normalise differently, "Gangsta" vs "Gangsta Rap" too; the first
    // match wins, and every name must find its own number.
    EXPECT_EQ(clsID3::ToGenreID(genres::ID3GenreNames()[id]), id) << id;
    EXPECT_EQ(clsID3::ToGenreID(display[id]), id) << id;
  }
}

}  // namespace
