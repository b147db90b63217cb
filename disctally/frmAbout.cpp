/*
 * Hands the shared about box its version text, web address, the action that opens that address,
 * and a 64-pixel drive icon from the application's style, which needs a running QApplication.
 */
#include "disctally/frmAbout.h"

#include "core/modGeneral.h"
#include "disctally/modBrowseFolder.h"
#include "disctally/modGeneral.h"

#include <QApplication>
#include <QStyle>

namespace disctally {

frmAbout::frmAbout(QWidget* parent)
    : ui::AboutBox(parent, {.version = QStringLiteral("Vexo 2 \n") + modGeneral::Get_VersionString(true),
                            .webAddress = ::modGeneral::DefaultWebsite(),
                            .openWebsite = [] { modBrowseFolder::ExecuteFile(::modGeneral::DefaultWebsite()); },
                            .hiddenPicture = QApplication::style()->standardIcon(QStyle::SP_DriveCDIcon).pixmap(64, 64)}) {}

}  // namespace disctally
