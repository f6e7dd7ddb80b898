// The program's entry point.
#include "main.hpp"

int main(int argc, char** argv) { kernel::main_program(argc, argv); }
