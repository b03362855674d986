/* startup_hello.c - the anchor of the start-up benchmark: a plain C program, linked
 * statically, that prints one line and ends. scripts/bench-startup.sh times the
 * runtime's smallest program against it. */
#include <stdio.h>

int main(void) {
    puts("hello");
    return 0;
}
