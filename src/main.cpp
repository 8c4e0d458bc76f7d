#include "run.h"

// Arguments are ignored: the control list says all there is to do.
int main() { return layerstamp::run(layerstamp::textio::system_file_system()); }
