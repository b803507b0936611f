// The keyboard: the window's key handler.
#include "main.h"

bool TMainWindow::FormKeyDown(int&, Qt::KeyboardModifiers) { return false; }
