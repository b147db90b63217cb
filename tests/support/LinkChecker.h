#pragma once
// Checks a folder of web pages the way a browser would follow their links: every relative href
// and src of every page (*.htm, *.html), query and fragment cut off and percent-decoded, must
// name a file that exists, taken from the page's own folder. Addresses with a scheme
// ("file:", "http:"), site-absolute ones ("/x", "//host") and pure fragments ("#top") are not
// relative and are passed over.

#include <QString>
#include <QStringList>

namespace testing_support {

// The broken links of the folder's pages, as "page: link"; empty when every link resolves.
QStringList brokenLinks(const QString& folder);

// The relative links of one page's text (href and src values as written, in page order).
QStringList relativeLinks(const QString& html);

}  // namespace testing_support
