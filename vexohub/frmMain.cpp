/*
 * Builds a fixed-size launcher window in code and turns button clicks into starting a program,
 * opening a web page or showing the about box. The constructor creates, places and connects the
 * widgets; Form_Load has to run afterwards, because it sets the root folder and brings the version
 * into the title. Program and page clicks go through ExecuteFile, which reports its own failures,
 * so a handler needs the result only if it acts on success. The handlers share programFolder_,
 * which ends in a slash once the constructor is done.
 */
#include "vexohub/frmMain.h"

#include "core/AppGlobals.h"
#include "core/DataFolder.h"
#include "core/modGeneral.h"
#include "platform/base/VbError.h"
#include "platform/ui/CaptionFit.h"
#include "platform/ui/ClosingWindow.h"
#include "platform/ui/Twips.h"
#include "vexohub/frmAbout.h"
#include "vexohub/modGeneral.h"
#include "vexohub/modIni.h"
#include "platform/ui/ScreenFit.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

namespace vexohub {

namespace {

const QString kTitle = QStringLiteral("Vexo Start Center 2016");

using ui::px;

QFont tahoma(double points, bool bold) {
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

// A width of 0 sizes the widget to its content and ignores height, as for Label5. Font and text
// must therefore be set before the call, since adjustSize measures them.
template <class W>
W* place(W* widget, const char* name, int left, int top, int width = 0, int height = 0) {
  widget->setObjectName(QLatin1String(name));
  if (width > 0)
    widget->setGeometry(px(left), px(top), px(width), px(height));
  else {
    widget->adjustSize();
    widget->move(px(left), px(top));
  }
  return widget;
}

// Text below 10 points wraps: the 8.25 descriptions break inside their fixed boxes, while the
// 14.25 headings stay on one line and are sized to it.
QLabel* label(QWidget* parent, const QString& text, double points = 8.25) {
  auto* l = new QLabel(text, parent);
  l->setFont(tahoma(points, true));
  l->setWordWrap(points < 10);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  l->setAttribute(Qt::WA_TranslucentBackground);
  l->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
  return l;
}

QPushButton* button(QWidget* parent, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setFont(tahoma(8.25, true));
  return b;
}

}  // namespace

frmMain::frmMain(const QString& programFolder, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      programFolder_(programFolder.isEmpty() ? app::programFolder() : programFolder) {
  // The name must match the one Command9_Click passes. The box lives on the stack, so it is
  // destroyed as soon as exec returns.
  ui::registerClosingWindow(QStringLiteral("frmAbout"), [](QWidget* owner) { frmAbout(owner).exec(); });
  // The handlers append bare program names: "/opt/vexo" becomes "/opt/vexo/", which gives
  // "/opt/vexo/vexo2".
  if (!programFolder_.endsWith(u'/')) programFolder_ += u'/';
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(kTitle);
  // The design's widths were drawn for a narrower font than the desktop's.
  ui::fitCaptionsOnShow(this);
  setFont(tahoma(8.25, false));
  auto* central = new QWidget(this);
  setCentralWidget(central);
  // The picture ends at 7215, which leaves 555 twips below it for the bottom row; the buttons
  // there span 7320 to 7695.
  setFixedSize(px(9615), px(7770));

  // The background: a plain gradient in place of a picture.
  Picture2 = place(new QLabel(central), "Picture2", 0, 0, 9615, 7215);
  // The selector relies on the object name set by place. It keeps the gradient and the padding off
  // the child labels, which are QLabels too.
  Picture2->setStyleSheet(QStringLiteral(
      "QLabel#Picture2 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #16324f, stop:1 #3a6ea5); "
      "color: white; padding: 16px; }"));
  Picture2->setFont(tahoma(24, true));
  Picture2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Picture2->setText(QStringLiteral("Vexo 2"));

  lblStatus = place(label(Picture2, QStringLiteral("Welcome to Vexo Start Center select the task you would to perform.")),
                    "lblStatus", 0, 1200, 9375, 255);
  lblStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Label5 = place(label(Picture2, QStringLiteral("Applications"), 14.25), "Label5", 120, 1440);
  Command1 = place(button(Picture2, QStringLiteral("Vexo")), "Command1", 120, 1920, 2655, 615);
  Label1 = place(label(Picture2, QStringLiteral("Run Vexo And Manage your Music Files.")), "Label1", 120, 2520, 2655, 975);
  Command3 = place(button(Picture2, QStringLiteral("Archive a CD/DVD")), "Command3", 3600, 1920, 2655, 615);
  Label3 = place(label(Picture2, QStringLiteral("Archive the contents of a CD or DVD for easy use later when you need "
                                                "to find a file.")),
                 "Label3", 3600, 2640, 2655, 975);
  Command6 = place(button(Picture2, QStringLiteral("Create Lyrics")), "Command6", 3600, 3480, 2655, 615);
  Label4 = place(label(Picture2, QStringLiteral("Find Lyrics for your favourite songs and create a LRC file for karaoke.")),
                 "Label4", 3600, 4200, 2655, 735);
  Label6 = place(label(Picture2, QStringLiteral("Help"), 14.25), "Label6", 6960, 1440);
  Command7 = place(button(Picture2, QStringLiteral("Video Tutorials")), "Command7", 6960, 1920, 2295, 615);
  Label9 = place(label(Picture2, QStringLiteral("Watch video Tutorials on how to do various tasks in Vexo.")), "Label9",
                 6960, 2520, 2655, 975);
  Command10 = place(button(Picture2, QStringLiteral("Technical Support")), "Command10", 6960, 3480, 2295, 615);
  Label8 = place(label(Picture2, QStringLiteral("Get Assistance or help with something fom Technical Support.")), "Label8",
                 6960, 4200, 2655, 975);
  // Label1 is created later and starts at 2520, while the button reaches down to 1920 + 615 =
  // 2535. Raising the button keeps the shared 15 twips on its side.
  Command1->raise();

  Command9 = place(button(central, QStringLiteral("About")), "Command9", 7080, 7320, 1215, 375);
  Command5 = place(button(central, QStringLiteral("Exit")), "Command5", 8400, 7320, 1215, 375);
  lblUpdateInfo = place(new QLabel(central), "lblUpdateInfo", 0, 7440, 5415, 255);
  lblUpdateInfo->setFrameShape(QFrame::Box);
  lblUpdateInfo->hide();

  // Centring uses rect(), so it must follow setFixedSize. Without a primary screen the window is
  // not centred.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  ui::keepOnScreen(this);

  connect(Command1, &QPushButton::clicked, this, &frmMain::Command1_Click);
  connect(Command3, &QPushButton::clicked, this, &frmMain::Command3_Click);
  connect(Command6, &QPushButton::clicked, this, &frmMain::Command6_Click);
  connect(Command7, &QPushButton::clicked, this, &frmMain::Command7_Click);
  connect(Command10, &QPushButton::clicked, this, &frmMain::Command10_Click);
  connect(Command9, &QPushButton::clicked, this, &frmMain::Command9_Click);
  connect(Command5, &QPushButton::clicked, this, &frmMain::Command5_Click);
}

// RootFolder must be set first, because Get_Version reads it. The title is rebuilt from kTitle, so
// a second call does not append the version twice.
void frmMain::Form_Load() {
  app::RootFolder = app::resolveRootFolder();
  VersionText = modIni::Get_Version(programFolder_);
  lblUpdateInfo->setText(QStringLiteral("Vexo ") + VersionText);
  setWindowTitle(kTitle + u' ' + VersionText);
}

bool frmMain::ExecuteFile(const QString& target) {
  // The prefix test is case-sensitive; a target that fails it is treated as a file path.
  const bool isPage = target.startsWith(QLatin1String("https://")) || target.startsWith(QLatin1String("http://"));
  bool started = false;
  if (isPage) {
    started = QDesktopServices::openUrl(QUrl(target));
  } else {
    const QFileInfo program(target);
    // isFile is needed because a directory can count as executable too. The program starts
    // detached, so it outlives this window, with its own folder as working directory.
    started = program.isFile() && program.isExecutable() &&
              QProcess::startDetached(program.absoluteFilePath(), {}, program.absolutePath());
  }
  if (!started) {
    // The error must be set before the report, since the box appears only while a failure is
    // pending, and is cleared afterwards so that it does not stay pending. A missing program
    // gives, for example, "Cannot start /opt/vexo/vexo2".
    vb::Err().Number = vb::ErrFileNotFound;
    vb::Err().Description = QStringLiteral("Cannot ") + (isPage ? QStringLiteral("open ") : QStringLiteral("start ")) + target;
    modGeneral::Report_Error(vb::Err().Description);
    vb::Err().Clear();
  }
  return started;
}

// Adding the minimized flag to the current state keeps the window's other state flags.
void frmMain::Command1_Click() {
  // A start that failed leaves the window up, so the user sees the box and can try again.
  if (ExecuteFile(programFolder_ + QStringLiteral("vexo2"))) setWindowState(windowState() | Qt::WindowMinimized);
}

void frmMain::Command3_Click() { ExecuteFile(programFolder_ + QStringLiteral("disctally")); }

void frmMain::Command6_Click() { ExecuteFile(programFolder_ + QStringLiteral("versepad")); }

void frmMain::Command7_Click() { ExecuteFile(::modGeneral::DefaultWebsite() + QStringLiteral("/tutorials/")); }

void frmMain::Command10_Click() { ExecuteFile(::modGeneral::DefaultWebsite() + QStringLiteral("/f-a-q/")); }

void frmMain::Command9_Click() { ui::openClosingWindow(QStringLiteral("frmAbout"), this); }

// Each window gets a close event and may refuse it, which stops the closing.
void frmMain::Command5_Click() { QApplication::closeAllWindows(); }

}  // namespace vexohub
