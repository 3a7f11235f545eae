/*
 * Passes the command line to the shared benchmark runner and returns its exit code.
 */
#include "bench/ListBenchSupport.h"

int main(int argc, char **argv)
{
    return listbench::runBenchmarks(argc, argv);
}
