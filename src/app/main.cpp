/*
 * Passes the command line to RunApplication and returns its result as exit code.
 */
#include "app/shell/Application.h"

int main(int argc, char* argv[]) {
    return velqor::RunApplication(argc, argv);
}
