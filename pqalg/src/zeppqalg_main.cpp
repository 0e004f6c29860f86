// zeppqalg, the picture-quality algorithm daemon: started without arguments, it brings the
// engines up and then keeps the alive watch for the rest of its life.
#include "alg_startup.h"

int main(int argc, char **argv) {
    (void)argc;
    (void)argv;
    alg_startup();
    alg_alive_watch(0);
    return 0;
}
