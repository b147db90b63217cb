// The main of every test program: an offscreen QApplication, then GoogleTest.

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("vexo2"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
