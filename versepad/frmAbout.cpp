/*
 * Fills the suite's common about box with versepad's version text and web address, and hands it
 * the action that opens the default website.
 */
#include "versepad/frmAbout.h"

#include "core/modFileFunctions.h"
#include "core/modGeneral.h"

namespace versepad {

frmAbout::frmAbout(QWidget* parent)
    : ui::AboutBox(parent,
                   {.version = QStringLiteral("Vexo 2 \r\nversepad, the timed-lyrics editor of the vexo2 suite\r\n"),
                    .webAddress = ::modGeneral::DefaultWebsite(),
                    .openWebsite = [] { modFileFunctions::ExecuteFile(::modGeneral::DefaultWebsite()); }}) {}

}  // namespace versepad
