/*
 * Entry point of the Norda build: runs the shared program with that build.
 */
#include "builds/app.h"

int main(int argc, char** argv) { return luva::runApp(luva::Build::Norda, argc, argv); }
