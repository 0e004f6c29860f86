// vokarpc_client_test: one DSP test flow per run, chosen by one long option.
#include "option_table.h"

int main(int argc, char** argv) { return vokarpc_tool::runCommandLine(argc, argv); }
