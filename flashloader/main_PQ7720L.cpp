// The flash loader PQ7720L: writes the current firmware into a radio.
#include "flashloader/loaderstartup.h"
#include "flashloader/loadervariants.h"

int main(int argc, char** argv) {
    return RunLoaderProgram(argc, argv, CurrentLoaderProgram(),
                            [] { return MakeLoaderWindow(CurrentLoaderProgram().variant); });
}
