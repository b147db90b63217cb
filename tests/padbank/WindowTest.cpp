// The soundboard window: the grid, the captions, the two views and playing on click and hover.

#include "PadbankFixture.h"
#include "tests/support/ShownText.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QTest>

using namespace padbank_testing;
namespace pg = padbank::modGeneral;

namespace {

// The padding to three digits makes name order equal number order: s099.mp3 comes before s100.mp3,
// so list line k holds sound k.
QStringList numbered(int count) {
  QStringList names;
  for (int i = 1; i <= count; ++i) names << QStringLiteral("s%1.mp3").arg(i, 3, 10, QChar(u'0'));
  return names;
}

TEST_F(PadbankTest, AHundredSoundsFillTheGridColumnByColumnAndTheListWhole) {
  const QString folder = sounds(QStringLiteral("many"), numbered(100));
  writeIni("[settings1]\r\nname=Many\r\ntotal=100\r\nfolder=" + folder.toUtf8() + "\r\n[options]\r\nviewbuttons=0\r\n");
  auto window = start();
  // 95 buttons are 5 columns of 19. The list of buttons has 96 entries because entry 0 is the
  // template, which shows no sound.
  EXPECT_EQ(pg::ButtonTotal, 95);
  ASSERT_EQ(window->cmdSound.size(), 96);
  choose(*window, QStringLiteral("Many"));

  QList<int> all;
  for (int k = 1; k <= 95; ++k) all << k;
  EXPECT_EQ(shownButtons(*window), all);
  const QRect first = window->designRect(window->cmdSound[1]);
  EXPECT_EQ(first, window->designRect(window->cmdSound[0]));  // button 1 on the template's place
  // These numbers sit on the edges of the grid. Button 19 ends the first column (18 / 19 = 0, 18 %
  // 19 = 18), button 20 starts the second (19 / 19 = 1, 19 % 19 = 0), and button 95 is the last
  // row of the last column (94 / 19 = 4, 94 % 19 = 18).
  for (int k : {1, 2, 19, 20, 38, 77, 95}) {
    const QRect r = window->designRect(window->cmdSound[k]);
    EXPECT_EQ(r.left(), first.left() + (k - 1) / 19 * first.width()) << k;
    EXPECT_EQ(r.top(), first.top() + (k - 1) % 19 * first.height()) << k;
  }
  EXPECT_EQ(window->cmdSound[95]->text(), QStringLiteral("95. s095"));
  EXPECT_EQ(window->lstFiles->count(), 100);
  EXPECT_EQ(window->lstFiles->item(99)->text(), QStringLiteral("s100"));
  // The item data carries the sound's number counted from 1, while the list's own rows count from
  // 0. Sounds 96 to 100 have no button and can be reached from the list alone.
  EXPECT_EQ(window->lstFiles->item(99)->data(Qt::UserRole).toInt(), 100);
  EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(PadbankTest, ThreeSoundsShowThreeButtonsInTheFirstColumn) {
  // The files must come back sorted without regard to case, as Drum, hat, Snare; an order by
  // character code would put Snare before hat. notes.txt must be left out.
  const QString folder = sounds(QStringLiteral("kit"), {QStringLiteral("Drum.wav"), QStringLiteral("hat.MP3"),
                                                        QStringLiteral("Snare.mp3"), QStringLiteral("notes.txt")});
  // A folder whose name ends in .mp3 is not a sound, and a sound in a deeper folder does not
  // belong to the board. Either of them would show as a fourth button.
  QDir().mkpath(folder + QStringLiteral("sub.mp3"));
  root.write(QStringLiteral("music/kit/deeper/inner.mp3"), "x");
  writeIni("[settings1]\r\nname=Kit\r\ntotal=3\r\nfolder=" + folder.toUtf8() + "\r\n[options]\r\nviewbuttons=0\r\n");
  auto window = start();
  EXPECT_TRUE(shownButtons(*window).isEmpty());
  choose(*window, QStringLiteral("Kit"));

  EXPECT_EQ(shownButtons(*window), (QList<int>{1, 2, 3}));
  const QStringList captions{QStringLiteral("1. Drum"), QStringLiteral("2. hat.MP3"), QStringLiteral("3. Snare")};
  const QStringList files{QStringLiteral("Drum.wav"), QStringLiteral("hat.MP3"), QStringLiteral("Snare.mp3")};
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(window->cmdSound[k]->text(), captions[k - 1]);
    EXPECT_EQ(window->cmdSound[k]->toolTip(), files[k - 1]);
    EXPECT_EQ(padbank::frmMain::tagOf(window->cmdSound[k]), files[k - 1]);
  }
  EXPECT_EQ(window->designRect(window->cmdSound[2]).top() - window->designRect(window->cmdSound[1]).top(),
            window->designRect(window->cmdSound[1]).height());
  EXPECT_EQ(window->designRect(window->cmdSound[3]).left(), window->designRect(window->cmdSound[1]).left());
  EXPECT_EQ(window->txtFolder->text(), folder);
  EXPECT_TRUE(window->lstFiles->isHidden());
  EXPECT_TRUE(window->cmdJoinSelectedFiles->isHidden());
}

TEST_F(PadbankTest, DisplayNames) {
  struct Row {
    const char* file;
    const char* extension;
    const char* shown;
  };
  // Get_SoundExt answers in lower case and DisplayName removes exactly that text. Song.MP3
  // therefore gives .mp3 but keeps its ending, while my.mp3 mix.mp3 loses both occurrences.
  const Row rows[] = {
      {"Song.MP3", ".mp3", "Song.MP3"},  // the extension is looked for with exact case
      {"song.mp3", ".mp3", "song"},
      {"a.mp3.mp3", ".mp3", "a"},        // every occurrence goes
      {"Drum.wav", ".wav", "Drum"},
      {"my.mp3 mix.mp3", ".mp3", "my mix"},
      {"x.wav", ".wav", "x"},
      {"noext", "", "noext"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(pg::Get_SoundExt(row.file), row.extension) << row.file;
    EXPECT_EQ(pg::DisplayName(row.file), row.shown) << row.file;
  }
}

TEST_F(PadbankTest, HoverPlaysOnceAButtonIsEnteredAndClicksAlwaysPlay) {
  const QString kit = sounds(QStringLiteral("kit"), {QStringLiteral("a.mp3"), QStringLiteral("b.mp3"), QStringLiteral("c.mp3")});
  const QString other = sounds(QStringLiteral("other"), {QStringLiteral("a.mp3"), QStringLiteral("b.mp3")});
  writeIni("[settings1]\r\nname=Kit\r\ntotal=3\r\nfolder=" + kit.toUtf8() + "\r\n[settings2]\r\nname=Other\r\ntotal=2\r\nfolder=" +
           other.toUtf8() + "\r\n[options]\r\nviewbuttons=0\r\n");
  auto window = start();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  choose(*window, QStringLiteral("Kit"));
  // Three moves inside one button stand for a single visit. A handler that played on each move
  // would add three entries to played instead of one.
  const auto hover = [&](int k) {
    QPushButton* b = window->cmdSound[k];
    QTest::mouseMove(b, QPoint(5, 5));
    QTest::mouseMove(b, QPoint(9, 7));
    QTest::mouseMove(b, b->rect().center());
  };

  hover(2);  // the flag is off: the label follows, nothing plays
  EXPECT_EQ(window->lblFile->text(), QStringLiteral("2. B"));
  EXPECT_TRUE(played.isEmpty());

  window->mnuPlayonMouseOver->trigger();
  ASSERT_TRUE(window->PlayOnMouseOver);
  EXPECT_TRUE(window->mnuPlayonMouseOver->isChecked());
  // The visit made while the flag was off was not remembered, so the first hover now plays b.mp3.
  // The second one finds the same button remembered and plays nothing.
  hover(2);
  hover(2);
  EXPECT_EQ(played, (QStringList{kit + "b.mp3"}));
  hover(3);
  hover(2);
  EXPECT_EQ(window->lblFile->text(), QStringLiteral("2. B"));
  EXPECT_EQ(played, (QStringList{kit + "b.mp3", kit + "c.mp3", kit + "b.mp3"}));
  QTest::mouseClick(window->cmdSound[2], Qt::LeftButton);
  QTest::mouseClick(window->cmdSound[2], Qt::LeftButton);
  // Three hovers have played so far, and each click adds one although button 2 is the one
  // remembered: 3 + 2 = 5.
  EXPECT_EQ(played.size(), 5);
  EXPECT_EQ(played.back(), kit + "b.mp3");

  // The last hover is remembered by file name: Other's b.mp3 waits until another button played.
  choose(*window, QStringLiteral("Other"));
  played.clear();
  hover(2);
  EXPECT_TRUE(played.isEmpty());
  // Playing a.mp3 replaces the remembered name, so the next visit to button 2 plays Other's own
  // b.mp3.
  hover(1);
  hover(2);
  EXPECT_EQ(played, (QStringList{other + "a.mp3", other + "b.mp3"}));

  window->mnuPlayonMouseOver->trigger();
  // The last hover that played was b.mp3, so button 1 would play if the flag were still on. The
  // unchanged count shows that switching it off works.
  hover(1);
  EXPECT_EQ(played.size(), 2);
  EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(PadbankTest, TheListPlaysTheLineThatHasTheFocusAlsoFromTheKeyboard) {
  const QString kit = sounds(QStringLiteral("kit"), {QStringLiteral("a.mp3"), QStringLiteral("b.wav"), QStringLiteral("c.mp3")});
  writeIni("[settings1]\r\nname=Kit\r\ntotal=3\r\nfolder=" + kit.toUtf8() + "\r\n");
  auto window = start();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  choose(*window, QStringLiteral("Kit"));
  ASSERT_EQ(window->lstFiles->count(), 3);
  EXPECT_TRUE(played.isEmpty());  // filling the list plays nothing
  QListWidget* list = window->lstFiles;
  // The list's viewport receives mouse clicks, so the position is given in its coordinates. Key
  // presses go to the list itself, which has the focus after the click.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
  EXPECT_EQ(played, (QStringList{kit + "b.wav"}));
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Down);  // already the last line: no move, no play
  QTest::keyClick(list, Qt::Key_Up);
  EXPECT_EQ(played, (QStringList{kit + "b.wav", kit + "c.mp3", kit + "b.wav"}));
}

TEST_F(PadbankTest, TheViewMenuSwitchesViewsAndTheNextStartOpensInTheLastOne) {
  const QString kit = sounds(QStringLiteral("kit"), {QStringLiteral("a.mp3"), QStringLiteral("b.mp3")});
  // A stored viewbuttons of 0 opens the buttons view and 1 the list view, the reverse of what the
  // key's name suggests. Loading leaves the menu item unchecked in both cases.
  writeIni("[settings1]\r\nname=Kit\r\ntotal=2\r\nfolder=" + kit.toUtf8() + "\r\n[options]\r\nviewbuttons=0\r\n");
  {
    auto window = start();
    EXPECT_TRUE(window->buttonsViewShown());
    EXPECT_FALSE(window->mnuViewButtons->isChecked());
    choose(*window, QStringLiteral("Kit"));
    EXPECT_EQ(shownButtons(*window), (QList<int>{1, 2}));

    window->mnuViewButtons->trigger();  // the first use keeps the buttons view and checks the item
    EXPECT_TRUE(window->buttonsViewShown());
    EXPECT_TRUE(window->mnuViewButtons->isChecked());
    EXPECT_EQ(ini(QStringLiteral("options"), QStringLiteral("viewbuttons")), QStringLiteral("0"));

    // The view follows the check mark that each use flips. The first use checked the item, which
    // means buttons and stores 0; this one clears it, which means the list and stores 1.
    window->mnuViewButtons->trigger();
    EXPECT_FALSE(window->buttonsViewShown());
    EXPECT_FALSE(window->mnuViewButtons->isChecked());
    EXPECT_TRUE(shownButtons(*window).isEmpty());  // the list view hides every button
    EXPECT_FALSE(window->lstFiles->isHidden());
    EXPECT_FALSE(window->cmdJoinSelectedFiles->isHidden());
    EXPECT_EQ(ini(QStringLiteral("options"), QStringLiteral("viewbuttons")), QStringLiteral("1"));
    choose(*window, QStringLiteral("Kit"));  // choosing again in the list view shows no button
    EXPECT_TRUE(shownButtons(*window).isEmpty());
  }
  // The first window is gone by now, so the list view can only come from the settings file. The
  // item starts unchecked again, and a single use is therefore enough to reach the buttons.
  auto window = start();
  EXPECT_FALSE(window->buttonsViewShown());
  window->mnuViewButtons->trigger();
  EXPECT_TRUE(window->buttonsViewShown());
  EXPECT_TRUE(shownButtons(*window).isEmpty());  // no board chosen yet: no "Command1" buttons
}

TEST_F(PadbankTest, AFirstStartWithoutSettingsOpensTheListViewQuietly) {
  auto window = start();
  EXPECT_EQ(window->windowTitle(), QStringLiteral("SoundBoard"));
  EXPECT_FALSE(window->buttonsViewShown());
  EXPECT_FALSE(window->lstFiles->isHidden());
  EXPECT_EQ(window->lstFiles->count(), 0);
  EXPECT_EQ(window->Combo1->count(), 0);
  EXPECT_EQ(window->Combo1->currentIndex(), -1);
  EXPECT_EQ(window->lblFile->text(), QStringLiteral("ABCEFGH"));
  // A start without settings has nothing to back up, and it must not create a settings file by
  // itself. The file first appears when something is saved.
  EXPECT_FALSE(QFile::exists(root.file(QStringLiteral("SoundBoard.bak"))));
  EXPECT_FALSE(QFile::exists(root.file(QStringLiteral("SoundBoard.ini"))));
  EXPECT_TRUE(dialogs.prompts().empty());

  window->mnuAbout->trigger();
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_EQ(dialogs.prompts()[0].title, QStringLiteral("padbank"));
  EXPECT_EQ(dialogs.prompts()[0].icon, ui::Icon::Information);
  EXPECT_FALSE(dialogs.prompts()[0].text.contains(u'\n'));
}

TEST_F(PadbankTest, ControlsKeepTheirProportionsWhenTheWindowIsResized) {
  auto window = start();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  QWidget* client = window->centralWidget();
  // The scale is taken from the size of this inner widget, without the menu bar. The plain numbers
  // that follow hold only at the design size, so a different first size must stop the test.
  ASSERT_EQ(client->size(), QSize(padbank::frmMain::DesignWidth, padbank::frmMain::DesignHeight));
  EXPECT_EQ(window->Frame1->geometry(), QRect(0, 120, 705, 481));
  EXPECT_DOUBLE_EQ(window->cmdJoinSelectedFiles->font().pointSizeF(), 8.25);  // the window's font
  EXPECT_DOUBLE_EQ(window->cmdSound[40]->font().pointSizeF(), 6.75);          // the template's
  EXPECT_DOUBLE_EQ(window->lblFile->font().pointSizeF(), 24);
  client->resize(2 * padbank::frmMain::DesignWidth, 2 * padbank::frmMain::DesignHeight);
  EXPECT_EQ(window->Frame1->geometry(), QRect(0, 240, 1410, 962));
  EXPECT_EQ(window->lstFiles->geometry(), QRect(16, 32, 882, 962));
  // Button 95 lies in column 4 and row 18, both counted from 0. The grid starts at (8, 16) with
  // steps of 121 and 25, which gives (492, 466), and doubled (984, 932).
  EXPECT_EQ(window->cmdSound[95]->geometry().topLeft(), QPoint(2 * (8 + 4 * 121), 2 * (16 + 18 * 25)));
  // Fonts grow by the same factor as the places, and their fractions are kept: 8.25 becomes 16.5
  // and 6.75 becomes 13.5. Rounding to whole points would break these checks.
  EXPECT_DOUBLE_EQ(window->cmdJoinSelectedFiles->font().pointSizeF(), 16.5);
  EXPECT_DOUBLE_EQ(window->cmdSound[40]->font().pointSizeF(), 13.5);
  EXPECT_DOUBLE_EQ(window->lblFile->font().pointSizeF(), 48);
}

}  // namespace

TEST_F(PadbankTest, SoundNamesShowAsTheyAreOnTheButtonsTheirTipsAndThePlayingLabel) {
  QStringList files;
  for (const QString& name : testing_support::awkwardNames()) files << name + QStringLiteral(".mp3");
  const QString folder = sounds(QStringLiteral("odd"), files);
  writeIni("[settings1]\r\nname=Odd\r\ntotal=6\r\nfolder=" + folder.toUtf8() + "\r\n[options]\r\nviewbuttons=0\r\n");
  auto window = start();
  choose(*window, QStringLiteral("Odd"));
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  const auto* playing = window->findChild<QLabel*>(QStringLiteral("lblPlaying"));
  ASSERT_NE(playing, nullptr);
  // Measured after the window is shown and before any sound is played, so that a later change can
  // only come from the names put into the label.
  const int startWidth = window->width();
  for (int k = 1; k <= files.size(); ++k) {
    QPushButton* button = window->cmdSound[k];
    // The name is read from the button, not from files[k - 1], because the board lists its folder
    // in sorted order and files keeps the order of awkwardNames().
    const QString name = padbank::frmMain::tagOf(button);
    SCOPED_TRACE(name.toStdString());
    // Qt reads an ampersand in a button's text as a shortcut mark, and tips and labels can take
    // text for markup. The checks therefore compare what is drawn, not the stored string.
    // chopped(4) removes the .mp3 that the caption leaves out.
    EXPECT_EQ(testing_support::drawnCaption(button->text()), QString::number(k) + QStringLiteral(". ") + name.chopped(4));
    EXPECT_EQ(testing_support::shownToolTip(button->toolTip()), name);
    QTest::mouseClick(button, Qt::LeftButton);
    // value() answers an empty string when nothing has been played, so a silent click fails this
    // check instead of reading outside the list. The label is checked next and shows the whole
    // file name, extension included.
    ASSERT_EQ(played.value(played.size() - 1), folder + name);
    EXPECT_EQ(testing_support::shownLabel(*playing), name);
  }
  // The long name is cut in the label, not given room by widening the window.
  EXPECT_EQ(window->width(), startWidth);
}
