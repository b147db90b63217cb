#include "mainwindow/modSkins.h"

#include "platform/ui/ReportListView.h"
#include "core/AppGlobals.h"
#include "core/DataFolder.h"
#include "core/WindowOpeners.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "core/modIni.h"
#include "platform/base/VbConv.h"
#include "platform/base/VbError.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <cctype>
#include <cmath>
#include <optional>
#include <unistd.h>

namespace modSkins {

namespace {

const QString kModule = QStringLiteral("modSkins");
// VB's "Invalid picture": a picture file that is there but cannot be read.
constexpr int kInvalidPicture = 481;

QPointer<QWidget>& skinnedWindow() {
  static QPointer<QWidget> window;
  return window;
}

QWidget* control(const QString& name) {
  QWidget* window = skinnedWindow();
  if (!window) return nullptr;
  if (window->objectName() == name) return window;
  return window->findChild<QWidget*>(name);
}

// The tag panel's controls that take the [id3tag] font, size and colour, in the order they are
// dressed.
const QStringList& id3FontControls() {
  static const QStringList names = {
      "lblAlbum",    "lblArtist",    "lblComment",    "lblyear",       "lblGenre",   "lbltrack",
      "lblFavState", "lblPlaycount", "lblRateTrack",  "cboGenre",      "cboRatings", "lblFileDate",
      "lblFileSize", "txtTrackNum",  "lblTrackNum",   "lblMood",       "cboMood",    "cmdSetMood",
      "lblDuration", "lblFreq",      "lblMode",       "lblBitrate",    "lblLyricState", "cmdAutoGenre"};
  return names;
}
const QStringList& id3SizeControls() {
  static const QStringList names = {"lblAlbum",    "lblArtist",   "lblyear",     "lblComment", "lblGenre",
                                    "lbltrack",    "lblFavState", "lblPlaycount", "lblRateTrack", "lblFileDate",
                                    "lblFileSize", "lblTrackNum", "lblDuration", "lblFreq",    "lblMode",
                                    "lblBitrate",  "lblMood",     "cmdSetMood"};
  return names;
}
const QStringList& id3ColourControls() {
  static const QStringList names = {"lblAlbum",    "lblArtist",    "lblComment",   "lblyear",     "lblGenre",
                                    "lbltrack",    "lblFavState",  "lblPlaycount", "lblRateTrack", "lblFileDate",
                                    "lblFileSize", "lblTrackNum",  "lblDuration",  "lblFreq",     "lblMode",
                                    "lblBitrate",  "lblMood",      "cboMood",      "lblLyricState"};
  return names;
}

// The family and the size (0: left as it is) in one change of the font: each change makes the
// control and its children measure and lay out again.
void setFont(QWidget* w, const QString& family, double points) {
  if (!w || (family.isEmpty() && points <= 0)) return;
  QFont f = w->font();
  if (!family.isEmpty()) f.setFamily(family);
  if (points > 0) f.setPointSizeF(points);
  w->setFont(f);
}

// Labels draw with WindowText, lists and editable boxes with Text, buttons and closed combo
// boxes with ButtonText: the colour is the text colour whichever the control uses.
void setTextColour(QWidget* w, const QColor& colour) {
  if (!w) return;
  QPalette p = w->palette();
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(role, colour);
  w->setPalette(p);
}

void setBackground(QWidget* w, const QPixmap& picture, QPalette::ColorRole role = QPalette::Window) {
  if (!w) return;
  QPalette p = w->palette();
  p.setBrush(role, QBrush(picture));
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

// A font size as the skin gives it; 0 for none, and for anything but a positive number.
double fontSize(const QString& value) {
  const std::optional<double> points = vb::parseNumber(value);
  return points && *points > 0 && std::isfinite(*points) ? *points : 0;
}

void applyPicture(const QString& name, const QPixmap& picture) {
  if (name == QLatin1String("background.jpg")) {
    QWidget* list = control(QStringLiteral("ListView1"));
    if (auto* report = qobject_cast<browser::ReportListView*>(list)) report->setBackgroundPicture(picture);
    else setBackground(list, picture, QPalette::Base);
  } else if (name == QLatin1String("header.jpg")) {
    setBackground(control(QStringLiteral("picHeader")), picture);
    setBackground(control(QStringLiteral("picFooter")), picture);
  } else if (name == QLatin1String("id3.jpg")) {
    setBackground(control(QStringLiteral("picId3")), picture);
    setBackground(control(QStringLiteral("picLyrics")), picture);
  } else if (name == QLatin1String("searchbackground.jpg")) {
    // The search and random windows take it now when they are loaded, else when they load.
    app::setSkinDressing(QStringLiteral("frmFind"), [picture](QWidget* target) { setBackground(target, picture); });
    app::setSkinDressing(QStringLiteral("frmRandomize"), [picture](QWidget* target) {
      setBackground(target->window(), picture);
      setBackground(target, picture);
    });
  }
  // "cdbackground.jpg" and "backgroundbig.jpg" belong to a skin but show nowhere.
}

}  // namespace

void setSkinnedWindow(QWidget* window) { skinnedWindow() = window; }

QString SkinsFolder() {
  // The data folder's own skins folder, readable: one look answers the usual case (a row click
  // asks twice). The trailing "/" makes anything but a folder fail.
  const QString own = app::RootFolder + QStringLiteral("skins/");
  if (::access(QFile::encodeName(own).constData(), R_OK | X_OK) == 0) return own;
  const QString found = app::runtimeFile(QStringLiteral("skins/"));
  return modFileFunctions::FolderExists(found) ? found : QString();
}

QString DefaultSkin() {
  const QString folder = SkinsFolder();
  return (folder.isEmpty() ? app::RootFolder + QStringLiteral("skins/") : folder) + QStringLiteral("clouds/");
}

QColor skinColour(const QString& value) {
  const QString text = value.trimmed();
  qint64 number = 0;
  if (text.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
    // Hexadecimal digits read as they stand: VB's Val would make "&H00FF00" the 16-bit -256,
    // turning the green a skin asks for into cyan.
    qsizetype end = 2;
    while (end < text.size() && end < 10 && isxdigit(text[end].toLatin1())) ++end;
    number = text.mid(2, end - 2).toLongLong(nullptr, 16);
  } else {
    number = static_cast<qint64>(vb::roundHalfEven(vb::Val(text)));
  }
  const auto bgr = static_cast<quint32>(number & 0xFFFFFF);
  return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

void Load_Skin(const QString& folder) {
  try {
    static const QStringList pictures = {QStringLiteral("background.jpg"),       QStringLiteral("cdbackground.jpg"),
                                         QStringLiteral("header.jpg"),           QStringLiteral("id3.jpg"),
                                         QStringLiteral("searchbackground.jpg"), QStringLiteral("backgroundbig.jpg")};
    // A skin without a search picture gives the windows that load later none.
    for (const char* window : {"frmFind", "frmRandomize"}) app::setSkinDressing(QString::fromLatin1(window), {});
    for (const QString& name : pictures) {
      const QString file = folder + name;
      if (!modFileFunctions::FileExists(file)) continue;
      QPixmap picture;
      if (!picture.load(file)) vb::raise(kInvalidPicture, QStringLiteral("Invalid picture: ") + file);
      applyPicture(name, picture);
    }
    // The style goes with the skin once, whether or not the skin has pictures.
    const QStringList unused = Setup_SkinFonts(folder);
    // Written when it changes: a settings write costs more than the rest of a start's settings.
    if (modIni::GetINI(QStringLiteral("Skin"), QStringLiteral("path")) != folder &&
        !modIni::WriteINI(QStringLiteral("Skin"), QStringLiteral("path"), folder))
      vb::raise(vb::ErrPathFileAccess, modIni::LastWriteError(), modIni::IniFile);
    // The skin is applied; what of its style file was not is said, with the file and the values.
    if (!unused.isEmpty()) {
      const QString text = QStringLiteral("Applied the skin ") + modFileFunctions::Get_LastFolderName(folder) +
                           QStringLiteral("; not used from ") + folder + QStringLiteral("style.ini: ") +
                           unused.join(QStringLiteral("; ")) + u'.';
      modGeneral::Set_StatusText(text);
      modGeneral::logError(text);
    }
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Load_Skin"), kModule);
  }
}

QStringList Setup_SkinFonts(const QString& folder) {
  QStringList unused;
  try {
    const QString style = folder + QStringLiteral("style.ini");
    if (!modFileFunctions::FileExists(style)) return unused;
    const auto entry = [&](const char* section, const char* key) {
      return modIni::GetINI(QString::fromLatin1(section), QString::fromLatin1(key), style);
    };
    const auto each = [](const QStringList& names, const auto& apply) {
      for (const QString& name : names) apply(control(name));
    };
    const QStringList list = {QStringLiteral("ListView1")};
    const QStringList lyricLines = {QStringLiteral("lblLyrics"), QStringLiteral("lblNextLine")};
    const QStringList lyricLine = {QStringLiteral("lblLyrics")};
    struct Target {
      const char* section;
      const QStringList* fontNames;
      const QStringList* sizes;
      const QStringList* colours;
    };
    const Target targets[] = {{"listview", &list, &list, &list},
                              {"lyrics", &lyricLines, &lyricLine, &lyricLines},
                              {"id3tag", &id3FontControls(), &id3SizeControls(), &id3ColourControls()}};
    for (const Target& t : targets) {
      const QString font = entry(t.section, "font");
      // A size that is no size is left out, and said; the skin's other entries still apply.
      const QString size = entry(t.section, "size");
      const double points = fontSize(size);
      if (!size.isEmpty() && points == 0)
        unused << QStringLiteral("[%1] size=%2 (not a font size)").arg(QLatin1String(t.section), size);
      for (const QString& name : *t.fontNames)
        setFont(control(name), font, t.sizes->contains(name) ? points : 0);
      for (const QString& name : *t.sizes)
        if (!t.fontNames->contains(name)) setFont(control(name), QString(), points);
      const QString colour = entry(t.section, "colour");
      if (!colour.isEmpty()) {
        const QColor c = skinColour(colour);
        each(*t.colours, [&](QWidget* w) { setTextColour(w, c); });
      }
    }
    // "flat" and "3d" exactly; any other spelling leaves the toolbar as it is.
    const QString toolbarStyle = entry("toolbar", "style");
    if (toolbarStyle == QLatin1String("flat") || toolbarStyle == QLatin1String("3d")) {
      QWidget* window = skinnedWindow();
      if (auto* toolbar = window ? window->findChild<QToolBar*>(QStringLiteral("Toolbar1")) : nullptr) {
        for (QToolButton* button : toolbar->findChildren<QToolButton*>())
          button->setAutoRaise(toolbarStyle == QLatin1String("flat"));
      }
    }
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Setup_SkinFonts"), kModule);
  }
  return unused;
}

}  // namespace modSkins
