// "crashnotice <text>": shows the notice of a crashed program (text in code page 936) in
// an error box captioned "异常警告". The crash handler starts it, because the crashed
// process itself can no longer safely open a window.
#include "platform/win/MessageBox.h"

int main(int argc, char** argv) {
    const char* text = argc > 1 ? argv[1] : "";
    MessageBoxA(nullptr, text, "异常警告", MB_ICONERROR);
    return 0;
}
