#pragma once

// libdbus is loaded when the accessible tree first looks for a bus, after the window's first
// frame, not when the program starts: it and the libraries it pulls in take as long to load as
// the window takes to open. The program calls libdbus's functions by their own names; each is
// defined here, passing the call on to the loaded library.
//
// Loads libdbus once; false when it is not installed or lacks a function the program calls, and
// then nothing may call into it.
bool LoadDBusLibrary();
