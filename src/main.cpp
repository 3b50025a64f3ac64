/*
 * Passes the arguments on and exits with program_entry's result.
 */
#include "src/lib/app.h"

int main(int argc, char** argv) { return purrbox::program_entry(argc, argv); }
