// The lyric-site search: the site addresses filled from the search boxes, the pane's address
// box, the hidden search frame and the pages opened by themselves.

#include "VersepadFixture.h"

#include "core/modIni.h"
#include "platform/ui/StatusPanels.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QUrlQuery>

using namespace versepad_testing;

namespace {

// Names no file, so it reads whichever settings file modIni currently has set; the tests call it
// while a window is running. Settings written before start() are passed the file path instead.
QString ini(const QString& key) { return modIni::GetINI(QStringLiteral("options"), key); }

// The site templates hold the placeholders myartist, mysong and myalbum, and each value is
// percent-encoded as it goes in. "AC/DC & Co" with "#1?" must come out as
// AC%2FDC%20%26%20Co-%231%3F. An artist typed as "mysong myalbum" must not be filled a second
// time, so inserted text may not be scanned again for placeholders.
TEST_F(VersepadTest, SearchFillsTheSitesAddressWithEncodedValues) {
  const struct {
    const char* name;
    int site;  // 0-based
    QString artist, track, album;
    QByteArray address;
  } rows[] = {
      {"site 1", 0, QStringLiteral("Band"), QStringLiteral("Song"), QString(),
       "https://lyricsvault.example/search.php?search=Band-Song&sartist=1&ssongtitle=1"},
      {"site 2: the template's blanks", 1, QStringLiteral("Band"), QStringLiteral("Song"), QString(),
       "https://songwords.example/lyrics_search.php?search=Band%20-%20Song"},
      {"site 3 uses only the track", 2, QStringLiteral("Band"), QStringLiteral("Song"), QStringLiteral("Album"),
       "https://lyricfinder.example/search.php?searchstr=Song&submit=go&category=song"},
      {"site 4 uses all three", 3, QStringLiteral("Band"), QStringLiteral("Song"), QStringLiteral("Album"),
       "https://bandlyrics.example/search.html?band=Band&album=Album&song=Song&match=perfect"},
      {"delimiters in a value are encoded", 0, QStringLiteral("AC/DC & Co"), QStringLiteral("#1?"), QString(),
       "https://lyricsvault.example/search.php?search=AC%2FDC%20%26%20Co-%231%3F&sartist=1&ssongtitle=1"},
      {"a value holding a placeholder stays as typed", 0, QStringLiteral("mysong myalbum"), QStringLiteral("Song"),
       QStringLiteral("Album"), "https://lyricsvault.example/search.php?search=mysong%20myalbum-Song&sartist=1&ssongtitle=1"},
      {"text outside ASCII as UTF-8", 5, QStringLiteral("Motörhead"), QStringLiteral("Ace"), QString(),
       "https://lyricindex.example/index.php?search_artist=Mot%C3%B6rhead&search_album=&search_title=Ace"
       "&search_lyrics=&search_advsubmit2=Search"},
  };
  auto window = start();
  ASSERT_EQ(window->cboLyricSites->count(), 6);
  EXPECT_EQ(window->cboLyricSites->currentIndex(), 0);
  // One window serves all the rows, and each click adds one address to visited(). The query check
  // after the loop relies on this: index 4 is the fifth row, the one with delimiters in its
  // values.
  for (const auto& row : rows) {
    window->cboLyricSites->setCurrentIndex(row.site);
    window->txtArtist->setText(row.artist);
    window->txtTrack->setText(row.track);
    window->txtAlbum->setText(row.album);
    // Empties the panel so that the message checked below must come from this row's click and
    // cannot be left from the row before.
    window->StatusBar1->setPanelText(1, QString());
    window->cmdSearch->click();
    ASSERT_FALSE(pane->visited().isEmpty()) << row.name;
    const QUrl opened = pane->visited().last();
    // Compares the encoded bytes, because a decoded address would look the same whether or not a
    // delimiter inside a value had been escaped.
    EXPECT_EQ(opened.toEncoded(), row.address) << row.name;
    EXPECT_EQ(panel(*window, 1), QStringLiteral("Searching For Lyrics...")) << row.name;
  }
  // The query keeps its own parameters whatever the boxes hold.
  const QUrlQuery query(pane->visited().at(4));
  // An unescaped & would end the value after "AC/DC " and an unescaped # would start the fragment,
  // losing sartist and ssongtitle. Getting the typed text back along with exactly three parameters
  // shows that neither happened.
  EXPECT_EQ(query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded), QStringLiteral("AC/DC & Co-#1?"));
  EXPECT_EQ(query.queryItemValue(QStringLiteral("sartist")), QStringLiteral("1"));
  EXPECT_EQ(query.queryItems().size(), 3);
  EXPECT_EQ(window->SSTab1->currentIndex(), 0);  // the search does not switch tabs

  // The list still holds the earlier searches, so the check with no site chosen compares its
  // length before and after the click: index -1 must open nothing.
  const qsizetype before = pane->visited().size();
  window->cboLyricSites->setCurrentIndex(-1);
  window->cmdSearch->click();
  EXPECT_EQ(pane->visited().size(), before);
}

// The address box shows the address as it was requested (encoded); the status bar says how a
// search's page ended, and says nothing for other pages.
TEST_F(VersepadTest, TheAddressBoxShowsTheAddressRequestedAndTheStatusHowThePageEnded) {
  // Must be set before start(), since the window opens its home page while starting. That page is
  // the load which the first finishLoading() below ends.
  online = true;
  auto window = start();
  EXPECT_TRUE(window->txtAddress->isReadOnly());
  EXPECT_EQ(window->txtAddress->text(), ::modGeneral::DefaultWebsite());
  window->StatusBar1->setPanelText(1, QStringLiteral("Status"));
  pane->finishLoading(false);  // the home page: not a search
  EXPECT_EQ(panel(*window, 1), QStringLiteral("Status"));

  window->txtArtist->setText(QStringLiteral("The Band"));
  window->txtTrack->setText(QStringLiteral("A Song"));
  window->cmdSearch->click();
  // Taken from what the pane was asked to open, so the address box and both status messages are
  // measured against the real request and not against a second copy of the template.
  const QString requested = QString::fromLatin1(pane->visited().last().toEncoded());
  EXPECT_EQ(window->txtAddress->text(), requested);
  EXPECT_TRUE(window->txtAddress->text().contains(QStringLiteral("search=The%20Band-A%20Song")))
      << window->txtAddress->text().toStdString();
  EXPECT_EQ(panel(*window, 1), QStringLiteral("Searching For Lyrics..."));
  pane->finishLoading(false);
  EXPECT_EQ(panel(*window, 1), QStringLiteral("Failed to load Lyrics page ") + requested);
  pane->finishLoading(true);  // a later load of the same pane (a link followed) says nothing
  EXPECT_EQ(panel(*window, 1), QStringLiteral("Failed to load Lyrics page ") + requested);

  // A new click makes the next page end count as a search's again, so the success text has to
  // replace the failure text left above. The boxes are unchanged, so the address is still the one
  // in requested.
  window->cmdSearch->click();
  pane->finishLoading(true);
  EXPECT_EQ(panel(*window, 1), QStringLiteral("Loaded Lyrics page ") + requested);
}

// [lyricsites] site1 to site6 of the settings file name the sites; what is missing, empty or not
// "label|http address" keeps the built-in site.
TEST_F(VersepadTest, TheLyricSitesComeFromTheSettingsFile) {
  // The entries are written before any window runs, so the writes name the file that versepad will
  // read at its start.
  const QString iniFile = root.file(QStringLiteral("vexolyriceditor.ini"));
  // Each row tries one form of entry. site1 is well formed, site2 has blanks around label and
  // address that must be trimmed, site3 is absent, site4 has no bar, site5 is no http address and
  // site6 has an empty label. The last four expect the built-in label and template.
  const struct {
    const char* key;
    QString stored;  // "" writes nothing
    QString label;
    QByteArray searched;  // for artist Band, track Song, album Album
  } rows[] = {
      {"site1", QStringLiteral("Real Lyrics|https://real.test/find?q=myartist+mysong"), QStringLiteral("Real Lyrics"),
       "https://real.test/find?q=Band+Song"},
      {"site2", QStringLiteral("  Padded | http://padded.test/s?a=myalbum  "), QStringLiteral("Padded"),
       "http://padded.test/s?a=Album"},
      {"site3", QString(), QStringLiteral("Lyric Finder"),
       "https://lyricfinder.example/search.php?searchstr=Song&submit=go&category=song"},
      {"site4", QStringLiteral("No Bar https://nobar.test/?s=mysong"), QStringLiteral("Band Lyrics"),
       "https://bandlyrics.example/search.html?band=Band&album=Album&song=Song&match=perfect"},
      {"site5", QStringLiteral("Not Web|file:///etc/passwd?mysong"), QStringLiteral("Lyrics Archive"),
       "https://lyricsarchive.example/cgi-exe/am.cgi?a=search&p=1&s=Song&l=song"},
      {"site6", QStringLiteral("|https://nolabel.test/?s=mysong"), QStringLiteral("Lyric Index"),
       "https://lyricindex.example/index.php?search_artist=Band&search_album=Album&search_title=Song"
       "&search_lyrics=&search_advsubmit2=Search"},
  };
  for (const auto& row : rows)
    if (!row.stored.isEmpty())
      modIni::WriteINI(QStringLiteral("lyricsites"), QString::fromLatin1(row.key), row.stored, iniFile);
  // A seventh entry adds no site.
  modIni::WriteINI(QStringLiteral("lyricsites"), QStringLiteral("site7"), QStringLiteral("More|https://more.test/"), iniFile);
  auto window = start();
  ASSERT_EQ(window->cboLyricSites->count(), 6);
  window->txtArtist->setText(QStringLiteral("Band"));
  window->txtTrack->setText(QStringLiteral("Song"));
  window->txtAlbum->setText(QStringLiteral("Album"));
  // Label and template are checked together for each position, so an entry cannot show its own
  // label while searching the built-in address. The plus in site1's template is kept as written:
  // myartist+mysong gives Band+Song.
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(rows[i].key);
    EXPECT_EQ(window->cboLyricSites->itemText(i), rows[i].label);
    window->cboLyricSites->setCurrentIndex(i);
    window->cmdSearch->click();
    EXPECT_EQ(pane->visited().last().toEncoded(), rows[i].searched);
  }
  // The refused entries are named in a warning box, so the user knows why the defaults show; a
  // song given at start (as vexo2's Edit Lyrics starts versepad) does not hide it.
  dialogs.clear();
  // The boxes recorded so far were cleared just above, so the single prompt expected here belongs
  // to this second start.
  auto again = start({track(QStringLiteral("music/Band - Song.mp3"))});
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_EQ(dialogs.prompts().at(0).icon, ui::Icon::Warning);
  EXPECT_TRUE(dialogs.prompts().at(0).text.contains(QStringLiteral("site4, site5, site6")))
      << dialogs.prompts().at(0).text.toStdString();
  // The status bar ends on the load message, which shows that the warning did not keep the song
  // given at start from being loaded.
  EXPECT_EQ(panel(*again, 1), QStringLiteral("Loaded Mp3 File Band - Song.mp3"));
}

// The stored value runs against the key's name: showsearch is "-1" while the frame is hidden and
// "0" while it is shown. Code that reads or writes this key has to keep that sense, or existing
// settings files would turn the pane around.
TEST_F(VersepadTest, HideTogglesTheSearchFrameAndRemembersIt) {
  const QString iniFile = root.file(QStringLiteral("vexolyriceditor.ini"));
  {
    auto window = start();
    window->show();
    EXPECT_FALSE(window->fraSearch->isHidden());
    window->cmdHide->click();
    EXPECT_TRUE(window->fraSearch->isHidden());
    EXPECT_EQ(ini(QStringLiteral("showsearch")), QStringLiteral("-1"));
    window->SSTab1->setCurrentIndex(1);
    // The layout is recalculated through the event loop, so pending events are run before each
    // width is read. Without this the width could still be the one from before the click.
    QCoreApplication::processEvents();
    const int hiddenWidth = window->WebBrowser1->width();
    window->cmdHide->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->fraSearch->isHidden());
    EXPECT_EQ(ini(QStringLiteral("showsearch")), QStringLiteral("0"));
    EXPECT_EQ(window->cmdHide->text(), QStringLiteral("Hide>>"));
    // The hidden frame gives its room to the browser, so the browser must have been wider before
    // the second click brought the frame back.
    EXPECT_GT(hiddenWidth, window->WebBrowser1->width());
    EXPECT_EQ(window->WebBrowser1->width(), window->txtAddress->width());
  }
  // Only "-1" hides the pane. "1" is neither of the values Hide writes, and it must count as
  // shown.
  for (const auto& [stored, hidden] : {std::pair{"-1", true}, std::pair{"0", false}, std::pair{"1", false}}) {
    modIni::WriteINI(QStringLiteral("options"), QStringLiteral("showsearch"), QString::fromLatin1(stored), iniFile);
    auto window = start();
    EXPECT_EQ(window->SearchHidden, hidden) << stored;
    // isHidden() tells whether the frame itself was hidden. isVisible() would be false in each of
    // these rows, because this window is never shown.
    EXPECT_EQ(window->fraSearch->isHidden(), hidden) << stored;
  }
}

// The first window starts with the fixture's online left as it is, and no page may be opened. Once
// online is set, exactly one page is expected, so a start without a song must not run a search as
// well.
TEST_F(VersepadTest, TheHomePageOpensOnlyWhenOnline) {
  {
    auto window = start();
    EXPECT_TRUE(pane->visited().isEmpty());
  }
  online = true;
  auto window = start();
  ASSERT_EQ(pane->visited().size(), 1);
  EXPECT_EQ(pane->visited().at(0), QUrl(::modGeneral::DefaultWebsite()));
  EXPECT_EQ(pane->visited().at(0).scheme(), QStringLiteral("https"));
}

TEST_F(VersepadTest, AutoSearchSearchesAfterEveryLoad) {
  const QString first = track(QStringLiteral("music/Band - Song.mp3"));
  const QString second = track(QStringLiteral("music/Other - Tune.mp3"));
  {
    auto window = start({first});
    EXPECT_TRUE(pane->visited().isEmpty());  // autosearch is off by default
  }
  // The earlier start leaves autosearch off, so the setting is changed in the file before the next
  // window reads it.
  modIni::WriteINI(QStringLiteral("options"), QStringLiteral("autosearch"), QStringLiteral("1"),
                   root.file(QStringLiteral("vexolyriceditor.ini")));
  auto window = start({first});
  // Two loads give two searches: the song handed to start() is the first and this one the second.
  // Both use site 1, whose search parameter is artist, hyphen and track, hence Band-Song and then
  // Other-Tune.
  window->Load_File(second);
  ASSERT_EQ(pane->visited().size(), 2);
  EXPECT_EQ(QUrlQuery(pane->visited().at(0)).queryItemValue(QStringLiteral("search")), QStringLiteral("Band-Song"));
  EXPECT_EQ(QUrlQuery(pane->visited().at(1)).queryItemValue(QStringLiteral("search")), QStringLiteral("Other-Tune"));
  // A search started by hand leaves "Searching For Lyrics..." in this panel; after an automatic
  // one the load message must be what remains.
  EXPECT_EQ(panel(*window, 1), QStringLiteral("Loaded Mp3 File Other - Tune.mp3"));
}

}  // namespace
