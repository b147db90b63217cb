#pragma once
// Pictures of the main window, numbered by the counter in "vexo.ini" (section "screenshot",
// key "count") and saved as RootFolder + "screenshots/vexoscreenshot_<n>.bmp".

class QWidget;

namespace modScreenshot {

// Saves the window's picture under the next number and then stores that number; true when the
// file was written. A failure (no "screenshots" folder, a full disk) is reported and leaves the
// counter as it was.
bool Take_Screenshot(QWidget& window);

}  // namespace modScreenshot
