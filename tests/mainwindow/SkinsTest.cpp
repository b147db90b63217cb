// Skins on a small stand-in for the main window: the style file's entries reach their controls
// (one that cannot be used is left out and named), pictures become backgrounds, the chosen folder is
// remembered, and the shipped skins load cleanly.

#include "core/WindowOpeners.h"
#include "core/modGeneral.h"
#include "core/modIni.h"
#include "dialogs/frmFind.h"
#include "dialogs/frmRandomize.h"
#include "mainwindow/modSkins.h"
#include "tests/support/TempRoot.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <functional>
#include <memory>

using testing_support::RootTest;

namespace {

// Builds a bare widget tree with the object names a skin works on, points modSkins at it, and
// checks what a skin folder does to fonts, palettes, background pictures and the stored path. The
// style rows call Setup_SkinFonts alone, while the other skin tests run the whole of Load_Skin.
// Messages sent to the error reporter gather in errors, so a test can tell an entry that was
// merely left out from a load that failed. Tests that try several skins call SetUp and TearDown
// themselves around each one, on top of the calls the test framework makes, so both must bear
// being repeated.
class SkinsTest : public RootTest {
public:  // the table rows below check the controls through the fixture
  // Assigning window destroys the previous one together with its children, so every control
  // pointer has to be set again here. The errors list is not emptied: a message from one round is
  // still there in the next round of the same test.
  void SetUp() override {
    window = std::make_unique<QWidget>();
    window->setObjectName(QStringLiteral("frmMain"));
    list = named<QTreeView>("ListView1");
    picId3 = named<QWidget>("picId3");
    picLyrics = named<QWidget>("picLyrics");
    picHeader = named<QWidget>("picHeader");
    picFooter = named<QWidget>("picFooter");
    lblAlbum = new QLabel(picId3);
    lblAlbum->setObjectName(QStringLiteral("lblAlbum"));
    cboMood = new QComboBox(picId3);
    cboMood->setObjectName(QStringLiteral("cboMood"));
    cboGenre = new QComboBox(picId3);
    cboGenre->setObjectName(QStringLiteral("cboGenre"));
    lblLyrics = new QLabel(picLyrics);
    lblLyrics->setObjectName(QStringLiteral("lblLyrics"));
    lblNextLine = new QLabel(picLyrics);
    lblNextLine->setObjectName(QStringLiteral("lblNextLine"));
    toolbar = named<QToolBar>("Toolbar1");
    // Adding the action makes the toolbar create a button for it; toolButton() looks that button
    // up.
    play = toolbar->addAction(QStringLiteral("Play"));
    modSkins::setSkinnedWindow(window.get());
    // The reporter holds this fixture's address, which is why TearDown has to take it out again.
    modGeneral::setErrorReporter([this](const QString& text, bool) { errors << text; });
  }
  void TearDown() override {
    modGeneral::setErrorReporter({});
    // The window itself lives on until the next SetUp or the end of the fixture; only the module's
    // pointer to it is dropped here.
    modSkins::setSkinnedWindow(nullptr);
    // A skin's search picture loads the search and random windows; they go with the test.
    frmFind::Unload();
    frmRandomize::Unload();
  }

  // The new control is a child of window, which deletes it.
  template <class W>
  W* named(const char* name) {
    auto* w = new W(window.get());
    w->setObjectName(QString::fromLatin1(name));
    return w;
  }
  // A skin folder under the root's skins/ with the given files; returns its path.
  QString skin(const QString& name, const QStringList& pictures, const QByteArray& style = {}) {
    // The path ends in a slash because picture names are appended directly, and because the tests
    // compare this same string with the stored skin path.
    const QString folder = root.file(QStringLiteral("skins/") + name + u'/');
    QDir().mkpath(folder);
    for (const QString& picture : pictures) {
      QImage image(8, 8, QImage::Format_RGB32);
      image.fill(Qt::darkCyan);
      // ASSERT macros need a function returning void, so a failed save is recorded with EXPECT and
      // the test carries on.
      EXPECT_TRUE(image.save(folder + picture, "JPG"));
    }
    // With an empty style no style.ini is written at all.
    if (!style.isEmpty()) root.write(QStringLiteral("skins/") + name + QStringLiteral("/style.ini"), style);
    return folder;
  }
  // A brush that is a plain colour has a null texture, so only a picture counts. The list is asked
  // for its Base role, the one item views paint behind their rows; plain widgets use Window.
  static bool hasPicture(QWidget* w, QPalette::ColorRole role = QPalette::Window) {
    return !w->palette().brush(role).texture().isNull();
  }
  QToolButton* toolButton() const { return qobject_cast<QToolButton*>(toolbar->widgetForAction(play)); }

  // Owns all the controls below; the raw pointers are valid only until window is replaced.
  std::unique_ptr<QWidget> window;
  QTreeView* list;
  QWidget *picId3, *picLyrics, *picHeader, *picFooter;
  QLabel *lblAlbum, *lblLyrics, *lblNextLine;
  QComboBox *cboMood, *cboGenre;
  QToolBar* toolbar;
  QAction* play;
  QStringList errors;
  QStringList unused;  // the style file's entries Setup_SkinFonts left out
};

TEST_F(SkinsTest, StyleEntriesReachTheirControls) {
  struct Row {
    const char* name;
    QByteArray style;
    std::function<void(SkinsTest&)> check;
  };
  // Colour numbers keep red in the lowest byte: 255 is &H0000FF and gives red, while &HFF0000
  // gives blue.
  const QColor red(255, 0, 0), blue(0, 0, 255);
  const Row rows[] = {
      {"decimal colour 255 is red on the listed labels and the mood box",
       "[id3tag]\ncolour=255\n",
       [&](SkinsTest& t) {
         EXPECT_EQ(t.lblAlbum->palette().color(QPalette::WindowText), red);
         EXPECT_EQ(t.cboMood->palette().color(QPalette::ButtonText), red);
         EXPECT_NE(t.cboGenre->palette().color(QPalette::ButtonText), red);  // takes the font only
       }},
      {"&H colour is hexadecimal, blue in the high byte",
       "[id3tag]\ncolour=&HFF0000\n",
       [&](SkinsTest& t) { EXPECT_EQ(t.lblAlbum->palette().color(QPalette::WindowText), blue); }},
      {"list font, size and colour",
       "[listview]\nfont=DejaVu Serif\nsize=13\ncolour=&H00FF00\n",
       [&](SkinsTest& t) {
         EXPECT_EQ(t.list->font().family(), QStringLiteral("DejaVu Serif"));
         EXPECT_EQ(t.list->font().pointSizeF(), 13.0);
         EXPECT_EQ(t.list->palette().color(QPalette::Text), QColor(0, 255, 0));
       }},
      {"lyrics size goes to the current line only",
       "[lyrics]\nfont=DejaVu Sans Mono\nsize=21\n",
       [&](SkinsTest& t) {
         EXPECT_EQ(t.lblNextLine->font().family(), QStringLiteral("DejaVu Sans Mono"));
         EXPECT_EQ(t.lblLyrics->font().pointSizeF(), 21.0);
         EXPECT_NE(t.lblNextLine->font().pointSizeF(), 21.0);
       }},
      {"id3 font name reaches the combo boxes, size does not",
       "[id3tag]\nfont=DejaVu Serif\nsize=17\n",
       [&](SkinsTest& t) {
         EXPECT_EQ(t.cboGenre->font().family(), QStringLiteral("DejaVu Serif"));
         EXPECT_NE(t.cboGenre->font().pointSizeF(), 17.0);
         EXPECT_EQ(t.lblAlbum->font().pointSizeF(), 17.0);
       }},
      {"toolbar flat", "[toolbar]\nstyle=flat\n", [](SkinsTest& t) { EXPECT_TRUE(t.toolButton()->autoRaise()); }},
      {"toolbar 3d", "[toolbar]\nstyle=3d\n", [](SkinsTest& t) { EXPECT_FALSE(t.toolButton()->autoRaise()); }},
      {"toolbar Flat (capital) leaves it as it was", "[toolbar]\nstyle=Flat\n",
       [](SkinsTest& t) { EXPECT_FALSE(t.toolButton()->autoRaise()); }},
      // A size that is no size is left out and named; every other entry is applied, and nothing
      // is a failure.
      {"a size that is not a number is left out, the rest applied",
       "[listview]\nfont=DejaVu Serif\nsize=big\ncolour=255\n[id3tag]\ncolour=255\n",
       [&](SkinsTest& t) {
         EXPECT_EQ(t.list->font().family(), QStringLiteral("DejaVu Serif"));
         EXPECT_EQ(t.list->palette().color(QPalette::Text), red);
         EXPECT_EQ(t.lblAlbum->palette().color(QPalette::WindowText), red);
         // A left-out entry is named as section, key, value and reason in the returned list, and
         // does not go to the error reporter.
         EXPECT_EQ(t.unused, QStringList{QStringLiteral("[listview] size=big (not a font size)")});
         EXPECT_TRUE(t.errors.isEmpty()) << t.errors.join(u'\n').toStdString();
       }},
      {"sizes of 0 and below are left out",
       "[lyrics]\nsize=0\ncolour=255\n[id3tag]\nsize=-4\nfont=DejaVu Serif\n",
       [&](SkinsTest& t) {
         EXPECT_EQ(t.lblLyrics->palette().color(QPalette::WindowText), red);
         EXPECT_EQ(t.lblAlbum->font().family(), QStringLiteral("DejaVu Serif"));
         // List comparison minds the order, so the entries must come as [lyrics], then [id3tag].
         // The outer parentheses keep the macro from splitting its argument at the comma inside
         // the braces.
         EXPECT_EQ(t.unused, (QStringList{QStringLiteral("[lyrics] size=0 (not a font size)"),
                                         QStringLiteral("[id3tag] size=-4 (not a font size)")}));
         EXPECT_TRUE(t.errors.isEmpty()) << t.errors.join(u'\n').toStdString();
       }},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetUp();  // fresh controls for each row (the toolbar starts raised)
    // A known starting state: "flat" has to change it, and the unrecognised "Flat" has to leave it
    // at false.
    toolButton()->setAutoRaise(false);
    // The root folder is shared by all rows, so each gets its own skin folder: row1, row2 and so
    // on.
    const QString folder = skin(QStringLiteral("row%1").arg(++n), {}, row.style);
    unused = modSkins::Setup_SkinFonts(folder);
    row.check(*this);
    TearDown();
  }
}

TEST_F(SkinsTest, ColourValues) {
  // 65280 is &H00FF00, so green. A closing & is accepted, text after the leading digits is ignored
  // ("12 red" is 12), a fraction is rounded (254.6 becomes 255), and text without a number gives
  // 0, black.
  const std::pair<const char*, QColor> rows[] = {
      {"255", QColor(255, 0, 0)},         {"&HFF0000", QColor(0, 0, 255)}, {"65280", QColor(0, 255, 0)},
      {"&H808080&", QColor(128, 128, 128)}, {"&H00FF00", QColor(0, 255, 0)}, {"12 red", QColor(12, 0, 0)},  {"254.6", QColor(255, 0, 0)},
      {"nothing", QColor(0, 0, 0)}};
  for (const auto& [value, colour] : rows) EXPECT_EQ(modSkins::skinColour(QString::fromLatin1(value)), colour) << value;
}

TEST_F(SkinsTest, PicturesBecomeBackgroundsAndThePathIsRemembered) {
  const QString folder =
      skin(QStringLiteral("full"), {"background.jpg", "header.jpg", "id3.jpg"}, "[listview]\ncolour=255\n");
  modSkins::Load_Skin(folder);
  EXPECT_TRUE(hasPicture(list, QPalette::Base));
  // Three picture files dress five controls, the list included, so some pictures serve more than
  // one.
  for (QWidget* w : {picHeader, picFooter, picId3, picLyrics}) EXPECT_TRUE(hasPicture(w)) << w->objectName().toStdString();
  EXPECT_EQ(list->palette().color(QPalette::Text), QColor(255, 0, 0));
  EXPECT_EQ(modIni::GetINI(QStringLiteral("Skin"), QStringLiteral("path")), folder);
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(SkinsTest, StyleWithoutShownPicturesIsStillApplied) {
  // cdbackground.jpg shows nowhere; the style comes with the skin either way.
  for (const QStringList& pictures : {QStringList{QStringLiteral("cdbackground.jpg")}, QStringList{}}) {
    // Without fresh controls the second round could pass on the colour set by the first.
    SetUp();
    const QString folder = skin(pictures.isEmpty() ? QStringLiteral("styleonly") : QStringLiteral("cd"), pictures,
                                "[listview]\ncolour=255\n");
    modSkins::Load_Skin(folder);
    for (QWidget* w : {picHeader, picFooter, picId3, picLyrics}) EXPECT_FALSE(hasPicture(w));
    EXPECT_FALSE(hasPicture(list, QPalette::Base));
    EXPECT_EQ(list->palette().color(QPalette::Text), QColor(255, 0, 0)) << pictures.join(u',').toStdString();
    EXPECT_EQ(modIni::GetINI(QStringLiteral("Skin"), QStringLiteral("path")), folder);
    TearDown();
  }
}

TEST_F(SkinsTest, TheSearchPictureDressesTheSearchAndRandomWindowsWhenTheyLoad) {
  // As the main window registers them: reachable only while loaded.
  app::registerSkinTarget(QStringLiteral("frmFind"),
                          []() -> QWidget* { return frmFind::IsLoaded() ? frmFind::Get().picSearch : nullptr; });
  // IsLoaded is asked first because Get() would load the window. The registrations stay after the
  // test, which is harmless to the fixture as these functions capture nothing from it.
  app::registerSkinTarget(QStringLiteral("frmRandomize"), []() -> QWidget* {
    return frmRandomize::IsLoaded() ? frmRandomize::Get().Picture1 : nullptr;
  });
  const QString search = skin(QStringLiteral("search"), {"searchbackground.jpg"});
  const QString plain = skin(QStringLiteral("plain"), {"header.jpg"});

  modSkins::Load_Skin(search);
  EXPECT_FALSE(frmFind::IsLoaded());  // a skin loads no window
  EXPECT_FALSE(frmRandomize::IsLoaded());
  // Get() loads the window here, after the skin was chosen, so the picture must be applied during
  // loading.
  EXPECT_TRUE(hasPicture(frmFind::Get().picSearch));
  EXPECT_TRUE(hasPicture(frmRandomize::Get().Picture1));
  EXPECT_TRUE(hasPicture(&frmRandomize::Get()));
  // Closed and opened again, the window is dressed again.
  frmFind::Unload();
  EXPECT_TRUE(hasPicture(frmFind::Get().picSearch));

  // A skin without the picture dresses no window that loads after it; a loaded window takes a
  // new skin's picture at once.
  modSkins::Load_Skin(plain);
  // The window was still loaded when the plain skin came; unloading it makes the next Get() build
  // a new one under that skin.
  frmFind::Unload();
  EXPECT_FALSE(hasPicture(frmFind::Get().picSearch));
  // This time the window stays loaded, so the picture has to reach it from Load_Skin itself.
  modSkins::Load_Skin(search);
  EXPECT_TRUE(hasPicture(frmFind::Get().picSearch));
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(SkinsTest, AnUnreadablePictureStopsTheSkinAndKeepsTheOldPath) {
  modIni::WriteINI(QStringLiteral("Skin"), QStringLiteral("path"), QStringLiteral("/old/"));
  const QString folder = skin(QStringLiteral("broken"), {"id3.jpg"}, "[listview]\ncolour=255\n");
  // Text under a .jpg name exists but cannot be decoded, unlike a missing picture, which is simply
  // passed over.
  root.write(QStringLiteral("skins/broken/background.jpg"), "not a picture");
  modSkins::Load_Skin(folder);
  EXPECT_FALSE(hasPicture(picId3));  // after the broken one, so not reached
  // The style is not applied either: the load stops at the broken picture.
  EXPECT_NE(list->palette().color(QPalette::Text), QColor(255, 0, 0));
  EXPECT_EQ(modIni::GetINI(QStringLiteral("Skin"), QStringLiteral("path")), QStringLiteral("/old/"));
  // ASSERT, since errors[0] is read next. Only the start and end of the message are compared; the
  // description between the parentheses is left open.
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Error 481 (")));
  EXPECT_TRUE(errors[0].endsWith(QStringLiteral(") in procedure Load_Skin of Module modSkins")));
}

TEST_F(SkinsTest, ShippedSkinsLoadWithoutErrors) {
  const QDir shipped(QStringLiteral(VEXO_SKINS_SOURCE));
  const QStringList skins = shipped.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  // A wrong folder would give an empty list and a loop that checks nothing, so a known skin must
  // be present first.
  ASSERT_TRUE(skins.contains(QStringLiteral("clouds")));
  ASSERT_GE(skins.size(), 2);
  for (const QString& name : skins) {
    SetUp();
    // filePath() adds no closing slash, and Load_Skin is given its folder with one throughout
    // these tests.
    modSkins::Load_Skin(shipped.filePath(name) + u'/');
    EXPECT_TRUE(errors.isEmpty()) << name.toStdString() << ": " << errors.join(u'\n').toStdString();
    EXPECT_TRUE(hasPicture(list, QPalette::Base)) << name.toStdString();
    EXPECT_TRUE(hasPicture(picId3)) << name.toStdString();
    EXPECT_TRUE(hasPicture(picHeader)) << name.toStdString();
    // Qt answers -1 for a font sized in pixels, so this also checks that the list's font still has
    // a point size.
    EXPECT_GT(list->font().pointSizeF(), 0) << name.toStdString();
    TearDown();
  }
}

}  // namespace
