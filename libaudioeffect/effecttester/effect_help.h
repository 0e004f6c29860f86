// Help texts of the effect tool.
#pragma once

// The general help: the effects and the usage line with the program name.
void printGeneralHelp(const char* program);
// The help of one effect; an index outside 0..4 prints nothing.
void PrintHelp(int effectIndex, char* program);
// The star line that closes a help, and the empty line after it.
void printClosingLine();
