/*
 * Hands the process arguments to lumetta::run and returns its exit code.
 */
#include "app/startup.h"

int main(int argc, char** argv) { return lumetta::run(argc, argv); }
