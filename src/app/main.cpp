#include "app/demo.h"

int main() {
    return run_demo();
}
