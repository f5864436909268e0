// Every test program runs headless with a Russian locale and a QApplication.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>

#include "scriptedui.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    ::testing::InitGoogleTest(&argc, argv);
    // Outside a test's own script, any box at all is a failure, not a hang.
    luva::test::ScriptedUi strict;
    const int rc = RUN_ALL_TESTS();
    return rc;
}
