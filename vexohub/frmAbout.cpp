/*
 * Hands the shared about box its texts and a callback that asks for the web address anew when it
 * runs, so the constructor is all the code needed.
 */
#include "vexohub/frmAbout.h"

#include "core/modFileFunctions.h"
#include "core/modGeneral.h"

namespace vexohub {

frmAbout::frmAbout(QWidget* parent)
    : ui::AboutBox(parent,
                   {.version = QStringLiteral("Vexo 2 \nthe start center of the vexo2 music-library suite\nDedicated to Dad."),
                    .credit = QStringLiteral("Written by the vexo2 team"),
                    .webAddress = ::modGeneral::DefaultWebsite(),
                    .openWebsite = [] { modFileFunctions::ExecuteFile(::modGeneral::DefaultWebsite()); }}) {}

}  // namespace vexohub
