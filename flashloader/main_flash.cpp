// The flash loader "flash": writes the older variant's firmware into a radio.
#include "flashloader/loaderstartup.h"
#include "flashloader/loadervariants.h"

int main(int argc, char** argv) {
    return RunLoaderProgram(argc, argv, OlderLoaderProgram(),
                            [] { return MakeLoaderWindow(OlderLoaderProgram().variant); });
}
