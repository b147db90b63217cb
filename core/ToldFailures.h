#pragma once
// Failures told in the user's words from the place that found them, so that a running command
// (modGeneral::UserCommand) says what really stopped it: nothing selected where a command needs a
// view or tracks, and a value of a file or a setting that cannot be used, named with its file.
// No failure is taken for either afterwards from its number.

#include <QString>

namespace modGeneral {

// Not a VB number: the failure of a command that found nothing selected to work on.
constexpr int ErrNothingSelected = 32100;

// Raises ErrNothingSelected with words (empty: the general words, "nothing is selected for it to
// work on. Select a view in the tree or tracks in the list, then try again"). A running command
// tells it as "what: words." in the status bar, and nothing more: no box, no error log line.
[[noreturn]] void nothingSelected(const QString& words = QString());
// The words for no track selected, and for no view shown.
QString noTracksSelected();
QString noViewShown();

// A value of a settings file that cannot be used: raises a failure described as
// "<file>: [section] key=value is not <need>" ("... is not a number").
[[noreturn]] void unusableValue(const QString& file, const QString& section, const QString& key, const QString& value,
                                const QString& need);

}  // namespace modGeneral
