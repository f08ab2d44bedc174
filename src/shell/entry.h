// The program's entry: start-up, command line, shutdown.
#pragma once

int RunProgram(int argc, char** argv);
