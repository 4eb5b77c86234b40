#pragma once
// Folders and programs of this checkout and its build. They are compiled into one generated
// source file only, so every other test source compiles to the same bytes in any clone of the
// tree and a second clone's build hits the compiler cache.
#include <string>

std::string FixturesDir();   // tests/fixtures of the checkout
std::string SourceDir();     // the checkout's top folder
std::string BatchExe();      // the wqsim-batch program of this build
