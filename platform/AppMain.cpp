// The program's entry point, linked into the executable only.
#include "platform/WinApp.h"

int main(int argc, char** argv)
{
    return AfxWinMain(argc, argv);
}
