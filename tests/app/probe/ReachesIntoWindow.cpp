// Built only by the test below: a subsystem file that reaches into the window must not build.
#include "../../../src/app/uMain.h"

int reachesIntoWindow()
{
    return 0;
}
