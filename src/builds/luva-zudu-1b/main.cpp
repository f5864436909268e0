/*
 * Entry point of the Zudu1b build: runs the shared program with that build.
 */
#include "builds/app.h"

int main(int argc, char** argv) { return luva::runApp(luva::Build::Zudu1b, argc, argv); }
