#pragma once
// Skins: a folder of background pictures and a "style.ini" of fonts, sizes, colours and the
// toolbar's style. Each sub-folder of the skins folder is one skin; the one applied last is
// remembered in [Skin] "path" and applied again at the next start.

#include <QColor>
#include <QString>
#include <QStringList>

class QWidget;

namespace modSkins {

// The window whose controls a skin dresses (the main window; its controls are found by
// objectName, and one that is not there is skipped).
void setSkinnedWindow(QWidget* window);

// RootFolder's "skins/" when it exists, else the one beside the program (a data folder named by
// VEXO_ROOT holds only what the program wrote there); empty when neither exists.
QString SkinsFolder();
// The skin the start-up falls back on: "clouds" in the skins folder (RootFolder's when there
// is none at all).
QString DefaultSkin();

// Applies the skin in folder (a path ending in "/"): each picture present goes onto its
// controls, then the folder's "style.ini" when present; finally [Skin] "path" := folder.
// A picture that is present but cannot be loaded ends it there, reported, with the path
// unchanged. Values of the style file that could not be used are said in the status bar and the
// error log, with the file: the skin itself is applied.
void Load_Skin(const QString& folder);
// Applies folder's "style.ini". An entry whose value cannot be used (a font size that is not a
// positive number) is left out and the others applied; answers those left out, each as
// "[listview] size=big (not a font size)".
QStringList Setup_SkinFonts(const QString& folder);

// A colour value as style.ini holds it: the number at the start (decimal, or hexadecimal after
// "&H"), a Windows colour with red in the lowest byte, then green, then blue.
QColor skinColour(const QString& value);

}  // namespace modSkins
