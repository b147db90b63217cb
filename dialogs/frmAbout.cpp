/*
 * Builds the About box by handing the base class its text, its link and a callback, which opens
 * the same address it shows.
 */
#include "dialogs/frmAbout.h"

#include "core/modFileFunctions.h"
#include "core/modGeneral.h"

frmAbout::frmAbout(QWidget* parent)
    : ui::AboutBox(parent, {.version = QStringLiteral("Vexo 2 \r\nWritten by the Vexo developers.\r\nDedicated to Dad."),
                            .webAddress = WebAddress(),
                            .openWebsite = [] { modFileFunctions::ExecuteFile(WebAddress()); }}) {}

QString frmAbout::WebAddress() { return modGeneral::DefaultWebsite(); }
