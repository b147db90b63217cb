#include "library/ValueListCaches.h"

#include "core/AppGlobals.h"

namespace modDB {

QString valueListCacheFile(const QString& name) {
  return app::RootFolder + QStringLiteral("dat/") + name.toLower() + QStringLiteral(".dat");
}

}  // namespace modDB
