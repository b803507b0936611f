// The X11 tests' main: the editor's application object on the X display of the environment.
#include "application.h"
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    TEditorApplication app(argc, argv);
    TEditorApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
