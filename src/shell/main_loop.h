// Interactive mode: the loop around the start screen.
#pragma once

void RunInteractiveMode();
