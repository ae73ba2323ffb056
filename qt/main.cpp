/*
 * Starts the program: RunApplication, given argv and the window description, gives the exit code.
 */
#include "qt/shell.h"

int main(int, char** argv) { return marvek::RunApplication(argv, marvek::MainWindowDescription()); }
