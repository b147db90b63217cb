#pragma once
// Stands in for the desktop: records the addresses it is asked to open while installed as the
// handler of a scheme (QDesktopServices::setUrlHandler(scheme, &recorder, "open")).

#include <QList>
#include <QObject>
#include <QUrl>

namespace testing_support {

class UrlRecorder : public QObject {
  Q_OBJECT
public:
  QList<QUrl> opened;
public Q_SLOTS:
  void open(const QUrl& url) { opened << url; }
};

}  // namespace testing_support
