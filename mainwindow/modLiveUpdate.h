#pragma once
// Live update: asks the update server for the suite's newest version, offers it, downloads the
// installer and starts it once it is proven to be the one the version file names.

#include <QString>

class InternetTransfer;
class QLabel;

namespace modLiveUpdate {

// The update server: [options] "updateserver", else [options] "website", else the maker's web
// site; no trailing "/".
QString UpdateServer();

// Fetches the address with the control and saves the bytes as folder + the address's last
// part, replacing any file of that name whole. False (with an information box) when the fetch
// or the write fails; False at once, without a box, while the control is still busy.
bool Download_File(InternetTransfer& inet, const QString& address, const QString& folder);

// The whole check, its progress texts on the label (when there is one). True when an update
// was offered, also when the user declined it.
bool Check_ForUpdate(bool flag, InternetTransfer& inet, QLabel* label);

// True when offered is a later version than installed. Versions are compared part by part as
// whole numbers of any length (2.9 before 2.10, 1.2.10 before 1.3); a missing part counts as 0.
// A part that is not a number raises a type mismatch.
bool IsNewerVersion(const QString& installed, const QString& offered);

}  // namespace modLiveUpdate
