// The test programs of the code without widgets run with a Russian locale and no
// QApplication: a QCoreApplication, or a headless QGuiApplication for the code that
// draws (LUVA_TEST_GUI). An error that escapes a guard fails the running test.
#include <gtest/gtest.h>

#ifdef LUVA_TEST_GUI
#include <QGuiApplication>
#else
#include <QCoreApplication>
#endif
#include <QLocale>

#include "platform/errorguard.h"

namespace {
void failOnEscapedError(const QString& text)
{
    ADD_FAILURE() << "an error escaped a guard: " << text.toStdString();
}
} // namespace

int main(int argc, char** argv)
{
#ifdef LUVA_TEST_GUI
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    ::testing::InitGoogleTest(&argc, argv);
    luva::setErrorReporter(&failOnEscapedError);
    return RUN_ALL_TESTS();
}
